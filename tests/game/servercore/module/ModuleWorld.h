#pragma once
// A started server over a base object and a resource manager in an isolated
// game-data folder, with recorders behind the module's services, plus
// writers for module information files and module archives.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CResGFF.h"
#include "FolderServerTest.h"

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
    int moduleStoreResult = 1;
    int autosaveResult = 1;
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

class ModuleTest : public qeltest::FolderServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void Write(const std::string& relative, const std::string& bytes);
};

}  // namespace moduletest
