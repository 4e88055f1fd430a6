// Reads the input as a saved module's information file into a module and
// writes the module information again the way a save does; the module must
// read back its own output. The same bytes also serve as a player-supplied
// save name, whose folder name must stay a plain child of the save folder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CQVSModule.h"
#include "CQVSModuleSave.h"
#include "CResGFF.h"
#include "CSaveGameFolder.h"
#include "CServerQelAppInternal.h"
#include "CTlkTable.h"

namespace {

void CheckFolderName(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    for (uint32_t number : {5u, CSaveGameFolder::kNumberAsName}) {
        CQelString folder;
        if (!CSaveGameFolder::FolderName(number, CQelString(text.c_str()), &folder)) {
            continue;
        }
        const char* name = folder.CStr();
        if (std::strstr(name, "..") != nullptr || std::strlen(name) < 9) {
            std::abort();
        }
        for (const char* p = name; *p != '\0'; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') {
                std::abort();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CTlkTable tlk;
    static CServerQelAppInternal* app = new CServerQelAppInternal(nullptr);
    if (size > (1u << 16)) {
        return 0;
    }
    CheckFolderName(data, size);
    CResGFF gff;
    if (!gff.LoadGFFFromMemory("IFO ", data, uint32_t(size))) {
        return 0;
    }
    g_pTlkTable = &tlk;
    CQVSModule module(CQelString("fuzz"), 1);
    module.m_bIsSaveGame = 1;
    CResStruct top;
    gff.GetTopLevelStruct(&top);
    if (module.ReadModuleInformation(&gff, &top, 1)) {
        CQVSModuleSave save(*app, module);
        CResGFF out;
        CResStruct outTop;
        if (!out.CreateGFFFile(&outTop, "IFO ", "V2.0") || !save.SaveModuleIFOStart(&out, &outTop) ||
            !save.SavePlayers(&out, &outTop, CQelString("GAMEINPROGRESS:"), nullptr)) {
            std::abort();
        }
        CQVSModule reread(CQelString("fuzz"), 1);
        reread.m_bIsSaveGame = 1;
        char areaBefore[17];
        char areaAfter[17];
        module.m_cAreaName.CopyToString(areaBefore);
        if (!reread.ReadModuleInformation(&out, &outTop, 1)) {
            std::abort();
        }
        reread.m_cAreaName.CopyToString(areaAfter);
        if (reread.m_nCurrentHour != module.m_nCurrentHour || std::strcmp(areaBefore, areaAfter) != 0) {
            std::abort();
        }
    }
    tlk.ClearCustomTokens();
    g_pTlkTable = nullptr;
    return 0;
}
