/*
 * Turns save names into folders on disk and swaps a finished save into place by renaming. A save
 * runs from Begin, which makes an empty partial folder, to either Commit, which syncs that folder
 * and hands it to ReplaceFolder, or Abandon, which deletes it. Recover clears up after an
 * interrupted run and is also the first thing Begin does. The class keeps no state between these
 * calls: what links them is the folder name, so the same name must be given to Begin, Commit and
 * Abandon.
 */
#include "CSaveGameFolder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "CQVSModuleServices.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CServerQelAppModuleLoad.h"
#include "PVXPathCase.h"
#include "PVXPaths.h"
#include "QelNames.h"

namespace {

const char kSaves[] = "SAVES:";
const char kPartialPrefix[] = ".partial-";
const char kOldPrefix[] = ".replaced-";

// The prefix goes between alias and name, so the save, its partial folder and its replaced folder
// are siblings, and ReplaceFolder can turn one into another with a plain rename. An empty prefix
// gives the save folder itself.
int SavesChild(const char* prefix, const CQelString& name, std::string* out) {
    return CSaveGameFolder::RealPath(CQelString(kSaves) + CQelString(prefix) + name, out);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Every file of the folder, then the folder itself, on the disk.
bool SyncFolderContents(const std::string& folder) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code kind;
        if (entry.is_regular_file(kind) && !QelSyncPath(entry.path().c_str())) {
            return false;
        }
    }
    // A folder that cannot be opened leaves the loop without entries, so error has to be tested
    // here or an unread folder would count as synced.
    return !error && QelSyncPath(folder.c_str());
}

// A rename made durable: the folder holding both names is synced after it.
bool DurableRename(const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return !error && QelSyncFolderOf(to.c_str());
}

}  // namespace

CQelString CSaveGameFolder::SanitizeName(const CQelString& name) {
    return QelSanitizeName(name);
}

int CSaveGameFolder::FolderName(uint32_t number, const CQelString& name, CQelString* out) {
    CQelString clean = SanitizeName(name);
    if (number != kNumberAsName) {
        // Number 5 and the name "test" give "000005 - test". Six digits are the least width, not a
        // limit: 1234567 keeps its seven digits.
        out->Format("%06u - %s", number, clean.CStr());
        return 1;
    }
    // A listed folder: its number and " - ".
    const char* text = clean.CStr();
    // A name that cleaning would change is refused, not repaired, because the repaired text could
    // name a different folder from the one the caller meant.
    if (clean != name) {
        return 0;
    }
    int digits = 0;
    while (IsDigit(text[digits])) {
        ++digits;
    }
    // The tests stop at the first mismatch, so the closing zero of a short text ends them before
    // anything behind it is read: "000005" fails at index 6.
    if (digits == 0 || text[digits] != ' ' || text[digits + 1] != '-' || text[digits + 2] != ' ') {
        return 0;
    }
    *out = clean;
    return 1;
}

int CSaveGameFolder::HasCaseTwin(const CQelString& folderName) {
    std::string saves;
    if (!RealPath(CQelString(kSaves), &saves)) {
        return 0;
    }
    const std::string wanted = folderName.CStr();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(saves, error)) {
        const std::string name = entry.path().filename().string();
        // The exact name is no twin, since saving over the same folder is allowed. The sizes are
        // compared before std::equal, which takes no end for the second range and would run past a
        // shorter wanted.
        if (name != wanted && name.size() == wanted.size() &&
            std::equal(name.begin(), name.end(), wanted.begin(), [](char a, char b) {
                // std::tolower is undefined for negative values, which bytes above 127 become
                // where char is signed, hence the casts.
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            })) {
            return 1;
        }
    }
    return 0;
}

int CSaveGameFolder::RealPath(const CQelString& aliasPath, std::string* out) {
    if (g_pQelBase == nullptr || g_pQelBase->m_pcAliasList == nullptr) {
        return 0;
    }
    CQelString resolved = g_pQelBase->m_pcAliasList->ResolveFileName(aliasPath, 0xFFFF);
    return resolved.CStr()[0] != '\0' && PVX::TranslatePathText(resolved.CStr(), *out);
}

int CSaveGameFolder::Begin(const CQelString& folderName, CQelString* partial) {
    std::string real;
    if (!SavesChild(kPartialPrefix, folderName, &real)) {
        return 0;
    }
    // A save left only under its ".replaced-" name is put back before its
    // folder could be written again.
    Recover();
    std::error_code error;
    std::filesystem::remove_all(real, error);
    // create_directories answers false for a folder that already exists, so a leftover that
    // remove_all could not delete makes Begin fail instead of mixing old files into the new save.
    // It also makes "SAVES:" itself when that is absent.
    if (!std::filesystem::create_directories(real, error) || error) {
        return 0;
    }
    PVXPathCase::Clear();
    *partial = CQelString(kSaves) + CQelString(kPartialPrefix) + folderName;
    return 1;
}

int CSaveGameFolder::Commit(const CQelString& folderName) {
    std::string partial, target, old;
    // A 0 from here on can leave the partial folder behind, so callers follow it with Abandon.
    if (!SavesChild(kPartialPrefix, folderName, &partial) || !SavesChild("", folderName, &target) ||
        !SavesChild(kOldPrefix, folderName, &old)) {
        return 0;
    }
    // Nothing is renamed before the new save is on the disk.
    if (!SyncFolderContents(partial)) {
        return 0;
    }
    return ReplaceFolder(partial, target, old);
}

int CSaveGameFolder::ReplaceFolder(const std::string& from, const std::string& to, const std::string& aside) {
    std::error_code error;
    // A folder cannot be renamed onto one that still has files in it, so an older aside folder has
    // to go first.
    std::filesystem::remove_all(aside, error);
    // A first save has nothing to move aside; hadOld then skips both the first rename and its
    // undoing.
    const bool hadOld = std::filesystem::exists(to, error);
    if (hadOld && !DurableRename(to, aside)) {
        PVXPathCase::Clear();
        return 0;
    }
    if (!DurableRename(from, to)) {
        std::error_code ignored;
        if (hadOld) {
            std::filesystem::rename(aside, to, ignored);
        }
        PVXPathCase::Clear();
        return 0;
    }
    // The old save is given up at this point and no earlier. An error does not change the answer,
    // as the new save is in place and Recover deletes a remaining ".replaced-" folder whose target
    // exists.
    std::filesystem::remove_all(aside, error);
    PVXPathCase::Clear();
    return 1;
}

void CSaveGameFolder::Abandon(const CQelString& folderName) {
    std::string partial;
    if (SavesChild(kPartialPrefix, folderName, &partial)) {
        std::error_code error;
        std::filesystem::remove_all(partial, error);
        PVXPathCase::Clear();
    }
}

int CSaveGameFolder::Recover() {
    std::string saves;
    if (!RealPath(CQelString(kSaves), &saves)) {
        return 0;
    }
    std::error_code error;
    if (!std::filesystem::exists(saves, error)) {
        return 1;
    }
    // The names are gathered before anything is renamed or removed, because it is unspecified
    // whether a directory iterator sees changes made during its walk.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(saves, error)) {
        names.push_back(entry.path().filename().string());
    }
    if (error) {
        return 0;
    }
    int ok = 1;
    for (const std::string& name : names) {
        const std::string path = saves + "/" + name;
        std::error_code step;
        if (StartsWith(name, kPartialPrefix)) {
            std::filesystem::remove_all(path, step);
        } else if (StartsWith(name, kOldPrefix)) {
            // When ".replaced-000005 - test" stands alone, the run stopped between the two
            // renames, and the folder gets its name back. With "000005 - test" beside it the new
            // save had already arrived, and the old copy is removed.
            const std::string target = saves + "/" + name.substr(std::strlen(kOldPrefix));
            if (!std::filesystem::exists(target, step) && !step) {
                ok &= DurableRename(path, target) ? 1 : 0;
            } else {
                std::filesystem::remove_all(path, step);
            }
        }
        // One folder that cannot be mended makes the answer 0, but the loop still goes on to the
        // others.
        ok &= step ? 0 : 1;
    }
    PVXPathCase::Clear();
    return ok;
}

int CSaveGameFolder::FreeSpace(unsigned long long* bytes) {
    // An installed service takes precedence over the module loader's own reading.
    if (g_cQVSModuleServices.GetFreeDiskSpace != nullptr) {
        return g_cQVSModuleServices.GetFreeDiskSpace(CQelString(kSaves), bytes);
    }
    return CServerQelAppModuleLoad::DiskFreeSpace(CQelString(kSaves), bytes);
}
