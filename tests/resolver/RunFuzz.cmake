# The long fuzz run: FUZZER for CORVANE2_FUZZ_SECONDS (600 by default) over the corpus in CORPUS,
# which keeps growing from run to run.
set(seconds $ENV{CORVANE2_FUZZ_SECONDS})
if(NOT seconds)
    set(seconds 600)
endif()
file(MAKE_DIRECTORY ${CORPUS})
execute_process(
    COMMAND ${FUZZER} -max_total_time=${seconds} -max_len=4096 -print_final_stats=1 ${CORPUS}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "fuzz run failed (${result})")
endif()
