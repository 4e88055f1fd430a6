#include "CQVGuiLegalScreen.h"

#include "CClientShellServices.h"
#include "CQVGuiManager.h"
#include "CQelBase.h"
#include "CQelTimers.h"
#include "CResRef.h"
#include "PVXThreadAPI.h"
#include "QelNames.h"

namespace {

constexpr float kLegalFrame = 1.0f / 30.0f;
// A fade is over at these alphas.
constexpr float kLegalFadedOut = 0.01f;
constexpr float kLegalFadedIn = 0.99f;
// A clock that stops cannot hold the fade for longer than this many steps.
constexpr int kLegalMaxFadeSteps = 1000;

uint32_t LegalNowMs() {
    return g_pQelBase != nullptr && g_pQelBase->m_pcTimers != nullptr
               ? g_pQelBase->m_pcTimers->GetLowResolutionTimer()
               : 0;
}

}  // namespace

CQVGuiLegalScreen::CQVGuiLegalScreen(CQVGuiManager* manager, uint32_t displayMs)
    : CQVGuiPanel(manager), m_nDisplayMs(displayMs) {
    const int width = manager != nullptr ? manager->GetWidth() : 0;
    const int height = manager != nullptr ? manager->GetHeight() : 0;
    SetExtent(CQVGuiExtent(0, 0, width, height));
    m_cBorder.SetExtent(CQVGuiExtent(0, 0, width, height));
    SetFlag(kPositioned, 1);
    m_fAlpha = 0.0f;
}

void CQVGuiLegalScreen::Fade(float target) {
    const bool in = target > 0.5f;
    uint32_t last = LegalNowMs();
    for (int step = 0;
         step < kLegalMaxFadeSteps && (in ? m_fAlpha < kLegalFadedIn : m_fAlpha > kLegalFadedOut); ++step) {
        const uint32_t now = LegalNowMs();
        // Unsigned: the millisecond timer may wrap between two steps.
        const float change =
            static_cast<float>(static_cast<uint32_t>(now - last)) / static_cast<float>(kFadeMs);
        last = now;
        const float alpha = in ? m_fAlpha + change : m_fAlpha - change;
        m_fAlpha = alpha < 0.0f ? 0.0f : alpha > 1.0f ? 1.0f : alpha;
        if (g_cClientShellServices.UpdateScreen != nullptr)
            g_cClientShellServices.UpdateScreen(kLegalFrame);
        Sleep(kFadeSleepMs);
    }
}

void CQVGuiLegalScreen::SetImage(const CQelString& name) {
    if (m_bShown) {
        // Elapsed time is compared, so a wrap of the timer does not stall.
        // The picture stands still meanwhile: the renderer warms up first.
        while (static_cast<uint32_t>(LegalNowMs() - m_nShownMs) < m_nDisplayMs) {
            if (g_cClientShellServices.WarmUpRenderer == nullptr || g_cClientShellServices.WarmUpRenderer() == 0)
                Sleep(kWaitSleepMs);
        }
        Fade(0.0f);
    }
    m_fAlpha = 0.0f;
    m_sImage = name;
    SetBackground(CResRef(name.CStr()));
    m_cBorder.m_cParams.SetFillStyle(CQVGuiBorderParams::kFillStretch);
    if (name.CStr()[0] != '\0' && QelIsResourceName(name)) {
        ++s_nImagesShown;
        if (g_cClientShellServices.UpdateScreen != nullptr)
            g_cClientShellServices.UpdateScreen(kLegalFrame);
        Fade(1.0f);
    }
    m_nShownMs = LegalNowMs();
    m_bShown = 1;
}
