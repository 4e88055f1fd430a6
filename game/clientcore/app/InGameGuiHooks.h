#pragma once

class CClientQelAppInternal;
class CGuiInGame;

// What the server's party table and items ask of the in-game GUI: the
// histories, the tutorial tracker, the current screen and the status summary
// that saves carry, the received item names, and the screens scripts open
// (galaxy map, party selection, store, workbench). Installed with the
// client's world hooks and removed with them; game thread only.
// The client passes itself (its in-game GUI is found through it); a program
// without a client passes null and the GUI.
void InstallInGameGuiHooks(CClientQelAppInternal* app, CGuiInGame* gui = nullptr);
void RemoveInGameGuiHooks(CClientQelAppInternal* app);
