// Loads the input as a module information file and reads it into a module
// the way a fresh and a saved module load do, with its limbo creatures and
// its player list.
#include <cstdint>

#include "CQVSModule.h"
#include "CResGFF.h"
#include "CTlkTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CTlkTable tlk;
    if (size > (1u << 16)) {
        return 0;
    }
    CResGFF gff;
    if (!gff.LoadGFFFromMemory("IFO ", data, uint32_t(size))) {
        return 0;
    }
    g_pTlkTable = &tlk;
    for (int fromSave = 0; fromSave < 2; ++fromSave) {
        CQVSModule module(CQelString("fuzz"), 0);
        module.m_bIsSaveGame = fromSave;
        CResStruct top;
        gff.GetTopLevelStruct(&top);
        module.ReadModuleInformation(&gff, &top, fromSave);
        module.LoadLimboCreatures(&gff, &top, fromSave);
        CQelArrayList<VQPlayerCharacterList_st> list;
        module.PackPlayerCharacterListIntoMessage(nullptr, list);
    }
    tlk.ClearCustomTokens();
    g_pTlkTable = nullptr;
    return 0;
}
