#pragma once
// The modding tool's commands (modtool <command> <arguments>): the whole
// program less its output, for the tests.
#include <string>
#include <vector>

namespace modtool {

// Runs args (the command first) and returns the exit status: 0 done, 1 the
// input was refused (err names the file, the place and what was wrong), 2
// the command line was wrong. out gets what the command prints.
int RunModTool(const std::vector<std::string>& args, std::string* out, std::string* err);

}  // namespace modtool
