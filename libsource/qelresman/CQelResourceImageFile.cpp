/*
 * Serves resources straight out of an archive held whole in memory. AddResourceImageContents opens
 * the image, fills a key table from its 32-byte entry records and hands the image to that table.
 * From then on GetResourceSize, GetResource and ReadResource all go through FindEntry, which turns
 * the low 14 bits of an id into a checked range of the image. Before a rebuild, DetachResources
 * takes the resources off that memory first, and only then frees or retires it.
 */
#include "CQelResourceImageFile.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "CQelFile.h"
#include "CQelKeyTable.h"
#include "CQelResMan.h"
#include "CRes.h"
#include "CResRef.h"

namespace {

// Built byte by byte, so it works at any alignment and on any host byte order: bytes 01 02 00 00
// give 513.
uint32_t ResourceImageFileGet32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Images retired by a rebuild while resources still pointed into them.
std::vector<std::unique_ptr<unsigned char[]>>& RetiredImages() {
    static std::vector<std::unique_ptr<unsigned char[]>> images;
    return images;
}

}  // namespace

CQelResourceImageFile::CQelResourceImageFile() : m_pImage(nullptr), m_nEntryCount(0), m_nTableOffset(0) {}

CQelResourceImageFile::~CQelResourceImageFile() {
    CloseFile();
}

void CQelResourceImageFile::Initialize() {
    CloseFile();
    m_sName = CQelString();
    m_nSize = 0;
    m_nRefCount = 0;
}

// The whole file; null when it reads short or is too small to hold its
// header.
unsigned char* CQelResourceImageFile::ReadImage(CQelFile& file, uint32_t& size) {
    size = file.GetSize();
    if (size == 0xFFFFFFFFu || size < kHeaderSize) {
        return nullptr;
    }
    // A size that cannot be allocated refuses the image like a short read does, without an
    // exception.
    unsigned char* image = new (std::nothrow) unsigned char[size];
    if (image != nullptr && file.Read(image, size, 1) == 0) {
        delete[] image;
        image = nullptr;
    }
    return image;
}

int CQelResourceImageFile::OpenFile() {
    if (m_bOpen) {
        return 1;
    }
    std::unique_ptr<CQelFile> file(new CQelFile(m_sName, kResTypeRsv, "rb"));
    // The second type is tried only when the first does not open; an rsv that opens but is refused
    // does not fall back to the rim.
    if (!file->FileOpened()) {
        file.reset(new CQelFile(m_sName, kResTypeRim, "rb"));
    }
    uint32_t size = 0;
    unsigned char* image = file->FileOpened() ? ReadImage(*file, size) : nullptr;
    if (image == nullptr) {
        return 0;
    }
    uint32_t count = ResourceImageFileGet32(image + 12);
    uint32_t table = ResourceImageFileGet32(image + 16);
    // Summed in 64 bits because a 32-bit product could wrap: a count of 0x08000000 times 32 would
    // become 0 and pass.
    if (uint64_t{table} + uint64_t{count} * kEntrySize > size) {
        delete[] image;
        return 0;
    }
    m_pImage = image;
    m_nSize = size;
    m_nEntryCount = count;
    m_nTableOffset = table;
    m_bOpen = 1;
    return 1;
}

int CQelResourceImageFile::CloseFile() {
    if (m_bOpen) {
        delete[] m_pImage;
        m_pImage = nullptr;
        m_nEntryCount = 0;
        m_bOpen = 0;
    }
    return 1;
}

void CQelResourceImageFile::Retire() {
    if (m_bOpen) {
        // The list takes ownership here. Clearing m_pImage and m_bOpen keeps a later CloseFile,
        // including the destructor's, from freeing the same memory.
        RetiredImages().emplace_back(m_pImage);
        m_pImage = nullptr;
        m_nEntryCount = 0;
        m_bOpen = 0;
    }
}

int CQelResourceImageFile::AddRefCount() {
    if (m_nRefCount < 1) {
        m_nRefCount = 0;
        OpenFile();
    }
    // The count rises even when OpenFile fails, so it does not prove the image is open; FindEntry
    // tests m_bOpen instead.
    return ++m_nRefCount;
}

int CQelResourceImageFile::DeleteRefCount() {
    if (m_nRefCount > 0) {
        --m_nRefCount;
    }
    return m_nRefCount;
}

bool CQelResourceImageFile::FindEntry(uint32_t id, uint32_t& offset, uint32_t& size) const {
    uint32_t index = id & 0x3FFF;
    if (!m_bOpen || index >= m_nEntryCount) {
        return false;
    }
    // OpenFile has checked that the table lies inside the image, so a record with an index below
    // m_nEntryCount can be read without another test.
    const unsigned char* e = m_pImage + m_nTableOffset + index * kEntrySize;
    offset = ResourceImageFileGet32(e + 24);
    size = ResourceImageFileGet32(e + 28);
    // An entry that ends exactly at the end of the image is accepted. On false the outputs may
    // hold refused values, so callers use them only on true.
    return uint64_t{offset} + size <= m_nSize;
}

uint32_t CQelResourceImageFile::GetResourceSize(uint32_t id) {
    uint32_t offset, size;
    return FindEntry(id, offset, size) ? size : 0;
}

void* CQelResourceImageFile::GetResource(uint32_t id) {
    uint32_t offset, size;
    // The pointer is into the image itself: the caller must not free it, and it dies with
    // CloseFile.
    return FindEntry(id, offset, size) ? m_pImage + offset : nullptr;
}

uint32_t CQelResourceImageFile::ReadResource(uint32_t id, void* buffer, uint32_t length,
                                             uint32_t /*unused*/) {
    uint32_t offset, size;
    if (buffer == nullptr || !FindEntry(id, offset, size)) {
        return 0;
    }
    uint32_t n = length < size ? length : size;
    std::memcpy(buffer, m_pImage + offset, n);
    return n;
}

void CQelResourceImageFile::ReadResourceAsync(uint32_t id, void* buffer, uint32_t length, uint32_t unused) {
    ReadResource(id, buffer, length, unused);
}

int CQelResourceImageFile::AddResourceImageContents(CQelKeyTable* table) {
    CQelResourceImageFile* image = new CQelResourceImageFile;
    image->m_sName = table->m_sName;
    // Asks for a fifth more slots than entries, so 10 entries ask for 12. The table does not hold
    // the image yet, so each failure deletes it here.
    if (!image->OpenFile() || image->m_nEntryCount == 0 ||
        !table->AllocateTable(static_cast<unsigned>(image->m_nEntryCount * 1.2))) {
        delete image;
        return 0;
    }
    // The top bits mark the image kind and bits 29-20 take the low ten bits of the table id: table
    // id 0x20000005 gives 0x40500000.
    uint32_t source = 0x40000000u | ((table->m_nTableId << 20) & 0x3FF00000u);
    for (uint32_t i = 0; i < image->m_nEntryCount; ++i) {
        const unsigned char* e = image->m_pImage + image->m_nTableOffset + i * kEntrySize;
        // The mask keeps the record from changing the kind or the table bits. The entry number
        // comes from the record, not from i, and FindEntry later uses its low 14 bits as the
        // index.
        uint32_t id = source | (ResourceImageFileGet32(e + 20) & 0xFFFFF);
        table->AddKey(CResRef(e), static_cast<unsigned short>(ResourceImageFileGet32(e + 16)), id, 0,
                      CQelString());
    }
    table->m_ppArchives = new CQelPackedFile* [1] { image };
    table->m_nArchiveCount = 1;
    return 1;
}

void CQelResourceImageFile::DetachResources(CQelKeyTable* table) {
    bool demanded = false;
    for (unsigned i = 0; i < table->m_nTableSize; ++i) {
        CRes* res = table->m_pTable[i].m_pRes;
        // Data in a buffer the manager allocated does not point into the image, so it can stay.
        if (res == nullptr || res->m_pResource == nullptr || res->m_bOwnsData) {
            continue;
        }
        if (res->m_nDemands > 0) {
            // The data cannot be taken from a holder, so it is only marked to be freed at the last
            // release.
            res->m_nStatus |= CRes::kReleased;
            demanded = true;
        } else if (res->m_bOnReleaseList) {
            g_pQelResMan->Free(res);
        } else {
            // The hook runs while the data is still there, so a derived class can drop its
            // pointers into it.
            res->OnResourceFreed();
            g_pQelResMan->FreeResourceData(res);
            res->m_nStatus &= ~(CRes::kLoaded | CRes::kReleased);
        }
    }
    for (unsigned i = 0; i < table->m_nArchiveCount; ++i) {
        CQelResourceImageFile* image = static_cast<CQelResourceImageFile*>(table->m_ppArchives[i]);
        if (image == nullptr) {
            continue;
        }
        // The flag covers the whole table: one demanded resource retires all of its images.
        if (demanded) {
            image->Retire();
        } else {
            image->CloseFile();
        }
    }
}
