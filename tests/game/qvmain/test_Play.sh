#!/usr/bin/env bash
# scripts/play as a user meets it, on an already built tree:
#   test_Play.sh <source root> <build dir>
# A copy of the script runs in a temporary folder (so its demo data goes to
# <tmp>/build/demodata), headless, for a few frames.
set -euo pipefail
src=$1
build=$2
# A play that does not end in time prints its threads' stacks, then is killed.
watched=("bash" "$src/scripts/run-watched" 90)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/user"
cp "$src/scripts/play" "$work/scripts/play"
play="$work/scripts/play"

for dir in data config state cache run tmp; do mkdir -p "$work/user/$dir"; done
export XDG_DATA_HOME=$work/user/data XDG_CONFIG_HOME=$work/user/config XDG_STATE_HOME=$work/user/state
export XDG_CACHE_HOME=$work/user/cache XDG_RUNTIME_DIR=$work/user/run TMPDIR=$work/user/tmp
export PVX_BUILD_DIR=$build PVX_TEST_FRAMES=3 PVX_MSGBOX=auto PVX_STORE=none
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
unset PVX_GAMEDATA
demo=$work/build/demodata

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# FNV-1a (64 bits) of a text, as demodata stamps files.
fnv() {
  local s=$1 h=$((0xcbf29ce484222325)) i c
  for ((i = 0; i < ${#s}; i++)); do
    printf -v c '%d' "'${s:i:1}"
    h=$(((h ^ c) * 0x100000001b3))
  done
  printf '%016x' "$h"
}

# 1. PVX_GAMEDATA set: the game runs that folder and no demo data is written.
# Its GPU table is a named pipe: writing the marker into it completes only
# when the game opens it for reading.
mine=$work/mine
"$build/tools/demodata/demodata" "$mine"
rm "$mine/devicedefaults.ini"
mkfifo "$mine/devicedefaults.ini"
PVX_GAMEDATA=$mine "${watched[@]}" --log "$work/play1.log" "$play" >"$work/play1.log" 2>&1 &
game=$!
if ! timeout 60 bash -c 'printf "; marker\n" >"$1"' _ "$mine/devicedefaults.ini"; then
  bash "$src/scripts/stacks" "$game" 2>>"$work/play1.log"
  kill "$game" 2>/dev/null || true
  fail "the game did not read the PVX_GAMEDATA folder: $(cat "$work/play1.log")"
fi
wait "$game" || fail "play on PVX_GAMEDATA exited with $?: $(cat "$work/play1.log")"
[[ ! -e $demo ]] || fail "play wrote demo data although PVX_GAMEDATA was set"

# 2. Without PVX_GAMEDATA: demo data is written, stamped, and played.
"${watched[@]}" --log "$work/play2.log" "$play" >"$work/play2.log" 2>&1 || fail "first play exited with $?: $(cat "$work/play2.log")"
[[ -f $demo/qvMirel2.ini && -f $demo/mainkey.key ]] || fail "no demo data in $demo"
grep -q '^demodata version [0-9]' "$demo/demodata.stamp" || fail "no stamp in $demo"

# 3. A second play keeps the user's edit to the demo data.
printf '; my own line\r\n' >>"$demo/qvMirel2.ini"
edited=$(cat "$demo/qvMirel2.ini")
"${watched[@]}" --log "$work/play3.log" "$play" >"$work/play3.log" 2>&1 || fail "second play exited with $?: $(cat "$work/play3.log")"
[[ $(cat "$demo/qvMirel2.ini") == "$edited" ]] || fail "the second play lost the edit to qvMirel2.ini"

# 4. Demo data of an older demodata: files as it wrote them are renewed,
# missing ones written, edited ones kept.
printf 'old demo script' >"$demo/startup.txt"
rm "$demo/config.txt"
printf 'demodata version 0\n%s startup.txt\n%s qvMirel2.ini\n' "$(fnv 'old demo script')" \
  "$(fnv 'an older alias ini')" >"$demo/demodata.stamp"
"${watched[@]}" --log "$work/play4.log" "$play" >"$work/play4.log" 2>&1 || fail "play on older demo data exited with $?: $(cat "$work/play4.log")"
[[ -f $demo/startup.txt && ! -s $demo/startup.txt ]] || fail "startup.txt was not renewed"
[[ -f $demo/config.txt ]] || fail "the missing config.txt was not written"
[[ $(cat "$demo/qvMirel2.ini") == "$edited" ]] || fail "renewing older demo data lost the edit to qvMirel2.ini"
grep -q "keeping .*qvMirel2.ini" "$work/play4.log" || fail "no note about the kept file: $(cat "$work/play4.log")"
grep -q '^demodata version [1-9]' "$demo/demodata.stamp" || fail "the stamp was not renewed"
if grep -q 'qvMirel2.ini' "$demo/demodata.stamp"; then fail "the user's file is still stamped as demo data"; fi

# 5. A folder without a stamp: files that equal the demo data are adopted.
rm "$demo/demodata.stamp"
"${watched[@]}" --log "$work/play5.log" "$play" >"$work/play5.log" 2>&1 || fail "play on unstamped demo data exited with $?: $(cat "$work/play5.log")"
grep -q ' mainkey.key$' "$demo/demodata.stamp" || fail "the unchanged key file was not adopted"
[[ $(cat "$demo/qvMirel2.ini") == "$edited" ]] || fail "an unstamped folder lost the edit to qvMirel2.ini"
echo "test_Play: all passed"
