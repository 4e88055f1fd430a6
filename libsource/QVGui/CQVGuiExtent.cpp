/*
 * Reads a rectangle from a layout and combines two rectangles into their overlap or their bounding
 * box. Both combinations work on edges and turn the result back into position and size.
 */
#include <algorithm>

#include "CQVGuiObject.h"
#include "CResGFF.h"

int CQVGuiExtent::Load(CResGFF* gff, CResStruct& parent) {
    CResStruct s;
    // Without an EXTENT struct the rectangle keeps its old values, and 0 tells the caller so.
    if (gff == nullptr || !gff->GetStructFromStruct(&s, &parent, "EXTENT"))
        return 0;
    int found = 0;
    m_nLeft = gff->ReadFieldINT(&s, "LEFT", found, 0);
    m_nTop = gff->ReadFieldINT(&s, "TOP", found, 0);
    m_nWidth = gff->ReadFieldINT(&s, "WIDTH", found, 0);
    m_nHeight = gff->ReadFieldINT(&s, "HEIGHT", found, 0);
    return 1;
}

// Edges are summed in 64 bits: extents read from files may be anywhere in
// the 32-bit range.
CQVGuiExtent CQVGuiExtent::Intersection(const CQVGuiExtent& a, const CQVGuiExtent& b) {
    const int64_t left = std::max(a.m_nLeft, b.m_nLeft);
    const int64_t top = std::max(a.m_nTop, b.m_nTop);
    const int64_t right = std::min<int64_t>(int64_t{a.m_nLeft} + a.m_nWidth, int64_t{b.m_nLeft} + b.m_nWidth);
    const int64_t bottom = std::min<int64_t>(int64_t{a.m_nTop} + a.m_nHeight, int64_t{b.m_nTop} + b.m_nHeight);
    // Spans 0..100 and 60..160 give left 60 and width 40. Rectangles that do not meet give a
    // negative size: 0..10 and 20..30 give width -10, so callers must test for it.
    return CQVGuiExtent(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                        static_cast<int>(bottom - top));
}

// The box also covers any gap: 0..10 and 20..30 give 0..30.
CQVGuiExtent CQVGuiExtent::Union(const CQVGuiExtent& a, const CQVGuiExtent& b) {
    const int64_t left = std::min(a.m_nLeft, b.m_nLeft);
    const int64_t top = std::min(a.m_nTop, b.m_nTop);
    const int64_t right = std::max<int64_t>(int64_t{a.m_nLeft} + a.m_nWidth, int64_t{b.m_nLeft} + b.m_nWidth);
    const int64_t bottom = std::max<int64_t>(int64_t{a.m_nTop} + a.m_nHeight, int64_t{b.m_nTop} + b.m_nHeight);
    return CQVGuiExtent(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                        static_cast<int>(bottom - top));
}
