/*
 * Lets the player choose companions and applies the choice to the running game. OnPanelAdded reads
 * the server's party table and fills each slot's flags, party position and button state; the enter
 * and toggle handlers then change only the preview, the buttons and the count. Nothing in the
 * party changes until AcceptParty compares each button with its slot's party position, first
 * removing who was deselected and then spawning who was added. SetOpening has to run before the
 * panel is added, because OnPanelAdded reads the forced flags and the opened-by-script state.
 * OnPanelRemoved finally destroys the companion creatures whose slot lacks kKeep.
 */
#include "CQVGuiPartySelection.h"

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CPathfindInformation.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCMessage.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVParty.h"
#include "CQVPartyTable.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVVirtualMachineCommands.h"
#include "CQelSound.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "OrvekFloatingButtonIcon.h"
#include "COzmCamera.h"
#include "CQVCCreatureStatsServices.h"
#include "QVScreenServices.h"

namespace {

// The id that stands for no object: the lookups below answer null or -1 for it without asking the
// server or the party.
constexpr uint64_t kPartyNoObject = 0x7F000000;
constexpr uint8_t kPartyTutorialRow = 41;
constexpr int kPartyAchievement = 36;
constexpr float kSpawnSafeRadius = 5.0f;
// The straight-walk test's answers that keep a spawn point.
constexpr int kWalkClear = 1;
constexpr int kWalkBlockedByCreature = -3;
constexpr float kPreviewViewAngle = 22.726f;

using PartySelFn = CQVGuiEventFn;

// The server of this process, whose objects the screen changes directly.
CServerQelAppInternal* PartyServer() {
    return CServerQelAppInternal::s_pInternal;
}

// The table is a member of the server object, so the pointer lasts only as long as the server
// does. Null means there is no server; the screen then treats every companion as unavailable.
CQVPartyTable* PartyTableOfServer() {
    CServerQelAppInternal* server = PartyServer();
    return server != nullptr ? &server->m_cPartyTable : nullptr;
}

CQVParty* PartySelClientParty() {
    CClientQelAppInternal* client = QVScreenClient();
    return client != nullptr ? client->m_pParty : nullptr;
}

CQVSCreature* PartySelCreature(uint64_t serverId) {
    CServerQelAppInternal* server = PartyServer();
    return server != nullptr && serverId != kPartyNoObject ? server->GetCreatureByGameObjectID(serverId) : nullptr;
}

CQVSCreature* PartyPlayerCreature() {
    CServerQelAppInternal* server = PartyServer();
    return server != nullptr ? server->GetCreatureByGameObjectID(server->GetPlayerCreatureId()) : nullptr;
}

// The client party's index of the server creature's twin; -1.
int PartySelClientIndex(uint64_t serverId) {
    // The client party is searched by client ids, so the server id has to be translated before the
    // lookup.
    CQVParty* party = PartySelClientParty();
    return party != nullptr && serverId != kPartyNoObject ? party->GetIndex(ServerToClientObjectId(serverId)) : -1;
}

// Class 255 marks an empty slot. The scan doesn't stop at the first empty one, so the highest used
// slot wins: with classes in slots 0 and 1 only, the result is 1, and OnEnter shows that class's
// name. With no class at all the result is 0.
uint8_t PartySelLastClassSlot(const CQVSCreatureStats* stats) {
    uint8_t last = 0;
    for (uint8_t slot = 0; slot < CQVSCreatureStats::kMaxClasses; ++slot)
        if (stats->GetClass(slot) != 255)
            last = slot;
    return last;
}

int PartyPadConnected() {
    return IsJoystickConnected() ? 1 : 0;
}

}  // namespace

CQVGuiPartySelection::CQVGuiPartySelection(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    // Controls are bound by tag between this call and StopLoadFromLayout. The slot tags carry the
    // slot index, LBL_NA0 to LBL_NA11, so the layout's numbering has to match the party table's
    // companion numbers.
    StartLoadFromLayout(CResRef("partyselect_p"), 1, 1);
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = m_aSlots[i];
        CQelString tag;
        tag.Format("LBL_NA%d", i);
        InitControl(slot.m_cNA, tag, 1, 1);
        tag.Format("LBL_CHAR%d", i);
        InitControl(slot.m_cPortrait, tag, 1, 1);
        tag.Format("BTN_NPC%d", i);
        InitControl(slot.m_cButton, tag, 1, 1);
        slot.m_cButton.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<PartySelFn>(&CQVGuiPartySelection::OnToggled));
        slot.m_cButton.AddEvent(CQVGuiControl::kEventEnter, this, static_cast<PartySelFn>(&CQVGuiPartySelection::OnEnter));
        slot.m_cButton.AddEvent(CQVGuiControl::kEventLeave, this, static_cast<PartySelFn>(&CQVGuiPartySelection::OnExit));
        // The button carries the address of its own slot, which the handlers cast back with
        // GetUserValue. That holds because m_aSlots is an array inside the panel; moving or
        // copying the panel would leave the buttons pointing at the old slots.
        slot.m_cButton.SetUserValue(reinterpret_cast<intptr_t>(&slot));
        slot.m_cButton.m_cHilight.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
        slot.m_cButton.m_cHilight.m_cParams.SetPulsingAlpha(1, 1, 0);
        slot.m_cButton.SetFlag(CQVGuiControl::kTakesFocus, 0);
        slot.m_pPreview = nullptr;
        slot.m_nSlot = i;
        slot.m_bHidden = 0;
    }
    InitControl(m_cCount, CQelString("LBL_COUNT"), 1, 1);
    InitControl(m_cNpcName, CQelString("LBL_NPC_NAME"), 1, 1);
    InitControl(m_cNpcLevel, CQelString("LBL_NPC_LEVEL"), 1, 1);
    InitControl(m_c3D, CQelString("LBL_3D"), 1, 1);
    InitControl(m_cTitle, CQelString("LBL_TITLE"), 1, 1);
    InitControl(m_cAvailable, CQelString("LBL_AVAILABLE"), 1, 1);
    InitControl(m_cBevelL, CQelString("LBL_BEVEL_L"), 1, 1);
    InitControl(m_cBevelM, CQelString("LBL_BEVEL_M"), 1, 1);
    InitControl(m_cDone, CQelString("BTN_DONE"), 1, 1);
    InitControl(m_cBack, CQelString("BTN_BACK"), 1, 1);
    InitControl(m_cAccept, CQelString("BTN_ACCEPT"), 1, 1);
    InitNumberedControls(m_aBars, "LBL_BAR%d");
    InitControl(m_cNameBack, CQelString("LBL_NAMEBACK"), 1, 1);
    StopLoadFromLayout();

    // The preview scene: the room with its light model, the camera on the
    // light model's hook. Without those models there is no 3D preview.
    CQVGuiScene* scene = m_c3D.GetScene();
    if (scene->AddModel(CQelString("gui3D_room"), 0) != nullptr) {
        COzmObject* light = scene->AddModel(CQelString("charrec_light"), 1);
        if (light != nullptr && m_c3D.GetCamera() != nullptr) {
            m_c3D.GetCamera()->AttachToObject(light, "camerahook", 1);
            m_c3D.GetCamera()->SetViewAngle(kPreviewViewAngle);
            // Set only when room, light and camera are all there. OnEnter tests it before it gives
            // a preview an appearance and also uses it as the visibility of the 3D view, so
            // without a scene the name and level still appear.
            m_b3DScene = 1;
        }
    }
    m_c3D.SetVisible(0);
    m_cDone.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<PartySelFn>(&CQVGuiPartySelection::OnDone));
    OrvekAddButtonIcon(&m_cDone, 'x');
    m_cDone.SetFlag(CQVGuiControl::kTakesFocus, 0);
    OrvekAddButtonIcon(&m_cBack, 'b');
    m_cBack.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cBack.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<PartySelFn>(&CQVGuiPanel::OnBButtonPressed));
    m_cAccept.SetFlag(CQVGuiControl::kTakesFocus, 0);
    // The accept button shares the handler of the portrait buttons but has no slot of its own;
    // OnToggled recognises it by address and acts on m_pFocused instead.
    m_cAccept.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<PartySelFn>(&CQVGuiPartySelection::OnToggled));
    m_pFocused = nullptr;
    m_bSelectionAllowed = 1;
    m_bOpenedByScript = 0;
    m_bCancelAllowed = 0;
    m_nRefusal = kRefusedHere;
}

CQVGuiPartySelection::~CQVGuiPartySelection() {
    for (Slot& slot : m_aSlots) {
        // A preview has to leave the scene before it is deleted, or the scene would still refer to
        // it. OnPanelRemoved and OnExit do the same and set the pointer to null, so a preview is
        // never deleted twice.
        if (slot.m_pPreview != nullptr)
            slot.m_pPreview->AttachToScene(nullptr);
        delete slot.m_pPreview;
        slot.m_pPreview = nullptr;
    }
}

// Old forced flags are cleared before the new ones are set, so nothing carries over from an
// earlier opening. For example, forced1 = 3 and forced2 = -1 with cancelAllowed 0 marks slot 3
// alone, and CanCancel then answers 0.
void CQVGuiPartySelection::SetOpening(const CQelString& exitScript, int openedByScript, int forced1, int forced2,
                                      int cancelAllowed) {
    m_sExitScript = exitScript;
    m_bOpenedByScript = openedByScript;
    m_bCancelAllowed = cancelAllowed;
    m_bForcedPresent = 0;
    for (Slot& slot : m_aSlots)
        slot.m_nFlags = static_cast<uint8_t>(slot.m_nFlags & ~kForced);
    SetForcedNPC(forced1, forced2);
}

// Only adds forced slots, never clears them. An index outside 0 to 11, such as -1, names nobody,
// and the same index twice does no harm because the flag is just set again.
void CQVGuiPartySelection::SetForcedNPC(int first, int second) {
    for (int slot : {first, second}) {
        if (slot >= 0 && slot < kSlots) {
            m_bForcedPresent = 1;
            m_aSlots[slot].m_nFlags |= kForced;
        }
    }
}

// Cancelling is free when the player opened the screen and nobody is forced. In the other cases
// the opener has to permit it through m_bCancelAllowed, which overrides both conditions.
int CQVGuiPartySelection::CanCancel() const {
    return (!m_bForcedPresent && !m_bOpenedByScript) || m_bCancelAllowed;
}

// Only colours change here. The button still receives its events, so the handlers must check for
// themselves whether a press may take effect.
void CQVGuiPartySelection::SetButtonLook(CQVGuiButton& button, int enabled) {
    button.m_cText.m_cParams.SetDefaultColor(enabled ? CGuiInGame::COLOR_NEW_TEXT : CGuiInGame::COLOR_NEW_GREEN);
    button.m_cBorder.m_cParams.m_vColor = enabled ? CGuiInGame::COLOR_NEW_GREEN : CGuiInGame::DISABLED_TEXT;
}

// m_bHidden is kept apart from the controls' visibility because OnPanelAdded later switches the
// label and the portrait one by one and must not bring back a slot that was hidden here.
void CQVGuiPartySelection::ShowSlot(Slot& slot, int show) {
    slot.m_cButton.SetVisible(show);
    slot.m_cNA.SetVisible(show);
    slot.m_cPortrait.SetVisible(show);
    slot.m_bHidden = show ? 0 : 1;
}

void CQVGuiPartySelection::OnPanelAdded() {
    CQVPartyTable* table = PartyTableOfServer();
    CQVParty* party = PartySelClientParty();
    CQVSCreature* player = PartyPlayerCreature();
    // 1 to 4: may the party change here and now?
    CQVSArea* area = player != nullptr ? player->GetArea() : nullptr;
    // An area marked unescapable forbids changes unless a script opened the screen; no known area
    // counts as permission. The tests below can only withdraw the permission, and m_nRefusal keeps
    // the text that OnToggled shows when it is gone.
    m_bSelectionAllowed = area == nullptr || !area->m_bUnescapable ? 1 : m_bOpenedByScript;
    m_nRefusal = kRefusedHere;
    if (player != nullptr && player->m_bPlayerCreated == 0)
        m_bSelectionAllowed = 0;
    if (m_bSelectionAllowed && party != nullptr) {
        if (!party->IsPartyHealthy()) {
            m_bSelectionAllowed = 0;
            m_nRefusal = kRefusedUnhealthy;
        } else if (party->IsPartyInCombat()) {
            m_bSelectionAllowed = 0;
            m_nRefusal = kRefusedInCombat;
        }
    }
    // This has to stay after the other tests, because an opening by script overrules all of them,
    // including poor health and combat.
    if (m_bOpenedByScript) {
        m_bSelectionAllowed = 1;
        m_nRefusal = kRefusedHere;
    }
    SetButtonLook(m_cBack, CanCancel());
    // With forced companions the count starts at 0, since the loop below then selects the forced
    // slots only and counts each one. If the party has two others and available slot 3 is forced,
    // the count ends at 1 and those two start deselected, so accepting makes them leave.
    m_nSelectedCount = m_bForcedPresent || table == nullptr ? 0 : table->m_nNumMembers;

    Slot* firstAvailable = nullptr;
    if (table != nullptr) {
        table->AddGameInProgress();
        // Must run before the slot loop, which reads the m_bHidden values set here.
        UpdateVisibleCharacters();
        for (int p = 0; p < CQVPartyTable::kNumPUPSlots; ++p)
            table->SavePuppet(p, 0);
        if (table->GetNumNPCAvailable() >= 10)
            if (g_cQVCCreatureStatsServices.UnlockAchievement != nullptr)
                g_cQVCCreatureStatsServices.UnlockAchievement(kPartyAchievement);
    } else {
        UpdateVisibleCharacters();
    }
    const int pad = PartyPadConnected();
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = m_aSlots[i];
        slot.m_cButton.SetSelected(0);
        if (table == nullptr || !table->GetIsNPCAvailable(i)) {
            // An unavailable companion gets kKeep although nothing is shown for it, so that
            // OnPanelRemoved doesn't try to destroy a creature for this slot. Without kToggle a
            // press brings only a notice.
            slot.m_nFlags = static_cast<uint8_t>((slot.m_nFlags & ~kToggle) | kKeep);
            slot.m_nPartyPosition = -1;
            if (!slot.m_bHidden) {
                slot.m_cNA.SetVisible(pad ? 0 : 1);
                slot.m_cPortrait.SetVisible(0);
            }
            continue;
        }
        if (firstAvailable == nullptr)
            firstAvailable = &slot;
        CResRef portrait;
        // The companion is looked up with 0 as the second argument first, and with 1 only when
        // that finds no creature. Keeping the two steps apart is what lets kKeep tell creatures
        // that were already there from those made for this screen.
        uint64_t id = table->GetNPCObject(i, 0, 1);
        if (CQVSCreature* creature = PartySelCreature(id)) {
            table->SaveMember(i, 0);
            portrait = creature->GetPortraitBasedOnAlignment();
            slot.m_nFlags |= kKeep;
        } else {
            // Made only to be shown: it goes again when the screen closes,
            // unless it joins the party.
            id = table->GetNPCObject(i, 1, 1);
            if (CQVSCreature* made = PartySelCreature(id))
                portrait = made->GetPortraitBasedOnAlignment();
            slot.m_nFlags = static_cast<uint8_t>(slot.m_nFlags & ~kKeep);
        }
        slot.m_nFlags |= kToggle;
        // This position is what the final choice is compared with: a position other than -1 on a
        // deselected button means the companion leaves, and -1 on a selected button means it
        // joins.
        slot.m_nPartyPosition = table->GetIsMember(i) ? PartySelClientIndex(table->GetNPCObject(i)) : -1;
        if (!m_bForcedPresent) {
            if (table->GetIsMember(i))
                slot.m_cButton.SetSelected(1);
        } else if (slot.m_nFlags & kForced) {
            // A forced companion is selected and loses kToggle, so the player cannot take it out
            // again.
            slot.m_cButton.SetSelected(1);
            ++m_nSelectedCount;
            slot.m_nFlags = static_cast<uint8_t>(slot.m_nFlags & ~kToggle);
        }
        // A companion that is available but not selectable is dimmed and loses kToggle, while its
        // button keeps the state set above. A member of this kind therefore stays chosen.
        if (table->GetNPCSelectability(i) == 0) {
            slot.m_cPortrait.m_cBorder.m_cParams.m_fAlpha = 0.25f;
            slot.m_nFlags = static_cast<uint8_t>(slot.m_nFlags & ~kToggle);
        } else {
            slot.m_cPortrait.m_cBorder.m_cParams.m_fAlpha = 1.0f;
        }
        if (!slot.m_bHidden) {
            slot.m_cPortrait.SetVisible(1);
            slot.m_cNA.SetVisible(0);
        }
        slot.m_cPortrait.m_cBorder.m_cParams.SetFillImage(portrait, 1);
    }
    UpdateCount();
    if (table != nullptr)
        table->RemoveGameInProgress();

    // Without a pad the first available companion gets the focus and an enter event sent by hand,
    // so its preview is there from the start. The value is 1 because OnEnter ignores events with
    // value 0.
    if (firstAvailable != nullptr && !pad) {
        SetActiveControl(&firstAvailable->m_cButton, 0);
        firstAvailable->m_cButton.HandleInputEvent(CQVGuiControl::kEventEnter, 1);
    } else {
        SetActiveControl(&m_cBack, 0);
    }
    CQVGuiPanel::OnPanelAdded();
    if (CClientQelAppInternal* client = QVScreenClient())
        client->ShowTutorialWindow(kPartyTutorialRow, kPartyNoObject, kPartyNoObject, 0);
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->EnableCharacterChangeButtons(0);
}

void CQVGuiPartySelection::UpdateVisibleCharacters() {
    CQVPartyTable* table = PartyTableOfServer();
    auto available = [table](int i) { return table != nullptr && table->GetIsNPCAvailable(i); };
    // Slots 7 and 10 are alternatives, and so are 4 and 11: one of each pair is shown. If 10 is
    // available and 11 is not, s is 10 and t is 4, so 7 and 11 are hidden. Without a table the
    // lower numbers, 7 and 4, are shown.
    const int s = available(10) ? 10 : 7;
    const int t = available(11) ? 11 : 4;
    ShowSlot(m_aSlots[s], 1);
    ShowSlot(m_aSlots[s == 10 ? 7 : 10], 0);
    ShowSlot(m_aSlots[t], 1);
    ShowSlot(m_aSlots[t == 11 ? 4 : 11], 0);
    const int pad = PartyPadConnected();
    auto button = [this](int i) -> CQVGuiPartySelectionButton& { return m_aSlots[i].m_cButton; };
    CQVGuiControl* below = pad ? static_cast<CQVGuiControl*>(&button(0)) : &m_cDone;
    CQVGuiPartySelectionButton& shownS = button(s);
    CQVGuiPartySelectionButton& shownT = button(t);
    // The fixed neighbours are linked again each time to whichever button of the pair is shown, so
    // that moving the focus can't end on the hidden one. With s = 10, moving down from button 5
    // reaches button 10. Without a pad, the done button sits between the shown button and button
    // 0.
    button(5).SetMoveToControl(CQVGuiNavigable::kDown, &shownS);
    button(0).SetMoveToControl(CQVGuiNavigable::kUp, pad ? static_cast<CQVGuiControl*>(&shownS) : &m_cDone);
    button(8).SetMoveToControl(CQVGuiNavigable::kLeft, &shownS);
    button(9).SetMoveToControl(CQVGuiNavigable::kRight, &shownS);
    shownS.SetMoveToControl(CQVGuiNavigable::kUp, &button(5));
    shownS.SetMoveToControl(CQVGuiNavigable::kLeft, &button(9));
    shownS.SetMoveToControl(CQVGuiNavigable::kDown, below);
    shownS.SetMoveToControl(CQVGuiNavigable::kRight, &button(8));
    button(2).SetMoveToControl(CQVGuiNavigable::kDown, &shownT);
    button(6).SetMoveToControl(CQVGuiNavigable::kUp, &shownT);
    button(3).SetMoveToControl(CQVGuiNavigable::kLeft, &shownT);
    button(3).SetMoveToControl(CQVGuiNavigable::kRight, &shownT);
    shownT.SetMoveToControl(CQVGuiNavigable::kUp, &button(2));
    shownT.SetMoveToControl(CQVGuiNavigable::kLeft, &button(3));
    shownT.SetMoveToControl(CQVGuiNavigable::kDown, &button(6));
    shownT.SetMoveToControl(CQVGuiNavigable::kRight, &button(3));
}

// Shows how many may still be chosen, not how many are: with one selected the text begins with 2 -
// 1 = 1.
void CQVGuiPartySelection::UpdateCount() {
    CQelString text;
    text.Format("%d ", kMaxChosen - m_nSelectedCount);
    m_cCount.SetText(text + GuiTalkText(kCountText));
}

void CQVGuiPartySelection::SetAddRemoveLabel(int adding) {
    CQelString text = GuiTalkText(adding ? kAddText : kRemoveText);
    // With two chosen, adding is greyed out while removing stays enabled, since a removal is the
    // way to make room. When the selection is refused altogether, both are greyed.
    const int enabled = !(adding && m_nSelectedCount >= kMaxChosen) && m_bSelectionAllowed;
    SetButtonLook(m_cAccept, enabled);
    OrvekAddStringIcon(text, 'a');
    m_cAccept.SetText(text);
}

void CQVGuiPartySelection::ShowNotice(uint32_t stringRef) {
    m_nLastNotice = stringRef;
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box == nullptr || m_pManager == nullptr)
        return;
    box->SetAllowCancel(0);
    // The message box is shared with the question asked in OnDone. Without clearing the callback
    // here, OK on a plain notice could still call ConfirmPartySelection and finish the screen.
    box->SetCallback(nullptr, nullptr);
    box->SetMessage(stringRef);
    m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
}

// Takes the preview out of the scene but doesn't delete it, and leaves m_pFocused as it is; the
// caller sets the new focus. The preview may already be null, because OnExit deletes it without
// clearing the focus.
void CQVGuiPartySelection::PutBackFocusedPreview() {
    if (m_pFocused == nullptr)
        return;
    if (m_pFocused->m_pPreview != nullptr)
        m_pFocused->m_pPreview->AttachToScene(nullptr);
    m_pFocused->m_cButton.SetActive(0);
}

void CQVGuiPartySelection::OnEnter(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    Slot* slot = reinterpret_cast<Slot*>(control->GetUserValue());
    CQVPartyTable* table = PartyTableOfServer();
    if (slot == nullptr)
        return;
    if (table == nullptr || !table->GetIsNPCAvailable(slot->m_nSlot)) {
        m_c3D.SetVisible(0);
        m_cNpcName.SetVisible(0);
        m_cNpcLevel.SetVisible(0);
        SetAddRemoveLabel(1);
        PutBackFocusedPreview();
        // With no focused slot, the accept button finds nothing to toggle in OnToggled.
        m_pFocused = nullptr;
        return;
    }
    CQVSCreature* creature = PartySelCreature(table->GetNPCObject(slot->m_nSlot));
    if (creature != nullptr && creature->m_pStats != nullptr) {
        const CQVSCreatureStats* stats = creature->m_pStats;
        // The preview is a separate client creature that takes over a few values of the server's
        // one, so dressing and posing it leaves the companion in the world alone. A slot entered
        // again before OnExit uses the one it has.
        if (slot->m_pPreview == nullptr)
            slot->m_pPreview = new CQVCCreature();
        if (CQVCCreatureStats* preview = slot->m_pPreview->m_pStats) {
            preview->m_nGender = stats->m_nGender;
            // Limited to 0 to 100 before the unsigned cast: 130 becomes 100 and -5 becomes 0,
            // where the bare cast would turn -5 into 65531.
            const int goodEvil = stats->m_nGoodEvil < 0 ? 0 : stats->m_nGoodEvil > 100 ? 100 : stats->m_nGoodEvil;
            preview->m_nGoodEvil = static_cast<uint16_t>(goodEvil);
            for (uint8_t c = 0; c < CQVSCreatureStats::kMaxClasses; ++c)
                preview->SetClass(c, stats->GetClass(c));
        }
        slot->m_pPreview->SetBaseCNPCAlignment(stats->m_nBaseCompanionAlignment);
        if (m_b3DScene) {
            CCAppearanceInfo info = slot->m_pPreview->m_cAppearanceInfo;
            // The replaced appearance goes into the preview's copy only; the companion itself
            // keeps its own.
            info.m_nAppearanceType = stats->m_nAppearanceType == 638 ? 454 : stats->m_nAppearanceType;
            slot->m_pPreview->SetAppearance(info, 3, 1, 0);
            slot->m_pPreview->AttachToScene(m_c3D.GetScene()->m_pScene);
            slot->m_pPreview->Setup3DScene(&m_c3D, nullptr, creature, 1);
        }
        m_cNpcName.SetText(stats->GetFullName());
        CQelString level;
        level.Format("%s %d %s", GuiTalkText(kLevelText).CStr(), stats->GetLevel(0),
                     stats->GetClassString(PartySelLastClassSlot(stats)).CStr());
        m_cNpcLevel.SetText(level);
        m_c3D.SetVisible(m_b3DScene);
        m_cNpcName.SetVisible(1);
        m_cNpcLevel.SetVisible(1);
        SetAddRemoveLabel(!slot->m_cButton.GetSelected());
    } else {
        m_cNpcName.SetText(CQelString("I am broken"));
        m_cNpcLevel.SetText(CQelString("So very very broken"));
        m_cNpcName.SetVisible(1);
        m_cNpcLevel.SetVisible(1);
        m_c3D.SetVisible(0);
        SetAddRemoveLabel(1);
    }
    // The new preview is already in the scene at this point. When the same slot is entered again,
    // putting back the focused preview would remove the one just attached, hence the comparison.
    if (m_pFocused != slot)
        PutBackFocusedPreview();
    m_pFocused = slot;
    slot->m_cButton.SetActive(1);
}

// Deletes the preview but leaves m_pFocused alone, so the pointer can travel from a portrait to
// the accept button and still act on the companion last entered.
void CQVGuiPartySelection::OnExit(CQVGuiControl* control) {
    Slot* slot = control != nullptr ? reinterpret_cast<Slot*>(control->GetUserValue()) : nullptr;
    if (slot == nullptr || slot->m_pPreview == nullptr)
        return;
    slot->m_pPreview->AttachToScene(nullptr);
    delete slot->m_pPreview;
    slot->m_pPreview = nullptr;
}

void CQVGuiPartySelection::OnToggled(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    if (!m_bSelectionAllowed) {
        ShowNotice(m_nRefusal);
        return;
    }
    if (control->GetLastEventId() == 45 && m_pManager != nullptr)
        m_pManager->PlayGuiSound(control->m_nClickSound);
    Slot* slot = control == &m_cAccept ? m_pFocused : reinterpret_cast<Slot*>(control->GetUserValue());
    if (slot == nullptr)
        return;
    CQVGuiPartySelectionButton& button = slot->m_cButton;
    if (!(slot->m_nFlags & kToggle)) {
        // Forced is tested first because a forced slot is selected too and would otherwise get the
        // text for a chosen companion that has to stay.
        ShowNotice((slot->m_nFlags & kForced) ? kForcedStays : button.GetSelected() ? kChosenStays : kCannotChoose);
        return;
    }
    // Count and button change together, and the party itself is not touched yet. If two are
    // already chosen, a press on a third matches neither branch: nothing is selected, and the
    // label offers adding in its greyed look.
    if (button.GetSelected()) {
        --m_nSelectedCount;
        button.SetSelected(0);
    } else if (m_nSelectedCount < kMaxChosen) {
        ++m_nSelectedCount;
        button.SetSelected(1);
    }
    SetAddRemoveLabel(!button.GetSelected());
    UpdateCount();
}

// Puts the buttons back to the party as it stands, so that a following AcceptParty finds nobody to
// remove and nobody to spawn.
void CQVGuiPartySelection::ResetButtonsFromParty() {
    for (Slot& slot : m_aSlots)
        slot.m_cButton.SetSelected(slot.m_nPartyPosition != -1 ? 1 : 0);
}

int CQVGuiPartySelection::HandleInputEvent(int event, int value) {
    if (value != 0) {
        switch (event) {
            case 40:
            case 46:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(0);
                if (CanCancel()) {
                    // Cancelling goes through AcceptParty as well, so the exit script still runs.
                    // The buttons have to be reset first, or the abandoned choice would be
                    // applied.
                    ResetButtonsFromParty();
                    AcceptParty(1);
                } else {
                    ShowNotice(kCannotCancel);
                }
                break;
            case 41:
            case 45:
                // Passing null skips the event value test and the click sound in OnDone, both of
                // which need a control.
                OnDone(nullptr);
                break;
            case 42:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(1);
                if (CClientQelAppInternal* client = QVScreenClient())
                    client->ChangeCharacterToNextLivingPartyMember(0, 0, 1);
                break;
            default:
                break;
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}

void CQVGuiPartySelection::OnDone(CQVGuiControl* control) {
    if (control != nullptr) {
        if (control->GetLastEventValue() == 0)
            return;
        const int id = control->GetLastEventId();
        if ((id == 39 || id == 45) && m_pManager != nullptr)
            m_pManager->PlayGuiSound(0);
    }
    if (!m_bOpenedByScript) {
        // When changes are refused, the buttons are first matched to the party, so closing the
        // screen alters nothing.
        if (!m_bSelectionAllowed)
            ResetButtonsFromParty();
        AcceptParty(1);
        return;
    }
    int toggleable = 0, forced = 0, selected = 0;
    for (const Slot& slot : m_aSlots) {
        toggleable += (slot.m_nFlags & kToggle) ? 1 : 0;
        forced += (slot.m_nFlags & kForced) ? 1 : 0;
        selected += slot.m_cButton.GetSelected() ? 1 : 0;
    }
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    // The question is asked only if the player had something to decide: at least one slot can be
    // toggled and the two places aren't both forced. With three toggleable slots, one selected
    // gives kConfirmFew and two give kConfirm. Without a message box or manager the screen
    // finishes unasked.
    if (toggleable >= 1 && forced != 2 && box != nullptr && m_pManager != nullptr) {
        box->SetAllowCancel(1);
        // OnDone returns with the question still open; the screen travels along as the callback's
        // target, and FinishScreen runs once the box reports its OK button.
        box->SetCallback(&CQVGuiPartySelection::ConfirmPartySelection, this);
        m_nLastNotice = toggleable >= 2 && selected <= 1 ? kConfirmFew : kConfirm;
        box->SetMessage(m_nLastNotice);
        m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
        return;
    }
    FinishScreen();
}

void CQVGuiPartySelection::ConfirmPartySelection(void* target, CQVGuiControl* control) {
    auto* screen = static_cast<CQVGuiPartySelection*>(target);
    // The box hands over the button that closed it: only OK finishes;
    // cancel leaves the screen as it is.
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (screen == nullptr || box == nullptr || control != &box->m_cOkButton)
        return;
    screen->FinishScreen();
}

void CQVGuiPartySelection::FinishScreen() {
    AcceptParty(0);
    if (CClientQelAppInternal* client = QVScreenClient())
        client->SetInputClass(0, 1);
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->m_bInGameScreen = 0;
    MarkForRemoval(1);
}

void CQVGuiPartySelection::RemoveDeselected(CQVPartyTable& table) {
    CQVParty* party = PartySelClientParty();
    int first = 1;
    for (int i = 0; i < kSlots; ++i) {
        if (m_aSlots[i].m_nPartyPosition == -1 || m_aSlots[i].m_cButton.GetSelected())
            continue;
        if (first) {
            // Runs once, at the first companion who leaves, so an unchanged party keeps its
            // leader. The positions are read again after the leader is set, because those stored
            // by OnPanelAdded may no longer match the party's order.
            first = 0;
            if (party != nullptr)
                party->SetLeader(-3);
            for (int j = 0; j < kSlots; ++j)
                m_aSlots[j].m_nPartyPosition = table.GetIsMember(j) ? PartySelClientIndex(table.GetNPCObject(j)) : -1;
        }
        const int position = m_aSlots[i].m_nPartyPosition;
        if (party == nullptr || position < 0 || party->GetCharacter(position) == kPartyNoObject)
            continue;
        // Members behind the leaving one move up, and the stored positions follow. With slot 2 at
        // position 1 and slot 5 at position 2, removing slot 2 puts slot 5 at 1. Without this a
        // second removal in the same pass would pick the wrong member.
        for (int j = 0; j < kSlots; ++j)
            if (j != i && m_aSlots[j].m_nPartyPosition > position)
                --m_aSlots[j].m_nPartyPosition;
        // The server creature is looked up before anything is removed, as its id comes from the
        // table entry. Clearing kKeep further down hands the creature to OnPanelRemoved, which
        // destroys it.
        CQVSCreature* server = PartySelCreature(table.GetNPCObject(i));
        if (CQVCCreature* client = party->ClientCreature(party->GetCharacter(position)))
            client->SetInParty(0);
        m_aSlots[i].m_nPartyPosition = -1;
        if (server != nullptr) {
            server->SetInParty(0, 1);
            table.RemoveMember(i);
            m_aSlots[i].m_nFlags = static_cast<uint8_t>(m_aSlots[i].m_nFlags & ~kKeep);
        }
    }
}

void CQVGuiPartySelection::SpawnChosen(CQVPartyTable& table) {
    CQVParty* party = PartySelClientParty();
    CServerQelAppInternal* server = PartyServer();
    CQVSCreature* player = PartyPlayerCreature();
    if (party == nullptr || server == nullptr || player == nullptr)
        return;
    int formation = 1;
    party->RecaulateFollowPoint();
    const Vector zero(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = m_aSlots[i];
        if (slot.m_nPartyPosition != -1 || !slot.m_cButton.GetSelected())
            continue;
        // The current member count is the index the next member would take: with 2 members,
        // m_aMembers[2] supplies the trail data. If that index is out of range, follow is null,
        // the plain formation position is used and the walk test is skipped.
        const int n = party->GetNumMembers();
        const CQVPartyMemberData* follow = n >= 0 && n < CQVParty::kMaxMembers ? &party->m_aMembers[n] : nullptr;
        Vector point = party->GetWorldFormationPosition(player->m_vPosition, player->m_vOrientation, formation);
        // A trail point of exactly zero on all three axes counts as not set, which leaves the
        // formation position in place.
        if (follow != nullptr && !(follow->m_vTrailPoint.x == 0.0f && follow->m_vTrailPoint.y == 0.0f &&
                                   follow->m_vTrailPoint.z == 0.0f)) {
            point = follow->m_vTrailPoint + party->m_cFollowData.RotatedOffset(follow->m_nTrailIndex,
                                                                              follow->m_vFormationOffset);
        }
        // The companion is created at the origin first because ComputeSafeLocation needs its id to
        // find a place for it; SetPosition moves it there afterwards.
        const uint64_t id = table.SpawnNPC(i, 1, zero, zero, 1);
        server->ComputeSafeLocation(point, kSpawnSafeRadius, id, 1, &point);
        CQVSCreature* creature = PartySelCreature(id);
        CQVSArea* area = creature != nullptr ? creature->GetArea() : nullptr;
        if (area != nullptr && follow != nullptr) {
            const CPathfindInformation* path = creature->m_pcPathfindInformation;
            const float radius = path != nullptr ? path->m_fPersonalSpace : 0.0f;
            const float height = path != nullptr ? path->m_fHeight : 0.0f;
            const int walk = area->TestDirectLine(point, player->m_vPosition, radius, height, nullptr);
            // The place is kept if the straight line to the player is clear or if only a creature
            // stands in it, since creatures move. With another answer the place may be cut off
            // from the player, so the bare trail point, without the formation offset, is made safe
            // and used instead.
            if (walk != kWalkBlockedByCreature && walk != kWalkClear) {
                point = follow->m_vTrailPoint;
                server->ComputeSafeLocation(point, kSpawnSafeRadius, id, 1, &point);
            }
        }
        if (creature != nullptr) {
            creature->SetPosition(point, 1, 1, 0);
            creature->SetOrientation(player->m_vOrientation);
        }
        table.AddMember(i, id);
        if (creature != nullptr) {
            // Old actions and waypoints are dropped so that the companion doesn't set off on a
            // path planned for another place.
            creature->ClearAllActions(1);
            if (creature->m_pcPathfindInformation != nullptr)
                creature->m_pcPathfindInformation->ResetWayPointData();
            creature->SetInParty(1, 1);
            creature->AIUpdate();
            // The list is checked first so that the companion isn't entered a second time.
            if (player->GetVisibleListElement(id) == nullptr)
                player->AddToVisibleList(id, 1, 1, 0, 0);
            if (CQVCCreature* twin = creature->GetClientCreature())
                twin->SetInParty(1);
        }
        ++formation;
        // Without this, OnPanelRemoved would destroy a companion that was made for display and has
        // now joined.
        slot.m_nFlags |= kKeep;
    }
}

// The argument only decides the value the exit script finds in g_nRunScriptVar: 1 after a
// confirmed choice, 0 when cancelled is nonzero. The party changes are the same either way, so a
// caller who wants none must reset the buttons first.
void CQVGuiPartySelection::AcceptParty(int cancelled) {
    CQVPartyTable* table = PartyTableOfServer();
    if (table != nullptr) {
        // Removal comes first because SpawnChosen derives the trail entry from the number of
        // members, which must no longer include those who leave.
        RemoveDeselected(*table);
        SpawnChosen(*table);
    }
    for (Slot& slot : m_aSlots)
        slot.m_nFlags = static_cast<uint8_t>(slot.m_nFlags & ~kForced);
    if (CServerQelAppInternal* server = PartyServer())
        server->UpdateClientGameObjects(1);
    m_bForcedPresent = 0;
    CClientQelAppInternal* client = QVScreenClient();
    CGuiInGame* gui = QVScreenInGameGui();
    if (gui != nullptr && gui->HideQVInGameGui(0) != 0 && client != nullptr)
        client->SetInputClass(0, 1);
    if (m_sExitScript.CStr()[0] != '\0') {
        if (gui != nullptr)
            gui->m_bGuiScriptRunning = 1;
        g_nRunScriptVar = cancelled == 0 ? 1 : 0;
        // The name is copied and the member cleared before the script runs. A script that opens
        // this screen again can then store a new exit script without losing it when the call
        // returns, and the old one doesn't run twice.
        const CQelString script = m_sExitScript;
        m_sExitScript = CQelString("");
        if (g_pVirtualMachine != nullptr)
            g_pVirtualMachine->RunScript(script, 0, 1);
        if (gui != nullptr)
            gui->m_bGuiScriptRunning = 0;
    }
    if (m_bOpenedByScript) {
        // The request toggles the pause, so it is sent only while the game is paused by combat;
        // sent at another time it would start a pause instead of ending one.
        if (client != nullptr && client->GetPausedByCombat() && client->m_pQVCMessage != nullptr)
            client->m_pQVCMessage->SendPlayerToServerInput_TogglePauseRequest();
        if (m_pManager != nullptr)
            m_pManager->PlayGuiSound(5);
        if (g_pQelSound != nullptr)
            g_pQelSound->SetSoundMode(0, 0);
        if (client != nullptr)
            client->SetInputClass(0, 1);
        MarkForRemoval(1);
    }
}

void CQVGuiPartySelection::OnPanelRemoved() {
    CQVPartyTable* table = PartyTableOfServer();
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = m_aSlots[i];
        // Slots without kKeep hold a creature made only for display or a companion who has just
        // left. Creatures that existed before and companions who joined carry the flag and
        // survive.
        if (!(slot.m_nFlags & kKeep) && table != nullptr)
            table->KillNPCObject(i, 1);
        if (slot.m_pPreview != nullptr) {
            slot.m_pPreview->AttachToScene(nullptr);
            delete slot.m_pPreview;
            slot.m_pPreview = nullptr;
        }
    }
    m_pFocused = nullptr;
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->EnableCharacterChangeButtons(1);
    // Both are reset so that a later opening which doesn't go through SetOpening starts as an
    // ordinary one by the player.
    m_bOpenedByScript = 0;
    m_bCancelAllowed = 0;
    CQVGuiPanel::OnPanelRemoved();
}
