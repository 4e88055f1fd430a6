/*
 * Reads the current state of creatures, doors and placeables into plain numbers and small structs.
 * Nothing is kept here between calls: each function looks at the objects it is given, or at the
 * running server. A missing player, stats block, inventory or path is answered with a fixed value,
 * but the creature or object itself must not be null. RefreshAppearanceItems is the exception
 * among the readers, as it writes its result into the creature.
 */
#include "CQVSMessageUpdateValues.h"

#include "CPathfindInformation.h"
#include "CQVInventory.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVVisibilityNode.h"
#include "CServerQelAppInternal.h"

namespace UpdateValues {

CQVSCreature* PlayerCreature(CQVSPlayer* player) {
    CQVSObject* object = player != nullptr ? player->GetGameObject() : nullptr;
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// Works for whatever kind of object the player controls, so it can give an id where PlayerCreature
// gives null.
uint64_t PlayerObjectId(CQVSPlayer* player) {
    CQVSObject* object = player != nullptr ? player->GetGameObject() : nullptr;
    return object != nullptr ? object->m_idSelf : kNone;
}

uint8_t AIReputation(CQVSPlayer* player, CQVSCreature* creature) {
    CQVSCreature* own = PlayerCreature(player);
    if (own == nullptr) {
        return 2;
    }
    return static_cast<uint8_t>(CQVSObjectActionHandlers::GetAIStateReputation(own, creature->m_idSelf));
}

// Reputation decides first: 90 is enough for 0, while 89 goes on to the faction check. The caller
// passes the faction because each kind of object keeps its own.
int Hostile(CQVSPlayer* player, CQVSObject* object, int32_t faction) {
    if (CQVSObjectActionHandlers::GetReputation(object, PlayerObjectId(player), 0) > 89) {
        return 0;
    }
    CQVSCreature* own = PlayerCreature(player);
    // Without a player creature or its stats there is no faction to compare, and the answer stays
    // 1.
    if (own != nullptr && own->m_pStats != nullptr && own->m_pStats->m_nFactionId == faction) {
        return 0;
    }
    return 1;
}

void RefreshAppearanceItems(CQVSCreature* creature) {
    // The order fixes which entry each slot fills: 0x20 goes to entry 0 and 0x1 to entry 3.
    static const uint32_t kSlots[4] = {0x20, 0x10, 0x2, 0x1};
    for (int i = 0; i < 4; ++i) {
        // Entries are overwritten even without an inventory, so no earlier item id stays behind.
        creature->m_oidAppearanceItems[i] =
            creature->m_pInventory != nullptr ? creature->m_pInventory->GetItemInSlot(kSlots[i]) : kNone;
    }
}

// Type and sound set come from the creature itself; the rest needs its stats and keeps the
// struct's zeros without them.
Appearance ReadAppearance(CQVSCreature* creature) {
    Appearance a;
    a.m_nType = creature->m_nAppearance;
    a.m_nSoundSet = creature->m_nSoundSetFile;
    const CQVSCreatureStats* stats = creature->m_pStats;
    if (stats != nullptr) {
        // The position in this list is the index in m_nBytes, so gender is always byte 1 and wings
        // byte 8. Changing the order changes what each byte means to its readers.
        const uint8_t bytes[9] = {stats->m_nPhenotype,     stats->m_nGender,         stats->m_nColourSkin,
                                  stats->m_nColourHair,    stats->m_nColourTattoo1,  stats->m_nColourTattoo2,
                                  stats->m_nAppearanceHead, stats->m_nTail,          stats->m_nWings};
        for (int i = 0; i < 9; ++i) {
            a.m_nBytes[i] = bytes[i];
        }
        a.m_bUseBackupHead = stats->m_bUseBackupHead;
        a.m_nDuplicatingHead = stats->m_nDuplicatingHead;
    }
    return a;
}

// The flags are copied, but the detector list is only pointed to: the result must not be used
// after the door or placeable is gone. For other objects out is left untouched.
int ReadTrap(CQVSObject* object, Trap& out) {
    if (CQVSDoor* door = object->AsQVSDoor()) {
        out = Trap{&door->m_lTrapDetectedBy, door->m_bTrapFlag, door->m_bTrapRevealed, door->m_bLocked,
                   door->m_bPlotObject, door->m_nFactionId};
        return 1;
    }
    if (CQVSPlaceable* placeable = object->AsQVSPlaceable()) {
        out = Trap{&placeable->m_lTrapDetectedBy, placeable->m_bTrapFlag, placeable->m_bTrapRevealed,
                   placeable->m_bLocked, placeable->m_bPlotObject, placeable->m_nFactionId};
        return 1;
    }
    return 0;
}

int HasModule() {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr && server->GetModule() != nullptr;
}

// The module's object-id array is created empty and nothing fills it, so
// every id occurs in it 0 times.
int32_t ModuleIdCount(CQVSCreature*) { return 0; }

// Each masked bit is turned into 0 or 1, whatever its place in the flags.
void PerceptionBits(CQVSCreature* creature, uint64_t playerCreatureId, int32_t out[3]) {
    CQVVisibilityNode* node = creature->GetVisibleListElement(playerCreatureId);
    uint8_t flags = node != nullptr ? node->m_nFlags : 0;
    out[0] = (flags & CQVVisibilityNode::kHeard) != 0;
    out[1] = (flags & CQVVisibilityNode::kSeen) != 0;
    out[2] = (flags & CQVVisibilityNode::kInvisible) != 0;
}

int IsPartyMember(CQVSCreature* creature) {
    const CQVSObject::CreatureCalls& calls = CQVSObject::GetCreatureCalls();
    // A registered call has the last word; the creature's own mark counts only while none is set.
    return calls.IsPartyMember != nullptr ? calls.IsPartyMember(creature) : creature->m_bPartyMember != 0;
}

int IsPlayerControlled(CQVSCreature* creature) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    // The creature counts as controlled when a client is found under its object id; without a
    // server the answer is 0.
    return server != nullptr && server->GetClientObjectByObjectId(creature->m_idSelf) != nullptr;
}

int16_t CurrentHitPoints(CQVSObject* object) { return object->GetCurrentHitPoints(1); }
int16_t MaxHitPoints(CQVSObject* object) { return object->GetMaxHitPoints(1); }

void PsiPoints(CQVSCreature* creature, int16_t out[4]) {
    const CQVSCreatureStats* stats = creature->m_pStats;
    out[0] = stats != nullptr ? stats->m_nCurrentPsiPoints : 0;
    out[1] = stats != nullptr ? stats->m_nBasePsiPoints : 0;
    out[2] = stats != nullptr ? stats->m_nTemporaryPsiPoints : 0;
    // The maximum is asked of the creature, not read from its stats, so it is filled in even when
    // the other three are 0.
    out[3] = creature->GetMaxPsiPoints();
}

// Factions hold no leaders or singleton parties yet: both read 0.
void PartyValues(CQVSCreature* creature, int32_t out[5]) {
    out[0] = creature->m_pStats != nullptr ? creature->m_pStats->m_bIsPC : 0;
    out[1] = (creature->m_nAIStateMask & 0x40) != 0;
    out[2] = 0;
    out[3] = 0;
    out[4] = creature->m_bInvitedToParty;
}

// The path's numbers are halved to get points: 10 stored values make 5 points, and position 6 is
// point 3. The count also needs the array to exist, while the current index needs only the path.
void PathPoints(CQVSCreature* creature, int& count, int& current) {
    const CPathfindInformation* path = creature->m_pcPathfindInformation;
    count = path != nullptr && path->m_pfWayPoints != nullptr ? path->m_nWayPoints / 2 : 0;
    current = path != nullptr ? path->m_nCurrentWayPoint / 2 : 0;
}

}  // namespace UpdateValues
