# What the package scripts (cmake -P) share: running a command that must succeed, and making the
# packages of this build.

# run(<command> [arguments...]): fails the script when the command fails; last_output is set to
# what it printed on standard output, last_error to what it printed on standard error.
function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "failed (${rc}): ${ARGV}\n${out}\n${err}")
    endif()
    set(last_output "${out}" PARENT_SCOPE)
    set(last_error "${err}" PARENT_SCOPE)
endfunction()

# make_packages(<folder>): makes the packages from BUILD_DIR by component into folder (the build's
# install_manifest.txt stays), sets made to every package file there and deb, dev and dbgsym to
# the runtime, -dev and -dbgsym package; fails unless there is exactly one of each.
function(make_packages folder)
    run(cpack -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${folder})
    file(GLOB made ${folder}/*.deb ${folder}/*.ddeb)
    foreach(name corvane2gui corvane2gui-dev corvane2gui-dbgsym)
        set(found)
        foreach(file IN LISTS made)
            get_filename_component(file_name ${file} NAME)
            if(file_name MATCHES "^${name}_[^_]+_[^_]+\\.d?deb$")
                list(APPEND found ${file})
            endif()
        endforeach()
        list(LENGTH found count)
        if(NOT count EQUAL 1)
            message(FATAL_ERROR "expected one ${name} package in ${folder}, found: ${made}")
        endif()
        set(${name} ${found})
    endforeach()
    set(made "${made}" PARENT_SCOPE)
    set(deb ${corvane2gui} PARENT_SCOPE)
    set(dev ${corvane2gui-dev} PARENT_SCOPE)
    set(dbgsym ${corvane2gui-dbgsym} PARENT_SCOPE)
endfunction()
