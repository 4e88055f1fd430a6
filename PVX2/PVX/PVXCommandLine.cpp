/*
 * Joins the program's arguments and the hooks' text into one bounded string, then puts the quoted
 * install path before it.
 */
#include "PVXCommandLine.h"

#include <cstring>

namespace PVX {
namespace Internal {

namespace {

bool Append(std::string& arguments, const char* separator, const char* piece) {
    // Checked before anything is added, so a refused piece leaves no stray separator.
    if (arguments.size() + std::strlen(separator) + std::strlen(piece) > kMaxArgumentText)
        return false;
    arguments += separator;
    arguments += piece;
    return true;
}

}  // namespace

std::string BuildArguments(int argc, const char* const* argv, const std::string& hookText) {
    std::string arguments;
    for (int i = 1; i < argc && argv != nullptr; ++i) {
        if (argv[i] == nullptr || std::strncmp(argv[i], "-psn_", 5) == 0)
            continue;
        // Once one argument does not fit, later ones and the hook text are dropped too, even if
        // shorter.
        if (!Append(arguments, " ", argv[i]))
            return arguments;
    }
    if (!hookText.empty())
        Append(arguments, hookText[0] == ' ' ? "" : " ", hookText.c_str());
    return arguments;
}

std::string BuildCommandLine(const std::string& installPath, const std::string& arguments) {
    return "\"" + installPath + "\"" + arguments;
}

}  // namespace Internal
}  // namespace PVX
