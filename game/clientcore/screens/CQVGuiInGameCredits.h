#pragma once
// The end credits ("credits_p"): the talk-table texts of the "credits"
// table's rows fade in and out one after another (1 s in, 2 s held, 1 s
// out, 1 s blank), then the last row's text scrolls up the screen over the
// music; when it has scrolled off and the music has stopped the panel
// deletes itself. A click anywhere, accept or cancel closes it at once.
// Nothing moves while the server is paused at the combat level. The panel
// tells its owner when it goes. Game thread only.
#include <cstdint>

#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"
#include "Vector.h"

class CQelStreamingSoundSource;

class CQVGuiInGameCredits : public CQVGuiPanel {
public:
    typedef void (*ClosedCallback)(void* owner);

    static constexpr int kMaxRows = 255;
    // Seconds of a text's fade in, fade in plus hold, fade out plus blank.
    static constexpr float kFadeSeconds = 1.0f;
    static constexpr float kShownSeconds = 3.0f;
    static constexpr float kGoneSeconds = 2.0f;

    CQVGuiInGameCredits(CQVGuiManager* manager, const CQelString& musicName, ClosedCallback closed = nullptr,
                        void* owner = nullptr);
    ~CQVGuiInGameCredits() override;

    void Draw(float dt) override;
    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;

    void UpdateFading(float dt);
    void UpdateScrolling(float dt);
    // The last text has scrolled past (or has nothing to scroll).
    int ScrolledToEnd();
    void SetNextText();
    void SetText(uint32_t stringRef, int last);
    // The background colour (the panel's fill colour).
    void SetColour(const Vector& colour) { m_vColor = colour; }
    const Vector& GetColour() const { return m_vColor; }
    const CQelString& GetMusicName() const { return m_sMusicName; }
    // The click catcher's handler.
    static void OnClick(void* target, CQVGuiControl* control);

    CQVGuiListBox m_cCredits;
    CQVGuiLabel m_cText;
    CQVGuiLabel m_cClickCatcher;
    CQelString m_sMusicName;
    CQelStreamingSoundSource* m_pMusic = nullptr;
    uint32_t* m_pNames = nullptr;
    uint8_t m_nNameCount = 0;
    uint8_t m_nNextIndex = 0;
    float m_fScrollTimer = 0.0f;
    float m_fFadeTimer = 0.0f;
    int32_t m_nSavedInputClass = 2;
    int32_t m_bFadingMode = 1;
    int32_t m_bFadingIn = 1;
    float m_fScrollStep = 0.0f;

private:
    ClosedCallback m_pfnClosed;
    void* m_pOwner;
    int32_t m_bSpecialEnding = 0;
    int32_t m_bRaisedUnpauseable = 0;
};

// The GUI manager's and the screen's sizes kept while the credits run in
// the special-ending mode (640 x 480).
extern int g_nOldWidth;
extern int g_nOldHeight;
extern unsigned g_nOldScreenWidth;
extern unsigned g_nOldScreenHeight;
