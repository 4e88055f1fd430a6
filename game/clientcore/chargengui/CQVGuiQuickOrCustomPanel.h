#pragma once
// The quick-or-custom choice of character generation: a sub-panel of the
// character generation screen, which creates it, shows it and retires it.
// Its two buttons choose the quick or the custom path; the one under the
// pointer is described in a scrolling list box; back returns to the class
// selection. Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"

class CQVCCreature;
class CQVGuiMainCharGen;
class CQVGuiManager;

class CQVGuiQuickOrCustomPanel : public CQVGuiPanel {
public:
    // The candidate is not owned.
    CQVGuiQuickOrCustomPanel(CQVGuiManager* manager, CQVCCreature* candidate);
    ~CQVGuiQuickOrCustomPanel() override;

    // The character generation screen it belongs to (not owned).
    void SetParent(CQVGuiMainCharGen* parent) { m_pParent = parent; }
    CQVGuiMainCharGen* GetParent() const { return m_pParent; }
    CQVCCreature* GetCandidate() const { return m_pCandidate; }

    void OnEnterQuickCharacterButton(CQVGuiControl* control);
    void OnEnterCustomCharacterButton(CQVGuiControl* control);
    void OnSelectQuickCharacterButton(CQVGuiControl* control);
    void OnSelectCustomCharacterButton(CQVGuiControl* control);
    // The talk-table text as the list box's only item, sized to its text.
    void SetDescription(uint32_t strRef);
    int HandleInputEvent(int input, int pressed) override;

    CQVGuiButton& GetQuickButton() { return m_cQuick; }
    CQVGuiButton& GetCustomButton() { return m_cCustom; }
    CQVGuiLabel& GetDescription() { return m_cDescription; }
    CQVGuiListBox& GetDescriptionList() { return m_cDescriptionList; }
    int GetUnfoundTagCount() const { return m_nUnfoundTags; }

protected:
    CQVCCreature* m_pCandidate;
    CQVGuiMainCharGen* m_pParent = nullptr;

private:
    void Bind(CQVGuiControl& control, const char* tag);

    CQVGuiButton m_cQuick;
    CQVGuiButton m_cCustom;
    CQVGuiListBox m_cDescriptionList;
    CQVGuiLabel m_cAnalog;
    CQVGuiButton m_cBack;
    CQVGuiLabel m_cDescription;
    int m_nUnfoundTags = 0;
};
