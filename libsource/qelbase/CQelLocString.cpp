/*
 * Resolves text for a language and gender, first from the string's own entries and then through
 * the talk-table hook. Both are folded into one integer key, which the entry list stores and
 * searches. The non-const lookup also keeps fetched text as an entry, while the const one leaves
 * the object as it was. Hooks are static and shared by all strings, so they must be set before a
 * lookup can reach the talk table.
 */
#include "CQelLocString.h"

#include <cstring>

#include "CQelLocStringInternal.h"

QelLocStringTalkFetch CQelLocString::s_pfnTalkFetch = nullptr;
QelLocStringTalkParse CQelLocString::s_pfnTalkParse = nullptr;

void CQelLocString::SetTalkTable(QelLocStringTalkFetch fetch, QelLocStringTalkParse parse) {
    s_pfnTalkFetch = fetch;
    s_pfnTalkParse = parse;
}

CQelLocString::CQelLocString() : m_pcEntries(new CQelLocStringInternal), m_dwStrRef(0xFFFFFFFFu) {}

CQelLocString::CQelLocString(const CQelLocString& other)
    : m_pcEntries(new CQelLocStringInternal), m_dwStrRef(other.m_dwStrRef) {
    m_pcEntries->Assign(*other.m_pcEntries);
}

CQelLocString& CQelLocString::operator=(const CQelLocString& other) {
    if (&other != this) {
        m_pcEntries->Assign(*other.m_pcEntries);
        m_dwStrRef = other.m_dwStrRef;
    }
    return *this;
}

CQelLocString::~CQelLocString() {
    delete m_pcEntries;
}

// Gender is 0 or 1; language 0 has the one gender 0. Any other gender counts
// as male, as it does in the talk table, so that it cannot reach the key of
// another language.
unsigned char CQelLocString::KeyGender(int language, unsigned char gender) {
    // With language 3, gender 2 becomes 0 and the key is 6; unchanged it would give 8, the male
    // key of language 4.
    return (language == 0 || gender > 1) ? 0 : gender;
}

int CQelLocString::MakeKey(int language, unsigned char gender) {
    return static_cast<int>(static_cast<unsigned>(language) * 2u + KeyGender(language, gender));
}

int CQelLocString::FetchTalkText(int language, unsigned char gender, CQelString* out) const {
    if (s_pfnTalkFetch == nullptr) {
        return 0;
    }
    return s_pfnTalkFetch(m_dwStrRef, KeyGender(language, gender), out);
}

int CQelLocString::AddString(int language, const CQelString& text, unsigned char gender) {
    int key = MakeKey(language, gender);
    // The old entry must go first, or the lookup below would return it instead of the talk table's
    // text. Text equal to what the lookup shows needs no further entry; with no hook set, shown
    // stays empty, so adding an empty text only removes the old one.
    m_pcEntries->RemoveString(key);
    CQelString shown;
    GetString(language, &shown, gender);
    if (shown != text) {
        m_pcEntries->AddString(key, text);
    }
    return 1;
}

int CQelLocString::GetString(int language, CQelString* out, unsigned char gender) {
    int key = MakeKey(language, gender);
    if (m_pcEntries->GetString(key, out)) {
        return 1;
    }
    CQelString text;
    if (!FetchTalkText(language, gender, &text)) {
        return 0;
    }
    // Empty talk text still counts as found but is not kept, so the next call asks the hook again.
    // The flag tells Compare that entries came from the talk table.
    if (text.CStr()[0] != 0) {
        m_pcEntries->AddString(key, text);
        m_pcEntries->m_bFromTalkTable = 1;
    }
    if (out != nullptr) {
        *out = text;
    }
    return 1;
}

int CQelLocString::GetString(int language, CQelString* out, unsigned char gender) const {
    if (m_pcEntries->GetString(MakeKey(language, gender), out)) {
        return 1;
    }
    CQelString text;
    if (!FetchTalkText(language, gender, &text)) {
        return 0;
    }
    if (out != nullptr) {
        *out = text;
    }
    return 1;
}

int CQelLocString::GetStringLoc(int language, CQelString* out, unsigned char gender) const {
    return m_pcEntries->GetString(MakeKey(language, gender), out);
}

int CQelLocString::GetString(unsigned n, int* language, CQelString* out, unsigned char* gender) const {
    // Undoes MakeKey: key 5 gives language 2 and gender 1.
    int key = 0;
    if (!m_pcEntries->GetString(n, &key, out)) {
        return 0;
    }
    if (language != nullptr) {
        *language = key / 2;
    }
    if (gender != nullptr) {
        *gender = static_cast<unsigned char>(key % 2);
    }
    return 1;
}

int CQelLocString::GetStringCount() const {
    return m_pcEntries->m_nCount;
}

int CQelLocString::GetStringLength(unsigned n) const {
    return m_pcEntries->GetStringLength(n);
}

void CQelLocString::ClearLocString() {
    m_pcEntries->ClearLocString();
}

int CQelLocString::Compare(const CQelLocString& other) const {
    // Different references make the strings unequal even when their texts match.
    if (m_dwStrRef != other.m_dwStrRef) {
        return 0;
    }
    return m_pcEntries->Compare(*other.m_pcEntries, other);
}

float CQelLocString::GetSpokenTimeEstimate(int language, unsigned char gender) const {
    CQelString text;
    if (!GetString(language, &text, gender)) {
        text = "";
    }
    // The hook runs only when a token opener occurs, and it changes the local copy, not the stored
    // text.
    if (s_pfnTalkParse != nullptr && std::strpbrk(text.CStr(), "<{") != nullptr) {
        s_pfnTalkParse(text);
    }
    const char* begin = text.CStr();
    const char* end = begin + std::strlen(begin);
    while (begin < end && *begin == ' ') {
        ++begin;
    }
    while (end > begin && end[-1] == ' ') {
        --end;
    }
    if (end == begin) {
        return 0.0f;
    }
    // Spaces at both ends are not counted: " Hello " has 5 characters left, giving 5 * 0.11 + 1 =
    // 1.55 seconds.
    return static_cast<float>(end - begin) * 0.11f + 1.0f;
}
