#pragma once

// The story state's reach into the running server: the journal's player and
// quest messages, the global variables in every save and load, and the bark
// bubbles of queued barks. Installed at server start-up.
namespace StoryCalls {

void Install();

}  // namespace StoryCalls
