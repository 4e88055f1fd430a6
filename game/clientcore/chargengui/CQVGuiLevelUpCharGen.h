#pragma once
// The level-up screen ("maincg_p"): the character's name, class, new
// level, abilities, defence, vitality and saves while its step panel walks
// the choices of one level. It keeps an untouched copy of the level-up
// statistics, edits the live client creature in place, restores from the
// copy on every reset and on cancel, and on accept sends the level-up built
// from the difference between the copy and the live statistics. Game
// thread only.
#include <cstdint>

#include "CQVGui3DSceneView.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"

class CQVCCreature;
class CQVCCreatureStats;
class CQVCLevelUpStats;
class CQVGuiInGameCharacter;
class CQVGuiLevelUpPanel;

class CQVGuiLevelUpCharGen : public CQVGuiPanel {
public:
    // The preview is the character sheet's model creature (not owned).
    CQVGuiLevelUpCharGen(CQVGuiManager* manager, uint64_t creatureId, CQVCCreature* preview);
    ~CQVGuiLevelUpCharGen() override;

    // The live creature was found and the copy made.
    int HasCreature() const { return m_pCopy != nullptr; }
    void SetCharacterSheet(CQVGuiInGameCharacter* sheet) { m_pSheet = sheet; }
    void SetReturnInputClass(int inputClass) { m_nReturnInputClass = inputClass; }
    int GetReturnInputClass() const { return m_nReturnInputClass; }

    // Copies the statistics a level-up can change.
    static void CopyCreatureStats(const CQVCCreatureStats& source, CQVCLevelUpStats& target);
    // The hit or Psi points a level adds: the die plus the live modifier
    // plus the modifier's rise since the server's record times the old
    // level; at least 1.
    static int LevelGain(int die, int liveModifier, int serverModifier, int oldLevel);

    void LevelUpCreature();
    void DetermineClass();
    void SetNameString(const CQelString& name);
    void AbilitiesChanged();
    void NewAbilityScores(int strength, int charisma, int intelligence, int wisdom, int constitution,
                          int dexterity, int pointsLeft);
    void ClearAbilities();
    void ClearSkills();
    void ClearFeats();
    void ClearPowers();
    // Sends the level-up and closes; 0 when it could not be sent (the live
    // statistics are restored from the copy then).
    int BeginPlayGame();
    void CancelLevelUp();
    void OnPanelAdded() override;

    CQVCCreature* GetLiveCreature() const;
    CQVCLevelUpStats* GetLiveStats() const;
    CQVCLevelUpStats* GetCopyStats() const;
    CQVGuiLevelUpPanel* GetStepPanel() const { return m_pStepPanel; }
    CQVGui3DSceneView& GetModelView() { return m_cModel; }
    const CQelString& GetClassText() const { return m_sClass; }
    CQVGuiLabel& GetLabel(const char* tag);
    int GetUnfoundTagCount() const { return m_nUnfoundTags; }

private:
    void Bind(CQVGuiControl& control, const char* tag);
    void Close();
    // The sheet's preview in this screen's view, set up from the live
    // creature.
    void ShowPreview();

    uint64_t m_nCreatureId;
    CQVCCreature* m_pCopy = nullptr;
    CQVCCreature* m_pPreview;
    CQVGuiLevelUpPanel* m_pStepPanel = nullptr;
    CQVGuiInGameCharacter* m_pSheet = nullptr;
    int32_t m_nReturnInputClass = 0;
    CQelString m_sName;
    CQelString m_sClass;
    int m_nUnfoundTags = 0;

    static constexpr int kLabels = 34;
    CQVGuiLabel m_aLabels[kLabels];
    CQVGui3DSceneView m_cModel;
};
