/*
 * Moves and fades the conversation bars from inside Draw. SetTop, SetBottom or SetMiddle must come
 * first: they choose the kind that the other methods branch on and restart its state. A bar then
 * slides a step per drawn frame from m_cStart to m_cTarget until m_bInPlace is set, and a middle
 * panel changes its alpha once SetFade has started the timer. SetExtentSpecial may be called
 * during a slide or after it and acts differently in the two cases.
 */
#include "CQVGuiDialogLetterbox.h"

#include <algorithm>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "COzmGUIDraw.h"
#include "CQVGuiManager.h"
#include "OzmGlobals.h"
#include "QVScreenServices.h"

CQVGuiDialogLetterbox::CQVGuiDialogLetterbox(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    m_vColor = CGuiInGame::COLOR_BLACK;
    m_fAlpha = 1.0f;
}

CQVGuiDialogLetterbox::~CQVGuiDialogLetterbox() = default;

// At 1024 x 768 the picture is 438 high, and half of the remaining 330 gives bars of 165.
int CQVGuiDialogLetterbox::BarHeight(int width, int height) {
    return static_cast<int>((height - static_cast<int>(width / 2.333333)) * 0.5);
}

int CQVGuiDialogLetterbox::ScreenWidth() const {
    return m_pManager != nullptr ? m_pManager->GetWidth() : 0;
}

int CQVGuiDialogLetterbox::ScreenHeight() const {
    return m_pManager != nullptr ? m_pManager->GetHeight() : 0;
}

namespace {

// The manager comes from the client when the panel was made without one.
CQVGuiManager* LetterboxClientManager() {
    CClientQelAppInternal* client = QVScreenClient();
    return client != nullptr ? client->m_pGuiManager : nullptr;
}

}  // namespace

// Starts the slide over: the bar has no height, and Draw lets it grow to the target. Calling it
// again in mid-slide drops the distance already covered.
void CQVGuiDialogLetterbox::SetTop() {
    if (m_pManager == nullptr)
        m_pManager = LetterboxClientManager();
    const int w = ScreenWidth();
    m_nKind = kTop;
    m_bInPlace = 0;
    m_fSlid = 0.0f;
    m_cTarget = CQVGuiExtent(0, 0, w, BarHeight(w, ScreenHeight()));
    m_cStart.m_nHeight = 0;
    CQVGuiPanel::SetExtent(CQVGuiExtent(0, 0, w, 0));
    g_Letterbox_top = 0;
}

void CQVGuiDialogLetterbox::SetBottom() {
    if (m_pManager == nullptr)
        m_pManager = LetterboxClientManager();
    const int w = ScreenWidth();
    const int h = ScreenHeight();
    const int b = BarHeight(w, h);
    m_nKind = kBottom;
    m_bInPlace = 0;
    m_fSlid = 0.0f;
    m_cStart.m_nTop = h;
    const int top =
        static_cast<int>(std::min(static_cast<float>(h - b), h - 100.0f * GetResolutionTextScalar()));
    // The target's top is what counts, since SetExtent works out a bottom bar's height from it. At
    // 1280 x 720 and scalar 1, b is 86 and the top is the smaller of 634 and 620, so the bar ends
    // up 100 high.
    m_cTarget = CQVGuiExtent(0, top, w, b);
    // The base version is called because this class's SetExtent would make the height 0 for a bar
    // that starts at the screen's lower edge.
    CQVGuiPanel::SetExtent(CQVGuiExtent(0, h, w, b));
    g_Letterbox_bottom = h;
}

void CQVGuiDialogLetterbox::SetMiddle() {
    if (m_pManager == nullptr)
        m_pManager = LetterboxClientManager();
    m_nKind = kMiddle;
    m_fAlpha = 0.0f;
    m_fFadeDelay = 0.0f;
    m_fFadeLength = 0.0f;
    m_fFadeTimer = 0.0f;
    m_nFadeDirection = 0;
    CQVGuiPanel::SetExtent(CQVGuiExtent(0, 0, ScreenWidth(), ScreenHeight()));
}

void CQVGuiDialogLetterbox::SetFade(int direction, float delay, float length, const Vector& colour) {
    m_vColor = colour;
    m_fAlpha = direction != 0 ? 1.0f : 0.0f;
    m_fFadeDelay = delay;
    m_fFadeLength = length;
    m_nFadeDirection = direction;
    // A timer of 0 means that no fade is set, both to Draw and to IsFadeDone, so a new fade has to
    // start above it.
    m_fFadeTimer = 0.1f;
}

// Also 1 when no fade was set. With a delay of 1 and a length of 2 it turns 1 once the timer has
// passed 3.
int CQVGuiDialogLetterbox::IsFadeDone() const {
    return m_fFadeTimer == 0.0f || m_fFadeTimer > m_fFadeDelay + m_fFadeLength ? 1 : 0;
}

// A middle panel goes back to fully transparent, a bar to fully opaque.
void CQVGuiDialogLetterbox::ResetFade() {
    m_fAlpha = m_nKind == kMiddle ? 0.0f : 1.0f;
    m_fFadeDelay = 0.0f;
    m_fFadeLength = 0.0f;
    m_fFadeTimer = 0.0f;
    m_nFadeDirection = 0;
}

void CQVGuiDialogLetterbox::SetExtent(const CQVGuiExtent& extent) {
    CQVGuiExtent e = extent;
    if (m_nKind == kBottom)
        e.m_nHeight = ScreenHeight() - e.m_nTop;
    else if (m_nKind == kTop)
        e.m_nTop = 0;
    CQVGuiPanel::SetExtent(e);
}

void CQVGuiDialogLetterbox::SetExtentSpecial(CQVGuiExtent extent) {
    if (m_nKind == kBottom) {
        g_Letterbox_bottom = extent.m_nTop;
        extent.m_nHeight = ScreenHeight() - extent.m_nTop;
    } else if (m_nKind == kTop) {
        g_Letterbox_top = extent.m_nHeight;
        extent.m_nTop = 0;
    }
    // A bar in place takes the new extent at once, larger or smaller, and the target follows it.
    if (m_bInPlace) {
        m_cTarget = extent;
        CQVGuiPanel::SetExtent(extent);
        return;
    }
    // During the slide the target can only grow; a smaller request leaves it alone. A bottom
    // target at 620 asked for 590 moves up by 30, and the slide goes on from where it is, because
    // m_fSlid holds pixels already covered.
    if (m_nKind == kBottom && extent.m_nTop < m_cTarget.m_nTop) {
        m_cTarget.m_nHeight += m_cTarget.m_nTop - extent.m_nTop;
        m_cTarget.m_nTop = extent.m_nTop;
    } else if (m_nKind == kTop && extent.m_nHeight > m_cTarget.m_nHeight) {
        m_cTarget.m_nHeight = extent.m_nHeight;
    }
}

void CQVGuiDialogLetterbox::SlideBottom(float step) {
    CQVGuiExtent e = m_cExtent;
    if (e.m_nTop > m_cTarget.m_nTop) {
        // The distance is covered in kSlideSeconds; the fraction moved is
        // kept in float, since a whole-pixel step would be 0 at high frame
        // rates and the bar would never arrive.
        m_fSlid += (m_cStart.m_nTop - m_cTarget.m_nTop) * (step / kSlideSeconds);
        const int top = m_cStart.m_nTop - static_cast<int>(m_fSlid);
        e.m_nTop = std::max(top, m_cTarget.m_nTop);
        e.m_nLeft = m_cTarget.m_nLeft;
        e.m_nWidth = m_cTarget.m_nWidth;
    }
    if (e.m_nTop <= m_cTarget.m_nTop) {
        // The flag, extent and edge are settled before the GUI is told, so a SetExtentSpecial
        // called from there takes effect at once. The flag also ends the sliding in Draw, so the
        // GUI is told once per slide.
        m_bInPlace = 1;
        e = m_cTarget;
        SetExtent(e);
        g_Letterbox_bottom = m_cExtent.m_nTop;
        CGuiInGame* gui = m_pGui != nullptr ? m_pGui : QVScreenInGameGui();
        if (gui != nullptr)
            gui->DialogGuiDoneScroll();
        return;
    }
    SetExtent(e);
    g_Letterbox_bottom = m_cExtent.m_nTop;
}

// Mirrors SlideBottom with the height in place of the top edge, but tells nobody on arrival;
// CQVGuiDialogTop::SetReply reads m_bInPlace instead. From 0 to 100 pixels, a step of 0.002 s adds
// 0.4, which shows once the sum reaches a whole pixel.
void CQVGuiDialogLetterbox::SlideTop(float step) {
    CQVGuiExtent e = m_cExtent;
    if (e.m_nHeight < m_cTarget.m_nHeight) {
        m_fSlid += (m_cTarget.m_nHeight - m_cStart.m_nHeight) * (step / kSlideSeconds);
        const int height = m_cStart.m_nHeight + static_cast<int>(m_fSlid);
        e = CQVGuiExtent(m_cTarget.m_nLeft, m_cTarget.m_nTop, m_cTarget.m_nWidth,
                         std::min(height, m_cTarget.m_nHeight));
    }
    if (e.m_nHeight >= m_cTarget.m_nHeight) {
        m_bInPlace = 1;
        e = m_cTarget;
    }
    SetExtent(e);
    g_Letterbox_top = m_cExtent.m_nHeight;
}

void CQVGuiDialogLetterbox::Draw(float dt) {
    if (m_nKind == kMiddle && m_fFadeTimer > 0.0f) {
        if (dt < kLongFrame)
            m_fFadeTimer += dt;
        if (m_fFadeTimer > m_fFadeDelay) {
            // A fade of no length is over as soon as its delay has passed.
            const float t = m_fFadeLength > 0.0f ? (m_fFadeTimer - m_fFadeDelay) / m_fFadeLength : 1.0f;
            // With a delay of 1, a length of 2 and the timer at 2.5, t is 0.75: alpha is 0.75 for
            // direction 0 and 0.25 otherwise. The timer runs on past the end, so the clamp holds
            // the final value.
            const float alpha = m_nFadeDirection != 0 ? 1.0f - t : t;
            m_fAlpha = std::clamp(alpha, 0.0f, 1.0f);
        }
    }
    // A slow frame counts as 0.5 s at most, so one step never covers more than the whole distance.
    const float step = std::min(dt, kSlideSeconds);
    const int sliding = !m_bInPlace && (m_nKind == kTop || m_nKind == kBottom);
    if (sliding) {
        if (m_nKind == kBottom)
            SlideBottom(step);
        else
            SlideTop(step);
    }
    CQVGuiPanel::Draw(sliding ? step : dt);
}
