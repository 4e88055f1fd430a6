/*
 * Calls the party commands by name through the harness and compares their integer results with the
 * state of the world's party table. Tests prepare that table directly through Party, then let the
 * commands read and change it. Status events, achievements and input classes leave through global
 * service callbacks, which the fixture replaces with ones that append to a record for the running
 * test.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "CQVPartyTable.h"
#include "CQVPartyTableServices.h"
#include "CQVSCreature.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CommandHarness.h"

namespace {

using qeltest::CommandHarness;
using qeltest::ObjectArg;

const uint32_t kPartyCommandsNone = 0x7F000000;

struct Recorded {
    // Pairs of event code and value, kept in the order they were sent.
    std::vector<std::pair<int, int>> statuses;
    std::vector<int> achievements;
    std::vector<int> inputClasses;
};
// Lets the callbacks, which capture nothing, find the record of the running test; null between
// tests.
Recorded* s_pRecorded = nullptr;

// The party commands through the harness; the client's status events,
// achievements and input class are recorded.
class PartyCommands : public ::testing::Test {
protected:
    PartyCommands() {
        // Copied before the callbacks below overwrite two entries, so the destructor can restore
        // the table as it was.
        saved = g_cServerQelAppServices;
        s_pRecorded = &recorded;
        g_cServerQelAppServices.UpdateStatus = [](uint8_t code, int value) {
            s_pRecorded->statuses.push_back({code, value});
        };
        g_cServerQelAppServices.UnlockAchievement = [](int id) { s_pRecorded->achievements.push_back(id); };
        g_cQVPartyTableServices.SetInputClass = [](int inputClass) { s_pRecorded->inputClasses.push_back(inputClass); };
    }
    ~PartyCommands() override {
        g_cServerQelAppServices = saved;
        // Reset to a newly built table instead of a saved copy, so settings made before the
        // fixture do not survive it.
        g_cQVPartyTableServices = CQVPartyTableServices();
        s_pRecorded = nullptr;
    }
    // A reference to the live table: what a test writes here is what the next command reads.
    CQVPartyTable& Party() { return harness.world->Internal()->m_cPartyTable; }

    CommandHarness harness;
    CServerQelAppServices saved;
    Recorded recorded;
};

TEST_F(PartyCommands, SelectabilityAnswersMinusOneForNone) {
    EXPECT_EQ(harness.CallInt("GetNPCSelectability", {0}), -1) << "unavailable";
    EXPECT_EQ(harness.CallInt("GetNPCSelectability", {12}), -1);
    // A slot has to be available before its selectability can be read; until then the answer is
    // -1, as for 12, which is no slot.
    Party().m_bNPCAvailable[0] = 1;
    // 0x107 is 263; only the low byte is stored, which leaves 7.
    harness.CallVoid("SetNPCSelectability", {0, 0x107});
    EXPECT_EQ(harness.CallInt("GetNPCSelectability", {0}), 7) << "the low byte";
    harness.CallVoid("SetNPCSelectability", {0, 255});
    // 255 is the byte that means none and reads back as -1. The companion stays available until it
    // is removed.
    EXPECT_EQ(harness.CallInt("GetNPCSelectability", {0}), -1);
    EXPECT_EQ(harness.CallInt("IsAvailableNPC", {0}), 1);
    EXPECT_EQ(harness.CallInt("RemoveAvailableNPC", {0}), 1);
    EXPECT_EQ(harness.CallInt("IsAvailableNPC", {0}), 0);
}

TEST_F(PartyCommands, InfluenceKeepsItsRange) {
    harness.CallVoid("ModifyInfluence", {2, 10});
    EXPECT_EQ(harness.CallInt("GetInfluence", {2}), 60) << "an unset influence starts at 50";
    // 60 - 200 is -140, which is held at 0; at the other end 150 is held at 100.
    harness.CallVoid("ModifyInfluence", {2, -200});
    EXPECT_EQ(harness.CallInt("GetInfluence", {2}), 0);
    harness.CallVoid("SetInfluence", {3, 150});
    EXPECT_EQ(harness.CallInt("GetInfluence", {3}), 100);
    harness.CallVoid("SetInfluence", {3, 100});
    harness.CallVoid("SetInfluence", {3, 40});
    harness.CallVoid("ModifyInfluence", {3, 0});
    harness.CallVoid("SetInfluence", {12, 5});
    EXPECT_EQ(harness.CallInt("GetInfluence", {12}), 0);
    // Code 9 reports a rise and 10 a fall, each with the companion's number. Setting 100 again,
    // adding 0 and using number 12 change nothing and send nothing.
    EXPECT_EQ(recorded.statuses, (std::vector<std::pair<int, int>>{{9, 2}, {10, 2}, {9, 3}, {10, 3}}));
    // Recorded once, although influence 3 is set to 100 or more twice.
    EXPECT_EQ(recorded.achievements, std::vector<int>{37});
}

TEST_F(PartyCommands, MembershipQueriesAndSwitches) {
    CQVPartyTable& party = Party();
    EXPECT_EQ(harness.CallInt("IsNPCPartyMember", {-1}), 0) << "the player-made character is no slot";
    party.m_bNPCAvailable[4] = 1;
    // Written directly, so companion 4 counts as a member while the client party stays empty; that
    // is why making it leader fails and the member count is 0.
    party.m_nControlledNPC = 4;
    EXPECT_EQ(harness.CallInt("IsNPCPartyMember", {4}), 1) << "the controlled companion";
    EXPECT_EQ(harness.CallInt("IsNPCPartyMember", {5}), 0);
    EXPECT_EQ(harness.CallInt("SetPartyLeader", {4}), 0) << "not in the client party";
    EXPECT_EQ(harness.CallInt("GetPartyMemberCount", {}), 0);
    EXPECT_EQ(harness.CallInt("AddPartyMember", {4, ObjectArg{kPartyCommandsNone}}), 0);
    EXPECT_EQ(harness.CallInt("SwitchPlayerCreature", {7}), 0) << "unavailable";

    harness.CallVoid("SetSoloMode", {1});
    EXPECT_EQ(harness.CallInt("GetSoloMode", {}), 1);
    EXPECT_EQ(harness.Call("SetSoloMode", {}, 1).code, -2000) << "its pop failure";

    harness.CallVoid("SetInputClass", {6});
    harness.CallVoid("SetInputClass", {-1});
    harness.CallVoid("SetInputClass", {5});
    // 6 and -1 are dropped before the service is called, so 5 is the only class to arrive.
    EXPECT_EQ(recorded.inputClasses, std::vector<int>{5});

    harness.CallVoid("SetGalaxyMapPlanetAvailable", {3, 1});
    harness.CallVoid("SetGalaxyMapPlanetSelectable", {16, 1});
    EXPECT_EQ(harness.CallInt("GetGalaxyMapPlanetAvailable", {3}), 1);
    // Planet 16 is outside the table: setting it is ignored and reading it gives 0.
    EXPECT_EQ(harness.CallInt("GetGalaxyMapPlanetSelectable", {16}), 0);
    EXPECT_EQ(harness.CallInt("GetGalaxyMapSelectedPlanet", {}), -1);
    harness.CallVoid("SetPartyAIStyle", {3});
    EXPECT_EQ(harness.CallInt("GetPartyAIStyle", {}), 3);
}

}  // namespace
