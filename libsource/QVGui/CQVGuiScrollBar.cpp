/*
 * Turns a maximum, a visible amount and a current position into rectangles for two arrows, a track
 * border and a thumb. Loading, resizing and the value setters lead to LayOut, which stores the
 * fitted arrow size and the thumb's extent; drawing and hit testing read those, so values written
 * without a LayOut do not move the thumb. One arrow image serves both ends and is placed and
 * flipped before each draw.
 */
#include "CQVGuiScrollBar.h"

#include <algorithm>

#include "CResGFF.h"

namespace {

// Image parameters of code-built bars: stretched, unflipped, centred,
// opaque white.
CQVGuiImageParams ScrollBarImage(const CResRef& texture) {
    return CQVGuiImageParams(texture, 0, 0, 0.0f, 18, 1.0f, Vector(1.0f, 1.0f, 1.0f));
}

// A sum or difference of extent fields, held in range.
int BarCoord(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// a * b / c in 64 bits, for c > 0.
int32_t ScaledStep(int64_t a, int64_t b, int64_t c) {
    return static_cast<int32_t>(std::clamp<int64_t>(a * b / c, INT32_MIN, INT32_MAX));
}

}  // namespace

CQVGuiScrollBar::CQVGuiScrollBar() : m_bArrowsOnly(0), m_bLowerArrowAtMax(0) {}

void CQVGuiScrollBar::Initialize(const CQVGuiExtent& extent, const CQVGuiBorderParams& border, const CResRef& arrow,
                                 const CResRef& thumb) {
    m_cExtent = extent;
    m_cBorder.Initialize(extent, border);
    m_cArrow.Initialize(extent, ScrollBarImage(arrow));
    m_cThumb.Initialize(extent, ScrollBarImage(thumb));
    SetExtent(extent);
}

// Only the border parameters and the two textures come from the prototype; range, position and
// flags stay as they are.
void CQVGuiScrollBar::Initialize(const CQVGuiExtent& extent, CQVGuiScrollBar* prototype) {
    if (prototype != nullptr)
        Initialize(extent, prototype->m_cBorder.m_cParams, prototype->m_cArrow.m_cParams.m_cTexture,
                   prototype->m_cThumb.m_cParams.m_cTexture);
}

void CQVGuiScrollBar::SetExtent(const CQVGuiExtent& extent) {
    m_cExtent = extent;
    LayOut();
}

void CQVGuiScrollBar::LayOut() {
    const CQVGuiExtent& b = m_cExtent;
    int aw = 0, ah = 0;
    m_cArrow.GetImageExtent(&aw, &ah);
    CQVGuiExtent track;
    if (IsVertical()) {
        // Together the arrows take at most the whole bar. On a bar 20 wide and 50 high, a 16 x 32
        // arrow is cut to a height of 25 and centred 2 in from the left, which leaves a track of
        // height 0.
        if (int64_t{ah} * 2 > b.m_nHeight)
            ah = b.m_nHeight / 2;
        int ax = b.m_nLeft;
        if (aw < b.m_nWidth)
            ax = static_cast<int>(b.m_nLeft + (int64_t{b.m_nWidth} - aw) / 2);
        else
            aw = b.m_nWidth;
        m_cArrowRect = CQVGuiExtent(ax, b.m_nTop, aw, ah);
        track = CQVGuiExtent(b.m_nLeft, BarCoord(int64_t{b.m_nTop} + ah), b.m_nWidth,
                             BarCoord(int64_t{b.m_nHeight} - 2 * int64_t{ah}));
    } else {
        if (int64_t{aw} * 2 > b.m_nWidth)
            aw = b.m_nWidth / 2;
        int ay = b.m_nTop;
        if (ah < b.m_nHeight)
            ay = static_cast<int>(b.m_nTop + (int64_t{b.m_nHeight} - ah) / 2);
        else
            ah = b.m_nHeight;
        m_cArrowRect = CQVGuiExtent(b.m_nLeft, ay, aw, ah);
        track = CQVGuiExtent(BarCoord(int64_t{b.m_nLeft} + aw), b.m_nTop, BarCoord(int64_t{b.m_nWidth} - 2 * int64_t{aw}),
                             b.m_nHeight);
    }
    m_nArrowWidth = aw;
    m_nArrowHeight = ah;
    m_cBorder.SetExtent(track);
    // The inner extent follows from the track, so the border has to be placed first. The thumb
    // starts as the whole inner extent and keeps it when there is no range to show.
    const CQVGuiExtent inner = m_cBorder.GetInnerExtent();
    CQVGuiExtent thumb = inner;
    const int64_t sum = int64_t{m_nVisibleValue} + m_nMaxValue;
    if (IsVertical()) {
        // With an inner height of 100, 5 visible and a maximum of 15, the thumb is 100 * 5 / 20 =
        // 25 high. Position 14 moves it by 75 * 14 / 14 = 75, to the track's end. The divisor is
        // the maximum less one, hence the need for a maximum of at least 2.
        if (m_nMaxValue >= 2 && sum > 0) {
            const int size = static_cast<int>(static_cast<float>(inner.m_nHeight) * m_nVisibleValue / sum);
            thumb.m_nHeight = std::max(4, size);
            thumb.m_nTop = BarCoord(int64_t{inner.m_nTop} + ScaledStep(int64_t{inner.m_nHeight} - thumb.m_nHeight,
                                                                       m_nCurValue, m_nMaxValue - 1));
        }
    } else if (m_nMaxValue != 0 && sum > 0) {
        const int size = static_cast<int>(static_cast<float>(inner.m_nWidth) * m_nVisibleValue / sum);
        thumb.m_nWidth = std::max(4, size);
        // Here the divisor is the maximum itself, so the thumb reaches the right end at the
        // maximum, and a maximum of 1 is enough.
        thumb.m_nLeft = BarCoord(int64_t{inner.m_nLeft} +
                                 ScaledStep(int64_t{inner.m_nWidth} - thumb.m_nWidth, m_nCurValue, m_nMaxValue));
    }
    m_cThumb.SetExtent(thumb);
}

void CQVGuiScrollBar::SetMaxValue(int v, int lowerArrowAtMax) {
    if (v < 0 || v == m_nMaxValue)
        return;
    m_nMaxValue = v;
    m_bLowerArrowAtMax = lowerArrowAtMax ? 1 : 0;
    m_nCurValue = std::clamp(m_nCurValue, 0, m_nMaxValue);
    LayOut();
}

void CQVGuiScrollBar::SetCurValue(int v) {
    m_nCurValue = std::clamp(v, 0, std::max(0, m_nMaxValue));
    LayOut();
}

void CQVGuiScrollBar::SetVisibleValue(int v) {
    if (v == m_nVisibleValue)
        return;
    m_nVisibleValue = v < 0 || (v == 0 && m_nMaxValue != 0) ? 1 : v;
    LayOut();
}

int CQVGuiScrollBar::GetBottomArrowOn() const {
    int64_t limit = m_nMaxValue;
    // With a maximum of 10 and 5 visible, the arrow goes off at position 5. With 1 visible and the
    // flag clear the limit is 11, so position 9 still has it on (10 < 11) and position 10 turns it
    // off.
    if (!m_bLowerArrowAtMax && m_nVisibleValue <= 1 && m_nCurValue != m_nMaxValue)
        limit = int64_t{m_nMaxValue} + 1;
    return m_nVisibleValue < m_nMaxValue && int64_t{m_nVisibleValue} + m_nCurValue < limit ? 1 : 0;
}

int CQVGuiScrollBar::HitCheckScrollbar(int x, int y) const {
    const CQVGuiExtent& b = m_cExtent;
    const CQVGuiExtent& t = m_cThumb.GetExtent();
    const CQVGuiExtent i = m_cBorder.GetInnerExtent();
    const int64_t aw = m_nArrowWidth, ah = m_nArrowHeight;
    const int64_t bx = b.m_nLeft, by = b.m_nTop, bw = b.m_nWidth, bh = b.m_nHeight;
    const int64_t tx = t.m_nLeft, ty = t.m_nTop, tw = t.m_nWidth, th = t.m_nHeight;
    const bool onThumb = ty <= y && y <= ty + th && tx <= x && x <= tx + tw;
    if (IsVertical()) {
        const bool across = bx < x && x < bx + bw;
        const bool inTrack = i.m_nLeft < x && x < int64_t{i.m_nLeft} + i.m_nWidth;
        // The thumb goes first here, so it wins where its inclusive edges touch an arrow; the
        // horizontal tests below put the arrows first. For a bar from 0 to 100 with arrows 20 high
        // and a thumb from 40 to 50, y = 20 is the first arrow, 30 before, 50 the thumb, 60 after
        // and 80 the second arrow.
        if (onThumb)
            return kPartThumb;
        if (by < y && y <= by + ah && across)
            return kPartFirstArrow;
        if (by + bh - ah <= y && y < by + bh && across)
            return kPartSecondArrow;
        if (by + ah < y && y < ty && inTrack)
            return kPartBefore;
        if (ty + th < y && y < by + bh - ah && inTrack)
            return kPartAfter;
        return kPartNone;
    }
    const bool across = by < y && y < by + bh;
    const bool inTrack = i.m_nTop < y && y < int64_t{i.m_nTop} + i.m_nHeight;
    if (bx < x && x <= bx + aw && across)
        return kPartFirstArrow;
    if (bx + bw - aw <= x && x < bx + bw && across)
        return kPartSecondArrow;
    if (onThumb)
        return kPartThumb;
    if (bx + aw < x && x < tx && inTrack)
        return kPartBefore;
    if (tx + tw < x && x < bx + bw - aw && inTrack)
        return kPartAfter;
    return kPartNone;
}

void CQVGuiScrollBar::DrawArrow(int second, float dt) {
    CQVGuiExtent at = m_cArrowRect;
    int flip = 0;
    if (second && IsVertical()) {
        at.m_nTop = BarCoord(int64_t{m_cExtent.m_nTop} + m_cExtent.m_nHeight - m_nArrowHeight);
        flip = 4;
    } else if (second) {
        at.m_nLeft = BarCoord(int64_t{m_cExtent.m_nLeft} + m_cExtent.m_nWidth - m_nArrowWidth);
        flip = 8;
    }
    // Both arrows share this image, so flip and extent are set on each call; the first arrow needs
    // its 0 to undo what the second one left.
    m_cArrow.m_cParams.SetFlip(flip);
    m_cArrow.SetExtent(at);
    m_cArrow.Draw(dt);
}

void CQVGuiScrollBar::Draw(float dt) {
    if (!m_bArrowsOnly) {
        m_cBorder.Draw(dt);
        m_cThumb.Draw(dt);
        DrawArrow(0, dt);
        DrawArrow(1, dt);
        return;
    }
    if (m_nVisibleValue < m_nMaxValue && m_nCurValue > 0)
        DrawArrow(0, dt);
    if (GetBottomArrowOn())
        DrawArrow(1, dt);
}

void CQVGuiScrollBar::Load(CResGFF* gff, CResStruct& s) {
    m_cBorder.Load(gff, s, CQelString("BORDER"));
    m_cArrow.Load(gff, s, CQelString("DIR"));
    m_cThumb.Load(gff, s, CQelString("THUMB"));
    int found = 0;
    const int max = gff->ReadFieldINT(&s, "MAXVALUE", found, 0);
    if (max >= 0 && max != m_nMaxValue) {
        m_nMaxValue = max;
        m_bLowerArrowAtMax = 0;
    }
    m_nCurValue = std::clamp(gff->ReadFieldINT(&s, "CURVALUE", found, 0), 0, m_nMaxValue);
    SetVisibleValue(gff->ReadFieldINT(&s, "VISIBLEVALUE", found, 0));
    m_bArrowsOnly = gff->ReadFieldBYTE(&s, "DRAWMODE", found, 0) & 1;
    CQVGuiControl::Load(gff, s);
    // Needed even after SetVisibleValue, which lays nothing out for an unchanged value and runs
    // before the base class's Load.
    LayOut();
}
