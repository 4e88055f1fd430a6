// What the client objects (a library below this one) ask of the in-game
// GUI, installed into their service table.
#include "CGuiInGame.h"
#include "CQVCObjectServices.h"

// The lambdas capture nothing, so the global table holds no tie to this object: callers pass the
// GUI to act on with each call.
void CGuiInGame::InstallObjectCalls() {
    CQVCObjectServices& s = g_cQVCObjectServices;
    s.GuiGetCanClick = [](const CGuiInGame* gui) { return gui->GetCanClick(); };
    s.GuiShowSoloModeQuery = [](CGuiInGame* gui, int queryKind) { gui->ShowSoloModeQuery(queryKind); };
    s.GuiShowBarkBubble = [](CGuiInGame* gui, uint64_t speaker, const CQelString& text,
                             const CQelString& sound,
                             int flag) { gui->ShowBarkBubble(speaker, text, sound, flag); };
    // Either kind of animation is enough: the conditional binds more loosely than ||, so the whole
    // test yields 1 or 0.
    s.GuiIsDialogAnimation = [](CGuiInGame* gui, uint16_t animation) {
        return gui->IsFireForgetDialogAnimation(animation) || gui->IsLoopingDialogAnimation(animation) ? 1
                                                                                                       : 0;
    };
}

// Clears the same four entries that InstallObjectCalls fills. The table is global, so they go
// whichever GUI object installed them.
void CGuiInGame::RemoveObjectCalls() {
    CQVCObjectServices& s = g_cQVCObjectServices;
    s.GuiGetCanClick = nullptr;
    s.GuiShowSoloModeQuery = nullptr;
    s.GuiShowBarkBubble = nullptr;
    s.GuiIsDialogAnimation = nullptr;
}
