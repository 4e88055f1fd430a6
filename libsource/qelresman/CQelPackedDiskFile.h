#pragma once
#include <cstdint>

#include "CQelResSource.h"

class CQelFile;

// A packed file whose resource bytes stay on disk and are read at their
// offsets on demand: the data archive and encapsulated file readers. Keeps
// the synchronous and the background file handles with their reference
// counts; a subclass says how its file opens and where an entry lies.
class CQelPackedDiskFile : public CQelPackedFile {
public:
    // Closes both files.
    ~CQelPackedDiskFile() override;

    // The count rises even when the open fails; reads then fail on the
    // closed file.
    int AddRefCount() override;
    int AddAsyncRefCount() override;
    int CloseFile() override;
    int CloseAsyncFile() override;
    int DeleteRefCount() override;
    int DeleteAsyncRefCount() override;
    int OpenFile() override;
    int OpenAsyncFile() override;
    uint32_t ReadResource(uint32_t id, void* buffer, uint32_t length, uint32_t unused) override;
    // Starts nothing when ReadResource would read nothing; callers check
    // GetResourceSize first.
    void ReadResourceAsync(uint32_t id, void* buffer, uint32_t length, uint32_t unused) override;

protected:
    // A new read-only handle on the file; null when it does not open.
    virtual CQelFile* OpenHandle() const = 0;
    // Offset and size of entry id when it is known and its offset can be
    // sought to.
    virtual bool LocateEntry(uint32_t id, uint32_t& offset, uint32_t& size) const = 0;
    // For Initialize: closes both files, clears both counts, the name and
    // the size.
    void ResetFiles();

private:
    // Seeks file to entry id and returns the bytes to read there (at most
    // length); 0 when nothing is to be read.
    uint32_t SeekEntry(CQelFile* file, int open, uint32_t id, const void* buffer, uint32_t length) const;
};
