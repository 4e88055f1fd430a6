/*
 * Carries out file services on alias paths: free space, folder creation, file removal, copying and
 * folder wiping. All but the copy go through Resolve first, and an empty result ends the call with
 * 0; the copy leaves its names to CQelFile. WipeDirectory checks that the folder is a real one
 * below an allowed root, opens it and hands the descriptor to WipeResolved, which recurses from
 * open folder to open folder. Nothing here takes the critical section or changes the manager's own
 * fields.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CQelResMan.h"
#include "PVXFiles.h"
#include "PVXPaths.h"
#include "WinBase_Mac.h"

namespace {

// Deeper trees are refused rather than risking the stack or the open-file limit.
const int kMaxWipeDepth = 64;

CQelString Resolve(const CQelString& path, unsigned short type) {
    if (g_pQelBase == nullptr || g_pQelBase->m_pcAliasList == nullptr) {
        return CQelString();
    }
    return g_pQelBase->m_pcAliasList->ResolveFileName(path, type);
}

// The real path of an existing folder or file, with links resolved; empty
// when it does not exist.
std::string RealPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    std::string out = real != nullptr ? real : "";
    std::free(real);
    return out;
}

// The root itself does not count, and the match must end at a separator: for the root
// "/data/game", "/data/game/override" passes while "/data/game" and "/data/game2" fail. An empty
// root, as RealPath gives for a missing folder, matches nothing.
bool StrictlyInside(const std::string& path, const std::string& root) {
    return !root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
           (root.back() == '/' || path[root.size()] == '/');
}

// The roots a folder wipe may work below: the game data (the working folder
// and PVX_GAMEDATA) and the user's XDG folders.
bool InsideAllowedRoot(const std::string& real) {
    static const char* const kVariables[] = {"PVX_GAMEDATA",   "XDG_DATA_HOME",  "XDG_CONFIG_HOME",
                                             "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"};
    for (const char* variable : kVariables) {
        const char* value = std::getenv(variable);
        // Relative values are skipped. The root is resolved just as the folder was, since a link
        // on one side only would break the prefix comparison.
        if (value != nullptr && value[0] == '/' && StrictlyInside(real, RealPath(value))) {
            return true;
        }
    }
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) != nullptr && StrictlyInside(real, RealPath(cwd));
}

bool HasKnownResourceExtension(const char* name) {
    const char* dot = std::strchr(name, '.');
    return dot != nullptr && g_pQelBase != nullptr &&
           g_pQelBase->GetResTypeFromExtension(CQelString(dot + 1)) != 0xFFFF;
}

}  // namespace

int CQelResMan::GetFreeDiskSpace(const CQelString& path, unsigned long long* bytes) {
    CQelString resolved = Resolve(path, 0xFFFF);
    if (resolved.CStr()[0] == 0) {
        return 0;
    }
    ULARGE_INTEGER free{};
    if (!GetDiskFreeSpaceExA(resolved.CStr(), &free, nullptr, nullptr)) {
        return 0;
    }
    if (bytes != nullptr) {
        *bytes = free.QuadPart;
    }
    return 1;
}

int CQelResMan::CreateDirectory2(const CQelString& path) {
    CQelString resolved = Resolve(path, 0xFFFF);
    return resolved.CStr()[0] != 0 && CreateDirectoryA(resolved.CStr()) ? 1 : 0;
}

// Regular files and links only; a link is removed itself, its target is
// never touched.
int CQelResMan::RemoveFile(const CQelString& path, unsigned short type) {
    CQelString resolved = Resolve(path, type);
    std::string real;
    struct stat info;
    if (resolved.CStr()[0] == 0 || !PVX::TranslatePath(resolved.CStr(), real) ||
        lstat(real.c_str(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) {
        return 0;
    }
    // chmod follows links, so it is kept to regular files; on a link it would change the target's
    // mode.
    if (S_ISREG(info.st_mode)) {
        chmod(real.c_str(), info.st_mode | S_IWUSR);
    }
    return unlink(real.c_str()) == 0 ? 1 : 0;
}

// A short read or write fails the copy; a file already at the target
// stays as it was.
int CQelResMan::FileCopy(const CQelString& from, const CQelString& to, unsigned short fromType,
                         unsigned short toType) {
    if (from == to) {
        return 0;
    }
    unsigned short targetType = toType == 0xFFFF ? fromType : toType;
    CQelFile source(from, fromType, "rb");
    if (!source.FileOpened()) {
        return 0;
    }
    int ok = 1;
    {
        CQelFile target(to, targetType, "wb", 1);
        if (!target.FileOpened()) {
            return 0;
        }
        // A source of 150000 bytes goes over in pieces of 65536, 65536 and 18928; an empty one
        // skips the loop and still closes the target.
        unsigned left = source.GetSize();
        static const unsigned kChunk = 64 * 1024;
        char* buffer = new char[kChunk];
        while (ok && left > 0) {
            unsigned n = left < kChunk ? left : kChunk;
            ok = source.Read(buffer, n, 1) == n && target.Write(buffer, n, 1) == n;
            left -= n;
        }
        delete[] buffer;
        // The target takes its name only once complete.
        ok = ok && target.Close();
    }
    return ok;
}

int CQelResMan::WipeDirectory(const CQelString& path, int files, int removeSelf, int subdirectories,
                              int allLevels) {
    if (path.CStr()[0] == 0 || g_pQelBase == nullptr || g_pQelBase->m_pcAliasList == nullptr) {
        return 0;
    }
    // A path without a known alias in front of the colon is refused, so a plain path such as
    // "override" gets no further.
    int colon = path.Find(':');
    if (colon <= 0 || g_pQelBase->m_pcAliasList->GetAliasPath(path, colon).CStr()[0] == 0) {
        return 0;
    }
    CQelString resolved = Resolve(path, 0xFFFF);
    std::string translated;
    if (resolved.CStr()[0] == 0 || !PVX::TranslatePath(resolved.CStr(), translated)) {
        return 0;
    }
    // lstat on a name with a trailing slash would follow a link to a folder and report the folder.
    // "/" keeps its one slash and is refused below.
    while (translated.size() > 1 && translated.back() == '/') {
        translated.pop_back();
    }
    struct stat info;
    if (translated.empty() || translated == "." || translated == "/" ||
        lstat(translated.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return 0;
    }
    std::string real = RealPath(translated);
    if (real.empty() || !InsideAllowedRoot(real)) {
        return 0;
    }
    int dirFd = open(real.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) {
        return 0;
    }
    int ok = WipeResolved(dirFd, files, subdirectories, allLevels, 0);
    if (!ok || !removeSelf) {
        return ok;
    }
    // rmdir takes only an empty folder, so anything the wipe left behind makes the call return 0.
    return rmdir(real.c_str()) == 0 ? 1 : 0;
}

// Wipes the open folder dirFd (closed here). Entries are taken by their real
// names, links are removed as entries and never followed.
int CQelResMan::WipeResolved(int dirFd, int files, int subdirectories, int allLevels, int depth) {
    // On success the stream owns dirFd and closedir closes it; on failure the descriptor still has
    // to be closed here.
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        close(dirFd);
        return 0;
    }
    int ok = 1;
    // Files go in the first pass and subfolders in the second; rewinddir starts the listing again
    // for each.
    for (int pass = 0; pass < 2 && ok; ++pass) {
        rewinddir(dir);
        while (dirent* item = readdir(dir)) {
            const char* name = item->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
                continue;
            }
            struct stat info;
            if (fstatat(dirFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                ok = 0;
                break;
            }
            bool isDir = S_ISDIR(info.st_mode);
            // Other files stay, and with allLevels one left in a subfolder makes that folder's
            // removal fail, and so the whole wipe.
            if (pass == 0 && files && !isDir && (name[0] == '.' || HasKnownResourceExtension(name))) {
                if (unlinkat(dirFd, name, 0) != 0) {
                    ok = 0;
                    break;
                }
            }
            if (pass == 1 && isDir && (allLevels || subdirectories)) {
                // The top folder has depth 0, so a folder at depth 64 is still wiped but not
                // entered further: a subfolder in it fails the wipe.
                int childFd = depth < kMaxWipeDepth
                                  ? openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                  : -1;
                // Children get subdirectories as 1, so either flag reaches the whole tree; only
                // allLevels also removes the emptied folders.
                ok = childFd >= 0 && WipeResolved(childFd, files, 1, allLevels, depth + 1);
                if (ok && allLevels && unlinkat(dirFd, name, AT_REMOVEDIR) != 0) {
                    ok = 0;
                }
                if (!ok) {
                    break;
                }
            }
        }
    }
    closedir(dir);
    return ok;
}
