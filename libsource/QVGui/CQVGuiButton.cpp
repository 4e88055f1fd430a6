/*
 * Implements push buttons, check boxes and selectable rows on top of the navigable control. Each
 * button draws one of its borders, chosen by its active and selected state, and then its text on
 * top. Input passes through the derived handlers first, which play sounds or flip state, and ends
 * in the base handler that runs the registered callback. Border parameters have to be set before
 * the extent, because the text area is computed from the borders' inner areas.
 */
#include "CQVGuiButton.h"

#include "CGuiPalette.h"
#include "CQVGuiManager.h"
#include "CResGFF.h"

void CQVGuiButton::Initialize(const CQVGuiExtent& extent, const CQVGuiTextParams& text,
                              const CQVGuiBorderParams& border, const CQVGuiBorderParams& highlight) {
    m_cBorder.m_cParams = border;
    m_cHilight.m_cParams = highlight;
    m_cText.Initialize(extent, text, 1.0f);
    SetExtent(extent);
}

// Copies the look, not the state or the events. Border assignment makes separate images for this
// button, and a null model leaves it unchanged.
void CQVGuiButton::Initialize(const CQVGuiExtent& extent, CQVGuiButton* model) {
    if (model != nullptr)
        Initialize(extent, model->m_cText.m_cParams, model->m_cBorder.m_cParams, model->m_cHilight.m_cParams);
}

void CQVGuiButton::SetExtent(const CQVGuiExtent& extent) {
    m_cExtent = extent;
    m_cBorder.SetExtent(extent);
    m_cHilight.SetExtent(extent);
    // The text gets the area common to both borders, so it doesn't shift when the highlight
    // switches from one to the other.
    m_cText.SetExtent(CQVGuiExtent::Intersection(m_cBorder.GetInnerExtent(), m_cHilight.GetInnerExtent()));
}

void CQVGuiButton::Draw(float dt) {
    (IsActive() ? m_cHilight : m_cBorder).Draw(dt);
    m_cText.Draw(dt);
}

// The sound comes before the base call, because the callback run there may delete the button. It
// plays even if no callback is registered.
int CQVGuiButton::HandleInputEvent(int event, int value) {
    if (value != 0 && event == kEventAccept && m_pOwner != nullptr) {
        if (CQVGuiManager* manager = GetManager())
            manager->PlayGuiSound(m_nClickSound);
    }
    return CQVGuiNavigable::HandleInputEvent(event, value);
}

void CQVGuiButton::SetActive(int active) {
    CQVGuiNavigable::SetActive(active);
    m_cText.m_cParams.SetPulsing(active);
    if (active)
        m_cText.m_cParams.SetColor(CGuiPalette::COLOR_NEW_HIGHLIGHT);
    else
        m_cText.m_cParams.RestoreDefaultColor();
}

void CQVGuiButton::SetEnabled(int enabled) {
    CQVGuiNavigable::SetEnabled(enabled);
    if (enabled) {
        m_cText.m_cParams.RestoreDefaultColor();
    } else {
        // Deactivating restores the default text colour, so it has to come before the disabled
        // colour is set. Enabling again doesn't bring the active state back.
        SetActive(0);
        m_cText.m_cParams.SetColor(CQVGuiManager::DISABLED_TEXT);
    }
}

// The parts are loaded before the base, whose Load may call SetExtent and so needs the borders'
// settings. The final SetExtent lays the parts out even when the layout holds no extent.
void CQVGuiButton::Load(CResGFF* gff, CResStruct& s) {
    m_cBorder.Load(gff, s, CQelString("BORDER"));
    m_cHilight.Load(gff, s, CQelString("HILIGHT"));
    m_cText.Load(gff, s, CQelString("TEXT"));
    CQVGuiNavigable::Load(gff, s);
    SetExtent(m_cExtent);
}

CQVGuiButtonToggle::CQVGuiButtonToggle() {
    m_nClickSound = 3;
}

void CQVGuiButtonToggle::Initialize(const CQVGuiExtent& extent, const CQVGuiTextParams& text,
                                    const CQVGuiBorderParams& border, const CQVGuiBorderParams& highlight,
                                    const CQVGuiBorderParams& selected, const CQVGuiBorderParams& highlightSelected) {
    // The base Initialize ends in the virtual SetExtent, which here sizes all four borders. Only
    // after that can the text area be narrowed.
    m_cSelected.m_cParams = selected;
    m_cHilightSelected.m_cParams = highlightSelected;
    CQVGuiButton::Initialize(extent, text, border, highlight);
    // Initialize gives the text the overlap of all four inner areas.
    CQVGuiExtent inner = CQVGuiExtent::Intersection(m_cBorder.GetInnerExtent(), m_cHilight.GetInnerExtent());
    inner = CQVGuiExtent::Intersection(inner, m_cSelected.GetInnerExtent());
    m_cText.SetExtent(CQVGuiExtent::Intersection(inner, m_cHilightSelected.GetInnerExtent()));
}

void CQVGuiButtonToggle::Initialize(const CQVGuiExtent& extent, CQVGuiButtonToggle* model) {
    if (model != nullptr)
        Initialize(extent, model->m_cText.m_cParams, model->m_cBorder.m_cParams, model->m_cHilight.m_cParams,
                   model->m_cSelected.m_cParams, model->m_cHilightSelected.m_cParams);
}

// Gives the text the whole extent, unlike the plain button, so a call after Initialize replaces
// the narrowed area.
void CQVGuiButtonToggle::SetExtent(const CQVGuiExtent& extent) {
    m_cExtent = extent;
    m_cBorder.SetExtent(extent);
    m_cHilight.SetExtent(extent);
    m_cSelected.SetExtent(extent);
    m_cHilightSelected.SetExtent(extent);
    m_cText.SetExtent(extent);
}

void CQVGuiButtonToggle::Draw(float dt) {
    if (m_bSelected)
        (IsActive() ? m_cHilightSelected : m_cSelected).Draw(dt);
    else
        (IsActive() ? m_cHilight : m_cBorder).Draw(dt);
    m_cText.Draw(dt);
}

int CQVGuiButtonToggle::HandleInputEvent(int event, int value) {
    // Flipped before the base call, so the callback already sees the new state and the button
    // isn't touched after it.
    if (value != 0 && event == m_nToggleEvent)
        m_bSelected = !m_bSelected;
    return CQVGuiButton::HandleInputEvent(event, value);
}

void CQVGuiButtonToggle::Load(CResGFF* gff, CResStruct& s) {
    m_cSelected.Load(gff, s, CQelString("SELECTED"));
    m_cHilightSelected.Load(gff, s, CQelString("HILIGHTSELECTED"));
    int found = 0;
    // Only the lowest bit counts: a stored 2 reads as not selected.
    m_bSelected = gff->ReadFieldBYTE(&s, "ISSELECTED", found, 0) & 1;
    CQVGuiButton::Load(gff, s);
}

void CQVGuiRadioButton::HandleLMouseDown() {
    if (!IsEnabled())
        return;
    // Entering first makes the row active, so HandleFocusChange finds it active and plays no focus
    // sound.
    HandleInputEvent(kEventEnter, 1);
    HandleFocusChange(1);
    if (CQVGuiManager* manager = GetManager())
        manager->CaptureMouse(this, 1);
}

void CQVGuiRadioButton::HandleLMouseUp() {
    CQVGuiManager* manager = GetManager();
    CQVGuiControl* under = manager != nullptr ? manager->GetControlUnderMouse() : nullptr;
    // A control under the mouse implies a manager, so the last test needs no null check. A single
    // click falls through and only releases the mouse.
    if (under != nullptr && (under == this || under->GetSelectableParent() == this) && manager->GetDoubleClick()) {
        HandleInputEvent(kEventAccept, 1);
        HandleInputEvent(kEventDoubleClick, 1);
    }
    if (manager != nullptr)
        manager->ReleaseMouse(this);
    HandleLoseMouseFocus();
}
