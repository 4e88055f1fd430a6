/*
 * Checks how the workshop list is filled from a store and how a player is told of an item that
 * arrives during play. The first two tests pass an in-memory store straight to a CWorkshop. The
 * fixture tests write store files to a folder, start the local store on it and go through globals:
 * the shared list, the mod folder switch, the store callbacks, the app manager and the exit flag.
 * Files go in before Start, and the globals are put back at the end because later tests run in the
 * same process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CAppManager.h"
#include "CClientQelApp.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CWorkshop.h"
#include "CWorkshopCallbacks.h"
#include "OverrideDirectories.h"
#include "WinMain.h"
#include "test_WorkshopFixtures.h"

namespace {

using qeltest::FakeWorkshop;

// Walks up from index 0 until GetFolder returns null, so it relies on the list giving null right
// after its last entry.
std::vector<std::string> Folders(const CWorkshop& w) {
    std::vector<std::string> out;
    for (int i = 0; w.GetFolder(i); ++i)
        out.push_back(w.GetFolder(i));
    return out;
}

// The fake store reports "/w/2" for item 2. The list is expected to hold it as "FULLPATH:/w/2".
std::vector<std::string> Numbered(std::initializer_list<int> ids) {
    std::vector<std::string> out;
    for (int id : ids)
        out.push_back("FULLPATH:/w/" + std::to_string(id));
    return out;
}

TEST(Workshop, RecordsInstalledSubscribedItems) {
    struct Case {
        const char* what;
        uint32_t subscribed;
        std::set<StoreItemId> notInstalled, longFolder;
        std::vector<std::string> folders;
    };
    std::vector<std::string> thirty;
    for (int id = 1; id <= 30; ++id)
        thirty.push_back("FULLPATH:/w/" + std::to_string(id));
    const Case cases[] = {
        {"none", 0, {}, {}, {}},
        {"in subscription order", 3, {}, {}, Numbered({1, 2, 3})},
        {"not installed is left out", 3, {2}, {}, Numbered({1, 3})},
        {"a folder that would be cut is left out", 2, {}, {1}, Numbered({2})},
        {"31 subscribed: 30 asked", 31, {}, {}, thirty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWorkshop store;
        store.subscribed = c.subscribed;
        store.notInstalled = c.notInstalled;
        // For such an item the fake fills the caller's buffer exactly, terminator included, and
        // reports success, so leaving it out is the list's own decision.
        store.longFolder = c.longFolder;
        CWorkshop w;
        w.LoadItems(&store);
        // One request for at most 30 ids, whatever the number subscribed, even none.
        EXPECT_EQ(store.asked, std::vector<uint32_t>{30});
        EXPECT_EQ(Folders(w), c.folders);
        EXPECT_EQ(w.GetCount(), static_cast<int>(c.folders.size()));
    }
    // Both load calls must accept a null store and leave the list empty.
    CWorkshop none;
    none.LoadItems(nullptr);
    EXPECT_FALSE(none.LoadItem(nullptr, 1));
    EXPECT_EQ(none.GetCount(), 0);
}

TEST(Workshop, ListNeverGrowsPastThirty) {
    FakeWorkshop store;
    store.subscribed = 30;
    CWorkshop w;
    w.LoadItems(&store);
    // The fake would report item 31 as installed, so the full list is what refuses it.
    EXPECT_FALSE(w.LoadItem(&store, 31));
    EXPECT_EQ(w.GetCount(), 30);
    EXPECT_EQ(w.GetFolder(30), nullptr);
    EXPECT_EQ(w.GetFolder(-1), nullptr);
}

using WorkshopStore = qeltest::LocalStoreTest;

TEST_F(WorkshopStore, GameIsModdedByModsFolderOrItems) {
    CWorkshop saved = g_cWorkshop;
    g_cWorkshop = CWorkshop();
    g_useModFolder = 0;
    LoadStoreMods();  // no store: nothing
    EXPECT_FALSE(IsGameModded());
    g_useModFolder = 1;
    EXPECT_TRUE(IsGameModded());
    g_useModFolder = 0;

    // Both items stay subscribed in workshop.ini, but item 1 loses its folder before the store
    // starts and so counts as not installed.
    WriteWorkshop(2);
    std::filesystem::remove(StoreDir() + "/workshop/1");
    Start();
    LoadStoreMods();
    ASSERT_EQ(g_cWorkshop.GetCount(), 1);
    EXPECT_EQ(std::string(g_cWorkshop.GetFolder(0)), "FULLPATH:" + StoreDir() + "/workshop/2");
    // The mod folder switch is 0 here, so the one loaded item is what makes the game modded.
    EXPECT_TRUE(IsGameModded());
    EXPECT_FALSE(LoadWorkshopItem(99));
    g_cWorkshop = saved;
}

// A client whose GUI manager shows what the notices add.
class NoticeClient : public CClientQelApp {
public:
    CQVGuiManager* GetQVGuiManager() override { return &m_cManager; }
    CQVGuiManager m_cManager;
};

TEST_F(WorkshopStore, ItemInstalledWhileRunningOffersToQuit) {
    WriteStoreFile("workshop.ini", "[7]\nTitle=Big Mod\n");
    Start();
    // The factory is swapped just around the construction of the app manager, which takes its
    // client from it.
    CClientQelApp* (*savedFactory)() = CAppManager::s_pfnNewClient;
    CAppManager::s_pfnNewClient = []() -> CClientQelApp* { return new NoticeClient(); };
    CAppManager app;
    CAppManager::s_pfnNewClient = savedFactory;
    g_pAppManager = &app;
    CQVGuiManager* manager = app.m_pClient->GetQVGuiManager();

    CStore::RunCallbacks();
    EXPECT_EQ(manager->GetTopModalPanel(), nullptr);
    // Item 7 was subscribed without a folder. Creating the folder is what makes the next pump see
    // it as installed.
    std::filesystem::create_directories(StoreDir() + "/workshop/7");
    CStore::RunCallbacks();  // the notice asks for the details
    CStore::RunCallbacks();  // which come on the next pump
    auto* box = dynamic_cast<CQVGuiMessageBox*>(manager->GetTopModalPanel());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box, g_cStoreCallbacks.m_pMessageBox);
    EXPECT_EQ(box->GetAllowCancel(), 1);
    // The item's title, in the custom string file's notice when an earlier
    // test of this process read the demo data's one.
    EXPECT_NE(std::string(box->GetText().CStr()).find("Big Mod"), std::string::npos) << box->GetText().CStr();

    g_bExitProgram = 0;
    box->m_cCancelButton.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(g_bExitProgram, 0);
    EXPECT_EQ(manager->GetTopModalPanel(), nullptr) << "Cancel closes the notice";
    manager->Update(0.02f);

    // A second notice asks again; OK quits.
    CStore::RunCallbacks();
    // The answer is handed over directly instead of waiting for another pump.
    StoreItemDetails other{1, 7, kStoreResultOK, "Other"};
    g_cStoreCallbacks.OnItemDetailsResult(&other, false);
    box = dynamic_cast<CQVGuiMessageBox*>(manager->GetTopModalPanel());
    ASSERT_NE(box, nullptr);
    box->m_cOkButton.HandleInputEvent(CQVGuiControl::kEventAccept, 1);
    EXPECT_EQ(g_bExitProgram, 1);
    g_bExitProgram = 0;

    StoreItemDetails details{1, 7, kStoreResultOK, "Other"};
    // Same item and same OK result as before, so the second argument alone marks this answer as
    // failed.
    g_cStoreCallbacks.OnItemDetailsResult(&details, true);
    EXPECT_EQ(manager->GetTopModalPanel(), nullptr) << "a failed answer shows nothing";
    manager->Update(0.02f);
    // The app manager is a local object, so the global must not outlive it.
    g_pAppManager = nullptr;
}

}  // namespace
