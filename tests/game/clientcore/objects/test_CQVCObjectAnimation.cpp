/*
 * Checks how a world object's client-side twin picks, queues and plays animations. A test sets the
 * twin's looping and current animation directly, maps animation ids to table rows in its recording
 * wrapper, then calls SetAnimation or a sync handler and reads back the twin's state, its
 * fire-and-forget queue and the wrapper's record of plays, positions and overlays. The rows matter
 * because they decide whether an id loops, is fire-and-forget or is stationary, which in turn
 * decides whether a request plays now, waits or is queued. Ids must therefore be mapped before the
 * request that uses them.
 */
#include <gtest/gtest.h>

#include <limits>

#include "CQVCCombatAttackData.h"
#include "CQVCCreature.h"
#include "TwinWorld.h"

namespace twintest {
namespace {

const uint8_t kCreature = CGameObject::OBJECT_TYPE_CREATURE;
const uint8_t kPlaceable = CGameObject::OBJECT_TYPE_PLACEABLE;
const uint8_t kDoor = CGameObject::OBJECT_TYPE_DOOR;

class TwinAnimation : public ::testing::Test {
protected:
    // A twin of the type whose wrapper maps every id listed as looping to
    // the looping row and every other listed id as given.
    TestTwin* Twin(uint8_t type, uint8_t creatureType = 2) {
        TestTwin* twin = new TestTwin(type);
        // The id is raised first, so twins in one test start at 101 and don't collide, even when a
        // loop makes many of them.
        RecordingWrapper* wrapper = m_world.Enter(twin, ++m_nextId);
        wrapper->m_nCreatureType = creatureType;
        // Ids outside this list, such as 10002 or 10010, have to be mapped by the test that uses
        // them.
        for (uint16_t id : {0, 1, 10000, 10001, 10006, 10008, 10022, 10030, 10050, 10072, 10117, 10139, 10156}) {
            wrapper->m_mRows[id] = kLoopingRow;
        }
        return twin;
    }

    TwinWorld m_world;
    uint64_t m_nextId = 100;
};

TEST_F(TwinAnimation, ClassificationReadsTheTableExceptTheCutSceneRanges) {
    struct Case {
        const char* name;
        uint8_t type;
        uint16_t id;
        int looping;
        int fireForget;
    };
    // The ids below 10000 map to the plain row, so every 1 answered for
    // them comes without the table.
    const Case cases[] = {
        {"creature 1400 loops", kCreature, 1400, 1, 0},
        {"creature 1527 loops", kCreature, 1527, 1, 0},
        {"creature 1600 loops", kCreature, 1600, 1, 0},
        {"creature 1727 loops", kCreature, 1727, 1, 0},
        {"creature 1728 reads the table", kCreature, 1728, 0, 0},
        {"placeable 1400 reads the table", kPlaceable, 1400, 0, 0},
        {"creature 1000 fire-and-forget", kCreature, 1000, 0, 1},
        {"creature 1127 fire-and-forget", kCreature, 1127, 0, 1},
        {"creature 1128 reads the table", kCreature, 1128, 0, 0},
        {"placeable 1200 fire-and-forget", kPlaceable, 1200, 0, 1},
        {"placeable 1327 fire-and-forget", kPlaceable, 1327, 0, 1},
        {"door 1000 reads the table", kDoor, 1000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestTwin* twin = Twin(c.type);
        twin->Wrapper()->m_mRows[c.id] = kPlainRow;
        EXPECT_EQ(twin->AnimationLooping(c.id), c.looping);
        EXPECT_EQ(twin->AnimationFireAndForget(c.id), c.fireForget);
    }
    TestTwin* twin = Twin(kPlaceable);
    RecordingWrapper* wrapper = twin->Wrapper();
    wrapper->m_mRows[20] = kLoopingRow;  // "Stationary" empty
    wrapper->m_mRows[21] = kWalkRow;     // "Stationary" 0
    wrapper->m_mRows[22] = kFireForgetRow;
    // The two questions have different fallbacks when the table has no answer: a row past the end
    // counts as stationary but not as looping.
    wrapper->m_mRows[23] = 99;  // past the table's end
    EXPECT_EQ(twin->AnimationStationary(20), 1);
    EXPECT_EQ(twin->AnimationStationary(21), 0);
    EXPECT_EQ(twin->AnimationStationary(22), 1);
    EXPECT_EQ(twin->AnimationStationary(23), 1);
    EXPECT_EQ(twin->AnimationLooping(20), 1);
    EXPECT_EQ(twin->AnimationFireAndForget(22), 1);
    EXPECT_EQ(twin->AnimationLooping(23), 0);
    // Takes no object, so the answer depends on the id alone: 1200 to 1727, both ends included.
    EXPECT_EQ(CQVCObject::AnimationPlayOutOfPlace(1199), 0);
    EXPECT_EQ(CQVCObject::AnimationPlayOutOfPlace(1200), 1);
    EXPECT_EQ(CQVCObject::AnimationPlayOutOfPlace(1727), 1);
    EXPECT_EQ(CQVCObject::AnimationPlayOutOfPlace(1728), 0);
}

TEST_F(TwinAnimation, NewLoopingAnimationQueuesItsLeadInAndFollowUp) {
    // Describes one change of loop: with L looping and N current, asking for A should queue X, and
    // X may carry Y to be played after it.
    struct Case {
        const char* name;
        uint8_t type;
        uint8_t creatureType;
        uint16_t looping;  // L
        uint16_t current;  // N
        uint16_t asked;    // A
        uint16_t leadIn;   // X queued, 0 for none
        uint16_t followUp;  // Y carried in an owned record, 0 for none
    };
    // The lead-in depends on where the twin comes from as well as where it goes: 10022 is led in
    // by 337 from 10000 but by 336 from 10050. Object type matters too (10072 gives 306 on a
    // placeable, 329 on a door, none on an item), and so does creature type. Going from 10000 to
    // 10156 with type 1 takes two steps, 85 and then 374; starting from 10139 the first step is
    // already done, so 374 is queued alone.
    const Case cases[] = {
        {"10022", kCreature, 2, 10000, 10000, 10022, 337, 0},
        {"10022 after 10050", kCreature, 2, 10000, 10050, 10022, 336, 0},
        {"leaving 10022 for 10050", kPlaceable, 0, 10022, 10022, 10050, 334, 0},
        {"10072 placeable", kPlaceable, 0, 10000, 10000, 10072, 306, 0},
        {"10072 door", kDoor, 0, 10000, 10000, 10072, 329, 0},
        {"10072 item", CGameObject::OBJECT_TYPE_ITEM, 0, 10000, 10000, 10072, 0, 0},
        {"10156 after 10139, type 1", kCreature, 1, 10139, 10139, 10156, 374, 0},
        {"10156 after 10139, type 2", kCreature, 2, 10139, 10139, 10156, 0, 0},
        {"10156 after 10000, type 1", kCreature, 1, 10000, 10000, 10156, 85, 374},
        {"leaving 10117, type 1", kCreature, 1, 10117, 10117, 10000, 85, 86},
        {"leaving 10117, type 2", kCreature, 2, 10117, 10117, 10000, 272, 273},
        {"10139", kCreature, 2, 10000, 10000, 10139, 85, 0},
        {"10008 after 10006", kCreature, 2, 10006, 10006, 10008, 10222, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestTwin* twin = Twin(c.type, c.creatureType);
        twin->m_nLoopingAnimation = c.looping;
        twin->m_nCurrentAnimation = c.current;
        // A leftover entry with an id no case expects; if the old queue survived, the count or the
        // first id below would be wrong.
        twin->InsertFireForgetAnimation(999, 500, 1.0f, nullptr, 0, 0);
        // The fraction is there to show that the length is cut to whole milliseconds, 1234, when
        // it is stored in the record.
        twin->Wrapper()->m_mLengths[c.leadIn] = 1234.7f;
        EXPECT_EQ(twin->SetAnimation(c.asked, 0, 0), 1);
        // The asked loop is already both looping and current, although its lead-in is still
        // waiting in the queue.
        EXPECT_EQ(twin->GetLoopingAnimation(), c.asked);
        EXPECT_EQ(twin->GetCurrentAnimation(), c.asked);
        ASSERT_EQ(twin->GetFireForgetQueueCount(), c.leadIn != 0 ? 1 : 0) << "the old queue is emptied";
        if (c.leadIn == 0) {
            continue;
        }
        const CQVCObject::FireForgetEntry& entry = twin->GetFireForgetEntry(0);
        EXPECT_EQ(entry.m_nAnimation, c.leadIn);
        if (c.followUp == 0) {
            EXPECT_EQ(entry.m_pData, nullptr);
        } else {
            ASSERT_NE(entry.m_pData, nullptr);
            // The entry owns this record, unlike the null data of a lead-in without a follow-up,
            // so the record has to be released along with the entry.
            EXPECT_EQ(entry.m_bOwnsData, 1);
            EXPECT_EQ(entry.m_pData->m_nKind, CQVCCombatAttackData::kLeadIn);
            // The follow-up travels in the reaction animation field; the kLeadIn kind tells such a
            // record apart from a real attack.
            EXPECT_EQ(entry.m_pData->m_nReactionAnimation, c.followUp);
            EXPECT_EQ(entry.m_pData->m_nAnimationLength, 1234);
        }
    }
}

// A new looping animation waits behind a stationary fire-and-forget one
// that still runs: it becomes the looping one but is not played yet.
TEST_F(TwinAnimation, ANewLoopDoesNotInterruptARunningStationaryFireAndForget) {
    // The same request is made with time left and with none, so the remaining time is the one
    // thing that decides between waiting and playing.
    for (const uint32_t left : {300u, 0u}) {
        SCOPED_TRACE(left);
        TestTwin* twin = Twin(kPlaceable);
        RecordingWrapper* wrapper = twin->Wrapper();
        wrapper->m_mRows[10000] = kLoopingRow;
        wrapper->m_mRows[10001] = kLoopingRow;
        wrapper->m_mRows[10010] = kFireForgetRow;
        twin->m_nLoopingAnimation = 10000;
        // 10010 uses the fire-and-forget row, which counts as stationary; both properties are
        // needed for the new loop to wait.
        twin->m_nCurrentAnimation = 10010;
        twin->m_nFireForgetTimeLeft = left;
        // Returns 1 in both runs: a loop that has to wait is still an accepted request.
        EXPECT_EQ(twin->SetAnimation(10001, 0, 0), 1);
        EXPECT_EQ(twin->GetLoopingAnimation(), 10001);
        // With 300 left, 10010 stays current and nothing is played; with 0 left, 10001 takes over
        // at once.
        EXPECT_EQ(twin->GetCurrentAnimation(), left != 0 ? 10010 : 10001);
        EXPECT_EQ(wrapper->m_vPlayed.size(), left != 0 ? 0u : 1u);
    }
}

// 0 and 1 are swapped as the looping animation without reaching the wrapper, and the call still
// reports success.
TEST_F(TwinAnimation, SwitchingBetweenZeroAndOnePlaysNothing) {
    TestTwin* twin = Twin(kPlaceable);
    twin->m_nLoopingAnimation = 0;
    EXPECT_EQ(twin->SetAnimation(1, 0, 0), 1);
    EXPECT_EQ(twin->GetLoopingAnimation(), 1);
    EXPECT_EQ(twin->SetAnimation(0, 0, 0), 1);
    EXPECT_EQ(twin->GetLoopingAnimation(), 0);
    EXPECT_TRUE(twin->Wrapper()->m_vPlayed.empty());
    EXPECT_EQ(twin->GetCurrentAnimation(), 0);
}

TEST_F(TwinAnimation, PlaysFromTheSameFractionAndRefusesWhatTheModelLacks) {
    TestTwin* twin = Twin(kPlaceable);
    RecordingWrapper* wrapper = twin->Wrapper();
    wrapper->m_mRows[10002] = kPlainRow;
    wrapper->m_mRows[10003] = kPlainRow;
    // Lengths and times in the wrapper are in milliseconds, while the start handed to a play is in
    // seconds. 500 of 2000 is a quarter, and a quarter of 4000 is 1000 ms, so 10002 starts at 1.0.
    wrapper->m_mLengths[10001] = 2000.0f;
    wrapper->m_mTimes[10001] = 500.0f;
    wrapper->m_mLengths[10002] = 4000.0f;
    twin->m_nLoopingAnimation = 10001;
    twin->m_nCurrentAnimation = 10001;
    twin->m_fAnimationSpeed = 1.5f;
    ASSERT_EQ(twin->SetAnimation(10002, 0, 0), 1);
    ASSERT_EQ(wrapper->m_vPlayed.size(), 1u);
    EXPECT_EQ(wrapper->m_vPlayed[0].animation, 10002);
    EXPECT_FLOAT_EQ(wrapper->m_vPlayed[0].start, 1.0f) << "4000 ms x 500 / 2000 / 1000";
    EXPECT_FLOAT_EQ(wrapper->m_vPlayed[0].speed, 1.5f);
    EXPECT_EQ(wrapper->m_vPlayed[0].flags, 0);
    // The same animation again starts at 0, and so does one after a current
    // animation that is not playing (time 0).
    ASSERT_EQ(twin->SetAnimation(10002, 0, 0), 1);
    EXPECT_FLOAT_EQ(wrapper->m_vPlayed[1].start, 0.0f);
    // 10002 has a length but no time set, so there is no fraction to carry over to 10003.
    ASSERT_EQ(twin->SetAnimation(10003, 0, 0), 1);
    EXPECT_FLOAT_EQ(wrapper->m_vPlayed[2].start, 0.0f);

    // A missing animation is refused before any state changes: the call returns 0 and 10003 stays
    // current.
    wrapper->m_sMissing.insert(10004);
    EXPECT_EQ(twin->SetAnimation(10004, 0, 0), 0);
    EXPECT_EQ(twin->GetCurrentAnimation(), 10003);
    TestTwin* bare = new TestTwin(kPlaceable);
    m_world.Enter(bare, 500);
    // With the model unloaded there is nothing to play on, so the request fails even though the
    // twin is still in the world.
    bare->UnloadModel();
    EXPECT_EQ(bare->SetAnimation(10002, 0, 0), 0);
}

TEST_F(TwinAnimation, OutOfPlaceAnimationsMoveTheModelAwayAndBack) {
    TestTwin* twin = Twin(kCreature);
    RecordingWrapper* wrapper = twin->Wrapper();
    // 1200 is the first id of the out-of-place range; being a creature, the twin doesn't treat it
    // as fire-and-forget, so it plays at once.
    wrapper->m_mRows[1200] = kPlainRow;
    twin->m_vPosition = Vector(5, 6, 7);
    ASSERT_EQ(twin->SetAnimation(1200, 0, 0), 1);
    EXPECT_EQ(twin->m_bOutOfPlaceActive, 1);
    EXPECT_EQ(twin->m_bOutOfPlacePlayed, 1);
    EXPECT_EQ(wrapper->m_vPlayed.back().flags, 2);
    ASSERT_EQ(wrapper->m_vPositions.size(), 1u);
    // The model is sent to the origin while the twin keeps its own position, which is needed to
    // bring the model back.
    EXPECT_EQ(wrapper->m_vPositions[0], Vector(0, 0, 0));
    // While out of place the model stays where it is.
    twin->SetPosition(Vector(1, 1, 1));
    EXPECT_EQ(wrapper->m_vPositions.size(), 1u);
    ASSERT_EQ(twin->SetAnimation(10000, 0, 0), 1);
    EXPECT_EQ(twin->m_bOutOfPlaceActive, 0);
    // The model returns to where the twin is now, (1, 1, 1), and not to (5, 6, 7) where it stood
    // when it left. A move made in the meantime must therefore still be stored on the twin.
    EXPECT_EQ(wrapper->m_vPositions.back(), Vector(1, 1, 1));
    // The play that brings the model back carries flag 2 as well, where an ordinary change of
    // animation passes 0.
    EXPECT_EQ(wrapper->m_vPlayed.back().flags, 2);
}

TEST_F(TwinAnimation, DialogRequestSwitchesTheTalkOverlayOffAndPlaysNothing) {
    TestTwin* twin = Twin(kCreature);
    twin->m_nLoopingAnimation = 10030;
    // The last argument marks the dialog request. It differs from a plain SetAnimation in that the
    // new animation becomes looping and current without a play.
    ASSERT_EQ(twin->SetAnimation(10001, 0, 1), 1);
    RecordingWrapper* wrapper = twin->Wrapper();
    ASSERT_EQ(wrapper->m_vOverlays.size(), 1u);
    // The overlay switched off is that of the old loop, 10030, so it must be read before the
    // looping animation is overwritten.
    EXPECT_EQ(wrapper->m_vOverlays[0], std::make_pair(uint16_t(10030), 0));
    EXPECT_TRUE(wrapper->m_vPlayed.empty());
    EXPECT_EQ(twin->GetLoopingAnimation(), 10001);
    EXPECT_EQ(twin->GetCurrentAnimation(), 10001);
}

TEST_F(TwinAnimation, DeathPlaysTheAppearanceVisualAtItsNode) {
    struct Case {
        const char* name;
        uint16_t appearance;
        const char* part;  // the part the model has, null for none
        int visual;        // 0: nothing plays
        Vector at;
    };
    // Appearance 0 names its own node and appearance 1 falls back to "impact". If the model lacks
    // the node, the visual appears at the creature's position raised by 1, so (10, 20, 30) becomes
    // (10, 20, 31). Appearance 2 has no visual, so the node it could have used makes no
    // difference.
    const Case cases[] = {
        {"named node", 0, "head_hit", 7, Vector(1, 2, 3)},
        {"default node", 1, "impact", 8, Vector(1, 2, 3)},
        {"model without the node", 1, nullptr, 8, Vector(10, 20, 31)},
        {"no visual", 2, "impact", 0, Vector()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingArea area;
        CQVCCreature* creature = new CQVCCreature();
        RecordingWrapper* wrapper = m_world.Enter(creature, ++m_nextId);
        // This creature isn't made by Twin(), so the row for 10006 has to be set here.
        wrapper->m_mRows[10006] = kLoopingRow;
        if (c.part != nullptr) {
            // The part's position is used as it stands: the visual is expected at (1, 2, 3), with
            // no creature position added.
            wrapper->m_pModel->m_mParts[c.part] = Vector(1, 2, 3);
        }
        creature->m_nAppearanceType = c.appearance;
        creature->m_vPosition = Vector(10, 20, 30);
        creature->m_pArea = &area;
        // Time is left on purpose, so that the 0 checked below shows that dying cleared it.
        creature->m_nFireForgetTimeLeft = 300;
        creature->m_nLoopingAnimation = 10000;
        ASSERT_EQ(creature->SetAnimation(10006, 0, 0), 1);
        EXPECT_EQ(creature->m_nFireForgetTimeLeft, 0);
        ASSERT_EQ(creature->GetFireForgetQueueCount(), 1);
        // The lead-in to 10006 is queued whether or not the appearance has a visual.
        EXPECT_EQ(creature->GetFireForgetEntry(0).m_nAnimation, 10221);
        if (c.visual == 0) {
            EXPECT_TRUE(area.m_vVisuals.empty());
        } else {
            ASSERT_EQ(area.m_vVisuals.size(), 1u);
            EXPECT_EQ(area.m_vVisuals[0].first, c.visual);
            EXPECT_EQ(area.m_vVisuals[0].second, c.at);
        }
        // The area is destroyed at the end of this pass while the creature still exists, so the
        // pointer must be cleared first.
        creature->m_pArea = nullptr;
    }
}

TEST_F(TwinAnimation, SyncHandlersQueueFireAndForgetAndPlayTheRest) {
    TestTwin* twin = Twin(kPlaceable);
    RecordingWrapper* wrapper = twin->Wrapper();
    wrapper->m_mRows[10010] = kFireForgetRow;
    wrapper->m_mRows[10011] = kPlainRow;
    // A fire-and-forget id waits in the queue instead of playing at once, but the speed is stored
    // on the twin right away.
    twin->ClientServerSyncHandler_Animation(10010, 2.0f);
    EXPECT_FLOAT_EQ(twin->m_fAnimationSpeed, 2.0f);
    ASSERT_EQ(twin->GetFireForgetQueueCount(), 1);
    EXPECT_EQ(twin->GetFireForgetEntry(0).m_nAnimation, 10010);
    EXPECT_TRUE(wrapper->m_vPlayed.empty());
    twin->ClientServerSyncHandler_Animation(10011, 0.5f);
    ASSERT_EQ(wrapper->m_vPlayed.size(), 1u);
    // The handler stores the speed before it plays, so the play already uses 0.5 and not the
    // earlier 2.0.
    EXPECT_FLOAT_EQ(wrapper->m_vPlayed[0].speed, 0.5f);
    // The animation already current changes only the speed.
    twin->ClientServerSyncHandler_Animation(10011, 3.0f);
    EXPECT_EQ(wrapper->m_vPlayed.size(), 1u);
    EXPECT_FLOAT_EQ(twin->m_fAnimationSpeed, 3.0f);
    // Speeds no animation plays at keep the speed the twin has.
    for (float unplayable : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             4.66e-7f, -0.001f}) {
        // 4.66e-7 is positive but far too small to play at, so testing for values above zero would
        // not be enough; NaN, infinity and negative speeds are turned down as well.
        twin->ClientServerSyncHandler_Animation(10011, unplayable);
        EXPECT_FLOAT_EQ(twin->m_fAnimationSpeed, 3.0f) << unplayable;
    }

    twin->ClientServerSyncHandler_Position(Vector(1, 2, 3), 0, 1.0f);
    EXPECT_EQ(twin->m_vPosition, Vector(1, 2, 3));
    EXPECT_EQ(wrapper->m_vPositions.back(), Vector(1, 2, 3));
    // The vector is brought to unit length before it is stored: (0, 2, 0) becomes (0, 1, 0).
    twin->ClientServerSyncHandler_Orientation(Vector(0, 2, 0));
    EXPECT_EQ(twin->m_vOrientation, Vector(0, 1, 0));
}

TEST_F(TwinAnimation, ModelDoneEventMakesTheQueuedAnimationCurrent) {
    TestTwin* twin = Twin(kPlaceable);
    twin->m_nCurrentAnimation = 10001;
    twin->m_nQueuedAnimation = 10002;
    // Names 10000 while 10001 is current, so a late event from an earlier animation must not
    // advance the twin.
    QueuedCallbackFunction(nullptr, "DONEanim10000", twin);
    EXPECT_EQ(twin->GetCurrentAnimation(), 10001);
    // Other model events reach the same callback and must leave the animation alone.
    QueuedCallbackFunction(nullptr, "hit", twin);
    EXPECT_EQ(twin->GetCurrentAnimation(), 10001);
    QueuedCallbackFunction(nullptr, "DoneAnim10001", twin);
    EXPECT_EQ(twin->GetCurrentAnimation(), 10002);
    // 0 marks the slot as empty, so the same queued animation isn't made current twice.
    EXPECT_EQ(twin->m_nQueuedAnimation, 0);
}

TEST_F(TwinAnimation, AcquiredWrapperMovesWithItsModel) {
    TestTwin* giver = Twin(kPlaceable);
    TestTwin* taker = Twin(kDoor);
    RecordingWrapper* wrapper = giver->Wrapper();
    // The wrapper changes hands rather than being copied, so the giver must end up with none or
    // two twins would drive one model.
    taker->AcquireAnimationBase(giver);
    EXPECT_EQ(giver->GetAnimationBase(), nullptr);
    EXPECT_EQ(taker->GetAnimationBase(), wrapper);
    // The model points back to its twin and records the twin's type; both must follow the wrapper,
    // or model events would still go to the giver.
    EXPECT_EQ(wrapper->m_pModel->GetExternalData(), taker);
    EXPECT_EQ(wrapper->m_pModel->GetExternalDataType(), kDoor);
    // A null giver is ignored, and the taker keeps the wrapper it has.
    taker->AcquireAnimationBase(nullptr);
    EXPECT_EQ(taker->GetAnimationBase(), wrapper);
}

}  // namespace
}  // namespace twintest
