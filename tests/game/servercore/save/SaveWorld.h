#pragma once
// A started server over a base object and a resource manager in an isolated
// folder, with recorders behind the save services and the client party.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CResGFF.h"
#include "FolderServerTest.h"

class CQVSCreature;
class CQVSModule;

namespace savetest {

struct Record {
    std::vector<int> loadBar;
    std::vector<int> saveStatus;
    std::vector<std::pair<int, int>> loadStatus;
    int writeResult = 1;  // what the party table and global writers answer
    int screenshotResult = 1;
    int modded = 0;
    unsigned long long freeSpace = 1ull << 40;
    // Party slots: the server creature of each (null: none).
    std::vector<CQVSCreature*> slots;
};
extern Record gRecord;

class SaveTest : public qeltest::FolderServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A loaded module named name (included in saves) with a creature in limbo.
    CQVSModule* AddModule(const char* name);
    CQVSCreature* AddCreature();
    // The bytes of a file below the real folder of an alias.
    std::string ReadInAlias(const char* alias, const std::string& file);
};

// Position of each label in the struct, 0xFFFFFFFF when absent.
std::vector<uint32_t> FieldPositions(const CResGFF& gff, const CResStruct& s,
                                     const std::vector<const char*>& labels);

}  // namespace savetest
