/*
 * Brings a complete server up and down around one gtest case by filling process-wide globals in
 * dependency order and emptying them again afterwards. The base object and its aliases come first,
 * then the resource manager, the clock and the services, and last the server that uses them.
 * StartServer has to run before Frame or the alias helpers, and StopServer has to follow it,
 * because the globals would otherwise keep pointing into the fixture.
 */
#include "FolderServerTest.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "CQVSModuleServices.h"
#include "CQelAliasList.h"
#include "CServerQelAppServices.h"
#include "PVXPathCase.h"
#include "PVXPaths.h"
#include "PVXPerformanceCounter.h"
#include "PVXRuntime.h"

namespace qeltest {

namespace {

// The getter installed in StartServer captures nothing, so it reaches the running fixture through
// this pointer.
CQVReentrantServerStats* s_pStats = nullptr;
uint64_t s_nNow = 0;

}  // namespace

void FolderServerTest::StartServer(void (*installServices)()) {
    // Set before the first assertion, so a start that stops halfway is still torn down by
    // StopServer.
    m_bStarted = true;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    m_oldCwd = cwd;
    ASSERT_EQ(chdir(m_env.Root().Path().c_str()), 0);
    PVXPathCase::Clear();
    g_pQelBase = &m_base;
    m_base.LoadAliases(CQelString("qvMirel2.ini"));
    PVX::Internal::SetInitialized(true);
    m_pMan = new CQelResMan();
    g_pQelResMan = m_pMan;
    s_nNow = 1000000;
    PVX::SetPerformanceCounterSource([] { return s_nNow; }, 1000000);
    s_pStats = &m_stats;
    g_cServerQelAppServices = CServerQelAppServices{};
    g_cServerQelAppServices.GetReentrantServerStats = [] { return s_pStats; };
    // Runs after the services were reset and the stats getter set, so a test's own service
    // replaces the default.
    if (installServices != nullptr) {
        installServices();
    }
    m_pServer = new CServerQelApp();
    m_pServer->StartServices();
    ASSERT_EQ(m_pServer->Initialize(), 1);
}

void FolderServerTest::StopServer() {
    if (!m_bStarted) {
        return;
    }
    // Cleared first, so a second call returns at once.
    m_bStarted = false;
    if (m_pServer != nullptr) {
        m_pServer->Uninitialize();
        m_pServer->StopServices();
        delete m_pServer;
        m_pServer = nullptr;
    }
    g_cServerQelAppServices = CServerQelAppServices{};
    g_cQVSModuleServices = CQVSModuleServices{};
    delete m_pMan;
    m_pMan = nullptr;
    g_pQelResMan = nullptr;
    s_pStats = nullptr;
    PVX::Internal::SetInitialized(false);
    PVX::SetPerformanceCounterSource(nullptr, 0);
    g_pQelBase = nullptr;
    EXPECT_EQ(chdir(m_oldCwd.c_str()), 0);
    PVXPathCase::Clear();
}

void FolderServerTest::Frame() {
    // The source counts 1000000 ticks a second, so the first frame runs at 1033000, or 1.033 s.
    s_nNow += 33000;
    m_pServer->MainLoop();
}

std::string FolderServerTest::RealFolder(const char* alias) {
    std::string folder;
    const bool translated =
        PVX::TranslatePathText(m_base.m_pcAliasList->GetAliasPath(CQelString(alias), 0).CStr(), folder);
    EXPECT_TRUE(translated) << alias;
    return translated ? folder : std::string();
}

void FolderServerTest::WriteInAlias(const char* alias, const std::string& file, const std::string& bytes) {
    const std::string folder = RealFolder(alias);
    ASSERT_FALSE(folder.empty()) << alias;
    const std::filesystem::path path = std::filesystem::path(folder) / file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good());
    PVXPathCase::Clear();
}

}  // namespace qeltest
