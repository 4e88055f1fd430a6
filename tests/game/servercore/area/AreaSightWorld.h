#pragma once
#include <set>
#include <string>
#include <vector>

#include "AreaWorld.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"

namespace areatest {

// A room laid at (x, y) of the layout, from the named walkmesh file.
struct LaidRoom {
    std::string name;
    float x;
    float y;
};

// An area of laid rooms with creatures, doors and placeables whose walkmesh
// test is a box: a static object blocks every segment meeting its box.
class SightTest : public AreaTest {
public:
    void SetUp() override;
    void TearDown() override;

    // A 10 x 10 floor; with wall a standing non-walkable triangle across
    // it at x = 7.
    static std::string FanRoomText(const std::string& name, bool wall);
    CQVSArea* LoadRooms(const std::string& areaName, const std::vector<LaidRoom>& rooms);
    CQVSCreature* AddCreature(CQVSArea* area, float x, float y);
    uint64_t AddStatic(CQVSArea* area, CQVSObject* object, const Vector& boxMin, const Vector& boxMax);

    CQVSArea::SearchState state;
    static std::set<uint64_t> sDying;
    static std::set<uint64_t> sNoCollide;
    static float sCreatureSpace;
};

}  // namespace areatest
