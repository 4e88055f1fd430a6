#include "PVXFiles.h"

#include "PVXLastError.h"
#include "PVXPathCase.h"
#include "PVXPaths.h"
#include "PVXWarningRepeats.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

// Translates path and resolves its case; false (errno ENAMETOOLONG or
// EFAULT) when there is nothing to use.
bool Native(const char* path, std::string& out) {
    if (!path) {
        errno = EFAULT;
        return false;
    }
    if (!PVX::TranslatePath(path, out)) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

bool IsWriteMode(const char* mode) {
    return std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr;
}

// Creates the parent folders of path (everything before its last '/').
void CreateParents(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return;
    MacCreateDirectories(path.substr(0, slash).c_str());
}

// mkdir; an existing folder is fine, but an existing file is a failure
// (EEXIST), not a folder.
bool MakeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0) {
        PVXPathCase::ForgetParent(path);
        return true;
    }
    if (errno != EEXIST)
        return false;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return true;
    errno = EEXIST;
    return false;
}

}  // namespace

namespace PVX {
const char kWarningsLogPath[] = "{kApplicationSupportFolderType}\\Logs\\qvcWarnings.txt";

namespace {

// Serialises the writers of the warnings log: the size check, the start
// again and the append are one step, so two threads at the full log do not
// both start it again (the later one would drop or overwrite the other's
// lines).
std::mutex sWarningsLogLock;
// Under the lock: what went to the log in the last minute.
WarningRepeats sWarningRepeats;
// Where warnings go instead of the log (null: the log), and how often a
// stream was set: each one starts the repeat rule afresh.
FILE* sWarningsStream = nullptr;
unsigned sWarningsStreamCount = 0;

// The repeat rule's key of an entry without one: its text as given (two
// texts that only their cut would make one line stay two entries), a long
// one by its start and a hash of the whole.
std::string RepeatKeyOf(const std::string& text) {
    constexpr size_t kWhole = 2 * kMaxWarningsEntry;
    if (text.size() <= kWhole)
        return text;
    return text.substr(0, kWhole) + "#" + std::to_string(std::hash<std::string>{}(text));
}

int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A cut that fell inside a UTF-8 sequence drops the sequence's bytes
// before the cut.
void DropCutSequence(std::string& line) {
    size_t start = line.size();
    size_t continuation = 0;
    while (start > 0 && continuation < 3 && (static_cast<unsigned char>(line[start - 1]) & 0xC0) == 0x80) {
        --start;
        ++continuation;
    }
    if (start == 0)
        return;
    const unsigned char lead = static_cast<unsigned char>(line[start - 1]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (length > continuation + 1)
        line.resize(start - 1);
}

}  // namespace

void SetWarningsStream(FILE* stream) {
    std::lock_guard<std::mutex> lock(sWarningsLogLock);
    sWarningsStream = stream;
    ++sWarningsStreamCount;
}

bool AppendWarningsLog(const std::string& text, const std::string& repeatKey) {
    std::string line;
    line.reserve(text.size() < kMaxWarningsEntry ? text.size() + 1 : kMaxWarningsEntry + 1);
    bool gap = false;
    bool cut = false;
    for (char c : text) {
        if (line.size() >= kMaxWarningsEntry) {
            cut = true;
            break;
        }
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            gap = !line.empty();
            continue;
        }
        if (gap)
            line += ' ';
        gap = false;
        line += c;
    }
    if (cut)
        DropCutSequence(line);
    line += '\n';
    std::lock_guard<std::mutex> lock(sWarningsLogLock);
    std::string logPath;
    if (sWarningsStream != nullptr)
        logPath = "stream " + std::to_string(sWarningsStreamCount);
    else
        TranslatePathText(kWarningsLogPath, logPath);
    if (!sWarningRepeats.Admit(logPath, repeatKey.empty() ? RepeatKeyOf(text) : repeatKey, SteadyMilliseconds()))
        return true;
    if (sWarningsStream != nullptr)
        return std::fwrite(line.data(), 1, line.size(), sWarningsStream) == line.size();
    FILE* log = PVX_fopen(kWarningsLogPath, "ab");
    if (log == nullptr)
        return false;
    if (std::fseek(log, 0, SEEK_END) == 0 && std::ftell(log) >= kMaxWarningsLogBytes) {
        std::fclose(log);
        log = PVX_fopen(kWarningsLogPath, "wb");
        if (log == nullptr)
            return false;
        std::fprintf(log, "Earlier warnings were removed: the log had reached %ld KiB.\n",
                     kMaxWarningsLogBytes / 1024);
    }
    const bool written = std::fwrite(line.data(), 1, line.size(), log) == line.size();
    return std::fclose(log) == 0 && written;
}
}  // namespace PVX

FILE* PVX_fopen(const char* path, const char* mode) {
    if (!path || !mode) {
        errno = EINVAL;
        return nullptr;
    }
    std::string text;
    if (!PVX::TranslatePathText(path, text)) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    const bool writing = IsWriteMode(mode);
    if (!writing) {
        // The spelling as given is tried first: the common case costs one call.
        if (FILE* f = std::fopen(text.c_str(), mode))
            return f;
        if (errno != ENOENT && errno != ENOTDIR)
            return nullptr;
    }
    std::string native = PVXPathCase::Resolve(text);
    if (native.size() > kMaxTranslatedPath) {
        errno = ENAMETOOLONG;
        return nullptr;
    }
    if (!writing && native == text) {
        errno = ENOENT;
        return nullptr;
    }
    FILE* f = std::fopen(native.c_str(), mode);
    if (!f && writing) {
        CreateParents(native);
        f = std::fopen(native.c_str(), mode);
    }
    if (f && writing)
        PVXPathCase::ForgetParent(native);
    return f;
}

int PVX_open(const char* path, int flags, mode_t mode) {
    std::string native;
    if (!Native(path, native))
        return -1;
    int fd = open(native.c_str(), flags, mode);
    if (fd < 0 && errno == ENOENT && (flags & O_CREAT) != 0) {
        CreateParents(native);
        fd = open(native.c_str(), flags, mode);
    }
    if (fd >= 0 && (flags & O_CREAT) != 0)
        PVXPathCase::ForgetParent(native);
    return fd;
}

int PVX_remove(const char* path) {
    std::string native;
    if (!Native(path, native))
        return -1;
    int result = std::remove(native.c_str());
    if (result == 0)
        PVXPathCase::ForgetParent(native);
    return result;
}

int PVX_unlink(const char* path) {
    std::string native;
    if (!Native(path, native))
        return -1;
    int result = unlink(native.c_str());
    if (result == 0)
        PVXPathCase::ForgetParent(native);
    return result;
}

int PVX_chdir(const char* path) {
    std::string native;
    if (!Native(path, native))
        return -1;
    int result = chdir(native.c_str());
    if (result == 0)
        PVXPathCase::Clear();  // relative listings now name other folders
    return result;
}

int PVX_rename(const char* from, const char* to) {
    std::string nativeFrom;
    std::string nativeTo;
    if (!Native(from, nativeFrom) || !Native(to, nativeTo))
        return -1;
    int result = std::rename(nativeFrom.c_str(), nativeTo.c_str());
    if (result == 0) {
        PVXPathCase::ForgetParent(nativeFrom);
        PVXPathCase::ForgetParent(nativeTo);
    }
    return result;
}

int PVX_stat(const char* path, struct stat* info) {
    std::string native;
    if (!Native(path, native))
        return -1;
    return stat(native.c_str(), info);
}

int PVX_chmod(const char* path, mode_t mode) {
    std::string native;
    if (!Native(path, native))
        return -1;
    return chmod(native.c_str(), mode);
}

int PVX_mkdir(const char* path, mode_t mode) {
    std::string native;
    if (!Native(path, native))
        return -1;
    int result = mkdir(native.c_str(), mode);
    if (result == 0)
        PVXPathCase::ForgetParent(native);
    return result;
}

char* PVX_fgets(char* buf, int size, FILE* f) {
    if (!buf || !f || size <= 0)
        return nullptr;
    if (size == 1) {
        buf[0] = '\0';
        return buf;
    }
    int stored = 0;
    flockfile(f);
    while (stored < size - 1) {
        int c = getc_unlocked(f);
        if (c == EOF)
            break;
        if (c == '\r') {
            buf[stored++] = '\n';
            int next = getc_unlocked(f);
            if (next != '\n' && next != EOF)
                ungetc(next, f);
            break;
        }
        buf[stored++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    funlockfile(f);
    if (stored == 0)
        return nullptr;
    buf[stored] = '\0';
    return buf;
}

int MacCreateDirectories(const char* path) {
    if (!path)
        return 0;
    std::string p = path;
    if (p.empty() || p == "/")
        return 1;
    if (MakeFolder(p))
        return 1;
    if (errno != ENOENT)
        return 0;
    if (p.back() == '/')
        p.pop_back();
    for (size_t pos = p.find('/', 1);; pos = p.find('/', pos + 1)) {
        if (!MakeFolder(pos == std::string::npos ? p : p.substr(0, pos)))
            return 0;
        if (pos == std::string::npos)
            return 1;
    }
}

BOOL DeleteFileA(LPCSTR path) {
    std::string native;
    struct stat st;
    if (!Native(path, native) || stat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (unlink(native.c_str()) != 0) {
        SetLastError(errno == EACCES || errno == EPERM || errno == EROFS ? ERROR_ACCESS_DENIED
                                                                         : ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    PVXPathCase::ForgetParent(native);
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR path, void*) {
    if (!path)
        return FALSE;
    std::string native;
    if (!Native(path, native)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    struct stat st;
    if (stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return FALSE;
    }
    return MacCreateDirectories(native.c_str()) ? TRUE : FALSE;
}
