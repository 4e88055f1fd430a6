#pragma once
// A push button: a normal and a highlight border and a text. An active
// (highlighted) button shows its highlight border and a pulsing highlight
// text; activation plays its click sound. Game thread only.
#include "CQVGuiControl.h"
#include "CQVGuiDrawable.h"
#include "CQelString.h"

class CQVGuiButton : public CQVGuiNavigable {
public:
    virtual void Initialize(const CQVGuiExtent& extent, const CQVGuiTextParams& text, const CQVGuiBorderParams& border,
                            const CQVGuiBorderParams& highlight);
    virtual void Initialize(const CQVGuiExtent& extent, CQVGuiButton* model);

    void SetExtent(const CQVGuiExtent& extent) override;
    void Draw(float dt) override;
    int HandleInputEvent(int event, int value) override;
    void SetActive(int active) override;
    CQVGuiButton* AsButton() override { return this; }
    void SetEnabled(int enabled) override;
    void ReSetFont() override { m_cText.m_cParams.ReSetFont(); }
    void Load(CResGFF* gff, CResStruct& s) override;

    void SetText(const CQelString& text) { m_cText.m_cParams.SetText(text); }
    const CQelString& GetText() const { return m_cText.m_cParams.m_sText; }

    CQVGuiBorder m_cBorder;
    CQVGuiBorder m_cHilight;
    CQVGuiText m_cText;
    // Set by a screen that draws the button in its unavailable look while
    // it still takes input (its colours its own); a disabled button always
    // shows that look.
    bool m_bShownUnavailable = false;
};

// A check box: a button with a selected state that its toggle event flips,
// and a border for each of selected and highlighted.
class CQVGuiButtonToggle : public CQVGuiButton {
public:
    CQVGuiButtonToggle();

    virtual void Initialize(const CQVGuiExtent& extent, const CQVGuiTextParams& text, const CQVGuiBorderParams& border,
                            const CQVGuiBorderParams& highlight, const CQVGuiBorderParams& selected,
                            const CQVGuiBorderParams& highlightSelected);
    virtual void Initialize(const CQVGuiExtent& extent, CQVGuiButtonToggle* model);
    using CQVGuiButton::Initialize;

    void SetExtent(const CQVGuiExtent& extent) override;
    void Draw(float dt) override;
    int HandleInputEvent(int event, int value) override;
    CQVGuiButtonToggle* AsButtonToggle() override { return this; }
    void Load(CResGFF* gff, CResStruct& s) override;

    int GetSelected() const { return m_bSelected; }
    void SetSelected(int selected) { m_bSelected = selected ? 1 : 0; }

    int32_t m_nToggleEvent = kEventAccept;
    int m_bSelected = 0;
    CQVGuiBorder m_cSelected;
    CQVGuiBorder m_cHilightSelected;
};

// The base of selectable rows: a press selects (focus, highlight), only a
// double click activates; hovering neither highlights nor sounds.
class CQVGuiRadioButton : public CQVGuiButton {
public:
    void HandleMouseOver(int over) override { CQVGuiControl::HandleMouseOver(over); }
    void HandleLMouseDown() override;
    void HandleLMouseUp() override;
    CQVGuiRadioButton* AsRadioButton() override { return this; }
};
