/*
 * Works out the difficulty classes and default scripts that lockable or trapped objects share. The
 * functions keep no state: callers pass in the difficulty and stored values, and the script helper
 * reaches the traps table through the global rules.
 */
#include "CQVSLockTrapRules.h"

#include "C2DA.h"
#include "CQVRules.h"
#include "CQelString.h"
#include "CTwoDimArrays.h"

int LockTrapDifficultyShift(int difficulty) {
    return difficulty == 0 ? -5 : difficulty == 2 ? 5 : 0;
}

int ScaledTrapDC(int difficulty, int32_t stored) {
    int dc = stored + LockTrapDifficultyShift(difficulty);
    return dc <= 0 ? 1 : dc;
}

uint8_t ScaledOpenLockDC(int difficulty, uint8_t openLockDC, uint8_t openLockDiff, int8_t openLockDiffMod,
                         uint8_t pcLevelAtSpawn) {
    if (openLockDiff == 4) {
        int dc = openLockDC + LockTrapDifficultyShift(difficulty);
        return dc <= 0 ? 0 : static_cast<uint8_t>(dc & 0xFF);
    }
    // Kind 3 on normal with modifier -2 and spawn level 10 gives 21 - 2 + 10 + 7 = 36; the stored
    // DC plays no part here.
    int dc = (difficulty == 0 ? 16 : difficulty == 2 ? 26 : 21) + openLockDiffMod;
    if (openLockDiff == 3) {
        dc += pcLevelAtSpawn + 7;
    }
    return static_cast<uint8_t>(dc & 0xFF);
}

C2DA* TrapsTable() {
    CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    return tables != nullptr ? tables->m_pTrapsTable : nullptr;
}

void DefaultTrapScript(CQelString& script, uint8_t trapType, const char* column) {
    C2DA* traps = TrapsTable();
    if ((script == "" || script == "default") && traps != nullptr) {
        traps->GetCQelStringEntry(trapType, CQelString(column), &script);
    }
}
