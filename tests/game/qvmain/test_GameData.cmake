# Start-ups of the game program, headless (SDL's dummy driver), on game-data
# folders a user may give it: each row's exit code and message. A folder
# that cannot be used ends the start before the game's own start-up (no
# settings file is written) with code 1 and names the folder on standard
# error and in the warnings log. A last run with a read-only settings file
# leaves that file as it is, with one warning.
# -DQVGAME= -DDEMODATA= -DWORK=
cmake_policy(SET CMP0007 NEW)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${DEMODATA} ${WORK}/demo RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "demodata failed: ${result}")
endif()
file(MAKE_DIRECTORY ${WORK}/empty)
# The demo data with an alias that leads out of the folder.
file(COPY ${WORK}/demo/ DESTINATION ${WORK}/outside)
file(READ ${WORK}/outside/qvMirel2.ini ini)
string(REPLACE "OVERRIDE=.\\override" "OVERRIDE=.\\..\\..\\..\\..\\etc" ini "${ini}")
file(WRITE ${WORK}/outside/qvMirel2.ini "${ini}")
file(WRITE ${WORK}/afile "a file, not a folder\n")

set(ENV{PVX_TEST_FRAMES} 3)
set(ENV{PVX_MSGBOX} auto)
set(ENV{PVX_STORE} none)
set(ENV{ALSOFT_DRIVERS} null)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{SDL_VIDEODRIVER} dummy)

# Runs the game in fresh user folders below ${WORK}/<name>; sets out_code,
# out_err and out_user (the application-support folder's parent).
function(run_game name gamedata)
  set(user ${WORK}/user_${name})
  foreach(dir data config state cache run tmp)
    file(MAKE_DIRECTORY ${user}/${dir})
  endforeach()
  set(ENV{XDG_DATA_HOME} ${user}/data)
  set(ENV{XDG_CONFIG_HOME} ${user}/config)
  set(ENV{XDG_STATE_HOME} ${user}/state)
  set(ENV{XDG_CACHE_HOME} ${user}/cache)
  set(ENV{XDG_RUNTIME_DIR} ${user}/run)
  set(ENV{TMPDIR} ${user}/tmp)
  set(ENV{PVX_GAMEDATA} ${gamedata})
  if(ARGN)
    cmake_language(CALL ${ARGN} ${user})
  endif()
  # A start that hangs prints its threads' stacks (into err) before it is killed.
  execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../../../scripts/run-watched 60 ${QVGAME}
                  RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_QUIET)
  set(out_code ${code} PARENT_SCOPE)
  set(out_err "${err}" PARENT_SCOPE)
  set(out_user ${user} PARENT_SCOPE)
endfunction()

function(read_logs user out)
  file(GLOB_RECURSE logs ${user}/data/*/qvcWarnings.txt)
  set(text "")
  foreach(log IN LISTS logs)
    file(READ ${log} part)
    string(APPEND text "${part}")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(failures "")
# name | game-data folder | exit code | message ("" for none)
set(rows
  "missing|${WORK}/missing|1|The game-data folder \"${WORK}/missing\" does not exist."
  "file|${WORK}/afile|1|The game-data folder \"${WORK}/afile\" is not a folder."
  "empty|${WORK}/empty|1|The key file \"${WORK}/empty/mainkey.key\" is missing."
  "outside|${WORK}/outside|1|The alias \"OVERRIDE=.\\..\\..\\..\\..\\etc\" in the"
  "demo|${WORK}/demo|0|")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 gamedata)
  list(GET fields 2 code)
  list(LENGTH fields count)
  set(says "")
  if(count GREATER 3)
    list(GET fields 3 says)
  endif()
  run_game(${name} ${gamedata})
  read_logs(${out_user} log)
  file(GLOB settings ${out_user}/data/*/qvmirel2.ini)
  if(NOT out_code STREQUAL code)
    string(APPEND failures "${name}: exit ${out_code}, expected ${code}; stderr: ${out_err}\n")
  endif()
  if(says STREQUAL "")
    if(out_err MATCHES "Cannot start the game" OR NOT settings)
      string(APPEND failures "${name}: expected a normal start; stderr: ${out_err}\n")
    endif()
  else()
    string(FIND "${out_err}" "Cannot start the game: ${says}" at)
    string(FIND "${log}" "Cannot start the game: ${says}" logged)
    if(at EQUAL -1 OR logged EQUAL -1)
      string(APPEND failures "${name}: expected \"${says}\" on stderr and in the log; stderr: ${out_err}; log: ${log}\n")
    endif()
    if(settings)
      string(APPEND failures "${name}: the game's start-up ran (settings written): ${settings}\n")
    endif()
  endif()
endforeach()

# A read-only settings file without the "Disable Sound" key the start-up
# would add.
set(readonly_settings "[Game Options]\nDifficulty=2\n")
function(make_readonly_settings user)
  file(WRITE "${user}/data/QVEngine/qvmirel2.ini" "${readonly_settings}")
  file(CHMOD "${user}/data/QVEngine/qvmirel2.ini" PERMISSIONS OWNER_READ GROUP_READ WORLD_READ)
endfunction()
run_game(readonly ${WORK}/demo make_readonly_settings)
file(READ "${out_user}/data/QVEngine/qvmirel2.ini" after)
string(REGEX MATCHALL "is read-only" warnings "${out_err}")
list(LENGTH warnings warned)
if(NOT out_code EQUAL 0 OR NOT after STREQUAL readonly_settings OR NOT warned EQUAL 1)
  string(APPEND failures
    "readonly: exit ${out_code}, ${warned} warnings, settings now: ${after}; stderr: ${out_err}\n")
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
