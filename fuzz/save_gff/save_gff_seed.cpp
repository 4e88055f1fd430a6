// Writes saved module information files, made by the module saver, into the
// corpus folder given as the argument.
#include <cstdio>
#include <string>
#include <vector>

#include "CQVSModule.h"
#include "CQVSModuleSave.h"
#include "CResGFF.h"
#include "CServerQelAppInternal.h"
#include "CTlkTable.h"

namespace {

bool WriteFile(const std::string& path, CResGFF& gff) {
    std::vector<uint8_t> bytes;
    uint32_t total = 0;
    if (!gff.WriteGFFData(bytes, total)) {
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 1;
    }
    CServerQelAppInternal app(nullptr);
    CTlkTable tlk;
    g_pTlkTable = &tlk;
    tlk.SetCustomToken(12, CQelString("token"));
    int failures = 0;
    for (int variant = 0; variant < 2; ++variant) {
        CQVSModule module(CQelString("seed"), 0);
        module.m_cAreaName = CResRef("area01");
        module.m_nCurrentHour = 13;
        module.m_bIsVQMFile = variant;
        module.m_sVQMResName = CQelString("vqm");
        module.m_sScripts[CQVSModule::SCRIPT_EQUIP_ITEM] = CQelString("k_equip");
        module.m_lExpansionList.AddTail(new VQModuleExpansion_st());
        module.m_lCutSceneList.AddTail(new VQModuleCutScene_st());
        CQVSModuleSave save(app, module);
        CResGFF gff;
        CResStruct top;
        gff.CreateGFFFile(&top, "IFO ", "V2.0");
        save.SaveModuleIFOStart(&gff, &top);
        save.SavePlayers(&gff, &top, CQelString("GAMEINPROGRESS:"), nullptr);
        failures += !WriteFile(std::string(argv[1]) + "/saved" + std::to_string(variant) + ".ifo", gff);
    }
    g_pTlkTable = nullptr;
    return failures == 0 ? 0 : 1;
}
