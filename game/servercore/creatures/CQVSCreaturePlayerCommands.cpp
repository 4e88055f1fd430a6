// Countering another creature's powers: not carried out yet, so the
// request queues nothing and answers 0.
#include "CQVSCreature.h"

int CQVSCreature::AddCounterSpellActions(uint64_t) {
    return 0;
}

