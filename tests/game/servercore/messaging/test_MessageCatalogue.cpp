/*
 * Compares the messages a started server sends with expected frames built by hand. A test places
 * creatures and players with the fixture's helpers, calls a sender and compares what Received
 * returns with Frame and a Body chained in wire order. For chat, the fixture replaces the server's
 * message object with a recording subclass, so a test can also see which players were addressed
 * and in what order, or make one send fail. The talk table is swapped for an empty one during a
 * test and put back afterwards. Received drains what is waiting, so frames left unread turn up in
 * the next comparison.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CGameObjectArray.h"
#include "CNetLayer.h"
#include "CQVCCMessageData.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CTlkTable.h"
#include "FolderServerTest.h"
#include "RecordingClientApp.h"
#include "WinRuntimeExtras.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Little-endian pieces of an expected body.
struct Body {
    // The bytes so far. The writers append to them and return the Body itself, so calls can be
    // chained in wire order.
    Bytes b;
    Body& Byte(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // Low byte first: 300 is 0x012C and becomes 2C 01. Dword builds on this and writes the low
    // word first.
    Body& Word(uint16_t v) { return Byte(static_cast<uint8_t>(v)).Byte(static_cast<uint8_t>(v >> 8)); }
    Body& Dword(uint32_t v) { return Word(static_cast<uint16_t>(v)).Word(static_cast<uint16_t>(v >> 16)); }
    // A BOOL takes four bytes on the wire, not one.
    Body& Bool(bool v) { return Dword(v ? 1 : 0); }
    // Copies the bit pattern of the float rather than converting its value, so 1.5 is written as
    // the dword 0x3FC00000.
    Body& Float(float f) {
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof(bits));
        return Dword(bits);
    }
    // The server's wire form: bit 31 set, 8 bytes; none stays 0x7F000000.
    Body& Id(uint64_t id) { return Dword(static_cast<uint32_t>(id == 0x7F000000 ? id : id | 0x80000000u)).Dword(0); }
    // Four-byte length, then the characters without a terminator; an empty string is four zero
    // bytes.
    Body& Text(const std::string& s) {
        Dword(static_cast<uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
};

// One call to a single-recipient sender: the player it was made for and a short label of the
// sender.
struct Sent {
    uint32_t player;
    std::string what;
    bool operator==(const Sent& o) const { return player == o.player && what == o.what; }
};

// Lets a failed comparison print readable entries such as 1:talk.
std::ostream& operator<<(std::ostream& os, const Sent& s) {
    return os << s.player << ":" << s.what;
}

// Records who each single-recipient chat sender was called for, then sends.
class MessageCatalogueRecordingMessage : public CQVSMessage {
public:
    int SendServerToPlayerChat_Talk(uint32_t id, uint64_t speaker, const CQelString& text) override {
        // Recorded before the send is attempted, so a player whose send is made to fail still
        // appears in the list.
        sent.push_back({id, "talk"});
        return failFor == id ? 0 : CQVSMessage::SendServerToPlayerChat_Talk(id, speaker, text);
    }
    int SendServerToPlayerChat_Whisper(uint32_t id, uint64_t speaker, const CQelString& text) override {
        sent.push_back({id, "whisper"});
        return CQVSMessage::SendServerToPlayerChat_Whisper(id, speaker, text);
    }
    int SendServerToPlayerChat_Tell(uint32_t id, uint64_t speaker, const CQelString& text) override {
        sent.push_back({id, "tell"});
        return CQVSMessage::SendServerToPlayerChat_Tell(id, speaker, text);
    }
    int SendServerToPlayerChat_Party(uint32_t id, uint64_t speaker, const CQelString& text) override {
        sent.push_back({id, "party"});
        return CQVSMessage::SendServerToPlayerChat_Party(id, speaker, text);
    }
    int SendServerToPlayerChat_StrRef(uint32_t id, uint8_t minor, uint64_t speaker, uint32_t ref) override {
        // The minor number is part of the label, because this one sender serves several
        // string-reference chat types.
        sent.push_back({id, "strref " + std::to_string(minor)});
        return CQVSMessage::SendServerToPlayerChat_StrRef(id, minor, speaker, ref);
    }
    int SendServerToPlayerQuickChat(uint32_t id, uint64_t speaker, uint16_t number) override {
        sent.push_back({id, "quick"});
        return CQVSMessage::SendServerToPlayerQuickChat(id, speaker, number);
    }
    std::vector<Sent> sent;
    // Player number for which Talk answers 0 without sending. The default matches no player number
    // used in these tests, so nothing fails unless a test sets it.
    uint32_t failFor = 0xFFFFFFFEu;
};

// Plain ids: the tests create no area objects for them. Creatures share an area when they hold the
// same id.
const uint64_t kAreaA = 0x100;
const uint64_t kAreaB = 0x101;

// A started server paired with a recording client; players steer creatures
// placed by the tests.
class MessageCatalogue : public qeltest::FolderServerTest {
protected:
    // The recorder can be put in place only after StartServer, because it replaces the message
    // object the application already holds. The old object is deleted here, since nothing else
    // would keep hold of it once the pointer is overwritten.
    void SetUp() override {
        ASSERT_EQ(clientNet.Initialize(&clientApp), 1);
        StartServer(nullptr);
        delete App()->m_pQVSMessage;
        App()->m_pQVSMessage = message = new MessageCatalogueRecordingMessage();
        savedTlk = g_pTlkTable;
        g_pTlkTable = &tlk;
    }
    void TearDown() override {
        // The global must stop pointing at the fixture's own table before the fixture is
        // destroyed. The objects are destroyed next, while the server is still running.
        g_pTlkTable = savedTlk;
        for (CQVSObject* object : objects) {
            CQVSPlayer::DestroyCharacterObject(object);
        }
        StopServer();
        clientNet.ShutDown();
    }

    // Places a creature on the x axis, so the distance between two creatures is the difference of
    // their x values. The fixture keeps the pointer and destroys the creature in TearDown.
    CQVSCreature* Creature(uint64_t id, uint64_t area, float x, int faction = 1) {
        CQVSCreature* creature = new CQVSCreature(id);
        // Adds the creature to the object array only if its id can't be found there yet, so it is
        // not entered twice.
        if (App()->GetGameObject(id) == nullptr) {
            App()->m_pGameObjectArray->AddObjectAtPos(id, creature);
        }
        creature->SetAreaId(area);
        creature->m_vPosition = Vector(x, 0.0f, 0.0f);
        creature->m_pStats->m_nFactionId = faction;
        objects.push_back(creature);
        return creature;
    }
    // Players are added at the tail, so the list keeps the order of creation, and the expected
    // recipient lists rely on it. A null object gives a player without a game object, whom most of
    // the senders tested here pass over.
    CQVSPlayer* Player(uint32_t id, CQVSObject* object) {
        CQVSPlayer* player = new CQVSPlayer(id);
        App()->m_lPlayerList.AddTail(player);
        if (object != nullptr) {
            player->SetGameObject(object);
        }
        return player;
    }
    // The frames the client received since the last call.
    std::vector<Bytes> Received() {
        // Clears the record before pumping; without that, frames from an earlier call would be
        // returned again.
        clientApp.frames.clear();
        clientNet.ProcessReceivedFrames(1);
        return clientApp.frames;
    }
    // Puts the three-byte header, 'P', major and minor, before the body. Without a body the frame
    // is the header alone.
    static Bytes Frame(uint8_t major, uint8_t minor, const Body& body = Body()) {
        Bytes out{'P', major, minor};
        out.insert(out.end(), body.b.begin(), body.b.end());
        return out;
    }

    RecordingClientApp clientApp;
    CNetLayer clientNet;
    MessageCatalogueRecordingMessage* message = nullptr;
    CTlkTable tlk;
    CTlkTable* savedTlk = nullptr;
    std::vector<CQVSObject*> objects;
};

TEST_F(MessageCatalogue, ServerStatusFollowsTheServerMode) {
    const struct {
        int16_t mode;
        // The minor number is not the mode: 0 is sent as 2, 1 as 1 and 2 as 3. A minor of -1
        // stands for a mode in which the sender answers 0 and sends nothing.
        int minor;
    } cases[] = {{0, 2}, {1, 1}, {2, 3}, {3, -1}, {-1, -1}};
    const int16_t saved = App()->m_nServerMode;
    for (const auto& c : cases) {
        App()->m_nServerMode = c.mode;
        EXPECT_EQ(message->SendServerToPlayerServerStatus_Status(CNetLayer::PLAYERID_ALL_PLAYERS), c.minor > 0 ? 1 : 0);
        std::vector<Bytes> frames = Received();
        if (c.minor > 0) {
            EXPECT_EQ(frames, std::vector<Bytes>{Frame(1, static_cast<uint8_t>(c.minor))}) << c.mode;
        } else {
            EXPECT_TRUE(frames.empty()) << c.mode;
        }
    }
    App()->m_nServerMode = saved;
}

TEST_F(MessageCatalogue, ModuleInfoDescribesTheLoadedModuleInModesOneAndTwo) {
    CQVSPlayer* player = Player(3, nullptr);
    const int16_t saved = App()->m_nServerMode;
    App()->m_nServerMode = 1;
    EXPECT_EQ(message->SendServerToPlayerModule_Info(player), 0);  // no module yet
    auto* module = new CQVSModule(CQelString("demo"), 0);
    uint64_t id = 0;
    // The array chooses the id, so it has to be copied to the module and to the application
    // afterwards; the sender finds the loaded module through these.
    ASSERT_EQ(App()->m_pGameObjectArray->AddInternalObject(id, module, 0), CGameObjectArray::SUCCESS);
    module->m_idSelf = id;
    App()->m_oidModule = id;
    // Only the part after the colon is expected in the message, so "CURRENTGAME:demo" is sent as
    // "demo".
    module->m_sResourcePath = CQelString("CURRENTGAME:demo");
    module->m_lsModuleName.AddString(0, CQelString("Demo Module"));
    module->m_nMinutesPerHour = 2;
    module->m_cStartMovie = CResRef("intro");
    Body padded;
    padded.Text("demo").Bool(false).Text("Demo Module").Byte(2);
    for (const char* name : {"", "intro"}) {
        std::string bytes(name);
        // Resource names have a fixed width of 16 bytes, filled up with zeros and without a
        // length: "intro" is five letters and eleven zeros. The first name is empty, the second is
        // the start movie.
        bytes.resize(16, '\0');
        padded.b.insert(padded.b.end(), bytes.begin(), bytes.end());
    }
    for (int16_t mode : {0, 1, 2, 3}) {
        App()->m_nServerMode = mode;
        // With the module loaded, the mode alone decides: 1 and 2 send the same body, 0 and 3
        // answer 0 and send nothing.
        const bool sent = mode == 1 || mode == 2;
        EXPECT_EQ(message->SendServerToPlayerModule_Info(player), sent ? 1 : 0) << mode;
        EXPECT_EQ(Received(), sent ? std::vector<Bytes>{Frame(3, 1, padded)} : std::vector<Bytes>{}) << mode;
    }
    App()->m_nServerMode = saved;
}

TEST_F(MessageCatalogue, CustomTokensAreSentFromTenUp) {
    Player(3, Creature(0x10, kAreaA, 0.0f));
    Player(4, nullptr);
    EXPECT_EQ(message->SetCustomToken(9, CQelString("nine")), 0);
    EXPECT_TRUE(Received().empty());
    // Besides sending, this stores the token in the talk table, which is why "ten" turns up in the
    // list further down.
    EXPECT_EQ(message->SetCustomToken(10, CQelString("ten")), 1);
    // Only the player with a game object hears of it.
    EXPECT_EQ(Received(), std::vector<Bytes>{Frame(50, 1, Body().Dword(10).Text("ten"))});
    // The sender for a single player applies the same lower limit as SetCustomToken.
    EXPECT_EQ(message->SendServerToPlayerSetCustomToken(3, 9, CQelString("x")), 0);
    // The list holds only the tokens from 10 up, in table order.
    tlk.SetCustomToken(5, CQelString("five"));
    tlk.SetCustomToken(12, CQelString("twelve"));
    // The head of the list is player 3, the first one created.
    CQVSPlayer* player = App()->m_lPlayerList.GetAtPos(App()->m_lPlayerList.GetHeadPos());
    EXPECT_EQ(message->SendServerToPlayerSetCustomTokenList(player), 1);
    // The count covers what is written, not what the table holds: of the tokens 5, 10 and 12 two
    // are sent, so it is 2.
    EXPECT_EQ(Received(), std::vector<Bytes>{Frame(50, 2, Body().Dword(2).Dword(10).Text("ten").Dword(12).Text("twelve"))});
    tlk.ClearCustomTokens();
    tlk.SetCustomToken(3, CQelString("low"));
    // With token 3 alone nothing qualifies. The sender still answers 1 but leaves the message out
    // instead of sending a count of 0.
    EXPECT_EQ(message->SendServerToPlayerSetCustomTokenList(player), 1);
    EXPECT_TRUE(Received().empty());
}

TEST_F(MessageCatalogue, ModuleTimeCarriesTheStateTimeOnlyAtDawnAndDusk) {
    CQVSPlayer* player = Player(3, nullptr);
    const struct {
        uint8_t state;
        bool withTime;
    } cases[] = {{1, false}, {2, false}, {3, true}, {4, true}};
    for (const auto& c : cases) {
        // The mask is 0x01 | 0x02 | 0x10 = 0x13 and opens the body. The 2 and the 3 are passed as
        // well but stay out, since their bits 0x04 and 0x08 are not set.
        EXPECT_EQ(message->SendServerToPlayerModuleUpdate_Time(player, 0x01 | 0x02 | 0x10, c.state, 777, 13, 2, 3, 1372),
                  1);
        Body expected;
        // The state comes right after the mask, before the 13, although its bit 0x02 is higher
        // than the 0x01 of the 13. In states 3 and 4 its time of 777 follows; in 1 and 2 it is
        // left out.
        expected.Byte(0x13).Byte(c.state);
        if (c.withTime) {
            expected.Dword(777);
        }
        expected.Byte(13).Dword(1372);
        EXPECT_EQ(Received(), std::vector<Bytes>{Frame(3, 3, expected)}) << int(c.state);
    }
    // Without the state flag neither the state nor its time is written.
    message->SendServerToPlayerModuleUpdate_Time(player, 0x04 | 0x08, 3, 777, 13, 2, 3, 1372);
    // The mask 0x04 | 0x08 = 0x0C selects just the two bytes 2 and 3. State 3 would bring its time
    // along, but without bit 0x02 neither is written.
    EXPECT_EQ(Received(), std::vector<Bytes>{Frame(3, 3, Body().Byte(0x0C).Byte(2).Byte(3))});
}

TEST_F(MessageCatalogue, LoadScreenRowsNeverDrawZeroOrOne) {
    // A chosen row in range is kept; one out of range becomes 0.
    EXPECT_EQ(CQVSMessage::ChooseLoadScreenRow(4, 10), 4);
    // The answer is cut to one byte: row 300 of 400 comes back as 44.
    EXPECT_EQ(CQVSMessage::ChooseLoadScreenRow(300, 400), 300 & 0xFF);
    for (int rows : {0, 1, 2}) {
        // With two rows or fewer there is nothing left to draw from once rows 0 and 1 are
        // excluded, so the answer is 0.
        EXPECT_EQ(CQVSMessage::ChooseLoadScreenRow(0, rows), 0) << rows;
        EXPECT_EQ(CQVSMessage::ChooseLoadScreenRow(7, rows), 0) << rows;
    }
    // The draw comes from the game's shared generator, so a seeded game
    // picks the same pictures.
    for (int rows : {3, 4, 10}) {
        srand_wincompatible(1234);
        std::vector<int> expected;
        for (int i = 0; i < 50; ++i) {
            // The remainder by rows - 2 is moved up by 2, which gives 2 up to rows - 1: with 10
            // rows, 2 to 9, and with 3 rows always 2.
            expected.push_back(rand_wincompatible() % (rows - 2) + 2);
        }
        // The same seed replays the same numbers. The sequences agree only if ChooseLoadScreenRow
        // takes exactly one number from the generator for each draw.
        srand_wincompatible(1234);
        for (int i = 0; i < 50; ++i) {
            // Alternates the two requests that lead to a draw: 0, meaning no row was chosen, and a
            // row equal to the row count, which is one past the last.
            const int row = CQVSMessage::ChooseLoadScreenRow(i % 2 == 0 ? 0 : rows, rows);
            EXPECT_EQ(row, expected[i]) << rows;
            EXPECT_GE(row, 2);
            EXPECT_LT(row, rows);
        }
    }
}

TEST_F(MessageCatalogue, TalkAndWhisperReachThePlayersInRangeOfTheirArea) {
    CQVSCreature* speaker = Creature(0x10, kAreaA, 0.0f);
    Player(1, speaker);
    // The positions sit on both sides of the two limits. Talk carries 1000 units, limit included,
    // so 1000.0 hears it and 1000.01 does not; a whisper carries 3, so 3.0 hears it and -3.01 does
    // not. Player 4 stands at the speaker's coordinates but in another area, and player 7 has no
    // creature.
    Player(2, Creature(0x11, kAreaA, 1000.0f));
    Player(3, Creature(0x12, kAreaA, 1000.01f));
    Player(4, Creature(0x13, kAreaB, 0.0f));
    Player(5, Creature(0x14, kAreaA, 3.0f));
    Player(6, Creature(0x15, kAreaA, -3.01f));
    Player(7, nullptr);
    EXPECT_EQ(message->SendServerToPlayerChatMessage(CQVSMessage::CHAT_TALK, 0x10, CQelString("hi"), 0xFFFFFFFF,
                                                     CQelString("")),
              1);
    // The speaker hears the line too, and the recipients come in the order of the player list.
    EXPECT_EQ(message->sent, (std::vector<Sent>{{1, "talk"}, {2, "talk"}, {5, "talk"}, {6, "talk"}}));
    EXPECT_EQ(Received()[0], Frame(9, 1, Body().Id(0x10).Text("hi")));
    message->sent.clear();
    EXPECT_EQ(message->SendServerToPlayerChatMessage(CQVSMessage::CHAT_WHISPER, 0x10, CQelString("psst"), 0xFFFFFFFF,
                                                     CQelString("")),
              1);
    EXPECT_EQ(message->sent, (std::vector<Sent>{{1, "whisper"}, {5, "whisper"}}));
    message->sent.clear();
    // Quick chat has the range of talk, not that of a whisper.
    EXPECT_EQ(message->SendServerToPlayerQuickChatMessage(0x10, 7), 1);
    EXPECT_EQ(message->sent, (std::vector<Sent>{{1, "quick"}, {2, "quick"}, {5, "quick"}, {6, "quick"}}));
    // A failed send ends the loop: later players do not hear the line.
    message->sent.clear();
    message->failFor = 2;
    EXPECT_EQ(message->SendServerToPlayerChatMessage(CQVSMessage::CHAT_TALK, 0x10, CQelString("hi"), 0xFFFFFFFF,
                                                     CQelString("")),
              0);
    // Player 2 is listed because the call is recorded before it fails. Players 5 and 6 were in
    // range but are never tried, and the failure becomes the answer of the whole call.
    EXPECT_EQ(message->sent, (std::vector<Sent>{{1, "talk"}, {2, "talk"}}));
}

TEST_F(MessageCatalogue, ChatTypesThatNeedACreatureOrAKnownType) {
    CQVSPlaceable* placeable = new CQVSPlaceable(0x20);
    // The same guard as in Creature, written out here because that helper makes creatures only.
    if (App()->GetGameObject(0x20) == nullptr) {
        App()->m_pGameObjectArray->AddObjectAtPos(0x20, placeable);
    }
    placeable->SetAreaId(kAreaA);
    objects.push_back(placeable);
    Player(1, Creature(0x10, kAreaA, 1.0f));
    const struct {
        uint8_t type;
        uint64_t speaker;
        int result;
    } cases[] = {
        {CQVSMessage::CHAT_WHISPER, 0x20, 0},       // a placeable cannot whisper
        {CQVSMessage::CHAT_TALK, 0x99, 0},          // nobody speaks
        {7, 0x10, 0},                               // no chat type
        {CQVSMessage::CHAT_SILENT_TALK, 0x10, 1},   // heard by nobody, still 1
        {CQVSMessage::CHAT_SILENT_SHOUT, 0x99, 1},  // likewise without a speaker
        {CQVSMessage::CHAT_PARTY, 0x20, 0},         // party chat needs a player's creature
    };
    for (const auto& c : cases) {
        EXPECT_EQ(message->SendServerToPlayerChatMessage(c.type, c.speaker, CQelString("x"), 1, CQelString("")),
                  c.result)
            << int(c.type);
    }
    // None of the cases gets as far as a single-recipient sender, not even the silent types, which
    // answer 1.
    EXPECT_TRUE(message->sent.empty());
    EXPECT_TRUE(Received().empty());
    // A string-reference talk line from nobody sends nothing and answers 1.
    EXPECT_EQ(message->SendServerToPlayerChatStrRefMessage(CQVSMessage::CHAT_STRREF_TALK, 0x99, 5), 1);
    // 11 is not one of the string-reference chat types, so the answer is 0 even though the speaker
    // exists.
    EXPECT_EQ(message->SendServerToPlayerChatStrRefMessage(11, 0x10, 5), 0);
    EXPECT_TRUE(Received().empty());
}

TEST_F(MessageCatalogue, TellsPartyAndShouts) {
    // Faction 7 is shared with player 2 in the other area, while player 3 stands in the same area
    // with faction 8. This separates the faction rule of party chat from any rule about place.
    CQVSCreature* speaker = Creature(0x10, kAreaA, 2.0f, 7);
    Player(1, speaker);
    Player(2, Creature(0x11, kAreaB, 0.0f, 7));
    Player(3, Creature(0x12, kAreaA, 0.0f, 8));
    // A tell to oneself is sent once; to another, a copy goes to the speaker.
    EXPECT_EQ(message->SendServerToPlayerChatMessage(CQVSMessage::CHAT_TELL, 0x10, CQelString("me"), 1, CQelString("")),
              1);
    EXPECT_EQ(message->sent, (std::vector<Sent>{{1, "tell"}}));
    message->sent.clear();
    message->SendServerToPlayerChatMessage(CQVSMessage::CHAT_TELL, 0x10, CQelString("you"), 3, CQelString(""));
    // The speaker's copy goes out before the one to the addressed player.
    EXPECT_EQ(message->sent, (std::vector<Sent>{{1, "tell"}, {3, "tell"}}));
    message->sent.clear();
    // Party chat reaches the speaker's faction wherever it stands.
    EXPECT_EQ(message->SendServerToPlayerChatMessage(CQVSMessage::CHAT_PARTY, 0x10, CQelString("go"), 0, CQelString("")),
              1);
    // Player 3 is left out although it stands two units away, and the speaker receives its own
    // line.
    EXPECT_EQ(message->sent, (std::vector<Sent>{{1, "party"}, {2, "party"}}));
    // Drains the frames of the tells and the party lines, so that the next Received holds the
    // shout alone.
    Received();
    // A shout of a creature carries its place; of anything else, the
    // talk table's unknown speaker at the origin.
    EXPECT_EQ(message->SendServerToPlayerChat_Shout(CNetLayer::PLAYERID_ALL_PLAYERS, 0x10, CQelString("hey")), 1);
    const Bytes creatureShout = Received().at(0);
    // Compares the first 30 bytes: 3 of header, 8 of id, 7 for "hey" with its length and 12 for
    // the three floats. What follows the position is not compared.
    EXPECT_EQ(Bytes(creatureShout.begin(), creatureShout.begin() + 3 + 8 + 7 + 12),
              Frame(9, 2, Body().Id(0x10).Text("hey").Float(2.0f).Float(0.0f).Float(0.0f)));
    EXPECT_EQ(message->SendServerToPlayerChatMessage(CQVSMessage::CHAT_SHOUT, 0x99, CQelString("hey"), 0, CQelString("")),
              1);
    // Object 0x99 does not exist, so the id is 0x7F000000, which keeps bit 31 clear. The name is
    // sent as a talk table reference, BOOL 1, a byte 0 and the number 67458, where a literal text
    // would begin with BOOL 0 as the one after it does.
    EXPECT_EQ(Received(),
              std::vector<Bytes>{Frame(9, 2, Body()
                                                  .Id(0x7F000000)
                                                  .Text("hey")
                                                  .Float(0.0f)
                                                  .Float(0.0f)
                                                  .Float(0.0f)
                                                  .Bool(true)
                                                  .Byte(0)
                                                  .Dword(67458)
                                                  .Bool(false)
                                                  .Text(""))});
}

TEST_F(MessageCatalogue, OneLinersReachListedAndNearbyPlayers) {
    Creature(0x10, kAreaA, 0.0f);
    Player(1, Creature(0x11, kAreaA, 10.0f));
    Player(2, Creature(0x12, kAreaA, 20.0f));
    Player(3, Creature(0x13, kAreaB, 0.0f));
    CQelLocString line;
    line.AddString(0, CQelString("hello"));
    const uint32_t listed[] = {2};
    // Without a list the line goes to the players near the speaker: those at 10 and 20 in its area
    // get it with minor 11, the one in the other area does not.
    EXPECT_EQ(message->SendServerToPlayerChatMultiLangMessage(8, 0x10, line, 0x11, 0, nullptr, 0, 0, CResRef("snd"),
                                                              0x7F000000, 0),
              1);
    std::vector<Bytes> frames = Received();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0][2], 11);
    EXPECT_EQ(frames[1][2], 11);
    // With a list of one player and the argument after its count set to 1, a single frame arrives,
    // now with minor 12. Player 1 is as near as before but is not listed.
    EXPECT_EQ(message->SendServerToPlayerChatMultiLangMessage(8, 0x10, line, 0x11, 0, listed, 1, 1, CResRef("snd"),
                                                              0x7F000000, 0),
              1);
    frames = Received();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][2], 12);
    // Type 9 is refused with 0, although the other arguments are those of the first call.
    EXPECT_EQ(message->SendServerToPlayerChatMultiLangMessage(9, 0x10, line, 0x11, 0, nullptr, 0, 0, CResRef("snd"),
                                                              0x7F000000, 0),
              0);
}

// The quest messages are written for no particular player: a player reading
// another language still gets the texts of language 0.
TEST_F(MessageCatalogue, QuestMessagesUseNoParticularPlayersLanguage) {
    CQVSPlayer* player = Player(1, Creature(0x10, kAreaA, 0.0f));
    // Both strings also hold a text for language 1, so picking the player's language would show up
    // as "one" or "text one".
    player->m_nLanguage = 1;
    CQelLocString name;
    name.AddString(0, CQelString("zero"));
    name.AddString(1, CQelString("one"));
    CQelLocString text;
    text.AddString(0, CQelString("text zero"));
    text.AddString(1, CQelString("text one"));
    EXPECT_EQ(message->SendServerToPlayerJournalUpdated(player, 1, 0, name), 1);
    EXPECT_EQ(message->SendServerToPlayerJournalAddQuest(player, CQelString("Tag"), 3, 4, 5, 1, 6, 7, name, text, 8,
                                                         9, 10),
              1);
    // The quest message does not follow the order of the arguments: both texts come first, then 6
    // and 7, the tag, 3, 4, 5 as a word, the flag, and 8 to 10. The tag "Tag" is sent in lower
    // case.
    const std::vector<Bytes> expected = {
        Frame(28, 12, Body().Bool(false).Text("zero").Bool(true).Bool(false)),
        Frame(28, 6,
              Body().Bool(false).Text("zero").Bool(false).Text("text zero").Dword(6).Dword(7).Text("tag").Dword(3)
                  .Dword(4).Word(5).Bool(true).Dword(8).Dword(9).Dword(10))};
    EXPECT_EQ(Received(), expected);
}

// Feedback (type 11): which fields each number carries.
TEST_F(MessageCatalogue, FeedbackFieldsFollowTheNumber) {
    const uint64_t kObject = 0x30;
    const uint64_t kNone = 0x7F000000;
    const uint64_t kMissingItem = 0x31;
    struct Case {
        int number;
        uint64_t obj0;
        Body body;
    };
    // Integer slots 0 to 3 hold 5 to 8, so a value in a body shows the slot it came from. Number
    // 142 sends 6, 7 and 1.5 and thus skips slot 0; 160, 162 and 163 name the object of slot 1
    // instead of slot 0.
    const Case cases[] = {
        {71, kObject, Body().Word(71).Id(kObject).Dword(5).Dword(6)},
        {142, kObject, Body().Word(142).Id(kObject).Dword(6).Dword(7).Float(1.5f)},
        {93, kNone, Body().Word(93)},
        {93, kObject, Body().Word(93).Id(kObject).Dword(5)},
        {94, kObject, Body().Word(94).Id(kObject).Text("s0")},
        {160, kObject, Body().Word(160).Id(kMissingItem).Text("s0").Text("s1").Dword(5)},
        {163, kObject,
         Body().Word(163).Id(kMissingItem).Text("s1").Dword(5).Dword(6).Text("s2").Dword(7).Dword(8)},
        {162, kObject, Body().Word(162).Id(kMissingItem).Text("s1").Dword(5).Dword(6)},
        {4, kObject, Body().Word(4).Id(kObject)},
        {47, kObject, Body().Word(47).Id(kObject)},
        {50, kMissingItem, Body().Word(50)},
        {51, kMissingItem, Body().Word(51)},
        {204, kNone, Body().Word(204).Text("s0")},
        {143, kNone, Body().Word(143).Dword(5)},
        {1, kObject, Body().Word(1).Id(kObject).Dword(5)},
        {62, kNone, Body().Word(62).Dword(6).Dword(7)},
    };
    for (const Case& c : cases) {
        CQVCCMessageData data;
        data.SetInteger(0, 5);
        data.SetInteger(1, 6);
        data.SetInteger(2, 7);
        data.SetInteger(3, 8);
        // The feedback number is itself part of the payload: it travels in integer slot 9 and
        // opens the body as a word.
        data.SetInteger(9, c.number);
        data.SetFloat(0, 1.5f);
        data.SetObjectID(0, c.obj0);
        // Every slot is filled in every case, whether the number uses it or not. A layout that
        // writes one field too many or reads the wrong slot therefore changes the frame.
        data.SetObjectID(1, kMissingItem);
        data.SetString(0, CQelString("s0"));
        data.SetString(1, CQelString("s1"));
        data.SetString(2, CQelString("s2"));
        EXPECT_EQ(message->SendServerToPlayerCCMessage(1, 11, &data, nullptr), 1);
        EXPECT_EQ(Received(), std::vector<Bytes>{Frame(18, 11, c.body)}) << c.number;
    }
}

TEST_F(MessageCatalogue, CombatMessageLayouts) {
    CQVCCMessageData damage;
    damage.SetObjectID(0, 0x40);
    for (int k = 0; k < 15; ++k) {
        // -1 marks a slot as absent. Slot 0 gets 0 to show that a damage of zero still counts as
        // present.
        damage.SetInteger(k, k == 0 ? 0 : -1);
    }
    damage.SetInteger(3, 300);
    EXPECT_EQ(message->SendServerToPlayerCCMessage(1, 2, &damage, nullptr), 1);
    Body expected;
    expected.Id(0x40);
    for (int k = 0; k < 15; ++k) {
        if (k == 0 || k == 3) {
            // A present slot is BOOL 1 and a word, an absent one is BOOL 0 alone. With the id this
            // gives 8 + 2 * 6 + 13 * 4 = 72 bytes.
            expected.Bool(true).Word(k == 0 ? 0 : 300);
        } else {
            expected.Bool(false);
        }
    }
    EXPECT_EQ(Received(), std::vector<Bytes>{Frame(18, 2, expected)});
    // Type 3 without the debug switch ends with BOOL 0.
    damage.SetObjectID(1, 0x41);
    message->SendServerToPlayerCCMessage(1, 3, &damage, nullptr);
    Body other;
    other.Id(0x40).Id(0x41);
    // Type 3 has a second id and then the same damage list. The first 8 bytes of the type 2 body
    // are its id and are skipped here.
    other.b.insert(other.b.end(), expected.b.begin() + 8, expected.b.end());
    other.Bool(false);
    EXPECT_EQ(Received(), std::vector<Bytes>{Frame(18, 3, other)});

    CQVCCMessageData roll;
    roll.SetObjectID(0, 0x40);
    roll.SetObjectID(1, 0x41);
    roll.SetInteger(0, 12);
    roll.SetInteger(1, 9);
    // No resistance: answered 1 and nothing sent.
    EXPECT_EQ(message->SendServerToPlayerCCMessage(1, 17, &roll, nullptr), 1);
    EXPECT_TRUE(Received().empty());
    // Integer slot 2 is the resistance. Once it is set, the same payload is sent, with all three
    // numbers as single bytes although the slots hold integers.
    roll.SetInteger(2, 15);
    EXPECT_EQ(message->SendServerToPlayerCCMessage(1, 17, &roll, nullptr), 1);
    EXPECT_EQ(Received(), std::vector<Bytes>{Frame(18, 17, Body().Id(0x40).Id(0x41).Byte(12).Byte(9).Byte(15))});
    // Type 15 with no dispelled effect is the id and a zero count.
    CQVCCMessageData dispel;
    // The id is the only value set; the effect count is a single byte.
    dispel.SetObjectID(0, 0x40);
    message->SendServerToPlayerCCMessage(1, 15, &dispel, nullptr);
    EXPECT_EQ(Received(), std::vector<Bytes>{Frame(18, 15, Body().Id(0x40).Byte(0))});
    // A spell naming an item that does not exist writes BOOL 0, then five integers.
    CQVCCMessageData spell;
    spell.SetObjectID(0, 0x40);
    // Slot 1 holds the item, but it is written neither first nor second: the wire has slot 0, then
    // slot 2, and the item's place comes after the first integer. Nothing has the id 0x55, so a
    // BOOL 0 stands there.
    spell.SetObjectID(1, 0x55);
    spell.SetObjectID(2, 0x41);
    for (int i = 0; i <= 5; ++i) {
        // Slots 0 to 5 hold 10 to 15: 10 goes before the item's BOOL, 11 to 15 after it.
        spell.SetInteger(i, 10 + i);
    }
    message->SendServerToPlayerCCMessage(1, 8, &spell, nullptr);
    EXPECT_EQ(Received(), std::vector<Bytes>{Frame(18, 8, Body()
                                                             .Id(0x40)
                                                             .Id(0x41)
                                                             .Dword(10)
                                                             .Bool(false)
                                                             .Dword(11)
                                                             .Dword(12)
                                                             .Dword(13)
                                                             .Dword(14)
                                                             .Dword(15))});
    // Types 5 and 6 have no body; 0, 24 and above 27 are no types; no payload sends nothing.
    EXPECT_EQ(message->SendServerToPlayerCCMessage(1, 5, &spell, nullptr), 1);
    EXPECT_EQ(Received(), std::vector<Bytes>{Frame(18, 5)});
    for (uint8_t type : {0, 24, 28, 255}) {
        EXPECT_EQ(message->SendServerToPlayerCCMessage(1, type, &spell, nullptr), 0) << int(type);
    }
    EXPECT_EQ(message->SendServerToPlayerCCMessage(1, 2, nullptr, nullptr), 0);
    EXPECT_TRUE(Received().empty());
}

TEST_F(MessageCatalogue, PlayerListPartyAndPopUps) {
    CQVSCreature* pc = Creature(0x10, kAreaA, 0.0f);
    pc->m_pStats->m_bIsPC = 1;
    pc->m_pStats->m_lsFirstName.AddString(0, CQelString("Ada"));
    // This number is sent as a plain word and ends the entry; no portrait name follows it.
    pc->m_nPortraitId = 0xFFFD;
    CQVSCreature* npc = Creature(0x11, kAreaA, 0.0f);
    npc->m_pStats->m_bIsPC = 0;
    CQVSPlayer* one = Player(1, pc);
    Player(2, npc);
    Player(3, nullptr);
    // One message describes all players and goes to the one passed in.
    EXPECT_EQ(message->SendServerToPlayerPlayerList_All(one), 1);
    const Body entryOne = Body()
                              .Dword(1)
                              .Id(0x10)
                              .Text("")
                              .Bool(true)
                              .Id(0x10)
                              .Bool(false)
                              .Text("Ada")
                              .Bool(false)
                              .Text("")
                              .Word(0xFFFD);
    Body all;
    // Three players exist, but the one without a game object is not counted.
    all.Byte(2);
    all.b.insert(all.b.end(), entryOne.b.begin(), entryOne.b.end());
    // An entry for a creature that is no player character stops at its BOOL 0; the second id, the
    // names and the portrait are written for player characters alone.
    all.Dword(2).Id(0x11).Text("").Bool(false);
    EXPECT_EQ(Received(), std::vector<Bytes>{Frame(10, 1, all)});

    const uint64_t members[] = {0x10};
    EXPECT_EQ(message->SendServerToPlayerParty_List(one, 1, members, 1, 0x10), 1);
    // The one member passed in is the receiver's own creature, and the list goes out with a count
    // of 0 and no ids.
    EXPECT_EQ(Received(), std::vector<Bytes>{Frame(14, 1, Body().Dword(0))});

    // Pop-ups go to the player of a player character only; other kinds send nothing.
    EXPECT_EQ(message->SendServerToPlayerPopUpGUIPanel(0x10, 0, 1, 0, 42, CQelString("t")), 1);
    EXPECT_EQ(Received(), std::vector<Bytes>{Frame(36, 1, Body().Bool(true).Bool(false).Dword(42).Text("t"))});
    // Neither a creature that is no player character nor panel kind 2 is treated as an error: both
    // calls answer 1 and send nothing, so the return value alone does not tell whether a panel was
    // sent.
    EXPECT_EQ(message->SendServerToPlayerPopUpGUIPanel(0x11, 1, 1, 1, 0, CQelString("t")), 1);
    EXPECT_EQ(message->SendServerToPlayerPopUpGUIPanel(0x10, 2, 1, 1, 0, CQelString("t")), 1);
    EXPECT_TRUE(Received().empty());
}

TEST_F(MessageCatalogue, InstalledHooksReachTheSenders) {
    CQVSCreature* pc = Creature(0x10, kAreaA, 0.0f);
    Player(1, pc);
    // Fills the table of calls through which the object action handlers send chat. The hooks have
    // to go through the application's current message object, otherwise the recorder would see
    // nothing.
    CQVSMessage::InstallServices();
    ASSERT_NE(CQVSObjectActionHandlers::GetCalls().SendChatMessage, nullptr);
    CQVSObjectActionHandlers::GetCalls().SendChatMessage(CQVSMessage::CHAT_TALK, 0x10, CQelString("a"));
    EXPECT_EQ(message->sent, (std::vector<Sent>{{1, "talk"}}));
    CQVSObjectActionHandlers::GetCalls().SendChatStrRefMessage(CQVSMessage::CHAT_STRREF_WHISPER, 0x10, 9);
    // The whisper type is passed on as minor number 10, which the recorder puts in the label.
    EXPECT_EQ(message->sent.back(), (Sent{1, "strref 10"}));
    EXPECT_EQ(CQVSMessage::ChatTypeOfVolume(3), CQVSMessage::CHAT_SILENT_TALK);
    // A volume that is not known, such as 7, falls back to plain talk.
    EXPECT_EQ(CQVSMessage::ChatTypeOfVolume(7), CQVSMessage::CHAT_TALK);
    EXPECT_EQ(CQVSMessage::StrRefChatTypeOfVolume(2), CQVSMessage::CHAT_STRREF_SHOUT);
    EXPECT_EQ(CQVSMessage::StrRefChatTypeOfVolume(0), CQVSMessage::CHAT_STRREF_TALK);
}

}  // namespace
