/*
 * Holds a resource name of up to 16 bytes, zero-padded and without a terminator when full.
 * Assignments from text go through AssignText, which clears, cuts and lowers; construction from
 * raw bytes with a length stores them unchanged. Copying a CResRef therefore lowers again where
 * needed, with a quick test that skips the work for names already lowered. Code that needs a C
 * string must go through CopyToString or GetResRefStr, which add the terminator.
 */
#include "CResRef.h"

#include <cctype>
#include <cstdint>
#include <cstring>

// Each buffer holds 16 characters and a terminator.
char CResRef::RETURN_BUFFERS[4][17];
int CResRef::s_nCurBufferIndex = 0;

namespace {
// ASCII bytes lower alike in every character locale the program sets; the
// others as the locale has it.
char Lower(char c) {
    // The cast matters because std::tolower is undefined for negative values other than EOF.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80) {
        return static_cast<char>(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
    }
    return static_cast<char>(std::tolower(u));
}
}  // namespace

CResRef::CResRef() {
    std::memset(m_resRef, 0, kLength);
}

CResRef::CResRef(const CQelString& text) {
    *this = text;
}

CResRef::CResRef(const char* text) {
    *this = text;
}

CResRef::CResRef(const unsigned char* bytes) {
    *this = bytes;
}

CResRef::CResRef(const unsigned char* bytes, unsigned char length) {
    std::memset(m_resRef, 0, kLength);
    if (bytes != nullptr) {
        std::memcpy(m_resRef, bytes, length < kLength ? length : kLength);
    }
}

CResRef::CResRef(const CResRef& other) {
    *this = other;
}

void CResRef::AssignText(const char* text, int length) {
    std::memset(m_resRef, 0, kLength);
    for (int i = 0; i < length && i < kLength && text[i] != 0; ++i) {
        m_resRef[i] = Lower(text[i]);
    }
}

namespace {
// Whether any of the eight bytes is 'A' to 'Z' or above 0x7F: the only
// bytes that lowering may change, whatever the character locale.
bool MayChangeWhenLowered(uint64_t word) {
    const uint64_t ones = 0x0101010101010101ull;
    // With the high bit removed, no byte sum can carry into its neighbour: 0x7F + 0x3F is 0xBE.
    // Adding 0x3F sets the high bit from 'A' upwards, and adding 0x25 sets it from just past 'Z'.
    // So 'M' (0x4D) gives 0x8C and 0x72 and is flagged, while 'm' (0x6D) gives 0xAC and 0x92 and
    // is not.
    const uint64_t low7 = word & (0x7F * ones);
    const uint64_t fromA = low7 + (0x80 - 'A') * ones;
    const uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * ones;
    return ((fromA & ~pastZ) | word) & (0x80 * ones);
}
}  // namespace

CResRef& CResRef::operator=(const CResRef& other) {
    // Names are stored lowered already but for those made from raw bytes.
    uint64_t words[2];
    std::memcpy(words, other.m_resRef, kLength);
    if (!MayChangeWhenLowered(words[0]) && !MayChangeWhenLowered(words[1])) {
        std::memcpy(m_resRef, words, kLength);
        return *this;
    }
    for (int i = 0; i < kLength; ++i) {
        m_resRef[i] = Lower(other.m_resRef[i]);
    }
    return *this;
}

CResRef& CResRef::operator=(const CQelString& text) {
    AssignText(text.CStr(), static_cast<int>(std::strlen(text.CStr())));
    return *this;
}

CResRef& CResRef::operator=(const char* text) {
    if (text == nullptr) {
        std::memset(m_resRef, 0, kLength);
        return *this;
    }
    AssignText(text, kLength);
    return *this;
}

CResRef& CResRef::operator=(const unsigned char* bytes) {
    if (bytes == nullptr) {
        std::memset(m_resRef, 0, kLength);
        return *this;
    }
    // Reads all 16 bytes whatever they hold, so the source must be that long; the loop then zeroes
    // everything after the first zero byte.
    std::memcpy(m_resRef, bytes, kLength);
    bool ended = false;
    for (int i = 0; i < kLength; ++i) {
        ended = ended || m_resRef[i] == 0;
        m_resRef[i] = ended ? 0 : Lower(m_resRef[i]);
    }
    return *this;
}

CResRef& CResRef::operator+=(const CQelString& text) {
    // The joined name is built apart because AssignText clears m_resRef before it reads its input.
    // Text that does not fit is dropped: 14 characters plus "abc" keep only "ab".
    char joined[kLength];
    int n = GetLength();
    std::memcpy(joined, m_resRef, n);
    const char* add = text.CStr();
    for (int i = 0; n < kLength && add[i] != 0; ++i) {
        joined[n++] = add[i];
    }
    AssignText(joined, n);
    return *this;
}

bool CResRef::operator==(const char* text) const {
    if (text == nullptr) {
        return !IsValid();
    }
    for (int i = 0; i < kLength; ++i) {
        if (Lower(m_resRef[i]) != Lower(text[i])) {
            return false;
        }
        // Both names end here, since the characters just compared equal. Without this stop the
        // loop would read past the end of text.
        if (text[i] == 0) {
            return true;
        }
    }
    return true;
}

bool CResRef::operator!=(const char* text) const {
    return !(*this == text);
}

bool CResRef::operator==(const CQelString& text) const {
    // Counting the terminator keeps "ab" from matching a stored "abc". Bytes are compared as they
    // are, without the lowering done for const char*.
    int n = static_cast<int>(std::strlen(text.CStr())) + 1;
    return std::memcmp(m_resRef, text.CStr(), n < kLength ? n : kLength) == 0;
}

bool CResRef::operator!=(const CQelString& text) const {
    return !(*this == text);
}

const char* CResRef::GetResRefStr() const {
    // The four buffers are used in turn, so a returned pointer holds its text until the fourth
    // call after it; copy the text to keep it longer.
    s_nCurBufferIndex = (s_nCurBufferIndex + 1) % 4;
    char* out = RETURN_BUFFERS[s_nCurBufferIndex];
    CopyToString(out);
    return out;
}

// The output needs room for 17 bytes, as the terminator follows the full 16.
void CResRef::CopyToString(char* out) const {
    std::memcpy(out, m_resRef, kLength);
    out[kLength] = 0;
}

void CResRef::CopyToString(CQelString& out) const {
    char text[kLength + 1];
    CopyToString(text);
    out = text;
}

int CResRef::GetLength() const {
    int n = 0;
    // The bound comes first because a full name has no zero byte to stop at.
    while (n < kLength && m_resRef[n] != 0) {
        ++n;
    }
    return n;
}
