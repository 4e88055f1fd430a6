#pragma once
// The demo's talk table, "dialog.tlk" in the game-data folder: an English
// text for each string reference the client and the server fetch on the
// demo's road (the interface's fixed texts, the pause reasons, the feedback
// and combat lines, the rule tables' names). The table is sparse: any other
// reference reads as the empty text.
#include <cstdint>
#include <vector>

#include "DemoModule.h"

namespace demodata {

struct DemoTalkEntry {
    uint32_t stringRef;
    const char* text;
};

// The entries, sorted by reference.
const std::vector<DemoTalkEntry>& DemoTalkEntries();
// "dialog.tlk", one entry per reference up to the highest listed.
DemoModuleFile DemoTalkTableFile();

}  // namespace demodata
