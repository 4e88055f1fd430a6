#pragma once
// The client's answers to what the mini-game asks (CQVMiniGameServices):
// the renderer's model factory, the client application's mini-game object
// table, the area's scene, name, rooms and area file, the party table's
// racing-vehicle upgrades and the story globals of the in-process server,
// and the sound engine's one-shot sounds. Installed with the client's
// object services; Remove clears what Install set when the application is
// the one installed.
class CClientQelAppInternal;

void InstallClientMiniGameServices(const CClientQelAppInternal* app);
void RemoveClientMiniGameServices(const CClientQelAppInternal* app);
