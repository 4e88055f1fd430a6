#pragma once

// The items' answers to the object kinds below them: possessor, stack,
// base-item type, splitting and powering of items for the placeables, the
// object actions and the cast services. Installed at server start-up.
namespace ItemCalls {

void Install();

}  // namespace ItemCalls
