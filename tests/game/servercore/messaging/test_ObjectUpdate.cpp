/*
 * Tests how game object state reaches a player's client: which differences raise a mask bit, what
 * bytes the message then carries, and what is remembered so the same news is not sent twice. Most
 * tests announce an object, empty the message, change a value, then compare, write and decode. The
 * per-object record holds what the client was last told, so writing must come before storing, and
 * storing before the next comparison. A derived fixture repeats this cycle for the player's own
 * panels. The last test works on the record containers alone, without a server.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CLastUpdateObject.h"
#include "CLoopingVisualEffect.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCreatureStatsUpdate.h"
#include "CQVFeat.h"
#include "CQVInventory.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSPlayerLastUpdateObject.h"
#include "CQVSTrigger.h"
#include "CQVSkill.h"
#include "CQVVisibilityNode.h"
#include "FolderServerTest.h"
#include "UpdateStreamDecoder.h"

namespace {

using qeltest::UpdateRecord;

constexpr int kSkills = 3;

// A server with one player steering its own creature, rules with three
// skills and two base items (row 1 has body variations and is of item
// type 32), and a message to write into.
class ObjectUpdate : public qeltest::FolderServerTest {
protected:
    // The server is started before g_pRules is saved and replaced, because it is the server's own
    // rules pointer that TearDown has to put back before StopServer.
    void SetUp() override {
        StartServer(nullptr);
        savedRules = g_pRules;
        rules = new CQVRules();
        rules->m_nNumSkills = kSkills;
        // The tables the new rules object comes with are released before the small ones take their
        // place. The new ones belong to the rules from then on and are not deleted separately in
        // TearDown.
        delete[] rules->m_lstSkills;
        rules->m_lstSkills = new CQVSkill[kSkills];
        for (int i = 0; i < kSkills; ++i) {
            rules->m_lstSkills[i].m_nFlags = CQVSkill::FLAG_UNTRAINED;
        }
        delete[] rules->m_pBaseItemArray->m_pBaseItems;
        rules->m_pBaseItemArray->m_pBaseItems = new CQVBaseItem[2];
        rules->m_pBaseItemArray->m_nNumBaseItems = 2;
        rules->m_pBaseItemArray->m_pBaseItems[1].m_nModelType = 1;
        rules->m_pBaseItemArray->m_pBaseItems[1].m_nItemType = 32;
        g_pRules = rules;
        // The decoder is told the same facts as the rules tables above, since it reads the stream
        // without asking the server: three skills, model type 0 for row 0 and 1 for row 1, item
        // type 32 for row 1, and -1 for what is not known. Change the tables and these together,
        // or valid records may be decoded wrongly.
        decoder.m_nSkills = kSkills;
        decoder.m_fnModelType = [](uint32_t row) { return row < 2 ? (row == 1 ? 1 : 0) : -1; };
        decoder.m_fnItemType = [](uint32_t row) { return row == 1 ? 32 : -1; };

        player = new CQVSPlayer(0);
        App()->m_lPlayerList.AddHead(player);
        // This creature is deliberately kept out of the objects list: TearDown destroys it through
        // the player, so listing it as well would free it twice.
        own = new CQVSCreature();
        own->m_nAnimation = 10001;
        player->SetGameObject(own);
        message.CreateWriteMessage(256, 0, 1);
    }
    void TearDown() override {
        // The override is static and outlives the fixture, so a value left here would reach the
        // tests that run afterwards.
        CQVSObjectActionHandlers::s_nOverrideReputation = -1;
        // Newest first: a creature's items go before the creature.
        for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
            delete *it;
        }
        CQVSPlayer::DestroyCharacterObject(player->GetGameObject());
        // The test rules stay installed until the objects and the player's creature are gone, and
        // are deleted only when g_pRules no longer points at them.
        g_pRules = savedRules;
        delete rules;  // its tables go back to the server's resource manager
        StopServer();
    }

    // Objects made here belong to the fixture and are deleted in TearDown, so a test must not
    // delete one itself. Creating a creature before the items it carries gives the deletion order
    // TearDown relies on.
    template <class T>
    T* Make() {
        T* object = new T();
        objects.push_back(object);
        return object;
    }
    CQVSCreature* Creature() {
        CQVSCreature* creature = Make<CQVSCreature>();
        creature->m_nAnimation = 10001;
        return creature;
    }
    CQVSItem* Item(int32_t baseItem) {
        CQVSItem* item = Make<CQVSItem>();
        item->m_nBaseItem = baseItem;
        return item;
    }

    // The body written since the last call, decoded; the test fails when a
    // record is not consumed exactly.
    std::vector<UpdateRecord> Records() {
        std::vector<uint8_t> body = Body();
        std::vector<UpdateRecord> out;
        EXPECT_TRUE(decoder.Decode(body.data(), static_cast<uint32_t>(body.size()), out)) << decoder.m_sError;
        return out;
    }
    // Returns the raw bytes after the first three of the message, so offset 0 is the letter of the
    // first record. The bytes are copied before the message is opened again for writing, which
    // makes every call start from an empty body.
    std::vector<uint8_t> Body() {
        uint8_t* buffer = nullptr;
        uint32_t length = 0;
        message.GetWriteMessage(&buffer, &length);
        std::vector<uint8_t> body(buffer + 3, buffer + length);
        message.CreateWriteMessage(256, 0, 1);
        return body;
    }
    // Gives the record letters in stream order, so "APU" checks both which records came and their
    // sequence.
    static std::string Letters(const std::vector<UpdateRecord>& records) {
        std::string s;
        for (const UpdateRecord& r : records) {
            s += r.m_cLetter;
        }
        return s;
    }
    // The per-object step for an object the player's client learns of.
    CLastUpdateObject* Announce(CQVSObject* object) {
        uint32_t mask = 0;
        uint32_t appearance = 0;
        CLastUpdateObject* record = message.CreateNewLastUpdateObject(player, object, mask, appearance);
        message.WriteGameObjUpdate_UpdateObject(player, object, record, mask, appearance);
        message.UpdateLastUpdateObject(player, object, record, mask);
        message.UpdateLastUpdateObjectAppearance(object, record, appearance);
        return record;
    }

    CQVRules* rules = nullptr;
    CQVRules* savedRules = nullptr;
    CQVSPlayer* player = nullptr;
    CQVSCreature* own = nullptr;
    CQVSMessage message;
    qeltest::UpdateStreamDecoder decoder;
    std::vector<CQVSObject*> objects;
};

TEST_F(ObjectUpdate, ThresholdsOfMovementTurningAndRates) {
    CQVSCreature* other = Creature();
    other->m_nAnimation = 10002;  // one that keeps the creature in place
    other->m_vOrientation = Vector(1, 0, 0);
    CLastUpdateObject* record = Announce(other);
    Records();
    // The mask 0x103 keeps just the three bits under test, so other groups that may differ cannot
    // disturb the result. This first check shows that an announced creature starts with none of
    // them set.
    EXPECT_EQ(message.ComputeUpdateRequired(player, other, record, 0) & 0x103, 0u);

    struct Case {
        const char* what;
        Vector position;
        Vector orientation;
        float walkRate;
        uint32_t expected;  // of bits 0x1, 0x2 and 0x100
    };
    // Both limits are tested on each side. Moving 0.1 counts and 0.099 does not; a dot product of
    // 0.95 with the announced facing is still tolerated and 0.94 is not; a rate must differ by
    // more than 10. The orientations are unit vectors (0.95 squared plus 0.3122499 squared is 1),
    // so the dot product is the cosine of the turn. Moving or turning raises bits 0x1 and 0x2
    // together.
    const Case cases[] = {
        {"moved 0.1 (squared 0.01)", Vector(0.1f, 0, 0), Vector(1, 0, 0), 0, 0x3},
        {"moved 0.099", Vector(0.099f, 0, 0), Vector(1, 0, 0), 0, 0},
        {"turned to dot 0.95", Vector(0, 0, 0), Vector(0.95f, 0.3122499f, 0), 0, 0},
        {"turned to dot 0.94", Vector(0, 0, 0), Vector(0.94f, 0.3411744f, 0), 0, 0x3},
        {"walk rate up exactly 10", Vector(0, 0, 0), Vector(1, 0, 0), 10.0f, 0},
        {"walk rate up 10.5", Vector(0, 0, 0), Vector(1, 0, 0), 10.5f, 0x100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        other->m_vPosition = c.position;
        other->m_vOrientation = c.orientation;
        // The record is set back from the creature's current rate, so the difference is exactly
        // the case's number whatever the rate is. Nothing is stored between cases, so each is
        // measured against the position and facing first announced.
        record->m_fWalkRate = other->GetWalkRate() - c.walkRate;
        EXPECT_EQ(message.ComputeUpdateRequired(player, other, record, 0) & 0x103, c.expected);
    }
}

// The client scales its walk and run cycles by rates in thousandths of a
// metre a second, as the creature moves: the rates of the creature's pace
// (metres a second) times 1000 times its movement rate factor are what is
// sent, kept and compared, so a change of pace is news to the client.
TEST_F(ObjectUpdate, RatesAreSentAsTheCreatureMovesInThousandthsOfAMetreASecond) {
    CQVSCreature* other = Creature();
    other->m_pStats->m_fWalkRate = 1.5f;
    other->m_pStats->m_fRunRate = 3.0f;
    other->SetMovementRateFactor(0.5f);
    CLastUpdateObject* record = Announce(other);
    Records();
    // Worked through: 1.5 times 1000 times 0.5 is 750 for the walk, and 3.0 times 1000 times 0.5
    // is 1500 for the run.
    EXPECT_FLOAT_EQ(record->m_fWalkRate, 750.0f);
    EXPECT_FLOAT_EQ(record->m_fRunRate, 1500.0f);
    EXPECT_EQ(message.ComputeUpdateRequired(player, other, record, 0) & 0x100, 0u);
    struct Case {
        const char* what;
        float walk;
        float run;
        float factor;
    };
    // Each case changes one of the three inputs from the announced 1.5, 3.0 and 0.5. The record
    // keeps 750 and 1500 throughout, so a walk of 2.0 gives 1000 against 750, a run of 4.0 gives
    // 2000 against 1500, and a factor of 1.0 doubles both.
    const Case cases[] = {{"a faster walk", 2.0f, 3.0f, 0.5f},
                          {"a faster run", 1.5f, 4.0f, 0.5f},
                          {"a higher factor", 1.5f, 3.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        other->m_pStats->m_fWalkRate = c.walk;
        other->m_pStats->m_fRunRate = c.run;
        other->SetMovementRateFactor(c.factor);
        EXPECT_EQ(message.ComputeUpdateRequired(player, other, record, 0) & 0x100, 0x100u);
    }
}

TEST_F(ObjectUpdate, ReputationNinetyIsFriendlyEightyNineHostileUnlessTheFactionIsShared) {
    CQVSPlaceable* chest = Make<CQVSPlaceable>();
    own->m_pStats->m_nFactionId = 4;
    struct Case {
        int reputation;
        int32_t faction;
        uint32_t hostile;
    };
    // The limit lies between 89 and 90. In the last case a reputation of 89 would be hostile, but
    // the chest has the own creature's faction 4 and so is not.
    for (const Case& c : {Case{90, 7, 0}, Case{89, 7, 1}, Case{89, 4, 0}}) {
        SCOPED_TRACE(c.reputation);
        CQVSObjectActionHandlers::s_nOverrideReputation = c.reputation;
        chest->m_nFactionId = c.faction;
        message.WriteGameObjUpdate_UpdateObject(player, chest, nullptr, 0x10, 0);
        std::vector<uint8_t> body = Body();
        // The letter, one more byte, the 8-byte id and the 4-byte mask make 14 bytes, and the
        // group for 0x10 adds 16. The hostile flag is the first value of that group, hence offset
        // 14 below; the size is asserted first so that the copy stays inside the body.
        ASSERT_EQ(body.size(), 1u + 1 + 8 + 4 + 16);
        uint32_t hostile = 0;
        std::memcpy(&hostile, body.data() + 14, 4);
        EXPECT_EQ(hostile, c.hostile);
    }
}

TEST_F(ObjectUpdate, AFreshRecordSendsNoAnimationAndUnsetGroupsChangeNextFrame) {
    CQVSCreature* other = Creature();
    // A record that holds nothing but the id, and was never written or stored. A speed of 1.0 on
    // the creature must not count as an animation change against it.
    CLastUpdateObject fresh(other->m_idSelf);
    other->m_fAnimationSpeed = 1.0f;
    EXPECT_EQ(message.ComputeUpdateRequired(player, other, &fresh, 0) & 0x4, 0u);

    // Hit points, Psi points and party values are not stored at creation,
    // so the next comparison of the own creature reports them.
    CLastUpdateObject* record = Announce(own);
    Records();
    const uint32_t next = message.ComputeUpdateRequired(player, own, record, 1);
    EXPECT_EQ(next & (0x400 | 0x80000 | 0x4000), 0x400u | 0x80000 | 0x4000);
    message.UpdateLastUpdateObject(player, own, record, next);
    // Storing with the very mask the comparison returned must settle all groups, so the whole mask
    // is compared with zero here and not just the three bits.
    EXPECT_EQ(message.ComputeUpdateRequired(player, own, record, 1), 0u);
}

TEST_F(ObjectUpdate, NewObjectsArriveWithTheirKindsBody) {
    CQVSDoor* door = Make<CQVSDoor>();
    door->m_sLocName.AddString(0, "Gate");
    CQVSPlaceable* chest = Make<CQVSPlaceable>();
    chest->m_sLocName.AddString(0, "Chest");
    Announce(door);
    Announce(chest);
    std::vector<UpdateRecord> records = Records();
    ASSERT_EQ(Letters(records), "AUAU");
    // A door writes its look before its name and a placeable the other way round, so the two
    // bodies cannot share one reading order.
    EXPECT_EQ(records[0].m_lEntries, (std::vector<std::string>{"look", "name"}));
    // Every bit except 0x8, the one that stands for looping visual effects in the tests below.
    EXPECT_EQ(records[1].m_nMask, 0xFFFFFFF7u);
    EXPECT_EQ(records[2].m_lEntries, (std::vector<std::string>{"name", "look"}));

    // A new creature: 'A', then 'P' with the whole equipment block (four
    // slot deletes and an add per occupied slot), then 'U' with the
    // creature's initial mask.
    CQVSCreature* guard = Creature();
    CQVSItem* rifle = Item(1);
    CQVSItem* helmet = Item(0);
    // The rifle goes in first but is listed last: the adds come out by slot, 0x1 before 0x10 (16
    // in decimal), not in the order of equipping. The two base items differ in model type, so the
    // decoder has to read both kinds of item.
    guard->m_pInventory->PutItemInSlot(0x10, rifle->m_idSelf);
    guard->m_pInventory->PutItemInSlot(0x1, helmet->m_idSelf);
    Announce(guard);
    records = Records();
    ASSERT_EQ(Letters(records), "APU");
    EXPECT_EQ(records[1].m_nMask, 0xFFFFu);
    EXPECT_EQ(records[1].m_lEntries, (std::vector<std::string>{"D2", "D1", "D32", "D16", "A1", "A16"}));
    // Bits 0x400, 0x4000 and 0x80000 are absent from this mask, which is why a comparison right
    // after the announcement still reports those groups.
    EXPECT_EQ(records[2].m_nMask, 0x00103967u);
}

TEST_F(ObjectUpdate, PortraitNameFollowsOnlyTheTopTwoIds) {
    CQVSPlaceable* chest = Make<CQVSPlaceable>();
    chest->m_cPortrait = CResRef("po_chest");
    size_t sizes[3];
    const uint16_t ids[3] = {0xFFFD, 0xFFFE, 0xFFFF};
    for (int i = 0; i < 3; ++i) {
        chest->m_nPortraitId = ids[i];
        message.WriteGameObjUpdate_UpdateObject(player, chest, nullptr, 0x20, 0);
        sizes[i] = Body().size();
    }
    // The 14 bytes of letter, type, id and mask are followed by the 2-byte portrait id. For 0xFFFE
    // and 0xFFFF a 16-byte resource name comes after it, giving 32 bytes in place of 16.
    EXPECT_EQ(sizes[0], 14u + 2);
    EXPECT_EQ(sizes[1], 14u + 2 + 16);
    EXPECT_EQ(sizes[2], sizes[1]);
}

TEST_F(ObjectUpdate, DeleteRecordsCarryTheRecordsValues) {
    CQVSTrigger* trigger = Make<CQVSTrigger>();
    CLastUpdateObject* record = Announce(trigger);
    Records();
    message.WriteGameObjUpdate_DeleteObject(record, 1);
    std::vector<uint8_t> body = Body();
    ASSERT_EQ(body.size(), 1u + 1 + 8 + 1);
    EXPECT_EQ(body.back(), 3);

    // A script's keep-corpse reaches the record and stays on the creature,
    // so the next comparison does not copy the old value back.
    CQVSCreature* other = Creature();
    CLastUpdateObject* creatureRecord = Announce(other);
    Records();
    other->SetKeepCorpse(1);
    EXPECT_EQ(creatureRecord->m_bKeepCorpse, 1);
    EXPECT_EQ(other->m_bKeepCorpse, 1);
    EXPECT_EQ(message.ComputeUpdateRequired(player, other, creatureRecord, 0) & 0x100000, 0u);
    message.WriteGameObjUpdate_DeleteObject(creatureRecord, 0);
    body = Body();
    // A creature's delete record has four 4-byte values after the first 10 bytes, 26 in all. Keep
    // corpse is the last of them, and its low byte comes first, at offset 22.
    ASSERT_EQ(body.size(), 1u + 1 + 8 + 4 + 4 + 4 + 4);
    EXPECT_EQ(body[body.size() - 4], 1);  // keep corpse
}

TEST_F(ObjectUpdate, APowerUseNamesTheItemThePowerComesFrom) {
    CQVSCreature* caster = Creature();
    CLastUpdateObject* record = Announce(caster);
    Records();
    // The rod is never put into the caster's inventory, so the id in the entry can only come from
    // m_oidLastSpellItem. The mask is given by hand, which tests the writer apart from the
    // comparison.
    CQVSItem* rod = Item(1);
    caster->m_nAnimation = 11000;
    caster->m_nLastSpellId = 7;
    caster->m_oidLastSpellItem = rod->m_idSelf;
    message.WriteGameObjUpdate_UpdateObject(player, caster, record, 0x4, 0);
    std::vector<UpdateRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_lEntries, std::vector<std::string>{"cast 7 " + std::to_string(rod->m_idSelf)});
}

TEST_F(ObjectUpdate, StealthGoesWithItsCompanionFlag) {
    CQVSCreature* sneak = Creature();
    CLastUpdateObject* record = Announce(sneak);
    Records();
    sneak->SetStealthMode(1, 1);
    ASSERT_NE(message.ComputeUpdateRequired(player, sneak, record, 0) & 0x40, 0u);
    message.WriteGameObjUpdate_UpdateObject(player, sneak, record, 0x40, 0);
    std::vector<UpdateRecord> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_lEntries, std::vector<std::string>{"stealth 1 1"});
}

TEST_F(ObjectUpdate, AnItemTellsWhetherThePlayersCreatureCanUseIt) {
    struct Case {
        const char* what;
        int32_t baseItem;
        const char* entry;
    };
    // The rules hold two base items, so row 5 lies past the end of the table. The item must still
    // be announced, as not usable, instead of being left out.
    const Case cases[] = {
        {"a plain base item", 0, "usable 1"},
        {"a base item the rules lack", 5, "usable 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Announce(Item(c.baseItem));
        std::vector<UpdateRecord> records = Records();
        ASSERT_FALSE(records.empty());
        ASSERT_EQ(records[0].m_cLetter, 'A');
        EXPECT_EQ(records[0].m_lEntries, std::vector<std::string>{c.entry});
    }
}

TEST_F(ObjectUpdate, VisualEffectChanges) {
    struct Case {
        const char* what;
        std::vector<CLoopingVisualEffect> before;
        std::vector<CLoopingVisualEffect> after;
        std::vector<std::string> entries;
    };
    const uint64_t a = 0x100;
    const uint64_t b = 0x200;
    // Plain effects are matched by id alone, so two of id 4 with different targets and body parts
    // give one add. Effects of id 2026 count once per target. Adds are listed before removals, as
    // the third case shows with "A7" ahead of "D4".
    const Case cases[] = {
        {"two equal plain effects", {}, {{4, a, 0}, {4, b, 1}}, {"A4"}},
        {"beams at different targets", {}, {{2026, a, 0}, {2026, b, 0}}, {"A2026", "A2026"}},
        {"one added, one removed", {{4, a, 0}}, {{7, a, 0}}, {"A7", "D4"}},
        {"unchanged", {{2026, a, 0}}, {{2026, a, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CQVSPlaceable* chest = Make<CQVSPlaceable>();
        for (const CLoopingVisualEffect& e : c.before) {
            chest->AddLoopingVisualEffect(e.m_nId, e.m_oidTarget, e.m_nBodyPart);
        }
        CLastUpdateObject* record = Announce(chest);
        // Stores the effects under 0x8 explicitly, so the record holds the earlier list whatever
        // mask the announcement used.
        message.UpdateLastUpdateObject(player, chest, record, 0x8);
        Records();
        // Removal goes by id and changes the list, so the first entry is taken again each time
        // until none is left.
        while (chest->m_lstLoopingVisualEffects.m_nCount > 0) {
            chest->RemoveLoopingVisualEffect(chest->m_lstLoopingVisualEffects[0]->m_nId);
        }
        for (const CLoopingVisualEffect& e : c.after) {
            chest->AddLoopingVisualEffect(e.m_nId, e.m_oidTarget, e.m_nBodyPart);
        }
        const uint32_t mask = message.ComputeUpdateRequired(player, chest, record, 0);
        EXPECT_EQ((mask & 0x8) != 0, !c.entries.empty());
        // Written even when the comparison finds nothing: the unchanged case must still produce
        // one readable record with an empty list.
        message.WriteGameObjUpdate_UpdateObject(player, chest, record, 0x8, 0);
        std::vector<UpdateRecord> records = Records();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].m_lEntries, c.entries);
    }
}

TEST_F(ObjectUpdate, CharacterSheetRecordTakesWhatTheSheetShows) {
    CQVCreatureStatsUpdate update;
    EXPECT_EQ(update.m_nFortSave, -20);
    // The record sizes its skill ranks from the rules installed in SetUp, so it has to be created
    // after them.
    ASSERT_EQ(update.m_lSkillRanks.size(), static_cast<size_t>(kSkills));
    own->m_pStats->m_nExperience = 1200;
    own->m_pStats->m_lstFeats = {3, 9};
    own->m_pStats->SetSkillRank(1, 4);
    // The mask selects what is copied. Experience, skills and feats are taken over, while the
    // fortitude save is not asked for and keeps its starting value of -20.
    own->m_pStats->UpdateLastStatsObject(0x10 | 0x80 | 0x200, &update);
    EXPECT_EQ(update.m_nExperience, 1200);
    // Compared with what GetSkillRank returns, not with the 4 set above, since the sheet shows the
    // computed rank.
    EXPECT_EQ(update.m_lSkillRanks[1], own->m_pStats->GetSkillRank(1, nullptr, 0));
    EXPECT_EQ(update.m_lFeats, (std::vector<uint16_t>{3, 9}));
    EXPECT_EQ(update.m_oidFeatsCreature, own->m_idSelf);
    EXPECT_EQ(update.m_nFortSave, -20);
}

class PlayerUpdate : public ObjectUpdate {
protected:
    // One frame of the panels step: the first one writes everything.
    std::vector<UpdateRecord> Frame() {
        CQVSCreature* steered = player->GetCreature();
        CLastUpdateObject* record = player->GetLastUpdateObject(steered->m_idSelf);
        CQVSPlayerLastUpdateObject* last = player->m_pPlayerLastUpdateObject;
        uint32_t mask = 0;
        if (last == nullptr) {
            last = player->CreateNewPlayerLastUpdateObject();
            CQVSMessage::ComputeLastUpdate_GuiKnownSpells(steered, last);
            mask = 0xFFFFFFFFu;
        } else {
            message.TestPlayerUpdateDifferences(player, last, record, mask);
        }
        if (mask != 0) {
            message.WriteGameObjUpdate_PlayerUpdate(player, last, record, mask);
            message.StoreValuesInLastPlayerUpdateObject(player, last, record, mask);
        }
        return Records();
    }
};

TEST_F(PlayerUpdate, FirstUpdateWritesEverySectionThenNothing) {
    Announce(own);
    Records();
    own->m_pStats->m_ClassInfo[0].m_lstKnownPowers[0] = {5, 6};
    own->m_pStats->m_lstFeats = {1};
    std::vector<UpdateRecord> first = Frame();
    ASSERT_EQ(Letters(first), "I");
    EXPECT_EQ(first[0].m_nMask, 0xFFFFFFFFu);
    EXPECT_EQ(first[0].m_lRawTail, std::vector<uint8_t>(9, 0));  // BYTE 0 of 0x80, four WORDs of 0x20
    EXPECT_EQ(first[0].m_lEntries[0], "+5");
    EXPECT_EQ(first[0].m_lEntries[1], "+6");
    EXPECT_EQ(Letters(Frame()), "");
    EXPECT_EQ(Letters(Frame()), "");
}

TEST_F(PlayerUpdate, PowersAndActionQueue) {
    // A reference into the creature's own class data, so the assignments below change the known
    // powers directly.
    std::vector<int32_t>& powers = own->m_pStats->m_ClassInfo[0].m_lstKnownPowers[0];
    powers = {5, 6};
    own->m_pActionQueue[0].m_nGroupId = 1;
    own->m_pActionQueue[0].m_nDisplayActionId = 3;
    own->m_pActionQueue[1].m_nGroupId = 2;
    own->m_pActionQueue[1].m_nDisplayActionId = 4;
    Frame();

    // A power that changed its place is removed and added again.
    powers = {6, 5};
    std::vector<UpdateRecord> records = Frame();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_nMask, 0x10u);
    // Going from 5, 6 to 6, 5, power 6 keeps its place in the sequence and only 5 is moved: it is
    // removed and then added behind 6.
    EXPECT_EQ(records[0].m_lEntries, (std::vector<std::string>{"-5", "+5"}));

    // Entries that only changed places: the bit, and no change listed.
    std::swap(own->m_pActionQueue[0], own->m_pActionQueue[1]);
    records = Frame();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_nMask, 0x100u);
    EXPECT_EQ(records[0].m_lEntries, (std::vector<std::string>{"Q0"}));
    EXPECT_EQ(Letters(Frame()), "");
}

TEST_F(PlayerUpdate, GainingAFeatListsItAndTheUsesLeftOfEveryLimitedFeat) {
    // Feat 2 may be used three times a day, feat 3 once.
    delete[] rules->m_lstFeats;
    // Feat ids are indexes into this table, so it has four entries for ids 1 to 3. Entry 0 is left
    // without the valid flag.
    rules->m_lstFeats = new CQVFeat[4];
    rules->m_nNumFeats = 4;
    for (int feat = 1; feat < 4; ++feat) {
        rules->m_lstFeats[feat].m_nFlags = CQVFeat::FLAG_VALID;
    }
    rules->m_lstFeats[2].m_nUsesPerDay = 3;
    rules->m_lstFeats[3].m_nUsesPerDay = 1;
    CQVSCreatureStats* stats = own->m_pStats;
    stats->m_lstFeats = {2, 3};
    stats->m_lstFeatUses = {{2, 1}, {3, 0}};  // one use of feat 2 spent today
    Frame();

    stats->m_lstFeats.push_back(1);
    std::vector<UpdateRecord> records = Frame();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_nMask, 0x4u);
    // Only feat 1 is new, yet the uses of both limited feats follow although neither changed: 3 a
    // day less 1 spent is 2, and 1 less 0 is 1. Feat 1 has no daily limit set here and gets no
    // uses entry.
    EXPECT_EQ(records[0].m_lEntries, (std::vector<std::string>{"feat A1", "uses 2=2", "uses 3=1"}));
    EXPECT_EQ(Letters(Frame()), "");
}

TEST_F(PlayerUpdate, PanelValuesUseTheOwnCreaturesRecord) {
    CLastUpdateObject* record = Announce(own);
    Records();
    Frame();
    own->m_pStats->m_nStrengthBase = 16;
    own->m_nCurrentHitPoints = 3;
    std::vector<UpdateRecord> records = Frame();
    ASSERT_EQ(records.size(), 1u);
    // Only the two bits of interest are checked, so other sections that follow from the new
    // strength may be present too.
    EXPECT_EQ(records[0].m_nMask & (0x800 | 0x200), 0x800u | 0x200);
    // The base ability is remembered in the creature's record, not in the player's, so Frame has
    // to be given the record that Announce made.
    EXPECT_EQ(record->m_nGuiBaseAbilities[0], 16);
    EXPECT_EQ(Letters(Frame()), "");
}

// The character steered anew, as after a module change (a mini game left,
// a game loaded): the client's new creature has none of the values, so
// the armour class, money and experience, the skills word, the player
// state, what it perceives and its spell-like abilities go to it again,
// though they equal what the previous one was told.
TEST_F(PlayerUpdate, ANewlySteeredCreatureIsToldTheGeneralValuesAgain) {
    constexpr uint64_t kHeardObject = 0x1234;
    // Gives both creatures identical values, so that a comparison by value alone would find
    // nothing to send for the second one.
    const auto perceiveAndKnow = [](CQVSCreature* creature) {
        creature->AddToVisibleList(kHeardObject, CQVVisibilityNode::kHeard);
        creature->m_pStats->m_lstSpecialAbilities = {{7, 1, 3}};
    };
    perceiveAndKnow(own);
    Announce(own);
    Records();
    Frame();
    EXPECT_EQ(Letters(Frame()), "");
    CQVSCreature* again = Creature();
    perceiveAndKnow(again);
    player->SetGameObject(again);
    Announce(again);
    Records();
    const std::vector<UpdateRecord> records = Frame();
    EXPECT_EQ(Letters(records), "I");
    constexpr uint32_t kRenewed = 0x1 | 0x2 | 0x8 | 0x2000 | 0x4000;
    // A guard in place of an assertion that would leave the test early, since the own creature
    // must be restored at the end in any case.
    if (!records.empty()) {
        EXPECT_EQ(records[0].m_nMask & kRenewed, kRenewed) << std::hex << records[0].m_nMask;
    }
    EXPECT_EQ(Letters(Frame()), "");
    // TearDown deletes the second creature with the objects list and then destroys whichever
    // creature the player holds. Without this line it would destroy the second one again and leave
    // the first one behind.
    player->SetGameObject(own);
}

TEST(LastUpdateRecords, PlayerAndInventoryRecordOperations) {
    CQVSPlayerLastUpdateObject last;
    last.AddKnownSpell(0, 0, 9);
    last.AddKnownSpell(0, 1, 11);
    EXPECT_EQ(last.GetKnownSpell(0, 0, 0), 9u);
    // The first two arguments change places between adding and reading: power 11 was added with 0,
    // 1 and is read with 1, 0. The last argument is the position in the list, and one past its end
    // gives 0xFFFFFFFF.
    EXPECT_EQ(last.GetKnownSpell(1, 0, 0), 11u);
    EXPECT_EQ(last.GetKnownSpell(0, 0, 1), 0xFFFFFFFFu);
    last.SetKnownSpellUsesLeft(1, 0, 4);
    // Neither this place nor the next holds a spell, so setting uses there has no effect on the
    // stored ones, and reading 0, 1 below gives 0.
    last.SetKnownSpellUsesLeft(2, 0, 5);
    last.SetKnownSpellUsesLeft(0, 1, 6);
    EXPECT_EQ(last.GetKnownSpellUsesLeft(1, 0), 4);
    EXPECT_EQ(last.GetKnownSpellUsesLeft(0, 0), 0);
    EXPECT_EQ(last.GetKnownSpellUsesLeft(0, 1), 0);

    CQVSPlayerLUOInventory inventory;
    // There is no list numbered 3, so the item is dropped and all three lists stay empty.
    inventory.ItemListAddHead(1, 3, 1, 1);
    EXPECT_EQ(inventory.m_pRepository->Count() + inventory.m_pContainer->Count() + inventory.m_pStore->Count(), 0);
    inventory.ItemListAddHead(1, 1, 2, 10);
    inventory.ItemListAddHead(2, 1, 1, 20);
    CQelLinkedListNode* pos = nullptr;
    // Items are added at the head, so item 1, added first, is at the end, and a step back towards
    // the head reaches item 2.
    inventory.ItemListSetEnd(pos, 1);
    EXPECT_EQ(inventory.ItemListGetUpdateItem(pos, 1)->m_oidItem, 1u);
    inventory.ItemListGetPrev(pos, 1);
    EXPECT_EQ(inventory.ItemListGetUpdateItem(pos, 1)->m_oidItem, 2u);
    // An unknown list number gives null even when the position itself is valid.
    EXPECT_EQ(inventory.ItemListGetUpdateItem(pos, 3), nullptr);
    inventory.ItemListRemove(pos, 1);
    EXPECT_EQ(inventory.m_pRepository->Count(), 1);
}

}  // namespace
