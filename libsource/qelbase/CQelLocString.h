#pragma once
#include <cstdint>

#include "CQelString.h"

class CQelLocStringInternal;

// The talk table sits above this library. It installs these hooks when it is
// made and clears them when it goes; without them every talk-table lookup
// fails. Game thread only.
// Fetch: the text of a string reference for a gender (0 or 1); non-zero when
// the table holds the reference (the text may be empty).
typedef int (*QelLocStringTalkFetch)(uint32_t stringRef, unsigned char gender, CQelString* out);
// Expands the tokens of a text in place.
typedef void (*QelLocStringTalkParse)(CQelString& text);

// Text that may differ by language and gender: a talk-table reference plus
// optional own texts, which win over the talk table. Game thread only.
class CQelLocString {
public:
    CQelLocString();
    CQelLocString(const CQelLocString& other);
    CQelLocString& operator=(const CQelLocString& other);
    ~CQelLocString();

    int AddString(int language, const CQelString& text, unsigned char gender = 0);
    // The own text, else the talk table's, which is then kept as an own entry
    // when it is not empty.
    int GetString(int language, CQelString* out, unsigned char gender = 0);
    int GetString(int language, CQelString* out, unsigned char gender = 0) const;
    int GetStringLoc(int language, CQelString* out, unsigned char gender = 0) const;
    // The n-th entry in the order added.
    int GetString(unsigned n, int* language, CQelString* out, unsigned char* gender) const;
    int GetStringCount() const;
    int GetStringLength(unsigned n) const;
    void ClearLocString();

    bool operator==(const CQelLocString& other) const { return Compare(other) != 0; }
    bool operator!=(const CQelLocString& other) const { return Compare(other) == 0; }
    // 1 when equal, else 0.
    int Compare(const CQelLocString& other) const;

    // Seconds a voice needs to say the text.
    float GetSpokenTimeEstimate(int language, unsigned char gender) const;

    static void SetTalkTable(QelLocStringTalkFetch fetch, QelLocStringTalkParse parse);

    CQelLocStringInternal* m_pcEntries;
    uint32_t m_dwStrRef;  // 0xFFFFFFFF for none

private:
    static int MakeKey(int language, unsigned char gender);
    static unsigned char KeyGender(int language, unsigned char gender);
    int FetchTalkText(int language, unsigned char gender, CQelString* out) const;

    static QelLocStringTalkFetch s_pfnTalkFetch;
    static QelLocStringTalkParse s_pfnTalkParse;
};
