# corvane2_add_assembly: compile C# sources into a managed assembly with mcs.
#
#   corvane2_add_assembly(<target>
#       ASSEMBLY <name>              # assembly name; the output is <name>.dll
#       SOURCES <file.cs>...
#       [REFERENCES <target-or-system-assembly>...]  # targets made by this function or
#                                                    # framework names such as System.Windows.Forms
#       [OUTPUT_DIRECTORY <dir>]     # default: ${CMAKE_CURRENT_BINARY_DIR}
#       [EXECUTABLE])                # a program (<name>.exe, run with mono) instead of a library
#
# Sets the target properties ASSEMBLY_FILE (full path of the .dll) and ASSEMBLY_NAME.
find_program(MCS_EXECUTABLE mcs REQUIRED)

function(corvane2_add_assembly target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "EXECUTABLE" "ASSEMBLY;OUTPUT_DIRECTORY" "SOURCES;REFERENCES")
    if(NOT ARG_ASSEMBLY)
        message(FATAL_ERROR "corvane2_add_assembly(${target}): ASSEMBLY is required")
    endif()
    if(NOT ARG_OUTPUT_DIRECTORY)
        set(ARG_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
    if(ARG_EXECUTABLE)
        set(kind exe)
        set(output ${ARG_OUTPUT_DIRECTORY}/${ARG_ASSEMBLY}.exe)
    else()
        set(kind library)
        set(output ${ARG_OUTPUT_DIRECTORY}/${ARG_ASSEMBLY}.dll)
    endif()

    set(sources)
    foreach(src IN LISTS ARG_SOURCES)
        cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE abs)
        list(APPEND sources ${abs})
    endforeach()

    set(ref_args)
    set(ref_deps)
    foreach(ref IN LISTS ARG_REFERENCES)
        if(TARGET ${ref})
            list(APPEND ref_args "-r:$<TARGET_PROPERTY:${ref},ASSEMBLY_FILE>")
            list(APPEND ref_deps ${ref} "$<TARGET_PROPERTY:${ref},ASSEMBLY_FILE>")
        else()
            list(APPEND ref_args "-r:${ref}.dll")
        endif()
    endforeach()

    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ARG_OUTPUT_DIRECTORY}
        COMMAND ${MCS_EXECUTABLE} -nologo -target:${kind} -optimize+ -debug- -warnaserror+
                -out:${output} ${ref_args} ${sources}
        DEPENDS ${sources} ${ref_deps}
        COMMENT "Compiling managed assembly ${ARG_ASSEMBLY}"
        VERBATIM COMMAND_EXPAND_LISTS)
    add_custom_target(${target} ALL DEPENDS ${output})
    set_target_properties(${target} PROPERTIES ASSEMBLY_FILE ${output} ASSEMBLY_NAME ${ARG_ASSEMBLY})
endfunction()

# corvane2_configure_assembly_info(<out.cs> <title>): an AssemblyInfo source with the project's
# version, for assemblies that take their version from the build.
function(corvane2_configure_assembly_info out title)
    set(CORVANE2_ASSEMBLY_TITLE ${title})
    configure_file(${CMAKE_SOURCE_DIR}/cmake/AssemblyInfo.cs.in ${out} @ONLY)
endfunction()
