#pragma once
#include "CQelString.h"

class CQelIniInternal;

// One value of a batch written by CQelIni::WriteIniEntries.
struct CQelIniEntry {
    const char* m_sSection;
    const char* m_sKey;
    CQelString m_sValue;
};

// Single values of Windows-style ini files, addressed by file, section and
// key. One file is cached at a time; every write rewrites the whole file.
// Game thread only.
//
// Names, sections and keys are compared byte for byte and nothing is
// trimmed: the line "Key = 1" has the key "Key " and the value " 1". File
// name, section and key may hold at most kMaxNameBytes bytes; a written line
// "key=value" with its line end at most kMaxLineBytes. Longer lines read from
// a file are cut to that size.
class CQelIni {
public:
    static constexpr int kMaxNameBytes = 95;
    static constexpr int kMaxLineBytes = 511;

    CQelIni();
    ~CQelIni();
    CQelIni(const CQelIni&) = delete;
    CQelIni& operator=(const CQelIni&) = delete;

    // 1 with value set when found; 0 with value untouched otherwise. The keys
    // "AllowWindowedMode" and "AllowHighMonitorFrequency" always give "1",
    // and "FullScreen" gives the user default "DisplayFullScreen" (default
    // on) as "1" or "0", whatever the file says.
    int ReadIniEntry(CQelString& value, const CQelString& file, const CQelString& section,
                     const CQelString& key);

    // Sets key of section to value and rewrites the file through a temporary
    // file that replaces it only once completely written. 1 on success; 0
    // when the names break the limits or could not be read back (a line
    // break anywhere, ']' in section, '=' in key or a key starting with
    // '['), when an existing file cannot be read, or when the file cannot be
    // written (the cache then keeps the change). A read-only file is left as
    // it is (0, one warning): its changes are kept in memory for the session
    // and seen by later reads. Before a file that did not read as settings
    // text (zero or control bytes, cut lines, or text ahead of the first
    // section that is no comment) is rewritten, its old bytes are kept in
    // "<file>.bak".
    int WriteIniEntry(const CQelString& value, const CQelString& file, const CQelString& section,
                      const CQelString& key);

    // Sets every entry in order, each as WriteIniEntry would, and rewrites
    // the file once for all of them. 1 on success. 0 without changing
    // anything when any entry breaks the limits; otherwise 0 as
    // WriteIniEntry (a read-only file holds every change in memory).
    int WriteIniEntries(const CQelString& file, const CQelIniEntry* entries, int count);

    CQelIniInternal* m_pcInternal;
};
