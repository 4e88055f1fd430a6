#pragma once
// The name screen of character generation: the character's name, typed or
// drawn from the random name generator. Accept stores it on the candidate
// (trailing blanks removed); a name that is empty or only blanks is
// refused. Reports back to the quick or custom path that opened it. Game
// thread only.
#include "CQVGuiButton.h"
#include "CQVGuiEditbox.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CQVNameGen.h"

class CQVCCreature;
class CQVGuiManager;

class CQVGuiNameChargen : public CQVGuiPanel {
public:
    enum : int { kParentQuick = 1, kParentCustom = 2 };
    static constexpr int kMaxNameLength = 18;
    static constexpr int kRandomNameLength = 15;
    static constexpr uint32_t kEmptyNameMessage = 42360;

    // The candidate is not owned.
    CQVGuiNameChargen(CQVGuiManager* manager, CQVCCreature* candidate);
    ~CQVGuiNameChargen() override = default;

    void SetParentPanel(CQVGuiPanel* panel, int kind) {
        m_pParent = panel;
        m_nParentKind = kind;
    }
    void OnPanelAdded() override;
    void HandleRandomName();
    void HandleDoneButton(CQVGuiControl* control = nullptr);
    void HandleCancelButton();
    int HandleInputEvent(int input, int pressed) override;

    // text without its trailing blanks.
    static CQelString TrimTrailingBlanks(const CQelString& text);

    CQVGuiEditbox& GetEditBox() { return m_cName; }
    int GetNameFromGenerator() const { return m_bGenerated; }
    int GetUnfoundTagCount() const { return m_nUnfoundTags; }

private:
    void Bind(CQVGuiControl& control, const char* tag);
    CQelString ParentName() const;

    CQVCCreature* m_pCandidate;
    CQVGuiPanel* m_pParent = nullptr;
    int m_nParentKind = 0;
    CQVNameGen m_cNameGen;
    int m_bGenerated = 0;

    CQVGuiButton m_cDone;
    CQVGuiLabel m_cMainTitle;
    CQVGuiLabel m_cSubTitle;
    CQVGuiButton m_cRandom;
    CQVGuiButton m_cBack;
    CQVGuiEditbox m_cName;
    int m_nUnfoundTags = 0;
};
