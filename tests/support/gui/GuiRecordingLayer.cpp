/*
 * Implements the GUI's layer table with functions that write text lines instead of drawing. The
 * constructor makes the layer current and binds the table; from then on viewports, images and
 * strings all report to that layer through s_current. The image and string objects check s_current
 * for null, so they can outlive the layer, while the table functions use it unchecked and may run
 * only while a layer exists.
 */
#include "GuiRecordingLayer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "COzmGUIImage.h"
#include "COzmGUIString.h"

namespace qeltest {

namespace {

// Only one layer may exist at a time, since a destructor clears this pointer whichever layer set
// it.
GuiRecordingLayer* s_current = nullptr;

// Four significant digits, so 1/3 gives "0.3333". Values closer to zero than 5e-7 print as "0",
// which keeps rounding noise and "-0" out of the compared lines.
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", std::fabs(v) < 5e-7 ? 0.0 : v);
    return text;
}

std::string Colour(const Vector& c) {
    return Num(c.x) + " " + Num(c.y) + " " + Num(c.z);
}

// Keeps only a texture name and asks the current layer for its size on each call, so a size given
// to the layer later still takes effect.
class RecordingImage : public COzmGUIImage {
public:
    explicit RecordingImage(const char* name) : m_sName(name != nullptr ? name : "") {}
    void Draw() override { Draw(1.0f); }
    void SetTexture(char* name) override { m_sName = name != nullptr ? name : ""; }
    int GetImageHeight() override { return s_current != nullptr ? s_current->TextureSize(m_sName).second : 0; }
    int GetImageWidth() override { return s_current != nullptr ? s_current->TextureSize(m_sName).first : 0; }
    void Draw(float alpha) override {
        // A draw without a position or colour is recorded at 0 0 in the texture's full size, with
        // "colour -1 -1 -1".
        Draw(0, 0, GetImageWidth(), GetImageHeight(), 0, 0.0f, Vector(-1.0f, -1.0f, -1.0f), alpha);
    }
    void Draw(int x, int y, int w, int h, unsigned char flags, float angle, Vector const& colour,
              float alpha) override {
        Record("Image", x, y, w, h, flags, angle, colour, alpha);
    }
    void Draw(float x, float y, float w, float h, unsigned char flags, float angle, Vector const& colour,
              float alpha) override {
        // The casts cut toward zero: 10.9 is recorded as 10 and -0.5 as 0.
        Record("Image", static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h), flags,
               angle, colour, alpha);
    }
    void DrawBuffered(int x, int y, int w, int h, unsigned char flags, float angle, Vector const& colour,
                      float alpha) override {
        Record("Quad", x, y, w, h, flags, angle, colour, alpha);
    }
    void DrawBuffered(float x, float y, float w, float h, unsigned char flags, float angle, Vector const& colour,
                      float alpha) override {
        Record("Quad", static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h), flags,
               angle, colour, alpha);
    }

private:
    void Record(const char* kind, int x, int y, int w, int h, unsigned char flags, float angle, Vector const& colour,
                float alpha) {
        GuiRecordingLayer* layer = s_current;
        if (layer == nullptr)
            return;
        // Counts both "Image" and "Quad" draws. The recording check has to stay ahead of the
        // string building, or drawing with recording off would allocate.
        ++layer->m_nQuads;
        if (!layer->m_bRecord)
            return;
        layer->Add(std::string(kind) + " " + m_sName + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                   std::to_string(w) + " " + std::to_string(h) + " flip " + std::to_string(flags) + " rot " +
                   Num(angle) + " colour " + Colour(colour) + " alpha " + Num(alpha));
    }

    std::string m_sName;
};

// Holds text, font, colour, alignment and rectangle as set, and reports them when drawn. The line
// count changes only in WrapStrings: it is 0 before the first call and is not updated by a new
// text or size.
class RecordingString : public COzmGUIString {
public:
    RecordingString(const char* text, const char* font, Vector const& colour)
        : m_sText(text != nullptr ? text : ""), m_sFont(font != nullptr ? font : ""), m_vColour(colour) {}

    void Draw() override { Draw(1.0f); }
    Vector GetColor() override { return m_vColour; }
    void SetColor(Vector const& colour) override { m_vColour = colour; }
    short GetStringSize() override { return static_cast<short>(m_sText.size()); }
    void SetStringSize(short) override {}
    void SetString(char* text) override { m_sText = text != nullptr ? text : ""; }
    void SetAlignment(unsigned char alignment) override { m_nAlignment = alignment; }
    unsigned char GetAlignment() override { return m_nAlignment; }
    // The alignment byte keeps the horizontal part in bits 0 to 2 and the vertical part in bits 3
    // to 5, and each setter preserves the other part. Setting vertical 16 on the initial 9 gives 1
    // | 16 = 17.
    void SetAlignmentVertical(unsigned char a) override { m_nAlignment = (m_nAlignment & 7) | (a & 0x38); }
    unsigned char GetAlignmentVertical() override { return m_nAlignment & 0x38; }
    void SetAlignmentHorizontal(unsigned char a) override { m_nAlignment = (m_nAlignment & 0x38) | (a & 7); }
    unsigned char GetAlignmentHorizontal() override { return m_nAlignment & 7; }
    void SetCursorIndex(short) override {}
    short GetCursorIndex() override { return -1; }
    void DisableCursor() override {}
    char* GetFontTexture() override { return m_sFont.data(); }
    void SetFontTexture(char* name) override { m_sFont = name != nullptr ? name : ""; }
    int GetFontPixelHeight() override {
        const int height = s_current != nullptr ? s_current->m_nFontPixelHeight : GuiRecordingLayer::kLineHeight;
        // A string without a font has height 0, even when the layer sets another font height.
        return m_sFont.empty() ? 0 : height;
    }
    void WrapStrings(int width) override { m_nLines = Lines(width < 0 ? m_nW : width); }
    // The layer's fixed ideal height wins over any measuring. Otherwise a negative width means the
    // width of the bounding rectangle.
    int GetIdealPixelHeight(int width) override {
        if (s_current != nullptr && s_current->m_nIdealPixelHeight >= 0)
            return s_current->m_nIdealPixelHeight;
        return Lines(width < 0 ? m_nW : width) * GetFontPixelHeight();
    }
    int GetNumLines() override { return m_nLines; }
    void GetPositionBoundingRect(int& x, int& y) override { x = m_nX, y = m_nY; }
    void SetPositionBoundingRect(int x, int y) override { m_nX = x, m_nY = y; }
    void GetPositionBoundingRect(float& x, float& y) override { x = m_nX, y = m_nY; }
    void SetPositionBoundingRect(float x, float y) override { m_nX = static_cast<int>(x), m_nY = static_cast<int>(y); }
    void GetSizeBoundingRect(int& w, int& h) override { w = m_nW, h = m_nH; }
    void SetSizeBoundingRect(int w, int h) override { m_nW = w, m_nH = h; }
    void GetSizeBoundingRect(float& w, float& h) override { w = m_nW, h = m_nH; }
    void SetSizeBoundingRect(float w, float h) override { m_nW = static_cast<int>(w), m_nH = static_cast<int>(h); }
    void DrawBoundingRect(Vector, float) override {}
    void Draw(float alpha) override {
        GuiRecordingLayer* layer = s_current;
        if (layer == nullptr)
            return;
        ++layer->m_nStrings;
        if (!layer->m_bRecord)
            return;
        layer->Add("String '" + m_sText + "' font " + m_sFont + " rect " + std::to_string(m_nX) + " " +
                   std::to_string(m_nY) + " " + std::to_string(m_nW) + " " + std::to_string(m_nH) + " align " +
                   std::to_string(m_nAlignment) + " colour " + Colour(m_vColour) + " alpha " + Num(alpha));
    }

private:
    // Greedy wrapping at spaces, a word longer than the width on a line of
    // its own.
    int Lines(int width) const {
        if (m_sText.empty())
            return 0;
        const int perLine = width / GuiRecordingLayer::kGlyphWidth;
        // Not even one character fits, so the text counts as a single line; this also covers a
        // rectangle whose size was never set.
        if (perLine < 1)
            return 1;
        int lines = 1, used = 0;
        size_t i = 0;
        while (i < m_sText.size()) {
            size_t end = m_sText.find(' ', i);
            if (end == std::string::npos)
                end = m_sText.size();
            const int word = static_cast<int>(end - i);
            const int need = used == 0 ? word : used + 1 + word;
            // used > 0 keeps an overlong first word from leaving an empty line before it.
            if (need > perLine && used > 0) {
                ++lines;
                used = word;
            } else {
                used = need;
            }
            i = end + 1;
        }
        return lines;
    }

    std::string m_sText;
    std::string m_sFont;
    Vector m_vColour;
    unsigned char m_nAlignment = 9;
    int m_nX = 0, m_nY = 0, m_nW = 0, m_nH = 0;
    int m_nLines = 0;
};

void StartLayer() {
    s_current->m_nDepth = 0;
}

// A depth of -1 marks the layer as stopped, and SetupViewport then refuses every viewport; 0 means
// started with none open.
void StopLayer() {
    s_current->m_nDepth = -1;
}

// Refuses without adding a line or changing the depth, so a refused viewport must not be closed.
// On an 800 pixel screen x = 799 is accepted and x = 800 is not; on the left, x = -10 with w = 10
// still passes because the sum is 0.
bool SetupViewport(int x, int y, int w, int h, Vector const& colour, bool, float alpha) {
    GuiRecordingLayer* layer = s_current;
    if (layer->m_nDepth < 0 || w < 1 || h < 1 || x >= layer->m_nScreenWidth || y >= layer->m_nScreenHeight ||
        x + w < 0 || y + h < 0) {
        ++layer->m_nRefused;
        return false;
    }
    ++layer->m_nDepth;
    ++layer->m_nViewports;
    if (layer->m_bRecord)
        layer->Add("Viewport " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                   std::to_string(h) + " fill " + Colour(colour) + " alpha " + Num(alpha));
    return true;
}

void CloseViewport() {
    GuiRecordingLayer* layer = s_current;
    // The depth stops at 0, so a surplus close cannot make the layer look stopped, though its
    // "Close" line is still recorded.
    if (layer->m_nDepth > 0)
        --layer->m_nDepth;
    if (layer->m_bRecord)
        layer->Add("Close");
}

// No pointer to the new image is kept here, so releasing it is up to the caller; the same holds
// for NewString.
COzmGUIImage* NewImage(char* texture) {
    return new RecordingImage(texture);
}

COzmGUIString* NewString(char* text, char* font, Vector const& colour, float) {
    return new RecordingString(text, font, colour);
}

void FlushBuffer(float) {
    if (s_current->m_bRecord)
        s_current->Add("Flush");
}

// The integer division makes the scale rise in steps of 0.5: width 1920 gives 898 / 1024 = 0 and
// scale 1, width 2560 gives 1538 / 1024 = 1 and scale 1.5.
float TextScalar() {
    const int d = s_current->m_nScreenWidth - 1022;
    return d <= 0 ? 1.0f : 1.0f + 0.5f * static_cast<float>(d / 1024);
}

// Filled by position, so the order must match the members of CQVGuiLayer. The last five entries
// are null.
const CQVGuiLayer kRecording = {StartLayer,  StopLayer,  SetupViewport, CloseViewport, NewImage, NewString,
                                FlushBuffer, TextScalar, nullptr,       nullptr,       nullptr,  nullptr, nullptr};

}  // namespace

GuiRecordingLayer::GuiRecordingLayer() {
    // Set before the table is bound, because its functions use s_current at once; the destructor
    // undoes the two in reverse.
    s_current = this;
    QVGuiBindLayer(&kRecording);
}

GuiRecordingLayer::~GuiRecordingLayer() {
    QVGuiBindLayer(nullptr);
    s_current = nullptr;
}

GuiRecordingLayer* GuiRecordingLayer::Current() {
    return s_current;
}

// Does not look at m_bRecord; callers check it first, before they build the line.
void GuiRecordingLayer::Add(std::string line) {
    m_lines.push_back(std::move(line));
}

std::pair<int, int> GuiRecordingLayer::TextureSize(const std::string& name) const {
    // find, unlike operator[], adds no entry for an unknown name, so looking up a size never
    // allocates.
    auto it = m_textures.find(name);
    return it != m_textures.end() ? it->second : std::pair<int, int>(0, 0);
}

// Plain text comparison: "Image bg" also selects lines for a texture "bg2", and an empty prefix
// selects every line. The result is a copy in recorded order.
std::vector<std::string> GuiRecordingLayer::Only(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : m_lines)
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(line);
    return out;
}

}  // namespace qeltest
