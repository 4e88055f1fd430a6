/*
 * Checks examine, journal and debug messages byte by byte on the receiving side. A test calls a
 * sender of the server's CQVSMessage, One or Received pumps the client's network object and hands
 * over the frames that came in, and an ExamineJournalReader walks the body of a frame field by
 * field. One returns a copy, so a frame stays valid while later messages are fetched. The
 * JournalUpdate fixture adds a creature and two quests, and its test depends on the state one send
 * leaves behind for the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFactionManager.h"
#include "CQVSFaction.h"
#include "CGameObjectArray.h"
#include "CNetLayer.h"
#include "CQVItemProperty.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSJournal.h"
#include "CQVSMessage.h"
#include "CQVSModuleServices.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CQelLocString.h"
#include "FolderServerTest.h"
#include "RecordingClientApp.h"

// Examine panels, the journal's update for the journal screen and the world
// journal, and the debug panels.

namespace {

typedef std::vector<uint8_t> Bytes;

// Reads a frame from its fourth byte on, past 'P', the major number and the minor number. Fields
// must be taken in wire order: reading moves the position forward and nothing moves it back.
struct ExamineJournalReader {
    explicit ExamineJournalReader(const Bytes& frame) : bytes(frame), at(3) {}
    // Skips n bytes and answers the first four of them as a little-endian value.
    uint32_t Take(int n) {
        // Take(2) over the bytes 0A 00 gives 10; Take(8) gives the low half of an object id and
        // steps over the high half. Past the end the bytes count as 0 but the position still
        // moves, so a short frame shows up as a wrong value or a false AtEnd.
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++at) {
            if (i < 4)
                v |= (at < bytes.size() ? static_cast<uint32_t>(bytes[at]) : 0u) << (8 * i);
        }
        return v;
    }
    // A string is a four-byte length and then that many characters, without a terminator.
    std::string Text() {
        const uint32_t n = Take(4);
        std::string out(bytes.begin() + at, bytes.begin() + at + n);
        at += n;
        return out;
    }
    // A localized string opens with a BOOL; when it is 0, the resolved text follows in the form of
    // a plain string.
    std::string LocText() {
        EXPECT_EQ(Take(4), 0u);
        return Text();
    }
    // Equality also reveals reading too far, because Take then leaves the position beyond the
    // size.
    bool AtEnd() const { return at == bytes.size(); }
    // A reference, so the frame must outlive the reader; the tests keep the result of One in a
    // local variable for that.
    const Bytes& bytes;
    size_t at;
};

CQelLocString ExamineJournalLoc(const char* text) {
    CQelLocString out;
    out.AddString(0, CQelString(text));
    return out;
}

TEST(MineExamine, DifficultyCategoryByRankAndClass) {
    struct Case {
        int disarmable;
        int dc;
        int rank;
        int category;
    };
    // The category follows dc minus rank: 5 gives 0, 6 gives 1, 15 gives 2, 20 gives 3 and 21
    // gives 4. Two cases override the difference: a dc of 66 gives 4 even at rank 80, where 65
    // still gives 0, and a trap that can't be disarmed gives 4 even at dc 1.
    const Case cases[] = {{1, 15, 10, 0}, {1, 16, 10, 1}, {1, 25, 10, 2}, {1, 30, 10, 3}, {1, 31, 10, 4},
                          {1, 66, 10, 4}, {1, 66, 80, 4}, {1, 65, 80, 0}, {0, 1, 10, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(CQVSMessage::MineDifficultyCategory(c.disarmable, c.dc, c.rank), c.category)
            << c.disarmable << " " << c.dc << " " << c.rank;
    }
}

class ExamineJournal : public qeltest::FolderServerTest {
protected:
    // The message object is read from the application after StartServer, and the player has no
    // game object yet; JournalUpdate supplies one.
    void SetUp() override {
        ASSERT_EQ(clientNet.Initialize(&clientApp), 1);
        StartServer(nullptr);
        message = App()->m_pQVSMessage;
        player = new CQVSPlayer(kPlayer);
        App()->m_lPlayerList.AddHead(player);
    }
    void TearDown() override {
        StopServer();
        clientNet.ShutDown();
    }
    // For a send that must produce exactly one frame. The record is cleared first, so frames from
    // an earlier pump are not counted again.
    Bytes One() {
        clientApp.frames.clear();
        clientNet.ProcessReceivedFrames(1);
        EXPECT_EQ(clientApp.frames.size(), 1u);
        return clientApp.frames.empty() ? Bytes() : clientApp.frames[0];
    }
    // Like One but without an expected count, for sends that must produce nothing.
    std::vector<Bytes> Received() {
        clientApp.frames.clear();
        clientNet.ProcessReceivedFrames(1);
        return clientApp.frames;
    }
    static const uint32_t kPlayer = 5;
    RecordingClientApp clientApp;
    CNetLayer clientNet;
    CQVSMessage* message = nullptr;
    CQVSPlayer* player = nullptr;
};

TEST_F(ExamineJournal, MineExamineNamesTheTrapAndItsCategory) {
    auto* trigger = new CQVSTrigger();
    trigger->m_nTrapType = 3;
    trigger->m_bTrapDisarmable = 0;
    auto* examiner = new CQVSCreature();
    ASSERT_EQ(message->SendServerToPlayerExamineGui_MineData(player, trigger->m_idSelf, examiner, 1), 1);
    const Bytes frame = One();
    ExamineJournalReader r(frame);
    EXPECT_EQ(frame[1], 27);
    EXPECT_EQ(frame[2], 5);
    // An object id goes out with bit 31 set, followed by four more bytes, which the next read
    // skips.
    EXPECT_EQ(r.Take(4), static_cast<uint32_t>(trigger->m_idSelf | 0x80000000u));
    r.Take(4);
    EXPECT_EQ(r.Take(4), 1u);
    EXPECT_EQ(r.Take(1), 3u);
    EXPECT_EQ(r.Take(1), 4u) << "not disarmable";
    EXPECT_TRUE(r.AtEnd());
    // Another kind of object: the body ends after the flag; none: nothing.
    ASSERT_EQ(message->SendServerToPlayerExamineGui_MineData(player, examiner->m_idSelf, examiner, 0), 1);
    EXPECT_EQ(One().size(), 3u + 8u + 4u);
    EXPECT_EQ(message->SendServerToPlayerExamineGui_MineData(player, 0x7EEEEEEE, examiner, 0), 0);
    EXPECT_TRUE(Received().empty());
    CQVSPlayer::DestroyCharacterObject(examiner);
    // The array entry goes first, while the id can still be read from the trigger; deleting first
    // would leave a pointer to freed memory in the array.
    App()->m_pGameObjectArray->Delete(trigger->m_idSelf);
    delete trigger;
}

// Examined without a creature: not usable, level not reached (with the
// level), the plain description when the identified one says nothing, and
// as many property entries as the count says.
TEST_F(ExamineJournal, ItemExamineCountsEveryPropertyItWrites) {
    auto* item = new CQVSItem();
    item->m_lsDescription = ExamineJournalLoc("plain");
    item->m_nCharges = 3;
    CQVItemProperty property;
    property.m_nPropertyName = 10;
    // One active and two passive properties: the count has to cover both lists, and the equal
    // passive ones are not merged.
    item->m_lActiveProperties.push_back(property);
    property.m_nPropertyName = 5;
    item->m_lPassiveProperties.push_back(property);
    item->m_lPassiveProperties.push_back(property);
    ASSERT_EQ(message->SendServerToPlayerExamineGui_ItemData(player, item->m_idSelf), 1);
    const Bytes frame = One();
    ExamineJournalReader r(frame);
    r.Take(8);
    EXPECT_EQ(r.Take(4), 1u);
    EXPECT_EQ(r.Take(4), 0u) << "usable";
    EXPECT_EQ(r.LocText(), "plain");
    EXPECT_EQ(r.Take(4), 0u) << "level reached";
    r.Take(1);
    EXPECT_EQ(r.Take(4), 3u);
    r.Take(4);
    const uint32_t count = r.Take(2);
    EXPECT_EQ(count, 3u);
    std::vector<uint32_t> names;
    for (uint32_t i = 0; i < count; ++i) {
        names.push_back(r.Take(2));
        // An entry takes seven bytes, the two-byte name and five more. A count that disagreed with
        // the entries written would make AtEnd fail below.
        r.Take(5);
    }
    // Active properties come before passive ones.
    EXPECT_EQ(names, (std::vector<uint32_t>{10, 5, 5}));
    EXPECT_TRUE(r.AtEnd());
    ASSERT_EQ(message->SendServerToPlayerExamineGui_ItemData(player, 0x7EEEEEEE), 1);
    // For an item that does not exist the sender still answers 1, and the body is the id
    // 0x7F000000 alone, without bit 31 and without the flag. The mine sender above answers 0 and
    // sends nothing instead.
    EXPECT_EQ(One(), (Bytes{'P', 27, 2, 0, 0, 0, 0x7F, 0, 0, 0, 0}));
    App()->m_pGameObjectArray->Delete(item->m_idSelf);
    delete item;
}

// Gives the player a creature and fills the party journal with q1, marked as changed, and q2,
// marked as ended.
class JournalUpdate : public ExamineJournal {
protected:
    void SetUp() override {
        ExamineJournal::SetUp();
        creature = new CQVSCreature();
        player->SetGameObject(creature);
        journal = App()->m_cPartyTable.GetPartyJournal();
        SJournalEntry first;
        first.m_sTag = "q1";
        first.m_nState = 10;
        first.m_nFlags = SJournalEntry::FLAG_CHANGED;
        SJournalEntry second;
        second.m_sTag = "q2";
        second.m_nState = 20;
        second.m_nFlags = SJournalEntry::FLAG_END;
        journal->m_aEntries.Add(first);
        journal->m_aEntries.Add(second);
    }
    void TearDown() override {
        // The creature is destroyed while the server is still running, before the base class stops
        // it.
        CQVSPlayer::DestroyCharacterObject(creature);
        ExamineJournal::TearDown();
    }
    CQVSCreature* creature = nullptr;
    CQVSJournal* journal = nullptr;
};

TEST_F(JournalUpdate, FullThenPartialThenNotNeeded) {
    CQVSPlayerJournalState* state = player->m_pJournalState;
    state->m_bFullUpdate = 1;
    // Queued before the full update, which does not use them up; they are what the second send
    // reports.
    state->m_aQuestUpdates.Add(CQVSPlayerJournalQuestUpdates{SJournalEntry::UPDATE_REMOVED, CQelString("gone")});
    state->m_aQuestUpdates.Add(CQVSPlayerJournalQuestUpdates{SJournalEntry::UPDATE_STATE, CQelString("q1")});
    state->m_aQuestUpdates.Add(CQVSPlayerJournalQuestUpdates{SJournalEntry::UPDATE_STATE, CQelString("stale")});
    ASSERT_EQ(message->SendServerToPlayerJournalFullUpdate(player), 1);
    {
        const Bytes frame = One();
        ExamineJournalReader r(frame);
        EXPECT_EQ(frame[2], 9);
        // The body opens with a BOOL for "there is an update", a BOOL for "full" and the number of
        // entries.
        EXPECT_EQ(r.Take(4), 1u);
        EXPECT_EQ(r.Take(4), 1u);
        EXPECT_EQ(r.Take(4), 2u);
        // Bit 0x0100 is set for an entry without FLAG_CHANGED. q1 still has the flag and goes out
        // as 0x8000, q2 as 0x8100. This send clears the flag, so q1 carries 0x8100 in the last
        // full update below.
        const uint32_t masks[] = {0x8000, 0x8100};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(r.Take(2), masks[i]) << i;
            EXPECT_EQ(r.Text(), i == 0 ? "q1" : "q2");
            r.LocText();
            r.LocText();
            r.Take(8);
            EXPECT_EQ(static_cast<int32_t>(r.Take(4)), i == 0 ? 10 : 20);
            r.Take(4 + 2);
            EXPECT_EQ(r.Take(4), i == 0 ? 0u : 1u) << "end";
            r.Take(12);
        }
        EXPECT_TRUE(r.AtEnd());
    }
    EXPECT_EQ(state->m_bFullUpdate, 0);
    EXPECT_EQ(journal->m_aEntries[0].m_nFlags & SJournalEntry::FLAG_CHANGED, 0);
    EXPECT_EQ(state->m_aQuestUpdates.m_nCount, 3) << "the pending list stays";

    // Partial: the removed quest carries its plot id only; the stale one is
    // neither written nor counted.
    ASSERT_EQ(message->SendServerToPlayerJournalFullUpdate(player), 1);
    {
        const Bytes frame = One();
        ExamineJournalReader r(frame);
        EXPECT_EQ(r.Take(4), 1u);
        EXPECT_EQ(r.Take(4), 0u);
        // Three updates are queued but "stale" names no journal entry, so the count is 2.
        EXPECT_EQ(r.Take(4), 2u);
        EXPECT_EQ(r.Take(2), 0x4000u);
        EXPECT_EQ(r.Text(), "gone");
        // The mask tells which fields follow the plot id: 0x10 brings the state, here 10, while
        // 0x4000 above brings nothing more.
        EXPECT_EQ(r.Take(2), 0x10u);
        EXPECT_EQ(r.Text(), "q1");
        EXPECT_EQ(r.Take(4), 10u);
        EXPECT_TRUE(r.AtEnd());
    }
    // The partial update empties the list. With the full flag down as well, the next send has
    // nothing to report and its body is a single BOOL 0.
    EXPECT_EQ(state->m_aQuestUpdates.m_nCount, 0);
    ASSERT_EQ(message->SendServerToPlayerJournalFullUpdate(player), 1);
    EXPECT_EQ(One(), (Bytes{'P', 28, 9, 0, 0, 0, 0}));

    // A full update again: every entry is now marked as loading.
    state->m_bFullUpdate = 1;
    ASSERT_EQ(message->SendServerToPlayerJournalFullUpdate(player), 1);
    const Bytes frame = One();
    ExamineJournalReader r(frame);
    r.Take(12);
    EXPECT_EQ(r.Take(2), 0x8100u);
}

// The module's world journal reaches the players through the senders the
// server installs at its start.
TEST_F(ExamineJournal, WorldJournalSendersAreInstalled) {
    ASSERT_NE(g_cQVSModuleServices.SendJournalAddWorld, nullptr);
    // The hook takes a null player here and the client still receives the frame: 4, the two
    // length-prefixed strings, then 2 and 3, all numbers as four bytes.
    g_cQVSModuleServices.SendJournalAddWorld(nullptr, 4, CQelString("a"), CQelString("b"), 2, 3);
    EXPECT_EQ(One(), (Bytes{'P', 28, 1, 4, 0, 0, 0, 1, 0, 0, 0, 'a', 1, 0, 0, 0, 'b', 2, 0, 0, 0, 3, 0, 0, 0}));
    g_cQVSModuleServices.SendJournalDeleteWorldAll(player);
    EXPECT_EQ(One(), (Bytes{'P', 28, 5, 1}));
}

TEST_F(ExamineJournal, DebugPanelsNeedTheirParts) {
    auto* area = new CQVSArea(CResRef("area01"), 0, CGameObject::INVALID_OBJECT_ID);
    area->m_sTag = "north";
    ASSERT_EQ(message->SendServerToPlayerDebugInfo_Area(player, area->m_idSelf), 1);
    Bytes frame = One();
    EXPECT_EQ(frame[1], 33);
    EXPECT_EQ(frame[2], 4);
    ExamineJournalReader r(frame);
    r.Take(8);
    EXPECT_EQ(r.Text(), "north");
    EXPECT_EQ(message->SendServerToPlayerDebugInfo_Area(player, 0x7EEEEEEE), 0);
    // Without a faction for it, a creature's panel is not sent.
    auto* creature = new CQVSCreature();
    EXPECT_EQ(message->SendServerToPlayerDebugInfo_Creature(player, creature->m_idSelf), 0);
    CFactionManager* manager = App()->m_pFactionManager;
    ASSERT_NE(manager, nullptr);
    auto* guards = new CQVSFaction(manager);
    guards->m_sName = "Guards";
    // The constructor enters the faction in the manager it is given, so the newest one has the
    // last index. The assertion below confirms this before the creature uses the number.
    const int factionId = manager->GetNumFactions() - 1;
    ASSERT_EQ(manager->GetFaction(factionId), guards);
    creature->m_pStats->m_nFactionId = factionId;
    // With nothing equipped the mask is 0 and no item tag follows.
    const int sent = message->SendServerToPlayerDebugInfo_Creature(player, creature->m_idSelf);
    ASSERT_EQ(sent, 1);
    frame = One();
    ExamineJournalReader c(frame);
    c.Take(8);
    c.Text();
    EXPECT_EQ(c.Text(), "Guards");
    // Steps over 30 bytes of fixed-size fields between the faction name and the next string.
    c.Take(16 + 2 + 2 + 2 + 4 + 4);
    c.Text();
    EXPECT_EQ(c.Take(4), 0u);
    EXPECT_EQ(c.Take(4), 0u);
    EXPECT_TRUE(c.AtEnd());
    CQVSPlayer::DestroyCharacterObject(creature);
    App()->m_pGameObjectArray->Delete(area->m_idSelf);
    delete area;
}

}  // namespace
