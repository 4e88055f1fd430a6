/*
 * Feeds hand-built client frames to the server's message handler and checks three things: the
 * value it returns, the state it leaves behind and the frames that come back. Free helpers
 * assemble the little-endian bodies, Send hands them over for one fixed player, and Received or
 * Heads collects the answers through a client-side net layer. A result of 1 only says that the
 * frame was taken, and several tests show a request with no effect that still returns 1.
 * Collecting answers uses them up, so a test has to do it before the next request whose answers it
 * compares. The level-up tests add rules and a level-3 creature to the same fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CGameObjectArray.h"
#include "CNetLayer.h"
#include "CQVClass.h"
#include "CQVLevelStats.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "FolderServerTest.h"
#include "RecordingClientApp.h"

// The player's session requests: logins, the module's life cycle, saves and
// loads, character lists, the journal screen, level-up and map pins.

namespace {

typedef std::vector<uint8_t> SessionRequestsBytes;

// Shifts the bytes out lowest first, so the result does not depend on the host's byte order:
// 0x80000101 becomes 01 01 00 80.
SessionRequestsBytes SessionRequestsDword(uint32_t v) {
    return SessionRequestsBytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
}

SessionRequestsBytes SessionRequestsWord(uint16_t v) {
    return SessionRequestsBytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
}

// Copies the bit pattern, since a cast to an integer would convert the value instead: 2.0f is
// 0x40000000 and goes out as 00 00 00 40.
SessionRequestsBytes SessionRequestsFloat(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof(bits));
    return SessionRequestsDword(bits);
}

// Joins the parts in argument order and adds no lengths or separators, so a caller supplies any
// count the reader needs. An empty part adds nothing, which is how a frame without a body is
// built.
SessionRequestsBytes SessionRequestsConcat(std::initializer_list<SessionRequestsBytes> parts) {
    SessionRequestsBytes out;
    for (const SessionRequestsBytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// The length goes first as a dword and no terminating zero follows: "slot" becomes 04 00 00 00 and
// four characters.
SessionRequestsBytes SessionRequestsText(const std::string& text) {
    return SessionRequestsConcat({SessionRequestsDword(static_cast<uint32_t>(text.size())),
                                  SessionRequestsBytes(text.begin(), text.end())});
}

// Requests start with a small 'p', while the server's answers in these tests start with a capital
// 'P'.
SessionRequestsBytes SessionRequestsPFrame(uint8_t major, uint8_t minor,
                                           const SessionRequestsBytes& body = {}) {
    return SessionRequestsConcat({SessionRequestsBytes{'p', major, minor}, body});
}

// The net layer is given a pointer to clientApp. Members are destroyed in reverse order of
// declaration, so clientApp has to stay declared before clientNet to outlive it.
class SessionRequests : public qeltest::FolderServerTest {
protected:
    void SetUp() override {
        ASSERT_EQ(clientNet.Initialize(&clientApp), 1);
        StartServer(nullptr);
        // The handler is borrowed from the running app, so it can be fetched only after
        // StartServer and is not deleted here.
        message = App()->m_pQVSMessage;
        player = new CQVSPlayer(kPlayer);
        App()->m_lPlayerList.AddHead(player);
        creature = new CQVSCreature();
        // The player is tied to the creature twice, by pointer and by object id. Tests that call
        // SetGameObject(nullptr) undo only the pointer.
        player->SetGameObject(creature);
        player->m_oidPCObject = creature->m_idSelf;
        area = new CQVSArea(CResRef("area01"), 0, CGameObject::INVALID_OBJECT_ID);
    }
    void TearDown() override {
        // The creature and the area go while the server still runs, because the object array is
        // reached through App(). The area's id leaves the array before the delete, otherwise the
        // array would keep an entry for freed memory.
        CQVSPlayer::DestroyCharacterObject(creature);
        App()->m_pGameObjectArray->Delete(area->m_idSelf);
        delete area;
        StopServer();
        clientNet.ShutDown();
    }
    // Passes a copy, so the caller's frame stays as it was built whatever the handler does with
    // the buffer. The result is the handler's own return value.
    int Send(const SessionRequestsBytes& frame) {
        SessionRequestsBytes copy = frame;
        return message->HandlePlayerToServerMessage(kPlayer, copy.data(), static_cast<uint32_t>(copy.size()));
    }
    // Empties the recorder before pumping the net layer, so frames gathered by an earlier call are
    // not returned again. Received and Heads draw on the same stream: whichever runs first gets
    // the frames.
    std::vector<SessionRequestsBytes> Received() {
        clientApp.frames.clear();
        clientNet.ProcessReceivedFrames(1);
        return clientApp.frames;
    }
    // The majors and minors of the frames received since the last call.
    std::vector<std::pair<int, int>> Heads() {
        std::vector<std::pair<int, int>> out;
        for (const SessionRequestsBytes& frame : Received()) {
            // Byte 0 is the frame's type letter. A frame too short to hold a major or minor gives
            // -1, which no byte can equal, so it fails the comparison instead of being read past
            // its end.
            out.emplace_back(frame.size() > 1 ? frame[1] : -1, frame.size() > 2 ? frame[2] : -1);
        }
        return out;
    }

    static const uint32_t kPlayer = 5;
    RecordingClientApp clientApp;
    CNetLayer clientNet;
    CQVSMessage* message = nullptr;
    CQVSPlayer* player = nullptr;
    CQVSCreature* creature = nullptr;
    CQVSArea* area = nullptr;
};

TEST_F(SessionRequests, LoginFormsReadWholeBodiesOnly) {
    // Without a stored character the player is asked for one.
    EXPECT_EQ(Send(SessionRequestsPFrame(2, 15)), 1);
    EXPECT_EQ(Heads(), (std::vector<std::pair<int, int>>{{2, 16}}));
    EXPECT_EQ(player->m_nLoginState, CQVSPlayer::LOGIN_NONE);
    struct Case {
        const char* what;
        uint8_t minor;
        SessionRequestsBytes body;
    };
    // Each row pairs a minor with a body of the wrong size, or uses a minor that is not taken. The
    // length fields miss in both directions: 9 and 2, each before four bytes. The bool row has two
    // bytes, where the accepted frame at the end of the test has four.
    const std::vector<Case> refused = {
        {"name one short", 2, SessionRequestsBytes(15, 'a')},
        {"name one over", 2, SessionRequestsBytes(17, 'a')},
        {"empty name body", 17, {}},
        {"data longer than the body", 1,
         SessionRequestsConcat({SessionRequestsDword(9), SessionRequestsBytes(4, 0)})},
        {"data shorter than the body", 19,
         SessionRequestsConcat({SessionRequestsDword(2), SessionRequestsBytes(4, 0)})},
        {"bool short", 11, SessionRequestsBytes{1, 0}},
        {"stored character with a body", 15, SessionRequestsBytes{0}},
        {"unknown minor", 3, {}},
    };
    for (const Case& c : refused) {
        // A refused form returns 0, sends nothing and leaves the login state alone, so the rows
        // cannot influence one another.
        EXPECT_EQ(Send(SessionRequestsPFrame(2, c.minor, c.body)), 0) << c.what;
        EXPECT_TRUE(Received().empty()) << c.what;
        EXPECT_EQ(player->m_nLoginState, CQVSPlayer::LOGIN_NONE) << c.what;
    }
    // Bytes that are no character file are not stored; nothing logs in.
    player->SetGameObject(nullptr);
    // The length field of 4 matches the four bytes that follow, so the frame itself is well formed
    // and returns 1 even though its content is turned down.
    EXPECT_EQ(Send(SessionRequestsPFrame(2, 1,
                                         SessionRequestsConcat({SessionRequestsDword(4),
                                                                SessionRequestsBytes{'x', 'y', 'z', 'w'}}))),
              1);
    EXPECT_EQ(player->m_nLoginState, CQVSPlayer::LOGIN_NONE);
    EXPECT_EQ(player->GetGameObject(), nullptr);
    player->SetGameObject(creature);
    // Finishing the login validates it.
    EXPECT_EQ(Send(SessionRequestsPFrame(2, 11, SessionRequestsDword(0))), 1);
    EXPECT_EQ(player->m_nLoginState, CQVSPlayer::LOGIN_LOADING);
}

TEST_F(SessionRequests, ModuleLoadedNeedsALoginAndARunningModule) {
    struct Case {
        int login;
        int16_t mode;
        int ready;
    };
    // The first two rows each lack one condition, the login or the running mode, and the last has
    // both. The return value is 1 for all three, so only the ready flag and the answers tell them
    // apart.
    const Case cases[] = {{CQVSPlayer::LOGIN_NONE, CServerQelAppInternal::SERVER_MODE_RUNNING, 0},
                          {CQVSPlayer::LOGIN_LOADING, CServerQelAppInternal::SERVER_MODE_LOADED, 0},
                          {CQVSPlayer::LOGIN_LOADING, CServerQelAppInternal::SERVER_MODE_RUNNING, 1}};
    for (const Case& c : cases) {
        // Login state, mode and flag are set anew in each pass, so a row does not inherit the
        // outcome of the one before.
        player->m_bModuleReady = 0;
        player->m_nLoginState = c.login;
        App()->m_nServerMode = c.mode;
        EXPECT_EQ(Send(SessionRequestsPFrame(3, 2)), 1);
        EXPECT_EQ(player->m_bModuleReady, c.ready) << c.login << " " << c.mode;
        const auto heads = Heads();
        // The player list: the player announced to all, then the whole list to it.
        EXPECT_EQ(heads.size(), c.ready ? 2u : 0u);
    }
    // The loop ended on the row that succeeds, so this frame still meets a logged-in player and a
    // running module.
    EXPECT_EQ(Send(SessionRequestsPFrame(3, 2, SessionRequestsBytes{0})), 1) << "no body is read";
    EXPECT_EQ(Send(SessionRequestsPFrame(3, 9)), 0);
}

// A save request is taken only without bytes left over, when allowed and
// while no module loads; its game name is taken whatever follows.
TEST_F(SessionRequests, SaveRequestsSetTheGameNameEvenWhenRefused) {
    // The body holds the save number, the save's name and the game's name, in that order. The
    // first two become the save's folder name, the third goes into m_sSaveGameName.
    const SessionRequestsBytes body = SessionRequestsConcat(
        {SessionRequestsDword(4), SessionRequestsText("slot"), SessionRequestsText("Game")});
    // Bytes left over give 0, while the other two refusals return 1 with the very body that
    // succeeds later. For those, the inactive m_stats is what shows that no save began.
    struct Refusal {
        const char* why;
        SessionRequestsBytes frame;
        int allowed, loading, result;
    } refusals[] = {
        {"bytes left over",
         SessionRequestsPFrame(3, 4, SessionRequestsConcat({body, SessionRequestsBytes{0}})), 1, 0, 0},
        {"not allowed to save", SessionRequestsPFrame(3, 4, body), 0, 0, 1},
        {"a module loads", SessionRequestsPFrame(3, 4, body), 1, 1, 1},
    };
    for (const Refusal& r : refusals) {
        // A known old value proves that this request wrote the name, not the row before it.
        App()->m_sSaveGameName = "before";
        player->m_bAllowedToSave = r.allowed;
        App()->m_bLoadingModule = r.loading;
        EXPECT_EQ(Send(r.frame), r.result) << r.why;
        EXPECT_STREQ(App()->m_sSaveGameName.CStr(), "Game") << r.why;
        EXPECT_EQ(m_stats.m_bActive, 0) << r.why;
    }
    player->m_bAllowedToSave = 1;
    App()->m_bLoadingModule = 0;
    EXPECT_EQ(Send(SessionRequestsPFrame(3, 4, body)), 1);
    EXPECT_STREQ(App()->m_sSaveGameName.CStr(), "Game");
    EXPECT_EQ(m_stats.m_bActive, 1);
    // The number is padded to six digits, so 4 and "slot" give "000004 - slot" under the SAVES:
    // prefix.
    EXPECT_STREQ(m_stats.m_sModuleName.CStr(), "SAVES:000004 - slot");
}

// Only a listed save is loaded: the client's names cannot reach elsewhere.
TEST_F(SessionRequests, LoadRequestsNameAListedSave) {
    // The folder stays empty: its name alone is enough for the save to count as listed.
    std::filesystem::create_directories(RealFolder("SAVES") + "/000004 - slot");
    struct Case {
        uint32_t number;
        const char* name;
        bool loads;
    };
    // The rows are a name with a path step, a right name under a wrong number, a wrong name under
    // the right number, and finally a full match. Number and name must both fit the folder "000004
    // - slot".
    const Case cases[] = {{4, "../000004 - slot", false}, {5, "slot", false}, {4, "other", false}, {4, "slot", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(Send(SessionRequestsPFrame(
                      3, 5,
                      SessionRequestsConcat({SessionRequestsDword(c.number), SessionRequestsText(c.name),
                                             SessionRequestsText("nomodule")}))),
                  1)
            << c.name;
        const auto heads = Heads();
        // Every case returns 1, so the 3/6 frame is the sign that a load began. Only the first
        // frame is compared, since the failing load may be followed by others.
        const bool loading = !heads.empty() && heads[0] == std::make_pair(3, 6);
        EXPECT_EQ(loading, c.loads) << c.name;
        // The module of the save is missing: the load fails and the flag drops.
        EXPECT_EQ(App()->m_bLoadingModule, 0) << c.name;
    }
    // A short body reads the missing second name as empty.
    EXPECT_EQ(Send(SessionRequestsPFrame(
                  3, 5, SessionRequestsConcat({SessionRequestsDword(4), SessionRequestsText("slot")}))),
              1);
    const auto heads = Heads();
    EXPECT_TRUE(!heads.empty() && heads[0] == std::make_pair(3, 6));
    EXPECT_EQ(Send(SessionRequestsPFrame(
                  3, 5,
                  SessionRequestsConcat({SessionRequestsDword(4), SessionRequestsText("slot"),
                                         SessionRequestsText("nomodule"), SessionRequestsBytes{0}}))),
              0)
        << "bytes left over";
    // The refusal comes before any 3/6 frame is sent, although the save named in the body exists.
    EXPECT_TRUE(Heads().empty());
}

TEST_F(SessionRequests, CharacterListIsQueuedWithoutAModule) {
    // No module is loaded yet, so the request returns 1 without an answer and the player's id is
    // kept in m_aCharListRequests.
    EXPECT_EQ(Send(SessionRequestsPFrame(17, 1)), 1);
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(App()->m_aCharListRequests.Contains(kPlayer), 1);
    // Changing the mode is enough to have the same request answered at once, here with a count of
    // zero.
    App()->m_nServerMode = CServerQelAppInternal::SERVER_MODE_LOADED;
    EXPECT_EQ(Send(SessionRequestsPFrame(17, 1)), 1);
    EXPECT_EQ(Received(), std::vector<SessionRequestsBytes>{SessionRequestsConcat(
                              {SessionRequestsBytes{'P', 17, 2}, SessionRequestsWord(0)})});
    EXPECT_EQ(Send(SessionRequestsPFrame(17, 1, SessionRequestsBytes{0})), 0);
    // Length is judged in one direction only: 18 bytes leave something over and are refused, while
    // 16 fall short and are still taken.
    EXPECT_EQ(Send(SessionRequestsPFrame(17, 3, SessionRequestsBytes(18, 0))), 0) << "bytes left over";
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(Send(SessionRequestsPFrame(17, 3, SessionRequestsBytes(16, 0))), 1)
        << "a short name is read empty";
    // Minor 2 is the server's own answer in this group and is refused when a client sends it.
    EXPECT_EQ(Send(SessionRequestsPFrame(17, 2)), 0);
}

TEST_F(SessionRequests, JournalScreenOpensWithAnUpdateAndClosesWithoutPending) {
    // Puts one update in the list so that closing the screen has something to clear.
    player->m_pJournalState->m_aQuestUpdates.Add(CQVSPlayerJournalQuestUpdates{0x10, CQelString("q")});
    EXPECT_EQ(Send(SessionRequestsPFrame(28, 10)), 1);
    EXPECT_EQ(player->m_pJournalState->m_bOpen, 1);
    // The party journal is empty: the whole of it is no entry.
    EXPECT_EQ(Received(), std::vector<SessionRequestsBytes>{SessionRequestsConcat(
                              {SessionRequestsBytes{'P', 28, 9}, SessionRequestsDword(1),
                               SessionRequestsDword(1), SessionRequestsDword(0)})});
    EXPECT_EQ(Send(SessionRequestsPFrame(28, 11)), 1);
    EXPECT_EQ(player->m_pJournalState->m_bOpen, 0);
    EXPECT_EQ(player->m_pJournalState->m_aQuestUpdates.m_nCount, 0);
    EXPECT_EQ(Send(SessionRequestsPFrame(28, 10, SessionRequestsBytes{1})), 1) << "no body is read";
    EXPECT_EQ(Send(SessionRequestsPFrame(28, 14, SessionRequestsDword(3))), 0);
    // A result of 1 is no proof of an effect in this group: minor 40 gets it too, while minor 14
    // above is refused.
    EXPECT_EQ(Send(SessionRequestsPFrame(28, 40)), 1) << "other minors are taken without effect";
}

// Pin numbers count on from the highest handed out; a destroyed pin's
// number is not used again.
TEST_F(SessionRequests, MapPinsCountOnFromTheHighestNumber) {
    // Only x and the note vary, so they identify a pin in later checks. The server's answer
    // repeats these same bytes and appends the pin's number.
    auto pin = [](float x, const char* note) {
        return SessionRequestsConcat({SessionRequestsFloat(x), SessionRequestsFloat(2),
                                      SessionRequestsFloat(3), SessionRequestsText(note)});
    };
    EXPECT_EQ(Send(SessionRequestsPFrame(32, 2, pin(1, "a"))), 0) << "outside an area";
    // The same kind of request failed just above without an area. The area's id is also stored
    // with the pin, as the check on VQ_MAP_PIN_AREA_4 shows.
    creature->m_oidArea = area->m_idSelf;
    for (uint32_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(Send(SessionRequestsPFrame(32, 2, pin(static_cast<float>(n), "note"))), 1);
        EXPECT_EQ(Received(), std::vector<SessionRequestsBytes>{SessionRequestsConcat(
                                  {SessionRequestsBytes{'P', 32, 4}, pin(static_cast<float>(n), "note"),
                                   SessionRequestsDword(n)})});
    }
    // Pins live in the creature's script variables, one variable per field with the pin's number
    // as suffix, plus a shared total.
    CQVSScriptVarTable& vars = creature->m_ScriptVars;
    EXPECT_EQ(Send(SessionRequestsPFrame(32, 3, SessionRequestsDword(2))), 1);
    EXPECT_STREQ(vars.GetString(CQelString("VQ_MAP_PIN_NTRY_2")).CStr(), "");
    // Destroying pin 2 empties its note but leaves the total at 3, so the next pin becomes 4 and
    // not 2.
    EXPECT_EQ(vars.GetInt(CQelString("VQ_TOTAL_MAP_PINS")), 3);
    EXPECT_EQ(Send(SessionRequestsPFrame(32, 2, pin(9, "last"))), 1);
    // The answer ends with the pin's number, lowest byte first: 4 is 04 00 00 00, so the last byte
    // is 0. Collecting the frame here also keeps it out of the empty check further down.
    EXPECT_EQ(Received().back().back(), 0);
    EXPECT_EQ(vars.GetInt(CQelString("VQ_TOTAL_MAP_PINS")), 4);
    EXPECT_STREQ(vars.GetString(CQelString("VQ_MAP_PIN_NTRY_4")).CStr(), "last");
    EXPECT_EQ(vars.GetFloat(CQelString("VQ_MAP_PIN_XPOS_4")), 9.0f);
    EXPECT_EQ(vars.GetObjectA(CQelString("VQ_MAP_PIN_AREA_4")), area->m_idSelf);
    // Changing a pin that does not exist creates it, without an answer.
    EXPECT_EQ(
        Send(SessionRequestsPFrame(32, 5, SessionRequestsConcat({pin(7, "seven"), SessionRequestsDword(7)}))),
        1);
    EXPECT_TRUE(Received().empty());
    EXPECT_STREQ(vars.GetString(CQelString("VQ_MAP_PIN_NTRY_7")).CStr(), "seven");
    // Pin 7 now exists, yet the total stays 4: changing a pin does not move the count from which
    // new numbers are taken.
    EXPECT_EQ(vars.GetInt(CQelString("VQ_TOTAL_MAP_PINS")), 4);
    // Long bodies change nothing; a short one reads what it lacks as 0.
    EXPECT_EQ(
        Send(SessionRequestsPFrame(32, 2, SessionRequestsConcat({pin(1, "a"), SessionRequestsBytes{0}}))), 0);
    EXPECT_EQ(Send(SessionRequestsPFrame(
                  32, 3, SessionRequestsConcat({SessionRequestsDword(7), SessionRequestsBytes{0}}))),
              0);
    EXPECT_STREQ(vars.GetString(CQelString("VQ_MAP_PIN_NTRY_7")).CStr(), "seven");
    EXPECT_EQ(vars.GetInt(CQelString("VQ_TOTAL_MAP_PINS")), 4);
    // The body ends after the note, so the number reads as 0 and the text lands in pin 0. The 7
    // here is only the x position.
    EXPECT_EQ(Send(SessionRequestsPFrame(32, 5, pin(7, "no number"))), 1);
    EXPECT_STREQ(vars.GetString(CQelString("VQ_MAP_PIN_NTRY_0")).CStr(), "no number");
    // Three of the four bytes are not padded out to 7. The whole number becomes 0, so pin 0 is
    // destroyed and pin 7 stays.
    EXPECT_EQ(Send(SessionRequestsPFrame(32, 3, SessionRequestsBytes{7, 0, 0})), 1);
    EXPECT_STREQ(vars.GetString(CQelString("VQ_MAP_PIN_NTRY_7")).CStr(), "seven")
        << "a short number reads as 0";
    EXPECT_STREQ(vars.GetString(CQelString("VQ_MAP_PIN_NTRY_0")).CStr(), "");
    EXPECT_EQ(vars.GetInt(CQelString("VQ_TOTAL_MAP_PINS")), 4);
}

// Rules with three skills and two classes, the creature a level-3 class-0
// character with experience to spare.
class LevelUpRequest : public SessionRequests {
protected:
    void SetUp() override {
        // The base comes first because it creates the creature whose stats are changed below.
        SessionRequests::SetUp();
        rules = new CQVRules();
        // The array made by the constructor is freed before it is replaced, and the class count
        // has to match the new size of two.
        delete[] rules->m_lstClasses;
        rules->m_lstClasses = new CQVClass[2];
        rules->m_nNumClasses = 2;
        rules->m_lstClasses[0].m_nHitDie = 8;
        rules->m_lstClasses[0].m_nSpellDie = 3;
        // Skill 0 is a class skill of class 0: a rank costs one point.
        rules->m_lstClasses[0].m_pClassSkills = new CQVClassSkill[1]{{0, 1, -1}};
        rules->m_lstClasses[0].m_nNumClassSkills = 1;
        rules->m_nNumSkills = 3;
        // Entry i asks for 1000 * i, so entry 4 is 4000. The creature's 100000 is well above that,
        // and an experience of 0 is below it.
        for (int i = 0; i < CQVRules::kNumExperienceLevels; ++i) {
            rules->m_nExperienceTable[i] = 1000 * i;
        }
        // The rules are published only once their tables are filled.
        g_pRules = rules;
        CQVSCreatureStats* stats = creature->m_pStats;
        stats->m_bIsPC = 1;
        stats->m_nNumMultiClasses = 1;
        stats->m_ClassInfo[0].m_nClass = 0;
        stats->m_ClassInfo[0].m_nLevel = 3;
        stats->m_nExperience = 100000;
        // With no points saved up, only the point that the new level brings can be spent or kept.
        stats->m_nSkillPoints = 0;
        stats->m_lstSkillRanks.assign(3, 0);  // the creature came before these rules
    }
    void TearDown() override {
        // The global pointer is cleared before the delete, so the base TearDown cannot reach freed
        // rules through it.
        g_pRules = nullptr;
        delete rules;
        SessionRequests::TearDown();
    }
    // Class 0, the ability byte when asked, one rank of skill 0 (and bits
    // 8 and 31, past the skills), the level's one point spent on it, no
    // feat and no power.
    static SessionRequestsBytes Body(bool withAbility) {
        SessionRequestsBytes out{0};
        if (withAbility) {
            out.push_back(2);
        }
        // The mask has bits 0, 8 and 31 set, but only three skills exist, so a single rank byte
        // follows, for skill 0. After it come the points kept as a word, then the count of feats
        // and the counts of two power lists. A reader that also took rank bytes for bits 8 and 31
        // would misplace everything after them.
        return SessionRequestsConcat({out, SessionRequestsDword(0x80000101u), SessionRequestsBytes{1},
                                      SessionRequestsWord(0), SessionRequestsBytes{0},
                                      SessionRequestsBytes{0}, SessionRequestsBytes{0}});
    }
    CQVRules* rules = nullptr;
};

TEST_F(LevelUpRequest, TheAbilityByteComesEveryFourthLevel) {
    CQVSCreatureStats* stats = creature->m_pStats;
    // Sizes are compared with this starting count, so the test does not depend on how many records
    // a new creature has.
    const size_t before = stats->m_lstLevelStats.size();
    // At level 4 the ability byte is not read; at level 3 it must be there.
    stats->m_ClassInfo[0].m_nLevel = 4;
    EXPECT_EQ(Send(SessionRequestsPFrame(29, 0, Body(false))), 1);
    EXPECT_EQ(Heads().front(), std::make_pair(29, 1));
    ASSERT_EQ(stats->m_lstLevelStats.size(), before + 1);
    // The unary plus passes a plain value. EXPECT_EQ takes its arguments by reference, which could
    // otherwise require a definition of the constant outside its class.
    EXPECT_EQ(stats->m_lstLevelStats[before]->m_nAbilityGain, +CQVLevelStats::kNoAbility);

    // Back to level 3, so the next level is 4 and calls for the ability byte.
    stats->m_ClassInfo[0].m_nLevel = 3;
    // Without that byte the fields shift by one: the mask's first byte, 01, is taken as the
    // ability, and the body runs out at the last power count.
    EXPECT_EQ(Send(SessionRequestsPFrame(29, 0, Body(false))), 0);
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(Send(SessionRequestsPFrame(29, 0, Body(true))), 1);
    // Confirmed; the creature can still level, so it is told (feedback 11).
    EXPECT_EQ(Heads(), (std::vector<std::pair<int, int>>{{29, 1}, {18, 11}}));
    ASSERT_EQ(stats->m_lstLevelStats.size(), before + 2);
    const CQVLevelStats* record = stats->m_lstLevelStats[before + 1];
    EXPECT_EQ(record->m_nAbilityGain, 2);
    EXPECT_EQ(record->m_nHitDie, 8);
    EXPECT_EQ(record->m_nPsiGain, 3);
    // The list has one entry for each of the three skills, not just for those in the mask.
    EXPECT_EQ(record->m_lstSkillRankChanges, (std::vector<int8_t>{1, 0, 0}));
    EXPECT_EQ(record->m_nSkillPoints, 0);
    EXPECT_TRUE(record->m_lstFeats.empty());
    EXPECT_TRUE(record->m_lstPowersAdded.empty());
    EXPECT_TRUE(record->m_lstPowersRemoved.empty());
    // Both accepted requests bought one rank of skill 0, which makes 2.
    EXPECT_EQ(stats->GetSkillRank(0, nullptr, 1), 2);
}

TEST_F(LevelUpRequest, AnInvalidLevelIsAnsweredWithResultZero) {
    CQVSCreatureStats* stats = creature->m_pStats;
    const size_t before = stats->m_lstLevelStats.size();
    struct Case {
        const char* what;
        uint32_t experience;
        uint8_t classId;
        uint8_t ability;
        SessionRequestsBytes tail;  // from the skill mask on
    };
    // One rank costs the level's one point and nothing is kept. This tail is valid, so rows that
    // use it fail only through experience, class or ability.
    const SessionRequestsBytes good =
        SessionRequestsConcat({SessionRequestsDword(1), SessionRequestsBytes{1}, SessionRequestsWord(0),
                               SessionRequestsBytes{0}, SessionRequestsBytes{0}, SessionRequestsBytes{0}});
    // Each row breaks one rule and keeps the rest in order. The rank byte 0xFF is -1 and gives a
    // point back, so keeping 1 + 1 = 2 balances and only the negative rank is wrong. The feat and
    // power rows buy no rank and keep 1 point for the same reason.
    const Case cases[] = {
        {"too little experience", 0, 0, 2, good},
        {"a class the rules lack", 100000, 5, 2, good},
        {"an ability past charisma", 100000, 0, 7, good},
        {"a rank taken away", 100000, 0, 2,
         SessionRequestsConcat({SessionRequestsDword(1), SessionRequestsBytes{0xFF}, SessionRequestsWord(2),
                                SessionRequestsBytes{0}, SessionRequestsBytes{0}, SessionRequestsBytes{0}})},
        {"ranks past the level's points", 100000, 0, 2,
         SessionRequestsConcat({SessionRequestsDword(1), SessionRequestsBytes{2}, SessionRequestsWord(0),
                                SessionRequestsBytes{0}, SessionRequestsBytes{0}, SessionRequestsBytes{0}})},
        {"more points kept than the level brings", 100000, 0, 2,
         SessionRequestsConcat({SessionRequestsDword(0), SessionRequestsWord(5), SessionRequestsBytes{0},
                                SessionRequestsBytes{0}, SessionRequestsBytes{0}})},
        {"a feat the rules lack", 100000, 0, 2,
         SessionRequestsConcat({SessionRequestsDword(0), SessionRequestsWord(1), SessionRequestsBytes{1},
                                SessionRequestsWord(7), SessionRequestsBytes{0}, SessionRequestsBytes{0}})},
        {"a power it cannot learn", 100000, 0, 2,
         SessionRequestsConcat({SessionRequestsDword(0), SessionRequestsWord(1), SessionRequestsBytes{0},
                                SessionRequestsBytes{1}, SessionRequestsDword(9), SessionRequestsBytes{0}})},
    };
    for (const Case& c : cases) {
        stats->m_nExperience = c.experience;
        const SessionRequestsBytes body =
            SessionRequestsConcat({SessionRequestsBytes{c.classId, c.ability}, c.tail});
        // These bodies are complete, so the handler returns 1 and reports the failure in its
        // answer, 29/2. A body that cannot be read returns 0 instead.
        EXPECT_EQ(Send(SessionRequestsPFrame(29, 0, body)), 1) << c.what;
        const auto heads = Heads();
        ASSERT_FALSE(heads.empty()) << c.what;
        EXPECT_EQ(heads.front(), std::make_pair(29, 2)) << c.what;
        // No record may be added. The rows count on the creature staying at level 3, because each
        // body carries the ability byte.
        EXPECT_EQ(stats->m_lstLevelStats.size(), before) << c.what;
    }
    // Without a creature nothing is read.
    player->SetGameObject(nullptr);
    // This body was accepted in the test above, so the missing creature is what makes the result
    // 0.
    EXPECT_EQ(Send(SessionRequestsPFrame(29, 0, Body(true))), 0);
    player->SetGameObject(creature);
}

}  // namespace
