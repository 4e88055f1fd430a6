#pragma once

// The party table's reach into the server: its files in saves and module
// changes, the party created when a character enters, the game-in-progress directory
// of module loading, shared experience and stealth of the area update and
// the lock handlers, the follow state areas read, the values the save
// writes, and the in-game GUI's status events relayed to the client.
// Installed at server start-up.
namespace PartyCalls {

void Install();

}  // namespace PartyCalls
