/*
 * Turns game-style names into POSIX paths in two stages: TranslatePathText rewrites the text, then
 * PVXPathCase finds the spelling that exists on disk. The narrow entry points go through
 * TranslatePath, while the wide ones convert to UTF-8, run the same two stages and convert back.
 * The FSRef forms add a stat of the result. The only state changed here is the resources folder
 * override, which has its own mutex.
 */
#include "PVXPaths.h"

#include "AppFolders.h"
#include "AppInfo.h"
#include "MacUtils.h"
#include "PVXPathCase.h"
#include "PVXRuntime.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

using appservices::AppFolderKind;
using appservices::AppFolders;

namespace {

struct FolderToken {
    const char* token;
    AppFolderKind kind;
};

// In lookup order; each names the user's folder of that kind.
const FolderToken sMacShortcuts[] = {
    {"{kDocumentsFolderType}", AppFolderKind::kDocuments},
    {"{kApplicationSupportFolderType}", AppFolderKind::kApplicationSupport},
    {"{kPreferencesFolderType}", AppFolderKind::kPreferences},
    {"{kTemporaryFolderType}", AppFolderKind::kTemporary},
    {"{kSharedUserDataFolderType}", AppFolderKind::kSharedUserData},
    {"{kCachedDataFolderType}", AppFolderKind::kCaches},
    {"{kLogsFolderType}", AppFolderKind::kLogs},
};

const char kVolumeToken[] = "{kMacVolumeName}";
const char kResourcesToken[] = "{kMacAppResources}";

std::mutex g_resourcesMutex;
std::string g_resourcesOverride;

// The mount folder of a volume name: the first existing one of the usual
// removable-media places; "" (the root) when none exists.
std::string VolumePath(const std::string& name) {
    if (!AppFolders::IsSafeName(name))
        return "";
    std::string candidates[4];
    size_t count = 0;
    // USER becomes a path component, so it has to pass the same name check as the volume;
    // otherwise only the /media and /mnt candidates are tried.
    if (const char* user = std::getenv("USER"); user && AppFolders::IsSafeName(user)) {
        candidates[count++] = std::string("/media/") + user + "/" + name;
        candidates[count++] = std::string("/run/media/") + user + "/" + name;
    }
    candidates[count++] = "/media/" + name;
    candidates[count++] = "/mnt/" + name;
    for (size_t i = 0; i < count; ++i) {
        struct stat st;
        if (stat(candidates[i].c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return candidates[i];
    }
    return "";
}

// Handles a leading folder token: out gets the folder it stands for and the
// returned pointer is where the rest of in begins.
const char* TranslateToken(const char* in, std::string& out, bool ignoreCase) {
    // This token and the resources token are compared with their case whatever ignoreCase says;
    // the flag affects only the table below.
    if (std::strncmp(in, kVolumeToken, sizeof(kVolumeToken) - 1) == 0) {
        const char* name = in + sizeof(kVolumeToken) - 1;
        const char* sep = name;
        while (*sep && *sep != '/' && *sep != '\\')
            ++sep;
        // The separator stays in the rest, so "{kMacVolumeName}DISC\a.dat" with /mnt/DISC present
        // gives "/mnt/DISC/" plus "/a.dat". The doubled slash reads as one.
        out = VolumePath(std::string(name, sep)) + "/";
        return sep;
    }
    if (std::strncmp(in, kResourcesToken, sizeof(kResourcesToken) - 1) == 0) {
        out = PVX::GetResourcesFolder();
        return in + sizeof(kResourcesToken) - 1;
    }
    for (const FolderToken& row : sMacShortcuts) {
        size_t len = std::strlen(row.token);
        int cmp = ignoreCase ? strncasecmp(in, row.token, len) : std::strncmp(in, row.token, len);
        if (cmp != 0)
            continue;
        // Without an application name or a folder for it, the search stops and the input pointer
        // is returned unmoved, so the token stays in the path as plain text.
        const char* app = PVX::GetAppNameForFiles();
        if (app && AppFolders::GetAppFolder(row.kind, app, out))
            return in + len;
        break;
    }
    return in;
}

bool CopyOut(const std::string& path, char* out) {
    // 1023 bytes plus the terminator fill the 1024-element buffer exactly, and the copy below
    // includes that terminator.
    if (path.size() > kMaxTranslatedPath) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

namespace PVX {

std::string GetResourcesFolder() {
    {
        // The string is copied while the lock is held, so SetResourcesFolder on another thread
        // cannot change it halfway.
        std::lock_guard<std::mutex> lock(g_resourcesMutex);
        if (!g_resourcesOverride.empty())
            return g_resourcesOverride;
    }
    return appservices::AppInfo::Get().installPath + "/Resources";
}

void SetResourcesFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_resourcesMutex);
    g_resourcesOverride = folder;
}

bool TranslatePathText(const char* in, std::string& out, bool tokenIgnoreCase) {
    out.clear();
    if (!in)
        return false;
    if (in[0] == '{')
        in = TranslateToken(in, out, tokenIgnoreCase);
    // Drops everything up to the first colon, so "C:\data\a.txt" becomes "/data/a.txt". A folder
    // already put in out by a token is kept, since only the rest is searched.
    if (const char* colon = std::strchr(in, ':'))
        in = colon + 1;
    size_t len = std::strlen(in);
    // Each backslash is replaced by one byte, so the final length is known before anything is
    // appended.
    if (out.size() + len > kMaxTranslatedPath) {
        out.clear();
        return false;
    }
    for (const char* p = in; *p; ++p)
        out.push_back(*p == '\\' ? '/' : *p);
    return true;
}

bool TranslatePath(const char* in, std::string& out) {
    if (!TranslatePathText(in, out))
        return false;
    out = PVXPathCase::ResolveIfMissing(out);
    if (out.size() > kMaxTranslatedPath) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace PVX

int DOS2MacPath(const char* in, char* out) {
    // These refusals leave out untouched; a failed translation further down empties it.
    if (!in || !out || in == out)
        return 0;
    std::string path;
    if (!PVX::TranslatePath(in, path)) {
        out[0] = '\0';
        return 0;
    }
    return CopyOut(path, out) ? 1 : 0;
}

int DOS2POSIXPath(const char* in, unsigned char* out) {
    return DOS2MacPath(in, reinterpret_cast<char*>(out));
}

int DOS2MacPathW(const wchar_t* in, wchar_t* out) {
    if (!in || !out || in == out)
        return 0;
    // Emptied first so that each later failure returns an empty result. This has to follow the in
    // == out test, or it would erase the input.
    out[0] = L'\0';
    std::string narrow;
    PVX::StrCopy(narrow, in, PVX::MakeStrConv(PVX::kStrEncUTF32LE, PVX::kStrEncUTF8));
    std::string path;
    if (!PVX::TranslatePathText(narrow.c_str(), path, false))
        return 0;
    path = PVXPathCase::ResolveIfMissing(path);
    std::wstring wide;
    PVX::StrCopy(wide, path.c_str(), PVX::MakeStrConv(PVX::kStrEncUTF8, PVX::kStrEncUTF32LE));
    // The text stage limited UTF-8 bytes; this limit counts wchar_t elements, the unit the output
    // buffer is measured in.
    if (wide.size() > kMaxTranslatedPath)
        return 0;
    std::wmemcpy(out, wide.c_str(), wide.size() + 1);
    return 1;
}

int DOSPath2FSRef(const char* path, std::string* ref, bool* isFolder) {
    std::string real;
    struct stat st;
    // TranslatePath refuses a null path, so none is tested for here. ref and isFolder are written
    // only after stat succeeds.
    if (!PVX::TranslatePath(path, real) || stat(real.c_str(), &st) != 0)
        return -43;  // file not found
    if (ref)
        *ref = real;
    if (isFolder)
        *isFolder = S_ISDIR(st.st_mode);
    return 0;
}

int DOSPath2FSRefW(const wchar_t* path, std::string* ref, bool* isFolder) {
    if (!path)
        return -43;
    wchar_t buffer[kPathBufferSize];
    if (!DOS2MacPathW(path, buffer))
        return -43;
    std::string real;
    PVX::StrCopy(real, buffer, PVX::MakeStrConv(PVX::kStrEncUTF32LE, PVX::kStrEncUTF8));
    struct stat st;
    if (stat(real.c_str(), &st) != 0)
        return -43;
    if (ref)
        *ref = real;
    if (isFolder)
        *isFolder = S_ISDIR(st.st_mode);
    return 0;
}

int TestExtension(const char* name, const char* ext) {
    if (!name || !ext)
        return 0;
    size_t n = std::strlen(name);
    size_t e = std::strlen(ext);
    // The length test comes first because n - e - 1 is unsigned and would wrap. For "save.DAT" and
    // "dat", n is 8 and e is 3, so index 4 must be the dot and "DAT" is compared. ".dat" passes
    // too, with its dot at index 0.
    if (n <= e || name[n - e - 1] != '.')
        return 0;
    return strcasecmp(name + n - e, ext) == 0 ? 1 : 0;
}

bool IsSafePathComponent(const char* name) {
    return name && AppFolders::IsSafeName(name);
}
