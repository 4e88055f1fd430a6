/*
 * Tests CNetLayer, which carries frames between a client and a server in one process: a send
 * writes straight into the peer's receive area, and ProcessReceivedFrames on the peer hands the
 * frames to its application. Frames starting with "XQ" are control traffic for connecting and stay
 * inside the layer. The first layer initialised waits in g_pcTmpNetLayer and the second pairs with
 * it, so client must come before server, and the global must be null again after each test. Most
 * tests set or read the layers' indexes and flags directly to reach the edges of the area and of
 * the connect handshake.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CBaseQelApp.h"
#include "CNetLayer.h"
#include "PVXFiles.h"
#include "TempDir.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Returns the whole warnings log, or an empty string when there is none, so a test that expects a
// warning fails on its search and not on a null file.
std::string ReadWarningsLog() {
    FILE* f = PVX_fopen("{kApplicationSupportFolderType}\\Logs\\qvcWarnings.txt", "rb");
    if (f == nullptr) {
        return "";
    }
    std::string text;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;) {
        text.append(buffer, n);
    }
    std::fclose(f);
    return text;
}

}  // namespace

// Records what a layer hands its application; onFrame runs inside the
// handler.
class RecordingApp : public CBaseQelApp {
public:
    void PlayerListChange(uint32_t playerId, int change, int flag) override {
        listChanges.push_back({static_cast<int>(playerId), change, flag});
    }
    // Keeps a copy of the bytes, because the layer may reuse its receive area once the handler
    // returns. onFrame gets a reference into frames, which stays valid only until the next frame
    // is recorded.
    int HandleMessage(uint32_t playerId, uint8_t* frame, uint32_t size, int flag) override {
        EXPECT_EQ(playerId, 0u);
        EXPECT_EQ(flag, 0);
        frames.emplace_back(frame, frame + size);
        if (onFrame) {
            onFrame(frames.back());
        }
        return 1;
    }
    float GetFPS() override { return 0.0f; }
    int ContinueMessageProcessing() override { return 0; }
    CNetLayer* GetNetLayer() override { return nullptr; }
    void ShutDownToMainMenu() override {}
    void* GetConnectionLib() override { return nullptr; }
    CQelLocString* GetModuleDescription() override { return nullptr; }
    uint32_t GetApplicationId() override { return 0; }
    void SetApplicationIdsMatch(int) override {}

    std::vector<Bytes> frames;
    // One row per call, in the order player id, change, flag; an accepted connect is expected to
    // add {0, 1, 0}.
    std::vector<std::vector<int>> listChanges;
    std::function<void(const Bytes&)> onFrame;
};

// A client layer initialised first and a server layer paired with it, in
// server mode, as the two applications set them up.
class NetLayerPair : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(g_pcTmpNetLayer, nullptr);
        client = std::make_unique<CNetLayer>();
        server = std::make_unique<CNetLayer>();
        // The order decides the roles: the first layer becomes the waiting one and the second
        // finds it and pairs with it.
        ASSERT_EQ(client->Initialize(&clientApp), 1);
        ASSERT_EQ(server->Initialize(&serverApp), 1);
        ASSERT_EQ(server->StartServerMode("Server", 16), 1);
    }
    void TearDown() override {
        // The server goes first, while the layer it is paired with still exists.
        server.reset();
        client.reset();
        EXPECT_EQ(g_pcTmpNetLayer, nullptr);
    }

    // The client sends to the server.
    int Send(const Bytes& payload) {
        return client->SendMessageToPlayer(CNetLayer::PLAYERID_SERVER, const_cast<uint8_t*>(payload.data()),
                                           static_cast<uint32_t>(payload.size()), 0);
    }
    // Fills the payload with a pattern that depends on the seed and wraps at 256, so mixed-up,
    // shifted or overwritten frames compare unequal. Byte 0 is fixed at 'p' because a control
    // frame starts with 'X'; a payload that looked like one would never reach the application.
    static Bytes Payload(uint32_t length, uint8_t seed) {
        Bytes bytes(length);
        for (uint32_t i = 0; i < length; ++i) {
            bytes[i] = static_cast<uint8_t>('p' + seed + i * 7);
        }
        if (length > 0) {
            bytes[0] = 'p';
        }
        return bytes;
    }
    // A frame starts with its payload length as a 4-byte word. The bytes are copied out because
    // the area is a plain byte array.
    uint32_t LengthWordAt(uint32_t offset) const {
        uint32_t value;
        std::memcpy(&value, server->m_aReceiveArea + offset, 4);
        return value;
    }
    // The server's area as empty at that offset.
    void EmptyServerAreaAt(uint32_t offset) {
        // Equal read and write indexes mean an empty area, wherever they stand. Setting only one
        // of them would invent unread bytes.
        server->m_nReadIndex = offset;
        server->m_nWriteIndex = offset;
    }
    // Builds the connect request bytes by hand.
    static Bytes ConnectRequest(uint8_t type, const std::string& name, int lengthByte = -1) {
        // Nine bytes of header come before the name: the tag, two zeros, the connect type at 7 and
        // the name's length at 8. No terminator follows the name. A lengthByte of -1 stores the
        // true size cut to one byte, so 256 becomes 0; another value forges a mismatch.
        Bytes bytes(9 + name.size());
        const uint8_t head[9] = {'X', 'Q', 'C', 'S', 'U', 0, 0, type,
                                 static_cast<uint8_t>(lengthByte < 0 ? name.size() : lengthByte)};
        std::memcpy(bytes.data(), head, 9);
        std::memcpy(bytes.data() + 9, name.data(), name.size());
        return bytes;
    }
    // The client drains the server's replies; being control frames, they
    // never reach its application.
    void DrainReplies() {
        client->ProcessReceivedFrames(1);
        EXPECT_TRUE(clientApp.frames.empty());
    }

    qeltest::IsolatedEnvironment env;
    RecordingApp clientApp;
    RecordingApp serverApp;
    std::unique_ptr<CNetLayer> client;
    std::unique_ptr<CNetLayer> server;
};

namespace {

TEST_F(NetLayerPair, FramesArePaddedToFourBytesAndWrapBelowTheMark) {
    struct Case {
        uint32_t start;
        uint32_t length;
    };
    // The starts near 65,536 make the first frame run past the mark in one piece. The last case is
    // the tightest: its frame takes 65,508 bytes and the second 16, together 65,524, still under
    // the limit on undrained bytes.
    const Case cases[] = {
        {0, 20}, {0, 21}, {0, 22}, {0, 23}, {4000, 0}, {65528, 1}, {65532, 100}, {65532, 65500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.length));
        EmptyServerAreaAt(c.start);
        serverApp.frames.clear();
        const Bytes first = Payload(c.length, 1);
        const Bytes second = Payload(9, 2);
        ASSERT_EQ(Send(first), 1);
        EXPECT_EQ(LengthWordAt(c.start), c.length);
        // A frame takes the 4-byte length word plus the payload padded to the next multiple of
        // four, with a full extra word when it is one already. So 20, 21, 22 and 23 bytes all take
        // 28, and an empty payload takes 8.
        const uint32_t next = c.start + 8 + c.length - c.length % 4;
        EXPECT_EQ(server->m_nWriteIndex, next);
        EXPECT_EQ(server->GetUndrainedBytes(), next - c.start);
        ASSERT_EQ(Send(second), 1);
        // The index is not wrapped when the first frame ends; the next send does that, which is
        // why m_nWriteIndex above may stand beyond the mark.
        const uint32_t secondStart = next >= CNetLayer::kWrapMark ? 0 : next;
        EXPECT_EQ(LengthWordAt(secondStart), 9u);
        server->ProcessReceivedFrames(1);
        ASSERT_EQ(serverApp.frames.size(), 2u);
        EXPECT_EQ(serverApp.frames[0], first);
        EXPECT_EQ(serverApp.frames[1], second);
        EXPECT_EQ(server->m_nReadIndex, server->m_nWriteIndex);
        EXPECT_EQ(server->GetUndrainedBytes(), 0u);
    }
}

TEST_F(NetLayerPair, WriteIndexPastTheMarkWithNothingUnreadWritesAtZero) {
    // Both indexes stand past the mark and nothing is unread. The send must start over at 0, and
    // the reader must follow it there or it would look for the frame at 65540. The write index
    // ends at 8 + 12 = 20.
    EmptyServerAreaAt(65540);
    const Bytes payload = Payload(12, 3);
    ASSERT_EQ(Send(payload), 1);
    EXPECT_EQ(LengthWordAt(0), 12u);
    EXPECT_EQ(server->m_nWriteIndex, 20u);
    server->ProcessReceivedFrames(1);
    ASSERT_EQ(serverApp.frames.size(), 1u);
    EXPECT_EQ(serverApp.frames[0], payload);
}

TEST_F(NetLayerPair, FramesSentFromAHandlerDrainInTheSameCallInOrder) {
    const Bytes a = Payload(5, 1), b = Payload(6, 2), x = Payload(7, 3), y = Payload(8, 4);
    ASSERT_EQ(Send(a), 1);
    ASSERT_EQ(Send(b), 1);
    // With argument 0 the call delivers nothing and the frames stay waiting.
    server->ProcessReceivedFrames(0);
    EXPECT_TRUE(serverApp.frames.empty());
    // Payloads of 5 and 6 bytes each take 8 + 4 = 12 bytes.
    EXPECT_EQ(server->GetUndrainedBytes(), 2 * 12u);
    // Sends two more frames while the first is still being handled. The outer drain must look at
    // the write index afresh after each frame, or x and y would be left for a later call.
    serverApp.onFrame = [&](const Bytes& frame) {
        if (frame == a) {
            // The frame being handled still counts as undrained.
            EXPECT_EQ(server->GetUndrainedBytes(), 2 * 12u);
            EXPECT_EQ(Send(x), 1);
            EXPECT_EQ(Send(y), 1);
            // A nested drain of the same area does nothing.
            server->ProcessReceivedFrames(1);
            EXPECT_EQ(serverApp.frames.size(), 1u);
        }
    };
    server->ProcessReceivedFrames(1);
    ASSERT_EQ(serverApp.frames.size(), 4u);
    EXPECT_EQ(serverApp.frames[0], a);
    EXPECT_EQ(serverApp.frames[1], b);
    EXPECT_EQ(serverApp.frames[2], x);
    EXPECT_EQ(serverApp.frames[3], y);
    EXPECT_EQ(server->GetUndrainedBytes(), 0u);
}

// The undrained count is exact across the wrap: sends stop below 65,536
// undrained bytes, and nothing accepted is overwritten.
TEST_F(NetLayerPair, AFullAreaRefusesTheNextSendAndKeepsEveryEarlierFrame) {
    // From 40000 the wrap comes in the middle: the 26th frame ends at 66144, so the 27th starts at
    // 0. From 65532 it comes right after the first frame.
    for (uint32_t start : {0u, 40000u, 65532u}) {
        SCOPED_TRACE(start);
        EmptyServerAreaAt(start);
        serverApp.frames.clear();
        std::vector<Bytes> sent;
        // Has no end condition: the loop stops at the first refusal, and the ASSERT_LT at its end
        // stops it if the refusal never comes. Five lengths in turn take 1004, 1004, 1004, 1008
        // and 1008 bytes, so 65 frames use 65,364 bytes and the 66th no longer fits.
        for (uint8_t seed = 0;; ++seed) {
            const Bytes payload = Payload(997 + seed % 5, seed);
            const uint32_t before = server->GetUndrainedBytes();
            if (Send(payload) == 0) {
                EXPECT_GE(before + CNetLayer::FrameSize(static_cast<uint32_t>(payload.size())),
                          CNetLayer::kMaxUndrained);
                // A refused send must leave the area untouched, with no part of the frame counted.
                EXPECT_EQ(server->GetUndrainedBytes(), before);
                break;
            }
            sent.push_back(payload);
            ASSERT_LT(server->GetUndrainedBytes(), CNetLayer::kMaxUndrained);
        }
        EXPECT_GT(sent.size(), 60u);
        server->ProcessReceivedFrames(1);
        EXPECT_EQ(serverApp.frames, sent);
    }
    EXPECT_NE(ReadWarningsLog().find("receive area full"), std::string::npos);
}

// Undrained bytes stay below the limit: a frame that would bring them to
// exactly kMaxUndrained is refused, one that stops a word short is taken.
TEST_F(NetLayerPair, TheAreaTakesFramesUpToOneWordBelowTheLimit) {
    const uint32_t first = 60000;
    ASSERT_EQ(Send(Bytes(first, 'a')), 1);
    // The first frame takes 60,008 bytes, which leaves 5,528. A payload of 5,520 needs all of that
    // and is refused; one of 5,516 needs 5,524 and brings the count to 65,532.
    const uint32_t left = CNetLayer::kMaxUndrained - server->GetUndrainedBytes();
    ASSERT_EQ(left, CNetLayer::kMaxUndrained - CNetLayer::FrameSize(first));
    EXPECT_EQ(Send(Bytes(left - 8, 'b')), 0) << "exactly at the limit";
    EXPECT_EQ(Send(Bytes(left - 12, 'c')), 1) << "one word below";
    EXPECT_EQ(server->GetUndrainedBytes(), CNetLayer::kMaxUndrained - 4);
    server->ProcessReceivedFrames(1);
}

TEST_F(NetLayerPair, APayloadOverTheLimitIsRefusedAndLogged) {
    // This refusal happens before anything is written, so the server's write index stays at 0.
    Bytes huge(CNetLayer::kMaxPayload + 1, 'p');
    EXPECT_EQ(Send(huge), 0);
    EXPECT_EQ(server->m_nWriteIndex, 0u);
    EXPECT_NE(ReadWarningsLog().find("payload too long"), std::string::npos);
    // The longest payload an empty area takes.
    EXPECT_EQ(Send(Bytes(65527, 'p')), 1);
    server->ProcessReceivedFrames(1);
    // Even an empty area refuses this one. 65,527 bytes take a frame of 65,532, but 65,528 is a
    // multiple of four, gets a full extra word and comes to 65,536, the limit itself.
    EXPECT_EQ(Send(Bytes(65528, 'p')), 0);
}

TEST_F(NetLayerPair, APlayerConnectIsAcceptedAndReturnsToIdleOnTheClientsStatusLoop) {
    ASSERT_EQ(client->StartConnectToSession(CNetLayer::PLAYERID_SERVER, "Ada", "secret", 10,
                                            CNetLayer::CONNECTTYPE_PLAYER),
              1);
    EXPECT_EQ(LengthWordAt(0), 12u);
    // The literal is split before "Ada" because A, d and a are hex digits and would otherwise
    // become part of the \x03 escape. The 12 bytes are the nine of the header and the name;
    // "secret" is not among them.
    EXPECT_EQ(std::memcmp(server->m_aReceiveArea + 4, "XQCSU\0\0\x10\x03" "Ada", 12), 0);
    // A pending connect refuses another.
    EXPECT_EQ(client->StartConnectToSession(CNetLayer::PLAYERID_SERVER, "Ada", "", 10, 16), 0);
    server->ProcessReceivedFrames(1);
    EXPECT_TRUE(serverApp.frames.empty());
    ASSERT_EQ(serverApp.listChanges.size(), 1u);
    EXPECT_EQ(serverApp.listChanges[0], (std::vector<int>{0, 1, 0}));
    // The id does not select anyone here: 12345 gives the same record that other tests read with
    // 0.
    CNetLayerPlayerInfo* info = server->GetPlayerInfo(12345);
    EXPECT_EQ(info->m_bConnected, 1);
    EXPECT_STREQ(info->m_sPlayerName.CStr(), "Ada");
    EXPECT_EQ(info->m_bPlayer, 1);
    EXPECT_EQ(info->m_bSysAdmin, 1);
    // The reply waits in the client's area.
    uint32_t replyLength;
    std::memcpy(&replyLength, client->m_aReceiveArea, 4);
    ASSERT_EQ(replyLength, 10u);
    EXPECT_EQ(std::memcmp(client->m_aReceiveArea + 4, "XQCRAC\x10U\0\0", 10), 0);
    DrainReplies();
    // Draining the reply only marks the connect as accepted. It stays pending until the client's
    // status loop runs, which clears both flags and allows the next connect.
    EXPECT_EQ(client->m_bAccepted, 1);
    // The server's status loop does not end a client's connect.
    client->UpdateStatusLoop(CNetLayer::APPLICATION_SERVER);
    EXPECT_EQ(client->m_bConnecting, 1);
    client->UpdateStatusLoop(CNetLayer::APPLICATION_CLIENT);
    EXPECT_EQ(client->m_bConnecting, 0);
    EXPECT_EQ(client->m_bAccepted, 0);
    EXPECT_EQ(client->StartConnectToSession(CNetLayer::PLAYERID_SERVER, "Ada", "", 10, 16), 1);
}

TEST_F(NetLayerPair, ConnectTypesSetTheFlagsOfTheirTable) {
    struct Case {
        uint8_t type;
        int player;
        int sysAdmin;
        char answer;
    };
    // Type 5 is not a known one and gets 'P' with no list change. Its flags still read 1 and 1,
    // not the 0 and 1 that type 64 left just before, so the request rewrites them even when it is
    // not accepted.
    const Case cases[] = {{16, 1, 1, 'C'}, {32, 0, 0, 'C'}, {64, 0, 1, 'C'}, {5, 1, 1, 'P'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        serverApp.listChanges.clear();
        // A connect answered with 'P' stays pending and would make the next one fail, so the flag
        // is cleared by hand and the cases can stand in any order.
        client->m_bConnecting = 0;
        ASSERT_EQ(client->StartConnectToSession(CNetLayer::PLAYERID_SERVER, "Bo", "", 10, c.type), 1);
        server->ProcessReceivedFrames(1);
        CNetLayerPlayerInfo* info = server->GetPlayerInfo(0);
        EXPECT_EQ(info->m_bPlayer, c.player);
        EXPECT_EQ(info->m_bSysAdmin, c.sysAdmin);
        EXPECT_EQ(serverApp.listChanges.size(), c.answer == 'C' ? 1u : 0u);
        // The 10-byte reply takes a frame of 16 bytes, so the newest one starts 16 before the
        // write index. Past its 4-byte length word, byte 5 is the answer and byte 6 repeats the
        // type.
        const uint32_t at = client->m_nWriteIndex - 16;
        EXPECT_EQ(client->m_aReceiveArea[at + 4 + 5], static_cast<uint8_t>(c.answer));
        EXPECT_EQ(client->m_aReceiveArea[at + 4 + 6], c.type);
        DrainReplies();
        // Only an accepting reply ends the connect; 'P' leaves it pending.
        client->UpdateStatusLoop(CNetLayer::APPLICATION_CLIENT);
        EXPECT_EQ(client->m_bConnecting, c.answer == 'C' ? 0 : 1);
    }
}

TEST_F(NetLayerPair, MalformedConnectRequestsGetNoReply) {
    // Each request is sent whole, so only its content can be wrong. The name length must match the
    // bytes that follow exactly: 4 and 2 for "Ada" both fail, and so does 256, stored as 0. The
    // "XQ" frames with no known tag are swallowed as well and do not reach the application.
    const std::vector<Bytes> requests = {
        Bytes{'X', 'Q', 'C', 'S', 'U', 0, 0, 16},  // under 9 bytes
        ConnectRequest(16, "Ada", 4),              // length byte too large
        ConnectRequest(16, "Ada", 2),              // length byte too small
        ConnectRequest(16, std::string(256, 'n')), // a name of 256 bytes wraps the length byte
        Bytes{'X', 'Q', 'Z', 'Z', 'U', 0, 0, 16, 0},
        Bytes{'X', 'Q'},
    };
    for (const Bytes& request : requests) {
        SCOPED_TRACE(request.size());
        ASSERT_EQ(Send(request), 1);
        server->ProcessReceivedFrames(1);
        EXPECT_TRUE(serverApp.frames.empty());
        EXPECT_TRUE(serverApp.listChanges.empty());
        EXPECT_EQ(server->GetPlayerInfo(0)->m_bConnected, 0);
        // Replies would land in the client's area, so an index still at 0 proves that none was
        // sent.
        EXPECT_EQ(client->m_nWriteIndex, 0u);
    }
    // Through the client's own sender, too.
    ASSERT_EQ(client->StartConnectToSession(CNetLayer::PLAYERID_SERVER, std::string(300, 'n').c_str(), "", 10, 16),
              1);
    // The client sends the 300-byte name without complaint, but its length byte holds 300 - 256 =
    // 44. The server sees the mismatch and stays silent.
    server->ProcessReceivedFrames(1);
    EXPECT_EQ(client->m_nWriteIndex, 0u);
    // A layer not in server mode ignores a well-formed request.
    server->EndServerMode();
    ASSERT_EQ(Send(ConnectRequest(16, "Ada")), 1);
    server->ProcessReceivedFrames(1);
    EXPECT_EQ(client->m_nWriteIndex, 0u);
}

TEST_F(NetLayerPair, RepliesOfTheWrongSizeOrWhileIdleAreIgnored) {
    // Sends the bytes as the server and drains them on the client at once, so each reply is judged
    // alone and under the flags set at that moment.
    auto reply = [&](const Bytes& bytes) {
        server->SendMessageToPlayer(0, const_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), 0);
        client->ProcessReceivedFrames(1);
    };
    const Bytes accept = {'X', 'Q', 'C', 'R', 'A', 'C', 16, 'U', 0, 0};
    reply(accept);  // not connecting
    EXPECT_EQ(client->m_bAccepted, 0);
    // Set by hand, so the client is connecting without a request that the server could answer
    // itself.
    client->m_bConnecting = 1;
    Bytes longer = accept;
    longer.push_back(0);
    reply(longer);
    reply(Bytes(accept.begin(), accept.end() - 1));
    EXPECT_EQ(client->m_bAccepted, 0);
    // The same bytes at their right length are accepted, so the 11-byte and 9-byte versions before
    // were ignored for their size alone.
    reply(accept);
    EXPECT_EQ(client->m_bAccepted, 1);
}

TEST(NetLayer, PairingShutDownAndTheUnpairedLayer) {
    ASSERT_EQ(g_pcTmpNetLayer, nullptr);
    RecordingApp app;
    CNetLayer client;
    uint8_t byte = 'P';
    // Unpaired: nothing is sent, but the connect still becomes pending.
    EXPECT_EQ(client.SendMessageToPlayer(0, &byte, 1, 0), 0);
    // Before Initialize there is nothing to shut down, and the call reports 0.
    EXPECT_EQ(client.ShutDown(), 0);
    ASSERT_EQ(client.Initialize(&app), 1);
    EXPECT_EQ(g_pcTmpNetLayer, &client);
    // A second initialisation neither rebinds nor pairs the layer with itself.
    EXPECT_EQ(client.Initialize(&app), 0);
    EXPECT_EQ(client.m_pPeer, nullptr);
    EXPECT_EQ(client.StartConnectToSession(CNetLayer::PLAYERID_SERVER, "Ada", "", 10, 16), 1);
    EXPECT_EQ(client.m_bConnecting, 1);
    // Two rounds show that the client outlives its servers: it stays in g_pcTmpNetLayer while
    // paired, so each new server finds it there. Without that the second round would have no peer.
    for (int game = 0; game < 2; ++game) {
        auto server = std::make_unique<CNetLayer>();
        ASSERT_EQ(server->Initialize(&app), 1);
        EXPECT_EQ(client.m_pPeer, server.get());
        EXPECT_EQ(server->m_pPeer, &client);
        EXPECT_EQ(g_pcTmpNetLayer, &client);
        EXPECT_EQ(client.SendMessageToPlayer(0, &byte, 1, 0), 1);
        // Starting and ending server mode report 1 only when they change the state; a repeat gives
        // 0.
        EXPECT_EQ(server->StartServerMode("Server", 16), 1);
        EXPECT_EQ(server->StartServerMode("Server", 16), 0);
        EXPECT_EQ(server->EndServerMode(), 1);
        EXPECT_EQ(server->EndServerMode(), 0);
        EXPECT_EQ(server->ShutDown(), 1);
        // The server's ShutDown must clear the client's pointer too, since the server is destroyed
        // at the end of this round and a later send would write into freed memory.
        EXPECT_EQ(client.m_pPeer, nullptr);
        EXPECT_EQ(client.SendMessageToPlayer(0, &byte, 1, 0), 0);
    }
    EXPECT_EQ(client.ShutDown(), 1);
    EXPECT_EQ(g_pcTmpNetLayer, nullptr);
}

}  // namespace

// Dropping drains the area: the application's frames are not handed on and
// do not come back later, a connect request among them is still answered.
TEST_F(NetLayerPair, DroppedFramesAreGoneAndControlFramesStillAnswered) {
    // The connect request stands between two application frames, so dropping has to go on past it
    // and still handle it on the way.
    ASSERT_EQ(Send(Payload(5, 1)), 1);
    ASSERT_EQ(client->StartConnectToSession(CNetLayer::PLAYERID_SERVER, "Ada", "", 10,
                                            CNetLayer::CONNECTTYPE_PLAYER),
              1);
    ASSERT_EQ(Send(Payload(9, 2)), 1);
    server->DropReceivedFrames();
    EXPECT_TRUE(serverApp.frames.empty());
    // The area is empty afterwards, so the dropped frames no longer count against the limit.
    EXPECT_EQ(server->m_nReadIndex, server->m_nWriteIndex);
    EXPECT_EQ(server->GetPlayerInfo(0)->m_bConnected, 1) << "the connect request was answered";
    server->ProcessReceivedFrames(1);
    EXPECT_TRUE(serverApp.frames.empty()) << "nothing dropped is handled later";
    // Dropping is a single act and not a mode: a frame sent afterwards is delivered as usual, and
    // alone.
    ASSERT_EQ(Send(Payload(4, 3)), 1);
    server->ProcessReceivedFrames(1);
    ASSERT_EQ(serverApp.frames.size(), 1u);
    EXPECT_EQ(serverApp.frames[0], Payload(4, 3));
}
