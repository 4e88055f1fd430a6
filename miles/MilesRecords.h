#pragma once
// Helpers over sample records shared by the API's source files.
#include "MilesTypes.h"

namespace Miles {

// A record is free when it is marked so and nothing is attached to it (a
// player that cannot play also reports status 1).
inline bool IsFreeRecord(const _SAMPLE& s) {
    return s.status == SMP_FREE && s.player == nullptr;
}

// Deletes the player and resets the record to an allocated, idle sample.
void ResetRecord(HSAMPLE s, S32 format);

}  // namespace Miles
