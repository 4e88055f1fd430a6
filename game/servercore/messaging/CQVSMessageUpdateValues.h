#pragma once
#include <cstdint>

#include "CQelArrayList.h"

class CQVSCreature;
class CQVSObject;
class CQVSPlayer;

// The live values the object-update records compare, store and write,
// read the same way by every record so that what is stored is what the
// next comparison reads.
namespace UpdateValues {

constexpr uint64_t kNone = 0x7F000000;

// Appearance part of a creature, in the record's order.
struct Appearance {
    uint16_t m_nType = 0;
    uint8_t m_nBytes[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int32_t m_bUseBackupHead = 0;
    uint8_t m_nDuplicatingHead = 0;
    uint16_t m_nSoundSet = 0;
};

// The lock and trap part of a door or placeable.
struct Trap {
    const CQelArrayList<uint64_t>* m_pDetectors = nullptr;
    int32_t m_bTrapFlag = 0;
    int32_t m_bTrapFlagged = 0;
    int32_t m_bLocked = 0;
    int32_t m_bPlot = 0;
    int32_t m_nFaction = -1;
};

// The player's controlled object as a creature; null.
CQVSCreature* PlayerCreature(CQVSPlayer* player);
uint64_t PlayerObjectId(CQVSPlayer* player);
// 1 friendly, 2 hostile, 0 neutral as the player's creature sees the
// creature; 2 without a player creature.
uint8_t AIReputation(CQVSPlayer* player, CQVSCreature* creature);
// 0 when the object stands above 89 toward the player's object or shares
// the player creature's faction; else 1.
int Hostile(CQVSPlayer* player, CQVSObject* object, int32_t faction);
// The four appearance items from the equipment: off hand, main hand,
// armour, head.
void RefreshAppearanceItems(CQVSCreature* creature);
Appearance ReadAppearance(CQVSCreature* creature);
// 0 for another kind.
int ReadTrap(CQVSObject* object, Trap& out);
// How often the creature's id occurs in the module's object-id array.
int32_t ModuleIdCount(CQVSCreature* creature);
int HasModule();
// The perception bits of the creature's entry for the player's creature:
// heard, seen, bit 4; 0 without an entry.
void PerceptionBits(CQVSCreature* creature, uint64_t playerCreatureId, int32_t out[3]);
int IsPartyMember(CQVSCreature* creature);
// 1 when a player steers the creature.
int IsPlayerControlled(CQVSCreature* creature);
int16_t CurrentHitPoints(CQVSObject* object);
int16_t MaxHitPoints(CQVSObject* object);
// Current, base, temporary, maximum.
void PsiPoints(CQVSCreature* creature, int16_t out[4]);
// Party values: player character, party bit, singleton party, faction
// leader, invited.
void PartyValues(CQVSCreature* creature, int32_t out[5]);
// The path's point count and current point index (in points).
void PathPoints(CQVSCreature* creature, int& count, int& current);

}  // namespace UpdateValues
