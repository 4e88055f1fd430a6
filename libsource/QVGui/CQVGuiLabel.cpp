/*
 * Draws a text inside a border, and in the highlight variant swaps one border for another while
 * the label is active. An extent goes to the border first, and the text gets what the border
 * leaves inside, so border parameters must be set before the extent.
 */
#include "CQVGuiLabel.h"

#include "CGuiPalette.h"
#include "CQVGuiManager.h"

CQVGuiLabel::CQVGuiLabel() {
    SetFlag(kTakesFocus, 0);
}

void CQVGuiLabel::Initialize(const CQVGuiExtent& extent, const CQVGuiTextParams& text,
                             const CQVGuiBorderParams& border, float alpha) {
    m_cBorder.m_cParams = border;
    // The text gets the whole extent for now; SetExtent below narrows it to the inside of the
    // border.
    m_cText.Initialize(extent, text, alpha);
    SetExtent(extent);
}

void CQVGuiLabel::Initialize(const CQVGuiExtent& extent, CQVGuiLabel* model, float alpha) {
    if (model != nullptr)
        Initialize(extent, model->m_cText.m_cParams, model->m_cBorder.m_cParams, alpha);
}

void CQVGuiLabel::SetExtent(const CQVGuiExtent& extent) {
    m_cExtent = extent;
    m_cBorder.SetExtent(extent);
    m_cText.SetExtent(m_cBorder.GetInnerExtent());
}

void CQVGuiLabel::Draw(float dt) {
    m_cBorder.Draw(dt);
    m_cText.Draw(dt);
}

void CQVGuiLabel::SetEnabled(int enabled) {
    CQVGuiControl::SetEnabled(enabled);
    if (enabled)
        m_cText.m_cParams.RestoreDefaultColor();
    else
        m_cText.m_cParams.SetColor(CQVGuiManager::DISABLED_TEXT);
}

void CQVGuiLabel::Load(CResGFF* gff, CResStruct& s) {
    m_cText.Load(gff, s, CQelString("TEXT"));
    m_cBorder.Load(gff, s, CQelString("BORDER"));
    CQVGuiControl::Load(gff, s);
    // Lays out again now that the border is loaded, so the text fits its inner extent.
    SetExtent(m_cExtent);
}

void CQVGuiLabelHilight::Initialize(const CQVGuiExtent& extent, const CQVGuiTextParams& text,
                                    const CQVGuiBorderParams& border, const CQVGuiBorderParams& highlight) {
    // Set first, because the base Initialize ends in the virtual SetExtent, which here reads the
    // inner extents of both borders.
    m_cHilight.m_cParams = highlight;
    CQVGuiLabel::Initialize(extent, text, border, 1.0f);
}

void CQVGuiLabelHilight::Initialize(const CQVGuiExtent& extent, CQVGuiLabelHilight* model) {
    if (model != nullptr)
        Initialize(extent, model->m_cText.m_cParams, model->m_cBorder.m_cParams, model->m_cHilight.m_cParams);
}

void CQVGuiLabelHilight::SetExtent(const CQVGuiExtent& extent) {
    m_cExtent = extent;
    m_cBorder.SetExtent(extent);
    m_cHilight.SetExtent(extent);
    // The text gets the area that both borders leave free, so it does not shift when the label
    // turns active and the other border is drawn.
    m_cText.SetExtent(CQVGuiExtent::Intersection(m_cBorder.GetInnerExtent(), m_cHilight.GetInnerExtent()));
}

void CQVGuiLabelHilight::Draw(float dt) {
    (IsActive() ? m_cHilight : m_cBorder).Draw(dt);
    m_cText.Draw(dt);
}

void CQVGuiLabelHilight::SetActive(int active) {
    CQVGuiLabel::SetActive(active);
    m_cText.m_cParams.SetPulsing(active);
    if (active)
        m_cText.m_cParams.SetColor(CGuiPalette::COLOR_NEW_HIGHLIGHT);
    else
        m_cText.m_cParams.RestoreDefaultColor();
}

void CQVGuiLabelHilight::Load(CResGFF* gff, CResStruct& s) {
    // Loaded before the base, whose Load ends in the virtual SetExtent and needs this border too.
    m_cHilight.Load(gff, s, CQelString("HILIGHT"));
    CQVGuiLabel::Load(gff, s);
}
