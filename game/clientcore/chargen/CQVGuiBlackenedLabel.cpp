/*
 * Draws a label's text with a black outline by drawing the label's own text object at four
 * diagonal offsets of one pixel and then drawing the label normally.
 */
#include "CQVGuiBlackenedLabel.h"

#include <climits>

#include "CGuiInGame.h"

namespace {

// A coordinate moved by one pixel, held at the ends of its range.
int BlackenedLabelNudged(int value, int by) {
    if ((by > 0 && value == INT_MAX) || (by < 0 && value == INT_MIN))
        return value;
    return value + by;
}

}  // namespace

void CQVGuiBlackenedLabel::Draw(float seconds) {
    static const int kOffsets[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const Vector colour = m_cText.m_cParams.m_vColor;
    const CQVGuiExtent extent = m_cText.GetExtent();
    m_cText.m_cParams.SetColor(CGuiInGame::COLOR_BLACK);
    for (const auto& offset : kOffsets) {
        m_cText.SetExtent(CQVGuiExtent(BlackenedLabelNudged(extent.m_nLeft, offset[0]),
                                       BlackenedLabelNudged(extent.m_nTop, offset[1]), extent.m_nWidth,
                                       extent.m_nHeight));
        m_cText.Draw(seconds);
    }
    // The passes above changed the text object itself, so its place and colour must be put back
    // before the last draw.
    m_cText.SetExtent(extent);
    m_cText.m_cParams.SetColor(colour);
    CQVGuiLabel::Draw(seconds);
}
