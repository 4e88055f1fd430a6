/*
 * Fills two tables of function pointers through which the server's party table and items reach the
 * in-game GUI. The installed functions hold no GUI of their own: those that need one look it up
 * through HookedGui at each call and do nothing, or answer 0, when there is none.
 * InstallInGameGuiHooks stores the app and the GUI that HookedGui chooses between, and
 * RemoveInGameGuiHooks acts only for the app stored last.
 */
#include "InGameGuiHooks.h"

#include <cstring>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCJournal.h"
#include "CQVPartyTableServices.h"
#include "CQVSItemServices.h"
#include "CStatusSummary.h"
#include "ClientCalls.h"

namespace {

CClientQelAppInternal* s_pGuiHookApp = nullptr;
CGuiInGame* s_pGuiHookGui = nullptr;

// The app wins when there is one, and its GUI is read afresh, so a GUI the app replaces or drops
// is noticed at the next call. The stored GUI serves only when the app is null.
CGuiInGame* HookedGui() {
    return s_pGuiHookApp != nullptr ? s_pGuiHookApp->m_pInGameGui : s_pGuiHookGui;
}

int GuiLogCount(int log) {
    const CGuiInGame* gui = HookedGui();
    if (gui == nullptr)
        return 0;
    switch (log) {
        case CQVPartyTableServices::LOG_FEEDBACK:
            return static_cast<int>(gui->GetMessageBufferSize());
        case CQVPartyTableServices::LOG_DIALOG:
            return static_cast<int>(gui->GetDialogBufferSize());
        case CQVPartyTableServices::LOG_COMBAT:
            return static_cast<int>(gui->GetCombatBufferSize());
        default:
            // An unknown log counts as empty, which also makes GuiLogLine refuse every index into
            // it.
            return 0;
    }
}

int GuiLogLine(int log, int index, CPartyLogLine* out) {
    const CGuiInGame* gui = HookedGui();
    // The count check bounds the buffer reads below. It also turns away unknown logs, since their
    // count is 0 and no index is below that.
    if (gui == nullptr || out == nullptr || index < 0 || index >= GuiLogCount(log))
        return 0;
    // Dialog lines carry a speaker but no type or colour, so those two fields of out stay as the
    // caller left them.
    if (log == CQVPartyTableServices::LOG_DIALOG) {
        out->m_sText = gui->GetDialogBuffer()[index].m_sText;
        out->m_sSpeaker = gui->GetDialogBuffer()[index].m_sSpeaker;
        return 1;
    }
    // Only the feedback and combat logs get this far, so whatever is not feedback is combat.
    const CGuiInGameMessage& line = log == CQVPartyTableServices::LOG_FEEDBACK ? gui->GetMessageBuffer()[index]
                                                                                : gui->GetCombatBuffer()[index];
    out->m_sText = line.m_sText;
    out->m_nType = line.m_nType;
    out->m_nColour = line.m_nColour;
    return 1;
}

// A saved game replays its lines through the same appends, so a load keeps
// the 64-line limit too.
void GuiAppendLog(int log, const CPartyLogLine& line) {
    CGuiInGame* gui = HookedGui();
    if (gui == nullptr)
        return;
    if (log == CQVPartyTableServices::LOG_FEEDBACK)
        gui->AppendToMsgBuffer(line.m_sText, line.m_nType, line.m_nColour);
    else if (log == CQVPartyTableServices::LOG_DIALOG)
        gui->AppendToDialogBuffer(line.m_sText, line.m_sSpeaker);
    else if (log == CQVPartyTableServices::LOG_COMBAT)
        gui->AppendToCombatBuffer(line.m_sText, line.m_nType, line.m_nColour);
}

// The functions capture nothing and go through HookedGui, so they need no new installation when
// the app's GUI changes.
void InstallPartyTableCalls() {
    CQVPartyTableServices& s = g_cQVPartyTableServices;
    s.GetTutorialWindowFlags = [](uint8_t* flags) {
        const CGuiInGame* gui = HookedGui();
        if (gui == nullptr || flags == nullptr)
            return 0;
        // No size is passed, so the caller's buffer must hold at least kTutorialFlagBytes bytes.
        std::memcpy(flags, gui->m_aTutorialWindowsShown, CGuiInGame::kTutorialFlagBytes);
        return 1;
    };
    s.SetTutorialWindowFlags = [](const uint8_t* flags, int count) {
        CGuiInGame* gui = HookedGui();
        if (gui == nullptr || flags == nullptr || count <= 0)
            return;
        // A longer array is cut to the GUI's size. A shorter one overwrites only the first count
        // bytes and leaves the remaining flags as they were.
        const int n = count < CGuiInGame::kTutorialFlagBytes ? count : CGuiInGame::kTutorialFlagBytes;
        std::memcpy(gui->m_aTutorialWindowsShown, flags, static_cast<size_t>(n));
    };
    s.GetLastGuiPanel = [] {
        const CGuiInGame* gui = HookedGui();
        // Without a GUI the answer is 0, which is also a valid screen index, so a caller cannot
        // tell the two apart.
        return gui != nullptr ? gui->m_nCurrentScreen : 0;
    };
    s.SetLastGuiPanel = [](int panel) {
        CGuiInGame* gui = HookedGui();
        // The index comes from a saved file: one outside the eight screens
        // leaves the current one.
        if (gui != nullptr && panel >= 0 && panel < CGuiInGame::kScreenCount)
            gui->m_nCurrentScreen = panel;
    };
    s.GetLogCount = GuiLogCount;
    s.GetLogLine = GuiLogLine;
    s.AppendToLog = GuiAppendLog;
    s.ClearLogs = [] {
        if (CGuiInGame* gui = HookedGui())
            gui->ClearHistories();
    };
    s.GetStatusSummary = [](CStatusSummary* out) {
        if (const CGuiInGame* gui = HookedGui())
            gui->GetStatusSummary(out);
    };
    s.SetStatusSummary = [](const CStatusSummary& summary) {
        if (CGuiInGame* gui = HookedGui())
            gui->SetStatusSummary(summary);
    };
    // The sort order is a global and not a part of the GUI, so this function and the setter work
    // without a GUI too.
    s.GetJournalSortOrder = [] { return g_nJournalSortType; };
    // The order comes from a saved file: a key the journal does not know
    // keeps the current one.
    s.SetJournalSortOrder = [](int order) {
        // Orders 0 to 3 are taken; -1 or 4, for example, changes nothing.
        if (order >= 0 && order <= 3)
            g_nJournalSortType = order;
    };
    s.ShowGalaxyMapGui = [](int planet) {
        if (CGuiInGame* gui = HookedGui())
            gui->ShowGalaxyMapGui(planet);
    };
    s.ShowPartySelection = [](const CQelString& script, int forced1, int forced2, int extra) {
        if (CGuiInGame* gui = HookedGui())
            gui->ShowPartySelection(script, 1, forced1, forced2, extra);
    };
}

void InstallItemCalls() {
    CQVSItemServices& s = g_cQVSItemServices;
    s.AddReceivedItem = [](const CQelLocString& name) {
        if (CGuiInGame* gui = HookedGui())
            gui->m_lReceivedItemNames.push_back(name);
    };
    s.ShowStoreGui = [](uint64_t store, uint64_t customer) {
        if (CGuiInGame* gui = HookedGui())
            gui->ShowStoreGui(store, customer);
    };
    s.ShowUpgradeScreen = [](uint64_t item, uint64_t character, int a, int b, const CQelString& text) {
        if (CGuiInGame* gui = HookedGui())
            gui->ShowUpgradeScreen(item, character, a, b, text);
    };
    s.ShowChemicalUpgradeScreen = [](uint64_t character) {
        if (CGuiInGame* gui = HookedGui())
            gui->ShowChemicalUpgradeScreen(character);
    };
    s.ShowSkimmerUpgradeScreen = [](uint64_t item) {
        if (CGuiInGame* gui = HookedGui())
            gui->ShowSkimmerUpgradeScreen(item);
    };
}

}  // namespace

void InstallInGameGuiHooks(CClientQelAppInternal* app, CGuiInGame* gui) {
    // A second installation replaces the first, after which a removal by the earlier app is
    // ignored.
    s_pGuiHookApp = app;
    s_pGuiHookGui = gui;
    InstallPartyTableCalls();
    InstallItemCalls();
    CGuiInGame::InstallDialogServices();
}

void RemoveInGameGuiHooks(CClientQelAppInternal* app) {
    // An app that is not the installed one must not take down the hooks another has put in place.
    // A repeated removal by the same app also ends here, because the stored app is null by then.
    if (s_pGuiHookApp != app)
        return;
    s_pGuiHookApp = nullptr;
    s_pGuiHookGui = nullptr;
    CQVPartyTableServices& p = g_cQVPartyTableServices;
    ClearCalls(p.GetTutorialWindowFlags, p.SetTutorialWindowFlags, p.GetLastGuiPanel, p.SetLastGuiPanel,
               p.GetLogCount, p.GetLogLine, p.AppendToLog, p.GetStatusSummary, p.SetStatusSummary,
               p.GetJournalSortOrder, p.SetJournalSortOrder, p.ShowGalaxyMapGui, p.ShowPartySelection);
    CQVSItemServices& i = g_cQVSItemServices;
    ClearCalls(i.AddReceivedItem, i.ShowStoreGui, i.ShowUpgradeScreen, i.ShowChemicalUpgradeScreen,
               i.ShowSkimmerUpgradeScreen);
}
