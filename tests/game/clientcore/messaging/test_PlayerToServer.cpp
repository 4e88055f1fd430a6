/*
 * Checks the frames the client sends to the server, byte by byte or by body size. A test calls a
 * send method on m_pMessage, and the fake net layer m_cNet records the frame: the byte 'p', a
 * major and a minor number, then the body. SentBody hands back the body for a given major and
 * minor. The level-up tests fill two sets of statistics and compare the body built from their
 * differences, which needs g_pRules and a power table in place first. The login tests put
 * character files into alias folders and look for their contents in the frame.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "AreaMessageWriter.h"
#include "CGuiInGame.h"
#include "CQVCCreatureStats.h"
#include "CQVCLevelUpStats.h"
#include "CQVRules.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "MessagingWorld.h"

namespace messagingtest {
namespace {

// The id that stands for no object. As an 8-byte little-endian field it is 00 00 00 7F 00 00 00
// 00.
constexpr uint64_t kNone = 0x7F000000;

// Copies the four bytes out because a float in a body can start at an unaligned offset. There is
// no bounds check, so assert the body size before calling.
float FloatAt(const Bytes& body, size_t at) {
    float value = 0.0f;
    std::memcpy(&value, body.data() + at, sizeof(value));
    return value;
}

using PlayerToServerTest = MessagingTest;

TEST_F(PlayerToServerTest, WireBytesOfTheOrders) {
    EXPECT_EQ(m_pMessage->SendPlayerToServerStatus_RequestStatus(), 1);
    ASSERT_EQ(m_cNet.sent.size(), 1u);
    // 0x70 is 'p'. A request without a body is just the three header bytes.
    EXPECT_EQ(m_cNet.sent[0], (Bytes{0x70, 0x01, 0x00}));
    EXPECT_EQ(m_cNet.to[0], CNetLayer::PLAYERID_SERVER);
    m_cNet.sent.clear();

    // Sub-property 255, no target and the origin leave three flags only.
    m_pMessage->SendPlayerToServerInput_UseItem(0x80000007, 3, 255, kNone, Vector(0, 0, 0));
    Bytes body = SentBody(6, 9);
    // 8 bytes of item id, 1 of property and three 4-byte flags make 21. An absent part still costs
    // its flag.
    EXPECT_EQ(body.size(), 21u);
    EXPECT_EQ(body[8], 3);
    m_pMessage->SendPlayerToServerInput_UseItem(0x80000007, 3, 4, 0x80000009, Vector(0, 0, 0.0001f));
    body = SentBody(6, 9);
    // Each flag is now followed by its value: id 8, property 1, flag 4, sub-property 1, flag 4,
    // target 8, flag 4, point 12. The sub-property therefore sits at offset 8 + 1 + 4 = 13. A
    // height of 0.0001 is enough for the point to be sent here, while a cast drops a point that
    // close to the origin.
    ASSERT_EQ(body.size(), 8u + 1 + 4 + 1 + 4 + 8 + 4 + 12);
    EXPECT_EQ(body[13], 4);
    EXPECT_FLOAT_EQ(FloatAt(body, body.size() - 4), 0.0001f);

    // A cast at a target and a point: the point goes up 0.3.
    m_pMessage->SendPlayerToServerInput_CastSpell(77, 1, 0, 0, 0, Vector(1, 2, 3), 0x80000009);
    body = SentBody(6, 18);
    // An 8-byte head, the target id at 8 to 15, then the point with x at 16 and z at 24. The last
    // byte of the head holds the flags, and 0x3 marks target and point together.
    ASSERT_EQ(body.size(), 4u + 4 + 8 + 12);
    EXPECT_EQ(body[7], 0x3);
    EXPECT_FLOAT_EQ(FloatAt(body, 16), 1.0f);
    EXPECT_FLOAT_EQ(FloatAt(body, 24), 3.0f + 0.3f);
    // 0.001 squared is below the threshold: no point is sent.
    m_pMessage->SendPlayerToServerInput_CastSpell(77, 1, 0, 0, 1, Vector(0.001f, 0, 0), kNone);
    body = SentBody(6, 18);
    ASSERT_EQ(body.size(), 8u);
    // Only the head is left. The target and point bits are clear, and 0x4 comes from the fifth
    // argument, which is 1 here and was 0 in the cast before.
    EXPECT_EQ(body[7], 0x4);

    // The call is stored rather than made, so that each send runs inside its own trace and is
    // checked before the next. The size counts the body without the three header bytes.
    struct Case {
        const char* what;
        std::function<int()> send;
        uint8_t major, minor;
        size_t size;
    };
    // Ids take 8 bytes and strings a 4-byte length plus their text. The save body is thus 4 for
    // the number, 4 + 5 for "Game2" and 4 + 4 for "Mine", 21 in all.
    const Case cases[] = {
        {"login from module", [&] { return m_pMessage->SendPlayerToServerLogin_LoginIFOCharacter(); }, 2, 15,
         0},
        {"module loaded", [&] { return m_pMessage->SendPlayerToServerModule_ModuleLoaded(); }, 3, 2, 0},
        {"area loaded", [&] { return m_pMessage->SendPlayerToServerArea_AreaLoaded(); }, 4, 3, 0},
        {"attack", [&] { return m_pMessage->SendPlayerToServerInput_Attack(1, 5); }, 6, 2, 10},
        {"door", [&] { return m_pMessage->SendPlayerToServerInput_ChangeDoorState(1, 10021); }, 6, 3, 10},
        {"skill", [&] { return m_pMessage->SendPlayerToServerInput_UseSkill(1, 2, 3, Vector(1, 2, 3)); }, 6,
         7, 22},
        {"dialog", [&] { return m_pMessage->SendPlayerToServerInput_Dialog(1); }, 6, 8, 8},
        {"use object", [&] { return m_pMessage->SendPlayerToServerInput_UseObject(1); }, 6, 11, 8},
        {"unlock", [&] { return m_pMessage->SendPlayerToServerInput_UnlockObject(1, 2); }, 6, 12, 16},
        {"abort drive", [&] { return m_pMessage->SendPlayerToServerInput_AbortDriveControl(); }, 6, 33, 0},
        {"give", [&] { return m_pMessage->SendPlayerToServerInput_GiveItem(1, 2, 3, 4); }, 6, 36, 28},
        {"blade", [&] { return m_pMessage->SendPlayerToServerInput_DoorBlade(1); }, 6, 37, 8},
        {"switch", [&] { return m_pMessage->SendPlayerToServerInput_SwitchWeapons(1, 1); }, 6, 38, 12},
        {"equip", [&] { return m_pMessage->SendPlayerToServerInventory_Equip(1, 16); }, 12, 1, 12},
        {"inventory", [&] { return m_pMessage->SendPlayerToServerGuiInventory_Status(1); }, 13, 1, 1},
        {"resurrect", [&] { return m_pMessage->SendPlayerToServerCheat_Resurrect(); }, 15, 2, 0},
        {"invulnerable", [&] { return m_pMessage->SendPlayerToServerCheat_Invulnerability(); }, 15, 4, 0},
        {"container", [&] { return m_pMessage->SendPlayerToServerGuiContainer_Close(1, 0); }, 25, 2, 12},
        {"quests", [&] { return m_pMessage->SendPlayerToServerJournalMessage_QuestScreenOpen(); }, 28, 10, 0},
        {"save", [&] { return m_pMessage->SendPlayerToServerModule_SaveGame(3, "Game2", "Mine"); }, 3, 4, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.send(), 1);
        EXPECT_EQ(SentBody(c.major, c.minor).size(), c.size);
    }
}

TEST_F(PlayerToServerTest, DialogPauseAndFrameLimit) {
    App()->m_pInGameGui->SetGlobalDialogState(1);
    // The suppressed request still answers 1, so a caller cannot tell from the result that nothing
    // was sent.
    EXPECT_EQ(m_pMessage->SendPlayerToServerInput_Dialog(0x80000003), 1);
    EXPECT_TRUE(m_cNet.sent.empty()) << "no dialog request during a conversation";
    App()->m_pInGameGui->SetGlobalDialogState(0);

    // The pause toggle reaches no server here and sends no frame.
    EXPECT_EQ(m_pMessage->SendPlayerToServerInput_TogglePauseRequest(), 1);
    EXPECT_TRUE(m_cNet.sent.empty());

    // A frame above what the net layer carries is refused before it.
    Bytes big(CNetLayer::kMaxPayload + 1);
    // The fake net layer records a frame even when it answers 0, as the last check of this test
    // shows. An empty record therefore proves that the refusal came before the net layer was
    // called.
    EXPECT_EQ(m_pMessage->SendPlayerToServerMessage(9, 1, big.data(), static_cast<uint32_t>(big.size())), 0);
    // A null body is accepted only with length 0.
    EXPECT_EQ(m_pMessage->SendPlayerToServerMessage(9, 1, nullptr, 5), 0);
    EXPECT_TRUE(m_cNet.sent.empty());
    // The net layer's refusal is passed back.
    m_cNet.answer = 0;
    EXPECT_EQ(m_pMessage->SendPlayerToServerMessage(9, 1, nullptr, 0), 0);
    EXPECT_EQ(m_cNet.sent.back(), (Bytes{'p', 9, 1}));
}

// Gives both statistics the same class, feat, powers and second ability score, so that a
// difference in a body comes from what the test itself changes. The two objects are members: they
// are built before SetUp and destroyed after TearDown, at times when g_pRules does not point at
// these rules.
class LevelUpTest : public MessagingTest {
protected:
    void SetUp() override {
        MessagingTest::SetUp();
        m_pRules = new CQVRules();
        g_pRules = m_pRules;
        m_pRules->m_nNumSkills = 8;
        // Known powers are rows of the power table.
        delete m_pRules->m_pSpellArray;
        // 256 rows cover the power ids 100, 101 and 200 used below.
        m_pRules->m_pSpellArray = new CQVSpellArray();
        m_pRules->m_pSpellArray->m_pSpells = new CQVSpell[256];
        m_pRules->m_pSpellArray->m_nNumSpells = 256;
        for (CQVCLevelUpStats* stats : {&before, &after}) {
            stats->m_nNumClasses = 1;
            stats->SetClass(0, 4);
            stats->AddFeat(10);
            stats->AddKnownSpell(0, 100);
            stats->AddKnownSpell(0, 101);
            stats->m_nAbilityScore[1] = 14;
        }
        // Only the old statistics get a level here. Each test sets the new one, because the level
        // decides whether an ability is written.
        before.SetClassLevel(0, 7);
    }
    void TearDown() override {
        // The global is cleared before the rules it points at are deleted.
        g_pRules = nullptr;
        delete m_pRules;
        MessagingTest::TearDown();
    }

    CQVRules* m_pRules = nullptr;
    CQVCLevelUpStats before, after;
};

TEST_F(LevelUpTest, ChangesBetweenTheStatistics) {
    after.SetClassLevel(0, 8);
    after.m_nAbilityScore[0] = 9;
    // Two scores rise, but the body has room for one ability index, and the lower index 0 is the
    // one written.
    after.m_nAbilityScore[1] = 15;
    after.m_nSkillRank[2] = 3;
    // A negative change travels as one signed byte, so -1 becomes 0xFF.
    after.m_nSkillRank[5] = -1;
    after.m_nSkillPoints = 2;
    after.AddFeat(20);
    after.RemoveKnownSpell(0, 100);
    after.AddKnownSpell(0, 200);
    EXPECT_EQ(m_pMessage->SendPlayerToServer_LevelUp(before, after), 1);
    // The skill mask has one bit per changed skill: 1 << 2 plus 1 << 5 is 0x24. One byte per set
    // bit follows, lowest skill first. Feat ids take two bytes and power ids four, each list after
    // a count byte.
    const Bytes expected = {4,    0,                   // class, strength grew first
                            0x24, 0,   0, 0, 3, 0xFF,  // skills 2 and 5
                            2,    0,                   // unspent points
                            1,    20,  0,              // one new feat
                            1,    200, 0, 0, 0,        // power learnt
                            1,    100, 0, 0, 0};       // power forgotten
    EXPECT_EQ(SentBody(29, 0), expected);

    // Level 7 writes no ability; nothing changed writes mask 0.
    after.SetClassLevel(0, 7);
    // This object has none of the feats or powers of the old one, so only the class and the skill
    // mask are compared and the rest of the body is left open.
    CQVCLevelUpStats same;
    same.m_nNumClasses = 1;
    same.SetClass(0, 4);
    same.SetClassLevel(0, 7);
    same.m_nAbilityScore[0] = 1;
    EXPECT_EQ(m_pMessage->SendPlayerToServer_LevelUp(before, same), 1);
    const Bytes body = SentBody(29, 0);
    ASSERT_GE(body.size(), 5u);
    EXPECT_EQ(body[0], 4);
    EXPECT_EQ(Bytes(body.begin() + 1, body.begin() + 5), (Bytes{0, 0, 0, 0}));
}

using LoginTest = MessagingTest;

TEST_F(LoginTest, CharacterFileByName) {
    WriteInAlias("TEMP", "player1.qic", "GFF TEMP");
    WriteInAlias("LOCALVAULT", "test.qic", "VAULT");
    // The name finds its file whatever its letter case. A second argument of 0 reads the TEMP
    // folder and sends minor 1, while 1 reads LOCALVAULT and sends minor 19. The body is a 4-byte
    // length and the file's bytes.
    EXPECT_EQ(m_pMessage->SendPlayerToServerLogin_LoginLocalCharacter(CResRef("Player1"), 0), 1);
    EXPECT_EQ(SentBody(2, 1), (Bytes{8, 0, 0, 0, 'G', 'F', 'F', ' ', 'T', 'E', 'M', 'P'}));
    EXPECT_EQ(m_pMessage->SendPlayerToServerLogin_LoginLocalCharacter(CResRef("TEST"), 1), 1);
    EXPECT_EQ(SentBody(2, 19), (Bytes{5, 0, 0, 0, 'V', 'A', 'U', 'L', 'T'}));

    // A missing file, a name that is a path, and a file no frame can carry.
    WriteInAlias("TEMP", "huge.qic", std::string(10 * 1024 * 1024, 'x'));
    // Three header bytes and the 4-byte length are the 7 subtracted here, so this file fills a
    // frame to exactly kMaxMessageSize.
    WriteInAlias("TEMP", "limit.qic", std::string(CQVMessage::kMaxMessageSize - 7, 'y'));
    for (const char* name : {"nobody", "..\\x", "../temp/player1", "huge"}) {
        EXPECT_EQ(m_pMessage->SendPlayerToServerLogin_LoginLocalCharacter(CResRef(name), 0), 0) << name;
    }
    // This holds only because SentBody took the two earlier login frames out of the record.
    EXPECT_TRUE(m_cNet.sent.empty());
    EXPECT_EQ(m_pMessage->SendPlayerToServerLogin_LoginLocalCharacter(CResRef("limit"), 0), 1);
    EXPECT_EQ(m_cNet.sent.back().size(), CQVMessage::kMaxMessageSize);
}

}  // namespace
}  // namespace messagingtest
