// 200 creatures read from one saved creature struct (two classes, a worn
// and two carried items, an effect, a perception), each made and deleted;
// against making and deleting 200 creatures without reading anything.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "CGameEffect.h"
#include "CItemRepository.h"
#include "CQVBaseItemArray.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CTwoDimArrays.h"
#include "CreatureSandbox.h"

namespace {

using qeltest::TwoDATable;

const int kCreatures = 200;

// Each inner vector of cells is one row, its values in the order of the columns. Rows are labelled
// by their index, so a table of three rows gets the labels "0", "1" and "2".
TwoDATable Rows(std::vector<std::string> columns, std::vector<std::vector<std::string>> cells) {
    TwoDATable table;
    table.columns = std::move(columns);
    table.cells = std::move(cells);
    for (size_t i = 0; i < table.cells.size(); ++i) {
        table.rowLabels.push_back(std::to_string(i));
    }
    return table;
}

qeltest::SandboxRules Rules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    rules.tables["RacialTypes"] = Rows({"Name"}, std::vector<std::vector<std::string>>(8, {"1"}));
    rules.tables["CLASSES"] = Rows({"Name", "HitDie"}, {{"1", "8"}, {"2", "6"}, {"3", "10"}});
    // Both two-argument vector constructions repeat one row, so the 8 race rows are alike and so
    // are these 13 range rows.
    rules.tables["Ranges"] = Rows({"PrimaryRange", "SecondaryRange"},
                                  std::vector<std::vector<std::string>>(13, {"20", "10"}));
    rules.appearance = Rows({"PERCEPTIONDIST"}, {{"9"}});
    // The row order matters: items below pick their row through m_nBaseItem, 0 for the sword and 1
    // for the belt. The sword's slots value 48 is 0x30, which contains the 0x10 that EquipItem is
    // given.
    rules.tables["BASEITEMS"] = Rows({"label", "ItemType", "WeaponWield", "WeaponType", "EquipableSlots"},
                                     {{"sword", "4", "1", "1", "48"}, {"belt", "20", "0", "0", "1024"}});
    return rules;
}

// Builds one creature, keeps only its serialized bytes and deletes it. The sandbox stays a member
// so that its rules outlive the constructor, for the creatures the timed loops make.
struct World {
    qeltest::CreatureSandbox sandbox{Rules()};
    std::vector<uint8_t> bytes;

    World() {
        // The base items and ranges are loaded before the first item or creature is made.
        g_pRules->m_pBaseItemArray->Load();
        g_pRules->m_p2DArrays->Load2DArrays_Ranges();
        CQVSCreature* creature = sandbox.NewCreature();
        CQVSCreatureStats* s = creature->m_pStats;
        s->m_bIsPC = 0;
        s->SetCONBase(14);
        s->AddClass(2, 2);
        creature->m_nBaseHitPoints = creature->m_nCurrentHitPoints = 30;
        auto* sword = new CQVSItem();
        sword->m_nBaseItem = 0;
        sword->SetPossessor(creature->m_idSelf, 0, 0, CGameObject::INVALID_OBJECT_ID);
        creature->EquipItem(0x10, sword, 1, 1, 1);
        for (int i = 0; i < 2; ++i) {
            auto* belt = new CQVSItem();
            belt->m_nBaseItem = 1;
            // AddItem takes the address of a pointer. Passing a copy keeps belt pointing at the
            // new item for SetPossessor, whatever the call writes to added.
            CQVSItem* added = belt;
            creature->GetItemRepository(1)->AddItem(&added, 0, 0, 0);
            belt->SetPossessor(creature->m_idSelf, 0, 0, CGameObject::INVALID_OBJECT_ID);
        }
        auto* effect = new CGameEffect(1);
        effect->m_nType = 2;
        effect->SetDurationType(CGameEffect::DURATION_TYPE_PERMANENT);
        creature->ApplyEffect(effect, 0, 0);
        creature->AddToVisibleList(0x7F000100, 1, 1, 0, 0);
        CResGFF gff;
        CResStruct top;
        gff.CreateGFFFile(&top, "UTC ", "V2.0");
        creature->SaveCreature(&gff, &top);
        uint32_t size = 0;
        // The bytes are written out before the creature goes, so later loads need nothing of it.
        gff.WriteGFFData(bytes, size);
        delete creature;
    }
};

void BM_LoadCreature200(benchmark::State& state) {
    World world;
    CResGFF gff;
    CResStruct top;
    // Parsed once, outside the timed loop: an iteration measures filling creatures from the open
    // struct, not reading the file format. All loads share gff and top.
    gff.LoadGFFFromMemory("UTC ", world.bytes.data(), static_cast<uint32_t>(world.bytes.size()));
    gff.GetTopLevelStruct(&top);
    for (auto _ : state) {
        for (int i = 0; i < kCreatures; ++i) {
            auto* creature = new CQVSCreature();
            benchmark::DoNotOptimize(creature->LoadCreature(&gff, &top, 1));
            delete creature;
        }
    }
}
BENCHMARK(BM_LoadCreature200)->Unit(benchmark::kMillisecond);

// The baseline: the creatures alone.
void BM_MakeCreature200(benchmark::State& state) {
    // The saved bytes go unused here; the world is built so that creatures are made under the same
    // rules as in the loading benchmark.
    World world;
    for (auto _ : state) {
        for (int i = 0; i < kCreatures; ++i) {
            auto* creature = new CQVSCreature();
            benchmark::DoNotOptimize(creature);
            delete creature;
        }
    }
}
BENCHMARK(BM_MakeCreature200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
