/*
 * Implements an owning, zero-terminated byte string whose state is an array pointer and that
 * array's capacity. A null pointer is a distinct form of empty: some operations produce it, others
 * produce an allocated "", and the case-insensitive comparisons tell them apart. Assign reuses or
 * replaces the array, while Copy and concatenation build a new array and hand it to the result.
 * Formatting goes through a growing buffer private to each thread before the text is copied into
 * the string. Lengths are counted up to the first zero byte, not taken from the capacity.
 */
#include "CQelString.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Stands in for a null argument in text comparison and Format.
const char g_szEmptyString[1] = {0};

// One buffer per thread, kept between Format calls so that most need no allocation of their own;
// its contents last until the next call on the same thread. The size leaves out the spare
// terminator byte.
thread_local char* CQelStringFormatBuffer = nullptr;
thread_local uint32_t CQelStringFormatBufferSize = 0;

namespace {

constexpr uint32_t kFormatBufferStep = 1024;

// The longest text a string holds: its length is an int and its capacity,
// the terminator included, a 32-bit count. Longer results keep what fits.
constexpr size_t kMaxLength = 0x7FFFFFFE;

uint32_t Clamped(size_t length) {
    return static_cast<uint32_t>(length < kMaxLength ? length : kMaxLength);
}

// Frees the calling thread's format buffer when the thread ends.
struct FormatBufferRelease {
    // Writing this flag uses the thread's instance, which makes sure it is constructed and its
    // destructor runs at thread end.
    bool armed = false;
    ~FormatBufferRelease() {
        std::free(CQelStringFormatBuffer);
        CQelStringFormatBuffer = nullptr;
        CQelStringFormatBufferSize = 0;
    }
};
thread_local FormatBufferRelease t_formatBufferRelease;

unsigned char AsciiLower(unsigned char c) {
    // Explicit ranges keep the result independent of the locale and leave bytes above 127
    // unchanged.
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}
unsigned char AsciiUpper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

// The platform runtime's case-insensitive comparisons, ASCII only.
int AsciiCompareNoCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        int ca = AsciiLower(static_cast<unsigned char>(a[i]));
        int cb = AsciiLower(static_cast<unsigned char>(b[i]));
        // Equal characters continue the loop unless they are the terminator, so n may exceed both
        // lengths. Working on unsigned bytes orders values above 127 after ASCII.
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
    return 0;
}

// Formats into the thread's buffer the way the Windows-style bounded
// formatter behaves: a text exactly as long as the buffer fits (the
// allocation keeps one spare byte for the terminator), a longer one grows the
// buffer by 1024 bytes and is formatted again. Returns the length, or -1 on a
// formatting error.
int FormatToBuffer(const char* format, va_list args) {
    if (CQelStringFormatBuffer == nullptr && CQelStringFormatBufferSize == 0) {
        CQelStringFormatBufferSize = kFormatBufferStep;
        CQelStringFormatBuffer = static_cast<char*>(std::malloc(CQelStringFormatBufferSize + 1));
        t_formatBufferRelease.armed = true;
    }
    for (;;) {
        // vsnprintf uses up its argument list, so each attempt needs a fresh copy.
        va_list pass;
        va_copy(pass, args);
        int length = std::vsnprintf(CQelStringFormatBuffer, CQelStringFormatBufferSize + 1, format, pass);
        va_end(pass);
        if (length < 0) {
            return -1;
        }
        // The call was given one byte more than the recorded size, so a length of exactly 1024 is
        // complete in the first buffer.
        if (static_cast<uint32_t>(length) <= CQelStringFormatBufferSize) {
            return length;
        }
        // The cut-off text is not worth keeping, as the next pass writes it again from the start.
        // From a new buffer, a 3000-character result takes sizes 1024, 2048 and 3072.
        std::free(CQelStringFormatBuffer);
        CQelStringFormatBufferSize += kFormatBufferStep;
        CQelStringFormatBuffer = static_cast<char*>(std::malloc(CQelStringFormatBufferSize + 1));
    }
}

}  // namespace

CQelString::CQelString() : m_pText(nullptr), m_nCapacity(0) {}

CQelString::CQelString(const char* text) : m_pText(nullptr), m_nCapacity(0) {
    // Null and empty input both leave the pointer null.
    if (text != nullptr && text[0] != 0) {
        Assign(text, Clamped(std::strlen(text)));
    }
}

// Copies the text, not the capacity; an allocated but empty source becomes a null one.
CQelString::CQelString(const CQelString& other) : CQelString(other.m_pText) {}

CQelString::CQelString(const char* text, int n) : m_pText(nullptr), m_nCapacity(0) {
    if (text == nullptr || n < 1) {
        return;
    }
    // The array always gets n + 1 zeroed bytes, even when the text ends sooner. For "ab" and n = 5
    // the capacity is 6 and the bytes after "ab" stay zero, which also terminates the string.
    m_nCapacity = static_cast<uint32_t>(n) + 1;
    m_pText = new char[m_nCapacity]();
    std::memcpy(m_pText, text, strnlen(text, static_cast<size_t>(n)));
}

CQelString::CQelString(int value) : m_pText(nullptr), m_nCapacity(0) {
    // The longest int, -2147483648, needs 11 characters and a terminator.
    char digits[16];
    int length = std::snprintf(digits, sizeof(digits), "%i", value);
    Assign(digits, static_cast<uint32_t>(length));
}

CQelString::~CQelString() {
    delete[] m_pText;
    m_pText = nullptr;
    m_nCapacity = 0;
}

// Copies length bytes plus a terminator, reusing the array when it is large
// enough. The source may lie inside the present array.
void CQelString::Assign(const char* text, uint32_t length) {
    if (m_pText != nullptr && m_nCapacity >= length + 1) {
        // memmove is needed because the source may overlap the array it is copied into. The
        // capacity is kept when a shorter text is stored.
        std::memmove(m_pText, text, length);
        m_pText[length] = 0;
        return;
    }
    char* fresh = new char[length + 1];
    std::memcpy(fresh, text, length);
    fresh[length] = 0;
    // The old array is freed only after the copy, since text may point into it.
    delete[] m_pText;
    m_pText = fresh;
    m_nCapacity = length + 1;
}

CQelString& CQelString::operator=(const CQelString& other) {
    if (this != &other) {
        *this = other.m_pText;
    }
    return *this;
}

CQelString& CQelString::operator=(const char* text) {
    // Assigning the string's own pointer must stop here and keep the array.
    if (text == m_pText && text != nullptr) {
        return *this;
    }
    // Empty input releases the array instead of storing "", so the capacity drops to 0 as well.
    if (text == nullptr || text[0] == 0) {
        delete[] m_pText;
        m_pText = nullptr;
        m_nCapacity = 0;
        return *this;
    }
    Assign(text, Clamped(std::strlen(text)));
    return *this;
}

bool CQelString::operator==(const CQelString& other) const {
    return std::strcmp(CStr(), other.CStr()) == 0;
}
bool CQelString::operator==(const char* text) const {
    // A null text compares like an empty one.
    return std::strcmp(CStr(), text != nullptr ? text : g_szEmptyString) == 0;
}
bool CQelString::operator!=(const CQelString& other) const {
    return !(*this == other);
}
bool CQelString::operator!=(const char* text) const {
    return !(*this == text);
}
bool CQelString::operator<(const CQelString& other) const {
    return std::strcmp(CStr(), other.CStr()) < 0;
}
bool CQelString::operator>(const CQelString& other) const {
    return std::strcmp(CStr(), other.CStr()) > 0;
}
bool CQelString::operator<=(const CQelString& other) const {
    return std::strcmp(CStr(), other.CStr()) <= 0;
}
bool CQelString::operator>=(const CQelString& other) const {
    return std::strcmp(CStr(), other.CStr()) >= 0;
}

// Scans the text on each call, so loops should keep the result rather than ask again.
int CQelString::Length() const {
    return m_pText != nullptr ? static_cast<int>(std::strlen(m_pText)) : 0;
}

char CQelString::operator[](int i) const {
    // An index outside the text gives 0 instead of reading past it.
    return (i >= 0 && i < Length()) ? m_pText[i] : 0;
}

CQelString CQelString::operator+(const CQelString& other) const {
    const size_t left = Clamped(std::strlen(CStr()));
    size_t right = std::strlen(other.CStr());
    // Only the right part is shortened when the sum would pass the limit; the left part is kept.
    if (right > kMaxLength - left) {
        right = kMaxLength - left;
    }
    if (left + right == 0) {
        return CQelString();
    }
    const size_t capacity = left + right + 1;
    char* text = new char[capacity];
    std::memcpy(text, CStr(), left);
    std::memcpy(text + left, other.CStr(), right);
    text[left + right] = 0;
    // The result takes over the new array, so it must not be deleted here.
    return CQelString(text, static_cast<uint32_t>(capacity), Adopt{});
}

int CQelString::Find(const CQelString& s, int start) const {
    // A start equal to the length is allowed and searches only the terminator.
    if (m_pText == nullptr || s.m_pText == nullptr || start < 0 || start > Length()) {
        return -1;
    }
    const char* hit = std::strstr(m_pText + start, s.m_pText);
    // The result counts from the beginning of the string, not from start: "lo" in "hello" from 1
    // gives 3.
    return hit != nullptr ? static_cast<int>(hit - m_pText) : -1;
}

int CQelString::Find(char c, int start) const {
    // Zero is refused because strchr would otherwise match the terminator.
    if (m_pText == nullptr || c == 0 || start < 0 || start > Length()) {
        return -1;
    }
    const char* hit = std::strchr(m_pText + start, c);
    return hit != nullptr ? static_cast<int>(hit - m_pText) : -1;
}

void CQelString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The result is built outside this string, so an argument may point to its present text. A
    // formatting error leaves the text unchanged.
    int length = FormatToBuffer(format != nullptr ? format : g_szEmptyString, args);
    va_end(args);
    if (length < 0) {
        return;
    }
    Assign(CQelStringFormatBuffer, static_cast<uint32_t>(length));
}

void CQelString::Insert(const CQelString& s, int pos) {
    const int length = Length();
    size_t inserted = std::strlen(s.CStr());
    // The position must fall on an existing character, so this cannot append or fill an empty
    // string.
    if (inserted == 0 || m_pText == nullptr || pos < 0 || pos >= length) {
        return;
    }
    if (inserted > kMaxLength - static_cast<size_t>(length)) {
        inserted = kMaxLength - static_cast<size_t>(length);
    }
    const size_t capacity = static_cast<size_t>(length) + inserted + 1;
    char* text = new char[capacity];
    std::memcpy(text, m_pText, pos);
    std::memcpy(text + pos, s.m_pText, inserted);
    // The extra byte brings the terminator along. Inserting "XY" at 1 in "abcd" copies "a", "XY"
    // and then "bcd", for a capacity of 7.
    std::memcpy(text + pos + inserted, m_pText + pos, length - pos + 1);
    // Freed after all three copies, which also lets a string be inserted into itself.
    delete[] m_pText;
    m_pText = text;
    m_nCapacity = static_cast<uint32_t>(capacity);
}

// A new string holding length bytes of text; a non-null "" when length is 0.
CQelString CQelString::Copy(const char* text, int length) {
    uint32_t capacity = static_cast<uint32_t>(length) + 1;
    char* copy = new char[capacity];
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return CQelString(copy, capacity, Adopt{});
}

CQelString CQelString::Left(int n) const {
    int length = Length();
    if (length == 0 || n < 0) {
        return CQelString();
    }
    // Zero characters give an allocated "", while the early return gives the null form.
    return Copy(m_pText, n < length ? n : length);
}

CQelString CQelString::Right(int n) const {
    int length = Length();
    if (length == 0 || n < 0) {
        return CQelString();
    }
    int take = n < length ? n : length;
    // For "hello" and 2 the copy starts at offset 3 and holds "lo"; a larger n gives the whole
    // text.
    return Copy(m_pText + length - take, take);
}

CQelString CQelString::SubString(int start, int n) const {
    int length = Length();
    if (m_pText == nullptr || start < 0 || start >= length || n == 0) {
        return CQelString();
    }
    int rest = length - start;
    // A negative n means the rest of the text. From "abcdef", start 2 and n = 10 is cut to 4 and
    // gives "cdef".
    return Copy(m_pText + start, (n < 0 || n > rest) ? rest : n);
}

CQelString CQelString::LowerCase() const {
    if (m_pText == nullptr) {
        return CQelString();
    }
    // The conversion works on the copy, so this string keeps its case. An allocated "" stays
    // allocated in the result.
    CQelString result = Copy(m_pText, Length());
    for (char* p = result.m_pText; *p != 0; ++p) {
        *p = static_cast<char>(AsciiLower(static_cast<unsigned char>(*p)));
    }
    return result;
}

CQelString CQelString::UpperCase() const {
    if (m_pText == nullptr) {
        return CQelString();
    }
    // As in LowerCase, only the copy changes; letters outside ASCII keep their value.
    CQelString result = Copy(m_pText, Length());
    for (char* p = result.m_pText; *p != 0; ++p) {
        *p = static_cast<char>(AsciiUpper(static_cast<unsigned char>(*p)));
    }
    return result;
}

int CQelString::CompareNoCase(const CQelString& other) const {
    if (m_pText == nullptr || other.m_pText == nullptr) {
        // Returns 1 for equal, unlike strcmp. A null string equals only another null one, not an
        // allocated "".
        return (m_pText == nullptr && other.m_pText == nullptr) ? 1 : 0;
    }
    size_t length = std::strlen(m_pText);
    if (length != std::strlen(other.m_pText)) {
        return 0;
    }
    return AsciiCompareNoCase(m_pText, other.m_pText, length) == 0 ? 1 : 0;
}

int CQelString::CompareNoCase(const char* text) const {
    if (m_pText == nullptr || text == nullptr) {
        return (m_pText == nullptr && text == nullptr) ? 1 : 0;
    }
    // No length check is needed here: the comparison ends at the first difference or the shared
    // terminator.
    return AsciiCompareNoCase(m_pText, text, SIZE_MAX) == 0 ? 1 : 0;
}

int CQelString::ComparePrefixNoCase(const CQelString& s, int n) const {
    if (m_pText == nullptr) {
        return 0;
    }
    // Up to n characters of both texts must agree. If one ends sooner the other must end there
    // too, so "ab" against "abc" matches for n = 2 but not for 3. A negative n turns into a huge
    // count and compares to the end.
    return AsciiCompareNoCase(s.CStr(), m_pText, static_cast<size_t>(n)) == 0 ? 1 : 0;
}

namespace {

// ß é É è È Ç ç ù Ù ñ Ñ à À Ä ä Ü ü Ö ö in Latin-1.
const char kLatinLetters[] = "\xDF\xE9\xC9\xE8\xC8\xC7\xE7\xF9\xD9\xF1\xD1\xE0\xC0\xC4\xE4\xDC\xFC\xD6\xF6";

void AllowAll(bool* allowed, const char* bytes) {
    for (; *bytes != 0; ++bytes) {
        // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
        allowed[static_cast<unsigned char>(*bytes)] = true;
    }
}

}  // namespace

int CQelString::StripNonAlphaNumeric(int lowerCase, int keepAddress, int keepPunctuation) {
    if (m_pText == nullptr || m_pText[0] == 0) {
        return 0;
    }
    bool allowed[256] = {};
    // The lower-case set can leave out A to Z because each byte is lowered before the lookup. It
    // accepts apostrophe, underscore and hyphen, which the other set drops unless punctuation is
    // kept.
    if (lowerCase) {
        AllowAll(allowed, "abcdefghijklmnopqrstuvwxyz0123456789'");
        AllowAll(allowed, kLatinLetters);
        AllowAll(allowed, "_-");
    } else {
        AllowAll(allowed, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    }
    if (keepAddress) {
        AllowAll(allowed, "@.");
    }
    if (keepPunctuation) {
        AllowAll(allowed, ".',");
        AllowAll(allowed, kLatinLetters);
        AllowAll(allowed, "_- ");
    }
    // One pass with a separate write position: the same result as removing
    // each rejected byte by shifting the rest of the text left.
    char* out = m_pText;
    // The write position cannot pass the read position, so no unread byte is overwritten.
    const char* in = m_pText;
    for (; *in != 0; ++in) {
        unsigned char c = static_cast<unsigned char>(*in);
        if (lowerCase) {
            c = AsciiLower(c);
        }
        if (allowed[c]) {
            *out++ = static_cast<char>(c);
        }
    }
    // The positions differ only if a byte was dropped. "Ab c!" with lowerCase alone set becomes
    // "abc" and returns 1, while "AB" becomes "ab" and returns 0.
    int removed = out != in ? 1 : 0;
    *out = 0;
    return removed;
}
