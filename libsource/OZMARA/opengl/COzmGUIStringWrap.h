#pragma once
// The GL-free text measuring of GUI strings: glyph boxes and advances from
// a font's metrics, and the wrapping of a text into lines. The GUI toolkit
// measures with the same code.
#include "List.h"

struct COzmFontInfo;

class COzmGUIStringMetrics {
public:
    COzmGUIStringMetrics(const COzmFontInfo* info, float glyphScale) : m_pInfo(info), m_fScale(glyphScale) {}

    // The glyph's texture box; all zero for a character the font's tables
    // do not reach.
    void Glyph(unsigned char ch, float& ulu, float& ulv, float& lru, float& lrv) const;
    // The glyph's width in texture units.
    float GlyphU(unsigned char ch) const;
    // The pen advance of ch in pixels, spacing included.
    float Advance(unsigned char ch) const;
    // The glyph's own width in whole pixels, without spacing.
    int GlyphPixels(unsigned char ch) const;
    // The width in whole pixels of an "o" with its spacing.
    int LetterOPixels() const;
    // The right spacing in whole pixels at the glyph scale.
    int SpacingPixels() const;

    const COzmFontInfo* m_pInfo;
    float m_fScale;
};

// Breaks text (n characters) into lines of at most width pixels: one pixel
// width and one character count per line; a negative count marks a word
// split with a hyphen. At most 100 text lines; no lines at all when the
// width cannot hold the text's first characters.
void OzmGUIWrapText(const COzmGUIStringMetrics& metrics, const char* text, int n, int width, List<int>& widths,
                    List<int>& lengths);
