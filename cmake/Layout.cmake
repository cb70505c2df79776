# corvane2_add_layout: stage an install layout (the library, native helpers and one set of
# companion assemblies in one folder) under ${CMAKE_BINARY_DIR}/layouts/<name>.
#
#   corvane2_add_layout(<name> COMPANIONS <assembly-target>... NATIVE <shared-library-target>...)
#
# Creates the target layout_<name> and sets the global property CORVANE2_LAYOUT_<name> to the
# folder. Programs that must run against the layout link the build-tree library as usual and use
# corvane2_use_layout(), which points their run path at the staged copy instead.
function(corvane2_add_layout name)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "COMPANIONS;NATIVE")
    set(dir ${CMAKE_BINARY_DIR}/layouts/${name})
    set(commands COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
                 COMMAND ${CMAKE_COMMAND} -E copy_if_different
                         $<TARGET_FILE:Corvane2GUI_v140> ${dir}/)
    foreach(lib IN LISTS ARG_NATIVE)
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${lib}> ${dir}/)
    endforeach()
    foreach(asm IN LISTS ARG_COMPANIONS)
        list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different
                                     $<TARGET_PROPERTY:${asm},ASSEMBLY_FILE> ${dir}/)
    endforeach()
    add_custom_target(layout_${name} ALL ${commands}
        DEPENDS Corvane2GUI_v140 ${ARG_NATIVE} ${ARG_COMPANIONS}
        COMMENT "Staging the ${name} install layout in ${dir}"
        VERBATIM)
    add_dependencies(layout_${name} Corvane2GUI_v140 ${ARG_NATIVE} ${ARG_COMPANIONS})
    set_property(GLOBAL PROPERTY CORVANE2_LAYOUT_${name} ${dir})
endfunction()

# corvane2_use_layout(<target> <name>): run <target> against the staged layout <name>: its run
# path names only that folder, so the library (and with it the resolver's folder) is the staged
# copy.
function(corvane2_use_layout target name)
    set(dir ${CMAKE_BINARY_DIR}/layouts/${name})
    set_target_properties(${target} PROPERTIES SKIP_BUILD_RPATH TRUE)
    target_link_options(${target} PRIVATE "LINKER:-rpath,${dir}" "LINKER:--disable-new-dtags")
    add_dependencies(${target} layout_${name})
endfunction()
