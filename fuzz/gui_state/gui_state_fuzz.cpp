// Reads the input as a saved party table ("PT  " GFF) with the in-game
// GUI's save hooks installed, so the histories, the tutorial tracker and the
// current screen it carries reach an in-game GUI of their own; then the
// table is written again from that GUI.
#include <cstdint>

#include "../common/FuzzServerObjects.h"
#include "CGuiInGame.h"
#include "CQVPartyTable.h"
#include "InGameGuiHooks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    CGuiInGame gui(nullptr);
    InstallInGameGuiHooks(nullptr, &gui);
    CQVPartyTable table;
    table.ReadTableInfo(&gff, &top);
    if (gui.GetMessageBufferSize() > CGuiInGame::kLogLines || gui.GetCombatBufferSize() > CGuiInGame::kLogLines ||
        gui.GetDialogBufferSize() > CGuiInGame::kLogLines ||
        gui.m_nCurrentScreen < 0 || gui.m_nCurrentScreen >= CGuiInGame::kScreenCount) {
        __builtin_trap();
    }
    gui.GetGuiInGameScreenPanel(static_cast<uint8_t>(gui.m_nCurrentScreen));
    qeltest::WriteGffBytes("PT  ", [&](CResGFF& out, CResStruct& outTop) { table.WriteTableInfo(&out, &outTop); });
    RemoveInGameGuiHooks(nullptr);
    return 0;
}
