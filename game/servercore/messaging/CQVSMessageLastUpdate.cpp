// Storing what a player's client was told into its last-update records, and
// the list comparisons the records share.
#include <unordered_map>

#include "CLastUpdateObject.h"
#include "CLoopingVisualEffect.h"
#include "CPathfindInformation.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSMessage.h"
#include "CQVSMessageUpdateValues.h"
#include "CQVSPlayer.h"
#include "CQVSPlayerLastUpdateObject.h"
#include "CQVSTrigger.h"
#include "CQVVisibilityNode.h"

using namespace UpdateValues;

namespace {

// Copies an object's live state into a CLastUpdateObject so that later comparisons can tell what a
// client has not yet been told. UpdateLastUpdateObject stores the groups named by a bit mask and
// hands creatures on to StoreCreature, while appearance has its own mask and its own pair of
// functions. The effect and visibility lists are rebuilt whole and compared by content. Storing
// has to come after comparing and writing: once the record matches the object, no difference is
// left to find or send. The constant here limits visibility flags to the three bits that are
// stored and compared.
constexpr uint8_t kPerceptionBits = CQVVisibilityNode::kSeen | CQVVisibilityNode::kHeard | CQVVisibilityNode::kInvisible;

// Stores the groups only a creature has. UpdateLastUpdateObject calls it last, because the path
// group reads the animation that function has already put in the record under the same 0x4 bit.
// The groups for rates and character are skipped, and left unmarked, when the creature has no
// stats.
void StoreCreature(CQVSPlayer* player, CQVSCreature* creature, CLastUpdateObject* record, uint32_t mask) {
    CQVSCreatureStats* stats = creature->m_pStats;
    if (mask & 0x4) {
        // The writer sends path id 0 as well, so the stored id agrees with what goes out.
        record->m_nClientPathId = 0;
        record->MarkSet(CLastUpdateObject::UNSET_PATH_ID);
        int count = 0;
        int current = 0;
        PathPoints(creature, count, current);
        // Waypoints lie as x, y pairs, so with a count of 5 the last point is at floats 8 and 9.
        // The count is tested first because 0 would index before the array. A stationary creature,
        // or one without points, leaves the stored path end as it was.
        if (!CQVSObject::AnimationStationary(record->m_nAnimation) && count > 0) {
            const float* last = creature->m_pcPathfindInformation->m_pfWayPoints + 2 * (count - 1);
            record->m_vPathEnd = Vector(last[0], last[1], 0.0f);
        }
    }
    if (mask & 0x40) {
        record->m_nAIStateMask = creature->m_nAIStateMask;
        record->m_nAIActionState = creature->m_nAIActionState;
        // Cut to 16 bits just as the writer cuts it, so higher bits never enter the record.
        record->m_nActivityFlags = static_cast<uint16_t>(creature->m_nActivityFlags);
        record->m_oidAITarget = creature->m_oidAIActionTarget;
        record->m_bCombatState = creature->m_bCombatState;
        record->m_nStealthMode = creature->m_nStealthMode;
        record->m_nAIReputation = AIReputation(player, creature);
        // Reputation is stored with the AI values but has its own mark, so both are set here.
        record->MarkSet(CLastUpdateObject::UNSET_AI | CLastUpdateObject::UNSET_REPUTATION);
    }
    if ((mask & 0x100) && stats != nullptr) {
        record->m_fWalkRate = creature->GetWalkRate();
        record->m_fRunRate = creature->GetRunRate();
        record->MarkSet(CLastUpdateObject::UNSET_RATES);
    }
    if (mask & 0x800) {
        record->m_nDamageLevel = static_cast<uint8_t>(creature->GetDamageLevel());
        record->MarkSet(CLastUpdateObject::UNSET_DAMAGE_LEVEL);
    }
    if (mask & 0x400) {
        // The same helpers serve the writer, so stored and sent numbers are worked out alike.
        record->m_nCurrentHitPoints = CurrentHitPoints(creature);
        record->m_nBaseHitPoints = static_cast<int16_t>(creature->m_nBaseHitPoints);
        record->m_nTemporaryHitPoints = static_cast<int16_t>(creature->m_nTemporaryHitPoints);
        record->m_nMaxHitPoints = MaxHitPoints(creature);
        record->MarkSet(CLastUpdateObject::UNSET_HIT_POINTS);
    }
    if (mask & 0x80000) {
        // The order is current, base, temporary, maximum, and the writer sends the four in that
        // order too.
        int16_t psi[4];
        PsiPoints(creature, psi);
        record->m_nCurrentPsiPoints = psi[0];
        record->m_nBasePsiPoints = psi[1];
        record->m_nTemporaryPsiPoints = psi[2];
        record->m_nMaxPsiPoints = psi[3];
        record->MarkSet(CLastUpdateObject::UNSET_PSI);
    }
    if (mask & 0x4000) {
        int32_t party[5];
        PartyValues(creature, party);
        record->m_bPlayerCharacter = party[0];
        record->m_bPartyFlag = party[1];
        record->m_bSingletonParty = party[2];
        record->m_bFactionLeader = party[3];
        record->m_bInvitedToParty = party[4];
        record->MarkSet(CLastUpdateObject::UNSET_PARTY);
    }
    if (mask & 0x8000) {
        // Null when the player has no creature. The comparison below then fails and the other
        // branch stores zeros.
        CQVSCreature* own = PlayerCreature(player);
        if (own == creature) {
            // For the player's own creature only the third value can vary, since the writer sends
            // the first two as constant ones. That is why heard and seen are not stored here.
            if (HasModule()) {
                record->m_nPerceptionThird = ModuleIdCount(creature);
                record->MarkSet(CLastUpdateObject::UNSET_PERCEPTION);
            }
        } else {
            // Zeroed first, so that a player without a creature is recorded as neither hearing nor
            // seeing this one, and the group is still marked as set.
            int32_t bits[3] = {0, 0, 0};
            if (own != nullptr) {
                PerceptionBits(creature, own->m_idSelf, bits);
            }
            record->m_bHeard = bits[0];
            record->m_bSeen = bits[1];
            record->m_nPerceptionThird = bits[2];
            record->MarkSet(CLastUpdateObject::UNSET_PERCEPTION);
        }
    }
    if (mask & 0x20000) {
        record->m_nAssociateState = CQVSMessage::ComputeLastUpdate_AssociateState(creature);
        record->MarkSet(CLastUpdateObject::UNSET_ASSOCIATE);
    }
    if ((mask & 0x1000) && stats != nullptr) {
        record->m_nRace = stats->m_nRace;
        record->m_sSubRace = stats->m_sSubRace;
        record->m_nSubRaceIndex = stats->m_nSubRaceIndex;
        record->m_nGender = stats->m_nGender;
        record->m_nGoodEvil = stats->m_nGoodEvil;
        record->m_nBaseCompanionAlignment = stats->m_nBaseCompanionAlignment;
        record->m_nCurrentForm = creature->m_nCurrentForm;
        record->m_sTag = creature->m_sTag;
        record->m_bDeadSelectable = creature->m_bDeadSelectable;
        // The record has room for two classes. A creature with three stores slots 0 and 1, the
        // same two the writer sends.
        for (uint8_t slot = 0; slot < stats->m_nNumMultiClasses && slot < 2; ++slot) {
            record->m_nClasses[slot] = stats->GetClass(slot);
            record->m_nClassLevels[slot] = stats->GetClassLevel(slot, 0);
        }
        record->MarkSet(CLastUpdateObject::UNSET_CHARACTER);
    }
    if (mask & 0x100000) {
        record->m_bDeleteNoFade = creature->m_bDeleteNoFade;
        record->m_bKeepCorpse = creature->m_bKeepCorpse;
        record->m_nFadeOutTime = creature->m_nFadeOutTime;
        record->MarkSet(CLastUpdateObject::UNSET_DELETE);
    }
}

// An effect that is not a beam is identified by its id alone, so its target does not matter. A
// beam must also share its target and, when compareBodyPart is set, its body part: beam 5 to one
// target from parts 1 and 2 is two effects with the flag and one without it.
int SameEffect(const CLastUpdateVisualEffect& copy, const CLoopingVisualEffect& live, int compareBodyPart) {
    if (copy.m_nId != live.m_nId) {
        return 0;
    }
    if (!live.GetIsBeam()) {
        return 1;
    }
    return copy.m_oidTarget == live.m_oidTarget && (!compareBodyPart || copy.m_nBodyPart == live.m_nBodyPart);
}

}  // namespace

// Copies only the groups whose bit is in the mask; the object kind is stored on every call. The
// other groups keep their earlier values. A null object or record makes the call do nothing. The
// player matters only for creatures, whose reputation and perception depend on who is looking.
void CQVSMessage::UpdateLastUpdateObject(CQVSPlayer* player, CQVSObject* object, CLastUpdateObject* record,
                                         uint32_t mask) {
    if (object == nullptr || record == nullptr) {
        return;
    }
    record->m_nObjectType = object->m_nObjectType;
    record->MarkSet(CLastUpdateObject::UNSET_KIND);
    CQVSCreature* creature = object->AsQVSCreature();
    // Must stay ahead of the orientation group and of StoreCreature, as both read the animation
    // back from the record. Without this bit they work with the animation stored by an earlier
    // call.
    if (mask & 0x4) {
        record->m_fAnimationSpeed = object->m_fAnimationSpeed;
        record->m_nAnimation = object->m_nAnimation;
    }
    if (mask & 0x1) {
        record->m_vPosition = object->m_vPosition;
        // The area id is kept only while it leads to an area; otherwise kNone is stored instead of
        // an id that finds nothing.
        record->m_oidArea = object->GetArea() != nullptr ? object->m_oidArea : kNone;
        record->MarkSet(CLastUpdateObject::UNSET_AREA);
    }
    if (mask & 0x2) {
        record->m_vOrientation = object->m_vOrientation;
        if (creature != nullptr) {
            record->m_oidLockOrientation = creature->GetLockOrientationToObject();
            record->MarkSet(CLastUpdateObject::UNSET_LOCK_TARGET);
            // These are the two animations for which the writer sends the attacks of the combat
            // round, so the attack target is only noted for them.
            if (record->m_nAnimation == 10009 || record->m_nAnimation == 10109) {
                record->m_oidAttackTarget = creature->m_oidAttackTarget;
                record->MarkSet(CLastUpdateObject::UNSET_ATTACK_TARGET);
            }
        }
    }
    if (mask & 0x20) {
        record->m_nPortraitId = object->GetPortraitId();
        // The name is stored whatever the id is, although the writer sends it only for ids from
        // 0xFFFE up.
        record->m_cPortrait = object->GetPortrait();
        record->MarkSet(CLastUpdateObject::UNSET_PORTRAIT_ID);
    }
    if (mask & 0x8) {
        AssignVisualEffectLists(record->m_lVisualEffects, object->m_lstLoopingVisualEffects);
    }
    if (mask & 0x10) {
        Trap trap;
        // An object with a readable trap stores all its trap values and the ids of its detectors.
        // A trigger is handled apart and stores only faction and flagged state; one that is no
        // trap stores nothing and sets no mark.
        if (ReadTrap(object, trap)) {
            // The source comes first here, while AssignVisualEffectLists takes the record first.
            // Swapping the two would empty the live list.
            AssignCreatureLists(*trap.m_pDetectors, record->m_lTrapDetectors);
            record->m_bTrapFlag = trap.m_bTrapFlag;
            record->m_bTrapFlagged = trap.m_bTrapFlagged;
            record->m_bLocked = trap.m_bLocked;
            record->m_bPlot = trap.m_bPlot;
            record->MarkSet(CLastUpdateObject::UNSET_TRAP);
        } else if (CQVSTrigger* trigger = object->AsQVSTrigger(); trigger != nullptr && trigger->m_bTrap) {
            record->m_nTriggerFaction = trigger->m_nFactionId;
            record->m_bTrapFlagged = trigger->m_bTrapFlagged;
            record->MarkSet(CLastUpdateObject::UNSET_TRAP);
        }
    }
    // A placeable's fade values travel with its position bit; a creature's have their own bit,
    // 0x100000. They must be in the record beforehand because the delete record is written from it
    // alone, without the object.
    if ((mask & 0x1) && object->AsQVSPlaceable() != nullptr) {
        record->m_bDeleteNoFade = object->m_bDeleteNoFade;
        record->m_bKeepCorpse = object->m_bKeepCorpse;
        record->m_nFadeOutTime = object->m_nFadeOutTime;
        record->MarkSet(CLastUpdateObject::UNSET_DELETE);
    }
    if (creature != nullptr) {
        StoreCreature(player, creature, record, mask);
    }
}

// The mask decides only about the names. Everything else is copied whole, so a call wipes out all
// remaining appearance differences and belongs after the 'P' record has been written.
void CQVSMessage::UpdateLastUpdateObjectAppearance(CQVSObject* object, CLastUpdateObject* record,
                                                   uint32_t appearanceMask) {
    CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
    if (creature == nullptr || record == nullptr) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        record->m_oidAppearanceItems[i] = creature->m_oidAppearanceItems[i];
    }
    Appearance a = ReadAppearance(creature);
    record->m_nAppearanceType = a.m_nType;
    for (int i = 0; i < 9; ++i) {
        record->m_nAppearance[i] = a.m_nBytes[i];
    }
    record->m_bUseBackupHead = a.m_bUseBackupHead;
    record->m_nDuplicatingHead = a.m_nDuplicatingHead;
    record->m_nSoundSet = a.m_nSoundSet;
    // ComputeAppearanceUpdateRequired never sets this bit, so names are stored only when the
    // caller adds it.
    if (appearanceMask & 0x400) {
        record->m_sFirstName = creature->GetFirstName();
        record->m_sLastName = creature->GetLastName();
    }
}

// Returns the change bits the 'P' record is written with, or 0 when nothing differs, the object is
// no creature or there is no record. Names are not compared.
uint32_t CQVSMessage::ComputeAppearanceUpdateRequired(CQVSObject* object, CLastUpdateObject* record) {
    CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
    if (creature == nullptr || record == nullptr) {
        return 0;
    }
    // Has to run before the item ids are compared further down, and before
    // UpdateLastUpdateObjectAppearance copies them, as that function does no refresh itself.
    RefreshAppearanceItems(creature);
    Appearance a = ReadAppearance(creature);
    // Bits of the nine appearance bytes, in the record's order.
    static const uint32_t kByteBits[9] = {0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x800, 0x1000};
    uint32_t mask = a.m_nType != record->m_nAppearanceType ? 0x1 : 0;
    // The bits are not a plain shift of the index: a change in bytes 2 and 7 gives 0x8 | 0x800 =
    // 0x808.
    for (int i = 0; i < 9; ++i) {
        if (a.m_nBytes[i] != record->m_nAppearance[i]) {
            mask |= kByteBits[i];
        }
    }
    if (a.m_bUseBackupHead != record->m_bUseBackupHead) {
        mask |= 0x4000;
    }
    if (a.m_nDuplicatingHead != record->m_nDuplicatingHead) {
        mask |= 0x8000;
    }
    // All four items share one bit. Which of them changed is worked out again by the writer, from
    // the same two id arrays.
    for (int i = 0; i < 4; ++i) {
        if (creature->m_oidAppearanceItems[i] != record->m_oidAppearanceItems[i]) {
            mask |= 0x200;
        }
    }
    if (a.m_nSoundSet != record->m_nSoundSet) {
        mask |= 0x2000;
    }
    return mask;
}

// Rebuilds the record's copies from the live list, keeping each distinct effect once. Live ids 7,
// 7, 9 of effects that are not beams become 7, 9. The live effects are only read.
void CQVSMessage::AssignVisualEffectLists(CQelArrayList<CLastUpdateVisualEffect*>& record,
                                          const CQelArrayList<CLoopingVisualEffect*>& object) {
    // The record owns its copies, so they are freed before the list is emptied; the other way
    // round the pointers would be lost.
    for (int i = 0; i < record.m_nCount; ++i) {
        delete record[i];
    }
    record.SetSize(0);
    for (int i = 0; i < object.m_nCount; ++i) {
        const CLoopingVisualEffect& live = *object[i];
        int present = 0;
        for (int j = 0; j < record.m_nCount && !present; ++j) {
            present = SameEffect(*record[j], live, 1);
        }
        if (!present) {
            record.Add(new CLastUpdateVisualEffect{live.m_nId, live.m_oidTarget, live.m_nBodyPart});
        }
    }
}

// Returns 1 when both lists hold the same effects in whatever order, and 1 for two empty lists.
// Lengths are not compared, because the live list may repeat an effect that the record keeps once:
// 7, 7 against 7 is equal.
int CQVSMessage::CompareVisualEffectLists(const CQelArrayList<CLastUpdateVisualEffect*>& record,
                                          const CQelArrayList<CLoopingVisualEffect*>& object) {
    for (int i = 0; i < record.m_nCount; ++i) {
        int found = 0;
        for (int j = 0; j < object.m_nCount && !found; ++j) {
            found = SameEffect(*record[i], *object[j], 0);
        }
        if (!found) {
            return 0;
        }
    }
    // The second direction finds new effects. With 7 stored and 7, 9 live, the first loop finds
    // nothing wrong and only this one notices 9.
    for (int j = 0; j < object.m_nCount; ++j) {
        int found = 0;
        for (int i = 0; i < record.m_nCount && !found; ++i) {
            found = SameEffect(*record[i], *object[j], 0);
        }
        if (!found) {
            return 0;
        }
    }
    return 1;
}

// Copies the ids in order, repeats included. The two lists must be different objects, since the
// target is emptied before the source is read.
void CQVSMessage::AssignCreatureLists(const CQelArrayList<uint64_t>& source, CQelArrayList<uint64_t>& record) {
    record.SetSize(0);
    for (int i = 0; i < source.m_nCount; ++i) {
        record.Add(source[i]);
    }
}

// Returns 1 when the list has changed, the reverse of CompareVisualEffectLists. After equal
// lengths only the live entries are looked up, which is enough as long as no id repeats: a stored
// entry that has gone must then have been replaced by a live id that is not found.
int CQVSMessage::ComputeVisibilityLists(CQVSCreature* creature, CQVSPlayerLastUpdateObject* record) {
    const CQelArrayList<CQVVisibilityNode*>& live = creature->m_lstVisibleList;
    if (static_cast<size_t>(live.m_nCount) != record->m_lVisibility.size()) {
        return 1;
    }
    // Each live entry against the first stored entry of its id: walked for
    // a short list, through a table of the first entries for a long one.
    constexpr int kWalkedLength = 16;
    // Kept between calls, one per thread, so its memory is reused. What remains from an earlier
    // call points at that call's entries, so it must be cleared before it is filled and is read
    // only on the long path.
    static thread_local std::unordered_map<uint64_t, const CQVSPlayerLUOVisibility*> firstStored;
    const int walked = live.m_nCount <= kWalkedLength;
    if (!walked) {
        firstStored.clear();
        for (const CQVSPlayerLUOVisibility* entry : record->m_lVisibility) {
            // try_emplace leaves an existing key alone, so the first entry of a repeated id wins,
            // just as the walk stops at the first match.
            firstStored.try_emplace(entry->m_oidObject, entry);
        }
    }
    for (int i = 0; i < live.m_nCount; ++i) {
        const CQVSPlayerLUOVisibility* stored = nullptr;
        if (walked) {
            for (const CQVSPlayerLUOVisibility* entry : record->m_lVisibility) {
                if (entry->m_oidObject == live[i]->m_nObjectId) {
                    stored = entry;
                    break;
                }
            }
        } else {
            auto found = firstStored.find(live[i]->m_nObjectId);
            stored = found != firstStored.end() ? found->second : nullptr;
        }
        // Stored flags were masked when they were saved, so the live ones are masked too.
        // Otherwise any other bit set on the node would count as a change every time.
        if (stored == nullptr || stored->m_nFlags != (live[i]->m_nFlags & kPerceptionBits)) {
            return 1;
        }
    }
    return 0;
}

// Replaces the stored list with the current one. Run it after ComputeVisibilityLists has been
// asked, since that comparison has nothing to report once this is done. The entries are allocated
// here and left to the record's list.
void CQVSMessage::UpdateLastUpdateVisibilityList(CQVSCreature* creature, CQVSPlayerLastUpdateObject* record) {
    record->ClearVisibilityList();
    const CQelArrayList<CQVVisibilityNode*>& live = creature->m_lstVisibleList;
    for (int i = 0; i < live.m_nCount; ++i) {
        record->m_lVisibility.push_back(
            new CQVSPlayerLUOVisibility{live[i]->m_nObjectId, static_cast<uint8_t>(live[i]->m_nFlags & kPerceptionBits)});
    }
}
