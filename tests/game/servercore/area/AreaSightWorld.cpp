#include "AreaSightWorld.h"

#include "CQVRules.h"
#include "CQVSDoor.h"
#include "CTwoDimArrays.h"
#include "ServerWorld.h"
#include "CWalkHitInfo.h"
#include "Intersect.h"
#include "LipLytWriter.h"
#include "WalkmeshWriter.h"

namespace areatest {

std::set<uint64_t> SightTest::sDying;
std::set<uint64_t> SightTest::sNoCollide;
float SightTest::sCreatureSpace = 0.5f;

namespace {

// Returns 0 when the segment hits a box of the given object and 1 when it is clear. The hit record
// is optional and is filled only when blocked.
int BoxTest(CQVSArea* area, uint64_t id, const Vector& from, const Vector& to, float, float, float,
            CWalkHitInfo* hit) {
    for (const CQVSArea::StaticBox& box : area->m_aStaticBoxes) {
        Vector point;
        if (box.m_oid == id && BoxIntersect(from, to, box.m_vMin, box.m_vMax, &point)) {
            if (hit != nullptr) {
                hit->m_nResult = CWalkHitInfo::RESULT_BLOCKED;
                hit->m_vStopPosition = point;
            }
            return 0;
        }
    }
    return 1;
}

}  // namespace

void SightTest::SetUp() {
    AreaTest::SetUp();
    // Row 2: a wall that walk tests and sight must respect.
    WriteData("surfacemat.2da", qeltest::SurfaceMaterialText(qeltest::FloorAndWallMaterials()));
    // The table has to be loaded again after the file is written, or the wall material in row 2
    // would be unknown.
    g_pRules->m_p2DArrays->Load2DArrays_SurfaceMaterial();
    sDying.clear();
    sNoCollide.clear();
    sCreatureSpace = 0.5f;
    CQVSArea::SightCalls calls;
    calls.GetCreatureSpace = [](CQVSCreature*) { return sCreatureSpace; };
    calls.GetPersonalSpace = [](CQVSCreature*) { return sCreatureSpace; };
    calls.GetCameraSpace = [](CQVSCreature*) { return sCreatureSpace; };
    calls.IsDying = [](CQVSCreature* c) { return sDying.count(c->m_idSelf) ? 1 : 0; };
    calls.CollidesWithOthers = [](CQVSCreature* c) { return sNoCollide.count(c->m_idSelf) ? 0 : 1; };
    calls.StaticObjectTest = BoxTest;
    CQVSArea::s_cSightCalls = calls;
    state = CQVSArea::SearchState();
    state.m_fPersonalSpace = 0.6f;
    state.m_fCreatureSpace = 0.5f;
}

void SightTest::TearDown() {
    // The callbacks are static in CQVSArea and would otherwise stay in place after the test.
    CQVSArea::s_cSightCalls = CQVSArea::SightCalls();
    AreaTest::TearDown();
}

std::string SightTest::FanRoomText(const std::string& name, bool wall) {
    std::vector<qeltest::WalkmeshFace> faces = {{0, 1, 2, 1}, {0, 2, 3, 1}};
    if (wall) {
        // An upright triangle across the room at x = 7. It is 3 high at y = 5 and falls to the
        // floor at both sides, so at y = 2.5 it is only 1.5 high.
        faces.push_back({4, 5, 6, 2});
    }
    return qeltest::WriteRoomWalkmesh(
        name, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {7, 0, 0}, {7, 10, 0}, {7, 5, 3}}, faces);
}

CQVSArea* SightTest::LoadRooms(const std::string& areaName, const std::vector<LaidRoom>& rooms) {
    qeltest::LytLayout layout;
    for (const LaidRoom& r : rooms) {
        layout.rooms.push_back({r.name, r.x, r.y, 0});
    }
    // Both files must exist before LoadArea reads them.
    WriteData(areaName + ".lyt", qeltest::WriteLayout(layout));
    WriteData(areaName + ".are", WriteGff("ARE ", [](CResGFF&, CResStruct&) {}));
    CQVSArea* area = NewArea(areaName.c_str());
    EXPECT_EQ(area->LoadArea(0), 1);
    // The area only points to the fixture's state, so tests can change it after loading.
    area->m_pCurrentSearchState = &state;
    return area;
}

CQVSCreature* SightTest::AddCreature(CQVSArea* area, float x, float y) {
    CQVSCreature* c = new CQVSCreature();
    uint64_t id = Put(c, x);
    c->m_vPosition.y = y;
    EXPECT_EQ(area->AddObjectToArea(id, 0), 1);
    // Set again after joining the area, so that the creature stands exactly at x, y and height 0.
    c->m_vPosition = Vector(x, y, 0.0f);
    c->m_nCurrentHitPoints = 10;
    return c;
}

uint64_t SightTest::AddStatic(CQVSArea* area, CQVSObject* object, const Vector& boxMin,
                              const Vector& boxMax) {
    // The object itself is placed at the middle of its box along x.
    uint64_t id = Put(object, (boxMin.x + boxMax.x) / 2);
    area->AddStaticBoundingBox(id, boxMin, boxMax);
    return id;
}

}  // namespace areatest
