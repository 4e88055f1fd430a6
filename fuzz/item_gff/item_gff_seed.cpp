// Writes seed files for the item and store fuzz target: a container holding
// an item with properties, an armour piece, and a store with stock.
#include <string>

#include "CResList.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

// Builds two files in memory, each with an ItemList, and hands them to the corpus writer. The fuzz
// target loads an accepted input both as an item and as a store, so each seed has entries for
// either reader. Properties runs once for each container entry and appends the same three
// properties to it, with cost values 3, 10 and 17.
void Properties(CResGFF& gff, CResStruct& s) {
    CResList list;
    gff.AddList(&list, &s, "PropertiesList");
    const int types[] = {10, 15, 37};
    for (uint32_t i = 0; i < 3; ++i) {
        CResStruct p;
        gff.AddListElement(&p, &list, i);
        gff.WriteFieldWORD(&p, static_cast<uint16_t>(types[i]), "PropertyName");
        gff.WriteFieldWORD(&p, static_cast<uint16_t>(3 + i * 7), "CostValue");
        gff.WriteFieldBYTE(&p, 1, "Useable");
    }
}

std::string Container() {
    return qeltest::WriteGffBytes("UTI ", [](CResGFF& gff, CResStruct& top) {
        // Row 1 is the container row of the base item table that the fuzz target sets up.
        gff.WriteFieldINT(&top, 1, "BaseItem");
        gff.WriteFieldCQelString(&top, CQelString("bag"), "Tag");
        CResList list;
        gff.AddList(&list, &top, "ItemList");
        for (uint32_t i = 0; i < 2; ++i) {
            CResStruct e;
            gff.AddListElement(&e, &list, i);
            gff.WriteFieldDWORD(&e, 0x100 + i, "ObjectId");
            // Gives base items 0 and 2, so the bag holds one plain and one armour-like item by the
            // fuzz target's table.
            gff.WriteFieldINT(&e, static_cast<int32_t>(i * 2), "BaseItem");
            gff.WriteFieldWORD(&e, 3, "StackSize");
            gff.WriteFieldINT(&e, 0, "UpgradeSlot0");
            Properties(gff, e);
        }
    });
}

std::string Store() {
    return qeltest::WriteGffBytes("UTM ", [](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldCQelString(&top, CQelString("Shop"), "Tag");
        gff.WriteFieldINT(&top, 40, "MarkDown");
        gff.WriteFieldINT(&top, 120, "MarkUp");
        gff.WriteFieldCResRef(&top, CResRef("k_open"), "OnOpenStore");
        CResList list;
        gff.AddList(&list, &top, "ItemList");
        for (uint32_t i = 0; i < 3; ++i) {
            CResStruct e;
            gff.AddListElement(&e, &list, i);
            gff.WriteFieldINT(&e, 0, "BaseItem");
            gff.WriteFieldDWORD(&e, 10 * (i + 1), "AddCost");
            gff.WriteFieldBYTE(&e, i == 1, "Infinite");
            // The field name varies, not the value: only the third entry names a template, while
            // the first two put the same resref under another name and rest on their own fields.
            gff.WriteFieldCResRef(&e, CResRef("nosuch"), i == 2 ? "InventoryRes" : "Unused");
        }
    });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(argc, argv, {{"container.uti", Container()}, {"store.utm", Store()}});
}
