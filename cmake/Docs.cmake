# The API reference: Doxygen over the public headers' /// comments, into <build>/api/html.
#   ./run docs                      builds it (the `docs` target)
#   -DCORVANE2GUI_BUILD_DOCS=ON     makes it part of every build (./run package does)
# It is installed with the development component, into the -dev package's doc folder, whenever
# it was built. Doxygen's own copy of jQuery is replaced there by a link to Debian's (libjs-jquery,
# a dependency of the -dev package) when the install goes to /usr, as Debian asks of packages.
option(CORVANE2GUI_BUILD_DOCS "Build the API reference (Doxygen) with every build" OFF)
find_package(Doxygen QUIET)
set(CORVANE2GUI_DOCS_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/api)
if(DOXYGEN_FOUND)
    configure_file(docs/Doxyfile.in ${CMAKE_CURRENT_BINARY_DIR}/Doxyfile @ONLY)
    file(GLOB_RECURSE documented_headers CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/include/Corvane2/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/camera/include/Corvane2Camera/*.h)
    set(docs_stamp ${CORVANE2GUI_DOCS_OUTPUT}/html/index.html)
    # Doxygen's warnings (broken references, wrong parameter names) fail the build.
    add_custom_command(
        OUTPUT ${docs_stamp}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${CORVANE2GUI_DOCS_OUTPUT}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE2GUI_DOCS_OUTPUT}
        COMMAND Doxygen::doxygen ${CMAKE_CURRENT_BINARY_DIR}/Doxyfile
        COMMAND ${CMAKE_COMMAND} -DWARNINGS=${CORVANE2GUI_DOCS_OUTPUT}/warnings.txt
                -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/CheckDocWarnings.cmake
        DEPENDS ${documented_headers} ${CMAKE_CURRENT_BINARY_DIR}/Doxyfile
                ${CMAKE_CURRENT_SOURCE_DIR}/docs/api-mainpage.md
                ${CORVANE2GUI_GENERATED_INCLUDE_DIR}/Corvane2/Version.h
        COMMENT "Building the API reference with Doxygen"
        VERBATIM)
    if(CORVANE2GUI_BUILD_DOCS)
        add_custom_target(docs ALL DEPENDS ${docs_stamp})
    else()
        add_custom_target(docs DEPENDS ${docs_stamp})
    endif()
elseif(CORVANE2GUI_BUILD_DOCS)
    message(FATAL_ERROR "CORVANE2GUI_BUILD_DOCS needs doxygen (apt-get install doxygen)")
endif()

install(DIRECTORY ${CORVANE2GUI_DOCS_OUTPUT}/html/
    DESTINATION ${CORVANE2GUI_DEV_DOCDIR}/html COMPONENT development OPTIONAL
    PATTERN "*.md5" EXCLUDE PATTERN "*.map" EXCLUDE)
install(CODE "
    set(jquery \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CORVANE2GUI_DEV_DOCDIR}/html/jquery.js\")
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\" AND EXISTS \"\${jquery}\" AND NOT IS_SYMLINK \"\${jquery}\")
        file(REMOVE \"\${jquery}\")
        file(CREATE_LINK ../../../javascript/jquery/jquery.js \"\${jquery}\" SYMBOLIC)
    endif()
    " COMPONENT development)
