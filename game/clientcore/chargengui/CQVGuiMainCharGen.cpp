/*
 * Builds the main character generation screen and keeps its labels, 3D view and sub-panels in step
 * with one candidate. The constructor binds the layout and creates all three sub-panels,
 * OnPanelAdded lists the first with the GUI manager, and SetVisiblePanel swaps them from then on.
 * Sub-panels change the candidate and then call back here, where AbilitiesChanged and
 * PortraitChanged read it again. m_pListedSubPanel records which sub-panel the manager holds, and
 * the destructor relies on it to avoid freeing that one.
 */
#include "CQVGuiMainCharGen.h"

#include <cmath>

#include "COzmCamera.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVClass.h"
#include "CQVGuiClassSelection.h"
#include "CQVGuiCustomPanel.h"
#include "CQVGuiManager.h"
#include "CQVGuiQuickOrCustomPanel.h"
#include "CQVGuiQuickPanel.h"
#include "CQVRules.h"
#include "CResRef.h"
#include "Quaternion.h"

namespace {

// The layout's tag of each label, in the order of CQVGuiMainCharGen::Label.
const char* const kMainCharGenTags[CQVGuiMainCharGen::kNumLabels] = {
    "MAIN_TITLE_LBL", "LBL_NAME",     "LBL_CLASS",    "STR_LBL",       "DEX_LBL",         "CON_LBL",
    "INT_LBL",        "WIS_LBL",      "CHA_LBL",      "STR_AB_LBL",    "DEX_AB_LBL",      "CON_AB_LBL",
    "INT_AB_LBL",     "WIS_AB_LBL",   "CHA_AB_LBL",   "NEW_WILL_LBL",  "NEW_REFL_LBL",    "NEW_FORT_LBL",
    "LBL_BEVEL_L",    "LBL_BEVEL_M",  "LBL_BEVEL_R",  "LBL_FORTITUDE", "LBL_REFLEX",      "LBL_WILL",
    "LBL_VIT",        "LBL_DEF",      "PORTRAIT_LBL", "LBL_STATSBACK", "LBL_STATSBORDER", "LBL_PORTBORDER",
    "LBL_VIT_NAME",   "LBL_DEF_NAME", "LBL_BAR1",
};
const char kModelViewTag[] = "MODEL_LBL";

// Statistics order of the six abilities (Strength, Dexterity,
// Constitution, Intelligence, Wisdom, Charisma) and their score labels.
constexpr int kDexterity = 1;
constexpr int kConstitution = 2;
// Indexed by ability, so entry 3 is Intelligence. The order has to match m_nAbilityScore, since
// AbilitiesChanged walks both with one index.
constexpr CQVGuiMainCharGen::Label kScoreLabels[CQVCCreatureStats::kNumAbilities] = {
    CQVGuiMainCharGen::kStrScore, CQVGuiMainCharGen::kDexScore, CQVGuiMainCharGen::kConScore,
    CQVGuiMainCharGen::kIntScore, CQVGuiMainCharGen::kWisScore, CQVGuiMainCharGen::kChaScore};
// The labels ClearAbilities empties besides the scores.
constexpr CQVGuiMainCharGen::Label kDerivedLabels[] = {
    CQVGuiMainCharGen::kDefence, CQVGuiMainCharGen::kFortitude, CQVGuiMainCharGen::kReflex,
    CQVGuiMainCharGen::kVitality, CQVGuiMainCharGen::kWill};
constexpr uint8_t kBody = 255;

// Null for a missing table or an id outside it: with 5 classes, ids 0 to 4 are valid and 5 gives
// null. Callers count a null class as adding nothing.
const CQVClass* RulesClass(uint8_t classId) {
    if (g_pRules == nullptr || g_pRules->m_lstClasses == nullptr || classId >= g_pRules->m_nNumClasses)
        return nullptr;
    return &g_pRules->m_lstClasses[classId];
}

}  // namespace

CQVGuiMainCharGen::CQVGuiMainCharGen(CQVGuiManager* manager, CQVCCreature* candidate,
                                     CQVGuiClassSelection* classSelection)
    : CQVGuiPanel(manager), m_pCandidate(candidate), m_pClassSelection(classSelection) {
    // Has to come before SetNameString below, which copies m_sClass to the class label.
    DetermineClass();
    StartLoadFromLayout(CResRef("maincg_p"), 1, 1);
    for (int i = 0; i < kNumLabels; ++i)
        Bind(m_aLabels[i], kMainCharGenTags[i]);
    Bind(m_cModelView, kModelViewTag);
    StopLoadFromLayout();

    // All three exist from the start, but none is listed with the manager until OnPanelAdded.
    // Until then this screen alone owns them.
    m_pQuickOrCustom = new CQVGuiQuickOrCustomPanel(manager, candidate);
    m_pQuick = new CQVGuiQuickPanel(manager, candidate);
    m_pCustom = new CQVGuiCustomPanel(manager, candidate);
    m_pQuickOrCustom->SetParent(this);
    m_pQuick->SetParent(this);
    m_pCustom->SetParent(this);
    m_nVisiblePanel = kQuickOrCustom;

    SetNameString(CQelString());
    // The statistics panel shows the candidate's figures from the start,
    // before a path is chosen.
    AbilitiesChanged();
    if (m_pCandidate == nullptr)
        return;
    m_aLabels[kPortrait].m_cBorder.m_cParams.SetFillImage(m_pCandidate->GetPortrait(0), 0);
    m_aLabels[kPortrait].SetText(CQelString());
    if (!g_bDo3DGUIs)
        return;
    CQVGuiScene* scene = m_cModelView.GetScene();
    // The room goes into the same scene that PlaceCandidateInView attaches the candidate to at the
    // end.
    if (scene->m_pScene != nullptr)
        scene->m_pScene->SpawnRoom("gui3D_room", Vector(0.0f, 0.0f, 0.0f), Quaternion());
    scene->AddModel(CQelString("charrec_light"), -1);
    m_pCandidate->Setup3DScene(&m_cModelView, m_pCandidate, nullptr, 1);
    PlaceCandidateInView();
}

CQVGuiMainCharGen::~CQVGuiMainCharGen() {
    CQVGuiPanel* const subPanels[] = {m_pQuickOrCustom, m_pQuick, m_pCustom};
    for (CQVGuiPanel* panel : subPanels) {
        // The manager holds the listed sub-panel, so deleting it here would free it twice. After
        // RemoveSubPanels all of these pointers are null and the loop does nothing.
        if (panel != m_pListedSubPanel)
            delete panel;
    }
}

void CQVGuiMainCharGen::Bind(CQVGuiControl& control, const char* tag) {
    const CQelString name(tag);
    InitControl(control, name, 1, 1);
    // A tag that does not read back as the one asked for is how a control absent from the layout
    // is noticed; it is counted, and loading goes on.
    if (!(control.GetTag() == name))
        ++m_nUnfoundTags;
}

CQVCLevelUpStats* CQVGuiMainCharGen::Stats() const {
    // Null when there is no candidate, no statistics, or statistics of another type than
    // CQVCLevelUpStats, so every caller tests the result.
    return m_pCandidate != nullptr ? dynamic_cast<CQVCLevelUpStats*>(m_pCandidate->m_pStats) : nullptr;
}

CQVGuiPanel* CQVGuiMainCharGen::GetSubPanel(int n) const {
    switch (n) {
        case kQuickOrCustom:
            return m_pQuickOrCustom;
        case kQuick:
            return m_pQuick;
        case kCustom:
            return m_pCustom;
        default:
            return nullptr;
    }
}

void CQVGuiMainCharGen::DetermineClass() {
    m_sClass = CQelString();
    if (m_pCandidate == nullptr || m_pCandidate->m_pStats == nullptr)
        return;
    const CQelString classes = m_pCandidate->m_pStats->GetClassesString(' ');
    // For "Scout(4)" the bracket is at 5 and "Scout" is kept. A text without a bracket is kept
    // whole, and blanks before the bracket stay.
    const int bracket = classes.Find("(");
    m_sClass = bracket >= 0 ? classes.Left(bracket) : classes;
}

void CQVGuiMainCharGen::SetNameString(const CQelString& name) {
    m_sName = name;
    m_aLabels[kName].SetText(m_sName);
    // DetermineClass changes only m_sClass; the class label follows here.
    m_aLabels[kClass].SetText(m_sClass);
}

void CQVGuiMainCharGen::OnPanelAdded() {
    if (m_pManager != nullptr && m_pQuickOrCustom != nullptr) {
        m_pManager->AddPanel(m_pQuickOrCustom, CQVGuiManager::kAddModal, 0);
        // From here the manager holds this sub-panel, and the destructor has to leave it alone.
        m_pListedSubPanel = m_pQuickOrCustom;
    }
    CQVGuiPanel::OnPanelAdded();
}

// Going from 1 to 2 pops and removes the first sub-panel, then lists the second. Going from 1 to 7
// takes the first down and ends at kNoPanel. PopModalPanel takes whatever is on top, so the
// sub-panel on show has to be the top modal panel when this is called.
void CQVGuiMainCharGen::SetVisiblePanel(int n) {
    if (n == m_nVisiblePanel)
        return;
    CQVGuiPanel* shown = GetSubPanel(m_nVisiblePanel);
    if (shown == nullptr) {
        // Nothing on show: nothing is popped (the top modal panel is not a
        // sub-panel then).
        m_nVisiblePanel = kNoPanel;
        return;
    }
    if (m_pManager != nullptr) {
        m_pManager->PopModalPanel();
        m_pManager->RemovePanel(shown);
    }
    // Cleared before the next sub-panel is looked up: if there is none, the one just removed
    // belongs to this screen again and its destructor frees it.
    if (m_pListedSubPanel == shown)
        m_pListedSubPanel = nullptr;
    CQVGuiPanel* next = GetSubPanel(n);
    if (next == nullptr) {
        m_nVisiblePanel = kNoPanel;
        return;
    }
    if (m_pManager != nullptr) {
        m_pManager->AddPanel(next, CQVGuiManager::kAddModal, 1);
        m_pListedSubPanel = next;
    }
    m_nVisiblePanel = n;
}

void CQVGuiMainCharGen::RemoveSubPanels() {
    if (m_pManager != nullptr)
        m_pManager->PopModalPanel();
    RetireSubPanel(m_pCustom);
    // Each pointer is nulled as soon as its panel is retired, so neither GetSubPanel nor the
    // destructor can reach a panel that is gone.
    m_pCustom = nullptr;
    RetireSubPanel(m_pQuickOrCustom);
    m_pQuickOrCustom = nullptr;
    RetireSubPanel(m_pQuick);
    m_pQuick = nullptr;
    m_pListedSubPanel = nullptr;
    if (m_pManager != nullptr)
        m_pManager->PopModalPanel();
    MarkForDeletion(0);
}

void CQVGuiMainCharGen::RetireSubPanel(CQVGuiPanel* panel) {
    if (panel == nullptr)
        return;
    // A listed panel goes with the manager's next update.
    if (m_pManager != nullptr && m_pManager->PanelExists(panel))
        panel->MarkForDeletion(0);
    else
        delete panel;
}

void CQVGuiMainCharGen::SetNumber(Label label, int value) {
    CQelString text;
    text.Format("%d", value);
    m_aLabels[label].SetText(text);
}

void CQVGuiMainCharGen::AbilitiesChanged() {
    CQVCLevelUpStats* stats = Stats();
    if (stats == nullptr)
        return;
    // The three saves are worked out first because the labels further down read the stored
    // results.
    stats->SetFortSavingThrow();
    stats->SetWillSavingThrow();
    stats->SetReflexSavingThrow();
    // The score labels show the base scores, while defence and vitality below are computed from
    // m_nCurrentAbilityScore; the two can differ.
    for (int i = 0; i < CQVCCreatureStats::kNumAbilities; ++i)
        SetNumber(kScoreLabels[i], stats->m_nAbilityScore[i]);
    // With a Dexterity modifier of 2, no adjustment and one class granting 1, the sum is 10 + 2 +
    // 0 + 1 = 13.
    int armour = 10 + CQVCCreatureStats::CalcStatModifier(stats->m_nCurrentAbilityScore[kDexterity]) +
                 stats->m_nDexModifierAdjustment;
    // The second bound keeps a class count larger than the slot array from reading past it.
    for (uint8_t slot = 0; slot < stats->m_nNumClasses && slot < CQVCCreatureStats::kNumClassSlots; ++slot) {
        if (const CQVClass* rules = RulesClass(stats->GetClass(slot)))
            armour += rules->GetArmorBonus(stats->GetClassLevel(slot));
    }
    stats->m_nArmourClass = static_cast<int16_t>(armour);
    // The label shows what GetArmorClass returns, not the sum itself, so the sum has to be stored
    // first.
    SetNumber(kDefence, stats->GetArmorClass(0));
    SetNumber(kFortitude, stats->m_nFortitudeSave);
    SetNumber(kReflex, stats->m_nReflexSave);
    const CQVClass* current = RulesClass(stats->GetCurrentClass());
    // A hit die of 10, no base hit points and a Constitution modifier of 2 show 12. The modifier
    // is added once, whatever the level, and an unknown class adds 0 for its die.
    SetNumber(kVitality,
              (current != nullptr ? current->m_nHitDie : 0) + stats->m_nBaseMaxHitPoints +
                  CQVCCreatureStats::CalcStatModifier(stats->m_nCurrentAbilityScore[kConstitution]));
    SetNumber(kWill, stats->m_nWillSave);
}

// Leaves the labels empty although the scores are 8; the numbers return with the next
// AbilitiesChanged. Without level-up statistics only the labels are emptied.
void CQVGuiMainCharGen::ClearAbilities() {
    for (Label label : kScoreLabels)
        m_aLabels[label].SetText(CQelString());
    CQVCLevelUpStats* stats = Stats();
    if (stats != nullptr) {
        stats->SetSTRBase(8);
        stats->SetINTBase(8);
        stats->SetWISBase(8);
        stats->SetCONBase(8);
        stats->SetDEXBase(8, 1);
        stats->SetCHABase(8);
        // Recomputed after all six scores are back at 8, so no save is left over from the old
        // ones.
        stats->SetFortSavingThrow();
        stats->SetWillSavingThrow();
        stats->SetReflexSavingThrow();
    }
    for (Label label : kDerivedLabels)
        m_aLabels[label].SetText(CQelString());
    if (stats != nullptr)
        stats->ClearPackage();
}

void CQVGuiMainCharGen::ClearFeats() {
    // Goes through m_pStats directly rather than Stats(), so it works for statistics of any type.
    if (m_pCandidate != nullptr && m_pCandidate->m_pStats != nullptr)
        m_pCandidate->m_pStats->ClearFeats();
}

void CQVGuiMainCharGen::PortraitChanged() {
    if (m_pCandidate == nullptr)
        return;
    m_aLabels[kPortrait].m_cBorder.m_cParams.SetFillImage(m_pCandidate->GetPortrait(0), 0);
    m_aLabels[kPortrait].SetText(CQelString());
    CCAppearanceInfo look = m_pCandidate->m_cAppearanceInfo;
    // The appearance type is kept on the creature as well; the copy takes that value before it is
    // handed to SetAppearance.
    look.m_nAppearanceType = m_pCandidate->m_nAppearanceType;
    if (g_bDo3DGUIs) {
        m_pCandidate->SetAppearance(look, 3, 1, 0);
        PlaceCandidateInView();
    }
    COzmCamera* camera = m_cModelView.GetCamera();
    if (camera == nullptr)
        return;
    const float h = m_pCandidate->GetHeadHeightOffset();
    camera->SetPosition(Vector(2.5f, 0.0f, h));
    // This vector runs from a point 1 unit above the origin, where the candidate stands, to the
    // camera. For h = 1.8 it is (2.5, 0, 0.8). Adding 180 degrees to its yaw turns the camera back
    // towards the candidate.
    Vector look_at(2.5f, 0.0f, h - 1.0f);
    look_at.Normalize();
    camera->SetOrientation(YawPitchRoll(Yaw(look_at) + 180.0f, 90.0f - Pitch(look_at), 0.0f));
}

void CQVGuiMainCharGen::PlaceCandidateInView() {
    if (m_pCandidate == nullptr)
        return;
    m_pCandidate->AttachToScene(m_cModelView.GetScene()->m_pScene);
    m_pCandidate->SetPosition(Vector(0.0f, 0.0f, 0.0f));
    // Aimed last, once the candidate is attached and standing at the origin. AimCameraAtHead does
    // not test the candidate itself and relies on the check above.
    AimCameraAtHead();
}

void CQVGuiMainCharGen::AimCameraAtHead() {
    m_cModelView.FollowTargetAtHeight(m_pCandidate->GetHeadHeightOffset());
}

int CQVGuiMainCharGen::BeginPlayGame() {
    // This only marks the screen for deletion, which is why m_pClassSelection can still be read on
    // the next line.
    RemoveSubPanels();
    return m_pClassSelection != nullptr ? m_pClassSelection->BeginPlayGame() : 0;
}

void CQVGuiMainCharGen::Draw(float dt) {
    if (m_pCandidate != nullptr && g_bDo3DGUIs && GetFlag(kDrawn)) {
        // A sub-panel may have shown the candidate in a view of its own.
        COzmObject* body = m_pCandidate->GetModel(kBody, 0);
        COzmScene* scene = m_cModelView.GetScene()->m_pScene;
        // Comparing scenes brings the candidate back at the next draw after another view has taken
        // it, without that view having to report it.
        if (body != nullptr && body->GetScene() != scene)
            PlaceCandidateInView();
        m_pCandidate->CGPauseCycle(dt, 0);
    }
    CQVGuiPanel::Draw(dt);
}
