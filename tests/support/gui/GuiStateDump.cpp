#include "GuiStateDump.h"

#include <algorithm>
#include <cstdio>

#include "CQVGuiButton.h"
#include "CQVGuiEditbox.h"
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
    if (CQVGuiEditbox* box = control->AsEditBox())
        return box->GetValue().CStr();
    return std::string();
}

bool IsModal(const CQVGuiManager& manager, const CQVGuiPanel* panel) {
    for (int i = 0; i < manager.GetModalCount(); ++i) {
        if (manager.GetModalPanel(i) == panel)
            return true;
    }
    return false;
}

// The rows the list shows, placed on the panel as its controls are.
std::string ListRows(const CQVGuiListBox& list) {
    std::string out;
    char line[512];
    const CQVGuiExtent& inner = list.GetInnerExtent();
    const int end = std::min(list.GetNumControls(), list.GetTopIndex() + list.GetVisibleCount());
    for (int i = std::max(0, list.GetTopIndex()); i < end; ++i) {
        CQVGuiControl* row = list.GetControl(i);
        if (row == nullptr)
            continue;
        const CQVGuiExtent& r = row->GetExtent();
        std::snprintf(line, sizeof line, "    row %d %d %d %d %d '%s'\n", i, inner.m_nLeft + r.m_nLeft,
                      inner.m_nTop + r.m_nTop, r.m_nWidth, r.m_nHeight, ControlText(row).c_str());
        out += line;
    }
    return out;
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
            CQVGuiListBox* list = control->AsListBox();
            if (list != nullptr) {
                std::snprintf(line, sizeof line, " list %d/%d", list->GetSelectedIndex(),
                              list->GetNumControls());
                out += line;
            }
            out += "\n";
            if (list != nullptr)
                out += ListRows(*list);
        }
    }
    return out;
}

}  // namespace qeltest
