#pragma once
#include <cstdint>
#include <vector>

#include "CQelString.h"
#include "CTlkFile.h"
#include "CTlkTableToken.h"
#include "STR_RES.h"

// Told of every string reference fetched (the achievements watch for some).
typedef void (*TlkFetchReport)(unsigned long stringRef);

// The talk table: up to seven layered talk-table files, each with an
// optional female variant, read entry by entry on demand (no cache), and
// token expansion of texts. One instance is made at client start-up; it
// serves CQelLocString while it lives. Game thread only: fetches seek the
// open files.
class CTlkTable {
public:
    static constexpr unsigned char GENDER_MALE = 0;
    static constexpr unsigned char GENDER_FEMALE = 1;
    static constexpr int CUSTOMTOKEN_RESERVED_END = 9;
    static constexpr int kNumSlots = 7;
    // Distinct custom-token ids held at most: scripts and server messages
    // choose the ids.
    static constexpr size_t kMaxCustomTokens = 1024;
    // Deepest nesting of ParseStr (texts whose tokens expand to texts with
    // tokens); below it named tokens read as unrecognized.
    static constexpr int kMaxParseDepth = 8;

    CTlkTable();
    virtual ~CTlkTable();
    CTlkTable(const CTlkTable&) = delete;
    CTlkTable& operator=(const CTlkTable&) = delete;

    int AddFile(const CQelString& name, int slot);
    // Slot 0, then the game tokens from "StringTokens"; 1 when that table loaded.
    int OpenFile(const CQelString& name);
    int Fetch(uint32_t stringRef, STR_RES& result, unsigned char gender);
    int FetchInternal(uint32_t stringRef, STR_RES& result, int expand);
    CQelString GetSimpleString(uint32_t stringRef);
    void ParseStr(CQelString& text);
    // Sets or adds the custom token; 0 for a negative id, and for a new id
    // once kMaxCustomTokens are held (a warning is logged).
    int SetCustomToken(int id, const CQelString& text);
    void ClearCustomTokens();
    uint32_t GetLanguageVersion() const;

    virtual void GetTokenValue(const CTlkTableToken& token, CQelString& value);

    // None by default.
    static void SetFetchReport(TlkFetchReport report) { s_pfnFetchReport = report; }

    // [slot][0] primary, [slot][1] female; equal when there is no female file.
    CTlkFile* m_pFiles[kNumSlots][2];
    unsigned char m_nGender;
    // Sorted by ascending hash; equal hashes in row order.
    std::vector<CTlkTableToken> m_lstTokens;
    // Sorted by ascending id.
    std::vector<CTlkTableCustomToken> m_lstCustomTokens;
    // While set, expansion drops literal text (token values still appear).
    int m_bSuppressText;
    // While set, fetched texts are prefixed "[reference]".
    int m_bShowReferences;
    int m_nParseDepth;

private:
    void CloseSlot(int slot);
    int LoadStringTokens();
    // 1 answered, 0 answered with an error, -1 passed over.
    int FetchFromFile(CTlkFile* file, uint32_t index, STR_RES& result, int expand);
    void ResolveToken(const char* token, uint32_t length, CQelString& value);
    const CTlkTableCustomToken* FindCustomToken(int id) const;

    static int TalkFetch(uint32_t stringRef, unsigned char gender, CQelString* out);
    static void TalkParse(CQelString& text);

    static TlkFetchReport s_pfnFetchReport;
    // The table serving CQelLocString.
    static CTlkTable* s_pServing;
};

// The one talk table of the client; null while none exists.
extern CTlkTable* g_pTlkTable;
