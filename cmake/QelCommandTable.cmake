# The engine command table: game/servercore/commands/commands.tsv is the one
# source of the command ids, names, handlers and signatures. At configure time
# it becomes the header CommandTable.inc, a list of
#   QEL_COMMAND(id, name, handler, SET, STATE, "arguments", "result", "popfail")
# lines (SET is MAIN or MINIGAME, STATE BUILT or PENDING) that the dispatcher,
# the assembler and the command tests expand with their own QEL_COMMAND.
# Link qel_command_table to include it.
set(_qel_commands_tsv ${PROJECT_SOURCE_DIR}/game/servercore/commands/commands.tsv)
set(_qel_commands_dir ${PROJECT_BINARY_DIR}/generated/commands)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_qel_commands_tsv})

function(_qel_generate_command_table tsv out)
  file(STRINGS ${tsv} lines)
  set(text "// Generated from commands.tsv at configure time; edit the table, not this file.\n")
  set(expected 0)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line MATCHES "^id\t")
      continue()
    endif()
    if(NOT line MATCHES "^([0-9]+)\t([A-Za-z0-9_]+)\t([A-Za-z0-9_]+)\t([a-z-]+)\t(main|minigame)\t(built|pending)\t([^\t]+)\t([^\t]+)\t([^\t]+)$")
      message(FATAL_ERROR "commands.tsv: malformed row: ${line}")
    endif()
    if(NOT CMAKE_MATCH_1 EQUAL expected)
      message(FATAL_ERROR "commands.tsv: row ${CMAKE_MATCH_1} where ${expected} was due")
    endif()
    math(EXPR expected "${expected} + 1")
    string(TOUPPER "${CMAKE_MATCH_5}" set)
    string(TOUPPER "${CMAKE_MATCH_6}" state)
    string(APPEND text "QEL_COMMAND(${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3}, ${set}, ${state}, "
      "\"${CMAKE_MATCH_7}\", \"${CMAKE_MATCH_8}\", \"${CMAKE_MATCH_9}\")\n")
  endforeach()
  if(NOT expected EQUAL 877)
    message(FATAL_ERROR "commands.tsv: ${expected} rows, 877 due")
  endif()
  set(old "")
  if(EXISTS ${out})
    file(READ ${out} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${out} "${text}")
  endif()
endfunction()

_qel_generate_command_table(${_qel_commands_tsv} ${_qel_commands_dir}/CommandTable.inc)
add_library(qel_command_table INTERFACE)
target_include_directories(qel_command_table INTERFACE ${_qel_commands_dir})
