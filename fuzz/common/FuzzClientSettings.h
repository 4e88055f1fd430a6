// Shared by the fuzz harnesses that hand their input to the client through
// its settings file and override folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CClientOptions.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "FuzzScratch.h"
#include "PVXPaths.h"

namespace qelfuzz {

// Points the user's folders at the scratch folder, makes the base and
// returns the path of the settings file, whose folder it makes.
inline std::string StartClientSettings(const char* name) {
    ScratchUserFolders(name);
    g_pQelBase = new CQelBase();
    std::string settings;
    if (!PVX::TranslatePath(CClientOptions::kSettingsFile, settings)) {
        std::abort();
    }
    std::filesystem::create_directories(std::filesystem::path(settings).parent_path());
    return settings;
}

// An override folder in the scratch folder, under the alias "FUZZOVR".
inline std::filesystem::path AddScratchOverride(const char* name) {
    const std::filesystem::path folder = ScratchFolder(name) / "override";
    std::filesystem::create_directories(folder);
    g_pQelBase->m_pcAliasList->Add(CQelString("FUZZOVR"), CQelString(folder.c_str()));
    return folder;
}

}  // namespace qelfuzz
