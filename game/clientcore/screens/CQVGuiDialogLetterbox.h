#pragma once
// One conversation letterbox: the black bar that slides in from the top
// (kind 1) or the bottom (kind 2) of the screen in 0.5 s, or the
// full-screen middle panel (kind 3) that fades the picture to or from a
// colour. The bars publish their edges in g_Letterbox_top and
// g_Letterbox_bottom for the renderer's frame-buffer effects; the bottom
// bar tells the in-game GUI when it is in place, so that the first line of
// the conversation shows. Not loaded from a layout. Game thread only.
#include <cstdint>

#include "CQVGuiPanel.h"
#include "Vector.h"

class CGuiInGame;

class CQVGuiDialogLetterbox : public CQVGuiPanel {
public:
    enum Kind { kNone = 0, kTop = 1, kBottom = 2, kMiddle = 3 };
    // The whole slide takes this long at any frame rate down to 2 frames
    // per second.
    static constexpr float kSlideSeconds = 0.5f;
    // A frame this long or longer does not advance a fade.
    static constexpr float kLongFrame = 5.0f;

    explicit CQVGuiDialogLetterbox(CQVGuiManager* manager);
    ~CQVGuiDialogLetterbox() override;

    void SetTop();
    void SetBottom();
    void SetMiddle();
    // direction 0 fades towards the colour (alpha 0 to 1), any other value
    // from it (alpha 1 to 0); the fade starts after delay and takes length
    // seconds.
    void SetFade(int direction, float delay, float length, const Vector& colour);
    void ResetFade();
    int IsFadeDone() const;
    // A bottom bar reaches the bottom of the screen, a top bar starts at
    // the top.
    void SetExtent(const CQVGuiExtent& extent) override;
    // Grows a bar to make room for taller text: at once when in place,
    // else by widening the target of the slide.
    void SetExtentSpecial(CQVGuiExtent extent);
    void Draw(float dt) override;

    // The in-game GUI told when the bottom bar is in place; without one the
    // client's.
    void SetInGameGui(CGuiInGame* gui) { m_pGui = gui; }
    // The bar height that leaves a 2.333333 : 1 picture between the bars.
    static int BarHeight(int width, int height);

    CQVGuiExtent m_cTarget;
    CQVGuiExtent m_cStart;
    int32_t m_nKind = kNone;
    int32_t m_bInPlace = 0;
    float m_fFadeDelay = 0.0f;
    float m_fFadeLength = 0.0f;
    float m_fFadeTimer = 0.0f;
    int32_t m_nFadeDirection = 0;

private:
    int ScreenWidth() const;
    int ScreenHeight() const;
    void SlideBottom(float step);
    void SlideTop(float step);

    // How far the slide has come, in pixels: kept in float so that small
    // steps at high frame rates add up.
    float m_fSlid = 0.0f;
    CGuiInGame* m_pGui = nullptr;
};
