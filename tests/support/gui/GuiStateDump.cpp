#include "GuiStateDump.h"

#include <cstdio>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "CQVGuiProgressBar.h"

namespace qeltest {

namespace {

std::string ControlText(CQVGuiControl* control) {
    if (CQVGuiLabel* label = control->AsLabel())
        return label->GetText().CStr();
    if (CQVGuiButton* button = control->AsButton())
        return button->GetText().CStr();
    return std::string();
}

bool IsModal(const CQVGuiManager& manager, const CQVGuiPanel* panel) {
    for (int i = 0; i < manager.GetModalCount(); ++i) {
        if (manager.GetModalPanel(i) == panel)
            return true;
    }
    return false;
}

}  // namespace

std::string GuiStateDump(const CQVGuiManager& manager) {
    std::string out;
    char line[512];
    for (int p = 0; p < manager.GetPanelCount(); ++p) {
        CQVGuiPanel* panel = manager.GetPanel(p);
        if (panel == nullptr)
            continue;
        const CQVGuiExtent& e = panel->GetExtent();
        std::snprintf(line, sizeof line, "panel %s %d %d %d %d flags %03x%s\n", panel->GetLayoutName(),
                      e.m_nLeft, e.m_nTop, e.m_nWidth, e.m_nHeight, panel->GetFlags(),
                      IsModal(manager, panel) ? " modal" : "");
        out += line;
        for (int c = 0; c < panel->GetControlCount(); ++c) {
            CQVGuiControl* control = panel->GetControl(c);
            if (control == nullptr)
                continue;
            const CQVGuiExtent& x = control->GetExtent();
            std::snprintf(line, sizeof line, "  %d %s %d %d %d %d v%d e%d a%d '%s'", control->GetId(),
                          control->GetTag().CStr(), x.m_nLeft, x.m_nTop, x.m_nWidth, x.m_nHeight,
                          control->IsVisible(), control->IsEnabled(), control->IsActive(),
                          ControlText(control).c_str());
            out += line;
            if (CQVGuiProgressBar* bar = control->AsProgressBar()) {
                std::snprintf(line, sizeof line, " bar %d/%d", bar->GetCurValue(), bar->GetMaxValue());
                out += line;
            }
            if (CQVGuiListBox* list = control->AsListBox()) {
                std::snprintf(line, sizeof line, " list %d/%d", list->GetSelectedIndex(),
                              list->GetNumControls());
                out += line;
            }
            out += "\n";
        }
    }
    return out;
}

}  // namespace qeltest
