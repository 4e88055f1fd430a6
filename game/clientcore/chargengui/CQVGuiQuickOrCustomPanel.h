#pragma once
// The quick-or-custom choice of character generation: a sub-panel of the character
// generation screen, which creates it, shows it and retires it. It loads
// its layout; its controls and steps come with the screen itself. Game
// thread only.
#include "CQVGuiPanel.h"

class CQVCCreature;
class CQVGuiMainCharGen;
class CQVGuiManager;

class CQVGuiQuickOrCustomPanel : public CQVGuiPanel {
public:
    // The candidate is not owned.
    CQVGuiQuickOrCustomPanel(CQVGuiManager* manager, CQVCCreature* candidate);
    ~CQVGuiQuickOrCustomPanel() override = default;

    // The character generation screen it belongs to (not owned).
    void SetParent(CQVGuiMainCharGen* parent) { m_pParent = parent; }
    CQVGuiMainCharGen* GetParent() const { return m_pParent; }
    CQVCCreature* GetCandidate() const { return m_pCandidate; }

protected:
    CQVCCreature* m_pCandidate;
    CQVGuiMainCharGen* m_pParent = nullptr;
};
