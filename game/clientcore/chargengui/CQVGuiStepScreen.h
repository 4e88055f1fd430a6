#pragma once
// What the step screens of character generation and level-up (abilities,
// skills, feats, powers) share: the creature they edit and the panel that
// opened them, controls bound by tag (a count of tags the layout lacks), the
// creature's level-up statistics, an OK-only notice in the in-game message
// box, the Accept, Back, Select and Recommended buttons, and closing back
// to the opening panel. Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiPanel.h"

class CQVCCreature;
class CQVCLevelUpStats;
class CQVGuiStepParent;

class CQVGuiStepScreen : public CQVGuiPanel {
public:
    // The creature is not owned.
    CQVGuiStepScreen(CQVGuiManager* manager, CQVCCreature* creature);

    void SetParent(CQVGuiStepParent* parent) { m_pParent = parent; }
    int GetUnfoundTagCount() const { return m_nUnfoundTags; }

protected:
    void Bind(CQVGuiControl& control, const char* tag);
    // The creature's statistics when they are level-up statistics; null.
    CQVCLevelUpStats* Stats() const;
    // The in-game message box, modal, with the text and only OK.
    void Notice(uint32_t strRef);
    // A press of Accept, Back, Select (when there is one) or Recommended
    // sends input 39, 40, 41 or 42 to the screen; none of them takes the
    // focus; Accept, Back and Recommended show the pad's a, b and y.
    void SetUpStepButtons(CQVGuiButton& accept, CQVGuiButton& back, CQVGuiButton* select,
                          CQVGuiButton& recommended);
    // Pops the screen off the modal stack, shows the opening panel again and
    // marks the screen for deletion.
    void Close();

    CQVCCreature* m_pCreature;
    CQVGuiStepParent* m_pParent = nullptr;
    int m_nUnfoundTags = 0;
};
