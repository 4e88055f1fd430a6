#pragma once
// A started server over a base object and a resource manager in an isolated
// game-data folder, with recorders behind the module's services, plus
// writers for module information files and module archives.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CQVReentrantServerStats.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CResGFF.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "TempDir.h"

namespace moduletest {

// What the module's services were asked, in call order.
struct Record {
    std::vector<int> loadBar;
    std::vector<std::pair<uint32_t, uint32_t>> stallUpdates;
    std::vector<int> stallStarts;
    std::vector<std::pair<int, int>> statuses;
    std::vector<uint32_t> timeFlags;
    std::vector<std::string> scripts;
    int autosaves = 0;
    int storeResult = 1;
    int autoSaveOption = 0;
    // 0: the folder's real free space.
    unsigned long long freeSpace = 0;
};
extern Record gRecord;

// One resource of a module archive.
struct ErfEntry {
    std::string name;
    uint16_t type;
    std::string bytes;
};
std::string WriteErf(const std::vector<ErfEntry>& entries);

// A module information file; fill writes the top struct's fields.
std::string WriteIfo(const std::function<void(CResGFF&, CResStruct&)>& fill);
// Adds "Mod_Area_list" with the given number of elements named area.
void AddAreaList(CResGFF& gff, CResStruct& top, int count, const char* area = "area01",
                 uint32_t objectId = 0x7F000000);

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CServerQelAppInternal* App() { return m_pServer->m_pcInternal; }
    void Write(const std::string& relative, const std::string& bytes);
    // Writes a file into the folder of an alias ("GAMEINPROGRESS").
    void WriteInAlias(const char* alias, const std::string& file, const std::string& bytes);
    // Runs one server frame.
    void Frame();

    qeltest::IsolatedEnvironment m_env;
    std::string m_oldCwd;
    CQelBase m_base;
    CQelResMan* m_pMan = nullptr;
    CServerQelApp* m_pServer = nullptr;
    CQVReentrantServerStats m_stats;
    static uint64_t s_nNow;
};

}  // namespace moduletest
