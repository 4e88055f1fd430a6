/*
 * Drives CQVSMessage's per-player object updates in a small sandbox world and checks the bytes
 * they produce. A test changes the world, has the message write one or more frames, and turns the
 * bytes back into UpdateRecord values with a decoder. The player's last-update records are the
 * shared state: they hold what has already been told, so each frame depends on the ones before it,
 * and the order of calls within a test matters. Some tests send whole frames through a replaced
 * net layer, while others start an empty message and call a single writer to see its records
 * alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CCombatInformation.h"
#include "CGameEffect.h"
#include "CItemRepository.h"
#include "CLastUpdateObject.h"
#include "CQVInventory.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSEffectListHandler.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSPlayerLastUpdateObject.h"
#include "CQVSkill.h"
#include "CQVCreatureStatsUpdate.h"
#include "CServerQelAppInternal.h"
#include "CreatureSandbox.h"
#include "GateNetLayer.h"
#include "UpdateStreamDecoder.h"

namespace {

using qeltest::UpdateRecord;

// A base-item row no rules table has: an item's look is its row alone.
constexpr int32_t kPlainItem = 9999;

// One player steering a creature at (50, 5) in the sandbox's 100 m area
// that sees 250 m, its area-loaded mark clear, a net layer that takes the
// frames, and the stream of the server's message.
class Stream : public ::testing::Test {
protected:
    // The net layer is a process-wide pointer, so it is saved here and put back in TearDown. That
    // runs before the fixture's own net member is destroyed, so the global does not outlive what
    // it points to.
    void SetUp() override {
        savedNet = CServerQelAppInternal::s_pInternal->m_pNetLayer;
        CServerQelAppInternal::s_pInternal->m_pNetLayer = &net;
        own = sandbox.NewCreature(sandbox.Area(), 50.0f, 5.0f);
        own->m_nAnimation = 10001;
        // While this mark is clear, each frame in an area ends with a 'W' record naming the stage
        // it reached. Reaching stage 14 sets the mark, after which frames in an area carry no 'W'.
        own->m_bAreaLoaded = 0;
        own->m_fSpotRange = 250.0f;
        player = sandbox.MakePlayer(own->m_idSelf);
        player->SetGameObject(own);
        // The decoder's skill count has to match the rules table in use. A test that swaps the
        // table must set this again, as SkillsAndCombatSummary does.
        decoder.m_nSkills = g_pRules != nullptr ? g_pRules->m_nNumSkills : 0;
    }
    void TearDown() override { CServerQelAppInternal::s_pInternal->m_pNetLayer = savedNet; }

    CQVSMessage& Message() { return *sandbox.m_pMessage; }

    // One update of the player: the records written, decoded exactly.
    std::vector<UpdateRecord> Frame(int* result = nullptr) {
        // The message still holds the frame after sending, even when the net layer refused it, so
        // Written can read it back whatever the result says.
        int sent = Message().SendServerToPlayerGameObjUpdate(player, player->m_nPlayerID);
        if (result != nullptr) {
            *result = sent;
        }
        return Written();
    }
    // What the message holds since it was started.
    std::vector<UpdateRecord> Written() {
        uint8_t* frame = nullptr;
        uint32_t length = 0;
        EXPECT_TRUE(Message().GetWriteMessage(&frame, &length));
        // The first three bytes come before the records and are skipped. body therefore holds
        // records alone, and a test that needs the full frame length adds 3 back. Each call
        // overwrites body.
        body.assign(frame + 3, frame + length);
        std::vector<UpdateRecord> out;
        // Decoding has to succeed on the whole body, so a record with a missing or surplus field
        // fails here even in tests that look at only a few records.
        EXPECT_TRUE(decoder.Decode(body.data(), static_cast<uint32_t>(body.size()), out)) << decoder.m_sError;
        return out;
    }
    // Gives the frame's shape as one string, such as 100 times 'D' followed by "W", so that order
    // and number are compared together.
    static std::string Letters(const std::vector<UpdateRecord>& records) {
        std::string s;
        for (const UpdateRecord& r : records) {
            s += r.m_cLetter;
        }
        return s;
    }
    // The ids of the 'A' records, in order.
    static std::vector<uint64_t> Added(const std::vector<UpdateRecord>& records) {
        std::vector<uint64_t> ids;
        for (const UpdateRecord& r : records) {
            if (r.m_cLetter == 'A') {
                ids.push_back(r.m_nId);
            }
        }
        return ids;
    }
    // Searches from the back and returns null when no record has the letter. The pointer refers
    // into the vector passed in, so it is good only as long as that vector lives.
    static const UpdateRecord* Last(const std::vector<UpdateRecord>& records, char letter) {
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            if (it->m_cLetter == letter) {
                return &*it;
            }
        }
        return nullptr;
    }
    CQVSPlaceable* Placeable(float x, float y) {
        CQVSPlaceable* placeable = new CQVSPlaceable();
        // Static placeables are left out of the updates even when forced, as
        // CandidatesOrderRangeAndKinds checks with its static one, so the mark is cleared before
        // the object enters the area.
        placeable->m_bStatic = 0;
        placeable->AddToArea(sandbox.Area(), Vector(x, y, 0.0f), 0);
        return placeable;
    }
    // The item is put in no list or repository. Its base item has no rules row, so the tests do
    // not depend on the contents of that table.
    CQVSItem* Item(uint32_t stack = 1) {
        CQVSItem* item = new CQVSItem();
        item->m_nBaseItem = kPlainItem;
        item->m_nStackSize = stack;
        return item;
    }

    qeltest::CreatureSandbox sandbox{qeltest::DefaultCreatureRules(), 10};
    qeltest::GateNetLayer net;
    CNetLayer* savedNet = nullptr;
    CQVSCreature* own = nullptr;
    CQVSPlayer* player = nullptr;
    qeltest::UpdateStreamDecoder decoder;
    std::vector<uint8_t> body;
};

// Follows the stage number carried by 'W' through a frame cut short by the budget, one that
// completes, and later frames in and out of an area.
TEST_F(Stream, BudgetStagesAndWorkRemaining) {
    // Records of objects that no longer exist: 100 deletions of 22 bytes.
    for (uint64_t i = 0; i < 100; ++i) {
        CLastUpdateObject* record = new CLastUpdateObject(0x20000 + i);
        record->m_nObjectType = CGameObject::OBJECT_TYPE_PLACEABLE;
        player->m_lLastUpdateObjects.AddHead(record);
    }
    Placeable(52.0f, 5.0f);
    std::vector<UpdateRecord> first = Frame();
    // The deletions come first and use up the frame: 100 times 22 is 2200 bytes. No 'A' follows,
    // not even for the own creature, and 'W' reports stage 0 of 14.
    ASSERT_EQ(Letters(first), std::string(100, 'D') + "W");
    EXPECT_EQ(first.back().m_nKind, 0);
    EXPECT_EQ(first.back().m_nMask, 14u);
    // Each deletion also drops its record. The own creature has none yet, because its 'A' waits
    // for the next frame.
    EXPECT_EQ(player->m_lLastUpdateObjects.Count(), 0);

    // Everything fits: the own creature, its panel, the placeable, then
    // 'W' 14 14 once; the next frames write no 'W' while in the area.
    std::vector<UpdateRecord> second = Frame();
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front().m_cLetter, 'A');
    EXPECT_EQ(second.front().m_nId, own->m_idSelf);
    ASSERT_EQ(second.back().m_cLetter, 'W');
    EXPECT_EQ(second.back().m_nKind, 14);
    EXPECT_EQ(second.back().m_nMask, 14u);
    EXPECT_EQ(own->m_bAreaLoaded, 1);
    EXPECT_EQ(Last(Frame(), 'W'), nullptr);

    // Outside every area a stopped update reports its stage each frame; in
    // an area with the mark set it does not.
    for (int frame = 0; frame < 2; ++frame) {
        // Refilled on each pass, since the frame before has used the records up. Both passes stop
        // at stage 0, and what differs is whether the own creature is in an area.
        for (uint64_t i = 0; i < 100; ++i) {
            CLastUpdateObject* record = new CLastUpdateObject(0x30000 + i);
            record->m_nObjectType = CGameObject::OBJECT_TYPE_PLACEABLE;
            player->m_lLastUpdateObjects.AddHead(record);
        }
        std::vector<UpdateRecord> records = Frame();
        const UpdateRecord* w = Last(records, 'W');
        if (frame == 0) {
            EXPECT_EQ(w, nullptr) << "in an area with the mark set";
            // Runs after the first pass's frame has been checked, so that only the second pass
            // sees the creature outside every area. The creature's own area id is set along with
            // the area's list.
            sandbox.Area()->RemoveObjectFromArea(own->m_idSelf);
            own->m_oidArea = CQVPartyTable::kNoObject;
        } else {
            ASSERT_NE(w, nullptr) << "outside every area";
            EXPECT_EQ(w->m_nKind, 0);
        }
    }
    // Lets the work left by the stopped frame finish, so that the next one reaches stage 14 with
    // nothing pending.
    Frame();
    const UpdateRecord* idle = Last(Frame(), 'W');
    EXPECT_EQ(idle, nullptr) << "stage 14 with the mark set writes nothing";
}

TEST_F(Stream, DeferredObjectsFollowInTheSameOrder) {
    std::vector<uint64_t> expected;
    for (int i = 0; i < 60; ++i) {
        // Alternating sides, moving away: nearest first.
        const float offset = 0.5f + 0.25f * static_cast<float>(i);
        // The distances are all different, from 0.5 m at i = 0 (x 49.5) to 15.25 m at i = 59 (x
        // 65.25), so nearest first gives exactly one order. It must hold across frame borders too.
        expected.push_back(Placeable(50.0f + ((i % 2) != 0 ? offset : -offset), 5.0f)->m_idSelf);
    }
    std::vector<uint64_t> seen;
    int frames = 0;
    for (; frames < 10; ++frames) {
        std::vector<UpdateRecord> records = Frame();
        for (uint64_t id : Added(records)) {
            if (id != own->m_idSelf) {
                seen.push_back(id);
            }
        }
        const UpdateRecord* w = Last(records, 'W');
        // The area-loaded mark stays clear until a frame reaches stage 14, so each frame of this
        // loop has a 'W' to read.
        ASSERT_NE(w, nullptr);
        if (w->m_nKind == 14) {
            break;
        }
        EXPECT_EQ(w->m_nKind, 12) << "stopped among the placeables";
        // A frame may stop early only once it has filled its budget. The 3 bytes that Written
        // skipped count towards the length.
        EXPECT_GE(body.size() + 3, CQVSMessage::kUpdateBudget);
    }
    EXPECT_GT(frames, 0) << "the budget split the placeables over frames";
    // Equality of the whole list shows that nothing was lost, repeated or reordered where one
    // frame stopped and the next went on.
    EXPECT_EQ(seen, expected);
}

TEST_F(Stream, ARefusedFrameGoesBeforeAnyNewerOne) {
    CQVSPlaceable* placeable = Placeable(52.0f, 5.0f);
    // With the layer closed, the first call builds a frame that adds both objects and cannot hand
    // it over. The player's records already count those objects as told, so losing that frame
    // would leave the client without them.
    net.m_bOpen = 0;
    EXPECT_EQ(Message().SendServerToPlayerGameObjUpdate(player, player->m_nPlayerID), 0);
    EXPECT_EQ(Message().SendServerToPlayerGameObjUpdate(player, player->m_nPlayerID), 0) << "still refused";
    EXPECT_TRUE(net.m_lTaken.empty());

    net.m_bOpen = 1;
    placeable->SetPosition(Vector(53.0f, 5.0f, 0.0f), 1, 0, 0);
    int sent = 0;
    std::vector<UpdateRecord> newer = Frame(&sent);
    EXPECT_EQ(sent, 1);
    // Three calls give two frames: the second call, made while the first frame was still waiting,
    // added none of its own.
    ASSERT_EQ(net.m_lTaken.size(), 2u) << "the refused frame, then the new one";
    std::vector<UpdateRecord> refused;
    // The net layer's copies start at the records, without the three leading bytes, so they are
    // decoded whole and can be compared with body directly.
    ASSERT_TRUE(decoder.Decode(net.m_lTaken[0].data(), static_cast<uint32_t>(net.m_lTaken[0].size()), refused));
    EXPECT_EQ(Added(refused), (std::vector<uint64_t>{own->m_idSelf, placeable->m_idSelf}));
    // The placeable moved while the first frame waited, yet the new frame does not add it again,
    // because its 'A' went out just ahead.
    EXPECT_TRUE(Added(newer).empty());
    EXPECT_EQ(net.m_lTaken[1], body);
}

TEST_F(Stream, ACreatureSeesAsFarAsTheLargerOfItsTwoRanges) {
    // The larger range decides: a listen range of 10 reaches 5 m with no spot range at all, while
    // the pair 10 and 0 falls short of 15 m.
    const struct {
        float spot, listen, distance;
        bool seen;
    } cases[] = {
        {0.0f, 0.0f, 1.0f, false},  // both 0: nothing beyond itself
        {0.0f, 10.0f, 5.0f, true},
        {10.0f, 0.0f, 15.0f, false},
        {20.0f, 5.0f, 15.0f, true},
    };
    Frame();  // the own creature's records
    for (const auto& c : cases) {
        own->m_fSpotRange = c.spot;
        own->m_fListenRange = c.listen;
        CQVSPlaceable* placeable = Placeable(50.0f + c.distance, 5.0f);
        Frame();
        // A record exists exactly when the object has been told to the player, so its presence
        // stands for having been seen.
        EXPECT_EQ(player->GetLastUpdateObject(placeable->m_idSelf) != nullptr, c.seen)
            << c.spot << " " << c.listen << " " << c.distance;
        sandbox.Area()->RemoveObjectFromArea(placeable->m_idSelf);
        // Lets the player's record of the removed placeable go before the next case starts.
        Frame();
    }
}

TEST_F(Stream, CandidatesOrderRangeAndKinds) {
    own->m_fSpotRange = 10.0f;
    CQVSPlaceable* right = Placeable(53.0f, 5.0f);
    CQVSPlaceable* left = Placeable(47.0f, 5.0f);
    CQVSPlaceable* near = Placeable(51.0f, 5.0f);
    CQVSPlaceable* forced = Placeable(80.0f, 5.0f);
    forced->m_bForceAlwaysUpdate = 1;
    CQVSPlaceable* far = Placeable(75.0f, 5.0f);
    CQVSPlaceable* fixed = Placeable(49.0f, 5.0f);
    fixed->m_bStatic = 1;
    fixed->m_bForceAlwaysUpdate = 1;
    CQVSDoor* door = new CQVSDoor();
    door->AddToArea(sandbox.Area(), 58.0f, 5.0f, 0.0f, 0);
    // A creature next to the player's that it does not perceive.
    CQVSCreature* unseen = sandbox.NewCreature(sandbox.Area(), 50.5f, 5.0f);

    // With a range of 10 m, the distances are 8 for the door, 1 for near, 3 for both left and
    // right, 25 for far and 30 for forced. Category comes before distance, so the door precedes
    // near. The force mark overrides range but not the static mark, so fixed is missing at 1 m.
    std::vector<uint64_t> added = Added(Frame());
    // The own creature, then the door (category 6) before the placeables;
    // equal distances keep the area's order (left of the player first).
    const std::vector<uint64_t> expected = {own->m_idSelf,  door->m_idSelf, near->m_idSelf,
                                            left->m_idSelf, right->m_idSelf, forced->m_idSelf};
    EXPECT_EQ(added, expected);
    EXPECT_EQ(player->GetLastUpdateObject(far->m_idSelf), nullptr);
    EXPECT_EQ(player->GetLastUpdateObject(fixed->m_idSelf), nullptr);
    EXPECT_EQ(player->GetLastUpdateObject(unseen->m_idSelf), nullptr);

    // Moving out of range: still a candidate (it has a record), found not
    // visible, and deleted as still present in the area.
    near->SetPosition(Vector(70.0f, 5.0f, 0.0f), 1, 0, 0);
    std::vector<UpdateRecord> records = Frame();
    ASSERT_NE(Last(records, 'D'), nullptr);
    EXPECT_EQ(Last(records, 'D')->m_nId, near->m_idSelf);
    EXPECT_EQ(player->GetLastUpdateObject(near->m_idSelf), nullptr);

    // The own creature's record is never deleted one by one.
    Message().CreateWriteMessage(64, 0, 1);
    // Asks outright for the one deletion that must not happen: no bytes are written and the record
    // stays.
    Message().DeleteLastUpdateObjectsForObject(player, own->m_idSelf);
    EXPECT_TRUE(Written().empty());
    EXPECT_NE(player->GetLastUpdateObject(own->m_idSelf), nullptr);
}

// In an area, a creature's visibility comes from the viewer's visible list and not from distance.
// One 45 m away with a range of 5 m is visible if listed as seen (0x01) or heard (0x02), while one
// at 0.5 m without an entry is not.
TEST_F(Stream, CreatureVisibilityInAnArea) {
    own->m_fSpotRange = 5.0f;
    CQVSCreature* far = sandbox.NewCreature(sandbox.Area(), 95.0f, 5.0f);
    CQVSCreature* adjacent = sandbox.NewCreature(sandbox.Area(), 50.5f, 5.0f);
    struct Case {
        const char* name;
        CQVSCreature* creature;
        int entry;  // -1 none
        int visible;
    };
    const Case cases[] = {
        {"seen, far", far, 0x01, 1},
        {"heard, far", far, 0x02, 1},
        {"entry without sight or sound", far, 0x10, 0},
        {"no entry, adjacent", adjacent, -1, 0},
        {"the viewer itself", own, -1, 1},
    };
    for (const Case& c : cases) {
        // The same creature appears in several cases, so its entry from the case before is removed
        // first; otherwise the flags could carry over.
        own->RemoveFromVisibleList(c.creature->m_idSelf);
        if (c.entry >= 0) {
            own->AddToVisibleList(c.creature->m_idSelf, static_cast<uint8_t>(c.entry));
        }
        EXPECT_EQ(CQVSMessage::TestObjectVisible(c.creature, own), c.visible) << c.name;
    }
    adjacent->m_bPartyMember = 1;
    // Party membership is enough without an entry: this is the creature that was not visible in
    // the table above.
    EXPECT_EQ(CQVSMessage::TestObjectVisible(adjacent, own), 1) << "a party member";
}

TEST_F(Stream, CreatureVisibilityOutsideAnyArea) {
    // Between areas the viewer looks from where it will stand.
    own->m_fSpotRange = 5.0f;
    own->RemoveFromArea(0);
    // The viewer is in no area now, so range is measured from this pending position. The near
    // creature is 2 m from it and the far one 45 m, against a range of 5 m.
    own->m_vPendingClientPosition = Vector(50.0f, 5.0f, 0.0f);
    CQVSCreature* near = sandbox.NewCreature(sandbox.Area(), 52.0f, 5.0f);
    CQVSCreature* hidden = sandbox.NewCreature(sandbox.Area(), 52.0f, 6.0f);
    CQVSCreature* far = sandbox.NewCreature(sandbox.Area(), 95.0f, 5.0f);
    CQVSCreature* forced = sandbox.NewCreature(sandbox.Area(), 95.0f, 6.0f);
    forced->m_bForceAlwaysUpdate = 1;
    // An invisibility of every race that the viewer's eyes do not see through.
    CGameEffect* invisibility = new CGameEffect(1);
    invisibility->m_nType = CQVSEffectListHandler::EFFECT_INVISIBILITY;
    invisibility->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
    invisibility->SetInteger(0, 1);
    // A race value equal to the number of races is one past the last valid race and stands for
    // every race. The combat summary test uses the same convention.
    invisibility->SetInteger(1, g_pRules->m_nNumRaces);
    hidden->ApplyEffect(invisibility, 0, 0);
    // Makes sure the effect has taken hold. The hidden creature stands about 2.2 m away, well in
    // range, so invisibility is the one thing left that can hide it.
    ASSERT_EQ(hidden->GetInvisible(own), 1);
    struct Case {
        const char* name;
        CQVSCreature* creature;
        int visible;
    };
    const Case cases[] = {
        {"in range", near, 1},
        {"in range but invisible to the viewer", hidden, 0},
        {"beyond range", far, 0},
        {"beyond range, always updated", forced, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CQVSMessage::TestObjectVisible(c.creature, own), c.visible) << c.name;
    }
}

TEST_F(Stream, ContainerItemsComeWithTheirGridPlace) {
    CQVSItem* item = Item();
    CQelArrayList<uint64_t> held;
    held.Add(item->m_idSelf);
    CQVSPlayerLUOInventory sent;
    Message().CreateWriteMessage(256, 0, 1);
    Message().WriteItemListUpdate(own, held, &sent, CQVSPlayerLUOInventory::LIST_CONTAINER, 'C');
    std::vector<UpdateRecord> records = Written();
    ASSERT_EQ(records.size(), 1u);
    // The item was never placed in a grid, and its place is then written as 255,255.
    EXPECT_EQ(records[0].m_lEntries, (std::vector<std::string>{"A", "255,255"}));
    EXPECT_EQ(records[0].m_nId, item->m_idSelf);
}

TEST_F(Stream, ItemListMergeIsExact) {
    CQVSItem* a = Item();
    CQVSItem* b = Item(3);
    CQVSItem* c = Item();
    CItemRepository carried(own->m_idSelf);
    // Inserting at the current count appends, so the list reads a, b, c.
    for (CQVSItem* item : {a, b, c}) {
        carried.InsertItem(item, carried.GetItemCount());
    }
    CQVSPlayerLUOInventory sent;
    // Runs one merge against what was last sent and returns it as short words: operation, item
    // letter, then any second entry after '='. Items other than a, b and c show as 'n'. The sent
    // list carries over between calls, so each result is only the difference from the call before.
    auto Merge = [&] {
        Message().CreateWriteMessage(256, 0, 1);
        Message().WriteRepositoryUpdate(player, own, &carried, &sent, CQVSPlayerLUOInventory::LIST_REPOSITORY, 'R');
        std::string out;
        for (const UpdateRecord& r : Written()) {
            out += r.m_lEntries[0] + (r.m_nId == a->m_idSelf ? "a" : r.m_nId == b->m_idSelf ? "b"
                                      : r.m_nId == c->m_idSelf ? "c" : "n");
            if (r.m_lEntries.size() > 1) {
                out += "=" + r.m_lEntries[1];
            }
            out += " ";
        }
        return out;
    };
    // Additions are written from the last item to the first. The second merge finds the lists
    // equal and writes nothing.
    EXPECT_EQ(Merge(), "Ac Ab Aa ");
    EXPECT_EQ(Merge(), "");

    // A stack grows: one 'G' 'R' 'U' of 19 bytes with the new size.
    b->m_nStackSize = 4;
    EXPECT_EQ(Merge(), "Ub=4/" + std::to_string(b->GetCost()) + " ");
    ASSERT_EQ(body.size(), 19u);
    EXPECT_EQ(std::string(body.begin(), body.begin() + 3), "GRU");
    // Three letters and eight more bytes come first, so the new stack size of 4 starts at byte 11.
    EXPECT_EQ(body[11], 4);

    carried.RemoveItem(a);
    EXPECT_EQ(Merge(), "Da ");

    CQVSItem* front = Item();
    // Inserted directly at index 0, ahead of b and c. The items behind it still match, so one
    // addition is enough.
    carried.m_lItems.Insert(front->m_idSelf, 0);
    EXPECT_EQ(Merge(), "An ");

    // At the end: every other item goes (last to first) and comes back.
    CQVSItem* end = Item();
    carried.InsertItem(end, carried.GetItemCount());
    // The sent list is front, b, c and the wanted one is front, b, c, end. Three deletions empty
    // it from the back, then four additions rebuild it from the back: the first "An" is end and
    // the last is front.
    EXPECT_EQ(Merge(), "Dc Db Dn An Ac Ab An ");
    EXPECT_EQ(sent.m_pRepository->Count(), 4);
}

TEST_F(Stream, PartyBarRecords) {
    CQVSCreature* member = sandbox.NewCreature(sandbox.Area(), 60.0f, 5.0f);
    member->m_bPartyMember = 1;
    sandbox.PartyTable().m_oidNPCObjects[2] = member->m_idSelf;
    // Runs one pass of the party writer and returns the mask of each record. It also updates the
    // player's party records, so the order of the calls below is part of the test.
    auto PartyMasks = [&] {
        Message().CreateWriteMessage(256, 0, 1);
        Message().WriteGameObjUpdate_PartyAIState(player);
        std::vector<uint32_t> masks;
        for (const UpdateRecord& r : Written()) {
            EXPECT_EQ(r.m_cLetter, 'U');
            EXPECT_EQ(r.m_nId, member->m_idSelf);
            masks.push_back(r.m_nMask);
        }
        return masks;
    };
    // The first record for a member sends all its fields. The mask 0x56660 already contains 0x200
    // for the position and 0x40000 for the area, which later come alone when they change.
    EXPECT_EQ(PartyMasks(), std::vector<uint32_t>{0x56660u});
    // Standing still on a raised floor sends nothing more.
    member->m_vPosition.z = 3.0f;
    EXPECT_EQ(PartyMasks(), std::vector<uint32_t>{});
    // Moving 2 m in the ground plane resends the position.
    member->m_vPosition.x = 62.0f;
    EXPECT_EQ(PartyMasks(), std::vector<uint32_t>{0x200u});

    CQVSArea* other = sandbox.NewArea("other");
    member->m_oidArea = other->m_idSelf;
    // The member's coordinates have not changed, but a new area makes the position go out again
    // along with it.
    EXPECT_EQ(PartyMasks(), std::vector<uint32_t>{0x40000u | 0x200u});

    // A member who left the party loses its record in the next pass.
    member->m_bPartyMember = 0;
    // Called for its effect on the records; the masks are not needed.
    PartyMasks();
    EXPECT_EQ(player->m_lLastUpdatePartyObjects.Count(), 0);
}

// Adds the character sheet to the fixture. Show picks the creature and page that the player has
// open, and Panel runs the panel writer once into an empty message. Only what differs from the
// last values sent comes out, so a repeated Panel call gives nothing.
class Sheet : public Stream {
protected:
    std::vector<UpdateRecord> Panel() {
        Message().CreateWriteMessage(256, 0, 1);
        Message().WriteGameObjUpdate_MinorGUIPanels(player);
        return Written();
    }
    void Show(CQVSCreature* creature, uint8_t page) {
        player->m_pCharSheetGUI->SetCreatureDisplayed(creature->m_idSelf);
        player->m_pCharSheetGUI->m_nPage = page;
    }
};

TEST_F(Sheet, OwnCreatureGetsNoArmourClassOrFeats) {
    own->m_pStats->m_lstFeats = {3, 4};
    own->m_pStats->m_pCombatInformation->m_nNumAttacks = 1;
    Show(own, 0);
    std::vector<UpdateRecord> first = Panel();
    ASSERT_EQ(Letters(first), "G");
    EXPECT_EQ(first[0].m_nKind, 'S');
    EXPECT_EQ(first[0].m_nMask, 0x7Fu);
    EXPECT_TRUE(Panel().empty());
    Show(own, 2);
    EXPECT_TRUE(Panel().empty()) << "the own creature's feats travel in 'I'";
    Show(own, 255);
    EXPECT_TRUE(Panel().empty());

    // Another party member still shown after the player took control of
    // the other one: its armour class and feats come here.
    CQVSCreature* other = sandbox.NewCreature(sandbox.Area(), 55.0f, 5.0f);
    other->m_pStats->m_lstFeats = {7};
    other->m_pStats->m_pCombatInformation->m_nNumAttacks = 1;
    Show(other, 0);
    // This is the own creature's 0x7F plus 0x400 for the armour class, which the own creature's
    // sheet left out.
    EXPECT_EQ(Panel()[0].m_nMask, 0x47Fu);
    Show(other, 2);
    std::vector<UpdateRecord> feats = Panel();
    ASSERT_EQ(feats.size(), 1u);
    EXPECT_EQ(feats[0].m_nMask, 0x200u);
    EXPECT_EQ(feats[0].m_lEntries, std::vector<std::string>{"feats 1 0"});
}

TEST_F(Sheet, SkillsAndCombatSummary) {
    // Three skills anyone may use.
    constexpr int kSkills = 3;
    // The whole table is replaced, so the count beside it, the decoder's count and both rank lists
    // below must all become 3 as well.
    delete[] g_pRules->m_lstSkills;
    g_pRules->m_lstSkills = new CQVSkill[kSkills];
    g_pRules->m_nNumSkills = kSkills;
    for (int i = 0; i < kSkills; ++i) {
        g_pRules->m_lstSkills[i].m_nFlags = CQVSkill::FLAG_UNTRAINED;
    }
    decoder.m_nSkills = kSkills;
    own->m_pStats->m_lstSkillRanks.assign(kSkills, 0);
    // Marks every skill as not yet sent. The current ranks are all 0, so the first page would
    // otherwise have no sure difference to report.
    player->m_pCharSheetGUI->m_pLastStats->m_lSkillRanks.assign(kSkills, CQVCreatureStatsUpdate::kNeverSent);
    Show(own, 1);
    std::vector<UpdateRecord> all = Panel();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].m_nMask, 0x80u);
    EXPECT_EQ(static_cast<int>(all[0].m_lEntries.size()), std::min(decoder.m_nSkills, 32));
    // Skills 0 and 2 change and skill 1 stays at 0, so the next page holds two entries, each
    // starting with its skill number.
    own->m_pStats->SetSkillRank(0, 4);
    own->m_pStats->SetSkillRank(2, 6);
    std::vector<UpdateRecord> two = Panel();
    ASSERT_EQ(two.size(), 1u);
    ASSERT_EQ(two[0].m_lEntries.size(), 2u);
    EXPECT_EQ(two[0].m_lEntries[0].substr(0, 2), "s0");
    EXPECT_EQ(two[0].m_lEntries[1].substr(0, 2), "s2");

    // Combat summary: no off-hand fields without an off-hand weapon; a
    // modifier against every race writes BOOL 0 for its race.
    Show(own, 0);
    // Sends the rest of page 0 first, so that the next record shows the combat summary bit 0x40
    // alone.
    Panel();
    CCombatInformation& combat = *own->m_pStats->m_pCombatInformation;
    CCombatInformationNode any;
    any.m_nVersusRace = g_pRules->m_nNumRaces;
    CCombatInformationNode versus;
    versus.m_nVersusRace = 1;
    versus.m_nVersusGoodEvil = 2;
    combat.m_lAttackList = {any, versus};
    combat.m_lDamageList = {any};
    std::vector<UpdateRecord> summary = Panel();
    ASSERT_EQ(summary.size(), 1u);
    EXPECT_EQ(summary[0].m_nMask, 0x40u);
    // The attack list comes first, then the damage list. A dash means no race or alignment was
    // written: any gives r-g-, versus gives r1g2, and the single damage modifier gives r-g- again.
    EXPECT_EQ(summary[0].m_lEntries, (std::vector<std::string>{"r-g-", "r1g2", "r-g-"}));
    combat.m_bOffHandWeaponEquipped = 1;
    EXPECT_EQ(Panel()[0].m_lEntries.front(), "offhand");
    EXPECT_TRUE(Panel().empty());
}

}  // namespace

namespace {

// Frames of one player until one adds and deletes nothing (at most 20; the
// size budget spreads a large change over frames): every record written.
std::vector<UpdateRecord> FramesUntilDone(CQVSMessage& message, CQVSPlayer* p, qeltest::UpdateStreamDecoder& decoder) {
    std::vector<UpdateRecord> all;
    for (int frame = 0; frame < 20; ++frame) {
        message.SendServerToPlayerGameObjUpdate(p, p->m_nPlayerID);
        uint8_t* bytes = nullptr;
        uint32_t length = 0;
        EXPECT_TRUE(message.GetWriteMessage(&bytes, &length));
        std::vector<UpdateRecord> out;
        EXPECT_TRUE(decoder.Decode(bytes + 3, length - 3, out)) << decoder.m_sError;
        all.insert(all.end(), out.begin(), out.end());
        if (std::none_of(out.begin(), out.end(), [](const UpdateRecord& r) { return r.m_cLetter == 'A' || r.m_cLetter == 'D'; })) {
            break;
        }
    }
    return all;
}

std::vector<uint64_t> Ids(const std::vector<UpdateRecord>& records, char letter) {
    std::vector<uint64_t> ids;
    for (const UpdateRecord& r : records) {
        if (r.m_cLetter == letter) {
            ids.push_back(r.m_nId);
        }
    }
    // Sorting drops the order of arrival but keeps duplicates, so an object told twice still makes
    // a comparison fail.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A second player who joins a world the first has been told about for a
// while is told of every object once, whatever the first player's records
// hold; the first player is told nothing again.
TEST_F(Stream, APlayerWhoJoinsLateIsToldOfEveryObject) {
    std::vector<uint64_t> placeables;
    for (int i = 0; i < 80; ++i) {
        // The placeables span x 10 to 89 and y 5 to 11, all within the 250 m range of both
        // players.
        placeables.push_back(Placeable(10.0f + static_cast<float>(i), 5.0f + static_cast<float>(i % 7))->m_idSelf);
    }
    std::vector<uint64_t> everything = placeables;
    everything.push_back(own->m_idSelf);
    std::sort(everything.begin(), everything.end());
    EXPECT_EQ(Ids(FramesUntilDone(Message(), player, decoder), 'A'), everything);
    FramesUntilDone(Message(), player, decoder);

    CQVSCreature* second = sandbox.NewCreature(sandbox.Area(), 30.0f, 5.0f);
    second->m_bAreaLoaded = 0;
    second->m_fSpotRange = 250.0f;
    CQVSPlayer* late = sandbox.MakePlayer(second->m_idSelf);
    late->SetGameObject(second);
    // Each creature is entered as seen in the other's list, because in an area range alone does
    // not make a creature visible. The placeables need no such entry.
    own->AddToVisibleList(second->m_idSelf, 0x01);
    second->AddToVisibleList(own->m_idSelf, 0x01);

    std::vector<uint64_t> expected = placeables;
    expected.push_back(own->m_idSelf);
    expected.push_back(second->m_idSelf);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Ids(FramesUntilDone(Message(), late, decoder), 'A'), expected);
    // The newcomer ends with 82 records: 80 placeables and both creatures. The first player's
    // records have no part in it.
    EXPECT_EQ(late->m_lLastUpdateObjects.Count(), static_cast<int>(expected.size()));
    EXPECT_TRUE(Ids(FramesUntilDone(Message(), late, decoder), 'A').empty()) << "told once";
    // The first player learns of the newcomer's creature alone.
    EXPECT_EQ(Ids(FramesUntilDone(Message(), player, decoder), 'A'), std::vector<uint64_t>{second->m_idSelf});
    for (uint64_t id : expected) {
        ASSERT_NE(late->GetLastUpdateObject(id), nullptr);
        EXPECT_EQ(late->GetLastUpdateObject(id)->m_nId, id);
    }
}

// Objects that leave (destroyed, or moved out of sight) are deleted once
// each; the objects that come after them take their places in the player's
// records, and every record is still found by its own id.
TEST_F(Stream, ObjectsThatLeaveAreDeletedAndTheirPlacesTaken) {
    own->m_fSpotRange = 30.0f;
    std::vector<CQVSPlaceable*> placeables;
    for (int i = 0; i < 60; ++i) {
        // Three rows of 20, no more than about 10 m from the own creature and so within the 30 m
        // range. With the creature itself that makes 61 records.
        placeables.push_back(Placeable(40.0f + static_cast<float>(i % 20), 5.0f + static_cast<float>(i / 20)));
    }
    FramesUntilDone(Message(), player, decoder);
    ASSERT_EQ(player->m_lLastUpdateObjects.Count(), 61);

    std::vector<uint64_t> gone;
    for (int i = 0; i < 60; i += 3) {
        // The id is noted before the object is destroyed, since it is needed for the comparison
        // afterwards.
        gone.push_back(placeables[static_cast<size_t>(i)]->m_idSelf);
        delete placeables[static_cast<size_t>(i)];
        placeables[static_cast<size_t>(i)] = nullptr;
    }
    // Takes 1, 7, 13 and so on up to 55. None of these is a multiple of 3, so no destroyed object
    // is touched. They move to x 95, 45 m away and out of range.
    for (int i = 1; i < 60; i += 6) {
        gone.push_back(placeables[static_cast<size_t>(i)]->m_idSelf);
        placeables[static_cast<size_t>(i)]->SetPosition(Vector(95.0f, 5.0f, 0.0f), 1, 0, 0);
    }
    std::vector<uint64_t> arrived;
    for (int i = 0; i < 25; ++i) {
        arrived.push_back(Placeable(45.0f + static_cast<float>(i) * 0.5f, 8.0f)->m_idSelf);
    }
    std::sort(gone.begin(), gone.end());
    std::sort(arrived.begin(), arrived.end());
    const std::vector<UpdateRecord> records = FramesUntilDone(Message(), player, decoder);
    EXPECT_EQ(Ids(records, 'D'), gone);
    EXPECT_EQ(Ids(records, 'A'), arrived);
    // 20 destroyed and 10 moved away make 30 gone, so 61 - 30 + 25 leaves 56 records.
    EXPECT_EQ(player->m_lLastUpdateObjects.Count(), 61 - static_cast<int>(gone.size()) + 25);
    for (uint64_t id : gone) {
        EXPECT_EQ(player->GetLastUpdateObject(id), nullptr);
    }
    const CLastUpdateObjectList& list = player->m_lLastUpdateObjects;
    int walked = 0;
    // Walks the list by position and looks each id up again. Both ways must lead to the same
    // record, which would fail if a reused place were still found under its former id.
    for (int pos = list.GetHeadPos(); pos != CLastUpdateObjectList::kNone; pos = list.GetNextPos(pos), ++walked) {
        ASSERT_EQ(player->GetLastUpdateObject(list.IdAtPos(pos)), list.GetAtPos(pos));
    }
    EXPECT_EQ(walked, list.Count());
    const std::vector<UpdateRecord> after = FramesUntilDone(Message(), player, decoder);
    EXPECT_TRUE(Ids(after, 'D').empty());
    EXPECT_TRUE(Ids(after, 'A').empty());
}

}  // namespace
