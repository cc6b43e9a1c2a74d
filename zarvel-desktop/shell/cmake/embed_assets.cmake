# zarvel_embed_assets(<target> DIST <folder> FUNCTION <name> [DEPENDS <targets>...])
# Builds a static library <target> whose one function `const zarvel::shell::AssetTable& <name>()`
# holds every file of <folder>, brotli-compressed. The generator runs on every build but only
# rewrites its output when a file in the folder changed.
function(zarvel_embed_assets target)
  cmake_parse_arguments(arg "" "DIST;FUNCTION" "DEPENDS" ${ARGN})
  set(tool ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/embed_assets.py)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  add_custom_target(${target}_generate
    COMMAND /usr/bin/python3 ${tool} --dist ${arg_DIST} --out ${out} --function ${arg_FUNCTION}
    BYPRODUCTS ${out}
    COMMENT "Embedding page assets from ${arg_DIST}"
    VERBATIM)
  if(arg_DEPENDS)
    add_dependencies(${target}_generate ${arg_DEPENDS})
  endif()
  add_library(${target} STATIC ${out})
  add_dependencies(${target} ${target}_generate)
  target_link_libraries(${target} PUBLIC zarvel_shell_base)
endfunction()
