#pragma once
#include <cstdio>
#include <string>
#include <vector>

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
    // with at least one section, then puts back the changes held for it.
    // kLoadMissing when the file does not exist and no change is held for
    // it, kLoadFailed when it exists but cannot be opened.
    LoadResult Load(const CQelString& file);
    // Reads the lines of an opened file into the (empty) cache and tells
    // whether the file read as settings text (m_bNotSettings).
    void ReadLines(FILE* f);

    // Sets key of section to the line "key=value\n" in the cache: in place,
    // as the first line of the section, or in a new section at the end.
    void SetInCache(const char* section, const char* key, const CQelString& line);

    // The first section whose header names section; null when none does.
    CFileSection* FindSection(const char* section);
    // The first line of that section whose key is key; null when none is.
    CQelLinkedListNode* FindKey(CFileSection* section, const char* key);

    // True when the cached file exists and the user made it read-only: it
    // is left as it is, and the change (section, key, line) is held in
    // memory for the rest of the session. Warns once per file.
    bool HoldIfReadOnly(const char* section, const char* key, const CQelString& line);
    // Holds the change in memory for the rest of the session, as for a
    // read-only file: the cached file could not be written (the last Save
    // failed). Warns once per file.
    void HoldUnwritten(const char* section, const char* key, const CQelString& line);

    // Writes the cache to the cached file: a temporary file beside it is
    // written, flushed to disk and renamed over it. 1 on success. A file
    // that did not read as settings first has its old bytes copied to
    // "<file>.bak"; when that copy fails the file is not rewritten (0).
    // A failure leaves its errno in m_nSaveError.
    int Save();

    CQelLinkedList<CFileSection> m_lSections;
    // Lines before the first header; written back ahead of the sections.
    CQelLinkedList<CFileKey> m_lPreamble;
    CQelString m_sCachedFile;
    // The cached file held bytes the reader drops or that settings text does
    // not hold, so rewriting it would lose them.
    bool m_bNotSettings = false;

    // A change to a read-only file, put back whenever that file is loaded.
    struct HeldChange {
        std::string file;
        std::string section;
        std::string key;
        CQelString line;
    };
    std::vector<HeldChange> m_aHeld;
    // Files already warned about (lower case).
    std::vector<std::string> m_aWarned;
    int m_nSaveError = 0;
    // Writes change the cache and are held as a read-only file's changes
    // are, without a warning, and no file is rewritten: for a program that
    // hands the settings file to the code under test and reads it again
    // for each run (it clears m_aHeld with the cache).
    bool m_bMemoryOnly = false;
    void HoldInMemory(const char* section, const char* key, const CQelString& line) { Hold(section, key, line); }

private:
    void Hold(const char* section, const char* key, const CQelString& line);
    // Logs the warning (standard error and the warnings log) unless one
    // was logged for the cached file already.
    void WarnOnce(const std::string& message);
};
