/*
 * Checks at start that the fixed key file loads and otherwise reports it as missing or unreadable,
 * with a readable path. CheckFixedKeyFile tries the real loader first; only when that refuses does
 * ReportUnloadedFixedKeyFile open the file itself, to let an empty key file pass.
 */
#include "ClientKeyFile.h"

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CQelKeyFile.h"
#include "CQelString.h"
#include "PVXGameData.h"
#include "PVXPaths.h"

const char kFixedKeyFile[] = "HD0:MAINKEY";

namespace {

const unsigned short kClientKeyFileKeyFileType = CQelKeyFile::kResType;

// A key file that is there but names no archives and no resources.
bool IsEmptyKeyFile(CQelFile& file) {
    unsigned char header[CQelKeyFile::kHeaderSize];
    // A file that cannot be opened or whose header cannot be read does not count as empty, so it
    // gets reported.
    if (!file.FileOpened() || file.Read(header, sizeof header, 1) == 0 || std::memcmp(header, "KEY V1  ", 8) != 0)
        return false;
    for (int i = 8; i < 16; ++i)
        if (header[i] != 0)
            return false;
    return true;
}

// The file's path as the user knows it: in full, and a missing file as its
// name is usually spelt.
std::string KeyFilePath(const CQelString& name, bool exists) {
    std::string path = g_pQelBase->m_pcAliasList->ResolveFileName(name, kClientKeyFileKeyFileType).CStr();
    std::string translated;
    // When translation fails, the resolved name is kept as it is.
    if (!path.empty() && PVX::TranslatePath(path.c_str(), translated))
        path = translated;
    if (path.empty())
        path = "mainkey.key";
    // Only the part after the last slash is lowered: "data/MAINKEY.KEY" becomes
    // "data/mainkey.key". An existing file keeps its spelling.
    if (!exists) {
        const size_t slash = path.find_last_of('/');
        for (size_t i = slash == std::string::npos ? 0 : slash + 1; i < path.size(); ++i)
            path[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[i])));
    }
    if (path[0] != '/') {
        char folder[4096];
        if (path.compare(0, 2, "./") == 0)
            path.erase(0, 2);
        // If the working directory cannot be read, the path stays relative.
        if (getcwd(folder, sizeof folder) != nullptr)
            path = std::string(folder) + "/" + path;
    }
    return path;
}

}  // namespace

void ReportUnloadedFixedKeyFile() {
    const CQelString name(kFixedKeyFile);
    CQelFile file(name, kClientKeyFileKeyFileType, "rb");
    if (IsEmptyKeyFile(file))
        return;
    // Existence here means that the file opened.
    const bool exists = file.FileOpened() != 0;
    PVX::ReportGameDataFailure(
        exists ? PVX::GameDataFailure::kKeyFileUnreadable : PVX::GameDataFailure::kKeyFileMissing,
        KeyFilePath(name, exists));
}

void CheckFixedKeyFile() {
    CQelKeyFile keyFile;
    if (!keyFile.Open(CQelString(kFixedKeyFile)))
        ReportUnloadedFixedKeyFile();
}
