/*
 * Wraps a stdio stream whose name is first resolved through the aliases, and can replace a file as
 * a whole. A replacing write goes to a sibling file, and only a successful Close renames that over
 * the real name; destroying the object without Close discards it. Write failures are remembered in
 * the internal object so that Close can refuse the rename. The free functions clear leftovers of
 * interrupted writes and push files and folders to disk. Asynchronous reads go to a shared worker
 * when there is one.
 */
#include "CQelFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelFileInternal.h"
#include "CQelFileThread.h"
#include "PVXFiles.h"
#include "PVXPaths.h"

namespace {

// Before the base object exists no alias is known, so a name resolves to
// the text after its colon.
CQelString ResolveName(const CQelString& name, unsigned short type) {
    if (g_pQelBase != nullptr && g_pQelBase->m_pcAliasList != nullptr) {
        return g_pQelBase->m_pcAliasList->ResolveFileName(name, type);
    }
    CQelAliasList noAliases;
    return noAliases.ResolveFileName(name, type);
}

// The hidden sibling a replacing write goes to: "<name>.writing".
const char kUnfinishedSuffix[] = ".writing";

// Largest piece read at once by Read(CQelString&): the buffer grows only as
// far as the file really holds bytes.
const unsigned kTextChunk = 65536;

// Only a plain file, or none, is replaced by renaming: a device, a link or
// anything else of the name is written in place.
bool IsReplaceable(const CQelString& resolved) {
    std::string real;
    struct stat info;
    if (!PVX::TranslatePath(resolved.CStr(), real)) {
        return false;
    }
    // lstat looks at a link itself, where stat would follow it and report the target as a plain
    // file.
    if (lstat(real.c_str(), &info) != 0) {
        // Only a name that does not exist counts as free to create; other errors lead to writing
        // in place.
        return errno == ENOENT;
    }
    return S_ISREG(info.st_mode);
}

}  // namespace

CQelFile::CQelFile(const CQelString& name, unsigned short type, const CQelString& mode)
    : m_pInternal(new CQelFileInternal) {
    m_pInternal->m_sResolvedName = ResolveName(name, type);
    m_pInternal->m_pStream = PVX_fopen(m_pInternal->m_sResolvedName.CStr(), mode.CStr());
}

CQelFile::CQelFile(const CQelString& name, unsigned short type, const CQelString& mode, int replacing)
    : m_pInternal(new CQelFileInternal) {
    m_pInternal->m_sResolvedName = ResolveName(name, type);
    // An empty name leaves the file closed; going on would create a file called just ".writing".
    if (m_pInternal->m_sResolvedName.CStr()[0] == '\0') {
        return;
    }
    if (!replacing || !IsReplaceable(m_pInternal->m_sResolvedName)) {
        m_pInternal->m_pStream = PVX_fopen(m_pInternal->m_sResolvedName.CStr(), mode.CStr());
        return;
    }
    m_pInternal->m_bReplacing = 1;
    m_pInternal->m_sTempName = m_pInternal->m_sResolvedName + CQelString(kUnfinishedSuffix);
    // The mode applies to the sibling, so the old content of the real file is not there to read or
    // append to. If the open fails, the stream stays null and neither Close nor the destructor
    // touches the sibling.
    m_pInternal->m_pStream = PVX_fopen(m_pInternal->m_sTempName.CStr(), mode.CStr());
}

CQelFile::~CQelFile() {
    if (m_pInternal->m_pStream != nullptr) {
        std::fclose(m_pInternal->m_pStream);
        if (m_pInternal->m_bReplacing) {
            PVX_unlink(m_pInternal->m_sTempName.CStr());
        }
    }
    delete m_pInternal;
}

int CQelFile::Close() {
    CQelFileInternal& in = *m_pInternal;
    FILE* f = in.m_pStream;
    if (f == nullptr) {
        return 0;
    }
    // Clearing the stream first makes a second Close return 0 and keeps the destructor from
    // closing it again.
    in.m_pStream = nullptr;
    // m_bWriteFailed is needed beside ferror because a short Read calls clearerr, which would wipe
    // the trace of an earlier failed write.
    int ok = !in.m_bWriteFailed && std::fflush(f) == 0 && !std::ferror(f);
    if (ok && in.m_bReplacing) {
        // The data must reach the disk before the rename, or a crash could leave the real name on
        // incomplete content.
        ok = fsync(fileno(f)) == 0;
    }
    // fclose stands on the left so that it runs even when an earlier step failed.
    ok = std::fclose(f) == 0 && ok;
    if (!in.m_bReplacing) {
        return ok;
    }
    std::string real;
    ok = ok && PVX_rename(in.m_sTempName.CStr(), in.m_sResolvedName.CStr()) == 0;
    if (!ok) {
        PVX_unlink(in.m_sTempName.CStr());
        return 0;
    }
    // The rename has already happened here, so 0 from this line means the new content is in place
    // but its folder entry may not be on disk yet.
    return PVX::TranslatePathText(in.m_sResolvedName.CStr(), real) && QelSyncFolderOf(real.c_str());
}

// Must not run while a replacing write is open in the folder, since it would delete that write's
// sibling file. A folder that does not exist counts as success.
int QelRemoveUnfinishedWrites(const CQelString& folder) {
    std::string real;
    if (!PVX::TranslatePathText(ResolveName(folder, 0xFFFF).CStr(), real)) {
        return 0;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(real, error)) {
        return !error;
    }
    std::vector<fs::path> unfinished;
    const size_t suffix = std::strlen(kUnfinishedSuffix);
    for (const auto& entry : fs::directory_iterator(real, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code kind;
        // "game.sav.writing" has 16 characters, so the last 8 are compared and match. A file named
        // only ".writing" is kept.
        if (name.size() > suffix && name.compare(name.size() - suffix, suffix, kUnfinishedSuffix) == 0 &&
            entry.is_regular_file(kind)) {
            unfinished.push_back(entry.path());
        }
    }
    if (error) {
        return 0;
    }
    int ok = 1;
    // Deleting waits until the listing is finished, so the iterator never walks a changing folder.
    // One failure does not stop the rest but turns the result to 0.
    for (const fs::path& path : unfinished) {
        std::error_code step;
        fs::remove(path, step);
        ok &= step ? 0 : 1;
    }
    return ok;
}

int QelSyncPath(const char* realPath) {
    int fd = open(realPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    int ok = fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

// A rename is recorded in the folder, so the folder itself is synced: "/a/b" gives "/a", "/b"
// gives "/" and "b" gives ".".
int QelSyncFolderOf(const char* realPath) {
    std::string folder(realPath);
    size_t slash = folder.find_last_of('/');
    folder = slash == std::string::npos ? std::string(".")
             : slash == 0               ? std::string("/")
                                        : folder.substr(0, slash);
    return QelSyncPath(folder.c_str());
}

int CQelFile::FileOpened() {
    return m_pInternal->m_pStream != nullptr ? 1 : 0;
}

int CQelFile::Flush() {
    FILE* f = m_pInternal->m_pStream;
    return f != nullptr && std::fflush(f) == 0 ? 1 : 0;
}

unsigned CQelFile::GetOffset() {
    FILE* f = m_pInternal->m_pStream;
    if (f == nullptr) {
        return 0;
    }
    long pos = std::ftell(f);
    return pos < 0 ? 0 : static_cast<unsigned>(pos);
}

unsigned CQelFile::GetSize() {
    FILE* f = m_pInternal->m_pStream;
    if (f == nullptr) {
        return 0xFFFFFFFFu;
    }
    std::fflush(f);
    long pos = std::ftell(f);
    if (pos < 0) {
        return 0xFFFFFFFFu;
    }
    // Measures by seeking to the end and then back: at offset 10 of a 100-byte file it returns 100
    // and leaves the offset at 10.
    std::fseek(f, 0, SEEK_END);
    long end = std::ftell(f);
    std::fseek(f, pos, SEEK_SET);
    return end < 0 ? 0xFFFFFFFFu : static_cast<unsigned>(end);
}

unsigned CQelFile::Read(void* buffer, unsigned size, unsigned count) {
    FILE* f = m_pInternal->m_pStream;
    if (f == nullptr || buffer == nullptr) {
        return 0;
    }
    if (std::fread(buffer, size, count, f) != count) {
        // All or nothing: a short read returns 0, though the buffer may be partly filled and the
        // offset has moved. Clearing the flags keeps it from making Close fail.
        std::clearerr(f);
        return 0;
    }
    return size * count;
}

unsigned CQelFile::Read(CQelString& text, unsigned n) {
    FILE* f = m_pInternal->m_pStream;
    if (f == nullptr) {
        return 0;
    }
    std::vector<char> bytes;
    // For n = 100000 the pieces are 65536 and 34464 bytes, so a wrong, huge n fails at the file's
    // end before much memory is taken. text changes only after all n bytes arrived.
    while (bytes.size() < n) {
        size_t piece = std::min<size_t>(kTextChunk, n - bytes.size());
        size_t at = bytes.size();
        bytes.resize(at + piece);
        if (std::fread(bytes.data() + at, 1, piece, f) != piece) {
            std::clearerr(f);
            return 0;
        }
    }
    bytes.push_back('\0');
    // Assigned as a C string, so text ends at the first zero byte even though n is returned.
    text = bytes.data();
    return n;
}

unsigned CQelFile::Write(const void* data, unsigned size, unsigned count) {
    FILE* f = m_pInternal->m_pStream;
    if (f == nullptr || data == nullptr) {
        return 0;
    }
    size_t written = std::fwrite(data, size, count, f);
    if (written != count) {
        m_pInternal->m_bWriteFailed = 1;
    }
    // Counts whole elements only: 7 of 10 elements of 4 bytes give 28, and Close will then report
    // failure.
    return size * static_cast<unsigned>(written);
}

unsigned CQelFile::Write(const CQelString& text) {
    FILE* f = m_pInternal->m_pStream;
    if (f == nullptr) {
        return 0;
    }
    const char* bytes = text.CStr();
    size_t length = std::strlen(bytes);
    size_t written = std::fwrite(bytes, 1, length, f);
    if (written != length) {
        m_pInternal->m_bWriteFailed = 1;
    }
    return static_cast<unsigned>(written);
}

int CQelFile::Seek(int offset, int whence) {
    FILE* f = m_pInternal->m_pStream;
    return f != nullptr && std::fseek(f, offset, whence) == 0 ? 1 : 0;
}

int CQelFile::SeekBeginning() {
    return Seek(0, SEEK_SET);
}

int CQelFile::SeekEnd() {
    return Seek(0, SEEK_END);
}

void CQelFile::ReadAsync(void* buffer, unsigned size, unsigned count) {
    if (g_QelFileThread == nullptr) {
        // Without the worker the read happens now; completion is all a
        // caller learns either way.
        Read(buffer, size, count);
        return;
    }
    // Only pointers are handed over, so the stream must stay open and the buffer alive until the
    // read is complete.
    g_QelFileThread->Request(m_pInternal->m_pStream, buffer, size, count);
}

int CQelFile::ReadAsyncComplete() {
    // IsDone takes no file, so the answer concerns the worker, not this object in particular.
    return g_QelFileThread == nullptr ? 1 : g_QelFileThread->IsDone();
}
