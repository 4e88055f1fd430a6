#pragma once
// The developer's cheat commands of the console: healing, skills and
// abilities, experience, credits and items, module moves, map and light
// switches. They are console commands registered when the program starts
// and act on the application manager's client and server directly. Each
// works only while GetCheatsTurnedOn answers 1 and otherwise does nothing;
// every command also does nothing without a game or without the objects it
// needs. Game thread only.

// Their gate is GetCheatsTurnedOn (GetCheatsTurnedOn.h).

// Registers the commands with the console once; the application manager
// calls it as it is made.
void InstallConsoleCheats();
