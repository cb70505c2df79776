# Installation: everything the library needs at run time goes into one private folder,
# <libdir>/corvane2gui/ (the library, its two companions, the camera library stand-in and the
# corvane2gui-aot install step): that folder is the layout the resolver serves. Beside it: the
# tool's link in sbin/ and its manual page; the headers, a CMake package and one pkg-config file
# per library; the licence and changelog in the doc folder of each package.
#
# Components, one Debian package each (Packaging.cmake): runtime (corvane2gui) and development
# (corvane2gui-dev).
#
#   cmake --install build --prefix P                       the product
#   sudo P/sbin/corvane2gui-aot                            then, optionally, the images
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
# The install step that precompiles the dialogs' managed code into <folder>/aot (the package runs
# it from its maintainer scripts), on PATH through a relative link in sbin/ as Debian's own cache
# tools are, with its manual page.
install(PROGRAMS tools/corvane2gui-aot
    DESTINATION ${CORVANE2GUI_PKGLIBDIR} COMPONENT runtime)
file(RELATIVE_PATH aot_link_target
    /prefix/${CMAKE_INSTALL_SBINDIR} /prefix/${CORVANE2GUI_PKGLIBDIR}/corvane2gui-aot)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/sbin)
file(CREATE_LINK ${aot_link_target} ${CMAKE_CURRENT_BINARY_DIR}/sbin/corvane2gui-aot SYMBOLIC)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/sbin/corvane2gui-aot
    DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT runtime)
configure_file(tools/corvane2gui-aot.8.in ${CMAKE_CURRENT_BINARY_DIR}/man/corvane2gui-aot.8 @ONLY)
set(aot_man ${CMAKE_CURRENT_BINARY_DIR}/man/corvane2gui-aot.8.gz)
add_custom_command(
    OUTPUT ${aot_man}
    COMMAND gzip -9 -n -f -k ${CMAKE_CURRENT_BINARY_DIR}/man/corvane2gui-aot.8
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/man/corvane2gui-aot.8
    COMMENT "Compressing the manual page of corvane2gui-aot")
add_custom_target(corvane2gui_aot_man ALL DEPENDS ${aot_man})
install(FILES ${aot_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT runtime)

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

# pkg-config: the prefix is the one of the install itself, written into the file when it is
# installed (`--prefix`, CMAKE_INSTALL_PREFIX or the package's /usr), so every folder it names is
# absolute and a run path taken from it (pkg-config --variable=pkglibdir corvane2gui) stays right
# wherever the file is copied. Libs carries no run path: the application's own link step gives it
# the private folder.
#
# The camera library links Aravis privately: the .pc names it for static links only, so that a
# shared link needs no Aravis development files.
set(CORVANE2CAMERA_PRIVATE_LIBS ${ARAVIS_LIBRARIES})
list(TRANSFORM CORVANE2CAMERA_PRIVATE_LIBS PREPEND -l)
list(JOIN CORVANE2CAMERA_PRIVATE_LIBS " " CORVANE2CAMERA_PRIVATE_LIBS)
foreach(pc corvane2gui corvane2camera)
    install(CODE "
        set(CORVANE2GUI_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
        set(CMAKE_INSTALL_LIBDIR \"${CMAKE_INSTALL_LIBDIR}\")
        set(CMAKE_INSTALL_INCLUDEDIR \"${CMAKE_INSTALL_INCLUDEDIR}\")
        set(CORVANE2GUI_PKGLIBDIR \"${CORVANE2GUI_PKGLIBDIR}\")
        set(PROJECT_VERSION \"${PROJECT_VERSION}\")
        set(PROJECT_DESCRIPTION \"${PROJECT_DESCRIPTION}\")
        set(CORVANE2CAMERA_PRIVATE_LIBS \"${CORVANE2CAMERA_PRIVATE_LIBS}\")
        string(MD5 pc_prefix_key \"\${CMAKE_INSTALL_PREFIX}\")
        set(pc_file \"${CMAKE_CURRENT_BINARY_DIR}/pkgconfig/\${pc_prefix_key}/${pc}.pc\")
        configure_file(\"${CMAKE_CURRENT_SOURCE_DIR}/cmake/${pc}.pc.in\" \"\${pc_file}\" @ONLY)
        file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CORVANE2GUI_PKGCONFIG_DIR}\"
             TYPE FILE FILES \"\${pc_file}\")
        " COMPONENT development)
endforeach()

# Documentation: the licence and the changelog, also in the names Debian looks for, in the doc
# folder of each package.
set(CORVANE2GUI_DEV_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/corvane2gui-dev)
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
install(FILES cmake/debian/copyright ${debian_changelog}
    DESTINATION ${CORVANE2GUI_DEV_DOCDIR} COMPONENT development)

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
