// What choosing a creature's action-menu entry does: orders to the server
// through the creature's senders, combat mode, tutorial windows, and the
// few direct changes of the in-process server's state (AI state, form,
// implant globals).
#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CQVBaseItem.h"
#include "CQVCCreature.h"
#include "CQVCCreatureActionServices.h"
#include "CQVCCreatureServices.h"
#include "CQVCCreatureStats.h"
#include "CQVCItem.h"
#include "CQVCObjectServices.h"
#include "CQVCWorldObjectServices.h"
#include "CQVClass.h"
#include "CQVParty.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"

namespace {

using QVCWorldObjects::BaseItemType;

// Menu ids carry a kind bit on top of their payload. The handlers clear it with & ~bit to get back
// the power number or the item id.
constexpr uint32_t kCreatureHandlersPowerBit = CQVGuiInterfaceAction::kPowerBit;
constexpr uint32_t kCreatureHandlersItemBit = CQVGuiInterfaceAction::kItemBit;
constexpr float kMessageSeconds = 4.0f;
constexpr int32_t kSwitchWeaponsGuardMs = 1000;
// The value handed to SetAttackMashTimer after an attack. While GetAttackMashTimer still gives a
// non-zero value, the next attack offers tutorial 35 before 34.
constexpr uint32_t kAttackMashMs = 3000;
constexpr int kCreatureHandlersAutomechRace = 5;

// Eleven consecutive numbers, both ends included. ActionMenuForm counts from 258 to find the HUD
// text, so the range must stay unbroken.
int IsFormPower(uint32_t power) {
    return power >= 258 && power <= 268;
}

int IsPsiClass(int classId) {
    switch (classId) {
        case 3: case 4: case 5: case 11: case 12: case 13: case 14: case 15: case 16: return 1;
        default: return 0;
    }
}

// Gives null both when the table service is not installed and when the lookup does not report
// SUCCESS, so callers need only one test.
CGameObject* TableObject(uint64_t id) {
    CGameObjectArray* table =
        g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
    CGameObject* found = nullptr;
    return table != nullptr && table->GetGameObject(id, found) == CGameObjectArray::SUCCESS ? found : nullptr;
}

CQVCCreature* ClientCreature(uint64_t id) {
    CGameObject* object = TableObject(id);
    return object != nullptr ? object->AsQVCCreature() : nullptr;
}

CQVCItem* CreatureHandlersClientItem(uint64_t id) {
    CGameObject* object = TableObject(id);
    return object != nullptr ? object->AsQVCItem() : nullptr;
}

// 1 when the in-game GUI opened the tutorial window (the caller stops).
int OfferTutorial(uint8_t number, uint64_t first, uint64_t second, int value) {
    // Without the service the answer is 0, meaning no window opened, and the caller goes on with
    // its order.
    const CQVCWorldObjectServices& w = g_cQVCWorldObjectServices;
    return w.ShowTutorialWindow != nullptr ? w.ShowTutorialWindow(number, first, second, value) : 0;
}

void HudMessage(uint32_t stringRef) {
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    if (a.ShowHudMessage != nullptr) {
        a.ShowHudMessage(stringRef, kMessageSeconds);
    }
}

CGuiInGame* CreatureHandlersInGameGui() {
    return g_cQVCObjectServices.GetInGameGui != nullptr ? g_cQVCObjectServices.GetInGameGui() : nullptr;
}

CQVParty* Party() {
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    return a.GetParty != nullptr ? a.GetParty() : nullptr;
}

int PartySize() {
    CQVParty* party = Party();
    return party != nullptr ? party->GetNumMembers() : 0;
}

// The check runs against the server's object, so a creature without one can use nothing.
int CanUse(CQVCCreature* creature, uint64_t item, int ignoreLevel, int flag) {
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    CQVSObject* server = creature != nullptr ? creature->GetServerObject() : nullptr;
    return server != nullptr && a.CanUseItem != nullptr ? a.CanUseItem(server, item, ignoreLevel, flag) : 0;
}

// Looks at the last class slot in use. The count is tested first because an empty list would give
// index -1.
int LastClassIsForce(const CQVCCreatureStats* stats) {
    return stats != nullptr && stats->m_nNumClasses > 0 &&
           CQVClass::IsTarn(stats->GetClass(static_cast<uint8_t>(stats->m_nNumClasses - 1)));
}

}  // namespace

// The first matching slot wins, and *slot is written only when the answer is 1. All kNumClassSlots
// are searched, not just the m_nNumClasses in use.
int CQVCCreature::GetPsiClassSlot(uint8_t* slot) {
    for (uint8_t i = 0; m_pStats != nullptr && i < CQVCCreatureStats::kNumClassSlots; ++i) {
        if (IsPsiClass(m_pStats->GetClass(i))) {
            *slot = i;
            return 1;
        }
    }
    return 0;
}

// A power is hostile when its PSIHOSTILE cell can be read and is not empty. A missing table or a
// failed read counts as not hostile.
int CQVCCreature::IsHostilePower(uint32_t power) {
    C2DA* spells =
        g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pSpellsTable : nullptr;
    CQelString hostile;
    return spells != nullptr && spells->GetCQelStringEntry(static_cast<int>(power), CQelString("PSIHOSTILE"), &hostile) &&
                   hostile.CStr()[0] != '\0'
               ? 1
               : 0;
}

// This creature is the target and the actor is the one whose classes are searched. The tests run
// in order: forms first, then five fixed powers, then an actor with a psi class, then one of the
// automech race. An actor that fits none of them sends nothing.
void CQVCCreature::PsiMenuAction(uint32_t id, CQVCCreature* actor) {
    const uint32_t power = id & ~kCreatureHandlersPowerBit;
    if (IsFormPower(power)) {
        ActionMenuForm(power, actor);
        return;
    }
    if (g_cQVCCreatureServices.SendCastSpell == nullptr) {
        return;
    }
    const Vector zero(0.0f, 0.0f, 0.0f);
    // These five go out with class slot 0 and without a class search or tutorial, so they work
    // even when the actor is null.
    if (power == 201 || power == 269 || power == 271 || power == 272 || power == 273) {
        PerformCastSpell(power, m_idSelf, zero, 0, 0, 0, 0);
        return;
    }
    uint8_t slot = 0;
    if (actor != nullptr && actor->GetPsiClassSlot(&slot)) {
        // Hostile powers offer tutorial 4 and the rest offer 3. If the window opens, nothing is
        // cast here; the slot and the power number have been handed to the window.
        if (!OfferTutorial(IsHostilePower(power) ? 4 : 3, m_idSelf, slot, static_cast<int>(power))) {
            PerformCastSpell(power, m_idSelf, zero, slot, 0, 0, 0);
        }
        return;
    }
    // Reached only when no psi class slot was found. For race 5 the power number goes out through
    // SendUseItem instead, aimed at this creature's id and position.
    if (actor != nullptr && actor->m_pStats != nullptr &&
        actor->m_pStats->m_nRace == kCreatureHandlersAutomechRace) {
        if (g_cQVCCreatureServices.SendUseItem != nullptr) {
            g_cQVCCreatureServices.SendUseItem(power, 0, 0, m_idSelf, m_vPosition);
        }
    }
}

// Combat mode is set before the power is sorted out, so the actor is in it whichever way
// PsiMenuAction ends.
void CQVCCreature::PsiMenuHostileAction(uint32_t id, CQVCCreature* actor) {
    if (actor != nullptr) {
        actor->SetCombatMode(1);
    }
    PsiMenuAction(id, actor);
}

// Sets the form straight on the server object of this creature, not of the actor, and sends no
// cast order. Without a server object there is neither a change nor a message.
void CQVCCreature::ActionMenuForm(uint32_t form, CQVCCreature*) {
    CQVSObject* server = GetServerObject();
    if (server == nullptr) {
        return;
    }
    if (g_cQVCCreatureActionServices.SetCurrentForm != nullptr) {
        g_cQVCCreatureActionServices.SetCurrentForm(server, static_cast<int>(form));
    }
    if (IsFormPower(form)) {
        // One text per form, in the same order as the power numbers: form 260 shows 124098 + 2 =
        // 124100, and the last, 268, shows 124108.
        HudMessage(124098 + (form - 258));
    }
}

void CQVCCreature::ActionMenuSwapImplantRegen(uint32_t, CQVCCreature*) {
    ActionSwapImplant(0x408);
}

void CQVCCreature::ActionMenuSwapImplantStr(uint32_t, CQVCCreature*) {
    ActionSwapImplant(0x409);
}

// The ids are not in the order of these methods: Agi is 0x40B and End is 0x40A, so they become
// implants 4 and 3.
void CQVCCreature::ActionMenuSwapImplantAgi(uint32_t, CQVCCreature*) {
    ActionSwapImplant(0x40B);
}

void CQVCCreature::ActionMenuSwapImplantEnd(uint32_t, CQVCCreature*) {
    ActionSwapImplant(0x40A);
}

// Turns the menu id into an implant number from 1 to 4 and keeps the old one in a second global.
// For 0x40A the number is 3 and the HUD text is 48438 + 2 = 48440.
void CQVCCreature::ActionSwapImplant(uint32_t id) {
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    const int current = a.GetGlobalNumber != nullptr ? a.GetGlobalNumber("HARNOTH_CUR_IMPLANT") : 0;
    // The current number must be copied before HARNOTH_CUR_IMPLANT is overwritten below, or the
    // previous implant would be lost.
    if (a.SetGlobalNumber != nullptr) {
        a.SetGlobalNumber("HARNOTH_P_IMPLANT", current);
    }
    if (id < 0x408 || id > 0x40B) {
        return;
    }
    const int implant = static_cast<int>(id - 0x408) + 1;
    if (a.SetGlobalNumber != nullptr) {
        a.SetGlobalNumber("HARNOTH_CUR_IMPLANT", implant);
    }
    // The script starts only after both globals are written, so it runs with the new pair in
    // place.
    if (a.RunScript != nullptr && GetServerObject() != nullptr) {
        a.RunScript("a_swapimplant", GetServerObject());
    }
    HudMessage(48438 + static_cast<uint32_t>(implant - 1));
}

void CQVCCreature::ActionMenuSelectBehavior(uint32_t id, CQVCCreature* actor) {
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    CQVSObject* server = actor != nullptr ? actor->GetServerObject() : nullptr;
    uint16_t state = 0;
    // The read serves as a gate: only its success counts, and the old state is not used to work
    // out the new one.
    if (server == nullptr || a.GetAIState == nullptr || !a.GetAIState(server, &state)) {
        return;
    }
    const int force = LastClassIsForce(m_pStats);
    uint16_t newState = 0;
    uint8_t tutorial = 0;
    uint32_t message = 0;
    // The new state is always the id less 0x407, so 0x410 gives 9 and 0x414 gives 13. 0x411 has no
    // case and returns with the rest, before anything has changed.
    switch (id) {
        case 0x410: newState = 9, tutorial = 61, message = 123708; break;
        case 0x412: newState = 11, tutorial = 63, message = 123710; break;
        case 0x413: newState = 12, tutorial = 64, message = 123711; break;
        case 0x414:
            newState = 13;
            // This entry has two wordings, picked by whether the last class of this creature
            // passes CQVClass::IsTarn.
            tutorial = force ? 65 : 66;
            message = force ? 126014 : 126054;
            break;
        default: return;
    }
    if (a.SetAIState != nullptr) {
        a.SetAIState(server, newState);
    }
    // The result is ignored on purpose of flow: the state is already set, and the HUD message
    // follows whether or not a window opened. 0x7F000000 fills both object places because no
    // object is involved.
    OfferTutorial(tutorial, 0x7F000000, 0x7F000000, 0);
    HudMessage(message);
}

void CQVCCreature::ActionMenuUseAttackFeat(uint32_t feat, CQVCCreature* actor) {
    const uint32_t number = feat & ~CQVGuiInterfaceAction::kFeatBit;
    // The number has to fit 16 bits because GetFeat and the attack order take a uint16_t. Without
    // the test 0x10001 would be cut down to feat 1.
    if (g_pRules == nullptr || number > 0xFFFF || g_pRules->GetFeat(static_cast<uint16_t>(number)) == nullptr) {
        return;
    }
    if (!OfferTutorial(0, m_idSelf, 0x7F000000, static_cast<int>(number))) {
        PerformCombatFeat(number, actor);
    }
}

// Sends the attack on this creature with the feat attached, then puts the actor in combat mode.
// The number is cut to 16 bits here, so callers must have checked its range as
// ActionMenuUseAttackFeat does.
void CQVCCreature::PerformCombatFeat(uint32_t feat, CQVCCreature* actor) {
    if (g_cQVCCreatureServices.SendAttack != nullptr) {
        g_cQVCCreatureServices.SendAttack(m_idSelf, static_cast<uint16_t>(feat));
    }
    if (actor != nullptr) {
        actor->SetCombatMode(1);
    }
}

void CQVCCreature::ActionMenuAttack(uint32_t, CQVCCreature* actor) {
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    const uint64_t actorId = actor != nullptr ? actor->m_idSelf : 0x7F000000;
    const uint32_t mash = a.GetAttackMashTimer != nullptr ? a.GetAttackMashTimer() : 0;
    // Tutorial 35 is offered only while the mash timer runs. If it does not open, the code falls
    // through to tutorial 34, and if that does not open either, the attack goes ahead.
    if (mash != 0 && OfferTutorial(35, actorId, m_idSelf, 0)) {
        return;
    }
    if (OfferTutorial(34, actorId, m_idSelf, 0)) {
        return;
    }
    if (actor != nullptr) {
        actor->SetCombatMode(1);
        CQVParty* party = Party();
        if (actor->m_bInParty && party != nullptr) {
            // The actor has its combat mode already, and the loop takes the party from index 1.
            // Members that have no creature in the client's table are passed over.
            for (int i = 1; i < party->GetNumMembers(); ++i) {
                if (CQVCCreature* member = ClientCreature(party->GetCharacter(i))) {
                    member->SetCombatMode(1);
                }
            }
        }
        // Started only after both tutorial offers were declined, so a click that opened a window
        // does not count as an attack.
        if (a.SetAttackMashTimer != nullptr) {
            a.SetAttackMashTimer(kAttackMashMs);
        }
    }
    if (g_cQVCCreatureServices.SendAttack != nullptr) {
        // Feat 0 marks a plain attack; PerformCombatFeat uses the same order with a feat number.
        g_cQVCCreatureServices.SendAttack(m_idSelf, 0);
    }
}

void CQVCCreature::PartyMenuUseItem(uint32_t id, CQVCCreature* actor) {
    const uint64_t item = id & ~kCreatureHandlersItemBit;
    // When the actor targets itself the position is sent as zero and only the id names the target.
    // Otherwise the target's own position goes along.
    const Vector position = actor == this ? Vector(0.0f, 0.0f, 0.0f) : m_vPosition;
    PerformUseItem(item, 0, m_idSelf, position);
}

// With a party the use takes two passes. The first stores the item in the GUI and sets
// m_bChoosingPartyMember; a later call finds m_nChosenPartyMember filled in and sends the order. A
// controller skips the choice and uses the item on this creature at once.
void CQVCCreature::PartyMenuUseItemSelect(uint32_t id, CQVCCreature* actor) {
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    const uint64_t itemId = id & ~kCreatureHandlersItemBit;
    if (a.GetInitiatedByController != nullptr && a.GetInitiatedByController()) {
        if (CanUse(actor, itemId, 1, 1)) {
            PartyMenuUseItem(id, actor);
        }
        return;
    }
    CQVCItem* item = CreatureHandlersClientItem(itemId);
    const int type = item != nullptr ? BaseItemType(item->m_nBaseItem) : -1;
    CQVParty* party = Party();
    CGuiInGame* gui = CreatureHandlersInGameGui();
    // A party of one, or an item of base type 47, needs no choice and goes to the code at the end.
    if (PartySize() > 1 && type != 47) {
        if (gui == nullptr) {
            return;
        }
        if (gui->m_bChoosingPartyMember) {
            const int chosen = gui->m_nChosenPartyMember;
            // A negative number means nobody has been picked yet, so the choosing flag stays set
            // for the next call.
            if (chosen >= 0) {
                gui->m_bChoosingPartyMember = 0;
                // The party pointer is not tested here because a PartySize above 1 already proves
                // it is not null.
                CQVCCreature* member = ClientCreature(party->GetCharacter(chosen));
                if (member != nullptr && CanUse(member, itemId, 0, 1)) {
                    PerformUseItem(itemId, 0, member->m_idSelf, member->m_vPosition);
                }
            }
        } else if (type == 20) {
            // Base type 20 asks for no party member: it is used directly on the creature that was
            // clicked.
            PerformUseItem(itemId, 0, m_idSelf, m_vPosition);
        } else {
            gui->m_oidItemToUse = itemId;
            gui->m_bChoosingPartyMember = 1;
        }
        // The pick is cleared on every path through this block, so an old choice cannot be taken
        // for the next item.
        gui->m_nChosenPartyMember = -1;
        return;
    }
    // Without a GUI or a pick, party member 0 is the one whose right to use the item is tested.
    const int chosen = gui != nullptr && gui->m_nChosenPartyMember >= 0 ? gui->m_nChosenPartyMember : 0;
    CQVCCreature* member = party != nullptr ? ClientCreature(party->GetCharacter(chosen)) : nullptr;
    if (member != nullptr && CanUse(member, itemId, 0, 1)) {
        PerformUseItem(itemId, 0, m_idSelf, m_vPosition);
    }
}

void CQVCCreature::PartyMenuUseHostileItem(uint32_t id, CQVCCreature* actor) {
    CQVCItem* item = CreatureHandlersClientItem(id & ~kCreatureHandlersItemBit);
    const int type = item != nullptr ? BaseItemType(item->m_nBaseItem) : -1;
    // Only base types 6 and 49 offer tutorial 1. The id is passed with its item bit still on,
    // since PartyMenuUseItem clears it later.
    if ((type == 6 || type == 49) &&
        OfferTutorial(1, m_idSelf, actor != nullptr ? actor->m_idSelf : 0x7F000000, static_cast<int>(id))) {
        return;
    }
    PerformUseHostileItem(id, actor);
}

void CQVCCreature::PerformUseHostileItem(uint32_t id, CQVCCreature* actor) {
    if (actor != nullptr) {
        actor->SetCombatMode(1);
    }
    PartyMenuUseItem(id, actor);
}

void CQVCCreature::PartyMenuStealth(uint32_t, CQVCCreature*) {
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    const int solo = a.GetSoloMode != nullptr ? a.GetSoloMode() : 0;
    // A party that is not in solo mode gets the solo mode question instead of the skill. The skill
    // order is sent only when solo is on or the party has at most one member.
    if (!solo && PartySize() > 1) {
        CGuiInGame* gui = CreatureHandlersInGameGui();
        if (gui != nullptr && g_cQVCObjectServices.GuiShowSoloModeQuery != nullptr) {
            g_cQVCObjectServices.GuiShowSoloModeQuery(gui, 1);
        }
        return;
    }
    PerformSkill(2, 0, m_idSelf);
}

void CQVCCreature::ActionMenuSwitchWeapons(uint32_t id, CQVCCreature*) {
    CQVSObject* server = GetServerObject();
    const CQVCWorldObjectServices& w = g_cQVCWorldObjectServices;
    // The guard refuses another switch while it is above zero. The area's restriction can be
    // checked only when there is a server object to ask about.
    if (m_nSwitchWeaponsGuard > 0 ||
        (server != nullptr && w.GetCreatureAreaRestrictMode != nullptr && w.GetCreatureAreaRestrictMode(server))) {
        return;
    }
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    if (a.SendSwitchWeapons != nullptr) {
        // The last argument is 1 only when the call came with kNoAction, that is, not from a menu
        // entry with an id of its own.
        a.SendSwitchWeapons(m_idSelf, id == CQVGuiInterfaceAction::kNoAction ? 1 : 0);
    }
    m_nSwitchWeaponsGuard = kSwitchWeaponsGuardMs;
}

// A dialog starts only when the GUI accepts clicks, no dialog is running (state 0) and this
// creature is not in combat. Setting the state to 1 at the end makes a second click fail the same
// test.
void CQVCCreature::ActionInitiateDialog(uint32_t, CQVCCreature*) {
    CGuiInGame* gui = CreatureHandlersInGameGui();
    if (gui == nullptr || g_cQVCObjectServices.GuiGetCanClick == nullptr ||
        !g_cQVCObjectServices.GuiGetCanClick(gui) || gui->GetGlobalDialogState() != 0 ||
        m_bCombatState != 0) {
        return;
    }
    CQVSObject* server = GetServerObject();
    if (server == nullptr) {
        return;
    }
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    // Old actions are cleared before the turn and the dialog order, so that neither is queued
    // behind them or cleared along with them.
    ClearAllActions();
    CQVParty* party = Party();
    const uint64_t leader = party != nullptr && party->GetNumMembers() > 0 ? party->GetCharacter(0) : 0x7F000000;
    // The turn towards the leader needs a leader that the client knows as a creature and a server
    // object that allows turning on a click. Failing that, the dialog still starts.
    if (leader != 0x7F000000 && ClientCreature(leader) != nullptr && a.GetOrientOnClick != nullptr &&
        a.GetOrientOnClick(server) && a.FaceObject != nullptr) {
        a.FaceObject(server, leader);
    }
    if (a.SendDialog != nullptr) {
        a.SendDialog(m_idSelf);
    }
    gui->SetGlobalDialogState(1);
}

// With override at 0 the blades are left as they are. Otherwise both hand slots, 0x10 and 0x20,
// are powered on or off alike, and a hand without a client item is passed over.
void CQVCCreature::SetOverrideGlowbladeState(int override, int powered, int instant) {
    if (!override) {
        return;
    }
    for (uint32_t slot : {0x10u, 0x20u}) {
        if (CQVCItem* item = CreatureHandlersClientItem(GetEquippedItemID(slot))) {
            item->PowerItem(powered, 1, instant, 0);
        }
    }
}

void CQVCCreature::SetCombatMode(int flag) {
    // Only bit 0 is combat mode, and the other seven bits are kept: 0x06 becomes 0x07 when
    // switched on and goes back to 0x06 when switched off.
    m_nFlags = static_cast<uint8_t>((m_nFlags & ~1u) | (flag ? 1u : 0u));
    const CQVCObjectServices& s = g_cQVCObjectServices;
    const CQVCCreatureActionServices& a = g_cQVCCreatureActionServices;
    // The client has one combat mode of its own, which follows the player's creature. Other
    // creatures change only their own flag.
    if (s.GetPlayerCreature != nullptr && s.GetPlayerCreature() == this && a.SetClientCombatMode != nullptr) {
        a.SetClientCombatMode(flag);
    }
}
