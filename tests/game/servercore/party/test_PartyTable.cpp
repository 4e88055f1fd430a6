/*
 * Exercises the party table's bookkeeping: experience, slots, influence, planets, companions,
 * pooled stock, played time and what a clear keeps. The fixture loads small rule tables into a
 * sandbox world, replaces two server callbacks with recorders and gives the tests the sandbox's
 * own party table. Creatures made by the fixture write down the experience they receive, so a test
 * checks an action through the creature, the table's fields or the recorded callbacks. The
 * recorders capture nothing and find the running fixture through a static pointer, which is set
 * during construction and cleared at the end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "CFactionManager.h"
#include "CItemRepository.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSFaction.h"
#include "CQVSItem.h"
#include "CResGFF.h"
#include "CQVSPlayer.h"
#include "CQVRules.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CServerQelAppServices.h"
#include "CreatureSandbox.h"

using qeltest::CreatureSandbox;
using qeltest::SandboxRules;

namespace {

// The object id for "no creature": GetNextPC gives it past the last member, and SetLeader takes it
// to drop the leader.
const uint64_t kNone = 0x7F000000;

// A creature that records the experience it is given.
class ExperienceCreature : public CQVSCreature {
public:
    // The base method is not called, so the list's size is the number of awards and its entries
    // are the exact amounts.
    void ReceiveExperience(int amount) override { m_lReceived.push_back(amount); }
    std::vector<int> m_lReceived;
};

// Rule tables: "NPC" (PercentXP by slot), "Plot" (XP by label) and a
// "Repute" of two factions.
SandboxRules PartyRules() {
    SandboxRules rules = qeltest::DefaultCreatureRules();
    qeltest::TwoDATable& npc = rules.tables["NPC"];
    npc.columns = {"PercentXP"};
    npc.rowLabels = {"0", "1", "2"};
    // One row for each kind of share: a real percentage, an explicit zero and an empty cell.
    // CompanionsBecomeAvailable uses the row number as the slot and expects the last two to act as
    // 100 %.
    npc.cells = {{"50"}, {"0"}, {"****"}};
    qeltest::TwoDATable& plot = rules.tables["Plot"];
    plot.columns = {"XP"};
    plot.rowLabels = {"small", "big", "none"};
    // Small enough that a percentage leaves a fraction to round: 1 % of 150 is 1.5 and 10 % of 3
    // is 0.3. The empty cell awards nothing.
    plot.cells = {{"3"}, {"150"}, {"****"}};
    qeltest::TwoDATable& repute = rules.tables["Repute"];
    repute.columns = {"LABEL", "F1"};
    repute.rowLabels = {"0", "1"};
    repute.cells = {{"player", "100"}, {"hostile_1", "0"}};
    return rules;
}

class PartyTable : public ::testing::Test {
protected:
    PartyTable() : sandbox(PartyRules()), party(sandbox.PartyTable()) {
        CTwoDimArrays* tables = g_pRules->m_p2DArrays;
        // The tables come first, so that "Repute" is in place when the factions and reputations
        // are loaded below.
        tables->Load2DArrays_Repute();
        tables->Load2DArrays_NPC();
        tables->Load2DArrays_PlotXP();
        CFactionManager& factions = *sandbox.Internal()->m_pFactionManager;
        factions.LoadFactions(0);
        factions.LoadReputations();
        // The services are global, so the whole set is kept here and put back by the destructor;
        // otherwise the recorders would stay installed for later tests.
        saved = g_cServerQelAppServices;
        s_pCurrent = this;
        g_cServerQelAppServices.UnlockAchievement = [](int id) { s_pCurrent->unlocked.push_back(id); };
        g_cServerQelAppServices.UpdateStatus = [](uint8_t code, int value) {
            s_pCurrent->statuses.push_back({code, value});
        };
    }
    ~PartyTable() override {
        // This body runs before the members are destroyed, so the sandbox is torn down with the
        // original services back and no recorder can follow the null pointer.
        g_cServerQelAppServices = saved;
        s_pCurrent = nullptr;
    }

    // Gives the creature a single class holding all its levels. The level is cut to eight bits, so
    // it has to lie in 0 to 255; experienceFeat is only a flag, and any nonzero value adds the
    // feat.
    ExperienceCreature* NewCreature(int level, int experienceFeat = 0) {
        ExperienceCreature* c = new ExperienceCreature();
        c->AddToArea(sandbox.Area(), 1.0f, 1.0f, 0.0f, 0, 0);
        c->m_pStats->m_nNumMultiClasses = 1;
        c->m_pStats->m_ClassInfo[0].m_nClass = 0;
        c->m_pStats->m_ClassInfo[0].m_nLevel = static_cast<uint8_t>(level);
        if (experienceFeat) {
            c->m_pStats->m_lstFeats.push_back(CQVPartyTable::kFeatExperienceBonus);
        }
        return c;
    }
    // Makes the creature an available, active member in slot.
    void Join(int slot, CQVSCreature* c) {
        party.m_bNPCAvailable[slot] = 1;
        party.SetNPCObject(slot, c->m_idSelf);
        // The active list holds slot numbers in joining order, not object ids. Writing it directly
        // passes by AddMember and its checks, so the caller must use a valid slot and start from a
        // correct count.
        party.m_aMembers[party.m_nNumMembers++] = slot;
    }
    ExperienceCreature* NewPlayer() {
        ExperienceCreature* pc = NewCreature(1);
        sandbox.MakePlayer(pc->m_idSelf);
        return pc;
    }

    // Must stay declared before party, which is a reference obtained from it during construction.
    CreatureSandbox sandbox;
    CQVPartyTable& party;
    CServerQelAppServices saved;
    std::vector<int> unlocked;
    std::vector<std::pair<int, int>> statuses;
    static PartyTable* s_pCurrent;
};

PartyTable* PartyTable::s_pCurrent = nullptr;

// With 100 experience to share, the expected figure is also the percentage: a holder of level 3, 8
// or 13 raises it by 3, 5 or 7, and one of level 0 by nothing. Everyone who shares gets the raised
// amount, not just the holder.
TEST_F(PartyTable, ExperienceIsRaisedByTheFirstFeatHolder) {
    struct Case {
        int level;
        int expected;
    } cases[] = {{8, 105}, {13, 107}, {3, 103}, {0, 100}};
    for (const Case& test : cases) {
        party.ClearTable();
        // ClearTable keeps the member slots, so the count is zeroed by hand to let Join fill the
        // list from index 0 again.
        party.m_nNumMembers = 0;
        ExperienceCreature* pc = NewPlayer();
        // Level 20 without the feat, and below level 20 with the feat but outside the party:
        // neither may set the size of the raise.
        ExperienceCreature* plain = NewCreature(20);
        ExperienceCreature* holder = NewCreature(test.level, 1);
        ExperienceCreature* later = NewCreature(20, 1);
        Join(0, plain);
        Join(1, holder);
        party.DistributeExperience(100, 1);
        EXPECT_EQ(party.m_nExperiencePool, 100) << "the pool takes the amount before the raise";
        EXPECT_EQ(plain->m_lReceived, std::vector<int>{test.expected}) << test.level;
        EXPECT_EQ(holder->m_lReceived, std::vector<int>{test.expected});
        EXPECT_EQ(pc->m_lReceived, std::vector<int>{test.expected}) << "the first player's creature";
        EXPECT_TRUE(later->m_lReceived.empty()) << "not an active member";
        int feedback = 0;
        // Three creatures received experience, yet only one message with this feedback id may be
        // sent.
        for (const auto& sent : sandbox.m_pMessage->m_lSent) {
            feedback += sent.kind == "cc" && sent.feedbackId == CQVPartyTable::kFeedbackExperience ? 1 : 0;
        }
        EXPECT_EQ(feedback, 1) << "the player hears of the experience";
        sandbox.m_pMessage->m_lSent.clear();
        // An award of zero leaves the pool at 100.
        party.DistributeExperience(0, 1);
        EXPECT_EQ(party.m_nExperiencePool, 100);
        // The player list holds one player per case; start each from none.
        while (sandbox.Internal()->m_lPlayerList.Count() > 0) {
            delete sandbox.Internal()->m_lPlayerList.RemoveHead();
        }
    }
}

TEST_F(PartyTable, PlotExperienceIsSharedAndShown) {
    ExperienceCreature* pc = NewPlayer();
    // Half of 150 gives 75. The row can be named by its label or, as below, by its number: 1 is
    // "big" and 0 is "small".
    party.GivePlotXP(CQelString("big"), 50);
    party.GivePlotXP(1u, 1);      // ceil(1.5) = 2
    party.GivePlotXP(0u, 10);     // ceil(0.3) = 1
    // An empty cell, an unknown label and a negative percentage each end without an award, a
    // status or a change to the pool.
    party.GivePlotXP(CQelString("none"), 100);
    party.GivePlotXP(CQelString("missing"), 100);
    party.GivePlotXP(0u, -100);
    EXPECT_EQ(pc->m_lReceived, (std::vector<int>{75, 2, 1}));
    EXPECT_EQ(statuses, (std::vector<std::pair<int, int>>{{2, 75}, {2, 2}, {2, 1}}));
    // The three awards added up: 75 + 2 + 1.
    EXPECT_EQ(party.m_nExperiencePool, 78);
}

TEST_F(PartyTable, SlotsInfluenceAndPlanets) {
    EXPECT_EQ(party.GetNPCSelectability(0), 255) << "unavailable";
    // Slots run from 0 to 11, so 12 and -1 test both ends; they answer 255 just as an unavailable
    // slot does.
    EXPECT_EQ(party.GetNPCSelectability(12), 255);
    EXPECT_EQ(party.GetNPCSelectability(-1), 255);
    // Dropped, because the slot is not available yet: once it is, the value read is still 1 and
    // not 7.
    party.SetNPCSelectability(0, 7);
    party.m_bNPCAvailable[0] = 1;
    EXPECT_EQ(party.GetNPCSelectability(0), 1) << "the unavailable slot kept its value";
    party.SetNPCSelectability(0, 7);
    EXPECT_EQ(party.GetNPCSelectability(0), 7);
    EXPECT_EQ(party.GetNumNPCAvailable(), 1);
    EXPECT_EQ(party.RemoveNPC(0), 1);
    EXPECT_EQ(party.RemoveNPC(0), 0);

    // Out of range answers 0, while a valid slot that was never set answers -1, so the two can be
    // told apart.
    EXPECT_EQ(party.GetInfluence(12), 0);
    EXPECT_EQ(party.GetInfluence(-1), 0);
    EXPECT_EQ(party.GetInfluence(3), -1);
    party.SetInfluence(3, 0);
    party.SetInfluence(3, 0);
    party.SetInfluence(3, 40);
    // Outside the slots, so it unlocks nothing although the value is 0; the list below would
    // otherwise hold three entries.
    party.SetInfluence(12, 0);
    EXPECT_EQ(unlocked, (std::vector<int>{37, 37})) << "every set to 0 unlocks";
    EXPECT_EQ(party.GetInfluence(3), 40);

    // A planet can be selected only once it is available; until then the selection stays at -1.
    party.SetSelectedPlanet(3);
    EXPECT_EQ(party.m_nSelectedPlanet, -1);
    party.SetPlanetAvailable(3, 1);
    // Planets run from 0 to 15, so this one is ignored. Being available and being selectable are
    // separate marks, as the last check shows.
    party.SetPlanetAvailable(16, 1);
    party.SetSelectedPlanet(3);
    EXPECT_EQ(party.m_nSelectedPlanet, 3);
    EXPECT_EQ(party.GetPlanetAvailable(16), 0);
    EXPECT_EQ(party.GetPlanetSelectable(3), 0);
}

TEST_F(PartyTable, NamesAndTheMemberWalk) {
    // A single word serves as both names. "Ana " is cut at the space for the first name, but
    // nothing follows the space, so the last name falls back to the whole text with its trailing
    // space.
    struct Case {
        const char* name;
        const char* first;
        const char* last;
    } cases[] = {{"Ana", "Ana", "Ana"}, {"Ana Vey", "Ana", "Vey"}, {"Ana ", "Ana", "Ana "}, {"", "", ""}};
    for (const Case& test : cases) {
        party.m_sPCName = test.name;
        EXPECT_STREQ(party.GetPCFirstName().CStr(), test.first) << test.name;
        EXPECT_STREQ(party.GetPCLastName().CStr(), test.last) << test.name;
    }

    CQVSCreature* a = NewCreature(1);
    CQVSCreature* b = NewCreature(1);
    // Slot 4 joins before slot 2, so the walk shows joining order and not slot order.
    Join(4, a);
    Join(2, b);
    // The walk keeps its place in this field. Past the end GetNextPC goes on answering kNone until
    // the field is set back to 0.
    party.m_nNextPC = 0;
    EXPECT_EQ(party.GetNextPC(), a->m_idSelf);
    EXPECT_EQ(party.GetNextPC(), b->m_idSelf);
    EXPECT_EQ(party.GetNextPC(), kNone);
    EXPECT_EQ(party.GetNextPC(), kNone);
    // Shortening the count takes b off the active list but leaves slot 2 available with its
    // creature recorded, which is why the queries below differ for b.
    party.m_nNumMembers = 1;
    party.m_nNextPC = 0;
    EXPECT_EQ(party.GetNextPC(), a->m_idSelf);
    EXPECT_EQ(party.GetNextPC(), kNone);

    EXPECT_EQ(party.GetIsMember(4), 1);
    EXPECT_EQ(party.GetIsMember(a->m_idSelf), 1);
    EXPECT_EQ(party.GetIsMember(b->m_idSelf), 0) << "slot 2 left the active list";
    EXPECT_EQ(party.GetIsAvailable(b->m_idSelf), 1);
    EXPECT_EQ(party.GetNPCID(b->m_idSelf), 2);
    EXPECT_EQ(party.GetNPCID(kNone), -1);
    party.SetLeader(a->m_idSelf);
    EXPECT_EQ(party.GetIsLeader(a->m_idSelf), 1);
    party.SetLeader(kNone);
    EXPECT_EQ(party.m_nLeader, -1);
    // With no leader m_nLeader is -1, and GetNPCID also gives -1 for kNone. A bare comparison of
    // the two would make "no creature" the leader, so the answer has to be 0.
    EXPECT_EQ(party.GetIsLeader(kNone), 0);
}

TEST_F(PartyTable, CompanionsBecomeAvailable) {
    ExperienceCreature* pc = NewPlayer();
    // Puts the player's creature in faction 0, the faction the companions are expected to take on.
    sandbox.Internal()->m_pFactionManager->GetFaction(0)->AddMember(pc->m_idSelf, 1);
    party.m_nExperiencePool = 5000;
    // The amount is the gap between the pool's share and what the level needs, whichever is
    // larger: 2500 against 3000 gives 500, and 5000 against 0 gives 5000.
    struct Case {
        int slot;
        int level;
        int expected;  // experience handed over
    } cases[] = {
        {0, 3, 500},   // share 50 %: 3000 - 2500
        {1, 1, 5000},  // share 0 reads 100 %; level 1 needs nothing
        {2, 4, 1000},  // an empty share reads 100 %: 6000 - 5000
    };
    for (const Case& test : cases) {
        ExperienceCreature* companion = NewCreature(test.level);
        companion->m_nGold = 30;
        companion->m_nComponents = 2;
        companion->m_nJoiningXP = 99;
        EXPECT_EQ(party.AddNPC(test.slot, companion), 1) << "the companion's file is written";
        EXPECT_EQ(party.GetIsNPCAvailable(test.slot), 1);
        EXPECT_EQ(companion->m_lReceived, std::vector<int>{test.expected}) << test.slot;
        EXPECT_EQ(companion->m_nJoiningXP, 0);
        EXPECT_EQ(companion->m_pStats->m_nFactionId, 0) << "in the player's faction";
        EXPECT_EQ(companion->m_pStats->m_nMovementRate, 0);
        // A refused second call must not award or pool again: three companions bring 3 x 30
        // credits and 3 x 2 components, the 90 and 6 checked after the loop.
        EXPECT_EQ(party.AddNPC(test.slot, companion), 0) << "already available";
        EXPECT_EQ(companion->m_lReceived.size(), 1u);
    }
    EXPECT_EQ(party.m_nGold, 90);
    EXPECT_EQ(party.m_nComponents, 6);
    // A slot out of range, a null creature and a template that cannot be had are all refused, and
    // slot 3 stays unavailable.
    EXPECT_EQ(party.AddNPC(12, NewCreature(1)), 0);
    EXPECT_EQ(party.AddNPC(3, nullptr), 0);
    EXPECT_EQ(party.AddNPC(3, CQelString("no_template")), 0);
    EXPECT_EQ(party.GetIsNPCAvailable(3), 0);

    CQVSCreature* puppet = NewCreature(1);
    party.AddPUP(1, puppet);
    EXPECT_EQ(party.GetIsPUPAvailable(1), 1);
    EXPECT_EQ(puppet->m_pStats->m_nMovementRate, 6);
    EXPECT_EQ(party.AssignPUP(1, 0), 0) << "the companion's creature is not recorded";
    // AddNPC made slot 0 available without recording an object id. Any live creature will do for
    // the assignment, so the player's is recorded there.
    party.SetNPCObject(0, pc->m_idSelf);
    EXPECT_EQ(party.AssignPUP(1, 0), 1);
    EXPECT_EQ(pc->m_nAssignedPup, 1);
    EXPECT_EQ(party.GetPUPOwner(1), pc);
    EXPECT_EQ(party.GetPUPOwner(3), nullptr);
}

TEST_F(PartyTable, StockPoolsIntoThePartyItemList) {
    NewPlayer();
    CQVSCreature* companion = NewCreature(1);
    CQVSItem* item = new CQVSItem();
    companion->m_pcItemRepository->AddItem(&item, 0, 0, 0);
    ASSERT_EQ(companion->m_pcItemRepository->GetItemCount(), 1);
    party.TransferInventory(companion);
    EXPECT_EQ(companion->m_pcItemRepository->GetItemCount(), 0);
    ASSERT_EQ(party.GetPartyItems()->GetItemCount(), 1);
    CQVSItem* pooled = party.GetPartyItems()->ItemListGetItem(0);
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled->m_oidPossessor, CQVPartyTable::kPartyPossessor);
    // Empties the list without deleting the item, so the pointer taken above is still good and the
    // test deletes it.
    party.ClearInventory();
    EXPECT_EQ(party.GetPartyItems()->GetItemCount(), 0);
    delete pooled;
}

// A companion's credits and parts go into the party's stock once: made
// available, then joining, then saved with the game and read back and
// pooled again as a loaded game's party is made.
TEST_F(PartyTable, ACompanionsCreditsArePooledOnce) {
    NewPlayer();
    ExperienceCreature* companion = NewCreature(1);
    companion->m_nGold = 30;
    companion->m_nComponents = 2;
    companion->m_nChemicals = 5;
    // AddNPC already pools the 30, 2 and 5. If AddMember pooled them again, the credits would read
    // 60.
    ASSERT_EQ(party.AddNPC(0, companion), 1);
    ASSERT_EQ(party.AddMember(0, companion->m_idSelf), 1);
    EXPECT_EQ(party.m_nGold, 30);
    EXPECT_EQ(party.m_nComponents, 2);
    EXPECT_EQ(party.m_nChemicals, 5);
    EXPECT_EQ(companion->GetGold(), 30) << "a member reads the party's credits";

    CResGFF saved;
    CResStruct top;
    saved.CreateGFFFile(&top, "UTC ", "V2.0");
    // The member answers 30 for its credits, but the file must not carry that figure, or reading
    // it back and pooling it would double the stock.
    ASSERT_EQ(companion->SaveCreature(&saved, &top), 1);
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    saved.WriteGFFData(bytes, size);
    CResGFF loaded;
    ASSERT_TRUE(loaded.LoadGFFFromMemory("UTC ", bytes.data(), static_cast<uint32_t>(bytes.size())));
    loaded.GetTopLevelStruct(&top);
    // The loaded creature holds the file's counters as its own (it is not
    // yet marked in the party when its statistics are read).
    ExperienceCreature* reread = NewCreature(1);
    int found = 0;
    // The found mark is checked because the default is 0 too: it proves that the field was written
    // and the zero was not just filled in.
    reread->m_nGold = static_cast<int32_t>(loaded.ReadFieldDWORD(&top, "Gold", found, 0));
    EXPECT_EQ(found, 1);
    reread->m_nComponents = static_cast<int32_t>(loaded.ReadFieldDWORD(&top, "ItemComponent", found, 0));
    reread->m_nChemicals = static_cast<int32_t>(loaded.ReadFieldDWORD(&top, "Chemicals", found, 0));
    party.TransferInventory(reread);
    EXPECT_EQ(party.m_nGold, 30) << "the loaded companion brings no second share";
    EXPECT_EQ(party.m_nComponents, 2);
    EXPECT_EQ(party.m_nChemicals, 5);
}

// Played time is the game's own: real time that passes while no game runs
// (the program's start, the menus, a load) does not count; the server's
// frames advance the game clock while it runs a game, and a test may hold it.
TEST_F(PartyTable, PlayedTimeRunsOnTheGameClock) {
    CQVPartyTable::ResetCurrentSessionStartTime();
    party.m_nPlayedSeconds = 100;
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(party.GetTotalPlayedSeconds(), 100u) << "no game ran";
    // The clock counts microseconds. 2.6 s rounds to 3 and is added to the stored 100.
    CQVPartyTable::AdvanceGameClock(2600000);  // 2.6 s of frames
    EXPECT_EQ(party.GetTotalPlayedSeconds(), 103u);
    CQVPartyTable::HoldGameClock(1);
    CQVPartyTable::AdvanceGameClock(5000000);
    EXPECT_EQ(party.GetTotalPlayedSeconds(), 103u) << "held";
    CQVPartyTable::HoldGameClock(0);
    // Time that passes while held is dropped, not saved up: the clock stands at 3.6 s, which
    // rounds to 4. Counting the held 5 s would give 109.
    CQVPartyTable::AdvanceGameClock(1000000);
    EXPECT_EQ(party.GetTotalPlayedSeconds(), 104u);
}

uint64_t g_nFakeNow = 0;

TEST_F(PartyTable, PlayedTimeAndTheGameInProgressDirectory) {
    // Both statics are shared by all tests, so they are kept here and put back by hand below.
    uint64_t (*original)() = CQVPartyTable::s_pfnNowFileTime;
    const uint64_t originalStart = CQVPartyTable::s_nSessionStart;
    CQVPartyTable::s_pfnNowFileTime = [] { return g_nFakeNow; };
    g_nFakeNow = 1000000000ULL;
    CQVPartyTable::ResetCurrentSessionStartTime();
    party.m_nPlayedSeconds = 100;
    g_nFakeNow += 26000000ULL;  // 2.6 s
    EXPECT_EQ(party.GetTotalPlayedSeconds(), 103u);
    // Now 1.4 s before the session's start. The difference must count as nothing, since an
    // unsigned subtraction would wrap to a huge number.
    g_nFakeNow -= 40000000ULL;  // the clock went back
    EXPECT_EQ(party.GetTotalPlayedSeconds(), 100u);
    CQVPartyTable::s_pfnNowFileTime = original;
    CQVPartyTable::s_nSessionStart = originalStart;
    const uint64_t now = CQVPartyTable::SystemFileTimeNow();
    EXPECT_GT(now, 130000000000000000ULL) << "100-ns units since 1601";

    EXPECT_EQ(party.AddGameInProgress(), 1);
    EXPECT_EQ(party.AddGameInProgress(), 2);
    // Three removals for two additions: the count stops at 0 and does not go below.
    party.RemoveGameInProgress();
    party.RemoveGameInProgress();
    party.RemoveGameInProgress();
    EXPECT_EQ(party.m_nGameInProgressUsers, 0);
}

TEST_F(PartyTable, ClearTableKeepsMembersRacingValuesAndName) {
    party.m_aMembers[0] = 5;
    party.m_nSkimmerValues[1] = 9;
    party.m_sPCName = "Ana";
    party.m_nGold = 12;
    party.m_nDorvinCards[12] = 4;
    party.GetPartyJournal();
    party.ClearTable();
    EXPECT_EQ(party.m_aMembers[0], 5);
    EXPECT_EQ(party.m_nSkimmerValues[1], 9);
    EXPECT_STREQ(party.m_sPCName.CStr(), "Ana");
    // Cleared fields return to their starting values, which are not all zero: card 9 starts with a
    // count of 1, and an empty side deck place is -1.
    EXPECT_EQ(party.m_nGold, 0);
    EXPECT_EQ(party.m_nDorvinCards[9], 1);
    EXPECT_EQ(party.m_nDorvinCards[12], 0);
    EXPECT_EQ(party.m_nSideDeck[0], -1);
    EXPECT_EQ(party.m_nReturnStrref2, 42120u);
}

}  // namespace
