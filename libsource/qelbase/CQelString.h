#pragma once
#include <cstdint>

// The text a null CQelString reports through CStr(); read-only for callers.
extern const char g_szEmptyString[1];

// Scratch buffer of Format: one per thread, grown in 1024-byte steps and
// only ever grown; released when its thread ends.
extern thread_local char* CQelStringFormatBuffer;
extern thread_local uint32_t CQelStringFormatBufferSize;

// An owned 8-bit string. A null text pointer is the empty string; some
// operations leave a non-null array holding "" instead, which the
// comparison operators treat alike but CompareNoCase and Find tell apart.
// Case rules are ASCII only.
class CQelString {
public:
    CQelString();
    CQelString(const char* text);
    CQelString(const CQelString& other);
    CQelString(const char* text, int n);
    explicit CQelString(int value);
    ~CQelString();

    CQelString& operator=(const CQelString& other);
    CQelString& operator=(const char* text);

    bool operator==(const CQelString& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const CQelString& other) const;
    bool operator!=(const char* text) const;
    bool operator<(const CQelString& other) const;
    bool operator>(const CQelString& other) const;
    bool operator<=(const CQelString& other) const;
    bool operator>=(const CQelString& other) const;

    char operator[](int i) const;
    CQelString operator+(const CQelString& other) const;

    // Never null.
    const char* CStr() const { return m_pText != nullptr ? m_pText : g_szEmptyString; }

    int Find(const CQelString& s, int start = 0) const;
    int Find(char c, int start = 0) const;
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Insert(const CQelString& s, int pos);
    CQelString Left(int n) const;
    CQelString Right(int n) const;
    CQelString SubString(int start, int n) const;
    CQelString LowerCase() const;
    CQelString UpperCase() const;
    int CompareNoCase(const CQelString& other) const;
    int CompareNoCase(const char* text) const;
    int ComparePrefixNoCase(const CQelString& s, int n) const;
    int StripNonAlphaNumeric(int lowerCase, int keepAddress, int keepPunctuation);

    // Heap array or null; capacity counts the terminator and is 0 when null.
    char* m_pText;
    uint32_t m_nCapacity;

private:
    struct Adopt {};
    // Takes ownership of a new[] array of the given capacity.
    CQelString(char* text, uint32_t capacity, Adopt) : m_pText(text), m_nCapacity(capacity) {}
    static CQelString Copy(const char* text, int length);
    int Length() const;
    void Assign(const char* text, uint32_t length);
};
