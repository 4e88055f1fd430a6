// The builders the player's commands reach whose rules live with powers,
// items and skills. Until those rules are written each one queues
// nothing and answers 0, so a command that needs one simply has no effect.
#include "CQVSCreature.h"

int CQVSCreature::UseFeat(uint16_t, uint16_t, uint64_t, uint64_t) {
    return 0;
}

int CQVSCreature::UseSkill(uint8_t, uint8_t, uint64_t, const Vector&, uint64_t, uint64_t, int) {
    return 0;
}

int CQVSCreature::UseItem(uint64_t, uint8_t, uint8_t, uint64_t, const Vector&, uint64_t, int) {
    return 0;
}

int CQVSCreature::AddCounterSpellActions(uint64_t) {
    return 0;
}

int CQVSCreature::AddCastSpellActions(uint32_t, uint8_t, uint8_t, uint8_t, int, const Vector&, uint64_t, int,
                                      int, int, int, int, int, int, uint8_t, int) {
    return 0;
}

int CQVSCreature::AddUseTalentOnObjectActions(int, int, uint64_t, uint8_t, uint64_t, int, uint8_t, uint8_t) {
    return 0;
}

int CQVSCreature::AddUseTalentAtLocationActions(int, int, const Vector&, uint8_t, uint64_t, int, uint8_t,
                                                uint8_t) {
    return 0;
}

