/*
 * Checks the area and room base classes: where two segments meet, how static bounding boxes are
 * stored as their list grows and shrinks, and how a room picks its environment audio. Each test
 * builds its own objects and reads their fields directly, so the tests share no state and can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CQVArea.h"
#include "CQVRoom.h"

namespace {

TEST(AreaBases, IntersectLineSegmentsTable) {
    const struct {
        const char* what;
        float s[8];
        int meet;
        float x, y;
    } cases[] = {
        {"crossing", {0, 0, 2, 2, 0, 2, 2, 0}, 1, 1, 1},
        {"end point touch", {0, 0, 2, 2, 2, 2, 4, 0}, 1, 2, 2},
        {"parallel same way", {0, 0, 2, 2, 1, 0, 3, 2}, 0, 0, 0},
        {"collinear opposite ways", {0, 0, 2, 2, 3, 3, 1, 1}, 0, 0, 0},
        {"apart", {0, 0, 1, 1, 0, 5, 1, 4}, 0, 2.5f, 2.5f},
        {"first vertical", {1, -1, 1, 1, 0, 0, 2, 0}, 1, 1, 0},
        {"second vertical", {0, 0, 2, 0, 1, -1, 1, 1}, 1, 1, 0},
        {"both vertical", {1, 0, 1, 2, 1, 1, 1, 3}, 0, 0, 0},
        {"both vertical apart", {1, 0, 1, 2, 2, 0, 2, 2}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        float x = 0.0f, y = 0.0f;
        const float* s = c.s;
        EXPECT_EQ(CQVArea::IntersectLineSegments(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], &x, &y), c.meet)
            << c.what;
        // Parallel and vertical rows would divide by zero in a plain slope formula, so both
        // outputs must stay numbers even when nothing meets.
        EXPECT_FALSE(std::isnan(x) || std::isnan(y)) << c.what;
        if (c.meet) {
            EXPECT_FLOAT_EQ(x, c.x) << c.what;
            EXPECT_FLOAT_EQ(y, c.y) << c.what;
        }
    }
}

TEST(AreaBases, NinthBoxDoublesTheCapacityInOrder) {
    CQVArea area;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(area.AddStaticBoundingBox(100 + i, Vector(i, 0, 0), Vector(i, 1, 1)), i + 1);
    }
    EXPECT_EQ(area.m_nStaticBoxCapacity, 8);
    EXPECT_EQ(area.AddStaticBoundingBox(108, Vector(8, 0, 0), Vector(8, 1, 1)), 9);
    EXPECT_EQ(area.m_nStaticBoxCapacity, 16);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(area.m_pStaticBoxIds[i], uint64_t(100 + i));
        EXPECT_EQ(area.m_pStaticBoxCorners[i * 2].x, float(i));
    }
    // Box 103 sits at index 3. Removing it moves the later entries down by one, so index 3 now
    // holds 104 and its second corner, at 3 * 2 + 1 = 7, has x 4.
    EXPECT_EQ(area.RemoveStaticBoundingBox(103), 1);
    EXPECT_EQ(area.RemoveStaticBoundingBox(103), 0);
    EXPECT_EQ(area.m_nStaticBoxCount, 8);
    EXPECT_EQ(area.m_pStaticBoxIds[3], 104u);
    EXPECT_EQ(area.m_pStaticBoxCorners[3 * 2 + 1].x, 4.0f);
}

TEST(AreaBases, RoomEnvironmentAudio) {
    const CQelString names[2] = {CQelString("Other"), CQelString("ROOM01")};
    const int32_t audio[2] = {3, 4};
    const float scales[2] = {0.1f, 0.2f};
    CQVRoom room;
    room.SetRoomInfo(CResRef("room01"), Vector(1, 2, 3));
    room.SetRoomEnvAudioProps(2, names, audio, scales);
    // The name matches without regard to case, so entry 1 of the table supplies both the 4 and the
    // 0.2.
    EXPECT_EQ(room.m_nEnvAudio, 4);
    EXPECT_FLOAT_EQ(room.m_fAmbientScale, 0.2f);
    CQVRoom empty;
    empty.SetRoomInfo(CResRef("****"), Vector());
    EXPECT_EQ(empty.m_bNullRoom, 1);
    empty.SetRoomEnvAudioProps(2, names, audio, scales);
    EXPECT_EQ(empty.m_nEnvAudio, 0);
}

}  // namespace
