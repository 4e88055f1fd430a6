/*
 * Checks the text commands an administrator sends to the server. The first two tests call the
 * parsing helpers of CQVSMessage on plain bytes. The rest run a real server with one client
 * connection: Command hands a text to the server's handler as if it had arrived from that
 * connection, and Replies collects what the client's net layer received back. Result and replies
 * are checked apart because they do not go together: Echo answers the client yet returns 0. The
 * tests change server state, such as options, mode and a pending save, and read it back directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CNetLayer.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CQVSSysAdmin.h"
#include "CServerInfo.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "FolderServerTest.h"
#include "RecordingClientApp.h"

namespace {

// Words match by prefix and, when asked, with a dot after them; a miss
// leaves the cursor where it was.
TEST(AdminText, TokensAndStrings) {
    struct Token {
        const char* text;
        const char* word;
        int withDot;
        int result;
        uint32_t left;
    };
    // The last number is what remains unread: "Module.Load x" has 13 characters, "Module." takes 7
    // and leaves 6. Without the dot, "Load demo" leaves 5, with the blank still in front for
    // ParseGetString.
    const Token tokens[] = {{"Module.Load x", "Module", 1, 1, 6}, {"Module Load", "Module", 1, 0, 11},
                            {"Modul", "Module", 0, 0, 5},         {"Load demo", "Load", 0, 1, 5},
                            {"Module", "Module", 1, 0, 6},        {"module.Load", "Module", 1, 0, 11}};
    for (const Token& t : tokens) {
        std::string text = t.text;
        uint8_t* cursor = reinterpret_cast<uint8_t*>(text.data());
        uint32_t length = static_cast<uint32_t>(text.size());
        EXPECT_EQ(CQVSMessage::ParseToken(t.word, &cursor, length, t.withDot), t.result) << t.text;
        EXPECT_EQ(length, t.left) << t.text;
        // Cursor and length have to move together, so the cursor must stand exactly as far in as
        // the length has shrunk.
        EXPECT_EQ(cursor, reinterpret_cast<uint8_t*>(text.data()) + (text.size() - t.left)) << t.text;
    }
    struct Text {
        std::string text;
        uint32_t maxLength;
        int result;
        const char* out;
    };
    // The argument must start with a blank, which is not part of the result. Too long a text is
    // refused, not cut, and leaves the output empty. A lone blank fails with a limit of 256 but
    // passes with a limit of 0.
    const Text texts[] = {{" demo", 256, 1, "demo"},  {"demo", 256, 0, ""}, {" ", 256, 0, ""},
                          {" ", 0, 1, ""},            {" " + std::string(257, 'a'), 256, 0, ""},
                          {" abc", 2, 0, ""}};
    for (const Text& t : texts) {
        CQelString out;
        EXPECT_EQ(CQVSMessage::ParseGetString(reinterpret_cast<const uint8_t*>(t.text.data()),
                                              static_cast<uint32_t>(t.text.size()), out, t.maxLength),
                  t.result)
            << t.text.size();
        EXPECT_STREQ(out.CStr(), t.out);
    }
}

// The result counts the parts found, from 3 down to 1, and 0 means the text is malformed. The
// value runs to the end, blanks included, but a blank with nothing after it makes the whole text
// malformed.
TEST(AdminText, TokenPairs) {
    struct Case {
        const char* text;
        int result;
        const char* group;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"Group.Name value", 3, "Group", "Name", "value"},
        {"Group.Name value with blanks", 3, "Group", "Name", "value with blanks"},
        {"Group.Name", 2, "Group", "Name", ""},
        {"Group", 1, "Group", "", ""},
        {"Gr oup.Name value", 0, "", "", ""},
        {"Group.Na.me value", 0, "", "", ""},
        {"Group.Name ", 0, "", "", ""},
        {"Group.", 0, "", "", ""},
        {"", 0, "", "", ""},
        {" Group.Name value", 0, "", "", ""},
    };
    for (const Case& c : cases) {
        // The outputs start as "x" so that a part not found must be seen to be emptied, also when
        // the result is 0.
        CQelString group("x"), name("x"), value("x");
        const std::string text = c.text;
        EXPECT_EQ(CQVSMessage::GetTokenPair(reinterpret_cast<const uint8_t*>(text.data()),
                                            static_cast<uint32_t>(text.size()), group, name, value),
                  c.result)
            << c.text;
        EXPECT_STREQ(group.CStr(), c.group) << c.text;
        EXPECT_STREQ(name.CStr(), c.name) << c.text;
        EXPECT_STREQ(value.CStr(), c.value) << c.text;
    }
}

// The server's text channel with the client's layer as its one peer, the
// connection marked as administrator and as player.
class AdminChannel : public qeltest::FolderServerTest {
protected:
    // The server has to run before the connection's record can be fetched from its net layer. The
    // record is then filled in by hand, and the id goes into both the administrator and the player
    // list, which is why one connection counts as two in the player list reply.
    void SetUp() override {
        ASSERT_EQ(clientNet.Initialize(&clientApp), 1);
        StartServer(nullptr);
        info = App()->m_pNetLayer->GetPlayerInfo(kId);
        info->m_bSysAdmin = 1;
        info->m_bPlayer = 1;
        info->m_sPlayerName = "Ada";
        App()->m_lSysAdminList.AddTail(new CQVSSysAdmin(kId));
        App()->m_lPlayerList.AddTail(new CQVSPlayer(kId));
    }
    // The server stops first, while the client's layer it talks to is still up.
    void TearDown() override {
        StopServer();
        clientNet.ShutDown();
    }
    // Puts the "s" in front that marks the frame, then returns the handler's own result. The frame
    // is a local copy because the handler takes writable bytes.
    int Command(const std::string& text) {
        std::string frame = "s" + text;
        return App()->m_pQVSMessage->HandleServerAdminToServerMessage(
            kId, reinterpret_cast<uint8_t*>(frame.data()), static_cast<uint32_t>(frame.size()));
    }
    // The replies the client received since the last call, as text.
    std::vector<std::string> Replies() {
        // Frames from earlier calls are dropped before new ones are fetched, so each case sees
        // just its own replies.
        clientApp.frames.clear();
        clientNet.ProcessReceivedFrames(1);
        std::vector<std::string> out;
        for (const auto& frame : clientApp.frames) {
            // Built from iterators, so zero bytes inside a frame are kept; the server tell below
            // contains some.
            out.emplace_back(frame.begin(), frame.end());
        }
        return out;
    }
    static const uint32_t kId = 3;
    RecordingClientApp clientApp;
    CNetLayer clientNet;
    CNetLayerPlayerInfo* info = nullptr;
};

TEST_F(AdminChannel, StatusEchoAndLists) {
    struct Case {
        const char* command;
        int result;
        std::vector<std::string> replies;
    };
    // Names must match exactly: a trailing blank, an extra letter or a small first letter means no
    // reply and 0. Echo sends back what follows its blank, or a bare "S" when there is nothing.
    const std::vector<Case> cases = {
        {"ServerStatus.GetStatus", 1, {"SServerStatus.Idle"}},
        {"ServerStatus.GetStatus ", 0, {}},
        {"ServerStatus.GetStatusX", 0, {}},
        {"Echo ab", 0, {"Sab"}},
        {"Echo", 0, {"S"}},
        {"Echo.", 0, {"S"}},
        {"serverstatus.GetStatus", 0, {}},
        {"ServerStatus.GetPlayerList", 1,
         {"SServerStatus.PlayerList ServerAdmins: 1\nAda [ServerAdmin]\nPlayers: 1\nAda [Player]\nTotal: 2"}},
        {"ServerStatus.GetModuleList", 1, {"SServerStatus.ModuleList 1\ndemo:MODULES:demo"}},
        {"Control.Boot. someone", 0, {}},
        {"Control.Say", 0, {}},
    };
    // The module list is expected to name this file, so it has to exist before the loop runs.
    WriteInAlias("MODULES", "demo.mod", "x");
    for (const Case& c : cases) {
        EXPECT_EQ(Command(c.command), c.result) << c.command;
        EXPECT_EQ(Replies(), c.replies) << c.command;
    }
    // The mode is set by hand without loading a module, so the reply ends after the blank.
    App()->m_nServerMode = CServerQelAppInternal::SERVER_MODE_LOADED;
    Command("ServerStatus.GetStatus");
    EXPECT_EQ(Replies(), std::vector<std::string>{"SServerStatus.ModuleLoaded "});
}

// Only a connection the net layer marks as administrator commands.
TEST_F(AdminChannel, OtherConnectionsAreNotHeard) {
    // The connection stays in m_lSysAdminList; clearing this one flag is enough to silence it.
    info->m_bSysAdmin = 0;
    EXPECT_EQ(Command("ServerStatus.GetStatus"), 0);
    EXPECT_EQ(Command("Echo ab"), 0);
    EXPECT_TRUE(Replies().empty());
}

// The announcement reaches the one connection twice: as administrator and
// as player, each a server tell (chat major 9, minor 5) with the text.
TEST_F(AdminChannel, SayRelaysToAdministratorsThenPlayers) {
    EXPECT_EQ(Command("Control.Say hello"), 1);
    // The length is given because the text holds zero bytes, where a plain literal would end. The
    // 12 bytes are "P", major 9, minor 5, the length 5 in four bytes with the lowest first, and
    // the five letters.
    const std::string tell = std::string("P\x09\x05\x05\0\0\0hello", 12);
    EXPECT_EQ(Replies(), (std::vector<std::string>{tell, tell}));
}

TEST_F(AdminChannel, OptionLinesSetAndReportEachLine) {
    CServerInfo* options = App()->m_pServerInfo;
    // The values are cleared first so that the checks below can tell a set option from one that
    // already had the value.
    options->m_nMaxPlayers = 0;
    options->m_nStatus = 0;
    // Index 0 stands for an option that was not found.
    const int allowLocal = options->FindOptionIndex(CQelString("JoiningRestrictions"), CQelString("AllowLocal"));
    ASSERT_NE(allowLocal, 0);
    *options->GetOption(allowLocal).m_pValue = 0;
    EXPECT_EQ(Command("JoiningRestrictions.MaxPlayers 6\nJoiningRestrictions.AllowLocal 1"), 1);
    EXPECT_EQ(options->m_nMaxPlayers, 6);
    EXPECT_EQ(*options->GetOption(allowLocal).m_pValue, 1);
    EXPECT_NE(options->m_nStatus & CServerInfo::STATUS_OPTION_SET, 0u);
    // Each reply carries the text from its line to the end of the command, so the first one holds
    // both lines and the second just the last.
    EXPECT_EQ(Replies(), (std::vector<std::string>{"SJoiningRestrictions.MaxPlayers 6\nJoiningRestrictions.AllowLocal 1",
                                                   "SJoiningRestrictions.AllowLocal 1"}));
    // An unknown option ends the lines after the earlier ones took effect.
    EXPECT_EQ(Command("JoiningRestrictions.MaxPlayers 3\nNo.Such 1\nJoiningRestrictions.AllowLocal 0"), 1);
    EXPECT_EQ(options->m_nMaxPlayers, 3);
    // Still 1 from the first command: the line that would clear it comes after the unknown option
    // and is not reached.
    EXPECT_EQ(*options->GetOption(allowLocal).m_pValue, 1);
    EXPECT_EQ(Replies().size(), 1u);
    // With no good line before it, the unknown option makes the whole command return 0; above, one
    // line that took effect was enough for 1.
    EXPECT_EQ(Command("No.Such 1"), 0);
    EXPECT_TRUE(Replies().empty());
}

// A save is armed only for a number of 2 or more that no save folder uses,
// with a name; the folder name keeps nothing that leaves "SAVES:".
TEST_F(AdminChannel, SaveNeedsAFreeNumberAndAName) {
    // Takes the number 7. The refused command uses another name, "again", so it is the number
    // alone that clashes.
    std::filesystem::create_directories(RealFolder("SAVES") + "/000007 - old");
    // In turn: a number below 2, one in use, an empty name, no name, a word instead of a number,
    // and a negative number.
    const char* refused[] = {"Module.Save 1 one", "Module.Save 7 again", "Module.Save 8 ",
                             "Module.Save 8",     "Module.Save x name",  "Module.Save -3 name"};
    for (const char* command : refused) {
        Command(command);
        EXPECT_EQ(m_stats.m_bActive, 0) << command;
    }
    EXPECT_EQ(Command("Module.Save"), 0);
    EXPECT_EQ(Command("Module.Save 9 ../../evil\\name"), 1);
    ASSERT_EQ(m_stats.m_bActive, 1);
    EXPECT_EQ(m_stats.m_nKind, CQVReentrantServerStats::KIND_SAVE_GAME);
    // The number is padded to six digits in the folder name, 9 becoming 000009, the same form as
    // the folder created above.
    const std::string folder = m_stats.m_sModuleName.CStr();
    EXPECT_EQ(folder.rfind("SAVES:000009 - ", 0), 0u) << folder;
    EXPECT_EQ(folder.find(".."), std::string::npos) << folder;
    // The search starts at 6, just past the six characters of "SAVES:", and no separator of either
    // kind may follow.
    EXPECT_EQ(folder.find_first_of("/\\", 6), std::string::npos) << folder;
}

// A load needs a name after one blank; a run nothing after it.
TEST_F(AdminChannel, ModuleCommandsNeedTheirArguments) {
    struct Case {
        const char* command;
        int result;
    };
    // A 1 means the command was well formed and taken up, not that it succeeded: "Module.Run"
    // returns 1 although there is no module to run, as the mode checked below shows.
    const Case cases[] = {{"Module.Load", 0}, {"Module.Run ", 0}, {"Module.Load demo", 1}, {"Module.Run", 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(Command(c.command), c.result) << c.command;
    }
    EXPECT_EQ(App()->m_nServerMode, CServerQelAppInternal::SERVER_MODE_NONE) << "nothing loaded, so nothing runs";
}

}  // namespace
