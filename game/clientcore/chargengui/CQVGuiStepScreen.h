#pragma once
// What the step screens of character generation and level-up (abilities,
// skills, feats, powers) share: the creature they edit and the panel that
// opened them, controls bound by tag (a count of tags the layout lacks), the
// creature's level-up statistics, an OK-only notice in the in-game message
// box, the description box (one label shown as the only row of a list, so
// that a long text scrolls), the Accept, Back, Select and Recommended buttons
// with their inputs, and closing back to the opening panel. Game thread
// only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"

class CQVCCreature;
class CQVCLevelUpStats;
class CQVGuiStepParent;

class CQVGuiStepScreen : public CQVGuiPanel {
public:
    // The creature is not owned.
    CQVGuiStepScreen(CQVGuiManager* manager, CQVCCreature* creature);
    ~CQVGuiStepScreen() override;

    // With GUI sound 0: Accept (or 45) calls OnAcceptButton, Back (or 46)
    // HandleCancelButton, 42 OnRecommendButton when CanRecommend(); 57 and
    // 58 scroll the description. Any other input goes to StepInput first,
    // whose result other than -1 is returned. Then the panel's handling.
    int HandleInputEvent(int event, int value) override;
    virtual void OnAcceptButton() = 0;
    virtual void HandleCancelButton() = 0;
    virtual void OnRecommendButton() = 0;

    void SetParent(CQVGuiStepParent* parent) { m_pParent = parent; }
    int GetUnfoundTagCount() const { return m_nUnfoundTags; }

protected:
    virtual int CanRecommend() const { return 1; }
    // The screen's own inputs (pressed only); -1 passes one on.
    virtual int StepInput(int) { return -1; }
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
    // After the layout: the description list's move sound and the label
    // shaped like its prototype row, its height scaled by scale.
    void SetUpDescription(float scale = 1.0f);
    // The description box shows the text, its height scaled by scale.
    void ShowDescription(const CQelString& text, float scale = 1.0f);
    // Pops the screen off the modal stack, shows the opening panel again and
    // marks the screen for deletion.
    void Close();
    // The select button of a choice the screen neither adds nor removes, as
    // each frame shows it: the text in the dim green, the disabled border,
    // and the pad's x when glyph is set.
    static void ShowLockedSelect(CQVGuiButton& select, const CQelString& text, int glyph);
    // The id of the chart node under the list's last mouse position in its
    // selected row; -1 when no chart row is selected.
    static int ChartNodeUnderMouse(const CQVGuiListBox& list);

    CQVCCreature* m_pCreature;
    CQVGuiStepParent* m_pParent = nullptr;
    int m_nUnfoundTags = 0;
    CQVGuiListBox m_cDescList;
    CQVGuiLabel m_cDescription;
};
