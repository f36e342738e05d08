# Compile and link flags of the web build. Every program is single-threaded with C++ exceptions
# and a growing heap. Programs run by Node (tests, the command-line game) see the real file
# system and environment; a target with the property UPDRAFT_BROWSER set is a page's program
# instead and brings its own flags.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)
set(updraft_node_program "$<NOT:$<BOOL:$<TARGET_PROPERTY:UPDRAFT_BROWSER>>>")
target_link_options(updraft_flags INTERFACE
  "$<${updraft_node_program}:-lnodefs.js;-sFORCE_FILESYSTEM=1;-sEXIT_RUNTIME=1;--pre-js;${PROJECT_SOURCE_DIR}/cmake/web_node_env.js>")
