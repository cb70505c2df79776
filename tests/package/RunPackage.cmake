# The package test (package_deb in CMakeLists.txt beside this file): makes the packages from this
# build (runtime, -dev, -dbgsym), checks which file went into which, their dependencies and
# lintian's verdict, unpacks the runtime and -dev packages into a scratch root, builds
# examples/standalone against that root with CMake and with pkg-config, and runs both programs
# through a selection round trip with the probe companions.
cmake_policy(VERSION 3.25)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/run)
set(root ${WORK_DIR}/root)
set(pkglibdir ${root}/usr/${ARCH_LIBDIR}/corvane2gui)

include(${CMAKE_CURRENT_LIST_DIR}/PackageSupport.cmake)

# --- The packages, made from this build by component: the build's install_manifest.txt stays.
string(TIMESTAMP start "%s")
make_packages(${WORK_DIR}/cpack)
list(LENGTH made count)
if(NOT count EQUAL 3)
    message(FATAL_ERROR "expected the three packages only, found: ${made}")
endif()
string(TIMESTAMP packed "%s")
math(EXPR seconds "${packed} - ${start}")
foreach(package ${deb} ${dev} ${dbgsym})
    file(SIZE ${package} size)
    message(STATUS "package: ${package}, ${size} bytes")
endforeach()
message(STATUS "made in ${seconds} s")

run(${DPKG_DEB} -f ${deb} Depends)
message(STATUS "Depends: ${last_output}")
foreach(runtime mono-runtime libmono-system-windows-forms4.0-cil libgdiplus binutils libaravis-0.8-0)
    if(NOT last_output MATCHES "(^|, )${runtime}([ ,]|$)")
        message(FATAL_ERROR "Depends lacks ${runtime}")
    endif()
endforeach()
foreach(build_only cmake g\\+\\+ mono-mcs libmono-2.0-dev libgtest libbenchmark xvfb pkg-config)
    if(last_output MATCHES "(^|, )${build_only}")
        message(FATAL_ERROR "Depends names ${build_only}, which only the build needs")
    endif()
endforeach()
run(${DPKG_DEB} -f ${deb} Version)
string(STRIP "${last_output}" deb_version)
foreach(package ${dev} ${dbgsym})
    run(${DPKG_DEB} -f ${package} Depends)
    string(STRIP "${last_output}" depends)
    if(NOT depends STREQUAL "corvane2gui (= ${deb_version})")
        message(FATAL_ERROR "${package} depends on \"${depends}\", not on exactly this corvane2gui")
    endif()
endforeach()

# Which file goes into which package: the runtime has no development file, and the other way
# round; the debug symbols are those of the runtime's own libraries.
function(package_files package out)
    execute_process(COMMAND ${DPKG_DEB} -c ${package} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
    string(REGEX REPLACE "[^\n]* \\./" "/" listing "${listing}")
    string(REGEX REPLACE " -> [^\n]*" "" listing "${listing}")
    string(REPLACE "\n" ";" listing "${listing}")
    list(FILTER listing EXCLUDE REGEX "/$|^$")   # folders
    set(${out} ${listing} PARENT_SCOPE)
endfunction()
package_files(${deb} runtime_files)
package_files(${dev} dev_files)
package_files(${dbgsym} dbgsym_files)
foreach(file IN LISTS runtime_files)
    if(file MATCHES "^/usr/(include|lib/[^/]+/(cmake|pkgconfig))/")
        message(FATAL_ERROR "the runtime package holds a development file: ${file}")
    endif()
endforeach()
foreach(file IN LISTS dev_files)
    if(file MATCHES "^/usr/lib/[^/]+/corvane2gui/|^/usr/sbin/|/usr/share/man/")
        message(FATAL_ERROR "the -dev package holds a runtime file: ${file}")
    endif()
endforeach()
foreach(file IN LISTS dbgsym_files)
    if(NOT file MATCHES "^/usr/lib/debug/\\.build-id/|^/usr/share/doc/corvane2gui-dbgsym$")
        message(FATAL_ERROR "the -dbgsym package holds something else than debug symbols: ${file}")
    endif()
endforeach()
run(${DPKG_DEB} -f ${dbgsym} Build-Ids)
string(STRIP "${last_output}" build_ids)
run(${READELF} -n ${BUILD_DIR}/src/libCorvane2GUI_v140.so ${BUILD_DIR}/camera/libCorvane2Camera_v140.so)
string(REGEX MATCHALL "Build ID: [0-9a-f]+" built_ids "${last_output}")
foreach(id IN LISTS built_ids)
    string(REPLACE "Build ID: " "" id "${id}")
    string(SUBSTRING ${id} 0 2 head)
    string(SUBSTRING ${id} 2 -1 tail)
    if(NOT build_ids MATCHES "${id}" OR NOT "/usr/lib/debug/.build-id/${head}/${tail}.debug" IN_LIST dbgsym_files)
        message(FATAL_ERROR "the -dbgsym package lacks the symbols of build ${id}: ${dbgsym_files}")
    endif()
endforeach()

if(LINTIAN)
    execute_process(COMMAND ${LINTIAN} --fail-on error,warning ${deb} ${dev} ${dbgsym}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    message(STATUS "lintian: ${out}")
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "lintian reports errors or warnings (${rc}):\n${out}\n${err}")
    endif()
else()
    message(STATUS "lintian not installed: not checked (./run installs it)")
endif()

# --- Unpacked into a scratch root; the probe companions replace the WinForms ones, so the round
# trip needs no screen. The journal library sits beside them: the probes' P/Invoke and the test's
# own link then name one file.
run(${DPKG_DEB} -x ${deb} ${root})
run(${DPKG_DEB} -x ${dev} ${root})
foreach(expected
        ${pkglibdir}/libCorvane2GUI_v140.so ${pkglibdir}/libCorvane2Camera_v140.so
        ${pkglibdir}/Corv2CameraControl_v140.dll ${pkglibdir}/Corvane2Managed_v140.dll
        ${root}/usr/include/Corvane2/Corvane2GUI.h ${root}/usr/include/Corvane2/Version.h
        ${root}/usr/${ARCH_LIBDIR}/cmake/Corvane2GUI/Corvane2GUIConfig.cmake
        ${root}/usr/${ARCH_LIBDIR}/pkgconfig/corvane2gui.pc
        ${root}/usr/${ARCH_LIBDIR}/pkgconfig/corvane2camera.pc
        ${root}/usr/share/doc/corvane2gui/LICENSE ${root}/usr/share/doc/corvane2gui/CHANGELOG.md
        ${root}/usr/share/doc/corvane2gui/copyright
        ${root}/usr/share/doc/corvane2gui-dev/copyright
        ${root}/usr/sbin/corvane2gui-aot ${root}/usr/share/man/man8/corvane2gui-aot.8.gz)
    if(NOT EXISTS ${expected})
        message(FATAL_ERROR "the package lacks ${expected}")
    endif()
endforeach()
file(REMOVE ${pkglibdir}/Corv2CameraControl_v140.dll ${pkglibdir}/Corvane2Managed_v140.dll)
file(COPY ${PROBE_FILES} DESTINATION ${pkglibdir})

# --- The header's version against the package's (compiled only).
string(REPLACE "." ";" parts "${deb_version}")
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
list(GET parts 3 build)
include(${root}/usr/${ARCH_LIBDIR}/cmake/Corvane2GUI/Corvane2GUIConfigVersion.cmake)
run(${CXX} -std=c++20 -fsyntax-only -I${root}/usr/include
    -DEXPECTED_MAJOR=${major} -DEXPECTED_MINOR=${minor} -DEXPECTED_PATCH=${patch}
    -DEXPECTED_BUILD=${build} "-DEXPECTED_STRING=\"${deb_version}\""
    "-DCMAKE_PACKAGE_VERSION=\"${PACKAGE_VERSION}\""
    ${TEST_DIR}/VersionCheck.cpp)

# --- The probes' instructions, preloaded into the example.
set(shim ${WORK_DIR}/libprobe-instructions.so)
run(${CXX} -std=c++20 -shared -fPIC ${TEST_DIR}/ProbeInstructions.cpp -o ${shim}
    -I${root}/usr/include -I${PROBE_INCLUDE}
    -L${pkglibdir} -lCorvane2ProbeJournal -lCorvane2Camera_v140 -lCorvane2GUI_v140
    -Wl,-rpath,${pkglibdir})

# --- The example, with CMake: configured, built and installed as a user does; the installed
# program finds the libraries through its RUNPATH.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/standalone -B ${WORK_DIR}/app-build
    -DCMAKE_PREFIX_PATH=${root}/usr -DCMAKE_CXX_COMPILER=${CXX})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/app-build)
# The program in the user's build tree: its RUNPATH names the package's folder and nothing else; an
# empty entry would make the loader search the working folder too.
run(${READELF} -d ${WORK_DIR}/app-build/camera-app)
if(NOT last_output MATCHES "\\(RUNPATH\\)[^\n]*\\[([^]\n]*)\\]")
    message(FATAL_ERROR "the example in its build tree has no RUNPATH:\n${last_output}")
endif()
set(build_runpath "${CMAKE_MATCH_1}")
if(NOT build_runpath STREQUAL "${pkglibdir}")
    message(FATAL_ERROR "the example in its build tree has RUNPATH [${build_runpath}], not [${pkglibdir}]")
endif()
run(${CMAKE_COMMAND} --install ${WORK_DIR}/app-build --prefix ${WORK_DIR}/app)
set(cmake_app ${WORK_DIR}/app/bin/camera-app)
run(${READELF} -d ${cmake_app})
if(NOT last_output MATCHES "\\(RUNPATH\\)[^\n]*${pkglibdir}")
    message(FATAL_ERROR "the installed example has no RUNPATH to ${pkglibdir}:\n${last_output}")
endif()

# --- The example, with pkg-config: the one command line the README shows. The files name the
# package's folders absolutely (under /usr); the scratch root is pkg-config's system root here.
set(ENV{PKG_CONFIG_PATH} ${root}/usr/${ARCH_LIBDIR}/pkgconfig)
foreach(pc corvane2gui corvane2camera)
    run(pkg-config --validate ${pc})
    run(pkg-config --variable=pkglibdir ${pc})
    string(STRIP "${last_output}" as_installed)
    if(NOT as_installed STREQUAL "/usr/${ARCH_LIBDIR}/corvane2gui")
        message(FATAL_ERROR "${pc}.pc names the private folder as ${as_installed}")
    endif()
endforeach()
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${root})
run(pkg-config --libs corvane2gui)
if(last_output MATCHES "rpath")
    message(FATAL_ERROR "Libs carries a run path: ${last_output}")
endif()
# Aravis is the camera library's private dependency: named for static links only.
run(pkg-config --static --libs corvane2camera)
if(NOT last_output MATCHES "-laravis-0.8")
    message(FATAL_ERROR "pkg-config --static does not carry Aravis: ${last_output}")
endif()
run(pkg-config --cflags --libs corvane2camera)
string(STRIP "${last_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(pkg-config --variable=pkglibdir corvane2gui)
string(STRIP "${last_output}" pc_pkglibdir)
set(pkgconfig_app ${WORK_DIR}/camera-app-pkgconfig)
run(${CXX} -std=c++17 ${SOURCE_DIR}/examples/standalone/main.cpp ${flags}
    -Wl,-rpath,${pc_pkglibdir} -o ${pkgconfig_app})

unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# --- Both programs, from a folder that is not the package's: a selection round trip, then the
# control dialog on the first chosen camera, disconnected before the end.
foreach(program ${cmake_app} ${pkgconfig_app})
    set(journal ${WORK_DIR}/journal.txt)
    file(REMOVE ${journal})
    string(TIMESTAMP before "%s")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env LD_PRELOAD=${shim} PROBE_JOURNAL_OUT=${journal} ${program}
        WORKING_DIRECTORY ${WORK_DIR}/run
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    message(STATUS "${program} (${rc}):\n${out}${err}")
    if(NOT rc EQUAL 0 OR "${out}${err}" MATCHES "mono_crash|Native Crash|Got a SIG")
        message(FATAL_ERROR "${program} failed (${rc})")
    endif()
    file(STRINGS ${journal} expected REGEX "^expected: ")
    list(TRANSFORM expected REPLACE "^expected: " "chosen: ")
    string(REPLACE ";" "\n" expected "${expected}")
    if(NOT out MATCHES "^${expected}\ndone\n$")
        message(FATAL_ERROR "${program} printed other cameras than the selection gave:\n"
                            "expected\n${expected}\ndone\ngot\n${out}")
    endif()
    file(STRINGS ${journal} entries REGEX "^journal: ")
    string(REPLACE ";" "\n" entries "${entries}")
    set(road "CameraSelectionDialog#[0-9]+\\.ShowModal\\(\\)\n"
             "(.*\n)?journal: CameraSelectionDialog#[0-9]+\\.GetSelectedCameraGuids\\(\\)\n"
             "(.*\n)?journal: CameraControlDialog#[0-9]+\\.Connect\\(ManagedGigECamera#[0-9]+\\)\n"
             "(.*\n)?journal: CameraControlDialog#[0-9]+\\.ShowModal\\(\\)\n"
             "(.*\n)?journal: CameraControlDialog#[0-9]+\\.Disconnect\\(\\)")
    string(CONCAT road ${road})
    if(NOT entries MATCHES "${road}")
        message(FATAL_ERROR "${program}: the probes saw another road:\n${entries}")
    endif()
endforeach()
file(GLOB left ${WORK_DIR}/run/*)
if(left)
    message(FATAL_ERROR "the programs left files in their working directory: ${left}")
endif()
