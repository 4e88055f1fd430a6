#pragma once
// The GUI manager's state dump for tests, without the looks (the layout
// CQVGuiStateDump describes).
#include <string>

class CQVGuiManager;

namespace qeltest {

std::string GuiStateDump(const CQVGuiManager& manager);

}  // namespace qeltest
