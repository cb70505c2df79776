# Installs the build into a fresh prefix, builds the consumer project against it two ways
# (find_package, pkg-config) and runs both from a folder that is not the prefix.
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/run)

function(run)
    execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "failed (${rc}): ${ARGV}\n${out}\n${err}")
    endif()
    set(last_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
# The probe companions replace the WinForms ones, so the round trip needs no screen. The WinForms
# files go first: install skips a file whose time stamp matches to the second.
file(GLOB_RECURSE installed_companions ${prefix}/*_v140.dll)
file(REMOVE ${installed_companions})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component probe)

run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/consumer-build
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer-build)
file(GLOB pcdir ${prefix}/lib*/pkgconfig ${prefix}/lib/*/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "${pcdir}")
run(pkg-config --cflags --libs corvane2gui)
string(STRIP "${last_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
file(GLOB journal ${prefix}/lib*/libCorvane2ProbeJournal.so ${prefix}/lib/*/libCorvane2ProbeJournal.so)
file(GLOB camera ${prefix}/lib*/libCorvane2Camera_v140.so ${prefix}/lib/*/libCorvane2Camera_v140.so)
run(${CXX} -std=c++20 ${CONSUMER_DIR}/consumer.cpp ${flags} ${journal} ${camera}
    -o ${WORK_DIR}/consumer-pkgconfig)

foreach(program ${WORK_DIR}/consumer-build/consumer ${WORK_DIR}/consumer-pkgconfig)
    execute_process(COMMAND ${program} WORKING_DIRECTORY ${WORK_DIR}/run
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    message(STATUS "${program}: ${out}${err}")
    if(NOT rc EQUAL 0 OR NOT out MATCHES "round trip complete")
        message(FATAL_ERROR "${program} failed (${rc})")
    endif()
endforeach()
