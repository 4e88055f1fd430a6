/*
 * Turns string references into text and sound by searching a row of slots, each with a primary and
 * a female talk table. Fetch settles the gender, FetchInternal walks the slots and falls back from
 * the female to the male files, and FetchFromFile decodes one entry. CQelLocString reaches the
 * same path through the static callbacks, which go to the table in s_pServing. The token lists are
 * kept sorted, the loaded ones by hash and the custom ones by id, and inserts must keep that
 * order.
 */
#include "CTlkTable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "C2DA.h"
#include "CQelDebug.h"
#include "CQelFile.h"
#include "CQelLocString.h"
#include "CQelResMan.h"
#include "CResGFFFieldIDHash.h"

CTlkTable* g_pTlkTable = nullptr;
TlkFetchReport CTlkTable::s_pfnFetchReport = nullptr;
CTlkTable* CTlkTable::s_pServing = nullptr;

namespace {

const uint32_t kNoReference = 0xFFFFFFFFu;
const uint32_t kIndexMask = 0x00FFFFFFu;
const uint32_t kFlagText = 0x1;
const uint32_t kFlagSound = 0x2;
const uint32_t kFlagSoundLength = 0x4;
const uint32_t kFlagPassOver = 0x8000;
// Files are positioned with a signed 32-bit offset.
const uint64_t kTlkTableMaxSeek = 0x7FFFFFFFu;

uint32_t TlkTableReadU32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

CTlkTable::CTlkTable()
    : m_pFiles{}, m_nGender(GENDER_MALE), m_bSuppressText(0), m_bShowReferences(0), m_nParseDepth(0) {
    CResGFFFieldIDHash::Initialize();
    // The table constructed last takes over the callbacks from an earlier one.
    s_pServing = this;
    CQelLocString::SetTalkTable(&CTlkTable::TalkFetch, &CTlkTable::TalkParse);
}

CTlkTable::~CTlkTable() {
    // Only the table now serving withdraws the callbacks, so destroying an older one does not cut
    // off its successor.
    if (s_pServing == this) {
        s_pServing = nullptr;
        CQelLocString::SetTalkTable(nullptr, nullptr);
    }
    for (int slot = 0; slot < kNumSlots; ++slot) {
        CloseSlot(slot);
    }
}

// With no serving table, out is left untouched. Otherwise it is written even when the result is 0,
// since a failed fetch also sets the text.
int CTlkTable::TalkFetch(uint32_t stringRef, unsigned char gender, CQelString* out) {
    if (s_pServing == nullptr || out == nullptr) {
        return 0;
    }
    STR_RES result;
    int found = s_pServing->Fetch(stringRef, result, gender);
    *out = result.szText;
    return found;
}

void CTlkTable::TalkParse(CQelString& text) {
    if (s_pServing != nullptr) {
        s_pServing->ParseStr(text);
    }
}

void CTlkTable::CloseSlot(int slot) {
    CTlkFile* primary = m_pFiles[slot][0];
    CTlkFile* female = m_pFiles[slot][1];
    // Both entries may be the same object when there is no female file, and it must be deleted
    // once.
    if (female != primary) {
        delete female;
    }
    delete primary;
    m_pFiles[slot][0] = nullptr;
    m_pFiles[slot][1] = nullptr;
}

int CTlkTable::AddFile(const CQelString& name, int slot) {
    if (slot < 0 || slot >= kNumSlots || name.CStr()[0] == 0) {
        return 0;
    }
    // The old pair is closed before the new name is tried, so a failed open leaves the slot empty.
    // The argument checks above return earlier and leave it as it was.
    CloseSlot(slot);
    CTlkFile* primary = new CTlkFile();
    if (primary->Open(name) != 1) {
        delete primary;
        return 0;
    }
    CTlkFile* female = new CTlkFile();
    int opened = female->Open(name + CQelString("F"));
    // A female file that opens but has a bad header (0) fails the whole call, while one that does
    // not open (-1) is replaced by the primary.
    if (opened == 0) {
        delete female;
        delete primary;
        return 0;
    }
    if (opened < 0) {
        delete female;
        female = primary;
    }
    m_pFiles[slot][0] = primary;
    m_pFiles[slot][1] = female;
    return 1;
}

int CTlkTable::OpenFile(const CQelString& name) {
    if (!AddFile(name, 0)) {
        return 0;
    }
    // LoadStringTokens adds to the list, so without this a second OpenFile would double the
    // tokens. As its result is returned, 0 can also mean that the talk table is open but the
    // tokens did not load.
    m_lstTokens.clear();
    return LoadStringTokens();
}

int CTlkTable::LoadStringTokens() {
    if (g_pQelResMan == nullptr) {
        return 0;
    }
    C2DA table{CResRef("StringTokens")};
    if (!table.Load2DArray()) {
        return 0;
    }
    for (int row = 0; row < table.GetNumRows(); ++row) {
        CTlkTableToken token;
        table.GetCQelStringEntry(row, 0, &token.m_sName);
        table.GetINTEntry(row, 1, &token.m_nKind);
        table.GetINTEntry(row, 2, &token.m_nLastValue);
        for (int i = 0; i < 4; ++i) {
            table.GetINTEntry(row, 3 + i, &token.m_nValues[i]);
        }
        const char* text = token.m_sName.CStr();
        token.m_nHash = CResGFFFieldIDHash::Hash(text, static_cast<uint32_t>(std::strlen(text)));
        // upper_bound places a token after those with an equal hash, so they keep their row order.
        auto at =
            std::upper_bound(m_lstTokens.begin(), m_lstTokens.end(), token.m_nHash,
                             [](uint32_t hash, const CTlkTableToken& entry) { return hash < entry.m_nHash; });
        m_lstTokens.insert(at, token);
    }
    table.Unload2DArray();
    return 1;
}

int CTlkTable::Fetch(uint32_t stringRef, STR_RES& result, unsigned char gender) {
    if (s_pfnFetchReport != nullptr) {
        s_pfnFetchReport(stringRef);
    }
    // m_nGender is used as an index into m_pFiles, so a gender out of range is searched as male.
    m_nGender = gender > GENDER_FEMALE ? GENDER_MALE : gender;
    // Passes 0 for expand, so the text comes back without going through ParseStr.
    int found = FetchInternal(stringRef, result, 0);
    if (m_bShowReferences) {
        // The copy gives Format a source that stays intact while szText is rewritten. With the
        // signed cast, reference 0xFFFFFFFF shows as "[-1]".
        CQelString text = result.szText;
        result.szText.Format("[%d]%s", static_cast<int>(stringRef), text.CStr());
    }
    return found;
}

CQelString CTlkTable::GetSimpleString(uint32_t stringRef) {
    STR_RES result;
    Fetch(stringRef, result, GENDER_MALE);
    return result.szText;
}

int CTlkTable::FetchInternal(uint32_t stringRef, STR_RES& result, int expand) {
    // Has to be tested before masking, which would turn the value into the ordinary index
    // 0x00FFFFFF. No reference counts as found, with empty text and no sound.
    if (stringRef == kNoReference || m_nGender > GENDER_FEMALE) {
        result.szText = "";
        result.sSound = CResRef();
        return 1;
    }
    // The top eight bits are dropped: 0x01000005 looks up entry 5.
    uint32_t index = stringRef & kIndexMask;
    // Runs at most twice. All slots are tried with the female files before any male file is asked,
    // and m_nGender stays male after the fallback.
    for (;;) {
        for (int slot = 0; slot < kNumSlots; ++slot) {
            int answer = FetchFromFile(m_pFiles[slot][m_nGender], index, result, expand);
            // An answer of 0 also ends the search: the entry was there but its text could not be
            // used. Only -1 passes on to the next slot.
            if (answer >= 0) {
                return answer;
            }
        }
        if (m_nGender != GENDER_FEMALE) {
            break;
        }
        m_nGender = GENDER_MALE;
    }
    result.szText = "";
    result.sSound = CResRef();
    return 0;
}

int CTlkTable::FetchFromFile(CTlkFile* file, uint32_t index, STR_RES& result, int expand) {
    // Open bounds the count so that every counted entry lies inside the file.
    if (file == nullptr || file->m_pFile == nullptr || index >= file->m_nStringCount) {
        return -1;
    }
    // A 36-byte entry leaves the last four bytes zero, so a sound length flag on it reads 0.0.
    unsigned char entry[40] = {};
    // In a V3.0 file entry 10 starts at 20 + 10 x 40 = 420.
    uint64_t start = CTlkFile::kHeaderSize + static_cast<uint64_t>(index) * file->m_nEntrySize;
    const unsigned char* stored = start > kTlkTableMaxSeek ? nullptr : file->Bytes(start, file->m_nEntrySize);
    if (stored == nullptr) {
        return -1;
    }
    // Copied out because the pointer from Bytes is valid only until the next call, and the text is
    // read through Bytes below.
    std::memcpy(entry, stored, file->m_nEntrySize);
    uint32_t flags = TlkTableReadU32(entry);
    if (flags & kFlagPassOver) {
        return -1;
    }
    float length = 0.0f;
    if (flags & kFlagSoundLength) {
        uint32_t bits = TlkTableReadU32(entry + 36);
        std::memcpy(&length, &bits, sizeof(length));
    }
    result.fSoundLength = length;
    result.sSound = (flags & kFlagSound) ? CResRef(entry + 4) : CResRef();
    if (!(flags & kFlagText)) {
        return 1;
    }
    // Added in 64 bits so that two large offsets cannot wrap round to a position inside the file.
    uint64_t textStart = static_cast<uint64_t>(file->m_nStringEntriesOffset) + TlkTableReadU32(entry + 28);
    if (textStart > file->m_nFileSize) {
        file->ReportFault("text " + std::to_string(index),
                          "its text starts at byte " + std::to_string(textStart) + ", past the end of the file at byte " +
                              std::to_string(file->m_nFileSize) + " (it may be cut short); it shows as its number");
        result.szText.Format("%u", index);
        result.sSound = CResRef();
        return 0;
    }
    if (textStart > kTlkTableMaxSeek) {
        result.szText = "";
        result.sSound = CResRef();
        return 0;
    }
    // A length past the end of the file is cut at the end of the file; the
    // text ends at its first zero byte.
    uint32_t textLength = std::min<uint64_t>(TlkTableReadU32(entry + 32), file->m_nFileSize - textStart);
    // For example, a text at byte 990 of a 1000-byte file with a stored length of 50 is cut to 10.
    // One starting exactly at the end has length 0 and counts as found, but empty.
    result.szText = "";
    if (textLength != 0) {
        const char* text = reinterpret_cast<const char*>(file->Bytes(textStart, textLength));
        if (text == nullptr) {
            result.sSound = CResRef();
            return 0;
        }
        // The bytes come straight from the file and need not hold a terminator, so the search is
        // bounded by textLength.
        size_t length = strnlen(text, textLength);
        if (length > 0) {
            result.szText = CQelString(text, static_cast<int>(length));
        }
    }
    if (expand) {
        ParseStr(result.szText);
    }
    return 1;
}

int CTlkTable::SetCustomToken(int id, const CQelString& text) {
    if (id < 0) {
        return 0;
    }
    auto at =
        std::lower_bound(m_lstCustomTokens.begin(), m_lstCustomTokens.end(), id,
                         [](const CTlkTableCustomToken& entry, int wanted) { return entry.m_nId < wanted; });
    // Replacing comes before the size check, so a known id can still be changed when the list is
    // full.
    if (at != m_lstCustomTokens.end() && at->m_nId == id) {
        at->m_sText = text;
        return 1;
    }
    if (m_lstCustomTokens.size() >= kMaxCustomTokens) {
        CQelDebug::Warning(__LINE__, __FILE__, "SetCustomToken: refused a new token, the table holds the most it keeps");
        return 0;
    }
    CTlkTableCustomToken token;
    token.m_nId = id;
    token.m_sText = text;
    // Inserting at the lower bound keeps the ids ascending and unique, which the binary search in
    // FindCustomToken relies on.
    m_lstCustomTokens.insert(at, token);
    return 1;
}

void CTlkTable::ClearCustomTokens() {
    m_lstCustomTokens.clear();
}

// The result points into the list, so it should not be held across SetCustomToken or
// ClearCustomTokens. Null means the id is not set.
const CTlkTableCustomToken* CTlkTable::FindCustomToken(int id) const {
    auto at =
        std::lower_bound(m_lstCustomTokens.begin(), m_lstCustomTokens.end(), id,
                         [](const CTlkTableCustomToken& entry, int wanted) { return entry.m_nId < wanted; });
    return at != m_lstCustomTokens.end() && at->m_nId == id ? &*at : nullptr;
}

// Goes by the primary file of slot 0 alone; 0 is also the answer when that slot is empty.
uint32_t CTlkTable::GetLanguageVersion() const {
    return m_pFiles[0][0] != nullptr ? m_pFiles[0][0]->m_nLanguageID : 0;
}

void CTlkTable::GetTokenValue(const CTlkTableToken&, CQelString&) {}
