#pragma once

class CClientQelAppInternal;

// What the server's party table and items ask of the in-game GUI: the
// histories, the tutorial tracker, the current screen and the status summary
// that saves carry, the received item names, and the screens scripts open
// (galaxy map, party selection, store, workbench). Installed with the
// client's world hooks and removed with them; game thread only.
void InstallInGameGuiHooks(CClientQelAppInternal* app);
void RemoveInGameGuiHooks(CClientQelAppInternal* app);
