// Shared by the fuzz harnesses that hand their input to the client through
// its settings file and override folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CClientOptions.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CQelIniInternal.h"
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

// Settings the code under test writes stay in memory (read back as written
// for the rest of the input) instead of rewriting the settings file, for a
// harness that does not test the write itself: the file is the input.
inline void KeepSettingsWritesInMemory() {
    g_pQelBase->m_pcIni->m_pcInternal->m_bMemoryOnly = true;
}

// Drops the settings read and written, so that the next input reads its
// own settings file from scratch.
inline void ForgetSettings() {
    CQelIniInternal* ini = g_pQelBase->m_pcIni->m_pcInternal;
    ini->Destroy();
    ini->m_aHeld.clear();
}

// An override folder in the scratch folder, under the alias "FUZZOVR".
inline std::filesystem::path AddScratchOverride(const char* name) {
    const std::filesystem::path folder = ScratchFolder(name) / "override";
    std::filesystem::create_directories(folder);
    g_pQelBase->m_pcAliasList->Add(CQelString("FUZZOVR"), CQelString(folder.c_str()));
    return folder;
}

}  // namespace qelfuzz
