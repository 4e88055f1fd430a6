#include "GuiStateFile.h"

#include <cstdio>
#include <cstdlib>

#include "CQVGuiManager.h"
#include "CQVGuiStateDump.h"
#include "OzmGlobals.h"

std::string GuiStateFile::s_sPath;
std::string GuiStateFile::s_sLast;

void GuiStateFile::Start() {
    const char* path = std::getenv("PVX_GUI_DUMP");
    s_sPath = path != nullptr ? path : "";
    s_sLast.clear();
}

void GuiStateFile::Frame(const CQVGuiManager* manager) {
    if (s_sPath.empty() || manager == nullptr)
        return;
    char head[128];
    std::snprintf(head, sizeof head, "gui %d %d gamma %.4f mouse %d %d\n", manager->GetWidth(), manager->GetHeight(),
                  static_cast<double>(g_fGammaExponent), manager->m_nMouseX, manager->m_nMouseY);
    std::string state = head + CQVGuiStateDump::Write(*manager, CQVGuiStateDump::kLooks);
    if (state == s_sLast)
        return;
    const std::string partial = s_sPath + ".part";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr)
        return;
    const bool written = std::fwrite(state.data(), 1, state.size(), file) == state.size();
    if (std::fclose(file) != 0 || !written || std::rename(partial.c_str(), s_sPath.c_str()) != 0) {
        std::remove(partial.c_str());
        return;
    }
    s_sLast.swap(state);
}
