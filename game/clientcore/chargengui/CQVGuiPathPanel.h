#pragma once
// What the quick and the custom path of character generation share: the
// candidate they build and the character generation screen they belong
// to, opening the portrait and name screens and taking their completion,
// and asking before a cancel throws the path's choices away. Game thread
// only.
#include <cstdint>

#include "CQVGuiPanel.h"
#include "CQelString.h"

class CQVCCreature;
class CQVGuiMainCharGen;
class CQVGuiManager;

class CQVGuiPathPanel : public CQVGuiPanel {
public:
    // The candidate is not owned. afterPortrait is the step a finished
    // portrait moves to, play the last step.
    CQVGuiPathPanel(CQVGuiManager* manager, CQVCCreature* candidate, int afterPortrait, int play);

    // The character generation screen it belongs to (not owned).
    void SetParent(CQVGuiMainCharGen* parent) { m_pParent = parent; }
    CQVGuiMainCharGen* GetParent() const { return m_pParent; }
    CQVCCreature* GetCandidate() const { return m_pCandidate; }

    virtual void SetState(int step) = 0;
    // Back to the quick-or-custom choice.
    virtual void CancelPanel() = 0;
    // The message box's callback: cancels when it was accepted.
    static void ConfirmCancel(void* panel, CQVGuiControl* control);

    // From the portrait and name screens.
    void PortraitCreationCompleted();
    void NameCreationCompleted();
    CQelString GetCurrentName() const;

protected:
    // The portrait screen (the candidate's models pause) and the name
    // screen, told which path opened them.
    void OpenPortraitScreen(int parentKind);
    void OpenNameScreen(int parentKind);
    // Adds the screen; without a manager it is deleted (null).
    CQVGuiPanel* OpenStep(CQVGuiPanel* screen, int flags);
    // The in-game message box asking whether to cancel, modal.
    void AskToCancel(uint32_t message);

    CQVCCreature* m_pCandidate;
    CQVGuiMainCharGen* m_pParent = nullptr;

private:
    int m_nAfterPortrait;
    int m_nPlay;
};
