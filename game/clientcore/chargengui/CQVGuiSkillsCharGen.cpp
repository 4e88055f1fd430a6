/*
 * Lets skill points be spent row by row, at creation or at level-up, writing each change straight
 * into the creature's level-up stats. The constructor fixes who is being edited, records a floor
 * rank for each row and then adds the points to spend. Entering a row sets m_nSelected, and plus
 * and minus act on that row, after which m_nPointsLeft is read back from the stats. Accept closes
 * the screen and reports to the parent according to the mode; cancel at creation wipes ranks and
 * points first. A row's index is also its skill's index throughout.
 */
#include "CQVGuiSkillsCharGen.h"

#include <cstdio>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVClass.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiStepParent.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSkill.h"
#include "CResRef.h"
#include "CServerQelApp.h"
#include "CTlkTable.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

constexpr uint32_t kSkillLevelUpTitle = 1071;
constexpr uint32_t kSkillIsClassSkill = 38152;
constexpr uint32_t kSkillIsCrossClass = 38153;
constexpr uint32_t kSkillAskPointsLeft = 41815;
constexpr uint32_t kSkillClassAtMax = 42178;
constexpr uint32_t kSkillCrossAtMax = 42179;
constexpr uint32_t kSkillTooFewPoints = 42464;
constexpr uint32_t kSkillNoPersuade = 42469;
constexpr uint32_t kSkillNotAutomech = 42471;
constexpr uint8_t kSkillTutorial = 17;
constexpr uint64_t kSkillNoObject = 0x7F000000;
constexpr uint16_t kSkillRaceAutomech = 5;

struct SkillRowTags {
    const char* points;
    const char* name;
    const char* minus;
    const char* plus;
};

// The order matters: row r is passed as skill number r to the rules table and to the stats, so
// moving an entry would tie its controls to another skill.
const SkillRowTags kSkillRows[CQVGuiSkillsCharGen::kRows] = {
    {"COMPUTER_USE_POINTS_BTN", "COMPUTER_USE_LBL", "COM_MINUS_BTN", "COM_PLUS_BTN"},
    {"DEMOLITIONS_POINTS_BTN", "DEMOLITIONS_LBL", "DEM_MINUS_BTN", "DEM_PLUS_BTN"},
    {"STEALTH_POINTS_BTN", "STEALTH_LBL", "STE_MINUS_BTN", "STE_PLUS_BTN"},
    {"AWARENESS_POINTS_BTN", "AWARENESS_LBL", "AWA_MINUS_BTN", "AWA_PLUS_BTN"},
    {"PERSUADE_POINTS_BTN", "PERSUADE_LBL", "PER_MINUS_BTN", "PER_PLUS_BTN"},
    {"REPAIR_POINTS_BTN", "REPAIR_LBL", "REP_MINUS_BTN", "REP_PLUS_BTN"},
    {"SECURITY_POINTS_BTN", "SECURITY_LBL", "SEC_MINUS_BTN", "SEC_PLUS_BTN"},
    {"TREAT_INJURY_POINTS_BTN", "TREAT_INJURY_LBL", "TRE_MINUS_BTN", "TRE_PLUS_BTN"},
};

// The longest int has 11 characters with its sign, so 16 bytes hold it and the terminator.
CQelString SkillNumber(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return CQelString(text);
}

// Returns a pointer into the rules table, not a copy, or null when the rules are not loaded or the
// index is out of range.
const CQVSkill* SkillRecord(int skill) {
    return g_pRules != nullptr && g_pRules->m_lstSkills != nullptr && skill >= 0 &&
                   skill < g_pRules->m_nNumSkills
               ? &g_pRules->m_lstSkills[skill]
               : nullptr;
}

// Sets the current colour only. The default colour chosen in the constructor stays, and
// OnEnterPointsButton uses it to restore the row later.
void SkillRowColour(CQVGuiButton& points, CQVGuiLabel& name, const Vector& colour) {
    points.m_cText.m_cParams.SetColor(colour);
    name.m_cText.m_cParams.SetColor(colour);
}

void SkillSend(void* panel, CQVGuiControl* control, int event) {
    // A null control counts as a press; a control with event value 0 is ignored, so a release does
    // not act twice.
    if (control == nullptr || control->GetLastEventValue() != 0)
        static_cast<CQVGuiSkillsCharGen*>(panel)->HandleInputEvent(event, 1);
}
// A row's minus or plus button first selects its own row, so that it acts
// on the rank beside it whatever row the pointer passed over last.
void SkillRowSend(void* panel, CQVGuiControl* control, int event) {
    // The user value is the row number stored by the constructor.
    if (control != nullptr && control->GetLastEventValue() != 0)
        static_cast<CQVGuiSkillsCharGen*>(panel)->SelectRow(static_cast<int>(control->GetUserValue()));
    SkillSend(panel, control, event);
}
void SkillMinusPressed(void* panel, CQVGuiControl* control) {
    // 47 is one of the codes that StepInput turns into OnMinusButton, as 48 below is for
    // OnPlusButton.
    SkillRowSend(panel, control, 47);
}
void SkillPlusPressed(void* panel, CQVGuiControl* control) {
    SkillRowSend(panel, control, 48);
}
void SkillEnter(void* panel, CQVGuiControl* control) {
    static_cast<CQVGuiSkillsCharGen*>(panel)->OnEnterPointsButton(control);
}
void SkillLeave(void* panel, CQVGuiControl* control) {
    static_cast<CQVGuiSkillsCharGen*>(panel)->OnExitPointsButton(control);
}

}  // namespace

// A mode other than kLevelUp is treated as creation. The order of the later steps matters: the
// player and automech marks come before ShowRow, which reads them, and ranks are reset before
// floors are taken.
CQVGuiSkillsCharGen::CQVGuiSkillsCharGen(CQVGuiManager* manager, CQVCCreature* creature, int mode)
    : CQVGuiStepScreen(manager, creature), m_nMode(mode == kLevelUp ? kLevelUp : kCreation) {
    StartLoadFromLayout(CResRef("skchrgen_p"), 1, 1);
    Bind(m_cTitle, "MAIN_TITLE_LBL");
    Bind(m_cSubTitle, "SUB_TITLE_LBL");
    Bind(m_cRemainingBox, "REMAINING_BOX_LBL");
    Bind(m_cRemainingCaption, "SELECTIONS_REMAINING_LBL");
    Bind(m_cCostCaption, "COST_LBL");
    Bind(m_cRemaining, "REMAINING_SELECTIONS_LBL");
    Bind(m_cCost, "COST_POINTS_LBL");
    Bind(m_cClassSkill, "CLASSSKL_LBL");
    Bind(m_cDescList, "LB_DESC");
    Bind(m_cAccept, "BTN_ACCEPT");
    Bind(m_cBack, "BTN_BACK");
    Bind(m_cRecommended, "BTN_RECOMMENDED");
    Bind(m_aBars[0], "LBL_BAR1");
    Bind(m_aBars[1], "LBL_BAR2");
    for (int r = 0; r < kRows; ++r) {
        Bind(m_aPoints[r], kSkillRows[r].points);
        Bind(m_aName[r], kSkillRows[r].name);
        Bind(m_aMinus[r], kSkillRows[r].minus);
        Bind(m_aPlus[r], kSkillRows[r].plus);
    }
    StopLoadFromLayout();

    if (m_nMode == kLevelUp)
        m_cTitle.m_cText.m_cParams.SetStrRef(kSkillLevelUpTitle);
    SetUpDescription();

    CQVCLevelUpStats* stats = Stats();
    m_bAutomech = stats != nullptr && stats->m_nRace == kSkillRaceAutomech ? 1 : 0;
    if (m_nMode == kCreation) {
        m_bPlayer = 1;
    } else {
        // At level-up the creature counts as the player only if its server creature is marked as a
        // player character and the party table's controlled NPC is -1. If any link in that chain
        // is missing, it is handled as an NPC, and IsRestricted applies.
        const CQVSCreature* twin = m_pCreature != nullptr ? m_pCreature->GetServerCreature() : nullptr;
        CServerQelApp* server = CClientQelAppInternal::Server();
        CQVPartyTable* party = server != nullptr ? server->GetPartyTable() : nullptr;
        m_bPlayer = twin != nullptr && twin->m_pStats != nullptr && twin->m_pStats->m_bIsPC != 0 &&
                            party != nullptr && party->m_nControlledNPC == -1
                        ? 1
                        : 0;
    }
    // Kept per row so that entering a row needs no further lookup; rows without a skill record
    // keep an empty text.
    for (int r = 0; r < kRows; ++r) {
        if (const CQVSkill* skill = SkillRecord(r))
            m_asDescriptions[r] = skill->GetDescriptionText();
    }

    using Fn = CQVGuiCallback;
    const int count = RowCount();
    for (int r = 0; r < kRows; ++r) {
        m_aPoints[r].SetUserValue(r);
        m_aMinus[r].SetUserValue(r);
        m_aPlus[r].SetUserValue(r);
        m_aPoints[r].AddEvent(CQVGuiControl::kEventEnter, this, static_cast<Fn>(&SkillEnter));
        m_aPoints[r].AddEvent(CQVGuiControl::kEventLeave, this, static_cast<Fn>(&SkillLeave));
        m_aMinus[r].AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&SkillMinusPressed));
        m_aPlus[r].AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&SkillPlusPressed));
        // The bonus colour marks rows where the next rank costs a single point. The count test
        // keeps rows beyond the rules table away from the stats.
        const bool bonus = stats != nullptr && r < count &&
                           stats->GetSkillPointCostForSkillRank(static_cast<uint8_t>(r), 1) == 1;
        const Vector& colour = bonus ? CGuiInGame::COLOR_NEW_BONUS : CGuiInGame::COLOR_NEW_TEXT;
        // Stored as the default as well as the current colour, since the current one is
        // overwritten whenever a row is highlighted.
        m_aPoints[r].m_cText.m_cParams.SetDefaultColor(colour);
        m_aName[r].m_cText.m_cParams.SetDefaultColor(colour);
        SkillRowColour(m_aPoints[r], m_aName[r], colour);
        if (m_nMode == kCreation && stats != nullptr && r < count) {
            stats->SetSkillRankBase(static_cast<uint8_t>(r), 0);
            stats->m_nTotalSkillRank[r] = 0;
        }
        // The floor is the rank on opening, below which minus cannot go. A skill that opens at
        // rank 4 for level-up can be raised and lowered again, but never under 4.
        m_aFloor[r] = static_cast<int8_t>(r < count ? GetRank(r) : 0);
        m_aMinus[r].SetFlag(CQVGuiControl::kTakesFocus, 0);
        m_aPlus[r].SetFlag(CQVGuiControl::kTakesFocus, 0);
        ShowRow(r);
    }
    SetUpStepButtons(m_cAccept, m_cBack, nullptr, m_cRecommended);
    if (stats != nullptr) {
        // Adds this level's points to the stats, so it must run once per opening. The total is
        // also kept in m_nOpeningPoints, which OnRecommendButton needs to undo spending at
        // level-up.
        stats->AddSkillPointsPerLevel();
        m_nPointsLeft = stats->m_nSkillPoints;
    }
    m_nOpeningPoints = m_nPointsLeft;
    ShowRemaining();
    SetActiveControl(&m_aPoints[0]);
    // Called directly so that row 0 is selected and its cost, class note and description are
    // filled in before the first pointer event.
    OnEnterPointsButton(&m_aPoints[0]);
}

CQVGuiSkillsCharGen::~CQVGuiSkillsCharGen() = default;

// The smaller of the rules' skill count and the rows on screen, or 0 without rules. Code that
// passes a row to the stats checks against this, not kRows.
int CQVGuiSkillsCharGen::RowCount() const {
    const int count = g_pRules != nullptr && g_pRules->m_lstSkills != nullptr ? g_pRules->m_nNumSkills : 0;
    return count < kRows ? count : kRows;
}

int CQVGuiSkillsCharGen::GetRank(int row) const {
    const CQVCLevelUpStats* stats = Stats();
    return stats != nullptr && row >= 0 && row < kRows ? stats->m_nSkillRank[row] : 0;
}

// A creature without a server creature matches no tag.
int CQVGuiSkillsCharGen::TwinTagged(const char* tag) const {
    CQVSCreature* twin = m_pCreature != nullptr ? m_pCreature->GetServerCreature() : nullptr;
    return twin != nullptr && twin->m_sTag.CompareNoCase(CQelString(tag)) ? 1 : 0;
}

// A skill counts as a class skill through a feat or through either of the first two classes; one
// match is enough.
int CQVGuiSkillsCharGen::IsClassSkill(int skill) const {
    const CQVCLevelUpStats* stats = Stats();
    if (stats == nullptr || skill < 0 || skill >= kRows)
        return 0;
    if (stats->HasClassSkillFeat(static_cast<uint8_t>(skill)))
        return 1;
    for (int slot = 0; slot < stats->m_nNumClasses && slot < 2; ++slot) {
        const uint8_t c = stats->GetClass(static_cast<uint8_t>(slot));
        if (g_pRules != nullptr && g_pRules->m_lstClasses != nullptr && c < g_pRules->m_nNumClasses &&
            g_pRules->m_lstClasses[c].IsSkillClassSkill(static_cast<uint16_t>(skill)))
            return 1;
    }
    return 0;
}

// The player is never restricted. Others need the NPC flag on the skill, and an automech needs the
// automech flag too, except for stealth on the creature tagged k4r4. A row with no skill record is
// not restricted.
int CQVGuiSkillsCharGen::IsRestricted(int row) const {
    if (m_bPlayer)
        return 0;
    const CQVSkill* skill = SkillRecord(row);
    if (skill == nullptr)
        return 0;
    if ((skill->m_nFlags & CQVSkill::FLAG_NPC_CAN_USE) == 0)
        return 1;
    return m_bAutomech && (skill->m_nFlags & CQVSkill::FLAG_AUTOMECH_CAN_USE) == 0 &&
                   !(row == kRowStealth && TwinTagged("k4r4"))
               ? 1
               : 0;
}

int CQVGuiSkillsCharGen::GetMaxRank(int row) const {
    const CQVCLevelUpStats* stats = Stats();
    const int level = stats != nullptr ? stats->GetLevel() : 0;
    // At level 4 a class skill can reach 4 + 3 = 7, and another skill 7 / 2 = 3, as integer
    // division drops the half.
    return IsClassSkill(row) ? level + 3 : (level + 3) / 2;
}

void CQVGuiSkillsCharGen::ShowRow(int row) {
    const int rank = GetRank(row);
    m_aPoints[row].SetText(SkillNumber(rank));
    // At level-up minus disappears at the opening rank, at creation at rank 0. Plus disappears
    // when the rank reaches GetMaxRank.
    m_aMinus[row].SetVisible(m_nMode == kLevelUp ? rank != m_aFloor[row] : rank != 0);
    m_aPlus[row].SetVisible(rank != GetMaxRank(row));
    // Comes after the visibility lines above, so that a restricted row loses its plus button even
    // with ranks still open.
    if (IsRestricted(row)) {
        SkillRowColour(m_aPoints[row], m_aName[row], CGuiInGame::DISABLED_TEXT);
        m_aPlus[row].SetVisible(0);
    }
}

void CQVGuiSkillsCharGen::ShowRemaining() {
    m_cRemaining.SetText(SkillNumber(m_nPointsLeft));
}

void CQVGuiSkillsCharGen::OnPanelAdded() {
    CQVGuiPanel::OnPanelAdded();
    if (CClientQelAppInternal* client = QVScreenClient())
        client->ShowTutorialWindow(kSkillTutorial, kSkillNoObject, kSkillNoObject, 0);
}

// Each action has two input codes. The sound plays before the action, so it is heard even when a
// plus is refused, and -1 is returned whether or not the event was used.
int CQVGuiSkillsCharGen::StepInput(int event) {
    switch (event) {
        case 47:
        case 63:
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(1);
            OnMinusButton();
            break;
        case 48:
        case 64:
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(1);
            OnPlusButton();
            break;
        default:
            break;
    }
    return -1;
}

// Refusals are tested in a fixed order, each with its own notice: who may learn the skill, then
// the points, then the maximum. With no points left on a row already at its maximum, the notice is
// therefore the one about points.
void CQVGuiSkillsCharGen::OnPlusButton() {
    const int r = m_nSelected;
    CQVCLevelUpStats* stats = Stats();
    if (stats == nullptr || r >= RowCount())
        return;
    if (r == kRowPersuade && !m_bPlayer) {
        Notice(kSkillNoPersuade);
        return;
    }
    // The stealth exception matches the one in IsRestricted; treat injury has none, so an automech
    // is refused it whatever its tag.
    if ((r == kRowStealth && m_bAutomech && !TwinTagged("k4r4")) || (r == kRowTreatInjury && m_bAutomech)) {
        Notice(kSkillNotAutomech);
        return;
    }
    const int price = stats->GetSkillPointCostForSkillRank(static_cast<uint8_t>(r), 1);
    const int rank = GetRank(r);
    const int maximum = GetMaxRank(r);
    // With a price of 2 and 1 point left the purchase stops here, before the stats are touched.
    if (m_nPointsLeft < price) {
        Notice(kSkillTooFewPoints);
        return;
    }
    if (rank >= maximum) {
        // The token must be filled before the notice is raised, so that the text can carry the
        // maximum rank.
        if (g_pTlkTable != nullptr)
            g_pTlkTable->SetCustomToken(0, SkillNumber(maximum));
        Notice(IsClassSkill(r) ? kSkillClassAtMax : kSkillCrossAtMax);
        return;
    }
    stats->IncreaseSkillRank(static_cast<uint8_t>(r));
    // The remaining points are read back instead of being subtracted here, so the display follows
    // what the stats really hold.
    m_nPointsLeft = stats->m_nSkillPoints;
    m_aPoints[r].SetText(SkillNumber(GetRank(r)));
    ShowRemaining();
    // Entering the row again refreshes the cost and the colours for the rank after this one.
    OnEnterPointsButton(&m_aPoints[r]);
    m_aMinus[r].SetVisible(1);
    // The maximum computed before the purchase still holds, since raising a rank changes neither
    // level nor classes.
    if (GetRank(r) == maximum) {
        m_aPlus[r].SetVisible(0);
        m_aPlus[r].SetActive(0);
    }
}

void CQVGuiSkillsCharGen::OnMinusButton() {
    const int r = m_nSelected;
    CQVCLevelUpStats* stats = Stats();
    // At the floor the press is dropped without a notice. With a floor of 4 and a rank of 6, two
    // presses work and the third does nothing.
    if (stats == nullptr || r >= RowCount() || GetRank(r) == m_aFloor[r])
        return;
    stats->DecreaseSkillRank(static_cast<uint8_t>(r), m_aFloor[r]);
    m_nPointsLeft = stats->m_nSkillPoints;
    m_aPoints[r].SetText(SkillNumber(GetRank(r)));
    ShowRemaining();
    OnEnterPointsButton(&m_aPoints[r]);
    m_aPlus[r].SetVisible(1);
    // Back at the opening rank there is nothing left to undo, so minus is hidden and made inactive
    // together.
    if (GetRank(r) == m_aFloor[r]) {
        m_aMinus[r].SetVisible(0);
        m_aMinus[r].SetActive(0);
    }
}

// Makes the button's row the one that plus and minus act on, and fills the side texts for it. A
// null button or a row outside the screen leaves the earlier selection in place.
void CQVGuiSkillsCharGen::OnEnterPointsButton(CQVGuiControl* button) {
    const int row = button != nullptr ? static_cast<int>(button->GetUserValue()) : -1;
    if (row < 0 || row >= kRows)
        return;
    m_nSelected = row;
    // All rows are repainted, because the row selected before must give up its highlight;
    // restricted rows keep the disabled colour.
    for (int r = 0; r < kRows; ++r) {
        if (IsRestricted(r))
            SkillRowColour(m_aPoints[r], m_aName[r], CGuiInGame::DISABLED_TEXT);
        else if (r == row)
            SkillRowColour(m_aPoints[r], m_aName[r], CGuiInGame::COLOR_NEW_HIGHLIGHT);
        else
            SkillRowColour(m_aPoints[r], m_aName[r], m_aName[r].m_cText.m_cParams.m_vDefaultColor);
    }
    const CQVCLevelUpStats* stats = Stats();
    // A row outside the rules table, or a creature without stats, shows a cost of 0.
    const int price = stats != nullptr && row < RowCount()
                          ? stats->GetSkillPointCostForSkillRank(static_cast<uint8_t>(row), 1)
                          : 0;
    if (IsClassSkill(row)) {
        m_cClassSkill.m_cText.m_cParams.SetStrRef(kSkillIsClassSkill);
        m_cClassSkill.m_cText.m_cParams.SetColor(CGuiInGame::COLOR_NEW_BONUS);
    } else {
        m_cClassSkill.m_cText.m_cParams.SetStrRef(kSkillIsCrossClass);
        m_cClassSkill.m_cText.m_cParams.SetColor(CGuiInGame::COLOR_NEW_TEXT);
    }
    m_cCost.SetText(SkillNumber(price));
    SetDescription(m_asDescriptions[row]);
    m_aName[row].m_cText.m_cParams.SetPulsing(1);
    m_aPoints[row].m_cText.m_cParams.SetPulsing(1);
    // Runs after the repaint, so a row whose next rank costs 1 shows the bonus colour in place of
    // the highlight.
    if (price == 1)
        SkillRowColour(m_aPoints[row], m_aName[row], CGuiInGame::COLOR_NEW_BONUS);
}

void CQVGuiSkillsCharGen::SelectRow(int row) {
    if (row < 0 || row >= kRows || row == m_nSelected)
        return;
    // The old row is left first because entering a row only starts its own pulse and would not
    // stop the other one.
    OnExitPointsButton(&m_aPoints[m_nSelected]);
    OnEnterPointsButton(&m_aPoints[row]);
}

// Only the pulse ends. m_nSelected is kept, so plus and minus input still has a row to act on
// after the pointer has moved away.
void CQVGuiSkillsCharGen::OnExitPointsButton(CQVGuiControl* button) {
    const int row = button != nullptr ? static_cast<int>(button->GetUserValue()) : -1;
    if (row < 0 || row >= kRows)
        return;
    m_aName[row].m_cText.m_cParams.SetPulsing(0);
    m_aPoints[row].m_cText.m_cParams.SetPulsing(0);
}

void CQVGuiSkillsCharGen::SetDescription(const CQelString& text) {
    ShowDescription(text);
}

// Puts points and ranks back to their opening state, then lets the class package spend the points.
// Choices made by hand are thereby replaced, not added to.
void CQVGuiSkillsCharGen::OnRecommendButton() {
    CQVCLevelUpStats* stats = Stats();
    if (stats == nullptr)
        return;
    // The last class slot is used; with no classes 255 is passed on.
    const uint8_t c =
        stats->m_nNumClasses > 0 ? stats->GetClass(static_cast<uint8_t>(stats->m_nNumClasses - 1)) : 255;
    // At level-up the opening total is restored: with 6 points at the start and 2 left, it goes
    // back to 6. Calling AddSkillPointsPerLevel here would grant the level's points again.
    // Creation clears the points first, so it can compute them afresh.
    if (m_nMode == kLevelUp) {
        stats->m_nSkillPoints = static_cast<uint16_t>(m_nOpeningPoints);
    } else {
        stats->m_nSkillPoints = 0;
        stats->AddSkillPointsPerLevel();
        stats->ClearSkills();
        stats->UpdateAbilityModifiedSkillRanks();
    }
    const int count = RowCount();
    // Ranks return to their floors before the package is applied; otherwise ranks bought by hand
    // would remain although their points had been given back.
    for (int r = 0; r < count; ++r)
        stats->SetSkillRankBase(static_cast<uint8_t>(r), m_aFloor[r]);
    stats->AddDefaultPackageSkills(c, m_bPlayer);
    for (int r = 0; r < count; ++r)
        ShowRow(r);
    m_nPointsLeft = stats->m_nSkillPoints;
    ShowRemaining();
    stats->UpdateAbilityModifiedSkillRanks();
}

// With all points spent the screen completes at once. Otherwise a modal question is raised and
// this call returns with the screen still open; ConfirmAccept finishes the job. Without a message
// box or manager nothing happens.
void CQVGuiSkillsCharGen::OnAcceptButton() {
    if (m_nPointsLeft < 1) {
        CompletePanel();
        return;
    }
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box == nullptr || m_pManager == nullptr)
        return;
    box->SetAllowCancel(1);
    box->SetMessage(kSkillAskPointsLeft);
    // The box receives a plain pointer to this screen, so the screen must still exist when the
    // answer comes.
    box->SetCallback(&CQVGuiSkillsCharGen::ConfirmAccept, this);
    m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
}

void CQVGuiSkillsCharGen::ConfirmAccept(void* panel, CQVGuiControl*) {
    CGuiInGame* gui = QVScreenInGameGui();
    // Only an accepted box completes the screen; any other answer leaves it open with the ranks as
    // they were.
    if (panel != nullptr && gui != nullptr && gui->m_pMessageBox != nullptr &&
        gui->m_pMessageBox->m_bAccepted)
        static_cast<CQVGuiSkillsCharGen*>(panel)->CompletePanel();
}

void CQVGuiSkillsCharGen::CompletePanel() {
    CQVGuiStepParent* parent = m_pParent;
    // The screen closes before the parent is told, so the parent's next step starts with this one
    // out of the way.
    Close();
    if (parent == nullptr)
        return;
    if (m_nMode == kLevelUp)
        parent->SkillSelectionCompleted();
    else
        parent->SkillCreationCompleted();
}

void CQVGuiSkillsCharGen::HandleCancelButton() {
    if (m_pParent == nullptr)
        return;
    CQVCLevelUpStats* stats = Stats();
    // Creation starts from zero ranks, so cancelling returns to zero. The points are cleared too,
    // because the constructor adds a fresh amount the next time the screen opens.
    if (m_nMode == kCreation && stats != nullptr) {
        for (int r = 0; r < RowCount(); ++r) {
            stats->SetSkillRankBase(static_cast<uint8_t>(r), 0);
            stats->m_nTotalSkillRank[r] = 0;
        }
        stats->m_nSkillPoints = 0;
    }
    // Taken before Close so that the call after it does not depend on the member.
    CQVGuiStepParent* parent = m_pParent;
    Close();
    parent->CancelledByChild();
}
