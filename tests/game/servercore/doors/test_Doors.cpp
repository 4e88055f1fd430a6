// Opening sides and linked doors, lock and trap DCs, the saved form, destruction.
#include <vector>

#include "CQVDoorSurfaceMesh.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "DoorsWorld.h"

namespace doortest {
namespace {

using Doors = DoorsWorld;

// One row per opener position. The offset is added to a door at (10, 10), so an offset y of 2 puts
// the opener at y = 12.
struct SideCase {
    const char* name;
    Vector opener;  // relative to the door, which faces +y
    bool openerExists;
    uint8_t expectedState;
    int32_t expectedAnimation;
};

// The side follows the opener's y offset from the door: +2 gives state 1, while -2 and exactly 0
// give state 2, so the door's own plane counts as behind. An id that resolves to no object also
// gives 2. The linked door must take the same target state as the door that received the event.
TEST_F(Doors, OpensAwayFromTheOpenerTogetherWithItsLinkedDoor) {
    const SideCase cases[] = {
        {"in front", Vector(0.5f, 2.0f, 0.0f), true, 1, 10050},
        {"behind", Vector(0.0f, -2.0f, 0.0f), true, 2, 10051},
        {"on the plane", Vector(3.0f, 0.0f, 0.0f), true, 2, 10051},
        {"no opener", Vector(0.0f, 2.0f, 0.0f), false, 2, 10051},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.name);
        CQVSDoor door;
        CQVSDoor other;
        door.m_vPosition = Vector(10.0f, 10.0f, 0.0f);
        door.SetOrientation(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        door.m_nLinkedToFlags = 1;
        door.m_sLinkedTo = "Cellar_Door";
        // The link is written Cellar_Door but registered in lower case, so the linked door is
        // found only if case is folded on the way to the lookup.
        g_fakes.tags["cellar_door"] = other.m_idSelf;
        Creature opener;
        opener.m_vPosition = door.m_vPosition + c.opener;
        // In the last case a creature still stands in front of the door but the event carries
        // another id. Had its position been used, the result would be 1 instead of 2.
        uint64_t openerId = c.openerExists ? opener.m_idSelf : 0x7F0000FF;
        door.EventHandler(CServerAIMaster::EVENT_OPEN_OBJECT, openerId, nullptr, 10, 1000);
        EXPECT_EQ(door.GetTargetState(), c.expectedState);
        // The event sets the target alone. The open state stays 0 until MoveToNextOpenState is
        // called, whose return value is the state reached.
        EXPECT_EQ(door.GetOpenState(), 0);
        EXPECT_EQ(door.m_nAnimation, c.expectedAnimation);
        EXPECT_EQ(door.m_oidLastOpener, openerId);
        EXPECT_EQ(other.GetTargetState(), c.expectedState);
        EXPECT_EQ(door.MoveToNextOpenState(), c.expectedState);
    }
}

struct LockCase {
    uint8_t kind;
    int difficulty;
    uint8_t storedDC;
    int8_t modifier;
    uint8_t pcLevel;
    uint8_t expected;
};

// Kinds 0, 1 and 2 give 16 plus 5 per difficulty step plus the modifier: 21 - 4 = 17. The kind 3
// rows fit the same sum with 7 and the spawn level added: 21 + 7 + 5 = 33 and 26 + 7 + 10 + 2 =
// 45. Kind 4 starts from the stored DC and moves it by -5, 0 or +5, held at 0, so a stored 3
// becomes 0, 3 or 8.
TEST_F(Doors, OpenLockDCFollowsKindAndDifficulty) {
    const LockCase cases[] = {
        {0, 0, 0, 0, 0, 16}, {1, 0, 0, 0, 0, 16},  {2, 0, 0, 0, 0, 16}, {0, 1, 0, 0, 0, 21},
        {1, 2, 0, 0, 0, 26}, {2, 1, 0, -4, 0, 17}, {3, 1, 0, 0, 5, 33}, {3, 2, 0, 2, 10, 45},
        {4, 0, 3, 0, 0, 0},  {4, 1, 3, 0, 0, 3},   {4, 2, 3, 0, 0, 8},  {4, 0, 5, 0, 0, 0},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.difficulty << " " << int(c.storedDC));
        g_fakes.difficulty = c.difficulty;
        CQVSDoor door;
        door.m_nOpenLockDiff = c.kind;
        door.m_nOpenLockDC = c.storedDC;
        door.m_nOpenLockDiffMod = c.modifier;
        door.m_nPCLevelAtSpawn = c.pcLevel;
        EXPECT_EQ(door.GetOpenLockDC(), c.expected);
    }
}

// Difficulty 0 takes 5 off and holds the result at 1: 10 gives 5, while 3, 5 and 6 give 1.
// Difficulty 2 adds 5, and 253 + 5 = 258 does not fit in the byte and comes back as 2.
TEST_F(Doors, TrapDCsFollowDifficultyAndStayAtLeastOne) {
    const struct {
        int difficulty;
        uint8_t stored;
        uint8_t expected;
    } cases[] = {{0, 3, 1}, {0, 5, 1}, {0, 6, 1}, {0, 10, 5}, {1, 10, 10}, {2, 10, 15}, {2, 253, 2}};
    for (const auto& c : cases) {
        g_fakes.difficulty = c.difficulty;
        CQVSDoor door;
        // Both fields get the same stored byte because the two getters share one column of
        // expected results.
        door.m_nDisarmDC = c.stored;
        door.m_nTrapDetectDC = c.stored;
        EXPECT_EQ(door.GetDisarmDC(), c.expected) << c.difficulty << " " << int(c.stored);
        EXPECT_EQ(door.GetDetectDC(), c.expected);
    }
}

// Writes the door into a fresh GFF in memory and returns its bytes. The checks are EXPECT, since
// ASSERT cannot be used in a function that returns a value; a failed step is reported and the
// bytes are still returned.
std::vector<uint8_t> Save(CQVSDoor& door) {
    CResGFF gff;
    CResStruct top;
    EXPECT_EQ(gff.CreateGFFFile(&top, "UTD ", "V2.0"), 1);
    EXPECT_EQ(door.SaveDoor(&gff, &top), 1);
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    EXPECT_EQ(gff.WriteGFFData(bytes, size), 1);
    return bytes;
}

// The door is saved, loaded into a second door and saved again. The few fields read directly pin
// down particular values, and comparing the two byte strings covers the remaining saved fields. A
// field added to the saved form should be given a value here that differs from its default, or
// losing it may go unnoticed.
TEST_F(Doors, SavedDoorLoadsBackUnchanged) {
    // At difficulty 0 a stored disarm DC of 3 reads back as 1 through the getter. The two values
    // must differ for the test to tell a saved raw field from a saved adjusted one.
    g_fakes.difficulty = 0;
    CQVSDoor door;
    door.m_nGenericType = 4;
    // The open state must bring its animation back as well: state 2 is checked against
    // ANIMATION_OPEN2 after loading.
    door.SetOpenState(2, 0);
    door.m_nFactionId = 3;
    door.m_nBaseHitPoints = 30;
    door.m_nCurrentHitPoints = 12;
    door.m_sTag = "front_gate";
    door.m_sKeyName = "gate_key";
    door.m_bKeyRequired = 1;
    door.m_bLocked = 1;
    door.m_nOpenLockDiff = 4;
    door.m_nOpenLockDC = 28;
    // A negative modifier shows whether the sign survives the file.
    door.m_nOpenLockDiffMod = -3;
    door.m_nDisarmDC = 3;
    door.m_nTrapDetectDC = 12;
    door.m_bTrapFlag = 1;
    door.m_nTrapType = 2;
    door.m_sScripts[CQVSDoor::SCRIPT_ON_OPEN] = "on_gate_open";
    door.m_sScripts[CQVSDoor::SCRIPT_ON_DIALOG] = "gate_talk";
    door.m_nLinkedToFlags = 2;
    door.m_sLinkedTo = "Entry_WP";
    door.m_sLinkedToModule = "town02";
    door.m_nLoadScreenID = 9;
    door.m_nPCLevelAtSpawn = 6;
    door.SetPortraitId(120);
    std::vector<uint8_t> bytes = Save(door);

    CResGFF reader;
    // A failed load ends the test here, since the top struct and the door below are read from this
    // reader.
    ASSERT_EQ(reader.LoadGFFFromMemory("UTD ", bytes.data(), static_cast<uint32_t>(bytes.size())), 1);
    CResStruct top;
    ASSERT_EQ(reader.GetTopLevelStruct(&top), 1);
    CQVSDoor loaded;
    ASSERT_EQ(loaded.LoadDoor(&reader, &top, 0), 1);
    EXPECT_EQ(loaded.GetOpenState(), 2);
    EXPECT_EQ(loaded.m_nAnimation, CQVSDoor::ANIMATION_OPEN2);
    EXPECT_EQ(loaded.m_nCurrentHitPoints, 12);
    EXPECT_EQ(loaded.m_nDisarmDC, 3);  // stored, not adjusted
    EXPECT_EQ(loaded.GetDisarmDC(), 1);
    EXPECT_STREQ(loaded.m_sScripts[CQVSDoor::SCRIPT_ON_DIALOG].CStr(), "gate_talk");
    EXPECT_STREQ(loaded.m_sLinkedToModule.CStr(), "town02");
    // Equal bytes also require the second save to write its fields in the same order and with the
    // same types.
    EXPECT_EQ(Save(loaded), bytes);
}

// A shortened buffer has to be refused at load time, before a door reads from it. The cuts run
// from an empty buffer, through the length of the type tag alone, to a file that lacks just its
// last byte.
TEST_F(Doors, TruncatedOrForeignFilesDoNotLoad) {
    CQVSDoor door;
    std::vector<uint8_t> bytes = Save(door);
    const size_t cuts[] = {0, 4, 20, bytes.size() / 2, bytes.size() - 1};
    for (size_t cut : cuts) {
        CResGFF reader;
        EXPECT_EQ(reader.LoadGFFFromMemory("UTD ", bytes.data(), static_cast<uint32_t>(cut)), 0) << cut;
    }
    // The bytes are complete here; the type asked for, UTP instead of UTD, is the sole reason to
    // refuse them.
    CResGFF foreign;
    EXPECT_EQ(foreign.LoadGFFFromMemory("UTP ", bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
}

TEST_F(Doors, InvisibleModelShowsDestroyedAndDestroyEventsKeepTransitions) {
    CQVSDoor invisible;
    invisible.m_nVisibleModel = 0;
    // With a visible model of 0, a request for state 1 ends as the destroyed state with the
    // matching animation.
    invisible.SetOpenState(1, 0);
    EXPECT_EQ(invisible.GetOpenState(), CQVSDoor::DOOR_STATE_DESTROYED);
    EXPECT_EQ(invisible.m_nAnimation, CQVSDoor::ANIMATION_DESTROYED);

    CQVSDoor kept;
    kept.m_bDestroyable = 0;
    // A door that may not be destroyed ignores the event and stays closed at state 0.
    kept.EventHandler(CServerAIMaster::EVENT_DESTROY_OBJECT, kept.m_idSelf, nullptr, 10, 1000);
    EXPECT_EQ(kept.GetOpenState(), 0);

    CQVSDoor transition;
    transition.m_bDestroyable = 1;
    transition.m_nLinkedToFlags = 1;
    // The linked door goes to the destroyed state, but the object has to outlive the event, as its
    // state is read right after.
    transition.EventHandler(CServerAIMaster::EVENT_DESTROY_OBJECT, transition.m_idSelf, nullptr, 10, 1000);
    EXPECT_EQ(transition.GetOpenState(), CQVSDoor::DOOR_STATE_DESTROYED);
}

// The first update runs no script and starts the interval. Starting from 7000, the update at 12999
// is 5999 later and still too early, and the one at 13001 is 6001 later and runs the script once.
TEST_F(Doors, FirstHeartbeatOnlyArmsTheTimer) {
    CQVSDoor door;
    door.m_sScripts[CQVSDoor::SCRIPT_ON_HEARTBEAT] = "door_hb";
    SetTime(7000);
    door.AIUpdate();
    EXPECT_TRUE(g_fakes.scripts.empty());
    SetTime(12999);
    door.AIUpdate();
    EXPECT_TRUE(g_fakes.scripts.empty());
    SetTime(13001);
    door.AIUpdate();
    EXPECT_EQ(g_fakes.scripts, (std::vector<std::string>{"door_hb"}));
}

// Each event type is sent to a door with its own script names set, and exactly one script must
// run. Type 7 is the exception: the dialogue slot is left empty, so the expected name is the
// default that runs in its place.
TEST_F(Doors, ScriptEventsRunTheirScripts) {
    const struct {
        uint16_t type;
        int32_t int0;
        const char* script;
    } cases[] = {
        {2, 0, "on_spell"},    {4, 0, "on_damaged"}, {7, 0, "k_hen_dialogue01"}, {10, 0, "on_death"},
        {11, 1005, "on_user"}, {28, 0, "on_lock"},   {29, 0, "on_unlock"},       {34, 0, "on_failopen"},
    };
    for (const auto& c : cases) {
        // The fake keeps adding to its list of scripts run. It is cleared for each row because the
        // whole list is compared.
        g_fakes.scripts.clear();
        CQVSDoor door;
        door.m_sScripts[CQVSDoor::SCRIPT_ON_SPELL_CAST_AT] = "on_spell";
        door.m_sScripts[CQVSDoor::SCRIPT_ON_DAMAGED] = "on_damaged";
        door.m_sScripts[CQVSDoor::SCRIPT_ON_DEATH] = "on_death";
        door.m_sScripts[CQVSDoor::SCRIPT_ON_USER_DEFINED] = "on_user";
        door.m_sScripts[CQVSDoor::SCRIPT_ON_LOCK] = "on_lock";
        door.m_sScripts[CQVSDoor::SCRIPT_ON_UNLOCK] = "on_unlock";
        door.m_sScripts[CQVSDoor::SCRIPT_ON_FAIL_TO_OPEN] = "on_failopen";
        Creature caller;
        door.EventHandler(CServerAIMaster::EVENT_SIGNAL_EVENT, caller.m_idSelf,
                          CQVSDoor::MakeScriptEvent(c.type, caller.m_idSelf, &c.int0, 1), 10, 1000);
        EXPECT_EQ(g_fakes.scripts, std::vector<std::string>{c.script}) << c.type;
        // The first integer of a type 11 event is the user's own event number, which the door
        // keeps so that the script can ask for it.
        if (c.type == 11) {
            EXPECT_EQ(door.m_nUserDefinedEventNumber, 1005);
        }
        if (c.type == 28) {
            EXPECT_EQ(door.m_oidLastLocker, caller.m_idSelf);
        }
    }
}

// A caller at reputation 10 sets the trap off and one at 95 does not, unless the event's first
// integer is 1, which skips the reputation test. A trap that fires runs its script, sends feedback
// 82 and empties the list of those who detected it. The third row shows that the list is emptied
// even when the trap is not one-shot and stays armed.
TEST_F(Doors, TrapGoesOffForHostileCallersOnly) {
    const struct {
        const char* name;
        int reputation;
        int skipReputation;
        int oneShot;
        bool fires;
    } cases[] = {
        {"hostile", 10, 0, 1, true},
        {"friendly", 95, 0, 1, false},
        {"friendly, test skipped", 95, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_fakes.scripts.clear();
        g_fakes.feedback.clear();
        g_fakes.npcReputation = c.reputation;
        CQVSDoor door;
        door.m_bTrapFlag = 1;
        door.m_bTrapOneShot = c.oneShot;
        door.m_nFactionId = 5;
        door.m_sScripts[CQVSDoor::SCRIPT_ON_TRAP_TRIGGERED] = "trap_fire";
        // One detector is entered so that an emptied list can be told from an untouched one.
        door.m_lTrapDetectedBy.Add(77);
        Creature caller;
        int32_t skip = c.skipReputation;
        door.EventHandler(CServerAIMaster::EVENT_SIGNAL_EVENT, caller.m_idSelf,
                          CQVSDoor::MakeScriptEvent(26, caller.m_idSelf, &skip, 1), 10, 1000);
        EXPECT_EQ(g_fakes.scripts.size(), c.fires ? 1u : 0u);
        EXPECT_EQ(g_fakes.feedback, c.fires ? std::vector<int>{82} : std::vector<int>{});
        // The conditional binds loosest here: the flag is cleared when the trap both fired and is
        // one-shot, and stays 1 otherwise.
        EXPECT_EQ(door.m_bTrapFlag, c.fires && c.oneShot ? 0 : 1);
        EXPECT_EQ(door.m_lTrapDetectedBy.m_nCount, c.fires ? 0 : 1);
    }
}

// The box spans the meshes of the three states, but the inside test uses the mesh of the current
// animation. The spans reach from -1 to 1 in x and -2 to 2 in y, so a door at (10, 10) gets a box
// from (9, 8) to (11, 12).
TEST_F(Doors, WalkmeshesGiveTheBoxFootprintAndUsePoints) {
    CQVSDoor door;
    door.m_nAnimation = CQVSDoor::ANIMATION_CLOSED;
    // Closed: a thin slab across x; open states swing toward +y and -y.
    const float spans[3][4] = {
        {-1.0f, 1.0f, -0.1f, 0.1f}, {-1.0f, -0.8f, 0.0f, 2.0f}, {-1.0f, -0.8f, -2.0f, 0.0f}};
    // The index is both the door type and the slot: 0 is closed, 1 swings toward +y and 2 toward
    // -y.
    for (int state = 0; state < 3; ++state) {
        CQVDoorSurfaceMesh* mesh = new CQVDoorSurfaceMesh;
        mesh->SetDoorType(state);
        // Three corners lie at height 0 and the fourth at 2, which is where the expected top of
        // the box comes from.
        const float* s = spans[state];
        mesh->m_lVertices = {Vector(s[0], s[2], 0.0f), Vector(s[1], s[2], 0.0f), Vector(s[1], s[3], 0.0f),
                             Vector(s[0], s[3], 2.0f)};
        mesh->m_vUsePosition1 = Vector(0.0f, 1.0f, 0.0f);
        mesh->m_vUsePosition2 = Vector(0.0f, -1.0f, 0.0f);
        door.m_pWalkMeshes[state] = mesh;
    }
    // The meshes have to be in place before this call, since the world box checked next is built
    // from them at the door's position.
    door.AddToArea(MakeArea(), 10.0f, 10.0f, 0.0f, 0);

    EXPECT_FLOAT_EQ(door.m_vBoundingBoxMin.x, 9.0f);
    EXPECT_FLOAT_EQ(door.m_vBoundingBoxMin.y, 8.0f);
    EXPECT_FLOAT_EQ(door.m_vBoundingBoxMax.x, 11.0f);
    EXPECT_FLOAT_EQ(door.m_vBoundingBoxMax.y, 12.0f);
    EXPECT_FLOAT_EQ(door.m_vBoundingBoxMax.z, 2.0f);
    const struct {
        Vector point;
        int inside;
    } points[] = {{Vector(10.0f, 10.0f, 0.0f), 1},
                  {Vector(10.9f, 10.05f, 0.0f), 1},
                  {Vector(10.0f, 10.5f, 0.0f), 0},
                  {Vector(11.5f, 10.0f, 0.0f), 0}};
    // The closed slab covers y from 9.9 to 10.1. The point at y = 10.5 lies inside the box but off
    // the slab and must count as outside; the one at x = 11.5 misses the box altogether.
    for (const auto& p : points) {
        EXPECT_EQ(door.InDoor(p.point), p.inside) << p.point.x << " " << p.point.y;
    }
    // The first use position, (0, 1) beside the door, becomes y = 11 in the area.
    Vector front = door.GetActionPoint(CQVSDoor::ANIMATION_CLOSED, 0);
    EXPECT_FLOAT_EQ(front.y, 11.0f);
    // No mesh belongs to the destroyed animation, so there is no use point and the x of -9999999
    // marks that.
    Vector none = door.GetActionPoint(CQVSDoor::ANIMATION_DESTROYED, 0);
    EXPECT_FLOAT_EQ(none.x, -9999999.0f);
    door.SetOpenState(CQVSDoor::DOOR_STATE_DESTROYED, 0);
    EXPECT_EQ(door.NoNonWalkPolysInDoor(Vector(9, 9, 0), Vector(11, 11, 0), -1.0f, 3.0f, 0.5f, nullptr), 0);
}

}  // namespace
}  // namespace doortest
