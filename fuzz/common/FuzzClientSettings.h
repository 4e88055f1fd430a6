// Shared by the fuzz harnesses that hand their input to the client through
// its settings file and override folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "CClientOptions.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CQelIniInternal.h"
#include "CQelResMan.h"
#include "CResRef.h"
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

// The run's resource manager over the override folder, mounted once with
// the tables every input writes (".2da" files of these names, made empty
// here, as the folder is listed when it is mounted). A table read from one
// is dropped when its last holder lets it go, so the next input reads its
// own bytes without the folder being listed again.
inline CQelResMan* MountScratchOverride(const std::filesystem::path& folder,
                                        std::initializer_list<const char*> tables) {
    for (const char* name : tables) {
        if (!WriteBytes(folder / (std::string(name) + ".2da"), "", 0)) {
            std::abort();
        }
    }
    g_pQelResMan = new CQelResMan();
    g_pQelResMan->AddResourceDirectory(CQelString("FUZZOVR:"));
    return g_pQelResMan;
}

// Aborts when a table of the override folder is still held after an input:
// the next input would read what this one read.
inline void CheckOverrideTablesLetGo(std::initializer_list<const char*> names) {
    const unsigned short kTwoDA = 2017;
    for (const char* name : names) {
        if (CRes* held = g_pQelResMan->GetResObject(CResRef(name), kTwoDA)) {
            (void)held;
            std::abort();
        }
    }
}

}  // namespace qelfuzz
