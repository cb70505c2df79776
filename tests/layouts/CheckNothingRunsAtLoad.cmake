# Loading the library must run nothing of its own, and nothing of it may be torn down at exit:
# no static initialiser (_GLOBAL__sub_I_*) and no exit-time or thread-exit destructor registered
# (__cxa_atexit, __cxa_thread_atexit, atexit imported). One exception, checked object by object:
# Corvane2::PrepareDialogs registers an exit handler when it is called (exit then waits for a
# warm-up still running), never at load; its object file, EXIT_HANDLER_OBJECT, may import the
# registration and no other object of the library may.
#   cmake -DNM=<nm> -DLIBRARY=<file> -DOBJECTS=<object files> -DEXIT_HANDLER_OBJECT=<name>
#         -P CheckNothingRunsAtLoad.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../RunTool.cmake)
corvane2_run_tool(symbols ${NM} ${LIBRARY})
corvane2_run_tool(imports ${NM} -D --undefined-only ${LIBRARY})
set(found)
string(REGEX MATCHALL "_GLOBAL__sub_I_[A-Za-z0-9_.]*" initialisers "${symbols}")
list(APPEND found ${initialisers})
set(registration "[ \t](__cxa_atexit|__cxa_thread_atexit|__cxa_thread_atexit_impl|atexit)(@[A-Za-z0-9_.]*)?")
string(REGEX MATCHALL "${registration}" registrations "${imports}")
if(registrations)
    # Who asks for it: only the allowed object, and it only for atexit (no destructor of a static).
    list(REMOVE_ITEM OBJECTS "")
    foreach(object IN LISTS OBJECTS)
        corvane2_run_tool(object_imports ${NM} --undefined-only ${object})
        string(REGEX MATCHALL "${registration}" asked "${object_imports}")
        get_filename_component(object_name ${object} NAME)
        string(STRIP "${asked}" asked)
        if(asked AND NOT (object_name STREQUAL EXIT_HANDLER_OBJECT AND asked STREQUAL "atexit"))
            list(APPEND found "${object_name}: ${asked}")
        endif()
    endforeach()
endif()
if(found)
    string(REPLACE ";" "\n  " found "${found}")
    message(FATAL_ERROR "${LIBRARY} runs or registers code at load or exit:\n  ${found}")
endif()
message(STATUS "nothing runs at load, nothing is registered for exit")
