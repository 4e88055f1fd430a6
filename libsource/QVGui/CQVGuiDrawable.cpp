/*
 * Runs the one pulse that all drawables share: UpdatePulsing moves its timer and alpha, and
 * TextPulsingAlpha narrows that alpha for text.
 */
#include "CQVGuiDrawable.h"

float CQVGuiDrawable::m_fAlphaPulseTimer = CQVGuiDrawable::kPulsePeriod;
bool CQVGuiDrawable::m_bAlphaPulsingUp = false;
float CQVGuiDrawable::m_fPulsingAlpha = 1.0f;
const Vector CQVGuiDrawable::NO_COLOURING(-1.0f, -1.0f, -1.0f);

void CQVGuiDrawable::UpdatePulsing(float dt) {
    m_fAlphaPulseTimer -= dt;
    if (m_fAlphaPulseTimer <= 0.0f) {
        m_bAlphaPulsingUp = !m_bAlphaPulsingUp;
        m_fAlphaPulseTimer = kPulsePeriod;
    }
    const float start = m_bAlphaPulsingUp ? 0.4f : 1.0f;
    const float target = m_bAlphaPulsingUp ? 1.0f : 0.4f;
    // Going down with 0.25 s left: 1.0 + 0.5 / 0.75 * (0.4 - 1.0) = 0.6.
    m_fPulsingAlpha = start + (kPulsePeriod - m_fAlphaPulseTimer) / kPulsePeriod * (target - start);
}

float CQVGuiDrawable::TextPulsingAlpha() {
    // A shared alpha of 0.7 gives a swing of 0.5 and a text alpha of 0.925.
    const float swing = (m_fPulsingAlpha - 0.4f) / 0.6f;
    const float clamped = swing < 0.0f ? 0.0f : swing > 1.0f ? 1.0f : swing;
    return kTextPulseFloor + clamped * (1.0f - kTextPulseFloor);
}
