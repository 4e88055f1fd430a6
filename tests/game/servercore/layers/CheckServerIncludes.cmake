# Fails when a source or header under game/servercore includes a header of
# the client (game/clientcore) or of the renderer (libsource/OZMARA). Headers
# are included by name, so a name is the client's when only those folders
# have a header of that name.
#   cmake -DROOT=<source root> -P CheckServerIncludes.cmake
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT not given")
endif()

file(GLOB_RECURSE upper_paths ${ROOT}/game/clientcore/*.h ${ROOT}/libsource/OZMARA/*.h)
file(GLOB_RECURSE server_paths ${ROOT}/game/servercore/*.h ${ROOT}/game/servercore/*.cpp)
set(upper)
foreach(path IN LISTS upper_paths)
  get_filename_component(name ${path} NAME)
  list(APPEND upper ${name})
endforeach()
foreach(path IN LISTS server_paths)
  if(path MATCHES "\\.h$")
    get_filename_component(name ${path} NAME)
    list(REMOVE_ITEM upper ${name})
  endif()
endforeach()

set(count 0)
foreach(path IN LISTS server_paths)
  file(STRINGS ${path} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" header "${line}")
    get_filename_component(name "${header}" NAME)
    if(name IN_LIST upper)
      file(RELATIVE_PATH where ${ROOT} ${path})
      message(SEND_ERROR "${where} includes ${header}, a client or renderer header")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
endforeach()
list(LENGTH server_paths files)
message(STATUS "${files} server files, ${count} client or renderer includes")
