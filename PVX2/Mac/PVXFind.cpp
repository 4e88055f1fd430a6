/*
 * Answers a search by building its whole result list up front, then handing the entries out one at
 * a time. _findfirst fills a FindList from a folder scan or from a single item, registers it and
 * returns its address as the handle; _findnext advances through it and _findclose frees it. The
 * FindFirstFileA family wraps these three, converting the entry layout and some error codes.
 * g_findMutex guards the set of live lists, so a handle that is not in the set is refused without
 * being dereferenced.
 */
#include "PVXFind.h"

#include "PVXLastError.h"
#include "PVXPathCase.h"
#include "PVXPaths.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unordered_set>
#include <vector>

namespace {

constexpr size_t kMaxPatternBytes = 255;
constexpr size_t kMaxNameBytes = 255;
constexpr size_t kMaxMatchBytes = 1024;  // bounds the match memo
constexpr int64_t kUnixEpochAsFileTime = 116444736000000000LL;

struct FindEntry {
    unsigned attrib = 0;
    time_t created = 0;
    time_t modified = 0;
    uint64_t size = 0;
    std::string name;
};

struct FindList {
    std::vector<FindEntry> entries;
    size_t next = 0;
};

// Live searches; a handle is only used while it is listed here.
std::mutex g_findMutex;
std::unordered_set<FindList*> g_findLists;

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool HasWildcard(const char* text) {
    return std::strpbrk(text, "*?") != nullptr;
}

// Memo of (name, pattern) positions already known not to match, so runs of
// '*' cost at most one visit per pair.
struct MatchState {
    const char* name;
    const char* pattern;
    size_t patternLen;
    std::vector<bool> failed;
};

// Matches the rest of the name from n against the rest of the pattern from p. Plain characters and
// '?' are walked in the loop; a '*' with more pattern after it recurses.
bool MatchFrom(MatchState& s, const char* n, const char* p) {
    // One index per pair of offsets: with a 5-character pattern, name offset 1 and pattern offset
    // 1 give 1 * 6 + 1 = 7. The extra column is for the pattern's terminator.
    size_t key = static_cast<size_t>(n - s.name) * (s.patternLen + 1) + static_cast<size_t>(p - s.pattern);
    if (s.failed[key])
        return false;
    bool result = false;
    for (;;) {
        if (*p == '*') {
            if (p[1] == '\0') {
                result = true;
            } else {
                // Lets the '*' take 0, 1, 2... characters and tries the remaining pattern at each
                // place until one fits.
                for (const char* k = n; *k && !result; ++k)
                    result = MatchFrom(s, k, p + 1);
            }
            break;
        }
        if (*p == '\0') {
            result = *n == '\0';
            break;
        }
        // The name's letter is lowered but the pattern's is not, so a capital in the pattern would
        // never match.
        if (*n == '\0' || (*p != '?' && *p != Lower(*n)))
            break;
        ++p;
        ++n;
        if (*p == '\0') {
            // The name must end with the pattern: "*.sav" does not match "x.sav.bak".
            result = *n == '\0';
            break;
        }
        if (*n == '\0') {
            // A rest holding a wildcard may match nothing ("ab" matches "ab?").
            result = HasWildcard(p);
            break;
        }
    }
    // Failures alone need recording, since a success ends all the enclosing searches at once.
    if (!result)
        s.failed[key] = true;
    return result;
}

// A relative name is looked up from dirFd. Links are followed, so a link whose target is gone
// fails here and gets no entry.
bool FillEntry(int dirFd, const char* name, FindEntry& entry) {
    struct statx sx;
    if (statx(dirFd, name, 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    const bool folder = S_ISDIR(sx.stx_mode);
    entry.attrib = FILE_ATTRIBUTE_ARCHIVE;
    if (folder)
        entry.attrib |= FILE_ATTRIBUTE_DIRECTORY;
    if ((sx.stx_mode & S_IWUSR) == 0)
        entry.attrib |= FILE_ATTRIBUTE_READONLY;
    entry.modified = static_cast<time_t>(sx.stx_mtime.tv_sec);
    // Some file systems keep no creation time; the modification time then stands in.
    entry.created = (sx.stx_mask & STATX_BTIME) ? static_cast<time_t>(sx.stx_btime.tv_sec) : entry.modified;
    entry.size = folder ? 0 : sx.stx_size;
    entry.name = name;
    return true;
}

// The one item a search without wildcards names.
bool ListOne(const std::string& text, FindList& list) {
    // Returns true with an empty list when the item exists but may not be listed, such as a name
    // starting with '.'; _findfirst then reports error 18 instead of 2.
    std::string path = PVXPathCase::ResolveIfMissing(text);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        size_t slash = path.find_last_of('/');
        // The folder is "." for "a.sav", "/" for "/a.sav" and "/d" for "/d/a.sav".
        std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        bool folderExists = stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        SetLastError(folderExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return false;
    }
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    FindEntry entry;
    if (name.empty() || name[0] == '.' || name.size() > kMaxNameBytes ||
        !FillEntry(AT_FDCWD, path.c_str(), entry))
        return true;
    // FillEntry stored the full path it was given; callers expect the last component.
    entry.name = name;
    list.entries.push_back(std::move(entry));
    return true;
}

bool ListFolder(const std::string& text, FindList& list) {
    size_t slash = text.find_last_of('/');
    std::string folder = slash == std::string::npos ? "./" : text.substr(0, slash + 1);
    std::string pattern = PVXPathCase::FoldCase(slash == std::string::npos ? text : text.substr(slash + 1));
    if (pattern.size() > kMaxPatternBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    folder = PVXPathCase::ResolveIfMissing(folder);
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // These two entries have zero times and size, and "*.*" does not get them. The scan below
    // skips names starting with '.', so they are not listed twice.
    if (pattern == "*" || pattern == "?") {
        for (const char* dot : {".", ".."}) {
            FindEntry entry;
            entry.attrib = FILE_ATTRIBUTE_DIRECTORY;
            entry.name = dot;
            list.entries.push_back(entry);
        }
    }
    while (struct dirent* d = readdir(dir)) {
        if (d->d_name[0] == '.' || std::strlen(d->d_name) > kMaxNameBytes ||
            !MatchName(d->d_name, pattern.c_str()))
            continue;
        FindEntry entry;
        // A file deleted since readdir returned it fails here and is left out.
        if (FillEntry(dirfd(dir), d->d_name, entry))
            list.entries.push_back(std::move(entry));
    }
    closedir(dir);
    return true;
}

// The caller must hold g_findMutex, and keep it while using the returned list, or another thread
// could close the search meanwhile.
FindList* Lookup(intptr_t handle) {
    auto* list = reinterpret_cast<FindList*>(handle);
    return g_findLists.count(list) ? list : nullptr;
}

void CopyEntry(const FindEntry& entry, _finddata_t* out) {
    out->attrib = entry.attrib;
    out->time_create = entry.created;
    out->time_access = entry.modified;
    out->time_write = entry.modified;
    // Keeps the low 32 bits: a 5 GiB file reports 1 GiB.
    out->size = static_cast<uint32_t>(entry.size);
    std::memset(out->name, 0, sizeof(out->name));
    // At most 259 bytes are copied, so the last zero from the memset remains as terminator.
    std::memcpy(out->name, entry.name.data(), std::min(entry.name.size(), sizeof(out->name) - 1));
}

FILETIME ToFileTime(time_t t) {
    // Seconds become 100 ns steps and move to the FILETIME epoch: t = 1 gives 116444736010000000,
    // then split into low and high halves.
    uint64_t value = static_cast<uint64_t>(static_cast<int64_t>(t) * 10000000LL + kUnixEpochAsFileTime);
    return FILETIME{static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

void ToFindData(const _finddata_t& in, LPWIN32_FIND_DATAA out) {
    std::memset(out, 0, sizeof(*out));
    out->dwFileAttributes = in.attrib;
    out->ftCreationTime = ToFileTime(in.time_create);
    out->ftLastAccessTime = ToFileTime(in.time_write);
    out->ftLastWriteTime = ToFileTime(in.time_write);
    out->nFileSizeLow = in.size;
    std::memcpy(out->cFileName, in.name, std::min(std::strlen(in.name), sizeof(out->cFileName) - 1));
}

}  // namespace

bool MatchName(const char* name, const char* pattern) {
    if (!name || !pattern)
        return false;
    // Taken literally the pattern would demand a dot; this way "README" matches too.
    if (std::strcmp(pattern, "*.*") == 0)
        return true;
    const size_t nameLen = std::strlen(name);
    MatchState state{name, pattern, std::strlen(pattern), {}};
    if (nameLen > kMaxMatchBytes || state.patternLen > kMaxMatchBytes)
        return false;
    // Both lengths gain one because either position may stand on its terminator.
    state.failed.assign((nameLen + 1) * (state.patternLen + 1), false);
    return MatchFrom(state, name, pattern);
}

intptr_t _findfirst(const char* search, _finddata_t* out) {
    std::string text;
    if (!out || !search || !PVX::TranslatePathText(search, text) || text.empty() || text.back() == '/') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    auto* list = new FindList;
    bool listed = HasWildcard(text.c_str()) ? ListFolder(text, *list) : ListOne(text, *list);
    if (!listed) {
        delete list;
        return -1;
    }
    intptr_t handle = reinterpret_cast<intptr_t>(list);
    {
        // The lock must end with this block: _findnext takes the same non-recursive mutex and
        // would deadlock.
        std::lock_guard<std::mutex> lock(g_findMutex);
        g_findLists.insert(list);
    }
    // An empty listing counts as failure. The caller gets no handle to close, so the list is freed
    // here.
    if (_findnext(handle, out) != 0) {
        _findclose(handle);
        SetLastError(ERROR_NO_MORE_FILES);
        return -1;
    }
    return handle;
}

int _findnext(intptr_t handle, _finddata_t* out) {
    std::lock_guard<std::mutex> lock(g_findMutex);
    FindList* list = handle == -1 ? nullptr : Lookup(handle);
    if (!list || !out) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return -1;
    }
    // The list stays registered at the end, so further calls give 18 again until _findclose.
    if (list->next >= list->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return -1;
    }
    CopyEntry(list->entries[list->next++], out);
    SetLastError(ERROR_SUCCESS);
    return 0;
}

int _findclose(intptr_t handle) {
    std::lock_guard<std::mutex> lock(g_findMutex);
    FindList* list = handle == -1 ? nullptr : Lookup(handle);
    if (!list)
        return -1;
    // Removed from the set before it is freed, all under the lock, so a second close finds nothing
    // and returns -1.
    g_findLists.erase(list);
    delete list;
    return 0;
}

HANDLE FindFirstFileA(LPCSTR search, LPWIN32_FIND_DATAA out) {
    _finddata_t data;
    // A null out is passed on as null so that _findfirst fails with error 87 before ToFindData
    // could write through it.
    intptr_t handle = _findfirst(search, out ? &data : nullptr);
    if (handle == -1)
        return INVALID_HANDLE_VALUE;
    ToFindData(data, out);
    return reinterpret_cast<HANDLE>(handle);
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA out) {
    if (!handle || handle == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    _finddata_t data;
    if (_findnext(reinterpret_cast<intptr_t>(handle), &data) != 0) {
        // _findnext reports an unknown handle as 2, while this family uses 6; the end of the list
        // keeps its 18.
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // With a null out the search still moves on by one entry.
    if (out)
        ToFindData(data, out);
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    if (!handle || handle == INVALID_HANDLE_VALUE || _findclose(reinterpret_cast<intptr_t>(handle)) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
