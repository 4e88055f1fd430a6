/*
 * Builds the surroundings for module tests: a started server whose module services write to one
 * global record instead of acting, and writers that produce archives and information files as byte
 * strings. SetUp clears the record, starts the server with the first recorders and then adds the
 * rest. The fake services read their results from that record when called, so a test can change
 * them after SetUp.
 */
#include "ModuleWorld.h"

#include "CQVSModule.h"
#include "DemoModule.h"
#include "CQVSModuleServices.h"
#include "CQelModuleLoader.h"
#include "PVXPathCase.h"

namespace moduletest {

Record gRecord;

namespace {

CQVSArea* (*s_pfnSavedNewArea)(const CResRef&, uint64_t) = nullptr;

// Starts from an empty table, so no service set by an earlier test stays in place.
void InstallRecorders() {
    CQVSModuleServices& s = g_cQVSModuleServices;
    s = CQVSModuleServices{};
    s.SetLoadBarProgress = [](int value, int) { gRecord.loadBar.push_back(value); };
    s.GetLoadStep = [](int index) { return index == 0 ? 10 : 60; };
    s.RunScript = [](const CQelString& name, uint64_t) { gRecord.scripts.emplace_back(name.CStr()); };
    s.GetAutoSaveOption = [] { return gRecord.autoSaveOption; };
    // A freeSpace of 0 reports a fixed 2^40 bytes, plenty for a save, without asking the disk.
    s.GetFreeDiskSpace = [](const CQelString&, unsigned long long* bytes) {
        *bytes = gRecord.freeSpace != 0 ? gRecord.freeSpace : 1ull << 40;
        return 1;
    };
}

// The server's start installs the real store, autosave and message
// senders; these record the calls instead.
void InstallSaveRecorders() {
    // Unlike InstallRecorders, this changes single entries and keeps the rest of the table.
    CQVSModuleServices& s = g_cQVSModuleServices;
    s.SendLoadBarUpdateStallEvent = [](uint32_t p, uint32_t t) { gRecord.stallUpdates.emplace_back(p, t); };
    s.SendLoadBarStartStallEvent = [](int kind) { gRecord.stallStarts.push_back(kind); };
    s.SendSaveLoadStatus = [](CQVSPlayer*, int a, int b) { gRecord.statuses.emplace_back(a, b); };
    s.SendModuleUpdateTime = [](CQVSPlayer*, uint32_t flags, uint32_t, uint32_t, uint32_t, uint32_t, uint8_t,
                                uint32_t) { gRecord.timeFlags.push_back(flags); };
    s.StorePlayerCharacters = [] { return gRecord.storeResult; };
    s.StoreCurrentModule = [] { return gRecord.moduleStoreResult; };
    s.DoPCAutosave = [](const CQelString&, C2DA*) {
        ++gRecord.autosaves;
        return gRecord.autosaveResult;
    };
}

}  // namespace

std::string WriteErf(const std::vector<ErfEntry>& entries) {
    std::vector<demodata::CapsuleEntry> capsule;
    for (const ErfEntry& entry : entries) {
        capsule.push_back({entry.name, entry.type, entry.bytes});
    }
    return demodata::WriteModuleCapsule(capsule);
}

std::string WriteIfo(const std::function<void(CResGFF&, CResStruct&)>& fill) {
    CResGFF gff;
    CResStruct top;
    EXPECT_TRUE(gff.CreateGFFFile(&top, "IFO ", "V2.0"));
    // The fields have to be written between creating the file and serialising it. The checks are
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    fill(gff, top);
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    EXPECT_TRUE(gff.WriteGFFData(bytes, size));
    return std::string(bytes.begin(), bytes.end());
}

void AddAreaList(CResGFF& gff, CResStruct& top, int count, const char* area, uint32_t objectId) {
    CResList list;
    gff.AddList(&list, &top, "Mod_Area_list");
    // Every element gets the same area name and object id; a count of 0 leaves the list empty.
    for (int i = 0; i < count; ++i) {
        CResStruct element;
        gff.AddListElement(&element, &list, 6);
        gff.WriteFieldCResRef(&element, CResRef(area), "Area_Name");
        gff.WriteFieldDWORD(&element, objectId, "ObjectId");
    }
}

void ModuleTest::SetUp() {
    gRecord = Record{};
    // Saved before the server starts, so TearDown has the right value even if the start fails.
    s_pfnSavedNewArea = CQVSModule::s_pfnNewArea;
    ASSERT_NO_FATAL_FAILURE(StartServer(&InstallRecorders));
    InstallSaveRecorders();
}

void ModuleTest::TearDown() {
    // The server stops before the hooks are put back.
    StopServer();
    CQVSModule::s_pfnNewArea = s_pfnSavedNewArea;
    g_pfnQelGetOverridePath = nullptr;
}

void ModuleTest::Write(const std::string& relative, const std::string& bytes) {
    ASSERT_TRUE(m_env.Root().WriteFile(relative, bytes));
    // Cleared after the write, so nothing kept from before the file existed is used.
    PVXPathCase::Clear();
}

}  // namespace moduletest
