/*
 * Draws one texture inside a rectangle of the GUI. The parameters hold the texture name and packed
 * flags, and point back to the image that owns them, so changing the texture, alignment or draw
 * style rebuilds the renderer's image or the draw rectangle at once. Draw uses the rectangle
 * computed earlier, so a new extent has to go through SetExtent to show.
 */
#include "COzmGUIImage.h"
#include "CQVGuiDrawable.h"
#include "CQVGuiLayer.h"
#include "CResGFF.h"

CQVGuiImageParams::CQVGuiImageParams(const CResRef& texture, int drawStyle, int flip, float rotation, int alignment,
                                     float alpha, const Vector& colour)
    : m_cTexture(texture), m_fRotation(rotation), m_fAlpha(alpha), m_vColor(colour), m_nFlags(0) {
    // The flags must be zero by now, because the style and alignment setters replace just their
    // own bits and keep the rest.
    SetDrawStyle(drawStyle);
    SetFlip(flip);
    SetAlignment(alignment);
}

CQVGuiImageParams& CQVGuiImageParams::operator=(const CQVGuiImageParams& other) {
    if (this == &other)
        return *this;
    // m_pOwner is left alone: the target keeps its own image. The flags go in before SetImage,
    // which ends by computing the draw rectangle from them.
    m_fRotation = other.m_fRotation;
    m_fAlpha = other.m_fAlpha;
    m_vColor = other.m_vColor;
    m_nFlags = other.m_nFlags;
    SetImage(other.m_cTexture, 1);
    return *this;
}

void CQVGuiImageParams::SetImage(const CResRef& name, int force) {
    if (!force && name == m_cTexture)
        return;
    m_cTexture = name;
    // Parameters without an owner are plain data and keep just the name; SetImageObject loads the
    // texture later.
    if (m_pOwner == nullptr)
        return;
    // The pointer is cleared after the delete, so an invalid name leaves no image and
    // GetImageExtent then reports 0 by 0.
    delete m_pOwner->m_pImage;
    m_pOwner->m_pImage = nullptr;
    if (name.IsValid()) {
        char text[CResRef::kLength + 1];
        name.CopyToString(text);
        m_pOwner->m_pImage = g_cQVGuiLayer.NewImage(text);
    }
    m_pOwner->UpdateDrawRect();
}

void CQVGuiImageParams::SetAlignment(int alignment) {
    // The alignment sits in bits 6 to 11. 18 (2 and 16, centred both ways) is stored as 1152, and
    // the other flags survive the mask.
    m_nFlags = static_cast<uint16_t>((m_nFlags & ~(0x3F << 6)) | ((alignment & 0x3F) << 6));
    if (m_pOwner != nullptr)
        m_pOwner->UpdateDrawRect();
}

void CQVGuiImageParams::SetDrawStyle(int style) {
    m_nFlags = static_cast<uint16_t>((style & 1) != 0 ? m_nFlags | kOwnSize : m_nFlags & ~kOwnSize);
    if (m_pOwner != nullptr)
        m_pOwner->UpdateDrawRect();
}

void CQVGuiImageParams::SetImageObject(CQVGuiImage* image) {
    m_pOwner = image;
    // Forced, since the name is unchanged and an unforced call would return before loading.
    SetImage(m_cTexture, 1);
}

CQVGuiImage::CQVGuiImage() {
    m_cParams.m_pOwner = this;
}

CQVGuiImage::~CQVGuiImage() {
    delete m_pImage;
}

void CQVGuiImage::Initialize(const CQVGuiExtent& extent, const CQVGuiImageParams& params) {
    // The assignment already computes a rectangle from the old extent; SetExtent then replaces it
    // with the right one.
    m_cParams = params;
    SetExtent(extent);
}

void CQVGuiImage::SetExtent(const CQVGuiExtent& extent) {
    m_cExtent = extent;
    UpdateDrawRect();
}

void CQVGuiImage::GetImageExtent(int* width, int* height) const {
    *width = m_pImage != nullptr ? m_pImage->GetImageWidth() : 0;
    *height = m_pImage != nullptr ? m_pImage->GetImageHeight() : 0;
}

void CQVGuiImage::UpdateDrawRect() {
    const CQVGuiExtent& e = m_cExtent;
    // Style 0 stretches the texture over the extent. Otherwise a texture smaller than the extent
    // keeps its size and is aligned, and a larger one is squeezed into the extent, each axis on
    // its own.
    if (m_cParams.GetDrawStyle() == 0) {
        m_cDrawRect = e;
        return;
    }
    int tw = 0, th = 0;
    GetImageExtent(&tw, &th);
    const int align = m_cParams.GetAlignment();
    // With left 10, width 100 and a texture 40 wide, bit 4 puts the left edge at 70, bit 2 at 40
    // and bit 1 at 10. A higher bit wins over a lower one.
    if (tw < e.m_nWidth) {
        m_cDrawRect.m_nWidth = tw;
        if (align & 4)
            m_cDrawRect.m_nLeft = e.m_nLeft + e.m_nWidth - tw;
        else if (align & 2)
            m_cDrawRect.m_nLeft = e.m_nLeft + (e.m_nWidth - tw) / 2;
        else if (align & 1)
            m_cDrawRect.m_nLeft = e.m_nLeft;
    } else {
        m_cDrawRect.m_nLeft = e.m_nLeft;
        m_cDrawRect.m_nWidth = e.m_nWidth;
    }
    if (th < e.m_nHeight) {
        m_cDrawRect.m_nHeight = th;
        if (align & 32)
            m_cDrawRect.m_nTop = e.m_nTop + e.m_nHeight - th;
        else if (align & 16)
            m_cDrawRect.m_nTop = e.m_nTop + (e.m_nHeight - th) / 2;
        else if (align & 8)
            m_cDrawRect.m_nTop = e.m_nTop;
    } else {
        m_cDrawRect.m_nTop = e.m_nTop;
        m_cDrawRect.m_nHeight = e.m_nHeight;
    }
}

void CQVGuiImage::Draw(float) {
    if (m_pImage == nullptr || m_cExtent.m_nWidth == 0 || m_cExtent.m_nHeight == 0)
        return;
    const float alpha = (m_cParams.m_nFlags & CQVGuiImageParams::kPulsing) != 0 ? m_fPulsingAlpha : m_cParams.m_fAlpha;
    m_pImage->Draw(m_cDrawRect.m_nLeft, m_cDrawRect.m_nTop, m_cDrawRect.m_nWidth, m_cDrawRect.m_nHeight,
                   static_cast<unsigned char>(m_cParams.GetFlip()), m_cParams.m_fRotation, m_cParams.m_vColor,
                   alpha);
}

void CQVGuiImage::Load(CResGFF* gff, CResStruct& parent, const CQelString& label) {
    CResStruct s;
    if (gff == nullptr || !gff->GetStructFromStruct(&s, &parent, label.CStr()))
        return;
    int found = 0;
    m_cParams.SetImage(gff->ReadFieldCResRef(&s, "IMAGE", found, CResRef()), 0);
    m_cParams.SetDrawStyle(gff->ReadFieldINT(&s, "DRAWSTYLE", found, 0) & 1);
    m_cParams.SetFlip(gff->ReadFieldINT(&s, "FLIPSTYLE", found, 0) & 0x0F);
    m_cParams.SetAlignment(gff->ReadFieldINT(&s, "ALIGNMENT", found, 18));
    const float rotate = gff->ReadFieldFLOAT(&s, "ROTATE", found, 0.0f);
    // Tests the read of ROTATE just above, so no other read may come between: each one overwrites
    // found. Without that field the quarter turns apply, style 3 giving 270 degrees and a style
    // out of range 0.
    if (found) {
        m_cParams.m_fRotation = rotate;
    } else {
        static const float kQuarterTurns[4] = {0.0f, 90.0f, 180.0f, 270.0f};
        const int style = gff->ReadFieldINT(&s, "ROTATESTYLE", found, 0);
        m_cParams.m_fRotation = style >= 0 && style <= 3 ? kQuarterTurns[style] : 0.0f;
    }
}
