/*
 * Maps a value from 0 to a maximum onto a thumb's place along a track, and maps input back onto
 * the value. Loading, resizing and value changes end in a thumb layout, whose extent the hit test
 * reads. Step events and clicks on the track change the value by one through HandleInputEvent,
 * which plays the change sound; dragging sets it through SetCurValue, without sound. A drag needs
 * the press first, since HandleLMouseDown records the part hit and captures the mouse.
 */
#include "CQVGuiSlider.h"

#include <algorithm>

#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "CResGFF.h"

namespace {

// +1 for the events that increase a slider of that orientation, -1 for
// those that decrease it, 0 for the others.
int SliderStep(int vertical, int event) {
    // Row 0 holds the decreasing events, row 1 the increasing ones. Event 50 gives 1 on a vertical
    // slider and 0 on a horizontal one; 500 gives 1 on both.
    static constexpr int kVertical[2][3] = {{49, 61, 501}, {50, 62, 500}};
    static constexpr int kHorizontal[2][3] = {{47, 63, 501}, {48, 64, 500}};
    const auto& table = vertical ? kVertical : kHorizontal;
    for (int e : table[0])
        if (e == event)
            return -1;
    for (int e : table[1])
        if (e == event)
            return 1;
    return 0;
}

}  // namespace

void CQVGuiSlider::Initialize(const CQVGuiExtent& extent, const CQVGuiBorderParams& border,
                              const CQVGuiBorderParams& highlight, const CResRef& thumb) {
    m_cExtent = extent;
    m_cBorder.Initialize(extent, border);
    m_cHilight.Initialize(extent, highlight);
    m_cThumb.Initialize(extent, CQVGuiImageParams(thumb, 0, 0, 0.0f, 18, 1.0f, Vector(1.0f, 1.0f, 1.0f)));
    SetExtent(extent);
}

void CQVGuiSlider::Initialize(const CQVGuiExtent& extent, CQVGuiSlider* prototype) {
    if (prototype != nullptr)
        Initialize(extent, prototype->m_cBorder.m_cParams, prototype->m_cHilight.m_cParams,
                   prototype->m_cThumb.m_cParams.m_cTexture);
}

void CQVGuiSlider::SetExtent(const CQVGuiExtent& extent) {
    m_cExtent = extent;
    m_cBorder.SetExtent(extent);
    m_cHilight.SetExtent(extent);
    LayOutThumb();
}

void CQVGuiSlider::LayOutThumb() {
    const CQVGuiExtent& s = m_cExtent;
    int nw = 0, nh = 0;
    m_cThumb.GetImageExtent(&nw, &nh);
    CQVGuiExtent t(s.m_nLeft, s.m_nTop, nw, nh);
    const int vertical = IsVertical();
    if (m_nMaxValue <= 0) {
        if (vertical) {
            t.m_nWidth = s.m_nWidth;
            t.m_nHeight = std::min(nh, s.m_nHeight);
        } else {
            t.m_nHeight = s.m_nHeight;
            t.m_nWidth = std::min(nw, s.m_nWidth);
        }
    } else if (vertical) {
        t.m_nWidth = s.m_nWidth;
        // The thumb travels over the length less its own: a height of 110 with a thumb of 10, at 3
        // of 5, puts it 100 * 3 / 5 = 60 below the top. A slider no longer than its thumb is
        // filled by it.
        if (s.m_nHeight > nh)
            t.m_nTop = static_cast<int>(s.m_nTop + (int64_t{s.m_nHeight} - nh) * m_nCurValue / m_nMaxValue);
        else
            t.m_nHeight = s.m_nHeight;
    } else {
        t.m_nHeight = s.m_nHeight;
        if (s.m_nWidth > nw)
            t.m_nLeft = static_cast<int>(s.m_nLeft + (int64_t{s.m_nWidth} - nw) * m_nCurValue / m_nMaxValue);
        else
            t.m_nWidth = s.m_nWidth;
    }
    m_cThumb.SetExtent(t);
}

void CQVGuiSlider::SetCurValue(int v) {
    m_nCurValue = std::clamp(v, 0, std::max(0, m_nMaxValue));
    LayOutThumb();
}

void CQVGuiSlider::SetMaxValue(int v) {
    if (v < 0)
        return;
    m_nMaxValue = v;
    SetCurValue(m_nCurValue);
}

int CQVGuiSlider::HandleInputEvent(int event, int value) {
    const int step = value != 0 ? SliderStep(IsVertical(), event) : 0;
    const int before = m_nCurValue;
    // A value above the maximum drops straight to it: 9 with a maximum of 5 becomes 5, not 8.
    if (step < 0 && m_nCurValue > 0)
        m_nCurValue = std::min(m_nCurValue - 1, m_nMaxValue);
    else if (step > 0 && m_nCurValue < m_nMaxValue)
        ++m_nCurValue;
    if (step != 0) {
        LayOutThumb();
        // A step at either end changes nothing and stays silent.
        if (m_nCurValue != before) {
            if (CQVGuiManager* manager = GetManager())
                manager->PlayGuiSound(m_nChangeSound);
        }
    }
    // The base class gets the event whether or not it made a step, and its answer is the one
    // returned.
    return CQVGuiNavigable::HandleInputEvent(event, value);
}

int CQVGuiSlider::HitCheckSlider(int x, int y) const {
    const CQVGuiExtent& t = m_cThumb.GetExtent();
    const CQVGuiExtent i = m_cBorder.GetInnerExtent();
    const int64_t tx = t.m_nLeft, ty = t.m_nTop, tw = t.m_nWidth, th = t.m_nHeight;
    const int64_t ix = i.m_nLeft, iy = i.m_nTop, iw = i.m_nWidth, ih = i.m_nHeight;
    // The thumb's edges belong to it, the track's do not. On a horizontal slider with an inner
    // extent from 0 to 100 and a thumb from 40 to 50, x = 20 is before, 50 the thumb, 51 after and
    // 100 nothing.
    if (ty <= y && y <= ty + th && tx <= x && x <= tx + tw)
        return kPartThumb;
    if (IsVertical()) {
        const bool across = ix < x && x < ix + iw;
        if (iy < y && y < ty && across)
            return kPartBefore;
        if (ty + th < y && y < iy + ih && across)
            return kPartAfter;
        return kPartNone;
    }
    const bool across = iy < y && y < iy + ih;
    if (ix < x && x < tx && across)
        return kPartBefore;
    if (tx + tw < x && x < ix + iw && across)
        return kPartAfter;
    return kPartNone;
}

void CQVGuiSlider::HandleLMouseDown() {
    int x = 0, y = 0;
    if (CQVGuiPanel* panel = GetParentPanel())
        panel->GetLocalMouseCoords(&x, &y);
    // The part is recorded before the step below moves the thumb, so a press on the track does not
    // turn into a drag.
    m_nPressedPart = HitCheckSlider(x, y);
    // A click on the track steps one towards it.
    if (m_nPressedPart == kPartAfter)
        HandleInputEvent(kEventWheelUp, 1);
    else if (m_nPressedPart == kPartBefore)
        HandleInputEvent(kEventWheelDown, 1);
    if (CQVGuiManager* manager = GetManager())
        manager->CaptureMouse(this, 1);
}

int CQVGuiSlider::HandleMouseCapturedMovement(int x, int y) {
    CQVGuiManager* manager = GetManager();
    if (manager == nullptr || manager->GetCapturedObject() != this || manager->GetCaptureKind() != 1 ||
        m_nPressedPart != kPartThumb)
        return 0;
    // The manager passes the screen point: into the panel's coordinates.
    if (CQVGuiPanel* panel = GetParentPanel()) {
        int lx = 0, ly = 0;
        panel->GetLocalMouseCoords(&lx, &ly);
        // The offset is the manager's mouse position less the panel-local one: 500 - 200 = 300
        // turns a screen x of 510 into 210.
        x = static_cast<int>(std::clamp<int64_t>(int64_t{x} - (int64_t{manager->m_nMouseX} - lx), INT32_MIN, INT32_MAX));
        y = static_cast<int>(std::clamp<int64_t>(int64_t{y} - (int64_t{manager->m_nMouseY} - ly), INT32_MIN, INT32_MAX));
    }
    const int vertical = IsVertical();
    // The whole extent is the scale here, not the length less the thumb: 95 along a length of 200
    // with a maximum of 10 gives 950 / 200, cut to 4.
    const int64_t d = vertical ? int64_t{y} - m_cExtent.m_nTop : int64_t{x} - m_cExtent.m_nLeft;
    const int64_t length = vertical ? m_cExtent.m_nHeight : m_cExtent.m_nWidth;
    int64_t v = 0;
    if (d < 0)
        v = 0;
    else if (d > length)
        v = m_nMaxValue;
    else if (length > 0)  // a slider of no length has only its two ends
        v = d * m_nMaxValue / length;
    SetCurValue(static_cast<int>(std::clamp<int64_t>(v, 0, m_nMaxValue)));
    return 1;
}

void CQVGuiSlider::Draw(float dt) {
    (IsActive() ? m_cHilight : m_cBorder).Draw(dt);
    m_cThumb.Draw(dt);
}

void CQVGuiSlider::Load(CResGFF* gff, CResStruct& s) {
    m_cBorder.Load(gff, s, CQelString("BORDER"));
    m_cHilight.Load(gff, s, CQelString("HILIGHT"));
    m_cThumb.Load(gff, s, CQelString("THUMB"));
    int found = 0;
    const int max = gff->ReadFieldINT(&s, "MAXVALUE", found, 0);
    if (max >= 0)
        m_nMaxValue = max;
    // The maximum has to be settled first, as it bounds this value; a negative one in the layout
    // leaves the old one in place.
    m_nCurValue = std::clamp(gff->ReadFieldINT(&s, "CURVALUE", found, 0), 0, m_nMaxValue);
    CQVGuiNavigable::Load(gff, s);
    SetExtent(m_cExtent);
}
