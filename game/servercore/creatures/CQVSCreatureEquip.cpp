// Equipment: which items a creature may wear and wield, putting them on and
// taking them off, and what that changes on the creature.
#include <cctype>
#include <cstdlib>
#include <initializer_list>

#include "C2DA.h"
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVInventory.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureConstants.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlayer.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerInfo.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"

namespace {

// A slot is a single bit, while the inventory stores ids at indexes 0 to 16. GetSlotFromItem maps
// index 4 to 0x10 and index 15 to 0x40000, because bits 11 to 13 belong to no slot. The two hands
// ending in 2 are a second set: items there are recorded in the inventory but get no item
// properties, equipped weight or equip event.
const uint32_t kSlotHead = 0x1;
const uint32_t kSlotBody = 0x2;
const uint32_t kSlotRight = 0x10;
const uint32_t kSlotLeft = 0x20;
const uint32_t kSlotRight2 = 0x40000;
const uint32_t kSlotLeft2 = 0x80000;
// Holding this feat skips the required-feat, alignment, class and feat-property tests. The race,
// gender, character and attribute tests still apply to such a creature.
const uint16_t kFeatAllProficiencies = 93;
const uint8_t kRaceRobot = 5;
const uint8_t kCreatureEquipRaceHuman = 6;
const int kScriptEventItemEquipped = 38;
const int kScriptEventForfeit = 11;
const int kForfeitEventValue = 4001;

enum CreatureEquipFeedback {
    kFeedbackLevel = 98,
    kFeedbackFeat = 107,
    kFeedbackProficiency = 119,
    kFeedbackSlotOccupied = 123,
    kFeedbackArmourOn = 193,
    kFeedbackArmourOff = 194,
    kFeedbackAlignment = 207,
    kFeedbackClass = 208,
    kFeedbackRace = 209,
    kFeedbackGender = 229,
    kFeedbackCharacter = 230,
    kFeedbackAttribute = 232,
    kFeedbackRefused = 235
};

// Values compared with m_nPropertyName. The meaning of m_nSubType depends on the type: a class
// number, a race number, an ability index and so on.
enum PropertyType : uint16_t {
    kPropertyCastPower = 10,
    kPropertyAlignment = 43,
    kPropertyClass = 44,
    kPropertyRace = 45,
    kPropertyFeat = 57,
    kPropertyGender = 60,
    kPropertySubrace = 61,
    kPropertyCharacter = 62,
    kPropertyAttribute = 69
};
// Subtype of kPropertyCastPower that exempts an item from the human-or-robot test in
// CheckItemRaceRestrictions.
const uint16_t kPropertyHumanOrRobotSubtype = 129;
const uint8_t kAttributeCostTable = 26;

// Forfeit bits of the party table.
const int32_t kForfeitWeapon = 4;
// These are bit flags, so m_nForfeitConditions can hold several at once, while ApplyForfeitRules
// reports a single one per equip.
const int32_t kForfeitNotSword = 8;
const int32_t kForfeitArmour = 16;
const int32_t kForfeitRanged = 32;
const int32_t kForfeitGlowblade = 64;

// Base item numbers, compared with m_nBaseItem and not with m_nItemType.
const int32_t kBaseItemsRefusedToTavik[] = {35, 36, 37, 97, 98, 99, 100, 102};

// Action ids of the creature's queue. The Replace functions look for them in m_nActionId, so
// queued and searched ids must stay the same. Combat round entries use separate constants from
// CQVSCombatRound.
enum ActionType : uint32_t { kActionEquip = 8, kActionUnequip = 11 };

CServerQelAppInternal* CreatureEquipServer() {
    return CServerQelAppInternal::s_pInternal;
}

// Resolves an id to an item and gives null for the invalid id, an id that no longer resolves, or
// an object that is not an item. Callers therefore test the pointer instead of the id.
CQVSItem* ItemOf(uint64_t id) {
    CServerQelAppInternal* server = CreatureEquipServer();
    CGameObject* object =
        server != nullptr && id != CGameObject::INVALID_OBJECT_ID ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSItem() : nullptr;
}

// Null when the item or the rules tables are missing. The small predicates below turn that null
// into 0, so they can be called directly on the content of an empty slot.
const CQVBaseItem* BaseOf(CQVSItem* item) {
    return item != nullptr && g_pRules != nullptr && g_pRules->m_pBaseItemArray != nullptr
               ? g_pRules->m_pBaseItemArray->GetBaseItem(item->m_nBaseItem)
               : nullptr;
}

// An empty hand counts as not ranged. The combat mode test at the end of RunEquip depends on that.
int CreatureEquipIsRanged(CQVSItem* item) {
    const CQVBaseItem* base = BaseOf(item);
    return base != nullptr && base->m_nRangedWeapon != 0;
}

int IsTwoHanded(CQVSItem* item) {
    const CQVBaseItem* base = BaseOf(item);
    return base != nullptr && base->GetIsTwoHanded();
}

int IsOneHanded(CQVSItem* item) {
    const CQVBaseItem* base = BaseOf(item);
    return base != nullptr && base->GetIsOneHanded();
}

int IsWeapon(CQVSItem* item) {
    const CQVBaseItem* base = BaseOf(item);
    return base != nullptr && base->m_nWeaponType != 0;
}

// Nonzero means the tags match without regard to case; callers use the result directly as a truth
// value.
int TagIs(const CQelString& tag, const char* name) {
    return tag.CompareNoCase(CQelString(name));
}

// Each active passive property of the type, until visit answers false.
template <typename Visit>
void ForEachActiveProperty(CQVSItem* item, uint16_t type, Visit visit) {
    // Properties that are not in force are passed over, so a restriction that is currently
    // inactive neither blocks nor admits a creature.
    for (int i = 0; i < item->GetPassivePropertiesCount(); ++i) {
        const CQVItemProperty* property = item->GetPassiveProperty(i);
        if (property != nullptr && property->m_nPropertyName == type && item->IsPropertyInForce(*property) &&
            !visit(*property)) {
            return;
        }
    }
}

// The visitor answers false at the first hit, which ends the walk early.
int HasActiveProperty(CQVSItem* item, uint16_t type) {
    int found = 0;
    ForEachActiveProperty(item, type, [&](const CQVItemProperty&) {
        found = 1;
        return false;
    });
    return found;
}

// With no server or server info the answer is 0, and no level limit is enforced.
int LevelRestrictionOn() {
    CServerQelAppInternal* server = CreatureEquipServer();
    return server != nullptr && server->m_pServerInfo != nullptr && server->m_pServerInfo->m_bItemLevelRestriction;
}

// Expects one of the four hand slots. Any other value falls through to kSlotRight2, so do not pass
// slots such as body or head.
uint32_t PairedHand(uint32_t slot) {
    return slot == kSlotRight ? kSlotLeft : slot == kSlotLeft ? kSlotRight : slot == kSlotRight2 ? kSlotLeft2
                                                                                                  : kSlotRight2;
}

}  // namespace

// ---- Slots ----

uint32_t CQVSCreature::GetSlotFromItem(const CQVSItem* item) const {
    // Seventeen indexes map to bits with a gap of three: index 10 gives 0x400, index 11 gives
    // 0x4000 and index 16 gives 0x80000. The result 0 means the item is not worn, or that the item
    // or inventory is null.
    for (int i = 0; item != nullptr && m_pInventory != nullptr && i < 17; ++i) {
        if (m_pInventory->m_oidItems[i] == item->m_idSelf) {
            return i < 11 ? (1u << i) : (1u << (i + 3));
        }
    }
    return 0;
}

CQVSItem* CQVSCreature::GetItemInSlot(uint32_t slot) const {
    return m_pInventory != nullptr ? ItemOf(m_pInventory->GetItemInSlot(slot)) : nullptr;
}

// ---- Restrictions ----

int CQVSCreature::CheckProficiencies(CQVSItem* item) {
    // An item without equipable slots fails even for a holder of kFeatAllProficiencies, because
    // this test comes first. CanUseItem has to bypass the function for such items.
    const CQVBaseItem* base = BaseOf(item);
    if (base == nullptr || base->m_nEquipableSlots == 0) {
        return 0;
    }
    if (m_pStats->HasFeat(kFeatAllProficiencies)) {
        return 1;
    }
    // Every required feat must be present; an item that requires none passes.
    for (uint8_t i = 0; i < base->m_nRequiredFeats; ++i) {
        if (!m_pStats->HasFeat(base->GetRequiredFeat(i))) {
            return 0;
        }
    }
    return 1;
}

int CQVSCreature::CheckItemAlignmentRestrictions(CQVSItem* item) {
    // Without an active alignment property the item is open to everyone. This must be settled
    // first, because the walk below starts from refused and would turn such items away.
    if (m_pStats->HasFeat(kFeatAllProficiencies) || !HasActiveProperty(item, kPropertyAlignment)) {
        return 1;
    }
    const int goodEvil = m_pStats->m_nGoodEvil;
    int allowed = 0;
    // Several alignment properties are alternatives, and the walk stops at the first that fits.
    // With m_nGoodEvil 45 and subtypes 2 then 1, the first gives 0 as 45 is below 60, the second
    // gives 1 as 45 lies in 41 to 59, and the item is allowed. An unlisted subtype leaves the
    // result at refused.
    ForEachActiveProperty(item, kPropertyAlignment, [&](const CQVItemProperty& p) {
        switch (p.m_nSubType) {
            case 0: allowed = 1; break;
            case 1: allowed = goodEvil >= 41 && goodEvil <= 59; break;
            case 2: allowed = goodEvil >= 60; break;
            case 3: allowed = goodEvil <= 40; break;
            case 4: allowed = goodEvil == 0; break;
            case 5: allowed = goodEvil == 100; break;
            default: break;
        }
        return !allowed;
    });
    return allowed;
}

int CQVSCreature::CheckItemClassRestrictions(CQVSItem* item) {
    if (m_pStats->HasFeat(kFeatAllProficiencies) || !HasActiveProperty(item, kPropertyClass)) {
        return 1;
    }
    int allowed = 0;
    // One match between any of the creature's classes and any of the class properties is enough,
    // so a multiclass creature may use items meant for either class.
    ForEachActiveProperty(item, kPropertyClass, [&](const CQVItemProperty& p) {
        for (uint8_t slot = 0; slot < m_pStats->m_nNumMultiClasses; ++slot) {
            allowed = allowed || m_pStats->GetClass(slot) == p.m_nSubType;
        }
        return !allowed;
    });
    return allowed;
}

int CQVSCreature::CheckItemRaceRestrictions(CQVSItem* item, int checkKind) {
    const CQVBaseItem* base = BaseOf(item);
    const uint16_t race = m_pStats->m_nRace;
    // A nonzero value ties the base item to one race: 1 to race 6, 2 to race 5. Other nonzero
    // values are refused outright, whatever checkKind is.
    if (base != nullptr && base->m_nAutomechOrHuman != 0) {
        const uint8_t kind = base->m_nAutomechOrHuman;
        if (kind != 1 && kind != 2) {
            return 0;
        }
        const bool exempt = item->GetPropertyByTypeExists(kPropertyCastPower, kPropertyHumanOrRobotSubtype);
        const uint16_t wanted = kind == 1 ? kCreatureEquipRaceHuman : kRaceRobot;
        // The tie to a race is enforced for checkKind 1 alone, which CanEquipItem passes;
        // CanUseItem forwards the kind its caller gave.
        if (!exempt && race != wanted && checkKind == 1) {
            return 0;
        }
    }
    // m_nDenySubrace is a bit mask indexed by subrace. With mask 0x4 and subrace 2, 0x4 >> 2
    // leaves bit 0 set and the item is refused. The test against 32 comes first to keep the shift
    // within range.
    if (base != nullptr && m_pStats->m_nSubRaceIndex < 32 && (base->m_nDenySubrace >> m_pStats->m_nSubRaceIndex) & 1) {
        return 0;
    }
    // Race and subrace properties together form one list of admitted creatures, so the presence of
    // either kind closes the item to those it does not name.
    if (!HasActiveProperty(item, kPropertyRace) && !HasActiveProperty(item, kPropertySubrace)) {
        return 1;
    }
    int allowed = 0;
    ForEachActiveProperty(item, kPropertyRace, [&](const CQVItemProperty& p) {
        allowed = p.m_nSubType == race;
        return !allowed;
    });
    // A subrace match can stand in for a missing race match, except for robots, which must be
    // named by race.
    if (!allowed && race != kRaceRobot) {
        ForEachActiveProperty(item, kPropertySubrace, [&](const CQVItemProperty& p) {
            allowed = p.m_nSubType == m_pStats->m_nSubRaceIndex;
            return !allowed;
        });
    }
    return allowed;
}

int CQVSCreature::CheckItemFeatRestrictions(CQVSItem* item) {
    if (m_pStats->HasFeat(kFeatAllProficiencies)) {
        return 1;
    }
    // Here the walk starts from allowed and stops at the first failure, so every active feat
    // property must be met. That is the reverse of the alignment, class and race lists, where one
    // match suffices.
    int allowed = 1;
    ForEachActiveProperty(item, kPropertyFeat, [&](const CQVItemProperty& p) {
        // A feat whose remaining uses are 0 fails the test.
        allowed = m_pStats->GetFeatRemainingUses(p.m_nSubType) != 0;
        return allowed != 0;
    });
    return allowed;
}

int CQVSCreature::CheckItemGenderRestrictions(CQVSItem* item) {
    const uint8_t gender = m_pStats->m_nGender;
    int allowed = 1;
    ForEachActiveProperty(item, kPropertyGender, [&](const CQVItemProperty& p) {
        // Gender 2 also passes items limited to gender 0 or 1. Each gender property has to pass,
        // so an item carrying both 0 and 1 is refused to creatures of either of those genders but
        // accepted for gender 2.
        allowed = p.m_nSubType == gender || (gender == 2 && p.m_nSubType <= 1);
        return allowed != 0;
    });
    return allowed;
}

int CQVSCreature::CheckItemPCRestrictions(CQVSItem* item) {
    if (!HasActiveProperty(item, kPropertyCharacter)) {
        return 1;
    }
    // Without the table, subtypes other than 0 cannot match and the creature stays refused.
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pIPRPPCTable
                                                                         : nullptr;
    int allowed = 0;
    ForEachActiveProperty(item, kPropertyCharacter, [&](const CQVItemProperty& p) {
        CQelString tag;
        // Subtype 0 admits player-created characters. Other subtypes are table rows whose
        // ExpectedTag must equal the creature's tag; one match among the properties is enough.
        if (p.m_nSubType == 0) {
            allowed = m_bPlayerCreated != 0;
        } else if (table != nullptr && table->GetCQelStringEntry(p.m_nSubType, CQelString("ExpectedTag"), &tag)) {
            allowed = tag.CompareNoCase(m_sTag);
        }
        return !allowed;
    });
    return allowed;
}

int CQVSCreature::CheckItemAttributeRestrictions(CQVSItem* item) {
    C2DA* costs = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->GetIPRPCostTable(kAttributeCostTable)
                      : nullptr;
    const CQVSCreatureStats* s = m_pStats;
    // The base scores count; effects on the abilities do not.
    const uint8_t scores[6] = {s->m_nStrengthBase, s->m_nDexterityBase, s->m_nConstitutionBase,
                               s->m_nIntelligenceBase, s->m_nWisdomBase, s->m_nCharismaBase};
    int allowed = 1;
    // Each property names an ability by index into scores and a row of the cost table that holds
    // the minimum. If that row gives 15, a base score of 15 passes and 14 fails. Where the subtype
    // is 6 or more, or the row cannot be read, the property sets no limit.
    ForEachActiveProperty(item, kPropertyAttribute, [&](const CQVItemProperty& p) {
        int needed = 0;
        if (p.m_nSubType < 6 && costs != nullptr && costs->GetINTEntry(p.m_nCostValue, CQelString("Value"), &needed)) {
            allowed = scores[p.m_nSubType] >= needed;
        }
        return allowed != 0;
    });
    return allowed;
}

// Applies to the one companion whose tag matches; for other creatures the answer is 0. The item
// must not be null, which both callers check beforehand.
int CQVSCreature::RefusedToTavik(CQVSItem* item) {
    if (!TagIs(m_sTag, CreatureConstants::kCompanionRefusingWeapons)) {
        return 0;
    }
    for (int32_t base : kBaseItemsRefusedToTavik) {
        if (item->m_nBaseItem == base) {
            return 1;
        }
    }
    return 0;
}

// Returns 0 for refusal, 1 when the slot is free, 2 when the item in the slot must go first, and 3
// or 4 when both hands of the first or second set must be cleared. RunEquip acts on these codes.
// The slot may be rewritten for hand items, so callers must use the value left in it.
int CQVSCreature::CanEquipItem(CQVSItem* item, uint32_t* slot, int checkLevel, int ignoreLevel, int sendFeedback) {
    const CQVBaseItem* base = BaseOf(item);
    if (item == nullptr || slot == nullptr || base == nullptr) {
        return 0;
    }
    // With checkLevel 0, as in the searches for the best weapon and armour, refusals produce no
    // message and the level test is skipped.
    const bool feedback = checkLevel == 1 && sendFeedback == 1;
    auto refuse = [&](int id, bool send) {
        if (send) {
            SendFeedbackMessage(id, nullptr);
        }
        return 0;
    };
    if (checkLevel == 1 && m_pStats->m_bIsPC && !ignoreLevel && LevelRestrictionOn() &&
        m_pStats->GetLevel(0) < item->GetMinEquipLevel()) {
        return refuse(kFeedbackLevel, sendFeedback == 1);
    }
    // Refused without a message, unlike the restrictions that follow.
    if (item->GetFlag(CQVSItem::kFlagNonEquippable) || !CheckProficiencies(item)) {
        return 0;
    }
    if (!CheckItemAlignmentRestrictions(item)) {
        return refuse(kFeedbackAlignment, feedback);
    }
    if (!CheckItemClassRestrictions(item)) {
        return refuse(kFeedbackClass, feedback);
    }
    if (!CheckItemRaceRestrictions(item, 1)) {
        return refuse(kFeedbackRace, feedback);
    }
    if (!CheckItemFeatRestrictions(item)) {
        return refuse(kFeedbackFeat, feedback);
    }
    if (!CheckItemGenderRestrictions(item)) {
        return refuse(kFeedbackGender, feedback);
    }
    if (!CheckItemPCRestrictions(item)) {
        return refuse(kFeedbackCharacter, feedback);
    }
    if (!CheckItemAttributeRestrictions(item)) {
        return refuse(kFeedbackAttribute, feedback);
    }
    if (RefusedToTavik(item)) {
        return refuse(kFeedbackRefused, feedback);
    }
    int result;
    if (*slot == kSlotRight || *slot == kSlotLeft) {
        result = CanEquipWeapon(item, slot);
    } else if (*slot == kSlotRight2 || *slot == kSlotLeft2) {
        result = CanEquipWeapon2(item, slot);
    } else {
        result = CanEquipMiscellaneous(item, *slot, checkLevel, sendFeedback);
    }
    // The mask is tested after the hand functions because they may redirect the slot. An item that
    // fits just 0x10, offered for 0x20 while both hands are empty, is moved to 0x10 and so passes.
    uint32_t mask = static_cast<uint32_t>(base->m_nEquipableSlots);
    // Hand bits of the first set are extended to the second. A mask of 0x30 becomes 0xC0030, so
    // the item also fits 0x40000 and 0x80000.
    if (*slot == kSlotRight2 || *slot == kSlotLeft2) {
        mask |= (mask & kSlotRight) ? kSlotRight2 : 0;
        mask |= (mask & kSlotLeft) ? kSlotLeft2 : 0;
    }
    return (mask & *slot) != 0 ? result : 0;
}

// Decides for one pair of hands whether the item fits and what must be cleared. The right hand is
// filled first: with both hands empty an item offered for the left is redirected to the right.
// bothResult is the code returned when the whole pair has to be emptied, and it tells RunEquip
// which set is meant.
int CQVSCreature::CanEquipHands(CQVSItem* item, uint32_t* slot, uint32_t right, uint32_t left, int bothResult) {
    CQVSItem* inRight = GetItemInSlot(right);
    CQVSItem* inLeft = GetItemInSlot(left);
    // Ranged and melee items are not held together, so a new item of the other kind cannot simply
    // join or replace one hand of a pair.
    auto sameKind = [&](CQVSItem* other) {
        return CreatureEquipIsRanged(other) == CreatureEquipIsRanged(item);
    };
    if (inRight == nullptr && inLeft == nullptr) {
        *slot = right;
        return 1;
    }
    // The right hand is empty but the left is not: nothing can be equipped into this pair in that
    // state.
    if (inRight == nullptr) {
        return 0;
    }
    // With both hands full, a weapon that is not two-handed and of the same kind replaces just the
    // one in the requested hand. Anything else goes to the right hand and clears both.
    if (inLeft != nullptr) {
        if (!IsTwoHanded(item) && sameKind(inRight)) {
            return 2;
        }
        *slot = right;
        return bothResult;
    }
    // A two-handed item uses bothResult even though the left hand is empty; RunEquip skips the
    // empty hand when clearing.
    if (IsTwoHanded(item)) {
        *slot = right;
        return bothResult;
    }
    // The held item is one-handed and of the same kind, so the left hand is free to take a second
    // one (1), while a request for the right hand is a swap (2). Otherwise the new item replaces
    // the one on the right, whichever hand was asked for.
    if (sameKind(inRight) && IsOneHanded(inRight)) {
        return *slot == left ? 1 : 2;
    }
    *slot = right;
    return 2;
}

int CQVSCreature::CanEquipWeapon(CQVSItem* item, uint32_t* slot) {
    return CanEquipHands(item, slot, kSlotRight, kSlotLeft, 3);
}

int CQVSCreature::CanEquipWeapon2(CQVSItem* item, uint32_t* slot) {
    return CanEquipHands(item, slot, kSlotRight2, kSlotLeft2, 4);
}

// Handles slots outside the two pairs of hands, where no slot is redirected and no second item is
// affected.
int CQVSCreature::CanEquipMiscellaneous(CQVSItem* item, uint32_t slot, int checkLevel, int sendFeedback) {
    const bool feedback = checkLevel == 1 && sendFeedback == 1;
    if (!CheckProficiencies(item)) {
        if (feedback) {
            SendFeedbackMessage(kFeedbackProficiency, nullptr);
        }
        return 0;
    }
    if (GetItemInSlot(slot) == nullptr) {
        return 1;
    }
    // The message does not mean refusal: the result 2 lets RunEquip put the current item away and
    // go on.
    if (feedback) {
        SendFeedbackMessage(kFeedbackSlotOccupied, nullptr);
    }
    return 2;
}

// A broader test than CanEquipItem: it also covers items that are used without being worn, looks
// at no slot and sends no messages.
int CQVSCreature::CanUseItem(CQVSItem* item, int checkKind, int) {
    const CQVBaseItem* base = BaseOf(item);
    if (item == nullptr || base == nullptr || !CheckItemAlignmentRestrictions(item) ||
        !CheckItemClassRestrictions(item) || !CheckItemRaceRestrictions(item, checkKind)) {
        return 0;
    }
    // Item types 26 and 45 are refused at full hit points, when checkKind is 1.
    if (checkKind == 1 && (base->m_nItemType == 26 || base->m_nItemType == 45) &&
        static_cast<int16_t>(m_nCurrentHitPoints) >= GetMaxHitPoints(1)) {
        return 0;
    }
    if (!CheckItemFeatRestrictions(item) || !CheckItemGenderRestrictions(item) || !CheckItemPCRestrictions(item) ||
        !CheckItemAttributeRestrictions(item) || RefusedToTavik(item)) {
        return 0;
    }
    if (m_pStats->m_bIsPC && LevelRestrictionOn() && m_pStats->GetLevel(0) < item->GetMinEquipLevel()) {
        return 0;
    }
    // A weapon two or more sizes above the creature is refused: at creature size 3, weapon size 5
    // fails and 4 passes. Wield type 8 is exempt from the limit.
    if (base->m_nWeaponType != 0 && base->m_nWeaponWield != 8 && base->m_nWeaponSize >= m_nCreatureSize + 2) {
        return 0;
    }
    // CheckProficiencies fails for items without equipable slots, so they must be let through
    // before it is asked.
    return base->m_nEquipableSlots == 0 || CheckProficiencies(item);
}

int CQVSCreature::CanUnEquipWeapon(CQVSItem* item) {
    return CanUnEquipHand(item, kSlotRight, kSlotLeft, 2);
}

int CQVSCreature::CanUnEquipWeapon2(CQVSItem* item) {
    return CanUnEquipHand(item, kSlotRight2, kSlotLeft2, 3);
}

// Returns moveResult when the item is in the right hand and the left holds a weapon. RunUnequip
// then moves that weapon over, which avoids the left-only state CanEquipHands refuses. In other
// cases, including items worn elsewhere than the hands, the result is 1 and nothing needs to move.
int CQVSCreature::CanUnEquipHand(CQVSItem* item, uint32_t right, uint32_t left, int moveResult) {
    if (item == nullptr || GetItemInSlot(right) != item || !IsWeapon(GetItemInSlot(left))) {
        return 1;
    }
    return moveResult;
}

// ---- Putting items on and taking them off ----

void CQVSCreature::ComputeArmourClass() {
    // Derived from whatever the body slot holds at this moment, so it has to run after the slot is
    // written. An empty slot gives 0.
    CQVSItem* armour = GetItemInSlot(kSlotBody);
    const CQVBaseItem* base = BaseOf(armour);
    m_pStats->m_nArmourBaseAC = base != nullptr ? static_cast<int8_t>(base->m_nBaseAC) : 0;
}

// The event is allocated here and handed to PostAIEvent, and is not deleted here. An invalid
// object0 leaves object parameter 0 unset.
void CQVSCreature::PostScriptEventTo(uint64_t target, int type, int32_t integer0, uint64_t object0) {
    auto* event = new CScriptEvent();
    event->m_nType = static_cast<uint16_t>(type);
    event->SetInteger(0, integer0);
    if (object0 != INVALID_OBJECT_ID) {
        event->SetObjectID(0, object0);
    }
    PostAIEvent(0, m_idSelf, target, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
}

void CQVSCreature::RecordForfeit(int32_t violation) {
    CQVPartyTable* party = PartyTable();
    // Violation 0 means no rule was broken. Returning here keeps an earlier recorded violation
    // from being overwritten with 0.
    if (party == nullptr || violation == 0) {
        return;
    }
    party->m_nForfeitViolation = violation;
    // The event is sent by the area to itself. A creature outside any area still has its violation
    // recorded in the party table.
    if (CQVSArea* area = GetArea()) {
        auto* event = new CScriptEvent();
        event->m_nType = kScriptEventForfeit;
        event->SetInteger(0, kForfeitEventValue);
        PostAIEvent(0, area->m_idSelf, area->m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
    }
}

// Checks a newly equipped item against the conditions set on the party. Creatures outside the
// party are ignored, and the second weapon set is not tested.
void CQVSCreature::ApplyForfeitRules(uint32_t slot, CQVSItem* item) {
    CQVPartyTable* party = PartyTable();
    if (!m_bPartyMember || party == nullptr) {
        return;
    }
    const int32_t rules = party->m_nForfeitConditions;
    int32_t violation = 0;
    if (slot == kSlotBody && (rules & kForfeitArmour)) {
        violation = kForfeitArmour;
    } else if (slot == kSlotRight || slot == kSlotLeft) {
        // The order decides which violation is reported. With rules 8 and 32 both set (40), a
        // ranged weapon without the sword tag is recorded as 8, and the ranged rule is not
        // reached.
        if (rules & kForfeitWeapon) {
            violation = kForfeitWeapon;
        } else if ((rules & kForfeitNotSword) && !TagIs(item->m_sTag, CreatureConstants::kTagForfeitSword)) {
            violation = kForfeitNotSword;
        } else if ((rules & kForfeitRanged) && CreatureEquipIsRanged(item)) {
            violation = kForfeitRanged;
        } else if ((rules & kForfeitGlowblade) && item->IsGlowblade()) {
            violation = kForfeitGlowblade;
        }
    }
    RecordForfeit(violation);
}

// The appearance a "Model" cell of the appearance table switches to: the
// number after "&"; 0 for a cell of another form.
int CQVSCreature::ArmourAppearanceSwitch(uint8_t variation) {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAppearanceTable
                                                                         : nullptr;
    // Variations 0 and 1 both read ModelA, 2 reads ModelB, and 12 or more read ModelL.
    const char letter = variation == 0 ? 'A' : variation <= 12 ? static_cast<char>('A' + variation - 1) : 'L';
    const char column[7] = {'M', 'o', 'd', 'e', 'l', letter, '\0'};
    CQelString cell;
    if (table == nullptr || !table->GetCQelStringEntry(m_nAppearance, CQelString(column), &cell) ||
        cell.CStr()[0] != '&') {
        return 0;
    }
    // A cell "&454" gives 454. Text without a leading number gives 0, which the caller takes as no
    // switch.
    return std::atoi(cell.CStr() + 1);
}

void CQVSCreature::SwitchAppearanceForArmour(uint8_t variation) {
    const int appearance = ArmourAppearanceSwitch(variation);
    // Skips the disguise when the table names no other appearance or the creature already has it.
    if (appearance != 0 && appearance != m_nAppearance) {
        Disguise(appearance, nullptr, 0, 1);
    }
}

void CQVSCreature::ApplyArmourAppearance(CQVSItem* armour) {
    const uint8_t v = armour->m_nBodyVariation;
    if (TagIs(m_sTag, CreatureConstants::kCompanionArmourAppearance)) {
        // For this companion, variation 2 bypasses the table: m_nGoodEvil 41 or more selects 454,
        // and 40 or less selects 669.
        if (v == 2) {
            const int appearance = m_pStats->m_nGoodEvil > 40 ? 454 : 669;
            if (m_nAppearance != appearance) {
                Disguise(appearance, nullptr, 0, 1);
            }
            return;
        }
        // For the companion's other variations 638 comes first, because the table lookup that
        // follows starts from the row of m_nAppearance.
        if (m_nAppearance != 638) {
            Disguise(638, nullptr, 0, 1);
        }
    }
    SwitchAppearanceForArmour(v);
}

int CQVSCreature::EquipItem(uint32_t slot, CQVSItem* item, int applyProperties, int loading, int instant) {
    return PutOnItem(slot, item, applyProperties, loading, instant, 0);
}

// Shared by real equipping and by the trials of the weapon searches. A trial changes the slot, the
// item's properties and the armour class, then stops. It must be undone with a trial TakeOffItem
// so that the weight stays balanced. The slot should be empty beforehand, since an item in it
// would be overwritten without its properties being removed.
int CQVSCreature::PutOnItem(uint32_t slot, CQVSItem* item, int applyProperties, int loading, int instant,
                            int trial) {
    if (item == nullptr || m_pInventory == nullptr || CQVInventory::SlotIndex(slot) < 0) {
        return 0;
    }
    // An item already worn is taken off first, so that it does not occupy two slots or have its
    // properties applied twice.
    if (GetSlotFromItem(item) != 0) {
        TakeOffItem(item, trial);
    }
    const bool secondSet = slot == kSlotRight2 || slot == kSlotLeft2;
    if (applyProperties && !secondSet) {
        item->ApplyItemProperties(this, slot, loading);
    }
    m_pInventory->PutItemInSlot(slot, item->m_idSelf);
    ComputeArmourClass();
    m_bUpdateCombatInformation = 1;
    // Everything below affects combat state, weight, scripts, the forfeit rules or the look of the
    // creature, which a trial must leave alone.
    if (trial) {
        return 1;
    }
    const CQVSObject::ServerCalls calls = GetServerCalls();
    // A missing callback counts as no conversation.
    const int conversation = calls.GetGlobalDialogState != nullptr && calls.GetGlobalDialogState() != 0;
    // Changing a weapon in the first set enters the combat state, unless it is instant, part of
    // loading, or done during a conversation.
    if (!instant && !loading && !conversation && (slot == kSlotRight || slot == kSlotLeft)) {
        SetCombatState(1, 2, 0);
    }
    // Weight is counted for the same slots for which TakeOffItem subtracts it; change both
    // together.
    if (!secondSet) {
        m_nEquippedWeight += item->GetWeight();
        CServerQelAppInternal* server = Server();
        if (CQVSModule* module = server != nullptr ? server->GetModule() : nullptr) {
            PostScriptEventTo(module->m_idSelf, kScriptEventItemEquipped, 0, item->m_idSelf);
        }
    }
    ApplyForfeitRules(slot, item);
    if (slot == kSlotBody) {
        ApplyArmourAppearance(item);
    }
    return 1;
}

// Subtracts the base weight of one unit, not the weight of the whole item. Unworn items and the
// second weapon set are ignored, as their weight was not counted.
void CQVSCreature::DropEquippedUnitWeight(CQVSItem* item) {
    const uint32_t slot = GetSlotFromItem(item);
    CQVBaseItem* base = item != nullptr ? item->GetBaseItem() : nullptr;
    if (slot != 0 && slot != kSlotRight2 && slot != kSlotLeft2 && base != nullptr) {
        m_nEquippedWeight -= base->m_nWeight;
    }
}

int CQVSCreature::UnequipItem(CQVSItem* item) {
    return TakeOffItem(item, 0);
}

// The counterpart of PutOnItem: it empties the slot but leaves the item without a place, so the
// caller must store, drop or equip it again. Returns 0 when the item is not worn.
int CQVSCreature::TakeOffItem(CQVSItem* item, int trial) {
    const uint32_t slot = GetSlotFromItem(item);
    if (slot == 0) {
        return 0;
    }
    if (slot != kSlotRight2 && slot != kSlotLeft2) {
        // Properties are removed while the slot is still known and filled. Second-set items had
        // none applied, so they are left out.
        item->RemoveItemProperties(this, slot);
        // A trial subtracts nothing because the matching trial PutOnItem adds nothing.
        m_nEquippedWeight -= trial ? 0 : item->GetWeight();
    }
    m_pInventory->PutItemInSlot(slot, CQVInventory::kNoObject);
    ComputeArmourClass();
    m_bUpdateCombatInformation = 1;
    if (trial) {
        return 1;
    }
    const CQVBaseItem* base = BaseOf(item);
    // Taking off an item of type 44 also switches off an active stealth mode.
    if (base != nullptr && base->m_nItemType == 44 && m_nStealthMode == 1) {
        ToggleMode(1);
    }
    // Judged by the base item's first fitting slot. Variation 0 looks up the ModelA cell, undoing
    // the look the armour had given.
    if (base != nullptr && FindSlot(base) == kSlotBody) {
        SwitchAppearanceForArmour(0);
    }
    return 1;
}

// Returns the lowest slot bit the base item fits, so a mask of 0x30 gives 0x10. Bits 0x800 to
// 0x2000 are skipped because they are no slots.
uint32_t CQVSCreature::FindSlot(const CQVBaseItem* base) {
    const uint32_t mask = base != nullptr ? static_cast<uint32_t>(base->m_nEquipableSlots) : 0;
    for (uint32_t bit = 1; bit <= 0x80000; bit <<= 1) {
        if ((bit <= 0x400 || bit >= 0x4000) && (mask & bit)) {
            return bit;
        }
    }
    return 0;
}

void CQVSCreature::UpdateAppearanceForEquippedItems() {
    // The position in this array is the position in m_oidAppearanceItems: left hand, right hand,
    // body, head. Reordering it would change which entry stands for which slot.
    const uint32_t slots[4] = {kSlotLeft, kSlotRight, kSlotBody, kSlotHead};
    for (int i = 0; i < 4; ++i) {
        CQVSItem* item = GetItemInSlot(slots[i]);
        m_oidAppearanceItems[i] = item != nullptr ? item->m_idSelf : INVALID_OBJECT_ID;
    }
}

int CQVSCreature::RangeWeaponEquipped() {
    return CreatureEquipIsRanged(GetItemInSlot(kSlotRight));
}

int CQVSCreature::GetPsiItemMask() {
    int mask = 0;
    for (int i = 0; m_pInventory != nullptr && i < CQVInventory::kNumSlots; ++i) {
        const CQVBaseItem* base = BaseOf(ItemOf(m_pInventory->m_oidItems[i]));
        const int type = base != nullptr ? base->m_nItemType : 0;
        // Types 31 to 36 set bits 0 to 5 and types 39 to 41 share bit 6, while 37 and 38 set none.
        // Wearing types 33 and 40 gives 4 | 64 = 68.
        if (type >= 31 && type <= 36) {
            mask |= 1 << (type - 31);
        } else if (type >= 39 && type <= 41) {
            mask |= 64;
        }
    }
    return mask;
}

void CQVSCreature::SetLastInstantEquip(uint32_t slot, int flag) {
    if (slot == kSlotRight || slot == kSlotLeft) {
        // Index 0 is the right hand and index 1 the left. Other slots are ignored here and read
        // back as 0.
        m_bLastInstantEquip[slot == kSlotLeft ? 1 : 0] = flag;
    }
}

int CQVSCreature::GetLastInstantEquip(uint32_t slot) {
    return slot == kSlotRight || slot == kSlotLeft ? m_bLastInstantEquip[slot == kSlotLeft ? 1 : 0] : 0;
}

// Runs when m_bArmourNotWorn is set and clears it on every path, so the clothing is put on once
// per request. Clothes already carried are preferred to creating new ones.
void CQVSCreature::ForceEquipClothing() {
    const char* const kClothes = CreatureConstants::kTemplateClothes;
    if (!m_bArmourNotWorn) {
        return;
    }
    CItemRepository* own = GetItemRepository(1);
    CQVSItem* clothes = own != nullptr ? ItemOf(own->FindItemWithTag(CQelString(kClothes))) : nullptr;
    if (clothes == nullptr) {
        clothes = new CQVSItem();
        // On failure the new item is not attached to anything, so it is deleted here. Clearing the
        // flag keeps the load from being attempted again until the flag is set anew.
        if (!clothes->LoadFromTemplate(CResRef(kClothes))) {
            delete clothes;
            m_bArmourNotWorn = 0;
            return;
        }
        clothes->SetFlag(CQVSItem::kFlagDropable, 1);
        clothes->SetPossessor(m_idSelf, 0, 0, INVALID_OBJECT_ID);
    } else {
        // Worn items are not kept in the carried list, so the clothes leave it before being
        // equipped.
        own->RemoveItem(clothes);
    }
    EquipItem(kSlotBody, clothes, 1, 0, 0);
    m_bArmourNotWorn = 0;
}

// ---- Equip and unequip actions ----

void CQVSCreature::SendEquipCancel(uint64_t itemId, uint32_t slot) {
    CServerQelAppInternal* server = Server();
    CQVSPlayer* player = GetControllingPlayer();
    // A creature without a controlling player has nobody to notify, and the call does nothing.
    if (server != nullptr && server->m_pQVSMessage != nullptr && player != nullptr) {
        server->m_pQVSMessage->SendServerToPlayerInventory_EquipCancel(player->m_nPlayerID, itemId, slot);
    }
}

void CQVSCreature::SendUnequipCancel(uint64_t itemId) {
    CServerQelAppInternal* server = Server();
    CQVSPlayer* player = GetControllingPlayer();
    if (server != nullptr && server->m_pQVSMessage != nullptr && player != nullptr) {
        server->m_pQVSMessage->SendServerToPlayerInventory_UnequipCancel(player->m_nPlayerID, itemId);
    }
}

int CQVSCreature::InCombatOfKind1() {
    return m_bCombatState && m_nCombatKind == 1;
}

// Schedules an equip instead of performing it. A pending equip is altered if one matches;
// otherwise the request goes to the combat round or to the action queue. Returns 1 when something
// was scheduled or altered. The item's restrictions are tested later, in RunEquip.
int CQVSCreature::AddEquipItemActions(uint64_t itemId, uint32_t slot, int toFront, int noCombatRound,
                                      uint16_t roundFlag, int instant, int noReplace, int skipEquippedTest) {
    CQVSItem* item = ItemOf(itemId);
    if (item == nullptr) {
        return 0;
    }
    // An item already worn is turned down for the head, body and first-set hands without a cancel
    // message. Requests for other slots go on.
    if (!skipEquippedTest && GetSlotFromItem(item) != 0 &&
        (slot == kSlotHead || slot == kSlotBody || slot == kSlotRight || slot == kSlotLeft)) {
        return 0;
    }
    if (!m_bCommandable) {
        SendEquipCancel(itemId, slot);
        return 0;
    }
    // Body armour cannot be put on during this kind of combat. The cancel message goes out with
    // the feedback so that the player's inventory is told of the refusal.
    if (InCombatOfKind1() && slot == kSlotBody) {
        SendEquipCancel(itemId, kSlotBody);
        SendFeedbackMessage(kFeedbackArmourOn, nullptr);
        return 0;
    }
    // Tried before adding anything, so that repeated requests for one slot do not pile up.
    if (!noReplace && ReplaceEquipItemActions(itemId, slot, noCombatRound, instant)) {
        return 1;
    }
    if (InCombatOfKind1() && !noCombatRound && m_pcCombatRound != nullptr) {
        m_pcCombatRound->AddEquipAction(itemId, static_cast<int32_t>(slot), instant, roundFlag);
        return 1;
    }
    // AIActionEquipItem reads these by position: item id, slot, instant flag. The ids are stored
    // as 32-bit integers.
    QueueItemAction(kActionEquip, toFront, {static_cast<int32_t>(itemId), static_cast<int32_t>(slot), instant});
    return 1;
}

void CQVSCreature::QueueItemAction(uint32_t type, int toFront, std::initializer_list<int32_t> values) {
    objactions::Params p;
    // The order of the list becomes the parameter index, which the action handlers and the Replace
    // functions rely on.
    for (int32_t value : values) {
        p.Int(value);
    }
    if (toFront) {
        objactions::Front(this, type, objactions::kNewGroup, p);
    } else {
        objactions::Back(this, type, objactions::kNewGroup, p);
    }
}

// Looks for a pending equip of the same slot or the same item, first in the combat round and then
// in the queue, and redirects the first match. Returns 0 when none was found.
int CQVSCreature::ReplaceEquipItemActions(uint64_t itemId, uint32_t slot, int noCombatRound, int instant) {
    if (!noCombatRound && m_pcCombatRound != nullptr) {
        for (CQVSCombatRoundAction* action : m_pcCombatRound->m_lstScheduledActions) {
            if (action->m_nActionType == CQVSCombatRound::kActionEquip &&
                (action->m_nInventorySlot == static_cast<int32_t>(slot) || action->m_oidItem == itemId)) {
                action->m_oidItem = itemId;
                action->m_nInventorySlot = static_cast<int32_t>(slot);
                return 1;
            }
        }
    }
    for (CQelLinkedListNode* pos = m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSObjectActionNode* node = m_lQueuedActions.GetAtPos(pos);
        if (node == nullptr || node->m_nActionId != kActionEquip) {
            continue;
        }
        // Parameters hold 32 bits, so the item id is narrowed before comparing.
        if (static_cast<uint32_t>(node->GetInteger(1)) == slot ||
            static_cast<uint32_t>(node->GetInteger(0)) == static_cast<uint32_t>(itemId)) {
            objactions::SetInt(node, 0, static_cast<int32_t>(itemId));
            objactions::SetInt(node, 1, static_cast<int32_t>(slot));
            objactions::SetInt(node, 2, instant);
            return 1;
        }
    }
    return 0;
}

int CQVSCreature::AddUnequipActions(uint64_t itemId, uint64_t containerId, int toFront, int noCombatRound,
                                    uint16_t, int instant, int messageFlag) {
    if (!m_bCommandable) {
        return 0;
    }
    CQVSItem* item = ItemOf(itemId);
    if (InCombatOfKind1() && item != nullptr && GetSlotFromItem(item) == kSlotBody) {
        SendUnequipCancel(itemId);
        SendFeedbackMessage(kFeedbackArmourOff, nullptr);
        return 0;
    }
    if (ReplaceUnequipItemActions(itemId, containerId, noCombatRound, instant)) {
        return 1;
    }
    if (InCombatOfKind1() && !noCombatRound && m_pcCombatRound != nullptr) {
        m_pcCombatRound->AddUnequipAction(itemId, containerId, instant);
        return 1;
    }
    // The last value is the merge flag RunUnequip passes to AddItem. AIActionUnequipItem needs all
    // five in this order.
    QueueItemAction(kActionUnequip, toFront,
                    {static_cast<int32_t>(itemId), static_cast<int32_t>(containerId), instant, messageFlag, 1});
    return 1;
}

int CQVSCreature::ReplaceUnequipItemActions(uint64_t itemId, uint64_t, int noCombatRound, int instant) {
    if (!noCombatRound && m_pcCombatRound != nullptr) {
        for (CQVSCombatRoundAction* action : m_pcCombatRound->m_lstScheduledActions) {
            // The item is already due to come off in this round, so the scheduled entry stands as
            // it is.
            if (action->m_nActionType == CQVSCombatRound::kActionUnequip && action->m_oidItem == itemId) {
                return 1;
            }
        }
    }
    for (CQelLinkedListNode* pos = m_lQueuedActions.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSObjectActionNode* node = m_lQueuedActions.GetAtPos(pos);
        if (node != nullptr && node->m_nActionId == kActionUnequip &&
            static_cast<uint32_t>(node->GetInteger(0)) == static_cast<uint32_t>(itemId)) {
            // Only the instant flag of the queued action changes; its container parameter keeps
            // the earlier value.
            objactions::SetInt(node, 2, instant);
            return 1;
        }
    }
    return 0;
}

int CQVSCreature::AIActionEquipItem(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = object != nullptr ? object->AsQVSCreature() : nullptr;
    if (c == nullptr) {
        return ACTION_FAILED;
    }
    c->ActivityManager(2);
    // Going through uint32_t prevents sign extension: a stored id of 0x80000005 stays that value
    // instead of becoming 0xFFFFFFFF80000005.
    const uint64_t itemId = node->m_nNumParams >= 1 ? static_cast<uint32_t>(node->GetInteger(0)) : INVALID_OBJECT_ID;
    const uint32_t slot = node->m_nNumParams >= 2 ? static_cast<uint32_t>(node->GetInteger(1)) : 0;
    // The count is tested first, so parameter 2 is read only when it exists. The fallback item and
    // slot values above then serve just for the cancel message.
    if (node->m_nNumParams < 3 || c->GetDead() || c->IsDyingPartyMember() ||
        !c->RunEquip(itemId, slot, node->GetInteger(2))) {
        c->SendEquipCancel(itemId, slot);
        return ACTION_FAILED;
    }
    return ACTION_COMPLETE;
}

int CQVSCreature::AIActionUnequipItem(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSCreature* c = object != nullptr ? object->AsQVSCreature() : nullptr;
    if (c == nullptr) {
        return ACTION_FAILED;
    }
    c->ActivityManager(2);
    const uint64_t itemId = node->m_nNumParams >= 1 ? static_cast<uint32_t>(node->GetInteger(0)) : INVALID_OBJECT_ID;
    // The parameter count guards the reads of indexes 1 to 4, which happen only if the earlier
    // conditions let RunUnequip be called.
    if (node->m_nNumParams < 5 || c->GetDead() || c->IsDyingPartyMember() ||
        !c->RunUnequip(itemId, static_cast<uint32_t>(node->GetInteger(1)), node->GetInteger(4), nullptr,
                       node->GetInteger(2), node->GetInteger(3))) {
        c->SendUnequipCancel(itemId);
        return ACTION_FAILED;
    }
    return ACTION_COMPLETE;
}

// Finds the list the item is to be taken from, or null if this creature has no access to it. It
// looks at the item's possessor, then at a container held by the creature, and for party members
// at what other members hold, directly or in a container.
CItemRepository* CQVSCreature::EquipSource(CQVSItem* item) {
    const uint64_t possessor = item->GetPossessor();
    if (possessor == m_idSelf) {
        return GetItemRepository(1);
    }
    CQVSItem* container = ItemOf(possessor);
    if (container != nullptr && container->GetPossessor() == m_idSelf) {
        return container->GetItemRepository();
    }
    CQVPartyTable* party = PartyTable();
    if (!m_bPartyMember || party == nullptr) {
        return nullptr;
    }
    // A party member takes from the shared list what another member holds.
    auto isMember = [party](uint64_t id) { return party->GetIsMember(id) || party->GetNPCID(id) >= 0; };
    if (isMember(possessor)) {
        return GetItemRepository(1);
    }
    if (container != nullptr && isMember(container->GetPossessor())) {
        return container->GetItemRepository();
    }
    return nullptr;
}

void CQVSCreature::PutAway(CQVSItem* item) {
    UnequipItem(item);
    CItemRepository* own = GetItemRepository(1);
    CQVSItem* added = item;
    // AddItem may change the pointer, for instance when the item joins another stack. The
    // possessor is set only if the item itself was placed; otherwise it is not touched again.
    if (own != nullptr && own->AddItem(&added, 1, 1, 1)) {
        if (added != nullptr && added == item) {
            added->SetPossessor(m_idSelf, 1, 1, INVALID_OBJECT_ID);
        }
        return;
    }
    // The list did not take the item, so it goes to the ground.
    DropAtFeet(item);
}

void CQVSCreature::DropAtFeet(CQVSItem* item) {
    // The possessor is cleared before the item enters the area, so that it no longer counts as
    // held by the creature.
    item->SetPossessor(INVALID_OBJECT_ID, 1, 1, INVALID_OBJECT_ID);
    if (CQVSArea* area = GetArea()) {
        item->AddToArea(area, m_vPosition.x, m_vPosition.y, m_vPosition.z + 0.2f, 1);
    }
}

// Performs the equip: access, restrictions, clearing the hands or slot, taking one unit, putting
// it on. Refusals come before the first change, so a refused request leaves the inventory as it
// was.
int CQVSCreature::RunEquip(uint64_t itemId, uint32_t slot, int instant) {
    CQVSItem* item = ItemOf(itemId);
    // Taking from a list this creature may reach is the access check.
    CItemRepository* source = item != nullptr ? EquipSource(item) : nullptr;
    if (source == nullptr) {
        SendEquipCancel(itemId, slot);
        return 0;
    }
    // May redirect slot, and all later steps use the new value.
    const int result = CanEquipItem(item, &slot, 1, 0, 1);
    if (result < 1 || result > 4) {
        SendEquipCancel(itemId, slot);
        return 0;
    }
    if (result == 2) {
        CQVSItem* current = GetItemInSlot(slot);
        const CQVBaseItem* base = BaseOf(item);
        // A stackable item that compares equal to the one worn is not swapped, as the exchange
        // would gain nothing.
        if (current == nullptr || (base != nullptr && base->m_nStackSize > 1 && item->CompareItem(current))) {
            SendEquipCancel(itemId, slot);
            return 0;
        }
        PutAway(current);
    } else if (result >= 3) {
        // Result 3 stands for the first pair of hands and 4 for the second. One of the two may be
        // empty, for example when a two-handed weapon replaces a single one.
        CQVSItem* right = GetItemInSlot(result == 3 ? kSlotRight : kSlotRight2);
        CQVSItem* left = GetItemInSlot(result == 3 ? kSlotLeft : kSlotLeft2);
        if (right == nullptr && left == nullptr) {
            SendEquipCancel(itemId, slot);
            return 0;
        }
        if (right != nullptr) {
            PutAway(right);
        }
        if (left != nullptr) {
            PutAway(left);
        }
    }
    // From a stack one unit is split off and the rest stays in the source list. When there is
    // nothing to split, or the split yields null, the whole item is removed from the list.
    CQVSItem* single = item->m_nStackSize > 1 ? item->SplitItem(1) : nullptr;
    if (single == nullptr) {
        single = item;
        source->RemoveItem(item);
    }
    single->SetPossessor(m_idSelf, 1, 1, INVALID_OBJECT_ID);
    // The instant flag holds just for a free slot (result 1). A swap passes 0, so PutOnItem may
    // enter the combat state.
    EquipItem(slot, single, 1, 0, result == 1 ? instant : 0);
    if (slot == kSlotRight || slot == kSlotLeft) {
        SetLastInstantEquip(slot, instant);
    }
    CQVSItem* right = GetItemInSlot(kSlotRight);
    // A combat mode that no longer suits the hands is ended: modes 1 to 3 with a ranged weapon,
    // mode 5 with anything held, mode 6 without a ranged weapon, which includes an empty right
    // hand.
    if ((m_nCombatMode >= 1 && m_nCombatMode <= 3 && CreatureEquipIsRanged(right)) ||
        (m_nCombatMode == 5 && (right != nullptr || GetItemInSlot(kSlotLeft) != nullptr)) ||
        (m_nCombatMode == 6 && !CreatureEquipIsRanged(right))) {
        SetCombatMode(0, 0);
    }
    return 1;
}

// Takes a worn item off into the creature's list or a container it holds. All conditions are
// tested before the item is touched, so a return of 0 means nothing has changed.
int CQVSCreature::RunUnequip(uint64_t itemId, uint64_t containerId, int mergeFlag, CQVSItem** itemOut, int instant,
                             int messageFlag) {
    CQVSPlayer* player = GetControllingPlayer();
    CQVSItem* item = ItemOf(itemId);
    const uint32_t slot = item != nullptr ? GetSlotFromItem(item) : 0;
    if (item == nullptr || item->GetPossessor() != m_idSelf || slot == 0) {
        return 0;
    }
    CItemRepository* destination = GetItemRepository(1);
    CQVSItem* container = nullptr;
    if (containerId != INVALID_OBJECT_ID) {
        container = ItemOf(containerId);
        // The container must be held by this creature itself and have a list of its own.
        if (container == nullptr || container->GetPossessor() != m_idSelf || container->GetItemRepository() == nullptr) {
            return 0;
        }
        destination = container->GetItemRepository();
    }
    const int result =
        (slot == kSlotRight2 || slot == kSlotLeft2) ? CanUnEquipWeapon2(item) : CanUnEquipWeapon(item);
    if (result < 1 || result > 3) {
        return 0;
    }
    if (slot == kSlotRight || slot == kSlotLeft) {
        SetLastInstantEquip(slot, instant);
    }
    CServerQelAppInternal* server = Server();
    CQVSMessage* message = server != nullptr ? server->m_pQVSMessage : nullptr;
    UnequipItem(item);
    CQVSItem* placed = item;
    if (destination != nullptr && destination->AddItem(&placed, mergeFlag, 1, 1)) {
        // If merging placed the item elsewhere, the pointer differs and the possessor is not set
        // on the old item.
        if (placed == item) {
            item->SetPossessor(container != nullptr ? container->m_idSelf : m_idSelf, 1, 1, INVALID_OBJECT_ID);
        }
    } else {
        DropAtFeet(item);
    }
    if (itemOut != nullptr) {
        *itemOut = placed;
    }
    // The right hand was emptied while the left held a weapon, so that weapon moves over. Result 2
    // means the first set and 3 the second. The player is told about the moved item as well as the
    // requested one.
    if (result >= 2) {
        const uint32_t right = result == 2 ? kSlotRight : kSlotRight2;
        if (CQVSItem* moved = GetItemInSlot(PairedHand(right))) {
            UnequipItem(moved);
            EquipItem(right, moved, 1, 0, 0);
            if (message != nullptr && player != nullptr) {
                message->SendServerToPlayerInventory_Unequip(player->m_nPlayerID, moved->m_idSelf, instant,
                                                             messageFlag);
            }
        }
    }
    if (message != nullptr && player != nullptr) {
        message->SendServerToPlayerInventory_Unequip(player->m_nPlayerID, itemId, instant, messageFlag);
    }
    return 1;
}

// ---- Choosing the best weapon and armour ----

void CQVSCreature::StowItem(CQVSItem* item) {
    TakeOffItem(item, 0);
    CItemRepository* own = GetItemRepository(1);
    CQVSItem* added = item;
    if (own == nullptr || !own->AddItem(&added, 0, 1, 1)) {
        DropAtFeet(item);
    }
}

// The values 0x4000, 0x8000 and 0x10000 are the slots at inventory indexes 11 to 13. An unlisted
// attack type gives 0, which is no slot.
uint32_t CQVSCreature::WeaponSlotOf(uint8_t weaponAttackType) {
    switch (weaponAttackType) {
        case 1:
        case 6:
            return kSlotRight;
        case 2:
            return kSlotLeft;
        case 3:
            return 0x4000;
        case 4:
            return 0x8000;
        case 5:
            return 0x10000;
        case 7:
        case 8:
            return 0x8;
        default:
            return 0;
    }
}

// The slot a main-hand melee weapon is sought for: a creature that fights
// with creature weapons (attack types 3 to 5) looks for the one its attacks
// use.
uint32_t CQVSCreature::MeleeWeaponSlot() {
    const uint8_t type = m_pcCombatRound != nullptr ? m_pcCombatRound->GetWeaponAttackType() : 0;
    return type >= 3 && type <= 5 ? WeaponSlotOf(type) : kSlotRight;
}

// Tries each suitable carried weapon in the slot, scores it by damage against the target, restores
// the former state and then schedules the best one. Returns 0 only without an item list, so 1 does
// not mean a weapon was chosen.
int CQVSCreature::EquipMostDamagingMeleeWeapon(uint64_t versusId, int offHand, int retried) {
    CItemRepository* own = GetItemRepository(1);
    if (own == nullptr) {
        return 0;
    }
    CQVSObject* versus = LookUpServerObject(versusId);
    uint32_t slot = offHand ? kSlotLeft : MeleeWeaponSlot();
    CQVSItem* inSlot = GetItemInSlot(slot);
    // A ranged weapon makes way for the search, and an item in the left hand is stowed with it.
    // These are real changes that stay even if no candidate is found.
    if (CreatureEquipIsRanged(inSlot)) {
        StowItem(inSlot);
        if (slot == kSlotRight && GetItemInSlot(kSlotLeft) != nullptr) {
            StowItem(GetItemInSlot(kSlotLeft));
        }
    }
    CQVSItem* current = GetItemInSlot(slot);
    if (offHand && current == nullptr) {
        CQVSItem* right = GetItemInSlot(kSlotRight);
        const CQVBaseItem* base = BaseOf(right);
        // An off-hand search with an empty left hand works on the right slot when the weapon there
        // has wield type 3.
        if (base != nullptr && base->m_nWeaponWield == 3) {
            current = right;
            slot = kSlotRight;
        }
    }
    // The trial equips each candidate silently: no event, combat state,
    // forfeit or appearance change.
    if (current != nullptr) {
        TakeOffItem(current, 1);
    }
    CQVSItem* best = nullptr;
    int bestScore = 0;
    // Candidates stay in the list while being tried, as a trial does not remove them, so the index
    // remains valid.
    for (int i = 0; i < own->GetItemCount(); ++i) {
        CQVSItem* item = own->ItemListGetItem(i);
        if (!IsWeapon(item) || CreatureEquipIsRanged(item)) {
            continue;
        }
        uint32_t trySlot = slot;
        const int allowed = CanEquipItem(item, &trySlot, 0, 0, 1);
        // The off hand accepts only a free slot (1), while the main hand accepts any result other
        // than refusal.
        if (offHand ? allowed != 1 : allowed == 0) {
            continue;
        }
        const int size = GetRelativeWeaponSize(item);
        if (offHand && (size > 0 || size == -10)) {
            continue;
        }
        // Applying the properties lets the creature's own damage figures include the weapon, so
        // the score is read between the two trial calls.
        PutOnItem(trySlot, item, 1, 0, 0, 1);
        const int score = m_pStats->GetDamageRoll(versus, offHand, 0, 0, 1, 0) + CalculateMaxElementalDamage(versus, 0);
        TakeOffItem(item, 1);
        // On equal scores the later item wins: with 12, 15 and 15 the third is taken. The ranged
        // search keeps the earlier one instead.
        if (best == nullptr || score >= bestScore) {
            best = item;
            bestScore = score;
        }
    }
    // The former weapon returns before anything is scheduled, because the real exchange happens
    // later in RunEquip and starts from the true state.
    if (current != nullptr) {
        PutOnItem(slot, current, 1, 1, 1, 1);
    }
    if (best != nullptr && best != current) {
        AddEquipItemActions(best->m_idSelf, slot, 0, 0, 0, 0, 0, 0);
    } else if (best == nullptr && current != nullptr && versus != nullptr && !retried) {
        // When no candidate was found against a target, the search runs once more without one;
        // retried keeps that from repeating.
        return EquipMostDamagingMeleeWeapon(INVALID_OBJECT_ID, offHand, 1);
    }
    return 1;
}

// Scores carried ranged weapons by attack modifier instead of damage. Returns 1 only when a
// different weapon was scheduled. A target that is not a creature is treated as no target.
int CQVSCreature::EquipMostDamagingRangedWeapon(uint64_t versusId) {
    CItemRepository* own = GetItemRepository(1);
    if (own == nullptr) {
        return 0;
    }
    CQVSCreature* versus = nullptr;
    if (CQVSObject* object = LookUpServerObject(versusId)) {
        versus = object->AsQVSCreature();
    }
    CQVSItem* former = GetItemInSlot(kSlotRight);
    CQVSItem* best = nullptr;
    int bestScore = -30;
    if (former != nullptr) {
        // The left hand is cleared for real, not as a trial, before the right one is emptied,
        // which also lets CanEquipHands find both hands empty.
        if (CQVSItem* left = GetItemInSlot(kSlotLeft)) {
            StowItem(left);
        }
        // A ranged weapon already held sets the score to beat, measured while it is still in the
        // hand.
        if (CreatureEquipIsRanged(former)) {
            best = former;
            bestScore = m_pStats->GetAttackModifierVersus(versus);
        }
        TakeOffItem(former, 1);
    }
    for (int i = 0; i < own->GetItemCount(); ++i) {
        CQVSItem* item = own->ItemListGetItem(i);
        uint32_t slot = kSlotRight;
        if (!CreatureEquipIsRanged(item) || CanEquipItem(item, &slot, 0, 0, 1) == 0) {
            continue;
        }
        PutOnItem(kSlotRight, item, 1, 0, 0, 1);
        const int score = m_pStats->GetAttackModifierVersus(versus);
        TakeOffItem(item, 1);
        // A strict comparison, so a tie keeps the weapon already held and avoids a pointless
        // exchange.
        if (score > bestScore) {
            best = item;
            bestScore = score;
        }
    }
    if (former != nullptr) {
        PutOnItem(kSlotRight, former, 1, 1, 1, 1);
    }
    if (best != nullptr && best != former) {
        AddEquipItemActions(best->m_idSelf, kSlotRight, 0, 0, 0, 0, 0, 0);
        return 1;
    }
    return 0;
}

int CQVSCreature::ArmourScore(CQVSItem* armour) {
    int score = armour->ComputeArmorClass();
    // Adds the cost values of the active properties of type 1. An armour class of 5 with two such
    // properties worth 1 and 2 scores 8. The visitor always answers true, since every one of them
    // counts.
    ForEachActiveProperty(armour, 1, [&](const CQVItemProperty& p) {
        score += p.m_nCostValue;
        return true;
    });
    return score;
}

// Needs no trials, because ArmourScore looks at the item alone. Returns 1 if any armour is worn or
// found, even when nothing changes.
int CQVSCreature::EquipMostEffectiveArmor() {
    if (m_pInventory == nullptr || m_pcItemRepository == nullptr) {
        return 0;
    }
    CQVSItem* worn = GetItemInSlot(kSlotBody);
    CQVSItem* best = worn;
    int bestScore = worn != nullptr ? ArmourScore(worn) : 0;
    for (int i = 0; i < m_pcItemRepository->GetItemCount(); ++i) {
        CQVSItem* item = m_pcItemRepository->ItemListGetItem(i);
        const CQVBaseItem* base = BaseOf(item);
        uint32_t slot = kSlotBody;
        // Limits the search to item types 31 to 38 that CanEquipItem accepts for the body slot.
        if (base == nullptr || base->m_nItemType < 31 || base->m_nItemType > 38 ||
            CanEquipItem(item, &slot, 0, 0, 1) == 0) {
            continue;
        }
        const int score = ArmourScore(item);
        // With nothing worn, the first candidate is taken whatever its score. After that only a
        // higher score wins, so worn armour is kept on a tie.
        if (best == nullptr || score > bestScore) {
            best = item;
            bestScore = score;
        }
    }
    if (best != nullptr && best != worn) {
        AddEquipItemActions(best->m_idSelf, kSlotBody, 0, 0, 0, 0, 0, 0);
    }
    return best != nullptr ? 1 : 0;
}
