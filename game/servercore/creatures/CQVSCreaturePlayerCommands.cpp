// The builders the player's commands reach whose rules live with powers,
// items and skills. Until those rules are written each one queues
// nothing and answers 0, so a command that needs one simply has no effect.
#include "CQVSCreature.h"

int CQVSCreature::UseItem(uint64_t, uint8_t, uint8_t, uint64_t, const Vector&, uint64_t, int) {
    return 0;
}

int CQVSCreature::AddCounterSpellActions(uint64_t) {
    return 0;
}

