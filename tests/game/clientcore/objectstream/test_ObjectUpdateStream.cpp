// The object-update message: record dispatch and alignment, the load bar,
// creature updates, appearance, removal and control.
#include <gtest/gtest.h>

#include <limits>

#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CQVCArea.h"
#include "CQVCCombatAttackData.h"
#include "CQVCDoor.h"
#include "CQVCModule.h"
#include "StreamWorld.h"

namespace streamtest {
namespace {

using qeltest::ObjectStreamWriter;

// These ids carry bit 31, the form the client holds ids in; the test of refused adds clears it,
// which turns 0x80000010 into 0x10.
constexpr uint64_t kCreature = 0x80000010;
constexpr uint64_t kOther = 0x80000011;
constexpr uint64_t kDoor = 0x80000020;

// The message object with a door reader standing in for the doors' own
// code: the test's door add record is just its id.
class DoorReadingMessage : public CQVCMessage {
public:
    // Takes the door's id from the body, registers a new door under it and returns 1. A short read
    // or an id the array will not take returns 0, which fails the record.
    int HandleServerToPlayerDoorUpdate_Add() override {
        uint64_t id = ReadOBJECTIDClient();
        if (MessageReadOverflow()) {
            return 0;
        }
        CQVCDoor* door = new CQVCDoor();
        if (App()->GetGameObjectArray()->AddExternalObject(id, door, 0) != CGameObjectArray::SUCCESS) {
            // The array did not take the door, so it still belongs to this method and is freed
            // here.
            delete door;
            return 0;
        }
        return 1;
    }
};

// ---- Records and alignment ----

TEST_F(StreamTest, RecordsStayAlignedAndAnUnknownLetterStopsTheMessage) {
    DoorReadingMessage doors;
    doors.SetNetLayer(&m_cNet);
    doors.SetClientApp(&m_cClient);
    // The application's pointer now refers to an object on this test's stack; it is set back to
    // the fixture's message before the checks, so nothing reaches the stack object after the test.
    App()->m_pQVCMessage = &doors;
    ObjectStreamWriter body;
    body.Byte('A');
    body.Byte(10);
    body.Id(kDoor);
    // No record begins with 'X', and the reader cannot know how long it would be, so the message
    // stops there with result 0. The work record behind it goes unread and the load bar stays
    // still, while the door added before it remains.
    body.Byte('X');
    body.WorkRemaining(1, 1);
    Bytes frame = Frame(5, 1, body.m_bytes);
    EXPECT_EQ(doors.HandleServerToPlayerMessage(0, frame.data(), static_cast<uint32_t>(frame.size())), 0);
    App()->m_pQVCMessage = m_pMessage;
    EXPECT_NE(m_cClient.GetDoorByGameObjectID(kDoor), nullptr);
    EXPECT_TRUE(m_vLoadBar.empty());
    EXPECT_TRUE(m_cNet.sent.empty());
}

TEST_F(StreamTest, UnknownAndKnownCreaturesReadTheSameBytes) {
    // Four attacks (one past what is kept) and way points on a standing
    // creature are read and dropped alike.
    for (const int known : {0, 1}) {
        SCOPED_TRACE(known);
        if (known) {
            // The attacks' target is known and the attack plays as sent
            // (a forced attack animation), so the records stay queued.
            AddCreature(0x80000099u, 2.0f, 2.0f);
            AddCreature(kCreature, 1.0f, 1.0f)->m_nForcedAttackAnimation = 10009;
        }
        ObjectStreamWriter body;
        // The same body goes to a client without the creature and then to one with it. Both passes
        // must use up the same bytes, though the first has nowhere to store them.
        body.CreatureUpdateEveryGroup(kCreature, 4, 2);
        // This record closes the body as an alignment check: if the update before it were read a
        // byte short or long, its letter would be missed and the load bar would not get its one
        // move.
        body.WorkRemaining(1, 1);
        m_vLoadBar.clear();
        EXPECT_EQ(Stream(body), 1);
        ASSERT_EQ(m_vLoadBar.size(), 1u);
        // Stage 1 of 1 is the last, so the client answers with its 4, 3 message, which has no
        // body.
        EXPECT_EQ(SentBody(4, 3).size(), 0u);
    }
    CQVCCreature* creature = m_cClient.GetCreatureByGameObjectID(kCreature);
    ASSERT_NE(creature, nullptr);
    // What the record said reached the creature and its statistics.
    ASSERT_EQ(creature->GetFireForgetQueueCount(), 1);
    int chain = 0;
    // The attacks of one record share a single queue entry and hang on it as a linked list; four
    // were sent and the chain ends after three.
    for (const CQVCCombatAttackData* a = creature->GetFireForgetEntry(0).m_pData; a != nullptr; a = a->m_pNextAttack) {
        ++chain;
    }
    EXPECT_EQ(chain, 3);
    EXPECT_EQ(creature->m_pStats->m_nMaxPsiPoints, 12);
    EXPECT_EQ(creature->m_pStats->GetClass(1), 9);
    EXPECT_EQ(creature->m_pStats->GetClassLevel(1), 1);
    ASSERT_NE(creature->m_pPartyStatus, nullptr);
    EXPECT_EQ(creature->m_pPartyStatus->m_oidInviter, 0x80000042u);
    EXPECT_EQ(creature->m_bDetectMode, 1);
    EXPECT_EQ(creature->m_bCombatMode[1], 1);
}

TEST_F(StreamTest, CutBodiesFailWithoutReadingPastTheEnd) {
    ObjectStreamWriter whole;
    whole.CreatureUpdateEveryGroup(kCreature, 2, 3);
    AddCreature(kCreature, 1.0f, 1.0f);
    for (size_t cut = 1; cut < whole.m_bytes.size(); ++cut) {
        Bytes body(whole.m_bytes.begin(), whole.m_bytes.begin() + static_cast<long>(cut));
        Handle(Frame(5, 1, body));
        // A failure here means bytes were left unread although the reader did not run off the end,
        // which is to say it stopped early and took the cut record for a complete one.
        EXPECT_TRUE(m_pMessage->MessageReadOverflow() || !m_pMessage->MessageReadUnderflow()) << cut;
    }
}

TEST_F(StreamTest, MinorsOutsideTheTableAndControlBodiesOfTheWrongSize) {
    EXPECT_EQ(Handle(Frame(5, 4, {1, 2, 3})), 0);
    EXPECT_EQ(Handle(Frame(5, 5)), 0);
    EXPECT_EQ(Handle(Frame(5, 1)), 1);
    AddCreature(kCreature, 1.0f, 1.0f);
    // A control body is exactly one id of eight bytes, so a ninth byte refuses it and no creature
    // is put under control.
    Bytes nine(9, 0);
    EXPECT_EQ(Handle(Frame(5, 2, nine)), 0);
    EXPECT_EQ(m_cClient.GetPlayerCreatureId(), CGameObjectArray::INVALIDOBJID);
}

// ---- Load bar ----

TEST_F(StreamTest, WorkRemainingMovesTheLoadBarAndReportsTheLastStage) {
    struct Case {
        uint8_t reached, count;
        int bar;
        size_t sent;
    };
    // The values fit a bar that runs from 76 to 99: three of six gives 76 + 23 * 3 / 6 = 87 with
    // the fraction dropped, and six of six gives 99. A count of zero stays at 76 and, although
    // reached equals count, reports nothing to the server.
    for (const Case& c : {Case{3, 6, 87, 0}, Case{6, 6, 99, 1}, Case{0, 0, 76, 0}}) {
        SCOPED_TRACE(testing::Message() << int(c.reached) << " of " << int(c.count));
        m_vLoadBar.clear();
        m_cNet.sent.clear();
        ObjectStreamWriter body;
        body.WorkRemaining(c.reached, c.count);
        EXPECT_EQ(Stream(body), 1);
        ASSERT_EQ(m_vLoadBar.size(), 1u);
        EXPECT_EQ(m_vLoadBar[0].first, c.bar);
        EXPECT_EQ(m_vLoadBar[0].second, 1);
        EXPECT_EQ(m_cNet.sent.size(), c.sent);
    }
    if (!m_cNet.sent.empty()) {
        EXPECT_EQ(m_cNet.sent[0][1], 4);
        EXPECT_EQ(m_cNet.sent[0][2], 3);
    }
}

// ---- Creature updates ----

TEST_F(StreamTest, AZeroDirectionFacesAlongX) {
    CQVCCreature* creature = AddCreature(kCreature, 1.0f, 1.0f);
    ObjectStreamWriter body;
    body.UpdateHead(5, kCreature, 0x2);
    body.Vector3(0.0f, 0.0f, 0.0f);
    body.Byte(0);
    EXPECT_EQ(Stream(body), 1);
    // A zero vector has no direction to normalise, so the creature falls back to facing (1, 0).
    EXPECT_FLOAT_EQ(creature->m_vStandingFacing.x, 1.0f);
    EXPECT_FLOAT_EQ(creature->m_vStandingFacing.y, 0.0f);
    EXPECT_EQ(creature->m_oidOrientationLockTarget, CGameObjectArray::INVALIDOBJID);
}

TEST_F(StreamTest, AttackAndPowerAnimationsQueueTheirRecords) {
    // A known target, and the attack played as sent.
    AddCreature(kOther, 2.0f, 2.0f);
    CQVCCreature* creature = AddCreature(kCreature, 1.0f, 1.0f);
    creature->m_nForcedAttackAnimation = 10009;
    ObjectStreamWriter attack;
    // Mask 0x4 selects the animation group: speed, animation number, then whatever that number
    // calls for. Here 10009 brings a count and its attacks; the byte and word at the end close the
    // group even for an animation without extras.
    attack.UpdateHead(5, kCreature, 0x4);
    attack.Float(1.0f);
    attack.Word(10009);
    attack.Byte(2);
    attack.Attack(kOther, 7);
    attack.Attack(kOther, 9);
    attack.Byte(0);
    attack.Word(0);
    EXPECT_EQ(Stream(attack), 1);
    ASSERT_EQ(creature->GetFireForgetQueueCount(), 1);
    const CQVCObject::FireForgetEntry& entry = creature->GetFireForgetEntry(0);
    EXPECT_EQ(entry.m_nAnimation, 10009);
    ASSERT_NE(entry.m_pData, nullptr);
    const CQVCCombatAttackData* second = entry.m_pData->m_pNextAttack;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_pNextAttack, nullptr);
    for (const CQVCCombatAttackData* a : {static_cast<const CQVCCombatAttackData*>(entry.m_pData), second}) {
        EXPECT_EQ(a->m_nKind, CQVCCombatAttackData::kAttack);
        // The attack entries name just a target and a damage; the attacker comes from the creature
        // the record is about.
        EXPECT_EQ(a->m_oidAttacker, kCreature);
        EXPECT_EQ(a->m_oidTarget, kOther);
    }
    EXPECT_EQ(entry.m_pData->m_nTotalDamage, 7);
    EXPECT_EQ(second->m_nTotalDamage, 9);

    // Emptying the queue drops the attack entry, so entry and second must not be used from here
    // on, and the count of 1 further down can only be the cast.
    creature->RemoveAllFireForgetAnimations();
    StreamWrapper* wrapper = static_cast<StreamWrapper*>(creature->m_pAnimBase);
    wrapper->m_vPlayed.clear();
    ObjectStreamWriter power;
    power.UpdateHead(5, kCreature, 0x4);
    power.Float(1.0f);
    power.Word(10019);
    power.Dword(41);
    power.Id(CGameObjectArray::INVALIDOBJID);
    power.Byte(2);
    power.Vector3(3.0f, 4.0f, 5.0f);
    power.Dword(750);
    power.Byte(0);
    power.Word(0);
    EXPECT_EQ(Stream(power), 1);
    ASSERT_FALSE(wrapper->m_vPlayed.empty());
    EXPECT_EQ(wrapper->m_vPlayed.front(), 10252);
    ASSERT_EQ(creature->GetFireForgetQueueCount(), 1);
    const CQVCObject::FireForgetEntry& cast = creature->GetFireForgetEntry(0);
    EXPECT_EQ(cast.m_nAnimation, 10019);
    ASSERT_NE(cast.m_pData, nullptr);
    EXPECT_EQ(cast.m_pData->m_nKind, CQVCCombatAttackData::kCast);
    EXPECT_EQ(cast.m_pData->m_nTargetKind, 2);
    EXPECT_EQ(cast.m_pData->m_oidTarget, CGameObjectArray::INVALIDOBJID);
    EXPECT_FLOAT_EQ(cast.m_pData->m_vTargetPosition.y, 4.0f);
    EXPECT_EQ(cast.m_pData->m_nPowerId, 41u);
    EXPECT_EQ(cast.m_pData->m_nProjectileTime, 750u);
    EXPECT_EQ(creature->m_nConjurePower, 41);
}

// The cases run in order on one creature. The first sets 0.5, so the not-a-number, infinite and
// tiny speeds after it show as refused when 0.5 remains; a negative speed and an exact zero are
// taken.
TEST_F(StreamTest, SpeedsNoAnimationPlaysAtKeepTheCreaturesSpeed) {
    CQVCCreature* creature = AddCreature(kCreature, 1.0f, 1.0f);
    const struct {
        float sent, kept;
    } cases[] = {
        {0.5f, 0.5f},
        {std::numeric_limits<float>::quiet_NaN(), 0.5f},
        {std::numeric_limits<float>::infinity(), 0.5f},
        {4.66e-7f, 0.5f},
        {-2.0f, -2.0f},
        {0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        ObjectStreamWriter update;
        update.UpdateHead(5, kCreature, 0x4);
        update.Float(c.sent);
        update.Word(10000);
        update.Byte(0);
        update.Word(0);
        EXPECT_EQ(Stream(update), 1);
        EXPECT_EQ(creature->m_fAnimationSpeed, c.kept) << c.sent;
    }
}

TEST_F(StreamTest, AStandingCreatureSnapsOnlyFromSixUnitsAway) {
    CQVCCreature* creature = AddCreature(kCreature, 10.0f, 10.0f);
    for (const float distance : {5.9f, 6.0f}) {
        SCOPED_TRACE(distance);
        // Puts the creature back at 10 so that the distance is measured from the same point in
        // both passes. At 5.9 it keeps its place and just gets 15.9 as its desired position; at
        // 6.0 it jumps to 16 at once.
        creature->SetPosition(Vector(10.0f, 10.0f, 0.0f));
        ObjectStreamWriter body;
        body.UpdateHead(5, kCreature, 0x1);
        body.Vector3(10.0f + distance, 10.0f, 0.0f);
        EXPECT_EQ(Stream(body), 1);
        EXPECT_FLOAT_EQ(creature->m_vDesiredPosition.x, 10.0f + distance);
        EXPECT_FLOAT_EQ(creature->m_vPosition.x, distance < 6.0f ? 10.0f : 16.0f);
    }
}

TEST_F(StreamTest, AWalkerTakesItsWayPointsAndArrives) {
    CQVCCreature* creature = AddCreature(kCreature, 1.0f, 1.0f);
    ObjectStreamWriter walk;
    walk.CreatureWalk(kCreature, {1.0f, 1.0f, 0.0f}, {{2.0f, 1.0f, 0.0f}, {3.0f, 2.0f, 0.0f}});
    EXPECT_EQ(Stream(walk), 1);
    ASSERT_EQ(creature->m_nWayPointCount, 2);
    EXPECT_FLOAT_EQ(creature->GetEndWayPoint()->x, 3.0f);
    EXPECT_EQ(creature->GetCurrentAnimation(), 10004);
    // The idle at the end of the path keeps the walk going to that point.
    ObjectStreamWriter idle;
    idle.UpdateHead(5, kCreature, 0x1 | 0x4);
    idle.Vector3(3.0f, 2.0f, 0.0f);
    idle.Float(1.0f);
    idle.Word(10000);
    idle.Byte(0);
    idle.Word(0);
    EXPECT_EQ(Stream(idle), 1);
    // The idle names the same point as the last way point, so the path is left alone; 10000
    // becomes the looping animation without ending the walk.
    EXPECT_EQ(creature->m_nWayPointCount, 2);
    EXPECT_EQ(creature->GetLoopingAnimation(), 10000);
}

TEST_F(StreamTest, TheAlignmentGlowFollowsTheGoodEvilValue) {
    CQVCCreature* creature = AddCreature(kCreature, 1.0f, 1.0f);
    GlowModel& model = static_cast<StreamWrapper*>(creature->m_pAnimBase)->m_cModel;
    struct Case {
        int16_t alignment;
        float r, g, b, intensity;
    };
    const Case cases[] = {
        {100, 0.01f, 0.05f, 1.0f, 1.0f},
        {50, 1.0f, 1.0f, 0.9f, 0.5f},
        {40, 1.0f, 0.65f, 0.65f, 0.0f},
        {0, 1.0f, 0.05f, 0.01f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        model.m_vGlows.clear();
        ObjectStreamWriter body;
        // Mask 0x1000 brings a whole block of fields in fixed order. Race and alignment are the
        // two varied here to steer the glow; the others are written because the reader expects
        // them.
        body.UpdateHead(5, kCreature, 0x1000);
        body.Word(c.alignment == 0 ? 5 : 6);  // race 5 has no glow
        body.String("");
        body.Byte(0);
        body.Byte(0);
        body.Word(static_cast<uint16_t>(c.alignment));
        body.Word(0);
        body.Int(0);
        body.String("tag");
        body.Bool(0);
        body.Byte(0);
        EXPECT_EQ(Stream(body), 1);
        ASSERT_EQ(model.m_vGlows.size(), 1u);
        EXPECT_FLOAT_EQ(model.m_vGlows[0].r, c.r);
        EXPECT_FLOAT_EQ(model.m_vGlows[0].g, c.g);
        EXPECT_FLOAT_EQ(model.m_vGlows[0].b, c.b);
        EXPECT_FLOAT_EQ(model.m_vGlows[0].intensity, c.intensity);
        // Race 5 still gets its colour set, as the single glow above shows, but ends switched off.
        // This list is not cleared between cases, so the newest value is the one at the back.
        EXPECT_EQ(model.m_vGlowOn.back(), c.alignment != 0);
    }
}

TEST_F(StreamTest, VisibilityKeepsOneEntryForThePlayersCreature) {
    CQVCCreature* player = AddCreature(kOther, 5.0f, 5.0f);
    CQVCCreature* creature = AddCreature(kCreature, 1.0f, 1.0f);
    m_cClient.SetPlayerCreature(kOther);
    // A stale entry for another creature is planted first. Its flags 0x13 include bit 0x02, so the
    // 0x11 checked below shows that both id and flags were built anew from the three bools 1, 0,
    // 1.
    creature->m_aVisibleCreatures.push_back({0x80000077u, 0x13});
    ObjectStreamWriter body;
    body.UpdateHead(5, kCreature, 0x8000);
    body.Bool(1);
    body.Bool(0);
    body.Bool(1);
    EXPECT_EQ(Stream(body), 1);
    ASSERT_EQ(creature->m_aVisibleCreatures.size(), 1u);
    EXPECT_EQ(creature->m_aVisibleCreatures[0].m_nObjectId, player->m_idSelf);
    EXPECT_EQ(creature->m_aVisibleCreatures[0].m_nFlags, 0x11);
}

// In camera mode 5 a party member that enters combat brings back the
// indicator and hands steering back to the player; nothing else does.
TEST_F(StreamTest, APartyMemberEnteringCombatInCameraModeFiveRestoresControl) {
    CQVCCreature* creature = AddCreature(kCreature, 1.0f, 1.0f);
    const struct {
        int inCombat;
        int inParty;
        uint8_t cameraMode;
        int restores;
    } cases[] = {
        {1, 1, 5, 1},
        {0, 1, 5, 0},
        {1, 0, 5, 0},
        {1, 1, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inCombat << c.inParty << int(c.cameraMode));
        creature->m_bInParty = c.inParty;
        App()->m_cOptions.m_nCameraMode = c.cameraMode;
        // Input class 2 and a hidden indicator are the values a restore would change, to 0 and 1,
        // so leaving them alone is visible too. They are set again for each case because the first
        // case changes them.
        App()->m_nInputClass = 2;
        g_bShowIndicator = 0;
        ObjectStreamWriter body;
        body.UpdateHead(5, kCreature, 0x40);
        body.Word(1);  // AI state flags
        body.Byte(0);  // AI target kind
        body.Word(0);  // activity flags
        body.Byte(0);  // reputation
        body.Byte(2);  // stealth mode: no change
        body.Bool(0);
        body.Bool(c.inCombat);
        EXPECT_EQ(Stream(body), 1);
        EXPECT_EQ(g_bShowIndicator, c.restores);
        EXPECT_EQ(m_cClient.GetInputClass(), c.restores ? 0 : 2);
    }
    // The flag is a global that outlives this test, so it goes back to shown for the tests that
    // follow.
    g_bShowIndicator = 1;
}

// ---- Appearance, removal and control ----

TEST_F(StreamTest, AppearanceChangesRebuildOnlyTheirParts) {
    // The area shows: changed parts are asked for in the background.
    m_cClient.SetAreaNotReadyToDisplay(0);
    CQVCCreature* creature = AddCreature(kCreature, 1.0f, 1.0f);
    struct Case {
        uint16_t flag;
        uint32_t parts;
    };
    // The first record sets every value; the tail alone, the gender alone
    // and a colour alone follow.
    for (const Case& c : {Case{0x0001 | 0x0004 | 0x0800, 0xEF}, Case{0x0800, 0x04}, Case{0x0004, 0xEF},
                          Case{0x0008, 0x00}}) {
        SCOPED_TRACE(c.flag);
        // Clearing the parts makes the check below cover this record alone. A new tail asks for
        // part 0x04, a new gender for 0xEF just as the first record did, and a new colour for
        // none.
        creature->m_nAppearanceParts = 0;
        ObjectStreamWriter body;
        body.Byte('P');
        body.Byte(5);
        body.Id(kCreature);
        body.Word(c.flag);
        if (c.flag & 0x0001) {
            body.Word(6);
        }
        if (c.flag & 0x0004) {
            body.Byte(creature->m_cAppearanceInfo.m_nGender == 1 ? 0 : 1);
        }
        if (c.flag & 0x0800) {
            body.Byte(static_cast<uint8_t>(creature->m_cAppearanceInfo.m_nTail + 1));
        }
        if (c.flag & 0x0008) {
            body.Byte(9);
        }
        body.WorkRemaining(1, 1);
        m_vLoadBar.clear();
        EXPECT_EQ(Stream(body), 1);
        EXPECT_EQ(creature->m_nAppearanceParts, c.parts);
        EXPECT_EQ(m_vLoadBar.size(), 1u);
        m_cNet.sent.clear();
    }
    EXPECT_EQ(creature->m_cAppearanceInfo.m_nSkinColour, 9);
    EXPECT_EQ(creature->m_nAppearanceType, 6);
    EXPECT_EQ(creature->m_nAppearanceUpdateCountdown, 500u);
    // While the area is not shown yet the whole body is built at once.
    m_cClient.SetAreaNotReadyToDisplay(1);
    ObjectStreamWriter tail;
    tail.Byte('P');
    tail.Byte(5);
    tail.Id(kCreature);
    tail.Word(0x0800);
    tail.Byte(static_cast<uint8_t>(creature->m_cAppearanceInfo.m_nTail + 1));
    EXPECT_EQ(Stream(tail), 1);
    EXPECT_EQ(creature->m_nAppearanceParts, 0xEFu);
}

TEST_F(StreamTest, AnAppearanceOfAnUnknownCreatureIsReadAndDropped) {
    ObjectStreamWriter body;
    body.Byte('P');
    body.Byte(5);
    body.Id(kCreature);
    // The values do not follow the order of the mask's bits: the two names of 0x0400 come first,
    // then the word of 0x0001, the sound set and last the equipment.
    body.Word(0x0400 | 0x0001 | 0x0200 | 0x2000);
    body.LocString("Name");
    body.LocString("Other");
    body.Word(6);
    body.Word(3);  // sound set
    body.Byte(2);  // two equipment entries
    // A 'D' entry is just an id, a dword and a bool, while the 'A' entry after it carries the
    // item's whole description, so the letter decides how much is read.
    body.Byte('D');
    body.Id(0x80000030);
    body.Dword(0x10);
    body.Bool(1);
    body.Byte('A');
    body.Id(0x80000031);
    body.Dword(0x4);
    body.Dword(9999);  // a base item the rules lack: model type 0
    body.Byte(1);
    body.LocString("Ring");  // its properties
    body.Bool(1);
    body.Dword(10);
    body.Dword(1);
    body.Bool(1);
    body.Bool(0);
    body.Byte(1);
    body.Word(1);
    body.Word(2);
    body.Word(3);
    body.Byte(4);
    body.Byte(0x01);
    body.Byte(0x05);
    body.Byte(2);
    body.Byte(3);
    body.WorkRemaining(1, 1);
    EXPECT_EQ(Stream(body), 1);
    EXPECT_EQ(m_vLoadBar.size(), 1u);
    EXPECT_EQ(m_cClient.GetItemByGameObjectID(0x80000031), nullptr);
}

TEST_F(StreamTest, DeletesFadeOrLeaveACorpse) {
    struct Case {
        int noDelay, immediate, corpse;
        uint8_t fadeState;
        uint32_t hold;
    };
    for (const Case& c : {Case{0, 0, 0, 0, 45000}, Case{1, 0, 0, 0, 0}, Case{0, 0, 1, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << c.noDelay << c.corpse);
        CQVCCreature* creature = AddCreature(kCreature, 1.0f, 1.0f);
        // The creature starts at fade state 1 with no hold, so a state of 0 or a hold of 45000 can
        // come from the delete alone. The noDelay flag leaves the hold at zero, and a corpse keeps
        // its state of 1.
        creature->SetDesiredFadeState(1, 0, 0, 0);
        creature->m_nFadeHold = 0;
        ObjectStreamWriter body;
        body.CreatureDelete(kCreature, c.noDelay, c.immediate, 1500, c.corpse);
        EXPECT_EQ(Stream(body), 1);
        EXPECT_EQ(creature->m_nDesiredFadeState, c.fadeState);
        EXPECT_EQ(creature->m_nFadeHold, c.hold);
        EXPECT_EQ(Area()->GetIsObjectCorpse(kCreature), c.corpse);
        EXPECT_EQ(creature->m_bCombatState, 0);
        // A new add record takes the creature back.
        ObjectStreamWriter add;
        add.CreatureAdd(kCreature, 0, {1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10000);
        EXPECT_EQ(Stream(add), 1);
        // The deleted creature stays in the client, and the add takes up the same object rather
        // than making a new one, clearing its deleted mark and leaving its placement pending.
        EXPECT_EQ(m_cClient.GetCreatureByGameObjectID(kCreature), creature);
        EXPECT_EQ(creature->m_bServerDeleted, 0);
        EXPECT_EQ(creature->m_bPlacementPending, 1);
    }
    // A delete for a creature the client does not hold is accepted.
    ObjectStreamWriter unknown;
    unknown.CreatureDelete(kOther, 1, 1, 0, 0);
    EXPECT_EQ(Stream(unknown), 1);
}

TEST_F(StreamTest, AnAddForAnIdHeldByAnotherKindIsRefused) {
    CQVCDoor* door = new CQVCDoor();
    uint64_t id = kDoor;
    ASSERT_EQ(App()->m_pGameObjectArray->AddExternalObject(id, door, 0), CGameObjectArray::SUCCESS);
    ObjectStreamWriter body;
    body.CreatureAdd(kDoor, 0, {1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10000);
    EXPECT_EQ(Stream(body), 1);
    EXPECT_EQ(m_cClient.GetCreatureByGameObjectID(kDoor), nullptr);
    EXPECT_EQ(m_cClient.GetDoorByGameObjectID(kDoor), door);
    // An id not in its client form would land in the table's other half
    // and shadow the twin there; it is refused.
    CQVCCreature* creature = AddCreature(kCreature, 1.0f, 1.0f);
    // The first id is 0x10, without bit 31; the second keeps the low half and sets bit 40, giving
    // 0x10080000010. After either, the lookup of kCreature must still return the creature added
    // here.
    for (const uint64_t odd : {uint64_t{kCreature & 0x7FFFFFFFu}, uint64_t{kCreature | (1ull << 40)}}) {
        ObjectStreamWriter add;
        add.CreatureAdd(odd, 0, {1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 10000);
        EXPECT_EQ(Stream(add), 1);
        EXPECT_EQ(m_cClient.GetCreatureByGameObjectID(kCreature), creature);
    }
}

TEST_F(StreamTest, ControlOfAnotherCreatureTellsTheServerControlOfTheSameDoesNot) {
    AddCreature(kCreature, 1.0f, 1.0f);
    AddCreature(kOther, 2.0f, 1.0f);
    Bytes id(8, 0);
    auto control = [&](uint64_t creature) {
        for (int i = 0; i < 8; ++i) {
            // The id goes out lowest byte first: 0x80000010 becomes 10 00 00 80 and four zero
            // bytes. The buffer is shared between calls and wholly rewritten in each.
            id[i] = static_cast<uint8_t>(creature >> (8 * i));
        }
        return Handle(Frame(5, 2, id));
    };
    EXPECT_EQ(control(kCreature), 1);
    EXPECT_EQ(SentBody(14, 2).size(), 0u);
    EXPECT_EQ(m_cClient.GetPlayerCreatureId(), kCreature);
    EXPECT_EQ(control(kCreature), 1);
    // SentBody must have taken the first message off the list, so a list that is still empty shows
    // that repeated control sends nothing.
    EXPECT_TRUE(m_cNet.sent.empty());
    EXPECT_EQ(control(kOther), 1);
    EXPECT_EQ(SentBody(14, 2).size(), 0u);
    g_bEnableModelRequest = 0;
    EXPECT_EQ(control(kOther), 1);
    EXPECT_TRUE(m_cNet.sent.empty());
    EXPECT_EQ(App()->m_pModule->m_oidFollowed, kOther);
}

TEST_F(StreamTest, VisualEffectMessagesPlaceDummiesOrFail) {
    // A plain effect at a point gets a dummy carrier only where it can be
    // placed; with an owner the client lacks the message fails, and bytes
    // left after a plain effect refuse it.
    ObjectStreamWriter atPoint;
    atPoint.Id(CGameObjectArray::INVALIDOBJID);
    atPoint.Word(7);
    atPoint.Vector3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(Handle(Frame(5, 3, atPoint.m_bytes)), 1);
    ObjectStreamWriter missing;
    missing.Id(kOther);
    missing.Word(7);
    missing.Vector3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(Handle(Frame(5, 3, missing.m_bytes)), 0);
    AddCreature(kCreature, 1.0f, 1.0f);
    ObjectStreamWriter owned;
    owned.Id(kCreature);
    owned.Word(7);
    owned.Vector3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(Handle(Frame(5, 3, owned.m_bytes)), 1);
    owned.Byte(0);
    EXPECT_EQ(Handle(Frame(5, 3, owned.m_bytes)), 0);
}

TEST_F(StreamTest, BeamEntriesOfAnEffectListCarryTheirTarget) {
    // A beam entry is nine bytes longer; a letter other than 'A' and 'D'
    // takes its entry and changes nothing.
    for (const int known : {0, 1}) {
        SCOPED_TRACE(known);
        if (known) {
            AddCreature(kCreature, 1.0f, 1.0f);
        }
        ObjectStreamWriter body;
        // Mask 0x8 brings a count and that many effect entries. Each starts with a letter and an
        // effect number; 2026 and 2027 are beams, so eight bytes of target id and one more byte
        // follow, while 7 ends after its number.
        body.UpdateHead(5, kCreature, 0x8);
        body.Word(3);
        body.Byte('A');
        body.Word(2026);
        body.Id(kOther);
        body.Byte(4);
        body.Byte('Z');
        body.Word(7);
        body.Byte('A');
        body.Word(2027);
        body.Id(kOther);
        body.Byte(1);
        body.WorkRemaining(1, 1);
        m_vLoadBar.clear();
        EXPECT_EQ(Stream(body), 1);
        EXPECT_EQ(m_vLoadBar.size(), 1u);
        m_cNet.sent.clear();
    }
    CQVCCreature* creature = m_cClient.GetCreatureByGameObjectID(kCreature);
    // The 'Z' entry was read for its length alone, so effect 7 is not on the creature.
    EXPECT_EQ(creature->HasVisualEffectApplied(7), 0);
}

}  // namespace
}  // namespace streamtest
