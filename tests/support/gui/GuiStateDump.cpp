/*
 * Forwards to CQVGuiStateDump's writer with the kLayout mode fixed.
 */
#include "GuiStateDump.h"

#include "CQVGuiStateDump.h"

namespace qeltest {

std::string GuiStateDump(const CQVGuiManager& manager) {
    return CQVGuiStateDump::Write(manager, CQVGuiStateDump::kLayout);
}

}  // namespace qeltest
