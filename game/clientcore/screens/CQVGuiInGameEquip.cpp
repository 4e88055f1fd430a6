/*
 * Shows what a character wears and lets the player change it, with the server creature doing the
 * real equipping. Entering a slot button makes OnEnterSlot list what fits; accepting it makes
 * OnSelectSlot open the choice. While the choice is open, moving over a row equips that item at
 * once as a preview, by way of OnItemSelected and the queue methods. Accepting keeps the preview,
 * while cancelling uses the remembered earlier item and off hand to put things back.
 * m_nCurrentSlotBit, m_pCharacter and the remembered ids tie these steps together, so a character
 * has to be set before a slot is entered.
 */
#include "CQVGuiInGameEquip.h"

#include <cstdio>
#include <cstring>

#include "C2DA.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "COzmGUIDraw.h"
#include "CQVBaseItem.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCItem.h"
#include "CQVCWorldObjectServices.h"
#include "CQVGuiInGameMenu.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVParty.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSModule.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

// Slots are single bits, so they can be tested against a base item's m_nEquipableSlots and
// combined into one search mask. The last two are the second weapon set.
constexpr uint32_t kEquipSlotLeft = 0x20;
constexpr uint32_t kEquipSlotRight = 0x10;
constexpr uint32_t kEquipSlotBody = 0x2;
constexpr uint32_t kEquipSlotLeft2 = 0x80000;
constexpr uint32_t kEquipSlotRight2 = 0x40000;
constexpr int kEquipAutomech = 5;
constexpr int kEquipHuman = 6;
// Talk-table references of the messages; the texts come from QVScreenGuiString.
constexpr uint32_t kEquipRestricted = 42346;
constexpr uint32_t kEquipSlotLocked = 125554;
constexpr uint32_t kEquipArmourInCombat = 1506;
constexpr uint32_t kEquipLeftBlocked = 42344;
constexpr uint32_t kEquipNothingFits = 42345;
constexpr uint32_t kEquipLockedPair = 125569;
constexpr uint32_t kEquipCannot = 38450;
constexpr uint32_t kEquipCannotPair = 42271;
constexpr uint32_t kEquipNoDescription = 32172;
constexpr uint32_t kEquipBackOpen = 1581;
constexpr uint32_t kEquipBackClosed = 1582;
constexpr uint8_t kEquipTutorialRow = 11;
const Vector kEquipFigureColour(0.1f, 0.7f, 0.55f);
const char* const kEquipAttackTags[CQVGuiInGameEquip::kPairs][2] = {{"LBL_ATKL", "LBL_TOHITL"},
                                                                    {"LBL_ATKR", "LBL_TOHITR"},
                                                                    {"LBL_ATKL2", "LBL_TOHITL2"},
                                                                    {"LBL_ATKR2", "LBL_TOHITR2"}};
// The position is the party table's NPC slot: StepNPC looks up entry 4 for slot 4, so the order
// must match that table.
const char* const kEquipCompanionTags[12] = {"brask",  "tavik", "ruhl", "k4r4",     "sentrine", "zr52",
                                             "sorell", "lessa", "q5r2", "ondrevel", "grumbor",  "novitar"};

CServerQelAppInternal* EquipServer() {
    return CServerQelAppInternal::s_pInternal;
}

// The server item of a client- or server-form id; null for none.
CQVSItem* EquipServerItem(uint64_t id) {
    CServerQelAppInternal* server = EquipServer();
    if (server == nullptr || id == CQVGuiInGameEquip::kNoItem || id == 0)
        return nullptr;
    // Client ids carry bit 0x80000000 and server ids do not, so either form can be passed in:
    // 0x80000012 and 0x12 both look up 0x12.
    return server->GetItemByGameObjectID(id & ~uint64_t{0x80000000u});
}

// The counterpart of EquipServerItem: it sets the client bit before the lookup, so it too accepts
// both forms. Null when there is no such client item.
CQVCItem* EquipClientItem(uint64_t id) {
    CClientQelAppInternal* client = QVScreenClient();
    CGameObject* object = client != nullptr && id != CQVGuiInGameEquip::kNoItem
                              ? client->GetTypedObject(id | 0x80000000u, CGameObject::OBJECT_TYPE_ITEM)
                              : nullptr;
    return object != nullptr ? object->AsQVCItem() : nullptr;
}

CQVBaseItem* EquipBase(CQVSItem* item) {
    return item != nullptr ? item->GetBaseItem() : nullptr;
}

// An empty hand or an unknown item gives 0, so callers can compare with 4 (a weapon that needs
// both hands) without testing for null first.
int EquipWeaponSize(CQVSItem* item) {
    CQVBaseItem* base = EquipBase(item);
    return base != nullptr ? base->m_nWeaponSize : 0;
}

int EquipWeaponWield(CQVSItem* item) {
    CQVBaseItem* base = EquipBase(item);
    return base != nullptr ? base->m_nWeaponWield : 0;
}

int EquipIsRightHand(uint32_t bit) {
    return bit == kEquipSlotRight || bit == kEquipSlotRight2;
}

// The other hand of a hand slot (right and left of the same set); 0 else.
uint32_t EquipOtherHand(uint32_t bit) {
    switch (bit) {
        case kEquipSlotRight:
            return kEquipSlotLeft;
        case kEquipSlotLeft:
            return kEquipSlotRight;
        case kEquipSlotRight2:
            return kEquipSlotLeft2;
        case kEquipSlotLeft2:
            return kEquipSlotRight2;
        default:
            return 0;
    }
}

// Gives the row of SLOT_INFO, which is also the index into the slot buttons, pictures and locks. A
// bit that is not in the table, such as 0, gives -1.
int EquipSlotIndex(uint32_t bit) {
    for (int i = 0; i < CQVGuiInGameEquip::kSlots; ++i)
        if (CQVGuiInGameEquip::SLOT_INFO[i].m_nBit == bit)
            return i;
    return -1;
}

// Text is set only when it differs, so repeated refreshes with the same figures leave the label
// alone.
void EquipSetText(CQVGuiLabel& label, const char* text) {
    if (std::strcmp(label.GetText().CStr(), text) != 0)
        label.SetText(CQelString(text));
}

void EquipSetPicture(CQVGuiLabel& label, const CResRef& picture, float alpha) {
    if (!(label.m_cBorder.m_cParams.m_cFill == picture))
        label.m_cBorder.m_cParams.SetFillImage(picture, 0);
    label.m_cBorder.m_cParams.m_fAlpha = alpha;
}

int EquipInShipModule() {
    CServerQelAppInternal* server = EquipServer();
    return server != nullptr && server->GetModuleName().CompareNoCase(CQVGuiInGameMenu::kShipModule) ? 1 : 0;
}

CQVGuiInGameMenu* EquipTopMenu() {
    CGuiInGame* gui = QVScreenInGameGui();
    return gui != nullptr ? gui->m_pTopMenu : nullptr;
}

void EquipShowChangeButtons(int show) {
    if (CQVGuiInGameMenu* menu = EquipTopMenu())
        menu->ShowChangeButtons(show);
}

// Tells the top menu which party slot this screen is showing; -1 stands for the player character.
void EquipSetOverride(int index) {
    if (CQVGuiInGameMenu* menu = EquipTopMenu())
        menu->m_nOverrideCharacter = index;
}

}  // namespace

// Columns: slot bit, control name, picture name, title, title for automechs. The row number is the
// slot index throughout, and the constructor counts on row 5 being the body. Row 2 gives the
// controls BTN_INV_HEAD and LBL_INV_HEAD and the icon "ihead". The second weapon set reuses the
// pictures and titles of the first.
const CQVGuiInGameEquip::SlotInfo CQVGuiInGameEquip::SLOT_INFO[kSlots] = {
    {0x20, "INV_WEAP_L", "weap_l", 31378, 31378},    {0x10, "INV_WEAP_R", "weap_r", 31379, 31379},
    {0x1, "INV_HEAD", "head", 31375, 41810},         {0x80, "INV_ARM_L", "forearm_l", 31376, 41814},
    {0x100, "INV_ARM_R", "forearm_r", 31377, 41814}, {0x2, "INV_BODY", "armor", 31380, 41813},
    {0x8, "INV_HANDS", "hands", 31383, 41811},       {0x200, "INV_IMPLANT", "implant", 31388, 41811},
    {0x400, "INV_BELT", "belt", 31382, 41812},       {0x80000, "INV_WEAP_L2", "weap_l", 31378, 31378},
    {0x40000, "INV_WEAP_R2", "weap_r", 31379, 31379}};

CQVGuiInGameEquip::CQVGuiInGameEquip(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("equip_p"), 1, 1);
    for (int i = 0; i < kSlots; ++i) {
        InitControl(m_aSlotButtons[i], CQelString("BTN_") + CQelString(SLOT_INFO[i].m_pName), 1, 1);
        InitControl(m_aSlotPictures[i], CQelString("LBL_") + CQelString(SLOT_INFO[i].m_pName), 1, 1);
    }
    for (int p = 0; p < kPairs; ++p)
        for (int k = 0; k < 2; ++k)
            InitControl(m_aAttack[p][k], CQelString(kEquipAttackTags[p][k]), 1, 1);
    InitControl(m_cAttackInfo, CQelString("LBL_ATTACK_INFO"), 1, 1);
    InitControl(m_cDefenceInfo, CQelString("LBL_DEF_INFO"), 1, 1);
    InitControl(m_cDefenceText, CQelString("LBL_DEF_TEXT"), 1, 1);
    InitControl(m_cToHit, CQelString("LBL_TOHIT"), 1, 1);
    InitControl(m_cDamage, CQelString("LBL_DAMAGE"), 1, 1);
    InitControl(m_cSlotName, CQelString("LBL_SLOTNAME"), 1, 1);
    InitControl(m_cTitle, CQelString("LBL_TITLE"), 1, 1);
    InitControl(m_cItems, CQelString("LB_ITEMS"), 1, 1);
    InitControl(m_cDescriptionList, CQelString("LB_DESC"), 1, 1);
    InitControl(m_cEquip, CQelString("BTN_EQUIP"), 1, 1);
    InitControl(m_cBack, CQelString("BTN_BACK"), 1, 1);
    InitControl(m_cCantEquip, CQelString("LBL_CANTEQUIP"), 1, 1);
    InitNumberedControls(m_aBars, "LBL_BAR%d");
    InitControl(m_cBack1, CQelString("LBL_BACK1"), 1, 1);
    InitControl(m_cAttackMod, CQelString("LBL_ATTACKMOD"), 1, 1);
    InitControl(m_cDamageText, CQelString("LBL_DAMTEXT"), 1, 1);
    InitControl(m_cDefence, CQelString("LBL_DEF"), 1, 1);
    InitControl(m_cDefenceBack, CQelString("LBL_DEF_BACK"), 1, 1);
    InitControl(m_cSwapWeapons, CQelString("BTN_SWAPWEAPONS"), 1, 1);
    InitControl(m_cPrevNPC, CQelString("BTN_PREVNPC"), 1, 1);
    InitControl(m_cNextNPC, CQelString("BTN_NEXTNPC"), 1, 1);
    StopLoadFromLayout();

    for (int p = 0; p < kPairs; ++p) {
        SetAttackPair(p, "", "");
        m_aAttack[p][0].m_cText.m_cParams.SetDefaultColor(kEquipFigureColour);
        m_aAttack[p][1].m_cText.m_cParams.SetDefaultColor(kEquipFigureColour);
    }
    m_cDefence.SetText(CQelString());
    CQVGuiLabel* proto =
        m_cDescriptionList.m_pProtoItem != nullptr ? m_cDescriptionList.m_pProtoItem->AsLabel() : nullptr;
    if (proto != nullptr) {
        CQVGuiExtent e = proto->GetExtent();
        e.m_nHeight = static_cast<int>(e.m_nHeight * GetResolutionTextScalar());
        m_cDescription.Initialize(e, proto, 1.0f);
    }
    // Starts in the closed state with the slots shown. It sets visibility, text and colour on many
    // of the controls, so it has to follow their loading above.
    ShowDescription(0);
    m_cEquip.SetVisible(0);
    m_cCantEquip.SetVisible(0);
    m_cItems.SetEnabled(0);
    for (CQVGuiButton* b : {&m_cEquip, &m_cBack, &m_cSwapWeapons, &m_cPrevNPC, &m_cNextNPC})
        b->SetFlag(CQVGuiControl::kTakesFocus, 0);
    // Index 5 is the body slot. OnPanelAdded passes the active control to OnEnterSlot, so this
    // decides the first list on the first opening.
    SetActiveControl(&m_aSlotButtons[5], 0);
    for (int i = 0; i < kSlots; ++i) {
        m_aSlotButtons[i].m_nId = i;
        m_aSlotButtons[i].AddEvent(CQVGuiControl::kEventAccept, this,
                                   static_cast<CQVGuiEventFn>(&CQVGuiInGameEquip::OnSelectSlot));
        m_aSlotButtons[i].AddEvent(CQVGuiControl::kEventEnter, this,
                                   static_cast<CQVGuiEventFn>(&CQVGuiInGameEquip::OnEnterSlot));
        m_aSlotButtons[i].m_cHilight.m_cParams.SetPulsingAlpha(0, 0, 0);
        m_aSlotItems[i] = kNoItem;
    }
    m_cEquip.AddEvent(CQVGuiControl::kEventAccept, this,
                      static_cast<CQVGuiEventFn>(&CQVGuiInGameEquip::OnOKPressed));
    m_cBack.AddEvent(CQVGuiControl::kEventAccept, this,
                     static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnBButtonPressed));
    m_cSwapWeapons.AddEvent(CQVGuiControl::kEventAccept, this,
                            static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnXButtonPressed));
    OrvekAddButtonIcon(&m_cSwapWeapons, 'x');
    m_cPrevNPC.AddEvent(CQVGuiControl::kEventAccept, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiInGameEquip::OnPrevNPCClicked));
    m_cNextNPC.AddEvent(CQVGuiControl::kEventAccept, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiInGameEquip::OnNextNPCClicked));
}

CQVGuiInGameEquip::~CQVGuiInGameEquip() {
    // The lists are emptied before the rows are deleted, so they hold no pointer to a deleted row.
    // m_lRows owns the rows.
    m_cItems.ClearItems();
    m_cDescriptionList.ClearItems();
    for (int i = 0; i < m_lRows.m_nCount; ++i)
        delete m_lRows[i];
    m_lRows.SetSize(0);
    ShutdownCleanup();
}

// ---- Helpers ----

CQVSCreature* CQVGuiInGameEquip::ServerCreature() const {
    // Null without a character; callers test the result before using it.
    return m_pCharacter != nullptr ? m_pCharacter->GetServerCreature() : nullptr;
}

int CQVGuiInGameEquip::SlotOfControl(const CQVGuiControl* control) const {
    for (int i = 0; i < kSlots; ++i)
        if (control == &m_aSlotButtons[i])
            return i;
    return -1;
}

int CQVGuiInGameEquip::CurrentSlot() const {
    return EquipSlotIndex(m_nCurrentSlotBit);
}

void CQVGuiInGameEquip::ShowRefusal(uint32_t stringRef) {
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box == nullptr || m_pManager == nullptr)
        return;
    box->SetAllowCancel(0);
    // The message box is shared by the whole in-game GUI, so a callback left by an earlier user is
    // removed before it is shown.
    box->SetCallback(nullptr, nullptr);
    box->SetText(QVScreenGuiString(stringRef));
    m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
}

void CQVGuiInGameEquip::SetAttackPair(int pair, const char* damage, const char* bonus) {
    EquipSetText(m_aAttack[pair][0], damage);
    EquipSetText(m_aAttack[pair][1], bonus);
}

CResRef CQVGuiInGameEquip::GetIcon(int slot) const {
    if (slot < 0 || slot >= kSlots)
        return CResRef();
    CQVSCreature* creature = ServerCreature();
    const int automech =
        creature != nullptr && creature->m_pStats != nullptr && creature->m_pStats->m_nRace == kEquipAutomech;
    // Builds names such as "ihead" for a human and "idhead" for an automech. A creature without
    // statistics counts as human, and a slot outside the table gives an empty name.
    char name[32];
    std::snprintf(name, sizeof(name), "i%s%s", automech ? "d" : "", SLOT_INFO[slot].m_pPicture);
    return CResRef(name);
}

void CQVGuiInGameEquip::SetCharacter(CQVCCreature* character) {
    // Draw calls this each frame by way of ShowPlayerCharacter, so an unchanged character must
    // cost nothing. The pictures depend on the race and the locks on the appearance, which is why
    // both are redone on a change.
    if (character == m_pCharacter)
        return;
    m_pCharacter = character;
    if (character != nullptr) {
        for (int i = 0; i < kSlots; ++i)
            EquipSetPicture(m_aSlotPictures[i], GetIcon(i), 1.0f);
    }
    UpdateSlotLocks();
}

// Reads a mask of locked slots from the character's appearance row. Without a character, a table
// or an entry the mask is 0 and every slot is open.
void CQVGuiInGameEquip::UpdateSlotLocks() {
    int locked = 0;
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->m_pAppearanceTable
                      : nullptr;
    if (m_pCharacter == nullptr || table == nullptr ||
        !table->GetINTEntry(m_pCharacter->GetAppearanceType(), CQelString("EquipSlotsLocked"), &locked))
        locked = 0;
    const uint32_t mask = static_cast<uint32_t>(locked);
    for (int i = 0; i < kSlots; ++i)
        m_aSlotLocks[i] = static_cast<int32_t>(mask & SLOT_INFO[i].m_nBit);
    // A locked hand is locked in both weapon sets: a mask of 0x20 locks index 0 and also index 9,
    // although bit 0x80000 is not in it.
    if (mask & kEquipSlotLeft)
        m_aSlotLocks[EquipSlotIndex(kEquipSlotLeft2)] = static_cast<int32_t>(kEquipSlotLeft2);
    if (mask & kEquipSlotRight)
        m_aSlotLocks[EquipSlotIndex(kEquipSlotRight2)] = static_cast<int32_t>(kEquipSlotRight2);
    for (int i = 0; i < kSlots; ++i)
        m_aSlotButtons[i].m_cBorder.m_cParams.m_vColor =
            m_aSlotLocks[i] != 0 ? CGuiInGame::COLOR_RED : CGuiInGame::COLOR_NEW_GREEN;
}

// ---- Listing what fits ----

CQVGuiInGameItemEntry* CQVGuiInGameEquip::AddItemEntryToList(int n) {
    // Rows are kept and reused rather than made for each list. A new one is created only when n
    // equals the number already there, so rows have to be asked for in rising order from 0; a
    // number beyond that gives null. They live until the panel is removed or destroyed.
    if (n == m_lRows.m_nCount) {
        auto* row = new CQVGuiInGameItemEntry();
        row->InitializeFromPrototype(m_cItems.m_pProtoItem,
                                     m_cItems.GetInnerExtent().m_nWidth - 2 * m_cItems.m_nPadding, 1);
        row->AddEvent(CQVGuiControl::kEventEnter, this,
                      static_cast<CQVGuiEventFn>(&CQVGuiInGameEquip::OnItemSelected));
        row->AddEvent(CQVGuiControl::kEventLeave, this,
                      static_cast<CQVGuiEventFn>(&CQVGuiInGameEquip::OnItemExited));
        row->AddEvent(CQVGuiControl::kEventAccept, this,
                      static_cast<CQVGuiEventFn>(&CQVGuiInGameEquip::OnOKPressed));
        m_lRows.Add(row);
    }
    if (n < 0 || n >= m_lRows.m_nCount)
        return nullptr;
    CQVGuiInGameItemEntry* row = m_lRows[n];
    row->m_cBorder.m_cParams.m_fAlpha = 0.0f;
    return row;
}

// Collects the rows for a slot in m_lWanted, compares them with what the list already shows and
// rebuilds only on a difference. A control that is not a slot button, null included, leaves
// everything as it was.
void CQVGuiInGameEquip::OnEnterSlot(CQVGuiControl* control) {
    const int slot = SlotOfControl(control);
    if (m_pCharacter == nullptr || slot < 0)
        return;
    const uint32_t bit = SLOT_INFO[slot].m_nBit;
    m_nCurrentSlotBit = bit;
    CQVSCreature* creature = ServerCreature();
    CItemRepository* source = creature != nullptr ? creature->GetItemRepository(1) : nullptr;
    m_lWanted.clear();
    // The order is relied on elsewhere: row 0 is the choice of nothing and row 1 the item now
    // worn, if there is one. OnSelectSlot takes a list of one row as nothing to choose from and
    // preselects row 1.
    m_lWanted.push_back({kNoItem, 0, 0});
    const uint64_t held = m_pCharacter->GetEquippedItemID(bit);
    if (EquipServerItem(held) != nullptr)
        m_lWanted.push_back({held | 0x80000000u, 1, 1});
    CQVSItem* right = EquipServerItem(m_pCharacter->GetEquippedItemID(kEquipSlotRight));
    // With a weapon of size 4 in the right hand the carried items are not searched for the left,
    // so the list keeps just the rows added above.
    const int leftBlocked = bit == kEquipSlotLeft && EquipWeaponSize(right) == 4;
    // A slot of the second set also accepts items marked for the first: 0x40010 is 0x40000 and
    // 0x10 together, 0x80020 is 0x80000 and 0x20. An item that carries only the first set's bit is
    // thereby still found.
    uint32_t search = bit;
    if (bit == kEquipSlotRight2)
        search = 0x40010;
    else if (bit == kEquipSlotLeft2)
        search = 0x80020;
    CClientQelAppInternal* client = QVScreenClient();
    const int hide = client != nullptr &&
                     client->m_cOptions.GetFeedbackFlag(CClientOptions::FEEDBACK_HIDE_UNEQUIPPABLE) != 0;
    const int race = creature != nullptr && creature->m_pStats != nullptr ? creature->m_pStats->m_nRace : -1;
    const uint32_t other = EquipOtherHand(bit);
    CQVSItem* otherItem = other != 0 ? EquipServerItem(m_pCharacter->GetEquippedItemID(other)) : nullptr;
    for (int i = 0; !leftBlocked && source != nullptr && i < source->GetItemCount(); ++i) {
        CQVSItem* item = source->ItemListGetItem(i);
        CQVBaseItem* base = EquipBase(item);
        if (base == nullptr || (static_cast<uint32_t>(base->m_nEquipableSlots) & search) == 0)
            continue;
        // A value of 1 limits the item to humans and 2 to automechs; other values fit both. With
        // an unknown race (-1) both limited kinds are left out.
        if ((base->m_nAutomechOrHuman == 1 && race != kEquipHuman) ||
            (base->m_nAutomechOrHuman == 2 && race != kEquipAutomech))
            continue;
        // CanEquipItem gets the address of a copy, so whatever it writes there cannot change the
        // mask used for the following items.
        uint32_t trial = search;
        const int can = creature != nullptr && creature->CanEquipItem(item, &trial, 1, 0, 0);
        // The option drops what the creature cannot equip or lacks the proficiency for; without it
        // such items are listed, and those failing CanEquipItem are marked. The creature is used
        // here only when can is set, which implies that it exists.
        if (hide && (!can || !creature->CheckProficiencies(item)))
            continue;
        // Rows carry client ids, so an item without a client object is not listed.
        if (EquipClientItem(item->m_idSelf) == nullptr)
            continue;
        uint8_t use = can ? kUsable : kCannotEquip;
        // Two weapons pair only when their wield values are equal and are 2 or 4: 2 with 2 passes,
        // 2 with 4 fails, and so does 3 with 3. A candidate of size 4 for the right hand is
        // exempt, because it takes the place of both weapons. A failed pairing replaces the
        // earlier result, kCannotEquip included.
        if (other != 0 && otherItem != nullptr) {
            CQVSItem* pairRight = EquipIsRightHand(bit) ? item : otherItem;
            CQVSItem* pairLeft = EquipIsRightHand(bit) ? otherItem : item;
            const int wr = EquipWeaponWield(pairRight);
            const int wl = EquipWeaponWield(pairLeft);
            const int exempt = pairRight == item && EquipWeaponSize(item) == 4;
            if (!exempt && (wr != wl || (wr != 2 && wr != 4)))
                use = kCannotPair;
        }
        m_lWanted.push_back({item->m_idSelf | 0x80000000u, 0, use});
    }
    // Rebuilt only when a row or the number of rows changed.
    int same = m_lWanted.size() == m_lListed.size() &&
               m_cItems.GetNumControls() == static_cast<int>(m_lListed.size());
    // The order counts as well as the content, since rows are compared by position. The count of
    // controls is part of the test so that a list emptied elsewhere is filled again even when the
    // records are equal.
    for (size_t i = 0; same && i < m_lWanted.size(); ++i) {
        same = m_lWanted[i].m_oidItem == m_lListed[i].m_oidItem &&
               m_lWanted[i].m_bEquipped == m_lListed[i].m_bEquipped &&
               m_lWanted[i].m_nCanUse == m_lListed[i].m_nCanUse;
    }
    if (!same) {
        ++m_nRebuilds;
        m_lListed = m_lWanted;
        m_lControls.clear();
        for (size_t i = 0; i < m_lWanted.size(); ++i) {
            // The numbers rise from 0 without gaps, so AddItemEntryToList does not return null
            // here.
            CQVGuiInGameItemEntry* row = AddItemEntryToList(static_cast<int>(i));
            row->SetItem(m_lWanted[i].m_oidItem, m_lWanted[i].m_bEquipped, 0);
            row->SetCanUse(m_lWanted[i].m_nCanUse);
            row->m_nCanUse = m_lWanted[i].m_nCanUse;
            row->m_nClickSound = 255;
            m_lControls.push_back(row);
        }
        m_cItems.AddControls(m_lControls.data(), static_cast<int>(m_lControls.size()), 0, 1, 0);
        m_cItems.m_nTopIndex = 0;
        m_cItems.OrganizeControls();
    }
    const int automech = race == kEquipAutomech;
    const uint32_t title = automech ? SLOT_INFO[slot].m_nAutomechTitle : SLOT_INFO[slot].m_nTitle;
    if (m_nSlotNameRef != title) {
        m_nSlotNameRef = title;
        m_cSlotName.SetText(QVScreenGuiString(title));
    }
}

// ---- The choice ----

void CQVGuiInGameEquip::OnSelectSlot(CQVGuiControl* control) {
    // Goes through the reasons for a refusal one after another and opens the choice only when none
    // applies. Releases of the button, which arrive with the value 0, are ignored.
    const int slot = SlotOfControl(control);
    if (control == nullptr || control->GetLastEventValue() == 0 || slot < 0 || m_pCharacter == nullptr)
        return;
    const uint32_t bit = SLOT_INFO[slot].m_nBit;
    const CQVCWorldObjectServices& s = g_cQVCWorldObjectServices;
    // The restriction check is a service that may not be installed; without it, or without an
    // area, nothing is restricted.
    if (s.GetAreaRestrictMode != nullptr && m_pCharacter->m_pArea != nullptr &&
        s.GetAreaRestrictMode(m_pCharacter->m_pArea) != 0) {
        ShowRefusal(kEquipRestricted);
        return;
    }
    if (m_aSlotLocks[slot] != 0) {
        if (m_pManager != nullptr)
            m_pManager->PlayGuiSound(0);
        ShowRefusal(kEquipSlotLocked);
        return;
    }
    CQVSCreature* creature = ServerCreature();
    if (bit == kEquipSlotBody && creature != nullptr && creature->m_bCombatState == 1 &&
        creature->m_nCombatKind == 1) {
        ShowRefusal(kEquipArmourInCombat);
        return;
    }
    if (bit == kEquipSlotLeft &&
        EquipWeaponSize(EquipServerItem(m_pCharacter->GetEquippedItemID(kEquipSlotRight))) == 4) {
        ShowRefusal(kEquipLeftBlocked);
        return;
    }
    // The list is brought up to date first, because the test below counts its rows: one row means
    // there is only the choice of nothing.
    OnEnterSlot(control);
    if (m_cItems.GetNumControls() <= 1) {
        ShowRefusal(kEquipNothingFits);
        return;
    }
    m_pChoiceSlot = control;
    // Must come before the row is selected: OnItemSelected turns a row away while the description
    // list is hidden.
    ShowDescription(1);
    SetActiveControl(&m_cItems, 0);
    if (EquipServerItem(m_pCharacter->GetEquippedItemID(bit)) != nullptr)
        m_cItems.SetSelectedControl(1, 0);
    m_nFlags |= kChoiceOpen;
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->ShowTutorialWindow(kEquipTutorialRow, kNoItem, kNoItem, 0);
    // Enabled last. While the list is disabled OnItemSelected stops after showing the description,
    // so the selection made above cannot equip anything.
    m_cItems.SetEnabled(1);
}

// Notes what the slot held before the first preview. m_oidEarlierItem has three states: 0 for
// nothing noted yet, kNoItem for an empty slot, otherwise the item's client id. Later previews
// find it set and return, so cancelling goes back to the state before the choice and not to the
// previous preview.
void CQVGuiInGameEquip::RememberEarlier(uint64_t slotItem) {
    if (m_oidEarlierItem != 0)
        return;
    m_oidEarlierItem =
        slotItem != 0 && EquipServerItem(slotItem) != nullptr ? (slotItem | 0x80000000u) : kNoItem;
    // The copy is owned here and backs up the id: should the item no longer be found under it, an
    // equal carried item can be looked up.
    delete m_pEarlierCopy;
    m_pEarlierCopy = m_oidEarlierItem != kNoItem ? CopyItem(m_oidEarlierItem) : nullptr;
}

// Unlike RememberEarlier this replaces the previous note, so the off hand taken off most recently
// is the one put back. It owns the copy as well.
void CQVGuiInGameEquip::RememberOffHand(uint64_t offHandItem) {
    m_oidOffHandItem = offHandItem | 0x80000000u;
    delete m_pOffHandCopy;
    m_pOffHandCopy = CopyItem(offHandItem);
}

void CQVGuiInGameEquip::PutBackOffHand(uint32_t slotBit, int clearQueue) {
    if (m_oidOffHandItem == 0)
        return;
    // Behind the main hand's equipping: an off hand goes on only beside it.
    const uint32_t left = EquipOtherHand(slotBit);
    // When the id no longer leads to an item, an equal carried one is used. If there is none the
    // id is 0, QueueEquip does nothing, and the note is dropped all the same.
    const uint64_t id = ItemExists(m_oidOffHandItem) ? m_oidOffHandItem : CarriedLike(m_pOffHandCopy);
    QueueEquip(id, left, clearQueue, 0);
    m_oidOffHandItem = 0;
    delete m_pOffHandCopy;
    m_pOffHandCopy = nullptr;
}

// Shows the description of the row and then tries the item on. A refusal from the row's m_nCanUse
// stops the preview and disables the equip button; otherwise the earlier state is noted before
// anything is queued, so that cancelling can undo it.
void CQVGuiInGameEquip::OnItemSelected(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    auto* row = static_cast<CQVGuiInGameItemEntry*>(control);
    // The control was cast without a check, so it must be one of this panel's own rows before
    // anything is read from it.
    int index = -1;
    for (int i = 0; i < m_lRows.m_nCount; ++i)
        if (m_lRows[i] == control)
            index = i;
    if (index < 0)
        return;
    // The description list is visible only while a choice is open. Otherwise the row is
    // deactivated and nothing is equipped.
    if (!m_cDescriptionList.IsVisible()) {
        row->SetActive(0);
        return;
    }
    const uint64_t id = row->GetItemId();
    CQVSItem* item = EquipServerItem(id);
    CQelString text;
    if (id != kNoItem) {
        if (item != nullptr) {
            text = item->GetPropertyDescription();
            if (text.CStr()[0] == '\0')
                text = QVScreenGuiString(kEquipNoDescription);
        } else if ((id | 0x80000000u) == m_oidEarlierItem && m_pEarlierCopy != nullptr) {
            // The item itself is gone from the server but is the one remembered, so the copy
            // supplies the text.
            text = m_pEarlierCopy->GetPropertyDescription();
        }
    }
    SetDescription(text);
    CQVSCreature* creature = ServerCreature();
    if (!m_cItems.IsEnabled() || creature == nullptr)
        return;
    if (m_pManager != nullptr)
        m_pManager->PlayGuiSound(0);
    const uint32_t bit = m_nCurrentSlotBit;
    uint8_t use = row->m_nCanUse;
    // A weapon of size 4 needs the other hand too, so it is refused when the left slot of the same
    // set is locked. This is tested here because the list itself does not look at the locks.
    const int otherLocked = (bit == kEquipSlotRight && m_aSlotLocks[EquipSlotIndex(kEquipSlotLeft)] != 0) ||
                            (bit == kEquipSlotRight2 && m_aSlotLocks[EquipSlotIndex(kEquipSlotLeft2)] != 0);
    if (otherLocked && EquipWeaponSize(item) == 4)
        use = kLockedPair;
    if (use == kLockedPair) {
        ShowCantEquipMessage(1, kEquipLockedPair);
        return;
    }
    if (use == kCannotEquip) {
        ShowCantEquipMessage(1, kEquipCannot);
        return;
    }
    if (use == kCannotPair) {
        ShowCantEquipMessage(1, kEquipCannotPair);
        return;
    }
    if (use > kLockedPair)
        return;
    // Clears a refusal left by the row visited before, which also enables the equip button again.
    ShowCantEquipMessage(0, 0);
    const uint64_t slotItem = m_pCharacter->GetEquippedItemID(bit);
    // The slot already holds this item. Nothing is queued, and nothing has to be remembered
    // either.
    if (id != kNoItem && (slotItem | 0x80000000u) == (id | 0x80000000u) &&
        EquipServerItem(slotItem) != nullptr)
        return;
    // Has to run before the queueing below, while the id read from the slot is still the unchanged
    // one.
    RememberEarlier(slotItem);
    const uint32_t other = EquipOtherHand(bit);
    if (id == kNoItem) {
        if (m_pManager != nullptr)
            m_pManager->PlayGuiSound(11);
        int tookOff = 0;
        // Emptying a right hand takes the left weapon off too, noting it first so that it can
        // return with a later choice.
        if (EquipIsRightHand(bit)) {
            const uint64_t left = m_pCharacter->GetEquippedItemID(other);
            if (EquipServerItem(left) != nullptr) {
                RememberOffHand(left);
                UnequipItem(left, 1);
                tookOff = 1;
            }
        }
        // The queue is cleared just once. After the left weapon's removal was queued, clearing
        // again would throw that action away, so this passes 0 then and 1 otherwise.
        UnequipItem(slotItem, !tookOff);
    } else {
        // A weapon of size 4 pushes out the off hand, which is noted for its return. For the
        // second set the client's left slot is emptied directly here as well.
        if (EquipIsRightHand(bit) && EquipWeaponSize(item) == 4) {
            const uint64_t left = m_pCharacter->GetEquippedItemID(other);
            if (EquipServerItem(left) != nullptr)
                RememberOffHand(left);
            if (bit == kEquipSlotRight2)
                m_pCharacter->SetEquippedItemID(kEquipSlotLeft2, kNoItem);
        }
        if (m_pManager != nullptr)
            m_pManager->PlayGuiSound(10);
        if (CQVCItem* current = EquipClientItem(slotItem))
            current->PowerItem(0, 0, 0, 0);
        if (item != nullptr)
            EquipItem(id, bit, 1);
        else if ((id | 0x80000000u) == m_oidEarlierItem && m_pEarlierCopy != nullptr)
            EquipItem(m_pEarlierCopy, bit, 1);
        // Back at a weapon that leaves the other hand free, the off hand returns. With a left
        // weapon worn, trying a size 4 weapon notes it, and moving on to one of size 2 queues it
        // again. The 0 keeps the main hand's action in the queue.
        if (EquipIsRightHand(bit) && EquipWeaponSize(item) <= 3)
            PutBackOffHand(bit, 0);
    }
    m_nPendingSlotBit = bit;
    m_oidPendingItem = id;
}

void CQVGuiInGameEquip::OnItemExited(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    CQVGuiInGameItemEntry* row = nullptr;
    for (int i = 0; i < m_lRows.m_nCount; ++i)
        if (m_lRows[i] == control)
            row = m_lRows[i];
    // The row holds the client form of the id: the server item is looked up
    // by its server form.
    CQVSItem* item = row != nullptr ? EquipServerItem(row->GetItemId()) : nullptr;
    // Moving off a row counts as having seen the item, so its new mark is cleared on the server
    // item and in the row. Rows without a server item, the choice of nothing among them, are left
    // alone.
    if (item == nullptr || !item->GetFlag(CQVSItem::kFlagNewItem))
        return;
    item->SetFlag(CQVSItem::kFlagNewItem, 0);
    row->ClearNew();
    row->UpdateItem();
}

// Ends the possibility of undoing: both ids go back to 0, meaning nothing noted, and the owned
// copies are deleted. Whoever still needs them for putting things back has to do so first.
void CQVGuiInGameEquip::ForgetRemembered() {
    m_oidEarlierItem = 0;
    m_oidOffHandItem = 0;
    delete m_pEarlierCopy;
    m_pEarlierCopy = nullptr;
    delete m_pOffHandCopy;
    m_pOffHandCopy = nullptr;
}

void CQVGuiInGameEquip::OnOKPressed(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0 || !IsChoiceOpen())
        return;
    // The chosen item was equipped when its row was entered, so accepting only drops what
    // cancelling would need.
    ForgetRemembered();
    CloseDescription();
}

void CQVGuiInGameEquip::SetDescription(const CQelString& source) {
    CQelString text = source;
    // Only text with angle brackets is sent through the parser, which gets the shown character for
    // its tokens.
    if (text.Find('<') >= 0 || text.Find('>') >= 0)
        QVScreenParse(text, m_pCharacter);
    m_cDescription.SetText(text);
    // The label is taken out of the list before its size changes and put back afterwards. Its
    // height is set to 1 and then measured from the text; empty text takes one font line. A
    // measured 120 at a scale of 1.5 gives 180.
    m_cDescriptionList.ClearItems();
    const CQVGuiExtent e = m_cDescription.GetExtent();
    m_cDescription.SetExtent(CQVGuiExtent(e.m_nLeft, e.m_nTop, e.m_nWidth, 1));
    const int height = text.CStr()[0] != '\0' ? m_cDescription.m_cText.GetIdealHeight()
                                              : m_cDescription.m_cText.GetFontHeight();
    m_cDescription.SetExtent(
        CQVGuiExtent(e.m_nLeft, e.m_nTop, e.m_nWidth, static_cast<int>(height * GetResolutionTextScalar())));
    CQVGuiControl* label = &m_cDescription;
    m_cDescriptionList.AddControls(&label, 1, 0, 0, 0);
    m_cDescriptionList.SetSelectedControl(0, 0);
}

// Switches between two views that share the panel: the slots with the figures when open is 0, the
// description with the equip button when it is 1. It changes only what is shown; kChoiceOpen and
// the enabling of the item list are left to the callers. The refusal message and its colours are
// reset in both directions.
void CQVGuiInGameEquip::ShowDescription(int open) {
    m_cCantEquip.SetVisible(0);
    m_cEquip.SetEnabled(1);
    m_cEquip.m_cText.m_cParams.SetDefaultColor(CGuiInGame::COLOR_NEW_TEXT);
    m_cEquip.m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_GREEN;
    EquipShowChangeButtons(!open);
    m_cBack.SetText(QVScreenGuiString(open ? kEquipBackOpen : kEquipBackClosed));
    // Follows SetText, so the icon is added to the new caption.
    OrvekAddButtonIcon(&m_cBack, 'b');
    const int shown = open ? 0 : 1;
    m_cDescriptionList.SetVisible(open);
    m_cEquip.SetVisible(open);
    for (int i = 0; i < kSlots; ++i) {
        m_aSlotButtons[i].SetVisible(shown);
        m_aSlotPictures[i].SetVisible(shown);
    }
    m_cSlotName.SetVisible(shown);
    for (int p = 0; p < kPairs; ++p) {
        m_aAttack[p][0].SetVisible(shown);
        m_aAttack[p][1].SetVisible(shown);
    }
    for (CQVGuiLabel* l : {&m_cToHit, &m_cDamage, &m_cBack1, &m_cAttackMod, &m_cDamageText, &m_cDefence,
                           &m_cDefenceText, &m_cDefenceBack})
        l->SetVisible(shown);
    // The member arrows and the swap button exclude each other, so only the kind in use on this
    // opening is switched here.
    if (m_bMemberSwitching) {
        m_cPrevNPC.SetVisible(shown);
        m_cNextNPC.SetVisible(shown);
    } else {
        m_cSwapWeapons.SetVisible(shown);
    }
    for (int i = 0; i < m_cItems.GetNumControls(); ++i) {
        if (CQVGuiButton* row = m_cItems.GetControl(i)->AsButton())
            row->m_cBorder.m_cParams.m_fAlpha = open ? 1.0f : 0.0f;
    }
}

// Goes back to the slots. The focus returns to the slot that opened the choice, and OnEnterSlot
// runs again because the worn item may have changed. The item list is disabled again, so entering
// a row equips nothing.
void CQVGuiInGameEquip::CloseDescription() {
    ShowDescription(0);
    m_nFlags = static_cast<uint8_t>(m_nFlags & ~kChoiceOpen);
    if (m_pChoiceSlot != nullptr) {
        SetActiveControl(m_pChoiceSlot, 0);
        OnEnterSlot(m_pChoiceSlot);
    }
    m_cItems.SetEnabled(0);
}

// Shows or removes the refusal and keeps the equip button in step with it, so that button cannot
// confirm a refused item. stringRef is read only when show is set.
void CQVGuiInGameEquip::ShowCantEquipMessage(int show, uint32_t stringRef) {
    if (show)
        m_cCantEquip.SetText(QVScreenGuiString(stringRef));
    m_cCantEquip.SetVisible(show);
    m_cEquip.SetEnabled(!show);
    m_cEquip.m_cText.m_cParams.SetDefaultColor(show ? CGuiInGame::COLOR_NEW_GREEN
                                                    : CGuiInGame::COLOR_NEW_TEXT);
    m_cEquip.m_cBorder.m_cParams.m_vColor = show ? CGuiInGame::DISABLED_TEXT : CGuiInGame::COLOR_NEW_GREEN;
}

// ---- Equipping on the server creature ----

void CQVGuiInGameEquip::ClearQueues(CQVSCreature* creature) {
    // Both the creature's actions and those of its combat round go, as either may still hold an
    // earlier preview's step. The caller must pass a creature; the combat round may be missing.
    creature->ClearAllActions(1);
    if (creature->m_pcCombatRound != nullptr)
        creature->m_pcCombatRound->RemoveAllActions();
}

void CQVGuiInGameEquip::RequeueAttack(CQVSCreature* creature) {
    // Changing equipment may have cleared the queue in the middle of a fight, so the attack on the
    // round's target is queued again behind it. It needs a combat state and a target; both values
    // that mean no target are ruled out.
    if (creature->m_bCombatState && creature->m_pcCombatRound != nullptr &&
        creature->m_pcCombatRound->m_oidNewAttackTarget != CGameObject::INVALID_OBJECT_ID &&
        creature->m_pcCombatRound->m_oidNewAttackTarget != kNoItem)
        creature->AddAttackActions(creature->m_pcCombatRound->m_oidNewAttackTarget, 0, 0, 0, 0, 0, 1, 1,
                                   10009, 1500, 1, 0, 0, 4, 0);
}

int CQVGuiInGameEquip::EquipItem(uint64_t id, uint32_t slotBit, int clearQueue) {
    return QueueEquip(id, slotBit, clearQueue, 1);
}

// Queues the equipping on the server creature. The result 1 means queued, not yet worn; 0 means
// that the item or creature is missing or the item does not fit the slot, and then the queue has
// not been touched. Callers use the 0 to fall back on a copy.
int CQVGuiInGameEquip::QueueEquip(uint64_t id, uint32_t slotBit, int clearQueue, int toFront) {
    CQVSItem* item = EquipServerItem(id);
    CQVSCreature* creature = ServerCreature();
    CQVBaseItem* base = EquipBase(item);
    if (base == nullptr || creature == nullptr)
        return 0;
    // Items are checked against the first set's bit: for slot 0x40000 the mask must contain 0x10.
    // The action further down still gets the real slot.
    uint32_t checked = slotBit;
    if (slotBit == kEquipSlotRight2)
        checked = kEquipSlotRight;
    else if (slotBit == kEquipSlotLeft2)
        checked = kEquipSlotLeft;
    if ((static_cast<uint32_t>(base->m_nEquipableSlots) & checked) == 0)
        return 0;
    // Clearing comes before adding, or the new action would be removed with the old ones. The
    // attack follows last for the same reason.
    if (clearQueue)
        ClearQueues(creature);
    creature->AddEquipItemActions(item->m_idSelf, slotBit, toFront, 1, 0, 0, !clearQueue, 0);
    RequeueAttack(creature);
    return 1;
}

int CQVGuiInGameEquip::EquipItem(CQVSItem* copy, uint32_t slotBit, int clearQueue) {
    // For an item whose id is no longer valid: an equal one is searched for among the carried
    // items. Returns 0 when there is none.
    const uint64_t id = CarriedLike(copy);
    return id != 0 ? EquipItem(id, slotBit, clearQueue) : 0;
}

// The first item of the player's controlled creature's list equal to the
// copy; 0 when none.
uint64_t CQVGuiInGameEquip::CarriedLike(CQVSItem* copy) const {
    CServerQelAppInternal* server = EquipServer();
    CQVSCreature* player =
        server != nullptr ? server->GetCreatureByGameObjectID(server->GetPlayerCreatureId()) : nullptr;
    // Searches the items of the player's controlled creature, which need not be the character
    // shown.
    CItemRepository* items = player != nullptr ? player->GetItemRepository(1) : nullptr;
    for (int i = 0; copy != nullptr && items != nullptr && i < items->GetItemCount(); ++i) {
        CQVSItem* item = items->ItemListGetItem(i);
        if (item != nullptr && item->CompareItem(copy))
            return item->m_idSelf;
    }
    return 0;
}

void CQVGuiInGameEquip::UnequipItem(uint64_t id, int clearQueue) {
    // Queues taking the item off, in the same order as QueueEquip: clear if asked, add, then the
    // attack again. An unknown id or a missing creature does nothing.
    CQVSItem* item = EquipServerItem(id);
    CQVSCreature* creature = ServerCreature();
    if (item == nullptr || creature == nullptr)
        return;
    if (clearQueue)
        ClearQueues(creature);
    creature->AddUnequipActions(item->m_idSelf, CGameObject::INVALID_OBJECT_ID, 1, 1, 0, 0, 0);
    if (CQVCItem* twin = EquipClientItem(item->m_idSelf))
        twin->PowerItem(0, 0, 0, 0);
    RequeueAttack(creature);
}

int CQVGuiInGameEquip::ItemExists(uint64_t id) {
    return EquipServerItem(id) != nullptr;
}

CQVSItem* CQVGuiInGameEquip::CopyItem(uint64_t id) {
    CQVSItem* item = EquipServerItem(id);
    if (item == nullptr)
        return nullptr;
    // The caller owns the new item and has to delete it.
    auto* copy = new CQVSItem();
    copy->CopyItem(item);
    return copy;
}

void CQVGuiInGameEquip::ShutdownCleanup() {
    // The copies are server objects: they go while the server is there to
    // take them off its tables; without it they are only forgotten.
    if (EquipServer() == nullptr) {
        m_pEarlierCopy = nullptr;
        m_pOffHandCopy = nullptr;
    }
    ForgetRemembered();
}

// ---- Opening, drawing, input, closing ----

void CQVGuiInGameEquip::ShowPlayerCharacter() {
    CClientQelAppInternal* client = QVScreenClient();
    // Without a client or a party the character becomes null, and entering a slot then does
    // nothing.
    SetCharacter(client != nullptr && client->m_pParty != nullptr ? client->m_pParty->GetPlayerCharacter()
                                                                  : nullptr);
}

// Prepares the screen on each opening. Whether members can be switched is decided here and holds
// until the next opening. The character is set before OnEnterSlot, which returns at once without
// one.
void CQVGuiInGameEquip::OnPanelAdded() {
    m_bMemberSwitching = EquipInShipModule();
    m_nPartyIndex = -1;
    if (m_bMemberSwitching)
        EquipSetOverride(-1);
    m_cPrevNPC.SetVisible(m_bMemberSwitching);
    m_cNextNPC.SetVisible(m_bMemberSwitching);
    m_cSwapWeapons.SetVisible(!m_bMemberSwitching);
    ShowPlayerCharacter();
    EquipShowChangeButtons(1);
    OnEnterSlot(GetActiveControl());
    CQVGuiPanel::OnPanelAdded();
}

void CQVGuiInGameEquip::Draw(float dt) {
    // Outside the ship module the screen follows the party's player character from frame to frame.
    // With member switching this must not run, or it would replace the companion chosen by
    // StepNPC.
    if (!m_bMemberSwitching)
        ShowPlayerCharacter();
    UpdateInventory();
    // While this screen pauses the game its frames take no time: the wait
    // runs on the pause timer's, which goes on.
    const float step = dt > 0.0f ? dt : QVScreenPauseFrameSeconds();
    // Runs down to exactly 0: 0.2 s left and a step of 0.3 s gives 0, not a negative rest. The
    // swap button is enabled again at that point.
    m_fSwapCoolDown = m_fSwapCoolDown > step ? m_fSwapCoolDown - step : 0.0f;
    m_cSwapWeapons.SetEnabled(m_fSwapCoolDown <= 0.0f);
    CQVGuiPanel::Draw(dt);
}

void CQVGuiInGameEquip::CloseScreens() {
    if (CGuiInGame* gui = QVScreenInGameGui()) {
        // The input class is reset only when the GUI reports that it was hidden.
        if (gui->HideQVInGameGui(0)) {
            if (CClientQelAppInternal* client = QVScreenClient())
                client->SetInputClass(0, 0);
        }
    }
}

// Acts on presses (a value other than 0) and first notes whether a choice is open, since most
// events mean something else then. Whatever happened here, the event goes on to the base panel,
// releases included.
int CQVGuiInGameEquip::HandleInputEvent(int event, int value) {
    if (value != 0) {
        const int choice = IsChoiceOpen();
        switch (event) {
            case 40:
            case 46:
            case 223:
                // The same events leave the screen when no choice is open and otherwise cancel
                // just the choice.
                if (!choice) {
                    CloseScreens();
                    break;
                }
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(0);
                if (m_oidEarlierItem != 0 && m_pCharacter != nullptr) {
                    const uint32_t bit = m_nCurrentSlotBit;
                    const uint64_t now = m_pCharacter->GetEquippedItemID(bit);
                    // Compares the slot with the noted state. If it was empty, it must hold no
                    // item now; otherwise it must hold the same id, with the client bit set on
                    // both sides, and the item must exist. If this is met nothing is queued, so
                    // cancelling without a preview leaves the queue alone.
                    const int holdsEarlier = m_oidEarlierItem == kNoItem
                                                 ? EquipServerItem(now) == nullptr
                                                 : (now | 0x80000000u) == m_oidEarlierItem && ItemExists(now);
                    if (!holdsEarlier) {
                        if (m_oidEarlierItem == kNoItem)
                            UnequipItem(now, 1);
                        else if (!EquipItem(m_oidEarlierItem, bit, 1) && m_pEarlierCopy != nullptr)
                            EquipItem(m_pEarlierCopy, bit, 1);
                        // The main hand was queued first with the queue cleared; the off hand
                        // joins behind it without clearing. It does nothing when no off hand was
                        // noted.
                        if (EquipIsRightHand(bit))
                            PutBackOffHand(bit, 0);
                    }
                }
                // Only now, as the steps above still use the remembered ids and copies.
                ForgetRemembered();
                CloseDescription();
                break;
            case 41:
                if (!choice && !m_bMemberSwitching && m_pCharacter != nullptr) {
                    m_pCharacter->ActionMenuSwitchWeapons(static_cast<uint32_t>(-1), nullptr);
                    m_fSwapCoolDown = kSwapCoolDown;
                }
                break;
            case 42:
            case 206:
                if (choice)
                    break;
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(1);
                if (m_bMemberSwitching) {
                    StepNPC(1);
                } else if (CClientQelAppInternal* client = QVScreenClient()) {
                    // The client changes its leading member first, and ShowPlayerCharacter then
                    // picks up the new one. The same slot stays active and its list is filled for
                    // the new character.
                    client->ChangeCharacterToNextLivingPartyMember(0, 0, 1);
                    ShowPlayerCharacter();
                    const int slot = CurrentSlot();
                    if (slot >= 0) {
                        SetActiveControl(&m_aSlotButtons[slot], 0);
                        OnEnterSlot(&m_aSlotButtons[slot]);
                    }
                    EquipShowChangeButtons(1);
                }
                break;
            case 45:
                // Unlike the events above, this one does not cancel an open choice; it is ignored
                // here until the choice is closed.
                if (!choice)
                    CloseScreens();
                break;
            case 57:
                if (choice)
                    m_cDescriptionList.HandleInputEvent(CQVGuiControl::kEventUp, 1);
                break;
            case 58:
                if (choice)
                    m_cDescriptionList.HandleInputEvent(CQVGuiControl::kEventDown, 1);
                break;
            default:
                break;
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}

void CQVGuiInGameEquip::OnPanelRemoved() {
    if (m_bMemberSwitching)
        EquipSetOverride(-1);
    // An open choice closes with the previewed item kept; the list is not
    // made again (the character may be gone when the GUI shuts down).
    if (IsChoiceOpen()) {
        // Runs while the rows still exist, since ShowDescription goes through the controls of the
        // item list.
        ShowDescription(0);
        m_nFlags = static_cast<uint8_t>(m_nFlags & ~kChoiceOpen);
        m_cItems.SetEnabled(0);
    }
    m_pCharacter = nullptr;
    m_pChoiceSlot = nullptr;
    // As in the destructor, the list lets go of the rows before they are deleted. Clearing
    // m_lListed below lets the next opening build its list from nothing.
    m_cItems.ClearItems();
    for (int i = 0; i < m_lRows.m_nCount; ++i)
        delete m_lRows[i];
    m_lRows.SetSize(0);
    m_lListed.clear();
    m_nPendingSlotBit = 0;
    m_oidPendingItem = kNoItem;
    ForgetRemembered();
    CQVGuiPanel::OnPanelRemoved();
}

// ---- Member switching (the ship module) ----

void CQVGuiInGameEquip::OnPrevNPCClicked(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() != 0)
        StepNPC(-1);
}

void CQVGuiInGameEquip::OnNextNPCClicked(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() != 0)
        StepNPC(1);
}

// Up to twelve steps over the party table's NPC slots and the player
// character (-1): back, a slot counts when available with a client
// creature; forward, the companion's tag is looked up in the module and
// the slot takes the object found.
void CQVGuiInGameEquip::StepNPC(int direction) {
    CServerQelAppInternal* server = EquipServer();
    CQVPartyTable* table = server != nullptr ? &server->m_cPartyTable : nullptr;
    CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
    CClientQelAppInternal* client = QVScreenClient();
    CQVParty* party = client != nullptr ? client->m_pParty : nullptr;
    int index = m_nPartyIndex;
    for (int step = 0; step < 12 && table != nullptr && party != nullptr; ++step) {
        // The positions form a ring of thirteen: -1 for the player character and 0 to 11 for the
        // companions. Forward from 11 comes -1, and back from -1 comes 11. Twelve steps therefore
        // try every position but the starting one.
        if (direction > 0)
            index = index == 11 ? -1 : index + 1;
        else
            index = index == -1 ? 11 : index - 1;
        CQVCCreature* creature = nullptr;
        uint64_t id = CGameObject::INVALID_OBJECT_ID;
        if (index >= 0) {
            // Slots that are not available are passed over: forward from 3, with 4 not available,
            // the next try is 5. Position -1 needs no test, so the search stops at the player
            // character at the latest unless it began there.
            if (!table->GetIsNPCAvailable(index))
                continue;
            if (direction > 0) {
                id = module != nullptr
                         ? module->FindObjectByTagOrdinal(CQelString(kEquipCompanionTags[index]), 0)
                         : CGameObject::INVALID_OBJECT_ID;
            } else {
                id = table->GetNPCObject(index, 0, 1);
            }
            creature = party->ClientCreature(id);
            if (creature == nullptr)
                continue;
            // Done only once a client creature was found, so a failed lookup does not overwrite
            // the table's entry.
            if (direction > 0)
                table->SetNPCObject(index, id);
        }
        // The position is stored only on success. When no other member can be shown, the loop ends
        // and the screen keeps its character.
        m_nPartyIndex = index;
        EquipSetOverride(index);
        if (creature != nullptr)
            SetCharacter(creature);
        else
            ShowPlayerCharacter();
        // Refills the list for the new character in the slot that is active, because the one shown
        // still belongs to the member before.
        OnEnterSlot(GetActiveControl());
        return;
    }
}
