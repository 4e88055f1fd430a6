#pragma once
// A talk table as JSON and back: read through the game's talk-table file
// reader, written by the project's talk-table writer. The JSON gives the
// version, the language and each entry's text, with its sound, the sound's
// length and the flags where an entry has them. A build of an unchanged
// dump gives the file byte for byte; a dump checks that and says so when a
// file cannot be rebuilt so.
#include <cstdint>
#include <string>
#include <vector>

namespace modtool {

// 0 with error set when the game's reader refuses the file.
int DumpTlk(const std::string& path, std::string* json, std::string* error, std::string* notExact);
int BuildTlk(const std::string& json, std::string* out, std::string* error);

}  // namespace modtool
