#pragma once

class CClientQelAppInternal;
class CQVTlkTable;

// What the world server's objects, areas and module ask of the client: the
// length of an animation on a client twin, one-shot sounds, the in-game GUI's
// fades, messages and pauses, the client party, and the player's options.
// Installed at the client's start and removed at its end; game thread only.
void InstallClientWorldHooks(CClientQelAppInternal* app);
void RemoveClientWorldHooks(CClientQelAppInternal* app);

// The talk table's answers about the module, the party, the global
// variables and the mouse; installed with the talk table.
void InstallClientTalkTableHooks(CQVTlkTable* talk);
