/*
 * Covers what an object keeps about itself: its id and entry in the object table, which lasts as
 * long as the object does, its hit points and the damage level derived from them, its position
 * with the dirty flags, and its portrait.
 */
#include "ObjectsWorld.h"

namespace objtest {
namespace {

class ObjectBase : public ObjectsWorld {};

TEST_F(ObjectBase, IdsAndTable) {
    FakeObject fresh(CGameObject::OBJECT_TYPE_PLACEABLE);
    FakeObject given(CGameObject::OBJECT_TYPE_PLACEABLE, 1234);
    EXPECT_NE(fresh.m_idSelf, uint64_t(CGameObject::INVALID_OBJECT_ID));
    EXPECT_EQ(given.m_idSelf, 1234u);
    CGameObject* found = nullptr;
    ASSERT_EQ(m_cTable.GetGameObject(1234, found), CGameObjectArray::SUCCESS);
    EXPECT_EQ(found, &given);
    { FakeObject gone(CGameObject::OBJECT_TYPE_PLACEABLE, 99); }
    EXPECT_EQ(m_cTable.GetGameObject(99, found), CGameObjectArray::NOT_FOUND);
    EXPECT_EQ(fresh.m_nCreationDay, 10u);
    EXPECT_EQ(fresh.m_nCreationTime, 1000u);
}

TEST_F(ObjectBase, DamageLevel) {
    struct Case {
        int32_t current;
        int32_t maximum;
        int level;
    };
    // The level follows the share of hit points left, from 0 for nearly unhurt to 5 for none. A
    // maximum of zero or less gives 5 whatever the current value, so it does not end in a division
    // by zero.
    const Case cases[] = {{100, 100, 0}, {95, 100, 0}, {80, 100, 1}, {50, 100, 2}, {30, 100, 3},
                          {24, 100, 4},  {0, 100, 5},  {-3, 100, 5}, {5, 0, 5},    {5, -2, 5}};
    for (const Case& c : cases) {
        FakeObject object(CGameObject::OBJECT_TYPE_PLACEABLE);
        object.m_nCurrentHitPoints = c.current;
        object.m_nBaseHitPoints = c.maximum;
        EXPECT_EQ(object.GetDamageLevel(), c.level) << c.current << "/" << c.maximum;
    }
}

TEST_F(ObjectBase, HitPointsAndPosition) {
    FakeObject object(CGameObject::OBJECT_TYPE_PLACEABLE);
    object.m_nCurrentHitPoints = 10;
    object.m_bMin1HP = 1;
    object.DoDamage(25);
    EXPECT_EQ(object.m_nCurrentHitPoints, 1);
    // 1 + 0x7FFF is 0x8000, which wraps to -0x8000. Passing 1 leaves the temporary points out.
    object.m_nTemporaryHitPoints = 0x7FFF;
    EXPECT_EQ(object.GetCurrentHitPoints(0), -0x8000);  // the sum is a 16-bit value
    EXPECT_EQ(object.GetCurrentHitPoints(1), 1);

    EXPECT_EQ(object.m_nDirtyFlags, 0u);
    object.SetPosition(Vector(0, 0, 0), 1, 0, 0);
    EXPECT_EQ(object.m_nDirtyFlags, 0u);
    // The last argument moves the object without marking it. The flag is set only by the third
    // call, a real move without that argument; the first one changed nothing.
    object.SetPosition(Vector(1, 0, 0), 1, 0, 1);
    EXPECT_EQ(object.m_nDirtyFlags, 0u);
    object.SetPosition(Vector(2, 0, 0), 1, 0, 0);
    EXPECT_EQ(object.IsDirtyFlagSet(1), 1);
    object.SetPortraitId(0xFFFE);
    EXPECT_EQ(object.GetPortraitId(), 0xFFFE);
    EXPECT_EQ(object.GetPortrait(), CResRef());
}

}  // namespace
}  // namespace objtest
