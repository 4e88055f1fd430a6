// Loads the input as a GFF and reads a creature's saved combat round from
// it (its attack records and scheduled actions included), then saves the
// round into a new file.
#include <cstdint>
#include <cstdlib>

#include "../common/FuzzServerObjects.h"
#include "CQVSCombatRound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    CQVSCombatRound round(nullptr);
    round.LoadCombatRound(&gff, &top);
    if (round.m_nCurrentAttack >= CQVSCombatRound::kNumAttacks ||
        round.m_lstScheduledActions.size() > static_cast<size_t>(CQVSCombatRound::kMaxLoadedActions)) {
        std::abort();
    }
    round.GetCurrentAttack()->GetTotalDamage(0);
    round.DecrementRoundLength(1500, 1);
    round.CheckActionLengthAtTime(0, 1500, 0);
    qeltest::WriteGffBytes("BIC ", [&](CResGFF& out, CResStruct& outTop) { round.SaveCombatRound(&out, &outTop); });
    return 0;
}
