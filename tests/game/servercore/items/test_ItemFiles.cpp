// Item templates and saved items: defaults of absent fields, the property
// list's order, container contents, the hostile cases of the reader, and
// that save, load and save again give the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CItemRepository.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "CServerQelAppInternal.h"
#include "GffWriter.h"
#include "ItemWorld.h"
#include "WarningsLog.h"

namespace {

using itemtest::ItemWorld;
using Fill = std::function<void(CResGFF&, CResStruct&)>;

// Puts the text under a single string id, 0, so two names built from the same text compare as
// equal.
CQelLocString Name(const char* text) {
    CQelLocString name;
    name.AddString(0, CQelString(text));
    return name;
}

// Writes one list element per entry of types, in that order. A negative entry leaves out
// "PropertyName" to show what the reader makes of an incomplete element.
void AddProperties(CResGFF& gff, CResStruct& top, const std::vector<int>& types) {
    CResList list;
    gff.AddList(&list, &top, "PropertiesList");
    for (size_t i = 0; i < types.size(); ++i) {
        CResStruct element;
        // The element's struct type is its position in the list, the same numbering the tests
        // expect from a saved item.
        gff.AddListElement(&element, &list, static_cast<uint32_t>(i));
        if (types[i] >= 0) {
            gff.WriteFieldWORD(&element, static_cast<uint16_t>(types[i]), "PropertyName");
        }
        gff.WriteFieldWORD(&element, 3, "CostValue");
    }
}

// Builds a template from the fields all these tests share. fill runs last and adds what the single
// case is about, so an empty fill gives the plain template.
std::string Uti(const Fill& fill) {
    return qeltest::WriteGffBytes("UTI ", [&](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldINT(&top, itemtest::kGrenade, "BaseItem");
        gff.WriteFieldCQelString(&top, CQelString("Gren_A"), "Tag");
        gff.WriteFieldCQelLocString(&top, Name("Grenade"), "LocalizedName");
        fill(gff, top);
    });
}

// Saves the item to memory. CreateGFFFile has to come first, as it sets up the top struct that
// SaveItem writes into.
std::vector<uint8_t> SaveBytes(CQVSItem* item) {
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "UTI ", "V3.2");
    item->SaveItem(&gff, &top);
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    gff.WriteGFFData(bytes, size);
    return bytes;
}

// Loads an item from bytes as the holders' readers do.
CQVSItem* LoadBytes(const std::vector<uint8_t>& bytes) {
    CResGFF gff;
    CResStruct top;
    // Null means the bytes could not be opened as an item file. The result of LoadItem itself is
    // not passed on, so a test about a failed load has to call LoadItem directly.
    if (!gff.LoadGFFFromMemory("UTI ", bytes.data(), static_cast<uint32_t>(bytes.size())) ||
        !gff.GetTopLevelStruct(&top)) {
        return nullptr;
    }
    CQVSItem* item = new CQVSItem();
    item->LoadItem(&gff, &top);
    return item;
}

// The items a container holds, its containers' contents included.
int HeldItems(CQVSItem* item) {
    // An item that is not a container has no repository and counts as holding 0.
    CItemRepository* contents = item->GetItemRepository();
    const int count = contents != nullptr ? contents->GetItemCount() : 0;
    int held = count;
    for (int i = 0; i < count; ++i) {
        if (CQVSItem* inner = contents->ItemListGetItem(i)) {
            // The inner item is already in count, so just its contents are added. The outermost
            // item is not counted: a bag with three empty bags and a grenade gives 4.
            held += HeldItems(inner);
        }
    }
    return held;
}

// A bag whose list holds three bags and a grenade, each a struct of its own;
// the list is then made to name the bag's own struct instead of its first
// `again` elements, as a crafted file can.
std::vector<uint8_t> BagNamingItselfBytes(int again) {
    const std::string written = qeltest::WriteGffBytes("UTI ", [](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldINT(&top, itemtest::kBag, "BaseItem");
        CResList list;
        gff.AddList(&list, &top, "ItemList");
        for (int i = 0; i < 4; ++i) {
            CResStruct element;
            gff.AddListElement(&element, &list, 0);
            // Elements 0 to 2 are bags and element 3 is the grenade, so the grenade is still named
            // properly when the first three are redirected.
            gff.WriteFieldINT(&element, i < 3 ? itemtest::kBag : itemtest::kGrenade, "BaseItem");
        }
    });
    std::vector<uint8_t> bytes(written.begin(), written.end());
    // The list-indices block (offset at byte 48) holds only this list: its
    // count, then the struct index of each element.
    uint32_t listIndices = 0;
    // Copied bytewise because the offset sits in a plain byte buffer with no promise of alignment.
    std::memcpy(&listIndices, bytes.data() + 48, 4);
    for (int i = 0; i < again; ++i) {
        const uint32_t top = 0;
        // Skips the 4-byte count and overwrites entry i with 0, the index of the top-level struct.
        // With again = 1, the first element names the outer bag and the other three keep their own
        // structs.
        std::memcpy(bytes.data() + listIndices + 4 + 4 * i, &top, 4);
    }
    return bytes;
}

// Eight bag templates, "nest0" to "nest7", each holding four of the next
// (the last four of the first).
std::map<std::string, std::string> NestingTemplates() {
    std::map<std::string, std::string> files;
    for (int k = 0; k < 8; ++k) {
        // Wraps around, as 7 gives (7 + 1) % 8 = 0, so the templates form a ring and following
        // them has no natural end.
        const std::string next = "nest" + std::to_string((k + 1) % 8);
        files["nest" + std::to_string(k) + ".uti"] =
            qeltest::WriteGffBytes("UTI ", [&](CResGFF& gff, CResStruct& top) {
                gff.WriteFieldINT(&top, itemtest::kBag, "BaseItem");
                CResList list;
                gff.AddList(&list, &top, "ItemList");
                for (int i = 0; i < 4; ++i) {
                    CResStruct element;
                    gff.AddListElement(&element, &list, 0);
                    // The element holds nothing but a template name, so the reader has to open
                    // that template to make the item, which brings in four more bags.
                    gff.WriteFieldCResRef(&element, CResRef(next.c_str()), "InventoryRes");
                }
            });
    }
    return files;
}

std::map<std::string, std::string> ItemFilesData() {
    std::map<std::string, std::string> files = NestingTemplates();
    files.insert({{"plain.uti", Uti([](CResGFF&, CResStruct&) {})},
                  {"part3.uti", Uti([](CResGFF& g, CResStruct& t) { g.WriteFieldBYTE(&t, 3, "ModelPart1"); })},
                  {"part0.uti", Uti([](CResGFF& g, CResStruct& t) { g.WriteFieldBYTE(&t, 0, "ModelPart1"); })},
                  {"upgraded.uti", Uti([](CResGFF& g, CResStruct& t) { g.WriteFieldDWORD(&t, 0x105, "Upgrades"); })},
                  {"described.uti",
                   Uti([](CResGFF& g, CResStruct& t) { g.WriteFieldCQelLocString(&t, Name("Boom"), "Description"); })},
                  {"props.uti", Uti([](CResGFF& g, CResStruct& t) { AddProperties(g, t, {10, 15, 37, -1}); })},
                  {"perday.uti", Uti([](CResGFF& g, CResStruct& t) {
                       CResList list;
                       g.AddList(&list, &t, "PropertiesList");
                       CResStruct e;
                       g.AddListElement(&e, &list, 0);
                       g.WriteFieldWORD(&e, 10, "PropertyName");
                       // The template asks for a cost value of 10 and marks the property as not
                       // usable. PerDayUsesStartFullWhateverTheTemplateSays expects a full count
                       // of 3 and a usable property all the same.
                       g.WriteFieldWORD(&e, 10, "CostValue");
                       g.WriteFieldBYTE(&e, 0, "Useable");
                   })}});
    return files;
}

// Every test gets a world of its own whose resources are the templates built above.
class ItemFiles : public ::testing::Test {
protected:
    ItemFiles() : world(-1, ItemFilesData()) {}

    // Expects the load to work but does not stop the test, and returns the item either way.
    CQVSItem* FromTemplate(const char* name) {
        CQVSItem* item = new CQVSItem();
        EXPECT_EQ(item->LoadFromTemplate(CResRef(name)), 1) << name;
        return item;
    }

    ItemWorld world;
};

TEST_F(ItemFiles, AbsentFieldsTakeTheirDefaults) {
    CQVSItem* item = FromTemplate("plain");
    // The template spells the tag "Gren_A"; the item has it in lower case.
    EXPECT_EQ(item->m_sTag, CQelString("gren_a"));
    EXPECT_EQ(item->m_nStackSize, 1u);
    EXPECT_TRUE(item->GetFlag(CQVSItem::kFlagIdentified));
    EXPECT_FALSE(item->GetFlag(CQVSItem::kFlagDropable));
    EXPECT_FALSE(item->GetFlag(CQVSItem::kFlagPickpocketable));
    EXPECT_EQ(item->m_nCharges, 50);
    EXPECT_EQ(item->m_nMaxCharges, 50);
    EXPECT_EQ(item->m_nModelVariation, 1);
    EXPECT_EQ(item->m_nUpgradeLevel, 0);
    // -1 marks an empty slot. It cannot be 0, because 0 is a valid row of the upgrade table.
    for (int slot : item->m_nUpgradeSlots) {
        EXPECT_EQ(slot, -1);
    }
    EXPECT_EQ(item->GetActivePropertiesCount() + item->GetPassivePropertiesCount(), 0);
    EXPECT_EQ(item->m_nWeight, 12);

    EXPECT_EQ(FromTemplate("part3")->m_nModelVariation, 3);
    // A stored 0 is treated like an absent field and gives variation 1, while 3 is kept as it is.
    EXPECT_EQ(FromTemplate("part0")->m_nModelVariation, 1);
    // Just the low byte counts: 0x105 is 0x100 + 5, which leaves 5.
    EXPECT_EQ(FromTemplate("upgraded")->m_nUpgradeLevel, 5);
    // The template writes "Description" and no separate identified text, and the identified
    // description still gets it.
    CQVSItem* described = FromTemplate("described");
    EXPECT_FALSE(described->m_lsDescIdentified != Name("Boom"));
}

TEST_F(ItemFiles, MissingTemplateLeavesTheItemAlone) {
    CQVSItem* item = world.NewItem(itemtest::kSword, 1, "keep");
    // The template must be found before any field is reset; otherwise a failed load would wipe an
    // item already in use.
    EXPECT_EQ(item->LoadFromTemplate(CResRef("nosuch")), 0);
    EXPECT_EQ(item->m_nBaseItem, itemtest::kSword);
    EXPECT_EQ(item->m_sTag, CQelString("keep"));
}

TEST_F(ItemFiles, UsablePropertiesGoFirstAndSaveInThatOrder) {
    CQVSItem* item = FromTemplate("props");
    // The file lists the types 10, 15, 37 and one without a type. 10 and 37 are usable and become
    // the active ones; 15 and the one without a type stay passive. Each group keeps the order of
    // the file.
    ASSERT_EQ(item->GetActivePropertiesCount(), 2);
    ASSERT_EQ(item->GetPassivePropertiesCount(), 2);
    EXPECT_EQ(item->GetActiveProperty(0)->m_nPropertyName, 10);
    EXPECT_EQ(item->GetActiveProperty(1)->m_nPropertyName, 37);
    EXPECT_EQ(item->GetPassiveProperty(0)->m_nPropertyName, 15);
    // The element without "PropertyName" is a passive record of type 0.
    EXPECT_EQ(item->GetPassiveProperty(1)->m_nPropertyName, 0);
    EXPECT_EQ(item->GetPassiveProperty(1)->m_nCostValue, 3);
    // 255 is what absent per-day uses and an absent upgrade type become, as neither field was
    // written by AddProperties.
    EXPECT_EQ(item->GetPassiveProperty(0)->m_nUsesPerDay, 255);
    EXPECT_EQ(item->GetPassiveProperty(0)->m_nUpgradeType, 255);

    const std::vector<uint8_t> bytes = SaveBytes(item);
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.LoadGFFFromMemory("UTI ", bytes.data(), static_cast<uint32_t>(bytes.size())));
    ASSERT_TRUE(gff.GetTopLevelStruct(&top));
    CResList list;
    ASSERT_TRUE(gff.GetList(&list, &top, "PropertiesList"));
    // Active properties are saved before passive ones, so the saved order differs from the 10, 15,
    // 37 of the template. Loading this order again gives the same two groups, which keeps later
    // saves stable.
    const int expected[] = {10, 37, 15, 0};
    ASSERT_EQ(gff.GetListCount(&list), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        CResStruct element;
        ASSERT_TRUE(gff.GetListElement(&element, &list, i));
        int found = 0;
        // The fallback 999 is none of the expected values, so the 0 in the last row shows that the
        // field was really written.
        EXPECT_EQ(gff.ReadFieldWORD(&element, "PropertyName", found, 999), expected[i]);
        // The struct types are numbered afresh from the new positions: 37, once third in the list,
        // is now element 1 with type 1.
        EXPECT_EQ(gff.GetElementType(&element), i);
    }
}

TEST_F(ItemFiles, PerDayUsesStartFullWhateverTheTemplateSays) {
    CQVSItem* item = FromTemplate("perday");
    ASSERT_EQ(item->GetActivePropertiesCount(), 1);
    EXPECT_EQ(item->GetActiveProperty(0)->m_nUsesPerDay, 3);
    EXPECT_EQ(item->GetActiveProperty(0)->m_bUseable, 1);
    // Not identified: the item has a property.
    EXPECT_TRUE(item->GetFlag(CQVSItem::kFlagIdentified));
}

TEST_F(ItemFiles, SaveLoadSaveGivesTheSameBytes) {
    // Starts from an item with active and passive properties and then changes fields, so the round
    // trip covers more than the defaults.
    CQVSItem* item = FromTemplate("props");
    item->m_nStackSize = 4;
    // Slot 0 holds row 0 and slot 1 stays empty. The save has to keep the two apart, or the
    // reloaded item would gain or lose an upgrade.
    item->m_nUpgradeSlots[0] = 0;  // row 0 of the upgrade table
    item->m_nUpgradeSlots[2] = 7;
    item->m_nAddCost = 120;
    item->SetFlag(CQVSItem::kFlagStolen, 1);
    item->GetActiveProperty(0)->m_nUsesPerDay = 2;
    const std::vector<uint8_t> first = SaveBytes(item);
    CQVSItem* again = LoadBytes(first);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_nUpgradeSlots[0], 0);
    EXPECT_EQ(again->m_nUpgradeSlots[1], -1);
    EXPECT_EQ(again->m_nUpgradeSlots[2], 7);
    EXPECT_EQ(again->m_nStackSize, 4u);
    // Comparing whole files also catches changes in field order or in fields the checks above do
    // not name.
    EXPECT_EQ(SaveBytes(again), first);
}

TEST_F(ItemFiles, ContainerContentsLoadWithFreshIdsForTakenOnes) {
    CQVSItem* bag = world.NewItem(itemtest::kBag, 1, "bag");
    CQVSItem* taken = world.NewItem(itemtest::kSword, 1, "taken");
    CQVSItem* sword = world.NewItem(itemtest::kSword, 1, "blade");
    CQVSItem* medpac = world.NewItem(itemtest::kMedpac, 2, "medpac");
    for (CQVSItem* item : {sword, medpac}) {
        // AddItem may change the pointer it is given, so it gets a copy.
        CQVSItem* ref = item;
        bag->GetItemRepository()->AddItem(&ref, 0, 0, 0);
    }
    const std::string saved = qeltest::WriteGffBytes("UTI ", [&](CResGFF& gff, CResStruct& top) {
        bag->SaveItem(&gff, &top);
        // The first element claims the id another object already holds.
        CResList list;
        gff.GetList(&list, &top, "ItemList");
        CResStruct element;
        gff.GetListElement(&element, &list, 0);
        // Replaces the id of the first element with that of the sword named taken, which is still
        // in the world when the bytes are loaded.
        gff.WriteFieldDWORD(&element, static_cast<uint32_t>(taken->m_idSelf), "ObjectId");
    });
    CQVSItem* copy = LoadBytes(std::vector<uint8_t>(saved.begin(), saved.end()));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetItemRepository()->GetItemCount(), 2);
    CServerQelAppInternal* server = world.sandbox->Internal();
    // The id must still lead to the old object. The object table puts a second object under a
    // taken id in front, so keeping the id from the file would hide this sword behind the loaded
    // one.
    EXPECT_EQ(server->GetItemByGameObjectID(taken->m_idSelf), taken);
    for (int i = 0; i < 2; ++i) {
        CQVSItem* inner = copy->GetItemRepository()->ItemListGetItem(i);
        ASSERT_NE(inner, nullptr);
        EXPECT_NE(inner, taken);
        // The contents belong to the loaded copy and not to the bag they were saved from.
        EXPECT_EQ(inner->GetPossessor(), copy->m_idSelf);
        EXPECT_TRUE(inner->GetFlag(CQVSItem::kFlagNewItem));
    }
}

TEST_F(ItemFiles, DeeplyNestedContainersStopAtTheDepthLimit) {
    const std::string bytes = qeltest::WriteGffBytes("UTI ", [](CResGFF& gff, CResStruct& top) {
        // A CResStruct refers to a place in the file, so copying it is enough to move one level
        // down. Each of the 40 rounds makes the current struct a bag and gives it a single
        // element, which the next round fills.
        CResStruct current = top;
        for (int depth = 0; depth < 40; ++depth) {
            gff.WriteFieldINT(&current, itemtest::kBag, "BaseItem");
            CResList list;
            gff.AddList(&list, &current, "ItemList");
            CResStruct next;
            gff.AddListElement(&next, &list, 0);
            current = next;
        }
    });
    CQVSItem* bag = LoadBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_NE(bag, nullptr);
    int depth = 0;
    // Counts the bags from the outside in, following the first item of each, and ends at an item
    // that is no container or at a bag with nothing in it.
    for (CQVSItem* at = bag; at != nullptr && at->GetItemRepository() != nullptr; ++depth) {
        at = at->GetItemRepository()->ItemListGetItem(0);
    }
    // The lower bound shows that nesting does load; the upper one shows that reading stopped long
    // before the 40 levels in the file.
    EXPECT_GE(depth, 2);
    EXPECT_LE(depth, 9);
}

// A list naming the same structs again would make items without end (every
// level of nesting multiplies them): a struct becomes one item at most, and
// one item with everything it holds, templates included, stays within the
// bound.
TEST_F(ItemFiles, ListsNamingTheSameItemsAgainMakeEachItemOnce) {
    // The outer bag is already made from struct 0, so every element that names it again is
    // refused. With 0 redirected, three bags and the grenade remain, 4 in all; with 1 redirected,
    // 3 remain; with 3 redirected, just the grenade is left.
    const struct {
        int again;
        int held;
    } cases[] = {{0, 4}, {1, 3}, {3, 1}};
    for (const auto& c : cases) {
        CQVSItem* bag = LoadBytes(BagNamingItselfBytes(c.again));
        ASSERT_NE(bag, nullptr);
        EXPECT_EQ(HeldItems(bag), c.held) << c.again << " elements naming the bag itself";
    }
    // Templates of bags each holding four bags of the next template.
    CQVSItem* nest = FromTemplate("nest0");
    // The bound counts the outer bag too, hence the + 1. The ring of templates would go on without
    // end, so the total lands exactly on the limit.
    EXPECT_EQ(HeldItems(nest) + 1, CQVSItem::kMaxItemsPerItem);
    // Each refusal names its file and place.
    const std::string log = qeltest::ReadWarningsLog();
    // Comes from the bags loaded through LoadBytes, which have no file name; struct 0 is the outer
    // bag.
    EXPECT_NE(log.find("item file (in memory), struct 0: named again as an item; refused"), std::string::npos)
        << log;
    // Comes from the nested templates. The text starts at the colon, so the check does not depend
    // on how the log names the file before it.
    EXPECT_NE(log.find(": one item holds too many items; the rest of its list is left unread"), std::string::npos)
        << log;
}

TEST_F(ItemFiles, ListElementNamingATemplateKeepsItsOwnFlags) {
    const std::string bytes = qeltest::WriteGffBytes("UTI ", [](CResGFF& gff, CResStruct& top) {
        // The element has a template name and one flag of its own. The tag comes from the
        // template, while "Dropable" is taken from the element, although the plain template on its
        // own loads as not dropable.
        gff.WriteFieldCResRef(&top, CResRef("plain"), "InventoryRes");
        gff.WriteFieldBYTE(&top, 1, "Dropable");
    });
    CQVSItem* item = LoadBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_sTag, CQelString("gren_a"));
    EXPECT_TRUE(item->GetFlag(CQVSItem::kFlagDropable));
    // The element does not write this flag and neither does the template, so it stays off.
    EXPECT_FALSE(item->GetFlag(CQVSItem::kFlagPickpocketable));

    CResGFF gff;
    CResStruct top;
    const std::string missing = qeltest::WriteGffBytes(
        "UTI ", [](CResGFF& g, CResStruct& t) { g.WriteFieldCResRef(&t, CResRef("nosuch"), "EquippedRes"); });
    ASSERT_TRUE(gff.LoadGFFFromMemory("UTI ", missing.data(), static_cast<uint32_t>(missing.size())));
    gff.GetTopLevelStruct(&top);
    CQVSItem* failed = new CQVSItem();
    // Called directly because LoadBytes does not pass the result on. A missing template makes the
    // load return 0, and the item stays with the caller, who has to delete it.
    EXPECT_EQ(failed->LoadItem(&gff, &top), 0);
    delete failed;
}

}  // namespace
