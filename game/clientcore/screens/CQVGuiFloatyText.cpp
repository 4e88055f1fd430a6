/*
 * Places a label above an object and then moves it by the change in the object's projected point
 * rather than to an absolute position, so that a shift applied to the label from elsewhere
 * survives. CreateEntry sets the starting place and point, and Update then ages, moves and fades
 * the text until the HUD removes it.
 */
#include "CQVGuiFloatyText.h"

#include "CQVGuiMainInterface.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVGuiManager.h"

CQVGuiMainInterface* CQVGuiFloatyText::m_pMainInterface = nullptr;

namespace {

// The object's model point in GUI pixels.
void FloatyScreenPoint(const CQVGuiHudAnchor& anchor, int16_t* x, int16_t* y) {
    // Anchor coordinates are fractions of the screen, so 0.5 becomes pixel 400 at the fallback
    // width of 800.
    const CQVGuiManager* man = g_pGuiMan;
    const float w = man != nullptr ? man->GetWidth() : 800.0f;
    const float h = man != nullptr ? man->GetHeight() : 600.0f;
    // The stored point is 16-bit: a point far off screen is held at its
    // edge.
    auto clamp16 = [](float v) {
        const int i = HudFloatToInt(v);
        return static_cast<int16_t>(i < INT16_MIN ? INT16_MIN : i > INT16_MAX ? INT16_MAX : i);
    };
    *x = clamp16(anchor.m_fScreenX * w);
    *y = clamp16(anchor.m_fScreenY * h);
}

}  // namespace

void CQVGuiFloatyText::CreateEntry(uint64_t object, const CQelString& text, const Vector& colour, float seconds) {
    m_fRemaining = seconds;
    m_fDuration = seconds;
    m_nLines = 1;
    m_oidObject = object;
    CQVGuiTextParams params(text, CResRef("fnt_d16x16"), colour, 18, 1.0f);
    CQVGuiBorderParams border;
    CQVGuiLabel::Initialize(CQVGuiExtent(), params, border, 1.0f);
    SetFlag(kNoHitTest, 1);
    CQVGuiHudAnchor anchor;
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    // With no anchor the label gets an empty extent, but its timer is already set and Update still
    // ends it.
    if (s.GetAnchor == nullptr || !s.GetAnchor(object, &anchor)) {
        SetExtent(CQVGuiExtent());
        return;
    }
    const int fontHeight = m_cText.GetFontHeight();
    // Half of kWidth is 100, which centres the label on the reticle point. With the reticle at
    // (400, 300) and a font height of 16, left is 300 and top is 300 - 32 - 16 = 252.
    SetExtent(CQVGuiExtent(HudFloatToInt(anchor.m_fReticleX - 100.0f),
                           HudFloatToInt(anchor.m_fReticleY - 32.0f - static_cast<float>(fontHeight)), kWidth,
                           fontHeight));
    if (anchor.m_bHasModel)
        FloatyScreenPoint(anchor, &m_nLastScreenX, &m_nLastScreenY);
}

void CQVGuiFloatyText::Update(float dt) {
    m_fRemaining -= dt;
    if (m_fRemaining <= 0.0f) {
        if (m_pMainInterface != nullptr)
            m_pMainInterface->RemoveFloatyText(this);
        return;
    }
    CQVGuiHudAnchor anchor;
    const CQVGuiMainInterfaceServices& s = g_cQVGuiMainInterfaceServices;
    if (s.GetAnchor != nullptr && s.GetAnchor(m_oidObject, &anchor) && anchor.m_bHasModel) {
        if (anchor.m_bInFront) {
            int16_t x = 0, y = 0;
            FloatyScreenPoint(anchor, &x, &y);
            CQVGuiExtent e = GetExtent();
            // Adds only the movement since the last stored point: left 300 with x going from 400
            // to 410 gives 310. The sum is done in 64 bits so it cannot overflow before it is
            // clamped.
            e.m_nLeft = HudClampInt(int64_t{e.m_nLeft} + x - m_nLastScreenX);
            e.m_nTop = HudClampInt(int64_t{e.m_nTop} + y - m_nLastScreenY);
            m_nLastScreenX = x;
            m_nLastScreenY = y;
            SetExtent(e);
            SetVisible(1);
        } else {
            // The last point is not updated while hidden, so the first update back in front
            // applies the whole movement at once.
            SetVisible(0);
        }
    }
    // Fades evenly over the life: 1.5 of 2 seconds left gives 0.75.
    m_cText.m_cParams.m_fAlpha = m_fDuration > 0.0f ? m_fRemaining / m_fDuration : 0.0f;
}
