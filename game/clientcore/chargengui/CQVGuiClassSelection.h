#pragma once
// The first screen of a new game: six candidate characters, one for each
// pairing of three classes with two genders, each standing in a 3D view on
// a button. The candidate under the pointer is described; the one picked
// opens the character generation screen. The screen owns the candidates
// and holds the name of the module a new game starts in, and starts that
// game (BeginPlayGame). Game thread only.
#include <cstdint>
#include <vector>

#include "CQVGui3DSceneView.h"
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"

class CQVCCreature;
class CQVGuiManager;

class CQVGuiClassSelection : public CQVGuiPanel {
public:
    static constexpr int kNumCandidates = 6;
    // One candidate kind: class, gender (0 male, 1 female), sound set and
    // the talk-table string that describes it.
    struct CharType {
        uint8_t classId;
        uint8_t gender;
        uint8_t soundSet;
        uint64_t description;
    };
    static const CharType CHAR_TYPES[kNumCandidates];
    // The portrait id of a candidate when no player portrait of its gender
    // is listed.
    static constexpr uint16_t kNoPortrait = 0xFFFF;

    CQVGuiClassSelection(CQVGuiManager* manager, const CQelString& moduleName);
    // Deletes the six candidates.
    ~CQVGuiClassSelection() override;

    // A free-standing candidate of the class and gender with level-up
    // statistics (every base ability 8 with the race's adjustments), its
    // saves and armour class worked out; the caller owns it.
    static CQVCCreature* NewCandidate(uint8_t classId, uint8_t gender);
    // Draws a portrait row from left (taking it off the list) with
    // rand_wincompatible(). When left is empty it is filled again from all,
    // so a gender with fewer rows than candidates repeats portraits;
    // kNoPortrait when all is empty too.
    static uint16_t DrawPortrait(std::vector<uint16_t>& left, const std::vector<uint16_t>& all);

    // The pointer (or focus) entered a candidate button: its description and
    // its gender and class.
    void OnEnterButton(CQVGuiControl* control);
    // A candidate button was activated: the generation screen for it.
    void OnSelectButton(CQVGuiControl* control);
    // Back to the title menu: this screen goes and the world server with it.
    void HandleCancelButton();

    void OnPanelAdded() override;
    int HandleInputEvent(int input, int pressed) override;
    void Draw(float dt) override;

    // The new game with the candidate picked: a fresh world server with the
    // story globals seeded, the character file written, the connection and
    // the administrator frame that loads the module, the load screen. 1 when
    // it started (this screen is then marked for deletion); 0 when a step
    // failed: a warning shows, no server is left behind and this screen
    // stays, so the player picks again.
    int BeginPlayGame();

    CQVCCreature* GetPickedCandidate() const { return m_pPickedCandidate; }
    void SetPickedCandidate(CQVCCreature* candidate) { m_pPickedCandidate = candidate; }
    const CQelString& GetModuleName() const { return m_sModuleName; }
    // Slot 0 to 5; null out of range.
    CQVCCreature* GetCandidate(int slot) const;
    CQVGuiButton& GetButton(int slot) { return m_aSlots[slot].button; }
    CQVGuiLabel& GetDescriptionLabel() { return m_cDescription; }
    CQVGuiLabel& GetClassLabel() { return m_cClass; }
    // The layout tags that InitControl did not find.
    int GetUnfoundTagCount() const { return m_nUnfoundTags; }

protected:
    // Not owned; null until a pick.
    CQVCCreature* m_pPickedCandidate = nullptr;
    CQelString m_sModuleName;

private:
    struct Slot {
        CQVGuiButton button;
        CQVGui3DSceneView view;
        CQVCCreature* candidate = nullptr;
        // Seconds left of the button's move; -1 when idle.
        float timer = -1.0f;
    };
    void Bind(CQVGuiControl& control, const char* tag);
    void MakeCandidate(int slot, std::vector<uint16_t>& left, const std::vector<uint16_t>& all);
    int SlotOf(const CQVGuiControl* control) const;
    void MoveButton(Slot& slot, float dt, int raised, int rest);

    Slot m_aSlots[kNumCandidates];
    CQVGuiLabel m_cInstruction;
    CQVGuiLabel m_cCharGen;
    CQVGuiLabel m_cDescription;
    CQVGuiLabel m_cClass;
    CQVGuiButton m_cBack;
    int m_bChargenImage = 0;
    int m_nUnfoundTags = 0;
};
