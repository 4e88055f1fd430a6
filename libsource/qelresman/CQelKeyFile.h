#pragma once
#include <cstdint>

#include "CQelString.h"

class CQelFile;

// Reader of a key file ("KEY " "V1  "): the 24-byte header, the archive
// table with the archive file names behind it, and the 22-byte keys. Every
// count and offset is checked against the file's size before anything is
// allocated or read, so a damaged file fails cleanly.
class CQelKeyFile {
public:
    static const unsigned short kResType = 9999;  // extension "key"
    static const unsigned kHeaderSize = 24;
    static const unsigned kArchiveEntrySize = 12;
    static const unsigned kKeyEntrySize = 22;

    CQelKeyFile();
    ~CQelKeyFile();
    CQelKeyFile(const CQelKeyFile&) = delete;
    CQelKeyFile& operator=(const CQelKeyFile&) = delete;

    // Opens name + ".key", checks the header and loads the stretch from the
    // archive table to the key table. 1 on success.
    int Open(const CQelString& name);
    // Archive i's stored file size, location flags and file name (with its
    // extension). 0 when i is out of range or the name does not start and
    // end (zero byte) inside the loaded stretch.
    int GetArchive(unsigned i, unsigned& size, unsigned short& location, CQelString& fileName) const;
    // The next key: 16 raw name bytes, type and stored id. 0 once all keys
    // were read or when the file came up short.
    int ReadKey(unsigned char name[16], unsigned short& type, unsigned& id);

    unsigned m_nArchiveCount;
    unsigned m_nKeyCount;
    unsigned m_nArchiveTableOffset;
    unsigned m_nKeyTableOffset;

private:
    void Close();

    CQelFile* m_pFile;
    unsigned char* m_pBlock;  // the archive table and names
    unsigned m_nBlockSize;
    unsigned char* m_pKeys;  // a chunk of keys read ahead
    unsigned m_nKeysInChunk;
    unsigned m_nNextInChunk;
    unsigned m_nKeysRead;
};
