#pragma once
// The character generation screen shown over the class selection for the
// candidate picked: the candidate in 3D with its portrait, name, class,
// base ability scores, saves, vitality and defence, and one of three
// sub-panels on top of it (the quick-or-custom choice, the quick path, the
// custom path), which call back into it to refresh the labels and, at the
// end, to start the game. Game thread only.
#include <cstdint>

#include "CQVGui3DSceneView.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"

class CQVCCreature;
class CQVCLevelUpStats;
class CQVGuiClassSelection;
class CQVGuiCustomPanel;
class CQVGuiManager;
class CQVGuiQuickOrCustomPanel;
class CQVGuiQuickPanel;

class CQVGuiMainCharGen : public CQVGuiPanel {
public:
    // The sub-panel numbers; kNoPanel: none on show.
    enum : int { kQuickOrCustom = 1, kQuick = 2, kCustom = 3, kNoPanel = 4 };
    // The labels of the layout, in the order they are bound.
    enum Label : int {
        kMainTitle,
        kName,
        kClass,
        kStrCaption,
        kDexCaption,
        kConCaption,
        kIntCaption,
        kWisCaption,
        kChaCaption,
        kStrScore,
        kDexScore,
        kConScore,
        kIntScore,
        kWisScore,
        kChaScore,
        kWill,
        kReflex,
        kFortitude,
        kBevelLeft,
        kBevelMiddle,
        kBevelRight,
        kFortitudeCaption,
        kReflexCaption,
        kWillCaption,
        kVitality,
        kDefence,
        kPortrait,
        kStatsBack,
        kStatsBorder,
        kPortraitBorder,
        kVitalityCaption,
        kDefenceCaption,
        kBar,
        kNumLabels
    };

    // candidate and classSelection are not owned; either may be null.
    CQVGuiMainCharGen(CQVGuiManager* manager, CQVCCreature* candidate, CQVGuiClassSelection* classSelection);
    // Frees the sub-panels RemoveSubPanels has not retired, except one the
    // GUI manager holds.
    ~CQVGuiMainCharGen() override;

    // The class text: the candidate's classes cut before the first "(".
    void DetermineClass();
    // Stores the name; the name and class labels show name and class.
    void SetNameString(const CQelString& name);
    // Shows sub-panel n (1 to 3) in place of the one on show; the same
    // number changes nothing; any other number leaves none on show.
    void SetVisiblePanel(int n);
    // Retires the three sub-panels (each exactly once) and marks this
    // screen for deletion.
    void RemoveSubPanels();
    // The portrait label and the 3D view follow the candidate's portrait
    // and appearance.
    void PortraitChanged();
    // The saves, armour class and labels follow the base scores.
    void AbilitiesChanged();
    // Every base score back to 8, the derived labels emptied and the
    // chosen package cleared.
    void ClearAbilities();
    void ClearFeats();
    // Retires the sub-panels and this screen, then the class selection's
    // new-game start; its result (0 without a class selection).
    int BeginPlayGame();

    void Draw(float dt) override;
    void OnPanelAdded() override;

    int GetVisiblePanel() const { return m_nVisiblePanel; }
    // Sub-panel n (1 to 3); null when retired or out of range.
    CQVGuiPanel* GetSubPanel(int n) const;
    CQVGuiLabel& GetLabel(Label label) { return m_aLabels[label]; }
    const CQelString& GetNameString() const { return m_sName; }
    const CQelString& GetClassString() const { return m_sClass; }
    // The layout tags that InitControl did not find.
    int GetUnfoundTagCount() const { return m_nUnfoundTags; }
    CQVGui3DSceneView& GetModelView() { return m_cModelView; }

private:
    CQVCLevelUpStats* Stats() const;
    void Bind(CQVGuiControl& control, const char* tag);
    // The candidate stands at the origin of the view's scene with the
    // camera at its head height.
    void PlaceCandidateInView();
    void AimCameraAtHead();
    void SetNumber(Label label, int value);
    // Deleted now, or marked for deletion when the GUI manager lists it.
    void RetireSubPanel(CQVGuiPanel* panel);

    CQVCCreature* m_pCandidate;
    CQVGuiClassSelection* m_pClassSelection;
    CQVGuiQuickOrCustomPanel* m_pQuickOrCustom;
    CQVGuiQuickPanel* m_pQuick;
    CQVGuiCustomPanel* m_pCustom;
    int m_nVisiblePanel = kQuickOrCustom;
    // The sub-panel this screen has listed with the GUI manager (which then
    // holds it); null when none is.
    CQVGuiPanel* m_pListedSubPanel = nullptr;
    CQelString m_sName;
    CQelString m_sClass;
    CQVGuiLabel m_aLabels[kNumLabels];
    CQVGui3DSceneView m_cModelView;
    int m_nUnfoundTags = 0;
};
