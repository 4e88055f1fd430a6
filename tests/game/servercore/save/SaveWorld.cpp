#include "SaveWorld.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CGameObjectArray.h"
#include "CQVSCreature.h"
#include "CQVSModule.h"
#include "CQVSModuleServices.h"
#include "CQelAliasList.h"
#include "CQelFile.h"
#include "CSaveGameServices.h"
#include "CServerQelAppSave.h"
#include "CServerQelAppServices.h"
#include "PVXPathCase.h"
#include "PVXPaths.h"
#include "PVXPerformanceCounter.h"
#include "PVXRuntime.h"

namespace savetest {

Record gRecord;

namespace {

CQVReentrantServerStats* s_pStats = nullptr;
uint64_t s_nNow = 0;

void InstallRecorders() {
    CQVSModuleServices& m = g_cQVSModuleServices;
    m = CQVSModuleServices{};
    m.SetLoadBarProgress = [](int value, int) { gRecord.loadBar.push_back(value); };
    m.GetLoadStep = [](int index) { return index == 0 ? 200 : 0; };
    m.SendSaveLoadStatus = [](CQVSPlayer*, int a, int b) { gRecord.loadStatus.emplace_back(a, b); };
    m.GetFreeDiskSpace = [](const CQelString&, unsigned long long* bytes) {
        *bytes = gRecord.freeSpace;
        return 1;
    };
    CServerQelAppSave::InstallModuleServices();

    CSaveGameServices& s = g_cSaveGameServices;
    s = CSaveGameServices{};
    auto writeMarker = [](const CQelString& folder, const char* name) {
        if (!gRecord.writeResult) {
            return 0;
        }
        CQelFile file(folder + CQelString(name), 0, "wb");
        return file.FileOpened() && file.Write("x", 1, 1) == 1 ? 1 : 0;
    };
    static decltype(writeMarker) s_write = writeMarker;
    s.SavePartyTable = [](const CQelString& folder) { return s_write(folder, "PARTYTABLE"); };
    s.SavePartyTableInfo = [](const CQelString& folder) { return s_write(folder, "PARTYTABLE"); };
    s.SaveGlobalVariables = [](const CQelString& folder) { return s_write(folder, "GLOBALVARS"); };
    s.SendSaveGameStatus = [](int status) { gRecord.saveStatus.push_back(status); };
    s.GetCheatUsed = [] { return gRecord.cheat; };
    s.GetPortrait = [](int slot, CQVSCreature*) { return CResRef(slot == 0 ? "po_lead" : "po_other"); };
    s.WriteScreenshot = [](const std::string& stem) {
        if (!gRecord.screenshotResult) {
            return 0;
        }
        // The smallest true-colour picture: an 18-byte header and one pixel.
        std::string tga(18, '\0');
        tga[2] = 2;
        tga[12] = 1;
        tga[14] = 1;
        tga[16] = 24;
        tga += std::string(3, '\x80');
        std::ofstream out(stem + ".tga", std::ios::binary);
        out << tga;
        return out.good() ? 1 : 0;
    };
    CServerQelAppServices& a = g_cServerQelAppServices;
    a.GetReentrantServerStats = [] { return s_pStats; };
    a.IsGameModded = [] { return gRecord.modded; };
    a.GetPartySlotCount = [] { return static_cast<int>(gRecord.slots.size()); };
    a.GetPartySlot = [](int slot, CServerPartySlot* out) {
        out->m_bHasClientCreature = 1;
        out->m_pServerCreature = gRecord.slots[static_cast<size_t>(slot)];
        return 1;
    };
}

}  // namespace

std::vector<uint32_t> FieldPositions(const CResGFF& gff, const CResStruct& s,
                                     const std::vector<const char*>& labels) {
    std::vector<uint32_t> out;
    for (const char* label : labels) {
        out.push_back(gff.GetFieldByLabel(&s, label));
    }
    return out;
}

void SaveTest::SetUp() {
    gRecord = Record{};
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
    InstallRecorders();
    m_pServer = new CServerQelApp();
    m_pServer->StartServices();
    ASSERT_EQ(m_pServer->Initialize(), 1);
    for (const char* alias : {"SAVES", "GAMEINPROGRESS", "TEMP"}) {
        std::filesystem::create_directories(RealFolder(alias));
    }
    PVXPathCase::Clear();
}

void SaveTest::TearDown() {
    if (m_pServer != nullptr) {
        m_pServer->Uninitialize();
        m_pServer->StopServices();
        delete m_pServer;
    }
    g_cServerQelAppServices = CServerQelAppServices{};
    g_cQVSModuleServices = CQVSModuleServices{};
    g_cSaveGameServices = CSaveGameServices{};
    delete m_pMan;
    g_pQelResMan = nullptr;
    PVX::Internal::SetInitialized(false);
    PVX::SetPerformanceCounterSource(nullptr, 0);
    g_pQelBase = nullptr;
    EXPECT_EQ(chdir(m_oldCwd.c_str()), 0);
    PVXPathCase::Clear();
}

void SaveTest::Frame() {
    s_nNow += 33000;
    m_pServer->MainLoop();
}

std::string SaveTest::RealFolder(const char* alias) {
    std::string folder;
    EXPECT_TRUE(
        PVX::TranslatePathText(m_base.m_pcAliasList->GetAliasPath(CQelString(alias), 0).CStr(), folder));
    return folder;
}

void SaveTest::WriteInAlias(const char* alias, const std::string& file, const std::string& bytes) {
    std::string path = RealFolder(alias) + "/" + file;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good());
    PVXPathCase::Clear();
}

std::string SaveTest::ReadInAlias(const char* alias, const std::string& file) {
    std::ifstream in(RealFolder(alias) + "/" + file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

CQVSModule* SaveTest::AddModule(const char* name) {
    auto* module = new CQVSModule(CQelString(name), 0);
    uint64_t id = 0x7F000000;
    EXPECT_EQ(App()->m_pGameObjectArray->AddInternalObject(id, module, 0), CGameObjectArray::SUCCESS);
    module->m_idSelf = id;
    App()->m_oidModule = id;
    return module;
}

CQVSCreature* SaveTest::AddCreature() {
    auto* creature = new CQVSCreature();
    uint64_t id = 0x7F000000;
    EXPECT_EQ(App()->m_pGameObjectArray->AddInternalObject(id, creature, 0), CGameObjectArray::SUCCESS);
    creature->m_idSelf = id;
    return creature;
}

}  // namespace savetest
