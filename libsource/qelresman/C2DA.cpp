#include "C2DA.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "CQelDebug.h"

namespace {

// A text table keeps an offset per cell; past this many cells a table is
// refused rather than letting a few hostile lines ask for gigabytes.
constexpr uint64_t kMaxTextCells = 1u << 24;
// Binary label offsets are 16-bit, counted from the first column label.
constexpr uint32_t kMaxLabelOffset = 0xFFFF;

// Character classes of the text form, one table lookup per byte.
enum : uint8_t { kBlank = 1, kBreak = 2, kZero = 4 };
struct CharClasses {
    uint8_t of[256] = {};
    constexpr CharClasses() {
        of[static_cast<uint8_t>(' ')] = kBlank;
        of[static_cast<uint8_t>('\t')] = kBlank;
        of[static_cast<uint8_t>('\r')] = kBreak;
        of[static_cast<uint8_t>('\n')] = kBreak;
        of[0] = kZero;
    }
};
constexpr CharClasses kClasses;

uint8_t ClassOf(char c) {
    return kClasses.of[static_cast<uint8_t>(c)];
}
bool IsBlank(char c) {
    return ClassOf(c) == kBlank;
}
bool IsBreak(char c) {
    return ClassOf(c) == kBreak;
}
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

struct Cursor {
    const char* p;
    const char* end;
};

struct Token {
    const char* text;
    uint32_t length;
};

void SkipBlankLines(Cursor& c) {
    while (c.p < c.end && (ClassOf(*c.p) & (kBlank | kBreak)) != 0) {
        ++c.p;
    }
}

void SkipRestOfLine(Cursor& c) {
    while (c.p < c.end && !IsBreak(*c.p)) {
        ++c.p;
    }
}

// Reads the next token of the current line; false at a line break or at the
// end. A quoted token runs to the closing quote or a zero byte, line breaks
// included. Every call that returns true moves the cursor on.
bool NextToken(Cursor& c, Token* token) {
    if (c.p < c.end && *c.p == 0) {
        ++c.p;
    }
    while (c.p < c.end && IsBlank(*c.p)) {
        ++c.p;
    }
    if (c.p >= c.end || IsBreak(*c.p)) {
        return false;
    }
    if (*c.p == '"') {
        const char* start = ++c.p;
        while (c.p < c.end && *c.p != '"' && *c.p != 0) {
            ++c.p;
        }
        *token = {start, static_cast<uint32_t>(c.p - start)};
        if (c.p < c.end && *c.p == '"') {
            ++c.p;
        }
        return true;
    }
    const char* start = c.p;
    while (c.p < c.end && ClassOf(*c.p) == 0) {
        ++c.p;
    }
    *token = {start, static_cast<uint32_t>(c.p - start)};
    return true;
}

// The same tokens read in the table's own copy of the body, which ends in a
// zero byte: the scans stop there without a bounds test per byte.
struct CopyCursor {
    char* p;
    char* end;
    // A line break that ends a token; it becomes the token's terminator only
    // once the line is consumed, as the row's end is found by it.
    char* pendingBreak;
};

// Works on a local pointer: the bytes read are chars, which the compiler must
// otherwise assume may overlap the cursor. Inlined into the cell loop, which
// runs it for every cell of the table.
inline __attribute__((always_inline)) bool NextCopyToken(CopyCursor& c, Token* token) {
    char* p = c.p;
    char* const end = c.end;
    if (p < end && *p == 0) {
        ++p;
    }
    while (IsBlank(*p)) {
        ++p;
    }
    if (p >= end || IsBreak(*p)) {
        c.p = p;
        return false;
    }
    if (*p == '"') {
        const char* start = ++p;
        while (*p != '"' && *p != 0) {
            ++p;
        }
        *token = {start, static_cast<uint32_t>(p - start)};
        if (p < end && *p == '"') {
            ++p;
        }
        c.p = p;
        return true;
    }
    const char* start = p;
    while (ClassOf(*p) == 0) {
        ++p;
    }
    *token = {start, static_cast<uint32_t>(p - start)};
    c.p = p;
    return true;
}

void SkipCopyBlankLines(CopyCursor& c) {
    char* p = c.p;
    while ((ClassOf(*p) & (kBlank | kBreak)) != 0) {
        ++p;
    }
    c.p = p;
}

// Moves past the rest of the line and its break, then ends a token that the
// break ended.
void FinishCopyLine(CopyCursor& c) {
    while (c.p < c.end && !IsBreak(*c.p)) {
        ++c.p;
    }
    if (c.p < c.end) {
        ++c.p;
    }
    if (c.pendingBreak != nullptr) {
        *c.pendingBreak = 0;
        c.pendingBreak = nullptr;
    }
}

// The token's offset in the copy of the body that starts at base. Its
// terminator goes over the byte after it, which the cursor has passed and
// belongs to no other token.
inline __attribute__((always_inline)) uint32_t EndToken(CopyCursor& c, const Token& token, int lower,
                                                        const char* base) {
    char* text = const_cast<char*>(token.text);
    if (lower) {
        for (uint32_t i = 0; i < token.length; ++i) {
            text[i] = AsciiLower(text[i]);
        }
    }
    char* after = text + token.length;
    if (IsBreak(*after)) {
        c.pendingBreak = after;
    } else {
        *after = 0;
    }
    return static_cast<uint32_t>(text - base);
}

// One row: its label, then a cell per column ("****" the empty text, a
// missing cell the default value).
void ParseTextRow(CopyCursor& c, int columns, const char* base, uint32_t empty, uint32_t fill,
                  std::vector<uint32_t>& rowLabels, std::vector<uint32_t>& cells) {
    Token token;
    bool more = NextCopyToken(c, &token);
    rowLabels.push_back(more ? EndToken(c, token, 1, base) : empty);
    for (int i = 0; i < columns; ++i) {
        more = more && NextCopyToken(c, &token);
        if (!more) {
            cells.push_back(fill);
        } else if (token.length == 4 && std::memcmp(token.text, "****", 4) == 0) {
            cells.push_back(empty);
        } else {
            cells.push_back(EndToken(c, token, 0, base));
        }
    }
    FinishCopyLine(c);
}

// The bytes of the table's copy classified 64 at a time, one bit a byte.
struct BlockMasks {
    uint64_t blank;  // space, tab
    uint64_t ends;   // CR, LF, zero: what ends a line
    uint64_t quote;
};

#if defined(__SSE2__)
inline uint64_t Bits16(__m128i v, char c) {
    return static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c))));
}

inline uint64_t Bits16(__m128i v, char a, char b) {
    const __m128i either =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(a)), _mm_cmpeq_epi8(v, _mm_set1_epi8(b)));
    return static_cast<uint16_t>(_mm_movemask_epi8(either));
}

inline uint64_t Bits16(__m128i v, char a, char b, char c) {
    const __m128i any =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(a)), _mm_cmpeq_epi8(v, _mm_set1_epi8(b))),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
    return static_cast<uint16_t>(_mm_movemask_epi8(any));
}
#endif

inline BlockMasks ClassifyBlock(const char* p) {
    BlockMasks m{0, 0, 0};
#if defined(__SSE2__)
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        const int shift = 16 * i;
        m.blank |= Bits16(v, ' ', '\t') << shift;
        m.ends |= Bits16(v, '\r', '\n', 0) << shift;
        m.quote |= Bits16(v, '"') << shift;
    }
#else
    for (int i = 0; i < 64; ++i) {
        const uint64_t bit = 1ull << i;
        const uint8_t kind = ClassOf(p[i]);
        m.blank |= kind == kBlank ? bit : 0;
        m.ends |= (kind == kBreak || kind == kZero) ? bit : 0;
        m.quote |= p[i] == '"' ? bit : 0;
    }
#endif
    return m;
}

// Each bit set where an odd number of the word's set bits lie at or below it.
inline uint64_t PrefixXor(uint64_t x) {
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

// Bytes after the copy's last text, so that a block read at its end stays
// within it.
constexpr uint32_t kBlockPadding = 64;

// Room ParseSimpleRow needs for the token boundaries of a row of that many
// columns: a start and an end for the label and each cell, and the most one
// block can add past them.
size_t BoundaryRoom(int columns) {
    return 2 * (static_cast<size_t>(columns) + 1) + 72;
}

inline int CountBits(uint64_t x) {
    // In registers: the portable build has no population-count instruction,
    // and the library's takes a call.
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// Appends the offsets of the set bits of a block's word, in order. Writes
// eight at a time, past the last one too: the caller's room allows it.
inline size_t FlattenBits(uint64_t bits, uint32_t blockBase, uint32_t* out, size_t n) {
    const int count = CountBits(bits);
    uint32_t* at = out + n;
    for (int i = 0; i < count; i += 8) {
        for (int j = 0; j < 8; ++j) {
            at[i + j] = blockBase + static_cast<uint32_t>(bits != 0 ? __builtin_ctzll(bits) : 0);
            bits &= bits - 1;
        }
    }
    return n + static_cast<size_t>(count);
}

// A row read from its masks, the tokens of its line all at once: what
// ParseTextRow reads, for a line that holds no zero byte and whose quotes
// each open a token after a blank (or at the line's start) and close it
// before a blank or the line's break, with text between them. Any other line
// gives false before anything is written, and ParseTextRow reads it. The
// copy must hold kBlockPadding bytes after its end; bounds must hold
// BoundaryRoom(columns) entries.
bool ParseSimpleRow(CopyCursor& c, int columns, char* base, uint32_t empty, uint32_t fill, uint32_t* cells,
                    uint32_t* label, uint32_t* bounds) {
    const size_t rowStart = static_cast<size_t>(c.p - base);
    const size_t wanted = static_cast<size_t>(columns) + 1;
    // Each token's start and end, in order; the bounds of tokens past the
    // row's cells are written over one another past the limit, and unread.
    const size_t limit = 2 * wanted;
    size_t n = 0;
    uint64_t tokenCarry = 0;
    uint64_t insideCarry = 0;
    uint64_t blankCarry = 0;
    uint64_t closeCarry = 0;
    uint64_t openCarry = 0;
    uint64_t bad = 0;
    size_t stop = 0;
    const size_t firstBlock = rowStart >> 6;
    for (size_t block = firstBlock;; ++block) {
        const size_t blockBase = block << 6;
        const BlockMasks m = ClassifyBlock(base + blockBase);
        // The row's first byte may open a quote as if a blank stood before it.
        uint64_t from = ~0ull;
        uint64_t before = blankCarry;
        if (block == firstBlock) {
            from <<= rowStart & 63;
            before = 1ull << (rowStart & 63);
        }
        // The line ends at its first break or zero byte; a zero before the
        // copy's end is a line this reader leaves alone.
        const uint64_t ends = m.ends & from;
        const uint64_t stopBit = ends & (~ends + 1);
        const uint64_t line = (stopBit != 0 ? stopBit - 1 : ~0ull) & from;
        const uint64_t quotes = m.quote & line;
        const uint64_t inside = PrefixXor(quotes) ^ insideCarry;
        const uint64_t opens = quotes & inside;
        const uint64_t closes = quotes & ~inside;
        before |= m.blank << 1;
        bad |= opens & ~before;
        // Within the line no byte ends it: a close must meet a blank or the line's end.
        bad |= ((closes << 1) | closeCarry) & ~(m.blank | stopBit) & (line | stopBit);
        bad |= ((opens << 1) | openCarry) & closes;
        bad |= inside & stopBit;
        const uint64_t text = ~quotes & (~m.blank | inside) & line;
        const uint64_t previous = (text << 1) | tokenCarry;
        const uint64_t starts = text & ~previous;
        const uint64_t stops = ~text & previous & (line | stopBit);
        n = FlattenBits(starts | stops, static_cast<uint32_t>(blockBase), bounds, n);
        if (n > limit) {
            n = limit;
        }
        if (stopBit != 0) {
            stop = blockBase + __builtin_ctzll(stopBit);
            break;
        }
        tokenCarry = text >> 63;
        insideCarry = (inside >> 63) != 0 ? ~0ull : 0;
        blankCarry = m.blank >> 63;
        closeCarry = closes >> 63;
        openCarry = opens >> 63;
    }
    if (bad != 0 || (base[stop] == 0 && base + stop != c.end)) {
        return false;
    }
    // The tokens are written as ParseTextRow writes them: each terminated
    // where it ends, the label lowered, "****" the empty text. The line's
    // end closed its last token, so the bounds come in pairs.
    const size_t found = n / 2;
    const size_t taken = found < wanted ? found : wanted;
    *label = empty;
    if (taken > 0) {
        char* const text = base + bounds[0];
        for (uint32_t k = 0; k < bounds[1] - bounds[0]; ++k) {
            text[k] = AsciiLower(text[k]);
        }
        *label = bounds[0];
        base[bounds[1]] = 0;
    }
    for (size_t i = 1; i < taken; ++i) {
        const uint32_t start = bounds[2 * i];
        const uint32_t end = bounds[2 * i + 1];
        if (end - start == 4 && std::memcmp(base + start, "****", 4) == 0) {
            cells[i - 1] = empty;
        } else {
            cells[i - 1] = start;
            base[end] = 0;
        }
    }
    for (size_t i = taken > 0 ? taken - 1 : 0; i < static_cast<size_t>(columns); ++i) {
        cells[i] = fill;
    }
    c.p = base + stop;
    if (c.p < c.end) {
        ++c.p;
    }
    c.pendingBreak = nullptr;
    return true;
}

bool TokenEqualsNoCase(const Token& token, const char* text) {
    uint32_t i = 0;
    for (; i < token.length; ++i) {
        if (text[i] == 0 || AsciiLower(token.text[i]) != AsciiLower(text[i])) {
            return false;
        }
    }
    return text[i] == 0;
}

CQelString TokenString(const char* text, uint32_t length) {
    return CQelString(text, static_cast<int>(length));
}

// The optional first line "DEFAULT: v", "DEFAULT :v", "DEFAULT : v" or
// "DEFAULT v" (any letter case). Consumes the line when it is one.
void ReadDefaultLine(Cursor& c, CQelString* value) {
    Cursor start = c;
    Token token;
    if (!NextToken(c, &token)) {
        c = start;
        return;
    }
    Token next;
    if (TokenEqualsNoCase(token, "DEFAULT:")) {
        if (NextToken(c, &next)) {
            *value = TokenString(next.text, next.length);
        }
    } else if (TokenEqualsNoCase(token, "DEFAULT")) {
        if (NextToken(c, &next)) {
            if (next.length > 1 && next.text[0] == ':') {
                *value = TokenString(next.text + 1, next.length - 1);
            } else if (next.length == 1 && next.text[0] == ':') {
                if (NextToken(c, &next)) {
                    *value = TokenString(next.text, next.length);
                }
            } else {
                *value = TokenString(next.text, next.length);
            }
        }
    } else {
        c = start;
        return;
    }
    SkipRestOfLine(c);
}

// Walks binary row labels (each up to a tab or zero byte, the terminator
// consumed), recording their offsets from base. Returns false when a label is
// unterminated or starts past the 16-bit range.
bool WalkBinaryLabels(Cursor& c, int count, const char* base, uint16_t* offsets) {
    for (int i = 0; i < count; ++i) {
        uint64_t offset = static_cast<uint64_t>(c.p - base);
        if (offset > kMaxLabelOffset) {
            return false;
        }
        offsets[i] = static_cast<uint16_t>(offset);
        while (c.p < c.end && *c.p != '\t' && *c.p != 0) {
            ++c.p;
        }
        if (c.p >= c.end) {
            return false;
        }
        ++c.p;
    }
    return true;
}

// A cell a number read makes sense of: blanks, a sign, then a digit or a
// point and a digit.
bool StartsLikeNumber(const char* text, uint32_t length) {
    uint32_t i = 0;
    while (i < length && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    if (i < length && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    if (i < length && text[i] == '.') {
        ++i;
    }
    return i < length && text[i] >= '0' && text[i] <= '9';
}

int EqualsNoCase(const char* a, uint32_t length, const char* b) {
    uint32_t i = 0;
    for (; i < length; ++i) {
        if (b[i] == 0 || AsciiLower(a[i]) != AsciiLower(b[i])) {
            return 0;
        }
    }
    return b[i] == 0;
}

// Serials of the loads so far; 0 names no load.
uint32_t NextLoadSerial() {
    static std::atomic<uint32_t> s_nLoads{0};
    uint32_t serial = ++s_nLoads;
    return serial != 0 ? serial : ++s_nLoads;
}

// Bytes 'A' to 'Z' of the word lowered, as AsciiLower does for one.
uint64_t FoldLower(uint64_t word) {
    const uint64_t ones = 0x0101010101010101ull;
    const uint64_t low7 = word & (0x7F * ones);
    const uint64_t fromA = low7 + (0x80 - 'A') * ones;
    const uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * ones;
    const uint64_t upper = fromA & ~pastZ & ~word & (0x80 * ones);
    return word | (upper >> 2);
}

// A label's first 16 bytes (zeros past its end) lowered, and its length:
// equal labels, as EqualsNoCase compares them, have equal keys; labels of
// up to 16 bytes with equal keys are equal.
struct LabelKey {
    uint64_t lo;
    uint64_t hi;
    uint32_t length;
};

LabelKey KeyOf(const char* text, uint32_t length) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, text, length < 16 ? length : 16);
    LabelKey key;
    std::memcpy(&key.lo, bytes, 8);
    std::memcpy(&key.hi, bytes + 8, 8);
    key.lo = FoldLower(key.lo);
    key.hi = FoldLower(key.hi);
    key.length = length;
    return key;
}

uint64_t Load8(const char* p) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}

uint64_t Load4(const char* p) {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

// The same key of a text that ends in a zero byte: its length first, then
// its first 16 bytes in at most two loads per word, the loads of a short
// tail overlapping the bytes before it so that none reads past the end.
LabelKey KeyOfText(const char* text) {
    const uint32_t n = static_cast<uint32_t>(std::strlen(text));
    uint64_t lo = 0;
    uint64_t hi = 0;
    if (n >= 8) {
        lo = Load8(text);
        if (n >= 16) {
            hi = Load8(text + 8);
        } else if (n > 8) {
            hi = Load8(text + n - 8) >> (8 * (16 - n));
        }
    } else if (n >= 4) {
        lo = Load4(text) | (Load4(text + n - 4) >> (8 * (8 - n))) << 32;
    } else if (n > 0) {
        lo = static_cast<uint64_t>(static_cast<uint8_t>(text[0])) |
             static_cast<uint64_t>(static_cast<uint8_t>(text[n / 2])) << (8 * (n / 2)) |
             static_cast<uint64_t>(static_cast<uint8_t>(text[n - 1])) << (8 * (n - 1));
    }
    return {FoldLower(lo), FoldLower(hi), n};
}

uint32_t KeyHash(const LabelKey& key) {
    uint64_t h = key.lo * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 32) ^ key.hi ^ key.length) * 0xC2B2AE3D27D4EB4Full;
    return static_cast<uint32_t>(h >> 32);
}

}  // namespace

C2DA::C2DA(const CResRef& name, int request)
    : m_nNumRows(0),
      m_nNumColumns(0),
      m_bLoaded(0),
      m_bBinary(0),
      m_bHoldsDemand(0),
      m_pBinaryLabels(nullptr),
      m_nBinaryLabelsSize(0),
      m_pRowLabelOffsets(nullptr),
      m_pColumnLabelOffsets(nullptr),
      m_pCellOffsets(nullptr),
      m_pCellData(nullptr),
      m_nCellDataSize(0) {
    SetResRef(name, request);
}

C2DA::~C2DA() {
    Unload2DArray();
}

int C2DA::Load2DArray() {
    Unload2DArray();
    if (m_pRes == nullptr) {
        return 0;
    }
    if (m_pRes->Demand() == nullptr) {
        // A table that is there but was refused: its header is not a table's.
        if (g_pQelResMan != nullptr && g_pQelResMan->Exists(m_cResRef, 2017, nullptr)) {
            ReportLoadFault(0, 0, 0, 0);
        }
        return 0;
    }
    m_bHoldsDemand = 1;
    if (m_pRes->Get2DADataPtr() == nullptr) {
        ReportLoadFault(0, 0, 0, 0);
        Unload2DArray();
        return 0;
    }
    int binary = m_pRes->IsBinary();
    const char* body = m_pRes->Get2DADataPtr();
    const uint32_t size = m_pRes->Get2DASize();
    const int endsInsideLine = !binary && size > 0 && body[size - 1] != '\n' && body[size - 1] != '\r';
    const int parsed = Parse2DArray(body, size, binary);
    ReportLoadFault(1, parsed, size + 8, endsInsideLine);
    if (!parsed) {
        return 0;
    }
    // The text form copied what it needs; the binary form reads in place.
    if (!binary) {
        m_pRes->Release();
        m_bHoldsDemand = 0;
    }
    return 1;
}

int C2DA::Load2DArrayFromMemory(const char* data, uint32_t size, const char* fileName) {
    Unload2DArray();
    m_sMemoryName = fileName != nullptr ? fileName : "";
    if (data == nullptr || size < 8 || std::memcmp(data, "2DA ", 4) != 0) {
        ReportLoadFault(0, 0, 0, 0);
        return 0;
    }
    int binary;
    if (std::memcmp(data + 4, "V2.0", 4) == 0) {
        binary = 0;
    } else if (std::memcmp(data + 4, "V2.b", 4) == 0) {
        binary = 1;
    } else {
        ReportLoadFault(0, 0, 0, 0);
        return 0;
    }
    const uint32_t bodySize = size - 8;
    const int endsInsideLine = !binary && bodySize > 0 && data[size - 1] != '\n' && data[size - 1] != '\r';
    const int parsed = Parse2DArray(data + 8, bodySize, binary);
    ReportLoadFault(1, parsed, size, endsInsideLine);
    return parsed;
}


int C2DA::Parse2DArray(const char* body, uint32_t size, int binary) {
    m_bBinary = binary;
    Cursor c{body, body + size};
    SkipBlankLines(c);
    ReadDefaultLine(c, &m_sDefault);
    SkipBlankLines(c);
    int ok = binary ? ParseBinary(c.p, c.end) : ParseText(c.p, c.end);
    if (!ok) {
        Unload2DArray();
        return 0;
    }
    HashLabels(m_aColumnSlot, m_nNumColumns, 0);
    HashLabels(m_aRowSlot, m_nNumRows, 1);
    m_bLoaded = 1;
    m_nLoadSerial = NextLoadSerial();
    return 1;
}

int C2DA::ParseText(const char* p, const char* end) {
    // The texts stay where they lie in one copy of the body, followed by an
    // empty text (which also ends the copy for the scans) and the default value.
    uint32_t bytes = static_cast<uint32_t>(end - p);
    uint32_t defaultLength = static_cast<uint32_t>(std::strlen(m_sDefault.CStr()));
    m_aText.reset(new char[static_cast<size_t>(bytes) + 2 + defaultLength + kBlockPadding]);
    char* copy = m_aText.get();
    std::memcpy(copy, p, bytes);
    uint32_t empty = bytes;
    uint32_t fill = bytes + 1;
    copy[empty] = 0;
    std::memcpy(copy + fill, m_sDefault.CStr(), defaultLength + 1);
    std::memset(copy + fill + defaultLength + 1, 0, kBlockPadding);

    CopyCursor c{copy, copy + bytes, nullptr};
    CopyCursor header = c;
    Token token;
    int columns = 0;
    while (NextCopyToken(header, &token)) {
        ++columns;
    }
    if (columns == 0) {
        return 0;
    }
    uint64_t lines = 1;
    for (const char* q = copy; (q = static_cast<const char*>(std::memchr(q, '\n', c.end - q))) != nullptr; ++q) {
        ++lines;
    }
    m_aColumnLabel.resize(columns);
    for (int i = 0; i < columns; ++i) {
        NextCopyToken(c, &token);
        m_aColumnLabel[i] = EndToken(c, token, 1, copy);
    }
    m_nNumColumns = columns;
    FinishCopyLine(c);
    uint64_t cells = lines * static_cast<uint64_t>(columns);
    m_aCell.reserve(cells < bytes ? cells : bytes);
    m_aRowLabel.reserve(lines < bytes ? lines : bytes);
    // Room for the token bounds of a row read from its masks.
    uint32_t local[512];
    std::vector<uint32_t> wide;
    uint32_t* bounds = local;
    if (BoundaryRoom(columns) > std::size(local)) {
        wide.resize(BoundaryRoom(columns));
        bounds = wide.data();
    }
    uint64_t rows = 0;
    for (SkipCopyBlankLines(c); c.p < c.end; SkipCopyBlankLines(c)) {
        if ((rows + 1) * static_cast<uint64_t>(columns) > kMaxTextCells) {
            return 0;
        }
        const size_t first = m_aCell.size();
        m_aCell.resize(first + static_cast<size_t>(columns));
        uint32_t label = empty;
        if (!ParseSimpleRow(c, columns, copy, empty, fill, m_aCell.data() + first, &label, bounds)) {
            m_aCell.resize(first);
            ParseTextRow(c, columns, copy, empty, fill, m_aRowLabel, m_aCell);
        } else {
            m_aRowLabel.push_back(label);
        }
        // A row's missing cells are its last ones, and only they hold fill.
        if (m_nFirstMissingCell < 0 && m_aCell.back() == fill) {
            size_t i = first;
            while (m_aCell[i] != fill) {
                ++i;
            }
            m_nFirstMissingCell = static_cast<int64_t>(i);
        }
        ++rows;
    }
    m_nNumRows = static_cast<int32_t>(rows);
    return 1;
}

namespace {

std::string TableFileName(const CResRef& name) {
    return name.IsValid() ? std::string(name.GetResRefStr()) + ".2da" : std::string();
}

}  // namespace

std::string C2DA::DataName() const {
    return m_sMemoryName.empty() ? TableFileName(m_cResRef) : m_sMemoryName;
}

void C2DA::ReportLoadFault(int header, int parsed, uint32_t size, int endsInsideLine) const {
    const std::string file = DataName();
    if (file.empty()) {
        return;
    }
    std::string place;
    std::string reason;
    if (!header) {
        place = "byte 0";
        reason = "it does not begin with \"2DA V2.0\" (a text table) or \"2DA V2.b\" (a binary one), so the game "
                 "uses none of it";
    } else if (!parsed) {
        place = "byte 8";
        reason = m_bBinary ? "its column labels, row labels or cell offsets run past the end of the file (it may be "
                             "cut short), so the game uses none of it"
                           : "it has no column labels, so the game uses none of it";
    } else if (m_nFirstMissingCell >= 0 && m_nNumColumns > 0) {
        const int row = static_cast<int>(m_nFirstMissingCell / m_nNumColumns);
        const int column = static_cast<int>(m_nFirstMissingCell % m_nNumColumns);
        uint32_t length = 0;
        const char* label = LabelText(column, 0, &length);
        place = "row " + std::to_string(row) + ", column \"" + std::string(label, length) + "\"";
        reason = "the row has " + std::to_string(column) + " of the " + std::to_string(m_nNumColumns) +
                 " cells the column labels call for (a missing column, or the file is cut short); the missing "
                 "cells read as the table's default";
    } else if (endsInsideLine) {
        place = "byte " + std::to_string(size);
        reason = "the file ends inside a line (it may be cut short); check its last row";
    } else {
        return;
    }
    CQelDebug::DataWarning(__LINE__, __FILE__, file.c_str(), place.c_str(), reason.c_str());
}

void C2DA::ReportNotANumber(int row, int column, const char* text, uint32_t length) const {
    const std::string file = DataName();
    if (file.empty()) {
        return;
    }
    uint32_t labelLength = 0;
    const char* label = LabelText(column, 0, &labelLength);
    const std::string place = "row " + std::to_string(row) + ", column \"" + std::string(label, labelLength) + "\"";
    const std::string reason = "the cell holds \"" + std::string(text, length < 40 ? length : 40) +
                               "\" where the game reads a number; it reads as 0";
    CQelDebug::DataWarning(__LINE__, __FILE__, file.c_str(), place.c_str(), reason.c_str());
}

int C2DA::ParseBinary(const char* p, const char* end) {
    Cursor c{p, end};
    int columns = 0;
    for (Cursor scan = c; scan.p < scan.end && *scan.p != 0; ++columns) {
        if (static_cast<uint64_t>(scan.p - p) > kMaxLabelOffset) {
            return 0;
        }
        while (scan.p < scan.end && *scan.p != '\t' && *scan.p != 0) {
            ++scan.p;
        }
        if (scan.p < scan.end && *scan.p == '\t') {
            ++scan.p;
        }
    }
    if (columns == 0) {
        return 0;
    }
    m_pColumnLabelOffsets = new uint16_t[columns];
    for (int i = 0; i < columns; ++i) {
        m_pColumnLabelOffsets[i] = static_cast<uint16_t>(c.p - p);
        while (c.p < c.end && *c.p != '\t' && *c.p != 0) {
            ++c.p;
        }
        if (c.p < c.end && *c.p == '\t') {
            ++c.p;
        }
    }
    if (c.p >= c.end) {
        return 0;
    }
    ++c.p;
    if (c.end - c.p < 4) {
        return 0;
    }
    const unsigned char* count = reinterpret_cast<const unsigned char*>(c.p);
    int32_t rows =
        static_cast<int32_t>(static_cast<uint32_t>(count[0]) | static_cast<uint32_t>(count[1]) << 8 |
                             static_cast<uint32_t>(count[2]) << 16 | static_cast<uint32_t>(count[3]) << 24);
    c.p += 4;
    // Each row label takes at least its terminator.
    if (rows < 0 || rows > c.end - c.p) {
        return 0;
    }
    m_pRowLabelOffsets = new uint16_t[rows > 0 ? rows : 1];
    if (!WalkBinaryLabels(c, rows, p, m_pRowLabelOffsets)) {
        return 0;
    }
    uint64_t offsetBytes = static_cast<uint64_t>(rows) * static_cast<uint64_t>(columns) * 2;
    if (offsetBytes + 2 > static_cast<uint64_t>(c.end - c.p)) {
        return 0;
    }
    m_pBinaryLabels = p;
    m_nBinaryLabelsSize = static_cast<uint32_t>(c.p - p);
    m_pCellOffsets = reinterpret_cast<const unsigned char*>(c.p);
    m_pCellData = c.p + offsetBytes + 2;
    m_nCellDataSize = static_cast<uint32_t>(c.end - m_pCellData);
    m_nNumColumns = columns;
    m_nNumRows = rows;
    return 1;
}

void C2DA::Unload2DArray() {
    if (m_bHoldsDemand && m_pRes != nullptr) {
        m_pRes->Release();
    }
    m_bHoldsDemand = 0;
    m_aText.reset();
    std::vector<uint32_t>().swap(m_aRowLabel);
    std::vector<uint32_t>().swap(m_aColumnLabel);
    std::vector<uint32_t>().swap(m_aCell);
    std::vector<LabelSlot>().swap(m_aColumnSlot);
    std::vector<LabelSlot>().swap(m_aRowSlot);
    delete[] m_pRowLabelOffsets;
    delete[] m_pColumnLabelOffsets;
    m_pRowLabelOffsets = nullptr;
    m_pColumnLabelOffsets = nullptr;
    m_pBinaryLabels = nullptr;
    m_nBinaryLabelsSize = 0;
    m_pCellOffsets = nullptr;
    m_pCellData = nullptr;
    m_nCellDataSize = 0;
    m_nNumRows = 0;
    m_nNumColumns = 0;
    m_sDefault = "";
    m_bLoaded = 0;
    m_nLoadSerial = 0;
    m_nFirstMissingCell = -1;
}

const char* C2DA::LabelText(int index, int rows, uint32_t* length) const {
    if (!m_bBinary) {
        const char* s = m_aText.get() + (rows ? m_aRowLabel[index] : m_aColumnLabel[index]);
        *length = static_cast<uint32_t>(std::strlen(s));
        return s;
    }
    uint32_t offset = rows ? m_pRowLabelOffsets[index] : m_pColumnLabelOffsets[index];
    const char* s = m_pBinaryLabels + offset;
    uint32_t n = 0;
    while (offset + n < m_nBinaryLabelsSize && s[n] != '\t' && s[n] != 0) {
        ++n;
    }
    *length = n;
    return s;
}

CQelString C2DA::GetColumnLabel(int column) const {
    return LabelString(column, 0);
}

CQelString C2DA::GetRowLabel(int row) const {
    return LabelString(row, 1);
}

CQelString C2DA::LabelString(int index, int rows) const {
    if (!m_bLoaded || index < 0 || index >= (rows ? m_nNumRows : m_nNumColumns)) {
        return CQelString();
    }
    uint32_t length = 0;
    const char* text = LabelText(index, rows, &length);
    return CQelString(text, static_cast<int>(length));
}

int C2DA::LabelEquals(int index, int rows, const char* text) const {
    uint32_t length = 0;
    const char* s = LabelText(index, rows, &length);
    return EqualsNoCase(s, length, text);
}

void C2DA::HashLabels(std::vector<LabelSlot>& slots, int count, int rows) const {
    size_t room = 1;
    while (room < 2 * static_cast<size_t>(count)) {
        room *= 2;
    }
    slots.assign(room, LabelSlot{0, 0, 0, -1});
    const size_t mask = room - 1;
    for (int i = 0; i < count; ++i) {
        // A text table's labels end in a zero byte in its copy: their keys
        // are read in words, not put together in a buffer and read back.
        LabelKey key;
        if (!m_bBinary) {
            key = KeyOfText(m_aText.get() + (rows ? m_aRowLabel[i] : m_aColumnLabel[i]));
        } else {
            uint32_t length = 0;
            const char* label = LabelText(i, rows, &length);
            key = KeyOf(label, length);
        }
        size_t slot = KeyHash(key) & mask;
        while (slots[slot].index >= 0) {
            slot = (slot + 1) & mask;
        }
        slots[slot] = {key.lo, key.hi, key.length, i};
    }
}

// Readers look a row or column up by name for every cell they read: the
// name's key picks a slot, and only the labels met from there to the next
// free slot are looked at; their texts are compared only past 16 bytes.
int C2DA::FindLabel(const CQelString& label, int rows) const {
    const std::vector<LabelSlot>& slots = rows ? m_aRowSlot : m_aColumnSlot;
    if (slots.empty()) {
        return -1;
    }
    const char* text = label.CStr();
    const LabelKey key = KeyOfText(text);
    const size_t mask = slots.size() - 1;
    for (size_t slot = KeyHash(key) & mask; slots[slot].index >= 0; slot = (slot + 1) & mask) {
        const LabelSlot& s = slots[slot];
        if (s.lo == key.lo && s.hi == key.hi && s.length == key.length &&
            (key.length <= 16 || LabelEquals(s.index, rows, text))) {
            return s.index;
        }
    }
    return -1;
}

int C2DA::GetRowIndex(const CQelString& label) const {
    return FindLabel(label, 1);
}

int C2DA::GetColumnIndex(const CQelString& label) const {
    return FindLabel(label, 0);
}

C2DAColumn C2DA::GetColumn(const CQelString& label) const {
    C2DAColumn column;
    column.index = FindLabel(label, 0);
    column.serial = column.index >= 0 ? m_nLoadSerial : 0;
    return column;
}

const char* C2DA::CellText(int row, int column, uint32_t* length) const {
    if (row < 0 || row >= m_nNumRows || column < 0 || column >= m_nNumColumns) {
        return nullptr;
    }
    if (!m_bBinary) {
        const char* text = m_aText.get() + m_aCell[static_cast<uint64_t>(row) * m_nNumColumns + column];
        *length = static_cast<uint32_t>(std::strlen(text));
        return text;
    }
    // A damaged offset past the cell data reads as an empty cell.
    uint64_t index = static_cast<uint64_t>(column) + static_cast<uint64_t>(row) * m_nNumColumns;
    uint32_t offset = m_pCellOffsets[index * 2] | static_cast<uint32_t>(m_pCellOffsets[index * 2 + 1]) << 8;
    if (offset >= m_nCellDataSize) {
        *length = 0;
        return "";
    }
    *length = static_cast<uint32_t>(strnlen(m_pCellData + offset, m_nCellDataSize - offset));
    return m_pCellData + offset;
}

int C2DA::ReadInt(int row, int column, int* out) const {
    uint32_t length = 0;
    const char* text = CellText(row, column, &length);
    if (text == nullptr) {
        *out = std::atoi(m_sDefault.CStr());
        return 0;
    }
    *out = 0;
    if (length == 0) {
        return 0;
    }
    if (!StartsLikeNumber(text, length)) {
        ReportNotANumber(row, column, text, length);
    }
    if (m_bBinary) {
        std::string cell(text, length);
        std::sscanf(cell.c_str(), "%i", out);
        return 1;
    }
    if (length > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // The value a "%x" scan gives: the hex digits after the prefix as an
        // unsigned long (the largest when they overflow), cut to 32 bits.
        *out = static_cast<int>(static_cast<unsigned>(std::strtoul(text, nullptr, 16)));
    } else {
        *out = std::atoi(text);
    }
    return 1;
}

int C2DA::ReadFloat(int row, int column, float* out, int emptyCounts) const {
    uint32_t length = 0;
    const char* text = CellText(row, column, &length);
    if (text == nullptr) {
        *out = static_cast<float>(std::atof(m_sDefault.CStr()));
        return 0;
    }
    *out = 0.0f;
    if (length == 0) {
        return emptyCounts;
    }
    if (!StartsLikeNumber(text, length)) {
        ReportNotANumber(row, column, text, length);
    }
    if (m_bBinary) {
        std::string cell(text, length);
        std::sscanf(cell.c_str(), "%f", out);
    } else {
        *out = static_cast<float>(std::atof(text));
    }
    return 1;
}

int C2DA::ReadString(int row, int column, CQelString* out) const {
    uint32_t length = 0;
    const char* text = CellText(row, column, &length);
    if (text == nullptr) {
        *out = m_sDefault;
        return 0;
    }
    *out = TokenString(text, length);
    return length > 0;
}

// A row out of range reads the default value whatever the column: loaders
// walk a fixed number of rows of tables that often have fewer, and skip the
// column lookup for those.
int C2DA::ColumnOfRow(int row, const CQelString& column) const {
    return row >= 0 && row < m_nNumRows ? GetColumnIndex(column) : -1;
}

int C2DA::ColumnOfHandle(C2DAColumn column) const {
    return m_nLoadSerial != 0 && column.serial == m_nLoadSerial ? column.index : -1;
}

int C2DA::GetINTEntry(int row, int column, int* out) const {
    return ReadInt(row, column, out);
}
int C2DA::GetINTEntry(const CQelString& row, const CQelString& column, int* out) const {
    return ReadInt(GetRowIndex(row), GetColumnIndex(column), out);
}
int C2DA::GetINTEntry(int row, const CQelString& column, int* out) const {
    return ReadInt(row, ColumnOfRow(row, column), out);
}
int C2DA::GetINTEntry(const CQelString& row, int column, int* out) const {
    return ReadInt(GetRowIndex(row), column, out);
}
int C2DA::GetINTEntry(int row, C2DAColumn column, int* out) const {
    return ReadInt(row, ColumnOfHandle(column), out);
}

int C2DA::GetFLOATEntry(int row, int column, float* out) const {
    return ReadFloat(row, column, out, 0);
}
int C2DA::GetFLOATEntry(const CQelString& row, const CQelString& column, float* out) const {
    return ReadFloat(GetRowIndex(row), GetColumnIndex(column), out, 0);
}
int C2DA::GetFLOATEntry(int row, const CQelString& column, float* out) const {
    return ReadFloat(row, ColumnOfRow(row, column), out, 0);
}
int C2DA::GetFLOATEntry(const CQelString& row, int column, float* out) const {
    return ReadFloat(GetRowIndex(row), column, out, 1);
}
int C2DA::GetFLOATEntry(int row, C2DAColumn column, float* out) const {
    return ReadFloat(row, ColumnOfHandle(column), out, 0);
}

int C2DA::GetCQelStringEntry(int row, int column, CQelString* out) const {
    return ReadString(row, column, out);
}
int C2DA::GetCQelStringEntry(const CQelString& row, const CQelString& column, CQelString* out) const {
    return ReadString(GetRowIndex(row), GetColumnIndex(column), out);
}
int C2DA::GetCQelStringEntry(int row, const CQelString& column, CQelString* out) const {
    return ReadString(row, ColumnOfRow(row, column), out);
}
int C2DA::GetCQelStringEntry(const CQelString& row, int column, CQelString* out) const {
    return ReadString(GetRowIndex(row), column, out);
}
int C2DA::GetCQelStringEntry(int row, C2DAColumn column, CQelString* out) const {
    return ReadString(row, ColumnOfHandle(column), out);
}
