#!/usr/bin/env bash
# The game program as a player starts it, on its own X server, read from
# outside the process:
#   test_ProgramOnDisplay.sh <qvgame> <demodata> <windowshade> <work folder>
# Each run starts the program as scripts/play does (demo data, a fresh user
# folder, default settings) on a new Xvfb and waits for the title menu: a
# fifth of the window not black, as the X server shows it. It does so at
# the lowest and the highest brightness too. Then
#   1. SIGTERM ends the game as its Exit does: exit code 0, settings kept;
#   2. SIGINT and SIGHUP (a terminal closed under the game) the same;
#   3. the X server going away ends the game at once (exit code 1), saying
#      so in the warnings log;
#   4. a damaged key file ends each of 20 starts after its message box with
#      exit code 1 and no sanitizer report: the game thread's fatal exit is
#      carried out by the thread that owns the display while it pumps the
#      display's events (an exit on the game thread crashed about one start
#      in six).
# Each must end within a few seconds.
set -uo pipefail
qvgame=$1
demodata=$2
windowshade=$3
work=$4
# Prints the stacks of every thread of a game that did not get on in time,
# and its log, before the game is killed.
stacks=$(cd "$(dirname "$0")/../../.." && pwd)/scripts/stacks
rm -rf "$work"
mkdir -p "$work"
"$demodata" "$work/gamedata" >"$work/demodata.log" 2>&1 || {
  echo "FAIL: demodata: $(cat "$work/demodata.log")" >&2
  exit 1
}

export PVX_GAMEDATA=$work/gamedata PVX_MSGBOX=auto PVX_STORE=none
export ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
# Mesa unloads its driver before the leak check (as in the gl tests).
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
unset SDL_VIDEODRIVER PVX_TEST_FRAMES WAYLAND_DISPLAY

failures=0
xvfb=
game=
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
stop() { # kills what a run left
  [[ -n $game ]] && kill -9 "$game" 2>/dev/null
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  game=''
  xvfb=''
}
trap stop EXIT

# Starts Xvfb on a free display number; sets DISPLAY and xvfb.
start_x() { # run folder
  local numbers=$1/display
  : >"$numbers"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numbers" >"$1/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [[ -s $numbers ]] && break
    sleep 0.1
  done
  [[ -s $numbers ]] || return 1
  DISPLAY=:$(head -n1 "$numbers")
  export DISPLAY
}

# Starts the game in a fresh user folder (with the brightness saved there
# when one is given) and waits for its title menu; sets game.
start_game() { # name [brightness]
  local run=$work/$1
  mkdir -p "$run/data/QVEngine"
  if [[ -n ${2:-} ]]; then
    printf '[Graphics Options]\r\nBrightness=%s\r\n' "$2" >"$run/data/QVEngine/qvmirel2.ini"
  fi
  start_x "$run" || {
    fail "$1: Xvfb did not start: $(cat "$run/xvfb.log")"
    return 1
  }
  for dir in data config state cache runtime tmp; do mkdir -p "$run/$dir"; done
  XDG_DATA_HOME=$run/data XDG_CONFIG_HOME=$run/config XDG_STATE_HOME=$run/state XDG_CACHE_HOME=$run/cache \
    XDG_RUNTIME_DIR=$run/runtime TMPDIR=$run/tmp "$qvgame" >"$run/game.log" 2>&1 &
  game=$!
  local shade=
  for _ in $(seq 240); do
    shade=$("$windowshade" --ppm "$run/window.ppm" 2>/dev/null)
    if [[ -n $shade ]] && awk -v s="${shade##* }" 'BEGIN { exit !(s >= 0.2) }'; then
      echo "$1: title menu shown ($shade)"
      return 0
    fi
    kill -0 "$game" 2>/dev/null || break
    sleep 0.5
  done
  fail "$1: no title menu on the display (window and non-black share: ${shade:-none}); $(tail -5 "$run/game.log")"
  kill -0 "$game" 2>/dev/null && bash "$stacks" "$game" "$run/game.log"
  return 1
}

# Waits up to limit seconds for the game to end; sets code (its exit code,
# or "running") and ms (the milliseconds it took).
wait_end() { # limit
  local start
  start=$(date +%s%N)
  code=running
  for _ in $(seq $(($1 * 10))); do
    if ! kill -0 "$game" 2>/dev/null; then
      wait "$game"
      code=$?
      break
    fi
    sleep 0.1
  done
  ms=$((($(date +%s%N) - start) / 1000000))
}

settings_kept() { # name
  local settings
  settings=$(find "$work/$1/data" -name qvmirel2.ini 2>/dev/null | head -n1)
  [[ -n $settings ]] && grep -q '^\[Sound Options\]' "$settings" && grep -q '^\[Graphics Options\]' "$settings"
}

# The default brightness (57) and the ends of the options' range: the
# title menu shows at each.
for brightness in 0 100; do
  name=brightness_$brightness
  if start_game "$name" "$brightness"; then
    if ! grep -q "^Brightness=$brightness" "$work/$name/data/QVEngine/qvmirel2.ini" || ! settings_kept "$name"; then
      fail "$name: the game did not play with the saved brightness"
    fi
  fi
  stop
done

for signal in TERM INT HUP; do
  name=signal_$signal
  if start_game "$name"; then
    kill -s "$signal" "$game"
    wait_end 20
    if [[ $code == running ]]; then
      fail "$name: the game still runs 20 s after SIG$signal"
      bash "$stacks" "$game" "$work/$name/game.log"
    else
      echo "$name: ended with $code after $ms ms"
      [[ $code == 0 ]] || fail "$name: exit code $code after SIG$signal; $(tail -5 "$work/$name/game.log")"
      settings_kept "$name" || fail "$name: the settings file was not kept"
    fi
  fi
  stop
done

name=display_lost
if start_game "$name"; then
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null
  xvfb=
  wait_end 20
  if [[ $code == running ]]; then
    fail "$name: the game still runs 20 s after its X server ended: $(ps -o pcpu=,nlwp= -p "$game")"
    bash "$stacks" "$game" "$work/$name/game.log"
  else
    echo "$name: ended with $code after $ms ms"
    [[ $code == 1 ]] || fail "$name: exit code $code, expected 1; $(tail -5 "$work/$name/game.log")"
    settings_kept "$name" || fail "$name: the settings file was not kept"
    log=$(find "$work/$name/data" -name qvcWarnings.txt -exec cat {} + 2>/dev/null)
    [[ $log == *"The connection to the display broke (its X server ended); the game ended."* ]] ||
      fail "$name: the warnings log does not say why the game ended: $log"
  fi
fi
stop

name=damaged_key
run=$work/$name
mkdir -p "$run"
cp -al "$work/gamedata" "$run/gamedata"
rm "$run/gamedata/mainkey.key"
head -c 10 "$work/gamedata/mainkey.key" >"$run/gamedata/mainkey.key"
if start_x "$run"; then
  for start in $(seq 20); do
    user=$run/start_$start
    for dir in data config state cache runtime tmp; do mkdir -p "$user/$dir"; done
    XDG_DATA_HOME=$user/data XDG_CONFIG_HOME=$user/config XDG_STATE_HOME=$user/state XDG_CACHE_HOME=$user/cache \
      XDG_RUNTIME_DIR=$user/runtime TMPDIR=$user/tmp PVX_GAMEDATA=$run/gamedata "$qvgame" >"$user/game.log" 2>&1 &
    game=$!
    wait_end 30
    if [[ $code == running ]]; then
      fail "$name: start $start still runs 30 s after it began"
      bash "$stacks" "$game" "$user/game.log"
      kill -9 "$game" 2>/dev/null
      break
    fi
    game=
    if [[ $code != 1 ]] || grep -q 'Sanitizer\|runtime error' "$user/game.log" ||
      ! grep -q 'key file .* cannot be loaded' "$user/game.log"; then
      fail "$name: start $start ended with $code; $(grep -m3 'Sanitizer\|SEGV\|#[0-9]' "$user/game.log")"
      break
    fi
  done
  echo "$name: $start starts"
else
  fail "$name: Xvfb did not start: $(cat "$run/xvfb.log")"
fi
stop

if ((failures > 0)); then
  exit 1
fi
echo "test_ProgramOnDisplay: all passed"
