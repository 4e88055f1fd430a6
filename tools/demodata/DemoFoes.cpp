#include "DemoFoes.h"

#include <string>

#include "CResGFF.h"
#include "JcsAssembler.h"

namespace demodata {

namespace {

const uint16_t kFoeScriptType = 2010;
const char* const kIdleScript = "demo_foe_idle";
const char* const kRoundScript = "demo_foe_round";

// The script: the caller's nearest enemy (reputation criterion 3, value
// 1), attacked when it stands within the distance. An idle script (only
// while the caller's action queue is empty, so that a heartbeat does not
// stack attacks on a fight going on) takes only an enemy the caller sees
// (perception criterion 7, value 7); a fighting one the nearest enemy
// whether it is in the caller's field of view or not.
std::string FoeScript(bool idle, float distance) {
    std::string source;
    if (idle) {
        // GetCurrentAction(self) is 65534 for an empty queue.
        source += "CONST.O 0\nACTION GetCurrentAction 1\nCONST.I 65534\nEQ.II\nJZ done\n";
    }
    source += idle ? "CONST.I -1\nCONST.I -1\nCONST.I 7\nCONST.I 7\n" : "CONST.I -1\nCONST.I -1\nCONST.I -1\nCONST.I -1\n";
    source +=
        "CONST.I 1\nCONST.O 0\nCONST.I 1\nCONST.I 3\n"
        "ACTION GetNearestObjectCreature 8\n"
        "COPYTOPSP -4 4\nACTION GetObjectValid 1\nJZ drop\n"
        "COPYTOPSP -4 4\nACTION GetDistanceToObject 1\nCONST.F " +
        std::to_string(distance) +
        "\nLE.FF\nJZ drop\n"
        // Attack(foe, passive 0).
        "CONST.I 0\nCOPYTOPSP -8 4\nACTION Attack 2\n"
        "drop:\nMOVSP -4\n"
        "done:\nRETN\n";
    return jcsasm::AssembleOrEmpty(source);
}

}  // namespace

void WriteFoeScripts(CResGFF& gff, CResStruct& creature) {
    gff.WriteFieldCResRef(&creature, CResRef(kIdleScript), "ScriptHeartbeat");
    gff.WriteFieldCResRef(&creature, CResRef(kIdleScript), "ScriptOnNotice");
    gff.WriteFieldCResRef(&creature, CResRef(kRoundScript), "ScriptAttacked");
    gff.WriteFieldCResRef(&creature, CResRef(kRoundScript), "ScriptDamaged");
    gff.WriteFieldCResRef(&creature, CResRef(kRoundScript), "ScriptEndRound");
}

std::vector<CapsuleEntry> FoeScriptResources() {
    return {{kIdleScript, kFoeScriptType, FoeScript(true, kFoeGuardDistance)},
            {kRoundScript, kFoeScriptType, FoeScript(false, kFoePursuitDistance)}};
}

}  // namespace demodata
