#pragma once
// One column of the HUD's action bar or of its target action menu: a frame
// button, the entry's icon and the two arrows that step through the
// column's entries. The HUD fills the column from its list each frame;
// performing the entry makes the icon flash (fade out and back in).
#include <cstdint>

#include "CQVGuiButton.h"

class CQVGuiMainInterface;

class CQVGuiMainInterfaceAction {
public:
    static constexpr float kFlashStepSeconds = 0.1f;

    // Binds "BTN_<kind><n>", "LBL_<kind><n>", "BTN_<kind>UP<n>" and
    // "BTN_<kind>DOWN<n>" (kind "ACTION" or "TARGET") from the HUD's open
    // layout and wires the handlers, user values and tool tips. Personal
    // columns go into the HUD's control list; a target column's icon and
    // arrows become children of its frame.
    void Initialize(CQVGuiMainInterface* hud, int index, int targetColumn);
    // The frame's border in the disabled colour without a highlight.
    void DimMainButton();
    // The frame's border white (the controller selection rests here).
    void HighlightMainButton();
    void SetVisible(int visible);
    void Draw(float dt);
    CQVGuiControl* HitCheckMouse(int x, int y);
    // empty: no icon and a half-transparent frame; arrows: both shown.
    void Show(int empty, int arrows);
    // The icon takes the image (a running flash stops when it changes),
    // opaque when usable, at 0.25 when not.
    void SetIcon(const CResRef& image, int usable);
    // Starts the flash of a performed entry.
    void Flash();
    void Update(float dt);
    // One of the four buttons is under the mouse (active).
    int IsMouseOver() const;
    int Owns(const CQVGuiControl* control) const;

    CQVGuiButton m_cMainButton;
    CQVGuiButton m_cIcon;
    CQVGuiButton m_cUpArrow;
    CQVGuiButton m_cDownArrow;
    float m_fFlashTimer = 0.0f;
    uint8_t m_nFlashSteps = 0;
    int32_t m_bTargetColumn = 0;
    uint8_t m_bHighlighted = 0;
    uint8_t m_bEmpty = 1;

private:
    void SetIconAlpha(float alpha);
};
