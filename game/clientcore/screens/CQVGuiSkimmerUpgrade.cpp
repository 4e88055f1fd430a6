/*
 * Lets the player swap the parts in three slots against the party's items, then keep or undo the
 * result. OnPanelAdded rebuilds the fitted parts from the rows saved in the party table,
 * OnSlotSelected lists what fits a slot, and OnUpgradeSelected moves parts between the slot and
 * the items. Two lists hold the net change of the visit: m_lTaken for items taken out,
 * m_lGivenBack for earlier parts put in. OnAssemble saves the choices and drops both lists, while
 * OnCloseSkimmerUpgrade has CancelPanel reverse them.
 */
#include "CQVGuiSkimmerUpgrade.h"

#include <vector>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "COzmScene.h"
#include "CQVGuiManager.h"
#include "CQVPartyTable.h"
#include "CQVSItem.h"
#include "CQVUpgradeItemEntry.h"
#include "CResRef.h"
#include "CServerQelApp.h"
#include "CTlkTable.h"
#include "QVScreenServices.h"
#include "Quaternion.h"

namespace {

constexpr uint32_t kSkimmerFit = 31387;
constexpr uint32_t kSkimmerRemove = 36840;
constexpr uint32_t kSkimmerAssemble = 42021;
constexpr uint32_t kSkimmerNoDescription = 32172;
const Vector kSkimmerBlue{0.0f, 0.66f, 0.98f};
const Vector kSkimmerYellow{0.98f, 1.0f, 0.0f};

CServerQelApp* SkimmerServer() {
    return CClientQelAppInternal::Server();
}

// This helper and the next ones pass a missing server or table on as null, so callers need only
// one test before they use the result.
CQVPartyTable* SkimmerParty() {
    CServerQelApp* server = SkimmerServer();
    return server != nullptr ? server->GetPartyTable() : nullptr;
}

CItemRepository* SkimmerItems() {
    CQVPartyTable* table = SkimmerParty();
    return table != nullptr ? table->GetPartyItems() : nullptr;
}

CQVSItem* SkimmerItem(uint64_t id) {
    CServerQelApp* server = SkimmerServer();
    return server != nullptr && id != CQVGuiSkimmerUpgrade::kNoObject ? server->GetItemByGameObjectID(id)
                                                                      : nullptr;
}

// An empty tag finds nothing. That matters for a slot with no matching table row, whose default
// tag is still empty when OnEnterSlot looks it up.
CQVSItem* SkimmerFindByTag(const CQelString& tag) {
    CItemRepository* items = SkimmerItems();
    return items != nullptr && tag.CStr()[0] != '\0' ? SkimmerItem(items->FindItemWithTag(tag)) : nullptr;
}

}  // namespace

// For the three used slots the group equals the slot index, which OnSlotSelected relies on when it
// compares a row's group with the index directly. The other slots have group -1 and are kept
// hidden by ShowItems.
const CQVGuiSkimmerUpgrade::SlotInfo CQVGuiSkimmerUpgrade::SKIMMER_SLOT_INFO[kSlots] = {
    {0, "i_powerc", 48553}, {1, "i_colorc", 48554}, {2, "i_powerc", 48555},
    {-1, "i_powerc", 0},    {-1, "i_powerc", 0},    {-1, "i_powerc", 0}};

CQVGuiSkimmerUpgrade::CQVGuiSkimmerUpgrade(CQVGuiManager* manager)
    : CQVGuiPanel(manager), m_cTable(CResRef("skimmerupgrade")) {
    m_cTable.Load2DArray();
    StartLoadFromLayout(CResRef("skimmerup_p"), 1, 1);
    InitControl(m_cTitle, CQelString("LBL_TITLE"), 1, 1);
    InitControl(m_cItems, CQelString("LB_ITEMS"), 1, 1);
    // The hidden twins of the description and of the slot name take their
    // layout entries without joining the panel's controls, where a control
    // of the same layout entry would take the visible one's place.
    InitControl(m_cDesc, CQelString("LB_DESC"), 1, 1);
    InitControl(m_cDescHidden, CQelString("LB_DESC"), 0, 1);
    InitControl(m_cDescBg, CQelString("LBL_DESCBG"), 1, 1);
    InitControl(m_cDescBgGlz, CQelString("LBL_DESCBG_GLZ"), 1, 1);
    InitControl(m_c3DModel, CQelString("3D_MODEL"), 1, 1);
    InitControl(m_c3DModelGlz, CQelString("3D_MODEL_GLZ"), 1, 1);
    InitControl(m_cRanalogGlz, CQelString("LBL_RANALOG_GLZ"), 1, 1);
    InitControl(m_cSlotName, CQelString("LBL_SLOTNAME"), 1, 1);
    InitControl(m_cSlotNameHidden, CQelString("LBL_SLOTNAME"), 0, 1);
    InitControl(m_cProperty, CQelString("LBL_PROPERTY"), 1, 1);
    InitControl(m_cUpgrades, CQelString("LBL_UPGRADES"), 1, 1);
    InitControl(m_cUpgradeCount, CQelString("LBL_UPGRADE_COUNT"), 1, 1);
    InitControl(m_cA, CQelString("LBL_A"), 1, 1);
    InitControl(m_cB, CQelString("LBL_B"), 1, 1);
    InitControl(m_cBackHint, CQelString("LBL_BACK"), 1, 1);
    InitControl(m_cAAction, CQelString("LBL_A_ACTION"), 1, 1);
    InitControl(m_cRanalog, CQelString("LBL_RANALOG"), 1, 1);
    InitControl(m_cAssemble, CQelString("BTN_ASSEMBLE"), 1, 1);
    InitControl(m_cBack, CQelString("BTN_BACK"), 1, 1);
    for (int i = 0; i < kSlots; ++i) {
        CQelString tag;
        tag.Format("LBL_UPGRADE3%d", i + 1);
        InitControl(m_aSlotLabels[i], tag, 1, 1);
        tag.Format("BTN_UPGRADE3%d", i + 1);
        InitControl(m_aSlotButtons[i], tag, 1, 1);
    }
    StopLoadFromLayout();

    for (CQVGuiLabel* label : {&m_cProperty, &m_cSlotName, &m_cUpgrades, &m_cUpgradeCount})
        label->m_cText.m_cParams.SetDefaultColor(kSkimmerBlue);
    m_cItems.m_cBorder.m_cParams.m_vColor = kSkimmerBlue;
    m_cItems.SetSelectOnLeftClick(1);
    m_cAssemble.m_cBorder.m_cParams.m_vColor = kSkimmerBlue;
    m_cAssemble.m_cHilight.m_cParams.m_vColor = kSkimmerYellow;
    m_cAssemble.m_cHilight.m_cParams.SetPulsingAlpha(1, 1, 0);
    m_cAssemble.m_nClickSound = 16;
    if (CQVGuiButton* proto =
            m_cItems.m_pProtoItem != nullptr ? m_cItems.m_pProtoItem->AsButton() : nullptr) {
        proto->m_cBorder.m_cParams.m_vColor = kSkimmerBlue;
        proto->m_cHilight.m_cParams.m_vColor = kSkimmerYellow;
        proto->m_cHilight.m_cParams.SetPulsingAlpha(1, 1, 0);
    }
    // The description label takes its extent and look from the prototype of the hidden twin list.
    // It is a member of the panel, not an item made by the list, and SetDescription reuses it for
    // each text.
    CQVGuiLabel* descProto =
        m_cDescHidden.m_pProtoItem != nullptr ? m_cDescHidden.m_pProtoItem->AsLabel() : nullptr;
    if (descProto != nullptr)
        m_cDescription.Initialize(descProto->GetExtent(), descProto, 1.0f);
    m_cDescHidden.SetVisible(0);
    m_cSlotNameHidden.SetVisible(0);
    for (int i = 0; i < kSlots; ++i) {
        CQVGuiButton& button = m_aSlotButtons[i];
        // The user value carries the slot index; OnEnterSlot, OnSlotSelected and OnUpgradeSelected
        // read it back to learn which slot they work on.
        button.SetUserValue(i);
        button.m_cHilight.m_cParams.SetPulsingAlpha(1, 0, 1);
        for (int event : {39, 45})
            button.AddEvent(event, this, static_cast<CQVGuiEventFn>(&CQVGuiSkimmerUpgrade::OnSlotSelected));
        button.AddEvent(CQVGuiControl::kEventEnter, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiSkimmerUpgrade::OnEnterSlot));
    }
    for (int event : {39, 45})
        m_cAssemble.AddEvent(event, this, static_cast<CQVGuiEventFn>(&CQVGuiSkimmerUpgrade::OnAssemble));
    m_cAssemble.AddEvent(CQVGuiControl::kEventEnter, this,
                         static_cast<CQVGuiEventFn>(&CQVGuiSkimmerUpgrade::OnEnterAssemble));
    m_cBack.AddEvent(CQVGuiControl::kEventAccept, this,
                     static_cast<CQVGuiEventFn>(&CQVGuiSkimmerUpgrade::OnCloseSkimmerUpgrade));
    if (g_bDo3DGUIs) {
        for (CQVGui3DSceneView* view : {&m_c3DModel, &m_c3DModelGlz}) {
            CQVGuiScene* scene = view->GetScene();
            if (scene != nullptr && scene->m_pScene != nullptr) {
                scene->m_pScene->SpawnRoom("gui3D_room", Vector(0.0f, 0.0f, 0.0f), Quaternion());
                scene->AddModel(CQelString("upgitem_light"), -1);
            }
        }
    }
}

CQVGuiSkimmerUpgrade::~CQVGuiSkimmerUpgrade() {
    // The list may hold m_cDescription, which is declared after it and so is destroyed first.
    // Emptying the list here keeps it from holding a pointer to a dead label.
    m_cDesc.ClearItems();
    m_cItems.ClearItems();
    if (SkimmerServer() != nullptr) {
        for (CQVSItem*& part : m_apParts) {
            delete part;
            part = nullptr;
        }
    }
}

void CQVGuiSkimmerUpgrade::OnPanelAdded() {
    // Up on a slot button leads back to the same button, so the focus stays in the row of slots.
    for (int i = 0; i < kUsedSlots; ++i)
        m_aSlotButtons[i].SetMoveToControl(CQVGuiControl::kEventUp, &m_aSlotButtons[i]);
    ShowItems(0);
    CQVPartyTable* party = SkimmerParty();
    // A slot left alone keeps what the party table holds.
    for (int n = 0; n < kUsedSlots; ++n)
        m_anChoices[n] = party != nullptr ? party->m_nSkimmerValues[n] : 0;
    for (int r = 0; r < m_cTable.GetNumRows(); ++r) {
        int group = -1, level = 0;
        CQelString name;
        // Rows that lack a group, level or template, or have level 0, neither set a slot's default
        // tag nor restore a part.
        if (!m_cTable.GetINTEntry(r, CQelString("group"), &group) ||
            !m_cTable.GetINTEntry(r, CQelString("level"), &level) || level == 0 ||
            !m_cTable.GetCQelStringEntry(r, CQelString("template"), &name))
            continue;
        // Finds the empty slot of this row's group. Once a slot has its saved part, later rows of
        // the group pass it by; until then each row overwrites the tag and row number, so the last
        // one read stands.
        int n = 0;
        while (n < kUsedSlots && (m_apParts[n] != nullptr || SKIMMER_SLOT_INFO[n].group != group))
            ++n;
        if (n == kUsedSlots)
            continue;
        m_asDefaultTags[n] = name.LowerCase();
        m_anSlotRows[n] = r;
        m_aSlotLabels[n].m_cBorder.m_cParams.m_fAlpha = 1.0f;
        // The saved row matches, so the part is made anew from its template. It is not looked for
        // in the items, because fitting it on an earlier visit took it out of them. With a saved
        // value of 4, for example, the part is made when r reaches 4.
        if (party != nullptr && party->m_nSkimmerValues[n] == r) {
            auto* part = new CQVSItem(kNoObject);
            part->LoadFromTemplate(CResRef(m_asDefaultTags[n].CStr()));
            part->m_nUpgradeSlots[n] = r;
            m_apParts[n] = part;
            // Keeping the row as the choice means that Assemble writes the same value back if the
            // slot is left alone.
            m_anChoices[n] = r;
        } else if (SkimmerFindByTag(m_asDefaultTags[n]) == nullptr) {
            // The label was set to full alpha just above, so it ends up faded only when no item
            // with this tag is in stock.
            m_aSlotLabels[n].m_cBorder.m_cParams.m_fAlpha = 0.25f;
        }
    }
    UpdateItems();
    SetActiveControl(&m_cAssemble, 0);
    CQVGuiPanel::OnPanelAdded();
}

void CQVGuiSkimmerUpgrade::OnPanelRemoved() {
    // A fitted part is outside the items, whether it was made from a template or taken out, so the
    // panel deletes it. After Assemble the saved row lets OnPanelAdded make it again. Setting the
    // pointers to null keeps the destructor from deleting the parts twice.
    if (SkimmerServer() != nullptr) {
        for (CQVSItem*& part : m_apParts) {
            delete part;
            part = nullptr;
        }
    }
    m_lTaken.SetSize(0);
    m_lGivenBack.SetSize(0);
    CQVGuiPanel::OnPanelRemoved();
}

int CQVGuiSkimmerUpgrade::HandleInputEvent(int event, int value) {
    // These two events scroll the description whichever control has the focus, and still go on to
    // the base panel afterwards.
    if (value != 0 && (event == 57 || event == 58))
        m_cDesc.HandleInputEvent(event == 57 ? CQVGuiControl::kEventUp : CQVGuiControl::kEventDown, 1);
    return CQVGuiPanel::HandleInputEvent(event, value);
}

void CQVGuiSkimmerUpgrade::ShowItems(int show) {
    // The slot view and the item list exclude each other: the slot controls get the opposite of
    // show. The description list stays visible in both, and the hidden twins in neither.
    const int slots = show ? 0 : 1;
    for (CQVGuiControl* c : std::initializer_list<CQVGuiControl*>{&m_c3DModel, &m_cSlotName, &m_cProperty,
                                                                  &m_cAssemble, &m_cDescBg, &m_cRanalog})
        c->SetVisible(slots);
    m_cDesc.SetVisible(1);
    for (int i = 0; i < kSlots; ++i) {
        m_aSlotButtons[i].SetVisible(slots && i < kUsedSlots);
        m_aSlotLabels[i].SetVisible(slots && i < kUsedSlots);
    }
    for (CQVGuiControl* c :
         std::initializer_list<CQVGuiControl*>{&m_cUpgrades, &m_cUpgradeCount, &m_cDescBgGlz, &m_c3DModelGlz,
                                               &m_cRanalogGlz, &m_cDescHidden, &m_cSlotNameHidden})
        c->SetVisible(0);
    m_cItems.SetVisible(show);
    if (!show) {
        // Up and down from Assemble both lead to the middle of the three slot buttons.
        m_cAssemble.SetMoveToControl(CQVGuiControl::kEventUp, &m_aSlotButtons[1]);
        m_cAssemble.SetMoveToControl(CQVGuiControl::kEventDown, &m_aSlotButtons[1]);
    }
}

void CQVGuiSkimmerUpgrade::UpdateItems() {
    for (int n = 0; n < kUsedSlots; ++n)
        m_aSlotLabels[n].m_cBorder.m_cParams.SetFillImage(
            m_apParts[n] != nullptr ? m_apParts[n]->GetIcon() : CResRef(SKIMMER_SLOT_INFO[n].icon), 0);
}

void CQVGuiSkimmerUpgrade::OnEnterSlot(CQVGuiControl* control) {
    // Only an enter event with value 0 is turned away. CloseItems calls this directly to refresh
    // the texts, and the button's last event may then be of another kind.
    if (control == nullptr ||
        (control->GetLastEventId() == CQVGuiControl::kEventEnter && control->GetLastEventValue() == 0))
        return;
    const int n = static_cast<int>(control->GetUserValue());
    if (n < 0 || n >= kUsedSlots)
        return;
    CQVSItem* stock = SkimmerFindByTag(m_asDefaultTags[n]);
    const int count = stock != nullptr ? static_cast<int>(stock->m_nStackSize) : 0;
    CQVSItem* part = m_apParts[n];
    if (part == nullptr) {
        const CQelString name = QVScreenGuiString(SKIMMER_SLOT_INFO[n].name);
        m_cProperty.SetText(name);
        m_cSlotName.SetText(name);
    } else {
        const CQelString name = CQVGuiItemRowParts::ItemName(part, 0);
        m_cProperty.SetText(name);
        m_cSlotName.SetText(name);
        // CompareNoCase is taken as true on a match, unlike strcmp. A matching row replaces the
        // plain name with its description text and level, so level 2 puts a 2 at the end; if
        // several rows match, the last one decides.
        for (int r = 0; r < m_cTable.GetNumRows(); ++r) {
            CQelString tmpl;
            int desc = 0, level = 0;
            if (m_cTable.GetCQelStringEntry(r, CQelString("template"), &tmpl) &&
                tmpl.CompareNoCase(part->m_sTag)) {
                m_cTable.GetINTEntry(r, CQelString("desc_strref"), &desc);
                m_cTable.GetINTEntry(r, CQelString("level"), &level);
                CQelString text;
                text.Format("%s %d", QVScreenTalkText(static_cast<uint32_t>(desc)).CStr(), level);
                m_cProperty.SetText(text);
            }
        }
    }
    // The action is greyed only when there is nothing to do: no part in the slot and none with the
    // default tag in stock.
    const int disabled = count == 0 && part == nullptr;
    m_cAAction.m_cText.m_cParams.SetColor(disabled ? CGuiInGame::DISABLED_TEXT : CGuiInGame::COLOR_BLUE);
    m_cAAction.SetText(QVScreenGuiString(part != nullptr ? kSkimmerRemove : kSkimmerFit));
}

void CQVGuiSkimmerUpgrade::OnEnterAssemble(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    m_cAAction.m_cText.m_cParams.SetColor(CGuiInGame::COLOR_BLUE);
    m_cAAction.SetText(QVScreenGuiString(kSkimmerAssemble));
    m_cSlotName.SetText(CQelString());
    m_cProperty.SetText(CQelString());
}

CQVUpgradeItemEntry* CQVGuiSkimmerUpgrade::CreateItemEntry(uint64_t item, int row) {
    auto* entry = new CQVUpgradeItemEntry();
    // The row is as wide as the list's inner area less the padding on both sides: 300 wide with a
    // padding of 5 gives 290.
    entry->InitializeFromPrototype(m_cItems.m_pProtoItem,
                                   m_cItems.GetInnerExtent().m_nWidth - 2 * m_cItems.m_nPadding, 0);
    entry->AddEvent(CQVGuiControl::kEventEnter, this,
                    static_cast<CQVGuiEventFn>(&CQVGuiSkimmerUpgrade::OnControlEntered));
    for (int event : {39, 45})
        entry->AddEvent(event, this, static_cast<CQVGuiEventFn>(&CQVGuiSkimmerUpgrade::OnUpgradeSelected));
    entry->SetItem(item, 0, kNoObject, 0);
    entry->m_nRow = row;
    return entry;
}

void CQVGuiSkimmerUpgrade::OnSlotSelected(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    if (control->GetLastEventId() == 45 && m_pManager != nullptr)
        m_pManager->PlayGuiSound(0);
    const int n = static_cast<int>(control->GetUserValue());
    if (n < 0 || n >= kUsedSlots)
        return;
    std::vector<CQVGuiControl*> rows;
    // The first row has no item and stands for an empty slot. The fitted part, if there is one,
    // comes second; both carry row -1 and are told apart by their item id.
    rows.push_back(CreateItemEntry(kNoObject, -1));
    if (m_apParts[n] != nullptr)
        rows.push_back(CreateItemEntry(m_apParts[n]->m_idSelf, -1));
    for (int r = 0; r < m_cTable.GetNumRows(); ++r) {
        int group = -1;
        CQelString name;
        if (!m_cTable.GetINTEntry(r, CQelString("group"), &group) || group != n ||
            !m_cTable.GetCQelStringEntry(r, CQelString("template"), &name))
            continue;
        // The fitted part already has its own row above, so its table row is not offered a second
        // time.
        if (m_apParts[n] != nullptr && r == m_anSlotRows[n])
            continue;
        // One row is made per template found in the items, however large the stack is.
        if (CQVSItem* found = SkimmerFindByTag(name.LowerCase()))
            rows.push_back(CreateItemEntry(found->m_idSelf, r));
    }
    m_cItems.AddControls(rows.data(), static_cast<int>(rows.size()), 1, 0, 0);
    m_cItems.SetSelectedControl(0, 0);
    ShowItems(1);
    SetActiveControl(&m_cItems, 0);
    // Remembered so that OnUpgradeSelected knows the slot being filled and CloseItems can return
    // the focus to it. It stays set after the list closes; m_bListShown tells whether the list is
    // open.
    m_pListSlot = control->AsButton();
    m_bListShown = 1;
}

void CQVGuiSkimmerUpgrade::OnControlEntered(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    // The cast holds because CreateItemEntry registers this handler on the entries it makes. The
    // empty row has no item and clears the description.
    CQVSItem* item = SkimmerItem(static_cast<CQVUpgradeItemEntry*>(control)->GetItemId());
    if (item == nullptr) {
        SetDescription(CQelString());
        return;
    }
    CQelString text;
    item->m_lsDescIdentified.GetString(0, &text, 0);
    SetDescription(text.CStr()[0] != '\0' ? text : QVScreenGuiString(kSkimmerNoDescription));
}

void CQVGuiSkimmerUpgrade::SetDescription(const CQelString& text) {
    m_cDescription.SetText(text);
    m_cDesc.ClearItems();
    const CQVGuiExtent e = m_cDescription.GetExtent();
    // The label is shrunk to height 1 at its full width before the text is measured, then given
    // the measured height. Empty text gets the height of one font line.
    m_cDescription.SetExtent(CQVGuiExtent(e.m_nLeft, e.m_nTop, e.m_nWidth, 1));
    const int height = text.CStr()[0] != '\0' ? m_cDescription.m_cText.GetIdealHeight()
                                              : m_cDescription.m_cText.GetFontHeight();
    m_cDescription.SetExtent(CQVGuiExtent(e.m_nLeft, e.m_nTop, e.m_nWidth, height));
    CQVGuiControl* label = &m_cDescription;
    m_cDesc.AddControls(&label, 1, 0, 0, 0);
    m_cDesc.SetSelectedControl(0, 0);
    // The scroll hint shows only when the text and padding do not fit. With an inner height of 100
    // and a padding of 4, a text 97 high shows it and one 96 high does not.
    m_cRanalog.SetVisible(m_cDesc.GetInnerExtent().m_nHeight < m_cDesc.m_nPadding + height);
}

void CQVGuiSkimmerUpgrade::TakeOut(CQVSItem*& item) {
    CItemRepository* items = SkimmerItems();
    if (items == nullptr || item == nullptr)
        return;
    // A single item leaves the repository whole and the caller's pointer stays as it is. From a
    // larger stack one piece is split off and the pointer is changed to that piece, so the caller
    // must use the pointer as it stands after the call.
    if (item->m_nStackSize < 2) {
        items->RemoveItem(item);
    } else {
        item = item->SplitItem(1);
    }
}

void CQVGuiSkimmerUpgrade::OnUpgradeSelected(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0 || m_pListSlot == nullptr)
        return;
    if (control->GetLastEventId() == 45 && m_pManager != nullptr)
        m_pManager->PlayGuiSound(0);
    auto* row = static_cast<CQVUpgradeItemEntry*>(control);
    const int n = static_cast<int>(m_pListSlot->GetUserValue());
    if (n < 0 || n >= kUsedSlots)
        return;
    // Row -1 with a real item is the part already in the slot; choosing it changes nothing and
    // just closes the list. Row -1 without an item empties the slot.
    const int ownPart = row->m_nRow == -1 && row->GetItemId() != kNoObject;
    CItemRepository* items = SkimmerItems();
    if (!ownPart && items != nullptr) {
        if (CQVSItem* part = m_apParts[n]) {
            CServerQelApp* server = SkimmerServer();
            part->SetPossessor(server != nullptr ? server->GetPlayerCreatureId() : kNoObject, 0, 0,
                               kNoObject);
            part->m_nUpgradeSlots[n] = -1;
            m_apParts[n] = nullptr;
            // A part taken out earlier in this visit cancels out when it goes back, so it only
            // leaves m_lTaken. A part fitted before the visit is recorded in m_lGivenBack instead,
            // so that Back can remove it again.
            const int taken = m_lTaken.Contains(part);
            if (taken)
                m_lTaken.Remove(part);
            items->AddItem(&part, 1, 0, 0);
            // The pointer is recorded only after AddItem, which was given its address, so the list
            // holds the item as AddItem left it.
            if (!taken && part != nullptr)
                m_lGivenBack.Add(part);
            // Emptying the slot clears its choice (Assemble stores it), so
            // the part is not made again next time while it is back in the
            // inventory.
            m_anChoices[n] = 0;
        }
        CQVSItem* item = SkimmerItem(row->GetItemId());
        if (item != nullptr) {
            // The mirror of the case above: taking back what was given in this visit cancels out.
            // If A was fitted at the start and B is chosen, A is in m_lGivenBack and B in
            // m_lTaken; choosing A again leaves both lists empty.
            const int given = m_lGivenBack.Contains(item);
            if (given)
                m_lGivenBack.Remove(item);
            TakeOut(item);
            if (!given && item != nullptr)
                m_lTaken.Add(item);
            // The choice is the number of the first row whose template matches the item's tag, or
            // 0 if none does. It is the value that OnPanelAdded later compares with its row
            // numbers.
            int choice = 0;
            for (int r = 0; r < m_cTable.GetNumRows(); ++r) {
                CQelString tmpl;
                if (item != nullptr && m_cTable.GetCQelStringEntry(r, CQelString("template"), &tmpl) &&
                    tmpl.CompareNoCase(item->m_sTag)) {
                    choice = r;
                    break;
                }
            }
            m_anChoices[n] = choice;
            m_apParts[n] = item;
            m_anSlotRows[n] = row->m_nRow;
        }
    }
    CloseItems();
}

void CQVGuiSkimmerUpgrade::CloseItems() {
    ShowItems(0);
    m_bListShown = 0;
    if (m_pListSlot != nullptr)
        SetActiveControl(m_pListSlot, 0);
    // The icons and texts are refreshed after the slot view is back, since the part in the slot
    // may have changed.
    UpdateItems();
    if (m_pListSlot != nullptr)
        OnEnterSlot(m_pListSlot);
}

void CQVGuiSkimmerUpgrade::OnCloseSkimmerUpgrade(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    if (m_pManager != nullptr)
        m_pManager->PlayGuiSound(0);
    // Back works in two steps: with the list open it only returns to the slots, and from the slots
    // it undoes the visit and hides the screen.
    if (m_bListShown) {
        CloseItems();
        return;
    }
    CancelPanel();
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->HideSkimmerUpgradeScreen();
}

void CQVGuiSkimmerUpgrade::CancelPanel() {
    CItemRepository* items = SkimmerItems();
    if (items == nullptr)
        return;
    for (int i = 0; i < m_lTaken.m_nCount; ++i) {
        CQVSItem* item = m_lTaken[i];
        // The slot must let go of the item before it returns to the repository, or OnPanelRemoved
        // would delete an item that the party owns again.
        for (CQVSItem*& part : m_apParts)
            if (part == item)
                part = nullptr;
        items->AddItem(&item, 1, 0, 0);
    }
    m_lTaken.SetSize(0);
    for (int i = 0; i < m_lGivenBack.m_nCount; ++i) {
        CQVSItem* item = m_lGivenBack[i];
        // Removes the one copy that was put in during the visit: a single item is deleted, a stack
        // of 3 becomes 2. The saved row was not touched, so the part is made again at the next
        // opening.
        if (item->m_nStackSize < 2) {
            items->RemoveItem(item);
            delete item;
        } else {
            --item->m_nStackSize;
        }
    }
    m_lGivenBack.SetSize(0);
}

void CQVGuiSkimmerUpgrade::OnAssemble(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    if (control != nullptr && control->GetLastEventId() == 45 && m_pManager != nullptr)
        m_pManager->PlayGuiSound(m_cAssemble.m_nClickSound);
    // All three choices are written: an untouched slot stores the value it was opened with, and an
    // emptied one stores 0.
    if (CQVPartyTable* party = SkimmerParty()) {
        for (int n = 0; n < kUsedSlots; ++n)
            party->m_nSkimmerValues[n] = m_anChoices[n];
    }
    // What was taken stays taken: it is fitted now.
    m_lTaken.SetSize(0);
    m_lGivenBack.SetSize(0);
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->HideSkimmerUpgradeScreen();
}
