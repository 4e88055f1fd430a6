#pragma once
// The developer cheats' gate, which the console's cheat commands, the
// server's cheat requests and the developer menus obey: 1 while a game runs
// and "EnableCheats" of "Game Options" in the settings reads 1 (read afresh
// at each call). Any non-zero value marks the game as one in which cheats
// were used (the party table's cheat-used flag), even when it does not
// enable them. Game thread only.
int GetCheatsTurnedOn();
