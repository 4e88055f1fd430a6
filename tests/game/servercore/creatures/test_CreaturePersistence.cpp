// Creatures in GFF: templates with their fallback, a full save and load,
// the statistics reader's error codes and hostile structs; credits,
// components, chemicals and cards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CGameEffect.h"
#include "CItemRepository.h"
#include "CQVBaseItemArray.h"
#include "CQVInventory.h"
#include "CQVLevelStats.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVVisibilityNode.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CreatureSandbox.h"
#include "GffWriter.h"

namespace {

using qeltest::CreatureSandbox;
using qeltest::TwoDATable;
using Fill = std::function<void(CResGFF&, CResStruct&)>;

// Labels each row with its own index, "0", "1" and so on, so a row's position and its label agree.
// Row width is not checked against the column list; callers keep the two equal.
TwoDATable CreaturePersistenceRows(std::vector<std::string> columns,
                                   std::vector<std::vector<std::string>> cells) {
    TwoDATable table;
    table.columns = std::move(columns);
    table.cells = std::move(cells);
    for (size_t i = 0; i < table.cells.size(); ++i) {
        table.rowLabels.push_back(std::to_string(i));
    }
    return table;
}

// Builds the bytes of a creature template. Tag and IsPC = 0 go in before fill runs, so a fill that
// wrote either label again would add a second field, and the reader takes the first of a doubled
// label.
std::string Template(const char* tag, const Fill& fill) {
    return qeltest::WriteGffBytes("UTC ", [&](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldCQelString(&top, CQelString(tag), "Tag");
        gff.WriteFieldBYTE(&top, 0, "IsPC");
        fill(gff, top);
    });
}

// The argument is a row of the BASEITEMS table in Rules: 0 is the sword, 1 the belt.
std::string ItemTemplate(int baseItem) {
    return qeltest::WriteGffBytes("UTI ", [&](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldINT(&top, baseItem, "BaseItem");
        gff.WriteFieldCQelString(&top, CQelString("demo_item"), "Tag");
    });
}

// The element handle lives only for this call, so fill has to write all of the element's fields
// before it returns. The id becomes the struct's id in the list, which carries meaning in some
// lists: in Equip_ItemList it is the slot.
void AddElement(CResGFF& gff, CResList& list, uint32_t id, const Fill& fill) {
    CResStruct element;
    gff.AddListElement(&element, &list, id);
    fill(gff, element);
}

// Default rules plus small tables whose sizes set the limits the error cases run into. With badger
// false, the template that LoadFromTemplate falls back to is absent.
qeltest::SandboxRules Rules(bool badger) {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    // Eight rows make races 0 to 7 valid, so race 8 is the first one past the table.
    rules.tables["RacialTypes"] =
        CreaturePersistenceRows({"Name"}, std::vector<std::vector<std::string>>(8, {"1"}));
    // Classes 0 to 2 exist; class 3 is the first past the table.
    rules.tables["CLASSES"] =
        CreaturePersistenceRows({"Name", "HitDie"}, {{"1", "8"}, {"2", "6"}, {"3", "10"}});
    // Thirteen equal rows, 0 to 12, with row 9 alone set apart. A spot range of 25 can therefore
    // come from row 9 and no other.
    std::vector<std::vector<std::string>> ranges(13, {"20", "10"});
    ranges[9] = {"25", "15"};
    rules.tables["Ranges"] = CreaturePersistenceRows({"PrimaryRange", "SecondaryRange"}, ranges);
    // Appearance row 0 names perception row 9, the link that the spot range check follows.
    rules.appearance = CreaturePersistenceRows({"PERCEPTIONDIST", "SIZECATEGORY"}, {{"9", "3"}});
    // The sword's slot mask 48 is 0x30, which contains the bit 0x10 where the tests equip it. The
    // belt's mask 1024 lacks that bit; the belt is used as a plain inventory item.
    rules.tables["BASEITEMS"] = CreaturePersistenceRows(
        {"label", "ItemType", "WeaponWield", "WeaponType", "EquipableSlots", "Stacking"},
        {{"sword", "4", "1", "1", "48", "1"}, {"belt", "20", "0", "0", "1024", "1"}});
    rules.files["demo_item.uti"] = ItemTemplate(1);
    rules.files["demo_sword.uti"] = ItemTemplate(0);
    rules.files["demo_npc.utc"] = Template("demo_npc", [](CResGFF& gff, CResStruct& top) {
        // Y is left out as well, so the template gives no usable direction.
        gff.WriteFieldFLOAT(&top, 0.0f, "XOrientation");
        gff.WriteFieldINT(&top, 250, "JoiningXP");
        // One list handle serves three lists: each AddList points it at a new label, so the
        // AddElement calls below go to the list added last.
        CResList list;
        gff.AddList(&list, &top, "Equip_ItemList");
        // The struct id 0x10 is the slot the item is worn in.
        AddElement(gff, list, 0x10, [](CResGFF& g, CResStruct& e) {
            g.WriteFieldCResRef(&e, CResRef("demo_sword"), "EquippedRes");
        });
        gff.AddList(&list, &top, "ItemList");
        // The missing item stands before the good one, so the test also shows that loading goes on
        // after a failed entry.
        AddElement(gff, list, 0, [](CResGFF& g, CResStruct& e) {
            g.WriteFieldCResRef(&e, CResRef("no_such_item"), "InventoryRes");
        });
        AddElement(gff, list, 0, [](CResGFF& g, CResStruct& e) {
            g.WriteFieldCResRef(&e, CResRef("demo_item"), "InventoryRes");
            g.WriteFieldBYTE(&e, 1, "Dropable");
        });
        gff.AddList(&list, &top, "SpecAbilityList");
        // 300 is above 255 on purpose: a count kept in one byte would come out as 300 - 256 = 44.
        for (int i = 0; i < 300; ++i) {
            AddElement(gff, list, 4, [i](CResGFF& g, CResStruct& e) {
                g.WriteFieldWORD(&e, static_cast<uint16_t>(i), "Spell");
            });
        }
        // No faction 77 is known to the sandbox; the load is expected to replace it with 1.
        gff.WriteFieldWORD(&top, 77, "FactionID");
    });
    if (badger) {
        rules.files["vq_badger.utc"] = Template("vq_badger", [](CResGFF&, CResStruct&) {});
    }
    return rules;
}

// Writes the creature to a new GFF in memory and returns its bytes. The check is an EXPECT because
// gtest's ASSERT macros return without a value and cannot be used in a function that returns one.
std::vector<uint8_t> Save(CQVSCreature* creature) {
    CResGFF gff;
    CResStruct top;
    // The type is four characters with a trailing space, and Loaded asks for the same four when it
    // reads the bytes back.
    gff.CreateGFFFile(&top, "UTC ", "V2.0");
    EXPECT_EQ(creature->SaveCreature(&gff, &top), 1);
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    gff.WriteGFFData(bytes, size);
    return bytes;
}

// Keeps the reader and its top struct together, because fields of top are read through gff. Both
// have to stay alive until LoadCreature is done.
struct Loaded {
    CResGFF gff;
    CResStruct top;
    explicit Loaded(const std::vector<uint8_t>& bytes) {
        gff.LoadGFFFromMemory("UTC ", bytes.data(), static_cast<uint32_t>(bytes.size()));
        gff.GetTopLevelStruct(&top);
    }
};

class PersistenceTest : public ::testing::Test {
protected:
    // Replaces the sandbox, then fills the base item and range arrays, which go through g_pRules
    // and so need the new sandbox in place. Events raised by the setup are taken and dropped.
    void Start(bool badger = true) {
        sandbox.reset(new CreatureSandbox(Rules(badger)));
        g_pRules->m_pBaseItemArray->Load();
        g_pRules->m_p2DArrays->Load2DArrays_Ranges();
        sandbox->TakeEvents();
    }
    void SetUp() override { Start(); }
    void TearDown() override { sandbox.reset(); }

    std::unique_ptr<CreatureSandbox> sandbox;
};

TEST_F(PersistenceTest, TemplatesLoadWithTheirItemsAndFallBack) {
    CQVSCreature* npc = sandbox->NewCreature();
    // Taken before the load, as there is no fixed value to compare with afterwards.
    const Vector facing = npc->m_vOrientation;
    ASSERT_EQ(npc->LoadFromTemplate(CResRef("demo_npc"), 1), 1);
    EXPECT_STREQ(npc->m_sTag.CStr(), "demo_npc");
    EXPECT_EQ(npc->m_vOrientation, facing) << "a zero facing keeps the constructor's";
    EXPECT_EQ(npc->m_nJoiningXP, 250);
    CQVSItem* sword = npc->GetItemInSlot(0x10);
    ASSERT_NE(sword, nullptr) << "the equipped template item is worn";
    EXPECT_EQ(sword->GetPossessor(), npc->m_idSelf);
    ASSERT_EQ(npc->GetItemRepository(1)->GetItemCount(), 1) << "the missing template is skipped";
    // Index 0 is demo_item, since the missing template before it left no entry. Its Dropable byte
    // of 1 has become the item's flag.
    EXPECT_TRUE(npc->GetItemRepository(1)->ItemListGetItem(0)->GetFlag(CQVSItem::kFlagDropable));
    EXPECT_EQ(npc->m_pStats->m_lstSpecialAbilities.size(), 300u) << "every entry, not the count mod 256";
    EXPECT_EQ(npc->m_pStats->m_nFactionId, 1) << "an unknown faction turns hostile";
    // The template names no perception range, so the value comes by way of the appearance: row 0
    // gives PERCEPTIONDIST 9, and Ranges row 9 gives 25.
    EXPECT_FLOAT_EQ(npc->m_fSpotRange, 25.0f) << "the appearance's perception row";

    CQVSCreature* fallback = sandbox->NewCreature();
    ASSERT_EQ(fallback->LoadFromTemplate(CResRef("no_such_npc"), 1), 1);
    EXPECT_STREQ(fallback->m_sTag.CStr(), "vq_badger");
    CQVSCreature* hostile = sandbox->NewCreature();
    EXPECT_EQ(hostile->LoadFromTemplate(CResRef("../etc/x"), 1), 1) << "a bad name falls back too";
}

TEST_F(PersistenceTest, WithoutAnyTemplateTheLoadFails) {
    // unique_ptr::reset takes an already built object, so Start alone would construct the second
    // sandbox while the first still lived. Both would share globals such as g_pRules; the early
    // reset keeps them apart.
    sandbox.reset();
    Start(false);
    CQVSCreature* creature = sandbox->NewCreature();
    EXPECT_EQ(creature->LoadFromTemplate(CResRef("no_such_npc"), 1), 0);
}

// Two classes, items, an effect, perceptions and a running round survive a
// save and a load into a new creature.
TEST_F(PersistenceTest, ASavedCreatureComesBackWhole) {
    CQVSCreature* original = sandbox->NewCreature(sandbox->Area(), 4.0f, 4.0f);
    CQVSCreatureStats* s = original->m_pStats;
    s->m_bIsPC = 0;
    original->m_sTag = "saved_one";
    // Constitution 14 is a modifier of +2, which lifts the maximum above the base of 40.
    s->SetCONBase(14);
    s->m_ClassInfo[0].m_nClass = 0;
    s->SetClassLevel(0, 3);
    s->AddClass(2, 2);
    original->m_nBaseHitPoints = 40;
    // Level and maximum are noted from the original instead of being written as numbers, so the
    // test compares the two creatures and not the rules behind them.
    const int levels = s->GetLevel(0);
    const int16_t maximum = original->GetMaxHitPoints(1);
    ASSERT_GT(maximum, 40) << "Constitution adds to the base";
    // Five below the maximum, so the loaded value shows an error either way: a bonus counted twice
    // would raise it, a lost one would lower it.
    original->m_nCurrentHitPoints = maximum - 5;
    original->m_nBonusPsiPoints = 5;
    original->m_bSpawnScriptFired = 1;
    original->m_nGold = 321;
    auto* sword = new CQVSItem();
    sword->m_nBaseItem = 0;
    sword->SetPossessor(original->m_idSelf, 0, 0, CGameObject::INVALID_OBJECT_ID);
    original->EquipItem(0x10, sword, 1, 1, 1);
    auto* belt = new CQVSItem();
    belt->m_nBaseItem = 1;
    // AddItem takes the address of a pointer and could change it. The second variable keeps belt
    // itself pointing at the item for the calls below.
    CQVSItem* added = belt;
    original->GetItemRepository(1)->AddItem(&added, 0, 0, 0);
    belt->SetPossessor(original->m_idSelf, 0, 0, CGameObject::INVALID_OBJECT_ID);
    auto* resistance = new CGameEffect(1);
    resistance->m_nType = 2;
    // Permanent, so no duration can run out between save and load.
    resistance->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
    resistance->SetInteger(0, 1);
    resistance->SetInteger(1, 5);
    original->ApplyEffect(resistance, 0, 0);
    // The test makes no object with this id; the visibility entry is found again by the id alone.
    const uint64_t seenId = 0x7F000100;
    original->AddToVisibleList(seenId, 1, 0, 2, 1);
    original->m_pcCombatRound->m_bRoundStarted = 1;
    original->m_pcCombatRound->m_nRoundLength = 2500;
    // The ids are copied out because original is deleted before they are compared.
    const uint64_t swordId = sword->m_idSelf;
    const uint64_t beltId = belt->m_idSelf;

    const std::vector<uint8_t> bytes = Save(original);
    EXPECT_EQ(original->m_nCurrentHitPoints, maximum - 5) << "saving changes nothing";
    delete original;

    CQVSCreature* copy = sandbox->NewCreature();
    Loaded file(bytes);
    // The copy is a fresh creature without area or position, so the values checked below have to
    // come from the file or from the load itself.
    ASSERT_EQ(copy->LoadCreature(&file.gff, &file.top, 1), 1);
    CQVSCreatureStats* c = copy->m_pStats;
    EXPECT_STREQ(copy->m_sTag.CStr(), "saved_one");
    EXPECT_EQ(c->m_nNumMultiClasses, 2);
    EXPECT_EQ(c->GetClass(1), 2);
    EXPECT_EQ(c->GetLevel(0), levels);
    EXPECT_EQ(copy->GetMaxHitPoints(1), maximum);
    EXPECT_EQ(copy->m_nCurrentHitPoints, maximum - 5) << "the Constitution bonus is not frozen into the file";
    EXPECT_EQ(copy->m_nBonusPsiPoints, 5);
    EXPECT_EQ(copy->m_bSpawnScriptFired, 1);
    EXPECT_EQ(copy->GetGold(), 321);
    // The test never sets the detect mode; 1 is what the creature must have after loading.
    EXPECT_EQ(copy->m_nDetectMode, 1);
    CQVSItem* worn = copy->GetItemInSlot(0x10);
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(worn->m_idSelf, swordId);
    ASSERT_EQ(copy->GetItemRepository(1)->GetItemCount(), 1);
    EXPECT_EQ(copy->GetItemRepository(1)->ItemListGetItemObjectID(0), beltId);
    int resistances = 0;
    // Counting instead of searching catches both failures: 0 means the effect was lost, 2 means it
    // was applied twice.
    for (int i = 0; i < copy->m_appliedEffects.m_nCount; ++i) {
        resistances += copy->m_appliedEffects[i]->m_nType == 2;
    }
    EXPECT_EQ(resistances, 1);
    CQVVisibilityNode* node = copy->GetVisibleListElement(seenId);
    ASSERT_NE(node, nullptr);
    // The value is 1 + 16 + 8 = 25: bit 0 for seen, bit 4 for invisible, and the sanctuary value 2
    // shifted left by two bits.
    EXPECT_EQ(node->m_nFlags, 0x01 | 0x10 | (2 << 2))
        << "seen, not heard, sanctuary 2 and invisible: writer and reader agree";
    EXPECT_EQ(copy->m_pcCombatRound->m_bRoundStarted, 1);
    EXPECT_EQ(copy->m_pcCombatRound->m_nRoundLength, 2500);

    // The party's own creature keeps its follow state and AI level through a save.
    copy->SetInParty(1, 1);
    // The address is compared later, so a save that dropped the follow information and built a new
    // one would normally be noticed.
    const auto* follow = copy->m_pPartyFollowInfo;
    const int level = copy->m_nAILevel;
    // The bytes are not needed; the call is made for what it might do to the living creature.
    Save(copy);
    EXPECT_EQ(copy->m_pPartyFollowInfo, follow);
    EXPECT_EQ(copy->m_nAILevel, level);
    EXPECT_EQ(copy->m_bPartyMember, 1);
    // Takes the creature out of the party again before the fixture destroys the sandbox.
    copy->SetInParty(0, 1);
}

// Only the first of a doubled label counts; a save-game creature without
// the spawn mark does not spawn again.
TEST_F(PersistenceTest, DoubledLabelsReadTheFirst) {
    std::vector<uint8_t> bytes;
    {
        // Written by hand and not through Template, so the file holds the doubled label and
        // nothing else: no IsPC, no class list, no spawn mark.
        CResGFF gff;
        CResStruct top;
        gff.CreateGFFFile(&top, "UTC ", "V2.0");
        gff.WriteFieldINT(&top, 3, "BonusPsiPoints");
        gff.WriteFieldINT(&top, 9, "BonusPsiPoints");
        uint32_t size = 0;
        gff.WriteGFFData(bytes, size);
    }
    CQVSCreature* creature = sandbox->NewCreature();
    creature->m_pStats->m_bIsPC = 1;
    Loaded file(bytes);
    ASSERT_EQ(creature->LoadCreature(&file.gff, &file.top, 1), 1);
    EXPECT_EQ(creature->m_nBonusPsiPoints, 3);
    EXPECT_EQ(creature->m_bSpawnScriptFired, 1);
}

TEST_F(PersistenceTest, UnusableStatisticsGiveTheirErrorCodes) {
    // Each case is one record with a single defect and the code it must give; 0 means the record
    // is accepted.
    struct Case {
        const char* name;
        int clearClass;  // the record starts with no class
        Fill fill;
        int code;
    } cases[] = {
        {"race past the table", 0, [](CResGFF& g, CResStruct& t) { g.WriteFieldBYTE(&t, 8, "Race"); }, 1524},
        {"perception range 12", 0, [](CResGFF& g, CResStruct& t) { g.WriteFieldBYTE(&t, 12, "PerceptionRange"); },
         1525},
        {"empty class list", 0,
         [](CResGFF& g, CResStruct& t) {
             CResList list;
             g.AddList(&list, &t, "ClassList");
         },
         1526},
        {"class past the table", 0,
         [](CResGFF& g, CResStruct& t) {
             CResList list;
             g.AddList(&list, &t, "ClassList");
             AddElement(g, list, 2, [](CResGFF& g2, CResStruct& e) { g2.WriteFieldINT(&e, 3, "Class"); });
         },
         1527},
        {"the same class twice", 0,
         [](CResGFF& g, CResStruct& t) {
             CResList list;
             g.AddList(&list, &t, "ClassList");
             // Class 1 at level 1 is a valid entry by itself, so the repetition is what earns the
             // code.
             for (int i = 0; i < 2; ++i) {
                 AddElement(g, list, 2, [](CResGFF& g2, CResStruct& e) {
                     g2.WriteFieldINT(&e, 1, "Class");
                     g2.WriteFieldSHORT(&e, 1, "ClassLevel");
                 });
             }
         },
         1527},
        {"no class list and no class", 1, [](CResGFF&, CResStruct&) {}, 1528},
        {"no class list, the constructed class", 0, [](CResGFF&, CResStruct&) {}, 0},
    };
    for (const Case& c : cases) {
        const std::string bytes = Template("npc", c.fill);
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.LoadGFFFromMemory("UTC ", bytes.data(), static_cast<uint32_t>(bytes.size())));
        gff.GetTopLevelStruct(&top);
        // A new creature for each case keeps a half-read record out of the next one.
        CQVSCreature* creature = sandbox->NewCreature();
        if (c.clearClass) {
            // Level 0 in the first slot is how a creature without a class is made here; the slot
            // itself remains.
            creature->m_pStats->m_ClassInfo[0].m_nLevel = 0;
        }
        // The two calls report in opposite senses: the reader returns 0 for success, LoadCreature
        // returns 1. Both read into the same creature, so the second must reach the same verdict
        // after the first has run.
        EXPECT_EQ(creature->m_pStats->ReadStatsFromGff(&gff, &top, nullptr), c.code) << c.name;
        EXPECT_EQ(creature->LoadCreature(&gff, &top, 0), c.code == 0 ? 1 : 0) << c.name;
    }
}

// Counters: capped, reported, shared by the party; transfers of nothing or
// less are refused; a card added and taken away leaves the counts alone.
TEST_F(PersistenceTest, MoneyIsCappedSharedAndReported) {
    CQVSCreature* creature = sandbox->NewCreature(sandbox->Area(), 1.0f, 1.0f);
    sandbox->MakePlayer(creature->m_idSelf);
    // Walks the sent messages from the newest back and returns the first gold message as its id
    // and amount: 148 for gold gained, 149 for gold lost. The pair 0, 0 means that none was sent.
    auto lastGoldFeedback = [&]() {
        for (auto it = sandbox->m_pMessage->m_lSent.rbegin(); it != sandbox->m_pMessage->m_lSent.rend(); ++it) {
            if (it->kind == "cc" && (it->feedbackId == 148 || it->feedbackId == 149)) {
                return std::make_pair(it->feedbackId, it->int0);
            }
        }
        return std::make_pair(0, 0);
    };
    creature->SetGold(20);
    // 20 + 999999990 = 1000000010 is over the cap of 999999999. The message gives what was really
    // gained, 999999999 - 20 = 999999979.
    creature->AddGold(999999990, 1);
    EXPECT_EQ(creature->GetGold(), 999999999);
    EXPECT_EQ(lastGoldFeedback(), std::make_pair(148, 999999979));
    creature->SetGold(20);
    // Only 20 can be taken, so the message says 20 and not the 50 asked for.
    creature->RemoveGold(50, 1);
    EXPECT_EQ(creature->GetGold(), 0);
    EXPECT_EQ(lastGoldFeedback(), std::make_pair(149, 20));
    // A removal of 0 must send no message, so the number sent stays as it is.
    const size_t sent = sandbox->m_pMessage->m_lSent.size();
    creature->RemoveGold(0, 1);
    EXPECT_EQ(sandbox->m_pMessage->m_lSent.size(), sent);
    // Two thousand million still fits a signed 32-bit integer, so this tests the cap and not an
    // overflow.
    creature->SetGold(2000000000);
    EXPECT_EQ(creature->GetGold(), 999999999);

    creature->SetGold(100);
    EXPECT_EQ(creature->TransferGold(CGameObject::INVALID_OBJECT_ID, Vector(), 0), 0);
    EXPECT_EQ(creature->TransferGold(CGameObject::INVALID_OBJECT_ID, Vector(), -50), 0);
    EXPECT_EQ(creature->GetGold(), 100) << "a negative transfer credits nobody";

    CQVPartyTable& party = sandbox->PartyTable();
    CQVSCreature* member = sandbox->NewCreature();
    // The flags are set directly, without SetInParty. While set, gold goes to the party's purse:
    // 70 + 5 = 75 is seen through either member. The creature's own 100 stays untouched beneath
    // and shows again once the flag is cleared.
    creature->m_bPartyMember = 1;
    member->m_bPartyMember = 1;
    party.m_nGold = 70;
    EXPECT_EQ(creature->GetGold(), 70);
    member->AddGold(5, 0);
    EXPECT_EQ(creature->GetGold(), 75) << "party members share one purse";
    creature->m_bPartyMember = 0;
    member->m_bPartyMember = 0;
    EXPECT_EQ(creature->GetGold(), 100);

    std::vector<int32_t> before(party.m_nDorvinCards, party.m_nDorvinCards + CQVPartyTable::kNumCardKinds);
    // Runs one step past each end of the valid variations 1 to 23. For 0 and 24 the calls are made
    // but the counts are not compared.
    for (int v = 0; v <= 24; ++v) {
        auto* card = new CQVSItem();
        card->m_nModelVariation = static_cast<uint8_t>(v);
        card->m_nStackSize = 2;
        creature->AddDorvinCard(card);
        creature->RemoveDorvinCard(card);
        delete card;
        const std::vector<int32_t> after(party.m_nDorvinCards, party.m_nDorvinCards + CQVPartyTable::kNumCardKinds);
        if (v >= 1 && v <= 23) {
            EXPECT_EQ(after, before) << "variation " << v;
        }
        // Starts the next round from the present counts, so a change made by variation 0 cannot
        // fail the check for variation 1.
        before = after;
    }
    // The index is not the variation minus one: 1 gives 12 and 18 gives 11, while 19 to 23 lie in
    // a later group. 24 is outside the range and gives 0.
    EXPECT_EQ(CQVSCreature::CardKindIndex(1), 12);
    EXPECT_EQ(CQVSCreature::CardKindIndex(18), 11);
    EXPECT_EQ(CQVSCreature::CardKindIndex(19), 22);
    EXPECT_EQ(CQVSCreature::CardKindIndex(23), 21);
    EXPECT_EQ(CQVSCreature::CardKindIndex(24), 0);
}

}  // namespace
