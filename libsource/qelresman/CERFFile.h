#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "CQelString.h"

class CQelFile;
class CRes;

// Progress of ImportFiles and ExportFilesFromERF: (done, total) plus the
// caller's a and b passed through unchanged.
typedef int (*ERFProgressCallback)(int done, int total, int a, int b);

// The application's shared scratch buffer of CERFFile::kLargeTempBufferSize
// bytes. The application manager installs its own; without one the writer
// uses a buffer of its own, allocated once.
typedef unsigned char* (*ERFLargeTempBufferSource)();

struct CERFString {
    uint32_t m_nLanguage;
    std::string m_sText;  // stored with its length, no terminator
};

struct CERFKey {
    unsigned char m_aName[16];  // zero-padded, not terminated at 16
    uint32_t m_nID;             // index in the resource list
    uint16_t m_nType;
    uint16_t m_nUnused;
};

struct CERFRes {
    uint32_t m_nOffset;
    uint32_t m_nSize;
};

// Writer and sequential reader of encapsulated resource files. Every file
// it writes or reads has the extension "sav" (unless m_nArchiveType says
// otherwise): header, localized strings,
// key list and resource list in that order, then the resources' data.
// Results are 1 for success and 0 for failure. Game thread only.
class CERFFile {
public:
    static const unsigned kHeaderSize = 160;
    static const unsigned kKeySize = 24;
    static const unsigned kResSize = 8;
    static const unsigned short kResTypeSav = 2057;
    static const uint32_t kPlaceholder = 0xBAADF00D;
    static const uint32_t kLargeTempBufferSize = 256 * 1024;

    CERFFile();
    // An output file not finished is dropped: a file of its name stays as
    // it was.
    ~CERFFile();
    CERFFile(const CERFFile&) = delete;
    CERFFile& operator=(const CERFFile&) = delete;

    // Writing, in this order: Create, SetVersion, WriteHeader,
    // WriteStringTable, SetNumEntries, WriteResource for each entry, Finish.
    int Create(const CQelString& path);
    // Copies 8 bytes ("MOD V1.0") into the file type and version.
    void SetVersion(const char* text);
    // Stamps the build year and day from the local time and writes the header.
    int WriteHeader();
    // Writes m_lStrings and records their block in the header.
    int WriteStringTable();
    // Reserves n entries: n placeholder keys and n resource entries of
    // kPlaceholder twice.
    int SetNumEntries(unsigned n);
    // Appends one resource's bytes: a CResGFF packed and written in place
    // when isGff is set, else the object's data. 0 beyond the capacity,
    // without an output file or for a name longer than 16 characters.
    int WriteResource(const char* name, unsigned short type, CRes* res, int isGff, void* unused);
    // Appends one file given as an alias path ("GAMEINPROGRESS:pc.utc"); the
    // key is its name and the type of its extension. 0 (nothing recorded)
    // when the file does not open or its name or extension cannot be keyed.
    int WriteResource(const CQelString& path, void* unused);
    // Flushes, syncs and closes the archive and only then puts it in place
    // of any file of its name; 0 when any write failed (nothing replaced).
    int Finish();
    // Stores every file of an alias folder; the callback gets (i, count, a, b)
    // after file i.
    int ImportFiles(const CQelString& folder, void* unused, ERFProgressCallback callback, int a, int b);

    // Reading. Read fills the header image from path + ".sav";
    // ReadHeaderVariance then reads the strings, keys and resource list
    // that follow the header back to back. Both return 0 when the file does
    // not open or the counts run past its end.
    int Read(const CQelString& path);
    int ReadHeaderVariance(const CQelString& path);
    // After ReadHeaderVariance: 1 when every entry's data lies inside the
    // archive and equals, byte for byte, the file of the entry's name and
    // type in folder (an alias path ending in ':' or '\\'), as ImportFiles
    // packed it from there.
    int MatchesFolder(const CQelString& path, const CQelString& folder);
    // Writes every entry read into folder + the key's name with its type's
    // extension; the callback gets (i, count, a, b) after entry i and
    // (count, count, a, b) at the end. A missing folder is created. An entry
    // whose name is not a plain file name, whose data lies outside the
    // archive, or whose target is a symbolic link is skipped; a target that
    // cannot be written is reported to the warnings log.
    void ExportFilesFromERF(const CQelString& path, const CQelString& folder, void* unused,
                            ERFProgressCallback callback, int a, int b);
    void Reset();

    // A header field (little-endian 32 bits at offset).
    uint32_t GetHeaderField(unsigned offset) const;
    void SetHeaderField(unsigned offset, uint32_t value);

    static void SetLargeTempBufferSource(ERFLargeTempBufferSource source);
    static unsigned char* GetLargeTempBuffer();

    unsigned char m_aHeader[kHeaderSize];
    std::vector<CERFString> m_lStrings;
    std::vector<CERFKey> m_lKeys;
    std::vector<CERFRes> m_lResources;
    CQelFile* m_pOutFile;
    uint32_t m_nStringTableOffset;
    uint32_t m_nKeyListOffset;
    uint32_t m_nResListOffset;
    uint32_t m_nEntryCapacity;
    uint32_t m_nEntryCount;
    uint32_t m_nFileSize;  // of the file last read
    // The resource type whose extension the paths given to Create and the
    // reads get: kResTypeSav, or 0xFFFF for paths that carry their own.
    unsigned short m_nArchiveType = kResTypeSav;

private:
    int WriteAt(uint32_t offset, const void* bytes, unsigned size);
    int WriteHeaderField(unsigned offset, uint32_t value);
    int RecordEntry(const unsigned char name[16], unsigned short type, uint32_t offset, uint32_t size);
    uint32_t CopyFileData(CQelFile& from, uint32_t size);
    int ExportEntry(CQelFile& archive, const CERFKey& key, const CERFRes& res, const CQelString& folder);

    static ERFLargeTempBufferSource s_pfnLargeTempBuffer;
};
