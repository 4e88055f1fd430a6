#pragma once
#include <cstdint>
#include <cwchar>

#include "CQelArrayList.h"
#include "CQelString.h"

class CQelIni;
class CQelTimers;
class CQelDebug;
class CQelAliasList;
class CQelRand;
class CQelBaseInternal;

// The base-library object of the process. The game thread creates it before
// anything else of the base library runs and stores it in g_pQelBase; it
// owns every member below.
class CQelBase {
public:
    CQelBase();
    ~CQelBase();
    CQelBase(const CQelBase&) = delete;
    CQelBase& operator=(const CQelBase&) = delete;

    // The extension of type (lower case, no dot); "" for an unknown type.
    const CQelString& GetResourceExtension(unsigned short type);
    // The type whose extension equals ext ignoring ASCII case; 0xFFFF for an
    // unknown or empty extension.
    unsigned short GetResTypeFromExtension(const CQelString& ext);

    // Registers the standard directory aliases, each taken from section
    // "Alias" of ".\<iniName>" (the game-data folder is the working folder)
    // when the ini has it, else from its built-in default.
    void LoadAliases(const CQelString& iniName);
    // The first alias of the ini whose folder would leave the game-data
    // folder ("OVERRIDE=.\..\etc": an absolute path, a drive or a ".."
    // step), as "NAME=path"; "" when none did. Such an alias keeps its
    // built-in default; the start-up refuses to go on with it.
    const CQelString& GetRefusedAlias() const { return m_sRefusedAlias; }
    // Whether a folder from the ini stays inside the game-data folder: a
    // relative path without a ".." step (a "{...}" user folder counts as
    // inside when it has no ".." step either).
    static int AliasPathStaysInside(const char* path);

    // Adds the lower-cased names found in the folder aliasDir (an alias
    // name such as "MODULES:") to list, skipping names already in it: the
    // sub-folders when directories is set, else the files with the extension
    // of type (all files for a type without one). sortMode 0 appends; any
    // other mode puts folders in name order; files go in name order with
    // sortMode 1 and newest first with sortMode 2. 1 when the folder could be
    // searched, else 0 with list unchanged.
    int GetDirectoryList(CQelArrayList<CQelString>* list, const CQelString& aliasDir, unsigned short type,
                         int directories, int sortMode);
    // The sum of the sizes (low 32 bits each) of the folder's entries; 0 when
    // it cannot be searched.
    uint64_t GetDirectorySize(const CQelString& aliasDir);

    // Converts min(wcslen(in), n) wide characters to one byte each with the
    // current locale; a character that does not fit one byte, or whose code
    // is 1 to 31, becomes 0x7F. Writes no terminator. Returns 1.
    int WcsToMbs(char* out, const wchar_t* in, unsigned long n);

    CQelIni* m_pcIni;
    CQelTimers* m_pcTimers;
    CQelDebug* m_pcDebug;
    CQelAliasList* m_pcAliasList;
    CQelRand* m_pcRand;
    CQelBaseInternal* m_pcBaseInternal;

private:
    CQelString m_sRefusedAlias;
};

extern CQelBase* g_pQelBase;

// Version information, filled by GetGameVersionInfo.
extern CQelString g_sBuildNumber;
extern CQelString g_sVersionNumber;
extern CQelString g_sGameName;
extern CQelString g_sCopyrightInfo;

void GetGameVersionInfo();
