# The Debian packages (cpack -G DEB in the build folder, or ./run package), Debian's split of the
# install rules above under /usr:
#   corvane2gui          runtime component: the private folder (library, companions, camera
#                        library, corvane2gui-aot), the tool's link and manual page, the docs;
#                        its maintainer scripts compile the dialogs' images (cmake/debian/)
#   corvane2gui-dev      development component: headers, CMake package, pkg-config files, the
#                        API reference (when built: ./run package builds it)
#   corvane2gui-dbgsym   the runtime's debug symbols, split off by CPack (a .ddeb)
# Native dependencies come from dpkg-shlibdeps; the managed runtime pieces the dialogs need at run
# time are named by hand, one list entry each. Nothing only the build needs is a dependency.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane2gui)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Corvane2GUI authors")
set(CPACK_PACKAGE_CONTACT "The Corvane2GUI authors <corvane2gui@example.org>")
# Each package's description below starts with its own synopsis line. CPack would put one shared
# summary above them all, except when the summary is CPack's own default, which it treats as unset.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Not stripped at install: CPack splits the debug information into the -dbgsym package and
# strips the runtime package's copies itself.
set(CPACK_STRIP_FILES OFF)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Maintainer scripts keep the modes they have (0755), as lintian expects.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# One package per component (not the test-only probe one). Installing by component also keeps
# the build's install_manifest.txt, which belongs to the last `cmake --install` (and `uninstall`).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_COMPONENTS_GROUPING IGNORE)

# Runtime: what the dialogs need when an application runs.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME corvane2gui)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
"camera control and camera selection dialogs for C++
libCorvane2GUI_v140 gives native camera applications two ready-made dialogs:
a camera control dialog connected to one camera object, and a camera
selection dialog that hands the chosen cameras' identifiers back to the
caller. The dialogs are WinForms assemblies run by the Mono runtime that the
library embeds in the process.
.
This package holds the library, its companion assemblies and the camera
library stand-in in /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/corvane2gui/, and
corvane2gui-aot, which it runs to precompile the dialogs' managed code when
it is installed and whenever the runtime or WinForms is upgraded.")
set(corvane2gui_runtime_depends
    mono-runtime
    libmono-system-windows-forms4.0-cil
    libmono-system-drawing4.0-cil
    libgdiplus
    # corvane2gui-aot: mono --aot links each image with ld and reads it with nm.
    binutils)
list(JOIN corvane2gui_runtime_depends ", " CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_BINARY_DIR}/debian/postinst
    ${CMAKE_CURRENT_BINARY_DIR}/debian/prerm
    ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian/triggers)
set(CPACK_DEBIAN_RUNTIME_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/cmake/DebugPackage.cmake)
set(CORVANE2GUI_PKGLIBDIR_ABS ${CPACK_PACKAGING_INSTALL_PREFIX}/${CORVANE2GUI_PKGLIBDIR})
foreach(script postinst prerm)
    configure_file(cmake/debian/${script}.in ${CMAKE_CURRENT_BINARY_DIR}/debian/${script}
        @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                               WORLD_READ WORLD_EXECUTE)
endforeach()

# Development: what building an application against the library needs.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME corvane2gui-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
"camera control and camera selection dialogs for C++ - development files
libCorvane2GUI_v140 gives native camera applications two ready-made dialogs,
a camera control dialog and a camera selection dialog, run by the Mono
runtime that the library embeds in the process.
.
This package holds the C++ headers, a CMake package (find_package
Corvane2GUI) and pkg-config files for the library and the camera library
stand-in, and the API reference.")
set(corvane2gui_development_depends "corvane2gui (= ${PROJECT_VERSION})")
if(CORVANE2GUI_BUILD_DOCS)
    # The API reference's jquery.js is a link to Debian's copy (Docs.cmake).
    list(APPEND corvane2gui_development_depends libjs-jquery)
endif()
list(JOIN corvane2gui_development_depends ", " CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS)
include(CPack)
