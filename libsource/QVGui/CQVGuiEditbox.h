#pragma once
// A one-line text entry. While it holds the GUI manager's keyboard focus
// the manager hands it typed characters (HandleKeyPress); return and escape
// become the parent panel's accept and back events, the arrow keys its own
// direction events. Focus turns the input device's text mode on and shows
// the caret. Game thread only.
#include "CQVGuiControl.h"
#include "CQVGuiDrawable.h"

class CQVGuiEditbox : public CQVGuiNavigable {
public:
    void SetExtent(const CQVGuiExtent& extent) override;
    void HandleLMouseDown() override;
    void HandleLMouseUp() override;
    void Draw(float dt) override;
    CQVGuiEditbox* AsEditBox() override { return this; }
    void HandleFocusChange(int gained) override;
    int GetIsSelectable() override { return IsEnabled(); }
    void SetEnabled(int enabled) override;
    void ReSetFont() override { m_cText.m_cParams.ReSetFont(); }
    void Load(CResGFF* gff, CResStruct& s) override;
    virtual void Initialize(const CQVGuiExtent& extent, const CQVGuiTextParams& text,
                            const CQVGuiBorderParams& border);
    // One key the input layer delivered (a character, or 28 to 31 for the
    // arrows); 1.
    int HandleKeyPress(int key) override;

    void SetFocus() { HandleFocusChange(1); }
    const CQelString& GetValue() const { return m_cText.GetValue(); }
    void SetValue(const CQelString& value) { m_cText.SetText(value); }

    CQVGuiBorder m_cBorder;
    CQVGuiEditText m_cText;
};
