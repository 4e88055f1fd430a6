#include "CQVSCreature.h"

// Gold, its transfer and the gold pile dropped on the floor come with the
// creature's items; until then a transfer changes nothing.
void CQVSCreature::TransferGold(uint64_t, const Vector&, uint32_t) {}
