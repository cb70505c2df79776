# cmake -DCMAKE=<cmake> -DSOURCE_DIR=<src> -DBUILD_DIR=<dir> -P CheckLibraryOnly.cmake
# A build of the library alone (what ./run package does) configures with the test and benchmark
# frameworks out of reach, and builds what is installed and what the IL half is compiled against
# (the probe companions' assemblies), but none of the test-only pieces: the probe journal and the
# staged install layouts.
include(${CMAKE_CURRENT_LIST_DIR}/../RunTool.cmake)

file(REMOVE_RECURSE ${BUILD_DIR})
corvane2_run_tool(configured ${CMAKE} -S ${SOURCE_DIR} -B ${BUILD_DIR}
    -DCORVANE2GUI_BUILD_TESTS=OFF -DCORVANE2GUI_BUILD_BENCHMARKS=OFF
    -DCORVANE2GUI_BUILD_EXAMPLES=OFF
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON)
corvane2_run_tool(help ${CMAKE} --build ${BUILD_DIR} --target help)

set(missing)
foreach(target Corvane2GUI_v140 Corvane2Camera_v140 corvane2gui_il probe_gui probe_camera
               winforms_gui winforms_camera)
    if(NOT help MATCHES "\\.\\.\\. ${target}\n")
        list(APPEND missing ${target})
    endif()
endforeach()
set(present)
foreach(target Corvane2ProbeJournal layout_probe layout_probe_without_gui layout_winforms)
    if(help MATCHES "\\.\\.\\. ${target}\n")
        list(APPEND present ${target})
    endif()
endforeach()
if(missing OR present)
    message(FATAL_ERROR "library-only build: missing targets: ${missing}; test-only targets built: ${present}")
endif()
