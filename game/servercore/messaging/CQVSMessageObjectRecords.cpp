// The bodies of the object-update records: 'U' with its groups, 'P' with
// its equipment entries, 'D', and the shared pieces (door, placeable and
// item looks, item properties, trigger geometry).
#include <vector>

#include "CGameEffect.h"
#include "CLastUpdateObject.h"
#include "CLoopingVisualEffect.h"
#include "CPathfindInformation.h"
#include "CQVBaseItem.h"
#include "CQVInventory.h"
#include "CQVRules.h"
#include "CQVBaseItemArray.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSEffectListHandler.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVSMessageUpdateValues.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CServerQelAppInternal.h"

using namespace UpdateValues;

namespace {

// Writes the object-update records into the message, field by field. The reader finds each field
// only by its place, so the order of the writes is the format: a group or optional field appears
// only if the mask, or a value sent earlier, announces it. For a creature whose looks changed, a
// 'P' record goes out ahead of its 'U' record. Effects and equipment are sent as differences
// between the object and the client's last-update record, so that record must not be brought up to
// date until the writing is done. The delete record is built from the last-update record alone.
constexpr int kMaxByteCount = 255;

// Null for kNone and when no server is running, so an empty slot and a missing item look the same
// to callers.
CQVSItem* FindItem(uint64_t id) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr && id != kNone ? server->GetItemByGameObjectID(id) : nullptr;
}

CQVSItem* ItemInSlot(CQVSCreature* creature, uint32_t slot) {
    return creature->m_pInventory != nullptr ? FindItem(creature->m_pInventory->GetItemInSlot(slot)) : nullptr;
}

// The creature remembers a single slot as instantly equipped, so at most one hand can carry the
// mark.
int InstantEquipMark(CQVSCreature* creature, uint32_t slot) {
    return creature->m_nLastInstantEquipSlot == static_cast<int32_t>(slot);
}

// Clears the mark only if it names this slot; one that belongs to the other hand stays.
void ClearInstantEquipMark(CQVSCreature* creature, uint32_t slot) {
    if (InstantEquipMark(creature, slot)) {
        creature->m_nLastInstantEquipSlot = 0;
    }
}

int HasEffectOfType(CQVSObject* object, uint16_t type) {
    for (int i = 0; i < object->m_appliedEffects.m_nCount; ++i) {
        if (object->m_appliedEffects[i]->m_nType == type) {
            return 1;
        }
    }
    return 0;
}

int IsCastingAnimation(int32_t animation) {
    return (animation >= 10015 && animation <= 10020) || animation == 10061 || animation == 10401 ||
           animation == 11000;
}

// A subset of the casting animations: 10015, 10016 and 11000 are sent without a target. No field
// announces the target, so a reader has to work from the same numbers, and a change here changes
// the format.
int CastingHasTarget(int32_t animation) {
    return (animation >= 10017 && animation <= 10020) || animation == 10061 || animation == 10401;
}

// Null while the rules or their item array are not loaded; callers have to allow for it.
CQVBaseItem* BaseItem(int32_t row) {
    return g_pRules != nullptr && g_pRules->m_pBaseItemArray != nullptr ? g_pRules->m_pBaseItemArray->GetBaseItem(row)
                                                                         : nullptr;
}

// One entry of the visual-effect changes.
struct EffectChange {
    // 'A' for an effect the client must add, 'D' for one it must drop.
    char m_cKind;
    uint16_t m_nId;
    // Decides whether target and body part are written after the id.
    int m_bBeam;
    uint64_t m_oidTarget;
    uint8_t m_nBodyPart;
};

// Beams must agree in id, target and body part; other effects only in id.
int Matches(const CLastUpdateVisualEffect& copy, const CLoopingVisualEffect& live) {
    return copy.m_nId == live.m_nId &&
           (!live.GetIsBeam() || (copy.m_oidTarget == live.m_oidTarget && copy.m_nBodyPart == live.m_nBodyPart));
}

// Lists what turns the client's effects into the live ones, additions first and removals after.
// With 5, 7 stored and 7, 9, 9 live, none of them beams, 7 is already known, the first 9 is added,
// the second is a duplicate and 5 is removed: 'A' 9, 'D' 5.
std::vector<EffectChange> EffectChanges(CQVSObject* object, CLastUpdateObject* record) {
    std::vector<EffectChange> out;
    const CQelArrayList<CLoopingVisualEffect*>& live = object->m_lstLoopingVisualEffects;
    const CQelArrayList<CLastUpdateVisualEffect*>& copies = record->m_lVisualEffects;
    std::vector<uint16_t> taken;
    for (int i = 0; i < live.m_nCount; ++i) {
        const CLoopingVisualEffect& effect = *live[i];
        const int beam = effect.GetIsBeam();
        int duplicate = 0;
        // A beam is a duplicate only if an addition with the same id, target and body part is
        // already listed, so two beams of one id to different targets both go out. Other effects
        // are held to one addition per id.
        if (beam) {
            for (const EffectChange& c : out) {
                duplicate |= c.m_cKind == 'A' && c.m_nId == effect.m_nId && c.m_oidTarget == effect.m_oidTarget &&
                             c.m_nBodyPart == effect.m_nBodyPart;
            }
        } else {
            for (uint16_t id : taken) {
                duplicate |= id == effect.m_nId;
            }
        }
        int sent = 0;
        for (int j = 0; j < copies.m_nCount && !sent; ++j) {
            sent = Matches(*copies[j], effect);
        }
        if (duplicate || sent) {
            continue;
        }
        out.push_back({'A', effect.m_nId, beam, effect.m_oidTarget, effect.m_nBodyPart});
        taken.push_back(effect.m_nId);
    }
    for (int j = 0; j < copies.m_nCount; ++j) {
        int found = 0;
        for (int i = 0; i < live.m_nCount && !found; ++i) {
            found = Matches(*copies[j], *live[i]);
        }
        if (!found) {
            const CLastUpdateVisualEffect& copy = *copies[j];
            // No live effect is left to ask, so whether it was a beam is looked up from the id.
            out.push_back({'D', copy.m_nId, CLoopingVisualEffect::GetIsBeam(copy.m_nId), copy.m_oidTarget,
                           copy.m_nBodyPart});
        }
    }
    return out;
}

// What a door or placeable tells of its trap: its flag only when the player
// may know of it.
int TrapVisible(CQVSPlayer* player, CQVSObject* object, const Trap& trap) {
    // A flagged trap, or one whose faction is not hostile to the player, is told as it is. A
    // hostile, unflagged one is told only to a player whose creature is among the detectors;
    // others get 0. As the trap flag itself is returned, an object without a trap gives 0 in every
    // case.
    if (trap.m_bTrapFlagged || !Hostile(player, object, trap.m_nFaction)) {
        return trap.m_bTrapFlag;
    }
    CQVSCreature* own = PlayerCreature(player);
    if (own != nullptr && trap.m_pDetectors->Contains(own->m_idSelf)) {
        return trap.m_bTrapFlag;
    }
    return 0;
}

}  // namespace

// Writes nothing at all when the player has no game object. Otherwise the header is followed by
// the groups in the order below, which is not the order of their bits. The record may be null:
// then no 'P' record is written and no effect changes are listed.
void CQVSMessage::WriteGameObjUpdate_UpdateObject(CQVSPlayer* player, CQVSObject* object, CLastUpdateObject* record,
                                                  uint32_t mask, uint32_t appearanceMask) {
    if (player == nullptr || object == nullptr || player->GetGameObject() == nullptr) {
        return;
    }
    CQVSCreature* creature = object->AsQVSCreature();
    // This is a record of its own, so it has to be complete before the 'U' record begins.
    if (creature != nullptr && record != nullptr && appearanceMask != 0) {
        WriteGameObjUpdate_UpdateAppearance(creature, record, appearanceMask);
    }
    WriteCHAR('U');
    WriteBYTE(object->m_nObjectType);
    WriteOBJECTIDServer(object->m_idSelf);
    // The mask goes out ahead of the groups because it tells the reader which of them follow.
    WriteDWORD(mask);
    if (mask & 0x1) {
        WriteVector(object->m_vPosition);
    }
    if (mask & 0x2) {
        WriteVector(object->m_vOrientation);
        if (creature != nullptr) {
            uint64_t lock = creature->GetLockOrientationToObject();
            // The byte tells whether an id follows, so a creature without a lock costs one byte.
            WriteBYTE(lock != kNone ? 1 : 0);
            if (lock != kNone) {
                WriteOBJECTIDServer(lock);
            }
        }
    }
    if (mask & 0x20) {
        uint16_t portraitId = object->GetPortraitId();
        WriteWORD(portraitId);
        // Only ids 0xFFFE and 0xFFFF are followed by a name; any lower id stands for itself.
        if (portraitId >= 0xFFFE) {
            WriteCResRef(object->GetPortrait());
        }
    }
    if (mask & 0x4) {
        WriteFLOAT(object->m_fAnimationSpeed);
        WriteWORD(static_cast<uint16_t>(object->m_nAnimation));
        if (creature != nullptr) {
            // What follows depends on the animation number just sent: attacks, a casting or
            // nothing.
            const int32_t animation = creature->m_nAnimation;
            if (animation == 10009 || animation == 10109) {
                CQVSCombatRound* round = creature->m_pcCombatRound;
                // The current attack is an index, so index 2 means three entries, 0 to 2, capped
                // at the size of the round. Without a round the count is 0 and the loop never
                // touches the null pointer.
                int n = round != nullptr ? round->m_nCurrentAttack + 1 : 0;
                n = n > CQVSCombatRound::kNumAttacks ? CQVSCombatRound::kNumAttacks : n;
                WriteBYTE(static_cast<uint8_t>(n));
                for (int i = 0; i < n; ++i) {
                    // React object, reaction and its length, animation length,
                    // result, type, damage, ranged, killing blow, weapon kind.
                    const CQVSCombatAttackData& attack = round->m_pcAttackData[i];
                    WriteOBJECTIDServer(attack.m_oidReactObject);
                    WriteWORD(attack.m_nReaxnAnimation);
                    WriteWORD(attack.m_nReaxnAnimLength);
                    WriteWORD(attack.m_nAnimationLength);
                    WriteBYTE(attack.m_nAttackResult);
                    WriteWORD(attack.m_nAttackType);
                    // The total is cut to 16 bits for the message.
                    WriteWORD(static_cast<uint16_t>(attack.GetTotalDamage(1)));
                    WriteBOOL(attack.m_bRangedAttack);
                    WriteBOOL(attack.m_bKillingBlow);
                    WriteBYTE(attack.m_nWeaponAttackType);
                }
            } else if (IsCastingAnimation(animation)) {
                const int32_t power = creature->m_nLastSpellId;
                WriteDWORD(static_cast<uint32_t>(power));
                // Power 49 shows the weapon in the main hand; any other the
                // item the power comes from.
                uint64_t item = creature->m_oidLastSpellItem;
                if (power == 49) {
                    item = creature->m_pInventory != nullptr ? creature->m_pInventory->GetItemInSlot(0x10) : kNone;
                }
                WriteOBJECTIDServer(item);
                if (CastingHasTarget(animation)) {
                    // The byte tells the kind of target: 2 is followed by a point on the ground, 1
                    // by an object id.
                    if (creature->m_oidLastSpellTarget == kNone) {
                        WriteBYTE(2);
                        WriteVector(creature->m_vLastSpellTarget);
                    } else {
                        WriteBYTE(1);
                        WriteOBJECTIDServer(creature->m_oidLastSpellTarget);
                    }
                    // Sent only together with a target, after either kind.
                    WriteDWORD(static_cast<uint32_t>(creature->m_nLastSpellProjectileTime));
                }
            }
        }
    }
    if (mask & 0x8) {
        std::vector<EffectChange> changes = record != nullptr ? EffectChanges(object, record) : std::vector<EffectChange>();
        // The number of changes precedes them; without a last-update record it is 0.
        WriteWORD(static_cast<uint16_t>(changes.size()));
        for (const EffectChange& c : changes) {
            WriteBYTE(static_cast<uint8_t>(c.m_cKind));
            WriteWORD(c.m_nId);
            // No flag is sent for a beam, so the reader must know from the id that these two
            // fields follow.
            if (c.m_bBeam) {
                WriteOBJECTIDServer(c.m_oidTarget);
                WriteBYTE(c.m_nBodyPart);
            }
        }
    }
    if (mask & 0x10) {
        Trap trap;
        // Triggers are tested first because they send a single value, and only if they are traps.
        // Doors and placeables send four.
        if (CQVSTrigger* trigger = object->AsQVSTrigger()) {
            if (trigger->m_bTrap) {
                WriteBOOL(Hostile(player, trigger, trigger->m_nFactionId));
            }
        } else if (ReadTrap(object, trap)) {
            WriteBOOL(Hostile(player, object, trap.m_nFaction));
            WriteBOOL(TrapVisible(player, object, trap));
            WriteBOOL(trap.m_bLocked == 1);
            WriteBOOL(trap.m_bPlot == 1);
        }
    }
    // The groups below belong to creatures, so for any other object their bits add no fields.
    if (creature == nullptr) {
        return;
    }
    CQVSCreatureStats* stats = creature->m_pStats;
    // The path is the second half of the animation group, but it stands here, after the effect and
    // trap groups.
    if (mask & 0x4) {
        uint8_t pathId = 0;
        WriteBYTE(pathId);
        int count = 0;
        int current = 0;
        PathPoints(creature, count, current);
        uint16_t left = 0;
        // Only the points still ahead are sent: with 5 points and current 2 there are three, at
        // indices 2 to 4. Without the test, a current index beyond the count would wrap to a huge
        // 16-bit number. A stationary creature sends none.
        if (!CQVSObject::AnimationStationary(creature->m_nAnimation) && count >= current) {
            left = static_cast<uint16_t>(count - current);
        }
        WriteWORD(left);
        if (left != 0) {
            WriteBOOL(0);  // not driving
            const float* points = creature->m_pcPathfindInformation->m_pfWayPoints;
            for (int i = current; i < count; ++i) {
                // Points are x, y pairs, so index 3 reads floats 6 and 7. The path holds no height
                // and a zero is sent in its place.
                WriteFLOAT(points[2 * i]);
                WriteFLOAT(points[2 * i + 1]);
                WriteFLOAT(0.0f);
            }
        }
    }
    if (mask & 0x40) {
        WriteWORD(creature->m_nAIStateMask);
        WriteBYTE(creature->m_nAIActionState);
        WriteWORD(static_cast<uint16_t>(creature->m_nActivityFlags));
        WriteBYTE(AIReputation(player, creature));
        WriteBYTE(creature->m_nStealthMode);
        WriteBOOL(static_cast<uint32_t>(creature->m_nStealthModeValue));
        WriteBOOL(static_cast<uint32_t>(creature->m_bCombatState));
        // The target follows only in action state 2, which the reader knows from the byte sent
        // above.
        if (creature->m_nAIActionState == 2) {
            WriteOBJECTIDServer(creature->m_oidAIActionTarget);
        }
    }
    if (mask & 0x100) {
        // The rates the creature moves at, in thousandths of a metre a
        // second: the client scales its walk and run cycles by them.
        WriteFLOAT(stats != nullptr ? creature->GetWalkRate() : 0.0f);
        // Without stats both rates go out as zero, so the group keeps its two floats and the next
        // one its place.
        WriteFLOAT(stats != nullptr ? creature->GetRunRate() : 0.0f);
    }
    if (mask & 0x40000) {
        WriteOBJECTIDServer(creature->m_oidArea);
    }
    if (mask & 0x200) {
        // The conversion cuts toward zero: 12.9 becomes 12 and -3.7 becomes -3.
        WriteINT(static_cast<int32_t>(creature->m_vPosition.x));
        WriteINT(static_cast<int32_t>(creature->m_vPosition.y));
    }
    if (mask & 0x400) {
        WriteSHORT(CurrentHitPoints(creature));
        WriteSHORT(static_cast<int16_t>(creature->m_nBaseHitPoints));
        WriteSHORT(static_cast<int16_t>(creature->m_nTemporaryHitPoints));
        WriteSHORT(MaxHitPoints(creature));
    }
    if (mask & 0x80000) {
        // Current, base, temporary and maximum, the order in which StoreCreature unpacks them.
        int16_t psi[4];
        PsiPoints(creature, psi);
        for (int16_t value : psi) {
            WriteSHORT(value);
        }
    }
    if (mask & 0x10000) {
        CQelLocString first = creature->GetFirstName();
        CQelLocString last = creature->GetLastName();
        WriteCQelLocStringServer(first, 0);
        WriteCQelLocStringServer(last, 0);
    }
    if (mask & 0x4000) {
        int32_t party[5];
        PartyValues(creature, party);
        WriteBOOL(static_cast<uint32_t>(party[0]));
        WriteBOOL(static_cast<uint32_t>(party[1]));
        WriteBOOL(static_cast<uint32_t>(party[2]));
        WriteBOOL(static_cast<uint32_t>(party[3]));
        WriteBOOL(static_cast<uint32_t>(party[4]));
        // The last of the five values announces the invitation, so the inviter's id and names
        // follow only when it is set.
        if (party[4]) {
            WriteOBJECTIDServer(creature->m_oidInvitingObject);
            CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
            CQVSCreature* inviter =
                server != nullptr ? server->GetCreatureByGameObjectID(creature->m_oidInvitingObject) : nullptr;
            // An inviter that cannot be found still sends two empty names, because the reader
            // expects both after the id.
            CQelLocString first = inviter != nullptr ? inviter->GetFirstName() : CQelLocString();
            CQelLocString last = inviter != nullptr ? inviter->GetLastName() : CQelLocString();
            WriteCQelLocStringServer(first, 0);
            WriteCQelLocStringServer(last, 0);
        }
        WriteBOOL(HasEffectOfType(creature, CQVSEffectListHandler::EFFECT_DISEASE));
        WriteBOOL(HasEffectOfType(creature, CQVSEffectListHandler::EFFECT_POISON));
    }
    if (mask & 0x8000) {
        CQVSCreature* own = PlayerCreature(player);
        // A player's own creature counts as heard and seen, so the first two values are fixed and
        // only the third is looked up.
        if (own == creature) {
            WriteBOOL(1);
            WriteBOOL(1);
            WriteBOOL(static_cast<uint32_t>(HasModule() ? ModuleIdCount(creature) : 0));
        } else if (own != nullptr) {
            int32_t bits[3];
            PerceptionBits(creature, own->m_idSelf, bits);
            WriteBOOL(static_cast<uint32_t>(bits[0]));
            WriteBOOL(static_cast<uint32_t>(bits[1]));
            WriteBOOL(static_cast<uint32_t>(bits[2]));
        }
    }
    if (mask & 0x20000) {
        WriteBYTE(ComputeLastUpdate_AssociateState(creature));
    }
    if (mask & 0x800) {
        WriteBYTE(static_cast<uint8_t>(creature->GetDamageLevel()));
    }
    if ((mask & 0x1000) && stats != nullptr) {
        WriteWORD(stats->m_nRace);
        WriteCQelString(stats->m_sSubRace);
        WriteBYTE(stats->m_nSubRaceIndex);
        WriteBYTE(stats->m_nGender);
        WriteSHORT(stats->m_nGoodEvil);
        WriteSHORT(stats->m_nBaseCompanionAlignment);
        WriteINT(creature->m_nCurrentForm);
        WriteCQelString(creature->m_sTag);
        WriteBOOL(static_cast<uint32_t>(creature->m_bDeadSelectable));
        // At most two classes are sent, and the count is cut to match: a creature with three sends
        // 2 and then slots 0 and 1.
        uint8_t classes = stats->m_nNumMultiClasses > 2 ? 2 : stats->m_nNumMultiClasses;
        WriteBYTE(classes);
        for (uint8_t slot = 0; slot < classes; ++slot) {
            WriteBYTE(stats->GetClass(slot));
            WriteBYTE(stats->GetClassLevel(slot, 0));
        }
    }
}

// Writes the looks named by the mask and then the equipment entries. A mask with all 32 bits set
// stands for a full description: every field goes out and the record is not read. With any other
// mask, bit 0x200 asks for the changed equipment, and then the record is needed to find it.
void CQVSMessage::WriteGameObjUpdate_UpdateAppearance(CQVSCreature* creature, CLastUpdateObject* record,
                                                      uint32_t mask) {
    WriteCHAR('P');
    WriteBYTE(CGameObject::OBJECT_TYPE_CREATURE);
    WriteOBJECTIDServer(creature->m_idSelf);
    // Only the low 16 bits travel. The test for the full mask further down uses all 32, so a mask
    // of 0xFFFF alone is not a full description.
    WriteWORD(static_cast<uint16_t>(mask));
    if (mask & 0x400) {
        CQelLocString first = creature->GetFirstName();
        CQelLocString last = creature->GetLastName();
        WriteCQelLocStringServer(first, 0);
        WriteCQelLocStringServer(last, 0);
    }
    Appearance a = ReadAppearance(creature);
    if (mask & 0x1) {
        WriteWORD(a.m_nType);
    }
    // Phenotype, gender, head, backup head, duplicated head, bytes 9 and 10,
    // then the four colours and the sound set.
    if (mask & 0x2) {
        WriteBYTE(a.m_nBytes[0]);
    }
    if (mask & 0x4) {
        WriteBYTE(a.m_nBytes[1]);
    }
    if (mask & 0x80) {
        WriteBYTE(a.m_nBytes[6]);
    }
    if (mask & 0x4000) {
        WriteBOOL(static_cast<uint32_t>(a.m_bUseBackupHead));
    }
    if (mask & 0x8000) {
        WriteBYTE(a.m_nDuplicatingHead);
    }
    if (mask & 0x800) {
        WriteBYTE(a.m_nBytes[7]);
    }
    if (mask & 0x1000) {
        WriteBYTE(a.m_nBytes[8]);
    }
    static const uint32_t kColourBits[4] = {0x8, 0x10, 0x20, 0x40};
    for (int i = 0; i < 4; ++i) {
        if (mask & kColourBits[i]) {
            // The colours are bytes 2 to 5 of the appearance: bit 0x20, the third, sends byte 4.
            WriteBYTE(a.m_nBytes[2 + i]);
        }
    }
    if (mask & 0x2000) {
        WriteWORD(a.m_nSoundSet);
    }
    if (mask == 0xFFFFFFFFu) {
        // Armour, head, off hand and main hand, in the order they are cleared and filled.
        static const uint32_t kNewSlots[4] = {0x2, 0x1, 0x20, 0x10};
        CQVSItem* items[4];
        int occupied = 0;
        for (int i = 0; i < 4; ++i) {
            // The items are looked up before anything is written, because the number of entries
            // has to come first.
            items[i] = ItemInSlot(creature, kNewSlots[i]);
            occupied += items[i] != nullptr;
        }
        // One delete for each of the four slots and one add for each occupied one: with armour and
        // a main-hand weapon the count is 4 + 2 = 6.
        WriteBYTE(static_cast<uint8_t>(4 + occupied));
        // All slots are emptied before the first one is filled.
        for (uint32_t slot : kNewSlots) {
            WriteGameObjUpdate_WriteInventorySlotDelete(creature, slot);
        }
        for (int i = 0; i < 4; ++i) {
            if (items[i] != nullptr) {
                WriteGameObjUpdate_WriteInventorySlotAdd(creature, items[i], kNewSlots[i]);
            }
        }
        // The marks are cleared only after the entries above have sent them.
        ClearInstantEquipMark(creature, 0x10);
        ClearInstantEquipMark(creature, 0x20);
        return;
    }
    // Without this bit the record ends here, with no count of entries.
    if (!(mask & 0x200)) {
        return;
    }
    // Record order of the appearance items: off hand, main hand, armour, head.
    struct Entry {
        int m_bAdd;
        // The slot as a bit value, the way it is sent: 0x1 head, 0x2 armour, 0x10 main hand, 0x20
        // off hand.
        uint32_t m_nSlot;
        CQVSItem* m_pItem;
    };
    // Entries collect in two lists so that an add from changedSlot, held in the second, comes
    // after all the deletes.
    std::vector<Entry> now;
    std::vector<Entry> later;
    auto changedSlot = [&](int index, uint32_t slot) {
        // The index points into the stored appearance items and the slot names the same place on
        // the body. Equal ids mean the client already shows the right item.
        if (creature->m_oidAppearanceItems[index] == record->m_oidAppearanceItems[index]) {
            return;
        }
        now.push_back({0, slot, nullptr});
        // The delete is queued in any case; an add joins it only if the slot now holds an item, so
        // taking an item off sends the delete alone.
        if (CQVSItem* item = ItemInSlot(creature, slot)) {
            later.push_back({1, slot, item});
        }
        if (slot == 0x10 || slot == 0x20) {
            ClearInstantEquipMark(creature, slot);
        }
    };
    changedSlot(0, 0x20);
    changedSlot(1, 0x10);
    // Type, phenotype, gender and the four colours count as the body. The head, byte 6, does not.
    const int bodyChanged = a.m_nType != record->m_nAppearanceType || a.m_nBytes[0] != record->m_nAppearance[0] ||
                            a.m_nBytes[1] != record->m_nAppearance[1] || a.m_nBytes[2] != record->m_nAppearance[2] ||
                            a.m_nBytes[3] != record->m_nAppearance[3] || a.m_nBytes[4] != record->m_nAppearance[4] ||
                            a.m_nBytes[5] != record->m_nAppearance[5];
    if (!bodyChanged) {
        changedSlot(2, 0x2);
        changedSlot(3, 0x1);
    } else {
        // With a changed body, armour and head item are taken off and put on again even if they
        // are the same items. Their adds go into the first list and so precede those of the hands.
        now.push_back({0, 0x2, nullptr});
        now.push_back({0, 0x1, nullptr});
        if (CQVSItem* head = ItemInSlot(creature, 0x1)) {
            now.push_back({1, 0x1, head});
        }
        if (CQVSItem* armour = ItemInSlot(creature, 0x2)) {
            now.push_back({1, 0x2, armour});
        }
    }
    // With a changed body, worn head and armour items and a new off-hand item, the order is:
    // delete 0x20, 0x2, 0x1, add 0x1, 0x2, and last add 0x20. The count is then 6.
    now.insert(now.end(), later.begin(), later.end());
    WriteBYTE(static_cast<uint8_t>(now.size()));
    for (const Entry& e : now) {
        if (e.m_bAdd) {
            WriteGameObjUpdate_WriteInventorySlotAdd(creature, e.m_pItem, e.m_nSlot);
        } else {
            WriteGameObjUpdate_WriteInventorySlotDelete(creature, e.m_nSlot);
        }
    }
}

// The item must not be null. The instant-equip value is sent for the two hand slots only, so a
// reader decides from the slot whether it is there. The item's looks and properties follow
// directly, without a length.
void CQVSMessage::WriteGameObjUpdate_WriteInventorySlotAdd(CQVSCreature* creature, CQVSItem* item, uint32_t slot) {
    WriteCHAR('A');
    WriteOBJECTIDServer(item->m_idSelf);
    WriteDWORD(slot);
    if (slot == 0x10 || slot == 0x20) {
        WriteBOOL(static_cast<uint32_t>(InstantEquipMark(creature, slot)));
    }
    AddItemAppearanceToMessage(item);
    AddActiveItemPropertiesToMessage(item, creature);
}

void CQVSMessage::WriteGameObjUpdate_WriteInventorySlotDelete(CQVSCreature* creature, uint32_t slot) {
    WriteCHAR('D');
    // No item is named; the slot alone says what to take off.
    WriteOBJECTIDServer(kNone);
    WriteDWORD(slot);
    if (slot == 0x10 || slot == 0x20) {
        WriteBOOL(static_cast<uint32_t>(InstantEquipMark(creature, slot)));
    }
}

// Works only from the record, so it can be written when the object no longer exists. The kind
// decides what follows the id: an item adds only the gone value, a placeable adds its fade values
// too, and a creature also adds whether its corpse is kept. A door ends after the id.
void CQVSMessage::WriteGameObjUpdate_DeleteObject(CLastUpdateObject* record, int gone) {
    const uint8_t kind = record->m_nObjectType;
    WriteCHAR('D');
    WriteBYTE(kind);
    WriteOBJECTIDServer(record->m_nId);
    if (kind == CGameObject::OBJECT_TYPE_CREATURE || kind == CGameObject::OBJECT_TYPE_ITEM ||
        kind == CGameObject::OBJECT_TYPE_PLACEABLE) {
        WriteBOOL(gone ? 1 : 0);
    }
    if (kind == CGameObject::OBJECT_TYPE_CREATURE || kind == CGameObject::OBJECT_TYPE_PLACEABLE) {
        WriteBOOL(static_cast<uint32_t>(record->m_bDeleteNoFade));
        WriteDWORD(static_cast<uint32_t>(record->m_nFadeOutTime));
        if (kind == CGameObject::OBJECT_TYPE_CREATURE) {
            WriteBOOL(static_cast<uint32_t>(record->m_bKeepCorpse));
        }
    }
    if (kind == CGameObject::OBJECT_TYPE_TRIGGER) {
        WriteBYTE(3);
    }
}

// The object must be a door, as the cast is not checked.
void CQVSMessage::AddDoorAppearanceToMessage(CQVSObject* object) {
    CQVSDoor* door = object->AsQVSDoor();
    WriteBOOL(static_cast<uint32_t>(door->m_bStatic));
    WriteBYTE(door->m_nAppearance);
    // Appearance 0 is the one value followed by the generic type.
    if (door->m_nAppearance == 0) {
        WriteBYTE(door->m_nGenericType);
    }
}

// The object must be a placeable, as the cast is not checked.
void CQVSMessage::AddPlaceableAppearanceToMessage(CQVSObject* object) {
    CQVSPlaceable* placeable = object->AsQVSPlaceable();
    WriteINT(static_cast<int32_t>(placeable->m_nAppearance));
    WriteWORD(static_cast<uint16_t>(placeable->m_nAnimation));
    WriteBOOL(static_cast<uint32_t>(placeable->m_bPlotObject));
    WriteBOOL(static_cast<uint32_t>(placeable->m_bUseable));
    WriteBOOL(static_cast<uint32_t>(placeable->m_bTrapDisarmable));
    WriteBOOL(static_cast<uint32_t>(placeable->m_bLockable));
    WriteBOOL(static_cast<uint32_t>(placeable->m_bLocked));
    WriteBOOL(static_cast<uint32_t>(placeable->m_bNotBlastable));
    WriteBOOL(0);
    CQelLocString none;
    CQelString text;
    // The description is fetched only to see whether it has any text; the message carries that
    // answer and not the text.
    GetLocStringServer(0xFFFFFFFFu, placeable->m_sDescription, none, text, 0);
    WriteBOOL(text.CStr()[0] != 0 ? 1 : 0);
}

void CQVSMessage::AddItemAppearanceToMessage(CQVSItem* item) {
    WriteDWORD(static_cast<uint32_t>(item->m_nBaseItem));
    // The model variation is always there: the client reads it before it
    // knows whether the base item exists, and the records after this one
    // start where it expects them.
    WriteBYTE(item->m_nModelVariation);
    CQVBaseItem* base = BaseItem(item->m_nBaseItem);
    // Only base items of model type 1 add two more variations. An unknown base item sends none, so
    // the entry ends with the model variation.
    if (base != nullptr && base->m_nModelType == 1) {
        WriteBYTE(item->m_nBodyVariation);
        WriteBYTE(item->m_nTextureVariation);
    }
}

void CQVSMessage::AddActiveItemPropertiesToMessage(CQVSItem* item, CQVSCreature* creature) {
    CQVBaseItem* base = BaseItem(item->m_nBaseItem);
    // Item types 31 to 38, both ends included, start with an extra value. The other fields then
    // move back by its size.
    if (base != nullptr && base->m_nItemType >= 31 && base->m_nItemType <= 38) {
        WriteSHORT(item->m_nKindValue);
    }
    WriteCQelLocStringServer(item->m_lsLocalizedName, 0);
    WriteBOOL(1);
    WriteDWORD(item->GetCost());
    WriteDWORD(item->m_nStackSize);
    // A null creature, or one without stats, is told as unable to use the item, and CanUseItem is
    // not called.
    WriteBOOL(creature != nullptr && creature->m_pStats != nullptr && creature->CanUseItem(item, 1, 1) ? 1 : 0);
    WriteBOOL(static_cast<uint32_t>(item->GetStolen()));
    // The count must fit the byte it is sent in, and the loop uses the same capped number: with
    // 300 properties, 255 are announced and 255 written. Uncapped, 256 would go out as 0 with
    // entries following it.
    const int count = item->GetActivePropertiesCount() > kMaxByteCount ? kMaxByteCount : item->GetActivePropertiesCount();
    WriteBYTE(static_cast<uint8_t>(count));
    for (int i = 0; i < count; ++i) {
        const CQVItemProperty* property = item->GetActiveProperty(i);
        WriteWORD(property->m_nPropertyName);
        WriteWORD(property->m_nSubType);
        WriteWORD(property->m_nCostValue);
        WriteBYTE(property->m_nParam1Value);
    }
    WriteBYTE(item->m_nUsedActiveProperties);
    WriteBYTE(255);
    // All the use counters are sent, however many properties the item has, so this part has a
    // fixed length.
    for (uint8_t uses : item->m_nUsesLeft) {
        WriteBYTE(uses);
    }
}

void CQVSMessage::AddTriggerGeometryToMessage(CQVSObject* object) {
    CQVSTrigger* trigger = object->AsQVSTrigger();
    // A trigger without vertices sends a count of 0 and nothing more. Otherwise the count is held
    // to what one byte can carry, and the loop writes exactly that many points. The object must be
    // a trigger, as the cast is not checked.
    const int count = trigger->m_pvVertices == nullptr ? 0
                      : trigger->m_nNumPoints > kMaxByteCount ? kMaxByteCount
                                                               : trigger->m_nNumPoints;
    WriteBYTE(static_cast<uint8_t>(count));
    for (int i = 0; i < count; ++i) {
        WriteVector(trigger->m_pvVertices[i]);
    }
}
