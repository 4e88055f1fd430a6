/*
 * Reads a text table one token at a time into column labels, row labels and cells. The optional
 * default line is taken from the caller's bytes through Raw; the rest is copied into Text, where
 * tokens are ended in place. Read gathers offsets into that copy and turns them into strings only
 * after the last row, when every token has its closing zero. The columns are counted before any
 * row, because each row must yield exactly that many cells.
 */
#include "TwoDAReference.h"

#include <cstring>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsBreak(char c) {
    return c == '\r' || c == '\n';
}
// Neither blank, break nor zero: a byte of an unquoted token.
bool IsTokenByte(char c) {
    return !IsBlank(c) && !IsBreak(c) && c != 0;
}
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// The reader's copy of the body, which it ends in a zero byte, and a
// position in it. Tokens are ended in place as the reader ends them.
struct Text {
    // Holds one byte more than end counts: the zero at bytes[end] stops the loops that look at
    // At(p) without comparing p with end.
    std::vector<char> bytes;
    size_t end = 0;
    size_t p = 0;
    // Where a line break that closes a token still waits to become a zero; SIZE_MAX when there is
    // none.
    size_t pendingBreak = SIZE_MAX;

    char At(size_t i) const { return bytes[i]; }

    // The next token of the line: its start and length; false at a break or the end.
    bool Next(size_t* start, size_t* length) {
        // Steps over the zero with which End closed the previous token. Only one is skipped, so a
        // second zero in a row yields an empty token and still returns true.
        if (p < end && At(p) == 0) {
            ++p;
        }
        while (IsBlank(At(p))) {
            ++p;
        }
        if (p >= end || IsBreak(At(p))) {
            return false;
        }
        if (At(p) == '"') {
            *start = ++p;
            // Blanks and line breaks belong to a quoted token; only a quote or a zero ends it.
            while (At(p) != '"' && At(p) != 0) {
                ++p;
            }
            *length = p - *start;
            if (p < end && At(p) == '"') {
                ++p;
            }
            return true;
        }
        *start = p;
        while (IsTokenByte(At(p))) {
            ++p;
        }
        *length = p - *start;
        return true;
    }
    // Returns the token's offset after closing it with a zero. A break right behind the token is
    // only noted, because Next and FinishLine still need it to see where the line ends.
    size_t End(size_t start, size_t length, bool lower) {
        if (lower) {
            for (size_t i = 0; i < length; ++i) {
                bytes[start + i] = Lower(bytes[start + i]);
            }
        }
        if (IsBreak(At(start + length))) {
            pendingBreak = start + length;
        } else {
            bytes[start + length] = 0;
        }
        return start;
    }
    // Passes one break byte, then writes the zero End held back; the other order would hide the
    // end of the line. Of a "\r\n" pair, the second byte is left to SkipBlankLines.
    void FinishLine() {
        while (p < end && !IsBreak(At(p))) {
            ++p;
        }
        if (p < end) {
            ++p;
        }
        if (pendingBreak != SIZE_MAX) {
            bytes[pendingBreak] = 0;
            pendingBreak = SIZE_MAX;
        }
    }
    void SkipBlankLines() {
        while (IsBlank(At(p)) || IsBreak(At(p))) {
            ++p;
        }
    }
};

bool EqualsNoCase(const char* a, size_t length, const char* b) {
    size_t i = 0;
    for (; i < length; ++i) {
        if (b[i] == 0 || Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    // Both texts must end together, so "DEFAULT" does not match "DEFAULT:".
    return b[i] == 0;
}

// The raw body's tokens for the default line, read on the bytes as given.
struct Raw {
    // No zero is sure to follow these bytes, so every read is preceded by a test against end,
    // unlike in Text.
    const char* p;
    const char* end;
    bool Next(const char** start, size_t* length) {
        if (p < end && *p == 0) {
            ++p;
        }
        while (p < end && IsBlank(*p)) {
            ++p;
        }
        if (p >= end || IsBreak(*p)) {
            return false;
        }
        if (*p == '"') {
            *start = ++p;
            while (p < end && *p != '"' && *p != 0) {
                ++p;
            }
            *length = static_cast<size_t>(p - *start);
            if (p < end && *p == '"') {
                ++p;
            }
            return true;
        }
        *start = p;
        while (p < end && IsTokenByte(*p)) {
            ++p;
        }
        *length = static_cast<size_t>(p - *start);
        return true;
    }
    void SkipBlankLines() {
        while (p < end && (IsBlank(*p) || IsBreak(*p))) {
            ++p;
        }
    }
};

std::string ReadDefault(Raw& raw) {
    // Kept so that a first token other than the keyword can be given back and read again as a
    // column label.
    Raw start = raw;
    const char* text = nullptr;
    size_t length = 0;
    std::string value;
    if (!raw.Next(&text, &length)) {
        raw = start;
        return value;
    }
    const char* next = nullptr;
    size_t nextLength = 0;
    if (EqualsNoCase(text, length, "DEFAULT:")) {
        if (raw.Next(&next, &nextLength)) {
            value.assign(next, nextLength);
        }
    } else if (EqualsNoCase(text, length, "DEFAULT")) {
        if (raw.Next(&next, &nextLength)) {
            // "DEFAULT :5", "DEFAULT : 5" and "DEFAULT 5" all give 5 here. "DEFAULT:5" is a single
            // token that matches neither keyword, so it stays in the body.
            if (nextLength > 1 && next[0] == ':') {
                value.assign(next + 1, nextLength - 1);
            } else if (nextLength == 1 && next[0] == ':') {
                if (raw.Next(&next, &nextLength)) {
                    value.assign(next, nextLength);
                }
            } else {
                value.assign(next, nextLength);
            }
        }
    } else {
        raw = start;
        return value;
    }
    while (raw.p < raw.end && !IsBreak(*raw.p)) {
        ++raw.p;
    }
    return value;
}

}  // namespace

void TwoDAReference::Read(const char* data, uint32_t size) {
    loaded = false;
    columns.clear();
    rows.clear();
    cells.clear();
    if (size < 8 || std::memcmp(data, "2DA V2.0", 8) != 0) {
        return;
    }
    Raw raw{data + 8, data + size};
    raw.SkipBlankLines();
    std::string fallback = ReadDefault(raw);
    // The default ends at its first zero byte, as a stored text does.
    fallback = fallback.c_str();
    raw.SkipBlankLines();
    Text t;
    t.bytes.assign(raw.p, raw.end);
    t.end = t.bytes.size();
    t.bytes.push_back(0);
    // Counting on a copy leaves t at the start of the line for the pass that stores the labels.
    Text header = t;
    size_t start = 0;
    size_t length = 0;
    size_t count = 0;
    while (header.Next(&start, &length)) {
        ++count;
    }
    if (count == 0) {
        return;
    }
    std::vector<size_t> columnAt;
    for (size_t i = 0; i < count; ++i) {
        t.Next(&start, &length);
        columnAt.push_back(t.End(start, length, true));
    }
    t.FinishLine();
    std::vector<size_t> rowAt;
    // Offsets of the cells; SIZE_MAX the empty text, SIZE_MAX - 1 the default.
    std::vector<size_t> cellAt;
    for (t.SkipBlankLines(); t.p < t.end; t.SkipBlankLines()) {
        bool more = t.Next(&start, &length);
        // A line can begin with a zero byte and then break, which gives no token; its label is
        // then empty.
        rowAt.push_back(more ? t.End(start, length, true) : SIZE_MAX);
        for (size_t i = 0; i < count; ++i) {
            // Once a row runs out, more stays false for its remaining cells: with three columns,
            // "0 Sword" gives Sword and two defaults.
            more = more && t.Next(&start, &length);
            if (!more) {
                cellAt.push_back(SIZE_MAX - 1);
            } else if (length == 4 && std::memcmp(&t.bytes[start], "****", 4) == 0) {
                // The stars need no closing zero, since no offset to them is kept. Quoted stars
                // count too, as Next leaves out the quotes.
                cellAt.push_back(SIZE_MAX);
            } else {
                cellAt.push_back(t.End(start, length, false));
            }
        }
        t.FinishLine();
    }
    // The two marker values must be tested before indexing. Other texts run from their offset to
    // the first zero byte.
    auto textAt = [&](size_t at) -> std::string {
        if (at == SIZE_MAX) {
            return std::string();
        }
        if (at == SIZE_MAX - 1) {
            return fallback;
        }
        return std::string(&t.bytes[at]);
    };
    for (size_t at : columnAt) {
        columns.push_back(textAt(at));
    }
    for (size_t at : rowAt) {
        rows.push_back(textAt(at));
    }
    for (size_t at : cellAt) {
        cells.push_back(textAt(at));
    }
    loaded = true;
}
