/*
 * Builds the running server that the save tests work on, with service hooks that record calls and
 * can be made to fail. SetUp resets gRecord, starts the server with InstallRecorders, then
 * installs the marker writers and status recorders again, since the start replaces them. The hooks
 * read their answers from gRecord and write their calls back to it. AddModule and AddCreature then
 * put objects into the server, and ReadInAlias fetches the files that a save has left.
 */
#include "SaveWorld.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "CGameObjectArray.h"
#include "CQVSCreature.h"
#include "CQVSModule.h"
#include "CQVSModuleServices.h"
#include "CQelFile.h"
#include "CSaveGameServices.h"
#include "CServerQelAppSave.h"
#include "CServerQelAppServices.h"
#include "PVXPathCase.h"

namespace savetest {

// The service lambdas capture nothing, so this global is how a test reaches them. SetUp replaces
// it, so no setting carries over to the next test.
Record gRecord;

namespace {

// Written as the game's own writers write: checked to the close.
int WriteMarker(const CQelString& folder, const char* name) {
    // Fails before the file is opened, so a refused write leaves no marker behind.
    if (!gRecord.writeResult) {
        return 0;
    }
    CQelFile file(folder + CQelString(name), 0, "wb", 1);
    return file.FileOpened() && file.Write("x", 1, 1) == 1 && file.Close() ? 1 : 0;
}

// The party table and global variables write markers that fail on demand.
void InstallMarkerWriters() {
    CSaveGameServices& s = g_cSaveGameServices;
    s.SavePartyTable = [](const CQelString& folder) { return WriteMarker(folder, "PARTYTABLE"); };
    s.SavePartyTableInfo = [](const CQelString& folder) { return WriteMarker(folder, "PARTYTABLE"); };
    s.SaveGlobalVariables = [](const CQelString& folder) { return WriteMarker(folder, "GLOBALVARS"); };
}

void InstallRecorders() {
    CQVSModuleServices& m = g_cQVSModuleServices;
    // Clears hooks left from an earlier test; it has to come before the assignments below, which
    // it would otherwise wipe out.
    m = CQVSModuleServices{};
    m.SetLoadBarProgress = [](int value, int) { gRecord.loadBar.push_back(value); };
    // Only step 0 has a size, so a load bar that covers that step runs from 0 to 200.
    m.GetLoadStep = [](int index) { return index == 0 ? 200 : 0; };
    m.GetFreeDiskSpace = [](const CQelString&, unsigned long long* bytes) {
        *bytes = gRecord.freeSpace;
        return 1;
    };
    CServerQelAppSave::InstallModuleServices();

    CSaveGameServices& s = g_cSaveGameServices;
    s = CSaveGameServices{};
    InstallMarkerWriters();
    s.GetPortrait = [](int slot, CQVSCreature*) { return CResRef(slot == 0 ? "po_lead" : "po_other"); };
    s.WriteScreenshot = [](const std::string& stem) {
        if (!gRecord.screenshotResult) {
            return 0;
        }
        // The smallest true-colour picture: an 18-byte header and one pixel.
        std::string tga(18, '\0');
        // In the TGA header byte 2 is the picture type, here uncompressed true colour, bytes 12
        // and 14 are the low bytes of width and height, and byte 16 is the depth. At 24 bits the
        // single pixel takes the three bytes added after the header.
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
        // Results keep the order of the labels, so a caller can compare positions to see the order
        // in which fields were written.
        out.push_back(gff.GetFieldByLabel(&s, label));
    }
    return out;
}

void SaveTest::SetUp() {
    gRecord = Record{};
    // Ends SetUp at once if the server did not start, as the rest needs it running.
    ASSERT_NO_FATAL_FAILURE(StartServer(&InstallRecorders));
    // The server's start installs the real writers; the tests fail them.
    InstallMarkerWriters();
    // The server's start installs the real status senders; these record
    // the calls instead.
    g_cQVSModuleServices.SendSaveLoadStatus = [](CQVSPlayer*, int a, int b) {
        gRecord.loadStatus.emplace_back(a, b);
    };
    g_cSaveGameServices.SendSaveGameStatus = [](int status) { gRecord.saveStatus.push_back(status); };
    for (const char* alias : {"SAVES", "GAMEINPROGRESS", "TEMP"}) {
        std::filesystem::create_directories(RealFolder(alias));
    }
    PVXPathCase::Clear();
}

void SaveTest::TearDown() {
    // The server stops while its services are still installed; they are cleared only afterwards.
    StopServer();
    g_cSaveGameServices = CSaveGameServices{};
}

std::string SaveTest::ReadInAlias(const char* alias, const std::string& file) {
    // A file that cannot be opened yields an empty string, which tests use as the sign that it is
    // absent.
    std::ifstream in(RealFolder(alias) + "/" + file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

CQVSModule* SaveTest::AddModule(const char* name) {
    auto* module = new CQVSModule(CQelString(name), 0);
    uint64_t id = 0x7F000000;
    EXPECT_EQ(App()->m_pGameObjectArray->AddInternalObject(id, module, 0), CGameObjectArray::SUCCESS);
    // The id is taken from the variable after the call, so that the module and the server both
    // hold the value the table was given.
    module->m_idSelf = id;
    App()->m_oidModule = id;
    return module;
}

CQVSCreature* SaveTest::AddCreature() {
    // A new server object enters the running server's table itself.
    auto* creature = new CQVSCreature();
    EXPECT_EQ(App()->GetGameObject(creature->m_idSelf), creature);
    return creature;
}

}  // namespace savetest
