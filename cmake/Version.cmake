# Corvane2/Version.h: the project version as macros, generated into the build tree, seen by
# everything that uses the public headers and installed beside them.
set(CORVANE2GUI_GENERATED_INCLUDE_DIR ${CMAKE_BINARY_DIR}/generated/include)
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in
    ${CORVANE2GUI_GENERATED_INCLUDE_DIR}/Corvane2/Version.h @ONLY)
