// The supplementary string tables beside the game data: English only, so
// every language reads the English block.
#include "DemoGuiScreens.h"

namespace demodata {

std::vector<DemoModuleFile> DemoStringTableFiles() {
    static const char* const kCustom[] = {
        "Psi speed effect",
        "Blur the view while psi speed is on.",
        "Too many cloud saves: delete some to save more.",
        "Cloud save",
        "Save in the cloud",
        "Reserved",
        "Reserved",
        "Space",
        "Escape",
        "Left Alt",
        "Workshop item \"%s\" is installed.\\nRestart to use it.",
    };
    static const char* const kGamepad[] = {
        "Equipment", "Inventory", "Character", "Abilities", "Party", "Journal", "Map", "Options",
    };
    std::string custom, gamepad;
    for (const char* line : kCustom)
        custom += std::string(line) + "\n";
    for (const char* line : kGamepad)
        gamepad += std::string(line) + "\n";
    return {{"override/custom.txt", custom}, {"override/gamepad.txt", gamepad}};
}

}  // namespace demodata
