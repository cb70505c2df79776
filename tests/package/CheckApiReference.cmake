# The API reference as ./run docs builds it, into a folder of this test's own: Doxygen over the
# public headers with the build's Doxyfile gives no warning, has a page for each public class and
# the warm-up function, and carries the headers' /// text.
#   cmake -DDOXYGEN=<doxygen> -DDOXYFILE=<build>/Doxyfile -DWORK_DIR=<folder> -P CheckApiReference.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(READ ${DOXYFILE} config)
file(WRITE ${WORK_DIR}/Doxyfile "${config}\nOUTPUT_DIRECTORY = ${WORK_DIR}\nWARN_LOGFILE = ${WORK_DIR}/warnings.txt\n")
execute_process(COMMAND ${DOXYGEN} ${WORK_DIR}/Doxyfile RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "doxygen failed (${rc}):\n${out}${err}")
endif()
file(READ ${WORK_DIR}/warnings.txt warnings)
string(STRIP "${warnings}" warnings)
if(warnings)
    message(FATAL_ERROR "Doxygen warned:\n${warnings}")
endif()
set(html ${WORK_DIR}/html)
foreach(page
        index.html
        classCorvane2_1_1CameraControlDlg.html classCorvane2_1_1CameraSelectionDlg.html
        classCorvane2_1_1CameraBase.html classCorvane2_1_1ManagedException.html)
    if(NOT EXISTS ${html}/${page})
        message(FATAL_ERROR "the reference has no ${page}")
    endif()
endforeach()
file(READ ${html}/namespaceCorvane2.html namespace_page)
file(READ ${html}/classCorvane2_1_1CameraSelectionDlg.html selection_page)
if(NOT namespace_page MATCHES "PrepareDialogs" OR NOT namespace_page MATCHES "Starts, on a background thread"
   OR NOT selection_page MATCHES "Creates the managed selection dialog")
    message(FATAL_ERROR "the reference lacks the headers' /// text")
endif()
