#pragma once
// The rule tables the start-up cache reads after the animations: the rules
// load them in a fixed order and stop at the first one missing, so every
// one is written. Rows a reader in play uses are real; the rest hold one
// placeholder row.
#include <vector>

#include "DemoModule.h"

namespace demodata {

// "override/<table>.2da" for the cached tables from "bodybag" to
// "AutoBalance" (the movie, music and texture-pack tables and the powers
// are written by their own files).
std::vector<DemoModuleFile> LateRuleTables();

// "override/xptable.2da": the experience a kill earns, by the killer's
// level (row) and the foe's challenge rating plus one (column "1" to "31").
DemoModuleFile DemoKillExperienceTable();

}  // namespace demodata
