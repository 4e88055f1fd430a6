/*
 * Checks area-of-effect zones inside the ZoneTest server: lifetime, enter and exit detection,
 * shape geometry, heartbeat, and saving. A test places a zone, moves world time with Advance,
 * calls AIUpdate by hand and uses Deliver to let queued events reach their targets. It then
 * compares the scripts and signals in gRecord. Zones live on the heap because a delivered destroy
 * event deletes them, so a test deletes its zone itself only when no such event was delivered.
 */
#include <memory>

#include "CQVSAreaOfEffectObject.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CServerAIMaster.h"
#include "GffRoundTrip.h"
#include "ZoneWorld.h"

namespace zonetest {
namespace {

class ZoneObjectTest : public ZoneTest {
protected:
    // A zone of the shape at p in the test area (heap-held: a destroy event deletes it).
    CQVSAreaOfEffectObject* MakeZone(uint8_t shape, float a, float b, const Vector& p,
                                     const Vector& facing = Vector(0, 1, 0)) {
        CQVSAreaOfEffectObject* zone = new CQVSAreaOfEffectObject();
        // Shape, scripts and facing come before AddToArea, because adding a zone already looks for
        // creatures standing in it and queues their enter events without waiting for an AIUpdate.
        zone->SetShape(shape, a, b);
        zone->m_sScripts[CQVSAreaOfEffectObject::SCRIPT_ON_ENTER] = "enter";
        zone->m_sScripts[CQVSAreaOfEffectObject::SCRIPT_ON_EXIT] = "exit";
        zone->m_sScripts[CQVSAreaOfEffectObject::SCRIPT_HEARTBEAT] = "beat";
        zone->SetOrientation(facing);
        zone->AddToArea(m_pArea, p.x, p.y, p.z, 0);
        return zone;
    }

    // Keeps delivery order, and a destroy event shows up as -1.
    std::vector<int> SignalTypes(uint64_t target) {
        std::vector<int> types;
        for (const Signal& s : gRecord.signals) {
            if (s.target == target) {
                types.push_back(s.type);
            }
        }
        return types;
    }
};

// A global, so that the action handler, a lambda without captures, can still count its runs.
int g_actionsRun = 0;

TEST_F(ZoneObjectTest, TemporaryZoneDiesOnThirdPassWithoutRunningActions) {
    CQVSObject::SetActionHandler(6, [](CQVSObject*, CQVSObjectActionNode*) {
        ++g_actionsRun;
        // Reporting the action as in progress keeps it queued, so it runs again on the next pass.
        return CQVSObject::ACTION_IN_PROGRESS;
    });
    g_actionsRun = 0;
    CQVSAreaOfEffectObject* zone = MakeZone(0, 2.0f, 0.0f, Vector(50, 50, 0));
    uint64_t id = zone->m_idSelf;
    zone->SetDuration(CQVSAreaOfEffectObject::DURATION_TYPE_TEMPORARY, 2.5f);
    zone->AddAction(6, 0xFFFF, nullptr, nullptr, 0);
    // The 2.5 seconds become 2500 ms. Two passes of 1000 leave 1500 and then 500. The third pass
    // finds less than it needs, so the remainder stays at 500, the zone is destroyed and the
    // action count stays at 2.
    const struct {
        uint32_t remaining;
        int actions;
        bool destroyed;
    } passes[] = {{1500, 1, false}, {500, 2, false}, {500, 2, true}};
    for (const auto& pass : passes) {
        gRecord.signals.clear();
        Advance(1000);
        zone->AIUpdate();
        EXPECT_EQ(zone->m_nDuration, pass.remaining);
        EXPECT_EQ(g_actionsRun, pass.actions);
        Deliver();
        EXPECT_EQ(SignalTypes(id) == std::vector<int>{-1}, pass.destroyed);
    }
    // The destroy event has already deleted the zone, so there is no delete in this test.
    EXPECT_EQ(App()->GetGameObject(id), nullptr);
    EXPECT_EQ(m_pArea->m_aGameObjects.Contains(id), 0);
    // The handler table outlives the test, so the entry is taken out again.
    CQVSObject::SetActionHandler(6, nullptr);
}

TEST_F(ZoneObjectTest, CarriedCircleSweepingOverACreatureGivesEnterThenExit) {
    CQVSCreature* carrier = AddCreature(Vector(0, 0, 0));
    // The circle of radius 1 travels along y = 0 from x = 0 to 10. It passes 0.5 from this
    // creature but contains it neither at the start nor at the end, so only a test of the swept
    // path can notice it.
    CQVSCreature* bystander = AddCreature(Vector(5, 0.5f, 0));
    CQVSAreaOfEffectObject* zone = new CQVSAreaOfEffectObject();
    zone->SetShape(0, 1.0f, 0.0f);
    zone->m_sScripts[CQVSAreaOfEffectObject::SCRIPT_ON_ENTER] = "enter";
    zone->m_sScripts[CQVSAreaOfEffectObject::SCRIPT_ON_EXIT] = "exit";
    // The target is set before the zone is added, and the zone then appears in the carrier's
    // attached list.
    zone->SetTargetObjID(carrier->m_idSelf);
    zone->AddToArea(m_pArea, 0, 0, 0, 0);
    EXPECT_EQ(carrier->m_lstAttachedAreaOfEffects.Contains(zone->m_idSelf), 1);
    // Flushes whatever adding the zone queued, so the two signals counted below come from the
    // sweep.
    Deliver();
    gRecord.signals.clear();
    gRecord.scripts.clear();
    // The carrier's step sweeps its zone before it moves.
    Vector step(10, 0, 0);
    zone->UpdateSubAreas(&step);
    MoveCreature(carrier, step);
    Advance(100);
    zone->AIUpdate();
    Deliver();
    ASSERT_EQ(gRecord.signals.size(), 2u);
    // Type 12 goes with the enter script and 13 with the exit script, and both are delivered in
    // that order.
    EXPECT_EQ(gRecord.signals[0].type, 12);
    EXPECT_EQ(gRecord.signals[0].object0, bystander->m_idSelf);
    EXPECT_EQ(gRecord.signals[1].type, 13);
    EXPECT_EQ(gRecord.scripts, (std::vector<std::string>{"enter", "exit"}));
    EXPECT_EQ(zone->m_oidLastLeft, bystander->m_idSelf);
    EXPECT_EQ(bystander->m_lstSubAreas.m_nCount, 0);
    EXPECT_EQ(zone->m_vPosition.x, 10.0f);
    // Deleting the zone also has to take it off the carrier's list, or the carrier would keep a
    // dead id.
    delete zone;
    EXPECT_EQ(carrier->m_lstAttachedAreaOfEffects.m_nCount, 0);
}

TEST_F(ZoneObjectTest, RectangleInsideTest) {
    // Width 4 across the facing (+y), length 6 along it, centred at (10, 10).
    CQVSAreaOfEffectObject* zone = MakeZone(1, 4.0f, 6.0f, Vector(10, 10, 0));
    // Half of each size counts on either side of the centre, edges included: x from 8 to 12 and y
    // from 7 to 13, so 12.01 and 13.01 fall outside. The height limit lies between 3.5 and 3.7.
    const struct {
        Vector p;
        int inside;
    } cases[] = {
        {Vector(10, 10, 0), 1},     {Vector(12, 10, 0), 1},    {Vector(8, 10, 0), 1},
        {Vector(10, 13, 0), 1},     {Vector(10, 7, 0), 1},     {Vector(12.01f, 10, 0), 0},
        {Vector(10, 13.01f, 0), 0}, {Vector(10, 10, 3.5f), 1}, {Vector(10, 10, 3.7f), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zone->InAreaOfEffect(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
    }
    delete zone;
}

TEST_F(ZoneObjectTest, SegmentTests) {
    CQVSAreaOfEffectObject* circle = MakeZone(0, 2.0f, 0.0f, Vector(20, 20, 0));
    CQVSAreaOfEffectObject* rect = MakeZone(1, 4.0f, 6.0f, Vector(40, 40, 0));
    // Only crossing the outline counts, so a segment wholly inside gives 0, as from x = 39 to 41
    // in the rectangle spanning 38 to 42. The slanted segment passes 0.5 from the circle's centre
    // and crosses; the one at x = 23 is 3 away from it, beyond the radius of 2.
    const struct {
        CQVSAreaOfEffectObject* zone;
        Vector a, b;
        int crosses;
    } cases[] = {
        {circle, Vector(20, 15, 0), Vector(20, 25, 0), 1},
        {circle, Vector(19.5f, 19.5f, 0), Vector(20.5f, 20.5f, 0), 0},
        {circle, Vector(15, 20, 0), Vector(25, 21, 0), 1},
        {circle, Vector(15, 30, 0), Vector(25, 30, 0), 0},
        {circle, Vector(23, 15, 0), Vector(23, 25, 0), 0},
        {rect, Vector(30, 40, 0), Vector(50, 40, 0), 1},
        {rect, Vector(39, 40, 0), Vector(41, 40, 0), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.zone->LineSegmentIntersectAreaOfEffect(c.a, c.b), c.crosses)
            << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
    }
    delete circle;
    delete rect;
}

TEST_F(ZoneObjectTest, RemovalRunsExitScriptsAtOnce) {
    CQVSCreature* inside = AddCreature(Vector(30, 30, 0));
    AddCreature(Vector(40, 30, 0));
    // The first creature is 1 unit from the centre and inside the radius of 3; the second is about
    // 10 away and must cause no script.
    CQVSAreaOfEffectObject* zone = MakeZone(0, 3.0f, 0.0f, Vector(30, 31, 0));
    Deliver();
    EXPECT_EQ(gRecord.scripts, std::vector<std::string>{"enter"});
    gRecord.scripts.clear();
    // There is no Deliver after this call, so the exit script has to run inside RemoveFromArea
    // itself.
    zone->RemoveFromArea();
    EXPECT_EQ(gRecord.scripts, std::vector<std::string>{"exit"});
    EXPECT_EQ(zone->m_oidLastLeft, inside->m_idSelf);
    EXPECT_EQ(inside->m_lstSubAreas.m_nCount, 0);
    EXPECT_EQ(m_pArea->m_aGameObjects.Contains(zone->m_idSelf), 0);
    delete zone;
}

TEST_F(ZoneObjectTest, HeartbeatFirstOnlyStamps) {
    CQVSAreaOfEffectObject* zone = MakeZone(0, 1.0f, 0.0f, Vector(60, 60, 0));
    const struct {
        uint32_t advance;
        // The first pass only records the time, although 6000 ms have gone by. The next comes 5999
        // ms after that stamp, one short, and the last completes the 6000 ms and gives the beat.
        int beats;
    } passes[] = {{6000, 0}, {5999, 0}, {1, 1}};
    for (const auto& pass : passes) {
        Advance(pass.advance);
        zone->AIUpdate();
        EXPECT_EQ(std::count(gRecord.scripts.begin(), gRecord.scripts.end(), "beat"), pass.beats);
    }
    delete zone;
}

TEST_F(ZoneObjectTest, SavedZoneKeepsScriptsAndTag) {
    CQVSAreaOfEffectObject* zone = MakeZone(1, 4.0f, 6.0f, Vector(10, 10, 0));
    zone->m_sTag = "vfx_zone";
    zone->m_sScripts[CQVSAreaOfEffectObject::SCRIPT_USER_DEFINED] = "user";
    zone->m_nSpellSaveDC = 17;
    zone->SetDuration(CQVSAreaOfEffectObject::DURATION_TYPE_TEMPORARY, 12.0f);
    CQVSAreaOfEffectObject copy;
    qeltest::RoundTripGff(
        "GIT ", [&](CResGFF& writer, CResStruct& top) { ASSERT_EQ(zone->SaveEffect(&writer, &top), 1); },
        [&](CResGFF& reader, CResStruct& top) {
            // The saved zone is gone before its copy is read.
            delete zone;
            // Cleared so that the delete after the round trip does nothing when this callback has
            // run, yet still frees the zone when it has not.
            zone = nullptr;
            // Deleting the zone removed its tag, so the tag found at the end was registered by
            // loading the copy.
            EXPECT_EQ(gRecord.tags.count("vfx_zone"), 0u);
            ASSERT_EQ(copy.LoadEffect(&reader, &top), 1);
        });
    delete zone;
    // A failed ASSERT inside a lambda leaves only that lambda, so the test must stop here itself
    // before it reads the copy.
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(copy.m_nShape, 1);
    EXPECT_EQ(copy.m_fWidth, 4.0f);
    EXPECT_EQ(copy.m_fLength, 6.0f);
    EXPECT_EQ(copy.m_nSpellSaveDC, 17);
    // The duration is set in seconds and kept in milliseconds, so 12.0 reads back as 12000.
    EXPECT_EQ(copy.m_nDuration, 12000u);
    EXPECT_STREQ(copy.m_sScripts[CQVSAreaOfEffectObject::SCRIPT_ON_ENTER].CStr(), "enter");
    EXPECT_STREQ(copy.m_sScripts[CQVSAreaOfEffectObject::SCRIPT_ON_EXIT].CStr(), "exit");
    EXPECT_STREQ(copy.m_sScripts[CQVSAreaOfEffectObject::SCRIPT_HEARTBEAT].CStr(), "beat");
    EXPECT_STREQ(copy.m_sScripts[CQVSAreaOfEffectObject::SCRIPT_USER_DEFINED].CStr(), "user");
    EXPECT_EQ(gRecord.tags["vfx_zone"], copy.m_idSelf);
}

}  // namespace
}  // namespace zonetest
