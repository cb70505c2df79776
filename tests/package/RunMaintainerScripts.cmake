# The runtime package's maintainer scripts, run by dpkg itself: the packages are installed into a
# scratch root with a database of its own (dpkg --root, scripts run without chroot and told the
# root through DPKG_ROOT), beside a stand-in package that provides the runtime's dependencies at
# the host's versions and installs a file into the WinForms assemblies' folder. Checked:
# - installing compiles the images (with the host's runtime, the manifest names its build), and
#   installing the package again (an upgrade) makes them anew; --status tells images of another
#   runtime build apart;
# - a new version of the stand-in (a runtime or WinForms upgrade as dpkg sees it) fires the
#   trigger, which compiles them again;
# - a compile that fails (a runtime that cannot compile) leaves the install successful, and the
#   tool's --status says what failed;
# - the tool's link, --help, and its message to a user who may not write the folder (user nobody,
#   on a copy of the folder in /tmp when nobody cannot reach the build);
# - purging every package leaves the root exactly as before they were installed.
# Needs root (dpkg sets owners): without it the test is skipped (exit code 77).
cmake_policy(VERSION 3.25)
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT uid STREQUAL "0")
    message(STATUS "not root: dpkg cannot install into a scratch root; skipped")
    cmake_language(EXIT 77)
endif()

file(REMOVE_RECURSE ${WORK_DIR})
set(root ${WORK_DIR}/root)
set(admin ${root}/var/lib/dpkg)
set(folder ${root}/usr/${ARCH_LIBDIR}/corvane2gui)
file(MAKE_DIRECTORY ${admin}/info ${admin}/updates ${admin}/triggers ${WORK_DIR}/bin)
file(TOUCH ${admin}/status ${admin}/available)

include(${CMAKE_CURRENT_LIST_DIR}/PackageSupport.cmake)

# dpkg on the scratch root only: its own database, its own log, the maintainer scripts without
# chroot (they take every path below DPKG_ROOT). PATH may be replaced (a runtime that fails).
function(dpkg_root)
    cmake_parse_arguments(arg "" "PATH" "" ${ARGN})
    if(NOT arg_PATH)
        set(arg_PATH "$ENV{PATH}")
    endif()
    run(${CMAKE_COMMAND} -E env PATH=${arg_PATH}
        dpkg --root=${root} --log=${WORK_DIR}/dpkg.log --force-script-chrootless --force-unsafe-io
        ${arg_UNPARSED_ARGUMENTS})
    set(last_output "${last_output}${last_error}")
    message(STATUS "dpkg ${arg_UNPARSED_ARGUMENTS}:\n${last_output}")
    set(last_output "${last_output}" PARENT_SCOPE)
endfunction()

# Every path below the root except dpkg's own records, with its type.
function(snapshot out)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
    list(FILTER entries EXCLUDE REGEX "^var/lib/dpkg(/|$)|^var/lib$|^var$")
    list(SORT entries)
    set(${out} "${entries}" PARENT_SCOPE)
endfunction()

# --- The packages from this build.
make_packages(${WORK_DIR}/cpack)

# --- The stand-in: provides each dependency of the runtime package at the host's version.
run(dpkg-deb -f ${deb} Depends)
string(REGEX REPLACE " *\\([^)]*\\)" "" names "${last_output}")
string(STRIP "${names}" names)
string(REPLACE ", " ";" names "${names}")
set(provides)
foreach(name IN LISTS names)
    run(dpkg-query -W -f=\${Version} ${name})
    list(APPEND provides "${name} (= ${last_output})")
endforeach()
list(JOIN provides ", " provides)
function(make_stand_in version out)
    set(tree ${WORK_DIR}/stand-in-${version})
    file(REMOVE_RECURSE ${tree})
    file(MAKE_DIRECTORY ${tree}/DEBIAN ${tree}/usr/lib/mono/gac/System.Windows.Forms)
    file(WRITE ${tree}/usr/lib/mono/gac/System.Windows.Forms/corvane2gui-test-${version}.txt
        "stand-in ${version}\n")
    file(WRITE ${tree}/DEBIAN/control
        "Package: corvane2gui-test-runtime\nVersion: ${version}\nArchitecture: all\n"
        "Maintainer: tests <tests@example.org>\nProvides: ${provides}\n"
        "Description: the host's runtime, for the maintainer script test\n")
    run(dpkg-deb --root-owner-group -b ${tree} ${WORK_DIR}/stand-in-${version}.deb)
    set(${out} ${WORK_DIR}/stand-in-${version}.deb PARENT_SCOPE)
endfunction()
make_stand_in(1 stand_in_1)
make_stand_in(2 stand_in_2)
make_stand_in(3 stand_in_3)
dpkg_root(-i ${stand_in_1})
snapshot(before)

# --- Install: the images are compiled for the host's runtime.
dpkg_root(-i ${deb} ${dev} ${dbgsym})
run(mono --version)
string(REGEX MATCH "^Mono JIT compiler version [^\n]*" build "${last_output}")
string(REPLACE "Mono JIT compiler version " "" build "${build}")
file(STRINGS ${folder}/aot/manifest manifest)
list(GET manifest 0 made_for)
list(LENGTH manifest lines)
if(NOT made_for STREQUAL build OR lines LESS 10)
    message(FATAL_ERROR "the install made no images for ${build}: ${manifest}")
endif()
foreach(line IN LISTS manifest)
    if(line MATCHES "^([A-Za-z0-9_.]+\\.dll\\.so) " AND NOT EXISTS ${folder}/aot/${CMAKE_MATCH_1})
        message(FATAL_ERROR "the manifest names ${CMAKE_MATCH_1}, which is not there")
    endif()
endforeach()
run(${root}/usr/sbin/corvane2gui-aot --status)
if(NOT last_output MATCHES "9 images in ${folder}/aot .*the dialogs use the images")
    message(FATAL_ERROR "--status after the install:\n${last_output}")
endif()

# --- The same version installed again (an upgrade as dpkg runs it): prerm drops the images,
# postinst compiles them anew.
file(WRITE ${folder}/aot/made-before-the-upgrade "")
dpkg_root(-i ${deb})
if(EXISTS ${folder}/aot/made-before-the-upgrade OR NOT EXISTS ${folder}/aot/manifest)
    message(FATAL_ERROR "the upgrade did not make the images anew:\n${last_output}")
endif()

# --- Images of another runtime build: --status says they are not used.
file(READ ${folder}/aot/manifest text)
string(FIND "${text}" "\n" first_line_end)
string(SUBSTRING "${text}" ${first_line_end} -1 images)
set(other "6.8.0.1 (an older build)${images}")
file(WRITE ${folder}/aot/manifest "${other}")
run(${root}/usr/sbin/corvane2gui-aot --status)
if(NOT last_output MATCHES "made by Mono 6\\.8\\.0\\.1 \\(an older build\\).*the images are not used")
    message(FATAL_ERROR "--status with images of another build:\n${last_output}")
endif()
file(WRITE ${folder}/aot/manifest "${text}")

# --- The tool as a user meets it: --help, and a plain message where it may not write.
run(${root}/usr/sbin/corvane2gui-aot --help)
if(NOT last_output MATCHES "^usage: corvane2gui-aot")
    message(FATAL_ERROR "--help printed:\n${last_output}")
endif()
# The other user is nobody (65534), who must be able to run the tool and read the folder. Below a
# folder nobody cannot enter (a build under /root or a 0700 home), the case runs on a copy of the
# library's folder (the tool is in it) in a new folder of /tmp that every user may enter.
set(nobody setpriv --reuid=65534 --regid=65534 --clear-groups)
function(nobody_reaches tool folder out)
    execute_process(COMMAND ${nobody} sh -c "test -x \"$0\" && test -r \"$1/libCorvane2GUI_v140.so\""
                            ${tool} ${folder}
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()
set(tool ${root}/usr/sbin/corvane2gui-aot)
set(tool_folder ${folder})
set(copy)
nobody_reaches(${tool} ${tool_folder} reached)
if(NOT reached)
    run(mktemp -d /tmp/corvane2gui-maintainer-scripts.XXXXXX)
    string(STRIP "${last_output}" copy)
    file(CHMOD ${copy} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                   GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    file(COPY ${folder} DESTINATION ${copy})
    get_filename_component(folder_name ${folder} NAME)
    set(tool_folder ${copy}/${folder_name})
    set(tool ${tool_folder}/corvane2gui-aot)
    message(STATUS "user nobody cannot reach ${folder}: the tool runs as nobody on a copy, "
                   "${tool_folder}")
    nobody_reaches(${tool} ${tool_folder} reached)
endif()
if(reached)
    execute_process(COMMAND ${nobody} ${tool} ${tool_folder}
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(kept FALSE)
    if(EXISTS ${tool_folder}/aot/manifest)
        set(kept TRUE)
    endif()
else()
    message(STATUS "user nobody can reach neither ${folder} nor a copy in /tmp: the tool's "
                   "message to a user who may not write the folder is not checked")
endif()
if(copy)
    file(REMOVE_RECURSE ${copy})
endif()
if(reached AND (rc EQUAL 0 OR NOT kept OR NOT err MATCHES
   "is not writable by [^;]*; the images need root there: sudo corvane2gui-aot"))
    message(FATAL_ERROR "as another user (${rc}):\n${out}${err}")
endif()

# --- A runtime or WinForms upgrade: dpkg runs the trigger, which compiles the images again.
file(WRITE ${folder}/aot/made-before-the-upgrade "")
dpkg_root(-i ${stand_in_2})
if(NOT last_output MATCHES "Processing triggers for corvane2gui"
   OR EXISTS ${folder}/aot/made-before-the-upgrade OR NOT EXISTS ${folder}/aot/manifest)
    message(FATAL_ERROR "the upgrade did not compile the images again:\n${last_output}")
endif()

# --- A compile that fails: the upgrade still succeeds, and --status says what failed.
file(WRITE ${WORK_DIR}/bin/mono "#!/bin/sh\n"
    "[ \"$1\" = --version ] && exec mono-sgen --version\n"
    "echo 'cannot compile (a runtime that fails, for the test)' >&2\nexit 1\n")
file(CHMOD ${WORK_DIR}/bin/mono PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
dpkg_root(-i ${stand_in_3} PATH "${WORK_DIR}/bin:$ENV{PATH}")
if(NOT last_output MATCHES "could not be compiled.*installed without precompiled images")
    message(FATAL_ERROR "the failed compile was not reported:\n${last_output}")
endif()
execute_process(COMMAND ${root}/usr/sbin/corvane2gui-aot --status
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT out MATCHES "the last compile failed:.*a runtime that fails, for the test")
    message(FATAL_ERROR "--status after a failed compile (${rc}):\n${out}${err}")
endif()

# --- Purge: nothing of the packages is left, images and failure record included.
dpkg_root(--purge corvane2gui-dbgsym corvane2gui-dev corvane2gui)
dpkg_root(-i ${stand_in_1})
snapshot(after)
if(NOT after STREQUAL before)
    set(left ${after})
    list(REMOVE_ITEM left ${before})
    message(FATAL_ERROR "the purge left: ${left}")
endif()
