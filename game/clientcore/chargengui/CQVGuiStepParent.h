#pragma once
// What a step screen of character generation or level-up (abilities,
// skills, feats, powers) calls on the panel that opened it: the custom
// path panel in creation mode, the level-up step panel in level-up mode.
// Each call has an empty default, so a parent takes only the calls of its
// mode. Game thread only.
#include <cstdint>

class CQVGuiPanel;

class CQVGuiStepParent {
public:
    virtual ~CQVGuiStepParent() = default;

    // The panel made visible again when a step screen ends.
    virtual CQVGuiPanel* GetStepPanel() = 0;
    virtual void CancelledByChild() {}
    // Creation mode.
    virtual void AbilityCreationCompleted() {}
    virtual void SkillCreationCompleted() {}
    virtual void FeatCreationCompleted() {}
    // Level-up mode.
    virtual void NewAbilityScores(int strength, int charisma, int intelligence, int wisdom, int constitution,
                                  int dexterity, int pointsLeft) {
        (void)strength, (void)charisma, (void)intelligence, (void)wisdom, (void)constitution, (void)dexterity,
            (void)pointsLeft;
    }
    virtual void AbilitySelectionCompleted() {}
    virtual void SkillSelectionCompleted() {}
    virtual void FeatSelectionCompleted() {}
    virtual void PowersSelectionCompleted() {}
};
