// Door, placeable, trigger and area-of-effect records of the object-update
// stream.
#include <gtest/gtest.h>

#include <string>

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CQVCArea.h"
#include "CQVCAreaOfEffectObject.h"
#include "CQVCDoor.h"
#include "CQVCPlaceable.h"
#include "CQVCTrigger.h"
#include "CQVSDoor.h"
#include "CQVSPlaceable.h"
#include "CTwoDimArrays.h"
#include "KindsWorld.h"
#include "TwoDAWriter.h"

namespace streamtest {
namespace {

using qeltest::ObjectStreamWriter;

constexpr uint64_t kDoor = 0x80000020;
constexpr uint64_t kPlaceable = 0x80000030;
constexpr uint64_t kTrigger = 0x80000040;
constexpr uint64_t kEffect = 0x80000050;
constexpr uint64_t kCreature = 0x80000010;

// ---- Doors ----

TEST_F(KindsTest, DoorAddsReadTheGenericTypeOnlyWithoutAppearanceAndTakeTheirState) {
    // A door with appearance 0 has one more byte, its generic type; the end mark shows that it was
    // read there and not expected elsewhere. The state follows the animation: 10050 gives 1, 10072
    // gives 3 and 10000 gives 0. Appearance 2 overrides this and gives 3 along with the plot flag.
    struct Case {
        uint8_t appearance, generic;
        uint16_t animation;
        const char* model;
        int state, plot;
    };
    const Case cases[] = {
        {0, 4, 10050, "gen_door", 1, 0},  // one more byte, the generic model
        {1, 0, 10072, "door_a", 3, 0},    // no generic byte
        {1, 0, 10000, "door_a", 0, 0},    // played, no state
        {2, 0, 10051, "door_b", 3, 1},    // not visible: destroyed whatever it played
    };
    uint64_t id = kDoor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        ObjectStreamWriter body;
        // Each case needs a new id, because a second add under a held id keeps the old twin and
        // its model.
        body.DoorAdd(++id, 0, c.appearance, c.generic, c.animation);
        EndMark(body);
        EXPECT_EQ(KindsStream(body), 1);
        EXPECT_EQ(EndMarkApplied(), 1);
        CQVCDoor* door = m_cClient.GetDoorByGameObjectID(id);
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->m_nState, c.state);
        EXPECT_EQ(door->m_bPlot, c.plot);
        EXPECT_EQ(door->m_nAppearance, c.appearance);
        EXPECT_EQ(door->m_nGenericType, c.generic);
        EXPECT_EQ(door->m_bLocked, 1);
        EXPECT_EQ(door->GetName(), CQelString("Gate"));
        EXPECT_NE(ModelNamed(c.model), nullptr);
        EXPECT_EQ(door->GetModel(255, 1), ModelNamed(c.model));
        EXPECT_EQ(door->m_pArea, Area());
    }
}

TEST_F(KindsTest, AStaticDoorIsIgnoredByHitChecksAndTakesItsTint) {
    CQVSDoor server;
    server.m_bUseTweakColor = 1;
    server.m_nTweakColor = 0x336699;
    // The tint is not an argument of the add record but comes from the server's object of the same
    // id, which therefore has to be registered before the stream is read.
    ServerTwin(kDoor, &server);
    ObjectStreamWriter body;
    body.DoorAdd(kDoor, 1, 1, 0, 10022);
    EXPECT_EQ(KindsStream(body), 1);
    EXPECT_EQ(Ignored(kDoor), 1);
    LitModel* model = ModelNamed("door_a");
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->m_vLight.size(), 1u);
    // The color is taken from its lowest byte up: 0x99 is 153, and 153 / 255 = 0.6 goes to x; 0x66
    // gives 0.4 and 0x33 gives 0.2.
    EXPECT_NEAR(model->m_vLight[0].x, 0.6f, 1e-5f);
    EXPECT_NEAR(model->m_vLight[0].y, 0.4f, 1e-5f);
    EXPECT_NEAR(model->m_vLight[0].z, 0.2f, 1e-5f);
}

TEST_F(KindsTest, ASecondDoorAddKeepsTheTwinAndOverwritesItsFlags) {
    ObjectStreamWriter first;
    first.DoorAdd(kDoor, 0, 1, 0, 10022);
    EXPECT_EQ(KindsStream(first), 1);
    CQVCDoor* door = m_cClient.GetDoorByGameObjectID(kDoor);
    ASSERT_NE(door, nullptr);
    // Clearing the lock gives the second add something to overwrite: the record describes a locked
    // door, so the flag must be 1 again afterwards.
    door->m_bLocked = 0;
    door->AttachToScene(nullptr);
    const size_t models = s_vModels.size();
    // The same writer can be sent twice because no end mark was added to it.
    EXPECT_EQ(KindsStream(first), 1);
    EXPECT_EQ(m_cClient.GetDoorByGameObjectID(kDoor), door);
    // No further model was loaded, which together with the unchanged pointer shows that the twin
    // was reused.
    EXPECT_EQ(s_vModels.size(), models);
    EXPECT_EQ(door->m_bLocked, 1);
}

TEST_F(KindsTest, DoorUpdatesReadTheirFlagsAlsoForADoorTheClientDoesNotHold) {
    // The first pass sends the update before the door exists. Its four flags must be read all the
    // same, or the next record would start in the middle of this one.
    for (const int known : {0, 1}) {
        SCOPED_TRACE(known);
        if (known) {
            ObjectStreamWriter add;
            add.DoorAdd(kDoor, 0, 1, 0, 10022);
            EXPECT_EQ(KindsStream(add), 1);
        }
        ObjectStreamWriter body;
        body.UpdateHead(10, kDoor, 0x10);
        // The third flag is the lock. The add set it to 1, so the 0 found at the end can come from
        // nowhere but this update.
        for (int flag : {1, 1, 0, 1}) {
            body.Bool(flag);
        }
        EndMark(body);
        EXPECT_EQ(KindsStream(body), 1);
        EXPECT_EQ(EndMarkApplied(), 1);
    }
    CQVCDoor* door = m_cClient.GetDoorByGameObjectID(kDoor);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->m_bHostile, 1);
    EXPECT_EQ(door->m_bTrapVisible, 1);
    EXPECT_EQ(door->m_bLocked, 0);
    EXPECT_EQ(door->m_bPlot, 1);
}

TEST_F(KindsTest, ADoorDeleteRemovesOnlyADoor) {
    AddCreature(kCreature, 1.0f, 1.0f);
    ObjectStreamWriter add;
    add.DoorAdd(kDoor, 0, 1, 0, 10022);
    EXPECT_EQ(KindsStream(add), 1);
    ObjectStreamWriter body;
    // The first delete names a creature and leaves it in place. The second, in the same body, must
    // still be reached and remove the door.
    for (uint64_t id : {kCreature, kDoor}) {
        body.Byte('D');
        body.Byte(10);
        body.Id(id);
    }
    EXPECT_EQ(KindsStream(body), 1);
    EXPECT_NE(m_cClient.GetCreatureByGameObjectID(kCreature), nullptr);
    EXPECT_EQ(m_cClient.GetDoorByGameObjectID(kDoor), nullptr);
}

// ---- Placeables ----

TEST_F(KindsTest, PlaceableTintsTakeTheLiftOfTheirName) {
    struct Case {
        const char* name;
        float r, g, b;
    };
    // The server color is 0.6, 0.4, 0.2. The chemical drum is lifted by 0.16 in each part, so 0.6
    // becomes 0.76. The first name holds the word Chemical too, but must end with a lift of 0.26,
    // at 0.86; the plain crate gets none.
    const Case cases[] = {{"Plasteel Chemical crate", 0.86f, 0.66f, 0.46f},
                          {"Chemical drum", 0.76f, 0.56f, 0.36f},
                          {"Crate", 0.6f, 0.4f, 0.2f}};
    CQVSPlaceable server;
    server.m_bUseTweakColor = 1;
    // Red sits in the lowest byte, as in the door test; the sum is the same 0x336699.
    server.m_nTweakColor = 153 | (102 << 8) | (51 << 16);
    uint64_t id = kPlaceable;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's object is registered before the add, and under a new id for each case, so
        // that each placeable is tinted from scratch.
        ServerTwin(++id, &server);
        ObjectStreamWriter body;
        body.PlaceableAdd(id, c.name, 3, 10000, 1);
        EXPECT_EQ(KindsStream(body), 1);
        CQVCPlaceable* placeable = m_cClient.GetPlaceableByGameObjectID(id);
        ASSERT_NE(placeable, nullptr);
        LitModel* model = static_cast<LitModel*>(placeable->GetModel(255, 1));
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->m_sModel, "crate");
        ASSERT_EQ(model->m_vLight.size(), 1u);
        EXPECT_NEAR(model->m_vLight[0].x, c.r, 1e-5f);
        EXPECT_NEAR(model->m_vLight[0].y, c.g, 1e-5f);
        EXPECT_NEAR(model->m_vLight[0].z, c.b, 1e-5f);
    }
}

TEST_F(KindsTest, UsablePlaceablesLeaveTheHitCheckIgnoreListAndOthersJoinIt) {
    ObjectStreamWriter body;
    body.PlaceableAdd(kPlaceable, "Crate", 3, 10000, 0);
    body.PlaceableAdd(kPlaceable + 1, "Crate", 3, 10000, 1);
    EXPECT_EQ(KindsStream(body), 1);
    EXPECT_EQ(Ignored(kPlaceable), 1);
    EXPECT_EQ(Ignored(kPlaceable + 1), 0);
    ObjectStreamWriter usable;
    // This second add changes the usable flag of a held placeable from 0 to 1, so the entry made
    // by the first one has to go.
    usable.PlaceableAdd(kPlaceable, "Crate", 3, 10000, 1);
    EXPECT_EQ(KindsStream(usable), 1);
    EXPECT_EQ(Ignored(kPlaceable), 0);
}

// A custom portrait (0xFFFE) carries its 16-byte name; the fields behind it
// are read in their place.
TEST_F(KindsTest, ACustomPortraitCarriesItsNameAndTheRecordStaysAligned) {
    ObjectStreamWriter add;
    add.PlaceableAdd(kPlaceable, "Crate", 3, 10000, 1);
    ASSERT_EQ(KindsStream(add), 1);
    ObjectStreamWriter body;
    // The mask selects the portrait and the animation with its speed. If the name were left
    // unread, its bytes would be taken for the speed and the end mark would not be applied.
    body.UpdateHead(9, kPlaceable, 0x24);
    // Here 0xFFFE marks a named portrait, while the player-information record uses 0xFFFF.
    body.Word(0xFFFE);
    body.ResRef("po_custom");
    body.Float(0.5f);
    body.Word(10000);
    EndMark(body);
    EXPECT_EQ(KindsStream(body), 1);
    EXPECT_EQ(EndMarkApplied(), 1);
    CQVCPlaceable* placeable = m_cClient.GetPlaceableByGameObjectID(kPlaceable);
    ASSERT_NE(placeable, nullptr);
    EXPECT_EQ(placeable->GetPortraitId(), 0xFFFE);
    EXPECT_STREQ(placeable->GetPortrait(0).GetResRefStr(), "po_custom");
    EXPECT_FLOAT_EQ(placeable->m_fAnimationSpeed, 0.5f);
}

TEST_F(KindsTest, PlaceableDeletesFadeOutAndAReAddRevivesTheFadingTwin) {
    struct Case {
        int gone, atOnce;
        uint32_t duration;
        uint32_t hold;
        uint8_t fadeNow;
    };
    // The two flags act apart. The first sets the hold to 0 instead of 45000; the second sets the
    // delay to 0 instead of the duration and the fade state to 0 instead of 1.
    const Case cases[] = {{0, 0, 2000, 45000, 1}, {1, 0, 2000, 0, 1}, {0, 1, 2000, 45000, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gone << c.atOnce);
        ObjectStreamWriter add;
        add.PlaceableAdd(kPlaceable, "Crate", 3, 10000, 1);
        // From the second case on, this add meets the twin that the case before left fading. It
        // must clear the deleted mark and set the desired fade state back to 1.
        EXPECT_EQ(KindsStream(add), 1);
        CQVCPlaceable* placeable = m_cClient.GetPlaceableByGameObjectID(kPlaceable);
        ASSERT_NE(placeable, nullptr);
        // Placed where the area shows it, as the update after an add does.
        placeable->SetPosition(Vector(2.0f, 2.0f, 0.0f));
        EXPECT_EQ(placeable->m_bServerDeleted, 0);
        EXPECT_EQ(placeable->m_nDesiredFadeState, 1);
        ObjectStreamWriter del;
        del.Byte('D');
        del.Byte(9);
        del.Id(kPlaceable);
        del.Bool(c.gone);
        del.Bool(c.atOnce);
        del.Dword(c.duration);
        EXPECT_EQ(KindsStream(del), 1);
        EXPECT_EQ(placeable->m_bServerDeleted, 1);
        EXPECT_EQ(placeable->m_nDesiredFadeState, 0);
        EXPECT_EQ(placeable->m_nFadeHold, c.hold);
        EXPECT_EQ(placeable->m_nFadeDelay, c.atOnce ? 0u : c.duration);
        EXPECT_EQ(placeable->m_nFadeState, c.fadeNow);
    }
    // Revived, then gone at once: the next update takes it out of the table.
    CQVCPlaceable* placeable = m_cClient.GetPlaceableByGameObjectID(kPlaceable);
    ASSERT_NE(placeable, nullptr);
    ObjectStreamWriter add;
    add.PlaceableAdd(kPlaceable, "Crate", 3, 10000, 1);
    EXPECT_EQ(KindsStream(add), 1);
    EXPECT_EQ(placeable->m_bServerDeleted, 0);
    ObjectStreamWriter del;
    del.Byte('D');
    del.Byte(9);
    del.Id(kPlaceable);
    del.Bool(1);
    del.Bool(1);
    del.Dword(0);
    EXPECT_EQ(KindsStream(del), 1);
    // With hold and delay both 0, one update is enough to remove the twin. The test then asks the
    // client by id and leaves the pointer alone.
    placeable->AIUpdate();
    EXPECT_EQ(m_cClient.GetPlaceableByGameObjectID(kPlaceable), nullptr);
}

// ---- Triggers ----

TEST_F(KindsTest, TriggerAddsReadTheirOutlineAndShowByKind) {
    struct Case {
        int trap, transition;
        uint8_t trapType;
        size_t points;
        const char* model;
        int list;
    };
    // Traps take a model by their type and render list 0. The others use the model "empty", with
    // list 2 for a transition and 1 for a plain trigger. The outlines run from 0 to 3 points, so
    // the end mark also proves that the length is read from the record.
    const Case cases[] = {{1, 0, 2, 0, "trap_mine", 0},
                          {1, 0, 3, 1, "v_mnfrag", 0},
                          {0, 1, 0, 3, "empty", 2},
                          {0, 0, 0, 2, "empty", 1}};
    uint64_t id = kTrigger;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        std::vector<qeltest::Point3> points;
        for (size_t i = 0; i < c.points; ++i) {
            points.push_back({static_cast<float>(i), 1.0f, 2.0f});
        }
        ObjectStreamWriter body;
        body.TriggerAdd(++id, c.trap, c.transition, c.trapType, points);
        EndMark(body);
        EXPECT_EQ(KindsStream(body), 1);
        EXPECT_EQ(EndMarkApplied(), 1);
        CQVCTrigger* trigger = m_cClient.GetTriggerByGameObjectID(id);
        ASSERT_NE(trigger, nullptr);
        ASSERT_EQ(trigger->GetPointCount(), static_cast<int>(c.points));
        for (size_t i = 0; i < c.points; ++i) {
            EXPECT_FLOAT_EQ(trigger->m_aPoints[i].x, static_cast<float>(i));
            // Outline points are raised by 0.05, here from 2 to 2.05, while the highlight height
            // stays at 2.
            EXPECT_FLOAT_EQ(trigger->m_aPoints[i].z, 2.05f);
        }
        EXPECT_EQ(trigger->m_bTrap, c.trap);
        // A trigger that is no trap is stored with kNoTrapType, not with the 0 of its case.
        EXPECT_EQ(trigger->m_nTrapType, c.trap ? c.trapType : CQVCTrigger::kNoTrapType);
        EXPECT_EQ(trigger->m_nCursor, c.trap ? 7 : 0);
        EXPECT_FLOAT_EQ(trigger->m_fHighlightHeight, 2.0f);
        EXPECT_EQ(trigger->m_nRenderList, c.list);
        EXPECT_EQ(trigger->m_bDisplayed, c.transition);
        EXPECT_NE(ModelNamed(c.model), nullptr);
    }
    EXPECT_EQ(Area()->m_aShownTriggers.size(), 2u);
}

TEST_F(KindsTest, ASecondTriggerAddReplacesTheTwin) {
    ObjectStreamWriter body;
    body.TriggerAdd(kTrigger, 0, 1, 0, {{0, 0, 0}});
    EXPECT_EQ(KindsStream(body), 1);
    CQVCTrigger* first = m_cClient.GetTriggerByGameObjectID(kTrigger);
    ASSERT_NE(first, nullptr);
    ObjectStreamWriter again;
    // Here a trigger differs from a door, which keeps its first twin: the new outline of two
    // points takes the place of the old one.
    again.TriggerAdd(kTrigger, 0, 1, 0, {{1, 1, 1}, {2, 2, 2}});
    EXPECT_EQ(KindsStream(again), 1);
    CQVCTrigger* second = m_cClient.GetTriggerByGameObjectID(kTrigger);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetPointCount(), 2);
    // The area lists triggers by id, so the old entry must not stay beside the new one.
    ASSERT_EQ(Area()->m_aShownTriggers.size(), 1u);
    EXPECT_EQ(Area()->m_aShownTriggers[0], kTrigger);
}

TEST_F(KindsTest, TriggerUpdatesReadAHostileFlagOnlyForTraps) {
    ObjectStreamWriter add;
    add.TriggerAdd(kTrigger, 0, 0, 0, {});
    add.TriggerAdd(kTrigger + 1, 1, 0, 2, {});
    EXPECT_EQ(KindsStream(add), 1);
    ObjectStreamWriter body;
    // Both updates have the same mask, but the plain trigger has no flag behind its head. Reading
    // one there would eat into the next record, and the end mark would not be applied.
    body.UpdateHead(7, kTrigger, 0x10);
    body.UpdateHead(7, kTrigger + 1, 0x10);
    body.Bool(0);
    EndMark(body);
    EXPECT_EQ(KindsStream(body), 1);
    EXPECT_EQ(EndMarkApplied(), 1);
    EXPECT_EQ(m_cClient.GetTriggerByGameObjectID(kTrigger + 1)->m_bHostile, 0);
}

TEST_F(KindsTest, TriggerDeletesPlayTheEndAnimationOrRemoveTheTrigger) {
    struct Case {
        uint8_t mode;
        uint16_t animation;
        int stays;
    };
    for (const Case& c : {Case{1, 348, 1}, Case{2, 349, 1}, Case{3, 0, 0}}) {
        SCOPED_TRACE(int(c.mode));
        ObjectStreamWriter add;
        // Modes 1 and 2 are sent to a trap and mode 3 to a plain trigger. The add replaces the
        // trap left by the case before, so the queue starts afresh and must hold one animation
        // after the delete.
        add.TriggerAdd(kTrigger, c.mode == 3 ? 0 : 1, 0, 3, {});
        EXPECT_EQ(KindsStream(add), 1);
        ObjectStreamWriter del;
        del.Byte('D');
        del.Byte(7);
        del.Id(kTrigger);
        del.Byte(c.mode);
        EXPECT_EQ(KindsStream(del), 1);
        CQVCTrigger* trigger = m_cClient.GetTriggerByGameObjectID(kTrigger);
        ASSERT_EQ(trigger != nullptr, c.stays == 1);
        if (trigger != nullptr) {
            ASSERT_EQ(trigger->GetFireForgetQueueCount(), 1);
            EXPECT_EQ(trigger->GetFireForgetEntry(0).m_nAnimation, c.animation);
        }
    }
    EXPECT_TRUE(Area()->m_aShownTriggers.empty());
}

// ---- Area-of-effect objects ----

TEST_F(KindsTest, AreaOfEffectObjectsComeStopAndAreUpdatedOnlyWhenHeld) {
    // Row 7 shows one spark, so the object keeps its row.
    qeltest::TwoDATable rows;
    rows.columns = {"SHAPE", "MODEL01", "NUMACT01"};
    for (int i = 0; i < 8; ++i) {
        rows.rowLabels.push_back(std::to_string(i));
        rows.cells.push_back({"C", "spark", i == 7 ? "1" : "0"});
    }
    const std::string bytes = qeltest::WriteTwoDAText(rows);
    // The reference lets the table be swapped in place: the old one is freed here, and the new one
    // is left to the rules.
    C2DA*& persistent = m_pRules->m_p2DArrays->m_pPersistentVisualEffectTable;
    delete persistent;
    persistent = new C2DA();
    persistent->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ObjectStreamWriter del;
    del.Byte('D');
    del.Byte(11);
    del.Id(kEffect);
    // Nothing is held under kEffect yet, so this delete and the update after it must pass without
    // harm to the stream.
    EXPECT_EQ(KindsStream(del), 1);
    ObjectStreamWriter update;
    update.UpdateHead(11, kEffect, 0);
    EXPECT_EQ(KindsStream(update), 1);
    ObjectStreamWriter add;
    add.Byte('A');
    add.Byte(11);
    add.Id(kEffect);
    add.Int(7);
    add.Id(kCreature);
    EndMark(add);
    EXPECT_EQ(KindsStream(add), 1);
    EXPECT_EQ(EndMarkApplied(), 1);
    CQVCAreaOfEffectObject* effect = m_cClient.GetAreaOfEffectByGameObjectID(kEffect);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->m_nEffectRow, 7);
    EXPECT_EQ(effect->m_oidLinkedTo, kCreature);
    EXPECT_EQ(effect->m_pScene, Area()->m_pScene);
    // The same delete now finds the object and marks it as stopping instead of removing it at
    // once, which is why its pointer can still be read.
    EXPECT_EQ(KindsStream(del), 1);
    EXPECT_EQ(effect->m_bStopping, 1);
}

TEST_F(KindsTest, TwinsThatCannotEnterTheTableAreNotKept) {
    // An id outside the client form and an id another kind holds.
    AddCreature(kCreature, 1.0f, 1.0f);
    // The four refused records share one body. Each must be read to its end although its twin is
    // dropped, or the next would start at a wrong byte and the end mark would not be applied.
    ObjectStreamWriter body;
    body.DoorAdd(0x00000020, 0, 1, 0, 10022);
    body.DoorAdd(kCreature, 0, 1, 0, 10022);
    body.PlaceableAdd(kCreature, "Crate", 3, 10000, 1);
    body.TriggerAdd(kCreature, 0, 1, 0, {{1, 1, 1}});
    EndMark(body);
    EXPECT_EQ(KindsStream(body), 1);
    EXPECT_EQ(EndMarkApplied(), 1);
    EXPECT_NE(m_cClient.GetCreatureByGameObjectID(kCreature), nullptr);
    EXPECT_EQ(m_cClient.GetDoorByGameObjectID(0x00000020), nullptr);
    // The refused trigger was a transition, a kind that an accepted add enters in this list, so
    // the twin must be refused before it is shown or be taken out again.
    EXPECT_TRUE(Area()->m_aShownTriggers.empty());
}

}  // namespace
}  // namespace streamtest
