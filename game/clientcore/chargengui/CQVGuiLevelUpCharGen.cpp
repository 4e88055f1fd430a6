/*
 * Runs a level-up directly on the live creature while keeping a private copy of how it was before.
 * The constructor takes the copy, raises the live class level and builds the step panel, whose
 * steps then change the live statistics. Gains are worked out from the copy each time, and the
 * clear methods restore single parts from it. Finishing sends both records to the server; a failed
 * send or a cancel writes the copy back. The live creature is looked up by id on each use, so
 * methods must cope with it being gone.
 */
#include "CQVGuiLevelUpCharGen.h"

#include <algorithm>
#include <cstring>

#include "CClientQelAppInternal.h"
#include "CGameObject.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "COzmScene.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVCMessage.h"
#include "CQVClass.h"
#include "CQVGuiInGameCharacter.h"
#include "CQVGuiLevelUpPanel.h"
#include "CQVGuiManager.h"
#include "CQVGuiSkillInfoBox.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CResRef.h"
#include "QVScreenServices.h"
#include "Quaternion.h"

namespace {

constexpr uint32_t kLevelUpTitle = 1071;
constexpr uint32_t kLevelUpLevelCaption = 74696;

// The index here is also the index into m_aLabels. The first entry doubles as the fallback of
// GetLabel.
const char* const kLevelUpLabelTags[] = {
    "MAIN_TITLE_LBL", "LBL_NAME",     "LBL_CLASS",    "LBL_LEVEL_VAL", "STR_LBL",         "DEX_LBL",
    "CON_LBL",        "INT_LBL",      "WIS_LBL",      "CHA_LBL",       "STR_AB_LBL",      "DEX_AB_LBL",
    "CON_AB_LBL",     "INT_AB_LBL",   "WIS_AB_LBL",   "CHA_AB_LBL",    "LBL_VIT",         "LBL_DEF",
    "NEW_WILL_LBL",   "NEW_REFL_LBL", "NEW_FORT_LBL", "LBL_BEVEL_L",   "LBL_BEVEL_M",     "LBL_BEVEL_R",
    "LBL_FORTITUDE",  "LBL_REFLEX",   "LBL_WILL",     "LBL_STATSBACK", "LBL_STATSBORDER", "LBL_PORTBORDER",
    "LBL_VIT_NAME",   "LBL_DEF_NAME", "LBL_BAR1",     "PORTRAIT_LBL"};

CQelString LevelUpNumber(int value) {
    CQelString text;
    text.Format("%d", value);
    return text;
}

// Null when the rules are not loaded or the id is out of range; AbilitiesChanged then counts the
// die as 0.
const CQVClass* LevelUpClassRecord(uint8_t classId) {
    return g_pRules != nullptr && g_pRules->m_lstClasses != nullptr && classId < g_pRules->m_nNumClasses
               ? &g_pRules->m_lstClasses[classId]
               : nullptr;
}

// The class in the highest used slot is the one being levelled: with 2 classes it is slot 1. With
// none, slot 0 is read instead of wrapping below zero.
uint8_t LastClass(const CQVCCreatureStats& stats) {
    return stats.GetClass(static_cast<uint8_t>(stats.m_nNumClasses > 0 ? stats.m_nNumClasses - 1 : 0));
}

}  // namespace

CQVGuiLevelUpCharGen::CQVGuiLevelUpCharGen(CQVGuiManager* manager, uint64_t creatureId, CQVCCreature* preview)
    : CQVGuiPanel(manager), m_nCreatureId(creatureId), m_pPreview(preview) {
    // A tag added to or removed from the table without changing kLabels stops the build here,
    // since the two are walked together.
    static_assert(sizeof(kLevelUpLabelTags) / sizeof(kLevelUpLabelTags[0]) == kLabels);
    CQVCLevelUpStats* live = GetLiveStats();
    if (live != nullptr) {
        // The copy is made before anything changes; without the live
        // creature there is nothing to level and the screen stays empty.
        m_pCopy = new CQVCCreature();
        // Relies on a new creature carrying CQVCLevelUpStats, as GetCopyStats gives null for any
        // other kind.
        CopyCreatureStats(*live, *GetCopyStats());
        // From here on the live creature is one level ahead of the copy, and later sums depend on
        // that difference.
        LevelUpCreature();
        DetermineClass();
    }
    StartLoadFromLayout(CResRef("maincg_p"), 1, 1);
    for (int i = 0; i < kLabels; ++i)
        Bind(m_aLabels[i], kLevelUpLabelTags[i]);
    Bind(m_cModel, "MODEL_LBL");
    StopLoadFromLayout();
    GetLabel("MAIN_TITLE_LBL").SetText(QVScreenGuiString(kLevelUpTitle));
    if (m_pCopy == nullptr)
        return;
    m_pStepPanel = new CQVGuiLevelUpPanel(manager, GetLiveCreature());
    m_pStepPanel->SetParentScreen(this);
    // Needs the class text from DetermineClass and the labels bound above.
    SetNameString(GetCopyStats()->m_sFullName);
    AbilitiesChanged();
    CQVGuiLabel& portrait = GetLabel("PORTRAIT_LBL");
    portrait.m_cBorder.m_cParams.SetFillImage(GetLiveCreature()->GetPortrait(1), 0);
    portrait.SetText(CQelString());
    ShowPreview();
    CClientQelAppInternal* client = QVScreenClient();
    // Remembered so that finishing or cancelling can restore it. The value 0 also has a meaning of
    // its own here: such a level-up cannot be cancelled.
    m_nReturnInputClass = client != nullptr ? client->GetInputClass() : 0;
}

// The preview creature is optional and is not deleted by this class; without it the model area
// stays empty.
void CQVGuiLevelUpCharGen::ShowPreview() {
    if (m_pPreview == nullptr)
        return;
    CQVGuiScene* scene = m_cModel.GetScene();
    if (scene->m_pScene != nullptr)
        scene->m_pScene->SpawnRoom("gui3D_room", Vector(0.0f, 0.0f, 0.0f), Quaternion());
    scene->AddModel(CQelString("charrec_light"), -1);
    m_pPreview->Setup3DScene(&m_cModel, GetLiveCreature(), nullptr, 1);
    m_pPreview->AttachToScene(scene->m_pScene);
    // The preview stands at the origin, where the room was spawned, and the view then follows it
    // at the height of its head.
    m_pPreview->SetPosition(Vector(0.0f, 0.0f, 0.0f));
    m_cModel.FollowTargetAtHeight(m_pPreview->GetHeadHeightOffset());
}

// Only the copy is owned. The step panel goes to the manager and is released with MarkForDeletion.
CQVGuiLevelUpCharGen::~CQVGuiLevelUpCharGen() {
    delete m_pCopy;
}

void CQVGuiLevelUpCharGen::Bind(CQVGuiControl& control, const char* tag) {
    const CQelString name(tag);
    InitControl(control, name, 1, 1);
    if (!(control.GetTag() == name))
        ++m_nUnfoundTags;
}

// An unknown tag yields the main title label and not a null, so a misspelt tag shows up as text in
// the title.
CQVGuiLabel& CQVGuiLevelUpCharGen::GetLabel(const char* tag) {
    for (int i = 0; i < kLabels; ++i)
        if (CQelString(kLevelUpLabelTags[i]) == CQelString(tag))
            return m_aLabels[i];
    return m_aLabels[0];
}

// Looks the creature up afresh on each call and does not keep the pointer, because the object may
// leave the game while the screen is open. Null means no client, no object table or no such
// object.
CQVCCreature* CQVGuiLevelUpCharGen::GetLiveCreature() const {
    CClientQelAppInternal* client = QVScreenClient();
    CGameObjectArray* table = client != nullptr ? client->m_pGameObjectArray : nullptr;
    CGameObject* object = nullptr;
    if (table == nullptr || table->GetGameObject(m_nCreatureId, object) != CGameObjectArray::SUCCESS ||
        object == nullptr)
        return nullptr;
    return object->AsQVCCreature();
}

CQVCLevelUpStats* CQVGuiLevelUpCharGen::GetLiveStats() const {
    CQVCCreature* live = GetLiveCreature();
    return live != nullptr ? dynamic_cast<CQVCLevelUpStats*>(live->m_pStats) : nullptr;
}

CQVCLevelUpStats* CQVGuiLevelUpCharGen::GetCopyStats() const {
    return m_pCopy != nullptr ? dynamic_cast<CQVCLevelUpStats*>(m_pCopy->m_pStats) : nullptr;
}

// Works in both directions: from the live creature to the copy at the start, and from the copy to
// the live creature on a cancel or a failed send. Lists in the target are emptied before they are
// filled, so repeated use does not pile up entries.
void CQVGuiLevelUpCharGen::CopyCreatureStats(const CQVCCreatureStats& source, CQVCLevelUpStats& target) {
    target.m_sFullName = source.GetFirstName() + CQelString(" ") + source.GetLastName();
    target.m_cPortrait = source.GetPortrait(0);
    target.m_nPortraitId = source.m_nPortraitId;
    target.m_nExperience = source.m_nExperience;
    target.m_nStartingPackage = source.m_nStartingPackage;
    target.m_nGender = source.m_nGender;
    // The value is capped at 100; there is no lower check because the type is unsigned.
    target.m_nGoodEvil = std::min<uint16_t>(source.m_nGoodEvil, 100);
    target.m_nRace = source.m_nRace;
    target.m_sSubRace = source.m_sSubRace;
    target.m_nSubRaceIndex = source.m_nSubRaceIndex;
    // Score order in the array is strength, dexterity, constitution, intelligence, wisdom,
    // charisma. ClearAbilities and the label tags in AbilitiesChanged rely on the same order.
    target.SetSTRBase(source.m_nAbilityScore[0]);
    target.SetDEXBase(source.m_nAbilityScore[1], 1);
    target.SetCONBase(source.m_nAbilityScore[2]);
    target.SetINTBase(source.m_nAbilityScore[3]);
    target.SetWISBase(source.m_nAbilityScore[4]);
    target.SetCHABase(source.m_nAbilityScore[5]);
    target.m_nBaseMaxHitPoints = source.m_nBaseMaxHitPoints;
    target.m_nCurrentHitPoints = source.m_nCurrentHitPoints;
    target.m_nMaxHitPoints = source.GetMaxHitPoints();
    target.m_nBasePsiPoints = source.m_nBasePsiPoints;
    target.m_nMaxPsiPoints = source.m_nMaxPsiPoints;
    // Temporary points are folded into the current ones: 20 current and 5 temporary become 25 in
    // the target.
    target.m_nCurrentPsiPoints =
        static_cast<int16_t>(source.m_nCurrentPsiPoints + source.m_nTemporaryPsiPoints);
    target.m_nNumClasses = source.m_nNumClasses;
    for (uint8_t slot = 0; slot < CQVCCreatureStats::kNumClassSlots; ++slot) {
        target.m_nClass[slot] = source.m_nClass[slot];
        target.m_nClassLevel[slot] = source.m_nClassLevel[slot];
        target.m_lstKnownSpells[slot].clear();
        for (uint32_t power : source.m_lstKnownSpells[slot])
            target.AddKnownSpell(slot, power);
    }
    // The saves are worked out again and not copied, which is why this follows the abilities and
    // the class levels.
    target.SetFortSavingThrow();
    target.SetReflexSavingThrow();
    target.SetWillSavingThrow();
    target.m_nBaseAttackBonus = source.m_nBaseAttackBonus;
    target.m_nSkillPoints = source.m_nSkillPoints;
    // The rules may define more or fewer skills than the array holds; the smaller number keeps
    // both accesses in range.
    const int skills =
        std::min(CQVCCreatureStats::GetNumSkills(), static_cast<int>(CQVCCreatureStats::kMaxSkills));
    for (int skill = 0; skill < skills; ++skill)
        target.m_nSkillRank[skill] = source.m_nSkillRank[skill];
    target.m_lstFeats.clear();
    // The source may hold a feat twice; the target gets it once.
    for (uint16_t feat : source.m_lstFeats)
        if (std::find(target.m_lstFeats.begin(), target.m_lstFeats.end(), feat) == target.m_lstFeats.end())
            target.AddFeat(feat);
    target.m_nAbilityPointsLeft = source.m_nAbilityPointsLeft;
    target.m_nArmourClass = source.GetArmorClass(0);
}

// Adds the die and the modifier for the new level, plus the modifier's rise for each level already
// held. With die 8, modifier up from 2 to 3 and 5 old levels: 8 + 3 + 1 * 5 = 16. A level gives at
// least 1, so die 0 with an unchanged modifier of -1 gives 1 and not -1.
int CQVGuiLevelUpCharGen::LevelGain(int die, int liveModifier, int serverModifier, int oldLevel) {
    const int gain = die + liveModifier + (liveModifier - serverModifier) * oldLevel;
    return gain < 1 ? 1 : gain;
}

void CQVGuiLevelUpCharGen::LevelUpCreature() {
    CQVCLevelUpStats* live = GetLiveStats();
    // Without a class, the slot below would wrap from -1 to 255.
    if (live == nullptr || live->m_nNumClasses == 0)
        return;
    const uint8_t slot = static_cast<uint8_t>(live->m_nNumClasses - 1);
    live->SetClassLevel(slot, static_cast<uint8_t>(live->GetClassLevel(slot) + 1));
}

// Keeps the text after the first line break and cuts it at the first bracket. "Aaa(3)\nBbb(2)"
// becomes "Bbb(2)" and then "Bbb". A text without a line break or bracket passes through unchanged
// at that stage.
void CQVGuiLevelUpCharGen::DetermineClass() {
    const CQVCLevelUpStats* copy = GetCopyStats();
    if (copy == nullptr)
        return;
    CQelString text = copy->GetClassesString('\n');
    const int newline = text.Find('\n');
    if (newline >= 0)
        text = text.SubString(newline + 1, static_cast<int>(std::strlen(text.CStr())) - newline - 1);
    const int bracket = text.Find('(');
    if (bracket >= 0)
        text = text.Left(bracket);
    m_sClass = text;
}

void CQVGuiLevelUpCharGen::SetNameString(const CQelString& name) {
    m_sName = name;
    GetLabel("LBL_NAME").SetText(name);
    GetLabel("LBL_CLASS").SetText(m_sClass);
    CQelString level = QVScreenGuiString(kLevelUpLevelCaption);
    const CQVCLevelUpStats* copy = GetCopyStats();
    // The copy still holds the old level, so one is added: a copy at level 4 shows 5. Without a
    // copy the label shows 0.
    level = level + LevelUpNumber(copy != nullptr ? copy->GetLevel() + 1 : 0);
    GetLabel("LBL_LEVEL_VAL").SetText(level);
}

// Recomputes everything that follows from the ability scores and writes it to the live creature
// and the labels. Each total is the copy's value plus the gain, never the live value plus the
// gain, so calling it after each change of a score does not add the level's gain twice.
void CQVGuiLevelUpCharGen::AbilitiesChanged() {
    CQVCLevelUpStats* live = GetLiveStats();
    const CQVCLevelUpStats* copy = GetCopyStats();
    if (live == nullptr || copy == nullptr)
        return;
    live->SetFortSavingThrow();
    live->SetReflexSavingThrow();
    live->SetWillSavingThrow();
    const char* const abilityTags[6] = {"STR_AB_LBL", "DEX_AB_LBL", "CON_AB_LBL",
                                        "INT_AB_LBL", "WIS_AB_LBL", "CHA_AB_LBL"};
    // The labels show the base scores, while the modifiers below are taken from the current
    // scores.
    for (int i = 0; i < 6; ++i)
        GetLabel(abilityTags[i]).SetText(LevelUpNumber(live->m_nAbilityScore[i]));

    // The server's record keeps the old modifiers; without it the rise is 0.
    CQVCCreature* creature = GetLiveCreature();
    CQVSCreature* server = creature != nullptr ? creature->GetServerCreature() : nullptr;
    const CQVSCreatureStats* serverStats = server != nullptr ? server->m_pStats : nullptr;
    const int liveCon = CQVCCreatureStats::CalcStatModifier(live->m_nCurrentAbilityScore[2]);
    const int liveWis = CQVCCreatureStats::CalcStatModifier(live->m_nCurrentAbilityScore[4]);
    const int serverCon =
        serverStats != nullptr ? CQVSCreatureStats::CalcStatModifier(serverStats->GetCONStat()) : liveCon;
    const int serverWis =
        serverStats != nullptr ? CQVSCreatureStats::CalcStatModifier(serverStats->GetWISStat()) : liveWis;
    const int oldLevel = copy->GetLevel();
    // Read from the live record, whose last class is the one that has just gained a level.
    const CQVClass* cls = LevelUpClassRecord(LastClass(*live));
    const int hitDie = cls != nullptr ? cls->m_nHitDie : 0;
    const int hitGain = LevelGain(hitDie, liveCon, serverCon, oldLevel);
    // The base figure takes the die alone; the constitution part goes only into the maximum and
    // current points. With a copy at base 40, maximum 45, die 8 and gain 16, the live creature
    // gets base 48 and maximum 61.
    live->m_nBaseMaxHitPoints = static_cast<int16_t>(copy->m_nBaseMaxHitPoints + hitDie);
    live->m_nMaxHitPoints = static_cast<int16_t>(copy->m_nMaxHitPoints + hitGain);
    live->m_nCurrentHitPoints = static_cast<int16_t>(copy->m_nCurrentHitPoints + hitGain);
    // Psi points grow only for classes that pass IsTarn, with wisdom in the place of constitution.
    // For others the live psi values are left untouched.
    if (CQVClass::IsTarn(LastClass(*live))) {
        const int psiDie = cls != nullptr ? cls->m_nSpellDie : 0;
        const int psiGain = LevelGain(psiDie, liveWis, serverWis, oldLevel);
        live->m_nBasePsiPoints = static_cast<int16_t>(copy->m_nBasePsiPoints + psiDie);
        live->m_nMaxPsiPoints = static_cast<int16_t>(copy->m_nMaxPsiPoints + psiGain);
        live->m_nCurrentPsiPoints = static_cast<int16_t>(copy->m_nCurrentPsiPoints + psiGain);
    }
    GetLabel("LBL_DEF").SetText(LevelUpNumber(live->GetArmorClass(0)));
    GetLabel("NEW_FORT_LBL").SetText(LevelUpNumber(live->m_nFortitudeSave));
    GetLabel("NEW_REFL_LBL").SetText(LevelUpNumber(live->m_nReflexSave));
    GetLabel("NEW_WILL_LBL").SetText(LevelUpNumber(live->m_nWillSave));
    GetLabel("LBL_VIT").SetText(LevelUpNumber(live->GetMaxHitPoints()));
}

// The arguments are not in the order the scores are stored in, and all are ints, so a swapped pair
// compiles without complaint. Values are narrowed to 8 bits. The derived values and labels are not
// refreshed here; AbilitiesChanged does that.
void CQVGuiLevelUpCharGen::NewAbilityScores(int strength, int charisma, int intelligence, int wisdom,
                                            int constitution, int dexterity, int pointsLeft) {
    CQVCLevelUpStats* live = GetLiveStats();
    if (live == nullptr)
        return;
    live->SetSTRBase(static_cast<uint8_t>(strength));
    live->SetCHABase(static_cast<uint8_t>(charisma));
    live->SetINTBase(static_cast<uint8_t>(intelligence));
    live->SetWISBase(static_cast<uint8_t>(wisdom));
    live->SetCONBase(static_cast<uint8_t>(constitution));
    live->SetDEXBase(static_cast<uint8_t>(dexterity), 1);
    live->m_nAbilityPointsLeft = static_cast<uint8_t>(pointsLeft);
}

// Puts back the scores and what was derived from them. The raised class level stays, so the
// level-up goes on and AbilitiesChanged can add the gain again from the same starting point.
void CQVGuiLevelUpCharGen::ClearAbilities() {
    CQVCLevelUpStats* live = GetLiveStats();
    const CQVCLevelUpStats* copy = GetCopyStats();
    if (live == nullptr || copy == nullptr)
        return;
    live->SetSTRBase(copy->m_nAbilityScore[0]);
    live->SetDEXBase(copy->m_nAbilityScore[1], 1);
    live->SetCONBase(copy->m_nAbilityScore[2]);
    live->SetINTBase(copy->m_nAbilityScore[3]);
    live->SetWISBase(copy->m_nAbilityScore[4]);
    live->SetCHABase(copy->m_nAbilityScore[5]);
    // Follows the score setters so that the saves are worked out from the restored scores.
    live->SetFortSavingThrow();
    live->SetReflexSavingThrow();
    live->SetWillSavingThrow();
    live->m_nBaseMaxHitPoints = copy->m_nBaseMaxHitPoints;
    live->m_nMaxHitPoints = copy->m_nMaxHitPoints;
    live->m_nCurrentHitPoints = copy->m_nCurrentHitPoints;
    live->m_nBasePsiPoints = copy->m_nBasePsiPoints;
    live->m_nMaxPsiPoints = copy->m_nMaxPsiPoints;
    live->m_nCurrentPsiPoints = static_cast<int16_t>(copy->m_nCurrentPsiPoints + copy->m_nTemporaryPsiPoints);
}

void CQVGuiLevelUpCharGen::ClearSkills() {
    CQVCLevelUpStats* live = GetLiveStats();
    const CQVCLevelUpStats* copy = GetCopyStats();
    if (live == nullptr || copy == nullptr)
        return;
    // Points and ranks are restored together; restoring only one of them would create or lose
    // skill points.
    live->m_nSkillPoints = copy->m_nSkillPoints;
    const int skills =
        std::min(CQVCCreatureStats::GetNumSkills(), static_cast<int>(CQVCCreatureStats::kMaxSkills));
    for (int skill = 0; skill < skills; ++skill)
        live->SetSkillRankBase(static_cast<uint8_t>(skill), copy->m_nSkillRank[skill]);
}

void CQVGuiLevelUpCharGen::ClearFeats() {
    CQVCLevelUpStats* live = GetLiveStats();
    const CQVCLevelUpStats* copy = GetCopyStats();
    if (live == nullptr || copy == nullptr)
        return;
    // Drops the feats taken during this level-up by emptying the list and refilling it from the
    // copy, skipping repeats.
    live->m_lstFeats.clear();
    for (uint16_t feat : copy->m_lstFeats)
        if (std::find(live->m_lstFeats.begin(), live->m_lstFeats.end(), feat) == live->m_lstFeats.end())
            live->AddFeat(feat);
}

void CQVGuiLevelUpCharGen::ClearPowers() {
    CQVCLevelUpStats* live = GetLiveStats();
    const CQVCLevelUpStats* copy = GetCopyStats();
    if (live == nullptr || copy == nullptr)
        return;
    // Emptied before refilling, so powers picked on this level are gone and the old ones return to
    // their own class slots.
    live->ClearKnownSpells();
    for (uint8_t slot = 0; slot < CQVCCreatureStats::kNumClassSlots; ++slot)
        for (uint32_t power : copy->m_lstKnownSpells[slot])
            live->AddKnownSpell(slot, power);
}

void CQVGuiLevelUpCharGen::OnPanelAdded() {
    CQVGuiPanel::OnPanelAdded();
    if (m_pStepPanel == nullptr || m_pManager == nullptr)
        return;
    // The cancel button follows the same rule as CancelLevelUp: an input class of 0 means the
    // level-up has to be finished.
    m_pStepPanel->SetCanCancel(m_nReturnInputClass != 0 ? 1 : 0);
    // Added from here so that the step panel lies above this screen on the modal stack.
    // BeginPlayGame and CancelLevelUp pop the two in that order.
    m_pManager->AddPanel(m_pStepPanel, CQVGuiManager::kAddModal, 1);
}

// Pops the top modal panel without naming it, so the step panel must already be off the stack. The
// character sheet, if there is one, then takes its model back.
void CQVGuiLevelUpCharGen::Close() {
    if (m_pManager != nullptr) {
        m_pManager->PopModalPanel();
    }
    MarkForDeletion(0);
    if (m_pSheet != nullptr)
        m_pSheet->AttachModel();
}

int CQVGuiLevelUpCharGen::BeginPlayGame() {
    if (m_pStepPanel != nullptr && m_pManager != nullptr) {
        m_pManager->PopModalPanel();
        m_pStepPanel->MarkForDeletion(0);
        // Cleared after being marked, so later calls do not touch a panel that is on its way out.
        m_pStepPanel = nullptr;
    }
    CClientQelAppInternal* client = QVScreenClient();
    CQVCLevelUpStats* live = GetLiveStats();
    const CQVCLevelUpStats* copy = GetCopyStats();
    int sent = 0;
    if (live != nullptr && copy != nullptr && client != nullptr && client->m_pQVCMessage != nullptr)
        sent = client->m_pQVCMessage->SendPlayerToServer_LevelUp(*copy, *live);
    if (!sent && live != nullptr && copy != nullptr) {
        // Not sent: the server keeps the old level, so the client does too.
        CopyCreatureStats(*copy, *live);
    }
    if (CQVCCreature* creature = GetLiveCreature())
        creature->m_nFlags |= CQVCCreature::kLevelUpAnnounceFlag;
    Close();
    if (client != nullptr) {
        // Handled only for the forced kind of level-up, the one with input class 0; in other cases
        // the pause state is left as it is.
        if (m_nReturnInputClass == 0 && client->GetPausedByCombat())
            client->SetPausedByCombat(0, 0, 0);
        client->SetInputClass(m_nReturnInputClass, 1);
    }
    return sent;
}

// Does nothing when the level-up must be finished. Otherwise the old statistics are written back
// first, which also takes away the level added in the constructor, and then the step panel and
// this screen are closed in that order.
void CQVGuiLevelUpCharGen::CancelLevelUp() {
    if (m_nReturnInputClass == 0)
        return;
    CQVCLevelUpStats* live = GetLiveStats();
    const CQVCLevelUpStats* copy = GetCopyStats();
    if (live != nullptr && copy != nullptr)
        CopyCreatureStats(*copy, *live);
    if (m_pStepPanel != nullptr && m_pManager != nullptr) {
        m_pManager->PopModalPanel();
        m_pStepPanel->MarkForDeletion(0);
        m_pStepPanel = nullptr;
    }
    Close();
    // Hands input back to the mode that was active when the screen was built.
    if (CClientQelAppInternal* client = QVScreenClient())
        client->SetInputClass(m_nReturnInputClass, 1);
}
