/*
 * Builds a key table from an archive and gives it a reader that finds each resource's bytes.
 * AddEncapsulatedContents opens the first matching file and reads its key list, then creates a
 * reader that opens the file again for the header, strings and resource list. A key's low bits
 * lead to a resource list entry, and FindEntry is the one gate through which sizes and offsets are
 * handed out. Blocks are checked against the file size before they are read, so m_nSize has to be
 * set first.
 */
#include "CQelEncapsulatedFile.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "CQelBase.h"
#include "CQelDebug.h"
#include "CQelFile.h"
#include "CQelKeyTable.h"
#include "CQelResMan.h"
#include "CResRef.h"

// The position is the type code, so reordering the rows changes what a stored m_nTypeCode opens.
// Codes 0, 1 and 4 share one file type, so those four bytes alone cannot tell them apart.
const CQelEncapsulatedFile::Kind CQelEncapsulatedFile::s_aKinds[kCodeCount] = {
    {2011, "MOD "}, {2057, "MOD "}, {9997, "ERF "}, {2061, "HAK "}, {2062, "MOD "},
};

namespace {

// Largest offset CQelFile::Seek can reach.
const uint32_t kMaxSeek = 0x7FFFFFFF;

uint32_t EncapsulatedFileGet32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A block of size bytes at offset lies within a file of fileSize bytes and
// can be sought to.
bool InFile(uint64_t offset, uint64_t size, uint32_t fileSize) {
    // The sum is 64-bit, so it cannot wrap as a 32-bit one would. In a 1000-byte file, 100 bytes
    // at 900 fit and 101 do not; an empty block at 1000 still passes.
    return offset <= kMaxSeek && offset + size <= fileSize;
}

// Opens name with the extension of type code; null when it does not open.
CQelFile* OpenByCode(const CQelString& name, unsigned char code) {
    // Also turns away kNoCode, so a reader without a code opens nothing. On success the caller
    // owns the returned file and must delete it.
    if (code >= CQelEncapsulatedFile::kCodeCount) {
        return nullptr;
    }
    CQelFile* file = new CQelFile(name, CQelEncapsulatedFile::s_aKinds[code].m_nResType, "rb");
    if (!file->FileOpened()) {
        delete file;
        return nullptr;
    }
    return file;
}

// Reads count × size bytes at offset when they lie within the file.
bool ReadBlock(CQelFile& file, uint32_t fileSize, uint32_t offset, uint64_t bytes,
               std::vector<unsigned char>& out) {
    if (!InFile(offset, bytes, fileSize)) {
        return false;
    }
    out.resize(static_cast<size_t>(bytes));
    // An empty block succeeds without touching the file. Otherwise the block is read as a single
    // item, so a result of 0 means it did not arrive whole.
    return bytes == 0 || (file.Seek(static_cast<int>(offset), SEEK_SET) &&
                          file.Read(out.data(), static_cast<unsigned>(bytes), 1) != 0);
}

}  // namespace

CQelEncapsulatedFile::CQelEncapsulatedFile()
    : m_nTypeCode(kNoCode), m_pHeader(nullptr), m_pResList(nullptr), m_nEntryCount(0) {}

CQelEncapsulatedFile::~CQelEncapsulatedFile() {
    FreeHeader();
}

void CQelEncapsulatedFile::Initialize() {
    FreeHeader();
    ResetFiles();
    m_nTypeCode = kNoCode;
}

CQelFile* CQelEncapsulatedFile::OpenHandle() const {
    return OpenByCode(m_sName, m_nTypeCode);
}

int CQelEncapsulatedFile::LoadHeader(unsigned char code) {
    // Once a header is loaded the code argument is ignored; UnloadHeader has to come first to read
    // it again.
    if (m_bHeaderLoaded) {
        return 1;
    }
    if (code >= kCodeCount) {
        return 0;
    }
    // Set before reading, because ReadHeaderFrom looks up the expected file type by it. It stays
    // set when the load fails.
    m_nTypeCode = code;
    CQelFile* file = OpenByCode(m_sName, code);
    if (file == nullptr) {
        return 0;
    }
    int ok = ReadHeaderFrom(*file);
    delete file;
    if (!ok) {
        // A failure may come after the header, or even some strings, were stored; this drops them
        // all.
        FreeHeader();
        return 0;
    }
    m_bHeaderLoaded = 1;
    return 1;
}

int CQelEncapsulatedFile::ReadHeaderFrom(CQelFile& file) {
    uint32_t fileSize = file.GetSize();
    if (fileSize == 0xFFFFFFFFu || fileSize < kHeaderSize) {
        return 0;
    }
    // Set ahead of the block reads, which check against it. It outlives a failed load, so
    // ReportMissingData can still say where the file ends.
    m_nSize = fileSize;
    m_pHeader = new unsigned char[kHeaderSize];
    if (!file.SeekBeginning() || file.Read(m_pHeader, kHeaderSize, 1) == 0) {
        return 0;
    }
    if (std::memcmp(m_pHeader, s_aKinds[m_nTypeCode].m_szFileType, 4) != 0 ||
        std::memcmp(m_pHeader + 4, "V1.0", 4) != 0) {
        return 0;
    }
    // Strings take their count, size and offset from bytes 8, 12 and 20; the resource list takes
    // its count and offset from 16 and 28. The list is not read if the strings fail.
    return ReadStrings(file, EncapsulatedFileGet32(m_pHeader + 8), EncapsulatedFileGet32(m_pHeader + 12),
                       EncapsulatedFileGet32(m_pHeader + 20)) &&
           ReadResList(file, EncapsulatedFileGet32(m_pHeader + 16), EncapsulatedFileGet32(m_pHeader + 28));
}

// Each entry: language id, text length n, n bytes of text. An entry that runs
// past the block refuses the file.
int CQelEncapsulatedFile::ReadStrings(CQelFile& file, uint32_t count, uint32_t size, uint32_t offset) {
    std::vector<unsigned char> block;
    if (!ReadBlock(file, m_nSize, offset, size, block)) {
        return 0;
    }
    size_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // at never passes the block's end, so the subtraction cannot wrap. In a 20-byte block, an
        // entry of length 12 uses 8 + 12 bytes and fills it; a second entry finds 0 bytes left and
        // is refused.
        if (block.size() - at < 8) {
            return 0;
        }
        uint32_t language = EncapsulatedFileGet32(&block[at]);
        uint32_t length = EncapsulatedFileGet32(&block[at + 4]);
        at += 8;
        if (length > block.size() - at) {
            return 0;
        }
        CQelString text(reinterpret_cast<const char*>(block.data() + at), static_cast<int>(length));
        m_cLocStrings.AddString(static_cast<int>(language), text, 0);
        at += length;
    }
    return 1;
}

int CQelEncapsulatedFile::ReadResList(CQelFile& file, uint32_t count, uint32_t offset) {
    std::vector<unsigned char> bytes;
    // Widening count first keeps the product from wrapping to a small size that would pass the
    // check.
    if (!ReadBlock(file, m_nSize, offset, uint64_t{count} * kResEntrySize, bytes)) {
        return 0;
    }
    // At least one element is allocated, so an archive with no resources still gets a non-null
    // list.
    m_pResList = new (std::nothrow) ResEntry[count > 0 ? count : 1];
    if (m_pResList == nullptr) {
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        m_pResList[i].m_nOffset = EncapsulatedFileGet32(&bytes[i * kResEntrySize]);
        m_pResList[i].m_nSize = EncapsulatedFileGet32(&bytes[i * kResEntrySize + 4]);
    }
    // Set only once every entry is filled, so the count never covers unread entries.
    m_nEntryCount = count;
    return 1;
}

void CQelEncapsulatedFile::ReportMissingData(const std::vector<unsigned char>& keys, unsigned char code) const {
    const size_t count = keys.size() / kKeyEntrySize;
    size_t missing = 0;
    const unsigned char* first = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = &keys[i * kKeyEntrySize];
        // Without a loaded header FindEntry returns null for every id, so each key with a valid
        // name counts as missing. Placeholder keys are left out of the tally but still belong to
        // count.
        if (CResRef(p).IsValid() && FindEntry(EncapsulatedFileGet32(p + 16) & 0xFFFFF) == nullptr) {
            first = first != nullptr ? first : p;
            ++missing;
        }
    }
    if (missing == 0) {
        return;
    }
    std::string file = CQelResMan::DataName(m_sName);
    const char* extension = g_pQelBase != nullptr ? g_pQelBase->GetResourceExtension(s_aKinds[code].m_nResType).CStr() : "";
    if (*extension != '\0') {
        file += std::string(".") + extension;
    }
    // At least one key is missing by now, so first is not null. The type is stored low byte first,
    // after the 16 name bytes and the 4-byte id.
    const unsigned short type = static_cast<unsigned short>(first[20] | first[21] << 8);
    const char* typeExtension = g_pQelBase != nullptr ? g_pQelBase->GetResourceExtension(type).CStr() : "";
    std::string name = CResRef(first).GetResRefStr();
    if (*typeExtension != '\0') {
        name += std::string(".") + typeExtension;
    }
    std::string reason;
    if (!m_bHeaderLoaded) {
        reason = "its header or resource list runs past the end of the file or is not an archive's (it may be cut "
                 "short), so none of its " + std::to_string(count) + " resources can be read";
    } else {
        reason = "the data of " + std::to_string(missing) + " of its " + std::to_string(count) +
                 " resources, \"" + name + "\" the first, lies past the end of the file (it may be cut short); "
                 "the game goes without them";
    }
    const std::string place = "byte " + std::to_string(m_nSize);
    CQelDebug::DataWarning(__LINE__, __FILE__, file.c_str(), place.c_str(), reason.c_str());
}

void CQelEncapsulatedFile::FreeHeader() {
    // Can be called repeatedly, as the pointers are nulled and deleting null does nothing. It
    // leaves m_bHeaderLoaded alone; UnloadHeader clears that.
    delete[] m_pResList;
    m_pResList = nullptr;
    m_nEntryCount = 0;
    delete[] m_pHeader;
    m_pHeader = nullptr;
    m_cLocStrings.ClearLocString();
}

void CQelEncapsulatedFile::UnloadHeader() {
    FreeHeader();
    m_bHeaderLoaded = 0;
}

const CQelEncapsulatedFile::ResEntry* CQelEncapsulatedFile::FindEntry(uint32_t id) const {
    uint32_t index = id & 0x3FFF;
    if (!m_bHeaderLoaded || m_pResList == nullptr || index >= m_nEntryCount) {
        return nullptr;
    }
    const ResEntry* e = &m_pResList[index];
    // The range is tested at each lookup rather than at load, so one entry outside the file does
    // not cost the archive its other resources.
    return InFile(e->m_nOffset, e->m_nSize, m_nSize) ? e : nullptr;
}

uint32_t CQelEncapsulatedFile::GetResourceSize(uint32_t id) {
    const ResEntry* e = FindEntry(id);
    return e != nullptr ? e->m_nSize : 0;
}

bool CQelEncapsulatedFile::LocateEntry(uint32_t id, uint32_t& offset, uint32_t& size) const {
    const ResEntry* e = FindEntry(id);
    if (e == nullptr) {
        return false;
    }
    offset = e->m_nOffset;
    size = e->m_nSize;
    return true;
}

namespace {

// The keys of the file: 16 name bytes, entry id, type, unused. The whole list
// is read before the table is touched, so a short file changes nothing.
int ReadKeys(CQelFile& file, unsigned char code, std::vector<unsigned char>& keys) {
    unsigned char header[CQelEncapsulatedFile::kHeaderSize];
    uint32_t fileSize = file.GetSize();
    // The file was just opened, so this read starts at offset 0 without a seek.
    if (fileSize == 0xFFFFFFFFu || file.Read(header, sizeof(header), 1) == 0) {
        return 0;
    }
    // Unlike LoadHeader, this refuses an archive with no entries.
    uint32_t count = EncapsulatedFileGet32(header + 16);
    if (std::memcmp(header, CQelEncapsulatedFile::s_aKinds[code].m_szFileType, 4) != 0 ||
        std::memcmp(header + 4, "V1.0", 4) != 0 || count == 0) {
        return 0;
    }
    return ReadBlock(file, fileSize, EncapsulatedFileGet32(header + 24),
                     uint64_t{count} * CQelEncapsulatedFile::kKeyEntrySize, keys);
}

}  // namespace

int CQelEncapsulatedFile::AddEncapsulatedContents(CQelKeyTable* table) {
    // Type codes in order of preference: when several files share the name, the first that opens
    // is used, and the others are not tried even if its contents prove wrong.
    static const unsigned char kSearchOrder[] = {4, 0, 1, 2, 3};
    CQelFile* file = nullptr;
    unsigned char code = kNoCode;
    for (unsigned char c : kSearchOrder) {
        file = OpenByCode(table->m_sName, c);
        if (file != nullptr) {
            code = c;
            break;
        }
    }
    if (file == nullptr) {
        return 0;
    }
    std::vector<unsigned char> keys;
    int ok = ReadKeys(*file, code, keys);
    delete file;
    size_t count = keys.size() / kKeyEntrySize;
    // Leaves about a fifth more slots than keys: 5 keys ask for 6.
    if (!ok || !table->AllocateTable(static_cast<unsigned>(count * 1.2))) {
        return 0;
    }
    // The top bit marks this kind of source, the next bits hold the table id and the low 20 the
    // entry id. Table 3 with entry 5 gives 0x80300005.
    uint32_t source = 0x80000000u | ((table->m_nTableId << 20) & 0x3FF00000u);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = &keys[i * kKeyEntrySize];
        uint32_t id = source | (EncapsulatedFileGet32(p + 16) & 0xFFFFF);
        unsigned short type = static_cast<unsigned short>(p[20] | p[21] << 8);
        // A placeholder key (empty name) is refused here.
        table->AddKey(CResRef(p), type, id, 0, CQelString());
    }
    CQelEncapsulatedFile* reader = new CQelEncapsulatedFile;
    reader->m_sName = table->m_sName;
    // A header that does not load leaves a source that serves nothing.
    reader->LoadHeader(code);
    // Must follow LoadHeader, since it judges the keys by the resource list loaded there.
    reader->ReportMissingData(keys, code);
    table->m_ppArchives = new CQelPackedFile* [1] { reader };
    table->m_nArchiveCount = 1;
    return 1;
}
