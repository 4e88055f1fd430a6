#pragma once
// What the two item rows (the in-game row and the store row) share: the
// icon with its two frames, the stack count in the icon's bottom-right
// corner, the row's layout and drawing, and the look-up of the server item
// a row shows. Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiDrawable.h"
#include "CQelString.h"

class CQVSItem;

class CQVGuiItemRowParts {
public:
    static constexpr uint64_t kNoItem = 0x7F000000;
    // Rows narrower than this keep their layout.
    static constexpr int kMinWidth = 37;
    static constexpr int kIconSize = 36;
    static constexpr int kCountHeight = 19;
    static constexpr int kShortCountWidth = 21;
    static constexpr int kLongCountWidth = 55;
    static constexpr int kAlignBottomCentre = 34;
    static constexpr int kAlignBottomRight = 36;

    // Gives both icon frames fresh parameters (fill "UIBIT_EQP_ITM1"), the
    // frame the colour and the active frame the highlight colour pulsing
    // as asked.
    void InitFrames(const Vector& frame, const Vector& active, int activePulses);
    // Lays the row out in extent; 0 (nothing changed) for a narrow extent.
    int Layout(CQVGuiButton& row, const CQVGuiExtent& extent);
    void Draw(CQVGuiButton& row, float dt);
    void SetFrameImage(const char* name);
    // The frame and count for a stack: no count below 2, else the number.
    void SetStack(uint32_t stack, const Vector& countColour);
    void SetCountText(const CQelString& text, const Vector& colour);
    // The icon stretched over the icon square.
    void SetIconPicture(const CResRef& picture);
    // The number the count shows; 1 without one.
    int GetNumItems() const;
    // The icon, for the GUI's state dump.
    int GetPictures(CQVGuiPicture* out, int max);

    // The server item of an id in either form (convert) or in the server's
    // form; null when it is gone or there is no server.
    static CQVSItem* FindServerItem(uint64_t id, int convert);
    // The item's name in the client's language, its tokens expanded for
    // the player character, with the equipped suffix when asked.
    static CQelString ItemName(CQVSItem* item, int equipped);

    CQVGuiBorder m_cIconFrame;
    CQVGuiBorder m_cActiveIconFrame;
    CQVGuiBorder m_cIcon;
    CQVGuiText m_cCount;
};
