// Feeds arbitrary bytes to the save list's reader of a save folder: bit 0
// of the first byte puts a "CORRUPT" file in the folder, the rest is its
// summary "savenfo". The row reads the folder and builds its title; the
// autosave parameters are read from the summary's "AUTOSAVEPARAMS" struct.
// A row never claims a save number other than its folder's, and a row
// without needed content keeps its portraits empty.
#include <cstdlib>
#include <filesystem>

#include "../common/FuzzScratch.h"
#include "../common/FuzzSeeds.h"
#include "CQVGuiSaveLoadEntry.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CResGFF.h"
#include "MIREL_AUTOSAVE_PARAMS.h"

namespace {

const char kFolder[] = "000005 - fuzz";
std::filesystem::path g_save;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    qelfuzz::WriteSeedsIfAsked((*argv)[0]);
    const std::filesystem::path& scratch = qelfuzz::ScratchFolder("fuzz_save_summary");
    g_save = scratch / "saves" / kFolder;
    std::filesystem::create_directories(g_save);
    std::filesystem::create_directories(scratch / "live1");
    g_pQelBase = new CQelBase();
    g_pQelBase->m_pcAliasList->Add("SAVES", (scratch / "saves").c_str());
    g_pQelBase->m_pcAliasList->Add("LIVE1", (scratch / "live1").c_str());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    std::error_code ignored;
    if (data[0] & 1) {
        qelfuzz::WriteBytes(g_save / "CORRUPT", "", 0);
    } else {
        std::filesystem::remove(g_save / "CORRUPT", ignored);
    }
    qelfuzz::WriteBytes(g_save / "savenfo.res", data + 1, size - 1);
    {
        CQVGuiSaveLoadEntry entry;
        if (!entry.LoadData(CQelString(kFolder))) {
            std::abort();
        }
        entry.SetXboxTitle(CQelString(kFolder));
        if (entry.m_nSaveNumber != 5 ||
            ((entry.m_nFlags & CQVGuiSaveLoadEntry::FLAG_CONTENT_MISSING) != 0 &&
             entry.GetPlayerPortrait(0).GetResRefStr()[0] != '\0')) {
            std::abort();
        }
    }
    CResGFF gff;
    CResStruct top;
    CResStruct params;
    if (gff.LoadGFFFromMemory("NFO ", data + 1, static_cast<uint32_t>(size - 1)) && gff.GetTopLevelStruct(&top) &&
        gff.GetStructFromStruct(&params, &top, "AUTOSAVEPARAMS")) {
        MIREL_AUTOSAVE_PARAMS record;
        record.LoadFromGFF(&gff, &params);
    }
    return 0;
}
