#pragma once
// The key the game's settings bind to an action, as an X key symbol name:
// read from the settings file's key map ("Action<id>=<code>").
#include <string>

// The X key symbol name of the input layer's keyboard code ("" for a code
// with no name here).
std::string KeySymbolOfCode(int code);
// The key the settings' text binds to the action ("224", or an axis's half
// "284A"); "" when it binds none.
std::string KeyOfAction(const std::string& settings, const std::string& action);
