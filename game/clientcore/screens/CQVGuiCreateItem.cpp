/*
 * Runs the workbench and the lab station from one class, with a Rules record for what differs.
 * SetItemList picks recipe rows that fit the player and loads a sample item of each into a private
 * store; list rows then name items by id, both samples and carried ones. Entering a row fills in
 * cost, stock and description. Accepting goes through MakeFromRow or BreakFromRow, which may ask
 * first, to BuyItem or SellItem, where the item and the component or chemical count change. Pooled
 * rows and samples are dropped when the panel is removed.
 */
#include "CQVGuiCreateItem.h"

#include <algorithm>
#include <vector>

#include "C2DA.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVCCreature.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiUpgradeSelection.h"
#include "CQVParty.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSStore.h"
#include "CQVSkill.h"
#include "CServerQelApp.h"
#include "CTlkTable.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

constexpr uint32_t kCraftNotCreatable = 116292;
constexpr uint32_t kCraftHasUpgrades = 124119;
constexpr uint32_t kCraftInfinite = 41951;
constexpr uint32_t kCraftRequires = 115429;
constexpr uint32_t kCraftCancelClose = 1582;
constexpr uint32_t kCraftCancelBack = 219;
// Set on a server item id to form the matching client id.
constexpr uint32_t kCraftClientBit = 0x80000000u;

// The position in these lists is the filter number. For the create filters it is compared with the
// table's "group" column, so the order must follow the tables.
const char* const kCraftWorkbenchFilters[] = {"BTN_CREATE_ARMOR", "BTN_CREATE_RANGED", "BTN_CREATE_MELEE",
                                              "BTN_CREATE_GLOWBLADE", "BTN_CREATE_MISC"};
const char* const kCraftLabFilters[] = {"BTN_CREATE_HEALTH", "BTN_CREATE_STIMS", "BTN_CREATE_MINES",
                                        "BTN_CREATE_GRENADES"};
// The order must match the cases in CheckBreakdownFilter, which receives the position as its
// filter.
const char* const kCraftBreakFilters[] = {"BTN_BREAK_ALL", "BTN_BREAK_WEAPONS", "BTN_BREAK_ARMOR",
                                          "BTN_BREAK_USEABLE", "BTN_BREAK_MISC"};

CServerQelApp* CraftServer() {
    return CClientQelAppInternal::Server();
}

CQVPartyTable* CraftPartyTable() {
    CServerQelApp* server = CraftServer();
    return server != nullptr ? server->GetPartyTable() : nullptr;
}

CQelString CraftNumber(int64_t value) {
    CQelString text;
    text.Format("%lld", static_cast<long long>(value));
    return text;
}

// An index outside the skill list, or rules that are not loaded, give an empty name instead of a
// read past the array.
CQelString CraftSkillName(int skill) {
    if (g_pRules == nullptr || g_pRules->m_lstSkills == nullptr || skill < 0 ||
        skill >= g_pRules->m_nNumSkills)
        return CQelString();
    return g_pRules->m_lstSkills[skill].GetNameText();
}

CQelString CraftMessage(uint32_t stringRef) {
    if (CClientQelAppInternal* client = QVScreenClient())
        return client->GetGUIStringReset(stringRef);
    return QVScreenGuiString(stringRef);
}

int CraftReadInt(const C2DA& table, int row, const char* column, int* out) {
    return table.GetINTEntry(row, CQelString(column), out);
}

}  // namespace

// The values are positional, so they must follow the field order of Rules. The number just before
// the tag array has to equal that array's length, because Build reads that many tags.
const CQVGuiCreateItem::Rules CQVGuiCreateItem::kWorkbench = {
    "component_p",          "ItemCreate", "skill", 0,      20,     5,     5,
    kCraftWorkbenchFilters, 48376,        115427,  116297, 124113, 124115};
const CQVGuiCreateItem::Rules CQVGuiCreateItem::kLabStation = {
    "chemical_p", "ChemicalCreate", "skillLevel", 1,      2,     7, 4, kCraftLabFilters,
    48434,        115432,           116298,       124114, 124116};

// ---- Rules of worth and limits ----

uint32_t CQVGuiCreateItem::ItemValue(uint32_t cost, uint32_t divisor) {
    // Whole division with a floor of 1: a cost of 450 with a divisor of 20 is worth 22, and a cost
    // of 7 is worth 1. A zero divisor also gives 1.
    return divisor != 0 && cost >= divisor ? cost / divisor : 1;
}

uint32_t CQVGuiCreateItem::BreakdownGain(uint32_t value, float factor) {
    // The fraction is dropped and the result is at least 1: 22 at a factor of 0.75 gives 16, and a
    // factor of 0 still gives 1.
    const double gain = static_cast<double>(value) * static_cast<double>(factor);
    return gain >= 1.0 ? static_cast<uint32_t>(gain) : 1;
}

int64_t CQVGuiCreateItem::MakeLimit(int level) {
    // Level 8 may make items worth up to 400 without being asked. PlayerLevel returns -1 when
    // there is no player, and that counts as 50.
    return level >= 0 ? int64_t{50} * level : 50;
}

int64_t CQVGuiCreateItem::BreakdownLimit(int level) {
    // Grows by 50 a level up to 250 at level 5 and stays there: level 3 gives 150, level 9 gives
    // 250. An unknown level of -1 gets 250 too.
    return level >= 0 && level <= 5 ? int64_t{50} * level : 250;
}

int CQVGuiCreateItem::AlignmentBand(int goodEvil) {
    // 40 and below is band 3, 41 to 59 is band 1, 60 and above is band 2. The numbers are those
    // the "align" column is compared with.
    return goodEvil <= 40 ? 3 : goodEvil < 60 ? 1 : 2;
}

// ---- Construction ----

CQVGuiCreateItem::CQVGuiCreateItem(CQVGuiManager* manager, uint64_t characterId,
                                   CQVGuiUpgradeSelection* entry)
    : CQVGuiPanel(manager), m_rRules(kWorkbench), m_pEntry(entry) {
    Build(characterId);
}

CQVGuiCreateItem::CQVGuiCreateItem(CQVGuiManager* manager, uint64_t characterId, const Rules& rules)
    : CQVGuiPanel(manager), m_rRules(rules) {
    Build(characterId);
}

// Shared by both constructors. The rules must be set before it runs, since the layout, the tags
// and the branches below depend on them.
void CQVGuiCreateItem::Build(uint64_t characterId) {
    StartLoadFromLayout(CResRef(m_rRules.layout), 1, 1);
    InitControl(m_cShopList, CQelString("LB_SHOPITEMS"), 1, 1);
    InitControl(m_cInventoryList, CQelString("LB_INVITEMS"), 1, 1);
    InitControl(m_cCredits, CQelString("LBL_CREDITS"), 1, 1);
    InitControl(m_cCreditsValue, CQelString("LBL_CREDITS_VALUE"), 1, 1);
    InitControl(m_cAccept, CQelString("BTN_Accept"), 1, 1);
    InitControl(m_cCancel, CQelString("BTN_Cancel"), 1, 1);
    InitControl(m_cExamine, CQelString("BTN_Examine"), 1, 1);
    for (int i = 0; i < m_rRules.createFilters; ++i)
        InitControl(m_aCreateFilters[i], CQelString(m_rRules.createTags[i]), 1, 1);
    // The breakdown filters are bound for the workbench alone; the lab has no such choice, and its
    // breakdown list is not filtered.
    if (!m_rRules.lab) {
        for (int i = 0; i < kMaxFilters; ++i)
            InitControl(m_aBreakFilters[i], CQelString(kCraftBreakFilters[i]), 1, 1);
    }
    InitNumberedControls(m_aBars, "LBL_BAR%d");
    InitControl(m_cTitle, CQelString("LBL_TITLE"), 1, 1);
    InitControl(m_cTitle2, CQelString("LBL_TITLE2"), 1, 1);
    InitControl(m_cRelatedSkill, CQelString("LBL_RELATEDSKILL"), 1, 1);
    InitControl(m_cDescriptionList, CQelString("LB_DESCRIPTION"), 1, 1);
    InitControl(m_cDescriptionInvList, CQelString("LB_DESCRIPTIONINV"), 1, 1);
    InitControl(m_cCost, CQelString("LBL_COST"), 1, 1);
    InitControl(m_cCostValue, CQelString("LBL_COST_VALUE"), 1, 1);
    InitControl(m_cStock, CQelString("LBL_STOCK"), 1, 1);
    InitControl(m_cStockValue, CQelString("LBL_STOCK_VALUE"), 1, 1);
    InitControl(m_cRanalog, CQelString("LBL_RANALOG"), 1, 1);
    StopLoadFromLayout();

    CQVGuiLabel* proto =
        m_cDescriptionList.m_pProtoItem != nullptr ? m_cDescriptionList.m_pProtoItem->AsLabel() : nullptr;
    // One label, copied from the list's prototype, serves both description lists. It is a member,
    // so the lists must let go of it before it is destroyed.
    if (proto != nullptr)
        m_cDescription.Initialize(proto->GetExtent(), proto, 1.0f);
    m_cDescriptionList.m_nMoveSound = 1;
    for (CQVGuiListBox* list : {&m_cShopList, &m_cInventoryList}) {
        list->SetSelectOnLeftClick(1);
        list->m_bShowScrollBar = 1;
    }
    m_cInventoryList.SetVisible(0);
    m_cCancel.AddEvent(CQVGuiControl::kEventAccept, this,
                       static_cast<CQVGuiEventFn>(&CQVGuiCreateItem::CloseCreateItem));
    m_cExamine.AddEvent(CQVGuiControl::kEventAccept, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiCreateItem::OnControlXButton));
    m_cAccept.AddEvent(CQVGuiControl::kEventAccept, this,
                       static_cast<CQVGuiEventFn>(&CQVGuiCreateItem::OnAcceptPicked));
    for (int i = 0; i < m_rRules.createFilters; ++i) {
        // The index travels in the control's user value, which lets one handler serve all the
        // buttons.
        m_aCreateFilters[i].SetUserValue(i);
        for (int event : {39, 45})
            m_aCreateFilters[i].AddEvent(event, this,
                                         static_cast<CQVGuiEventFn>(&CQVGuiCreateItem::OnCreateFilterPicked));
    }
    if (!m_rRules.lab) {
        for (int i = 0; i < kMaxFilters; ++i) {
            m_aBreakFilters[i].SetUserValue(i);
            for (int event : {39, 45})
                m_aBreakFilters[i].AddEvent(
                    event, this, static_cast<CQVGuiEventFn>(&CQVGuiCreateItem::OnBreakdownFilterPicked));
        }
    }
    m_pWorkshop = new CQVSStore();
    // The id is kept beside the pointer, so that WorkshopAlive can check the store without
    // touching it after the server has gone.
    m_oidWorkshop = m_pWorkshop->m_idSelf;
    CServerQelApp* running = CraftServer();
    // Records whether the server knows the store by its id. If it does not, a later failed look-up
    // says nothing about the store's life.
    m_bWorkshopListed = running != nullptr && running->GetStoreByGameObjectID(m_oidWorkshop) == m_pWorkshop;
    CServerQelApp* server = CraftServer();
    // With no character given, the player's creature is used.
    m_oidCharacter =
        characterId != kNoObject || server == nullptr ? characterId : server->GetPlayerCreatureId();
    CQVSCreature* character = Character();
    const int rank = character != nullptr && character->m_pStats != nullptr
                         ? character->m_pStats->GetSkillRank(m_rRules.factorSkill, nullptr, 0)
                         : 0;
    // A rank of 10 gives 0.5, and 20 or more gives the full 1.0. The factor is set once here, so a
    // rank that changes while the screen exists does not alter it.
    m_fSkillFactor = std::min(1.0f, static_cast<float>(rank) / 20.0f);
    UpdateCreateFilters();
    UpdateBreakdownFilters();
    // The lab fills its samples now; the workbench does so in OnPanelAdded, after it has chosen
    // its starting filter.
    if (m_rRules.lab) {
        m_nCreateFilter = 0;
        SetItemList();
        OrvekAddButtonIcon(&m_cCancel, 'b');
    }
}

CQVGuiCreateItem::~CQVGuiCreateItem() {
    // The description lists hold a pointer to the member label and the item lists hold pointers to
    // pooled rows, so all are emptied before those objects go.
    m_cDescriptionList.ClearItems();
    m_cDescriptionInvList.ClearItems();
    DeleteItemEntries();
    // The workshop is a server object: a server that has gone took it along.
    if (WorkshopAlive()) {
        ClearWorkshop();
        delete m_pWorkshop;
    }
    m_pWorkshop = nullptr;
}

// ---- Look-ups ----

CQVSCreature* CQVGuiCreateItem::PlayerCreature() const {
    CServerQelApp* server = CraftServer();
    return server != nullptr ? server->GetCreatureByGameObjectID(server->GetPlayerCreatureId()) : nullptr;
}

CQVSCreature* CQVGuiCreateItem::Character() const {
    // The stored id may be a client id, so it is translated before the server look-up. No server,
    // no id or no such creature gives null.
    CServerQelApp* server = CraftServer();
    return server != nullptr && m_oidCharacter != kNoObject
               ? server->GetCreatureByGameObjectID(server->ClientToServerObjectId(m_oidCharacter))
               : nullptr;
}

int CQVGuiCreateItem::PlayerLevel() const {
    CQVSCreature* player = PlayerCreature();
    return player != nullptr && player->m_pStats != nullptr ? player->m_pStats->GetLevel(0) : -1;
}

int CQVGuiCreateItem::PlayerRank(int skill) const {
    CQVSCreature* player = PlayerCreature();
    // The rank call takes a byte, so a skill outside 0 to 255 is turned away here and not cut down
    // to some other skill. The -1 ranks below every real requirement.
    if (player == nullptr || player->m_pStats == nullptr || skill < 0 || skill > 255)
        return -1;
    return player->m_pStats->GetSkillRank(static_cast<uint8_t>(skill), nullptr, 0);
}

int CQVGuiCreateItem::GetCount() const {
    CQVSCreature* character = Character();
    if (character == nullptr)
        return 0;
    return m_rRules.lab ? character->GetChemical() : character->GetComponent();
}

void CQVGuiCreateItem::SetCount(int32_t count) {
    CQVSCreature* player = PlayerCreature();
    if (player == nullptr)
        return;
    if (m_rRules.lab)
        player->SetChemical(count);
    else
        player->SetComponent(count);
}

uint32_t CQVGuiCreateItem::GetItemBuyValue(CQVSItem* item) const {
    return item != nullptr ? ItemValue(item->GetCost(), m_rRules.valueDivisor) : 0;
}

// Finds the row by comparing addresses in both pools, so a control that is no pooled row gives
// null and is never cast. Callers rely on that null check.
CQVGuiStoreItemEntry* CQVGuiCreateItem::RowOf(CQVGuiControl* control) const {
    for (const CQelArrayList<CQVGuiStoreItemEntry*>* pool : {&m_lCreateRows, &m_lCarriedRows}) {
        for (int i = 0; i < pool->m_nCount; ++i)
            if ((*pool)[i] == control)
                return (*pool)[i];
    }
    return nullptr;
}

// ---- Opening and closing ----

void CQVGuiCreateItem::OnPanelAdded() {
    // A negative stored count is raised to 0 before it is shown or compared with a cost.
    if (CQVPartyTable* table = CraftPartyTable()) {
        int32_t& count = m_rRules.lab ? table->m_nChemicals : table->m_nComponents;
        if (count < 0)
            count = 0;
    }
    if (!m_rRules.lab) {
        // With m_bNoUpgrade set, leaving this screen also passes a cancel on to the upgrade
        // selection, so the caption says close and not back.
        m_cCancel.SetText(QVScreenTalkText(m_pEntry != nullptr && m_pEntry->m_bNoUpgrade ? kCraftCancelClose
                                                                                         : kCraftCancelBack));
        // The workbench opens on the last filter, BTN_CREATE_MISC, each time it is added. The
        // colours and the samples must follow the change.
        m_nCreateFilter = 4;
        UpdateCreateFilters();
        SetItemList();
    }
    m_cCreditsValue.SetText(CraftNumber(GetCount()));
    CQVGuiPanel::OnPanelAdded();
    ShowBuyGUI();
    // The lab's Cancel keeps its layout caption with the glyph it got when
    // built; the workbench's caption was set anew above.
    if (!m_rRules.lab)
        OrvekAddButtonIcon(&m_cCancel, 'b');
}

void CQVGuiCreateItem::OnPanelRemoved() {
    m_cDescriptionList.ClearItems();
    m_cDescriptionInvList.ClearItems();
    DeleteItemEntries();
    // The samples go after the rows that show them. The next time the workbench is added,
    // SetItemList loads them again.
    ClearWorkshop();
    CQVGuiPanel::OnPanelRemoved();
    // Making or breaking down may have changed the carried items, so the upgrade selection lists
    // them afresh.
    if (m_pEntry != nullptr)
        m_pEntry->PopulateItemList();
}

// HandleInputEvent passes null, which skips the event test. A control must carry a non-zero event
// value, so the second half of a click does not close the screen again.
void CQVGuiCreateItem::CloseCreateItem(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    if (m_rRules.lab) {
        if (CGuiInGame* gui = QVScreenInGameGui())
            gui->HideChemicalUpgradeScreen();
        return;
    }
    // The modal panel is popped only when it is this one; otherwise another panel on top would be
    // closed in its place.
    if (m_pManager != nullptr && m_pManager->GetTopModalPanel() == this)
        m_pManager->PopModalPanel();
    MarkForRemoval(0);
    // The upgrade selection gets the cancel event, so both screens close in one step; the click
    // sound is played here only when that does not happen.
    if (m_pEntry != nullptr && m_pEntry->m_bNoUpgrade)
        m_pEntry->HandleInputEvent(40, 1);
    else if (m_pManager != nullptr)
        m_pManager->PlayGuiSound(0);
}

int CQVGuiCreateItem::HandleInputEvent(int event, int value) {
    // The base panel sees every event first, and its answer is returned even when the switch below
    // acts as well.
    const int used = CQVGuiPanel::HandleInputEvent(event, value);
    if (value == 0)
        return used;
    const int creation = IsCreationMode();
    switch (event) {
        case 40:
        case 46:
            CloseCreateItem(nullptr);
            break;
        case 41:
            OnControlXButton(nullptr);
            break;
        case 47:
        case 48: {
            const int step = event == 47 ? -1 : 1;
            // The lab steps through its create filters in both modes, as it has no breakdown
            // filters to step through.
            if (m_rRules.lab || creation) {
                const int n = m_rRules.createFilters;
                // Adding n keeps the left side from going negative: with five filters, 0 stepped
                // back is 4 % 5 = 4, and 4 stepped on is 10 % 5 = 0.
                m_nCreateFilter = static_cast<uint8_t>((m_nCreateFilter + n + step) % n);
                UpdateCreateFilters();
                SetItemList();
            } else {
                m_nBreakFilter = static_cast<uint8_t>((m_nBreakFilter + kMaxFilters + step) % kMaxFilters);
                UpdateBreakdownFilters();
                PopulateInventoryItemListBox();
            }
            break;
        }
        case 57:
        case 58:
            (creation ? m_cDescriptionList : m_cDescriptionInvList)
                .HandleInputEvent(event == 57 ? CQVGuiControl::kEventUp : CQVGuiControl::kEventDown, 1);
            break;
        default:
            break;
    }
    return used;
}

// ---- Modes and filters ----

void CQVGuiCreateItem::ShowBuyGUI() {
    // The mode and the visibility are switched before the list is filled. FillList makes no
    // selection in a hidden list, and SetDescription picks its target by whether the shop list is
    // visible.
    m_bCreation = 1;
    m_cShopList.SetVisible(1);
    m_cRelatedSkill.SetVisible(1);
    // The workbench clears the last skill line; OnControlEntered writes a new one when a recipe
    // row is entered.
    if (!m_rRules.lab)
        m_cRelatedSkill.SetText(CQelString());
    m_cDescriptionList.SetVisible(1);
    for (int i = 0; i < m_rRules.createFilters; ++i)
        m_aCreateFilters[i].SetVisible(1);
    m_aBars[1].SetVisible(1);
    m_aBars[2].SetVisible(1);
    m_cInventoryList.SetVisible(0);
    m_cDescriptionInvList.SetVisible(0);
    for (CQVGuiButton& filter : m_aBreakFilters)
        filter.SetVisible(0);
    m_cTitle.SetText(QVScreenTalkText(111574));
    m_cAccept.SetText(QVScreenTalkText(48379));
    m_cExamine.SetText(QVScreenTalkText(48373));
    m_cCost.SetText(QVScreenTalkText(m_rRules.costCaptionBuy));
    SetActiveControl(&m_cShopList, 0);
    PopulateStoreItemListBox();
    // SetText has replaced the captions, so the button glyphs are added again.
    OrvekAddButtonIcon(&m_cAccept, 'a');
    OrvekAddButtonIcon(&m_cExamine, 'x');
}

void CQVGuiCreateItem::ShowSellGUI() {
    // The counterpart of ShowBuyGUI: each control shown there for making is hidden here, and the
    // inventory list must be visible before it is filled.
    m_bCreation = 0;
    m_cInventoryList.SetVisible(1);
    m_cDescriptionInvList.SetVisible(1);
    if (!m_rRules.lab) {
        for (CQVGuiButton& filter : m_aBreakFilters)
            filter.SetVisible(1);
    }
    m_cShopList.SetVisible(0);
    m_cRelatedSkill.SetVisible(0);
    m_cDescriptionList.SetVisible(0);
    for (int i = 0; i < m_rRules.createFilters; ++i)
        m_aCreateFilters[i].SetVisible(0);
    m_aBars[1].SetVisible(0);
    m_aBars[2].SetVisible(0);
    m_cTitle.SetText(QVScreenTalkText(115425));
    m_cAccept.SetText(QVScreenTalkText(115426));
    m_cExamine.SetText(QVScreenTalkText(48375));
    m_cCost.SetText(QVScreenTalkText(m_rRules.costCaptionSell));
    SetActiveControl(&m_cInventoryList, 0);
    PopulateInventoryItemListBox();
    OrvekAddButtonIcon(&m_cAccept, 'a');
    OrvekAddButtonIcon(&m_cExamine, 'x');
}

void CQVGuiCreateItem::OnControlXButton(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    if (m_pManager != nullptr)
        m_pManager->PlayGuiSound(0);
    // The visible list decides the direction, so the button toggles between making and breaking
    // down.
    if (m_cShopList.IsVisible())
        ShowSellGUI();
    else
        ShowBuyGUI();
}

void CQVGuiCreateItem::OnCreateFilterPicked(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0 || !IsCreationMode())
        return;
    const intptr_t value = control->GetUserValue();
    // Checked before the cast to a byte, which would otherwise turn a bad value into some valid
    // filter.
    if (value < 0 || value >= m_rRules.createFilters)
        return;
    m_nCreateFilter = static_cast<uint8_t>(value);
    UpdateCreateFilters();
    // The filter is applied when the samples are made, so a new one needs the table read and the
    // store filled again. The breakdown filter only relists what is carried.
    SetItemList();
}

void CQVGuiCreateItem::OnBreakdownFilterPicked(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0 || IsCreationMode())
        return;
    const intptr_t value = control->GetUserValue();
    if (value < 0 || value >= kMaxFilters)
        return;
    m_nBreakFilter = static_cast<uint8_t>(value);
    UpdateBreakdownFilters();
    PopulateInventoryItemListBox();
}

void CQVGuiCreateItem::UpdateCreateFilters() {
    for (int i = 0; i < m_rRules.createFilters; ++i)
        m_aCreateFilters[i].m_cText.m_cParams.SetDefaultColor(
            i == m_nCreateFilter ? CGuiInGame::COLOR_NEW_HIGHLIGHT : CGuiInGame::COLOR_UPGRADE_TEXT);
}

void CQVGuiCreateItem::UpdateBreakdownFilters() {
    for (int i = 0; i < kMaxFilters; ++i)
        m_aBreakFilters[i].m_cText.m_cParams.SetDefaultColor(
            i == m_nBreakFilter ? CGuiInGame::COLOR_NEW_HIGHLIGHT : CGuiInGame::COLOR_UPGRADE_TEXT);
}

int CQVGuiCreateItem::CheckBreakdownFilter(CQVSItem* item, CQVSCreature* creature, int filter) {
    // An item of no cost is left out under each filter, even filter 0, which accepts everything
    // else.
    if (item == nullptr || item->GetCost() == 0)
        return 0;
    CQVBaseItem* base = item->GetBaseItem();
    const uint32_t slots = base != nullptr ? static_cast<uint32_t>(base->m_nEquipableSlots) : 0;
    // Kept as a lambda because the check goes through the client creature; only filters 3 and 4
    // need it.
    auto usable = [&] {
        // A creature without a client twin has no action menu to use it from.
        CQVCCreature* twin = creature != nullptr ? creature->GetClientCreature() : nullptr;
        return twin != nullptr && twin->IsLeaderUsableItem(item->m_idSelf | kCraftClientBit, 0) &&
               creature->CanUseItem(item, 0, 1);
    };
    switch (filter) {
        case 0:
            return 1;
        case 1:
            // The slot masks share no bit: slots of 0x10 pass here and fail the next filter, while
            // slots of 0x02 do the reverse.
            return (slots & 0x30) != 0;
        case 2:
            return (slots & 0x78B) != 0;
        case 3:
            return usable() ? 1 : 0;
        case 4:
            // Takes what the other filters leave: no equip slot and not usable. An item without a
            // base type lands here too, but one of type 24 is left out and shows under filter 0,
            // or under 3 if usable.
            return (base == nullptr || (slots == 0 && base->m_nItemType != 24)) && !usable();
        default:
            return 0;
    }
}

// ---- The recipes ----

int CQVGuiCreateItem::WorkshopAlive() const {
    if (m_pWorkshop == nullptr)
        return 0;
    CServerQelApp* server = CraftServer();
    // The server's answer for the id is compared with the pointer, which is not dereferenced. A
    // store the server never listed counts as alive, since the server cannot have deleted it.
    return !m_bWorkshopListed ||
           (server != nullptr && server->GetStoreByGameObjectID(m_oidWorkshop) == m_pWorkshop);
}

void CQVGuiCreateItem::ClearWorkshop() {
    if (!WorkshopAlive() || CraftServer() == nullptr)
        return;
    CItemRepository* items = m_pWorkshop->GetItemList();
    if (items == nullptr)
        return;
    // Runs from the end so that removing an item does not shift those still to come. Each sample
    // leaves the repository before it is deleted, so no entry points at freed memory.
    for (int i = items->GetItemCount() - 1; i >= 0; --i) {
        CQVSItem* item = items->ItemListGetItem(i);
        items->RemoveItem(item);
        delete item;
    }
    items->ClearItems();
}

int CQVGuiCreateItem::LoadRecipes(C2DA& table) const {
    // The workbench can be given another table through m_sTable; the lab ignores it.
    const char* name = m_rRules.table;
    if (!m_rRules.lab && m_sTable.CStr()[0] != '\0')
        name = m_sTable.CStr();
    table.SetResRef(CResRef(name));
    return table.Load2DArray();
}

int CQVGuiCreateItem::ListRecipes(const C2DA& table, const Rules& rules, const RecipeContext& context,
                                  std::vector<int>* rows) {
    // Appends the numbers of fitting rows to *rows. On a return of 0 the rows found before the
    // broken one are still there, and the caller uses them.
    for (int r = 0; r < table.GetNumRows(); ++r) {
        int group = 0, skill = 0, baseSkill = 0, minLevel = 0, align = 0;
        // A row without one of its numbers ends the list.
        if (!CraftReadInt(table, r, "group", &group) || !CraftReadInt(table, r, rules.skillColumn, &skill) ||
            (!rules.lab &&
             (!CraftReadInt(table, r, "level", &minLevel) || !CraftReadInt(table, r, "align", &align))) ||
            !CraftReadInt(table, r, "base_skill", &baseSkill))
            return 0;
        const int rank = context.rank != nullptr ? context.rank(baseSkill) : 0;
        // Recipes up to 8 ranks out of reach are still listed: a rank of 4 shows those that need
        // 12 and hides those that need 13. CreateItemEntry then greys out the ones above the rank.
        if (rank + 8 < skill || group != context.filter)
            continue;
        // A 0 in either column means no limit. Otherwise the player needs at least that level, and
        // exactly that alignment band.
        if (!rules.lab &&
            ((minLevel != 0 && minLevel > context.level) || (align != 0 && align != context.band)))
            continue;
        rows->push_back(r);
    }
    return 1;
}

void CQVGuiCreateItem::SetItemList() {
    if (!m_rRules.lab && m_sTable.CStr()[0] != '\0')
        UpdateCreateFilters();
    C2DA table;
    // The table is loaded before the store is emptied, so a failed load leaves the present samples
    // in place.
    if (!LoadRecipes(table))
        return;
    ClearWorkshop();
    CQVSCreature* player = PlayerCreature();
    RecipeContext context;
    context.filter = m_nCreateFilter;
    context.level = PlayerLevel();
    // Without a player the band is 0, which no call of AlignmentBand returns, so only recipes
    // without an alignment pass.
    context.band =
        player != nullptr && player->m_pStats != nullptr ? AlignmentBand(player->m_pStats->m_nGoodEvil) : 0;
    context.rank = [this](int skill) { return PlayerRank(skill); };
    std::vector<int> rows;
    // A scan cut short leaves the rows as they were.
    const int complete = ListRecipes(table, m_rRules, context, &rows);
    for (int r : rows) {
        CQelString label;
        if (!table.GetCQelStringEntry(r, CQelString("label"), &label))
            continue;
        // The store takes over the sample when both steps succeed, and ClearWorkshop deletes it
        // later. If either fails, it still belongs here and is deleted at once.
        auto* sample = new CQVSItem(kNoObject);
        if (!sample->LoadFromTemplate(CResRef(label.CStr())) || !m_pWorkshop->AcquireItem(sample, 1))
            delete sample;
    }
    if (complete)
        PopulateStoreItemListBox();
}

int CQVGuiCreateItem::FindRecipeRow(C2DA& table, const CQelString& tag, int* readable) const {
    *readable = 1;
    // Finds the recipe that a sample came from by its tag. The readable flag separates a row with
    // no label, which stops the search, from a tag that simply has no recipe; both return -1.
    for (int r = 0; r < table.GetNumRows(); ++r) {
        CQelString name;
        if (!m_rRules.lab && table.GetCQelStringEntry(r, CQelString("OverrideTag"), &name) &&
            name.CStr()[0] != '\0') {
            // CompareNoCase is true for equal text here. A workbench row with an override tag is
            // matched by that tag alone, and its label is not tried.
            if (name.CompareNoCase(tag))
                return r;
            continue;
        }
        if (!table.GetCQelStringEntry(r, CQelString("label"), &name)) {
            *readable = 0;
            return -1;
        }
        if (name.CompareNoCase(tag))
            return r;
    }
    return -1;
}

// Takes the next row of the pool for the item and raises count only on success. Null means that
// the recipe table could not be read for it; the caller then goes on and the same slot serves the
// next item.
CQVGuiStoreItemEntry* CQVGuiCreateItem::CreateItemEntry(int& count, int carried, CQVSItem* item) {
    CQVGuiListBox& list = carried ? m_cInventoryList : m_cShopList;
    CQelArrayList<CQVGuiStoreItemEntry*>& pool = carried ? m_lCarriedRows : m_lCreateRows;
    int row = -1;
    int creatable = 1;
    if (!carried) {
        C2DA table;
        int readable = 1;
        if (LoadRecipes(table)) {
            row = FindRecipeRow(table, item->m_sTag, &readable);
            if (!readable)
                return nullptr;
            if (row >= 0) {
                int baseSkill = 0, skill = 0;
                if (!CraftReadInt(table, row, "base_skill", &baseSkill) ||
                    !CraftReadInt(table, row, m_rRules.skillColumn, &skill))
                    return nullptr;
                // The full rank is needed here, without the 8 ranks of leeway that ListRecipes
                // allows. With a rank of 4, a recipe for 4 can be made and one for 5 is only
                // shown.
                creatable = PlayerRank(baseSkill) >= skill;
            }
        }
        // A sample of no recipe row cannot be made.
        if (row < 0)
            creatable = 0;
    }
    const CQVGuiEventFn act = static_cast<CQVGuiEventFn>(carried ? &CQVGuiCreateItem::OnControlInvAButton
                                                                 : &CQVGuiCreateItem::OnControlStoreAButton);
    int made = 0;
    CQVGuiStoreItemEntry* entry = CQVGuiStoreItemEntry::PoolRow(
        list, pool, count, this, act, static_cast<CQVGuiEventFn>(&CQVGuiCreateItem::OnControlEntered), &made);
    // Only a newly made row gets the extra handler. A reused row already has it and would
    // otherwise act twice on one event.
    if (made && m_rRules.lab)
        entry->AddEvent(45, this, act);
    // Colours are set on each use, since a pooled row may last have shown an item of the other
    // state.
    if (carried)
        entry->SetColors(CGuiInGame::COLOR_UPGRADE_BORDER, CGuiInGame::COLOR_UPGRADE_TEXT,
                         CGuiInGame::COLOR_NEW_HIGHLIGHT, CGuiInGame::COLOR_NEW_HIGHLIGHT);
    else if (creatable)
        entry->SetColors(CGuiInGame::COLOR_UPGRADE_BORDER, CGuiInGame::COLOR_UPGRADE_TEXT,
                         CGuiInGame::COLOR_UPGRADE_TEXT, CGuiInGame::COLOR_UPGRADE_TEXT);
    else
        entry->SetColors(CGuiInGame::DISABLED_TEXT, CGuiInGame::DISABLED_TEXT,
                         CGuiInGame::COLOR_NEW_HIGHLIGHT, CGuiInGame::COLOR_NEW_HIGHLIGHT);
    // The recipe row and the verdict stay with the entry, so OnControlEntered and MakeFromRow need
    // not search the table again.
    entry->m_nRow = row;
    entry->m_nRequirement = creatable;
    entry->SetItem(item->m_idSelf, 0, -1);
    entry->SetActive(0);
    ++count;
    return entry;
}

void CQVGuiCreateItem::FillList(CQVGuiListBox& list, CQelArrayList<CQVGuiStoreItemEntry*>& pool, int count) {
    // The pool may hold more rows than are needed; count says how many of them belong to the
    // present list.
    CQVGuiStoreItemEntry::ShowPoolRows(list, pool, count, 0);
    if (!list.IsVisible())
        return;
    // With no row to enter, nothing would overwrite the details of the last item, so they are
    // blanked here.
    if (count == 0) {
        list.SetSelectedControl(-1, 0);
        m_cCostValue.SetText(CQelString());
        m_cStockValue.SetText(CQelString());
        SetDescription(CQelString());
    } else {
        list.SetSelectedControl(0, 0);
    }
}

void CQVGuiCreateItem::PopulateStoreItemListBox() {
    m_cShopList.ClearItems();
    int count = 0;
    CItemRepository* items = m_pWorkshop != nullptr ? m_pWorkshop->GetItemList() : nullptr;
    // Goes from the last sample to the first, so the list runs opposite to the store's own order.
    for (int i = items != nullptr ? items->GetItemCount() - 1 : -1; i >= 0; --i) {
        CQVSItem* item = items->ItemListGetItem(i);
        if (item != nullptr && !item->m_bPlotObject)
            CreateItemEntry(count, 0, item);
    }
    FillList(m_cShopList, m_lCreateRows, count);
}

namespace {

// The chemical table's first row of a tag (exact comparison) after row
// from; -1.
int CraftChemicalRow(const C2DA& chemicals, const CQelString& tag, int from = 0) {
    // The search includes the row from itself, so a caller that wants the next match passes the
    // last one plus 1.
    for (int r = from; r < chemicals.GetNumRows(); ++r) {
        CQelString label;
        if (chemicals.GetCQelStringEntry(r, CQelString("label"), &label) && label == tag)
            return r;
    }
    return -1;
}

// A row of the tag lies outside group 5 (the lab's items to break down).
int CraftChemicalOffered(const C2DA& chemicals, const CQelString& tag) {
    // A tag may have several rows, and one outside group 5 is enough. Rows in groups 5 and 2 give
    // 1, a single row in group 5 gives 0, and so does a tag with no row. A group that cannot be
    // read counts as outside.
    for (int r = CraftChemicalRow(chemicals, tag); r >= 0; r = CraftChemicalRow(chemicals, tag, r + 1)) {
        int group = 0;
        if (!CraftReadInt(chemicals, r, "group", &group) || group != 5)
            return 1;
    }
    return 0;
}

}  // namespace

std::vector<CQVSItem*> CQVGuiCreateItem::LabBreakdownItems(const std::vector<CQVSItem*>& carried,
                                                           const C2DA& chemicals) {
    std::vector<CQVSItem*> listed;
    for (CQVSItem* item : carried) {
        if (item == nullptr || item->m_bPlotObject || item->GetCost() == 0)
            continue;
        if (CraftChemicalOffered(chemicals, item->m_sTag))
            listed.push_back(item);
    }
    // The stable sort keeps the carried order among items with equal sort numbers, so the list
    // does not jump when it is rebuilt. An item without a base type sorts as 0.
    std::stable_sort(listed.begin(), listed.end(), [](CQVSItem* a, CQVSItem* b) {
        CQVBaseItem* x = a->GetBaseItem();
        CQVBaseItem* y = b->GetBaseItem();
        return (x != nullptr ? x->m_nStorePanelSort : 0) < (y != nullptr ? y->m_nStorePanelSort : 0);
    });
    return listed;
}

void CQVGuiCreateItem::PopulateInventoryItemListBox() {
    m_cInventoryList.ClearItems();
    CQVSCreature* character = Character();
    CItemRepository* items = character != nullptr ? character->GetItemRepository(1) : nullptr;
    C2DA chemicals(CResRef(!m_rRules.lab && m_sTable.CStr()[0] != '\0' ? "tutchemcreate" : "ChemicalCreate"));
    chemicals.Load2DArray();
    std::vector<CQVSItem*> carried;
    // The items are copied out first, so choosing and sorting work on this list and leave the
    // repository's order alone.
    for (int i = 0; items != nullptr && i < items->GetItemCount(); ++i)
        carried.push_back(items->ItemListGetItem(i));
    std::vector<CQVSItem*> listed;
    if (m_rRules.lab) {
        listed = LabBreakdownItems(carried, chemicals);
    } else {
        // Chemical items are the lab station's to break down.
        for (CQVSItem* item : carried) {
            // An item with any row in the chemical table is kept out, whatever its group, before
            // the chosen filter is asked.
            if (item != nullptr && !item->m_bPlotObject && CraftChemicalRow(chemicals, item->m_sTag) < 0 &&
                CheckBreakdownFilter(item, character, m_nBreakFilter))
                listed.push_back(item);
        }
    }
    int count = 0;
    for (CQVSItem* item : listed)
        CreateItemEntry(count, 1, item);
    FillList(m_cInventoryList, m_lCarriedRows, count);
}

void CQVGuiCreateItem::DeleteItemEntries() {
    // The lists let go of the rows before they are deleted. Emptying the pools afterwards makes a
    // second call harmless, as when the destructor follows OnPanelRemoved.
    m_cShopList.ClearItems();
    m_cInventoryList.ClearItems();
    for (CQelArrayList<CQVGuiStoreItemEntry*>* pool : {&m_lCreateRows, &m_lCarriedRows}) {
        for (int i = 0; i < pool->m_nCount; ++i)
            delete (*pool)[i];
        pool->SetSize(0);
    }
}

// ---- The row under focus ----

void CQVGuiCreateItem::SetDescription(const CQelString& text) {
    CQVGuiListBox& list = m_cShopList.IsVisible() ? m_cDescriptionList : m_cDescriptionInvList;
    // Both lists are cleared because they share the one label, which must not stay in the hidden
    // list while the visible one shows it.
    m_cDescriptionList.ClearItems();
    m_cDescriptionInvList.ClearItems();
    m_cDescription.SetText(text);
    const CQVGuiExtent e = m_cDescription.GetExtent();
    // The height is cut to 1 before measuring, so the last text's height has no part in the new
    // one; the width stays, because wrapping depends on it. Empty text takes one line of the font.
    m_cDescription.SetExtent(CQVGuiExtent(e.m_nLeft, e.m_nTop, e.m_nWidth, 1));
    const int height = text.CStr()[0] != '\0' ? m_cDescription.m_cText.GetIdealHeight()
                                              : m_cDescription.m_cText.GetFontHeight();
    m_cDescription.SetExtent(CQVGuiExtent(e.m_nLeft, e.m_nTop, e.m_nWidth, height));
    CQVGuiControl* label = &m_cDescription;
    list.AddControls(&label, 1, 0, 0, 0);
    list.SetSelectedControl(0, 0);
    // The scroll hint shows when the text does not fit. With an inner height of 100 and a padding
    // of 4, a text of 96 just fits and one of 98 brings up the hint.
    m_cRanalog.SetVisible(list.GetInnerExtent().m_nHeight < list.m_nPadding + height);
}

void CQVGuiCreateItem::OnControlEntered(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    CQVGuiStoreItemEntry* row = RowOf(control);
    // The row holds only an id, so the item is looked up anew. If it has gone meanwhile, the
    // details on screen stay as they are.
    CQVSItem* item = row != nullptr ? CQVGuiItemRowParts::FindServerItem(row->GetItemId(), 1) : nullptr;
    if (item == nullptr)
        return;
    const uint32_t value = GetItemBuyValue(item);
    const int creation = IsCreationMode();
    C2DA table;
    int baseSkill = -1, skill = 0;
    // True only for a row with a known recipe while making. The skill line and the requirement
    // text both depend on it.
    const int recipe = creation && row->m_nRow >= 0 && LoadRecipes(table);
    if (creation) {
        m_cCostValue.SetText(CraftNumber(value));
        if (recipe) {
            if (!CraftReadInt(table, row->m_nRow, "base_skill", &baseSkill))
                return;
            m_cRelatedSkill.SetText(CraftSkillName(baseSkill) + CQelString(" (") +
                                    CraftNumber(PlayerRank(baseSkill)) + CQelString(")"));
            m_cRelatedSkill.m_cText.m_cParams.SetColor(row->m_nRequirement ? CGuiInGame::COLOR_UPGRADE_TEXT
                                                                           : CGuiInGame::COLOR_RED);
        }
    } else {
        // Shows the gain after the skill factor: a value of 22 at a factor of 0.5 reads 11.
        m_cCostValue.SetText(CraftNumber(BreakdownGain(value, m_fSkillFactor)));
    }
    CQVSCreature* player = PlayerCreature();
    CItemRepository* carried = player != nullptr ? player->GetItemRepository(1) : nullptr;
    if (creation && carried != nullptr) {
        int have = carried->GetMatchingItemCount(item);
        // A count of -1 stands for an unlimited supply, so equipped items must not be added to it.
        // Otherwise two carried and one worn by a party member show as 3.
        if (have != -1) {
            CClientQelAppInternal* client = QVScreenClient();
            CQVParty* party = client != nullptr ? client->m_pParty : nullptr;
            for (int i = 0; party != nullptr && i < 3 && i < party->GetNumMembers(); ++i)
                if (CQVCCreature* member = party->ClientCreature(party->GetCharacter(i)))
                    have += member->GetMatchingEquippedItemCount(item->m_idSelf);
        }
        m_cStockValue.SetText(have == -1 ? QVScreenTalkText(kCraftInfinite) : CraftNumber(have));
    } else {
        // While breaking down, the stock is the size of this one stack, without what others carry
        // or wear.
        m_cStockValue.SetText(item->GetFlag(CQVSItem::kFlagInfinite) ? QVScreenTalkText(kCraftInfinite)
                                                                     : CraftNumber(item->m_nStackSize));
    }
    CQelString description = item->GetPropertyDescription();
    // The parser runs only when the text holds a character that can open a token.
    if (!m_rRules.lab && (description.Find('<') >= 0 || description.Find('{') >= 0)) {
        CClientQelAppInternal* client = QVScreenClient();
        QVScreenParse(description, client != nullptr && client->m_pParty != nullptr
                                       ? client->m_pParty->GetPlayerCharacter()
                                       : nullptr);
    }
    if (recipe) {
        if (!CraftReadInt(table, row->m_nRow, m_rRules.skillColumn, &skill))
            return;
        // The requirement goes above the item's own text, with the skill name and the needed rank,
        // such as a 12 in brackets. The rank the player has is in the separate skill line.
        description = QVScreenTalkText(kCraftRequires) + CQelString("\n") + CraftSkillName(baseSkill) +
                      CQelString(" (") + CraftNumber(skill) + CQelString(")\n") + description;
    }
    SetDescription(description);
}

// ---- Making and breaking down ----

void CQVGuiCreateItem::ShowNotice(uint32_t stringRef) {
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box == nullptr || m_pManager == nullptr)
        return;
    box->SetAllowCancel(0);
    // The message box is shared with the rest of the GUI, so the callback of an earlier question
    // is removed; otherwise closing this notice would run it.
    box->SetCallback(nullptr, nullptr);
    box->SetMessageColors(CGuiInGame::COLOR_UPGRADE_BORDER, CGuiInGame::COLOR_NEW_HIGHLIGHT);
    box->SetText(CraftMessage(stringRef));
    m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
}

void CQVGuiCreateItem::Ask(uint32_t stringRef, int64_t limit, CQVGuiStoreItemEntry* row, int making) {
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box == nullptr || m_pManager == nullptr)
        return;
    // The limit goes into token 0 before the text is fetched, as the question quotes it.
    if (g_pTlkTable != nullptr)
        g_pTlkTable->SetCustomToken(0, CraftNumber(limit));
    // The item is remembered by id and not by pointer, because it may be gone by the time the box
    // is answered.
    m_oidPending = row->GetItemId();
    box->SetAllowCancel(1);
    box->SetCallback(making ? &CQVGuiCreateItem::BuyItemCallback : &CQVGuiCreateItem::SellItemCallback, this);
    box->SetMessageColors(CGuiInGame::COLOR_UPGRADE_BORDER, CGuiInGame::COLOR_NEW_HIGHLIGHT);
    box->SetText(CraftMessage(stringRef));
    m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
}

void CQVGuiCreateItem::OnAcceptPicked(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    // The accept button works on the selected row, and the selection must come from the current
    // mode's list.
    CQVGuiListBox& list = IsCreationMode() ? m_cShopList : m_cInventoryList;
    CQVGuiControl* row = list.GetSelectedControl();
    if (row == nullptr)
        return;
    if (IsCreationMode())
        MakeFromRow(RowOf(row));
    else
        BreakFromRow(RowOf(row));
}

void CQVGuiCreateItem::OnControlStoreAButton(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    if (control->GetLastEventId() != 0 && m_pManager != nullptr)
        m_pManager->PlayGuiSound(0);
    MakeFromRow(RowOf(control));
}

// Three checks in order: skill, then enough components or chemicals, then the level's limit. The
// first two end in a notice; the last only asks, and the player may still go on.
void CQVGuiCreateItem::MakeFromRow(CQVGuiStoreItemEntry* row) {
    if (row == nullptr)
        return;
    if (!row->m_nRequirement) {
        ShowNotice(kCraftNotCreatable);
        return;
    }
    CQVSItem* item = CQVGuiItemRowParts::FindServerItem(row->GetItemId(), 1);
    if (item == nullptr)
        return;
    const uint32_t value = GetItemBuyValue(item);
    // Compared as 64-bit numbers, since the count is signed and the value is not. A direct
    // comparison would turn a negative count into a huge one.
    if (static_cast<int64_t>(GetCount()) < value) {
        ShowNotice(m_rRules.lackText);
        return;
    }
    const int64_t limit = MakeLimit(PlayerLevel());
    // A value of 450 at level 8 is above the limit of 400 and brings up the question; a value of
    // exactly 400 does not.
    if (limit < value)
        Ask(m_rRules.buyAskText, limit, row, 1);
    else
        BuyItem(item);
}

void CQVGuiCreateItem::BuyItemCallback(void* target, CQVGuiControl*) {
    auto* self = static_cast<CQVGuiCreateItem*>(target);
    CGuiInGame* gui = QVScreenInGameGui();
    // The box calls back for either answer, so m_bAccepted decides. The item is then looked up
    // again by its pending id.
    if (gui == nullptr || gui->m_pMessageBox == nullptr || !gui->m_pMessageBox->m_bAccepted)
        return;
    if (CQVSItem* item = CQVGuiItemRowParts::FindServerItem(self->m_oidPending, 1))
        self->BuyItem(item);
}

void CQVGuiCreateItem::BuyItem(CQVSItem* sample) {
    // Checks everything again, since this may run from the callback, after the count or the
    // samples have changed. The sample must still be in this workshop.
    CQVSCreature* player = PlayerCreature();
    if (player == nullptr || sample == nullptr || m_pWorkshop == nullptr ||
        !m_pWorkshop->GetItemInInventory(sample->m_idSelf))
        return;
    const uint32_t value = GetItemBuyValue(sample);
    const int32_t count = GetCount();
    if (count < static_cast<int64_t>(value))
        return;
    if (m_pManager != nullptr)
        m_pManager->PlayGuiSound(9);
    // The player gets a copy, and the sample stays in the store for the next one. If copying or
    // handing over fails, the copy is deleted and nothing has been paid.
    auto* made = new CQVSItem(kNoObject);
    if (!made->CopyItem(sample) || !player->AcquireItem(&made, m_pWorkshop->m_idSelf, kNoObject, 1)) {
        delete made;
        return;
    }
    // Paid only once the player has the item. The check above makes sure that the result is not
    // negative.
    SetCount(count - static_cast<int32_t>(value));
    const int selected = m_cShopList.GetSelectedIndex();
    m_cShopList.SetSelectedControl(std::min(selected, m_cShopList.GetNumControls() - 1), 0);
    m_cCreditsValue.SetText(CraftNumber(GetCount()));
}

void CQVGuiCreateItem::OnControlInvAButton(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    if (control->GetLastEventId() == 45 && m_pManager != nullptr)
        m_pManager->PlayGuiSound(0);
    BreakFromRow(RowOf(control));
}

void CQVGuiCreateItem::BreakFromRow(CQVGuiStoreItemEntry* row) {
    CQVSItem* item = row != nullptr ? CQVGuiItemRowParts::FindServerItem(row->GetItemId(), 1) : nullptr;
    if (item == nullptr)
        return;
    if (!m_rRules.lab) {
        // A slot of 0 or more holds an upgrade, and a single one blocks the breakdown, so that
        // fitted upgrades are not lost with the item. The lab skips this check.
        for (int32_t slot : item->m_nUpgradeSlots) {
            if (slot >= 0) {
                ShowNotice(kCraftHasUpgrades);
                return;
            }
        }
    }
    const int64_t limit = BreakdownLimit(PlayerLevel());
    // Compares the full product, before the rounding in BreakdownGain. A value of 600 at 0.5 is
    // 300, so a level 3 player with a limit of 150 is asked.
    if (static_cast<double>(GetItemSellValue(item)) * m_fSkillFactor > static_cast<double>(limit))
        Ask(m_rRules.sellAskText, limit, row, 0);
    else
        SellItem(item);
}

void CQVGuiCreateItem::SellItemCallback(void* target, CQVGuiControl*) {
    auto* self = static_cast<CQVGuiCreateItem*>(target);
    CGuiInGame* gui = QVScreenInGameGui();
    if (gui == nullptr || gui->m_pMessageBox == nullptr || !gui->m_pMessageBox->m_bAccepted)
        return;
    if (CQVSItem* item = CQVGuiItemRowParts::FindServerItem(self->m_oidPending, 1))
        self->SellItem(item);
}

void CQVGuiCreateItem::SellItem(CQVSItem* item) {
    CQVSCreature* character = Character();
    CItemRepository* carried = character != nullptr ? character->GetItemRepository(1) : nullptr;
    // Only what the character carries is broken down.
    if (item == nullptr || carried == nullptr || !carried->GetItemInRepository(item, 0))
        return;
    if (m_pManager != nullptr)
        m_pManager->PlayGuiSound(11);
    // Worked out while the item still exists, since the lines below may destroy it.
    const uint32_t gain = BreakdownGain(GetItemSellValue(item), m_fSkillFactor);
    // The sum is made in 64 bits, so it cannot overflow before it is capped at 999999999.
    SetCount(static_cast<int32_t>(std::min<int64_t>(int64_t{GetCount()} + gain, 999999999)));
    // One piece is broken down at a time: a stack of 3 becomes 2 and keeps its row. The last piece
    // leaves the repository before it is destroyed, so the list holds no dead item.
    if (item->m_nStackSize < 2) {
        carried->RemoveItem(item);
        item->DestroyNow(0);
    } else {
        --item->m_nStackSize;
    }
    // Read before the refill, which selects row 0. If row 4 of five has gone, row 3 is selected;
    // with no rows left the index is -1, which means no selection.
    const int selected = m_cInventoryList.GetSelectedIndex();
    PopulateInventoryItemListBox();
    const int rows = m_cInventoryList.GetNumControls();
    m_cInventoryList.SetSelectedControl(selected < rows ? selected : rows - 1, 0);
    m_cCreditsValue.SetText(CraftNumber(GetCount()));
}
