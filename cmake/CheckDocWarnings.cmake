# cmake -DWARNINGS=<Doxygen's warning log> -P CheckDocWarnings.cmake: fails when Doxygen warned.
file(READ ${WARNINGS} warnings)
string(STRIP "${warnings}" warnings)
if(warnings)
    message(FATAL_ERROR "Doxygen warned about the public headers:\n${warnings}")
endif()
