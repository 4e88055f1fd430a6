/*
 * Checks the text messages exchanged with the server's administration side. An incoming line such
 * as "ServerStatus.Idle" is split by GetTokenPair into group, command and arguments, and the
 * handler then stores the result in the shared CServerInfo and sets a bit in m_nStatus to show
 * what arrived. Lines that match an option's section and name write that option's value, one
 * option per line. Outgoing text gets only a direction byte in front.
 */
#include <gtest/gtest.h>

#include <string>

#include "MessagingWorld.h"

namespace messagingtest {
namespace {

// The count is the number of parts found: 1 for a group alone, 2 with a command, 3 with arguments,
// 0 for a malformed text. Parts read before the fault are still handed out, as in "a.b.c", which
// gives 0 but keeps "a".
struct TokenCase {
    const char* text;
    int count;
    const char* group;
    const char* command;
    const char* arguments;
};

TEST(SysAdminTokens, SplitsGroupCommandAndArguments) {
    const TokenCase cases[] = {
        {"ServerStatus.Idle", 2, "ServerStatus", "Idle", ""},
        {"ServerStatus.ModuleLoaded mod1", 3, "ServerStatus", "ModuleLoaded", "mod1"},
        {"ServerStatus", 1, "ServerStatus", "", ""},
        {"Module Load", 0, "", "", ""},
        {"a.b.c", 0, "a", "", ""},
        {"ServerStatus.", 0, "ServerStatus", "", ""},
        {"a.b ", 0, "a", "b", ""},
        {"a.b x\ny.z 1", 3, "a", "b", "x\ny.z 1"},
        {"", 0, "", "", ""},
        {" ", 0, "", "", ""},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from "stale" shows that all three outputs are overwritten, even when the text
        // is refused.
        CQelString group("stale"), command("stale"), arguments("stale");
        const std::string text = c.text;
        EXPECT_EQ(
            CClientMsgSysAdmin::GetTokenPair(reinterpret_cast<const uint8_t*>(text.data()),
                                             static_cast<uint32_t>(text.size()), group, command, arguments),
            c.count);
        EXPECT_STREQ(group.CStr(), c.group);
        EXPECT_STREQ(command.CStr(), c.command);
        EXPECT_STREQ(arguments.CStr(), c.arguments);
    }
}

using SysAdminTest = MessagingTest;

TEST_F(SysAdminTest, StatusAndListReplies) {
    EXPECT_EQ(Admin("ServerStatus.ModuleRunning mod2"), 1);
    EXPECT_EQ(m_pInfo->m_nServerState, 2);
    EXPECT_STREQ(m_pInfo->m_sModuleName.CStr(), "mod2");
    EXPECT_EQ(m_pInfo->m_nStatus, CServerInfo::STATUS_SERVER_REPLY);
    // A state line without a module name clears the name left by the line before.
    EXPECT_EQ(Admin("ServerStatus.ModuleLoaded"), 1);
    EXPECT_EQ(m_pInfo->m_nServerState, 1);
    EXPECT_STREQ(m_pInfo->m_sModuleName.CStr(), "");
    EXPECT_EQ(Admin("ServerStatus.Idle"), 1);
    EXPECT_EQ(m_pInfo->m_nServerState, 0);

    // Starts from no bits, so that a refused text which still set one would show.
    m_pInfo->m_nStatus = 0;
    EXPECT_EQ(Admin("ServerStatus."), 0);
    EXPECT_EQ(Admin("ServerStatus"), 0);
    EXPECT_EQ(Admin("Nobody.Knows this"), 0);
    EXPECT_EQ(m_pInfo->m_nStatus, 0u);
    // The leading 's' marks text going to the server, so the client must not take it as a reply.
    Bytes player = {'s', 'a', '.', 'b'};
    EXPECT_EQ(m_pAdmin->HandleServerToSysAdminMessage(0, player.data(), 4), 0) << "a client frame";

    EXPECT_EQ(Admin("Module.SavegameList"), 1);
    EXPECT_EQ(m_pInfo->m_nStatus, CServerInfo::STATUS_SAVE_GAME_LIST);
    EXPECT_EQ(Admin("ServerStatus.ModuleList a\nb"), 1);
    EXPECT_STREQ(m_pInfo->m_sModuleList.CStr(), "a\nb");
    EXPECT_EQ(Admin("ServerStatus.PlayerList p"), 1);
    EXPECT_EQ(Admin("ServerStatus.CharactervaultList v"), 1);
    // Accepted, but it adds no bit: the sum below consists of the four lists alone. The bits
    // accumulate from one message to the next.
    EXPECT_EQ(Admin("ServerStatus.GetBannedList"), 1);
    EXPECT_EQ(m_pInfo->m_nStatus, CServerInfo::STATUS_SAVE_GAME_LIST | CServerInfo::STATUS_MODULE_LIST |
                                      CServerInfo::STATUS_PLAYER_LIST | CServerInfo::STATUS_VAULT_LIST);
}

TEST_F(SysAdminTest, OptionLines) {
    const int local = m_pInfo->FindOptionIndex("JoiningRestrictions", "AllowLocal");
    const int server = m_pInfo->FindOptionIndex("JoiningRestrictions", "AllowServer");
    // Index 0 means that no such option exists, which is also why the search further down starts
    // at row 1.
    ASSERT_NE(local, 0);
    ASSERT_NE(server, 0);
    *m_pInfo->GetOption(server).m_pValue = 1;
    // The two options start out different from the values sent, so each changed value proves that
    // its own line was read.
    EXPECT_EQ(Admin("JoiningRestrictions.AllowLocal 1\nJoiningRestrictions.AllowServer 0"), 1);
    EXPECT_EQ(*m_pInfo->GetOption(local).m_pValue, 1);
    EXPECT_EQ(*m_pInfo->GetOption(server).m_pValue, 0);
    EXPECT_TRUE(m_pInfo->m_nStatus & CServerInfo::STATUS_OPTION_SET);

    // An unknown second line stops there; the first stays applied.
    *m_pInfo->GetOption(local).m_pValue = 0;
    EXPECT_EQ(Admin("JoiningRestrictions.AllowLocal 1\nNo.Such 1\nJoiningRestrictions.AllowServer 1"), 1);
    EXPECT_EQ(*m_pInfo->GetOption(local).m_pValue, 1);
    EXPECT_EQ(*m_pInfo->GetOption(server).m_pValue, 0);

    // Numbers saturate; text that is no number reads 0.
    int number = 0;
    // Takes the first option of number kind, so the test does not depend on a particular row.
    for (int row = 1; row < CServerInfo::kNumOptions && number == 0; ++row) {
        if (m_pInfo->GetOption(row).m_nKind == CServerInfo::OPTION_NUMBER) {
            number = row;
        }
    }
    ASSERT_NE(number, 0);
    const CServerInfo::Option& option = m_pInfo->GetOption(number);
    const std::string line = std::string(option.m_sSection) + "." + option.m_sOption;
    // The digits exceed the int range, so the value stops at the largest int, 2147483647.
    EXPECT_EQ(Admin(line + " 99999999999999999999"), 1);
    EXPECT_EQ(*option.m_pValue, 2147483647);
    // The second line is no option at all. It ends the reading, yet the answer stays 1 because the
    // first line was applied.
    EXPECT_EQ(Admin(line + " -99999999999999999999\nx"), 1);
    // Written as a subtraction because 2147483648 does not fit an int, so the smallest int has no
    // direct literal.
    EXPECT_EQ(*option.m_pValue, -2147483647 - 1);
    EXPECT_EQ(Admin(line + " many"), 1);
    EXPECT_EQ(*option.m_pValue, 0);
}

TEST_F(SysAdminTest, SendsTheTextAfterItsDirectionByte) {
    EXPECT_EQ(m_pAdmin->SendSysAdminToServerMessage("Module.Run"), 1);
    ASSERT_EQ(m_cNet.sent.size(), 1u);
    // Ten characters after the 's' make 11 bytes, with neither a length nor a terminator.
    EXPECT_EQ(m_cNet.sent[0], (Bytes{'s', 'M', 'o', 'd', 'u', 'l', 'e', '.', 'R', 'u', 'n'}));
    EXPECT_EQ(m_cNet.to[0], CNetLayer::PLAYERID_SERVER);
}

}  // namespace
}  // namespace messagingtest
