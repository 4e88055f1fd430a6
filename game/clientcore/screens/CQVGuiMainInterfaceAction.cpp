/*
 * Builds and drives one action column made of a frame, an icon and two arrows. Initialize must run
 * first: it binds the four buttons through the HUD and routes their events to HUD handlers, with
 * the column number as user value. The HUD then pushes state in through Show and SetIcon, while
 * Flash and Update animate the same icon alpha that SetIcon writes. The highlight and empty marks
 * kept here are read back by the HUD's controller input.
 */
#include "CQVGuiMainInterfaceAction.h"

#include <cstdio>

#include "CQVGuiMainInterface.h"
#include "CQVGuiManager.h"

namespace {

struct ColumnIconTip {
    uint32_t strRef;
    uint32_t keyAction;
};
// The icon's tool tip by column number (personal 0 to 5, target 6 to 8);
// key action 0: no key name.
const ColumnIconTip kColumnIconTips[9] = {{48803, 232}, {48804, 234}, {48805, 238},  {48806, 236}, {125001, 0},
                                          {125002, 0},  {48792, 226}, {48807, 228}, {48808, 230}};

void BindActionColumnControl(CQVGuiMainInterface* hud, CQVGuiControl& control, const char* format, const char* kind,
                             int index, int add) {
    char tag[32];
    std::snprintf(tag, sizeof(tag), format, kind, index);
    hud->BindControl(control, tag, add, 1);
}

}  // namespace

void CQVGuiMainInterfaceAction::Initialize(CQVGuiMainInterface* hud, int index, int targetColumn) {
    m_bTargetColumn = targetColumn ? 1 : 0;
    if (hud == nullptr)
        return;
    const char* kind = m_bTargetColumn ? "TARGET" : "ACTION";
    const int add = m_bTargetColumn ? 0 : 1;
    BindActionColumnControl(hud, m_cMainButton, "BTN_%s%d", kind, index, add);
    BindActionColumnControl(hud, m_cIcon, "LBL_%s%d", kind, index, add);
    BindActionColumnControl(hud, m_cUpArrow, "BTN_%sUP%d", kind, index, add);
    BindActionColumnControl(hud, m_cDownArrow, "BTN_%sDOWN%d", kind, index, add);
    // Target index 1 becomes column 7, and the HUD's handlers subtract 6 to get it back. The tool
    // tip table has nine rows, so a target index must stay within 0 to 2.
    const int column = m_bTargetColumn ? index + 6 : index;
    CQVGuiButton* const buttons[4] = {&m_cMainButton, &m_cIcon, &m_cUpArrow, &m_cDownArrow};
    if (m_bTargetColumn) {
        for (int i = 1; i < 4; ++i) {
            m_cMainButton.AddChildControl(buttons[i]);
            buttons[i]->m_pParent = &m_cMainButton;
        }
    }
    const CQVGuiEventFn focus = m_bTargetColumn
                                    ? static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnTargetActionFocus)
                                    : static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnDefaultActionFocus);
    const CQVGuiEventFn up = m_bTargetColumn ? static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnTargetUpArrowPressed)
                                             : static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnActionUpArrowPressed);
    const CQVGuiEventFn down = m_bTargetColumn
                                   ? static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnTargetDownArrowPressed)
                                   : static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnActionDownArrowPressed);
    // All four buttons get the same number and step handlers, so events 500 and 501 step the
    // column whichever part of it receives them.
    for (CQVGuiButton* b : buttons) {
        b->SetUserValue(column);
        b->SetFlag(CQVGuiControl::kTakesFocus, 0);
        b->AddEvent(CQVGuiControl::kEventEnter, hud, focus);
        b->AddEvent(500, hud, up);
        b->AddEvent(501, hud, down);
    }
    m_cIcon.AddEvent(CQVGuiControl::kEventAccept, hud,
                     static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnDefaultActionLeft));
    m_cMainButton.AddEvent(CQVGuiControl::kEventLeave, hud,
                           static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnPersonalActionExit));
    m_cUpArrow.AddEvent(CQVGuiControl::kEventAccept, hud, up);
    m_cDownArrow.AddEvent(CQVGuiControl::kEventAccept, hud, down);
    m_cDownArrow.m_cBorder.m_cParams.m_fFillRotation = 180.0f;
    m_cDownArrow.m_cHilight.m_cParams.m_fFillRotation = 180.0f;
    m_cUpArrow.m_nToolTipStrRef = 48784;
    m_cUpArrow.m_nToolTipKeyAction = 248;
    m_cDownArrow.m_nToolTipStrRef = 48802;
    m_cDownArrow.m_nToolTipKeyAction = 249;
    m_cIcon.m_nToolTipStrRef = kColumnIconTips[column].strRef;
    m_cIcon.m_nToolTipKeyAction = kColumnIconTips[column].keyAction;
}

void CQVGuiMainInterfaceAction::DimMainButton() {
    m_cMainButton.m_cBorder.m_cParams.m_vColor = CQVGuiManager::DISABLED_TEXT;
    m_bHighlighted = 0;
}

// HandleInputEvent performs a column only while this mark is set, so the colour and the mark must
// change together.
void CQVGuiMainInterfaceAction::HighlightMainButton() {
    m_cMainButton.m_cBorder.m_cParams.m_vColor = Vector(1.0f, 1.0f, 1.0f);
    m_bHighlighted = 1;
}

void CQVGuiMainInterfaceAction::SetVisible(int visible) {
    for (CQVGuiButton* button : {&m_cMainButton, &m_cIcon, &m_cUpArrow, &m_cDownArrow})
        button->SetVisible(visible);
}

void CQVGuiMainInterfaceAction::Draw(float dt) {
    // The frame comes first so that the arrows and the icon are painted over it.
    for (CQVGuiButton* button : {&m_cMainButton, &m_cUpArrow, &m_cDownArrow, &m_cIcon}) {
        if (button->IsVisible())
            button->Draw(dt);
    }
}

CQVGuiControl* CQVGuiMainInterfaceAction::HitCheckMouse(int x, int y) {
    // The frame is asked last, so where it overlaps the icon or an arrow, that button gets the
    // mouse.
    for (CQVGuiButton* button : {&m_cUpArrow, &m_cDownArrow, &m_cIcon, &m_cMainButton}) {
        if (CQVGuiControl* hit = button->HitCheckMouse(x, y))
            return hit;
    }
    return nullptr;
}

void CQVGuiMainInterfaceAction::Show(int empty, int arrows) {
    if (empty) {
        // The blank image differs from a shown icon, so SetIcon also ends a running flash here.
        // For a filled column the caller sets the icon afterwards, as ShowColumn does.
        SetIcon(CResRef(), 1);
        m_cMainButton.m_cBorder.m_cParams.m_fAlpha = 0.5f;
        m_cMainButton.m_cHilight.m_cParams.m_fAlpha = 0.5f;
    } else {
        m_cMainButton.m_cBorder.m_cParams.m_fAlpha = 1.0f;
        m_cMainButton.m_cHilight.m_cParams.m_fAlpha = 1.0f;
    }
    m_cUpArrow.SetVisible(arrows ? 1 : 0);
    m_cDownArrow.SetVisible(arrows ? 1 : 0);
    m_bEmpty = empty ? 1 : 0;
}

void CQVGuiMainInterfaceAction::SetIconAlpha(float alpha) {
    m_cIcon.m_cBorder.m_cParams.m_fAlpha = alpha;
    m_cIcon.m_cHilight.m_cParams.m_fAlpha = alpha;
}

void CQVGuiMainInterfaceAction::SetIcon(const CResRef& image, int usable) {
    // The HUD fills columns every frame, so the images are set just when they change. Ending the
    // flash keeps the old entry's fade off the new icon.
    if (!(m_cIcon.m_cBorder.m_cParams.m_cFill == image)) {
        m_cIcon.m_cBorder.m_cParams.SetFillImage(image, 1);
        m_cIcon.m_cHilight.m_cParams.SetFillImage(image, 1);
        m_nFlashSteps = 0;
    }
    SetIconAlpha(usable ? 1.0f : 0.25f);
}

void CQVGuiMainInterfaceAction::Flash() {
    m_nFlashSteps = 2;
    m_fFlashTimer = kFlashStepSeconds;
}

// Step 2 fades out and step 1 fades in, 0.1 seconds each. With 0.05 left in step 2 the alpha is
// 0.5; with 0.025 left in step 1 it is 0.75. SetIcon writes the same alpha, so it must run before
// this in a frame for the fade to show.
void CQVGuiMainInterfaceAction::Update(float dt) {
    if (m_nFlashSteps == 0)
        return;
    m_fFlashTimer -= dt;
    // At most one step ends per call and the time left over is dropped, so a long frame cannot
    // skip the fade in. When the count reaches 0 the alpha ends at 1.
    if (m_fFlashTimer <= 0.0f) {
        --m_nFlashSteps;
        m_fFlashTimer = kFlashStepSeconds;
    }
    const float progress = (kFlashStepSeconds - m_fFlashTimer) / kFlashStepSeconds;
    float alpha = 1.0f;
    if (m_nFlashSteps == 2)
        alpha = 1.0f - progress;
    else if (m_nFlashSteps == 1)
        alpha = progress;
    SetIconAlpha(alpha);
}

int CQVGuiMainInterfaceAction::IsMouseOver() const {
    return m_cIcon.IsActive() || m_cUpArrow.IsActive() || m_cDownArrow.IsActive() || m_cMainButton.IsActive();
}

int CQVGuiMainInterfaceAction::Owns(const CQVGuiControl* control) const {
    return control != nullptr && (control == &m_cMainButton || control == &m_cIcon || control == &m_cUpArrow ||
                                  control == &m_cDownArrow)
               ? 1
               : 0;
}
