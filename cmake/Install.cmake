# Installation: everything the library needs at run time goes into one private folder,
# <libdir>/corvane2gui/ (the library, its two companions and the camera library stand-in): that
# folder is the layout the resolver serves. Beside it: the headers, a CMake package, one
# pkg-config file per library, and the licence and changelog in the doc folder.
#
#   cmake --install build --prefix P                       the product
#   cmake --install build --prefix P --component probe     adds the probe companions over the
#                                                          WinForms ones, with their journal (tests)
#   cmake --build build --target uninstall                 removes what the last install put there
include(CMakePackageConfigHelpers)

set(CORVANE2GUI_PKGLIBDIR ${CMAKE_INSTALL_LIBDIR}/corvane2gui)
set(CORVANE2GUI_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Corvane2GUI)
set(CORVANE2GUI_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set_target_properties(Corvane2Camera_v140 PROPERTIES EXPORT_NAME Camera)
install(TARGETS Corvane2GUI_v140 Corvane2Camera_v140
    EXPORT Corvane2GUITargets
    LIBRARY DESTINATION ${CORVANE2GUI_PKGLIBDIR} COMPONENT runtime
    INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/Corvane2 camera/include/Corvane2Camera
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(FILES ${CORVANE2GUI_GENERATED_INCLUDE_DIR}/Corvane2/Version.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Corvane2 COMPONENT development)

# The companions beside the library.
install(FILES
        $<TARGET_PROPERTY:winforms_gui,ASSEMBLY_FILE>
        $<TARGET_PROPERTY:winforms_camera,ASSEMBLY_FILE>
    DESTINATION ${CORVANE2GUI_PKGLIBDIR} COMPONENT runtime)
# The optional install step that precompiles the dialogs' managed code into <folder>/aot.
install(PROGRAMS tools/corvane2gui-aot
    DESTINATION ${CORVANE2GUI_PKGLIBDIR} COMPONENT runtime)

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

# pkg-config: relocatable, the prefix is found from the .pc file's own place, so `--prefix` at
# install time works as well as CMAKE_INSTALL_PREFIX (and a package unpacked elsewhere too).
# Libs carries no run path: the application's own link step gives it the private folder
# (pkg-config --variable=pkglibdir corvane2gui).
file(RELATIVE_PATH CORVANE2GUI_PC_TO_PREFIX
    /prefix/${CORVANE2GUI_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" CORVANE2GUI_PC_TO_PREFIX "${CORVANE2GUI_PC_TO_PREFIX}")
# The camera library links Aravis privately: the .pc names it for static links only, so that a
# shared link needs no Aravis development files.
set(CORVANE2CAMERA_PRIVATE_LIBS ${ARAVIS_LIBRARIES})
list(TRANSFORM CORVANE2CAMERA_PRIVATE_LIBS PREPEND -l)
list(JOIN CORVANE2CAMERA_PRIVATE_LIBS " " CORVANE2CAMERA_PRIVATE_LIBS)
foreach(pc corvane2gui corvane2camera)
    configure_file(cmake/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc
        DESTINATION ${CORVANE2GUI_PKGCONFIG_DIR} COMPONENT development)
endforeach()

# Documentation: the licence and the changelog, also in the names Debian looks for.
set(debian_changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz)
add_custom_command(
    OUTPUT ${debian_changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/debian
    COMMAND gzip -9 -n -c ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/changelog > ${debian_changelog}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/changelog
    COMMENT "Compressing the Debian changelog")
add_custom_target(corvane2gui_debian_changelog ALL DEPENDS ${debian_changelog})
install(FILES LICENSE CHANGELOG.md cmake/debian/copyright ${debian_changelog}
    DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)

# Test-only: the probe companions and their journal, installed over the WinForms companions (in
# a build that has the journal: one with tests or benchmarks).
if(TARGET Corvane2ProbeJournal)
    install(FILES
            $<TARGET_PROPERTY:probe_gui,ASSEMBLY_FILE>
            $<TARGET_PROPERTY:probe_camera,ASSEMBLY_FILE>
            $<TARGET_FILE:Corvane2ProbeJournal>
        DESTINATION ${CORVANE2GUI_PKGLIBDIR} COMPONENT probe EXCLUDE_FROM_ALL)
    install(FILES companions/probe/include/ProbeJournal.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT probe EXCLUDE_FROM_ALL)
endif()

# Uninstall: remove exactly the files the last `cmake --install` of this build listed in its
# manifest (and the folders of this package that are empty then).
add_custom_target(uninstall
    COMMAND ${CMAKE_COMMAND}
            -DMANIFEST=${CMAKE_CURRENT_BINARY_DIR}/install_manifest.txt
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/Uninstall.cmake
    COMMENT "Removing the files of the last install"
    VERBATIM)
