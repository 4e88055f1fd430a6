/*
 * Shows the player character's sheet and starts levelling up from it. SetStats is the centre: it
 * runs on opening, on each Draw and before the level-up screen, and copies client and server
 * creature values into the labels. The model in the 3D view is a separate preview creature, which
 * ShowPreview dresses like the character and the rotate methods turn. Input passes through
 * HandleInputEvent, which blocks re-entry, to HandleSheetEvent, which acts and then calls the base
 * panel. Automatic levelling takes two steps: StartAutoLevelup asks in a message box, and
 * DoAutoLevelup acts on the answer.
 */
#include "CQVGuiInGameCharacter.h"

#include <cstdio>

#include "CClientQelAppInternal.h"
#include "COzmCamera.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVClass.h"
#include "CQVGuiLevelUpCharGen.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVParty.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CResRef.h"
#include "CTlkTable.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"
#include "Quaternion.h"

namespace {

constexpr uint32_t kSheetAutoLevelQuestion = 36811;
constexpr int kSheetMenuInput = 223;
constexpr int kSheetNextCharacterInput = 206;
// The needed experience that means there is no next level to show; SetStats then hides the number
// and its caption.
constexpr uint32_t kSheetNoNeededXp = 0xFFFFFFFFu;

// Order of the ability rows: Strength, Wisdom, Charisma, Intelligence,
// Constitution, Dexterity (Dexterity last: its modifier is armour-limited).
struct SheetAbilityRow {
    const char* score;
    const char* caption;
    const char* modifier;
    // Pointers to a getter and to a field of the server stats, so one loop in SetStats can serve
    // all the abilities. The getter's value minus the base gives the colour of the row.
    uint8_t (CQVSCreatureStats::*effective)() const;
    uint8_t CQVSCreatureStats::*base;
};
// The index of a row is also the index into m_aScore, m_aCaption and m_aModifier. SetStats
// recognises Dexterity by its being the last index, so a new order here needs a change there.
const SheetAbilityRow kSheetAbilityRows[CQVGuiInGameCharacter::kAbilities] = {
    {"LBL_STR", "LBL_STRENGTH", "LBL_STR_MOD", &CQVSCreatureStats::GetSTRStat,
     &CQVSCreatureStats::m_nStrengthBase},
    {"LBL_WIS", "LBL_WISDOM", "LBL_WIS_MOD", &CQVSCreatureStats::GetWISStat,
     &CQVSCreatureStats::m_nWisdomBase},
    {"LBL_CHA", "LBL_CHARISMA", "LBL_CHA_MOD", &CQVSCreatureStats::GetCHAStat,
     &CQVSCreatureStats::m_nCharismaBase},
    {"LBL_INT", "LBL_INTELLIGENCE", "LBL_INT_MOD", &CQVSCreatureStats::GetINTStat,
     &CQVSCreatureStats::m_nIntelligenceBase},
    {"LBL_CON", "LBL_CONSTITUTION", "LBL_CON_MOD", &CQVSCreatureStats::GetCONStat,
     &CQVSCreatureStats::m_nConstitutionBase},
    {"LBL_DEX", "LBL_DEXTERITY", "LBL_DEX_MOD", &CQVSCreatureStats::GetDEXStat,
     &CQVSCreatureStats::m_nDexterityBase},
};

// Mastery titles by the last class: with the pure-good and pure-evil effect.
struct SheetMasteryRow {
    // Class ids that share the two titles. No id stands in more than one row, so at most one row
    // matches.
    uint8_t classes[3];
    uint32_t good;
    uint32_t evil;
};
const SheetMasteryRow kSheetMasteryRows[] = {
    {{3, 11, 14}, 114161, 114164},
    {{4, 12, 15}, 114163, 114166},
    {{5, 13, 16}, 114162, 114165},
};

CQelString SheetNumber(int value) {
    CQelString text;
    text.Format("%d", value);
    return text;
}

// Only values from 1 up get a sign added: 3 gives "+3", 0 gives "0" and -2 gives "-2".
CQelString SheetSigned(int value) {
    CQelString text;
    if (value >= 1)
        text.Format("+%d", value);
    else
        text.Format("%d", value);
    return text;
}

CQelString SheetPair(int a, int b) {
    CQelString text;
    text.Format("%d/%d", a, b);
    return text;
}

// Experience is unsigned; printed through SheetNumber, values above 2147483647 would come out
// negative.
CQelString SheetUnsigned(uint32_t value) {
    CQelString text;
    text.Format("%u", value);
    return text;
}

// Null without a client or a party, so callers check the result before using it.
CQVCCreature* SheetCharacter() {
    CClientQelAppInternal* client = QVScreenClient();
    return client != nullptr && client->m_pParty != nullptr ? client->m_pParty->GetPlayerCharacter()
                                                            : nullptr;
}

}  // namespace

CQVGuiInGameCharacter::CQVGuiInGameCharacter(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("character_p"), 1, 1);
    Bind(m_cPsiMastery, "LBL_PSIMASTERY");
    Bind(m_cFortitude, "LBL_FORTITUDE");
    Bind(m_cReflex, "LBL_REFLEX");
    Bind(m_cWill, "LBL_WILL");
    Bind(m_cFortitudeStat, "LBL_FORTITUDE_STAT");
    Bind(m_cReflexStat, "LBL_REFLEX_STAT");
    Bind(m_cWillStat, "LBL_WILL_STAT");
    Bind(m_cExperience, "LBL_EXPERIENCE");
    Bind(m_cNextLevel, "LBL_NEXT_LEVEL");
    Bind(m_cExperienceStat, "LBL_EXPERIENCE_STAT");
    Bind(m_cNeededXp, "LBL_NEEDED_XP");
    Bind(m_cDefenseStat, "LBL_DEFENSE_STAT");
    Bind(m_cPsiStat, "LBL_PSI_STAT");
    Bind(m_cVitalityStat, "LBL_VITALITY_STAT");
    Bind(m_cDefense, "LBL_DEFENSE");
    Bind(m_cPsi, "LBL_PSI");
    Bind(m_cVitality, "LBL_VITALITY");
    for (int i = 0; i < kAbilities; ++i) {
        Bind(m_aScore[i], kSheetAbilityRows[i].score);
        Bind(m_aCaption[i], kSheetAbilityRows[i].caption);
        Bind(m_aModifier[i], kSheetAbilityRows[i].modifier);
    }
    Bind(m_c3DView, "LBL_3DCHAR");
    Bind(m_cTurn, "BTN_3DCHAR");
    Bind(m_cAlignment, "SLD_ALIGN");
    Bind(m_cLight, "LBL_LIGHT");
    Bind(m_cDark, "LBL_DARK");
    Bind(m_cBevel, "LBL_BEVEL");
    Bind(m_cBevel2, "LBL_BEVEL2");
    Bind(m_cAdorn, "LBL_ADORN");
    Bind(m_cXpBack, "LBL_XP_BACK");
    Bind(m_cMoreBack, "LBL_MORE_BACK");
    Bind(m_cTitle, "LBL_TITLE");
    Bind(m_cStatsBorder, "LBL_STATSBORDER");
    Bind(m_cMore, "LBL_MORE");
    // The bars add to the same tally of unfound tags that Bind keeps.
    m_nUnfoundTags += InitNumberedControls(m_aBars, "LBL_BAR%d");
    Bind(m_cAuto, "BTN_AUTO");
    Bind(m_cLevelUp, "BTN_LEVELUP");
    Bind(m_cExit, "BTN_EXIT");
    StopLoadFromLayout();
    // The letters match the handlers connected below: x goes to OnXButtonPressed, a to
    // OnAButtonPressed and b to OnBButtonPressed.
    OrvekAddButtonIcon(&m_cAuto, 'x');
    OrvekAddButtonIcon(&m_cLevelUp, 'a');
    OrvekAddButtonIcon(&m_cExit, 'b');

    m_cMore.SetVisible(0);
    m_cTurn.AddEvent(CQVGuiSpeedButton::kEventRepeatLeft, this,
                     static_cast<CQVGuiEventFn>(&CQVGuiInGameCharacter::RotateCharacterLeft));
    m_cTurn.AddEvent(CQVGuiSpeedButton::kEventRepeatRight, this,
                     static_cast<CQVGuiEventFn>(&CQVGuiInGameCharacter::RotateCharacterRight));
    m_cTurn.m_fRepeatInterval = 0.1f;
    m_cTurn.m_fFirstDelay = 0.1f;
    SetUpPreviewView();

    // Owned by the sheet and deleted in the destructor. Being a creature of its own, it can be
    // dressed and turned without touching the character in the game.
    m_pPreview = new CQVCCreature();
    // With no character shown yet, the first SetStats that finds one goes on to build the preview,
    // the alignment slider and the title.
    m_pLastShown = nullptr;
    m_nLastAlignment = -1;
    m_cPsiMastery.SetVisible(0);
    m_cAuto.m_cText.m_cParams.SetPulsing(1);
    m_cLevelUp.m_cText.m_cParams.SetPulsing(1);
    m_cAuto.AddEvent(CQVGuiControl::kEventAccept, this,
                     static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnXButtonPressed));
    m_cLevelUp.AddEvent(CQVGuiControl::kEventAccept, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnAButtonPressed));
    m_cExit.AddEvent(CQVGuiControl::kEventAccept, this,
                     static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnBButtonPressed));
}

CQVGuiInGameCharacter::~CQVGuiInGameCharacter() {
    delete m_pPreview;
}

void CQVGuiInGameCharacter::Bind(CQVGuiControl& control, const char* tag) {
    const CQelString name(tag);
    InitControl(control, name, 1, 1);
    // A control that does not carry the requested tag after InitControl counts as unfound. Loading
    // goes on, so a layout that lacks a control still gives a sheet.
    if (!(control.GetTag() == name))
        ++m_nUnfoundTags;
}

// Finds a value label by its layout tag, comparing the fixed labels first and then the ability
// scores and modifiers. An unknown tag gives m_cMore, which the constructor hides, so the caller
// gets a valid reference but text written to it does not show.
CQVGuiLabel& CQVGuiInGameCharacter::GetStatLabel(const char* tag) {
    CQVGuiLabel* const labels[] = {&m_cVitalityStat,  &m_cDefenseStat, &m_cPsiStat,   &m_cPsi,
                                   &m_cFortitudeStat, &m_cReflexStat,  &m_cWillStat,  &m_cExperienceStat,
                                   &m_cNeededXp,      &m_cNextLevel,   &m_cPsiMastery};
    for (CQVGuiLabel* label : labels)
        if (label->GetTag() == CQelString(tag))
            return *label;
    for (int i = 0; i < kAbilities; ++i) {
        if (m_aScore[i].GetTag() == CQelString(tag))
            return m_aScore[i];
        if (m_aModifier[i].GetTag() == CQelString(tag))
            return m_aModifier[i];
    }
    return m_cMore;
}

void CQVGuiInGameCharacter::OnPanelAdded() {
    SetStats();
    CQVGuiPanel::OnPanelAdded();
}

void CQVGuiInGameCharacter::OnPanelRemoved() {
    // Forgetting the character makes the next opening build the preview again, which also undoes
    // any turning.
    m_pLastShown = nullptr;
    CQVGuiPanel::OnPanelRemoved();
}

void CQVGuiInGameCharacter::Draw(float seconds) {
    // Refilling on each frame lets the sheet follow changes in hit points, experience and
    // character while it is open.
    SetStats();
    m_cAlignment.SetCurValue(m_cAlignment.GetCurValue());
    CQVGuiPanel::Draw(seconds);
}

void CQVGuiInGameCharacter::SetLabelBonusPenaltyColour(CQVGuiLabel& label, int value) {
    label.m_cText.m_cParams.SetColor(value > 0   ? CGuiInGame::COLOR_NEW_BONUS
                                     : value < 0 ? CGuiInGame::COLOR_RED
                                                 : CGuiInGame::COLOR_NEW_TEXT);
}

// Works in two parts. The first refreshes the numbers on every call; the second, after the early
// return, renews the model, the slider and the mastery title. Without client stats nothing is
// changed.
void CQVGuiInGameCharacter::SetStats() {
    CQVCCreature* character = SheetCharacter();
    CQVCCreatureStats* stats = character != nullptr ? character->m_pStats : nullptr;
    if (stats == nullptr)
        return;
    CQVSCreature* server = character->GetServerCreature();
    CQVSCreatureStats* serverStats = server != nullptr ? server->m_pStats : nullptr;

    m_cVitalityStat.SetText(SheetPair(stats->m_nCurrentHitPoints, stats->GetMaxHitPoints()));
    SetLabelBonusPenaltyColour(m_cVitalityStat, stats->m_nTemporaryHitPoints);
    m_cDefenseStat.SetText(SheetNumber(stats->GetArmorClass(1)));
    m_cDefenseStat.m_cText.m_cParams.SetColor(CGuiInGame::COLOR_NEW_TEXT);

    // Classes are indexed from 0, so with 2 classes the last one is at index 1. The guard keeps a
    // count of 0 from turning into index 255.
    const uint8_t lastClass =
        stats->GetClass(static_cast<uint8_t>(stats->m_nNumClasses > 0 ? stats->m_nNumClasses - 1 : 0));
    if (CQVClass::IsTarn(lastClass)) {
        // Temporary points count towards the current value: 25 current, 5 temporary and a maximum
        // of 40 show "30/40" in the bonus colour. With a maximum below 1 the current value is 0,
        // whatever the temporary points.
        const int current =
            stats->m_nMaxPsiPoints < 1 ? 0 : stats->m_nCurrentPsiPoints + stats->m_nTemporaryPsiPoints;
        m_cPsiStat.SetText(SheetPair(current, stats->m_nMaxPsiPoints));
        m_cPsi.SetVisible(1);
        m_cPsiStat.SetVisible(1);
        SetLabelBonusPenaltyColour(m_cPsiStat, stats->m_nTemporaryPsiPoints);
    } else {
        m_cPsi.SetVisible(0);
        m_cPsiStat.SetVisible(0);
    }

    // Without a server creature the server's fields keep what they show.
    if (serverStats != nullptr) {
        for (int i = 0; i < kAbilities; ++i) {
            const SheetAbilityRow& row = kSheetAbilityRows[i];
            const int effective = (serverStats->*row.effective)();
            const int difference = effective - serverStats->*row.base;
            const bool dexterity = i == kAbilities - 1;
            // Dexterity asks the stats for its modifier because armour can limit it; the others
            // follow from the effective score alone.
            const int modifier = dexterity
                                     ? serverStats->GetDEXMod(1)
                                     : CQVSCreatureStats::CalcStatModifier(static_cast<uint8_t>(effective));
            m_aScore[i].SetText(SheetNumber(effective));
            m_aModifier[i].SetText(SheetSigned(modifier));
            SetLabelBonusPenaltyColour(m_aScore[i], difference);
            // An unchanged Dexterity score can still have a limited modifier. If GetDEXMod(1)
            // gives 1 and GetDEXMod(0) gives 3, the difference of -2 colours the modifier red
            // while the score keeps the normal colour.
            SetLabelBonusPenaltyColour(m_aModifier[i],
                                       dexterity && difference == 0
                                           ? serverStats->GetDEXMod(1) - serverStats->GetDEXMod(0)
                                           : difference);
        }
        CQVGuiLabel* const saves[3] = {&m_cFortitudeStat, &m_cReflexStat, &m_cWillStat};
        const int values[3] = {serverStats->GetFortSavingThrow(0), serverStats->GetReflexSavingThrow(0),
                               serverStats->GetWillSavingThrow(0)};
        for (int s = 0; s < 3; ++s) {
            saves[s]->SetText(SheetNumber(values[s]));
            // The effect bonus sets only the colour; the number comes from the saving throw
            // itself. The argument s + 1 passes 1, 2 and 3 for Fortitude, Reflex and Will, so both
            // arrays above must keep that order.
            SetLabelBonusPenaltyColour(
                *saves[s], server->GetTotalEffectBonus(3, nullptr, nullptr, 0, 0, static_cast<uint8_t>(s + 1),
                                                       0, 0, 0, 0, nullptr));
        }
        m_cExperienceStat.SetText(SheetUnsigned(serverStats->m_nExperience));
        // The cast turns a result of -1 into 0xFFFFFFFF, which is the value tested below.
        const uint32_t needed = static_cast<uint32_t>(serverStats->GetExpNeededForLevelUp());
        m_cNeededXp.SetText(SheetUnsigned(needed));
        m_cNeededXp.SetVisible(needed != kSheetNoNeededXp ? 1 : 0);
        m_cNextLevel.SetVisible(needed != kSheetNoNeededXp ? 1 : 0);
        const int canLevel = serverStats->CanLevelUp() ? 1 : 0;
        m_cLevelUp.SetVisible(canLevel);
        m_cAuto.SetVisible(canLevel);
    }

    const int alignment = serverStats != nullptr ? serverStats->m_nGoodEvil : stats->m_nGoodEvil;
    if (character == m_pLastShown && alignment == m_nLastAlignment)
        return;
    ShowPreview(character);
    m_pLastShown = character;
    m_nLastAlignment = stats->m_nGoodEvil;
    m_cAlignment.SetMaxValue(100);
    // The slider runs against the good-evil value: 80 puts it at 20, and 100 puts it at 0.
    m_cAlignment.SetCurValue(100 - stats->m_nGoodEvil);
    int title = 0;
    if (server != nullptr) {
        const int good = server->HasEffect(CQVSEffectListHandler::EFFECT_PUREGOODPOWERS);
        // Evil is looked up only when good is absent, so a creature with both effects gets the
        // good title.
        const int evil = !good && server->HasEffect(CQVSEffectListHandler::EFFECT_PUREEVILPOWERS);
        // For last class 11 with the good effect the first row matches and the title is string
        // 114161. Without a match, an effect or a server creature the title stays 0 and the label
        // is hidden.
        for (const SheetMasteryRow& row : kSheetMasteryRows) {
            for (uint8_t cls : row.classes)
                if (cls == lastClass && (good || evil))
                    title = static_cast<int>(good ? row.good : row.evil);
        }
    }
    m_cPsiMastery.SetVisible(title != 0 ? 1 : 0);
    if (title != 0)
        m_cPsiMastery.SetText(QVScreenGuiString(static_cast<uint32_t>(title)));
}

// Needs an in-game GUI with its level-up mode set and no character change in progress. A missing
// client counts as no change in progress.
int CQVGuiInGameCharacter::AbleToLevel() {
    CGuiInGame* gui = QVScreenInGameGui();
    CClientQelAppInternal* client = QVScreenClient();
    return gui != nullptr && gui->GetLevelUpMode() != 0 &&
                   (client == nullptr || !client->m_bCharacterChangeInProgress)
               ? 1
               : 0;
}

int CQVGuiInGameCharacter::HandleInputEvent(int event, int value) {
    // The base handler hands the event to the active control; a button of
    // the sheet answers the event it activates on by sending the sheet its
    // command again, which is the event being handled: it was handled.
    if (event == m_nHandlingEvent)
        return 1;
    // Keeping the outer event allows a different event to be handled inside this one. If 39 leads
    // to 45, 45 is guarded while it runs, and afterwards 39 is guarded again.
    const int outer = m_nHandlingEvent;
    m_nHandlingEvent = event;
    const int used = HandleSheetEvent(event, value);
    m_nHandlingEvent = outer;
    return used;
}

int CQVGuiInGameCharacter::HandleSheetEvent(int event, int value) {
    CGuiInGame* gui = QVScreenInGameGui();
    // A value of 0 triggers none of the sheet's actions but still reaches the base panel below.
    if (value != 0) {
        switch (event) {
            case 39:
                if (AbleToLevel()) {
                    m_pManager->PlayGuiSound(0);
                    ShowLevelUpGUI(0);
                }
                break;
            case 41:
                if (AbleToLevel()) {
                    m_pManager->PlayGuiSound(0);
                    StartAutoLevelup();
                }
                break;
            case 40:
            case 45:
            case 46:
            case kSheetMenuInput:
                // The input class changes only after the GUI reports that it was hidden; if hiding
                // fails, input stays with the sheet.
                if (gui != nullptr && gui->HideQVInGameGui(0) && QVScreenClient() != nullptr)
                    QVScreenClient()->SetInputClass(0, 1);
                break;
            case 42:
            case kSheetNextCharacterInput:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(1);
                if (QVScreenClient() != nullptr)
                    QVScreenClient()->ChangeCharacterToNextLivingPartyMember(0, 0, 1);
                break;
            case 59:
                RotateCharacter(1);
                break;
            case 60:
                RotateCharacter(0);
                break;
            default:
                break;
        }
    }
    // The base panel gets every event that comes here, also those acted on above, and its answer
    // is the result.
    return CQVGuiPanel::HandleInputEvent(event, value);
}

// Returns 1 only when the level-up screen was added. The forced argument does not skip the
// AbleToLevel test; it selects the input class handed to the screen for its return, 0 when forced
// and 2 otherwise.
int CQVGuiInGameCharacter::ShowLevelUpGUI(int forced) {
    if (!AbleToLevel() || m_pManager == nullptr)
        return 0;
    CClientQelAppInternal* client = QVScreenClient();
    CQVCCreature* player = client != nullptr ? client->GetPlayerCreature() : nullptr;
    if (player == nullptr)
        return 0;
    // Brings the labels and the preview up to date before the preview is handed to the level-up
    // screen.
    SetStats();
    auto* screen = new CQVGuiLevelUpCharGen(m_pManager, player->m_idSelf, m_pPreview);
    if (!screen->HasCreature()) {
        // The live creature went away: nothing to level.
        delete screen;
        return 0;
    }
    screen->SetCharacterSheet(this);
    screen->SetReturnInputClass(forced ? 0 : 2);
    m_pManager->AddPanel(screen, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
    return 1;
}

// Gives the level that the experience reaches, at least level + 1. From level 3, experience that
// meets table entries 4 and 5 but not 6 moves the target from 4 to 5 to 6, where it stops. The
// loop reads no entry at or past kNumExperienceLevels - 1.
int CQVGuiInGameCharacter::AutoLevelupTarget(uint32_t experience, int level) {
    int target = level + 1;
    if (g_pRules == nullptr)
        return target;
    while (target < CQVRules::kNumExperienceLevels - 1 &&
           experience >= static_cast<uint32_t>(g_pRules->m_nExperienceTable[target]))
        ++target;
    return target;
}

// Only asks the question. The levelling itself is left to DoAutoLevelup, which is set as the
// callback of the in-game GUI's message box.
void CQVGuiInGameCharacter::StartAutoLevelup() {
    CQVCCreature* character = SheetCharacter();
    CQVCCreatureStats* stats = character != nullptr ? character->m_pStats : nullptr;
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (stats == nullptr || box == nullptr || m_pManager == nullptr)
        return;
    const int level = stats->GetLevel();
    const int target = AutoLevelupTarget(stats->m_nExperience, level);
    if (g_pTlkTable != nullptr) {
        // Token 0 is the present level and token 1 the target. Both are set before the question's
        // text is fetched, so that the text can contain them.
        g_pTlkTable->SetCustomToken(0, SheetNumber(level));
        g_pTlkTable->SetCustomToken(1, SheetNumber(target));
    }
    box->SetAllowCancel(1);
    box->SetMessage(QVScreenTalkText(kSheetAutoLevelQuestion));
    box->SetCallback(&CQVGuiInGameCharacter::DoAutoLevelup, this);
    m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
}

void CQVGuiInGameCharacter::DoAutoLevelup(void*, CQVGuiControl*) {
    CGuiInGame* gui = QVScreenInGameGui();
    if (gui == nullptr || gui->m_pMessageBox == nullptr || !gui->m_pMessageBox->m_bAccepted)
        return;
    // The character is looked up again instead of being kept from the question, so no pointer has
    // to outlive the time the box is open. The server creature gains the levels, and the next
    // SetStats shows the result.
    CQVCCreature* character = SheetCharacter();
    CQVSCreature* server = character != nullptr ? character->GetServerCreature() : nullptr;
    if (server != nullptr && server->m_pStats != nullptr)
        server->m_pStats->AutoLevelup(0);
}

void CQVGuiInGameCharacter::RotateCharacter(int direction) {
    // Direction 1 turns the same way as RotateCharacterLeft, any other value the same way as
    // RotateCharacterRight.
    TurnPreview(direction == 1 ? -10.0f : 10.0f);
}

void CQVGuiInGameCharacter::RotateCharacterLeft(CQVGuiControl*) {
    TurnPreview(-10.0f);
}

void CQVGuiInGameCharacter::RotateCharacterRight(CQVGuiControl*) {
    TurnPreview(10.0f);
}

void CQVGuiInGameCharacter::TurnPreview(float degrees) {
    // The new yaw is applied on top of the present orientation, so turns add up: 36 steps of 10
    // degrees make a full circle.
    m_pPreview->SetOrientation(YawPitchRoll(degrees, 0.0f, 0.0f) * m_pPreview->m_vOrientation);
}

// Puts the preview into the view's scene again and sets the camera's height from the creature's
// head, without dressing it anew.
void CQVGuiInGameCharacter::AttachModel() {
    m_pPreview->AttachToScene(m_c3DView.GetScene()->m_pScene);
    m_c3DView.FollowTargetAtHeight(m_pPreview->GetHeadHeightOffset());
}

// Runs in the constructor before the preview creature exists, so nothing here may use m_pPreview.
void CQVGuiInGameCharacter::SetUpPreviewView() {
    CQVGuiScene* scene = m_c3DView.GetScene();
    if (scene->m_pScene != nullptr)
        scene->m_pScene->SpawnRoom("gui3D_room", Vector(0.0f, 0.0f, 0.0f), Quaternion());
    COzmObject* light = scene->AddModel(CQelString("charrec_light"), -1);
    COzmCamera* camera = m_c3DView.GetCamera();
    if (light == nullptr || camera == nullptr)
        return;
    // The camera takes its place from a hook on the light model, so the model must be loaded
    // first. Without the light or the camera the view keeps the camera as it was.
    camera->AttachToObject(light, "camerahook", 1);
    camera->SetViewAngle(22.726f);
}

// Works on a copy, so clearing the head item leaves the character's own appearance alone and the
// preview is dressed without it. The character must have stats, which SetStats has checked before
// it calls this.
void CQVGuiInGameCharacter::ShowPreview(CQVCCreature* character) {
    CCAppearanceInfo appearance = character->m_cAppearanceInfo;
    appearance.m_oidHeadItem = CGameObject::INVALID_OBJECT_ID;
    if (m_pPreview->m_pStats != nullptr)
        m_pPreview->m_pStats->m_cPortrait = character->GetPortrait(0);
    m_pPreview->SetAppearance(appearance, 3, 1, 0);
    if (CQVCCreatureAppearance* look = m_pPreview->GetAppearance())
        look->SetAppearanceAlignment(static_cast<int16_t>(character->m_pStats->m_nGoodEvil));
    m_pPreview->AttachToScene(m_c3DView.GetScene()->m_pScene);
    m_pPreview->SetPosition(Vector(0.0f, 0.0f, 0.0f));
    // Each rebuild faces the model the same way again, dropping the turns made before.
    m_pPreview->SetOrientation(Vector(1.0f, 0.0f, 0.0f));
    m_pPreview->Setup3DScene(&m_c3DView, character, nullptr, 1);
}
