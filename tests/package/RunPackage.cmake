# The package test (package_deb in CMakeLists.txt beside this file): makes the .deb from this
# build, checks its dependencies and lintian's verdict, unpacks it into a scratch root, builds
# examples/standalone against that root with CMake and with pkg-config, and runs both programs
# through a selection round trip with the probe companions.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/run)
set(root ${WORK_DIR}/root)
set(pkglibdir ${root}/usr/${ARCH_LIBDIR}/corvane2gui)

function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "failed (${rc}): ${ARGV}\n${out}\n${err}")
    endif()
    set(last_output "${out}" PARENT_SCOPE)
endfunction()

# --- The package, made from this build by component: the build's install_manifest.txt stays.
string(TIMESTAMP start "%s")
run(cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/cpack)
file(GLOB deb ${WORK_DIR}/cpack/*.deb)
list(LENGTH deb debs)
if(NOT debs EQUAL 1)
    message(FATAL_ERROR "expected one .deb in ${WORK_DIR}/cpack, found: ${deb}")
endif()
file(SIZE ${deb} size)
string(TIMESTAMP packed "%s")
math(EXPR seconds "${packed} - ${start}")
message(STATUS "package: ${deb}, ${size} bytes, made in ${seconds} s")

run(${DPKG_DEB} -f ${deb} Depends)
message(STATUS "Depends: ${last_output}")
foreach(runtime mono-runtime libmono-system-windows-forms4.0-cil libgdiplus libaravis-0.8-0)
    if(NOT last_output MATCHES "(^|, )${runtime}([ ,]|$)")
        message(FATAL_ERROR "Depends lacks ${runtime}")
    endif()
endforeach()
foreach(build_only cmake g\\+\\+ mono-mcs libmono-2.0-dev libgtest libbenchmark xvfb pkg-config)
    if(last_output MATCHES "(^|, )${build_only}")
        message(FATAL_ERROR "Depends names ${build_only}, which only the build needs")
    endif()
endforeach()

if(LINTIAN)
    execute_process(COMMAND ${LINTIAN} --fail-on error ${deb}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    message(STATUS "lintian: ${out}")
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "lintian reports errors (${rc}):\n${out}\n${err}")
    endif()
else()
    message(STATUS "lintian not installed: not checked (./run installs it)")
endif()

# --- Unpacked into a scratch root; the probe companions replace the WinForms ones, so the round
# trip needs no screen. The journal library sits beside them: the probes' P/Invoke and the test's
# own link then name one file.
run(${DPKG_DEB} -x ${deb} ${root})
foreach(expected
        ${pkglibdir}/libCorvane2GUI_v140.so ${pkglibdir}/libCorvane2Camera_v140.so
        ${pkglibdir}/Corv2CameraControl_v140.dll ${pkglibdir}/Corvane2Managed_v140.dll
        ${root}/usr/include/Corvane2/Corvane2GUI.h ${root}/usr/include/Corvane2/Version.h
        ${root}/usr/${ARCH_LIBDIR}/cmake/Corvane2GUI/Corvane2GUIConfig.cmake
        ${root}/usr/${ARCH_LIBDIR}/pkgconfig/corvane2gui.pc
        ${root}/usr/${ARCH_LIBDIR}/pkgconfig/corvane2camera.pc
        ${root}/usr/share/doc/corvane2gui/LICENSE ${root}/usr/share/doc/corvane2gui/CHANGELOG.md
        ${root}/usr/share/doc/corvane2gui/copyright)
    if(NOT EXISTS ${expected})
        message(FATAL_ERROR "the package lacks ${expected}")
    endif()
endforeach()
file(REMOVE ${pkglibdir}/Corv2CameraControl_v140.dll ${pkglibdir}/Corvane2Managed_v140.dll)
file(COPY ${PROBE_FILES} DESTINATION ${pkglibdir})

# --- The header's version against the package's (compiled only).
run(${DPKG_DEB} -f ${deb} Version)
string(STRIP "${last_output}" deb_version)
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
run(${CMAKE_COMMAND} --install ${WORK_DIR}/app-build --prefix ${WORK_DIR}/app)
set(cmake_app ${WORK_DIR}/app/bin/camera-app)
run(${READELF} -d ${cmake_app})
if(NOT last_output MATCHES "\\(RUNPATH\\)[^\n]*${pkglibdir}")
    message(FATAL_ERROR "the installed example has no RUNPATH to ${pkglibdir}:\n${last_output}")
endif()

# --- The example, with pkg-config: the one command line the README shows.
set(ENV{PKG_CONFIG_PATH} ${root}/usr/${ARCH_LIBDIR}/pkgconfig)
foreach(pc corvane2gui corvane2camera)
    run(pkg-config --validate ${pc})
endforeach()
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
