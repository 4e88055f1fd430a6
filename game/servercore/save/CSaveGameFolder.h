#pragma once
// Save folders under "SAVES:": their names, and the two-step write that
// leaves the old save in place until the new one is complete. A save is
// written into a hidden sibling folder ".partial-<name>" that replaces the
// save folder only once every write succeeded.
#include <cstdint>
#include <string>

#include "CQelString.h"

class CSaveGameFolder {
public:
    static const uint32_t kNumberAsName = 0xFFFFFFFF;

    // The name without path separators, drive colons, ".." and control
    // characters, so that the folder stays a direct child of "SAVES:".
    static CQelString SanitizeName(const CQelString& name);
    // "%06u - %s" with the cleaned name; with kNumberAsName the name itself
    // (a listed folder), which must already be clean and be digits, " - "
    // and the name, else 0.
    static int FolderName(uint32_t number, const CQelString& name, CQelString* out);
    // 1 when "SAVES:" holds a folder whose name differs from folderName
    // only in letter case: a save would otherwise land in a folder the list
    // shows under another name.
    static int HasCaseTwin(const CQelString& folderName);
    // The real path of an alias path; 0 when it has none.
    static int RealPath(const CQelString& aliasPath, std::string* out);

    // Starts a save of folder name into a fresh ".partial-" sibling, after
    // Recover; 1 with the sibling's alias path in partial.
    static int Begin(const CQelString& folderName, CQelString* partial);
    // Puts the partial folder in place of the save folder (the old one is
    // removed only then); 0 leaves the old save as it was.
    static int Commit(const CQelString& folderName);
    // Puts the folder from in place of the folder to (real paths): to is
    // renamed to aside first and removed only once from has taken its place,
    // so that a rename that fails leaves to as it was; 1 when from is in
    // place.
    static int ReplaceFolder(const std::string& from, const std::string& to, const std::string& aside);
    // Forgets a partial folder.
    static void Abandon(const CQelString& folderName);
    // Mends what an interrupted Commit left under "SAVES:": a save found only
    // under ".replaced-<name>" is put back, other ".replaced-" and every
    // ".partial-" folder removed. Run at start-up and before saves are listed;
    // 1 when the folder could be read (or does not exist).
    static int Recover();
    // Free bytes where "SAVES:" lies; 0 when they cannot be read.
    static int FreeSpace(unsigned long long* bytes);
};
