#include "MacMain.h"

#include "Hooks.h"
#include "PVXRuntime.h"
#include "PVXRuntimeSeams.h"

int MacMain(int argc, char** argv, PVX::WinMainFunction winMain) {
    static Hooks sHooks;
    gDontMoveCursor_Mac = PVX::Seams::GetBoolDefault("DontMoveCursor", true);
    PVX::Seams::RegisterStringFile("Localizable");
    PVX::Main(argc, argv, sHooks, winMain);
}
