/*
 * Measures GUI text from a font's metrics and breaks it into lines, without any GL calls. The
 * metrics methods turn glyph boxes in texture units into pixels and answer zero when there is no
 * font info. The wrapper grows one line at a time, adds up the advances, remembers the latest
 * place to break and cuts there once the run reaches the width. Widths and lengths are filled in
 * step, one entry each per line, and both are emptied when a line's first character is already too
 * wide.
 */
#include "COzmGUIStringWrap.h"

#include "COzmGUIDraw.h"
#include "COzmGUIString.h"
#include "COzmTexture.h"

namespace {

bool IsLetter(unsigned char c) {
    return static_cast<unsigned>((c | 32) - 'a') < 26u;
}

enum BreakKind { kNoBreak, kSpaceBreak, kHyphenBreak };

struct Break {
    BreakKind kind = kNoBreak;
    int at = 0;
    long long width = 0;
};

// A later candidate overwrites an earlier one, and its width still includes the space or hyphen
// itself. A hyphen counts only between two letters, so "well-known" can break and "3-4" cannot.
void NoteBreak(const char* text, int n, int i, long long run, Break& br) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ' ')
        br = {kSpaceBreak, i, run};
    else if (c == '-' && i > 0 && i + 1 < n && IsLetter(static_cast<unsigned char>(text[i - 1])) &&
             IsLetter(static_cast<unsigned char>(text[i + 1])))
        br = {kHyphenBreak, i, run};
}

void AddLine(List<int>& widths, List<int>& lengths, long long width, int length) {
    widths.Add(static_cast<short>(width));
    lengths.Add(length);
}

}  // namespace

void COzmGUIStringMetrics::Glyph(unsigned char ch, float& ulu, float& ulv, float& lru, float& lrv) const {
    ulu = ulv = lru = lrv = 0.0f;
    if (m_pInfo == nullptr || ch >= m_pInfo->upperleftcoords.count || ch >= m_pInfo->lowerrightcoords.count)
        return;
    const Vector& ul = m_pInfo->upperleftcoords[ch];
    const Vector& lr = m_pInfo->lowerrightcoords[ch];
    ulu = ul.x, ulv = ul.y, lru = lr.x, lrv = lr.y;
}

float COzmGUIStringMetrics::GlyphU(unsigned char ch) const {
    float ulu, ulv, lru, lrv;
    Glyph(ch, ulu, ulv, lru, lrv);
    return lru - ulu;
}

// A character outside the font's tables has no glyph width but still advances by the spacing. A
// glyph 0.05 wide on a 256 wide texture, with spacing 2 and scale 0.01, gives (12.8 + 2) * 0.01 *
// 100 = 14.8.
float COzmGUIStringMetrics::Advance(unsigned char ch) const {
    if (m_pInfo == nullptr)
        return 0.0f;
    return (GlyphU(ch) * m_pInfo->texturewidth + m_pInfo->spacingR) * m_fScale * 100.0f;
}

int COzmGUIStringMetrics::GlyphPixels(unsigned char ch) const {
    if (m_pInfo == nullptr)
        return 0;
    return OzmGUIToInt(GlyphU(ch) * m_pInfo->texturewidth * m_fScale * 100.0f);
}

int COzmGUIStringMetrics::LetterOPixels() const {
    if (m_pInfo == nullptr)
        return 0;
    return OzmGUIToInt((m_pInfo->spacingR + GlyphU('o')) * m_pInfo->texturewidth * m_fScale * 100.0f);
}

int COzmGUIStringMetrics::SpacingPixels() const {
    return m_pInfo != nullptr ? OzmGUIToInt(m_pInfo->spacingR * m_fScale * 100.0f) : 0;
}

void OzmGUIWrapText(const COzmGUIStringMetrics& m, const char* text, int n, int width, List<int>& widths,
                    List<int>& lengths) {
    widths.Reset();
    lengths.Reset();
    if (text == nullptr || n <= 0)
        return;
    const long long W = width;
    auto whole = [&m](char c) { return static_cast<long long>(OzmGUIToInt(m.Advance(static_cast<unsigned char>(c)))); };
    auto fail = [&widths, &lengths] {
        widths.Reset();
        lengths.Reset();
    };
    int p = 0;
    int lines = 0;
    while (p < n && lines < COzmGUIString::kMaxLines) {
        if (text[p] == '\n') {
            // Newlines at the start of a line each give an empty line and do not count towards
            // kMaxLines. If they end the text, one more empty line follows, so a lone newline
            // gives two lines.
            while (p < n && text[p] == '\n') {
                AddLine(widths, lengths, 0, 0);
                ++p;
            }
            if (p >= n)
                AddLine(widths, lengths, W, 0);
            continue;
        }
        const int start = p;
        int i = p;
        long long run = m.GlyphPixels(static_cast<unsigned char>(text[i]));
        Break br;
        for (;;) {
            NoteBreak(text, n, i, run, br);
            // A run exactly as wide as the limit already breaks. The candidate was noted just
            // before, so the space that overflows can itself be the break.
            if (run >= W) {
                if (i == start) {
                    fail();
                    return;
                }
                if (br.kind == kSpaceBreak) {
                    AddLine(widths, lengths, br.width - whole(' '), br.at - start);
                    p = br.at + 1;
                } else if (br.kind == kHyphenBreak) {
                    AddLine(widths, lengths, br.width, br.at - start + 1);
                    p = br.at + 1;
                } else {
                    const int length = i - 1 - start;
                    if (length == 0 && lengths.count == 0) {
                        fail();
                        return;
                    }
                    // Character i and the one before it give way to the hyphen. With start 0 and
                    // an overflow at i = 5, four characters stay, -4 is stored and the next line
                    // starts at 4.
                    AddLine(widths, lengths, run - whole(text[i]) - whole(text[i - 1]) + whole('-'), -length);
                    p = i - 1;
                }
                break;
            }
            ++i;
            if (i >= n || text[i] == '\n') {
                AddLine(widths, lengths, run, i - start);
                p = i < n ? i + 1 : i;
                break;
            }
            run += OzmGUIToInt(m.Advance(static_cast<unsigned char>(text[i])) + 0.25f);
        }
        ++lines;
    }
}
