#pragma once
// Runtime services whose full forms live elsewhere in the platform layer:
// the string-table chain and the user defaults. Until those are wired in,
// these give the neutral answers (the default passed in).
#include <string>

namespace PVX {
namespace Seams {

// Adds a string table to the lookup chain (searched newest first).
void RegisterStringFile(const char* table);

// The localised string for key, or def when no table holds it.
std::string GetString(const char* key, const char* def);

// A boolean user default, or def when it is not set.
bool GetBoolDefault(const char* key, bool def);

}  // namespace Seams
}  // namespace PVX
