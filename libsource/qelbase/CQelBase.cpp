/*
 * Creates the base library's helper objects and builds folder listing, folder sizes, resource type
 * lookup and narrow text conversion on them. LoadAliases fills m_pcAliasList through
 * m_pcBaseInternal, and SearchText later reads that list to turn an alias into a search path, so
 * aliases must be loaded before a listing can use them. A listing passes from SearchText to the
 * find loop, which drops unwanted and repeated names, then to OrderEntries and last to
 * MergeEntries, which puts the new names into the caller's list. The version strings are globals
 * filled by one separate call.
 */
#include "CQelBase.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <string>
#include <unordered_set>
#include <vector>

#include "AppInfo.h"
#include "CQelAliasList.h"
#include "CQelBaseInternal.h"
#include "CQelDebug.h"
#include "CQelIni.h"
#include "CQelRand.h"
#include "CQelTimers.h"
#include "PVXFind.h"
#include "WinBase_Mac.h"

// The constructor does not set this pointer; the creator of the object stores it. CQelFile's name
// resolution tests it for null and then works with an empty alias list.
CQelBase* g_pQelBase = nullptr;

CQelString g_sBuildNumber;
CQelString g_sVersionNumber;
CQelString g_sGameName;
CQelString g_sCopyrightInfo;

namespace {

// The name doubles as the key looked up in the ini.
struct AliasDefault {
    const char* m_szName;
    const char* m_szPath;
};

// Registered in this order; folder tokens stay in the paths and are
// translated when a file is opened.
const AliasDefault kAliasDefaults[] = {
    {"HD0", ".\\"},
    {"CD0", "d:\\"},
    {"OVERRIDE", ".\\override"},
    {"ERRORTEX", ".\\errortex"},
    {"TEMP", "{kTemporaryFolderType}\\temp"},
    {"MODULES", ".\\modules"},
    {"VQMFILES", ".\\vqm"},
    {"LOGS", "{kApplicationSupportFolderType}\\logs"},
    {"LOCALVAULT", ".\\localvault"},
    {"DMVAULT", ".\\dmvault"},
    {"SERVERVAULT", ".\\servervault"},
    {"SAVES", "{kApplicationSupportFolderType}\\saves"},
    {"MUSIC", ".\\music"},
    {"STREAMMUSIC", ".\\streammusic"},
    {"MOVIES", ".\\movies"},
    {"TEMPCLIENT", ".\\tempclient"},
    {"HAK", ".\\hak"},
    {"TEXTUREPACKS", ".\\texturepacks"},
    {"STREAMVOICE", ".\\streamvoice"},
    {"SUPERMODELS", ".\\supermodels"},
    {"DOWNLOADS", ".\\downloads"},
    {"OPTIONS", ".\\"},
    {"AMBIENT", ".\\ambient"},
    {"PATCH", ".\\patch"},
    {"PORTRAITS", ".\\portraits"},
    {"CURRENTGAME", "{kApplicationSupportFolderType}\\currentgame"},
    {"GAMEINPROGRESS", "{kApplicationSupportFolderType}\\gameinprogress"},
    {"FUTUREGAME", "{kApplicationSupportFolderType}\\futuregame"},
    {"RIMS", ".\\rims"},
    {"RIMSXBOX", ".\\rimsxbox"},
    {"REBOOTDATA", ".\\rebootdata"},
    {"CACHE", ".\\"},
    {"LIPS", ".\\lips"},
    {"FULLPATH", ""},
    {"DOCMODS", "{kApplicationSupportFolderType}\\mods"},
};

// Folds only ASCII A to Z and compares bytes as unsigned, so bytes above 127 sort after ASCII.
// "Ab" against "aC" passes the first pair as 97 and 97, then returns 98 - 99 = -1. The test for
// zero ends the loop when both strings finish together.
int CompareLower(const char* a, const char* b) {
    for (;; ++a, ++b) {
        int ca = static_cast<unsigned char>(*a);
        int cb = static_cast<unsigned char>(*b);
        ca = (ca >= 'A' && ca <= 'Z') ? ca + 32 : ca;
        cb = (cb >= 'A' && cb <= 'Z') ? cb + 32 : cb;
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
}

// The search text for every entry of the folder aliasDir matching "*.<pattern>";
// empty when the alias gives no folder at all (which would otherwise search
// the file-system root).
CQelString SearchText(CQelAliasList* aliases, const CQelString& aliasDir, const char* pattern) {
    CQelString folder = aliases->ResolveFileName(aliasDir, kQelResTypeUnknown);
    const char* text = folder.CStr();
    size_t length = std::strlen(text);
    CQelString search;
    // The length test also guards text[length - 1]. With the pattern "sav", both "x" and "x\" give
    // "x\*.sav", since the separator is added only when it is missing.
    if (length != 0) {
        search.Format("%s%s*.%s", text, text[length - 1] == '\\' ? "" : "\\", pattern);
    }
    return search;
}

// One name the folder listing found.
struct FoundEntry {
    CQelString name;
    FILETIME written;
};

// Orders the new names as the listing hands them out: folders and sortMode 1
// by lower-cased name, sortMode 2 newest first (entries written at the same
// time keep the order they were found in), else as found.
void OrderEntries(std::vector<FoundEntry>& found, bool folders, int sortMode) {
    if (sortMode == 0) {
        return;
    }
    // Names in one listing are unique by now, so the sort has no ties to keep in order.
    if (folders || sortMode == 1) {
        std::sort(found.begin(), found.end(), [](const FoundEntry& a, const FoundEntry& b) {
            return CompareLower(a.name.CStr(), b.name.CStr()) < 0;
        });
    } else if (sortMode == 2) {
        std::stable_sort(found.begin(), found.end(), [](const FoundEntry& a, const FoundEntry& b) {
            return CompareFileTime(&a.written, &b.written) > 0;
        });
    }
}

// Adds the ordered new names to the list. Names sorted by name merge into a
// list already sorted so; names already listed count as newest, so in every
// other order the new names follow them.
void MergeEntries(CQelArrayList<CQelString>* list, const std::vector<FoundEntry>& found, bool byName) {
    if (!byName || list->m_nCount == 0) {
        for (const FoundEntry& entry : found) {
            list->Add(entry.name);
        }
        return;
    }
    // Both inputs must be in CompareLower order. With a, d in the list and b, e found: a moves
    // over before b, d before e, giving a, b, d, e; the last loop takes whatever old names sort
    // after the final new one.
    CQelArrayList<CQelString> merged;
    merged.Allocate(list->m_nCount + static_cast<int>(found.size()));
    int old = 0;
    for (const FoundEntry& entry : found) {
        while (old < list->m_nCount && CompareLower((*list)[old].CStr(), entry.name.CStr()) < 0) {
            merged.Add((*list)[old++]);
        }
        merged.Add(entry.name);
    }
    while (old < list->m_nCount) {
        merged.Add((*list)[old++]);
    }
    *list = merged;
}

}  // namespace

CQelBase::CQelBase() {
    m_pcDebug = new CQelDebug;
    m_pcTimers = new CQelTimers;
    m_pcAliasList = new CQelAliasList;
    m_pcIni = new CQelIni;
    m_pcRand = new CQelRand;
    m_pcBaseInternal = new CQelBaseInternal(this);
}

CQelBase::~CQelBase() {
    // The internal object goes first because it points back to this one and reaches the ini and
    // the alias list through it.
    delete m_pcBaseInternal;
    m_pcBaseInternal = nullptr;
    delete m_pcIni;
    m_pcIni = nullptr;
    delete m_pcAliasList;
    m_pcAliasList = nullptr;
    delete m_pcTimers;
    m_pcTimers = nullptr;
    delete m_pcDebug;
    m_pcDebug = nullptr;
    delete m_pcRand;
    m_pcRand = nullptr;
}

const CQelString& CQelBase::GetResourceExtension(unsigned short type) {
    return m_pcBaseInternal->GetResourceExtension(type);
}

unsigned short CQelBase::GetResTypeFromExtension(const CQelString& ext) {
    return m_pcBaseInternal->GetResTypeFromExtension(ext);
}

int CQelBase::AliasPathStaysInside(const char* path) {
    if (path == nullptr) {
        return 0;
    }
    if (path[0] == '\\' || path[0] == '/' || std::strchr(path, ':') != nullptr) {
        return 0;
    }
    // No step of the path may be "..".
    for (const char* step = path; *step != '\0';) {
        const char* end = step;
        while (*end != '\0' && *end != '\\' && *end != '/') {
            ++end;
        }
        // ".\..\etc" splits into ".", ".." and "etc" and is refused at the second step, while
        // "a..b" is a single four-character step and passes. An empty path has no step and passes
        // too.
        if (end - step == 2 && step[0] == '.' && step[1] == '.') {
            return 0;
        }
        step = *end != '\0' ? end + 1 : end;
    }
    return 1;
}

void CQelBase::LoadAliases(const CQelString& iniName) {
    CQelString iniFile = CQelString(".\\") + iniName;
    m_sRefusedAlias = "";
    for (const AliasDefault& alias : kAliasDefaults) {
        CQelString refused;
        // AddAlias stands first in the condition so that it runs for each alias, even after a
        // refusal has been recorded; only the text of the first refusal is kept.
        if (!m_pcBaseInternal->AddAlias(iniFile, CQelString(alias.m_szName), CQelString(alias.m_szPath),
                                        &refused) &&
            m_sRefusedAlias.CStr()[0] == '\0') {
            m_sRefusedAlias = CQelString(alias.m_szName) + CQelString("=") + refused;
        }
    }
}

int CQelBase::GetDirectoryList(CQelArrayList<CQelString>* list, const CQelString& aliasDir,
                               unsigned short type, int directories, int sortMode) {
    if (list == nullptr) {
        return 0;
    }
    const char* extension = GetResourceExtension(type).CStr();
    const char* pattern = (directories != 0 || extension[0] == 0) ? "*" : extension;
    CQelString search = SearchText(m_pcAliasList, aliasDir, pattern);
    WIN32_FIND_DATAA data;
    HANDLE find = search.CStr()[0] != 0 ? FindFirstFileA(search.CStr(), &data) : INVALID_HANDLE_VALUE;
    if (find == INVALID_HANDLE_VALUE) {
        return 0;
    }
    // Names are lower-cased and listed once, those already in the list
    // included.
    std::unordered_set<std::string> seen;
    // Existing entries are compared as they stand, so "Foo" in the caller's list does not keep
    // "foo" from being added.
    for (int i = 0; i < list->m_nCount; ++i) {
        seen.insert((*list)[i].CStr());
    }
    std::vector<FoundEntry> found;
    do {
        data.cFileName[MAX_PATH - 1] = 0;
        CQelString name = CQelString(data.cFileName).LowerCase();
        const bool folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool dots = name == "." || name == "..";
        // The insert comes last on purpose: an entry of the wrong kind is dropped before its name
        // is marked as seen. A search that finds nothing suitable still ends with 1 and an
        // unchanged list.
        if (folder != (directories != 0) || dots || !seen.insert(name.CStr()).second) {
            continue;
        }
        found.push_back({name, data.ftLastWriteTime});
    } while (FindNextFileA(find, &data));
    FindClose(find);
    OrderEntries(found, directories != 0, sortMode);
    // Folders with sortMode 2 are in name order as well, so they merge by name just like sortMode
    // 1.
    MergeEntries(list, found, sortMode != 0 && (directories != 0 || sortMode == 1));
    return 1;
}

uint64_t CQelBase::GetDirectorySize(const CQelString& aliasDir) {
    CQelString search = SearchText(m_pcAliasList, aliasDir, "*");
    WIN32_FIND_DATAA data;
    HANDLE find = search.CStr()[0] != 0 ? FindFirstFileA(search.CStr(), &data) : INVALID_HANDLE_VALUE;
    if (find == INVALID_HANDLE_VALUE) {
        return 0;
    }
    // The sum is 64 bits wide, so many entries together may pass 4 GB. Files inside sub-folders
    // are not visited.
    uint64_t total = 0;
    do {
        total += data.nFileSizeLow;
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return total;
}

int CQelBase::WcsToMbs(char* out, const wchar_t* in, unsigned long n) {
    if (out == nullptr || in == nullptr) {
        return 0;
    }
    // The result never exceeds n bytes. For a tab between two letters and n = 2, the first letter
    // is copied, the tab (code 9) becomes 0x7F and the second letter is left out.
    size_t count = std::wcslen(in);
    if (count > n) {
        count = n;
    }
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (size_t i = 0; i < count; ++i) {
        // One byte per character: the caller sized out for count bytes, so a
        // character the locale writes as several bytes is replaced too.
        size_t written = std::wcrtomb(bytes, in[i], &state);
        bool control = in[i] >= 1 && in[i] <= 31;
        if (written != 1 || control) {
            out[i] = 0x7F;
            // A failed conversion leaves the shift state unspecified, so the next character starts
            // from a fresh one.
            state = std::mbstate_t{};
        } else {
            out[i] = bytes[0];
        }
    }
    return 1;
}

void GetGameVersionInfo() {
    g_sBuildNumber = "514078";
    g_sVersionNumber = "1, 0, 3, 0";
    const std::string& title = appservices::AppInfo::Get().displayName;
    g_sGameName = title.c_str();
    CQelString copyright;
    copyright.Format("Copyright (C) the authors of %s", title.c_str());
    g_sCopyrightInfo = copyright;
}
