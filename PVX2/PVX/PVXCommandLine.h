#pragma once
// The command line handed to the game's entry function.
#include <string>

namespace PVX {
namespace Internal {

// The longest argument text after the quoted install path.
const size_t kMaxArgumentText = 1023;

// The text that follows the quoted install path: " <arg>" for every argument
// after the program name except "-psn_..." ones (arguments are not quoted),
// then the hooks' text, preceded by a space unless it begins with one. A
// piece that would take the text past kMaxArgumentText ends it there, so the
// line is only ever cut between arguments.
std::string BuildArguments(int argc, const char* const* argv, const std::string& hookText);

// "\"<installPath>\"" followed by the argument text.
std::string BuildCommandLine(const std::string& installPath, const std::string& arguments);

}  // namespace Internal
}  // namespace PVX
