#pragma once

class CClientQelAppInternal;

// What the world server's objects, areas and module ask of the client: the
// length of an animation on a client twin, one-shot sounds, the in-game GUI's
// fades, messages and pauses, the client party, and the player's options.
// Installed at the client's start and removed at its end; game thread only.
void InstallClientWorldHooks(CClientQelAppInternal* app);
void RemoveClientWorldHooks(CClientQelAppInternal* app);
