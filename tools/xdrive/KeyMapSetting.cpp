#include "KeyMapSetting.h"

#include <cstdlib>
#include <sstream>

// The input layer's keyboard codes from 6 on are Return, the arrows, the
// number pad, the shifts, alts and controls, Tab, Escape, the keys from
// Home on, F1 to F12, A to Z, 1 to 9 and 0, then Space.
std::string KeySymbolOfCode(int code) {
    const int index = code - 6;
    if (index == 0)
        return "Return";
    if (index == 24)
        return "Tab";
    if (index >= 33 && index <= 44)
        return "F" + std::to_string(index - 32);
    if (index >= 45 && index <= 70)
        return std::string(1, static_cast<char>('a' + index - 45));
    if (index >= 71 && index <= 80)
        return std::string(1, static_cast<char>(index == 80 ? '0' : '1' + index - 71));
    if (index == 81)
        return "space";
    return std::string();
}

std::string KeyOfAction(const std::string& settings, const std::string& action) {
    const std::string start = "Action" + action + "=";
    std::istringstream text(settings);
    for (std::string line; std::getline(text, line);)
        if (line.compare(0, start.size(), start) == 0)
            return KeySymbolOfCode(std::atoi(line.c_str() + start.size()));
    return std::string();
}
