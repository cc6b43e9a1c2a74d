# zarvel_warnings(target): the project's warning set, errors when ZARVEL_WERROR is on.
function(zarvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wold-style-cast -Wcast-align -Wunused -Woverloaded-virtual -Wconversion -Wsign-conversion
    -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
  if(ZARVEL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
