/*
 * Stores the cursor preference and registers the string table before PVX::Main takes over with the
 * hooks.
 */
#include "MacMain.h"

#include "Hooks.h"
#include "PVXRuntime.h"
#include "PVXPrefs.h"
#include "PVXStrings.h"

int MacMain(int argc, char** argv, PVX::WinMainFunction winMain) {
    static Hooks sHooks;
    gDontMoveCursor_Mac = PVX::GetPrefAsBool("DontMoveCursor", true);
    PVX::RegisterStringFile("Localizable");
    PVX::Main(argc, argv, sHooks, winMain);
}
