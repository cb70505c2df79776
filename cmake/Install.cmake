# Installation: the library, its headers, a CMake package and a pkg-config file. The companions
# (the WinForms dialogs) and the camera library stand-in go beside the library: that folder is the
# layout the resolver serves.
#
#   cmake --install build --prefix P                       the product
#   cmake --install build --prefix P --component probe     adds the probe companions over the
#                                                          WinForms ones, with their journal (tests)
include(CMakePackageConfigHelpers)

set(CORVANE2GUI_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Corvane2GUI)

set_target_properties(Corvane2Camera_v140 PROPERTIES EXPORT_NAME Camera)
install(TARGETS Corvane2GUI_v140 Corvane2Camera_v140
    EXPORT Corvane2GUITargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/Corvane2 camera/include/Corvane2Camera
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

# The companions beside the library.
install(FILES
        $<TARGET_PROPERTY:winforms_gui,ASSEMBLY_FILE>
        $<TARGET_PROPERTY:winforms_camera,ASSEMBLY_FILE>
    DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime)

install(EXPORT Corvane2GUITargets
    NAMESPACE Corvane2::
    DESTINATION ${CORVANE2GUI_CMAKE_DIR} COMPONENT development)
configure_package_config_file(cmake/Corvane2GUIConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/Corvane2GUIConfig.cmake
    INSTALL_DESTINATION ${CORVANE2GUI_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/Corvane2GUIConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES
        ${CMAKE_CURRENT_BINARY_DIR}/Corvane2GUIConfig.cmake
        ${CMAKE_CURRENT_BINARY_DIR}/Corvane2GUIConfigVersion.cmake
    DESTINATION ${CORVANE2GUI_CMAKE_DIR} COMPONENT development)

# Relocatable: the prefix is found from the .pc file's own place, so `--prefix` at install time
# works as well as CMAKE_INSTALL_PREFIX.
file(RELATIVE_PATH CORVANE2GUI_PC_TO_PREFIX
    /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(cmake/corvane2gui.pc.in ${CMAKE_CURRENT_BINARY_DIR}/corvane2gui.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/corvane2gui.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# Test-only: the probe companions and their journal, installed over the WinForms companions.
install(FILES
        $<TARGET_PROPERTY:probe_gui,ASSEMBLY_FILE>
        $<TARGET_PROPERTY:probe_camera,ASSEMBLY_FILE>
        $<TARGET_FILE:Corvane2ProbeJournal>
    DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT probe EXCLUDE_FROM_ALL)
install(FILES companions/probe/include/ProbeJournal.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT probe EXCLUDE_FROM_ALL)
