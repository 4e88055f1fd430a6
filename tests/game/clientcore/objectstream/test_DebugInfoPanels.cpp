// The debug-information blocks of creatures, items and placeables that the
// client writes into the message history (major 33 bodies after the id).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "C2DA.h"
#include "CGuiInGame.h"
#include "CQVCArea.h"
#include "CQVCItem.h"
#include "CQVCPlaceable.h"
#include "CTwoDimArrays.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CTlkTable.h"
#include "KindsWorld.h"
#include "TlkWriter.h"
#include "TwoDAWriter.h"

namespace streamtest {
namespace {

using qeltest::BodyWriter;
using qeltest::ObjectStreamWriter;

constexpr uint64_t kDebugInfoPanelsCreature = 0x80000010;
constexpr uint64_t kDebugInfoPanelsItem = 0x80000060;
constexpr uint64_t kDebugInfoPanelsPlaceable = 0x80000030;
const std::string kFrame = "******************";

// Puts a table of the rows (labelled 0, 1, ...) in the rules' slot.
void Replace(C2DA*& slot, const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
    // The slot is taken by reference, so the caller's pointer in the rules moves to the new table.
    // The old table is deleted first, and any pointer to it kept from before the call dangles
    // afterwards.
    qeltest::TwoDATable table;
    table.columns = columns;
    table.cells = rows;
    for (size_t i = 0; i < rows.size(); ++i)
        table.rowLabels.push_back(std::to_string(i));
    const std::string bytes = qeltest::WriteTwoDAText(table);
    delete slot;
    slot = new C2DA();
    slot->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

class DebugInfoTest : public KindsTest {
protected:
    // Talk-table texts: 100 and 101 two item properties, 102 the power
    // "zap" (row 4), 103 base item 1.
    void SetUp() override {
        KindsTest::SetUp();
        qeltest::TlkFile file;
        // 104 entries make 103 the highest valid index; the ones not filled below stay at their
        // defaults.
        file.entries.resize(104);
        file.entries[100] = qeltest::TlkEntry("Ability Bonus");
        file.entries[101] = qeltest::TlkEntry("Damage Bonus");
        file.entries[102] = qeltest::TlkEntry("Zap");
        file.entries[103] = qeltest::TlkEntry("Vest");
        Write("dialog.tlk", qeltest::WriteTlk(file));
        m_pTalk = new CTlkTable();
        ASSERT_EQ(m_pTalk->AddFile(CQelString("HD0:dialog"), 0), 1);
        // The global table is swapped, not deleted, so that TearDown can put the earlier one back.
        m_pSavedTalk = g_pTlkTable;
        g_pTlkTable = m_pTalk;
        // Names in the rules are talk-table references. Power 4 therefore prints as entry 102,
        // "Zap", and base item 1 as entry 103, "Vest".
        m_pRules->m_pSpellArray->m_pSpells[4].m_nName = 102;
        m_pRules->m_pBaseItemArray->m_pBaseItems[1].m_nName = 103;
    }
    void TearDown() override {
        // The global is pointed away from the test's table before that table is deleted, so the
        // base teardown cannot reach freed memory through it.
        g_pTlkTable = m_pSavedTalk;
        delete m_pTalk;
        KindsTest::TearDown();
    }
    // The lines the message history holds.
    std::vector<std::string> Log() {
        // Collects the history text in order and checks on the way that each line carries the
        // message type 0x10000000. A line written under another type fails the test even when its
        // text matches.
        std::vector<std::string> lines;
        const CGuiInGame* gui = App()->m_pInGameGui;
        for (uint32_t i = 0; i < gui->GetMessageBufferSize(); ++i) {
            const CGuiInGameMessage& line = gui->GetMessageBuffer()[i];
            EXPECT_EQ(line.m_nType, 0x10000000u);
            lines.emplace_back(line.m_sText.CStr());
        }
        return lines;
    }
    template <class Reader>
    int Read(const BodyWriter& body, uint64_t id, Reader reader) {
        // The bytes are copied into a member because the message reads from a raw pointer; the
        // buffer has to stay alive for as long as the reader may use it. An empty body is passed
        // as null with size zero.
        m_body = body.m_bytes;
        m_cKinds.SetReadMessage(m_body.empty() ? nullptr : m_body.data(), static_cast<uint32_t>(m_body.size()), 0,
                                0);
        // The reader is a pointer to a member function, which lets the three kinds share this one
        // path. They are called directly, past the major's own reading of the id.
        return (m_cKinds.*reader)(id);
    }
    int Creature(const BodyWriter& body, uint64_t id = kDebugInfoPanelsCreature) {
        return Read(body, id, &CQVCMessage::HandleServerToPlayerDebugInfo_Creature);
    }
    int Item(const BodyWriter& body, uint64_t id = kDebugInfoPanelsItem) {
        return Read(body, id, &CQVCMessage::HandleServerToPlayerDebugInfo_Item);
    }
    int Placeable(const BodyWriter& body, uint64_t id = kDebugInfoPanelsPlaceable) {
        return Read(body, id, &CQVCMessage::HandleServerToPlayerDebugInfo_Placeable);
    }
    // The whole major-33 body: the id, then the kind's fields.
    int Major(const BodyWriter& body) {
        m_body = body.m_bytes;
        m_cKinds.SetReadMessage(m_body.data(), static_cast<uint32_t>(m_body.size()), 0, 0);
        return m_cKinds.HandleServerToPlayerDebugInfo();
    }
    // The creature body up to the equipped-slot mask.
    static void CreatureHead(BodyWriter& body) {
        // The order of these fields is the wire order, and the expected block of the first test
        // shows where each one ends up. A change here has to be matched there.
        body.String("guard01");
        body.String("Hostile");
        body.ResRef("guard_dlg");
        body.Word(12);
        body.Word(20);
        // A word has no sign, so -3 travels as 0xFFFD. The block prints "AC: -3", which shows the
        // reader turns it back into a signed value.
        body.Word(static_cast<uint16_t>(-3));
        body.Int(2);
        body.Float(1.5f);
        body.String("dock_area");
    }
    // "itemprops" with string references in a resource folder of its own.
    void WriteItemProperties() {
        qeltest::TwoDATable table;
        table.columns = {"Label", "STRINGREF"};
        // The row index is the property number sent on the wire: 0 leads to reference 100 and 1 to
        // 101. The "****" cell is the 2DA notation for an empty value, so property 2 has no name.
        table.cells = {{"Ability", "100"}, {"Damage", "101"}, {"Regen", "****"}};
        table.rowLabels = {"0", "1", "2"};
        Write("debuginfo/itemprops.2da", qeltest::WriteTwoDAText(table));
        // The folder must be known under an alias before the resource manager can take it as a
        // directory. Tests that do not call this helper run without the table.
        Alias("DEBUGINFO", (Root().Path() + "/debuginfo").c_str());
        g_pQelResMan->AddResourceDirectory("DEBUGINFO:");
    }
    std::vector<uint8_t> m_body;
    CTlkTable* m_pTalk = nullptr;
    CTlkTable* m_pSavedTalk = nullptr;
};

// Checks the whole creature block line by line. The body supplies the tag, faction, hit points and
// item names, while the name, area, position, appearance and powers come from the client's own
// creature and rules tables.
TEST_F(DebugInfoTest, ACreatureBlockShowsItsSlotsInTableOrderAndItsKnownPowers) {
    CQVCCreature* creature = AddCreature(kDebugInfoPanelsCreature, 1.0f, 2.0f);
    ASSERT_NE(creature, nullptr);
    creature->m_pArea->m_sName = "Docks";
    creature->m_nAppearanceType = 0;
    CQVCCreatureStats* stats = creature->m_pStats;
    stats->m_sFullName = "Ana Rell";
    stats->m_nNumClasses = 2;
    stats->m_nClass[0] = 1;  // no known powers: its name line only
    stats->m_nClass[1] = 3;  // a Psi-using class with power 4 and an unknown power 77
    // Power 77 has no name to show, so the expected block lists "Zap" alone beneath the second
    // class.
    stats->m_lstKnownSpells[1] = {4, 77};
    // Appearance type 0, set above, picks the single row of this table, hence "Appearance: Guard".
    Replace(m_pRules->m_p2DArrays->m_pAppearanceTable, {"LABEL"}, {{"Guard"}});

    ObjectStreamWriter body;
    CreatureHead(body);
    // The mask is 0xB00, with bits 8, 9 and 11 set, so three strings must follow, lowest bit
    // first. The string for bit 11 has to be read although it is not shown, or the repository
    // count after it would be taken from the wrong bytes.
    body.Dword(0x300 | 0x800);  // Neck, RightForeArm and an unshown slot
    body.String("arm_band");    // bit 8
    body.String("amulet");      // bit 9
    body.String("belt_x");      // bit 11: counted, not shown
    body.Dword(2);
    body.String("medpac");
    body.String("grenade");
    ASSERT_EQ(Creature(body), 1);

    const std::vector<std::string> expected = {
        kFrame,
        "FirstName: Ana    LastName: Rell    Tag: guard01",
        "Conversation File: guard_dlg",
        "Appearance: Guard    Race:     Class: ",
        "Faction: Hostile    AI Level: 2",
        "CurrentHP: 12    MaxHP: 20    AC: -3",
        "Area Name: Docks    Area Tag: dock_area    Pos: 1.00, 2.00, 0.00",
        "EquippedItems: 3",
        "    RightForeArm: arm_band",
        "    Neck: amulet",
        "RepositoryItems: 2",
        "    medpac",
        "    grenade",
        "KnownSpells: ",
        "    Class: ",
        "    Class: ",
        "        Level: 0",
        "        SpellsPerDayLeft: 0",
        "            Zap",
        "ChallengeRating: 1.50",
        kFrame,
    };
    EXPECT_EQ(Log(), expected);
}

// Each of the three bodies fails in a different place, and the history must stay empty after all
// of them. A block is thus written whole or not at all.
TEST_F(DebugInfoTest, ShortOrUnknownCreatureBodiesWriteNothing) {
    ASSERT_NE(AddCreature(kDebugInfoPanelsCreature, 1.0f, 2.0f), nullptr);
    ObjectStreamWriter shortMask;
    CreatureHead(shortMask);
    shortMask.Dword(0x3);
    shortMask.String("helmet");  // the second slot name is missing
    EXPECT_EQ(Creature(shortMask), 0);

    // A repository count far past the body ends at the first short read.
    ObjectStreamWriter hugeCount;
    CreatureHead(hugeCount);
    hugeCount.Dword(0);
    // The loop has to stop when the second string cannot be read; trusting the count would mean
    // some four billion rounds.
    hugeCount.Dword(0xFFFFFFFFu);
    hugeCount.String("one");
    EXPECT_EQ(Creature(hugeCount), 0);

    ObjectStreamWriter whole;
    CreatureHead(whole);
    whole.Dword(0);
    whole.Dword(0);
    EXPECT_EQ(Creature(whole, 0x80000099), 0) << "not a creature the client holds";
    EXPECT_TRUE(Log().empty());
}

// Active properties are taken from the client's item and passive ones from the body, but both get
// their names through the same table.
TEST_F(DebugInfoTest, AnItemBlockNamesItsPropertiesAndAlwaysWeighsNothing) {
    WriteItemProperties();
    ObjectStreamWriter add;
    add.Byte('A');
    add.Byte(6);
    add.ItemRecord(kDebugInfoPanelsItem, 1, 2, 1);
    ASSERT_EQ(KindsStream(add), 1);
    CQVCItem* item = m_cClient.GetItemByGameObjectID(kDebugInfoPanelsItem);
    ASSERT_NE(item, nullptr);
    item->m_nArmourClass = 4;
    item->SetNumActiveProperties(1);
    // Property 1 leads to row 1, reference 101 and so "Damage Bonus".
    item->GetActiveProperty(0)->m_nPropertyName = 1;

    ObjectStreamWriter body;
    body.String("vest01");
    // Two passive properties are announced and two words follow. Word 0 gives "Ability Bonus";
    // word 2 gives a line holding just the indent.
    body.Int(2);
    body.Word(0);
    body.Word(2);  // no string reference: an empty name
    ASSERT_EQ(Item(body), 1);
    const std::vector<std::string> expected = {
        kFrame,
        "Name: " + std::string(item->GetName(0).CStr()) + "    Tag: vest01    BaseType: Vest",
        "Weight: 0    AC: 4",
        "ActiveProperties: 1",
        "    Damage Bonus",
        "PassiveProperties: 2",
        "    Ability Bonus",
        "    ",
        kFrame,
    };
    EXPECT_EQ(Log(), expected);

    // A passive count past the body is refused before anything is written.
    ObjectStreamWriter hostile;
    hostile.String("vest01");
    // One word follows a count of 0x7FFFFFFF. The history still has the nine lines of the first
    // block afterwards, so not even the frame line was written.
    hostile.Int(0x7FFFFFFF);
    hostile.Word(1);
    EXPECT_EQ(Item(hostile), 0);
    EXPECT_EQ(Log().size(), 9u);
}

// The item exists and the body is complete, but "itemprops" was not provided here. The reader
// refuses the block even though the item has no passive property to look up.
TEST_F(DebugInfoTest, AnItemBlockNeedsItsPropertyTable) {
    ObjectStreamWriter add;
    add.Byte('A');
    add.Byte(6);
    add.ItemRecord(kDebugInfoPanelsItem, 0, 1);
    ASSERT_EQ(KindsStream(add), 1);
    ObjectStreamWriter body;
    body.String("blade");
    body.Int(0);
    EXPECT_EQ(Item(body), 0);
    EXPECT_TRUE(Log().empty());
}

TEST_F(DebugInfoTest, APlaceableBlockShowsTheServerFieldsAndItsAppearanceLabel) {
    ObjectStreamWriter add;
    add.PlaceableAdd(kDebugInfoPanelsPlaceable, "Crate", 3, 10000, 1);
    ASSERT_EQ(KindsStream(add), 1);
    // The table is exchanged after the add record, which still needed the fixture's model row.
    // Appearance 3 now finds the label "Footlocker" in row 3. The name shown comes from the body,
    // "Old Crate", not from the add record's "Crate".
    Replace(m_pRules->m_p2DArrays->m_pPlaceablesTable, {"LABEL"}, {{"a"}, {"b"}, {"c"}, {"Footlocker"}});

    ObjectStreamWriter body;
    body.LocString("Old Crate");
    body.String("crate07");
    body.Byte(5);
    body.Word(30);
    body.Byte(1);
    body.Byte(2);
    body.Byte(3);
    body.ResRef("plc_crate");
    body.String("Neutral");
    ASSERT_EQ(Placeable(body), 1);
    const std::vector<std::string> expected = {
        kFrame,
        "Name: Old Crate    Tag: crate07    Appearance: Footlocker",
        "Hardness: 5    HP: 30",
        "FortitudeSave: 1    ReflexSave: 2    WillSave: 3",
        "TemplateResRef: plc_crate",
        "Faction: Neutral",
        kFrame,
    };
    EXPECT_EQ(Log(), expected);

    body.m_bytes.pop_back();  // the faction cut short
    EXPECT_EQ(Placeable(body), 0);
    EXPECT_EQ(Log().size(), expected.size());

    // The major reads the id and hands the rest to the placeable's reader;
    // an id naming no client object (and not the area) is refused.
    body.String("Neutral");
    ObjectStreamWriter major;
    // The id goes in front of the fields here because the major reads it itself before it picks
    // the reader for that kind of object.
    major.Id(kDebugInfoPanelsPlaceable);
    major.m_bytes.insert(major.m_bytes.end(), body.m_bytes.begin(), body.m_bytes.end());
    EXPECT_EQ(Major(major), 1);
    EXPECT_EQ(Log().size(), 2 * expected.size());
    ObjectStreamWriter unknown;
    unknown.Id(0x80000099);
    unknown.m_bytes.insert(unknown.m_bytes.end(), body.m_bytes.begin(), body.m_bytes.end());
    EXPECT_EQ(Major(unknown), 0);
    EXPECT_EQ(Log().size(), 2 * expected.size());
}

}  // namespace
}  // namespace streamtest
