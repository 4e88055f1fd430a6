#include "CQVGuiButton.h"

#include "CGuiPalette.h"
#include "CQVGuiManager.h"

void CQVGuiButton::Initialize(const CQVGuiExtent& extent, const CQVGuiTextParams& text,
                              const CQVGuiBorderParams& border, const CQVGuiBorderParams& highlight) {
    m_cBorder.m_cParams = border;
    m_cHilight.m_cParams = highlight;
    m_cText.Initialize(extent, text, 1.0f);
    SetExtent(extent);
}

void CQVGuiButton::Initialize(const CQVGuiExtent& extent, CQVGuiButton* model) {
    if (model != nullptr)
        Initialize(extent, model->m_cText.m_cParams, model->m_cBorder.m_cParams, model->m_cHilight.m_cParams);
}

void CQVGuiButton::SetExtent(const CQVGuiExtent& extent) {
    m_cExtent = extent;
    m_cBorder.SetExtent(extent);
    m_cHilight.SetExtent(extent);
    m_cText.SetExtent(CQVGuiExtent::Intersection(m_cBorder.GetInnerExtent(), m_cHilight.GetInnerExtent()));
}

void CQVGuiButton::Draw(float dt) {
    (IsActive() ? m_cHilight : m_cBorder).Draw(dt);
    m_cText.Draw(dt);
}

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
        SetActive(0);
        m_cText.m_cParams.SetColor(CQVGuiManager::DISABLED_TEXT);
    }
}

void CQVGuiButton::Load(CResGFF* gff, CResStruct& s) {
    m_cBorder.Load(gff, s, CQelString("BORDER"));
    m_cHilight.Load(gff, s, CQelString("HILIGHT"));
    m_cText.Load(gff, s, CQelString("TEXT"));
    CQVGuiNavigable::Load(gff, s);
    SetExtent(m_cExtent);
}
