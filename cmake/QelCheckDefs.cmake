# cmake -DLIBRARY=<shared library> -P QelCheckDefs.cmake
#   What -Wl,-z,defs checks at link time, for the sanitized builds (where the
#   sanitizer and fuzzer runtimes are the programs', so the linker cannot
#   check): every symbol the library uses is defined in it or in a library
#   it records. Fails naming the undefined symbols.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ldd -r ${LIBRARY} OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\n" ";" lines "${out}\n${err}")
set(undefined)
foreach(line IN LISTS lines)
  # ldd reports the libraries it loads as well: only the library's own.
  if(line MATCHES "^undefined symbol: ([^ \t]+)[ \t]+\\((.*)\\)$")
    set(symbol ${CMAKE_MATCH_1})
    set(owner ${CMAKE_MATCH_2})
    if(owner STREQUAL LIBRARY AND NOT symbol MATCHES "^__(asan|ubsan|lsan|sanitizer|sancov)_")
      list(APPEND undefined ${symbol})
    endif()
  elseif(line MATCHES "not found")
    list(APPEND undefined "${line}")
  endif()
endforeach()
if(undefined)
  list(JOIN undefined "\n  " text)
  message(FATAL_ERROR "${LIBRARY} uses symbols that none of the libraries it links defines "
    "(state the library that defines them):\n  ${text}")
endif()
