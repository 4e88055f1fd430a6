// Reads the input as an item (saved in place, or a list element naming a
// template) and as a store, with base items that make containers and
// modelled items, then saves both again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../common/FuzzScratch.h"
#include "../common/FuzzServerObjects.h"
#include "CGameObjectArray.h"
#include "CQVRules.h"
#include "CQVSItem.h"
#include "CQVSStore.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "GffWriter.h"
#include "TwoDAWriter.h"

namespace {

CGameObjectArray* g_pTable = nullptr;

// Row 0 a plain item, row 1 a container, row 2 a modelled (armour-like) item.
void SetUp() {
    // The user's folders too: the warnings log goes there, not to the user's own.
    const std::filesystem::path& folder = qelfuzz::ScratchUserFolders("fuzz_item_gff");
    g_pQelBase = new CQelBase();
    g_pQelBase->m_pcAliasList->Add("ITEMFUZZ", folder.c_str());
    qeltest::TwoDATable items;
    items.columns = {"label", "ItemType", "Stacking", "Container", "TenthLBS", "BaseAC", "ModelType", "BodyVar"};
    items.rowLabels = {"0", "1", "2"};
    items.cells = {{"plain", "10", "10", "0", "5", "0", "0", "0"},
                   {"bag", "11", "1", "1", "50", "0", "0", "0"},
                   {"armour", "31", "1", "0", "100", "4", "1", "2"}};
    const std::string text = qeltest::WriteTwoDAText(items);
    qelfuzz::WriteBytes(folder / "baseitems.2da", text.data(), text.size());
    g_pQelResMan = new CQelResMan();
    g_pQelResMan->AddResourceDirectory("ITEMFUZZ:");
    g_pRules = new CQVRules();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (g_pRules == nullptr) {
        SetUp();
    }
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    // Every object made for this input, container contents included, lives
    // in this table and goes with it.
    g_pTable = new CGameObjectArray(1);
    CQVSObject::ServerCalls calls = {};
    calls.GetObjectArray = [] { return g_pTable; };
    CQVSObject::SetServerCalls(calls);
    CQVSItem* item = new CQVSItem();
    item->LoadItem(&gff, &top);
    CQVSStore* store = new CQVSStore();
    store->LoadStore(&gff, &top, data[4 % size] & 1);
    qeltest::WriteGffBytes("UTI ", [&](CResGFF& out, CResStruct& s) {
        item->SaveItem(&out, &s);
        store->SaveStore(&out, &s);
    });
    delete g_pTable;
    g_pTable = nullptr;
    CQVSObject::SetServerCalls(CQVSObject::ServerCalls{});
    return 0;
}
