/*
 * Keeps a text's parameters (string, font, colour, alignment) in step with the renderer string
 * that draws them, and edits the value of a typed text. Setters store their value first and pass
 * it on only when there is an owner with a renderer string, so parameters can be filled in before
 * one exists. Initialize and Load ask the layer for that string at once, while a text set up in
 * code gets it at its first draw. The edit text keeps its value apart from the shown text, which
 * may carry a caret.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "COzmGUIImage.h"
#include "COzmGUIString.h"
#include "CQVGuiDrawable.h"
#include "CQVGuiLayer.h"
#include "CQVGuiManager.h"
#include "CResGFF.h"
#include "CTlkTable.h"

namespace {

constexpr char kDefaultFont[] = "dialogfont16x16";

}  // namespace

// Gives an empty string while no talk table is set.
CQelString GuiTalkText(uint32_t strRef) {
    return g_pTlkTable != nullptr ? g_pTlkTable->GetSimpleString(strRef) : CQelString();
}

CQVGuiTextParams::CQVGuiTextParams() {
    SetBaseFont(CResRef(kDefaultFont));
}

CQVGuiTextParams::CQVGuiTextParams(const CQelString& text, const CResRef& font, const Vector& colour, int alignment,
                                   float alpha)
    : m_sText(text), m_vColor(colour), m_fAlpha(alpha), m_vDefaultColor(colour),
      m_nFlags(static_cast<uint8_t>(alignment & kAlignmentMask)) {
    SetBaseFont(font);
}

// The owner is not copied: the target stays bound to its own text, and if it has one, the new
// values are pushed into that text's renderer string.
CQVGuiTextParams& CQVGuiTextParams::operator=(const CQVGuiTextParams& other) {
    if (this == &other)
        return *this;
    m_sText = other.m_sText;
    m_nStrRef = other.m_nStrRef;
    m_cFont = other.m_cFont;
    m_vColor = other.m_vColor;
    m_fAlpha = other.m_fAlpha;
    m_vDefaultColor = other.m_vDefaultColor;
    m_nFlags = other.m_nFlags;
    std::memcpy(m_szBaseFont, other.m_szBaseFont, sizeof m_szBaseFont);
    if (m_pOwner != nullptr)
        SetTextObject(m_pOwner);
    return *this;
}

// A box with a zero width or height is not wrapped; SetExtent wraps it once it has a size.
void CQVGuiTextParams::Rewrap() {
    if (m_pOwner != nullptr && m_pOwner->m_pString != nullptr && m_pOwner->GetExtent().m_nWidth != 0 &&
        m_pOwner->GetExtent().m_nHeight != 0)
        m_pOwner->m_pString->WrapStrings(-1);
}

void CQVGuiTextParams::SetText(const CQelString& text) {
    m_sText = text;
    // Literal text drops the string reference, so a caller that wants both must set the reference
    // afterwards.
    m_nStrRef = kNoStrRef;
    if (m_pOwner != nullptr && m_pOwner->m_pString != nullptr) {
        m_pOwner->m_pString->SetString(const_cast<char*>(m_sText.CStr()));
        Rewrap();
    }
}

void CQVGuiTextParams::SetStrRef(uint32_t strRef) {
    m_nStrRef = strRef;
    // Without a reference the current text stays, which lets Load read TEXT first and have STRREF
    // replace it only when given.
    if (strRef == kNoStrRef)
        return;
    m_sText = GuiTalkText(strRef);
    if (m_pOwner != nullptr && m_pOwner->m_pString != nullptr) {
        m_pOwner->m_pString->SetString(const_cast<char*>(m_sText.CStr()));
        Rewrap();
    }
}

void CQVGuiTextParams::SetAlignment(int alignment) {
    // Only the alignment bits change, as the pulsing flag shares this byte.
    m_nFlags = static_cast<uint8_t>((m_nFlags & ~kAlignmentMask) | (alignment & kAlignmentMask));
    if (m_pOwner != nullptr && m_pOwner->m_pString != nullptr) {
        m_pOwner->m_pString->SetAlignment(static_cast<unsigned char>(GetAlignment()));
        Rewrap();
    }
}

void CQVGuiTextParams::SetFont(const CResRef& font) {
    m_cFont = font;
    if (m_pOwner != nullptr && m_pOwner->m_pString != nullptr && font.IsValid()) {
        char name[CResRef::kLength + 1];
        font.CopyToString(name);
        m_pOwner->m_pString->SetFontTexture(name);
        Rewrap();
    }
}

// Keeps the requested name apart from m_cFont, which holds the name actually used, so ReSetFont
// starts again from the original and not from a name already changed.
void CQVGuiTextParams::SetBaseFont(const CResRef& font) {
    font.CopyToString(m_szBaseFont);
    m_szBaseFont[CResRef::kLength] = 0;
    SetFontRename();
}

void CQVGuiTextParams::ReSetFont() {
    SetFontRename();
}

void CQVGuiTextParams::SetFontRename() {
    char name[kFontBuffer];
    // Works on a copy because GetUpdatedFontName rewrites the buffer it is given.
    std::memcpy(name, m_szBaseFont, sizeof name);
    CQVGuiManager::GetUpdatedFontName(name, sizeof name);
    char current[CResRef::kLength + 1];
    m_cFont.CopyToString(current);
    if (!CQelString(current).CompareNoCase(name))
        SetFont(CResRef(name));
}

void CQVGuiTextParams::SetColor(const Vector& colour) {
    m_vColor = colour;
    if (m_pOwner != nullptr && m_pOwner->m_pString != nullptr)
        m_pOwner->m_pString->SetColor(colour);
}

void CQVGuiTextParams::SetDefaultColor(const Vector& colour) {
    m_vDefaultColor = colour;
    SetColor(colour);
}

void CQVGuiTextParams::SetTextObject(CQVGuiText* text) {
    m_pOwner = text;
    if (text == nullptr)
        return;
    // An existing renderer string is kept and brought up to date by the setters below.
    if (text->m_pString == nullptr) {
        char font[CResRef::kLength + 1];
        m_cFont.CopyToString(font);
        text->m_pString = g_cQVGuiLayer.NewString(const_cast<char*>(m_sText.CStr()), font, m_vColor, 1.0f);
    }
    // SetText clears the reference, so it is saved here and put back at the end.
    const uint32_t strRef = m_nStrRef;
    SetFontRename();
    SetText(m_sText);
    SetAlignment(GetAlignment());
    SetColor(m_vColor);
    m_nStrRef = strRef;
}

CQVGuiText::CQVGuiText() {
    m_cParams.m_pOwner = this;
}

CQVGuiText::~CQVGuiText() {
    delete m_pString;
}

// The new string starts without the old one's box, alignment or wrapping, so callers must apply
// these again.
void CQVGuiText::RemakeString(float alpha) {
    delete m_pString;
    char font[CResRef::kLength + 1];
    m_cParams.m_cFont.CopyToString(font);
    m_pString = g_cQVGuiLayer.NewString(const_cast<char*>(m_cParams.m_sText.CStr()), font, m_cParams.m_vColor, alpha);
}

void CQVGuiText::Initialize(const CQVGuiExtent& extent, const CQVGuiTextParams& params, float alpha) {
    // With no owner set, the assignment only stores values and does not push them into the old
    // string, which RemakeString is about to delete.
    m_cParams.m_pOwner = nullptr;
    m_cParams = params;
    RemakeString(alpha);
    m_cParams.m_pOwner = this;
    m_cExtent = extent;
    if (m_pString == nullptr)
        return;
    m_pString->SetPositionBoundingRect(extent.m_nLeft, extent.m_nTop);
    m_pString->SetSizeBoundingRect(extent.m_nWidth, extent.m_nHeight);
    m_pString->SetAlignment(static_cast<unsigned char>(m_cParams.GetAlignment()));
    m_pString->WrapStrings(-1);
}

void CQVGuiText::SetExtent(const CQVGuiExtent& extent) {
    m_cExtent = extent;
    // The extent is kept even without a string; Draw applies it after creating one.
    if (m_pString == nullptr)
        return;
    m_pString->SetPositionBoundingRect(extent.m_nLeft, extent.m_nTop);
    m_pString->SetSizeBoundingRect(extent.m_nWidth, extent.m_nHeight);
    if (extent.m_nWidth != 0 && extent.m_nHeight != 0)
        m_pString->WrapStrings(-1);
}

int CQVGuiText::GetFontHeight() {
    if (m_pString == nullptr)
        return 0;
    const int height = m_pString->GetFontPixelHeight();
    // Fonts below 16 pixels count one pixel more: 15 gives 16, and 16 stays 16.
    return height < 16 ? height + 1 : height;
}

int CQVGuiText::GetIdealHeight() {
    if (m_pString == nullptr)
        return 0;
    // The cap comes before the extra pixel, so a small font can give kMostIdealHeight + 1.
    const int height = std::min(m_pString->GetIdealPixelHeight(-1), kMostIdealHeight);
    return m_pString->GetFontPixelHeight() < 16 ? height + 1 : height;
}

// Finds a narrow width that keeps the height the text has at the scaled base width, by trying
// widths 10 pixels apart. From 400, if the height first changes at 200, the result is 210.
void CQVGuiText::GetIdealWidthAndHeight(int* width, int* height) {
    *width = 0;
    *height = 0;
    if (m_pString == nullptr)
        return;
    const int start = static_cast<int>(static_cast<float>(m_nIdealWidthBase) * g_cQVGuiLayer.GetTextScalar());
    int n = start;
    const int h0 = m_pString->GetIdealPixelHeight(n);
    while (m_pString->GetIdealPixelHeight(n) == h0) {
        n -= 10;
        // The height never changed on the way down, so the width falls back to the start plus 10.
        if (n < 1) {
            n = start;
            break;
        }
    }
    *width = n + 10;
    const int capped = std::min(h0, kMostIdealHeight);
    *height = m_pString->GetFontPixelHeight() < 16 ? capped + 1 : capped;
}

void CQVGuiText::Draw(float) {
    if (m_pString == nullptr) {
        // A text set up in code gets its renderer string when first drawn.
        if (m_cParams.m_sText == "")
            return;
        // The string must exist before SetExtent can place and wrap it.
        m_cParams.SetTextObject(this);
        SetExtent(m_cExtent);
        if (m_pString == nullptr)
            return;
    }
    const bool pulsing = (m_cParams.m_nFlags & CQVGuiTextParams::kPulsing) != 0;
    // A throbbing text changes on its own: within a band of the viewport's
    // width around its lines (a line may run past the text's own width).
    const bool region = pulsing && g_cQVGuiLayer.BeginRegion != nullptr && g_cQVGuiLayer.EndRegion != nullptr;
    if (region) {
        int x = 0, y = 0, w = 0, h = 0;
        m_pString->GetPositionBoundingRect(x, y);
        m_pString->GetSizeBoundingRect(w, h);
        const int64_t line = std::max(m_pString->GetFontPixelHeight(), 1);
        // Takes the taller of the wrapped lines and the box, in 64 bits so that large values
        // cannot overflow.
        const int64_t lines = std::max<int64_t>(int64_t{m_pString->GetNumLines()} * line, h);
        const int64_t top = int64_t{y} - line, height = lines + 2 * line;
        // Flushes what was buffered earlier before the region opens; the second flush sends this
        // text out before it closes.
        g_cQVGuiLayer.FlushBuffer(COzmGUIImage::cm_fAlpha);
        g_cQVGuiLayer.BeginRegion(-32768, static_cast<int>(std::clamp<int64_t>(top, -32768, 32767)), 65535,
                                  static_cast<int>(std::clamp<int64_t>(height, 1, 32767)));
    }
    // A pulsing text ignores its own alpha.
    m_pString->Draw(pulsing ? TextPulsingAlpha() : m_cParams.m_fAlpha);
    if (region) {
        g_cQVGuiLayer.FlushBuffer(COzmGUIImage::cm_fAlpha);
        g_cQVGuiLayer.EndRegion();
    }
}

void CQVGuiText::Load(CResGFF* gff, CResStruct& parent, const CQelString& label) {
    CResStruct s;
    // A missing struct leaves the text as it was.
    if (gff == nullptr || !gff->GetStructFromStruct(&s, &parent, label.CStr()))
        return;
    int found = 0;
    m_cParams.SetBaseFont(gff->ReadFieldCResRef(&s, "FONT", found, CResRef(kDefaultFont)));
    m_cParams.SetDefaultColor(gff->ReadFieldVector(&s, "COLOR", found, Vector(1.0f, 1.0f, 1.0f)));
    m_cParams.SetText(gff->ReadFieldCQelString(&s, "TEXT", found, CQelString()));
    m_cParams.SetStrRef(gff->ReadFieldDWORD(&s, "STRREF", found, CQVGuiTextParams::kNoStrRef));
    m_cParams.SetAlignment(gff->ReadFieldINT(&s, "ALIGNMENT", found, 9));
    m_cParams.SetPulsing(gff->ReadFieldBYTE(&s, "PULSING", found, 0) & 1);
    RemakeString(1.0f);
    // Applies the loaded values to the remade string; SetExtent then places and wraps it.
    m_cParams.SetTextObject(this);
    SetExtent(m_cExtent);
}

// The caret is added only to the shown text: value "abc" appears as "abc_" while m_sValue stays
// "abc".
void CQVGuiEditText::ShowValue() {
    if (!m_bCaretVisible) {
        m_cParams.SetText(m_sValue);
        return;
    }
    CQelString shown;
    shown.Format("%s_", m_sValue.CStr());
    m_cParams.SetText(shown);
}

void CQVGuiEditText::SetText(const CQelString& value) {
    m_sValue = value;
    ShowValue();
}

void CQVGuiEditText::AddNewChar(const char* chars) {
    if (chars == nullptr)
        return;
    // A negative maximum means no limit. The length is counted in bytes before appending: with a
    // maximum of 3, a value of 2 still accepts input and one of 3 refuses it.
    if (m_nMaxLength >= 0 && std::strlen(m_sValue.CStr()) >= static_cast<size_t>(m_nMaxLength))
        return;
    m_sValue = m_sValue + CQelString(chars);
    ShowValue();
}

void CQVGuiEditText::RemoveLastChar() {
    const size_t length = std::strlen(m_sValue.CStr());
    if (length == 0)
        return;
    m_sValue = m_sValue.Left(static_cast<int>(length - 1));
    ShowValue();
}

void CQVGuiEditText::SetCaretVisible(int visible) {
    m_bCaretVisible = visible ? 1 : 0;
    ShowValue();
}
