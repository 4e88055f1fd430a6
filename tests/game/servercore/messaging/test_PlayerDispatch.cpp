/*
 * Feeds hand-built client frames to HandlePlayerToServerMessage and checks what each one causes. A
 * result shows up in up to four places: the return value, the lines noted by the overridden
 * senders and creature methods, the bytes that reach a real client net layer, and the state of the
 * player, creature and App. The fixture starts a server, swaps in the recording message, and gives
 * player 5 a recording creature. The recorded calls and the received frames pile up until a test
 * clears or drains them, so the order of sends and checks matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CBaseQelApp.h"
#include "CNetLayer.h"
#include "CQVSCreature.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "FolderServerTest.h"
#include "RecordingClientApp.h"

namespace {

typedef std::vector<uint8_t> PlayerDispatchBytes;

typedef RecordingClientApp ClientApp;

// Points at the running fixture's calls list so that the overrides, which know nothing of the
// fixture, can reach it. It is set first in SetUp and nulled last in TearDown; Note does not check
// it, so no override may run outside that span.
std::vector<std::string>* gCalls = nullptr;

void Note(const std::string& call) {
    gCalls->push_back(call);
}

// The senders that are not built here, and the download senders, recorded.
class PlayerDispatchRecordingMessage : public CQVSMessage {
public:
    int SendServerToPlayerChatMessage(uint8_t type, uint64_t speaker, const CQelString& text, uint32_t target,
                                      const CQelString& name) override {
        Note("chat " + std::to_string(type) + " " + std::to_string(speaker) + " " + text.CStr() + " " +
             std::to_string(target) + " " + name.CStr());
        return 1;
    }
    int SendServerToPlayerQuickChatMessage(uint64_t speaker, uint16_t id) override {
        Note("quick " + std::to_string(speaker) + " " + std::to_string(id));
        return 1;
    }
    // The first number is recorded unsigned, so a negative id shows up wrapped round: -9 becomes
    // 4294967287, as the area-loaded test expects.
    int SendServerToPlayerPlayerList_Add(uint32_t id, CQVSPlayer* about) override {
        Note("list add " + std::to_string(id) + " " + std::to_string(about->m_nPlayerID));
        return 1;
    }
    int SendServerToPlayerPlayerList_All(CQVSPlayer* player) override {
        Note("list all " + std::to_string(player->m_nPlayerID));
        return 1;
    }
    int SendServerToPlayerModule_SetPauseState(uint8_t bits, int on) override {
        Note("pause " + std::to_string(bits) + " " + std::to_string(on));
        return 1;
    }
    int SendServerToPlayerPlayModuleCharacterListResponse(uint32_t id, uint64_t creature, int flag) override {
        Note("char list " + std::to_string(id) + " " + std::to_string(creature) + " " + std::to_string(flag));
        return 1;
    }
    int SendServerToPlayerCharacterDownloadReply(CQVSPlayer*) override {
        Note("download reply");
        return 1;
    }
    // Noted as "download saved" because this is the sender reached when the character is of type
    // CHARACTER_SERVER_VAULT; a CHARACTER_LOCAL one ends in the reply above.
    int SendServerToPlayerCharacterDownloadFail(CQVSPlayer*) override {
        Note("download saved");
        return 1;
    }
};

// A creature that records the gold it is asked to give and the replies
// handed to its conversation.
class PlayerDispatchRecordingCreature : public CQVSCreature {
public:
    // Only the x of the position is kept, cut to a whole number, so the dropped-gold row with
    // position 4, 5, 6 records just "4".
    int TransferGold(uint64_t target, const Vector& at, int32_t amount) override {
        Note("gold " + std::to_string(target) + " " + std::to_string(static_cast<int>(at.x)) + " " +
             std::to_string(amount));
        return 1;
    }
    int ReplyDialog(uint32_t playerId, uint32_t reply, int flag, uint32_t value, int) override {
        Note("reply " + std::to_string(playerId) + " " + std::to_string(reply) + " " + std::to_string(flag) + " " +
             std::to_string(value));
        return 1;
    }
};

// Lowest byte first whatever the host's own order: 0x7F000000 becomes 00 00 00 7F.
PlayerDispatchBytes PlayerDispatchDword(uint32_t v) {
    return PlayerDispatchBytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                               static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
}

PlayerDispatchBytes PlayerDispatchConcat(std::initializer_list<PlayerDispatchBytes> parts) {
    PlayerDispatchBytes out;
    for (const PlayerDispatchBytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// A 32-bit length and then the characters with no terminator: "hi" becomes 02 00 00 00 68 69.
// Cutting the last byte therefore leaves a length that promises more than the body holds.
PlayerDispatchBytes PlayerDispatchText(const std::string& text) {
    return PlayerDispatchConcat({PlayerDispatchDword(static_cast<uint32_t>(text.size())),
                                 PlayerDispatchBytes(text.begin(), text.end())});
}

// An object id as the client writes it: bit 31 set, 8 bytes.
PlayerDispatchBytes PlayerDispatchId(uint64_t id) {
    // The id 0x7F000000, used here for no object, goes out without the bit; every other id gets
    // it, so 5 is sent as 05 00 00 80 and four zero bytes. Setting the bit on the "no object" id
    // would turn it into 0xFF000000, a different id.
    return PlayerDispatchConcat(
        {PlayerDispatchDword(static_cast<uint32_t>(id == 0x7F000000 ? id : (id | 0x80000000u))),
         PlayerDispatchDword(0)});
}

// Copies the bit pattern rather than converting the value: 4.0f is 0x40800000 and is sent as 00 00
// 80 40.
PlayerDispatchBytes PlayerDispatchFloat(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof(bits));
    return PlayerDispatchDword(bits);
}

// Client frames open with a lower-case 'p'; the server's answers in these tests open with 'P'. The
// major byte picks the family and the minor byte the message within it.
PlayerDispatchBytes PFrame(uint8_t major, uint8_t minor, const PlayerDispatchBytes& body = {}) {
    return PlayerDispatchConcat({PlayerDispatchBytes{'p', major, minor}, body});
}

class PlayerDispatch : public qeltest::FolderServerTest {
protected:
    void SetUp() override {
        gCalls = &calls;
        ASSERT_EQ(clientNet.Initialize(&clientApp), 1);
        StartServer(nullptr);
        // The message made by StartServer is deleted before its slot is overwritten. The App holds
        // the replacement from then on; the fixture's pointer is a second reference, and TearDown
        // does not delete it.
        delete App()->m_pQVSMessage;
        App()->m_pQVSMessage = message = new PlayerDispatchRecordingMessage();
        player = new CQVSPlayer(kPlayer);
        App()->m_lPlayerList.AddHead(player);
        creature = new PlayerDispatchRecordingCreature();
        player->SetGameObject(creature);
        player->m_oidPCObject = creature->m_idSelf;
    }
    void TearDown() override {
        // Goes by the fixture's own pointer and not by the player's, because a test may have taken
        // the creature away with SetGameObject(nullptr). It runs while the server is still up.
        CQVSPlayer::DestroyCharacterObject(creature);
        StopServer();
        clientNet.ShutDown();
        gCalls = nullptr;
    }

    int Send(const PlayerDispatchBytes& frame, uint32_t playerId = kPlayer) {
        // The handler is given a writable pointer, so it works on a copy and the caller's frame
        // stays the same for the next send.
        PlayerDispatchBytes copy = frame;
        return message->HandlePlayerToServerMessage(playerId, copy.data(), static_cast<uint32_t>(copy.size()));
    }
    // Returns what has arrived since the last call, not only the answer to the last Send. A test
    // that expects silence must first have drained the frames of its earlier sends.
    std::vector<PlayerDispatchBytes> Received() {
        clientApp.frames.clear();
        clientNet.ProcessReceivedFrames(1);
        return clientApp.frames;
    }

    static const uint32_t kPlayer = 5;
    ClientApp clientApp;
    CNetLayer clientNet;
    PlayerDispatchRecordingMessage* message = nullptr;
    CQVSPlayer* player = nullptr;
    PlayerDispatchRecordingCreature* creature = nullptr;
    std::vector<std::string> calls;
};

TEST_F(PlayerDispatch, OnlyWellFormedFramesOfKnownPlayersAreRouted) {
    App()->m_nServerMode = CServerQelAppInternal::SERVER_MODE_RUNNING;
    EXPECT_EQ(Send(PFrame(1, 0)), 1);
    EXPECT_EQ(Received(), (std::vector<PlayerDispatchBytes>{PlayerDispatchBytes{'P', 1, 3}}));
    struct Case {
        const char* what;
        PlayerDispatchBytes frame;
        uint32_t playerId;
        int result;
    };
    // The return value alone does not say whether a frame acted: the last three rows return 1 and
    // still send and record nothing. That is why the loop checks all three outcomes for each row.
    const std::vector<Case> ignored = {
        {"status minor 1", PFrame(1, 1), kPlayer, 0},
        {"upper-case direction", PlayerDispatchBytes{'P', 1, 0}, kPlayer, 0},
        {"major 0", PFrame(0, 0), kPlayer, 0},
        {"major 7", PFrame(7, 0), kPlayer, 0},
        {"major 50", PFrame(50, 0), kPlayer, 0},
        {"two bytes", PlayerDispatchBytes{'p', 1}, kPlayer, 0},
        {"empty", PlayerDispatchBytes{}, kPlayer, 0},
        {"unknown player", PFrame(1, 0), 77, 1},
        {"chat family 11", PFrame(11, 0, PlayerDispatchBytes{1, 2}), kPlayer, 1},
        {"quickbar", PFrame(30, 4), kPlayer, 1},
    };
    for (const Case& c : ignored) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Send(c.frame, c.playerId), c.result);
        EXPECT_TRUE(Received().empty());
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(PlayerDispatch, ServerStatusNamesTheServerMode) {
    // The minor byte of the answer is not the mode itself: mode 0 answers 2, mode 1 answers 1 and
    // mode 2 answers 3.
    const std::pair<int16_t, uint8_t> modes[] = {{0, 2}, {1, 1}, {2, 3}};
    for (const auto& [mode, minor] : modes) {
        App()->m_nServerMode = mode;
        Send(PFrame(1, 0));
        EXPECT_EQ(Received(), (std::vector<PlayerDispatchBytes>{PlayerDispatchBytes{'P', 1, minor}}));
    }
    // A mode outside the table gets no answer at all. The loop has drained its own frames, so an
    // empty result here belongs to this send.
    App()->m_nServerMode = 7;
    Send(PFrame(1, 0));
    EXPECT_TRUE(Received().empty());
}

// Every family read in full acts; one byte short, or one byte over where
// left-over bytes are refused, does nothing.
TEST_F(PlayerDispatch, ShortOrOverlongBodiesHaveNoEffect) {
    const uint64_t self = creature->m_idSelf;
    // The download row depends on this type: a local character gives "download reply", while a
    // vault character would give "download saved".
    player->m_nCharacterType = CQVSPlayer::CHARACTER_LOCAL;
    struct Family {
        const char* what;
        uint8_t major;
        uint8_t minor;
        PlayerDispatchBytes body;
        bool overTested;
        std::string effect;
    };
    // In the expected strings 2130706432 is 0x7F000000 and 4294967295 is 0xFFFFFFFF. A gold body
    // is 8 bytes of id and 4 of amount; only with the id 0x7F000000 do 12 bytes of position
    // follow. A tell starts with a dword that picks its form: 0 is followed by the target's id, 1
    // by a name, and then the target is recorded as 0x7F000000. For chat the minor byte is the
    // type that gets recorded.
    const std::vector<Family> families = {
        {"gold to a creature", 8, 1, PlayerDispatchConcat({PlayerDispatchId(self), PlayerDispatchDword(25)}),
         true, "gold " + std::to_string(self) + " 0 25"},
        {"gold dropped", 8, 1,
         PlayerDispatchConcat({PlayerDispatchId(0x7F000000), PlayerDispatchDword(0x7F000000),
                               PlayerDispatchFloat(4), PlayerDispatchFloat(5), PlayerDispatchFloat(6)}),
         true, "gold 2130706432 4 2130706432"},
        {"chat", 9, 2, PlayerDispatchText("hi"), true, "chat 2 " + std::to_string(self) + " hi 4294967295 "},
        {"tell by id", 9, 4,
         PlayerDispatchConcat({PlayerDispatchDword(0), PlayerDispatchDword(9), PlayerDispatchText("psst")}),
         true, "chat 4 " + std::to_string(self) + " psst 9 "},
        {"tell by name", 9, 4,
         PlayerDispatchConcat(
             {PlayerDispatchDword(1), PlayerDispatchText("Nobody"), PlayerDispatchText("psst")}),
         true, "chat 4 " + std::to_string(self) + " psst 2130706432 Nobody"},
        {"reply", 20, 3,
         PlayerDispatchConcat({PlayerDispatchId(self), PlayerDispatchDword(2), PlayerDispatchBytes{1},
                               PlayerDispatchDword(8)}),
         true, "reply 5 2 1 8"},
        {"quick chat", 22, 9, PlayerDispatchBytes{7, 0}, true, "quick " + std::to_string(self) + " 7"},
        {"download", 43, 1, PlayerDispatchBytes{}, true, "download reply"},
        {"character list", 49, 1, PlayerDispatchBytes{}, true, "char list 5 " + std::to_string(self) + " 1"},
    };
    for (const Family& f : families) {
        SCOPED_TRACE(f.what);
        calls.clear();
        EXPECT_EQ(Send(PFrame(f.major, f.minor, f.body)), 1);
        EXPECT_EQ(calls, std::vector<std::string>{f.effect});
        calls.clear();
        // An empty body has no last byte to cut off, and end() - 1 on an empty vector is
        // undefined.
        if (!f.body.empty()) {
            EXPECT_EQ(Send(PFrame(f.major, f.minor, PlayerDispatchBytes(f.body.begin(), f.body.end() - 1))),
                      0);
        }
        if (f.overTested) {
            EXPECT_EQ(Send(PFrame(f.major, f.minor, PlayerDispatchConcat({f.body, PlayerDispatchBytes{0}}))),
                      0);
        }
        // The list was cleared after the whole frame, so this covers the short and the long
        // variant together.
        EXPECT_TRUE(calls.empty());
    }
    // Gold to no object without the position is short.
    EXPECT_EQ(
        Send(PFrame(8, 1,
                    PlayerDispatchConcat({PlayerDispatchId(0x7F000000), PlayerDispatchDword(0x7F000000)}))),
        0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(PlayerDispatch, PlayersChatTypesOnly) {
    for (uint8_t type = 0; type <= 15; ++type) {
        calls.clear();
        // Type 4 needs the by-id form of the tell body. Sent as plain text, the length of "x",
        // which is 1, would be taken for the dword that selects a tell by name.
        PlayerDispatchBytes body = type == 4
                                       ? PlayerDispatchConcat({PlayerDispatchDword(0), PlayerDispatchDword(9),
                                                               PlayerDispatchText("x")})
                                       : PlayerDispatchText("x");
        Send(PFrame(9, type, body));
        // Six of the sixteen types are passed on; the other ten must record nothing even though
        // their body is well formed.
        const bool sent = type == 1 || type == 2 || type == 3 || type == 4 || type == 6 || type == 14;
        EXPECT_EQ(calls.size(), sent ? 1u : 0u) << int(type);
    }
    // Without a creature nobody speaks.
    player->SetGameObject(nullptr);
    calls.clear();
    Send(PFrame(9, 1, PlayerDispatchText("x")));
    EXPECT_TRUE(calls.empty());
}

TEST_F(PlayerDispatch, AreaLoadedAdvancesTheLoginAndAnnouncesThePlayerWhileRunning) {
    player->m_nLoginState = CQVSPlayer::LOGIN_LOADING;
    App()->m_nServerMode = CServerQelAppInternal::SERVER_MODE_LOADED;
    // The login state moves on while the server is merely loaded, but nothing is announced until
    // it runs. This send carries one byte and the later one none; both are accepted.
    EXPECT_EQ(Send(PFrame(4, 3, PlayerDispatchBytes{1})), 1);
    EXPECT_EQ(player->m_nLoginState, CQVSPlayer::LOGIN_IN_GAME);
    EXPECT_TRUE(calls.empty());
    App()->m_nServerMode = CServerQelAppInternal::SERVER_MODE_RUNNING;
    App()->m_nPauseState = CServerQelAppInternal::PAUSE_PAUSE;
    EXPECT_EQ(Send(PFrame(4, 3)), 1);
    // The order counts: the new player is announced first, then player 5 gets the whole list, then
    // the pause state. The player is already in game by now, so the announcement does not hang on
    // the login state changing.
    EXPECT_EQ(calls, (std::vector<std::string>{"list add 4294967287 5", "list all 5", "pause 2 1"}));
    calls.clear();
    EXPECT_EQ(Send(PFrame(4, 2)), 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(PlayerDispatch, CharacterSheetRefusesOtherCreaturesAndCountsViewers) {
    auto* other = new CQVSCreature();
    // Shown: the player's own creature, on the skills page.
    EXPECT_EQ(
        Send(PFrame(21, 1,
                    PlayerDispatchConcat({PlayerDispatchBytes{1}, PlayerDispatchId(creature->m_idSelf)}))),
        1);
    EXPECT_EQ(player->m_pCharSheetGUI->m_oidCreatureDisplayed, creature->m_idSelf);
    EXPECT_EQ(player->m_pCharSheetGUI->m_nPage, 1);
    EXPECT_EQ(creature->m_nNumCharSheetViewers, 1);
    // The icon is planted by hand as a marker: if it is gone after the refusal, the record of what
    // was last sent has been reset. The later check reads m_pLastStats afresh and so holds whether
    // the record was emptied or replaced.
    CQVCreatureStatsUpdate* sent = player->m_pCharSheetGUI->m_pLastStats;
    sent->m_lEffectIcons.push_back(new CQVSEffectIconRecord());
    // Another creature is refused: the sheet shows nobody and is closed.
    EXPECT_EQ(Send(PFrame(21, 1,
                          PlayerDispatchConcat({PlayerDispatchBytes{0}, PlayerDispatchId(other->m_idSelf)}))),
              1);
    // A refusal also closes the sheet that was open before: the id goes back to no object, the
    // page to 255, and the own creature's viewer count from 1 to 0.
    EXPECT_EQ(player->m_pCharSheetGUI->m_oidCreatureDisplayed, 0x7F000000u);
    EXPECT_EQ(player->m_pCharSheetGUI->m_nPage, 255);
    EXPECT_EQ(creature->m_nNumCharSheetViewers, 0);
    EXPECT_EQ(other->m_nNumCharSheetViewers, 0);
    EXPECT_TRUE(player->m_pCharSheetGUI->m_pLastStats->m_lEffectIcons.empty());
    // Nothing was drained before this, so the single frame also shows that opening the player's
    // own sheet sent nothing by itself. The frame carries the id of the refused creature.
    const std::vector<PlayerDispatchBytes> frames = Received();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0],
              PlayerDispatchConcat({PlayerDispatchBytes{'P', 21, 2}, PlayerDispatchId(other->m_idSelf)}));
    // Reopened on its own creature, everything is unsent again.
    EXPECT_EQ(
        Send(PFrame(21, 1,
                    PlayerDispatchConcat({PlayerDispatchBytes{0}, PlayerDispatchId(creature->m_idSelf)}))),
        1);
    EXPECT_EQ(player->m_pCharSheetGUI->m_nPage, 0);
    // Other minors, short and long bodies change nothing.
    EXPECT_EQ(
        Send(PFrame(21, 2,
                    PlayerDispatchConcat({PlayerDispatchBytes{2}, PlayerDispatchId(creature->m_idSelf)}))),
        0);
    // A whole body is 9 bytes, the page and the id; this one has 10. Both refused frames ask for
    // page 2, so a page still at 0 proves that neither was applied.
    EXPECT_EQ(Send(PFrame(21, 1,
                          PlayerDispatchConcat({PlayerDispatchBytes{2}, PlayerDispatchId(creature->m_idSelf),
                                                PlayerDispatchBytes{0}}))),
              0);
    EXPECT_EQ(player->m_pCharSheetGUI->m_nPage, 0);
    EXPECT_EQ(creature->m_nNumCharSheetViewers, 1);
    // TearDown destroys only the fixture's creature, so the test must destroy this one itself.
    CQVSPlayer::DestroyCharacterObject(other);
}

TEST_F(PlayerDispatch, DeathShutDownAndTheCharacterListSubscription) {
    // Death needs a module to tell; minor 2 posts nothing either way.
    EXPECT_EQ(Send(PFrame(37, 2)), 0);
    EXPECT_EQ(Send(PFrame(37, 1)), 0);
    // A local character is downloaded; any other is saved into the vault.
    player->m_nCharacterType = CQVSPlayer::CHARACTER_SERVER_VAULT;
    EXPECT_EQ(Send(PFrame(43, 1)), 1);
    EXPECT_EQ(calls, std::vector<std::string>{"download saved"});
    // The list of calls is not cleared here and grows by this request; the checks that follow look
    // only at the player's flag. Minor 1 sets it, minor 2 clears it and minor 3 is refused.
    EXPECT_EQ(Send(PFrame(49, 1)), 1);
    EXPECT_EQ(player->m_bPlayModuleCharacterListSubscribed, 1);
    EXPECT_EQ(Send(PFrame(49, 2)), 1);
    EXPECT_EQ(player->m_bPlayModuleCharacterListSubscribed, 0);
    EXPECT_EQ(Send(PFrame(49, 3)), 0);
    // Shut-down: a short or long body is refused; a whole one stops the server.
    EXPECT_EQ(Send(PFrame(47, 0, PlayerDispatchBytes{1, 0, 0})), 0);
    EXPECT_EQ(Send(PFrame(47, 0, PlayerDispatchBytes{1, 0, 0, 0, 0})), 0);
    // Still zero, so the 3-byte and 5-byte bodies did not start the shut-down; only a body of
    // exactly 4 bytes does. The accepted frame has minor 9, so the minor need not be 0.
    EXPECT_EQ(App()->m_nShutdownWait, 0u);
    EXPECT_EQ(Send(PFrame(47, 9, PlayerDispatchBytes{1, 0, 0, 0})), 1);
    EXPECT_NE(App()->m_nShutdownWait, 0u);
}

}  // namespace
