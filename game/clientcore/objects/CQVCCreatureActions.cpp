// The HUD's action menus of a creature: the personal menus of the party
// leader (powers on self, usable items, behaviours, stances) and the menus
// against the object under the cursor (attacks and combat feats, hostile
// powers and items, or the door, placeable and trigger actions).
#include <map>

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCCreature.h"
#include "CQVCCreatureActionServices.h"
#include "CQVCCreatureServices.h"
#include "CQVCCreatureStats.h"
#include "CQVCDoor.h"
#include "CQVCItem.h"
#include "CQVCObjectServices.h"
#include "CQVCPlaceable.h"
#include "CQVCTrigger.h"
#include "CQVCWorldObjectServices.h"
#include "CQVClass.h"
#include "CQVFeat.h"
#include "CQVRules.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CTwoDimArrays.h"

// Builds the entries of a creature's action menus: text, action id, callback, target id and icon.
// GetPersonalActions picks a builder by menu number, while GetTargetActions first sorts the target
// into a type and then passes on to the door, the placeable, the trigger or the builders here.
// Builders append to the caller's list; those that take entries from GetMenuInfo note the count
// beforehand and then set callback and target on the new entries alone. Facts come from the server
// creature through tables of optional calls, with a neutral value where a call is null. Building a
// menu can also write: the implant number and the AI state are corrected on the way.
CQVCCreatureActionServices g_cQVCCreatureActionServices;

namespace {

using QVCWorldObjects::AppendEntry;
using QVCWorldObjects::BaseItemType;
using QVCWorldObjects::GuiString;
using ActionList = CQVCCreature::ActionList;

// These bits are or'ed into an action id to mark what the rest of it holds, such as a feat number
// or the low half of an item id.
constexpr uint32_t kPowerBit = CQVGuiInterfaceAction::kPowerBit;
constexpr uint32_t kItemBit = CQVGuiInterfaceAction::kItemBit;
constexpr uint32_t kFeatBit = CQVGuiInterfaceAction::kFeatBit;
constexpr int kAutomechRace = 5;
constexpr int kHumanRace = 6;

template <class Handler>
CQVGuiActionCallback Callback(Handler handler) {
    return static_cast<CQVGuiActionCallback>(handler);
}

// Gives null for a missing table, for the id 0x7F000000, which stands for no object, and for a
// failed lookup, so callers need only the one null test.
CQVCObject* ClientObject(uint64_t id) {
    CGameObjectArray* table =
        g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
    CGameObject* found = nullptr;
    if (table == nullptr || id == 0x7F000000 || table->GetGameObject(id, found) != CGameObjectArray::SUCCESS ||
        found == nullptr) {
        return nullptr;
    }
    return found->AsQVCObject();
}

// A null object passes straight through, so an empty slot's id can be handed in without a check
// first.
CQVCItem* ClientItem(uint64_t id) {
    CQVCObject* object = ClientObject(id);
    return object != nullptr ? object->AsQVCItem() : nullptr;
}

// The first active property of the type; null without one.
const CQVCItem::ActiveProperty* PropertyOfType(CQVCItem* item, uint16_t type) {
    // The null test sits in the loop condition, so a null item ends the search at once and gives
    // null.
    for (int i = 0; item != nullptr && i < item->GetNumActiveProperties(); ++i) {
        if (item->GetActiveProperty(i)->m_nPropertyName == type) {
            return item->GetActiveProperty(i);
        }
    }
    return nullptr;
}

// Without a server creature the answer is 0, the same as unrestricted. Callers that must offer
// nothing in that case have to test the server pointer themselves.
int RestrictMode(CQVSObject* server) {
    const CQVCWorldObjectServices& w = g_cQVCWorldObjectServices;
    return server != nullptr && w.GetCreatureAreaRestrictMode != nullptr ? w.GetCreatureAreaRestrictMode(server) : 0;
}

CQVSpell* Power(int id) {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr && id >= 0 ? g_pRules->m_pSpellArray->GetSpell(id)
                                                                                 : nullptr;
}

// Refuses when the creature or the call is missing, so an item whose use can't be confirmed stays
// out of the menu.
int CanUse(CQVSObject* creature, uint64_t item, int ignoreLevel, int flag) {
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    return creature != nullptr && a.CanUseItem != nullptr ? a.CanUseItem(creature, item, ignoreLevel, flag) : 0;
}

// An action id has 32 bits and an object id 64, so the upper half is dropped: 0x100000002 becomes
// 2. The flag bit is or'ed in afterwards.
uint32_t LowId(uint64_t id) {
    return static_cast<uint32_t>(id);
}

// What the power menus read of the server twin.
struct PsiValues {
    CQVCServerPsiState state;
    int itemMask = 0;
};

PsiValues ReadPsiValues(CQVSObject* server) {
    PsiValues values;
    const CQVCWorldObjectServices& w = g_cQVCWorldObjectServices;
    if (server == nullptr || w.GetPsiState == nullptr || !w.GetPsiState(server, &values.state)) {
        // A call that reports failure may have filled part of the state already, so it goes back
        // to its defaults and no half-read values reach the menu.
        values.state = CQVCServerPsiState();
    }
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    values.itemMask = server != nullptr && a.GetPsiItemMask != nullptr ? a.GetPsiItemMask(server) : 0;
    return values;
}

// The text with its talk-table tokens expanded for the party's player
// character when it holds any.
CQelString ExpandTokens(const CQelString& text) {
    bool tokens = false;
    // Only text holding '<' or '{' is sent for expansion; other text comes back unchanged without
    // asking for the party's player character.
    for (const char* p = text.CStr(); *p != '\0'; ++p) {
        tokens = tokens || *p == '<' || *p == '{';
    }
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    if (!tokens || a.ExpandTokens == nullptr) {
        return text;
    }
    const CQVCCreatureServices& c = g_cQVCCreatureServices;
    return a.ExpandTokens(text, c.GetPartyPlayerCharacter != nullptr ? c.GetPartyPlayerCharacter() : 0x7F000000);
}

}  // namespace

// Returns the first of the three feats the creature has, in argument order, or -1 for none.
// Callers therefore put the feat they prefer first, and fill places they don't need with -1.
int CQVCCreature::CheckFeat(int a, int b, int c) {
    CQVSObject* server = GetServerObject();
    const CQVCCreatureServices& s = g_cQVCCreatureServices;
    auto has = [&](int feat) -> int {
        // The bounds must be tested before the cast to 16 bits: -1 would turn into 65535 and
        // 0x10001 into 1, and the wrong feat would be looked up.
        if (feat < 0 || feat > 0xFFFF) {
            return 0;
        }
        // The server creature's answer is final when it can be asked, even when it is no; the
        // client statistics are read only without a server creature or without the call.
        if (server != nullptr && s.HasFeat != nullptr) {
            return s.HasFeat(server, static_cast<uint16_t>(feat));
        }
        return m_pStats != nullptr ? m_pStats->FeatAcquired(static_cast<uint16_t>(feat), 0) : 0;
    };
    if (has(a)) {
        return a;
    }
    if (has(b)) {
        return b;
    }
    return has(c) ? c : -1;
}

// A negative feat adds nothing, so the result of CheckFeat can be passed in directly. A feat
// without a rules row still gets an entry, with empty text and icon.
void CQVCCreature::EnableFeatForMenu(int feat, ActionList& list, CQVGuiActionCallback callback, CQVCObject* target) {
    if (feat < 0) {
        return;
    }
    CQVFeat* row = g_pRules != nullptr ? g_pRules->GetFeat(static_cast<uint16_t>(feat)) : nullptr;
    CQelString text = row != nullptr ? GuiString(static_cast<uint32_t>(row->m_nNameStrref)) : CQelString();
    if (target == this) {
        text = text + " (" + GuiString(38005) + ")";
    }
    AppendEntry(list, text, static_cast<uint32_t>(feat) | kFeatBit, callback,
                target != nullptr ? target->m_idSelf : CQVGuiInterfaceAction::kNoTarget,
                row != nullptr ? row->m_cIcon : CResRef());
}

// ---- Menu dispatch ---------------------------------------------------------

void CQVCCreature::GetPersonalActions(int menu, ActionList& list) {
    switch (menu) {
        case 0: GetSelfPsiPowers(list); break;
        // The second argument is a bit that IsLeaderUsableItem tests with &, not the menu number:
        // menu 2 asks for 4 and menu 3 for 2.
        case 1: GetUsableItems(list, 1); break;
        case 2: GetUsableItems(list, 4); break;
        case 3: GetUsableItems(list, 2); break;
        case 4: GetBehaviors(list); break;
        case 5: GetStances(list); break;
        default: break;
    }
}

// The result steers GetTargetActions: 0 for nothing to offer, 1 for a door or a placeable with an
// inventory, 2 for a trigger, 3 for other placeables and creatures that aren't hostile, 4 for a
// hostile creature.
int CQVCCreature::GetInterfaceTargetType(CQVCObject* target) {
    if (target == nullptr) {
        return 0;
    }
    if (target->AsQVCDoor() != nullptr) {
        return 1;
    }
    if (target->AsQVCTrigger() != nullptr) {
        return 2;
    }
    if (CQVCPlaceable* placeable = target->AsQVCPlaceable()) {
        const CQVCWorldObjectServices& w = g_cQVCWorldObjectServices;
        CQVCServerPlaceableState state;
        CQVSObject* server = placeable->GetServerPlaceable();
        // The state is read only after the call has succeeded. If the server placeable or the call
        // is missing, the placeable counts as having no inventory and becomes type 3.
        const int inventory =
            server != nullptr && w.GetPlaceableState != nullptr && w.GetPlaceableState(server, &state) &&
            state.m_bHasInventory;
        return inventory ? 1 : 3;
    }
    if (target->AsQVCCreature() != nullptr) {
        const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
        const int changing = a.GetTargetChanging != nullptr ? a.GetTargetChanging() : 0;
        // The || binds tighter than the ?:, so a changing target gives 4 even for a creature that
        // isn't hostile.
        return target->IsHostile() || changing ? 4 : 3;
    }
    return 0;
}

void CQVCCreature::GetTargetActions(CQVCObject* target, int menu, ActionList& list) {
    switch (GetInterfaceTargetType(target)) {
        case 1:
            if (CQVCDoor* door = target->AsQVCDoor()) {
                door->GetTargetActions(this, menu, list);
            } else if (CQVCPlaceable* placeable = target->AsQVCPlaceable()) {
                placeable->GetTargetActions(this, menu, list);
            }
            return;
        case 2:
            // Needs no null test, because type 2 is returned only after AsQVCTrigger gave a
            // trigger.
            target->AsQVCTrigger()->GetTargetActions(this, menu, list);
            return;
        case 3: {
            CQVCPlaceable* placeable = target->AsQVCPlaceable();
            CQVSObject* server = placeable != nullptr ? placeable->GetServerPlaceable() : nullptr;
            // Creatures that aren't hostile also arrive as type 3. They are no placeables, so the
            // server pointer is null here and they get no entries.
            if (server == nullptr) {
                return;
            }
            const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
            CQVSObject* self = GetServerObject();
            // The fallback of 50 lies above the limit of 10 below, so a placeable whose reputation
            // can't be asked is not offered powers or items. With an answer, 10 still counts as
            // hostile and 11 does not.
            const int reputation = a.GetReputation != nullptr && self != nullptr ? a.GetReputation(server, self) : 50;
            const int hostile = placeable->IsHostile() && reputation <= 10;
            if (menu == 1 && hostile) {
                GetHostilePsiPowers(target, list);
            } else if (menu == 2 && hostile) {
                GetHostileItems(list, target);
            } else {
                placeable->GetTargetActions(this, menu, list);
            }
            return;
        }
        case 4:
            if (menu == 0) {
                GetCombatFeatsSkills(list, target);
                // Called on the target, not on this creature, so the attack entry carries the
                // target's own id. It follows the feat entries in the list.
                target->AsQVCCreature()->GetHostileInterfaceActions(list);
            } else if (menu == 1) {
                GetHostilePsiPowers(target, list);
            } else if (menu == 2) {
                GetHostileItems(list, target);
            }
            return;
        default:
            return;
    }
}

// ---- Powers ----------------------------------------------------------------

void CQVCCreature::GetSelfPsiPowers(ActionList& list) {
    if (CheckFeat(203, -1, -1) >= 0) {
        GetSwappableImplants(list);
    }
    if (CheckFeat(231, 232, 233) >= 0) {
        GetGarrokRage(list);
    }
    if (m_pStats == nullptr) {
        return;
    }
    CQVSObject* server = GetServerObject();
    const PsiValues v = ReadPsiValues(server);
    // Taken after the implant and rage entries were added. Taken earlier, the loop below would
    // replace the implant entries' own handlers with PsiMenuAction.
    const int first = list.m_nCount;
    if (server != nullptr) {
        // The sixth argument is the place where GetHostilePsiPowers passes the squared distance to
        // its target; powers on oneself pass a tiny fixed value.
        m_pStats->GetMenuInfo(list, 3, v.state.m_nPsiPoints, 0, v.itemMask, 0.0001f, v.state.m_nRoomPsiRating,
                              v.state.m_nPsiBodyLevel, v.state.m_nCurrentHitPoints, 0, v.state.m_nCurrentForm, 0,
                              v.state.m_nCharismaModifier);
    } else {
        m_pStats->GetMenuInfo(list, 3, 0, 0, 0, 0.0001f, 0, -1, 0, 0, 0, 0, 0);
    }
    for (int i = first; i < list.m_nCount; ++i) {
        list[i].m_pCallback = Callback(&CQVCCreature::PsiMenuAction);
        list[i].m_oidTarget = m_idSelf;
    }
}

void CQVCCreature::GetSwappableImplants(ActionList& list) {
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    const int current = a.GetGlobalNumber != nullptr ? a.GetGlobalNumber("HARNOTH_CUR_IMPLANT") : 0;
    // Opening the menu writes the story number when it lies outside 1 to 4. A missing getter reads
    // as 0, so 1 is written in that case too.
    if ((current < 1 || current > 4) && a.SetGlobalNumber != nullptr) {
        a.SetGlobalNumber("HARNOTH_CUR_IMPLANT", 1);
    }
    struct Implant {
        uint32_t text;
        uint32_t id;
        const char* icon;
        void (CQVCCreature::*handler)(uint32_t, CQVCCreature*);
    };
    // The row order is the menu order. The ids run 0x408, 0x409, 0x40B, 0x40A, so an id can't be
    // worked out from a row's position.
    static const Implant kImplants[] = {
        {48429, 0x408, "ii_implant1_001", &CQVCCreature::ActionMenuSwapImplantRegen},
        {48430, 0x409, "ii_implant3_003", &CQVCCreature::ActionMenuSwapImplantStr},
        {48431, 0x40B, "ii_implant2_002", &CQVCCreature::ActionMenuSwapImplantAgi},
        {48432, 0x40A, "ii_implant3_004", &CQVCCreature::ActionMenuSwapImplantEnd},
    };
    for (const Implant& implant : kImplants) {
        AppendEntry(list, GuiString(implant.text), implant.id, Callback(implant.handler), m_idSelf,
                    CResRef(implant.icon))
            .m_bRevert = 1;
    }
}

void CQVCCreature::GetGarrokRage(ActionList& list) {
    // Asks from 233 down to 231, so only one entry appears: a creature with 231 and 232 gets 232,
    // with id 0x20000110. The test in GetSelfPsiPowers needs only to know that one of them is
    // there, so its order doesn't matter.
    const int feat = CheckFeat(233, 232, 231);
    if (feat < 0) {
        return;
    }
    const uint32_t id = feat == 233 ? 0x20000111u : (feat == 232 ? 0x20000110u : 0x2000010Fu);
    CQVFeat* row = g_pRules != nullptr ? g_pRules->GetFeat(static_cast<uint16_t>(feat)) : nullptr;
    AppendEntry(list, row != nullptr ? GuiString(static_cast<uint32_t>(row->m_nNameStrref)) : CQelString(), id,
                Callback(&CQVCCreature::PsiMenuAction), m_idSelf, row != nullptr ? row->m_cIcon : CResRef())
        .SetAvailable(1, 0);
}

void CQVCCreature::GetAutomechConfusion(ActionList& list, CQVCObject* target) {
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    const int active = a.GetGlobalNumber != nullptr ? a.GetGlobalNumber("000_Automech_Conf_Active") : 0;
    int feat = -1;
    uint32_t id = 0;
    // The two feats are asked for separately because 235 also needs the story number to be 0.
    // While that number is set, a creature with both feats is offered 234 and one with only 235
    // gets no entry.
    if (CheckFeat(235, -1, -1) >= 0 && active == 0) {
        feat = 235;
        id = 0x2000010D;
    } else if (CheckFeat(234, -1, -1) >= 0) {
        feat = 234;
        id = 0x200000C9;
    }
    if (feat < 0) {
        return;
    }
    CQVFeat* row = g_pRules != nullptr ? g_pRules->GetFeat(static_cast<uint16_t>(feat)) : nullptr;
    AppendEntry(list, row != nullptr ? GuiString(static_cast<uint32_t>(row->m_nNameStrref)) : CQelString(), id,
                Callback(&CQVCCreature::PsiMenuAction),
                target != nullptr ? target->m_idSelf : CQVGuiInterfaceAction::kNoTarget,
                row != nullptr ? row->m_cIcon : CResRef())
        .SetAvailable(1, 0);
}

void CQVCCreature::GetStances(ActionList& list) {
    if (m_pStats == nullptr) {
        return;
    }
    const int first = list.m_nCount;
    // Much the same query as for powers on oneself without a server creature; the 1 in the tenth
    // place is what differs.
    m_pStats->GetMenuInfo(list, 3, 0, 0, 0, 0.0001f, 0, -1, 0, 1, 0, 0, 0);
    for (int i = first; i < list.m_nCount; ++i) {
        list[i].m_pCallback = Callback(&CQVCCreature::ActionMenuForm);
        list[i].m_oidTarget = m_idSelf;
        // Strips the power flag so that ActionMenuForm is handed an id without it.
        list[i].m_nActionId &= ~kPowerBit;
        list[i].m_bRevert = 1;
    }
}

void CQVCCreature::GetHostilePsiPowers(CQVCObject* target, ActionList& list) {
    CQVSObject* server = GetServerObject();
    if (server == nullptr || target == nullptr || RestrictMode(server)) {
        return;
    }
    // One bit for the kind of target, matched against each power's exclusion bits: 4 for a target
    // that isn't a creature, 2 for race 5, 1 for race 6, and 0 for other races or a creature
    // without statistics.
    int mask = 4;
    int subrace = 0;
    if (CQVCCreature* creature = target->AsQVCCreature()) {
        const CQVCCreatureStats* stats = creature->m_pStats;
        const int race = stats != nullptr ? stats->m_nRace : -1;
        mask = race == kAutomechRace ? 2 : (race == kHumanRace ? 1 : 0);
        // The statistics may be null, but then race is -1 and the first test stops the expression
        // before the pointer is used.
        subrace = race == kHumanRace && stats->m_nSubRaceIndex == 2 ? 1 : 0;
    }
    if (CheckFeat(234, 235, -1) >= 0 && (mask & 2) != 0) {
        GetAutomechConfusion(list, target);
    }
    // Counted after the confusion entry, which keeps its PsiMenuAction handler; the loop at the
    // end gives the others PsiMenuHostileAction.
    const int first = list.m_nCount;
    const PsiValues v = ReadPsiValues(server);
    // A creature of this race gets its powers from worn items instead of from its statistics.
    if (m_pStats != nullptr && m_pStats->m_nRace == kAutomechRace) {
        GetEquipmentPsiPowers(list, 1, mask, v.itemMask);
    } else if (m_pStats != nullptr) {
        const Vector d = target->m_vPosition - m_vPosition;
        // Left squared, with no root taken: an offset of (3, 4, 0) gives 25. Whatever it is
        // compared with must be squared as well.
        const float distanceSquared = d.x * d.x + d.y * d.y + d.z * d.z;
        m_pStats->GetMenuInfo(list, 1, v.state.m_nPsiPoints, mask, v.itemMask, distanceSquared,
                              v.state.m_nRoomPsiRating, v.state.m_nPsiBodyLevel, v.state.m_nCurrentHitPoints, 0,
                              v.state.m_nCurrentForm, subrace, v.state.m_nCharismaModifier);
    }
    for (int i = first; i < list.m_nCount; ++i) {
        list[i].m_pCallback = Callback(&CQVCCreature::PsiMenuHostileAction);
        // Needed for the equipment powers in particular, which GetEquipmentPsiPowers appends with
        // no callback and with this creature as the target.
        list[i].m_oidTarget = target->m_idSelf;
    }
}

void CQVCCreature::GetEquipmentPsiPowers(ActionList& list, int kind, int raceMask, int itemMask) {
    struct Choice {
        CQVCItem* item;
        CQVSpell* power;
        int level;
    };
    // Holds the best choice for each group. The map is sorted by key, so entries come out by group
    // number and not by slot.
    std::map<int, Choice> groups;
    for (int index = 0; index < 15; ++index) {
        // Turns 0 to 14 into slot bits with a gap: 0 to 10 give 0x1 to 0x400, then 11 to 14 give
        // 0x4000 to 0x20000. The bits 0x800 to 0x2000 are left out.
        const uint32_t slot = index <= 10 ? (1u << index) : (0x4000u << (index - 11));
        CQVCItem* item = ClientItem(GetEquippedItemID(slot));
        CQVSpell* power = item != nullptr ? Power(item->GetActivePropertySpellID(0)) : nullptr;
        if (power == nullptr || (power->m_nExclusion & raceMask) != 0) {
            continue;
        }
        for (int i = 0; i < power->m_nSubRadialSpellCount && power->m_pSubRadialSpell != nullptr; ++i) {
            const int number = power->m_pSubRadialSpell[i];
            if (number < 0 || number / 1000 != kind) {
                continue;
            }
            // The number packs kind, group and level in its digits. For kind 1, 1023 gives 1023 /
            // 1000 = 1, group 102 - 100 = 2 and level 3.
            const int group = number / 10 - kind * 100;
            const int level = number % 10;
            auto found = groups.find(group);
            // A higher level replaces a lower one from another item; on a tie the item in the
            // earlier slot stays.
            if (found == groups.end() || level > found->second.level) {
                groups[group] = Choice{item, Power(number), level};
            }
        }
    }
    for (const auto& [group, choice] : groups) {
        CQVSpell* power = choice.power;
        // The power can be null here, because the sub-radial number was stored without checking
        // that it names a power. The item can't be, since only slots with an item add choices.
        CResRef icon = power != nullptr && power->m_resrefIcon.IsValid() ? power->m_resrefIcon : choice.item->m_cIcon;
        CQVGuiInterfaceAction& entry =
            AppendEntry(list, power != nullptr ? GuiString(static_cast<uint32_t>(power->m_nName)) : CQelString(),
                        LowId(choice.item->m_idSelf) | kPowerBit, nullptr, m_idSelf, icon);
        const CQVCItem::ActiveProperty* property = choice.item->GetActiveProperty(0);
        const int cost = property != nullptr ? property->m_nCostValue : 0;
        const int forbid = power != nullptr ? power->m_nForbidItemMask : 0;
        const int require = power != nullptr ? power->m_nRequireItemMask : 0;
        // The first reason that applies is the one reported: 1 for no uses left, 2 for a forbidden
        // item bit, 3 for a missing required one. Cost values 7 and 13 skip the test of uses.
        if (choice.item->m_nUsesLeft[0] == 0 && cost != 7 && cost != 13) {
            entry.SetAvailable(0, 1);
        } else if ((forbid & itemMask) != 0) {
            entry.SetAvailable(0, 2);
        } else if ((require & itemMask) != require) {
            entry.SetAvailable(0, 3);
        } else {
            entry.SetAvailable(1, 0);
        }
    }
}

// ---- Attacks ---------------------------------------------------------------

void CQVCCreature::GetCombatFeatsSkills(ActionList& list, CQVCObject* target) {
    CQVSObject* server = GetServerObject();
    if (server == nullptr || RestrictMode(server)) {
        return;
    }
    CQVCItem* weapon = ClientItem(GetEquippedItemID(0x10));
    CQVBaseItem* base = weapon != nullptr && g_pRules != nullptr && g_pRules->m_pBaseItemArray != nullptr
                            ? g_pRules->m_pBaseItemArray->GetBaseItem(static_cast<int>(weapon->m_nBaseItem))
                            : nullptr;
    const CQVGuiActionCallback handler = Callback(&CQVCCreature::ActionMenuUseAttackFeat);
    // Bare hands, or a base item that can't be found, take the other branch and get the melee
    // feats.
    if (base != nullptr && base->m_nRangedWeapon != 0) {
        // Each call covers one group of feats and adds at most one entry, for the first feat in
        // the group that the creature has.
        EnableFeatForMenu(CheckFeat(82, 18, 29), list, handler, target);
        EnableFeatForMenu(CheckFeat(26, 92, 30), list, handler, target);
        EnableFeatForMenu(CheckFeat(77, 20, 31), list, handler, target);
    } else {
        EnableFeatForMenu(CheckFeat(81, 19, 8), list, handler, target);
        EnableFeatForMenu(CheckFeat(53, 91, 11), list, handler, target);
        EnableFeatForMenu(CheckFeat(83, 17, 28), list, handler, target);
        EnableFeatForMenu(CheckFeat(220, 255, 255), list, handler, target);
    }
}

void CQVCCreature::GetHostileInterfaceActions(ActionList& list) {
    CQVSObject* server = GetServerObject();
    // Runs on the creature being attacked, so the server creature and the restrict mode are the
    // target's.
    if (server == nullptr || RestrictMode(server)) {
        return;
    }
    AppendEntry(list, GuiString(375), 1003, Callback(&CQVCCreature::ActionMenuAttack), m_idSelf, CResRef("i_attack"));
}

// ---- Items -----------------------------------------------------------------

int CQVCCreature::IsLeaderUsableItem(uint64_t id, int kind) {
    CQVCItem* item = ClientItem(id);
    CQVSObject* server = GetServerObject();
    if (item == nullptr || server == nullptr) {
        return 0;
    }
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    const int type = BaseItemType(item->m_nBaseItem);
    // Property 10 is the one whose subtype holds a power id, which ruleT looks up. Only the first
    // active one counts.
    const CQVCItem::ActiveProperty* spell = PropertyOfType(item, 10);
    const int plot = a.IsPlotItem != nullptr ? a.IsPlotItem(id) : 0;

    // An item without property 46 skips the skill test and depends on CanUse alone; with it, both
    // the property and skill 1 must be usable.
    auto ruleA = [&]() -> int {
        if (const CQVCItem::ActiveProperty* skill = PropertyOfType(item, 46)) {
            const int canUseSkill = a.GetCanUseSkill != nullptr ? a.GetCanUseSkill(server, 1) : 0;
            if (!skill->m_bUsable || !canUseSkill) {
                return 0;
            }
        }
        return CanUse(server, id, 1, 1);
    };
    // Uses the spell property without testing it, so callers must make sure it isn't null. Items
    // of types 12, 13 and 20 count only while worn, and nothing passes unless kind holds bit 4.
    auto ruleT = [&]() -> int {
        if (type == 12 || type == 13 || type == 20) {
            int equipped = 0;
            for (uint64_t worn : m_oidEquippedItems) {
                equipped = equipped || worn == id;
            }
            if (!equipped) {
                return 0;
            }
        }
        if ((kind & 4) == 0) {
            return 0;
        }
        CQVSpell* power = Power(spell->m_nSubType);
        if (power == nullptr || power->m_nItemTargeting != 1) {
            return 0;
        }
        return CanUse(server, id, 1, 1);
    };

    // Plot items are settled before the restrict mode is looked at, so they stay usable in a
    // restricted area, and their spell property need not be marked usable. With kind 1 they end at
    // 0: a plot item of type 25 reaches ruleT, which refuses without bit 4.
    if (plot) {
        if ((kind & 2) != 0 && type == 28) {
            return ruleA();
        }
        return spell != nullptr ? ruleT() : 0;
    }
    if (RestrictMode(server)) {
        return 0;
    }
    if ((kind & 2) != 0 && type == 28) {
        return ruleA();
    }
    if ((kind & 1) != 0 && (type == 25 || type == 26 || type == 45 || type == 47)) {
        if (spell != nullptr && !spell->m_bUsable) {
            return 0;
        }
        // Type 26 is listed only if the party has a member of race 5; types 25, 45 and 47 need one
        // of race 6.
        const uint16_t race = type == 26 ? kAutomechRace : kHumanRace;
        return a.PartyHasRace != nullptr ? a.PartyHasRace(race) : 0;
    }
    return spell != nullptr && spell->m_bUsable ? ruleT() : 0;
}

void CQVCCreature::CreateUsableItemEntry(ActionList& list, uint64_t id, int equipped, int kind) {
    if (!IsLeaderUsableItem(id, kind)) {
        return;
    }
    // Can't be null, because IsLeaderUsableItem has already refused an id without a client item.
    CQVCItem* item = ClientItem(id);
    const char* name = item->m_sName.CStr();
    const int stack = static_cast<int>(item->m_nStackSize);
    CQelString text;
    if (stack < 2) {
        if (equipped) {
            text.Format("%s (%s)", name, GuiString(38005).CStr());
        } else {
            text.Format("%s ", name);
        }
    } else if (equipped) {
        text.Format("%s (%s) (%d)", name, GuiString(38005).CStr(), stack);
    } else {
        text.Format("%s (%d)", name, stack);
    }
    // Done after formatting, so tokens inside the item's name are expanded as well.
    text = ExpandTokens(text);
    const CQVGuiActionCallback handler =
        kind == 1 ? Callback(&CQVCCreature::PartyMenuUseItemSelect) : Callback(&CQVCCreature::PartyMenuUseItem);
    CQVGuiInterfaceAction& entry = AppendEntry(list, text, LowId(id) | kItemBit, handler, m_idSelf, item->m_cIcon);
    // A worn plot item can be listed although its spell property isn't usable at the moment; here
    // it is shown as unavailable instead. Type 48 keeps the availability it was appended with.
    if (equipped && BaseItemType(item->m_nBaseItem) != 48) {
        const CQVCItem::ActiveProperty* spell = PropertyOfType(item, 10);
        entry.SetAvailable(spell != nullptr && spell->m_bUsable, 0);
    }
}

void CQVCCreature::GetUsableItems(ActionList& list, int kind) {
    CQVSObject* server = GetServerObject();
    if (server == nullptr) {
        return;
    }
    // Restricted areas drop the worn items at once, yet the carried items below are still walked,
    // since plot items among them may pass.
    if (!RestrictMode(server)) {
        for (uint32_t slot : {0x80u, 0x100u, 0x400u}) {
            const uint64_t id = GetEquippedItemID(slot);
            if (id != 0x7F000000) {
                CreateUsableItemEntry(list, id, 1, kind);
            }
        }
    }
    const CQVCWorldObjectServices& w = g_cQVCWorldObjectServices;
    if (w.GetCarriedItems == nullptr) {
        return;
    }
    std::vector<CQVCCarriedItem> carried;
    w.GetCarriedItems(server, carried);
    for (const CQVCCarriedItem& item : carried) {
        CreateUsableItemEntry(list, item.m_oidItem, 0, kind);
    }
}

int CQVCCreature::IsHostileUsableItem(uint64_t id) {
    CQVCItem* item = ClientItem(id);
    if (item == nullptr || RestrictMode(GetServerObject())) {
        return 0;
    }
    const int type = BaseItemType(item->m_nBaseItem);
    // Type 6 needs nothing else, while type 49 also needs a worn item of type 48. Slot 0x80 is
    // looked at only when 0x100 holds no client item.
    if (type == 6) {
        return 1;
    }
    if (type != 49) {
        return 0;
    }
    CQVCItem* launcher = ClientItem(GetEquippedItemID(0x100));
    if (launcher == nullptr) {
        launcher = ClientItem(GetEquippedItemID(0x80));
    }
    return launcher != nullptr && BaseItemType(launcher->m_nBaseItem) == 48 ? 1 : 0;
}

void CQVCCreature::CreateHostileItemEntry(ActionList& list, uint64_t id, CQVCObject* target) {
    if (target == nullptr || !IsHostileUsableItem(id)) {
        return;
    }
    CQVCItem* item = ClientItem(id);
    const int stack = static_cast<int>(item->m_nStackSize);
    CQelString text = item->m_sName;
    // The count goes into the text only against a placeable, as in "name (3)" for a stack of
    // three. The entry's m_nCount is set for other targets too.
    if (target->AsQVCPlaceable() != nullptr && stack > 1) {
        text.Format("%s (%d)", item->m_sName.CStr(), stack);
    }
    AppendEntry(list, text, LowId(id) | kItemBit, Callback(&CQVCCreature::PartyMenuUseHostileItem), target->m_idSelf,
                item->m_cIcon)
        .m_nCount = stack;
}

void CQVCCreature::GetHostileItems(ActionList& list, CQVCObject* target) {
    CQVSObject* server = GetServerObject();
    const CQVCWorldObjectServices& w = g_cQVCWorldObjectServices;
    if (server == nullptr || w.GetCarriedItems == nullptr) {
        return;
    }
    std::vector<CQVCCarriedItem> carried;
    w.GetCarriedItems(server, carried);
    for (const CQVCCarriedItem& item : carried) {
        CreateHostileItemEntry(list, item.m_oidItem, target);
    }
}

// ---- Behaviours ------------------------------------------------------------

void CQVCCreature::GetBehaviors(ActionList& list) {
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    CQVSObject* server = GetServerObject();
    uint16_t state = 0;
    // Any state other than the four that have a behaviour entry below is set to 9 before the list
    // is built; state 10, for instance, becomes 9. If the state can't be read, nothing is written.
    if (server != nullptr && a.GetAIState != nullptr && a.GetAIState(server, &state) && state != 9 && state != 11 &&
        state != 12 && state != 13 && a.SetAIState != nullptr) {
        a.SetAIState(server, 9);
    }
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAIScriptsTable
                                                                           : nullptr;
    if (table == nullptr) {
        return;
    }
    // The class added last decides, and -1 for no classes keeps the call below from being made.
    const int lastClass =
        m_pStats != nullptr && m_pStats->m_nNumClasses > 0 ? m_pStats->GetClass(m_pStats->m_nNumClasses - 1) : -1;
    const int force = lastClass >= 0 && CQVClass::IsTarn(lastClass);
    for (int row = 0; row < table->GetNumRows(); ++row) {
        int aiState = 0;
        table->GetINTEntry(row, CQelString("AISTATE"), &aiState);
        // State 10 gets no entry, in line with its being replaced by 9 above.
        if (aiState == 10) {
            continue;
        }
        int nameRef = 0;
        table->GetINTEntry(row, CQelString("NAME_STRREF"), &nameRef);
        // This goes by the row's position in the table, whereas the icon below goes by AISTATE.
        // Moving rows in the table would part the name from its icon.
        if (row == 4 && !force) {
            nameRef = 126053;
        }
        // Starts with no action and an empty icon; a state that the switch doesn't know keeps
        // both.
        CQVGuiInterfaceAction& entry =
            AppendEntry(list, GuiString(static_cast<uint32_t>(nameRef)), CQVGuiInterfaceAction::kNoAction,
                        Callback(&CQVCCreature::ActionMenuSelectBehavior), m_idSelf, CResRef());
        entry.m_bRevert = 1;
        switch (aiState) {
            case 9: entry.m_nActionId = 0x410, entry.m_cIcon = CResRef("ib_aggressive"); break;
            case 11: entry.m_nActionId = 0x412, entry.m_cIcon = CResRef("ib_ranged"); break;
            case 12: entry.m_nActionId = 0x413, entry.m_cIcon = CResRef("ib_stationary"); break;
            case 13:
                entry.m_nActionId = 0x414;
                entry.m_cIcon = CResRef(force ? "ib_tarnsupport" : "ib_grenadier");
                break;
            default: break;
        }
    }
}
