# Driven by the package_uninstall test: a made-up install of a few files among files that were
# there before; the uninstall script must remove exactly the listed ones and the package's
# emptied folders, and keep everything else.
file(REMOVE_RECURSE ${WORK_DIR})
set(p ${WORK_DIR}/prefix)
set(ours
    ${p}/lib/corvane2gui/libCorvane2GUI_v140.so
    ${p}/lib/corvane2gui/corvane2gui-aot
    ${p}/share/doc/corvane2gui-dev/copyright
    ${p}/include/Corvane2/Corvane2GUI.h
    ${p}/lib/pkgconfig/corvane2gui.pc)
set(theirs
    ${p}/lib/pkgconfig/other.pc
    ${p}/include/other.h)
foreach(f IN LISTS ours theirs)
    file(WRITE ${f} "x")
endforeach()
# What the installed corvane2gui-aot made beside it (not in the manifest), and a leftover of a
# compile cut short.
set(made_by_tool ${p}/lib/corvane2gui/aot/manifest ${p}/lib/corvane2gui/.aot.Ab12Cd/System.o)
foreach(f IN LISTS made_by_tool)
    file(WRITE ${f} "x")
endforeach()
file(CREATE_LINK ${p}/lib/corvane2gui/libCorvane2GUI_v140.so ${p}/lib/corvane2gui/link.so SYMBOLIC)
list(APPEND ours ${p}/lib/corvane2gui/link.so ${p}/lib/corvane2gui/never-there.dll)
string(REPLACE ";" "\n" manifest "${ours}")
file(WRITE ${WORK_DIR}/install_manifest.txt "${manifest}")

execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${WORK_DIR}/install_manifest.txt -P ${SCRIPT}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "uninstall failed (${rc}):\n${out}${err}")
endif()
foreach(f IN LISTS ours made_by_tool)
    if(EXISTS ${f} OR IS_SYMLINK ${f})
        message(FATAL_ERROR "not removed: ${f}")
    endif()
endforeach()
foreach(f IN LISTS theirs)
    if(NOT EXISTS ${f})
        message(FATAL_ERROR "removed although not installed: ${f}")
    endif()
endforeach()
foreach(d ${p}/lib/corvane2gui ${p}/include/Corvane2 ${p}/share/doc/corvane2gui-dev)
    if(EXISTS ${d})
        message(FATAL_ERROR "the emptied package folder ${d} is still there")
    endif()
endforeach()
foreach(d ${p}/lib/pkgconfig ${p}/include)
    if(NOT IS_DIRECTORY ${d})
        message(FATAL_ERROR "a shared folder went: ${d}")
    endif()
endforeach()

# Without a manifest: a clear failure, nothing removed.
execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${WORK_DIR}/none.txt -P ${SCRIPT}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "No install manifest")
    message(FATAL_ERROR "uninstall without a manifest: (${rc}) ${out}${err}")
endif()
