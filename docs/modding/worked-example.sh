#!/usr/bin/env bash
# The worked example of docs/MODDING.md, run as it stands there by the test
# test_modtool_example: in the demo's game data, the guard gets 20 hit
# points, a new first line and the module a new enter script, with modtool
# alone (and sed for the edits a modder makes in a text editor).
# usage: worked-example.sh <modtool> <game-data folder>
set -euo pipefail
modtool=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 1. Unpack the module.
"$modtool" extract "$data/modules/demo.mod" "$work/demo"

# 2. The guard's hit points. The creatures placed in the area are written
#    out in full in its GIT, under "Creature List"; change both values in
#    the guard's entry (from its tag down to CurrentHitPoints).
"$modtool" gff-dump "$work/demo/demoarea.git" "$work/demoarea.git.json"
sed -i '/"label": "Tag", "type": "string", "value": "demo_guard"/,/"CurrentHitPoints"/ s/"type": "short", "value": 8}/"type": "short", "value": 20}/' \
  "$work/demoarea.git.json"
"$modtool" gff-build "$work/demoarea.git.json" "$work/demo/demoarea.git"

# 3. The guard's first line. A file in override/ wins over the module's own,
#    so the changed conversation goes there and the module keeps its copy.
"$modtool" gff-dump "$work/demo/demo_guard.dlg" "$work/demo_guard.dlg.json"
sed -i 's/"text": "Halt. The door behind me is mine to open."/"text": "Halt! Nobody passes without a pass."/' "$work/demo_guard.dlg.json"
"$modtool" gff-build "$work/demo_guard.dlg.json" "$data/override/demo_guard.dlg"

# 4. A new enter script: the module's own (which counts the visit), with a
#    count of its own first. A global the scripts keep is declared in
#    globalcat.2da: add a row, numbered on from the last, and check the
#    table. The module's IFO names its event scripts.
last=$(tail -n 1 "$data/override/globalcat.2da" | cut -d' ' -f1)
echo "$((last + 1)) G_Mod_Entered NUMBER" >> "$data/override/globalcat.2da"
"$modtool" 2da-check "$data/override/globalcat.2da" > /dev/null
"$modtool" disasm "$work/demo/demo_enter.jcs" "$work/mod_enter.jss"
sed -i '1a\  CONST.I 1\n  CONST.S "G_Mod_Entered"\n  CMD IncrementGlobalNumber 2' "$work/mod_enter.jss"
"$modtool" asm "$work/mod_enter.jss" "$work/demo/mod_enter.jcs"
"$modtool" gff-dump "$work/demo/module.ifo" "$work/module.ifo.json"
sed -i 's/"label": "Mod_OnClientEntr", "type": "resref", "value": "demo_enter"/"label": "Mod_OnClientEntr", "type": "resref", "value": "mod_enter"/' \
  "$work/module.ifo.json"
"$modtool" gff-build "$work/module.ifo.json" "$work/demo/module.ifo"

# 5. Pack the module again in place of the old one.
"$modtool" pack "$work/demo" "$data/modules/demo.mod"
"$modtool" list "$data/modules/demo.mod" | grep mod_enter
