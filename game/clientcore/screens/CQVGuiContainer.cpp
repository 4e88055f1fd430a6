/*
 * Runs one list in two views, told apart by the kTakeView flag. SetContainer fills it from the
 * server's placeable and SetupGiveMode from the party's items; event 41 switches between them.
 * Item ids shown in rows carry the client bit, while the look-ups here go straight to the server
 * objects. GiveItem sends a request and leaves flags behind, and Update later rebuilds the give
 * view from them. Closing in either view goes through CloseContainer, which tells the server
 * before it hides the screen.
 */
#include "CQVGuiContainer.h"

#include <vector>

#include "C2DA.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "COzmGUIDraw.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVCCreature.h"
#include "CQVCMessage.h"
#include "CQVGuiInGameItemEntry.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSItem.h"
#include "CQVSPlaceable.h"
#include "CResRef.h"
#include "CServerQelApp.h"
#include "CTwoDimArrays.h"
#include "OrvekFloatingButtonIcon.h"
#include "PVXRuntime.h"
#include "QVScreenServices.h"

namespace {

constexpr uint32_t kContainerGiveTitle = 392;
constexpr uint32_t kContainerFullTitle = 393;
constexpr uint32_t kContainerEmptyTitle = 394;
constexpr uint32_t kContainerSearchTitle = 119906;
constexpr uint32_t kContainerTake = 38542;
constexpr uint32_t kContainerGive = 38543;
constexpr uint32_t kContainerSwitchPrefix = 47884;

CQelString ContainerSwitchCaption(uint32_t view) {
    return QVScreenGuiString(kContainerSwitchPrefix) + CQelString(" ") + QVScreenGuiString(view);
}

// Grows a button's height by c; returns the growth.
int ContainerGrowButton(CQVGuiButton& button, float c, int moveDown) {
    CQVGuiExtent e = button.GetExtent();
    // The cast drops the fraction: a height of 35 with c at 1.1 becomes 38, a growth of 3.
    const int grown = static_cast<int>(e.m_nHeight * c);
    const int growth = grown - e.m_nHeight;
    e.m_nHeight = grown;
    e.m_nTop += moveDown;
    button.SetExtent(e);
    return growth;
}

}  // namespace

CQVGuiContainer::CQVGuiContainer(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("container_p"), 0, 1);
    InitControl(m_cMessage, CQelString("LBL_MESSAGE"), 1, 1);
    InitControl(m_cButtonCaption, CQelString("LBL_BUTTON"), 1, 1);
    InitControl(m_cOkCaption, CQelString("LBL_OK"), 1, 1);
    InitControl(m_cBCaption, CQelString("LBL_B"), 1, 1);
    InitControl(m_cCancelCaption, CQelString("LBL_CANCEL"), 1, 1);
    InitControl(m_cXCaption, CQelString("LBL_X"), 1, 1);
    InitControl(m_cItems, CQelString("LB_ITEMS"), 1, 1);
    InitControl(m_cOk, CQelString("BTN_OK"), 1, 1);
    InitControl(m_cCancel, CQelString("BTN_CANCEL"), 1, 1);
    InitControl(m_cGiveItems, CQelString("BTN_GIVEITEMS"), 1, 1);
    StopLoadFromLayout();

    // Buttons grow by a fifth of what the text grows: a text scale of 1.5 gives 1.1, and a scale
    // of 1 leaves them unchanged.
    const float c = (GetResolutionTextScalar() - 1.0f) * 0.2f + 1.0f;
    const int okGrowth = ContainerGrowButton(m_cOk, c, 0);
    const int giveGrowth = ContainerGrowButton(m_cGiveItems, c, 0);
    {
        CQVGuiExtent e = m_cGiveItems.GetExtent();
        // Each button moves down to make room for the growth above it. If all three grow by 3,
        // this one moves by 3, Cancel by 6, and the panel becomes 9 taller.
        e.m_nTop += giveGrowth;
        m_cGiveItems.SetExtent(e);
    }
    const int cancelGrowth = ContainerGrowButton(m_cCancel, c, 0);
    {
        CQVGuiExtent e = m_cCancel.GetExtent();
        e.m_nTop += giveGrowth + cancelGrowth;
        m_cCancel.SetExtent(e);
    }
    CQVGuiExtent panel = m_cExtent;
    panel.m_nHeight += okGrowth + giveGrowth + cancelGrowth;
    SetExtent(panel);

    m_nFlags = kTakeView;
    m_cItems.m_bScrollOnly = 1;
    m_cItems.SetEnabled(0);
    m_cItems.m_nMoveSound = 1;
    // The buttons are kept out of the focus, so the list stays the active control and the buttons
    // answer to clicks and to the panel's own events.
    for (CQVGuiButton* b : {&m_cOk, &m_cGiveItems, &m_cCancel})
        b->SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cOk.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnAButtonPressed));
    m_cGiveItems.AddEvent(CQVGuiControl::kEventAccept, this,
                          static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnXButtonPressed));
    m_cCancel.AddEvent(CQVGuiControl::kEventAccept, this,
                       static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnBButtonPressed));
    // The panel is centred only after its height is final; centring it earlier would leave it off
    // by half the growth.
    CQVGuiExtent at = m_cExtent;
    at.m_nLeft = 0;
    at.m_nTop = 0;
    SetExtent(at);
    CenterPanel();
    OrvekAddButtonIcon(&m_cCancel, 'b');
}

CQVGuiContainer::~CQVGuiContainer() {
    m_cItems.ClearItems();
}

// Also the way back from the give view, so it resets everything that SetupGiveMode changes: rows,
// captions, view flag and list behaviour. A container that the server cannot find gives an empty
// list.
void CQVGuiContainer::SetContainer(uint64_t container, int hasItems) {
    m_oidContainer = container;
    m_bHasItems = hasItems != 0;
    CServerQelApp* server = CClientQelAppInternal::Server();
    CQVSPlaceable* placeable =
        server != nullptr ? server->GetPlaceableByGameObjectID(server->ClientToServerObjectId(container)) : nullptr;
    // Row width is the list's inner width less the padding on both sides: 300 with a padding of 4
    // gives 292.
    const int width = m_cItems.GetInnerExtent().m_nWidth - 2 * m_cItems.m_nPadding;
    std::vector<CQVGuiControl*> rows;
    if (placeable != nullptr) {
        for (int i = 0; i < placeable->m_lItems.m_nCount; ++i) {
            auto* row = new CQVGuiInGameItemEntry();
            row->InitializeFromPrototype(m_cItems.m_pProtoItem, width, 0);
            // The placeable holds server ids; the high bit turns each into the client id that a
            // row expects.
            row->SetItem(placeable->m_lItems[i] | 0x80000000u, 0, 0);
            rows.push_back(row);
        }
    }
    m_cItems.AddControls(rows.data(), static_cast<int>(rows.size()), 1, 0, 0);
    // The title follows the hasItems value and not the number of rows. An empty body bag gets the
    // search title, another empty placeable gets it when its appearance row has a non-zero
    // UseSearch, and a missing table or entry means the plain empty title.
    uint32_t title = kContainerFullTitle;
    if (!m_bHasItems) {
        int search = 0;
        if (placeable != nullptr && placeable->m_bIsBodyBag) {
            search = 1;
        } else if (placeable != nullptr) {
            C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                              ? g_pRules->m_p2DArrays->m_pPlaceablesTable
                              : nullptr;
            if (table == nullptr ||
                !table->GetINTEntry(static_cast<int>(placeable->m_nAppearance), CQelString("UseSearch"), &search))
                search = 0;
        }
        title = search != 0 ? kContainerSearchTitle : kContainerEmptyTitle;
    }
    m_cMessage.SetText(QVScreenGuiString(title));
    m_cOkCaption.SetText(QVScreenGuiString(kContainerTake));
    m_cOk.SetText(QVScreenGuiString(kContainerTake));
    m_cGiveItems.SetText(ContainerSwitchCaption(kContainerGive));
    // A rebuild flag left over from the give view may remain set. Update acts on it only outside
    // the take view.
    m_nFlags = static_cast<uint8_t>(m_nFlags | kTakeView);
    m_cItems.m_bScrollOnly = 1;
    m_cItems.SetEnabled(0);
    SetActiveControl(nullptr, 0);
    SetActiveControl(&m_cItems, 0);
    // The glyph is part of the caption, so it has to be added again after SetText has replaced the
    // text.
    OrvekAddButtonIcon(&m_cOk, 'a');
    OrvekAddButtonIcon(&m_cGiveItems, 'x');
}

void CQVGuiContainer::SetupGiveMode(int keepSelection) {
    CServerQelApp* server = CClientQelAppInternal::Server();
    CQVPartyTable* table = server != nullptr ? server->GetPartyTable() : nullptr;
    CItemRepository* items = table != nullptr ? table->GetPartyItems() : nullptr;
    const int width = m_cItems.GetInnerExtent().m_nWidth - 2 * m_cItems.m_nPadding;
    std::vector<CQVGuiControl*> rows;
    for (int i = 0; items != nullptr && i < items->GetItemCount(); ++i) {
        CQVSItem* item = items->ItemListGetItem(i);
        // Plot items never get a row, so they cannot be given away from here.
        if (item == nullptr || item->m_bPlotObject)
            continue;
        auto* row = new CQVGuiInGameItemEntry();
        row->InitializeFromPrototype(m_cItems.m_pProtoItem, width, 1);
        row->SetItem(item->m_idSelf | 0x80000000u, 0, 0);
        row->AddEvent(CQVGuiControl::kEventAccept, this, static_cast<CQVGuiEventFn>(&CQVGuiContainer::GiveItem));
        // A row can be activated by accept or by event 45, and both lead to GiveItem.
        row->AddEvent(45, this, static_cast<CQVGuiEventFn>(&CQVGuiContainer::GiveItem));
        rows.push_back(row);
    }
    m_cGiveItems.SetText(ContainerSwitchCaption(kContainerTake));
    m_cMessage.SetText(QVScreenGuiString(kContainerGiveTitle));
    m_cOkCaption.SetText(QVScreenGuiString(kContainerGive));
    m_cOk.SetText(QVScreenGuiString(kContainerGive));
    m_nFlags = static_cast<uint8_t>(m_nFlags & ~kTakeView);
    m_cItems.m_bScrollOnly = 0;
    m_cItems.SetEnabled(1);
    const int count = static_cast<int>(rows.size());
    // The selection is read before AddControls brings in the new rows, then clamped to them. If
    // row 4 of five was the last and has been given away, four rows remain and row 3 is selected.
    // An empty list gives 0 here, but nothing is selected then.
    int select = keepSelection ? m_cItems.GetSelectedIndex() : 0;
    if (select > count - 1)
        select = count - 1;
    if (select < 0)
        select = 0;
    m_cItems.AddControls(rows.data(), count, 1, 0, 0);
    SetActiveControl(nullptr, 0);
    SetActiveControl(&m_cItems, 0);
    if (count > 0)
        m_cItems.SetSelectedControl(select, 0);
    OrvekAddButtonIcon(&m_cOk, 'a');
    OrvekAddButtonIcon(&m_cGiveItems, 'x');
}

void CQVGuiContainer::GiveItem(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0 || IsTakeView())
        return;
    CQVGuiInGameItemEntry* row = nullptr;
    // The control is looked up in the list by address before the cast, so an event from something
    // other than a current row is ignored.
    for (int i = 0; i < m_cItems.GetNumControls(); ++i)
        if (m_cItems.GetControl(i) == control)
            row = static_cast<CQVGuiInGameItemEntry*>(control);
    if (row == nullptr)
        return;
    if (m_pManager != nullptr)
        m_pManager->PlayGuiSound(row->m_nClickSound);
    const int count = g_bShiftActionState ? row->GetNumItems() : 1;
    CClientQelAppInternal* client = QVScreenClient();
    CQVCCreature* player =
        client != nullptr && client->m_pParty != nullptr ? client->m_pParty->GetPlayerCharacter() : nullptr;
    if (player != nullptr)
        player->PerformGiveItem(row->GetItemId(), m_oidContainer, count);
    // Nothing is removed from the list here, since the gift is only a request. The next Update
    // clears the wait flag, and the one after it rebuilds the list.
    m_nFlags = static_cast<uint8_t>(m_nFlags | kRebuildGive | kWaitFrame);
}

// The wait flag is tested first and uses up a whole frame. A second gift made meanwhile sets it
// again and delays the rebuild, so one rebuild can serve several gifts.
void CQVGuiContainer::Update(float) {
    if ((m_nFlags & kWaitFrame) != 0) {
        m_nFlags = static_cast<uint8_t>(m_nFlags & ~kWaitFrame);
    } else if (!IsTakeView() && (m_nFlags & kRebuildGive) != 0) {
        SetupGiveMode(1);
        m_nFlags = static_cast<uint8_t>(m_nFlags & ~kRebuildGive);
    }
}

// The close message is sent in every case, with takeAll 0 when nothing is to be taken, so the
// server learns that the container is no longer open.
void CQVGuiContainer::CloseContainer(int takeAll) {
    if (m_pManager != nullptr)
        m_pManager->PlayGuiSound(0);
    CClientQelAppInternal* client = QVScreenClient();
    if (client != nullptr && client->m_pQVCMessage != nullptr)
        client->m_pQVCMessage->SendPlayerToServerGuiContainer_Close(m_oidContainer, takeAll);
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->HideContainerGui();
}

// Events with value 0 go straight to the base panel. Accepting in the take view asks for
// everything only when the container has items; an empty one just closes. In the give view 39 does
// nothing here and 45 only clicks, since the rows handle the giving.
int CQVGuiContainer::HandleInputEvent(int event, int value) {
    if (value != 0) {
        switch (event) {
            case 40:
            case 46:
                CloseContainer(0);
                break;
            case 41:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(0);
                if (IsTakeView())
                    SetupGiveMode(0);
                else
                    SetContainer(m_oidContainer, m_bHasItems);
                break;
            case 39:
                if (IsTakeView())
                    CloseContainer(m_bHasItems == 1);
                break;
            case 45:
                if (IsTakeView())
                    CloseContainer(m_bHasItems == 1);
                else if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(0);
                break;
            default:
                break;
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}

void CQVGuiContainer::OnPanelAdded() {
    // The panel's own handling always runs; the pointer moves to the
    // accept button only without a pad and when moving it is allowed.
    if (!IsJoystickConnected() && !gDontMoveCursor_Mac && m_pManager != nullptr) {
        m_pManager->StoreCurrentMousePosition();
        const CQVGuiExtent& e = m_cOk.GetExtent();
        // Row and button positions are relative to the panel, so its corner is added: panel left
        // 200, button left 20 and width 100 put the pointer at 270.
        m_pManager->MoveMouseToPosition(m_cExtent.m_nLeft + e.m_nLeft + e.m_nWidth / 2,
                                        m_cExtent.m_nTop + e.m_nTop + e.m_nHeight / 2);
    }
    CQVGuiPanel::OnPanelAdded();
}

void CQVGuiContainer::OnPanelRemoved() {
    if (m_pManager != nullptr)
        m_pManager->RestoreOldMousePosition();
    CQVGuiPanel::OnPanelRemoved();
}
