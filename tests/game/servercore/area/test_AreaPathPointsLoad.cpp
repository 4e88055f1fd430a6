/*
 * Writes a small path-point file and a floor room, loads them as an area, and checks the graph in
 * memory. The loader orders points by X, so the stored destination indices must be renumbered to
 * match. The checks look first at the order, then at nearest-point lookup, then at the links,
 * which they read back through the sorted indices.
 */
#include <gtest/gtest.h>

#include <utility>

#include "AreaSightWorld.h"
#include "CResGFF.h"

namespace areatest {
namespace {

TEST_F(SightTest, LoadedPathPointsAreSortedByXWithTheirConnections) {
    // Listed right to left: (8, 8) - (5, 5) - (2, 2).
    const struct {
        float x, y;
        uint32_t count, first;
    } points[] = {{8, 8, 1, 0}, {2, 2, 1, 1}, {5, 5, 2, 2}};
    // Indices count points in file order, so 2, 2, 0, 1 means (8, 8) to (5, 5), (2, 2) to (5, 5),
    // then (5, 5) to both ends. After sorting, the same links read 1, 1, 2, 0.
    const uint32_t destinations[] = {2, 2, 0, 1};
    WriteData("ppth.pth", WriteGff("PTH ", [&](CResGFF& g, CResStruct& t) {
                  CResList list;
                  g.AddList(&list, &t, "Path_Points");
                  for (const auto& p : points) {
                      CResStruct e;
                      g.AddListElement(&e, &list, 2);
                      g.WriteFieldFLOAT(&e, p.x, "X");
                      g.WriteFieldFLOAT(&e, p.y, "Y");
                      g.WriteFieldDWORD(&e, p.count, "Conections");
                      g.WriteFieldDWORD(&e, p.first, "First_Conection");
                  }
                  CResList links;
                  g.AddList(&links, &t, "Path_Conections");
                  for (uint32_t d : destinations) {
                      CResStruct e;
                      g.AddListElement(&e, &links, 3);
                      g.WriteFieldDWORD(&e, d, "Destination");
                  }
              }));
    WriteData("floorp.wok", FloorRoomText("floorp", 10.0f, 0.0f));
    CQVSArea* area = LoadRooms("ppth", {{"floorp", 0, 0}});
    ASSERT_EQ(area->m_nPathPointCount, 3u);
    auto at = [area](uint32_t i) {
        return std::make_pair(area->m_pPathPoints[i].m_fX, area->m_pPathPoints[i].m_fY);
    };
    // Sorted X values are 2, 5 and 8, which is 2 + 3 * i.
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(at(i).first, 2.0f + 3.0f * static_cast<float>(i));
    }
    const struct {
        Vector p;
        float nearestX;
    } cases[] = {{Vector(7.5f, 7.2f, 0), 8}, {Vector(1.5f, 2.5f, 0), 2}, {Vector(5.5f, 4, 0), 5}};
    for (const auto& k : cases) {
        int32_t index = -1;
        ASSERT_EQ(area->ClosestPathPoint(k.p, &index), 1) << k.p.x;
        EXPECT_EQ(at(static_cast<uint32_t>(index)).first, k.nearestX) << k.p.x;
    }
    // The middle point still links to both ends, the ends to the middle.
    const CQVSPathPoint& middle = area->m_pPathPoints[1];
    ASSERT_EQ(middle.m_nConnections, 2u);
    EXPECT_EQ(at(area->m_pConnections[middle.m_nFirstConnection]), std::make_pair(8.0f, 8.0f));
    EXPECT_EQ(at(area->m_pConnections[middle.m_nFirstConnection + 1]), std::make_pair(2.0f, 2.0f));
    // Each end's m_nFirstConnection must move with its point, or the two ends would read each
    // other's slots.
    for (uint32_t end : {0u, 2u}) {
        EXPECT_EQ(area->m_pConnections[area->m_pPathPoints[end].m_nFirstConnection], 1u);
    }
}

}  // namespace
}  // namespace areatest
