#include "CQVGuiActivatedButton.h"

#include <cmath>

#include "CGuiInGame.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"

CQVGuiActivatedButton::CQVGuiActivatedButton() {
    SetFlag(kEnabled, 1);
}

CQVGuiActivatedButton::~CQVGuiActivatedButton() = default;

void CQVGuiActivatedButton::ShowColour(const Vector& colour) {
    m_cText.m_cParams.SetColor(colour);
    m_cBorder.m_cParams.m_vColor = colour;
}

void CQVGuiActivatedButton::Draw(float dt) {
    if (m_fFlashTime >= 0.0f) {
        m_fFlashTime -= dt;
        if (m_fFlashTime < 0.0f) {
            ShowColour(IsEnabled() ? CGuiInGame::COLOR_DORVIN_GOLD : CGuiInGame::DISABLED_TEXT);
        } else {
            constexpr float kTwoPi = 6.283185307f;
            const float h = (std::sin(m_fFlashTime / kFlashSeconds * kTwoPi * 3.0f) + 1.0f) * 0.5f;
            ShowColour((1.0f - h) * CGuiInGame::DISABLED_TEXT + h * m_vFlashColour);
        }
    }
    CQVGuiButton::Draw(dt);
}

void CQVGuiActivatedButton::SetEnabled(int enabled) {
    CQVGuiButton::SetEnabled(enabled);
    if (m_fFlashTime >= 0.0f)
        return;
    // The colour is the text's default too, so that losing the highlight
    // keeps it.
    const Vector& colour = enabled ? CGuiInGame::COLOR_DORVIN_GOLD : CGuiInGame::DISABLED_TEXT;
    m_cText.m_cParams.SetDefaultColor(colour);
    m_cBorder.m_cParams.m_vColor = colour;
    // Lit under the mouse, and while it holds the screen's keyboard focus:
    // a button the arrows or a full deck moved to keeps showing it.
    CQVGuiManager* manager = GetManager();
    const int underMouse = manager != nullptr && manager->GetControlUnderMouse() == this;
    CQVGuiPanel* panel = m_pOwner != nullptr ? m_pOwner->AsQVGuiPanel() : nullptr;
    const int focused = panel != nullptr && panel->GetActiveControl() == this;
    SetActive(enabled && (underMouse || focused) ? 1 : 0);
}
