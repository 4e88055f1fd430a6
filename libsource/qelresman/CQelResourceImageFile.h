#pragma once
#include <cstdint>

#include "CQelResSource.h"

class CQelFile;
class CQelKeyTable;

// A resource image ("rsv", else "rim") read into memory whole when it is
// opened; resources are served as pointers into that memory, with no file
// access and no allocation. An image whose entry table lies outside it is
// refused; an entry whose data lies outside it serves nothing. Game thread
// only, or the loader thread under the manager's lock.
class CQelResourceImageFile : public CQelPackedFile {
public:
    static const unsigned short kResTypeRsv = 3009;
    static const unsigned short kResTypeRim = 3002;
    static const unsigned kHeaderSize = 20;
    static const unsigned kEntrySize = 32;

    CQelResourceImageFile();
    ~CQelResourceImageFile() override;

    // Opens the image when the count was below 1; returns the new count.
    int AddRefCount() override;
    int AddAsyncRefCount() override { return 0; }
    // Frees the image.
    int CloseFile() override;
    int CloseAsyncFile() override { return 1; }
    // Lowers the count, not below 0; never closes the image.
    int DeleteRefCount() override;
    int DeleteAsyncRefCount() override { return 0; }
    uint32_t GetResourceSize(uint32_t id) override;
    void Initialize() override;
    int OpenFile() override;
    int OpenAsyncFile() override { return 1; }
    uint32_t ReadResource(uint32_t id, void* buffer, uint32_t length, uint32_t unused) override;
    // Copies at once: an image has no background reads.
    void ReadResourceAsync(uint32_t id, void* buffer, uint32_t length, uint32_t unused) override;
    int LoadHeader(unsigned char /*unused*/) override { return 0; }
    void UnloadHeader() override {}
    void* GetResource(uint32_t id) override;

    // Builds table (kind 4) from the image of its name. 1 on success; 0 when
    // no image opens or it has no entries.
    static int AddResourceImageContents(CQelKeyTable* table);
    // Before an image source is rebuilt: unloads every resource served from
    // its memory and closes its images. A resource still demanded keeps its
    // data until its last release (then it is unloaded, and served from the
    // new image when demanded again), so an image with demanded resources is
    // retired, not freed: its memory stays valid for the rest of the process.
    static void DetachResources(CQelKeyTable* table);

    unsigned char* m_pImage;  // the whole file; null when not open
    uint32_t m_nEntryCount;
    uint32_t m_nTableOffset;

private:
    // Offset and size of entry id bits 13-0 when it lies within the image.
    bool FindEntry(uint32_t id, uint32_t& offset, uint32_t& size) const;
    static unsigned char* ReadImage(CQelFile& file, uint32_t& size);
    void Retire();
};
