// The player-information ('I') and character-sheet ('G' 'S') records.
#include <gtest/gtest.h>

#include "CCombatInformation.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "KindsWorld.h"

namespace streamtest {
namespace {

using qeltest::ObjectStreamWriter;

constexpr uint64_t kPlayerInfoRecordsPlayer = 0x80000010;
constexpr uint64_t kSeen = 0x80000011;
// The records carry no skill count, so this number, set in the rules, fixes the 16 bytes of the
// skills block and the 8 rank bytes of a level-up.
constexpr int kSkills = 8;

// Each test writes a head with Info or Sheet, adds the blocks by hand and checks the player
// creature afterwards. ReadsWhole proves the length of a record; KindsStream is called directly
// for records that are cut short.
class PlayerInfoTest : public KindsTest {
protected:
    void SetUp() override {
        KindsTest::SetUp();
        m_pRules->m_nNumSkills = kSkills;
        m_pPlayer = AddCreature(kPlayerInfoRecordsPlayer, 1.0f, 1.0f);
        m_cClient.SetPlayerCreature(kPlayerInfoRecordsPlayer);
    }
    // 'I', the creature and the flags; the blocks follow.
    static void Info(ObjectStreamWriter& body, uint32_t flags, uint64_t id = kPlayerInfoRecordsPlayer) {
        body.Byte('I');
        body.Id(id);
        body.Dword(flags);
    }
    // The head is 1 + 1 + 8 + 4 = 14 bytes, one more than in Info. The two records have separate
    // flag sets: 0x200 means hit points in an info record and the feat lists in a sheet.
    static void Sheet(ObjectStreamWriter& body, uint32_t flags, uint64_t id = kPlayerInfoRecordsPlayer) {
        body.Byte('G');
        body.Byte('S');
        body.Id(id);
        body.Dword(flags);
    }
    // The bytes the record reads: the body ends with the end mark, which is
    // applied only when the record read exactly what it was given.
    int ReadsWhole(ObjectStreamWriter& body) {
        // This appends to the caller's writer, so a body goes through here once. The result of
        // KindsStream is not looked at; the end mark decides.
        EndMark(body);
        KindsStream(body);
        return EndMarkApplied();
    }
    CQVCCreatureStats* Stats() { return m_pPlayer->m_pStats; }

    CQVCCreature* m_pPlayer = nullptr;
};

TEST_F(PlayerInfoTest, FixedBlocksReadTheirSizes) {
    struct Case {
        uint32_t flags;
        size_t bytes;
        const char* name;
    };
    // Each block written as zeros of its size, with counts of 0.
    const Case cases[] = {
        {0, 0, "none"},
        {0x0001, 26, "general without level-up"},
        {0x0002, 2, "usable skills"},
        {0x0008, 2, "player state"},
        {0x0080, 1, "class values"},
        {0x0010, 8, "known powers"},
        {0x0020, 8, "power slots"},
        {0x0040, 1, "class uses"},
        {0x0004, 4, "feats"},
        {0x0100, 1, "actions"},
        {0x2000, 8, "visibility"},
        {0x0800, 4, "abilities absent"},
        {0x8000, 2 * kSkills, "skills"},
        {0x10000, 2, "portrait by row"},
        {0x0200, 8, "hit points"},
        {0x20000, 8, "psi points"},
        {0x4000, 2, "ability list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ObjectStreamWriter body;
        Info(body, c.flags);
        body.m_bytes.resize(body.m_bytes.size() + c.bytes, 0);
        EXPECT_EQ(ReadsWhole(body), 1);
    }
    // With level-up: 30 bytes and one per skill.
    ObjectStreamWriter level;
    Info(level, 0x0001);
    // These 18 bytes, the 4-byte flag and the 4-byte experience make the 26 of the plain block.
    // The set flag adds 2 bytes of skill points, 8 ranks and 2 more bytes, 38 in all.
    level.m_bytes.resize(level.m_bytes.size() + 18, 0);
    level.Bool(1);
    level.Dword(1200);
    level.Word(5);
    for (int i = 0; i < kSkills; ++i) {
        level.Byte(static_cast<uint8_t>(i));
    }
    level.Byte(3);
    level.Byte(0);
    EXPECT_EQ(ReadsWhole(level), 1);
    EXPECT_EQ(Stats()->m_nSkillPoints, 5);
    EXPECT_EQ(Stats()->m_nSkillRank[7], 7);
    EXPECT_EQ(Stats()->m_nStartingPackage, 3);
    EXPECT_EQ(Stats()->m_nExperience, 1200u);
    EXPECT_EQ(App()->m_pInGameGui->GetLevelUpMode(), 1);
}

TEST_F(PlayerInfoTest, AnInfoRecordForAnotherCreatureHandsControlToIt) {
    AddCreature(kSeen, 2.0f, 2.0f);
    ObjectStreamWriter body;
    // Without any block, the id alone moves control from the creature chosen in SetUp to kSeen.
    Info(body, 0, kSeen);
    EXPECT_EQ(ReadsWhole(body), 1);
    EXPECT_EQ(m_cClient.GetPlayerCreatureId(), kSeen);
}

TEST_F(PlayerInfoTest, PlayerStateChangesRaiseFeedbackOnce) {
    // The states follow each other on one creature. The second 0x0001 changes nothing and adds no
    // message, 0x0000 undoes the first, and the last record clears 0x0040 and 0x0020 while it sets
    // 0x1000 and 0x0800.
    for (uint16_t state : {0x0001, 0x0001, 0x0000, 0x0040 | 0x0020, 0x1000 | 0x0800}) {
        ObjectStreamWriter body;
        Info(body, 0x0008);
        body.Word(state);
        EXPECT_EQ(ReadsWhole(body), 1);
    }
    EXPECT_EQ(m_cKinds.m_vFeedback, (std::vector<uint16_t>{83, 84, 166, 168, 167, 169}));
    EXPECT_EQ(m_pPlayer->m_bExcited, 1);
    EXPECT_EQ(m_pPlayer->m_bTakesOrders, 1);
    EXPECT_EQ(m_pPlayer->m_bDetectMode, 0);
}

TEST_F(PlayerInfoTest, UsableSkillBitsAndFeatOperations) {
    // Three outcomes are prepared: skill 1 becomes usable and rises from 0 to 1, skill 6 keeps its
    // 4, and skill 2 is not usable and drops from 4 to 0.
    Stats()->m_nSkillRank[1] = 0;
    Stats()->m_nSkillRank[6] = 4;
    Stats()->m_nSkillRank[2] = 4;
    ObjectStreamWriter body;
    Info(body, 0x0002 | 0x0004);
    // Bit 0x40 is not set here, yet skill 6 keeps its rank, so the position of a bit cannot be
    // taken for the skill number throughout.
    body.Word(0x02 | 0x20);
    // Five operations follow, each a letter and a feat. Adding a feat twice leaves one entry and
    // deleting the absent 7 does nothing, so 5 ends in the feats and 9 in the bonus feats.
    body.Word(5);
    for (auto [op, feat] : {std::pair<char, uint16_t>{'A', 5}, {'A', 5}, {'D', 7}, {'B', 9}, {'B', 9}}) {
        body.Byte(static_cast<uint8_t>(op));
        body.Word(feat);
    }
    body.Word(1);
    body.Word(5);
    body.Byte(2);
    EXPECT_EQ(ReadsWhole(body), 1);
    EXPECT_EQ(Stats()->m_nSkillRank[1], 1);
    EXPECT_EQ(Stats()->m_nSkillRank[6], 4);
    EXPECT_EQ(Stats()->m_nSkillRank[2], 0);
    EXPECT_EQ(Stats()->m_lstFeats, std::vector<uint16_t>{5});
    EXPECT_EQ(Stats()->m_lstBonusFeats, std::vector<uint16_t>{9});
    ASSERT_EQ(Stats()->m_lstFeatUses.size(), 1u);
    EXPECT_EQ(Stats()->m_lstFeatUses[0].m_nFeat, 5);
    EXPECT_EQ(Stats()->m_lstFeatUses[0].m_nUsesLeft, 2);
    ObjectStreamWriter remove;
    Info(remove, 0x0004);
    remove.Word(2);
    remove.Byte('X');
    remove.Word(9);
    remove.Byte('D');
    remove.Word(5);
    remove.Word(0);
    EXPECT_EQ(ReadsWhole(remove), 1);
    EXPECT_TRUE(Stats()->m_lstFeats.empty());
    EXPECT_TRUE(Stats()->m_lstBonusFeats.empty());
}

TEST_F(PlayerInfoTest, VisibilityEntriesSetTheirBitsForNewAndKnownNodes) {
    m_pPlayer->m_aVisibleCreatures.clear();
    // The node starts at 0x0C, bits that these records leave alone. The first record adds 0x03,
    // which gives 0x0F; the second takes 0x02 away and adds 0x10, which gives 0x1D. The two new
    // nodes have no such bits and end as 0x03 and 0x11.
    m_pPlayer->m_aVisibleCreatures.emplace_back(kSeen, 0x0C);
    struct Case {
        uint64_t id;
        int first, second, third;
        uint8_t bits;
    };
    for (const Case& c : {Case{kSeen, 1, 0, 0, 0x0F}, Case{kSeen, 0, 1, 1, 0x1D}, Case{0x80000070, 1, 0, 0, 0x03},
                          Case{0x80000071, 0, 1, 1, 0x11}}) {
        ObjectStreamWriter body;
        Info(body, 0x2000);
        // The removals come first with a count of their own, then the entries with theirs.
        body.Dword(0);
        body.Dword(1);
        body.Id(c.id);
        body.Bool(c.first);
        body.Bool(c.second);
        body.Bool(c.third);
        EXPECT_EQ(ReadsWhole(body), 1);
        const CQVVisibilityNode* node = nullptr;
        for (const CQVVisibilityNode& n : m_pPlayer->m_aVisibleCreatures) {
            if (n.m_nObjectId == c.id) {
                node = &n;
            }
        }
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_nFlags, c.bits);
    }
    ObjectStreamWriter removal;
    Info(removal, 0x2000);
    removal.Dword(2);
    removal.Id(kSeen);
    // No node has this id, so it is passed over: the three nodes become two, not one.
    removal.Id(0x80000099);
    removal.Dword(0);
    EXPECT_EQ(ReadsWhole(removal), 1);
    EXPECT_EQ(m_pPlayer->m_aVisibleCreatures.size(), 2u);
    // Without the creature the block fails.
    ObjectStreamWriter unknown;
    Info(unknown, 0x2000, 0x80000077);
    unknown.Dword(0);
    unknown.Dword(0);
    EXPECT_EQ(ReadsWhole(unknown), 0);
}

TEST_F(PlayerInfoTest, AbilityListAndPortraitBlocks) {
    ObjectStreamWriter body;
    Info(body, 0x4000 | 0x10000);
    // 0xFFFF says that a portrait name follows. The portrait block stands before the ability list
    // although its flag is the higher bit, so the blocks do not follow the order of the bits.
    body.Word(0xFFFF);
    body.ResRef("po_custom");
    body.Word(3);
    body.Byte('S');
    // 'S' sets the length of the list to 3; each 'U' then fills the entry at its index.
    body.Word(3);
    body.Byte('U');
    body.Word(1);
    body.Bool(1);
    body.Byte(2);
    body.Word(30);
    // Index 5 lies beyond the 3 entries. Its bytes must still be read, but nothing is stored and
    // the list does not grow.
    body.Byte('U');
    body.Word(5);
    body.Bool(1);
    body.Byte(2);
    body.Word(31);
    EXPECT_EQ(ReadsWhole(body), 1);
    ASSERT_NE(m_pPlayer->m_pSpellLikeAbilities, nullptr);
    ASSERT_EQ(m_pPlayer->m_pSpellLikeAbilities->size(), 3u);
    const CQVCCreature::SpellLikeAbility& entry = (*m_pPlayer->m_pSpellLikeAbilities)[1];
    EXPECT_EQ(entry.m_nPowerId, 30u);
    EXPECT_EQ(entry.m_nFlags, 1u);
    EXPECT_EQ(entry.m_nCasterLevel, 2);
    EXPECT_EQ(m_pPlayer->GetPortraitId(), 0xFFFF);
    // Portrait by row: two bytes, nothing changes.
    ObjectStreamWriter row;
    Info(row, 0x10000);
    row.Word(12);
    EXPECT_EQ(ReadsWhole(row), 1);
}

TEST_F(PlayerInfoTest, CutBlocksOfTheUncountedKindChangeNothing) {
    Stats()->m_nCurrentHitPoints = 40;
    Stats()->m_nMaxPsiPoints = 9;
    // The fixture rules have no power table: the power is put in place.
    Stats()->m_lstKnownSpells[0].push_back(77);
    // Each body holds 6 bytes where these blocks need 8, 8, 8 and 16.
    for (uint32_t flags : {0x0200u, 0x20000u, 0x0010u, 0x8000u}) {
        SCOPED_TRACE(flags);
        ObjectStreamWriter body;
        Info(body, flags);
        body.Word(1);
        body.Word(2);
        body.Word(3);
        EXPECT_EQ(KindsStream(body), 1);
    }
    EXPECT_EQ(Stats()->m_nCurrentHitPoints, 40);
    EXPECT_EQ(Stats()->m_nMaxPsiPoints, 9);
    EXPECT_EQ(Stats()->HasKnownSpell(0, 77), 1);
    // Six bytes would cover three skills at two bytes each, yet skill 0 is still 0: the block is
    // applied whole or not at all.
    EXPECT_EQ(Stats()->m_nSkillRank[0], 0);
}

TEST_F(PlayerInfoTest, CharacterSheetBlocks) {
    // This feat is there to be dropped. A sheet carries whole lists, so a count of 0 empties the
    // feats, while an info record edits them by operations.
    Stats()->AddFeat(3);
    ObjectStreamWriter feats;
    Sheet(feats, 0x200);
    feats.Word(0);
    feats.Word(2);
    feats.Word(11);
    feats.Word(12);
    EXPECT_EQ(ReadsWhole(feats), 1);
    EXPECT_TRUE(Stats()->m_lstFeats.empty());
    EXPECT_EQ(Stats()->m_lstBonusFeats, (std::vector<uint16_t>{11, 12}));

    ObjectStreamWriter combat;
    Sheet(combat, 0x040);
    combat.Byte(2);
    combat.m_bytes.resize(combat.m_bytes.size() + 9, 0);
    combat.Bool(0);
    combat.Byte(0);
    combat.Byte(0);
    // Behind the 14-byte head the shortest block is 1 + 9 + 4 + 1 + 1 = 16 bytes: no off-hand
    // values and two empty lists.
    EXPECT_EQ(combat.m_bytes.size() - 14, 16u);
    EXPECT_EQ(ReadsWhole(combat), 1);
    ASSERT_NE(Stats()->m_pCombatInformation, nullptr);
    EXPECT_EQ(Stats()->m_pCombatInformation->m_nNumAttacks, 2);

    // Every skill bit: entries only for the skills the rules have.
    ObjectStreamWriter skills;
    Sheet(skills, 0x080 | 0x400 | 0x002);
    skills.Byte(static_cast<uint8_t>(-3));
    skills.Word(static_cast<uint16_t>(17));
    // All 32 bits are set, but 8 entries follow. A reader that went by the mask alone would ask
    // for 24 more and run into the end mark.
    skills.Dword(0xFFFFFFFF);
    for (int i = 0; i < kSkills; ++i) {
        skills.Byte(static_cast<uint8_t>(10 + i));
        skills.Bool(i == 1);
    }
    EXPECT_EQ(ReadsWhole(skills), 1);
    EXPECT_EQ(Stats()->m_nFortitudeSave, -3);
    EXPECT_EQ(Stats()->m_nArmourClass, 17);
    EXPECT_EQ(Stats()->m_nTotalSkillRank[7], 17);
    EXPECT_EQ(Stats()->m_nSkillRank[1], 1);

    // A sheet for a creature the client does not hold is read and dropped.
    ObjectStreamWriter unknown;
    Sheet(unknown, 0x010, 0x80000077);
    unknown.Dword(5000);
    EXPECT_EQ(ReadsWhole(unknown), 1);
    // The 5000 must not land on the player's own stats instead.
    EXPECT_NE(Stats()->m_nExperience, 5000u);
}

TEST_F(PlayerInfoTest, CombatInformationListsAndACutBlock) {
    ObjectStreamWriter body;
    Sheet(body, 0x040);
    body.Byte(1);
    body.m_bytes.resize(body.m_bytes.size() + 9, 0);
    // The set flag puts four more bytes before the lists; the third of them is the off-hand
    // critical range, 19.
    body.Bool(1);
    body.Byte(2);
    body.Byte(3);
    body.Byte(19);
    body.Byte(2);
    body.Byte(1);  // one attack entry, versus race 4
    body.Byte(static_cast<uint8_t>(-1));
    body.Byte(1);
    // Each versus value has a flag of its own in front, and its byte is written just where that
    // flag is set.
    body.Bool(1);
    body.Byte(4);
    body.Bool(0);
    body.Byte(1);  // one damage entry, versus good or evil 2
    body.Byte(3);
    body.Byte(6);
    body.Byte(1);
    body.Bool(0);
    body.Bool(1);
    body.Byte(2);
    EXPECT_EQ(ReadsWhole(body), 1);
    CCombatInformation* info = Stats()->m_pCombatInformation;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_nOffHandCriticalRange, 19);
    ASSERT_EQ(info->m_lAttackList.size(), 1u);
    EXPECT_EQ(info->m_lAttackList[0].m_nModifier, -1);
    EXPECT_EQ(info->m_lAttackList[0].m_nVersusRace, 4);
    ASSERT_EQ(info->m_lDamageList.size(), 1u);
    EXPECT_EQ(info->m_lDamageList[0].m_nModifierType, 6);
    EXPECT_EQ(info->m_lDamageList[0].m_nVersusGoodEvil, 2);
    // The damage entry names no race, and the number of races, which is one past the last row,
    // stands for that.
    EXPECT_EQ(info->m_lDamageList[0].m_nVersusRace, m_pRules->m_nNumRaces);
    // A cut record leaves the summary as it was.
    ObjectStreamWriter cut;
    Sheet(cut, 0x040);
    cut.Byte(5);
    EXPECT_EQ(KindsStream(cut), 1);
    EXPECT_EQ(Stats()->m_pCombatInformation, info);
}

}  // namespace
}  // namespace streamtest
