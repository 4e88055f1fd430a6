// Writes saved module information files, made by the module saver, into the
// corpus folder given as the argument.
#include <string>
#include <vector>

#include "CQVSModule.h"
#include "CQVSModuleSave.h"
#include "CServerQelAppInternal.h"
#include "CTlkTable.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

// Each pass fills a module, saves it into an in-memory "IFO " file and keeps the bytes as a named
// seed; the corpus is written once, at the end.
int QelWriteSeedCorpus(int argc, char** argv) {
    CServerQelAppInternal app(nullptr);
    CTlkTable tlk;
    g_pTlkTable = &tlk;
    tlk.SetCustomToken(12, CQelString("token"));
    std::vector<qeltest::NamedSeed> seeds;
    for (int variant = 0; variant < 2; ++variant) {
        CQVSModule module(CQelString("seed"), 0);
        module.m_cAreaName = CResRef("area01");
        module.m_nCurrentHour = 13;
        // The only field that differs between the passes: saved0.ifo has it 0, saved1.ifo has it
        // 1.
        module.m_bIsVQMFile = variant;
        module.m_sVQMResName = CQelString("vqm");
        module.m_sScripts[CQVSModule::SCRIPT_EQUIP_ITEM] = CQelString("k_equip");
        // One default entry in each list, so neither is empty when the module is saved.
        module.m_lExpansionList.AddTail(new VQModuleExpansion_st());
        module.m_lCutSceneList.AddTail(new VQModuleCutScene_st());
        CQVSModuleSave save(app, module);
        std::string bytes = qeltest::WriteGffBytes("IFO ", [&](CResGFF& gff, CResStruct& top) {
            // Same calls, in the same order, as the fuzz target uses to write a module back.
            save.SaveModuleIFOStart(&gff, &top);
            save.SavePlayers(&gff, &top, CQelString("GAMEINPROGRESS:"), nullptr);
        });
        seeds.push_back({"saved" + std::to_string(variant) + ".ifo", bytes});
    }
    // The global points at a local of this function, so it must be cleared before returning.
    g_pTlkTable = nullptr;
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
