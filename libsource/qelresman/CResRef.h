#pragma once
#include <cstring>

#include "CQelString.h"

// A resource name: exactly 16 bytes, stored lower-cased and zero-padded. A
// name of 16 characters fills every byte and has no terminator. The empty
// name is 16 zero bytes.
class CResRef {
public:
    static const int kLength = 16;

    CResRef();
    CResRef(const CQelString& text);
    CResRef(const char* text);
    // Sixteen raw bytes as read from a file: lower-cased up to the first zero
    // byte, every byte after it zeroed.
    CResRef(const unsigned char* bytes);
    // min(length, 16) bytes copied unchanged (no lower-casing), rest zeroed.
    CResRef(const unsigned char* bytes, unsigned char length);
    CResRef(const CResRef& other);

    CResRef& operator=(const CResRef& other);
    CResRef& operator=(const CQelString& text);
    CResRef& operator=(const char* text);
    CResRef& operator=(const unsigned char* bytes);
    // The name followed by text, lower-cased and cut to 16 characters.
    CResRef& operator+=(const CQelString& text);

    bool operator==(const CResRef& other) const {
        return std::memcmp(m_resRef, other.m_resRef, kLength) == 0;
    }
    bool operator!=(const CResRef& other) const { return !(*this == other); }
    // Case-insensitive over at most 16 characters.
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const;
    // Case-sensitive byte comparison of min(length + 1, 16) bytes: the
    // string's terminator takes part when it is shorter than 16.
    bool operator==(const CQelString& text) const;
    bool operator!=(const CQelString& text) const;

    // The 16 raw bytes (not terminated at full length).
    const char* GetResRef() const { return m_resRef; }
    // The name as a terminated text in one of four static buffers, valid
    // until four further calls (game thread only).
    const char* GetResRefStr() const;
    // Writes the 16 bytes and a terminator (17 bytes).
    void CopyToString(char* out) const;
    void CopyToString(CQelString& out) const;
    int GetLength() const;
    int IsValid() const { return m_resRef[0] != 0; }

    static char RETURN_BUFFERS[4][17];
    static int s_nCurBufferIndex;

private:
    void AssignText(const char* text, int length);

    char m_resRef[kLength];
};

static_assert(sizeof(CResRef) == 16, "a resource name is 16 bytes");
