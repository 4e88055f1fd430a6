#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CQVReentrantServerStats.h"
#include "CQVSArea.h"
#include "CQVSObject.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CServerQelApp.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "TempDir.h"
#include "Vector.h"

class CServerQelAppInternal;

namespace areatest {

// A GFF of the given file type as bytes, filled by fill.
std::string WriteGff(const char* fileType, const std::function<void(CResGFF&, CResStruct&)>& fill);
// A square walkable floor from (0, 0) to (size, size) at height z, as room
// walkmesh model text.
std::string FloorRoomText(const std::string& name, float size, float z);

// One script event the area posted: its type and caller.
struct PostedEvent {
    uint16_t type;
    uint64_t caller;
    uint64_t target;
};

// A game-data folder served by a resource manager, the rules object with a
// surface-material table (row 1 walkable floor), and a running server with
// its object table and AI master. Globals are set while the fixture lives.
class AreaTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    CServerQelAppInternal* Internal();
    // Writes a file into the game data and rescans it.
    void WriteData(const std::string& fileName, const std::string& bytes);
    // Places the object at x and enters it into the server's object table
    // (which owns it from then on) unless it is there; returns its id.
    uint64_t Put(CQVSObject* object, float x);
    // Marks the creature as controlled by a player.
    void MakePlayer(uint64_t creatureId);
    // Takes every queued event off the AI master's queue.
    std::vector<PostedEvent> TakeEvents();
    // The area's ids in list order.
    std::vector<uint64_t> Order(CQVSArea* area);
    // A named area entered into the object table (owned by the fixture).
    CQVSArea* NewArea(const char* name);

    qeltest::IsolatedEnvironment env;
    qeltest::TempDir data;
    std::unique_ptr<CQelBase> base;
    std::unique_ptr<CQelResMan> resman;
    CServerQelApp* server = nullptr;
    CQVReentrantServerStats stats;
    std::vector<CQVSArea*> areas;
    CQVSObject::ServerCalls savedCalls{};
    static AreaTest* sCurrent;
};

}  // namespace areatest
