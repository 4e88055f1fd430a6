// The object-update stream's records about game objects: add 'A', update
// 'U', creature appearance 'P' with its equipment entries, delete 'D', and
// the change masks that decide what an update carries.
#include <cmath>

#include "CGameEffect.h"
#include "CLastUpdateObject.h"
#include "CLoopingVisualEffect.h"
#include "CPathfindInformation.h"
#include "CQVBaseItem.h"
#include "CQVInventory.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSEffectListHandler.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVSMessageUpdateValues.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CServerQelAppInternal.h"

using namespace UpdateValues;

namespace {

int Moved(const Vector& a, const Vector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz >= 0.01f;
}

// Uses the dot product as the cosine of the angle between the two directions, so for unit vectors
// the limit is roughly 18 degrees. The vectors are not normalised here: a zero vector on either
// side gives 0 and counts as turned.
int Turned(const Vector& stored, const Vector& live) {
    return stored.x * live.x + stored.y * live.y + stored.z * live.z < 0.95f;
}

// A difference of exactly 10 is still unchanged. The test is written as a negated <= so that a NaN
// rate counts as changed instead of slipping through.
int RateChanged(float stored, float live) { return !(std::fabs(stored - live) <= 10.0f); }

int AnimationChanged(const CQVSObject* object, const CLastUpdateObject* record) {
    return !(object->m_fAnimationSpeed == record->m_fAnimationSpeed) || object->m_nAnimation != record->m_nAnimation;
}

// An object that is in no area never reports a change here. Once it has one, a record with no
// stored area counts as different, whatever id it holds.
int InOtherArea(CQVSObject* object, const CLastUpdateObject* record) {
    return object->GetArea() != nullptr &&
           (record->IsUnset(CLastUpdateObject::UNSET_AREA) || object->m_oidArea != record->m_oidArea);
}

// Compares a creature with what the player was last told and returns one bit per group of fields
// to resend. The comparisons assign no record field, so the same bits come back on the next call
// until the record is updated. The animation checks must stay ahead of the movement check, which
// reads bit 0x4.
uint32_t CreatureChanges(CQVSPlayer* player, CQVSCreature* creature,
                         CLastUpdateObject* record, int isOwnObject) {
    uint32_t mask = 0;
    CQVSCreatureStats* stats = creature->m_pStats;
    creature->ComputeAIState();
    // ComputeAIState has to run first so that these fields are current. The reputation is worked
    // out for this player, so the same creature can need the bit for one player and not for
    // another. Only the low 16 bits of the activity flags take part.
    if (record->IsUnset(CLastUpdateObject::UNSET_AI | CLastUpdateObject::UNSET_REPUTATION) ||
        creature->m_nAIStateMask != record->m_nAIStateMask || creature->m_nAIActionState != record->m_nAIActionState ||
        static_cast<uint16_t>(creature->m_nActivityFlags) != record->m_nActivityFlags ||
        creature->m_oidAIActionTarget != record->m_oidAITarget || AIReputation(player, creature) != record->m_nAIReputation ||
        creature->m_bCombatState != record->m_bCombatState || creature->m_nStealthMode != record->m_nStealthMode) {
        mask |= 0x40;
    }
    if (!CQVSMessage::CompareVisualEffectLists(record->m_lVisualEffects, creature->m_lstLoopingVisualEffects)) {
        mask |= 0x8;
    }
    if (AnimationChanged(creature, record)) {
        mask |= 0x4;
    }
    // A new attack target during one of these two animations leaves the animation number
    // unchanged, so AnimationChanged would miss it. Orientation and animation are therefore both
    // forced. Losing the target (kNone) does not trigger this.
    if ((creature->m_nAnimation == 10009 || creature->m_nAnimation == 10109) && creature->m_oidAttackTarget != kNone &&
        (record->IsUnset(CLastUpdateObject::UNSET_ATTACK_TARGET) || creature->m_oidAttackTarget != record->m_oidAttackTarget)) {
        mask |= 0x2 | 0x4;
    }
    if (record->IsUnset(CLastUpdateObject::UNSET_LOCK_TARGET) ||
        creature->GetLockOrientationToObject() != record->m_oidLockOrientation) {
        mask |= 0x2;
    }
    if (stats != nullptr) {
        int changed = record->IsUnset(CLastUpdateObject::UNSET_CHARACTER);
        // The record is read for two class slots only, hence the cap at 2. With one class, only
        // slot 0 is compared.
        for (uint8_t slot = 0; slot < stats->m_nNumMultiClasses && slot < 2; ++slot) {
            changed |= stats->GetClass(slot) != record->m_nClasses[slot] ||
                       stats->GetClassLevel(slot, 0) != record->m_nClassLevels[slot];
        }
        changed |= stats->m_nRace != record->m_nRace || !(stats->m_sSubRace == record->m_sSubRace) ||
                   stats->m_nSubRaceIndex != record->m_nSubRaceIndex || stats->m_nGender != record->m_nGender ||
                   stats->m_nGoodEvil != record->m_nGoodEvil ||
                   stats->m_nBaseCompanionAlignment != record->m_nBaseCompanionAlignment ||
                   creature->m_bDeadSelectable != record->m_bDeadSelectable ||
                   creature->m_nCurrentForm != record->m_nCurrentForm || !(creature->m_sTag == record->m_sTag);
        if (changed) {
            mask |= 0x1000;
        }
    }
    // A standing creature is compared by position, area and facing, and a changed animation also
    // forces position and orientation, so the player sees the new pose in the right place.
    if (CQVSObject::AnimationStationary(creature->m_nAnimation)) {
        if ((mask & 0x4) || Moved(creature->m_vPosition, record->m_vPosition) || InOtherArea(creature, record) ||
            Turned(record->m_vOrientation, creature->m_vOrientation)) {
            mask |= 0x1 | 0x2;
        }
    } else {
        // A moving creature is judged by where its path ends, not by its current position;
        // otherwise each step past 0.1 units would ask for a new update. With no path points,
        // nothing is added here.
        int count = 0;
        int current = 0;
        PathPoints(creature, count, current);
        if (count > 0) {
            // Way points are stored as x, y pairs. With count 3 the offset is 4, so last[0] and
            // last[1] are the third point. The pointer is followed only when count is above 0.
            const float* last = creature->m_pcPathfindInformation->m_pfWayPoints + 2 * (count - 1);
            if (Moved(Vector(last[0], last[1], 0.0f), record->m_vPathEnd)) {
                mask |= 0x1 | 0x2 | 0x4;
            }
        }
    }
    if (stats != nullptr && (record->IsUnset(CLastUpdateObject::UNSET_RATES) ||
                             RateChanged(record->m_fWalkRate, creature->GetWalkRate()) ||
                             RateChanged(record->m_fRunRate, creature->GetRunRate()))) {
        mask |= 0x100;
    }
    CQVSCreature* own = PlayerCreature(player);
    // Exact hit points and psi points are compared only for the player's own object and for party
    // members. For other creatures, only the damage level further down can report a change in
    // health.
    if (isOwnObject || IsPartyMember(creature)) {
        if (record->IsUnset(CLastUpdateObject::UNSET_HIT_POINTS) ||
            CurrentHitPoints(creature) != record->m_nCurrentHitPoints ||
            static_cast<int16_t>(creature->m_nBaseHitPoints) != record->m_nBaseHitPoints ||
            static_cast<int16_t>(creature->m_nTemporaryHitPoints) != record->m_nTemporaryHitPoints ||
            MaxHitPoints(creature) != record->m_nMaxHitPoints) {
            mask |= 0x400;
        }
        // PsiPoints fills the array in the order current, base, temporary, maximum; the
        // comparisons below depend on that order.
        int16_t psi[4];
        PsiPoints(creature, psi);
        if (record->IsUnset(CLastUpdateObject::UNSET_PSI) || psi[0] != record->m_nCurrentPsiPoints ||
            psi[1] != record->m_nBasePsiPoints || psi[2] != record->m_nTemporaryPsiPoints ||
            psi[3] != record->m_nMaxPsiPoints) {
            mask |= 0x80000;
        }
    }
    if (isOwnObject || IsPlayerControlled(creature)) {
        int32_t party[5];
        PartyValues(creature, party);
        if (record->IsUnset(CLastUpdateObject::UNSET_PARTY) || party[0] != record->m_bPlayerCharacter ||
            party[1] != record->m_bPartyFlag || party[2] != record->m_bSingletonParty ||
            party[3] != record->m_bFactionLeader || party[4] != record->m_bInvitedToParty) {
            mask |= 0x4000;
        }
    }
    if (own != nullptr) {
        if (own == creature) {
            // m_nPerceptionThird has two uses: for the player's own creature it holds the module
            // id count, for any other creature the third perception value. Both report through
            // 0x8000, so code that reads or stores the field must make the same distinction. A
            // player without a creature gets neither check.
            if (HasModule() && (record->IsUnset(CLastUpdateObject::UNSET_PERCEPTION) ||
                                ModuleIdCount(creature) != record->m_nPerceptionThird)) {
                mask |= 0x8000;
            }
        } else {
            int32_t bits[3];
            PerceptionBits(creature, own->m_idSelf, bits);
            if (record->IsUnset(CLastUpdateObject::UNSET_PERCEPTION) || bits[0] != record->m_bHeard ||
                bits[1] != record->m_bSeen || bits[2] != record->m_nPerceptionThird) {
                mask |= 0x8000;
            }
        }
    }
    if (record->IsUnset(CLastUpdateObject::UNSET_DAMAGE_LEVEL) || creature->GetDamageLevel() != record->m_nDamageLevel) {
        mask |= 0x800;
    }
    if (record->IsUnset(CLastUpdateObject::UNSET_PORTRAIT_ID) || creature->GetPortraitId() != record->m_nPortraitId ||
        !(creature->GetPortrait() == record->m_cPortrait)) {
        mask |= 0x20;
    }
    // While the record of the player's own object has no path id, position, orientation and
    // animation are requested whatever the checks above found.
    if (isOwnObject && record->IsUnset(CLastUpdateObject::UNSET_PATH_ID)) {
        mask |= 0x1 | 0x2 | 0x4;
    }
    if (record->IsUnset(CLastUpdateObject::UNSET_DELETE) || creature->m_bDeleteNoFade != record->m_bDeleteNoFade ||
        creature->m_nFadeOutTime != record->m_nFadeOutTime || creature->m_bKeepCorpse != record->m_bKeepCorpse) {
        mask |= 0x100000;
    }
    return mask;
}

// Handles items, placeables, doors and area effects. Unlike for creatures, each bit is tested
// independently: a changed animation does not pull in the position.
uint32_t PlacedChanges(CQVSObject* object, CLastUpdateObject* record) {
    uint32_t mask = AnimationChanged(object, record) ? 0x4 : 0;
    if (Moved(object->m_vPosition, record->m_vPosition)) {
        mask |= 0x1;
    }
    if (Turned(record->m_vOrientation, object->m_vOrientation)) {
        mask |= 0x2;
    }
    if (record->IsUnset(CLastUpdateObject::UNSET_PORTRAIT_ID) || object->GetPortraitId() != record->m_nPortraitId ||
        !(object->GetPortrait() == record->m_cPortrait)) {
        mask |= 0x20;
    }
    // The same coordinates in another area are a different place, so both bits are set even if
    // Moved and Turned found nothing.
    if (InOtherArea(object, record)) {
        mask |= 0x1 | 0x2;
    }
    if (!CQVSMessage::CompareVisualEffectLists(record->m_lVisualEffects, object->m_lstLoopingVisualEffects)) {
        mask |= 0x8;
    }
    Trap trap;
    if (ReadTrap(object, trap)) {
        // The detector count is compared before the list, so the loop runs only when both lists
        // have equal length and its index stays valid in each. Elements are compared by position:
        // the same detectors in a different order count as changed.
        int changed = record->IsUnset(CLastUpdateObject::UNSET_TRAP) || trap.m_bLocked != record->m_bLocked ||
                      trap.m_bPlot != record->m_bPlot || trap.m_bTrapFlag != record->m_bTrapFlag ||
                      trap.m_bTrapFlagged != record->m_bTrapFlagged ||
                      trap.m_pDetectors->m_nCount != record->m_lTrapDetectors.m_nCount;
        for (int i = 0; !changed && i < trap.m_pDetectors->m_nCount; ++i) {
            changed = (*trap.m_pDetectors)[i] != record->m_lTrapDetectors[i];
        }
        if (changed) {
            mask |= 0x10;
        }
    }
    return mask;
}

// A trigger that is not a trap never needs an update after its add record. For a trap, 0x10 is the
// only bit returned.
uint32_t TriggerChanges(CQVSTrigger* trigger, CLastUpdateObject* record) {
    if (!trigger->m_bTrap) {
        return 0;
    }
    uint32_t mask = 0;
    if (record->IsUnset(CLastUpdateObject::UNSET_TRAP) || trigger->m_bTrapFlagged != record->m_bTrapFlagged) {
        mask |= 0x10;
    }
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CQVSCreature* creator = server != nullptr ? server->GetCreatureByGameObjectID(trigger->m_oidCreator) : nullptr;
    // Copies the creator's current faction into the trigger, so this comparison also changes the
    // game object. It must come before the faction test below, or a creator changing sides would
    // go unnoticed in this pass. If the creator cannot be found, the trigger keeps its faction.
    if (creator != nullptr && creator->m_pStats != nullptr && trigger->m_nFactionId != creator->m_pStats->m_nFactionId) {
        trigger->m_nFactionId = creator->m_pStats->m_nFactionId;
    }
    if (trigger->m_nFactionId != record->m_nTriggerFaction) {
        mask |= 0x10;
    }
    return mask;
}

}  // namespace

// Builds the player's record for an object, writes the 'A' entry and returns both masks to the
// caller. The returned pointer is the one kept in the player's list, so the caller must not delete
// it while it is listed.
CLastUpdateObject* CQVSMessage::CreateNewLastUpdateObject(CQVSPlayer* player, CQVSObject* object,
                                                          uint32_t& changeMask, uint32_t& appearanceMask) {
    CLastUpdateObject* record = new CLastUpdateObject(object->m_idSelf);
    appearanceMask = 0;
    // Items are refreshed before the appearance is stored in the record. Creatures get every
    // appearance bit; all other objects keep 0.
    if (CQVSCreature* creature = object->AsQVSCreature()) {
        RefreshAppearanceItems(creature);
        UpdateLastUpdateObjectAppearance(object, record, 0);
        appearanceMask = 0xFFFFFFFFu;
    }
    switch (object->m_nObjectType) {
        case CGameObject::OBJECT_TYPE_ITEM:
        case CGameObject::OBJECT_TYPE_TRIGGER:
            // Leaves out 0x4 and 0x8, the animation and visual effect bits. Placeables and doors
            // below leave out only 0x8.
            changeMask = 0xFFFFFFF3u;
            break;
        case CGameObject::OBJECT_TYPE_PLACEABLE:
        case CGameObject::OBJECT_TYPE_DOOR:
            changeMask = 0xFFFFFFF7u;
            break;
        case CGameObject::OBJECT_TYPE_AREAOFEFFECTOBJECT:
            changeMask = 0xFFFFFFFFu;
            break;
        default:
            // Of the bits CreatureChanges can set, this leaves out 0x8, 0x400, 0x4000, 0x8000 and
            // 0x80000. Those groups are not stored by the call below and are left for a later
            // comparison to raise.
            changeMask = 0x00103967u;
            break;
    }
    UpdateLastUpdateObject(player, object, record, changeMask);

    // The stream carries no field names, so the reader must consume exactly this order: letter,
    // type, id, then the part for that type. Any field added, removed or moved below needs the
    // same change on the receiving side.
    WriteCHAR('A');
    WriteBYTE(object->m_nObjectType);
    WriteOBJECTIDServer(object->m_idSelf);
    if (CQVSCreature* creature = object->AsQVSCreature()) {
        WriteBYTE(IsPartyMember(creature) ? 1 : 0);
        WriteVector(creature->m_vPosition);
        WriteVector(creature->m_vOrientation);
        WriteWORD(static_cast<uint16_t>(creature->m_nAnimation));
    } else if (CQVSItem* item = object->AsQVSItem()) {
        AddItemAppearanceToMessage(item);
        AddActiveItemPropertiesToMessage(item, PlayerCreature(player));
    } else if (CQVSTrigger* trigger = object->AsQVSTrigger()) {
        CQelLocString name = trigger->GetFirstName();
        WriteCQelLocStringServer(name, 0);
        WriteBOOL(trigger->m_bTrap);
        WriteBOOL(trigger->m_bAreaTransition);
        WriteBYTE(trigger->m_bTrap ? 10 : trigger->m_nCursor);
        // These two fields are present only for a trap; the m_bTrap flag written earlier tells the
        // reader whether to expect them. Hostility is computed for this player, so the entry
        // cannot be reused for another.
        if (trigger->m_bTrap) {
            WriteBOOL(Hostile(player, trigger, trigger->m_nFactionId));
            WriteBYTE(trigger->m_nTrapType);
        }
        WriteFLOAT(trigger->m_fHighlightHeight);
        WriteCQelLocStringServer(trigger->m_sTransitionDestination, 0);
        AddTriggerGeometryToMessage(trigger);
    } else if (CQVSPlaceable* placeable = object->AsQVSPlaceable()) {
        WriteCQelLocStringServer(placeable->m_sLocName, 0);
        WriteBOOL(Hostile(player, placeable, placeable->m_nFactionId));
        AddPlaceableAppearanceToMessage(placeable);
    } else if (CQVSDoor* door = object->AsQVSDoor()) {
        // Doors send appearance before name, the reverse of placeables, so the two branches cannot
        // be merged without changing the format.
        AddDoorAppearanceToMessage(door);
        WriteCQelLocStringServer(door->m_sLocName, 0);
        WriteBOOL(Hostile(player, door, door->m_nFactionId));
        WriteWORD(static_cast<uint16_t>(door->m_nAnimation));
        WriteBOOL(door->m_bLocked);
        WriteBOOL(door->m_bLockable);
        WriteBOOL(door->m_bPlotObject);
        WriteBOOL(door->m_bNotBlastable);
        WriteBOOL(door->GetIsLinked());
        WriteCQelLocStringServer(door->m_sTransitionDestination, 0);
    } else if (CQVSAreaOfEffectObject* effect = object->AsQVSAreaOfEffectObject()) {
        WriteINT(effect->m_nAreaEffectId);
        WriteOBJECTIDServer(effect->m_oidTarget);
    }
    player->m_lLastUpdateObjects.AddHead(record);
    return record;
}

// Picks the comparison for the object's type and returns its mask without writing to the message;
// 0 means nothing to send. A null object or record and unlisted types also give 0. isOwnObject
// matters only for creatures.
uint32_t CQVSMessage::ComputeUpdateRequired(CQVSPlayer* player, CQVSObject* object, CLastUpdateObject* record,
                                            int isOwnObject) {
    if (object == nullptr || record == nullptr) {
        return 0;
    }
    if (CQVSCreature* creature = object->AsQVSCreature()) {
        return CreatureChanges(player, creature, record, isOwnObject);
    }
    if (CQVSTrigger* trigger = object->AsQVSTrigger()) {
        return TriggerChanges(trigger, record);
    }
    switch (object->m_nObjectType) {
        case CGameObject::OBJECT_TYPE_ITEM:
        case CGameObject::OBJECT_TYPE_PLACEABLE:
        case CGameObject::OBJECT_TYPE_DOOR:
        case CGameObject::OBJECT_TYPE_AREAOFEFFECTOBJECT:
            return PlacedChanges(object, record);
        default:
            return 0;
    }
}
