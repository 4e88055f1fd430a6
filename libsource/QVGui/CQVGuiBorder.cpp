/*
 * Draws a framed panel: one corner image and one edge image, turned and flipped to form the frame,
 * around a fill that is stretched, centred or tiled. The parameters keep image names and settings,
 * while the border they belong to owns the images, so assigning parameters rebuilds images through
 * the link back to that border. That link has to be in place before a name can produce an image.
 * Sizes are worked out afresh from the current extent on each draw and each inner-area query, in
 * 64 bits, and narrowed to int only when handed on.
 */
#include <algorithm>
#include <vector>

#include "COzmGUIImage.h"
#include "CQVGuiDrawable.h"
#include "CQVGuiLayer.h"
#include "CResGFF.h"

namespace {

// Tiles past this many pixels from the border's start are off any screen:
// the walks stop there, whatever size a layout asks for.
constexpr int64_t kMaxPixels = 32768;
// A tiled fill never draws more quads than this.
constexpr int64_t kMaxFillTiles = 65536;

// The old image is destroyed before the new one is made, so no other pointer to it may be kept. An
// invalid name leaves null, which the drawing code takes as a part to leave out.
void Remake(COzmGUIImage*& image, const CResRef& name) {
    delete image;
    image = nullptr;
    if (name.IsValid()) {
        char text[CResRef::kLength + 1];
        name.CopyToString(text);
        image = g_cQVGuiLayer.NewImage(text);
    }
}

// Saturates instead of wrapping, so an oversized layout value stays at the far end of the int
// range and doesn't come back with the opposite sign.
int Clamp32(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Tiles along one side: count, length of each and how many are one pixel
// longer; with none, the corners widen to meet.
struct Tiles {
    int64_t count = 0;
    int64_t length = 0;
    int64_t longer = 0;
};

// Fits whole tiles into the gap and spreads the remainder, so that count * length + longer equals
// inner whenever count is not 0. With inner 100 and edge 32 there are 3 tiles and 4 pixels over:
// length 33, longer 1, giving 34 + 33 + 33.
Tiles CountTiles(int64_t inner, int64_t edge) {
    Tiles t;
    if (inner > 0) {
        t.count = edge != 0 ? inner / edge : 0;
        // A gap of at least half an edge gets one squeezed tile: inner 20 with edge 32 gives a
        // leftover of -12 and a length of 20. Inner 10 gives no tile. An edge of 0 also lands here
        // and yields one tile as long as the gap.
        if (t.count == 0 && inner >= edge / 2)
            t.count = 1;
    }
    if (t.count >= 1) {
        const int64_t leftover = inner - t.count * edge;
        t.length = edge + leftover / t.count;
        t.longer = leftover - (leftover / t.count) * t.count;
    }
    return t;
}

}  // namespace

// Copies the settings but not the owner: each border keeps its own link, and the closing SetBorder
// makes images for this one and shares none with the source.
CQVGuiBorderParams& CQVGuiBorderParams::operator=(const CQVGuiBorderParams& other) {
    if (this == &other)
        return *this;
    // Takes the resolved dimension, not the raw field. A source with dimension 0 and a corner
    // image 16 pixels high hands over a fixed 16.
    m_nDimension = other.GetBorderDim();
    m_nInnerOffset = other.m_nInnerOffset;
    m_nInnerOffsetY = other.m_nInnerOffsetY != 0 ? other.m_nInnerOffsetY : other.m_nInnerOffset;
    m_fFillRotation = other.m_fFillRotation;
    m_fAlpha = other.m_fAlpha;
    m_vColor = other.m_vColor;
    m_nFlags = other.m_nFlags;
    m_cCorner = other.m_cCorner;
    m_cEdge = other.m_cEdge;
    m_cFill = other.m_cFill;
    SetBorder(m_pOwner);
    return *this;
}

// The names passed are the stored ones, so without force each setter would see no change and make
// no image. With a null border the names are only kept.
void CQVGuiBorderParams::SetBorder(CQVGuiBorder* border) {
    m_pOwner = border;
    SetCornerImage(m_cCorner, 1);
    SetEdgeImage(m_cEdge, 1);
    SetFillImage(m_cFill, 1);
}

// Unforced calls with the current name return early and keep the existing image. Without an owner
// the name is still recorded, and a later SetBorder makes the image from it.
void CQVGuiBorderParams::SetCornerImage(const CResRef& name, int force) {
    if (!force && name == m_cCorner)
        return;
    m_cCorner = name;
    if (m_pOwner != nullptr)
        Remake(m_pOwner->m_pCorner, name);
}

void CQVGuiBorderParams::SetEdgeImage(const CResRef& name, int force) {
    if (!force && name == m_cEdge)
        return;
    m_cEdge = name;
    if (m_pOwner != nullptr)
        Remake(m_pOwner->m_pEdge, name);
}

void CQVGuiBorderParams::SetFillImage(const CResRef& name, int force) {
    if (!force && name == m_cFill)
        return;
    m_cFill = name;
    if (m_pOwner != nullptr)
        Remake(m_pOwner->m_pFill, name);
}

// Clears the three pulse bits before setting them and leaves the other bits of m_nFlags as they
// were. The edge and fill bits have an effect only together with kPulsing.
void CQVGuiBorderParams::SetPulsingAlpha(int pulsing, int pulseEdges, int pulseFill) {
    m_nFlags = static_cast<uint8_t>((m_nFlags & ~(kPulsing | kPulseEdges | kPulseFill)) | (pulsing ? kPulsing : 0) |
                                    (pulseEdges ? kPulseEdges : 0) | (pulseFill ? kPulseFill : 0));
}

// An explicit dimension wins. Otherwise the corner's height stands for the whole thickness, but
// only if both corner and edge images exist. Zero tells callers to measure the images themselves.
int CQVGuiBorderParams::GetBorderDim() const {
    if (m_nDimension != 0)
        return m_nDimension;
    if (m_pOwner != nullptr && m_pOwner->m_pCorner != nullptr && m_pOwner->m_pEdge != nullptr)
        return m_pOwner->m_pCorner->GetImageHeight();
    return 0;
}

// The setters need this link to know whose images to make, and parameter assignment never replaces
// it.
CQVGuiBorder::CQVGuiBorder() {
    m_cParams.m_pOwner = this;
}

CQVGuiBorder::~CQVGuiBorder() {
    delete m_pCorner;
    delete m_pEdge;
    delete m_pFill;
}

// Assigning the parameters also creates the images, since m_cParams already points back to this
// border.
void CQVGuiBorder::Initialize(const CQVGuiExtent& extent, const CQVGuiBorderParams& params) {
    SetExtent(extent);
    m_cParams = params;
}

// Gives the area inside the frame, widened by the inner offsets. For extent 0, 0, 100, 50 with
// dimension 16 and offset 4, the inside is 16, 16, 68, 18 and the result 12, 12, 76, 26.
CQVGuiExtent CQVGuiBorder::GetInnerExtent() const {
    const CQVGuiExtent& e = m_cExtent;
    int64_t cornerW = 0, cornerH = 0, edgeW = 0;
    const int dim = m_cParams.GetBorderDim();
    if (dim != 0) {
        cornerW = cornerH = edgeW = dim;
    } else if (m_pCorner != nullptr && m_pEdge != nullptr && e.m_nWidth != 0 && e.m_nHeight != 0) {
        cornerW = m_pCorner->GetImageWidth();
        cornerH = m_pCorner->GetImageHeight();
        edgeW = m_pEdge->GetImageWidth();
    }
    int64_t left, width, top, height;
    const int64_t innerW = int64_t{e.m_nWidth} - 2 * cornerW;
    const int64_t tilesW = edgeW != 0 ? innerW / edgeW : 0;
    // The same half-edge rule as in CountTiles: where no edge tile fits, the corners meet and the
    // inside shrinks to zero width at the middle. With width 38 and dimension 16, 6 pixels remain,
    // less than 8, so left moves by 19.
    if (innerW < 1 || (tilesW == 0 && innerW < edgeW / 2)) {
        left = int64_t{e.m_nLeft} + e.m_nWidth / 2;
        width = 0;
    } else {
        left = e.m_nLeft + cornerW;
        width = std::max<int64_t>(innerW, 0);
    }
    const int64_t innerH = int64_t{e.m_nHeight} - 2 * cornerH;
    const int64_t tilesH = edgeW != 0 ? innerH / edgeW : 0;
    if (innerH < 1 || (tilesH == 0 && innerH < edgeW / 2)) {
        top = int64_t{e.m_nTop} + e.m_nHeight / 2;
        height = 0;
    } else {
        top = e.m_nTop + cornerH;
        height = std::max<int64_t>(innerH, 0);
    }
    // Sideways the offset can't exceed the border's thickness, so a positive one adds nothing when
    // the dimension is 0. Negative offsets pass through and shrink the area.
    const int64_t ox = std::min<int64_t>(m_cParams.m_nInnerOffset, dim);
    // Zero means no separate vertical offset: the horizontal setting is used, as it was before the
    // cap above.
    const int64_t oy = m_cParams.m_nInnerOffsetY != 0 ? m_cParams.m_nInnerOffsetY : m_cParams.m_nInnerOffset;
    return CQVGuiExtent(Clamp32(left - ox), Clamp32(top - oy), Clamp32(width + 2 * ox), Clamp32(height + 2 * oy));
}

// The time step is unused: the pulsing alpha is taken as it stands at the time of the call.
void CQVGuiBorder::Draw(float) {
    const CQVGuiExtent& e = m_cExtent;
    if (e.m_nWidth == 0 || e.m_nHeight == 0)
        return;
    const uint8_t flags = m_cParams.m_nFlags;
    const bool pulsing = (flags & CQVGuiBorderParams::kPulsing) != 0;
    // A throbbing border changes on its own, within its extent.
    const bool region = pulsing && (flags & (CQVGuiBorderParams::kPulseEdges | CQVGuiBorderParams::kPulseFill)) != 0 &&
                        g_cQVGuiLayer.BeginRegion != nullptr && g_cQVGuiLayer.EndRegion != nullptr;
    if (region) {
        // Quads queued before this border must go out before the region opens, or they would be
        // drawn as part of it. The flush before EndRegion likewise gets this border's own quads
        // out in time.
        g_cQVGuiLayer.FlushBuffer(COzmGUIImage::cm_fAlpha);
        g_cQVGuiLayer.BeginRegion(e.m_nLeft, e.m_nTop, e.m_nWidth, e.m_nHeight);
    }
    DrawParts(pulsing, flags);
    if (region) {
        g_cQVGuiLayer.FlushBuffer(COzmGUIImage::cm_fAlpha);
        g_cQVGuiLayer.EndRegion();
    }
}

// Draws corners, then edges, then the fill. The edges depend on the corner image: without one no
// edge is drawn and the fill gets the whole extent.
void CQVGuiBorder::DrawParts(bool pulsing, uint8_t flags) {
    const CQVGuiExtent& e = m_cExtent;
    // The pulsing alpha replaces the parameter alpha, it doesn't scale it. Edges and fill choose
    // separately, so one can throb while the other stays steady.
    const float edgeAlpha = pulsing && (flags & CQVGuiBorderParams::kPulseEdges) ? m_fPulsingAlpha : m_cParams.m_fAlpha;
    const float fillAlpha = pulsing && (flags & CQVGuiBorderParams::kPulseFill) ? m_fPulsingAlpha : m_cParams.m_fAlpha;
    const Vector& colour = m_cParams.m_vColor;
    const int64_t l = e.m_nLeft, t = e.m_nTop, w = e.m_nWidth, h = e.m_nHeight;
    CQVGuiExtent fillArea = e;
    if (m_pCorner != nullptr) {
        int64_t cornerW, cornerH, edgeW;
        const int dim = m_cParams.GetBorderDim();
        if (dim != 0) {
            cornerW = cornerH = edgeW = dim;
        } else {
            cornerW = m_pCorner->GetImageWidth();
            cornerH = m_pCorner->GetImageHeight();
            edgeW = m_pEdge != nullptr ? m_pEdge->GetImageWidth() : cornerW;
        }
        int64_t leftW = cornerW, rightW = cornerW, topH = cornerH, bottomH = cornerH;
        const Tiles across = CountTiles(w - 2 * cornerW, edgeW);
        // Without a tile between them the two corners share the side, the second taking the odd
        // pixel: width 41 splits into 20 and 21. The height is treated the same way below.
        if (across.count == 0) {
            leftW = w / 2;
            rightW = w / 2 + w % 2;
        }
        const Tiles down = CountTiles(h - 2 * cornerH, edgeW);
        if (down.count == 0) {
            topH = h / 2;
            bottomH = h / 2 + h % 2;
        }
        auto quad = [&](COzmGUIImage* image, int64_t x, int64_t y, int64_t qw, int64_t qh, unsigned char flip,
                        float angle) {
            image->DrawBuffered(Clamp32(x), Clamp32(y), Clamp32(qw), Clamp32(qh), flip, angle, colour, edgeAlpha);
        };
        // One image serves all four corners: as it is at the top left, with flip 4 at the bottom
        // left, turned by 180 degrees at the bottom right and with flip 8 at the top right.
        quad(m_pCorner, l, t, leftW, topH, 0, 0.0f);
        quad(m_pCorner, l, t + h - bottomH, leftW, bottomH, 4, 0.0f);
        quad(m_pCorner, l + w - rightW, t + h - bottomH, rightW, bottomH, 0, 180.0f);
        quad(m_pCorner, l + w - rightW, t, rightW, topH, 8, 0.0f);
        if (m_pEdge != nullptr) {
            int64_t x = l + leftW;
            for (int64_t i = 0; i < across.count && x - l < kMaxPixels; ++i) {
                // The first tiles take the spare pixels, so the row ends exactly at the right
                // corner. With w 133 and dimension 32, tiles of 35 and 34 start at 32 and 67 and
                // end at 101, which is 133 - 32.
                const int64_t len = across.length + (i < across.longer ? 1 : 0);
                quad(m_pEdge, x, t, len, topH, 0, 0.0f);
                quad(m_pEdge, x, t + h - bottomH, len, bottomH, 0, 180.0f);
                x += len;
            }
            int64_t y = t + topH;
            for (int64_t i = 0; i < down.count && y - t < kMaxPixels; ++i) {
                const int64_t len = down.length + (i < down.longer ? 1 : 0);
                // The sides reuse the edge image turned by 90 and 270 degrees. The size is still
                // given as it lies on screen: corner width across, len down.
                quad(m_pEdge, l, y, leftW, len, 0, 90.0f);
                quad(m_pEdge, l + w - rightW, y, rightW, len, 0, 270.0f);
                y += len;
            }
        }
        // The fill doesn't go through DrawBuffered, so the queued frame has to be flushed here to
        // be drawn before it.
        g_cQVGuiLayer.FlushBuffer(COzmGUIImage::cm_fAlpha);
        fillArea = CQVGuiExtent(Clamp32(l + leftW), Clamp32(t + topH), Clamp32(w - leftW - rightW),
                                Clamp32(h - topH - bottomH));
    }
    if (m_pFill != nullptr) {
        // kFillStretchExtent covers the frame's area too; the other styles stay within what the
        // corners leave free.
        DrawFill(m_cParams.GetFillStyle() == CQVGuiBorderParams::kFillStretchExtent ? e : fillArea, fillAlpha);
        g_cQVGuiLayer.FlushBuffer(COzmGUIImage::cm_fAlpha);
    }
}

// Needs a fill image, which DrawParts checks. Any style other than the two stretches and the
// centre one is tiled.
void CQVGuiBorder::DrawFill(const CQVGuiExtent& area, float alpha) {
    const Vector& colour = m_cParams.m_vColor;
    const float angle = m_cParams.m_fFillRotation;
    const int64_t ax = area.m_nLeft, ay = area.m_nTop, aw = area.m_nWidth, ah = area.m_nHeight;
    auto draw = [&](int64_t x, int64_t y, int64_t w, int64_t h) {
        m_pFill->Draw(Clamp32(x), Clamp32(y), Clamp32(w), Clamp32(h), 0, angle, colour, alpha);
    };
    const int style = m_cParams.GetFillStyle();
    if (style == CQVGuiBorderParams::kFillStretch || style == CQVGuiBorderParams::kFillStretchExtent) {
        draw(ax, ay, aw, ah);
        return;
    }
    const int64_t tw = m_pFill->GetImageWidth(), th = m_pFill->GetImageHeight();
    if (style == CQVGuiBorderParams::kFillCentre) {
        // An image smaller than the area keeps its size and is centred: 64 in 100 starts 18 pixels
        // in. A larger one is shrunk to the area, each axis on its own.
        const int64_t x = tw < aw ? ax + (aw - tw) / 2 : ax, dw = tw < aw ? tw : aw;
        const int64_t y = th < ah ? ay + (ah - th) / 2 : ay, dh = th < ah ? th : ah;
        draw(x, y, dw, dh);
        return;
    }
    // The tile size is a divisor below, so an image without size draws nothing.
    if (tw < 1 || th < 1)
        return;
    Tiles cols, rows;
    cols.count = aw / tw;
    rows.count = ah / th;
    // Whole tiles are stretched to fill the area: 200 pixels with a 64 pixel image give 3 columns
    // of 67, 67 and 66. There is no half-tile rule here: an area smaller than one tile gets a
    // single tile squeezed to fit.
    if (cols.count >= 1) {
        cols.length = tw + (aw - cols.count * tw) / cols.count;
        cols.longer = (aw - cols.count * tw) % cols.count;
    } else {
        cols = Tiles{1, aw, 0};
    }
    if (rows.count >= 1) {
        rows.length = th + (ah - rows.count * th) / rows.count;
        rows.longer = (ah - rows.count * th) % rows.count;
    } else {
        rows = Tiles{1, ah, 0};
    }
    // The tiles go to the image in one list (kept between frames), which
    // draws them with one set-up.
    static std::vector<int> tiles;
    // All borders share this list, so it must be emptied for each fill; clearing keeps its memory
    // for the next one.
    tiles.clear();
    int64_t y = ay, drawn = 0;
    for (int64_t r = 0; r < rows.count && y - ay < kMaxPixels; ++r) {
        const int64_t rh = rows.length + (r < rows.longer ? 1 : 0);
        int64_t x = ax;
        // The pixel limit alone isn't enough: one-pixel tiles over 32768 by 32768 pixels would ask
        // for about a billion quads.
        for (int64_t c = 0; c < cols.count && x - ax < kMaxPixels && drawn++ < kMaxFillTiles; ++c) {
            const int64_t cw = cols.length + (c < cols.longer ? 1 : 0);
            // Each tile is four ints in the order x, y, width, height; the count passed to
            // DrawTiles relies on that.
            tiles.insert(tiles.end(), {Clamp32(x), Clamp32(y), Clamp32(cw), Clamp32(rh)});
            x += cw;
        }
        y += rh;
    }
    m_pFill->DrawTiles(tiles.data(), static_cast<int>(tiles.size() / 4), 0, angle, colour, alpha);
}

// A missing struct leaves the border as it was. In a struct that is present, an absent field falls
// back to the default given here, so an absent image name removes that image.
void CQVGuiBorder::Load(CResGFF* gff, CResStruct& parent, const CQelString& label) {
    CResStruct s;
    if (gff == nullptr || !gff->GetStructFromStruct(&s, &parent, label.CStr()))
        return;
    int found = 0;
    m_cParams.SetCornerImage(gff->ReadFieldCResRef(&s, "CORNER", found, CResRef()), 0);
    m_cParams.SetEdgeImage(gff->ReadFieldCResRef(&s, "EDGE", found, CResRef()), 0);
    m_cParams.SetFillImage(gff->ReadFieldCResRef(&s, "FILL", found, CResRef()), 0);
    m_cParams.SetFillStyle(gff->ReadFieldINT(&s, "FILLSTYLE", found, 0));
    m_cParams.m_nDimension = gff->ReadFieldINT(&s, "DIMENSION", found, 0);
    m_cParams.m_nInnerOffset = gff->ReadFieldINT(&s, "INNEROFFSET", found, 0);
    m_cParams.m_nInnerOffsetY = gff->ReadFieldINT(&s, "INNEROFFSETY", found, 0);
    m_cParams.m_vColor = gff->ReadFieldVector(&s, "COLOR", found, Vector(1.0f, 1.0f, 1.0f));
    const uint8_t pulsing = gff->ReadFieldBYTE(&s, "PULSING", found, 0);
    // Bit 0 pulses the edges and bit 1 the fill, so 3 pulses both. A value such as 4 sets kPulsing
    // alone, which changes no alpha.
    m_cParams.SetPulsingAlpha(pulsing != 0, pulsing & 1, pulsing & 2);
}
