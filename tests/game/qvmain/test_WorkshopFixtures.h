#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "CStore.h"
#include "StoreInterfaces.h"
#include "TempDir.h"

namespace qeltest {

// A local store in an isolated environment for one test; the store folder
// is PVX_STORE_DIR. Files written before Start are what the store loads.
class LocalStoreTest : public testing::Test {
protected:
    void TearDown() override {
        CStore::Shutdown();
        unsetenv("PVX_STORE");
    }
    void Start() {
        setenv("PVX_STORE", "local", 1);
        ASSERT_EQ(CStore::Init("qvtest"), 1);
    }
    std::string StoreDir() const { return std::getenv("PVX_STORE_DIR"); }
    void WriteStoreFile(const std::string& relative, const std::string& text) {
        std::filesystem::path p = std::filesystem::path(StoreDir()) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    // Subscribes items (in order) and installs those with a folder.
    void WriteWorkshop(int count, bool installed = true) {
        std::string ini;
        for (int id = 1; id <= count; ++id) {
            ini += "[" + std::to_string(id) + "]\nTitle=Item " + std::to_string(id) + "\n";
            if (installed)
                std::filesystem::create_directories(StoreDir() + "/workshop/" + std::to_string(id));
        }
        WriteStoreFile("workshop.ini", ini);
    }

    IsolatedEnvironment m_env;
};

// A workshop of numbered items 1..subscribed; installed items live in
// "/w/<id>" unless their folder is made too long for the caller's buffer.
class FakeWorkshop : public IStoreWorkshop {
public:
    uint32_t GetSubscribedItems(StoreItemId* ids, uint32_t max) override {
        asked.push_back(max);
        uint32_t n = 0;
        for (; n < max && n < subscribed; ++n)
            ids[n] = n + 1;
        return n;
    }
    int GetItemInstallInfo(StoreItemId item, uint64_t* size, char* folder, uint32_t folderSize,
                           uint32_t* timestamp) override {
        if (notInstalled.count(item))
            return 0;
        std::string path = "/w/" + std::to_string(item);
        if (longFolder.count(item))
            path = "/" + std::string(folderSize - 2, 'x');
        if (path.size() + 1 > folderSize)
            return 0;
        std::memcpy(folder, path.c_str(), path.size() + 1);
        *size = 1;
        *timestamp = 1;
        return 1;
    }
    StoreCallHandle RequestItemDetails(StoreItemId, uint32_t, StoreItemDetailsFn, void*) override {
        return 0;
    }
    void CancelCall(StoreCallHandle) override {}

    uint32_t subscribed = 0;
    std::set<StoreItemId> notInstalled;
    std::set<StoreItemId> longFolder;
    std::vector<uint32_t> asked;
};

}  // namespace qeltest
