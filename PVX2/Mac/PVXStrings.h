#pragma once
// Localised runtime strings over a chain of string tables of the install's
// resources (see appservices::AppStrings); the table registered last is
// searched first. Any thread may call.
#include <string>

namespace PVX {

// Puts a table name at the front of the chain (a name already in the chain
// stays where it is).
void RegisterStringFile(const std::string& table);

// The string of key from the first table of the chain that has it, else def.
std::string GetResString(const std::string& key, const std::string& def);

}  // namespace PVX
