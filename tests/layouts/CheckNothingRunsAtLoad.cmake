# Loading the library must run nothing of its own, and nothing of it may be torn down at exit:
# no static initialiser (_GLOBAL__sub_I_*) and no exit-time or thread-exit destructor registered
# (__cxa_atexit, __cxa_thread_atexit, atexit imported).
#   cmake -DNM=<nm> -DLIBRARY=<file> -P CheckNothingRunsAtLoad.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../RunTool.cmake)
corvane2_run_tool(symbols ${NM} ${LIBRARY})
corvane2_run_tool(imports ${NM} -D --undefined-only ${LIBRARY})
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
