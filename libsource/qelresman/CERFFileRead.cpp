/*
 * Loads an archive's header and lists into the object, then uses them to unpack the entries or to
 * compare them with files on disk. Read must come first, because ReadHeaderVariance takes its
 * counts from the header image, and the lists it fills are what ExportFilesFromERF and
 * MatchesFolder walk. Each of these methods opens the archive anew from the path it is given, so
 * the caller must pass the same archive each time. Sizes and offsets from the file are checked
 * against its real size before they are used.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CERFFile.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelDebug.h"
#include "CQelFile.h"
#include "PVXFiles.h"
#include "PVXPaths.h"

namespace {

// Each byte is widened to unsigned before its shift, so a top byte of 0x80 or more does not land
// in a sign bit.
uint32_t Get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Reads the archive path with the extension of type; null when it does not
// open.
std::unique_ptr<CQelFile> OpenArchive(const CQelString& path, unsigned short type) {
    std::unique_ptr<CQelFile> file(new CQelFile(path, type, "rb"));
    if (!file->FileOpened()) {
        file.reset();
    }
    return file;
}

// An alias path resolved to a file path with the extension of type; empty
// when it names no file.
CQelString ResolvedPath(const CQelString& aliasPath, unsigned short type) {
    if (g_pQelBase != nullptr && g_pQelBase->m_pcAliasList != nullptr) {
        return g_pQelBase->m_pcAliasList->ResolveFileName(aliasPath, type);
    }
    // Without the application's alias list, an empty one does the resolving.
    CQelAliasList noAliases;
    return noAliases.ResolveFileName(aliasPath, type);
}

// A failed write goes to the warnings log; the unpacking goes on.
void ReportFailedExport(const CQelString& target) {
    CQelString text;
    text.Format("Unpacking could not write %s", target.CStr());
    CQelDebug::Warning(__LINE__, __FILE__, text.CStr());
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped. An interrupted
// call is repeated; a result of 0 counts as failure, since retrying it could loop forever.
bool WriteAll(int fd, const unsigned char* bytes, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int CERFFile::Read(const CQelString& path) {
    std::unique_ptr<CQelFile> file = OpenArchive(path, m_nArchiveType);
    if (file == nullptr) {
        return 0;
    }
    m_nFileSize = file->GetSize();
    // Read into a local buffer first, so that a failed read leaves the header image as it was.
    unsigned char bytes[kHeaderSize];
    if (file->Read(bytes, kHeaderSize, 1) == 0) {
        return 0;
    }
    std::memcpy(m_aHeader, bytes, 8);
    // The nine fields at offsets 8 to 40 go through the field accessors; the 8 bytes before them
    // and the rest from 44 on are copied as they are.
    for (unsigned offset = 8; offset < 44; offset += 4) {
        SetHeaderField(offset, Get32(bytes + offset));
    }
    std::memcpy(m_aHeader + 44, bytes + 44, kHeaderSize - 44);
    return 1;
}

// Every count is checked against the bytes left in the file before anything
// is allocated; on failure the three lists are left empty.
int CERFFile::ReadHeaderVariance(const CQelString& path) {
    m_lStrings.clear();
    m_lKeys.clear();
    m_lResources.clear();
    std::unique_ptr<CQelFile> file = OpenArchive(path, m_nArchiveType);
    uint32_t size = file != nullptr ? file->GetSize() : 0xFFFFFFFFu;
    if (file == nullptr || size == 0xFFFFFFFFu || size < kHeaderSize || !file->Seek(kHeaderSize, SEEK_SET)) {
        return 0;
    }
    uint64_t left = size - kHeaderSize;
    // Each read is paid for out of the bytes left, so a count or length larger than the file fails
    // here instead of reading on. The narrowing of n cannot lose bits, because n is at most left,
    // which started from a 32-bit size.
    auto take = [&](void* out, uint64_t n) {
        if (n > left || (n > 0 && file->Read(out, static_cast<unsigned>(n), 1) == 0)) {
            return false;
        }
        left -= n;
        return true;
    };
    bool ok = true;
    for (uint32_t i = 0, count = GetHeaderField(8); ok && i < count; ++i) {
        unsigned char head[8];
        // The text length is checked before the string is allocated, so a length of 0xFFFFFFFF in
        // a small file costs no memory.
        ok = take(head, 8) && Get32(head + 4) <= left;
        if (ok) {
            CERFString s{Get32(head), std::string(Get32(head + 4), '\0')};
            ok = take(s.m_sText.data(), s.m_sText.size());
            m_lStrings.push_back(std::move(s));
        }
    }
    uint32_t entries = GetHeaderField(16);
    // The product needs 64 bits: 0x10000000 entries of 32 bytes would wrap to 0 in 32 bits and
    // pass the check.
    ok = ok && uint64_t{entries} * (kKeySize + kResSize) <= left;
    for (uint32_t i = 0; ok && i < entries; ++i) {
        unsigned char k[kKeySize];
        ok = take(k, kKeySize);
        CERFKey key{};
        std::memcpy(key.m_aName, k, 16);
        key.m_nID = Get32(k + 16);
        key.m_nType = static_cast<uint16_t>(k[20] | k[21] << 8);
        key.m_nUnused = static_cast<uint16_t>(k[22] | k[23] << 8);
        m_lKeys.push_back(key);
    }
    for (uint32_t i = 0; ok && i < entries; ++i) {
        unsigned char r[kResSize];
        ok = take(r, kResSize);
        m_lResources.push_back(CERFRes{Get32(r), Get32(r + 4)});
    }
    // The loops also append the item whose read failed, so a failure has to empty the lists again.
    if (!ok) {
        m_lStrings.clear();
        m_lKeys.clear();
        m_lResources.clear();
    }
    return ok ? 1 : 0;
}

// The key's name must be a plain file name: the archive may come from
// elsewhere (a shared save), and its names must not lead out of folder. The
// target is opened through the path translation, which creates the folder
// when it is missing (the name being one plain component, only the folder
// the alias path names and its parents), without following a symbolic link.
int CERFFile::ExportEntry(CQelFile& archive, const CERFKey& key, const CERFRes& res,
                          const CQelString& folder) {
    // The 17th byte stays zero and ends a name that uses all 16.
    char name[17] = {};
    std::memcpy(name, key.m_aName, 16);
    // The end of the data is summed in 64 bits so that a large offset plus size cannot wrap below
    // the file size. Data may end exactly at the end of the file. The offset has a limit of its
    // own because Seek takes an int.
    if (!IsSafePathComponent(name) || uint64_t{res.m_nOffset} + res.m_nSize > m_nFileSize ||
        res.m_nOffset > 0x7FFFFFFF || !archive.Seek(static_cast<int>(res.m_nOffset), SEEK_SET)) {
        return 0;
    }
    CQelString target = ResolvedPath(folder + name, key.m_nType);
    if (target.CStr()[0] == 0) {
        return 0;
    }
    int fd = PVX_open(target.CStr(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        ReportFailedExport(target);
        return 0;
    }
    unsigned char* buffer = GetLargeTempBuffer();
    uint32_t copied = 0;
    bool ok = true;
    while (ok && copied < res.m_nSize) {
        uint32_t n =
            res.m_nSize - copied < kLargeTempBufferSize ? res.m_nSize - copied : kLargeTempBufferSize;
        // After a failure copied is too high, but ok ends the loop and copied is not used again.
        ok = archive.Read(buffer, n, 1) != 0 && WriteAll(fd, buffer, n);
        copied += n;
    }
    // close stands first so that it runs after a failed copy too; the other order would leave the
    // descriptor open. Its own failure also counts, as an error in writing may show only there. A
    // failed target is reported but keeps what was written.
    ok = close(fd) == 0 && ok;
    if (!ok) {
        ReportFailedExport(target);
    }
    return ok ? 1 : 0;
}

void CERFFile::ExportFilesFromERF(const CQelString& path, const CQelString& folder, void* /*unused*/,
                                  ERFProgressCallback callback, int a, int b) {
    std::unique_ptr<CQelFile> archive = OpenArchive(path, m_nArchiveType);
    if (archive == nullptr) {
        return;
    }
    // ExportEntry checks its ranges against this size, so it must be that of the archive opened
    // here.
    m_nFileSize = archive->GetSize();
    // Key i belongs to resource i by position; the key's m_nID is not used. The smaller count
    // keeps both indexes valid when the lists differ in length.
    size_t count = m_lKeys.size() < m_lResources.size() ? m_lKeys.size() : m_lResources.size();
    for (size_t i = 0; i < count; ++i) {
        // The result is dropped so that one entry that cannot be written does not stop the others.
        ExportEntry(*archive, m_lKeys[i], m_lResources[i], folder);
        if (callback != nullptr) {
            callback(static_cast<int>(i), static_cast<int>(count), a, b);
        }
    }
    if (callback != nullptr) {
        callback(static_cast<int>(count), static_cast<int>(count), a, b);
    }
}

// Only the entries are looked up in the folder: a file there that the archive lacks goes
// unnoticed, and an archive without entries matches.
int CERFFile::MatchesFolder(const CQelString& path, const CQelString& folder) {
    std::unique_ptr<CQelFile> archive = OpenArchive(path, m_nArchiveType);
    if (archive == nullptr || m_lKeys.size() != m_lResources.size()) {
        return 0;
    }
    m_nFileSize = archive->GetSize();
    const uint32_t kChunk = 64 * 1024;
    // Both sides of a block must be in memory at once, so the single shared buffer would not do.
    std::vector<unsigned char> packed(kChunk);
    std::vector<unsigned char> source(kChunk);
    for (size_t i = 0; i < m_lKeys.size(); ++i) {
        const CERFRes& res = m_lResources[i];
        char name[17] = {};
        std::memcpy(name, m_lKeys[i].m_aName, 16);
        if (!IsSafePathComponent(name) || uint64_t{res.m_nOffset} + res.m_nSize > m_nFileSize ||
            res.m_nOffset > 0x7FFFFFFF || !archive->Seek(static_cast<int>(res.m_nOffset), SEEK_SET)) {
            return 0;
        }
        CQelFile file(folder + name, m_lKeys[i].m_nType, "rb");
        // Equal sizes are required first, so comparing res.m_nSize bytes covers the whole file and
        // a longer one cannot match by its beginning.
        if (!file.FileOpened() || file.GetSize() != res.m_nSize) {
            return 0;
        }
        for (uint32_t done = 0; done < res.m_nSize;) {
            // An entry of 150 KB is compared as 64, 64 and 22 KB; one of size 0 skips the loop and
            // matches an empty file.
            uint32_t n = res.m_nSize - done < kChunk ? res.m_nSize - done : kChunk;
            if (archive->Read(packed.data(), n, 1) == 0 || file.Read(source.data(), n, 1) == 0 ||
                std::memcmp(packed.data(), source.data(), n) != 0) {
                return 0;
            }
            done += n;
        }
    }
    return 1;
}
