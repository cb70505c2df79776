# cmake -DLIBRARY=<lib.so> -DEXPECTED=<list.txt> -P CheckExports.cmake
# Fails when the library's exported dynamic symbols, demangled, differ from the list in EXPECTED.
include(${CMAKE_CURRENT_LIST_DIR}/../RunTool.cmake)
find_program(NM nm REQUIRED)
corvane2_run_tool(out ${NM} -D --defined-only -C ${LIBRARY})
string(REPLACE "\n" ";" lines "${out}")
set(actual)
foreach(line IN LISTS lines)
    # "<address> <type> <name>": keep the name
    if(line MATCHES "^[0-9a-f]+ [A-Za-z] (.*)$")
        list(APPEND actual "${CMAKE_MATCH_1}")
    endif()
endforeach()
list(REMOVE_DUPLICATES actual)
list(SORT actual)

file(STRINGS ${EXPECTED} expected REGEX "^[^#]")
list(SORT expected)

set(extra ${actual})
list(REMOVE_ITEM extra ${expected})
set(missing ${expected})
list(REMOVE_ITEM missing ${actual})
if(extra OR missing)
    list(JOIN extra "\n  " extra_text)
    list(JOIN missing "\n  " missing_text)
    message(FATAL_ERROR "Exported symbols differ from ${EXPECTED}\nunexpected:\n  ${extra_text}\nmissing:\n  ${missing_text}")
endif()
message(STATUS "${LIBRARY}: exports match (${EXPECTED})")
