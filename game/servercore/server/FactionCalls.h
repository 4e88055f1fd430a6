#pragma once

// The faction manager's reach into the module's loading and saving, and the
// reputation questions that doors, triggers, placeables, encounters and the
// action handlers ask. Installed at server start-up.
namespace FactionCalls {

void Install();

}  // namespace FactionCalls
