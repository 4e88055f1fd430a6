#include "CQelIni.h"

#include <cstring>

#include "CQelIniInternal.h"
#include "PVXPrefs.h"

namespace {

bool NameFits(const CQelString& name) {
    return std::strlen(name.CStr()) <= static_cast<size_t>(CQelIni::kMaxNameBytes);
}

// Names and a value the file can hold so that they read back: no line
// breaks anywhere (they would split the line), no ']' in the section (it
// would end the header early), and a key without '=' that does not start
// like a header.
bool Writable(const CQelString& section, const CQelString& key, const CQelString& value) {
    const char* k = key.CStr();
    return std::strpbrk(section.CStr(), "\r\n]") == nullptr && std::strpbrk(k, "\r\n=") == nullptr &&
           k[0] != '[' && std::strpbrk(value.CStr(), "\r\n") == nullptr;
}

// The keys the platform answers instead of the file; null for the others.
const char* PlatformValue(const char* key) {
    if (std::strcmp(key, "AllowWindowedMode") == 0 || std::strcmp(key, "AllowHighMonitorFrequency") == 0) {
        return "1";
    }
    if (std::strcmp(key, "FullScreen") == 0) {
        return PVX::GetPrefAsBool("DisplayFullScreen", true) ? "1" : "0";
    }
    return nullptr;
}

}  // namespace

CQelIni::CQelIni() : m_pcInternal(new CQelIniInternal) {}

CQelIni::~CQelIni() {
    delete m_pcInternal;
    m_pcInternal = nullptr;
}

int CQelIni::ReadIniEntry(CQelString& value, const CQelString& file, const CQelString& section,
                          const CQelString& key) {
    if (const char* fixed = PlatformValue(key.CStr())) {
        value = fixed;
        return 1;
    }
    if (!NameFits(file) || !NameFits(section) || !NameFits(key)) {
        return 0;
    }
    if (m_pcInternal->Load(file) != CQelIniInternal::kLoaded) {
        return 0;
    }
    CFileSection* found = m_pcInternal->FindSection(section.CStr());
    if (found == nullptr) {
        return 0;
    }
    CQelLinkedListNode* pos = m_pcInternal->FindKey(found, key.CStr());
    if (pos == nullptr) {
        return 0;
    }
    const char* line = found->m_lKeys.GetAtPos(pos)->m_sLine.CStr();
    const char* text = std::strchr(line, '=') + 1;
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == '\n') {
        --length;
    }
    value = CQelString(text, static_cast<int>(length));
    return 1;
}

int CQelIni::WriteIniEntry(const CQelString& value, const CQelString& file, const CQelString& section,
                           const CQelString& key) {
    const CQelIniEntry entry{section.CStr(), key.CStr(), value};
    return WriteIniEntries(file, &entry, 1);
}

int CQelIni::WriteIniEntries(const CQelString& file, const CQelIniEntry* entries, int count) {
    if (!NameFits(file) || entries == nullptr || count <= 0) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        if (entries[i].m_sSection == nullptr || entries[i].m_sKey == nullptr) {
            return 0;
        }
        const CQelString section(entries[i].m_sSection);
        const CQelString key(entries[i].m_sKey);
        const CQelString& value = entries[i].m_sValue;
        if (!NameFits(section) || !NameFits(key) || !Writable(section, key, value)) {
            return 0;
        }
        // "key=value" and its line end must fit one line as the reader takes it.
        if (std::strlen(key.CStr()) + std::strlen(value.CStr()) + 2 > static_cast<size_t>(kMaxLineBytes)) {
            return 0;
        }
    }
    if (m_pcInternal->Load(file) == CQelIniInternal::kLoadFailed) {
        return 0;
    }
    const bool memoryOnly = m_pcInternal->m_bMemoryOnly;
    bool held = false;
    for (int i = 0; i < count; ++i) {
        CQelString line;
        line.Format("%s=%s\n", entries[i].m_sKey, entries[i].m_sValue.CStr());
        m_pcInternal->SetInCache(entries[i].m_sSection, entries[i].m_sKey, line);
        if (memoryOnly) {
            m_pcInternal->HoldInMemory(entries[i].m_sSection, entries[i].m_sKey, line);
        } else {
            held = m_pcInternal->HoldIfReadOnly(entries[i].m_sSection, entries[i].m_sKey, line) || held;
        }
    }
    if (memoryOnly) {
        return 1;
    }
    if (held) {
        return 0;
    }
    if (m_pcInternal->Save()) {
        return 1;
    }
    // Not written (a full disk, a folder gone or read-only, a folder in the
    // file's place): the session keeps the changes, as for a read-only file.
    for (int i = 0; i < count; ++i) {
        CQelString line;
        line.Format("%s=%s\n", entries[i].m_sKey, entries[i].m_sValue.CStr());
        m_pcInternal->HoldUnwritten(entries[i].m_sSection, entries[i].m_sKey, line);
    }
    return 0;
}
