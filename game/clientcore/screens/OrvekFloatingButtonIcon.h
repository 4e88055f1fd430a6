#pragma once
// Controller-button glyphs for texts and a floating button image. A glyph
// is one byte and a space put in front of a text; the interface fonts draw
// bytes 0x10 to 0x14 as the A, B, X, Y and D buttons. Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiObject.h"
#include "CQelString.h"

class CQVGuiLabel;
class CQVGuiPanel;

// The glyph byte of a button character ('a', 'b', 'x', 'y', 'd'); 0 for
// any other.
char OrvekButtonGlyph(char button);
// text becomes the glyph, a space and the text; unchanged for other
// characters.
void OrvekAddStringIcon(CQelString& text, char button);
void OrvekAddButtonIcon(CQVGuiButton* button, char glyph);
void OrvekAddLabelIcon(CQVGuiLabel* label, char glyph);

// A 48 x 48 button image of a controller button, disabled and never taking
// focus, drawn only while a game controller is connected.
class OrvekFloatingButtonIcon : public CQVGuiButton {
public:
    static constexpr int kSize = 48;

    ~OrvekFloatingButtonIcon() override = default;
    // The texture of the button character ('a', 'b', 'x', 'y'), in the
    // PlayStation form with ps; empty for any other.
    static const char* TextureName(char button, bool ps);
    // Sets the icon up at the anchor's corner moved by dx, dy and appends
    // it to the panel's controls, in front.
    void InitAndAdd(CQVGuiPanel* panel, char button, CQVGuiExtent anchor, int dx, int dy);
    void Draw(float elapsed) override;
};
