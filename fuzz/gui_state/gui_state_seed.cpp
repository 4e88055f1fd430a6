// Writes a saved party table carrying in-game GUI state (three histories,
// the tutorial tracker and the current screen) into the corpus folder given
// as the argument.
#include <string>
#include <vector>

#include "CGuiInGame.h"
#include "CQVPartyTable.h"
#include "GffWriter.h"
#include "InGameGuiHooks.h"
#include "SeedCorpus.h"

namespace {

std::string PartyTableWithGuiState(int lines) {
    CGuiInGame gui(nullptr);
    for (int i = 0; i < lines; ++i) {
        gui.AppendToMsgBuffer(CQelString("feedback"), 0x10000000, static_cast<uint8_t>(i & 1));
        gui.AppendToCombatBuffer(CQelString("combat"), 5, 1);
        gui.AppendToDialogBuffer(CQelString("line"), CQelString("Speaker"));
    }
    gui.m_aTutorialWindowsShown[0] = 0x11;
    gui.m_aTutorialWindowsShown[32] = 0x80;
    gui.m_nCurrentScreen = 3;
    InstallInGameGuiHooks(nullptr, &gui);
    CQVPartyTable table;
    std::string bytes =
        qeltest::WriteGffBytes("PT  ", [&](CResGFF& gff, CResStruct& top) { table.WriteTableInfo(&gff, &top); });
    RemoveInGameGuiHooks(nullptr);
    return bytes;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<qeltest::NamedSeed> seeds = {
        {"guistate_few.gff", PartyTableWithGuiState(3)},
        {"guistate_full.gff", PartyTableWithGuiState(64)},
    };
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
