#pragma once
#include <cstdint>

class C2DA;
class CQelString;

// The lock and trap rules doors, placeables and triggers share. The game
// difficulty is 0 (easy), 1 (normal) or 2 (hard); each object reads it through
// its own calls and passes it in.

// The shift the difficulty gives a stored DC: -5 easy, +5 hard, 0 otherwise.
int LockTrapDifficultyShift(int difficulty);

// A trap's detect or disarm DC: the stored value shifted by the difficulty,
// never below 1.
int ScaledTrapDC(int difficulty, int32_t stored);

// The DC to open a lock. Kind 4 takes the stored DC shifted by the difficulty
// (never below 0); every other kind starts at 16/21/26 for the difficulty plus
// the modifier, and kind 3 adds the player's level at spawn plus 7. Kept to
// the low byte as stored.
uint8_t ScaledOpenLockDC(int difficulty, uint8_t openLockDC, uint8_t openLockDiff, int8_t openLockDiffMod,
                         uint8_t pcLevelAtSpawn);

// The rules' traps table; null while the rules are not loaded.
C2DA* TrapsTable();

// An empty or "default" trap script takes the traps table's entry for the
// trap type in the column named; without the table it stays as it is.
void DefaultTrapScript(CQelString& script, uint8_t trapType, const char* column);
