#pragma once
#include <cstdio>

#include "CQelLinkedList.h"
#include "CQelString.h"

// One line of an ini file as read, its line end ('\n') included.
struct CFileKey {
    CQelString m_sLine;
};

// A section: its header line as read and the lines after it, in file order.
struct CFileSection {
    CQelString m_sHeader;
    CQelLinkedList<CFileKey> m_lKeys;
};

// The cached file of CQelIni. Owns its sections and lines.
class CQelIniInternal {
public:
    enum LoadResult { kLoadFailed = 0, kLoaded = 1, kLoadMissing = 2 };

    CQelIniInternal();
    ~CQelIniInternal();
    CQelIniInternal(const CQelIniInternal&) = delete;
    CQelIniInternal& operator=(const CQelIniInternal&) = delete;

    // Frees all sections and lines and forgets the cached file name.
    void Destroy();

    // Makes the cache hold file, reading it unless it is already cached
    // with at least one section. kLoadMissing when the file does not exist,
    // kLoadFailed when it exists but cannot be opened.
    LoadResult Load(const CQelString& file);
    // Reads the lines of an opened file into the (empty) cache.
    void ReadLines(FILE* f);

    // The first section whose header names section; null when none does.
    CFileSection* FindSection(const char* section);
    // The first line of that section whose key is key; null when none is.
    CQelLinkedListNode* FindKey(CFileSection* section, const char* key);

    // Writes the cache to the cached file: a temporary file beside it is
    // written, flushed to disk and renamed over it. 1 on success.
    int Save();

    CQelLinkedList<CFileSection> m_lSections;
    // Lines before the first header; written back ahead of the sections.
    CQelLinkedList<CFileKey> m_lPreamble;
    CQelString m_sCachedFile;
};
