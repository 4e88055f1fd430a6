#pragma once
#include <vector>

#include "CQVGuiControl.h"

// A vertical list of controls, which it owns, with one selected entry. Up
// and down move the selection within the list; accept hands event 39 to the
// selected control. Scrolling, the mouse and drawing come with the GUI
// framework.
class CQVGuiListBox : public CQVGuiControl {
public:
    CQVGuiListBox() = default;
    ~CQVGuiListBox() override;

    // Takes the control; a null control is ignored.
    void AddControl(CQVGuiControl* control);
    // Deletes every entry; the selection goes back to the first.
    void ClearControls();
    int GetNumControls() const { return static_cast<int>(m_lControls.size()); }
    // Null past the list.
    CQVGuiControl* GetControl(int index) const;
    // The entry's position; -1 for a control not listed.
    int GetControlIndex(const CQVGuiControl* control) const;
    // Selects the entry (an index past the list is ignored).
    void SetSelectedIndex(int index);
    int GetSelectedIndex() const { return m_nSelected; }
    // Selects the entry and hands it event 39; 1 when a callback ran.
    int ActivateControl(int index);
    int HandleInputEvent(int event, int pressed) override;
    CQVGuiListBox* AsQVGuiListBox() override { return this; }
    CQVGuiListBox* AsListBox() override { return this; }

private:
    std::vector<CQVGuiControl*> m_lControls;
    int m_nSelected = 0;
};
