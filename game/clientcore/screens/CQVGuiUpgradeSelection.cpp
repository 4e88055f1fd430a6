/*
 * Lists the party's upgradable items, shows the description of the entered row and passes the
 * chosen item on to the hand-over step. PopulateItemList rebuilds the rows from server objects
 * under m_nFilter, and runs after a filter change and after a finished visit. Rows keep object ids
 * and not pointers, so the item is looked up again when a row is entered or chosen. SetOpening
 * only stores the script's wishes; OnPanelAdded acts on them, so it must be called earlier. The
 * sub-screens are created in the constructor, reused for each visit and deleted in the destructor.
 */
#include "CQVGuiUpgradeSelection.h"

#include <vector>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVCCreature.h"
#include "CQVGuiCreateItem.h"
#include "CQVGuiManager.h"
#include "CQVGuiUpgradeItemSelect.h"
#include "CQVParty.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVUpgradeItemEntry.h"
#include "CResRef.h"
#include "CServerQelApp.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

// Text id shown when an item's own property description is empty.
constexpr uint32_t kSelNoDescription = 32172;
// The index of a tag is its filter value, which SelFits compares with an item's upgradable type.
// Reordering the tags would make a button show the wrong kind of item.
const char* const kSelFilterTags[CQVGuiUpgradeSelection::kFilterCount] = {
    "BTN_ALL", "BTN_GLOWBLADE", "BTN_RANGED", "BTN_MELEE", "BTN_ARMOR"};
constexpr int kSelPartySlots = 12;

CQVSItem* SelServerItem(uint64_t id) {
    CServerQelApp* server = CClientQelAppInternal::Server();
    return server != nullptr && id != CQVGuiUpgradeSelection::kNoObject ? server->GetItemByGameObjectID(id)
                                                                        : nullptr;
}

// Type 0 means not upgradable and fails even under filter 0. An item of type 3 passes under
// filters 0 and 3 only; a null item counts as type 0.
int SelFits(CQVSItem* item, int filter) {
    const int type = item != nullptr ? item->GetUpgradableType(nullptr) : 0;
    return type != 0 && (filter == 0 || filter == type);
}

}  // namespace

CQVGuiUpgradeSelection::CQVGuiUpgradeSelection(CQVGuiManager* manager, uint64_t characterId)
    : CQVGuiPanel(manager), m_oidCharacter(characterId) {
    StartLoadFromLayout(CResRef("upgradesel_p"), 1, 1);
    InitControl(m_cTitle, CQelString("LBL_TITLE"), 1, 1);
    InitControl(m_cTitle2, CQelString("LBL_TITLE2"), 1, 1);
    for (int i = 0; i < kFilterCount; ++i)
        InitControl(m_aFilters[i], CQelString(kSelFilterTags[i]), 1, 1);
    InitControl(m_cList, CQelString("LB_UPGRADELIST"), 1, 1);
    InitControl(m_cDescriptionList, CQelString("LB_DESCRIPTION"), 1, 1);
    InitControl(m_cBack, CQelString("BTN_BACK"), 1, 1);
    InitControl(m_cUpgrade, CQelString("BTN_UPGRADEITEMS"), 1, 1);
    InitControl(m_cCreate, CQelString("BTN_CREATEITEMS"), 1, 1);
    StopLoadFromLayout();

    // The description label borrows the extent and look of the list's prototype row, provided that
    // prototype is a label.
    CQVGuiLabel* proto =
        m_cDescriptionList.m_pProtoItem != nullptr ? m_cDescriptionList.m_pProtoItem->AsLabel() : nullptr;
    if (proto != nullptr)
        m_cDescription.Initialize(proto->GetExtent(), proto, 1.0f);
    m_cList.SetSelectOnLeftClick(1);
    m_pItemSelect = new CQVGuiUpgradeItemSelect(manager, this);
    m_pCreate = new CQVGuiCreateItem(manager, characterId, this);
    for (int i = 0; i < kFilterCount; ++i) {
        // OnFilterPicked serves all the filter buttons and reads this value to tell them apart.
        m_aFilters[i].SetUserValue(i);
        m_aFilters[i].AddEvent(CQVGuiControl::kEventAccept, this,
                               static_cast<CQVGuiEventFn>(&CQVGuiUpgradeSelection::OnFilterPicked));
    }
    m_cBack.AddEvent(CQVGuiControl::kEventAccept, this,
                     static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnBButtonPressed));
    // Shares its handler with the rows: the button is not found in the list, so the handler falls
    // back to the selected row.
    m_cUpgrade.AddEvent(CQVGuiControl::kEventAccept, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiUpgradeSelection::OnItemSelected));
    m_cCreate.AddEvent(CQVGuiControl::kEventAccept, this,
                       static_cast<CQVGuiEventFn>(&CQVGuiUpgradeSelection::OnCreateItem));
    m_nFilter = 0;
    // Only colours the buttons. The list is first filled in OnPanelAdded, once the script's wishes
    // are known.
    UpdateFilterButtons();
    OrvekAddButtonIcon(&m_cBack, 'b');
    OrvekAddButtonIcon(&m_cUpgrade, 'a');
    SetActiveControl(&m_cList, 0);
}

CQVGuiUpgradeSelection::~CQVGuiUpgradeSelection() {
    // This list points at the member m_cDescription, which is declared after it and so is
    // destroyed before it. Emptying the list here keeps it from holding a destroyed label.
    m_cDescriptionList.ClearItems();
    m_cList.ClearItems();
    if (m_pCreate != nullptr) {
        if (m_pManager != nullptr)
            m_pManager->RemovePanel(m_pCreate);
        delete m_pCreate;
        m_pCreate = nullptr;
    }
    if (m_pItemSelect != nullptr) {
        // A visit cut short (the GUI shutting down) still gives the item back.
        m_pItemSelect->AbandonVisit();
        if (m_pManager != nullptr)
            m_pManager->RemovePanel(m_pItemSelect);
        // This also deletes the upgrade screen, which AbandonVisit above still needs.
        delete m_pItemSelect;
        m_pItemSelect = nullptr;
    }
}

void CQVGuiUpgradeSelection::SetOpening(uint64_t itemId, int noCreation, int noUpgrade,
                                        const CQelString& creationTable) {
    m_oidItem = itemId;
    m_bNoCreation = static_cast<uint8_t>(noCreation ? 1 : 0);
    m_bNoUpgrade = static_cast<uint8_t>(noUpgrade ? 1 : 0);
    m_sCreationTable = creationTable;
}

void CQVGuiUpgradeSelection::OnPanelAdded() {
    if (m_pCreate != nullptr) {
        // The table is handed over before the creation screen can be opened, either just below or
        // later by OnCreateItem.
        m_pCreate->SetCreationTable(m_sCreationTable);
        // With upgrading ruled out, the creation screen opens over this one straight away.
        if (m_bNoUpgrade && m_pManager != nullptr)
            m_pManager->AddPanel(m_pCreate, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
    }
    // Null when the script named no item or its id no longer resolves; the normal list is then
    // shown.
    CQVSItem* given = SelServerItem(m_oidItem);
    if (given != nullptr && m_pItemSelect != nullptr && m_pManager != nullptr) {
        // The last argument marks the item as named by the script, so FinishUpgrading closes the
        // workbench and does not return to a list. That is why this branch leaves the list
        // unfilled.
        m_pItemSelect->SetItem(given->GetUpgradableType(nullptr), given, 1);
        m_pManager->AddPanel(m_pItemSelect, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
    } else {
        PopulateItemList();
    }
    if (m_bNoCreation)
        m_cCreate.SetVisible(0);
    CQVGuiPanel::OnPanelAdded();
}

int CQVGuiUpgradeSelection::HandleInputEvent(int event, int value) {
    // Events with value 0 change nothing here but still reach the base class below.
    if (value != 0) {
        switch (event) {
            case 40:
            case 46:
                if (!m_bNoUpgrade && m_pManager != nullptr)
                    m_pManager->PlayGuiSound(0);
                if (CGuiInGame* gui = QVScreenInGameGui())
                    gui->HideUpgradeScreen();
                break;
            case 47:
                // Adding kFilterCount - 1 steps back without going negative: from 0, (0 + 4) % 5 =
                // 4; from 3, 7 % 5 = 2.
                m_nFilter = static_cast<uint8_t>((m_nFilter + kFilterCount - 1) % kFilterCount);
                UpdateFilterButtons();
                PopulateItemList();
                break;
            case 48:
                // Wraps the other way: from 4, 5 % 5 = 0.
                m_nFilter = static_cast<uint8_t>((m_nFilter + 1) % kFilterCount);
                UpdateFilterButtons();
                PopulateItemList();
                break;
            default:
                break;
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}

void CQVGuiUpgradeSelection::OnFilterPicked(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    const intptr_t filter = control->GetUserValue();
    // Checked at full width, because the narrowing below would turn 256 into the valid filter 0.
    if (filter < 0 || filter >= kFilterCount)
        return;
    m_nFilter = static_cast<uint8_t>(filter);
    UpdateFilterButtons();
    PopulateItemList();
}

// Has to follow each change of m_nFilter. It sets only the colours, so callers refill the list
// themselves.
void CQVGuiUpgradeSelection::UpdateFilterButtons() {
    for (int i = 0; i < kFilterCount; ++i)
        m_aFilters[i].m_cText.m_cParams.SetDefaultColor(i == m_nFilter ? CGuiInGame::COLOR_NEW_HIGHLIGHT
                                                                       : CGuiInGame::COLOR_UPGRADE_TEXT);
}

void CQVGuiUpgradeSelection::AddRow(std::vector<CQVGuiControl*>& rows, uint64_t itemId, int equipped,
                                    uint64_t ownerId, uint32_t slot) {
    auto* row = new CQVUpgradeItemEntry();
    // The width is the list's inner width less the padding on both sides: 300 with a padding of 5
    // gives 290. This must come before SetItem, which lays the row out again within the extent set
    // here.
    row->InitializeFromPrototype(m_cList.m_pProtoItem,
                                 m_cList.GetInnerExtent().m_nWidth - 2 * m_cList.m_nPadding, 0);
    row->AddEvent(CQVGuiControl::kEventEnter, this,
                  static_cast<CQVGuiEventFn>(&CQVGuiUpgradeSelection::OnItemEntered));
    row->AddEvent(CQVGuiControl::kEventAccept, this,
                  static_cast<CQVGuiEventFn>(&CQVGuiUpgradeSelection::OnItemSelected));
    row->AddEvent(45, this, static_cast<CQVGuiEventFn>(&CQVGuiUpgradeSelection::OnItemSelected));
    row->SetItem(itemId, equipped, ownerId, slot);
    rows.push_back(row);
}

// Walks the slots as single bits and puts the bit itself in the row. Bits 4 and 5 are the hands
// 0x10 and 0x20, bits 18 and 19 the second weapon set 0x40000 and 0x80000; bits 14 to 17 are
// passed over. A null creature adds nothing, so callers need not filter their lookups.
void CQVGuiUpgradeSelection::AddWornItems(std::vector<CQVGuiControl*>& rows, CQVSCreature* creature) {
    if (creature == nullptr)
        return;
    for (int i = 0; i < 20; ++i) {
        if (i >= 14 && i <= 17)
            continue;
        const uint32_t bit = 1u << i;
        CQVSItem* item = creature->GetItemInSlot(bit);
        if (item != nullptr && SelFits(item, m_nFilter)) {
            AddRow(rows, item->m_idSelf, 1, creature->m_idSelf, bit);
        }
    }
}

// Collects the rows first and hands them to the list in one call. Without a server no rows are
// found, and the list ends up empty with the upgrade button disabled.
void CQVGuiUpgradeSelection::PopulateItemList() {
    SetDescription(CQelString());
    m_cList.ClearItems();
    CServerQelApp* server = CClientQelAppInternal::Server();
    std::vector<CQVGuiControl*> rows;
    CQVSCreature* player =
        server != nullptr ? server->GetCreatureByGameObjectID(server->GetPlayerCreatureId()) : nullptr;
    CQVPartyTable* table = server != nullptr ? server->GetPartyTable() : nullptr;
    std::vector<CQVSCreature*> wearers;
    // Two sources of wearers: with a player-created character, the player and the available party
    // slots; otherwise up to three members of the client's party, mapped to their server
    // creatures.
    if (player != nullptr && player->m_bPlayerCreated) {
        wearers.push_back(player);
        for (int slot = 0; table != nullptr && slot < kSelPartySlots; ++slot) {
            if (table->GetIsNPCAvailable(slot))
                wearers.push_back(server->GetCreatureByGameObjectID(table->GetNPCObject(slot)));
        }
    } else if (CClientQelAppInternal* client = QVScreenClient();
               client != nullptr && client->m_pParty != nullptr) {
        CQVParty* party = client->m_pParty;
        for (int i = 0; i < 3 && i < party->GetNumMembers(); ++i) {
            CQVCCreature* member = party->ClientCreature(party->GetCharacter(i));
            wearers.push_back(member != nullptr ? member->GetServerCreature() : nullptr);
        }
    }
    // A creature both in a party slot and the player's is listed once.
    for (size_t i = 0; i < wearers.size(); ++i) {
        bool seen = false;
        // Compares pointers, so repeated null lookups collapse as well. The list holds at most 13
        // entries, the player and 12 slots, so the nested loop stays cheap.
        for (size_t j = 0; j < i; ++j)
            seen = seen || wearers[j] == wearers[i];
        if (!seen)
            AddWornItems(rows, wearers[i]);
    }
    CItemRepository* items = table != nullptr ? table->GetPartyItems() : nullptr;
    for (int i = 0; items != nullptr && i < items->GetItemCount(); ++i) {
        CQVSItem* item = items->ItemListGetItem(i);
        if (item != nullptr && SelFits(item, m_nFilter)) {
            // No owner and slot 0 mark a shared item.
            AddRow(rows, item->m_idSelf, 0, kNoObject, 0);
        }
    }
    m_cList.AddControls(rows.data(), static_cast<int>(rows.size()), 1, 0, 0);
    if (!rows.empty()) {
        // Selecting the first row gives the upgrade button something to act on before the player
        // picks a row.
        m_cList.SetSelectedControl(0, 0);
        // Both branches set the border, the current text colour and the default one, so a button
        // dimmed by an empty filter regains its look once rows appear again.
        m_cUpgrade.m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_UPGRADE_BORDER;
        m_cUpgrade.m_cText.m_cParams.SetColor(CGuiInGame::COLOR_UPGRADE_TEXT);
        m_cUpgrade.m_cText.m_cParams.SetDefaultColor(CGuiInGame::COLOR_UPGRADE_TEXT);
        m_cUpgrade.SetEnabled(1);
    } else {
        m_cUpgrade.SetEnabled(0);
        m_cUpgrade.m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_DARK_TAN;
        m_cUpgrade.m_cText.m_cParams.SetColor(CGuiInGame::COLOR_DARK_TAN);
        m_cUpgrade.m_cText.m_cParams.SetDefaultColor(CGuiInGame::COLOR_DARK_TAN);
    }
}

void CQVGuiUpgradeSelection::OnItemEntered(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    CQVUpgradeItemEntry* row = nullptr;
    // The control is cast to a row only after it has been found in the list, since the event alone
    // does not prove its type.
    for (int i = 0; i < m_cList.GetNumControls(); ++i)
        if (m_cList.GetControl(i) == control)
            row = static_cast<CQVUpgradeItemEntry*>(control);
    CQVSItem* item = row != nullptr ? SelServerItem(row->GetItemId()) : nullptr;
    if (item == nullptr) {
        SetDescription(CQelString());
        return;
    }
    CQelString text = item->GetPropertyDescription();
    if (text.CStr()[0] == '\0')
        text = QVScreenGuiString(kSelNoDescription);
    SetDescription(text);
}

// Sizes the label to its text and puts it back as the only entry of the description list. The
// label gets its width first and is then measured, as the height of wrapped text depends on it.
// Empty text takes the height of one font line, so the label does not collapse.
void CQVGuiUpgradeSelection::SetDescription(const CQelString& text) {
    m_cDescription.SetText(text);
    m_cDescriptionList.ClearItems();
    const CQVGuiExtent e = m_cDescription.GetExtent();
    m_cDescription.SetExtent(CQVGuiExtent(e.m_nLeft, e.m_nTop, e.m_nWidth, 1));
    const int height = text.CStr()[0] != '\0' ? m_cDescription.m_cText.GetIdealHeight()
                                              : m_cDescription.m_cText.GetFontHeight();
    m_cDescription.SetExtent(CQVGuiExtent(e.m_nLeft, e.m_nTop, e.m_nWidth, height));
    CQVGuiControl* label = &m_cDescription;
    m_cDescriptionList.AddControls(&label, 1, 0, 0, 0);
    m_cDescriptionList.SetSelectedControl(0, 0);
}

void CQVGuiUpgradeSelection::OnItemSelected(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0 || m_pItemSelect == nullptr ||
        m_pManager == nullptr)
        return;
    // The selected row is the fallback; if the event came from a row, the loop below replaces it
    // with that one.
    auto* row = static_cast<CQVUpgradeItemEntry*>(m_cList.GetSelectedControl());
    for (int i = 0; i < m_cList.GetNumControls(); ++i)
        if (m_cList.GetControl(i) == control)
            row = static_cast<CQVUpgradeItemEntry*>(control);
    if (row == nullptr || row->GetItemId() == kNoObject)
        return;
    CQVSItem* item = SelServerItem(row->GetItemId());
    if (item == nullptr)
        return;
    // Must come before AddPanel, because the step reads the type and item as soon as it is added.
    // The 0 makes FinishUpgrading refresh this list and leave the workbench open.
    m_pItemSelect->SetItem(item->GetUpgradableType(nullptr), item, 0);
    m_pManager->AddPanel(m_pItemSelect, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
}

void CQVGuiUpgradeSelection::OnCreateItem(CQVGuiControl* control) {
    // A null control is accepted here, so the creation screen can also be opened without a button
    // event.
    if ((control != nullptr && control->GetLastEventValue() == 0) || m_pManager == nullptr)
        return;
    m_pManager->PlayGuiSound(0);
    if (m_pCreate != nullptr)
        m_pManager->AddPanel(m_pCreate, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
}
