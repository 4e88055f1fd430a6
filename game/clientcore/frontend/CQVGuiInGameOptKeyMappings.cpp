/*
 * Builds a row for each usable key-map entry and edits the keys as pending changes. The rows live
 * in m_aRows as long as the panel, and FillListBox lends those of one page to the list. Picking a
 * row calls SetCaptureEvent; Update then polls for a key and hands it to the row, which asks
 * UpdateEvent here whether it may be bound. Changes stay in the rows until OnAcceptClick posts
 * them.
 */
#include "CQVGuiInGameOptKeyMappings.h"

#include <algorithm>

#include "C2DA.h"
#include "CGuiInGame.h"
#include "CQVGuiKeyMapButton.h"
#include "CQVGuiManager.h"
#include "CQVRules.h"
#include "CQelInput.h"
#include "CResRef.h"
#include "CTwoDimArrays.h"
#include "OrvekFloatingButtonIcon.h"

namespace {

constexpr int kKeyMapSecondBack = 46;
constexpr int kKeyMapDefault = 42;

void KeyCapture(int on) {
    if (g_pQelInput != nullptr) {
        g_pQelInput->SetCaptureKeyboardKeys(on);
    }
}

}  // namespace

CQVGuiInGameOptKeyMappings::CQVGuiInGameOptKeyMappings(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    KeyCapture(0);
    StartLoadFromLayout(CResRef("OPTKeyMapping_p"), 1, 1);
    Bind(m_cTitle, "LBL_Title");
    Bind(m_cDefault, "BTN_Default");
    Bind(m_cAccept, "BTN_Accept");
    Bind(m_cCancel, "BTN_Cancel");
    Bind(m_aFilters[PAGE_MOVEMENT], "BTN_Filter_Move");
    Bind(m_aFilters[PAGE_GAME], "BTN_Filter_Game");
    Bind(m_aFilters[PAGE_MINIGAME], "BTN_Filter_Mini");
    Bind(m_aBars[0], "LBL_BAR1");
    Bind(m_aBars[1], "LBL_BAR2");
    Bind(m_aBars[2], "LBL_BAR3");
    Bind(m_cList, "LST_EventList");
    StopLoadFromLayout();
    m_aFilters[PAGE_MOVEMENT].m_cText.m_cParams.SetColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
    // The rows are made after the layout is loaded because the list's prototype item serves as
    // their model, and before FillListBox, which picks from them.
    FillListWithEvents();
    FillListBox(PAGE_MOVEMENT);
    using Fn = CQVGuiEventFn;
    m_cDefault.AddEvent(CQVGuiControl::kEventAccept, this,
                        static_cast<Fn>(&CQVGuiInGameOptKeyMappings::OnDefaultClick));
    m_cAccept.AddEvent(CQVGuiControl::kEventAccept, this,
                       static_cast<Fn>(&CQVGuiInGameOptKeyMappings::OnAcceptClick));
    m_cCancel.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiPanel::OnBButtonPressed));
    const Fn filters[PAGE_COUNT] = {static_cast<Fn>(&CQVGuiInGameOptKeyMappings::OnFilterMove),
                                    static_cast<Fn>(&CQVGuiInGameOptKeyMappings::OnFilterGame),
                                    static_cast<Fn>(&CQVGuiInGameOptKeyMappings::OnFilterMini)};
    for (int page = 0; page < PAGE_COUNT; ++page) {
        m_aFilters[page].AddEvent(CQVGuiControl::kEventAccept, this, filters[page]);
        m_aFilters[page].AddEvent(CQVGuiControl::kEventLeave, this,
                                  static_cast<Fn>(&CQVGuiInGameOptKeyMappings::FixFilterColors));
    }
    OrvekAddButtonIcon(&m_cAccept, 'a');
    OrvekAddButtonIcon(&m_cCancel, 'b');
    OrvekAddButtonIcon(&m_cDefault, 'y');
    SetActiveControl(&m_cList);
}

CQVGuiInGameOptKeyMappings::~CQVGuiInGameOptKeyMappings() {
    if (m_bCapturing) {
        KeyCapture(0);
    }
    // Empties the list before the rows are deleted, so that it holds no pointers to freed rows.
    // The panel owns the rows.
    m_cList.ClearItems();
    for (CQVGuiKeyMapButton* row : m_aRows) {
        delete row;
    }
}

void CQVGuiInGameOptKeyMappings::Bind(CQVGuiControl& control, const char* tag) {
    const CQelString name(tag);
    InitControl(control, name, 1, 1);
    if (!(control.GetTag() == name)) {
        ++m_nUnfoundTags;
    }
}

void CQVGuiInGameOptKeyMappings::FillListWithEvents() {
    CQVGuiButton* prototype = m_cList.m_pProtoItem != nullptr ? m_cList.m_pProtoItem->AsButton() : nullptr;
    auto add = [this](CQVGuiKeyMapButton* row) {
        if (row != nullptr) {
            m_aRows.push_back(row);
        }
    };
    // Ids 280 to 286 can yield two rows each, one for each half of the axis, and ids 200 to 269
    // one each, so there are at most 14 + 70 = 84 rows.
    for (int id = kFirstAxis; id <= kLastAxis; ++id) {
        add(CreateOption(id, prototype, CQVGuiKeyMapButton::TYPE_AXIS_A));
        add(CreateOption(id, prototype, CQVGuiKeyMapButton::TYPE_AXIS_B));
    }
    for (int id = kFirstAction; id <= kLastAction; ++id) {
        add(CreateOption(id, prototype, CQVGuiKeyMapButton::TYPE_SINGLE));
    }
}

CQVGuiKeyMapButton* CQVGuiInGameOptKeyMappings::CreateOption(int id, CQVGuiButton* prototype, int type) {
    const C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                            ? g_pRules->m_p2DArrays->m_pKeymapTable
                            : nullptr;
    if (table == nullptr) {
        return nullptr;
    }
    auto* row = new CQVGuiKeyMapButton(this);
    // Id and type must be set before SetDescription, which uses them to find the live key.
    row->m_nActionId = id;
    row->m_nType = type;
    const CQVGuiExtent extent = prototype != nullptr ? prototype->GetExtent() : CQVGuiExtent(0, 0, 500, 24);
    row->Initialize(extent, prototype);
    row->m_cKeyBox.Initialize(extent, prototype);
    const CQelString key = CQVGuiKeyMapButton::GetActionId(id, type);
    int remappable = 0, forced = 0, disabled = 0, sortPos = -1;
    table->GetINTEntry(key, CQelString("ReMappable"), &remappable);
    table->GetINTEntry(key, CQelString("ForceDisplay"), &forced);
    table->GetINTEntry(key, CQelString("Disabled"), &disabled);
    if (!table->GetINTEntry(key, CQelString("SortPos"), &sortPos)) {
        sortPos = -1;
    }
    row->m_nSortPos = sortPos;
    // A row is kept if it is remappable or forced, but a Disabled value of 1 overrules both. The
    // unwanted row is deleted here, since it has not reached m_aRows.
    if ((remappable == 0 && forced == 0) || disabled == 1) {
        delete row;
        return nullptr;
    }
    row->SetDescription(key);
    CQVGuiExtent sized = row->GetExtent();
    const int border =
        std::max(row->m_cBorder.m_cParams.GetBorderDim(), row->m_cHilight.m_cParams.GetBorderDim());
    // Twice the sum of text height and border: a text of 12 with a border of 2 gives 2 * (12 + 2)
    // = 28.
    sized.m_nHeight = 2 * (row->m_cText.GetIdealHeight() + border);
    row->SetExtent(sized);
    row->SetEvents();
    // A forced row is for display: m_bFixed makes clicks, OnDefaultClick and OnAcceptClick pass it
    // over, even if it is also remappable.
    if (forced != 0) {
        row->m_bFixed = 1;
        const Vector grey(0.35f, 0.35f, 0.35f);
        row->m_cBorder.m_cParams.m_vColor = grey;
        row->m_cHilight.m_cParams.m_vColor = grey;
        row->m_cText.m_cParams.SetDefaultColor(CGuiInGame::DISABLED_TEXT);
        row->m_cText.m_cParams.SetColor(CGuiInGame::DISABLED_TEXT);
    }
    return row;
}

void CQVGuiInGameOptKeyMappings::FillListBox(int page) {
    std::vector<CQVGuiKeyMapButton*> shown;
    for (CQVGuiKeyMapButton* row : m_aRows) {
        if (row->m_nPage != page) {
            continue;
        }
        // Inserts before the first row with a greater position, so equal positions keep the order
        // of m_aRows. Positions 3, 1, 3 come out as 1, 3, 3, and rows without a SortPos, at -1, go
        // ahead of those numbered from 0.
        auto at = std::find_if(shown.begin(), shown.end(), [row](const CQVGuiKeyMapButton* other) {
            return other->m_nSortPos > row->m_nSortPos;
        });
        shown.insert(at, row);
    }
    m_cList.ClearItems();
    std::vector<CQVGuiControl*> controls(shown.begin(), shown.end());
    m_cList.AddControls(controls.data(), static_cast<int>(controls.size()), 0, 1, 0);
}

void CQVGuiInGameOptKeyMappings::SetPage(int page) {
    m_nPage = page;
    FixFilterColors(nullptr);
    FillListBox(page);
}

void CQVGuiInGameOptKeyMappings::OnFilterMove(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() != 0) {
        SetPage(PAGE_MOVEMENT);
    }
}

void CQVGuiInGameOptKeyMappings::OnFilterGame(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() != 0) {
        SetPage(PAGE_GAME);
    }
}

void CQVGuiInGameOptKeyMappings::OnFilterMini(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() != 0) {
        SetPage(PAGE_MINIGAME);
    }
}

// With null, recolours all the filter buttons, as a page change needs; with a control, as on a
// leave event, it touches just the button of the current page.
void CQVGuiInGameOptKeyMappings::FixFilterColors(CQVGuiControl* control) {
    for (int page = 0; page < PAGE_COUNT; ++page) {
        if (page == m_nPage) {
            m_aFilters[page].m_cText.m_cParams.SetColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
        } else if (control == nullptr) {
            m_aFilters[page].m_cText.m_cParams.SetColor(CGuiInGame::COLOR_NEW_TEXT);
        }
    }
}

void CQVGuiInGameOptKeyMappings::StopCapture() {
    m_bCapturing = 0;
    KeyCapture(0);
}

// Moves the capture to a row, or ends it when row is null. The old row leaves its editing state
// before the new one enters it, so at most one row is being edited.
void CQVGuiInGameOptKeyMappings::SetCaptureEvent(CQVGuiKeyMapButton* row) {
    if (row != m_pEditedRow) {
        if (m_pEditedRow != nullptr) {
            m_pEditedRow->SetEditing(0);
        }
        m_pEditedRow = nullptr;
        StopCapture();
    }
    if (row != nullptr) {
        m_pEditedRow = row;
        row->SetEditing(1);
        m_bCapturing = 1;
        KeyCapture(1);
    }
}

void CQVGuiInGameOptKeyMappings::Update(float) {
    if (!m_bCapturing || m_pEditedRow == nullptr || g_pQelInput == nullptr) {
        return;
    }
    const int key = g_pQelInput->GetLastCapturedKeyboardKey();
    if (key == 0) {
        return;
    }
    // Esc ends the capture and leaves the row's key unchanged, so Esc itself cannot be bound here.
    if (key == CQelInput::KEYBOARD_ESC) {
        SetCaptureEvent(nullptr);
        if (m_pManager != nullptr) {
            m_pManager->PlayGuiSound(0);
        }
        return;
    }
    if (m_pEditedRow->UpdateEvent(key) == RESULT_TAKEN) {
        StopCapture();
        if (m_pManager != nullptr) {
            m_pManager->PlayGuiSound(0);
        }
        SetCaptureEvent(nullptr);
    }
}

// Accepts a key if the bindable-key table has a row for it with a nonzero Bindable; the key
// KEYBOARD_START + 5 is looked up as KEY5. Conflicting rows lose an accepted key before this
// returns. Without the table every key is refused.
int CQVGuiInGameOptKeyMappings::UpdateEvent(int id, int type, int key, int classMask) {
    const C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                            ? g_pRules->m_p2DArrays->m_pBindableKeyTable
                            : nullptr;
    CQelString row;
    row.Format("KEY%d", key - CQelInput::KEYBOARD_START);
    int bindable = 0;
    if (table == nullptr || table->GetRowIndex(row) < 0 ||
        !table->GetINTEntry(row, CQelString("Bindable"), &bindable) || bindable == 0) {
        return RESULT_REFUSED;
    }
    IsKeyUsedAlready(key, id, type, classMask);
    return RESULT_TAKEN;
}

// Skips the edited row by id and type together, so the A row of an axis can take a key from its B
// row. Masks 1 and 5 share bit 0 and conflict; masks 1 and 2 do not. The result is 0 in every
// case.
int CQVGuiInGameOptKeyMappings::IsKeyUsedAlready(int key, int id, int type, int classMask) {
    for (CQVGuiKeyMapButton* row : m_aRows) {
        if (row->m_nActionId == id && row->m_nType == type) {
            continue;
        }
        if ((row->m_nClassMask & classMask) != 0 && row->CurrentKey() == key) {
            // Flag and key must be set before SetDescription, which shows the pending key of a
            // changed row; key 0 shows as no key.
            row->m_bChanged = 1;
            row->m_nNewKey = 0;
            row->SetDescription(row->GetRowKey());
            row->ShowChanged();
        }
    }
    return 0;
}

// Puts default keys into the rows as pending changes; OnAcceptClick must still post them.
// HandleInputEvent passes null to mean a press.
void CQVGuiInGameOptKeyMappings::OnDefaultClick(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0) {
        return;
    }
    for (CQVGuiKeyMapButton* row : m_aRows) {
        if (!row->m_bFixed) {
            row->ResetToDefault();
        }
    }
}

// Ends capture and editing while the rows still exist, then takes the panel off the manager and
// marks it for deletion. Changes not yet posted go with the rows.
void CQVGuiInGameOptKeyMappings::Close() {
    StopCapture();
    if (m_pEditedRow != nullptr) {
        m_pEditedRow->SetEditing(0);
        m_pEditedRow = nullptr;
    }
    if (m_pManager != nullptr) {
        m_pManager->PlayGuiSound(0);
        m_pManager->PopModalPanel();
    }
    MarkForDeletion(0);
}

void CQVGuiInGameOptKeyMappings::OnAcceptClick(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() == 0) {
        return;
    }
    for (CQVGuiKeyMapButton* row : m_aRows) {
        if (!row->m_bFixed && row->m_bChanged) {
            row->PostChangeToEvent();
        }
    }
    Close();
}

int CQVGuiInGameOptKeyMappings::HandleInputEvent(int event, int value) {
    if (value != 0) {
        if (event == CQVGuiControl::kEventBack || event == kKeyMapSecondBack) {
            Close();
            return 1;
        }
        if (event == kKeyMapDefault) {
            if (m_pManager != nullptr) {
                m_pManager->PlayGuiSound(0);
            }
            OnDefaultClick(nullptr);
        } else if (event == CQVGuiControl::kEventLeft || event == CQVGuiControl::kEventRight) {
            // Stepping left adds 2 instead of subtracting 1, so the sum is not negative: from page
            // 0, (0 + 2) % 3 = 2.
            const int step = event == CQVGuiControl::kEventLeft ? PAGE_COUNT - 1 : 1;
            // The list is not the active control while its rows are swapped, and becomes active
            // again afterwards.
            SetActiveControl(nullptr);
            SetPage((m_nPage + step) % PAGE_COUNT);
            SetActiveControl(&m_cList);
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}
