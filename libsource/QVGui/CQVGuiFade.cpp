/*
 * Draws a full-screen colour fade with an optional message. SetFade starts the clock, and each
 * Draw adds the real time since the last one, waits out the delay and then moves the alpha;
 * IsFadeDone reads the same clock. An elapsed time of exactly 0 means that no fade is running, the
 * state ResetFade restores. Time comes from the host's clock, not from the dt passed to Draw.
 */
#include "CQVGuiFade.h"

#include <algorithm>

#include "CQVGuiHostCalls.h"
#include "CQVGuiLayer.h"
#include "CQVGuiManager.h"
#include "CTlkTable.h"

extern CQVGuiManager* g_pGuiMan;

CQVGuiFade::CQVGuiFade(CQVGuiManager* manager) : CQVGuiPanel(manager != nullptr ? manager : g_pGuiMan) {
    StartLoadFromLayout(CResRef("fade_p"), 1, 1);
    InitControl(m_cMessage, CQelString("LBL_MSG"), 1, 1);
    StopLoadFromLayout();
    const int w = m_pManager != nullptr ? m_pManager->GetWidth() : 0;
    const int h = m_pManager != nullptr ? m_pManager->GetHeight() : 0;
    SetExtent(CQVGuiExtent(0, 0, w, h));
    ResetFade();
}

CQVGuiFade::~CQVGuiFade() = default;

uint32_t CQVGuiFade::NowMs() {
    const CQVGuiHostCalls& host = g_cQVGuiHostCalls;
    // The cut to 32 bits wraps after about 49.7 days; Draw's unsigned subtraction still gives the
    // right difference across the wrap.
    return host.GetPauseTimeUs != nullptr ? static_cast<uint32_t>(host.GetPauseTimeUs() / 1000) : 0;
}

void CQVGuiFade::ResetFade() {
    m_vColor = Vector(0.0f, 0.0f, 0.0f);
    m_fAlpha = 0.0f;
    m_cMessage.SetText(CQelString(""));
    m_fDelay = 0.0f;
    m_fDuration = 0.0f;
    m_fElapsed = 0.0f;
    m_nDirection = 0;
    m_nLastTime = NowMs();
}

void CQVGuiFade::SetFade(int direction, float delay, float duration, const Vector& colour) {
    m_vColor = colour;
    if (m_pManager != nullptr) {
        m_cExtent.m_nWidth = m_pManager->GetWidth();
        m_cExtent.m_nHeight = m_pManager->GetHeight();
        m_cBorder.SetExtent(CQVGuiExtent(0, 0, m_cExtent.m_nWidth, m_cExtent.m_nHeight));
    }
    // Direction 0 goes from clear to full colour, any other from full colour to clear; this start
    // value holds until the delay has passed.
    m_fAlpha = direction != 0 ? 1.0f : 0.0f;
    m_fDelay = delay;
    m_fDuration = duration;
    m_nDirection = direction;
    // Must not be 0, or Draw would never advance the fade and IsFadeDone would report it done at
    // once.
    m_fElapsed = 0.1f;
    m_nLastTime = NowMs();
}

void CQVGuiFade::SetMsg(uint32_t strRef) {
    CQelString text;
    if (strRef != 0) {
        text = GuiTalkText(strRef);
        if (g_pTlkTable != nullptr)
            g_pTlkTable->ParseStr(text);
    }
    m_cMessage.SetText(text);
}

int CQVGuiFade::IsFadeDone() const {
    return m_fElapsed == 0.0f || m_fElapsed > m_fDelay + m_fDuration ? 1 : 0;
}

void CQVGuiFade::Draw(float dt) {
    const uint32_t now = NowMs();
    const float frame = static_cast<float>(now - m_nLastTime) / 1000.0f;
    // Stored before the early return below, so time spent under the override is not added in one
    // jump afterwards.
    m_nLastTime = now;
    const CQVGuiHostCalls& host = g_cQVGuiHostCalls;
    if (host.IsFadeOverrideVisible != nullptr && host.IsFadeOverrideVisible())
        return;
    if (m_fElapsed > 0.0f) {
        // A longer gap is dropped whole, not shortened, so a stall does not make the fade skip
        // ahead.
        if (frame < kMaxFrameGap)
            m_fElapsed += frame;
        if (m_fElapsed > m_fDelay) {
            // A fade without duration (or a negative one) is at its end as
            // soon as the delay has passed.
            const float f = m_fDuration > 0.0f ? (m_fElapsed - m_fDelay) / m_fDuration : 1.0f;
            // With delay 0.5 and duration 2, an elapsed time of 1.0 gives f = 0.25: alpha 0.25 for
            // direction 0, else 0.75.
            m_fAlpha = std::clamp(m_nDirection == 0 ? f : 1.0f - f, 0.0f, 1.0f);
        }
    }
    // A clear fade's full-screen fill is not drawn; its message still is.
    if (m_fAlpha <= 0.0f) {
        DrawMessageOnly(dt);
        return;
    }
    CQVGuiPanel::Draw(dt);
}

void CQVGuiFade::DrawMessageOnly(float dt) {
    const char* text = m_cMessage.GetText().CStr();
    if (text == nullptr || text[0] == '\0' || !GetFlag(kDrawn) || !m_cMessage.IsVisible())
        return;
    CQVGuiExtent at;
    GetExtentAccountingForPanelOffset(&at);
    // The panel's own Draw is skipped on this path, so the message needs a layer and viewport
    // opened here. The viewport is closed only if it was set up, the layer in either case.
    g_cQVGuiLayer.StartLayer();
    if (g_cQVGuiLayer.SetupViewport(at.m_nLeft, at.m_nTop, at.m_nWidth, at.m_nHeight, Vector(-1.0f, -1.0f, -1.0f),
                                    false, 1.0f)) {
        m_cMessage.Draw(dt);
        g_cQVGuiLayer.CloseViewport();
    }
    g_cQVGuiLayer.StopLayer();
}

CQVGuiControl* CQVGuiFade::HitCheckMouse(int x, int y) {
    // A clear fade lets the mouse through to what lies behind it, even while its message shows.
    return m_fAlpha > 0.001f ? CQVGuiPanel::HitCheckMouse(x, y) : nullptr;
}
