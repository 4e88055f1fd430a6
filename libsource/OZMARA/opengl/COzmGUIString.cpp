/*
 * Lays out a text in a bounding rectangle and draws it as one textured quad per character.
 * SetString and the rectangle setters store the text and its place in pixels, WrapStrings turns
 * them into lists of line widths and lengths, and Draw walks the text by those lengths.
 * WrapStrings therefore has to run after a change of text or width; until then Draw keeps the old
 * line breaks, and with no lines it draws no text. FollowTextScale comes first in wrapping,
 * measuring and drawing, so that the glyph size fits the current resolution. Metrics come from the
 * base font even when ChooseFont picks a larger atlas.
 */
#include "COzmGUIString.h"

#include <cstdlib>
#include <cstring>

#include "COzmGUIStringWrap.h"
#include "COzmTexture.h"
#include "OzmGL.h"
#include "OzmGLData.h"
#include "OzmGlobals.h"

#include <GL/gl.h>

// How far the pen moves past a button icon that is not drawn.
float s_skipXAmount = 0.01125f;

// Both queries may stay null; the two functions that ask them then answer no.
OzmControllerQuery g_pfnOzmJoystickConnected = nullptr;
OzmControllerQuery g_pfnOzmPsButtonIcons = nullptr;

namespace {

void GUIStringCap(int index, bool on) {
    if (on)
        OzmGlEnable(enableTranslationTable[index]);
    else
        OzmGlDisable(enableTranslationTable[index]);
}

// Expects 0 to 1, where 1 becomes 255. Nothing is clamped, so keeping colours and alpha in range
// is up to the caller.
unsigned char GUIStringByte(float unit) {
    return static_cast<unsigned char>(OzmGUIToInt(unit * 255.0f));
}

// The slot is emptied before the texture is released, so it never points at one that the release
// may have ended.
void Release(SafePointer<COzmTexture>& slot) {
    COzmTexture* texture = slot.Get();
    slot.Set(nullptr);
    OzmTextureRelease(texture);
}

// Overwrites the slot without releasing what it held; call Release first when it may be filled, as
// SetFontTexture does through ReleaseFonts.
void Load(SafePointer<COzmTexture>& slot, const char* name) {
    slot.Set(OzmTextureGetReference(name, nullptr));
}

int TextLength(const char* text) {
    return text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
}

// The texture corners are inset by du across and dv (du at the bottom)
// down, as the font atlases expect.
struct GlyphQuad {
    // A reference, so the metrics must outlive the quad; in Draw both are locals of the same call.
    const COzmGUIStringMetrics& metrics;
    float xs, lineHeight, du, dv;

    void Draw(unsigned char ch, float x, float y, const unsigned char rgba[4]) const {
        float ulu, ulv, lru, lrv;
        metrics.Glyph(ch, ulu, ulv, lru, lrv);
        // Glyph gives texture coordinates; their difference times xs is the width as a fraction of
        // the viewport.
        const float x2 = x + (lru - ulu) * xs;
        // y counts down from the top while the vertices count up: y 0.25 with a line height of
        // 0.05 gives 0.75 for the top and 0.70 for the bottom.
        const float top = 1.0f - y, bottom = 1.0f - (lineHeight + y);
        const float corners[4][4] = {{ulu - du, ulv - dv, x, top},
                                     {ulu - du, lrv - du, x, bottom},
                                     {lru - du, lrv - du, x2, bottom},
                                     {lru - du, ulv - dv, x2, top}};
        // Set per glyph, since white icons and coloured letters can share one line.
        if (g_OzmGlData.Color4ubv != nullptr)
            g_OzmGlData.Color4ubv(rgba);
        for (const float* c : corners) {
            // Has to precede the vertex call, which emits the corner with whatever texture
            // coordinate is current.
            if (g_OzmGlData.TexCoord2f != nullptr)
                g_OzmGlData.TexCoord2f(c[0], c[1]);
            const float xyz[3] = {c[2], c[3], 0.0f};
            if (g_OzmGlData.Vertex3fv != nullptr)
                g_OzmGlData.Vertex3fv(xyz);
        }
    }
};

}  // namespace

void OzmSetControllerQueries(OzmControllerQuery joystickConnected, OzmControllerQuery psButtonIcons) {
    g_pfnOzmJoystickConnected = joystickConnected;
    g_pfnOzmPsButtonIcons = psButtonIcons;
}

bool OzmIsJoystickConnected() {
    return g_pfnOzmJoystickConnected != nullptr && g_pfnOzmJoystickConnected();
}

bool OzmIsPsButtonIcons() {
    return g_pfnOzmPsButtonIcons != nullptr && g_pfnOzmPsButtonIcons();
}

// The caller owns the new string and deletes it.
COzmGUIString* NewCOzmGUIString(char* text, char* font, Vector const& colour, float size) {
    return new COzmGUIStringInternal(text, font, colour, size);
}

COzmGUIStringInternal::COzmGUIStringInternal(char* text, char* font, Vector const& colour, float size)
    : m_vColor(colour) {
    SetString(text);
    LoadFonts(font);
    m_fTextScale = GetResolutionTextScalar();
    // The text scale is already multiplied in, and m_fTextScale remembers which one, so that
    // FollowTextScale can exchange it later.
    m_fGlyphScale = size * m_fTextScale;
}

COzmGUIStringInternal::~COzmGUIStringInternal() {
    ReleaseFonts();
    delete[] m_pText;
}

// A null name leaves the slots alone. The names are searched for as substrings, so a longer name
// that contains one also gets the larger atlases.
void COzmGUIStringInternal::LoadFonts(char* name) {
    if (name == nullptr)
        return;
    Load(m_pFont, name);
    if (std::strstr(name, "dialogfont16x16b") != nullptr || std::strstr(name, "dialogfont10x10b") != nullptr) {
        Load(m_pFontDouble, "d2xfont16x16b");
        Load(m_pFontTriple, "d3xfont16x16b");
        Load(m_pButtonFont, "diafnt16x16b_ps");
        m_pButtonFont.Get()->SetFilter(false);
        Load(m_pButtonFontDouble, "d2xfont16x16b_ps");
        Load(m_pButtonFontTriple, "d3xfont16x16b_ps");
    } else if (std::strstr(name, "fnt_d16x16b") != nullptr) {
        Load(m_pFontDouble, "d2xfnt_d16x16b");
        Load(m_pFontTriple, "d3xfnt_d16x16b");
    }
}

// Emptied slots go through as well, so calling it again before new fonts are loaded is possible.
void COzmGUIStringInternal::ReleaseFonts() {
    Release(m_pFont);
    Release(m_pFontDouble);
    Release(m_pFontTriple);
    Release(m_pButtonFont);
    Release(m_pButtonFontDouble);
    Release(m_pButtonFontTriple);
}

void COzmGUIStringInternal::FollowTextScale() {
    // Swaps the old scale for the new one: a glyph scale of 1.5 made at text scale 1 becomes 3 at
    // text scale 2. The test for zero guards the division.
    if (m_fTextScale != s_currentResolutionTextScalar && m_fTextScale != 0.0f) {
        m_fGlyphScale *= s_currentResolutionTextScalar / m_fTextScale;
        m_fTextScale = s_currentResolutionTextScalar;
    }
}

COzmFontInfo* COzmGUIStringInternal::FontInfo() {
    return m_pFont.Get() != nullptr ? m_pFont.Get()->GetFontInfo() : nullptr;
}

// Button atlases replace the plain one of the same size, while the choice of size depends on the
// plain slots. Scales 1.5 and 2 give the double font, 2.5 the triple one, or the double one if no
// triple is loaded; at 1 or below it is the base.
COzmTexture* COzmGUIStringInternal::ChooseFont() {
    COzmTexture* base = m_pFont.Get();
    COzmTexture* twice = m_pFontDouble.Get();
    COzmTexture* thrice = m_pFontTriple.Get();
    if (OzmIsPsButtonIcons()) {
        if (m_pButtonFont.Get() != nullptr)
            base = m_pButtonFont.Get();
        if (m_pButtonFontDouble.Get() != nullptr)
            twice = m_pButtonFontDouble.Get();
        if (m_pButtonFontTriple.Get() != nullptr)
            thrice = m_pButtonFontTriple.Get();
    }
    const float s = GetResolutionTextScalar();
    if (m_pFontTriple.Get() != nullptr && s > 2.0f)
        return thrice;
    if (m_pFontDouble.Get() != nullptr && s > 1.0f)
        return twice;
    return base;
}

short COzmGUIStringInternal::GetStringSize() {
    return static_cast<short>(TextLength(m_pText));
}

// Growing makes room but leaves the text as it is, shrinking cuts it: "Hello" set to 3 becomes
// "Hel", set to 10 it stays "Hello" in a buffer of 11. A negative size is ignored.
void COzmGUIStringInternal::SetStringSize(short size) {
    if (size < 0)
        return;
    const int length = TextLength(m_pText);
    if (length < size) {
        if (size + 1 > m_nCapacity) {
            // Zero-filled, so that without an old text the new buffer is an empty string.
            char* grown = new char[size + 1]();
            if (m_pText != nullptr)
                std::memcpy(grown, m_pText, static_cast<size_t>(length) + 1);
            delete[] m_pText;
            m_pText = grown;
            m_nCapacity = size + 1;
        }
    } else {
        m_pText[size] = '\0';
    }
}

// Null is stored as an empty string. The buffer is reused when it is large enough and doesn't
// shrink. The line lists aren't touched and still describe the previous text.
void COzmGUIStringInternal::SetString(char* text) {
    const int length = TextLength(text);
    if (length + 1 > m_nCapacity) {
        delete[] m_pText;
        m_pText = new char[length + 1];
        m_nCapacity = length + 1;
    }
    if (text != nullptr)
        std::memcpy(m_pText, text, static_cast<size_t>(length));
    m_pText[length] = '\0';
}

// Bits 0 to 2 hold the horizontal alignment and bits 3 to 5 (0x38) the vertical one. Each setter
// keeps the other's bits and ORs its argument in unmasked, so the argument must lie within its own
// bits.
void COzmGUIStringInternal::SetAlignmentVertical(unsigned char alignment) {
    m_nAlignment = static_cast<unsigned char>(alignment | (m_nAlignment & 7));
}

void COzmGUIStringInternal::SetAlignmentHorizontal(unsigned char alignment) {
    m_nAlignment = static_cast<unsigned char>(alignment | (m_nAlignment & 0x38));
}

char* COzmGUIStringInternal::GetFontTexture() {
    return m_pFont.Get() != nullptr ? m_pFont.Get()->GetName() : nullptr;
}

void COzmGUIStringInternal::SetFontTexture(char* name) {
    ReleaseFonts();
    LoadFonts(name);
    // The widths were measured in the old font. The lengths stay, so the line breaks hold until
    // the next WrapStrings.
    m_lLineWidths.Reset();
}

int COzmGUIStringInternal::GetFontPixelHeight() {
    const COzmFontInfo* info = FontInfo();
    const float scale = GetResolutionTextScalar();
    // Uses the resolution's scale alone; the size given to the constructor, which is in
    // m_fGlyphScale, doesn't count here.
    return info != nullptr ? OzmGUIToInt(info->fontheight * 100.0f * scale + 0.5f) : 0;
}

void COzmGUIStringInternal::WrapStrings(int width) {
    FollowTextScale();
    // Zero for both stands for a rectangle not set yet; the lists are then left as they were.
    if (m_nX == 0 && m_nWidth == 0)
        return;
    // Emptied before the early returns below, so an empty text or a missing font ends up with no
    // lines instead of stale ones.
    m_lLineWidths.Reset();
    m_lLineLengths.Reset();
    const int usable = static_cast<short>(width == -1 ? m_nWidth : width);
    const COzmGUIStringMetrics metrics(FontInfo(), m_fGlyphScale);
    const int n = TextLength(m_pText);
    if (metrics.m_pInfo == nullptr || n == 0)
        return;
    // One or two characters get no line at all in a width under twice LetterOPixels: at 12 pixels,
    // a width of 20 leaves the lists empty.
    if (n <= 2 && usable < 2LL * metrics.LetterOPixels())
        return;
    OzmGUIWrapText(metrics, m_pText, n, usable, m_lLineWidths, m_lLineLengths);
}

int COzmGUIStringInternal::GetIdealPixelHeight(int width) {
    FollowTextScale();
    const COzmFontInfo* info = FontInfo();
    if (info == nullptr)
        return 0;
    const float perLine = (info->fontheight + info->spacingB) * 100.0f;
    // With -1 the lines of the last wrapping are counted as they stand, without wrapping again.
    if (width == -1 && m_lLineLengths.count > 0)
        return OzmGUIToInt(static_cast<float>(m_lLineLengths.count) * perLine * m_fGlyphScale + 0.5f);
    // Wrapping for a trial width overwrites both lists, so they are saved and moved back; asking
    // for a height doesn't change what Draw shows.
    List<int> widths = m_lLineWidths;
    List<int> lengths = m_lLineLengths;
    WrapStrings(width);
    const int lines = m_lLineLengths.count;
    m_lLineWidths = std::move(widths);
    m_lLineLengths = std::move(lengths);
    if (width == -1)
        return OzmGUIToInt(static_cast<float>(lines) * perLine * m_fGlyphScale + 0.5f);
    // One line is rounded to whole pixels before it is multiplied by the count. The product is
    // formed in 64 bits and then limited to the int range.
    const long long each = OzmGUIToInt(static_cast<float>(OzmGUIToInt(perLine + 0.5f)) * m_fGlyphScale + 0.5f);
    const long long total = each * lines;
    return total > 2147483647LL ? 2147483647 : total < -2147483647LL ? -2147483647 : static_cast<int>(total);
}

void COzmGUIStringInternal::GetPositionBoundingRect(int& x, int& y) {
    x = m_nX;
    y = m_nY;
}

void COzmGUIStringInternal::SetPositionBoundingRect(int x, int y) {
    m_nX = x;
    m_nY = y;
}

void COzmGUIStringInternal::GetPositionBoundingRect(float& x, float& y) {
    // Uses the viewport of this moment: 200 pixels read back as 0.25 in a viewport 800 wide, but
    // as 0.125 in one 1600 wide.
    x = static_cast<float>(m_nX) / static_cast<float>(GetViewportWidth());
    y = static_cast<float>(m_nY) / static_cast<float>(GetViewportHeight());
}

void COzmGUIStringInternal::SetPositionBoundingRect(float x, float y) {
    // Stored as pixels of the current viewport, so a later change of the viewport doesn't move or
    // scale the rectangle.
    m_nX = OzmGUIToInt(x * static_cast<float>(GetViewportWidth()));
    m_nY = OzmGUIToInt(y * static_cast<float>(GetViewportHeight()));
}

void COzmGUIStringInternal::GetSizeBoundingRect(int& w, int& h) {
    w = m_nWidth;
    h = m_nHeight;
}

void COzmGUIStringInternal::SetSizeBoundingRect(int w, int h) {
    m_nWidth = w;
    m_nHeight = h;
}

void COzmGUIStringInternal::GetSizeBoundingRect(float& w, float& h) {
    w = static_cast<float>(m_nWidth) / static_cast<float>(GetViewportWidth());
    h = static_cast<float>(m_nHeight) / static_cast<float>(GetViewportHeight());
}

void COzmGUIStringInternal::SetSizeBoundingRect(float w, float h) {
    m_nWidth = OzmGUIToInt(w * static_cast<float>(GetViewportWidth()));
    m_nHeight = OzmGUIToInt(h * static_cast<float>(GetViewportHeight()));
}

void COzmGUIStringInternal::DrawBoundingRect(Vector, float) {
    // Texturing is off so that the lines show the plain colour, without texels from whatever is
    // bound.
    GUIStringCap(OZM_LIGHTING, false);
    GUIStringCap(OZM_TEXTURE_2D, false);
    GUIStringCap(OZM_BLEND, false);
    const float vw = static_cast<float>(GetViewportWidth()), vh = static_cast<float>(GetViewportHeight());
    const float left = static_cast<float>(m_nX) / vw, right = static_cast<float>(m_nX + m_nWidth) / vw;
    const float top = 1.0f - static_cast<float>(m_nY) / vh;
    const float bottom = 1.0f - static_cast<float>(m_nY + m_nHeight) / vh;
    const float corners[5][3] = {{left, top, 0}, {left, bottom, 0}, {right, bottom, 0}, {right, top, 0},
                                 {left, bottom, 0}};
    static const unsigned char kOutline[4] = {102, 165, 229, 255};
    if (g_OzmGl.Begin != nullptr)
        g_OzmGl.Begin(GL_LINE_LOOP);
    if (g_OzmGlData.Color4ubv != nullptr)
        g_OzmGlData.Color4ubv(kOutline);
    for (const float* c : corners)
        if (g_OzmGlData.Vertex3fv != nullptr)
            g_OzmGlData.Vertex3fv(c);
    if (g_OzmGl.End != nullptr)
        g_OzmGl.End();
    // Switched on whatever their state was before, so code after this finds lighting, blending and
    // texturing enabled.
    GUIStringCap(OZM_LIGHTING, true);
    GUIStringCap(OZM_BLEND, true);
    GUIStringCap(OZM_TEXTURE_2D, true);
}

void COzmGUIStringInternal::Draw() {
    Draw(1.0f);
}

void COzmGUIStringInternal::Draw(float alpha) {
    FollowTextScale();
    const int n = TextLength(m_pText);
    if (n == 0)
        return;
    GUIStringCap(OZM_LIGHTING, false);
    if (m_nX == 0 && m_nWidth == 0)
        return;
    const COzmFontInfo* info = FontInfo();
    if (info == nullptr) {
        GUIStringCap(OZM_LIGHTING, true);
        return;
    }
    const COzmGUIStringMetrics metrics(info, m_fGlyphScale);
    const float vw = static_cast<float>(GetViewportWidth()), vh = static_cast<float>(GetViewportHeight());
    // The atlas side in pixels; dividing by the viewport turns texture units into fractions of it.
    // 256 pixels in a width of 1024 give xs 0.25, so a glyph 1/16 of the atlas wide covers
    // 0.015625, or 16 pixels.
    const float g = info->texturewidth * m_fGlyphScale * 100.0f;
    const float xs = g / vw, ys = g / vh;
    const float lineHeight = info->fontheight * m_fGlyphScale * 100.0f;
    const float spacingB = info->spacingB * m_fGlyphScale * 100.0f / vh;
    const float spacingR = info->spacingR * m_fGlyphScale * 100.0f / vw;
    const char* text = m_pText;
    int pos = 0;
    // Reads zero past the end, so looking at the character after a line needs no check of its own.
    // Unsigned keeps codes above 127 positive.
    auto at = [&](int i) { return i < n ? static_cast<unsigned char>(text[i]) : static_cast<unsigned char>(0); };
    // The pen's step down to the line starting with ch.
    auto step = [&](unsigned char ch) {
        float ulu, ulv, lru, lrv;
        metrics.Glyph(ch, ulu, ulv, lru, lrv);
        return (spacingB + ulv - lrv) * ys;
    };
    // Passes a line's characters (the line lists may be older than the
    // text, so never past its end) and the space or newline after them.
    auto pass = [&](int line) {
        // A negative length marks a line that ends in a hyphen; its size is still the number of
        // characters.
        const long long length = std::llabs(static_cast<long long>(m_lLineLengths[line]));
        // Compared with what is left instead of adding first, which can't overflow. With n 20, pos
        // 15 and length 9, pos stops at 20.
        pos = length >= n - pos ? n : pos + static_cast<int>(length);
        if (at(pos) == ' ' || at(pos) == '\n')
            ++pos;
    };
    const int lines = m_lLineLengths.count;
    int line = 0;
    float y = static_cast<float>(m_nY) / vh;
    const unsigned char vertical = m_nAlignment & 0x38;
    if (vertical == kAlignBottom) {
        // Lines that don't fit are dropped from the top, so the last ones stay. Six lines of 20 in
        // a box of 100 lose the first and start at its top edge; three lines start 40 pixels down.
        float total = static_cast<float>(lines) * lineHeight;
        while (static_cast<float>(m_nHeight) < total && line < lines) {
            pass(line++);
            total -= lineHeight;
        }
        y += (static_cast<float>(m_nHeight) - total) / vh;
    } else if (vertical == kAlignMiddle) {
        // Half the free height, negative when the lines are taller than the box. Each line passed
        // adds its full height: eight lines of 20 in a box of 100 go from -30 to -10 to 10, so the
        // third line is the first drawn.
        float offset = (static_cast<float>(m_nHeight) - static_cast<float>(lines) * lineHeight) / (2.0f * vh);
        while (offset < 0.0f && line < lines) {
            pass(line++);
            offset += lineHeight / vh;
        }
        y += offset;
    }
    if (COzmTexture* font = ChooseFont()) {
        // Binding isn't allowed between Begin and End, so the choice is made here and holds for
        // the whole string, icons included.
        font->Bind();
        OzmTextureSampleFlat();
    }
    if (g_OzmGl.Begin != nullptr)
        g_OzmGl.Begin(GL_QUADS);
    const float s = s_currentResolutionTextScalar;
    // The insets grow with the scale: at 1 both are 0.0001, at 2 du is 0.0002 and dv 0.001.
    const GlyphQuad quad{metrics, xs, lineHeight / vh, s * 0.0001f, (s - 1.0f) * 0.0009f + 0.0001f};
    const unsigned char a = GUIStringByte(GetViewportAlpha() * alpha);
    const unsigned char colour[4] = {GUIStringByte(m_vColor.x), GUIStringByte(m_vColor.y),
                                     GUIStringByte(m_vColor.z), a};
    // Codes below 32 are drawn in white, so they keep the atlas's own colours and follow just the
    // alpha.
    const unsigned char white[4] = {255, 255, 255, a};
    const bool padInUse = OzmIsJoystickConnected();
    const int horizontal = m_nAlignment & 7;
    for (; line < lines; ++line) {
        const int length = m_lLineLengths[line];
        // An empty line still moves the pen down by one step. The newline it stands for is
        // consumed here, as no characters are passed.
        if (length == 0) {
            const unsigned char ch = at(pos);
            y += step(ch);
            if (ch == '\n')
                ++pos;
            continue;
        }
        // The line ends above the viewport, so it is passed undrawn. pos moves first, because the
        // step down is measured on the character that starts the next line.
        if (y + step(at(pos)) < 0.0f) {
            pass(line);
            y += step(at(pos));
            continue;
        }
        // Without widths, as after SetFontTexture, one is estimated from the first character: five
        // characters that advance 10, less a spacing of 2, make 48. It is stored, so later calls
        // use it too.
        if (m_lLineWidths.count == 0) {
            const long long measured =
                static_cast<long long>(n) * OzmGUIToInt(metrics.Advance(at(pos))) - metrics.SpacingPixels();
            m_lLineWidths.Add(static_cast<short>(measured));
        }
        const float lineWidth = line < m_lLineWidths.count ? static_cast<float>(m_lLineWidths[line]) : 0.0f;
        // In a box of 200, a line of 120 starts 40 pixels in when centred and 80 when
        // right-aligned. A line wider than the box starts left of it.
        float x = static_cast<float>(m_nX) / vw;
        if (horizontal == kAlignCentre)
            x += (static_cast<float>(m_nWidth) - lineWidth) / (2.0f * vw);
        else if (horizontal == kAlignRight)
            x += (static_cast<float>(m_nWidth) - lineWidth) / vw;
        // Tests the top of the line, so one that begins inside the box is drawn even if it hangs
        // over. Leaving by break rather than return still reaches End below.
        if (y > static_cast<float>(m_nY + m_nHeight) / vh)
            break;
        const long long count = std::llabs(static_cast<long long>(length));
        for (long long j = 0; j < count && pos < n; ++j) {
            const unsigned char ch = at(pos);
            // Codes 16 to 22 are button icons, drawn only with a joystick connected and within the
            // first eight characters of the line. Otherwise the pen makes a small step and a space
            // after the icon is swallowed; j counts that space too, which keeps it in line with
            // pos.
            if (ch >= 16 && ch <= 22 && !(padInUse && j < 8)) {
                ++pos;
                x += s_skipXAmount;
                if (at(pos) == ' ') {
                    ++pos;
                    ++j;
                }
                continue;
            }
            quad.Draw(ch, x, y, ch < 32 ? white : colour);
            x += (spacingR + metrics.GlyphU(ch)) * xs;
            ++pos;
        }
        // The space or newline at the break isn't part of the line's length; left in place it
        // would start the next line.
        if (at(pos) == ' ' || at(pos) == '\n')
            ++pos;
        // A length of -5 draws five characters and then this hyphen, which isn't in the text.
        if (length < 0)
            quad.Draw('-', x, y, colour);
        y += step(at(pos));
        // Below the bottom of the viewport nothing further could be seen, as y only grows from
        // here.
        if (y > 1.0f)
            break;
    }
    if (g_OzmGl.End != nullptr)
        g_OzmGl.End();
    GUIStringCap(OZM_LIGHTING, true);
}
