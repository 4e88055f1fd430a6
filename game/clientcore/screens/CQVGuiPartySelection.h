#pragma once
// The party selection screen ("partyselect_p"), screen 4 of the top menu
// and opened by scripts: the twelve companion slots of the party table as
// portrait buttons, a preview of the focused companion with its name,
// level and class, at most two companions chosen, companions a script
// forces into the party kept. Accepting changes the party on the server
// and the client at once: deselected companions leave, chosen ones are
// spawned beside the player and join; then the caller's exit script runs.
// Game thread only.
#include <cstdint>

#include "CQVGui3DSceneView.h"
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CQVGuiPartySelectionButton.h"
#include "CQelString.h"

class CQVCCreature;
class CQVPartyTable;

class CQVGuiPartySelection : public CQVGuiPanel {
public:
    static constexpr int kSlots = 12;
    static constexpr int kMaxChosen = 2;
    // Slot flags.
    enum : uint8_t { kToggle = 0x01, kKeep = 0x02, kForced = 0x04 };
    // Talk-table texts.
    static constexpr uint32_t kRefusedHere = 108426;
    static constexpr uint32_t kRefusedUnhealthy = 126693;
    static constexpr uint32_t kRefusedInCombat = 126692;
    static constexpr uint32_t kForcedStays = 42406;
    static constexpr uint32_t kChosenStays = 108425;
    static constexpr uint32_t kCannotChoose = 42376;
    static constexpr uint32_t kCannotCancel = 42405;
    static constexpr uint32_t kConfirmFew = 38329;
    static constexpr uint32_t kConfirm = 38328;
    static constexpr uint32_t kAddText = 38455;
    static constexpr uint32_t kRemoveText = 38456;
    static constexpr uint32_t kCountText = 1564;
    static constexpr uint32_t kLevelText = 32154;

    struct Slot {
        CQVCCreature* m_pPreview = nullptr;  // owned
        CQVGuiPartySelectionButton m_cButton;
        CQVGuiLabel m_cNA;
        CQVGuiLabel m_cPortrait;
        uint8_t m_nFlags = 0;
        int32_t m_nPartyPosition = -1;
        int32_t m_nSlot = 0;
        int32_t m_bHidden = 0;
    };

    explicit CQVGuiPartySelection(CQVGuiManager* manager);
    ~CQVGuiPartySelection() override;

    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;

    // What a script's opening hands over (the in-game GUI calls it before
    // adding the panel).
    void SetOpening(const CQelString& exitScript, int openedByScript, int forced1, int forced2, int cancelAllowed);
    void SetForcedNPC(int first, int second);
    void OnToggled(CQVGuiControl* control);
    void OnEnter(CQVGuiControl* control);
    void OnExit(CQVGuiControl* control);
    void OnDone(CQVGuiControl* control);
    static void ConfirmPartySelection(void* target, CQVGuiControl* control);
    // cancelled is 1 on the cancel paths.
    void AcceptParty(int cancelled);
    void UpdateVisibleCharacters();
    void UpdateCount();
    void SetAddRemoveLabel(int adding);

    int32_t m_nSelectedCount = 0;
    int32_t m_bForcedPresent = 0;
    int32_t m_bOpenedByScript = 0;
    int32_t m_bCancelAllowed = 0;
    CQelString m_sExitScript;
    Slot m_aSlots[kSlots];
    CQVGuiLabel m_cCount;
    CQVGuiButton m_cDone;
    CQVGuiLabel m_cNpcName;
    CQVGuiLabel m_cNpcLevel;
    CQVGui3DSceneView m_c3D;
    CQVGuiLabel m_cTitle;
    CQVGuiLabel m_cAvailable;
    CQVGuiLabel m_cBevelL;
    CQVGuiLabel m_cBevelM;
    CQVGuiButton m_cBack;
    CQVGuiButton m_cAccept;
    CQVGuiLabel m_aBars[5];
    CQVGuiLabel m_cNameBack;
    Slot* m_pFocused = nullptr;
    int32_t m_bSelectionAllowed = 1;
    uint32_t m_nRefusal = kRefusedHere;
    // The talk-table text of the last refusal or question shown (0 none).
    uint32_t m_nLastNotice = 0;
    // The preview scene's room and light models could be made.
    int32_t m_b3DScene = 0;

private:
    void ShowNotice(uint32_t stringRef);
    void ResetButtonsFromParty();
    void PutBackFocusedPreview();
    void FinishScreen();
    int CanCancel() const;
    void SetButtonLook(CQVGuiButton& button, int enabled);
    void ShowSlot(Slot& slot, int show);
    void SpawnChosen(CQVPartyTable& table);
    void RemoveDeselected(CQVPartyTable& table);
};
