/*
 * Marks texts and panels with controller buttons, either as a glyph byte in front of a caption or
 * as an image of its own. The text helpers read a caption, prefix it and write it back, so a
 * second call on the same control adds a second glyph. The floating icon chooses its texture once,
 * when it joins the panel, but asks for a connected controller at each draw.
 */
#include "OrvekFloatingButtonIcon.h"

#include "CClientQelApp.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CResRef.h"

char OrvekButtonGlyph(char button) {
    switch (button) {
        case 'a':
            return 0x10;
        case 'b':
            return 0x11;
        case 'x':
            return 0x12;
        case 'y':
            return 0x13;
        case 'd':
            return 0x14;
        default:
            return 0;
    }
}

void OrvekAddStringIcon(CQelString& text, char button) {
    const char glyph = OrvekButtonGlyph(button);
    if (glyph == 0)
        return;
    const char prefix[3] = {glyph, ' ', '\0'};
    text = CQelString(prefix) + text;
}

void OrvekAddButtonIcon(CQVGuiButton* button, char glyph) {
    if (button == nullptr)
        return;
    CQelString text = button->GetText();
    OrvekAddStringIcon(text, glyph);
    button->SetText(text);
}

void OrvekAddLabelIcon(CQVGuiLabel* label, char glyph) {
    if (label == nullptr)
        return;
    CQelString text = label->GetText();
    OrvekAddStringIcon(text, glyph);
    label->SetText(text);
}

const char* OrvekFloatingButtonIcon::TextureName(char button, bool ps) {
    switch (button) {
        case 'a':
            return ps ? "cus_button_aps" : "cus_button_a";
        case 'b':
            return ps ? "cus_button_bps" : "cus_button_b";
        case 'x':
            return ps ? "cus_button_xps" : "cus_button_x";
        case 'y':
            return ps ? "cus_button_yps" : "cus_button_y";
        // 'd' ends here too: it has a glyph for texts but no texture.
        default:
            return "";
    }
}

void OrvekFloatingButtonIcon::InitAndAdd(CQVGuiPanel* panel, char button, CQVGuiExtent anchor, int dx,
                                         int dy) {
    const CResRef image(TextureName(button, IsPsButtonIcons()));
    // Only the anchor's corner counts, not its size: a corner at 100, 50 with dx -10 and dy 4
    // gives a 48 x 48 icon at 90, 54.
    SetExtent(CQVGuiExtent(anchor.m_nLeft + dx, anchor.m_nTop + dy, kSize, kSize));
    SetText(CQelString(""));
    // Both borders get the same image, so the icon looks alike whichever of them is drawn.
    m_cBorder.m_cParams.SetFillImage(image, 1);
    m_cHilight.m_cParams.SetFillImage(image, 1);
    SetFlag(kTakesFocus, 0);
    SetEnabled(0);
    if (panel != nullptr) {
        panel->AddControl(this);
        panel->BringControlToFront(this);
    }
}

void OrvekFloatingButtonIcon::Draw(float elapsed) {
    if (IsJoystickConnected())
        CQVGuiButton::Draw(elapsed);
}
