#pragma once
// The developer's cheat commands of the console: healing, skills and
// abilities, experience, credits and items, module moves, map and light
// switches. They are console commands registered when the program starts
// and act on the application manager's client and server directly. Each
// works only while GetCheatsTurnedOn answers 1 and otherwise does nothing;
// every command also does nothing without a game or without the objects it
// needs. Game thread only.

// 1 while a game runs and "EnableCheats" of "Game Options" in the settings
// reads 1 (read afresh at each call). Any non-zero value marks the game as
// one in which cheats were used, even when it does not enable them.
int GetCheatsTurnedOn();
