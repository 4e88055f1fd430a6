#pragma once
// The fade: a panel over the whole screen whose colour turns from clear to
// opaque (direction 0) or back over a duration after a delay, with an
// optional centred message. It keeps time by the client's pause timer; a
// gap of 5 s or more between frames (a pause, a load) does not advance it.
// Game thread only.
#include <cstdint>

#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "Vector.h"

class CQVGuiFade : public CQVGuiPanel {
public:
    // Frames further apart than this do not advance the fade.
    static constexpr float kMaxFrameGap = 5.0f;

    // Null: the client's GUI manager (the global one).
    explicit CQVGuiFade(CQVGuiManager* manager);
    ~CQVGuiFade() override;

    void Draw(float dt) override;
    // Takes the mouse only while it shows.
    CQVGuiControl* HitCheckMouse(int x, int y) override;
    int ShouldFreeMouseOnAdd() override { return 0; }

    void SetFade(int direction, float delay, float duration, const Vector& colour);
    void ResetFade();
    // The talk table's text for a nonzero reference; 0 shows nothing.
    void SetMsg(uint32_t strRef);
    // No fade runs, or it has ended.
    int IsFadeDone() const;

    CQVGuiLabel m_cMessage;
    float m_fDelay = 0.0f;
    float m_fDuration = 0.0f;
    float m_fElapsed = 0.0f;
    int32_t m_nDirection = 0;
    uint32_t m_nLastTime = 0;

private:
    static uint32_t NowMs();
    // The message alone, at full opacity (a clear fade draws no fill).
    void DrawMessageOnly(float dt);
};
