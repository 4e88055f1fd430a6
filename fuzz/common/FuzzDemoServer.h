// Shared by the fuzz programs (and their seeders) that need the server as the
// game starts it: the demo data written into a private game-data folder, the
// rule tables the client loads at its start, a started server and the demo
// module's staged load run over server frames.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CGameObjectArray.h"
#include "CQVReentrantServerStats.h"
#include "CQVRules.h"
#include "CQVSModuleSave.h"
#include "CQVSModuleServices.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppModuleLoad.h"
#include "CServerQelAppSave.h"
#include "CServerQelAppServices.h"
#include "DemoModule.h"
#include "FuzzScratch.h"
#include "PVXPathCase.h"
#include "PVXPaths.h"
#include "PVXPerformanceCounter.h"
#include "PVXRuntime.h"
#include "TempDir.h"

namespace qelfuzz {

// Makes the corpus folders and file options of libFuzzer's command line
// absolute, for a program that starts its server (which changes the working
// folder) in LLVMFuzzerInitialize, before libFuzzer reads them.
inline void AbsoluteFuzzerPaths(int* argc, char*** argv) {
    static const char* const kPathOptions[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                               "-merge_control_file=", "-features_dir=", "-mutation_graph_file="};
    static std::vector<std::string> kept;
    kept.reserve(static_cast<size_t>(*argc));
    for (int i = 1; i < *argc; ++i) {
        std::string arg = (*argv)[i];
        size_t start = 0;
        if (!arg.empty() && arg[0] == '-') {
            start = std::string::npos;
            for (const char* option : kPathOptions) {
                if (arg.rfind(option, 0) == 0) {
                    start = std::strlen(option);
                }
            }
        }
        if (start == std::string::npos || start >= arg.size() || arg[start] == '/') {
            continue;
        }
        // A prefix ending in '/' names a folder; absolute() keeps it.
        kept.push_back(arg.substr(0, start) + std::filesystem::absolute(arg.substr(start)).string());
        (*argv)[i] = kept.back().data();
    }
}

class DemoServer {
public:
    // Starts once per process; aborts when the start fails. The working
    // folder is the game-data folder from then on.
    void Start() {
        if (m_pServer != nullptr) {
            return;
        }
        const std::string& root = m_env.Root().Path();
        if (!demodata::WriteDemoModule(root) || chdir(root.c_str()) != 0) {
            std::abort();
        }
        PVXPathCase::Clear();
        g_pQelBase = &m_base;
        m_base.LoadAliases(CQelString("qvMirel2.ini"));
        PVX::Internal::SetInitialized(true);
        g_pQelResMan = new CQelResMan();
        s_nNow = 1000000;
        PVX::SetPerformanceCounterSource([] { return s_nNow; }, 1000000);
        s_pStats = &m_stats;
        g_cServerQelAppServices = CServerQelAppServices{};
        g_cServerQelAppServices.GetReentrantServerStats = [] { return s_pStats; };
        g_pQelResMan->AddResourceDirectory("OVERRIDE:");
        g_pRules = new CQVRules();
        m_pServer = new CServerQelApp();
        m_pServer->StartServices();
        if (m_pServer->Initialize() != 1) {
            std::abort();
        }
    }

    // The server goes before the rules, the rules before the resource
    // manager they hold tables of.
    void Stop() {
        if (m_pServer == nullptr) {
            return;
        }
        m_pServer->Uninitialize();
        m_pServer->StopServices();
        delete m_pServer;
        m_pServer = nullptr;
        delete g_pRules;
        g_pRules = nullptr;
        g_cServerQelAppServices = CServerQelAppServices{};
        g_cQVSModuleServices = CQVSModuleServices{};
        delete g_pQelResMan;
        g_pQelResMan = nullptr;
        s_pStats = nullptr;
        PVX::Internal::SetInitialized(false);
        PVX::SetPerformanceCounterSource(nullptr, 0);
        g_pQelBase = nullptr;
        PVXPathCase::Clear();
    }

    ~DemoServer() { Stop(); }

    CServerQelAppInternal& App() { return *m_pServer->m_pcInternal; }

    // The ids the object table gives out next. Kept at an input's start and
    // put back at its end, once what the input made is gone, each input's
    // objects get the same ids whatever inputs ran before.
    struct NextIds {
        uint32_t objects[2];
        uint32_t characters[2];
    };
    NextIds MarkIds() {
        const CGameObjectArray& table = *App().m_pGameObjectArray;
        return {{table.m_nNextObjectArrayID[0], table.m_nNextObjectArrayID[1]},
                {table.m_nNextCharArrayID[0], table.m_nNextCharArrayID[1]}};
    }
    void RestoreIds(const NextIds& ids) {
        CGameObjectArray& table = *App().m_pGameObjectArray;
        for (int half = 0; half < 2; ++half) {
            table.m_nNextObjectArrayID[half] = ids.objects[half];
            table.m_nNextCharArrayID[half] = ids.characters[half];
        }
    }

    // Moves the clock on 33 ms and runs one server frame.
    void Frame() {
        s_nNow += 33000;
        m_pServer->MainLoop();
    }

    // Loads the module over frames the way the client waits for it and runs
    // it; 1 when it runs. The stall record is cleared for the next load.
    int LoadModule(const char* name) {
        m_stats = CQVReentrantServerStats{};
        if (!CServerQelAppModuleLoad::LoadModule(App(), CQelString(name), nullptr)) {
            return 0;
        }
        for (int frame = 0; frame < 10 && !m_stats.m_bFinished && m_stats.m_nErrorCode == 0; ++frame) {
            Frame();
        }
        int loaded = m_stats.m_bFinished && m_stats.m_nErrorCode == 0;
        m_stats = CQVReentrantServerStats{};
        return loaded && CServerQelAppModuleLoad::RunModule(App());
    }

    // Loads the named module, stores it as a game in progress by the
    // server's own save ("GAMEINPROGRESS:<name>", with no saved factions
    // file beside it) and leaves the module running as loaded back from that
    // stored game. Returns the stored capsule's bytes; aborts when a step
    // fails.
    std::string StoreModuleInProgress(const char* name) {
        const std::string aliasPath = std::string("GAMEINPROGRESS:") + name;
        if (!LoadModule(name) || CServerQelAppSave::StoreCurrentModule(App()) != 1) {
            std::abort();
        }
        const std::string capsule = ReadAliasFile(aliasPath.c_str(), CQVSModuleSave::kTypeSav);
        CServerQelAppModuleLoad::UnloadModule(App());
        WriteAliasFile(aliasPath.c_str(), CQVSModuleSave::kTypeSav, capsule.data(), capsule.size());
        RemoveAliasFile("GAMEINPROGRESS:REPUTE", CQVSModuleSave::kTypeFac);
        if (capsule.empty() || !LoadModule(name)) {
            std::abort();
        }
        return capsule;
    }

    // The real path of an alias path of a resource type ("TEMP:pifo", 2014).
    static std::string RealPath(const char* aliasPath, uint16_t type) {
        CQelString resolved = g_pQelBase->m_pcAliasList->ResolveFileName(CQelString(aliasPath), type);
        std::string real;
        if (!PVX::TranslatePathText(resolved.CStr(), real)) {
            std::abort();
        }
        return real;
    }

    static std::string ReadAliasFile(const char* aliasPath, uint16_t type) {
        std::ifstream in(RealPath(aliasPath, type), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Replaces the file's bytes, at the spelling the game's file layer
    // finds. Only a new file makes the next lookup read its folder again.
    static void WriteAliasFile(const char* aliasPath, uint16_t type, const void* data, size_t size) {
        const std::string real = PVXPathCase::ResolveIfMissing(RealPath(aliasPath, type));
        std::error_code ignored;
        const bool existed = std::filesystem::is_regular_file(real, ignored);
        if (!existed) {
            std::filesystem::create_directories(std::filesystem::path(real).parent_path(), ignored);
        }
        if (!WriteBytes(real, data, size)) {
            std::abort();
        }
        if (!existed) {
            PVXPathCase::ForgetParent(real);
        }
    }

    static void RemoveAliasFile(const char* aliasPath, uint16_t type) {
        const std::string real = RealPath(aliasPath, type);
        std::error_code ignored;
        std::filesystem::remove(real, ignored);
        PVXPathCase::ForgetParent(real);
    }

private:
    // Puts the game-data folder (made next) in memory when there is a
    // memory file system, unless the caller chose a place: the server syncs
    // what it saves, which on a disk costs more than the rest of an input.
    struct InMemory {
        InMemory() {
            if (std::getenv("QEL_TEST_TMP") == nullptr) {
                setenv("QEL_TEST_TMP", ScratchBase().c_str(), 1);
            }
        }
    };

    static inline uint64_t s_nNow = 0;
    static inline CQVReentrantServerStats* s_pStats = nullptr;

    InMemory m_inMemory;
    qeltest::IsolatedEnvironment m_env;
    CQelBase m_base;
    CQVReentrantServerStats m_stats;
    CServerQelApp* m_pServer = nullptr;
};

}  // namespace qelfuzz
