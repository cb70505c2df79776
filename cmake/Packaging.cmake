# The Debian package (cpack -G DEB in the build folder, or ./run package): the install rules
# above under /usr. Native dependencies come from dpkg-shlibdeps; the managed runtime pieces the
# dialogs need at run time are named by hand. Nothing only the build needs is a dependency.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane2gui)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Corvane2GUI authors")
set(CPACK_PACKAGE_CONTACT "The Corvane2GUI authors <corvane2gui@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "camera control and camera selection dialogs for C++")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The extended description; CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"libCorvane2GUI_v140 gives native camera applications two ready-made dialogs:
a camera control dialog connected to one camera object, and a camera
selection dialog that hands the chosen cameras' identifiers back to the
caller. The dialogs are WinForms assemblies run by the Mono runtime that the
library embeds in the process.

This package holds the library, its companion assemblies and the camera
library stand-in in /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/corvane2gui/, the
C++ headers, a CMake package and pkg-config files.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# One package from the runtime and development components (not the test-only probe one).
# Installing by component also keeps the build's install_manifest.txt, which belongs to the
# last `cmake --install` (and `uninstall`).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "mono-runtime, libmono-system-windows-forms4.0-cil, libmono-system-drawing4.0-cil, libgdiplus")
include(CPack)
