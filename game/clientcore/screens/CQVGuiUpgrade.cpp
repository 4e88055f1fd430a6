/*
 * Lets the player fit upgrades into one item. OnPanelAdded starts a visit: it copies m_pItem and
 * matches the rows of the upgrade table to slots; OnSlotSelected then lists candidates for a slot,
 * and OnUpgradeSelected empties and refills it. Changes go into the real item at once, while
 * m_lTaken and m_lReturned record what moved between the party's items and the slots, so
 * CancelPanel can undo them and OnAssemble can keep them. EndVisit frees what the visit still
 * owns. The panel needs m_pItem and an m_nType from 1 to 4 before it is added, and otherwise
 * leaves again at once.
 */
#include "CQVGuiUpgrade.h"

#include <algorithm>

#include "CClientQelAppInternal.h"
#include "CGameObject.h"
#include "CGuiInGame.h"
#include "CItemRepository.h"
#include "CQVBaseItem.h"
#include "CQVCCreature.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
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
#include "COzmCamera.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQelInput.h"
#include "CQelResMan.h"
#include "Quaternion.h"

namespace {

constexpr uint32_t kUpgNoDescription = 32172;
constexpr uint32_t kUpgLevelTooHigh = 116713;
constexpr int kUpgCrystalSlot = 1;
constexpr float kUpgDimmed = 0.25f;
constexpr uint16_t kUpgTypeTga = 3;
constexpr uint16_t kUpgTypeTpc = 3007;

int UpgResourceExists(const CQelString& name, uint16_t type) {
    return g_pQelResMan != nullptr &&
           g_pQelResMan->Exists(CResRef(name.CStr()), type, static_cast<unsigned*>(nullptr));
}

CServerQelApp* UpgServer() {
    return CClientQelAppInternal::Server();
}

CItemRepository* UpgPartyItems() {
    CServerQelApp* server = UpgServer();
    CQVPartyTable* table = server != nullptr ? server->GetPartyTable() : nullptr;
    return table != nullptr ? table->GetPartyItems() : nullptr;
}

// Null without a server, for kNoObject and for an id the server can't find, so callers test only
// the result.
CQVSItem* UpgItem(uint64_t id) {
    CServerQelApp* server = UpgServer();
    return server != nullptr && id != CQVGuiUpgrade::kNoObject ? server->GetItemByGameObjectID(id) : nullptr;
}

uint64_t UpgPlayerId() {
    CServerQelApp* server = UpgServer();
    return server != nullptr ? server->GetPlayerCreatureId() : CQVGuiUpgrade::kNoObject;
}

// An item made from a template, not yet in the world; null when there is
// no such template.
CQVSItem* UpgNewItem(const CQelString& name) {
    if (name.CStr()[0] == '\0')
        return nullptr;
    // The caller owns the result: here it goes into a slot, or becomes the new blade in
    // SwapCrystal.
    auto* item = new CQVSItem(CQVGuiUpgrade::kNoObject);
    if (!item->LoadFromTemplate(CResRef(name.CStr()))) {
        delete item;
        return nullptr;
    }
    return item;
}

// The item of the party's shared items whose tag is the template name.
CQVSItem* UpgFindByTag(const CQelString& tag) {
    CItemRepository* items = UpgPartyItems();
    // An empty tag is refused before the search, and the id found is turned into an object.
    return items != nullptr && tag.CStr()[0] != '\0' ? UpgItem(items->FindItemWithTag(tag)) : nullptr;
}

CQelString UpgExpanded(CQelString text) {
    // The parser is called only for text that holds a token mark. The player character goes along
    // with it, or null if there is no party.
    if (text.Find('<') >= 0 || text.Find('{') >= 0) {
        CClientQelAppInternal* client = QVScreenClient();
        QVScreenParse(text, client != nullptr && client->m_pParty != nullptr
                                ? client->m_pParty->GetPlayerCharacter()
                                : nullptr);
    }
    return text;
}

CQelString UpgName(CQVSItem* item) {
    return item != nullptr ? CQVGuiItemRowParts::ItemName(item, 0) : CQelString();
}

template <class T>
bool UpgRemoveFrom(std::vector<T>& list, const T& value) {
    // Removes one match only. The same id can be logged more than once when single items join a
    // stack, and each entry stands for one of them.
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

}  // namespace

// Indexed by m_nType - 1 and the slot: the upgrade type that fits, the icon of the empty slot and
// the string for its name. In the first row slots 0 and 2 both take type 0, which makes them
// twins, and slot 1 has -1 because its crystal comes from the other table. The remaining -1
// entries only fill up the rows and lie beyond GetSlotCount.
const CQVGuiUpgrade::SlotInfo CQVGuiUpgrade::SLOT_INFO[4][kMaxSlots] = {
    {{0, "i_powerc", 48473},
     {-1, "i_powerc", 48472},
     {0, "i_powerc", 48473},
     {1, "i_lens", 48464},
     {2, "i_emitter", 48465},
     {3, "i_glzenergy", 48466}},
    {{4, "i_scope", 48471},
     {5, "i_energy", 48470},
     {6, "i_imp_eng", 48469},
     {-1, "", 0},
     {-1, "", 0},
     {-1, "", 0}},
    {{7, "i_grip", 48467},
     {8, "i_edge", 48468},
     {9, "i_vcell", 48466},
     {-1, "", 0},
     {-1, "", 0},
     {-1, "", 0}},
    {{10, "i_armorrein", 48475},
     {11, "i_armorrein", 48474},
     {-1, "", 0},
     {-1, "", 0},
     {-1, "", 0},
     {-1, "", 0}},
};

// The 0 for any other type makes SlotLabel and SlotButton return null for each slot.
int CQVGuiUpgrade::GetSlotCount(int type) {
    switch (type) {
        case 1:
            return 6;
        case 2:
        case 3:
            return 3;
        case 4:
            return 2;
        default:
            return 0;
    }
}

CQVGuiUpgrade::CQVGuiUpgrade(CQVGuiManager* manager, CQVGuiUpgradeItemSelect* step)
    : CQVGuiPanel(manager),
      m_cUpgradeTable(CResRef("upgrade")),
      m_cCrystalTable(CResRef("upcrystals")),
      m_pStep(step) {
    // Both tables are loaded once and stay for the life of the panel.
    m_cUpgradeTable.Load2DArray();
    m_cCrystalTable.Load2DArray();
    StartLoadFromLayout(CResRef("upgrade_p"), 1, 1);
    InitControl(m_cTitle, CQelString("LBL_TITLE"), 1, 1);
    InitControl(m_cTitle2, CQelString("LBL_TITLE2"), 1, 1);
    InitControl(m_cItems, CQelString("LB_ITEMS"), 1, 1);
    InitControl(m_cDesc, CQelString("LB_DESC"), 1, 1);
    InitControl(m_cDescBg, CQelString("LBL_DESCBG"), 1, 1);
    InitControl(m_cDescBgGlz, CQelString("LBL_DESCBG_GLZ"), 1, 1);
    InitControl(m_c3DModel, CQelString("3D_MODEL"), 1, 1);
    InitControl(m_c3DModelGlz, CQelString("3D_MODEL_GLZ"), 1, 1);
    InitControl(m_cSlotName, CQelString("LBL_SLOTNAME"), 1, 1);
    InitControl(m_cProperty, CQelString("LBL_PROPERTY"), 1, 1);
    InitControl(m_cAssemble, CQelString("BTN_ASSEMBLE"), 1, 1);
    InitControl(m_cOk, CQelString("BTN_OK"), 1, 1);
    InitControl(m_cBack, CQelString("BTN_BACK"), 1, 1);
    // The layout counts from 1 and the arrays from 0, so "BTN_UPGRADE31" becomes index 0.
    for (int d = 1; d <= 3; ++d) {
        CQelString tag;
        tag.Format("LBL_UPGRADE3%d", d);
        InitControl(m_aSlotLabels[d - 1], tag, 1, 1);
        tag.Format("BTN_UPGRADE3%d", d);
        InitControl(m_aSlotButtons[d - 1], tag, 1, 1);
    }
    for (int d = 1; d <= kMaxSlots; ++d) {
        CQelString tag;
        tag.Format("LBL_UPGRADE3%d_GLZ", d);
        InitControl(m_aGlzLabels[d - 1], tag, 1, 1);
        tag.Format("BTN_UPGRADE3%d_GLZ", d);
        InitControl(m_aGlzButtons[d - 1], tag, 1, 1);
    }
    StopLoadFromLayout();

    m_cItems.SetSelectOnLeftClick(1);
    m_cItems.m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_UPGRADE_BORDER;
    // The description label takes its look and width from the list's prototype row. It is a single
    // member that SetDescription reuses.
    CQVGuiLabel* proto = m_cDesc.m_pProtoItem != nullptr ? m_cDesc.m_pProtoItem->AsLabel() : nullptr;
    if (proto != nullptr)
        m_cDescription.Initialize(proto->GetExtent(), proto, 1.0f);
    m_cDesc.m_nMoveSound = 1;
    m_cSlotName.m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_UPGRADE_BORDER;
    m_cProperty.m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_UPGRADE_BORDER;
    // Both button sets share these handlers, so the slot index stored as the user value is how
    // OnSlotSelected and OnEnterSlot tell the slots apart. Event 45 opens the list just as accept
    // does.
    auto wireSlot = [this](CQVGuiButton& button, int slot) {
        button.SetUserValue(slot);
        button.m_cHilight.m_cParams.SetPulsingAlpha(1, 0, 1);
        button.AddEvent(CQVGuiControl::kEventAccept, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiUpgrade::OnSlotSelected));
        button.AddEvent(45, this, static_cast<CQVGuiEventFn>(&CQVGuiUpgrade::OnSlotSelected));
        button.AddEvent(CQVGuiControl::kEventEnter, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiUpgrade::OnEnterSlot));
    };
    for (int i = 0; i < 3; ++i)
        wireSlot(m_aSlotButtons[i], i);
    for (int i = 0; i < kMaxSlots; ++i)
        wireSlot(m_aGlzButtons[i], i);
    m_cAssemble.m_nClickSound = 16;
    m_cAssemble.AddEvent(CQVGuiControl::kEventAccept, this,
                         static_cast<CQVGuiEventFn>(&CQVGuiUpgrade::OnAssemble));
    m_cAssemble.AddEvent(45, this, static_cast<CQVGuiEventFn>(&CQVGuiUpgrade::OnAssemble));
    m_cOk.AddEvent(CQVGuiControl::kEventAccept, this,
                   static_cast<CQVGuiEventFn>(&CQVGuiUpgrade::OnUpgradeSelected));
    m_cBack.AddEvent(CQVGuiControl::kEventAccept, this,
                     static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnBButtonPressed));
    OrvekAddButtonIcon(&m_cBack, 'b');
    OrvekAddButtonIcon(&m_cAssemble, 'x');
    OrvekAddButtonIcon(&m_cOk, 'a');
    // The room and its light are set up once. Update3DView later replaces only model 1.
    if (g_bDo3DGUIs) {
        for (CQVGui3DSceneView* view : {&m_c3DModel, &m_c3DModelGlz}) {
            CQVGuiScene* scene = view->GetScene();
            if (scene != nullptr && scene->m_pScene != nullptr) {
                scene->m_pScene->SpawnRoom("gui3D_room", Vector(0.0f, 0.0f, 0.0f), Quaternion());
                scene->AddModel(CQelString("upgitem_light"), -1);
            }
        }
    }
    SetActiveControl(&m_cItems, 0);
}

CQVGuiUpgrade::~CQVGuiUpgrade() {
    // m_cDesc can hold the address of the member m_cDescription, so the lists let go of their rows
    // while the members still exist.
    m_cDesc.ClearItems();
    m_cItems.ClearItems();
    EndVisit();
}

// ---- Look-ups ----

CQVGuiLabel* CQVGuiUpgrade::SlotLabel(int slot) {
    if (slot < 0 || slot >= GetSlotCount(m_nType))
        return nullptr;
    // Type 1 has its own set of six controls; the other types share the set of three.
    return m_nType == 1 ? &m_aGlzLabels[slot] : &m_aSlotLabels[slot];
}

CQVGuiButton* CQVGuiUpgrade::SlotButton(int slot) {
    if (slot < 0 || slot >= GetSlotCount(m_nType))
        return nullptr;
    return m_nType == 1 ? &m_aGlzButtons[slot] : &m_aSlotButtons[slot];
}

void CQVGuiUpgrade::SetSlotAlpha(int slot, float alpha) {
    // A slot that the current type doesn't have is passed over.
    if (CQVGuiLabel* label = SlotLabel(slot))
        label->m_cBorder.m_cParams.m_fAlpha = alpha;
}

// Picks the crystal table's column that names the blade template for this kind of item. Null means
// the item is no such blade: OnPanelAdded then refuses it and SwapCrystal does nothing.
const char* CQVGuiUpgrade::CrystalColumn() const {
    CQVBaseItem* base = m_pItem != nullptr ? m_pItem->GetBaseItem() : nullptr;
    switch (base != nullptr ? base->m_nItemType : 0) {
        case 39:
            return "DoubleMdlVar";
        case 40:
            return "ShortMdlVar";
        case 41:
            return "LongMdlVar";
        default:
            return nullptr;
    }
}

// ---- A visit ----

void CQVGuiUpgrade::LeavePanel() {
    if (m_pManager == nullptr)
        return;
    // Popped only when it is on top, so that another modal panel above it isn't taken away
    // instead.
    if (m_pManager->GetTopModalPanel() == this)
        m_pManager->PopModalPanel();
    MarkForRemoval(0);
}

void CQVGuiUpgrade::Refuse() {
    // The item that cannot be shown goes straight back where it came from.
    LeavePanel();
    if (m_pStep != nullptr)
        m_pStep->FinishUpgrading();
}

void CQVGuiUpgrade::EndVisit() {
    // The visit's items are server objects: a server that has gone has
    // deleted them with its object table.
    const int alive = UpgServer() != nullptr;
    // The pointers are cleared in either case, but deleted only while the server lives.
    if (alive)
        delete m_pSavedCopy;
    m_pSavedCopy = nullptr;
    for (int i = 0; i < kMaxSlots; ++i) {
        // What is still in a slot belongs to the panel. Items that went back to the party have
        // been taken out of the slots before this runs.
        if (alive)
            delete m_apSlotUpgrades[i];
        m_apSlotUpgrades[i] = nullptr;
        m_asSlotTemplates[i] = CQelString();
        m_anSlotRows[i] = -1;
    }
    m_lTaken.clear();
    m_lReturned.clear();
    m_nFlags8 = 0;
    m_pListSlot = nullptr;
}

void CQVGuiUpgrade::OnPanelAdded() {
    // A visit whose removal has not been carried out yet ends here.
    EndVisit();
    CQVGuiPanel::OnPanelAdded();
    if (m_pItem == nullptr) {
        Refuse();
        return;
    }
    m_cTitle.SetText(UpgName(m_pItem));
    m_cSlotName.SetText(CQelString());
    m_cProperty.SetText(CQelString());
    if (m_nType == 1) {
        const char* column = CrystalColumn();
        // Refused before the copy is made, so such a visit leaves nothing to restore.
        if (column == nullptr) {
            Refuse();
            return;
        }
        // Works backwards from the blade to its crystal: the row whose blade template equals the
        // item's tag names the crystal, and an item is made from it to fill the slot.
        for (int r = 0; r < m_cCrystalTable.GetNumRows(); ++r) {
            CQelString blade;
            CQelString crystal;
            if (m_cCrystalTable.GetCQelStringEntry(r, CQelString(column), &blade) &&
                blade.CompareNoCase(m_pItem->m_sTag) &&
                m_cCrystalTable.GetCQelStringEntry(r, CQelString("Template"), &crystal)) {
                m_apSlotUpgrades[kUpgCrystalSlot] = UpgNewItem(crystal);
                break;
            }
        }
    } else if (m_nType < 2 || m_nType > 4) {
        Refuse();
        return;
    }
    // Taken before any slot can change. RestoreVisit puts this copy in the item's place.
    m_pSavedCopy = new CQVSItem(kNoObject);
    m_pSavedCopy->CopyItem(m_pItem);
    ShowItems(0);
    const int slots = GetSlotCount(m_nType);
    // Slots begin dimmed and are brightened below once something fits or is already installed.
    for (int h = 0; h < slots; ++h)
        SetSlotAlpha(h, kUpgDimmed);
    int available[kMaxSlots] = {};
    for (int r = 0; r < m_cUpgradeTable.GetNumRows(); ++r) {
        int type = -1;
        CQelString name;
        if (!m_cUpgradeTable.GetINTEntry(r, CQelString("UpgradeType"), &type) ||
            !m_cUpgradeTable.GetCQelStringEntry(r, CQelString("Template"), &name))
            continue;
        // Finds the first slot of the row's type that isn't filled yet. For type 1 a row of type 0
        // goes to slot 0 until that is filled, and then to slot 2.
        int h = 0;
        while (h < slots && (m_apSlotUpgrades[h] != nullptr || SLOT_INFO[m_nType - 1][h].upgradeType != type))
            ++h;
        if (h == slots)
            continue;
        // Later rows of the same type overwrite these values while the slot is empty. Once it is
        // filled the search passes it by, so it keeps the row of its own upgrade.
        m_asSlotTemplates[h] = name.LowerCase();
        m_anSlotRows[h] = r;
        // The item stores the table row of each installed upgrade. A match means this one is in
        // place, and an object is made for it so that it can be shown and taken out.
        if (m_pItem->m_nUpgradeSlots[h] == r) {
            m_apSlotUpgrades[h] = UpgNewItem(m_asSlotTemplates[h]);
        } else if (m_nType == 1 && h == 0 && m_pItem->m_nUpgradeSlots[2] == r) {
            // The twin slot keeps the row it holds, so that slot 0 never
            // offers it.
            m_apSlotUpgrades[2] = UpgNewItem(m_asSlotTemplates[0]);
            m_asSlotTemplates[2] = m_asSlotTemplates[0];
            m_anSlotRows[2] = r;
        } else {
            CQVSItem* found = UpgFindByTag(m_asSlotTemplates[h]);
            if (found == nullptr) {
                // available remembers an earlier row that fitted, so a later row without an item
                // doesn't dim the slot again.
                if (!available[h])
                    SetSlotAlpha(h, kUpgDimmed);
            } else if (found->m_nUpgradeLevel <= m_pItem->m_nUpgradeLevel) {
                available[h] = 1;
                SetSlotAlpha(h, 1.0f);
                // The twin accepts the same upgrades, so what fits slot 0 brightens slot 2 as
                // well.
                if (m_nType == 1 && h == 0)
                    SetSlotAlpha(2, 1.0f);
            }
        }
    }
    // Filled slots are shown bright, and so is the crystal slot, even when no crystal row matched
    // the blade.
    for (int h = 0; h < slots; ++h)
        if (m_apSlotUpgrades[h] != nullptr || (m_nType == 1 && h == kUpgCrystalSlot))
            SetSlotAlpha(h, 1.0f);
    Update3DView();
    UpdateItems();
    if (CQelInput::IsJoystickConnected()) {
        SetActiveControl(&m_cAssemble, 0);
        // With a joystick connected ShowItems ends by moving the focus to slot 0, so that slot is
        // active afterwards, not the assemble button.
        ShowItems(0);
    } else if (CQVGuiButton* first = SlotButton(0)) {
        SetActiveControl(first, 0);
    }
}

void CQVGuiUpgrade::OnPanelRemoved() {
    // With type 0 the slot look-ups find nothing until the next visit sets a type.
    m_nType = 0;
    // The item is only forgotten here, not deleted: it doesn't belong to the panel.
    m_pItem = nullptr;
    m_cItems.ClearItems();
    EndVisit();
    CQVGuiPanel::OnPanelRemoved();
}

int CQVGuiUpgrade::HandleInputEvent(int event, int value) {
    if (value != 0) {
        switch (event) {
            case 40:
            case 46:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(0);
                // The first press closes an open list and keeps the visit. Only a press in the
                // slot view cancels it.
                if (IsListOpen())
                    CloseItems();
                else
                    CancelPanel();
                break;
            case 41:
                // The null tells OnAssemble that no button sent this, so it skips the event test
                // and the sound.
                OnAssemble(nullptr);
                break;
            case 57:
                m_cDesc.HandleInputEvent(CQVGuiControl::kEventUp, 1);
                break;
            case 58:
                m_cDesc.HandleInputEvent(CQVGuiControl::kEventDown, 1);
                break;
            default:
                break;
        }
    }
    // The base panel gets the event too, whether or not it was handled above.
    return CQVGuiPanel::HandleInputEvent(event, value);
}

void CQVGuiUpgrade::Draw(float dt) {
    if (g_bDo3DGUIs) {
        CQVGuiScene* scene = (m_nType == 1 ? m_c3DModelGlz : m_c3DModel).GetScene();
        COzmObject* model = scene != nullptr ? scene->GetModel(1) : nullptr;
        // Turned here only if the model has no behavior of its own. The step grows with dt, so the
        // speed doesn't depend on the frame rate.
        if (model != nullptr && model->GetBehavior() == nullptr)
            model->SetOrientation(model->GetOrientation() * YawPitchRoll(-70.0f * dt, 0.0f, 0.0f));
    }
    CQVGuiPanel::Draw(dt);
}

// ---- Views ----

void CQVGuiUpgrade::ShowItems(int listView) {
    CQVGuiControl* slotControls[] = {&m_aSlotLabels[0],  &m_aSlotLabels[1],  &m_aSlotLabels[2],
                                     &m_aSlotButtons[0], &m_aSlotButtons[1], &m_aSlotButtons[2]};
    if (listView) {
        for (CQVGuiControl* c : std::initializer_list<CQVGuiControl*>{
                 &m_c3DModel, &m_c3DModelGlz, &m_cSlotName, &m_cProperty, &m_cAssemble})
            c->SetVisible(0);
        for (CQVGuiControl* c : slotControls)
            c->SetVisible(0);
        for (int i = 0; i < kMaxSlots; ++i) {
            m_aGlzLabels[i].SetVisible(0);
            m_aGlzButtons[i].SetVisible(0);
        }
        m_cOk.SetVisible(1);
        m_cItems.SetVisible(1);
        return;
    }
    // Only one of the two control sets is shown; the other is hidden along with its model view and
    // background.
    const int glz = m_nType == 1;
    m_c3DModelGlz.SetVisible(glz);
    m_cDescBgGlz.SetVisible(glz);
    m_c3DModel.SetVisible(!glz);
    m_cDescBg.SetVisible(!glz);
    m_cDesc.SetVisible(1);
    m_cSlotName.SetVisible(1);
    m_cProperty.SetVisible(1);
    m_cAssemble.SetVisible(1);
    m_cOk.SetVisible(0);
    m_cItems.SetVisible(0);
    for (int i = 0; i < kMaxSlots; ++i) {
        m_aGlzLabels[i].SetVisible(glz);
        m_aGlzButtons[i].SetVisible(glz);
    }
    for (int i = 0; i < 3; ++i) {
        // Type 4 has two slots, so its third label and button stay hidden.
        const int shown = !glz && !(m_nType == 4 && i == 2);
        m_aSlotLabels[i].SetVisible(shown);
        m_aSlotButtons[i].SetVisible(shown);
    }
    if (glz) {
        // Slots 0 to 2 are the left column, 3 to 5 the right, top to bottom.
        for (int i = 0; i < kMaxSlots; ++i) {
            const int column = i / 3;
            const int row = i % 3;
            // Slot 4, for example, is in column 1 and row 1: up leads to 3, down to 5, left to 1,
            // and right leads nowhere.
            m_aGlzButtons[i].SetMoveToControl(CQVGuiControl::kEventUp,
                                              row > 0 ? &m_aGlzButtons[i - 1] : nullptr);
            m_aGlzButtons[i].SetMoveToControl(CQVGuiControl::kEventDown,
                                              row < 2 ? &m_aGlzButtons[i + 1] : nullptr);
            m_aGlzButtons[i].SetMoveToControl(CQVGuiControl::kEventRight,
                                              column == 0 ? &m_aGlzButtons[i + 3] : nullptr);
            m_aGlzButtons[i].SetMoveToControl(CQVGuiControl::kEventLeft,
                                              column == 1 ? &m_aGlzButtons[i - 3] : nullptr);
        }
    } else if (m_nType == 4) {
        m_aSlotButtons[0].SetMoveToControl(CQVGuiControl::kEventRight, &m_aSlotButtons[1]);
        m_aSlotButtons[1].SetMoveToControl(CQVGuiControl::kEventLeft, &m_aSlotButtons[0]);
    } else {
        // Left to right: slot 0, slot 2, slot 1.
        m_aSlotButtons[0].SetMoveToControl(CQVGuiControl::kEventRight, &m_aSlotButtons[2]);
        m_aSlotButtons[2].SetMoveToControl(CQVGuiControl::kEventRight, &m_aSlotButtons[1]);
        m_aSlotButtons[1].SetMoveToControl(CQVGuiControl::kEventLeft, &m_aSlotButtons[2]);
        m_aSlotButtons[2].SetMoveToControl(CQVGuiControl::kEventLeft, &m_aSlotButtons[0]);
    }
    if (CQelInput::IsJoystickConnected()) {
        if (CQVGuiButton* first = SlotButton(0))
            SetActiveControl(first, 0);
    }
}

void CQVGuiUpgrade::CloseItems() {
    ShowItems(0);
    // Clears the bit that OnSlotSelected sets when it opens the list.
    m_nFlags8 = static_cast<uint8_t>(m_nFlags8 & ~1);
    if (m_pListSlot != nullptr)
        SetActiveControl(m_pListSlot, 0);
    UpdateItems();
    // The slot may hold something else now, so its name and property lines are filled again
    // without waiting for the pointer to enter it.
    if (m_pListSlot != nullptr)
        OnEnterSlot(m_pListSlot);
}

void CQVGuiUpgrade::UpdateItems() {
    const int slots = GetSlotCount(m_nType);
    for (int h = 0; h < slots; ++h) {
        CQVGuiLabel* label = SlotLabel(h);
        if (m_apSlotUpgrades[h] != nullptr) {
            label->m_cBorder.m_cParams.SetFillImage(m_apSlotUpgrades[h]->GetIcon(), 0);
            // An empty slot gets only its icon. Its alpha is left as it was, so the dimming from
            // OnPanelAdded survives.
            label->m_cBorder.m_cParams.m_fAlpha = 1.0f;
        } else {
            label->m_cBorder.m_cParams.SetFillImage(CResRef(SLOT_INFO[m_nType - 1][h].icon), 0);
        }
    }
    SetDescription(m_pItem != nullptr ? UpgExpanded(m_pItem->GetPropertyDescription()) : CQelString());
}

void CQVGuiUpgrade::OnEnterSlot(CQVGuiControl* control) {
    // An enter event with value 0 is ignored. The id is tested as well because CloseItems calls
    // this directly, after some other event.
    if (control == nullptr ||
        (control->GetLastEventId() == CQVGuiControl::kEventEnter && control->GetLastEventValue() == 0))
        return;
    const int h = static_cast<int>(control->GetUserValue());
    if (h < 0 || h >= GetSlotCount(m_nType))
        return;
    // A filled slot describes its upgrade. An empty one shows the slot's general name and, for
    // types other than 1, what the item says about the slot's table row.
    if (CQVSItem* upgrade = m_apSlotUpgrades[h]) {
        m_cSlotName.SetText(UpgName(upgrade));
        m_cProperty.SetText(upgrade->GetPropertiesOnlyDescription());
        return;
    }
    m_cSlotName.SetText(QVScreenGuiString(SLOT_INFO[m_nType - 1][h].name));
    if (m_nType == 1 || m_pItem == nullptr)
        m_cProperty.SetText(CQelString());
    else
        m_cProperty.SetText(m_pItem->GetKeyedPropertyString(static_cast<uint8_t>(m_anSlotRows[h] & 0xFF)));
}

void CQVGuiUpgrade::SetDescription(const CQelString& text) {
    // The list shows the very label that is changed below, so it is emptied first and given the
    // label again at the end.
    m_cDesc.ClearItems();
    m_cDescription.SetText(text);
    const CQVGuiExtent e = m_cDescription.GetExtent();
    // The height is cut to 1 before measuring, and then set to what the text needs at this width.
    // Empty text gets the height of one line.
    m_cDescription.SetExtent(CQVGuiExtent(e.m_nLeft, e.m_nTop, e.m_nWidth, 1));
    const int height = text.CStr()[0] != '\0' ? m_cDescription.m_cText.GetIdealHeight()
                                              : m_cDescription.m_cText.GetFontHeight();
    m_cDescription.SetExtent(CQVGuiExtent(e.m_nLeft, e.m_nTop, e.m_nWidth, height));
    CQVGuiControl* label = &m_cDescription;
    m_cDesc.AddControls(&label, 1, 0, 0, 0);
    m_cDesc.SetSelectedControl(0, 0);
}

// ---- The candidate list ----

CQVUpgradeItemEntry* CQVGuiUpgrade::CreateItemEntry(uint64_t itemId, int row, int unusable) {
    auto* entry = new CQVUpgradeItemEntry();
    entry->InitializeFromPrototype(m_cItems.m_pProtoItem,
                                   m_cItems.GetInnerExtent().m_nWidth - 2 * m_cItems.m_nPadding, unusable);
    entry->AddEvent(CQVGuiControl::kEventEnter, this,
                    static_cast<CQVGuiEventFn>(&CQVGuiUpgrade::OnControlEntered));
    entry->SetUnusable(unusable);
    // An unusable row is colored differently, and choosing it leads to a message instead of an
    // installation.
    if (unusable) {
        entry->m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_DARK_TAN;
        entry->m_cText.m_cParams.SetDefaultColor(CGuiInGame::COLOR_DARK_TAN);
        entry->AddEvent(CQVGuiControl::kEventAccept, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiUpgrade::OnDisabledSelected));
        entry->AddEvent(45, this, static_cast<CQVGuiEventFn>(&CQVGuiUpgrade::OnDisabledSelected));
    } else {
        entry->AddEvent(CQVGuiControl::kEventAccept, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiUpgrade::OnUpgradeSelected));
        entry->AddEvent(45, this, static_cast<CQVGuiEventFn>(&CQVGuiUpgrade::OnUpgradeSelected));
    }
    entry->SetItem(itemId, 0, kNoObject, 0);
    entry->SetUnusable(unusable);
    entry->m_nRow = row;
    return entry;
}

void CQVGuiUpgrade::ListUpgradeRows(std::vector<CQVGuiControl*>& rows, int h, int fits, int levelTest) {
    // The first row empties the slot, and the second, if there is one, keeps what is installed.
    // The candidates from the table follow.
    rows.push_back(CreateItemEntry(kNoObject, -1, 0));
    if (m_apSlotUpgrades[h] != nullptr)
        rows.push_back(CreateItemEntry(m_apSlotUpgrades[h]->m_idSelf, -1, 0));
    // Only slots 0 and 2 of type 1 are real twins. For the other slots this names a slot whose row
    // has a different type, so the test below excludes nothing more.
    const int twin = h == 0 ? 2 : 0;
    for (int r = 0; r < m_cUpgradeTable.GetNumRows(); ++r) {
        int type = -1;
        CQelString name;
        if (!m_cUpgradeTable.GetINTEntry(r, CQelString("UpgradeType"), &type) || type != fits ||
            !m_cUpgradeTable.GetCQelStringEntry(r, CQelString("Template"), &name))
            continue;
        // What is installed here already has its row, and what is in the twin is not offered a
        // second time.
        if ((r == m_anSlotRows[h] && m_apSlotUpgrades[h] != nullptr) ||
            (r == m_anSlotRows[twin] && m_apSlotUpgrades[twin] != nullptr))
            continue;
        // Only an upgrade that the party has among its shared items becomes a row.
        CQVSItem* found = UpgFindByTag(name.LowerCase());
        if (found == nullptr)
            continue;
        const int unusable = levelTest && found->m_nUpgradeLevel > m_pItem->m_nUpgradeLevel;
        rows.push_back(CreateItemEntry(found->m_idSelf, r, unusable));
    }
}

void CQVGuiUpgrade::OnSlotSelected(CQVGuiControl* control) {
    // Value 0 is the release half of the event, and only the press opens the list.
    if (control == nullptr || control->GetLastEventValue() == 0 || m_pItem == nullptr)
        return;
    if (control->GetLastEventId() == 45 && m_pManager != nullptr)
        m_pManager->PlayGuiSound(0);
    const int h = static_cast<int>(control->GetUserValue());
    if (h < 0 || h >= GetSlotCount(m_nType))
        return;
    std::vector<CQVGuiControl*> rows;
    if (m_nType >= 2) {
        // Adding the slot gives the upgrade type found in SLOT_INFO: type 3, slot 1 gives 7 + 1 =
        // 8.
        const int base = m_nType == 2 ? 4 : m_nType == 3 ? 7 : 10;
        ListUpgradeRows(rows, h, h + base, 1);
    } else if (h == kUpgCrystalSlot) {
        // A blade whose crystal is in no crystal row has no row for it.
        CQVSItem* crystal = m_apSlotUpgrades[kUpgCrystalSlot];
        if (crystal != nullptr)
            rows.push_back(CreateItemEntry(crystal->m_idSelf, -1, 0));
        for (int r = 0; r < m_cCrystalTable.GetNumRows(); ++r) {
            CQelString name;
            if (!m_cCrystalTable.GetCQelStringEntry(r, CQelString("Template"), &name))
                continue;
            name = name.LowerCase();
            // The current crystal is at the top already, so another one of the same kind is left
            // out.
            if (crystal != nullptr && name == crystal->m_sTag)
                continue;
            if (CQVSItem* found = UpgFindByTag(name))
                rows.push_back(CreateItemEntry(found->m_idSelf, r, 0));
        }
    } else {
        // Slots 3, 4 and 5 take types 1, 2 and 3, while 0 and 2 take type 0. No level test is made
        // here, so none of these rows is unusable.
        ListUpgradeRows(rows, h, h >= 3 ? h - 2 : 0, 0);
    }
    m_cItems.AddControls(rows.data(), static_cast<int>(rows.size()), 1, 0, 0);
    if (!rows.empty())
        m_cItems.SetSelectedControl(0, 0);
    ShowItems(1);
    SetActiveControl(&m_cItems, 0);
    // Kept for OnUpgradeSelected, which reads the slot from it, and for CloseItems, which gives it
    // the focus back.
    m_pListSlot = control->AsButton();
    m_nFlags8 = static_cast<uint8_t>(m_nFlags8 | 1);
}

void CQVGuiUpgrade::OnControlEntered(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    // The cast holds because only rows made by CreateItemEntry have this handler.
    auto* row = static_cast<CQVUpgradeItemEntry*>(control);
    CQVSItem* item = UpgItem(row->GetItemId());
    // The row that empties the slot has no item, so its description is blank.
    if (item == nullptr) {
        SetDescription(CQelString());
        return;
    }
    CQelString text = UpgExpanded(item->GetPropertyDescription());
    if (text.CStr()[0] == '\0')
        text = QVScreenGuiString(kUpgNoDescription);
    SetDescription(text);
}

void CQVGuiUpgrade::OnDisabledSelected(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box == nullptr || m_pManager == nullptr)
        return;
    box->SetAllowCancel(0);
    // The box is shared with other users, so a callback one of them left behind must not run when
    // this message closes.
    box->SetCallback(nullptr, nullptr);
    box->SetMessageColors(CGuiInGame::COLOR_UPGRADE_BORDER, CGuiInGame::COLOR_NEW_HIGHLIGHT);
    CClientQelAppInternal* client = QVScreenClient();
    box->SetText(client != nullptr ? client->GetGUIStringReset(kUpgLevelTooHigh)
                                   : QVScreenGuiString(kUpgLevelTooHigh));
    m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
}

// ---- Installing ----

void CQVGuiUpgrade::EmptySlot(int h) {
    CQVSItem* upgrade = m_apSlotUpgrades[h];
    if (upgrade == nullptr)
        return;
    // A crystal is part of the blade's template and not an upgrade of the item, so there is
    // nothing to remove from the item for it.
    if (h != kUpgCrystalSlot || m_nType != 1) {
        m_pItem->RemoveUpgrade(upgrade, static_cast<uint32_t>(h));
        m_pItem->m_nUpgradeSlots[h] = -1;
        upgrade->m_nUpgradeSlots[h] = -1;
    }
    m_apSlotUpgrades[h] = nullptr;
    upgrade->SetPossessor(UpgPlayerId(), 0, 0, kNoObject);
    CItemRepository* items = UpgPartyItems();
    // An upgrade that came from the party during this visit only cancels its own log entry. Any
    // other is new to the party, and is logged below so that cancelling can take it away again.
    const bool taken = UpgRemoveFrom(m_lTaken, upgrade);
    // With nowhere to put it the upgrade is deleted, because no slot points at it any more.
    if (items == nullptr) {
        delete upgrade;
        return;
    }
    // The call gets the address of the pointer and can change it, so the id is read only
    // afterwards.
    items->AddItem(&upgrade, 1, 0, 0);
    if (!taken && upgrade != nullptr)
        m_lReturned.push_back(upgrade->m_idSelf);
}

// Moves one item from the party into the slot. The slot must be empty already, since its pointer
// is simply overwritten.
void CQVGuiUpgrade::FillSlot(int h, CQVUpgradeItemEntry* row) {
    CQVSItem* found = UpgItem(row->GetItemId());
    CItemRepository* items = UpgPartyItems();
    if (found == nullptr || items == nullptr)
        return;
    CQVSItem* taken = found;
    // Only one is used: a stack of 5 gives up a single item and stays with 4, while a lone item
    // leaves the party's list altogether.
    if (found->m_nStackSize >= 2) {
        taken = found->SplitItem(1);
        if (taken == nullptr)
            return;
    } else {
        items->RemoveItem(found);
    }
    // Taking back something that was returned earlier in the visit cancels that entry. The id of
    // the stack is compared, because that is what EmptySlot logged.
    if (!UpgRemoveFrom(m_lReturned, found->m_idSelf))
        m_lTaken.push_back(taken);
    // Finds the table row whose template equals the item's tag. The item stores that row, and the
    // next visit recognizes the upgrade by it.
    int n = 0;
    for (int r = 0; r < m_cUpgradeTable.GetNumRows(); ++r) {
        CQelString name;
        if (m_cUpgradeTable.GetCQelStringEntry(r, CQelString("Template"), &name) &&
            name.CompareNoCase(taken->m_sTag)) {
            n = r;
            break;
        }
    }
    m_apSlotUpgrades[h] = taken;
    if (h != kUpgCrystalSlot || m_nType != 1) {
        m_anSlotRows[h] = row->m_nRow;
        m_pItem->AddUpgrade(taken, static_cast<uint32_t>(h));
        m_pItem->m_nUpgradeSlots[h] = n;
    }
}

// A different crystal means a different blade: a new item is made from the template that the
// chosen row names for this kind of blade, and the other upgrades are carried over. Returns 0 with
// the old blade untouched if there is no such template.
int CQVGuiUpgrade::SwapCrystal(int crystalRow) {
    const char* column = CrystalColumn();
    CQelString name;
    if (column == nullptr || !m_cCrystalTable.GetCQelStringEntry(crystalRow, CQelString(column), &name))
        return 0;
    CQVSItem* blade = UpgNewItem(name);
    if (blade == nullptr)
        return 0;
    CQVSItem* old = m_pItem;
    blade->SetPossessor(UpgPlayerId(), 0, 0, kNoObject);
    blade->SetIdentified(1);
    blade->m_nUpgrades = old->m_nUpgrades;
    for (int h = 0; h < kMaxSlots; ++h) {
        // The crystal is skipped, as the new template already stands for it.
        if (h == kUpgCrystalSlot)
            continue;
        blade->AddUpgrade(m_apSlotUpgrades[h], static_cast<uint32_t>(h));
        blade->m_nUpgradeSlots[h] = old->m_nUpgradeSlots[h];
    }
    blade->SetFlag(CQVSItem::kFlagStolen, old->GetStolen());
    // The old blade goes only once everything has been read from it. Pointers to it are dead after
    // this, and m_pItem has to be used instead.
    delete old;
    m_pItem = blade;
    Update3DView();
    return 1;
}

// Serves both a row that is chosen directly and the OK button, and turns the choice into an
// exchange in the slot whose list is open.
void CQVGuiUpgrade::OnUpgradeSelected(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0 || m_pItem == nullptr ||
        m_pListSlot == nullptr)
        return;
    if (control->GetLastEventId() == 45 && m_pManager != nullptr)
        m_pManager->PlayGuiSound(0);
    CQVUpgradeItemEntry* row = nullptr;
    // The sender is cast only after it has been found among the list's rows.
    for (int i = 0; i < m_cItems.GetNumControls(); ++i)
        if (m_cItems.GetControl(i) == control)
            row = static_cast<CQVUpgradeItemEntry*>(control);
    // The OK button stands for the row that is selected at the moment.
    if (control == &m_cOk)
        row = static_cast<CQVUpgradeItemEntry*>(m_cItems.GetSelectedControl());
    if (row == nullptr || row->IsUnusable())
        return;
    const int h = static_cast<int>(m_pListSlot->GetUserValue());
    if (m_nType == 1 && h == kUpgCrystalSlot) {
        // Row -1 is the crystal that is already in. If the blade can't be exchanged the slots are
        // left alone too, so blade and crystal stay matched.
        if (row->m_nRow == -1 || !SwapCrystal(row->m_nRow)) {
            CloseItems();
            return;
        }
    } else if (row->m_nRow == -1 && row->GetItemId() != kNoObject) {
        CloseItems();
        return;
    }
    // The old upgrade goes back to the party before the new one is taken, because FillSlot
    // overwrites the slot's pointer. A row without an item stops after the emptying.
    EmptySlot(h);
    if (row->GetItemId() != kNoObject)
        FillSlot(h, row);
    CloseItems();
}

// ---- Leaving ----

void CQVGuiUpgrade::OnAssemble(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    if (control != nullptr && control->GetLastEventId() == 45 && m_pManager != nullptr)
        m_pManager->PlayGuiSound(control->m_nClickSound);
    // The taken upgrades stay in their slots and go with the visit: their
    // properties live in the item now.
    LeavePanel();
    if (m_pStep != nullptr)
        m_pStep->FinishUpgrading();
}

// Undoes the visit. If A was installed and B from the party replaced it, B is in m_lTaken and A's
// id in m_lReturned: B goes back to the party, and A is removed there because the restored copy
// contains it again.
void CQVGuiUpgrade::RestoreVisit() {
    if (m_pItem == nullptr || m_pSavedCopy == nullptr || UpgServer() == nullptr)
        return;
    // The edited item is thrown away and the saved copy becomes m_pItem, so code that kept the old
    // pointer must not use it.
    delete m_pItem;
    m_pItem = m_pSavedCopy;
    // Cleared so that EndVisit doesn't delete what is now the real item.
    m_pSavedCopy = nullptr;
    CItemRepository* items = UpgPartyItems();
    for (CQVSItem* upgrade : m_lTaken) {
        // The slot lets go of the upgrade first. Otherwise EndVisit would delete an item the party
        // owns again.
        for (CQVSItem*& slot : m_apSlotUpgrades)
            if (slot == upgrade)
                slot = nullptr;
        if (items != nullptr)
            items->AddItem(&upgrade, 1, 0, 0);
        else
            delete upgrade;
    }
    m_lTaken.clear();
    for (uint64_t id : m_lReturned) {
        CQVSItem* item = UpgItem(id);
        if (item == nullptr)
            continue;
        // One unit is removed for each logged id: a stack of 3 goes down to 2, and a single item
        // is taken from the list and deleted.
        if (item->m_nStackSize < 2) {
            if (items != nullptr)
                items->RemoveItem(item);
            delete item;
        } else {
            --item->m_nStackSize;
        }
    }
    m_lReturned.clear();
}

void CQVGuiUpgrade::CancelPanel() {
    // Must come first: once the panel is removed, m_pItem is cleared and EndVisit has deleted the
    // saved copy.
    RestoreVisit();
    LeavePanel();
    if (m_pStep != nullptr)
        m_pStep->FinishUpgrading();
}

// ---- The turning item ----

void CQVGuiUpgrade::Update3DView() {
    if (!g_bDo3DGUIs || m_pItem == nullptr)
        return;
    CQVGui3DSceneView& view = m_nType == 1 ? m_c3DModelGlz : m_c3DModel;
    CQVGuiScene* scene = view.GetScene();
    if (scene == nullptr)
        return;
    // The old model goes first, so if a later step fails the view stays empty and doesn't show the
    // wrong item.
    scene->RemoveModel(1, 1);
    CQVBaseItem* base = m_pItem->GetBaseItem();
    if (base == nullptr)
        return;
    CQelString model;
    CQelString texture;
    if (m_nType == 4)
        GetArmorModelAndTextureResRef(137, base->m_nBodyVar, m_pItem->m_nTextureVariation, model, texture);
    else
        model = CQelString(base->GetModelResRef(m_pItem->m_nModelVariation, 'm').GetResRefStr());
    const int itemType = base->m_nItemType;
    CQelString camera;
    CQelString rotate;
    // Item types 36 to 38 share the hooks of type 31, so 37 gives "camerahook31".
    const int hookType = itemType >= 36 && itemType <= 38 ? 31 : itemType;
    camera.Format("camerahook%d", hookType);
    rotate.Format("rotatehook%d", hookType);
    // Two particular items have hooks of their own, marked by an added "a": item type 4 with base
    // item 20 looks for "camerahook4a".
    if ((itemType == 4 && m_pItem->m_nBaseItem == 20) || (itemType == 0 && m_pItem->m_nBaseItem == 1)) {
        camera = camera + CQelString("a");
        rotate = rotate + CQelString("a");
    }
    COzmObject* room = scene->GetModel(0);
    // A room without the special camera hook falls back to the general one. The rotation hook has
    // no such fallback.
    if (room != nullptr && room->GetPart(camera.CStr()) == nullptr)
        camera = CQelString("camerahook");
    if (room != nullptr && view.GetCamera() != nullptr) {
        view.GetCamera()->AttachToObject(room, camera.CStr(), 1);
        view.GetCamera()->SetViewAngle(22.726f);
    }
    COzmObject* object = scene->AddModel(model, 1);
    if (object == nullptr)
        return;
    // The texture is filled in only for type 4, so other items keep the one from their model.
    if (texture.CStr()[0] != '\0')
        object->ReplaceTexture("", texture.CStr());
    // With a hook for it the item is carried by the room's own "rotate" animation.
    if (room != nullptr && room->GetPart(rotate.CStr()) != nullptr) {
        object->AttachToObject(room, rotate.CStr(), 1);
        room->PlayAnimation("rotate", 1.0f, 1, 0.0f);
    }
    if (base->m_nPoweredItem)
        object->PlayAnimation("powered", 1.0f, 1, 0.0f);
    if (m_nType == 4)
        object->PlayAnimation("neutral", 1.0f, 1, 0.0f);
}

void CQVGuiUpgrade::GetArmorModelAndTextureResRef(int row, int bodyVariation, int textureVariation,
                                                  CQelString& model, CQelString& texture) {
    // Cleared first, so that a failure below leaves empty names and not the caller's old ones.
    model = CQelString();
    texture = CQelString();
    // Turns the body variation into a column letter and holds it between A and N: 0 and 1 give A,
    // 3 gives C, 14 gives N, and 20 also gives N.
    const char letter = bodyVariation < 1    ? 'A'
                        : bodyVariation < 15 ? static_cast<char>('A' + bodyVariation - 1)
                                             : 'N';
    C2DA table(CResRef("appearance"));
    if (!table.Load2DArray())
        return;
    CQelString column;
    column.Format("Model%c", letter);
    if (!table.GetCQelStringEntry(row, column, &model))
        model = CQelString();
    column.Format("TEX%c", letter);
    CQelString stem;
    // The texture stays empty here, and Update3DView then leaves the model's own texture in place.
    if (!table.GetCQelStringEntry(row, column, &stem))
        return;
    // The number has at least two digits and starts at 1: variation 7 adds "07" to the stem, and 0
    // adds "01".
    texture.Format("%s%02d", stem.CStr(), textureVariation < 1 ? 1 : textureVariation);
    // If the texture exists as neither of the two resource types, the model's name with "01" is
    // used instead.
    if (!UpgResourceExists(texture, kUpgTypeTga) && !UpgResourceExists(texture, kUpgTypeTpc))
        texture = model + CQelString("01");
}
