/*
 * Archives are built front to back: header, strings and two reserved lists go out first, then each
 * resource is appended at the end of the file and its list entries are filled in afterwards. The
 * header lives both in m_aHeader and in the output file, and the field writes made after
 * WriteHeader change the two together. Each write into an earlier place returns to the end of the
 * file, so the current offset is where the next resource starts. The steps depend on offsets and
 * counts left by earlier ones, so they must run in the order Create, WriteHeader,
 * WriteStringTable, SetNumEntries, WriteResource, Finish.
 */
#include "CERFFile.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "CQelArrayList.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CRes.h"
#include "CResGFF.h"
#include "CResRef.h"
#include "PVXClock.h"

ERFLargeTempBufferSource CERFFile::s_pfnLargeTempBuffer = nullptr;

namespace {

// Stores the low byte first whatever the host's byte order, so 0x01020304 becomes 04 03 02 01.
void Put32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// Day of the year, 0 for 1 January.
uint32_t DayOfYear(const SYSTEMTIME& t) {
    static const int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // A month outside 1 to 12 counts as January, which keeps the table index in range.
    int month = t.wMonth >= 1 && t.wMonth <= 12 ? t.wMonth - 1 : 0;
    bool leap = (t.wYear % 4 == 0 && t.wYear % 100 != 0) || t.wYear % 400 == 0;
    // The leap day counts only from March on: 1 March 2024 gives 59 + 1 + 1 - 1 = 60, while in
    // 2023 it gives 59.
    return static_cast<uint32_t>(kDaysBefore[month] + (leap && month > 1 ? 1 : 0) + t.wDay - 1);
}

// The 16 name bytes of a key: the name lower-cased and zero-padded. 0 for an
// empty name or one longer than 16 characters.
int KeyName(const char* name, unsigned char out[16]) {
    size_t length = name != nullptr ? std::strlen(name) : 0;
    // Longer names are refused rather than cut, since two names cut to the same 16 characters
    // would give the same key.
    if (length == 0 || length > static_cast<size_t>(CResRef::kLength)) {
        return 0;
    }
    CResRef ref(name);
    std::memcpy(out, ref.GetResRef(), CResRef::kLength);
    return 1;
}

}  // namespace

CERFFile::CERFFile()
    : m_pOutFile(nullptr),
      m_nStringTableOffset(0),
      m_nKeyListOffset(0),
      m_nResListOffset(0),
      m_nEntryCapacity(0),
      m_nEntryCount(0),
      m_nFileSize(0) {
    std::memset(m_aHeader, 0, sizeof(m_aHeader));
}

CERFFile::~CERFFile() {
    delete m_pOutFile;
}

void CERFFile::SetLargeTempBufferSource(ERFLargeTempBufferSource source) {
    s_pfnLargeTempBuffer = source;
}

// The buffer is shared by the copy and export loops, so its contents last only until the next user
// fills it. A source that returns null falls back to the local buffer, which is allocated on the
// first such call and then kept.
unsigned char* CERFFile::GetLargeTempBuffer() {
    if (s_pfnLargeTempBuffer != nullptr) {
        if (unsigned char* shared = s_pfnLargeTempBuffer()) {
            return shared;
        }
    }
    static std::unique_ptr<unsigned char[]> buffer(new unsigned char[kLargeTempBufferSize]);
    return buffer.get();
}

uint32_t CERFFile::GetHeaderField(unsigned offset) const {
    // Offset 156 is the last that holds a whole field in the 160 bytes; 157 reads as 0.
    if (offset + 4 > kHeaderSize) {
        return 0;
    }
    const unsigned char* p = m_aHeader + offset;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void CERFFile::SetHeaderField(unsigned offset, uint32_t value) {
    if (offset + 4 <= kHeaderSize) {
        Put32(m_aHeader + offset, value);
    }
}

// An output still open from an earlier Create is deleted first.
int CERFFile::Create(const CQelString& path) {
    delete m_pOutFile;
    m_pOutFile = new CQelFile(path, m_nArchiveType, "wb", 1);
    if (!m_pOutFile->FileOpened()) {
        delete m_pOutFile;
        m_pOutFile = nullptr;
        return 0;
    }
    // With a capacity of 0, WriteResource refuses entries until SetNumEntries has reserved room.
    m_nEntryCapacity = 0;
    m_nEntryCount = 0;
    return 1;
}

void CERFFile::SetVersion(const char* text) {
    if (text != nullptr) {
        // A shorter text is padded with zeros to 8 bytes, and one of 8 or more gets no terminator.
        // Only the image in memory changes, so this must come before WriteHeader.
        std::strncpy(reinterpret_cast<char*>(m_aHeader), text, 8);
    }
}

int CERFFile::WriteHeader() {
    if (m_pOutFile == nullptr) {
        return 0;
    }
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // The year is stored as years since 1900, so 2024 becomes 124.
    SetHeaderField(32, static_cast<uint32_t>(now.wYear) - 1900);
    SetHeaderField(36, DayOfYear(now));
    // The whole image is written to take up its 160 bytes; the counts and offsets in it are
    // overwritten in place by the later steps.
    return m_pOutFile->Write(m_aHeader, kHeaderSize, 1) == kHeaderSize;
}

// Writes at offset and returns to the end of the file.
int CERFFile::WriteAt(uint32_t offset, const void* bytes, unsigned size) {
    // The final SeekEnd matters as much as the write: WriteResource takes the current offset as
    // the start of its data, and without the return it would overwrite the lists.
    return m_pOutFile->Seek(static_cast<int>(offset), SEEK_SET) &&
           m_pOutFile->Write(bytes, size, 1) == size && m_pOutFile->SeekEnd();
}

// SetHeaderField has already put the value in file byte order, so the same four bytes can go
// straight from the image to the file.
int CERFFile::WriteHeaderField(unsigned offset, uint32_t value) {
    SetHeaderField(offset, value);
    return WriteAt(offset, m_aHeader + offset, 4);
}

int CERFFile::WriteStringTable() {
    if (m_pOutFile == nullptr) {
        return 0;
    }
    m_nStringTableOffset = m_pOutFile->GetOffset();
    uint64_t total = 0;
    for (const CERFString& s : m_lStrings) {
        unsigned char head[8];
        Put32(head, s.m_nLanguage);
        Put32(head + 4, static_cast<uint32_t>(s.m_sText.size()));
        // An empty text is written as its 8-byte head alone.
        if (m_pOutFile->Write(head, 8, 1) != 8 ||
            (!s.m_sText.empty() &&
             m_pOutFile->Write(s.m_sText.data(), static_cast<unsigned>(s.m_sText.size()), 1) == 0)) {
            return 0;
        }
        // The total covers the heads too, so one string of 5 characters counts as 13 bytes.
        total += 8 + s.m_sText.size();
    }
    // The keys start where the strings end. This offset is taken before the header fields are
    // written, while the position is still just after the last string.
    m_nKeyListOffset = m_pOutFile->GetOffset();
    return WriteHeaderField(8, static_cast<uint32_t>(m_lStrings.size())) &&
           WriteHeaderField(12, static_cast<uint32_t>(total)) && WriteHeaderField(20, m_nStringTableOffset) &&
           WriteHeaderField(24, m_nKeyListOffset);
}

int CERFFile::SetNumEntries(unsigned n) {
    // Follows the string table; both lists must stay addressable.
    if (m_pOutFile == nullptr || m_nKeyListOffset < kHeaderSize ||
        uint64_t{m_nKeyListOffset} + uint64_t{n} * (kKeySize + kResSize) > 0x7FFFFFFF) {
        return 0;
    }
    m_nEntryCapacity = n;
    m_nEntryCount = 0;
    unsigned char key[kKeySize] = {};
    // A reserved key has type 0xFFFF, the value that the path form of WriteResource rejects as an
    // unknown extension.
    key[20] = 0xFF;
    key[21] = 0xFF;
    unsigned char res[kResSize];
    Put32(res, kPlaceholder);
    Put32(res + 4, kPlaceholder);
    // Writing the header field leaves the position at the end of the file, so the seek to the key
    // list has to follow it.
    if (!WriteHeaderField(16, n) || !m_pOutFile->Seek(static_cast<int>(m_nKeyListOffset), SEEK_SET)) {
        return 0;
    }
    for (unsigned i = 0; i < n; ++i) {
        if (m_pOutFile->Write(key, kKeySize, 1) != kKeySize) {
            return 0;
        }
    }
    // With the keys at 160 and n = 3, the resource list starts at 160 + 3 * 24 = 232 and the data
    // at 232 + 3 * 8 = 256.
    m_nResListOffset = m_pOutFile->GetOffset();
    if (!WriteHeaderField(28, m_nResListOffset)) {
        return 0;
    }
    for (unsigned i = 0; i < n; ++i) {
        if (m_pOutFile->Write(res, kResSize, 1) != kResSize) {
            return 0;
        }
    }
    return 1;
}

// Records entry m_nEntryCount for data already appended at offset.
int CERFFile::RecordEntry(const unsigned char name[16], unsigned short type, uint32_t offset, uint32_t size) {
    unsigned char res[kResSize];
    Put32(res, offset);
    Put32(res + 4, size);
    unsigned char key[kKeySize] = {};
    std::memcpy(key, name, 16);
    Put32(key + 16, m_nEntryCount);
    key[20] = static_cast<unsigned char>(type);
    key[21] = static_cast<unsigned char>(type >> 8);
    // With those lists, entry 2 goes to 232 + 16 = 248 and its key to 160 + 48 = 208. The count
    // rises only after both writes succeed, so after a failure the next resource reuses the same
    // slot.
    if (!WriteAt(m_nResListOffset + kResSize * m_nEntryCount, res, kResSize) ||
        !WriteAt(m_nKeyListOffset + kKeySize * m_nEntryCount, key, kKeySize)) {
        return 0;
    }
    ++m_nEntryCount;
    return 1;
}

int CERFFile::WriteResource(const char* name, unsigned short type, CRes* res, int isGff, void* /*unused*/) {
    unsigned char key[16];
    if (m_pOutFile == nullptr || m_nEntryCount >= m_nEntryCapacity || res == nullptr || !KeyName(name, key)) {
        return 0;
    }
    // Taken before any data is written, because RecordEntry needs the start of the data and the
    // writes below move the position.
    uint32_t offset = m_pOutFile->GetOffset();
    uint32_t size = 0;
    if (isGff) {
        // The cast is unchecked: isGff may be set only when res really is a CResGFF.
        CResGFF* gff = static_cast<CResGFF*>(res);
        gff->Pack(0, 0);
        if (!gff->WriteGFFData(m_pOutFile, size)) {
            return 0;
        }
    } else {
        size = res->GetSize();
        // A resource of size 0 is recorded without asking for its data.
        if (size > 0 && (res->GetData() == nullptr || m_pOutFile->Write(res->GetData(), size, 1) != size)) {
            return 0;
        }
    }
    return RecordEntry(key, type, offset, size);
}

// Copies size bytes from the current position of from to the end of the
// output through the shared buffer; returns the bytes copied.
uint32_t CERFFile::CopyFileData(CQelFile& from, uint32_t size) {
    unsigned char* buffer = GetLargeTempBuffer();
    uint32_t copied = 0;
    while (copied < size) {
        // A file of 600 KB is copied as 256, 256 and 88 KB. A failed read or write ends the loop,
        // and the caller sees it as a count below size.
        uint32_t n = size - copied < kLargeTempBufferSize ? size - copied : kLargeTempBufferSize;
        if (from.Read(buffer, n, 1) == 0 || m_pOutFile->Write(buffer, n, 1) != n) {
            break;
        }
        copied += n;
    }
    return copied;
}

int CERFFile::WriteResource(const CQelString& path, void* /*unused*/) {
    if (m_pOutFile == nullptr || m_nEntryCount >= m_nEntryCapacity || g_pQelBase == nullptr) {
        return 0;
    }
    const char* text = path.CStr();
    const char* colon = std::strchr(text, ':');
    std::string fileName = colon != nullptr ? colon + 1 : text;
    // The name ends at the first dot, so "GAMEINPROGRESS:pc.utc" gives the key "pc" and the
    // extension "utc"; a further dot would stay in the extension.
    size_t dot = fileName.find('.');
    unsigned char key[16];
    if (dot == std::string::npos || dot == 0 || !KeyName(fileName.substr(0, dot).c_str(), key)) {
        return 0;
    }
    unsigned short type = g_pQelBase->GetResTypeFromExtension(CQelString(fileName.c_str() + dot + 1));
    CQelFile file(path, 0xFFFF, "rb");
    uint32_t size = file.GetSize();
    if (type == 0xFFFF || !file.FileOpened() || size == 0xFFFFFFFFu) {
        return 0;
    }
    uint32_t offset = m_pOutFile->GetOffset();
    uint32_t copied = CopyFileData(file, size);
    // After a short copy the bytes already appended stay in the archive, but no entry points to
    // them and the next resource starts behind them.
    return copied == size && RecordEntry(key, type, offset, size);
}

int CERFFile::Finish() {
    if (m_pOutFile == nullptr) {
        return 0;
    }
    // The output object is deleted whether or not Close succeeds, so a failed Finish cannot be
    // repeated; a second call returns 0.
    int ok = m_pOutFile->Close();
    delete m_pOutFile;
    m_pOutFile = nullptr;
    return ok;
}

int CERFFile::ImportFiles(const CQelString& folder, void* unused, ERFProgressCallback callback, int a,
                          int b) {
    CQelArrayList<CQelString> files;
    // Needs an output whose string table is already written, as SetNumEntries does; Finish is left
    // to the caller.
    if (g_pQelBase == nullptr || !g_pQelBase->GetDirectoryList(&files, folder, 0xFFFF, 0, 1) ||
        !SetNumEntries(static_cast<unsigned>(files.m_nCount))) {
        return 0;
    }
    int ok = 1;
    for (int i = 0; i < files.m_nCount; ++i) {
        // One failed file makes the result 0 but does not stop the rest. Entries fill the slots
        // without gaps, so the slots left over at the end keep their placeholders.
        ok &= WriteResource(folder + files[i], unused);
        if (callback != nullptr) {
            callback(i, files.m_nCount, a, b);
        }
    }
    return ok;
}

void CERFFile::Reset() {
    // Only the header image and the three lists are cleared; an open output file and its offsets
    // and counts stay as they are.
    std::memset(m_aHeader, 0, sizeof(m_aHeader));
    m_lStrings.clear();
    m_lKeys.clear();
    m_lResources.clear();
}
