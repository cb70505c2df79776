# Installation: the library, its headers, a CMake package and a pkg-config file; the companions
# and the camera library stand-in go beside the library, which is the layout the resolver serves.
