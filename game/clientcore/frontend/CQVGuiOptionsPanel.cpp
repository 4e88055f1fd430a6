/*
 * Shared base code for the options screens. A derived constructor opens its layout, binds its
 * controls, closes the layout and then sets up the description box and buttons. From then on,
 * entering a control shows the text for the id in its user value, and input passes through a
 * common handler that calls the virtual SaveRows and OnDefault at the right moments. The options
 * live in the client, so the static accessors look them up on each call.
 */
#include "CQVGuiOptionsPanel.h"

#include <algorithm>

#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CQVGuiManager.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

CQVGuiOptionsPanel::CQVGuiOptionsPanel(CQVGuiManager* manager) : CQVGuiPanel(manager) {}

// Members are destroyed in reverse order of declaration, so m_cDescription goes before
// m_cDescList. Emptying the list first keeps it from holding a pointer to a dead label.
CQVGuiOptionsPanel::~CQVGuiOptionsPanel() {
    // The box holds the description without owning it.
    m_cDescList.ClearItems();
}

CClientQelAppInternal* CQVGuiOptionsPanel::Client() {
    return QVScreenClient();
}

// The result points into the client object, so it is valid only as long as the client is. Callers
// must check for null.
CClientOptions* CQVGuiOptionsPanel::Options() {
    CClientQelAppInternal* client = QVScreenClient();
    return client != nullptr ? &client->m_cOptions : nullptr;
}

void CQVGuiOptionsPanel::ExpandButtonToFitText(CQVGuiButton* button) {
    if (button == nullptr) {
        return;
    }
    int width = 0, height = 0;
    button->m_cText.GetIdealWidthAndHeight(&width, &height);
    CQVGuiExtent extent = button->GetExtent();
    // The button never shrinks. With height 20 and width 100, a text 70 wide gives 3 * 20 + 70 =
    // 130, so the button grows to 130; a text 30 wide gives 90, and it stays at 100.
    extent.m_nWidth = std::max(extent.m_nWidth, 3 * extent.m_nHeight + width);
    button->SetExtent(extent);
}

void CQVGuiOptionsPanel::Bind(CQVGuiControl& control, const char* tag) {
    const CQelString name(tag);
    InitControl(control, name, 1, 1);
    // A control whose tag does not read back as the requested name is counted as unfound, and
    // setup carries on.
    if (!(control.GetTag() == name)) {
        ++m_nUnfoundTags;
    }
}

void CQVGuiOptionsPanel::SetUpDescriptionBox(float scale) {
    // Kept because SetDescription applies the same scale to each new text. m_cDescList must be
    // bound before this method runs, as the prototype row is taken from it.
    m_fDescriptionScale = scale;
    m_cDescList.m_nSelectSound = 1;
    CQVGuiLabel* proto = m_cDescList.m_pProtoItem != nullptr ? m_cDescList.m_pProtoItem->AsLabel() : nullptr;
    if (proto != nullptr) {
        CQVGuiExtent extent = proto->GetExtent();
        extent.m_nHeight = static_cast<int>(static_cast<float>(extent.m_nHeight) * scale);
        m_cDescription.Initialize(extent, proto, 1.0f);
    }
    m_cDescription.SetOwner(this);
}

void CQVGuiOptionsPanel::SetUpBackButton(CQVGuiButton& button, char glyph) {
    button.SetFlag(CQVGuiControl::kTakesFocus, 0);
    button.AddEvent(CQVGuiControl::kEventAccept, this,
                    static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnBButtonPressed));
    OrvekAddButtonIcon(&button, glyph);
}

void CQVGuiOptionsPanel::SetUpDefaultButton(CQVGuiButton& button, CQVGuiEventFn fn) {
    button.SetFlag(CQVGuiControl::kTakesFocus, 0);
    button.AddEvent(CQVGuiControl::kEventAccept, this, fn);
    ExpandButtonToFitText(&button);
    OrvekAddButtonIcon(&button, 'y');
}

CQelString CQVGuiOptionsPanel::DescriptionText(uint32_t stringId) {
    return QVScreenTalkText(stringId);
}

void CQVGuiOptionsPanel::SetDescription(uint32_t stringId) {
    m_cDescription.SetText(DescriptionText(stringId));
    // The same label is added again below, so the old row has to go first or the box would list it
    // twice.
    m_cDescList.ClearItems();
    CQVGuiExtent extent = m_cDescription.GetExtent();
    // An empty text is given the height of one font line, so the row does not depend on the ideal
    // height of nothing.
    const int height = m_cDescription.GetText().CStr()[0] != '\0' ? m_cDescription.m_cText.GetIdealHeight()
                                                                  : m_cDescription.m_cText.GetFontHeight();
    // The cast drops the fraction: height 33 at scale 1.5 is 49.5 and becomes 49.
    extent.m_nHeight = static_cast<int>(static_cast<float>(height) * m_fDescriptionScale);
    m_cDescription.SetExtent(extent);
    CQVGuiControl* item = &m_cDescription;
    m_cDescList.AddControls(&item, 1, 0, 0, 1);
    m_cDescList.SetSelectedControl(0, 0);
}

void CQVGuiOptionsPanel::OnEnterSlot(CQVGuiControl* control) {
    if (control != nullptr) {
        SetDescription(static_cast<uint32_t>(control->GetUserValue()));
    }
}

// Translates the two scroll inputs into Up and Down presses on the list, so the box scrolls
// without having the focus. Other events return 0.
int CQVGuiOptionsPanel::ScrollDescription(int event) {
    if (event == kEventScrollUp) {
        return m_cDescList.HandleInputEvent(CQVGuiControl::kEventUp, 1);
    }
    if (event == kEventScrollDown) {
        return m_cDescList.HandleInputEvent(CQVGuiControl::kEventDown, 1);
    }
    return 0;
}

int CQVGuiOptionsPanel::HandleCheckboxRowsInput(int event, int value, int scroll) {
    if (value != 0) {
        if (event == CQVGuiControl::kEventBack || event == kEventSecondBack) {
            Sound(0);
            // Rows are saved while the screen is still open, before CloseScreen pops it and marks
            // it for deletion. Returning 1 here keeps Back from reaching CQVGuiPanel.
            SaveRows();
            CloseScreen();
            return 1;
        }
        if (event == kEventDefault) {
            Sound(0);
            // The null control makes Pressed true, so this acts like a direct press of the Default
            // button.
            OnDefault(nullptr);
        } else if (event == kEventSecondAccept) {
            FlipFocusedCheckbox();
        }
        if (scroll != 0) {
            ScrollDescription(event);
        }
    }
    // Releases come straight here, and presses other than Back arrive after their extra handling
    // above, so the second accept input also reaches CQVGuiPanel.
    return CQVGuiPanel::HandleInputEvent(event, value);
}

// The member pointer lets each screen choose which group of defaults to restore; the mouse screen
// passes SetDefaultMouseOptions.
int CQVGuiOptionsPanel::ResetOptions(const CQVGuiControl* control, void (CClientOptions::*reset)()) {
    CClientOptions* options = Options();
    if (!Pressed(control) || options == nullptr) {
        return 0;
    }
    (options->*reset)();
    return 1;
}

int CQVGuiOptionsPanel::FlipFocusedCheckbox() {
    CQVGuiControl* focus = GetActiveControl();
    // When the focus is on a list, the check box is its selected row, so the search goes one level
    // down. A list without a selection yields null and nothing flips.
    if (focus != nullptr && focus->AsListBox() != nullptr) {
        focus = focus->AsListBox()->GetSelectedControl();
    }
    CQVGuiButtonToggle* box = focus != nullptr ? focus->AsButtonToggle() : nullptr;
    if (box == nullptr) {
        return 0;
    }
    Sound(3);
    // Only the box is touched here; writing the matching option is left to the screen's handlers
    // or SaveRows.
    box->SetSelected(!box->GetSelected());
    return 1;
}

void CQVGuiOptionsPanel::Sound(int index) {
    if (m_pManager != nullptr) {
        m_pManager->PlayGuiSound(index);
    }
}

void CQVGuiOptionsPanel::CloseScreen() {
    if (m_pManager != nullptr) {
        m_pManager->PopModalPanel();
    }
    MarkForDeletion(0);
}
