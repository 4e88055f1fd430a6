/*
 * Runs one timed HUD notice: Initialize binds its label and leaves it hidden, Flash shows it and
 * restarts the timer, and Update counts down and hides it again. Update does nothing while the
 * notice is hidden, so a countdown starts with Flash. Flash only flags the sound as due; Update
 * plays it.
 */
#include "CQVGuiMainInterfaceStatus.h"

#include "CQVGuiMainInterface.h"

const char* CQVGuiMainInterfaceStatus::TagOf(int type) {
    static const char* const kTags[kTypes] = {"LBL_JOURNAL",   "LBL_CASH",      "LBL_PLOTXP", "LBL_STEALTHXP",
                                              "LBL_DARKSHIFT", "LBL_LIGHTSHIFT", "",          "LBL_ITEMRCVD",
                                              "LBL_ITEMLOST",  "",              "",           "",
                                              ""};
    return type >= 0 && type < kTypes ? kTags[type] : "";
}

void CQVGuiMainInterfaceStatus::Initialize(CQVGuiMainInterface* hud, int type) {
    m_nType = static_cast<uint8_t>(type);
    m_pHud = hud;
    if (hud != nullptr && type != 6)
        hud->BindControl(*this, TagOf(type), 1, 1);
    if (type != 6 && TagOf(type)[0] != '\0')
        m_cBorder.m_cParams.SetPulsingAlpha(1, 1, 1);
    SetVisible(0);
}

void CQVGuiMainInterfaceStatus::Flash() {
    SetVisible(1);
    m_fTimer = kShowSeconds;
    m_nStatusFlags |= kSoundPending;
}

void CQVGuiMainInterfaceStatus::Update(float dt) {
    if (!IsVisible())
        return;
    // A zero-length frame leaves the sound pending; type 0 drops the flag without a sound.
    if ((m_nStatusFlags & kSoundPending) != 0 && dt > 0.0f) {
        if (m_nType != 0 && m_pHud != nullptr)
            m_pHud->PlayStatusSound();
        m_nStatusFlags &= static_cast<uint8_t>(~kSoundPending);
    }
    m_fTimer -= dt;
    if (m_fTimer <= 0.0f)
        SetVisible(0);
}
