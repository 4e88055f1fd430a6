/*
 * Tests the trigger object as a plain region, as an area transition and as a mine. Tests either
 * build a trigger with Make, whose outline is the shared 10 by 10 square, or load one from GFF
 * data. Script events go through Signal straight into the trigger's EventHandler, and the tests
 * then compare what m_world recorded: scripts run, feedback, deleted keys, fades and moves. Events
 * that the trigger posts for later are taken out with Drain; a test that needs their effect calls
 * the handler again itself. Loops that share m_world clear the records they compare before each
 * case.
 */
#include <gtest/gtest.h>

#include "CGameEffect.h"
#include "CQVSTrigger.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "GffRoundTrip.h"
#include "CScriptEvent.h"
#include "PlaceablesWorld.h"

namespace plctest {
namespace {

const uint64_t kTriggersHero = 0x10;
const Vector kSquare[4] = {Vector(0, 0, 0), Vector(10, 0, 0), Vector(10, 10, 0), Vector(0, 10, 0)};

class Triggers : public PlaceablesWorld {
protected:
    // Kind 1 makes an area transition and kind 2 a mine; any other value leaves both flags off,
    // which gives a plain trigger. The caller owns the result and must delete it, unless a destroy
    // event has already done so.
    CQVSTrigger* Make(int kind) {
        // The id 0x20 is 32 in decimal, which is the suffix of the expected script records such as
        // "trap@32".
        CQVSTrigger* trigger = new CQVSTrigger(0x20);
        trigger->m_bAreaTransition = kind == 1;
        trigger->m_bTrap = kind == 2;
        trigger->SetPolygon(kSquare, 4);
        return trigger;
    }
    // Runs the handler at once, without the event queue. The given object is both the caller and
    // the event's first object, and ints carries extra parameters such as the pending id of a
    // transition.
    void Signal(CQVSTrigger* trigger, uint16_t type, uint64_t object0, std::vector<int32_t> ints = {}) {
        trigger->EventHandler(CServerAIMaster::EVENT_SIGNAL_EVENT, object0, Event(type, object0, ints), 0, 0);
    }
};

TEST_F(Triggers, PointsInsideThePolygonOrTheMineRadius) {
    struct Case {
        int trap;
        Vector point;
        int inside;
    } cases[] = {
        {0, Vector(5, 5, 0), 1},
        {0, Vector(15, 5, 0), 0},
        {0, Vector(5, -1, 0), 0},
        {1, Vector(2, 0, 0), 1},
        {1, Vector(2.5f, 0, 0), 1},
        // Inside the square, but beyond the mine's radius of row 17 (2.5).
        {1, Vector(5, 5, 0), 0},
    };
    CQVSTrigger* trigger = Make(0);
    // The mine rows depend on this range: with another value the point at 2.5 would no longer lie
    // exactly on the edge.
    EXPECT_FLOAT_EQ(CQVSTrigger::m_fTrapRadiusRange, 2.5f);
    for (const Case& c : cases) {
        // The flag alone switches the same trigger from polygon to radius. The expected answers
        // fit a distance from the origin: (2.5, 0) lies exactly at 2.5 and still counts as inside,
        // while (5, 5) is about 7.07 away and does not.
        trigger->m_bTrap = c.trap;
        EXPECT_EQ(trigger->InTrigger(c.point), c.inside)
            << c.point.x << "," << c.point.y << " trap " << c.trap;
    }
    delete trigger;
}

TEST_F(Triggers, ClosestAndNearestPoints) {
    CQVSTrigger* trigger = Make(0);
    Vector out;
    // The answer is a sampled grid point inside the square, not the closest point of its edge.
    // Both (8, 4) and (8, 6) lie the square root of 17 away from (12, 5), so the order in which
    // the grid is walked decides between them.
    ASSERT_EQ(trigger->GetClosestPointWithinTrigger(Vector(12, 5, 0), out), 1);
    EXPECT_FLOAT_EQ(out.x, 8.0f);
    EXPECT_FLOAT_EQ(out.y, 4.0f) << "ties keep the first grid point";
    // Here the point is projected onto the outline itself: (12, 5) meets the edge x = 10 at (10,
    // 5).
    EXPECT_EQ(trigger->CalculateNearestPoint(Vector(12, 5, 0), out), 1);
    EXPECT_FLOAT_EQ(out.x, 10.0f);
    EXPECT_FLOAT_EQ(out.y, 5.0f);
    delete trigger;
}

TEST_F(Triggers, DetectAndDisarmDCsFollowDifficulty) {
    // Difficulty 0 takes 5 off the modifier and stops at 1: 3 gives -2 and so 1, 6 gives 1, 7
    // gives 2. Difficulty 2 adds 5, so 3 becomes 8. Difficulty 1 and the out-of-range 9 leave the
    // modifier as it is.
    struct Case {
        int difficulty;
        int modifier;
        int dc;
    } cases[] = {{0, 3, 1}, {1, 3, 3}, {2, 3, 8}, {0, 5, 1}, {0, 6, 1}, {0, 7, 2}, {9, 3, 3}};
    CQVSTrigger* trigger = Make(2);
    for (const Case& c : cases) {
        m_world.difficulty = c.difficulty;
        trigger->m_nDetectDCMod = c.modifier;
        // Both modifiers get the same number, so one expected value serves for the detect and the
        // disarm DC.
        trigger->m_nDisarmDCMod = c.modifier;
        EXPECT_EQ(trigger->GetDetectDC(), c.dc) << c.difficulty << " " << c.modifier;
        EXPECT_EQ(trigger->GetDisarmDC(), c.dc);
    }
    delete trigger;
}

TEST_F(Triggers, ClickOnATransitionRunsTheTransitionScript) {
    // For a transition, both "default" and an empty name fall back to the common transition
    // script, while a name of its own is kept. A plain trigger has no such fallback and runs
    // "default" literally.
    struct Case {
        int kind;
        const char* script;
        const char* runs;
    } cases[] = {{1, "default", "VQ_G0_Transition@32"},
                 {1, "", "VQ_G0_Transition@32"},
                 {1, "my_click", "my_click@32"},
                 {0, "default", "default@32"}};
    Creature(kTriggersHero);
    for (const Case& c : cases) {
        CQVSTrigger* trigger = Make(c.kind);
        trigger->m_sScripts[CQVSTrigger::SCRIPT_ON_CLICK] = c.script;
        m_world.scripts.clear();
        // Type 30 is the click event. It runs the on-click script and also records the clicking
        // creature as the last one entered, though nobody walked in.
        Signal(trigger, 30, kTriggersHero);
        EXPECT_EQ(Scripts(), c.runs);
        EXPECT_EQ(trigger->m_oidLastEntered, kTriggersHero);
        delete trigger;
    }
}

TEST_F(Triggers, MinesFireOrAreDisarmedByTheKey) {
    // Without the key the mine fires, running the trap script before the enter script, and is
    // destroyed only if it is one-shot. With the key the disarm script runs instead, and the key
    // is deleted only when autoRemove is set. A creature with feat 238 causes no script, no
    // feedback and no destruction.
    struct Case {
        bool key;
        int autoRemove;
        int oneShot;
        uint16_t feat;
        const char* scripts;
        bool destroyed;
        bool keyDeleted;
    } cases[] = {
        {false, 0, 1, 0, "trap@32 enter@32", true, false},
        {false, 0, 0, 0, "trap@32 enter@32", false, false},
        {true, 0, 1, 0, "disarm@32", true, false},
        {true, 1, 1, 0, "disarm@32", true, true},
        {false, 0, 1, 238, "", false, false},
    };
    // The creature gets 5 and the mine faction 1, so they do not share a faction; together with
    // reputation 0 this lets the mine fire.
    Creature(kTriggersHero, 5);
    m_world.reputation = 0;
    for (const Case& c : cases) {
        m_world.scripts.clear();
        m_world.feedback.clear();
        m_world.keysDeleted.clear();
        m_world.keyHolders = c.key ? std::set<uint64_t>{kTriggersHero} : std::set<uint64_t>{};
        // A feat of 0 in the table means that the creature has none, hence the empty set.
        m_world.feats[kTriggersHero] = c.feat ? std::set<uint16_t>{c.feat} : std::set<uint16_t>{};
        CQVSTrigger* trigger = Make(2);
        trigger->m_nFactionId = 1;
        trigger->m_bAutoRemoveKey = c.autoRemove;
        trigger->m_bTrapOneShot = c.oneShot;
        // Each script gets a different name, so the recorded string shows both which ones ran and
        // in what order.
        trigger->m_sScripts[CQVSTrigger::SCRIPT_TRAP_TRIGGERED] = "trap";
        trigger->m_sScripts[CQVSTrigger::SCRIPT_ON_ENTER] = "enter";
        trigger->m_sScripts[CQVSTrigger::SCRIPT_ON_DISARM] = "disarm";
        Signal(trigger, 12, kTriggersHero);
        EXPECT_EQ(Scripts(), c.scripts);
        // One feedback message belongs to a mine that goes off; disarming by key and immunity by
        // feat give none.
        EXPECT_EQ(m_world.feedback.size(), (!c.key && !c.feat) ? 1u : 0u);
        EXPECT_EQ(m_world.keysDeleted.count(kTriggersHero) == 1, c.keyDeleted);
        // Destruction is posted as an event rather than done inside the entry handler, so the
        // trigger is still valid here. Draining also keeps the event from being counted in the
        // next case.
        std::vector<Queued> queued = Drain();
        bool destroyed = queued.size() == 1 && queued[0].kind == CServerAIMaster::EVENT_DESTROY_OBJECT &&
                         queued[0].object == 0x20;
        EXPECT_EQ(destroyed, c.destroyed) << c.scripts;
        if (destroyed) {
            // The destroy event deletes the mine.
            trigger->EventHandler(CServerAIMaster::EVENT_DESTROY_OBJECT, 0x20, nullptr, 0, 0);
            CGameObject* gone = nullptr;
            // The pointer is dead after the destroy event, so the check goes by id. The id must be
            // free again because the next case builds its mine under 0x20 too.
            EXPECT_NE(m_cTable.GetGameObject(0x20, gone), CGameObjectArray::SUCCESS)
                << "mine still registered";
        } else {
            delete trigger;
        }
    }
}

TEST_F(Triggers, FriendlyCreaturesDoNotSetOffMines) {
    CQVSObject* hero = Creature(kTriggersHero, 1);
    CQVSTrigger* trigger = Make(2);
    trigger->m_nFactionId = 1;
    m_world.reputation = 0;
    // Creature and mine share faction 1. With 0 as second argument that protects the creature even
    // at reputation 0; with 1 the same creature sets the mine off.
    EXPECT_EQ(trigger->GetCanFireMineOnObject(hero->m_idSelf, 0), 0);
    EXPECT_EQ(trigger->GetCanFireMineOnObject(hero->m_idSelf, 1), 1);
    // Party membership and feat 239 are both given, so the missing leader is the only reason left
    // why the party immunity does not apply.
    m_world.partyMembers.insert(kTriggersHero);
    m_world.feats[kTriggersHero] = {239};
    EXPECT_EQ(trigger->GetCanFireMineOnObject(hero->m_idSelf, 1), 1) << "no leader known: no party immunity";
    delete trigger;
}

TEST_F(Triggers, TransitionFadesThenMovesOnTheDelayedEvent) {
    Creature(kTriggersHero);
    m_world.players.insert(kTriggersHero);
    CQVSTrigger* trigger = Make(1);
    trigger->SetArea(m_pArea);
    trigger->m_sLinkedToModule = "mod_b";
    trigger->m_sLinkedTo = "wp_in";
    // An entry without parameters only begins the transition: it starts the fade, marks the
    // transition as pending and posts a second event of the same type 12. No one is moved yet.
    Signal(trigger, 12, kTriggersHero);
    EXPECT_EQ(m_world.fades, 1);
    EXPECT_EQ(m_world.transitionPending, 1);
    uint32_t id = m_world.pendingId;
    std::vector<Queued> queued = Drain();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].scriptType, 12);
    // The second integer carries the pending id, by which the handler tells the delayed event from
    // a fresh entry and from one left over by an earlier transition.
    EXPECT_EQ(queued[0].params.ints, (std::vector<int32_t>{0, static_cast<int32_t>(id)}));
    // A stale id changes nothing; the matching one moves the party.
    Signal(trigger, 12, kTriggersHero, {0, static_cast<int32_t>(id + 7)});
    EXPECT_TRUE(m_world.moves.empty());
    EXPECT_EQ(m_world.transitionPending, 1);
    Signal(trigger, 12, kTriggersHero, {0, static_cast<int32_t>(id)});
    // A move is recorded as module and waypoint, joined by a colon. Moving also ends the pending
    // state, checked next.
    EXPECT_EQ(m_world.moves, std::vector<std::string>{"mod_b:wp_in"});
    EXPECT_EQ(m_world.transitionPending, 0);
    // During a conversation an entry only clears the pending state.
    m_world.dialogState = 1;
    m_world.transitionPending = 1;
    Signal(trigger, 12, kTriggersHero);
    EXPECT_EQ(m_world.transitionPending, 0);
    // Still the one fade of the first entry, so the entry during the conversation began no new
    // transition.
    EXPECT_EQ(m_world.fades, 1);
    trigger->SetArea(nullptr);
    delete trigger;
}

TEST_F(Triggers, HeartbeatAfterSixSeconds) {
    // The limit is inclusive. The last heartbeat was at 1000, so a world time of 6999 on the same
    // day is too early and 7000 runs the script.
    struct Case {
        uint32_t elapsed;
        bool runs;
    } cases[] = {{5999, false}, {6000, true}};
    for (const Case& c : cases) {
        CQVSTrigger* trigger = Make(0);
        trigger->m_sScripts[CQVSTrigger::SCRIPT_HEARTBEAT] = "beat";
        trigger->m_nLastHeartbeatDay = 10;
        trigger->m_nLastHeartbeatTime = 1000;
        m_cTimer.SetWorldTime(10, 1000 + c.elapsed, 0);
        m_world.scripts.clear();
        trigger->AIUpdate();
        EXPECT_EQ(m_world.scripts.size(), c.runs ? 1u : 0u) << c.elapsed;
        // The stamp moves to the current time only when the heartbeat ran; moving it on every
        // update would keep pushing the next one away.
        EXPECT_EQ(trigger->m_nLastHeartbeatTime, c.runs ? 1000 + c.elapsed : 1000u);
        delete trigger;
    }
}

TEST_F(Triggers, IgnoredEventDataIsFreed) {
    CQVSTrigger* trigger = Make(0);
    CGameEffect* effect = new CGameEffect(1);
    // The effect is not deleted here, because the handler takes over event data even for an event
    // the trigger has no use for. Deleting it again would free it twice. No value is compared, so
    // a mistake shows only as a crash or under a memory checker.
    trigger->EventHandler(CServerAIMaster::EVENT_APPLY_EFFECT, 0, effect, 0, 0);
    Signal(trigger, 3, kTriggersHero);
    delete trigger;
}

TEST_F(Triggers, GeometrySkipsForeignElementsAndCompacts) {
    qeltest::RoundTripGff(
        "UTT ",
        [](CResGFF& gff, CResStruct& top) {
            gff.WriteFieldFLOAT(&top, 100.0f, "XPosition");
            gff.WriteFieldFLOAT(&top, 0.0f, "YPosition");
            gff.WriteFieldFLOAT(&top, 0.0f, "ZPosition");
            CResList list;
            gff.AddList(&list, &top, "Geometry");
            // Only elements of type 3 are outline points; the 7 at index 1 must be passed over
            // without leaving a gap.
            const uint32_t types[4] = {3, 7, 3, 3};
            for (int i = 0; i < 4; ++i) {
                CResStruct element;
                gff.AddListElement(&element, &list, types[i]);
                gff.WriteFieldFLOAT(&element, static_cast<float>(i), "PointX");
            }
        },
        [](CResGFF& gff, CResStruct& top) {
            CQVSTrigger trigger(0x21);
            ASSERT_EQ(trigger.LoadTrigger(&gff, &top), 1);
            ASSERT_EQ(trigger.m_nNumPoints, 3);
            ASSERT_EQ(trigger.m_nOutlineVertices, 3);
            // Points are stored relative to the trigger's position, so PointX 0, 2 and 3 become
            // 100, 102 and 103; 101 is missing with the skipped element.
            const float xs[3] = {100, 102, 103};
            for (int i = 0; i < 3; ++i) {
                // The outline indices are numbered after the skipping, 0 to 2, and so stay within
                // the three stored vertices.
                EXPECT_EQ(trigger.m_pnOutlineVertices[i], i);
                EXPECT_FLOAT_EQ(trigger.m_pvVertices[i].x, xs[i]);
            }
        });
}

TEST_F(Triggers, GeometryStopsWhereTheListDataEnds) {
    // The list holds two elements in each case, and only its count word is changed. A smaller
    // count is obeyed, while a huge one must end at the data: 0xFFFFFFF0 still gives 2 points.
    struct Case {
        uint32_t count;
        int points;
    } cases[] = {{2, 2}, {1, 1}, {0xFFFFFFF0u, 2}};
    for (const Case& c : cases) {
        CResGFF writer;
        CResStruct top;
        ASSERT_EQ(writer.CreateGFFFile(&top, "UTT ", "V2.0"), 1);
        CResList list;
        writer.AddList(&list, &top, "Geometry");
        for (int i = 0; i < 2; ++i) {
            CResStruct element;
            writer.AddListElement(&element, &list, 3);
            writer.WriteFieldFLOAT(&element, 1.0f, "PointX");
        }
        std::vector<uint8_t> bytes;
        uint32_t size = 0;
        ASSERT_EQ(writer.WriteGFFData(bytes, size), 1);
        // The count word leads the list-index block, whose offset is header word 12.
        uint32_t at = bytes[48] | bytes[49] << 8 | bytes[50] << 16 | uint32_t(bytes[51]) << 24;
        // Header word 12 starts at byte 48. Only one list was written, so its count is the first
        // word of that block; the four bytes must lie inside the buffer before they are
        // overwritten.
        ASSERT_LE(at + 4, bytes.size());
        for (int b = 0; b < 4; ++b) {
            // Low byte first, as GFF stores its numbers: a count of 1 becomes 01 00 00 00.
            bytes[at + b] = static_cast<uint8_t>(c.count >> (8 * b));
        }
        CResGFF reader;
        ASSERT_EQ(reader.LoadGFFFromMemory("UTT ", bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
        CResStruct readTop;
        ASSERT_EQ(reader.GetTopLevelStruct(&readTop), 1);
        CQVSTrigger trigger(0x21);
        trigger.LoadTrigger(&reader, &readTop);
        EXPECT_EQ(trigger.m_nNumPoints, c.points) << c.count;
    }
}

TEST_F(Triggers, TypeDecidesKindAndCursor) {
    // Type 1 forces the cursor to 1 and type 2 forces it to 0, whatever the file holds. A missing
    // type behaves like type 0: neither flag is set and the stored cursor is kept.
    struct Case {
        bool hasType;
        int32_t type;
        uint8_t cursor;
        int transition, trap;
        uint8_t wantCursor;
    } cases[] = {{false, 0, 1, 0, 0, 1}, {true, 1, 0, 1, 0, 1}, {true, 2, 1, 0, 1, 0}, {true, 0, 3, 0, 0, 3}};
    for (const Case& c : cases) {
        qeltest::RoundTripGff(
            "UTT ",
            [&](CResGFF& gff, CResStruct& top) {
                gff.WriteFieldBYTE(&top, c.cursor, "Cursor");
                if (c.hasType) {
                    gff.WriteFieldINT(&top, c.type, "Type");
                }
            },
            [&](CResGFF& gff, CResStruct& top) {
                CQVSTrigger trigger(0x21);
                trigger.LoadTrigger(&gff, &top);
                EXPECT_EQ(trigger.m_bAreaTransition, c.transition);
                EXPECT_EQ(trigger.m_bTrap, c.trap);
                EXPECT_EQ(trigger.m_nCursor, c.wantCursor);
            });
    }
}

TEST_F(Triggers, SavedTriggerReadsBackTheSame) {
    CQVSTrigger* saved = Make(2);
    // A position off the origin makes the vertex comparison at the end fail if saving and loading
    // did not treat the offset alike.
    saved->SetPosition(Vector(4, 5, 6), 0, 1, 0);
    // Trap type 1 is what leads to the modifiers 9 and 20 after loading; they are not set on the
    // saved trigger.
    saved->m_nTrapType = 1;
    saved->m_sTag = "mine01";
    saved->m_sLinkedTo = "wp_x";
    saved->m_sLinkedToModule = "mod_c";
    saved->m_nLoadScreenID = 12;
    saved->m_bSetByPlayerParty = 1;
    saved->m_fHighlightHeight = 0.5f;
    qeltest::RoundTripGff(
        "UTT ", [&](CResGFF& gff, CResStruct& top) { saved->SaveTrigger(&gff, &top); },
        [&](CResGFF& gff, CResStruct& top) {
            // Loaded under another id, because the saved trigger still exists as 0x20.
            CQVSTrigger loaded(0x22);
            ASSERT_EQ(loaded.LoadTrigger(&gff, &top), 1);
            EXPECT_EQ(loaded.m_bTrap, 1);
            EXPECT_EQ(loaded.m_nTrapType, 1);
            EXPECT_STREQ(loaded.m_sTag.CStr(), "mine01");
            EXPECT_STREQ(loaded.m_sLinkedTo.CStr(), "wp_x");
            EXPECT_STREQ(loaded.m_sLinkedToModule.CStr(), "mod_c");
            EXPECT_EQ(loaded.m_nLoadScreenID, 12);
            EXPECT_EQ(loaded.m_bSetByPlayerParty, 1);
            EXPECT_FLOAT_EQ(loaded.m_fHighlightHeight, 0.5f);
            // Modifiers come back from the traps table.
            EXPECT_EQ(loaded.m_nDetectDCMod, 9);
            EXPECT_EQ(loaded.m_nDisarmDCMod, 20);
            ASSERT_EQ(loaded.m_nNumPoints, 4);
            for (int i = 0; i < 4; ++i) {
                EXPECT_FLOAT_EQ(loaded.m_pvVertices[i].x, saved->m_pvVertices[i].x);
                EXPECT_FLOAT_EQ(loaded.m_pvVertices[i].y, saved->m_pvVertices[i].y);
            }
        });
    delete saved;
}

}  // namespace
}  // namespace plctest
