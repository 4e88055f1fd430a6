/*
 * Lays out and draws a bar as two borders, the background over the whole extent and the progress
 * over a share of it. The setters and Load store their values and then call the virtual SetExtent
 * with the stored extent, so the layout of the actual class turns them into rectangles and Draw
 * only paints the result. The reveal variant keeps the progress border at full size and clips it
 * with a viewport. While the maximum is 0 no share can be computed, and the progress border fills
 * all its room.
 */
#include "CQVGuiProgressBar.h"

#include <algorithm>

#include "CQVGuiLayer.h"
#include "CResGFF.h"

namespace {

// A sum or difference of extent fields, held in range.
int ProgressCoord(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

CQVGuiProgressBar::CQVGuiProgressBar() : m_bStartFromLeft(1) {
    SetFlag(kTakesFocus, 0);
}

void CQVGuiProgressBar::Initialize(const CQVGuiExtent& extent, const CQVGuiBorderParams& background,
                                   const CQVGuiBorderParams& progress) {
    m_cExtent = extent;
    m_cBackground.Initialize(extent, background);
    m_cProgress.Initialize(extent, progress);
    SetExtent(extent);
}

void CQVGuiProgressBar::Initialize(const CQVGuiExtent& extent, CQVGuiProgressBar* prototype) {
    if (prototype != nullptr)
        Initialize(extent, prototype->m_cBackground.m_cParams, prototype->m_cProgress.m_cParams);
}

// The maximum must be above 0, which both SetExtent versions check before calling. 3 of 4 over a
// length of 50 gives 37.5, cut to 37; a negative length gives 0.
int CQVGuiProgressBar::FilledLength(int length) const {
    const float f = static_cast<float>(m_nCurValue) / static_cast<float>(m_nMaxValue) * static_cast<float>(length);
    return static_cast<int>(std::clamp(f, 0.0f, static_cast<float>(std::max(length, 0))));
}

void CQVGuiProgressBar::SetExtent(const CQVGuiExtent& extent) {
    m_cExtent = extent;
    m_cBackground.SetExtent(extent);
    const CQVGuiExtent inner = m_cBackground.GetInnerExtent();
    CQVGuiExtent progress = inner;
    if (m_nMaxValue > 0) {
        if (IsVertical()) {
            progress.m_nHeight = FilledLength(inner.m_nHeight);
            if (!m_bStartFromLeft)
                progress.m_nTop = ProgressCoord(int64_t{inner.m_nTop} + inner.m_nHeight - progress.m_nHeight);
        } else {
            // With an inner left of 10 and a width of 200, 25 of 100 fills 50; filling from the
            // right then moves the left edge to 10 + 200 - 50 = 160.
            progress.m_nWidth = FilledLength(inner.m_nWidth);
            if (!m_bStartFromLeft)
                progress.m_nLeft = ProgressCoord(int64_t{inner.m_nLeft} + inner.m_nWidth - progress.m_nWidth);
        }
    }
    m_cProgress.SetExtent(progress);
}

void CQVGuiProgressBar::SetMaxValue(int v) {
    if (v < 0 || v == m_nMaxValue)
        return;
    m_nMaxValue = v;
    m_nCurValue = std::min(m_nCurValue, m_nMaxValue);
    SetExtent(m_cExtent);
}

// The maximum has to be set first: while it is 0, every value is clamped to 0.
void CQVGuiProgressBar::SetCurValue(int v) {
    v = std::clamp(v, 0, m_nMaxValue);
    if (v == m_nCurValue)
        return;
    m_nCurValue = v;
    SetExtent(m_cExtent);
}

void CQVGuiProgressBar::Draw(float dt) {
    m_cBackground.Draw(dt);
    m_cProgress.Draw(dt);
}

void CQVGuiProgressBar::Load(CResGFF* gff, CResStruct& s) {
    m_cBackground.Load(gff, s, CQelString("BORDER"));
    m_cProgress.Load(gff, s, CQelString("PROGRESS"));
    int found = 0;
    SetMaxValue(gff->ReadFieldINT(&s, "MAXVALUE", found, 0));
    SetCurValue(gff->ReadFieldINT(&s, "CURVALUE", found, 0));
    const uint8_t fromLeft = gff->ReadFieldBYTE(&s, "STARTFROMLEFT", found, 1) != 0 ? 1 : 0;
    if (fromLeft != m_bStartFromLeft) {
        m_bStartFromLeft = fromLeft;
        SetExtent(m_cExtent);
    }
    CQVGuiControl::Load(gff, s);
    // The calls above used the extent held before the base class's Load; this lays both borders
    // out from the one held now.
    SetExtent(m_cExtent);
}

void CQVGuiProgressBarReveal::SetExtent(const CQVGuiExtent& extent) {
    m_cExtent = extent;
    m_cReveal = extent;
    m_cBackground.SetExtent(extent);
    const int vertical = IsVertical();
    const int length = vertical ? extent.m_nHeight : extent.m_nWidth;
    int offset = 0;
    if (m_nMaxValue > 0) {
        const int f = FilledLength(length);
        (vertical ? m_cReveal.m_nHeight : m_cReveal.m_nWidth) = f;
        if (!m_bStartFromLeft) {
            int32_t& start = vertical ? m_cReveal.m_nTop : m_cReveal.m_nLeft;
            // Filling 25 of 100 from the right of a bar 200 wide gives f = 50: the viewport starts
            // 150 further right and the border sits at -150 in it, so its last 50 show.
            start = ProgressCoord(int64_t{start} + length - f);
            offset = ProgressCoord(int64_t{f} - length);
        }
    }
    // The progress border keeps the extent's size, placed in the reveal
    // viewport so that its far end shows when it fills from that end.
    m_cProgress.SetExtent(CQVGuiExtent(vertical ? 0 : offset, vertical ? offset : 0, extent.m_nWidth,
                                       extent.m_nHeight));
}

void CQVGuiProgressBarReveal::Draw(float dt) {
    m_cBackground.Draw(dt);
    const CQVGuiExtent& r = m_cReveal;
    if (g_cQVGuiLayer.SetupViewport(r.m_nLeft, r.m_nTop, r.m_nWidth, r.m_nHeight, CQVGuiDrawable::NO_COLOURING, false,
                                    1.0f)) {
        m_cProgress.Draw(dt);
        g_cQVGuiLayer.CloseViewport();
    }
}
