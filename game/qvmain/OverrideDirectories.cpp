/*
 * Finds the folder name for the game's language and uses it to look for user mods and to ask the
 * workshop for override directories. LookForUserMods sets the flag that GetOverridePath passes on,
 * so it has to run first for the mods folder to count. Both take the name from
 * GetLocalizationFolderName.
 */
#include "OverrideDirectories.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "CStore.h"
#include "CWorkshop.h"
#include "PVXPaths.h"
#include "PVXRuntime.h"

// Nothing here sets it back to 0.
int g_useModFolder = 0;

namespace {

// Longest store language used as a folder name; the override paths built
// from it must fit their 256-byte buffers.
const size_t kMaxLanguageName = 64;

}  // namespace

const char* GetLocalizationFolderNameForLanguage(int language) {
    switch (language) {
        case 3:
            return "French";
        case 4:
            return "German";
        case 5:
            return "Italian";
        case 9:
            return "Spanish";
        default:
            return "English";
    }
}

const char* GetLocalizationFolderName() {
    if (IStoreApps* apps = CStore::Apps()) {
        // The name becomes a folder in paths: only a plain one is taken.
        const char* language = apps->GetCurrentGameLanguage();
        // A missing, overlong or unsafe name falls through to the runtime's language below.
        if (language && std::strlen(language) <= kMaxLanguageName && IsSafePathComponent(language))
            return language;
    }
    return GetLocalizationFolderNameForLanguage(PVX::GetLanguage());
}

int LookForUserMods() {
    char dosPath[kPathBufferSize];
    char path[kPathBufferSize];
    int n = std::snprintf(dosPath, sizeof dosPath, "{kApplicationSupportFolderType}\\mods\\%s",
                          GetLocalizationFolderName());
    // A length at or past the buffer size means the path was cut, and a cut path could name
    // another folder.
    if (n < 0 || n >= static_cast<int>(sizeof dosPath) || !DOS2MacPath(dosPath, path) || !path[0])
        return g_useModFolder;
    std::error_code ec;
    // The error_code forms don't throw: a folder that is missing or can't be opened ends the loop.
    for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        // Hidden entries such as .DS_Store don't make a mods folder.
        if (it->path().filename().string()[0] != '.') {
            g_useModFolder = 1;
            break;
        }
    }
    return g_useModFolder;
}

const char* GetOverridePath(int index, bool fromEnd) {
    return g_cWorkshop.GetOverridePath(index, fromEnd, g_useModFolder != 0, GetLocalizationFolderName());
}
