/*
 * Runs script commands by their numbers against a small in-memory world and checks both the result
 * left on the virtual machine's stack and the state changed in the server objects. The fixture
 * builds the sandbox from generated templates and tables, registers a module beside it and
 * replaces some client callbacks with recorders. A test passes its arguments to Call, or to
 * Object, Int or String when the command leaves a result to pop. The recorders write through one
 * global pointer, so it has to be set before a command runs and cleared only after the callbacks
 * are put back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "CGameObjectArray.h"
#include "CQVCommandClientServices.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "CQVSAreaMap.h"
#include "CQVSCreature.h"
#include "CQVSEncounter.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSWaypoint.h"
#include "CQVVirtualMachineCommands.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CScriptLocation.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CQVSPlayer.h"
#include "CVirtualMachine.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"
#include "GffWriter.h"

namespace {

using qeltest::CommandArg;
using qeltest::ObjectArg;
using qeltest::StructArg;

// The id that stands for no object. Commands that create or look up an object answer with it when
// there is none, and Call takes it to mean that no caller is given.
const uint32_t kWorldCommandsNone = 0x7F000000;

// Templates of a creature, a placeable and a waypoint.
qeltest::SandboxRules WorldCommandsRules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    rules.tables["RacialTypes"] = qeltest::NumberedTable({"Name"}, {{"1"}, {"2"}});
    rules.tables["CLASSES"] = qeltest::NumberedTable({"Name", "HitDie"}, {{"1", "8"}});
    rules.appearance = qeltest::NumberedTable({"PERCEPTIONDIST", "SIZECATEGORY"}, {{"9", "3"}});
    // Thirteen equal rows, so any of the rows 0 to 12 gives the ranges 20 and 10.
    rules.tables["Ranges"] = qeltest::NumberedTable({"PrimaryRange", "SecondaryRange"},
                                                    std::vector<std::vector<std::string>>(13, {"20", "10"}));
    // The key is in lower case while one test asks for "GOON", so the lookup must not depend on
    // case.
    rules.files["goon.utc"] = qeltest::WriteGffBytes("UTC ", [](CResGFF& g, CResStruct& top) {
        g.WriteFieldCQelString(&top, CQelString("goon"), "Tag");
        g.WriteFieldBYTE(&top, 0, "IsPC");
        g.WriteFieldBYTE(&top, 1, "Race");
        // A class list is a list nested in the top structure. Its one element holds class 0 at
        // level 1.
        CResList classes;
        CResStruct element;
        g.AddList(&classes, &top, "ClassList");
        g.AddListElement(&element, &classes, 2);
        g.WriteFieldINT(&element, 0, "Class");
        g.WriteFieldSHORT(&element, 1, "ClassLevel");
    });
    rules.files["crate.utp"] = qeltest::WriteGffBytes("UTP ", [](CResGFF& g, CResStruct& top) {
        g.WriteFieldCQelString(&top, CQelString("crate"), "Tag");
    });
    rules.files["post.utw"] = qeltest::WriteGffBytes("UTW ", [](CResGFF& g, CResStruct& top) {
        g.WriteFieldCQelString(&top, CQelString("post"), "Tag");
    });
    return rules;
}

// What the replaced client callbacks saw, in call order where a vector is used. dialog goes the
// other way: a test sets it, and the callback returns it to the server.
struct Seen {
    std::vector<uint64_t> handedOff;
    int fades = 0;
    int dialog = 0;
    std::vector<float> endDelays;
    std::vector<int> pauses;
};
// The callbacks capture nothing, so this pointer is their only way to the record of the running
// test.
Seen* g_pSeen = nullptr;

class WorldCommands : public ::testing::Test {
protected:
    // The initialiser builds the sandbox before the body runs, since the body works on what it
    // provides.
    WorldCommands() : sandbox(WorldCommandsRules()) {
        g_pRules->m_p2DArrays->Load2DArrays_Ranges();
        sandbox.m_cVirtualMachine.SetCommandImplementer(Commands());
        module = new CQVSModule(CQelString("worldmod"), 0);
        // A fatal assertion cannot be used in a constructor, so a failed registration is reported
        // and the set-up goes on.
        EXPECT_EQ(Internal()->m_pGameObjectArray->AddInternalObject(module->m_idSelf, module, 0),
                  CGameObjectArray::SUCCESS);
        module->m_oidArea = sandbox.Area()->m_idSelf;
        Internal()->m_oidModule = module->m_idSelf;
        // Goes with each change of m_oidModule, here and in the destructor, so that a lookup does
        // not answer with the module found before the change.
        Internal()->ClearLastModuleFound();
        player = sandbox.NewCreature(sandbox.Area(), 2.0f, 2.0f);
        sandbox.MakePlayer(player->m_idSelf)->m_nPlayerID = 0;
        // What the client answers, as the client installs it.
        savedClient = g_cQVCommandClientServices;
        g_pSeen = &seen;
        // s refers to the global itself, which is why the copy was taken first. Callbacks not
        // assigned below keep their earlier values.
        CQVCommandClientServices& s = g_cQVCommandClientServices;
        s.HandOffPlayerCharacter = [](uint64_t id) { g_pSeen->handedOff.push_back(id); };
        s.IsConversationOrModuleMoveRunning = [] { return g_pSeen->dialog; };
        s.StartGlobalFade = [](int, float, float, const Vector&) { ++g_pSeen->fades; };
        s.SetEndGamePending = [](int, float delay, int) { g_pSeen->endDelays.push_back(delay); };
        s.SetPausedByCombat = [](int on, uint8_t, int) { g_pSeen->pauses.push_back(on); };
    }
    // Undoes the set-up in an order that matters. The client callbacks go back before g_pSeen
    // becomes null, because the recorders dereference it. The module leaves the object array
    // before it is deleted, so the array never holds a dangling pointer.
    ~WorldCommands() override {
        g_cQVCommandClientServices = savedClient;
        g_pSeen = nullptr;
        Internal()->m_oidModule = kWorldCommandsNone;
        Internal()->ClearLastModuleFound();
        module->m_oidArea = kWorldCommandsNone;
        Internal()->m_pGameObjectArray->Delete(module->m_idSelf);
        delete module;
        sandbox.m_cVirtualMachine.SetCommandImplementer(nullptr);
    }
    CServerQelAppInternal* Internal() { return sandbox.Internal(); }
    CQVVirtualMachineCommands* Commands() { return Internal()->m_pVirtualMachineCommands; }
    // Runs one command. A test gives argc when it leaves off trailing arguments, as with 241 and
    // the player alone; otherwise -1 leaves the count to CallCommand. The last flag is true only
    // when a caller is named.
    qeltest::CommandCall Call(int id, const std::vector<CommandArg>& args, int argc = -1,
                              uint32_t caller = kWorldCommandsNone) {
        return qeltest::CallCommand(Commands(), id, args, argc, caller, caller != kWorldCommandsNone);
    }
    // Runs a command and pops its object result. The odd starting value keeps a pop that writes
    // nothing from passing as a real answer, and the streamed id names the command in a failure.
    uint32_t Object(int id, const std::vector<CommandArg>& args, int argc = -1) {
        EXPECT_EQ(Call(id, args, argc).code, 0) << id;
        uint32_t value = 12345;
        EXPECT_TRUE(g_pVirtualMachine->StackPopObject(&value)) << id;
        return value;
    }
    int Int(int id, const std::vector<CommandArg>& args) {
        EXPECT_EQ(Call(id, args).code, 0) << id;
        int value = -12345;
        EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&value)) << id;
        return value;
    }
    std::string String(int id, const std::vector<CommandArg>& args) {
        EXPECT_EQ(Call(id, args).code, 0) << id;
        CQelString value;
        EXPECT_TRUE(g_pVirtualMachine->StackPopString(&value)) << id;
        return value.CStr();
    }
    // The argument carries a raw pointer, so the location is kept in the fixture until the test
    // ends. Growth of the vector moves the unique_ptrs and not the locations, so pointers handed
    // out earlier stay valid.
    StructArg Location(float x, float y) {
        locations.emplace_back(new CScriptLocation());
        locations.back()->m_vPosition = Vector(x, y, 0.0f);
        // Each location faces +y. The placeable test reads this back as a quaternion whose z is
        // the sine of 45 degrees, 0.7071.
        locations.back()->m_vOrientation = Vector(0.0f, 1.0f, 0.0f);
        return StructArg{CQVVirtualMachineCommands::STRUCTURE_LOCATION, locations.back().get()};
    }
    // Scripts name objects by 32 bits, so the id is narrowed here.
    static ObjectArg O(const CGameObject* o) { return ObjectArg{static_cast<uint32_t>(o->m_idSelf)}; }

    // Declared first, so it is destroyed last and outlives the other members.
    qeltest::CreatureSandbox sandbox;
    CQVSModule* module = nullptr;
    CQVSCreature* player = nullptr;
    CQVCommandClientServices savedClient;
    Seen seen;
    std::vector<std::unique_ptr<CScriptLocation>> locations;
};

TEST_F(WorldCommands, CreateObjectMakesTheFiveKindsAndNothingElse) {
    // Compared after the refused calls: they must leave nothing behind in the area, besides
    // returning no object.
    const int before = sandbox.Area()->m_aGameObjects.m_nCount;
    // Type 4 (a trigger), any other type, a name that is no resource name and
    // a missing template create nothing.
    EXPECT_EQ(Object(243, {4, std::string("goon"), Location(5, 5)}), kWorldCommandsNone);
    EXPECT_EQ(Object(243, {3, std::string("goon"), Location(5, 5)}), kWorldCommandsNone);
    EXPECT_EQ(Object(243, {1, std::string("../goon"), Location(5, 5)}), kWorldCommandsNone);
    EXPECT_EQ(Object(243, {1, std::string("nobody"), Location(5, 5)}), kWorldCommandsNone);
    // Type and template are good here, as the same pair succeeds below. The coordinate that is no
    // number is the one reason for the refusal.
    EXPECT_EQ(Object(243, {64, std::string("crate"), Location(std::numeric_limits<float>::quiet_NaN(), 5)}),
              kWorldCommandsNone);
    EXPECT_EQ(sandbox.Area()->m_aGameObjects.m_nCount, before);
    // A creature at a blocked point stands at the safe point found around it.
    sandbox.Area()->m_fnSafeLocation = [](const Vector& p, float radius, uint64_t, Vector* out) {
        // The stub moves the point by 3 along x and returns 1 for found. A creature asked for at x
        // = 5 must therefore stand at 8, which shows that the found point is used and not the
        // requested one.
        EXPECT_FLOAT_EQ(radius, 20.0f);
        *out = Vector(p.x + 3.0f, p.y, 0.0f);
        return 1;
    };
    const uint32_t goon = Object(243, {1, std::string("GOON"), Location(5, 5)}, 3);
    CQVSCreature* creature = Internal()->GetCreatureByGameObjectID(goon);
    ASSERT_NE(creature, nullptr);
    EXPECT_FLOAT_EQ(creature->m_vPosition.x, 8.0f);
    EXPECT_FLOAT_EQ(creature->m_vPosition.z, 0.0f);
    EXPECT_EQ(creature->GetAreaId(), sandbox.Area()->m_idSelf);
    EXPECT_EQ(String(168, {ObjectArg{goon}}), "goon");
    CQVSPlaceable* crate = Internal()->GetPlaceableByGameObjectID(Object(243, {64, std::string("crate"), Location(6, 6)}));
    ASSERT_NE(crate, nullptr);
    // The stub is still installed and would have given 9, so a placeable is put at the requested
    // point without the search.
    EXPECT_FLOAT_EQ(crate->m_vPosition.x, 6.0f);
    // Facing +y is a quarter turn about z.
    EXPECT_NEAR(crate->m_qOrientation.z, 0.7071f, 1e-3f);
    CQVSWaypoint* post = Internal()->GetWaypointByGameObjectID(Object(243, {32, std::string("post"), Location(7, 7)}));
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->GetAreaId(), sandbox.Area()->m_idSelf);
}

TEST_F(WorldCommands, DestroyObjectQueuesTheDestroyAfterTheDelay) {
    CQVSCreature* other = sandbox.NewCreature(sandbox.Area(), 4.0f, 4.0f);
    // Drops events left by the set-up, so that the count of one below belongs to this command.
    sandbox.TakeEvents();
    // The command takes seconds and the server keeps milliseconds: a delay of 2.5 falls due at
    // 2500, and a fade of 1.25 is stored as 1250.
    EXPECT_EQ(Call(241, {O(other), 2.5f, 1, 1.25f, 0}).code, 0);
    EXPECT_EQ(other->m_nFadeOutTime, 1250);
    EXPECT_EQ(other->m_bDeleteNoFade, 1);
    CServerAIMaster* master = Internal()->m_pServerAIMaster;
    EXPECT_FALSE(master->EventPending(sandbox.Day(), sandbox.Time() + 2499));
    EXPECT_TRUE(master->EventPending(sandbox.Day(), sandbox.Time() + 2500));
    std::vector<qeltest::SandboxEvent> events = sandbox.TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, CServerAIMaster::EVENT_DESTROY_OBJECT);
    EXPECT_EQ(events[0].target, other->m_idSelf);
    // Delays and fade times that are no number or out of reach stay whole.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A delay that is no number counts as 0, so the event is due at once. A fade of 1e30 seconds
    // is capped at 86400000 ms, which is 24 hours. Converting such floats to an integer without a
    // check would be undefined behaviour.
    EXPECT_EQ(Call(241, {O(other), nan, 0, 1.0e30f, 0}).code, 0);
    EXPECT_EQ(other->m_nFadeOutTime, 86400000);
    EXPECT_TRUE(master->EventPending(sandbox.Day(), sandbox.Time()));
    EXPECT_EQ(sandbox.TakeEvents().size(), 1u);
    // The client hands the player character over first.
    EXPECT_EQ(Call(241, {O(player)}, 1).code, 0);
    // Three destroys give three calls: the command reports the other creature too, twice, and the
    // player last.
    ASSERT_EQ(seen.handedOff.size(), 3u);
    EXPECT_EQ(seen.handedOff[2], player->m_idSelf);
    // The queued destroy is taken off and not carried out, so the player still exists when the
    // fixture is torn down.
    sandbox.TakeEvents();
}

TEST_F(WorldCommands, AreasModulesNamesAndRecords) {
    CQVSWaypoint* post = new CQVSWaypoint();
    post->AddToArea(sandbox.Area(), 3.0f, 3.0f, 0.0f, 0);
    post->m_sTag = "post";
    sandbox.Area()->m_sTag = "sandbox_area";
    module->m_sTag = "worldmod_tag";
    module->m_sResourcePath = "CURRENTGAME:worldmod";
    module->m_oidLastPlayerDied = player->m_idSelf;
    module->m_fEntryX = 4.0f;
    module->m_fEntryDirX = 1.0f;
    const uint32_t area = static_cast<uint32_t>(sandbox.Area()->m_idSelf);
    // An object answers with the area it stands in, an area with itself, and a module with none.
    EXPECT_EQ(Object(24, {O(post)}), area);
    EXPECT_EQ(Object(24, {ObjectArg{area}}), area);
    EXPECT_EQ(Object(24, {O(module)}), kWorldCommandsNone);
    EXPECT_EQ(Object(242, {}), static_cast<uint32_t>(module->m_idSelf));
    EXPECT_EQ(String(168, {O(post)}), "post");
    EXPECT_EQ(String(168, {ObjectArg{area}}), "sandbox_area");
    EXPECT_EQ(String(168, {O(module)}), "worldmod_tag");
    EXPECT_EQ(String(168, {ObjectArg{kWorldCommandsNone}}), "");
    // The result is the bare name, without the prefix that the resource path carries, and differs
    // from the tag.
    EXPECT_EQ(String(210, {}), "worldmod");
    EXPECT_EQ(Object(291, {}), static_cast<uint32_t>(player->m_idSelf));
    EXPECT_EQ(Object(410, {}), kWorldCommandsNone);
    EXPECT_EQ(Call(411, {}).code, 0);
    // The popped location belongs to the caller, so a unique_ptr takes it over and frees it.
    void* popped = nullptr;
    ASSERT_TRUE(g_pVirtualMachine->StackPopEngineStructure(CQVVirtualMachineCommands::STRUCTURE_LOCATION, &popped));
    std::unique_ptr<CScriptLocation> entry(static_cast<CScriptLocation*>(popped));
    EXPECT_FLOAT_EQ(entry->m_vPosition.x, 4.0f);
    EXPECT_FLOAT_EQ(entry->m_vOrientation.x, 1.0f);
    EXPECT_EQ(Object(264, {O(post)}), kWorldCommandsNone);
}

TEST_F(WorldCommands, StartNewModuleArmsTheMoveAndRefusesBadNames) {
    // A refused name is no script error: the command still returns 0, and only the pending flag
    // shows that no move was armed.
    EXPECT_EQ(Call(509, {std::string("../evil"), std::string("wp"), std::string(""), std::string("")}, 4).code, 0);
    EXPECT_EQ(Internal()->m_bMoveToModulePending, 0);
    EXPECT_EQ(Call(509, {std::string("Next_Mod"), std::string("wp_start"), std::string("m1"), std::string("")}, 4).code,
              0);
    EXPECT_EQ(Internal()->m_bMoveToModulePending, 1);
    // The name was given as Next_Mod and is stored in lower case.
    EXPECT_EQ(std::string(Internal()->m_sMoveToModuleName.CStr()), "next_mod");
    EXPECT_EQ(std::string(Internal()->m_sMoveToModuleStartWaypoint.CStr()), "wp_start");
    EXPECT_EQ(seen.fades, 0);
    // While a conversation runs the screen fades out at once.
    seen.dialog = 1;
    // Six movie names after the module and the waypoint make up the eight arguments.
    const std::string movie = "m";
    EXPECT_EQ(Call(509, {std::string("next_mod"), std::string("wp"), movie, movie, movie, movie, movie, movie}, 8).code,
              0);
    EXPECT_EQ(seen.fades, 1);
    Internal()->m_bMoveToModulePending = 0;
}

TEST_F(WorldCommands, GameSwitchesAndAreaProperties) {
    // Without an argument the delay is 60; an explicit 0 is kept as 0 and not taken for a missing
    // value.
    EXPECT_EQ(Call(564, {}, 0).code, 0);
    EXPECT_EQ(Call(564, {0}).code, 0);
    EXPECT_EQ(seen.endDelays, (std::vector<float>{60.0f, 0.0f}));
    EXPECT_EQ(Call(57, {1}).code, 0);
    EXPECT_EQ(seen.pauses, std::vector<int>{1});
    EXPECT_EQ(Int(761, {}), 1);
    EXPECT_EQ(g_bShipBuild, 1);
    // This is a global and would carry over into later tests.
    g_bShipBuild = 0;
    EXPECT_EQ(Call(856, {1}).code, 0);
    EXPECT_EQ(Internal()->m_cPartyTable.m_bDisableMap, 1);
    Internal()->m_cPartyTable.m_bDisableMap = 0;
    CQVSArea* area = sandbox.Area();
    EXPECT_EQ(Call(14, {1}).code, 0);
    EXPECT_EQ(area->m_bUnescapable, 1);
    EXPECT_EQ(Int(15, {}), 1);
    EXPECT_EQ(Call(860, {1}).code, 0);
    EXPECT_EQ(area->m_bDisableTransit, 1);
    area->m_nRestrictMode = 2;
    player->m_bPartyMember = 1;
    // The area's mode, 2, is reported only for a party member; the same creature outside the party
    // reads 0.
    EXPECT_EQ(Int(83, {O(player)}), 2);
    player->m_bPartyMember = 0;
    EXPECT_EQ(Int(83, {O(player)}), 0);
    EXPECT_EQ(Call(794, {O(player), 1}).code, 0);
    EXPECT_EQ(player->m_bReorienting, 0);
    // Fog: a component that is no number is none.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The first component lands in the lowest byte: 1.0 becomes 0xFF, and the component that is no
    // number becomes 0.
    EXPECT_EQ(Call(746, {ObjectArg{static_cast<uint32_t>(area->m_idSelf)}, 1.0f, nan, 0.0f}).code, 0);
    EXPECT_EQ(area->m_nSunFogColor, 0x0000FFu);
    // Encounters: reads and writes; any other object reads 0.
    CQVSEncounter* encounter = new CQVSEncounter();
    encounter->AddToArea(area, 1.0f, 1.0f, 0.0f, 0);
    // The setters take the value first and the object second. 279 is read back by 278, and 281 by
    // 280.
    EXPECT_EQ(Call(279, {3, O(encounter)}).code, 0);
    EXPECT_EQ(Call(281, {2, O(encounter)}).code, 0);
    EXPECT_EQ(Int(278, {O(encounter)}), 3);
    EXPECT_EQ(Int(280, {O(encounter)}), 2);
    EXPECT_EQ(Int(278, {O(player)}), 0);
    EXPECT_EQ(Call(279, {3}, 1).code, 0);
    // The map: a radius marks a diamond of cells, one wider than the map
    // all of it at once, and -1 all of it wherever the point is.
    CQVSAreaMap* map = module->m_pAreaMap;
    ASSERT_NE(map, nullptr);
    map->Initialize(1, 10, 0, 0, 0, 0.0f, 0.0f, 30.0f, 10.0f, 588, 294, 1);
    // Radius 0 marks the cell of the point itself, and the cell at (25, 8) stays dark.
    EXPECT_EQ(Call(515, {Vector(15.0f, 5.0f, 0.0f), 0}).code, 0);
    EXPECT_TRUE(map->IsWorldPointExplored(Vector(15.0f, 5.0f, 0.0f)));
    EXPECT_FALSE(map->IsWorldPointExplored(Vector(25.0f, 8.0f, 0.0f)));
    // Of the negative radii only -1 has a meaning. -7 and the smallest integer mark nothing, and
    // the latter would overflow if it were negated.
    EXPECT_EQ(Call(515, {Vector(15.0f, 5.0f, 0.0f), -7}).code, 0);
    EXPECT_EQ(Call(515, {Vector(15.0f, 5.0f, 0.0f), INT32_MIN}).code, 0);
    EXPECT_FALSE(map->IsWorldPointExplored(Vector(25.0f, 8.0f, 0.0f)));
    // The largest radius must cover the map without the sum of cell and radius wrapping round.
    EXPECT_EQ(Call(515, {Vector(15.0f, 5.0f, 0.0f), INT32_MAX}).code, 0);
    EXPECT_TRUE(map->IsWorldPointExplored(Vector(25.0f, 8.0f, 0.0f)));
    EXPECT_TRUE(map->IsWorldPointExplored(Vector(1.0f, 1.0f, 0.0f)));
    // The old map is fully explored, so the -1 case needs a fresh one. The local pointer map
    // dangles from here on, and the checks below go through the module.
    delete module->m_pAreaMap;
    module->m_pAreaMap = new CQVSAreaMap();
    module->m_pAreaMap->Initialize(1, 10, 0, 0, 0, 0.0f, 0.0f, 30.0f, 10.0f, 588, 294, 1);
    EXPECT_FALSE(module->m_pAreaMap->IsWorldPointExplored(Vector(25.0f, 8.0f, 0.0f)));
    EXPECT_EQ(Call(515, {Vector(-500.0f, -500.0f, 0.0f), -1}).code, 0);
    EXPECT_TRUE(module->m_pAreaMap->IsWorldPointExplored(Vector(25.0f, 8.0f, 0.0f)));
    EXPECT_TRUE(module->m_pAreaMap->IsWorldPointExplored(Vector(1.0f, 1.0f, 0.0f)));
    // Rendering switches only on a change.
    EXPECT_EQ(Call(871, {O(player), 0}).code, 0);
    // The argument is the opposite of the stored flag: 0 sets m_bWillNotRender and 1 clears it.
    // Sending 0 twice must not toggle it back.
    EXPECT_EQ(player->m_bWillNotRender, 1);
    EXPECT_EQ(Call(871, {O(player), 0}).code, 0);
    EXPECT_EQ(player->m_bWillNotRender, 1);
    EXPECT_EQ(Call(871, {O(player), 1}).code, 0);
    EXPECT_EQ(player->m_bWillNotRender, 0);
}

TEST_F(WorldCommands, EmptyStacksAreAPopFailure) {
    // Commands without parameters, such as 242 and 761, are not listed, since with nothing to pop
    // they cannot fail this way.
    const int ids[] = {243, 241, 24,  253, 168, 264, 509, 57,  515, 856, 826, 152, 746, 863,
                       203, 14,  83,  58,  860, 677, 871, 794, 277, 279, 281, 296};
    for (int id : ids) {
        // The full count from the signature makes the command try to pop. With a smaller count it
        // could fall back on defaults, as 564 does without arguments.
        const int argc = static_cast<int>(qeltest::ArgumentTypes(qeltest::CommandSignatures()[id]).size());
        EXPECT_EQ(qeltest::CallCommand(Commands(), id, {}, argc).code, CQVVirtualMachineCommands::kPopFailed)
            << id;
    }
}

}  // namespace
