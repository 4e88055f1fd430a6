/*
 * Checks the server's message object in both directions: client frames sent over a paired net
 * layer must reach the right reader, and server messages must come out with the expected bytes.
 * The fixture starts a server after the client layer exists and swaps in a recording message
 * object, so routed frames are stored as text instead of being carried out. Written messages are
 * either read back from the write buffer or received through the client layer and compared byte
 * for byte. The last test does without the fixture, to show what the localized calls do when no
 * server exists.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CBaseQelApp.h"
#include "CNetLayer.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CQelAliasList.h"
#include "CQelLocString.h"
#include "CTlkTable.h"
#include "FolderServerTest.h"
#include "RecordingClientApp.h"
#include "TempDir.h"
#include "TlkWriter.h"

namespace {

typedef std::vector<uint8_t> Bytes;

typedef RecordingClientApp ClientApp;

// Records the client frames the server routes to its readers.
class RecordingMessage : public CQVSMessage {
public:
    int HandlePlayerToServerMessage(uint32_t, uint8_t* frame, uint32_t size) override {
        // The text is built from pointer and size because a frame has no terminating zero. The
        // prefix tells which reader the frame was routed to.
        routed.push_back("player " + std::string(reinterpret_cast<char*>(frame), size));
        return 1;
    }
    int HandleServerAdminToServerMessage(uint32_t, uint8_t* frame, uint32_t size) override {
        routed.push_back("admin " + std::string(reinterpret_cast<char*>(frame), size));
        return 1;
    }
    std::vector<std::string> routed;
};

// A started server whose net layer paired with a client layer made first,
// as the client's layer is in the running program.
class ServerMessaging : public qeltest::FolderServerTest {
protected:
    void SetUp() override {
        // Must be null before the client layer is initialized, so that the pairing checked below
        // can come only from the two layers made here.
        ASSERT_EQ(g_pcTmpNetLayer, nullptr);
        ASSERT_EQ(clientNet.Initialize(&clientApp), 1);
        StartServer(nullptr);
        ASSERT_EQ(clientNet.m_pPeer, App()->m_pNetLayer);
        // The server's pointer takes over the recording object. The fixture keeps a second pointer
        // to it for the tests and never deletes it itself.
        delete App()->m_pQVSMessage;
        App()->m_pQVSMessage = message = new RecordingMessage();
    }
    void TearDown() override {
        StopServer();
        clientNet.ShutDown();
    }

    void ClientSends(const std::string& text) {
        // A failed ASSERT in this helper leaves only the helper, and the calling test runs on.
        ASSERT_EQ(clientNet.SendMessageToPlayer(CNetLayer::PLAYERID_SERVER,
                                                reinterpret_cast<uint8_t*>(const_cast<char*>(text.data())),
                                                static_cast<uint32_t>(text.size()), 0),
                  1);
    }
    // The body written so far, header included.
    Bytes Written() {
        uint8_t* data = nullptr;
        uint32_t length = 0;
        EXPECT_EQ(message->GetWriteMessage(&data, &length), 1);
        return Bytes(data, data + length);
    }
    // Drops the three header bytes, so the message must hold at least the header before this is
    // called.
    static Bytes Body(const Bytes& written) { return Bytes(written.begin() + 3, written.end()); }

    ClientApp clientApp;
    CNetLayer clientNet;
    RecordingMessage* message = nullptr;
};

TEST_F(ServerMessaging, APlayerConnectionIsAcceptedAndItsFramesReachTheReaders) {
    ASSERT_EQ(clientNet.StartConnectToSession(CNetLayer::PLAYERID_SERVER, "Ada", "", 10, 16), 1);
    ClientSends("pXY");
    ClientSends("sModule.Load");
    // A capital 'P' opens the frames the server sends, so coming from a client it must reach
    // neither reader.
    ClientSends("Pignored");
    Frame();
    EXPECT_EQ(App()->m_lPlayerList.Count(), 1);
    EXPECT_EQ(App()->m_lSysAdminList.Count(), 1);
    EXPECT_EQ(message->routed, (std::vector<std::string>{"player pXY", "admin sModule.Load"}));
    // The client first has to process what the server sent back and run its status loop. Only then
    // is the connecting flag expected to be 0.
    clientNet.ProcessReceivedFrames(1);
    clientNet.UpdateStatusLoop(CNetLayer::APPLICATION_CLIENT);
    EXPECT_EQ(clientNet.m_bConnecting, 0);
}

TEST_F(ServerMessaging, AConnectionOfType32IsNeitherPlayerNorAdministrator) {
    ASSERT_EQ(clientNet.StartConnectToSession(CNetLayer::PLAYERID_SERVER, "Bo", "", 10, 32), 1);
    // Sending still succeeds on the client's side; the empty record below shows that the server
    // passed neither frame on.
    ClientSends("pXY");
    ClientSends("sModule.Load");
    Frame();
    EXPECT_EQ(App()->m_lPlayerList.Count(), 0);
    EXPECT_EQ(App()->m_lSysAdminList.Count(), 0);
    EXPECT_TRUE(message->routed.empty());
}

TEST_F(ServerMessaging, FramesCarryTheHeaderAndTheServerFormsOfIds) {
    // A null buffer is accepted here because the size is 0: the client receives the three header
    // bytes alone.
    EXPECT_EQ(message->SendServerToPlayerMessage(CNetLayer::PLAYERID_ALL_PLAYERS, 5, 1, nullptr, 0), 1);
    message->CreateWriteMessage(16, 0xFFFFFFFFu, 1);
    message->WriteOBJECTIDServer(5);
    message->WriteOBJECTIDServer(0x7F000000u);
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(message->GetWriteMessage(&frame, &length), 1);
    EXPECT_EQ(message->SendServerToPlayerMessage(0, 4, 2, frame, length), 1);
    // A buffer too short for the header, or none at all, is not sent.
    uint8_t two[2] = {0, 0};
    EXPECT_EQ(message->SendServerToPlayerMessage(0, 4, 2, two, 2), 0);
    // The refused buffer must also stay untouched, so the size has to be tested before the header
    // is written.
    EXPECT_EQ(two[0], 0);
    EXPECT_EQ(message->SendServerToPlayerMessage(0, 4, 2, nullptr, 5), 0);
    clientNet.ProcessReceivedFrames(1);
    ASSERT_EQ(clientApp.frames.size(), 2u);
    EXPECT_EQ(clientApp.frames[0], (Bytes{'P', 5, 1}));
    // The id 5 travels as 0x80000005, low byte first, with four zero bytes behind it. 0x7F000000
    // goes out unchanged, without bit 31. Three header bytes and two ids of eight give 19 bytes.
    EXPECT_EQ(clientApp.frames[1], (Bytes{'P', 4, 2, 0x05, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0, 0, 0, 0}));
    // Without a paired client nothing is sent.
    clientNet.ShutDown();
    EXPECT_EQ(message->SendServerToPlayerMessage(0, 5, 1, nullptr, 0), 0);
}

TEST_F(ServerMessaging, ObjectIdsReadBackWithoutTheServerBit) {
    struct Case {
        Bytes bytes;
        uint64_t id;
        int overflow;
    };
    // An id takes eight bytes, and the second case shows that the upper four do not count:
    // 0x80000005 without bit 31 is 5 either way. Seven bytes or none give 0 and set the overflow
    // flag.
    const std::vector<Case> cases = {
        {{0x05, 0, 0, 0x80, 0, 0, 0, 0}, 5, 0},
        {{0x05, 0, 0, 0x80, 1, 0, 0, 0}, 5, 0},
        {{0, 0, 0, 0x7F, 0, 0, 0, 0}, 0x7F000000u, 0},
        {{0x05, 0, 0, 0x80, 0, 0, 0}, 0, 1},
        {{}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        message->SetReadMessage(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), 0, 0);
        EXPECT_EQ(message->ReadOBJECTIDServer(), c.id);
        EXPECT_EQ(message->MessageReadOverflow(), c.overflow);
    }
    // Once short, later reads stay past the end.
    const Bytes twelve(12, 1);
    message->SetReadMessage(twelve.data(), 12, 0, 0);
    // Takes eight of the twelve bytes. The four left are too few for the next id, and the read
    // after that must not pick them up either.
    message->ReadOBJECTIDServer();
    EXPECT_EQ(message->ReadOBJECTIDServer(), 0u);
    EXPECT_EQ(message->ReadOBJECTIDServer(), 0u);
    EXPECT_EQ(message->MessageReadOverflow(), 1);
}

// Low byte first: 1234 is 0x4D2 and becomes D2 04 00 00.
Bytes Dword(uint32_t v) {
    return Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                 static_cast<uint8_t>(v >> 24)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// A four-byte length and then the characters without a terminator, so "sie" becomes 3, 0, 0, 0,
// 's', 'i', 'e'.
Bytes Text(const std::string& text) {
    return Concat({Dword(static_cast<uint32_t>(text.size())), Bytes(text.begin(), text.end())});
}

TEST_F(ServerMessaging, LocalizedStringsAreWrittenForThePlayersLanguage) {
    CQVSPlayer* speaker = new CQVSPlayer(7);
    // With language 2 this player's texts have the keys 4 and 5 in the table below, for gender 0
    // and 1.
    speaker->m_nLanguage = 2;
    App()->m_lPlayerList.AddHead(speaker);
    struct Case {
        const char* what;
        uint32_t playerId;
        std::vector<std::pair<int, std::string>> texts;  // (language × 2 + gender, text)
        uint32_t strref;
        uint8_t gender;
        Bytes body;
    };
    // A body starts with 1 for a reference, followed by gender and number, or with 0 for a text. A
    // stored text wins over the reference 1234. The player's language and gender are tried before
    // language 0, and language 0 before the text of language 3.
    const std::vector<Case> cases = {
        {"reference only", 0xFFFFFFFFu, {}, 1234, 1, Concat({Dword(1), Bytes{1}, Dword(1234)})},
        {"nothing at all", 0xFFFFFFFFu, {}, 0xFFFFFFFFu, 0, Concat({Dword(0), Dword(0)})},
        {"only language 3", 0xFFFFFFFFu, {{6, "drei"}}, 1234, 0, Concat({Dword(0), Text("drei")})},
        {"language 0 first", 0xFFFFFFFFu, {{6, "drei"}, {0, "zero"}}, 1234, 0, Concat({Dword(0), Text("zero")})},
        {"the player's language and gender", 7, {{0, "zero"}, {5, "sie"}, {4, "er"}}, 1, 1,
         Concat({Dword(0), Text("sie")})},
        {"the player's language falls back to 0", 7, {{6, "drei"}, {0, "zero"}}, 1, 1,
         Concat({Dword(0), Text("zero")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CQelLocString text;
        text.m_dwStrRef = c.strref;
        for (const auto& [key, value] : c.texts) {
            // Key 5 splits into language 2 and gender 1, key 6 into language 3 and gender 0.
            text.AddString(key / 2, value.c_str(), static_cast<unsigned char>(key % 2));
        }
        message->CreateWriteMessage(0, c.playerId, 1);
        message->WriteCQelLocStringServer(text, c.gender);
        EXPECT_EQ(Body(Written()), c.body);
    }
}

TEST_F(ServerMessaging, NamesJoinWithOneBlankOnlyWhenBothPartsExist) {
    struct Case {
        const char* first;
        const char* second;
        const char* joined;
    };
    const Case cases[] = {{"Ada", "", "Ada"}, {"Ada", "Moss", "Ada Moss"}, {"", "Moss", "Moss"}, {"", "", ""}};
    for (const Case& c : cases) {
        CQelLocString first;
        CQelLocString second;
        first.AddString(0, c.first);
        second.AddString(0, c.second);
        // The old content must be replaced even when both names are empty, which the last case
        // checks.
        CQelString out("stale");
        EXPECT_EQ(message->GetLocStringServer(0, first, second, out, 0), 1);
        EXPECT_STREQ(out.CStr(), c.joined);
    }
}

TEST_F(ServerMessaging, TimedTextsTakeTheSoundLengthOnlyFromTheTalkTable) {
    qeltest::TempDir folder;
    qeltest::TlkFile file;
    // An empty entry fills index 0, so that the spoken line gets index 1, the reference used
    // below.
    file.entries.emplace_back("");
    file.entries.emplace_back("Welcome home.", "vo_welcome", 2.5f);
    folder.WriteFile("dialog.tlk", qeltest::WriteTlk(file));
    g_pQelBase->m_pcAliasList->Add("TLKTEST", folder.Path().c_str());
    CTlkTable table;
    ASSERT_EQ(table.AddFile(CQelString("TLKTEST:dialog"), 0), 1);
    // The global points at a local table until it is restored at the end. Keep to EXPECT in
    // between: a failing ASSERT would return early and leave the pointer aimed at a destroyed
    // table.
    CTlkTable* saved = g_pTlkTable;
    g_pTlkTable = &table;

    CQelLocString spoken;
    spoken.m_dwStrRef = 1;
    CQelString out;
    float seconds = 9.0f;
    EXPECT_EQ(message->GetLocStringServerTime(0, spoken, out, seconds, 0), 1);
    EXPECT_STREQ(out.CStr(), "Welcome home.");
    EXPECT_FLOAT_EQ(seconds, 2.5f);
    CQelLocString own;
    // The same reference as before, but the string's own text wins, and the 2.5 seconds left from
    // the last call must fall back to 0.
    own.m_dwStrRef = 1;
    own.AddString(3, "Willkommen.");
    EXPECT_EQ(message->GetLocStringServerTime(0, own, out, seconds, 0), 1);
    EXPECT_STREQ(out.CStr(), "Willkommen.");
    EXPECT_EQ(seconds, 0.0f);
    CQelLocString none;
    EXPECT_EQ(message->GetLocStringServerTime(0, none, out, seconds, 0), 1);
    EXPECT_STREQ(out.CStr(), "");
    g_pTlkTable = saved;
}

TEST(ServerMessagingWithoutServer, TheLocalizedFormsWriteAndResolveNothing) {
    // A server left running by an earlier test would make the refusals below meaningless.
    ASSERT_EQ(CServerQelAppInternal::s_pInternal, nullptr);
    CQVSMessage message;
    CQelLocString text;
    text.AddString(0, "Ada");
    message.CreateWriteMessage(0, 0xFFFFFFFFu, 1);
    message.WriteCQelLocStringServer(text, 0);
    // Three bytes are the bare header, so the localized string added nothing.
    EXPECT_EQ(message.PeekAtWriteMessageSize(), 3u);
    CQelString out("stale");
    float seconds = 1.0f;
    EXPECT_EQ(message.GetLocStringServer(0, text, text, out, 0), 0);
    // Failure still clears the output; the caller does not keep its old text.
    EXPECT_STREQ(out.CStr(), "");
    EXPECT_EQ(message.GetLocStringServerTime(0, text, out, seconds, 0), 0);
    EXPECT_EQ(seconds, 0.0f);
    EXPECT_EQ(message.SendServerToPlayerMessage(0, 5, 1, nullptr, 0), 0);
}

}  // namespace
