/*
 * Checks how messages written on one side read on the other: object ids crossing between server
 * and client, the unlock order sent through a net layer, and localized strings that are either
 * plain text or talk-table references. Each test writes a message, takes its bytes and gives them
 * to a reader. The readers are also run past the end of their data, where they must return empty
 * values and raise the overflow flag.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../../../libsource/qelresman/test_CQelResManFixture.h"
#include "CNetLayer.h"
#include "CQVCMessage.h"
#include "CQVSMessage.h"
#include "CTlkTable.h"
#include "TlkWriter.h"

namespace {

// The body of a message written on one side, as the other side gets it.
std::vector<uint8_t> Body(CQVMessage& message) {
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    EXPECT_EQ(message.GetWriteMessage(&frame, &length), 1);
    // The first three bytes are the frame header, which SetReadMessage is not given in these
    // tests. A null frame yields an empty body.
    return frame != nullptr ? std::vector<uint8_t>(frame + 3, frame + length) : std::vector<uint8_t>();
}

TEST(ClientMessage, ObjectIdsBetweenTheHalves) {
    CQVSMessage server;
    server.CreateWriteMessage(16, 0xFFFFFFFF, 1);
    server.WriteOBJECTIDServer(5);
    server.WriteOBJECTIDServer(0x7F000000);
    std::vector<uint8_t> down = Body(server);
    // Each id takes eight bytes, lowest byte first. Id 5 leaves the server with the top bit of its
    // low half set, as 0x80000005, while 0x7F000000 goes out unchanged.
    EXPECT_EQ(down, (std::vector<uint8_t>{5, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0, 0, 0, 0}));

    CQVCMessage client;
    client.SetReadMessage(down.data(), uint32_t(down.size()), 0xFFFFFFFF, 1);
    uint64_t twin = client.ReadOBJECTIDClient();
    EXPECT_EQ(twin, 0x80000005u);
    EXPECT_EQ(client.ReadOBJECTIDClient(), 0x7F000000u);
    EXPECT_EQ(client.MessageReadOverflow() | client.MessageReadUnderflow(), 0);

    client.CreateWriteMessage(8, 0xFFFFFFFF, 1);
    client.WriteOBJECTIDClient(twin);
    std::vector<uint8_t> up = Body(client);
    server.SetReadMessage(up.data(), uint32_t(up.size()), 0, 1);
    // The round trip undoes the mark: the client's 0x80000005 is 5 again for the server.
    EXPECT_EQ(server.ReadOBJECTIDServer(), 5u);
    EXPECT_EQ(server.ReadOBJECTIDServer(), 0u) << "short";
    EXPECT_EQ(server.MessageReadOverflow(), 1);
    // Seven bytes are one short of an id, so the read gives 0 and not a partial value.
    client.SetReadMessage(up.data(), 7, 0, 1);
    EXPECT_EQ(client.ReadOBJECTIDClient(), 0u);
    EXPECT_EQ(client.MessageReadOverflow(), 1);
}

// A net layer that keeps the frames handed to it.
class FrameLayer : public CNetLayer {
public:
    int SendMessageToPlayer(uint32_t playerId, uint8_t* data, uint32_t length, uint32_t) override {
        m_nPlayer = playerId;
        // The bytes are copied, so the frame can still be read after the send returns; a later
        // send replaces it.
        m_vFrame.assign(data, data + length);
        return 1;
    }
    uint32_t m_nPlayer = 0;
    std::vector<uint8_t> m_vFrame;
};

TEST(ClientMessage, UnlockOrderCarriesTheTargetAndTheTool) {
    FrameLayer layer;
    CQVCMessage client;
    EXPECT_EQ(client.SendPlayerToServerInput_UnlockObject(0x80000005, 0x7F000000), 0) << "no layer";
    client.SetNetLayer(&layer);
    EXPECT_EQ(client.SendPlayerToServerInput_UnlockObject(0x80000005, 0x80000009), 1);
    EXPECT_EQ(layer.m_nPlayer, CNetLayer::PLAYERID_SERVER);
    // Three header bytes and two ids of eight bytes each.
    ASSERT_EQ(layer.m_vFrame.size(), 3u + 16u);
    EXPECT_EQ(layer.m_vFrame[0], 'p');
    EXPECT_EQ(layer.m_vFrame[1], 6);
    EXPECT_EQ(layer.m_vFrame[2], 12);
    CQVSMessage server;
    server.SetReadMessage(layer.m_vFrame.data() + 3, 16, 0, 1);
    EXPECT_EQ(server.ReadOBJECTIDServer(), 5u);
    EXPECT_EQ(server.ReadOBJECTIDServer(), 9u);
    EXPECT_EQ(server.MessageReadOverflow(), 0);
}

// Entry 1 has a different text, sound and length in each table, so a result shows which gender was
// used. Only "HD0:dialog" is added by name, yet the female texts are found too.
class LocStrings : public qeltest::ResManTest {
protected:
    void SetUp() override {
        qeltest::ResManTest::SetUp();
        qeltest::TlkFile male;
        male.entries = {{"zero"}, {"The door is locked.", "vo_door", 1.25f}};
        Write("dialog.tlk", qeltest::WriteTlk(male));
        qeltest::TlkFile female;
        female.entries = {{"zero F"}, {"The door is locked (F).", "vo_door_f", 2.0f}};
        Write("dialogf.tlk", qeltest::WriteTlk(female));
        ASSERT_EQ(m_table.AddFile(CQelString("HD0:dialog"), 0), 1);
        g_pTlkTable = &m_table;
    }
    void TearDown() override {
        // The global is cleared first because m_table is a member and dies with the fixture.
        g_pTlkTable = nullptr;
        qeltest::ResManTest::TearDown();
    }
    CTlkTable m_table;
};

TEST_F(LocStrings, TextOrTalkTableReference) {
    CQVMessage out;
    out.CreateWriteMessage(0, 0, 1);
    // Flag 0 means the text itself follows; flag 1 means a gender byte and a talk-table reference
    // follow.
    out.WriteBOOL(0);
    out.WriteCQelString(CQelString("Plain"));
    for (uint8_t gender : {0, 1}) {
        out.WriteBOOL(1);
        out.WriteBYTE(gender);
        out.WriteDWORD(1);
    }
    out.WriteBOOL(1);
    out.WriteBYTE(0);
    out.WriteDWORD(900);  // not in the table
    out.WriteBOOL(1);     // cut short
    std::vector<uint8_t> body = Body(out);

    CQVCMessage in;
    in.SetReadMessage(body.data(), uint32_t(body.size()), 0xFFFFFFFF, 1);
    // Both outputs start with leftover values to prove that a plain text resets them.
    CResRef sound("stale");
    float length = 9.0f;
    EXPECT_STREQ(in.ReadCQelLocStringClient(sound, &length).CStr(), "Plain");
    EXPECT_FALSE(sound.IsValid());
    EXPECT_EQ(length, 0.0f);
    EXPECT_STREQ(in.ReadCQelLocStringClient(sound, &length).CStr(), "The door is locked.");
    EXPECT_TRUE(sound == CResRef("vo_door"));
    EXPECT_EQ(length, 1.25f);
    EXPECT_STREQ(in.ReadCQelLocStringClient(sound, nullptr).CStr(), "The door is locked (F).");
    EXPECT_TRUE(sound == CResRef("vo_door_f"));
    EXPECT_STREQ(in.ReadCQelLocStringClient(sound, &length).CStr(), "");
    EXPECT_FALSE(sound.IsValid());
    EXPECT_EQ(length, 0.0f);
    // The last flag is still unread here, hence the underflow; the next read takes it and runs out
    // of data.
    EXPECT_EQ(in.MessageReadUnderflow(), 1);
    EXPECT_STREQ(in.ReadCQelLocStringClient().CStr(), "") << "no reference 0 fetched for a short body";
    EXPECT_EQ(in.MessageReadOverflow(), 1);
}

}  // namespace
