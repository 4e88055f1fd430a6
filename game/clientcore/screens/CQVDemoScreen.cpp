/*
 * Shows the panel against the client's low-resolution timer and ends it through Finish, which
 * HandleInputEvent reaches after one duration and Update after two. SetImage restarts that clock,
 * so the wait counts from the latest image. Elapsed time is an unsigned difference, which stays
 * right when the timer wraps.
 */
#include "CQVDemoScreen.h"

#include "CGuiInGame.h"
#include "CQVGuiManager.h"
#include "CQelBase.h"
#include "CQelTimers.h"
#include "CResRef.h"
#include "QVScreenServices.h"

namespace {

constexpr float kDemoFadeSeconds = 1.0f;

uint32_t DemoScreenNow() {
    return g_pQelBase != nullptr && g_pQelBase->m_pcTimers != nullptr ? g_pQelBase->m_pcTimers->GetLowResolutionTimer()
                                                                      : 0u;
}

}  // namespace

CQVDemoScreen::CQVDemoScreen(CQVGuiManager* manager, uint32_t durationMs, uint32_t stringRef, int textX, int textY)
    : CQVGuiPanel(manager), m_nStartTime(DemoScreenNow()), m_nDuration(durationMs) {
    StartLoadFromLayout(CResRef("demo_p"), 1, 1);
    InitControl(m_cText, CQelString("LBL_DEMOTEXT"), 1, 1);
    StopLoadFromLayout();
    if (manager != nullptr)
        SetExtent(CQVGuiExtent(0, 0, manager->GetWidth(), manager->GetHeight()));
    if (stringRef == 0) {
        m_cText.SetText(CQelString());
        return;
    }
    m_cText.SetText(QVScreenTalkText(stringRef));
    CQVGuiExtent extent = m_cText.GetExtent();
    if (textX != 0)
        extent.m_nLeft = textX;
    if (textY != 0)
        extent.m_nTop = textY;
    m_cText.SetExtent(extent);
    m_cText.SetFlag(CQVGuiControl::kVisible, 1);
}

CQVDemoScreen::~CQVDemoScreen() = default;

void CQVDemoScreen::SetImage(const CResRef& image) {
    m_fAlpha = 1.0f;
    SetBackground(image);
    m_nStartTime = DemoScreenNow();
}

void CQVDemoScreen::Finish() {
    // Cleared before the fade starts, because an active demo screen blocks global fades. It also
    // makes later input and updates return early, so the screen ends once.
    m_bActive = 0;
    CGuiInGame* gui = QVScreenInGameGui();
    if (gui == nullptr)
        return;
    gui->StartGlobalFade(1, 0.0f, kDemoFadeSeconds, CGuiInGame::COLOR_BLACK);
    if (gui->m_pDemoScreen == this)
        gui->HideDemoScreen();
}

int CQVDemoScreen::HandleInputEvent(int, int) {
    if (!m_bActive || DemoScreenNow() - m_nStartTime < m_nDuration)
        return 1;
    Finish();
    return 1;
}

// With a duration of 5000, input is swallowed up to 5000 ms and the screen closes by itself at
// 10000 ms.
void CQVDemoScreen::Update(float) {
    // The base update does not run: the screen has nothing to animate.
    if (!m_bActive || DemoScreenNow() - m_nStartTime < 2u * m_nDuration)
        return;
    MarkForDeletion(0);
    Finish();
}
