# Loading the library must run nothing of its own, and nothing of it may be torn down at exit:
# no static initialiser (_GLOBAL__sub_I_*) and no exit-time or thread-exit destructor registered
# (__cxa_atexit, __cxa_thread_atexit, atexit imported).
#   cmake -DNM=<nm> -DLIBRARY=<file> -P CheckNothingRunsAtLoad.cmake
execute_process(COMMAND ${NM} ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
execute_process(COMMAND ${NM} -D --undefined-only ${LIBRARY} OUTPUT_VARIABLE imports RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} -D failed on ${LIBRARY}")
endif()
set(found)
string(REGEX MATCHALL "_GLOBAL__sub_I_[A-Za-z0-9_.]*" initialisers "${symbols}")
list(APPEND found ${initialisers})
string(REGEX MATCHALL "[ \t](__cxa_atexit|__cxa_thread_atexit|__cxa_thread_atexit_impl|atexit)(@[A-Za-z0-9_.]*)?" registrations "${imports}")
list(APPEND found ${registrations})
if(found)
    string(REPLACE ";" "\n  " found "${found}")
    message(FATAL_ERROR "${LIBRARY} runs or registers code at load or exit:\n  ${found}")
endif()
message(STATUS "nothing runs at load, nothing is registered for exit")
