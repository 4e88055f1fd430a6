/*
 * Lets the player set the six ability scores, either by buying them from a point pool at creation
 * or by spending a single point at level-up. The constructor fills working scores, floors and the
 * pool from the creature, and the plus, minus and recommend handlers change only those copies.
 * Every change goes to the selected row, so a row must be selected before its buttons act.
 * Accepting is refused while points remain; otherwise the scores go to the statistics or to the
 * parent screen, which is told last. Cancelling just drops the copies.
 */
#include "CQVGuiAbilitiesCharGen.h"

#include <cstdio>

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "COzmGUIDraw.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVClass.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiStepParent.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CResRef.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

// String references: the first two replace layout captions at level-up, the next three are the
// texts of refusal notices.
constexpr uint32_t kAbilLevelUpTitle = 1071;
constexpr uint32_t kAbilLevelUpCaption = 210;
constexpr uint32_t kAbilAtHighest = 42181;
constexpr uint32_t kAbilAtLowest = 42180;
constexpr uint32_t kAbilPointsLeft = 48729;
constexpr uint8_t kAbilTutorial = 16;
constexpr uint64_t kAbilNoObject = 0x7F000000;

// One screen row: the layout tags of its five controls, the string reference of its description,
// and the index of its score in statistics order. Rows and statistics are numbered differently, so
// convert through stat whenever a score crosses between them.
struct AbilRowTags {
    const char* points;
    const char* name;
    const char* minus;
    const char* plus;
    const char* modifier;
    uint32_t description;
    int stat;
};

// Screen order: Wisdom comes before Intelligence.
const AbilRowTags kAbilRows[CQVGuiAbilitiesCharGen::kRows] = {
    {"STR_POINTS_BTN", "STR_LBL", "STR_MINUS_BTN", "STR_PLUS_BTN", "LBL_BONUS_STR", 222, 0},
    {"DEX_POINTS_BTN", "DEX_LBL", "DEX_MINUS_BTN", "DEX_PLUS_BTN", "LBL_BONUS_DEX", 223, 1},
    {"CON_POINTS_BTN", "CON_LBL", "CON_MINUS_BTN", "CON_PLUS_BTN", "LBL_BONUS_CON", 224, 2},
    {"WIS_POINTS_BTN", "WIS_LBL", "WIS_MINUS_BTN", "WIS_PLUS_BTN", "LBL_BONUS_WIS", 225, 4},
    {"INT_POINTS_BTN", "INT_LBL", "INT_MINUS_BTN", "INT_PLUS_BTN", "LBL_BONUS_INT", 226, 3},
    {"CHA_POINTS_BTN", "CHA_LBL", "CHA_MINUS_BTN", "CHA_PLUS_BTN", "LBL_BONUS_CHA", 227, 5},
};

// Sixteen characters hold any 32-bit value, whose longest form is eleven characters and the
// terminator.
CQelString AbilNumber(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return CQelString(text);
}

// Shows a modifier of 2 as +2, of -1 as -1 and of 0 as a lone dash. The score is narrowed to a
// byte, so it must lie within 0 to 255.
CQelString AbilModifierText(int score) {
    const int m = CQVCCreatureStats::CalcStatModifier(static_cast<uint8_t>(score));
    if (m == 0)
        return CQelString("-");
    char text[16];
    std::snprintf(text, sizeof text, m > 0 ? "+%d" : "%d", m);
    return CQelString(text);
}

void AbilPulse(CQVGuiTextParams& text, int on) {
    text.SetPulsing(on);
}

// A row's minus or plus button first selects its own row, so that it acts
// on the score beside it whatever row the pointer passed over last.
void AbilRowButtonPressed(void* panel, CQVGuiControl* control, int event) {
    // An event value of 0 is ignored, so it neither selects the row nor changes a score.
    if (control != nullptr && control->GetLastEventValue() == 0)
        return;
    auto* screen = static_cast<CQVGuiAbilitiesCharGen*>(panel);
    if (control != nullptr)
        screen->SelectRow(static_cast<int>(control->GetUserValue()));
    screen->HandleInputEvent(event, 1);
}

void AbilMinusPressed(void* panel, CQVGuiControl* control) {
    AbilRowButtonPressed(panel, control, 47);
}

void AbilPlusPressed(void* panel, CQVGuiControl* control) {
    AbilRowButtonPressed(panel, control, 48);
}

void AbilEnter(void* panel, CQVGuiControl* control) {
    static_cast<CQVGuiAbilitiesCharGen*>(panel)->OnEnterPointsButton(control);
}

void AbilLeave(void* panel, CQVGuiControl* control) {
    static_cast<CQVGuiAbilitiesCharGen*>(panel)->OnExitPointsButton(control);
}

}  // namespace

// Any mode other than kLevelUp is treated as kCreation, so the rest of the class need only tell
// the two apart.
CQVGuiAbilitiesCharGen::CQVGuiAbilitiesCharGen(CQVGuiManager* manager, CQVCCreature* creature, int mode)
    : CQVGuiStepScreen(manager, creature), m_nMode(mode == kLevelUp ? kLevelUp : kCreation) {
    StartLoadFromLayout(CResRef("abchrgen_p"), 1, 1);
    Bind(m_cTitle, "MAIN_TITLE_LBL");
    Bind(m_cSubTitle, "SUB_TITLE_LBL");
    Bind(m_cRemainingBox, "REMAINING_BOX_LBL");
    Bind(m_cRemaining, "REMAINING_SELECTIONS_LBL");
    Bind(m_cRemainingCaption, "SELECTIONS_REMAINING_LBL");
    Bind(m_cCostCaption, "COST_LBL");
    Bind(m_cCost, "COST_POINTS_LBL");
    Bind(m_cDescList, "LB_DESC");
    Bind(m_cAccept, "BTN_ACCEPT");
    Bind(m_cRecommended, "BTN_RECOMMENDED");
    Bind(m_cBack, "BTN_BACK");
    for (int r = 0; r < kRows; ++r) {
        Bind(m_aPoints[r], kAbilRows[r].points);
        Bind(m_aName[r], kAbilRows[r].name);
        Bind(m_aMinus[r], kAbilRows[r].minus);
        Bind(m_aPlus[r], kAbilRows[r].plus);
        Bind(m_aModifier[r], kAbilRows[r].modifier);
    }
    m_nUnfoundTags += InitNumberedControls(m_aBars, "LBL_BAR%d");
    Bind(m_cPortrait, "LBL_PORTRAIT");
    StopLoadFromLayout();

    // The normal colour is taken from the bound name label, so this must follow the binding and
    // come before the first row is highlighted below, which recolours that same label.
    m_vNormal = m_aName[0].m_cText.m_cParams.m_vColor;
    if (m_nMode == kLevelUp) {
        m_cTitle.m_cText.m_cParams.SetStrRef(kAbilLevelUpTitle);
        m_cRemainingCaption.m_cText.m_cParams.SetStrRef(kAbilLevelUpCaption);
    }
    SetUpDescription();

    CQVCLevelUpStats* stats = Stats();
    const CQVSCreature* twin = m_pCreature != nullptr ? m_pCreature->GetServerCreature() : nullptr;
    for (int r = 0; r < kRows; ++r) {
        int score = kLowest;
        // Level-up starts from the base scores of the server creature. Creation, or a level-up
        // without server statistics, uses the level-up statistics instead, and with neither the
        // score stays at kLowest.
        if (m_nMode == kLevelUp && twin != nullptr && twin->m_pStats != nullptr) {
            const CQVSCreatureStats* s = twin->m_pStats;
            // Listed in statistics order because it is indexed by stat, not by row.
            const uint8_t base[6] = {s->m_nStrengthBase,     s->m_nDexterityBase, s->m_nConstitutionBase,
                                     s->m_nIntelligenceBase, s->m_nWisdomBase,    s->m_nCharismaBase};
            score = base[kAbilRows[r].stat];
        } else if (stats != nullptr) {
            score = stats->m_nAbilityScore[kAbilRows[r].stat];
        }
        m_aScores[r] = score;
        // The floor keeps the starting score, so a level-up can take back only what was added on
        // this screen.
        m_aFloor[r] = score;
    }
    // Creation brings its pool from the statistics. Level-up grants one point when the level
    // divides by four: level 8 gives 1, level 9 gives 0.
    if (m_nMode == kCreation)
        m_nPointsLeft = stats != nullptr ? stats->m_nAbilityPointsLeft : 0;
    else
        m_nPointsLeft = stats != nullptr && stats->GetLevel() % 4 == 0 ? 1 : 0;

    using Fn = CQVGuiCallback;
    for (int r = 0; r < kRows; ++r) {
        m_aPoints[r].SetUserValue(r);
        m_aMinus[r].SetUserValue(r);
        m_aPlus[r].SetUserValue(r);
        m_aPoints[r].AddEvent(CQVGuiControl::kEventEnter, this, static_cast<Fn>(&AbilEnter));
        m_aPoints[r].AddEvent(CQVGuiControl::kEventLeave, this, static_cast<Fn>(&AbilLeave));
        m_aMinus[r].AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&AbilMinusPressed));
        m_aPlus[r].AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&AbilPlusPressed));
        m_aPoints[r].SetText(AbilNumber(m_aScores[r]));
        if (m_nMode == kCreation) {
            m_aMinus[r].SetVisible(m_aScores[r] != kLowest);
            m_aPlus[r].SetVisible(m_aScores[r] != kHighest);
        } else {
            // At level-up each score starts on its floor, so there is nothing to take back until a
            // point is spent.
            m_aMinus[r].SetVisible(0);
        }
        m_aPlus[r].SetFlag(CQVGuiControl::kTakesFocus, 0);
        m_aMinus[r].SetFlag(CQVGuiControl::kTakesFocus, 0);
        m_aModifier[r].SetText(AbilModifierText(m_aScores[r]));
    }
    SetUpStepButtons(m_cAccept, m_cBack, nullptr, m_cRecommended);
    ShowRemaining();
    SetActiveControl(&m_aPoints[0]);
    // Called directly so that row 0 is selected, highlighted and described before any pointer
    // event arrives.
    OnEnterPointsButton(&m_aPoints[0]);
    if (m_pCreature != nullptr)
        m_cPortrait.m_cBorder.m_cParams.SetFillImage(m_pCreature->GetPortrait(0), 0);
}

CQVGuiAbilitiesCharGen::~CQVGuiAbilitiesCharGen() = default;

// The cost of going from this score to the next: 13 to 14 costs 1, 14 to 15 costs 2, 16 to 17
// costs 3.
int CQVGuiAbilitiesCharGen::RaisePrice(int score) {
    return score <= 13 ? 1 : score <= 15 ? 2 : 3;
}

// Gives back what the last step up cost, so a raise and a lowering cancel out: leaving 16 returns
// RaisePrice(15), which is 2. At the lowest score it is 0.
int CQVGuiAbilitiesCharGen::LowerRefund(int score) {
    return score <= kLowest ? 0 : RaisePrice(score - 1);
}

// Maps a screen row to its statistics index: row 3 gives 4 and row 4 gives 3, while a row out of
// range gives -1.
int CQVGuiAbilitiesCharGen::StatIndex(int row) {
    return row >= 0 && row < kRows ? kAbilRows[row].stat : -1;
}

void CQVGuiAbilitiesCharGen::OnPanelAdded() {
    CQVGuiPanel::OnPanelAdded();
    if (CClientQelAppInternal* client = QVScreenClient())
        client->ShowTutorialWindow(kAbilTutorial, kAbilNoObject, kAbilNoObject, 0);
}

// Level-up needs an unspent point because OnRecommendButton adds to the score without checking the
// pool itself. Creation overwrites the scores, so it can be repeated.
int CQVGuiAbilitiesCharGen::CanRecommend() const {
    return m_nMode == kCreation || m_nPointsLeft > 0;
}

// Both event codes of a pair act on the selected row. The sound plays before the handler runs, so
// it is heard even when the change is refused.
int CQVGuiAbilitiesCharGen::StepInput(int event) {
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

// Refreshes only the two texts; callers adjust the plus and minus buttons themselves and must pass
// a valid row.
void CQVGuiAbilitiesCharGen::ShowRow(int row) {
    m_aPoints[row].SetText(AbilNumber(m_aScores[row]));
    m_aModifier[row].SetText(AbilModifierText(m_aScores[row]));
}

void CQVGuiAbilitiesCharGen::ShowRemaining() {
    m_cRemaining.SetText(AbilNumber(m_nPointsLeft));
}

void CQVGuiAbilitiesCharGen::OnPlusButton() {
    const int r = m_nSelected;
    // An empty pool returns silently, and this comes first, so the notice about the highest score
    // appears only while points remain.
    if (m_nPointsLeft <= 0)
        return;
    const int s = m_aScores[r];
    if (m_nMode == kCreation && s >= kHighest) {
        Notice(kAbilAtHighest);
        return;
    }
    const int price = m_nMode == kCreation ? RaisePrice(s) : 1;
    // A price above the pool leaves both score and pool alone: with 1 point left, a score of 14
    // stays at 14.
    if (m_nPointsLeft >= price) {
        m_nPointsLeft -= price;
        m_aScores[r] = s + 1;
    }
    ShowRow(r);
    ShowRemaining();
    // Entering the row again refreshes the cost label, as a raise may cross a price step: from 13
    // to 14 the shown cost goes from 1 to 2.
    OnEnterPointsButton(&m_aPoints[r]);
    if (m_nMode == kCreation && m_aScores[r] >= kHighest) {
        m_aPlus[r].SetVisible(0);
        m_aPlus[r].SetActive(0);
    }
    m_aMinus[r].SetVisible(1);
}

void CQVGuiAbilitiesCharGen::OnMinusButton() {
    const int r = m_nSelected;
    const int s = m_aScores[r];
    if (m_nMode == kLevelUp && s <= m_aFloor[r])
        return;
    if (m_nMode == kCreation && s <= kLowest) {
        Notice(kAbilAtLowest);
        return;
    }
    if (s >= 9) {
        // The refund is worked out from the score before it drops: going from 15 to 14 returns 2
        // at creation, while level-up always returns 1.
        m_nPointsLeft += m_nMode == kCreation ? LowerRefund(s) : 1;
        m_aScores[r] = s - 1;
    }
    ShowRow(r);
    ShowRemaining();
    OnEnterPointsButton(&m_aPoints[r]);
    if (m_aScores[r] <= Floor(r)) {
        m_aMinus[r].SetVisible(0);
        m_aMinus[r].SetActive(0);
    }
    m_aPlus[r].SetVisible(1);
}

// Makes the button's row the selected one, which is the row that plus and minus act on. It
// recolours all rows but only starts the pulse on the new one; stopping the old pulse is left to
// OnExitPointsButton.
void CQVGuiAbilitiesCharGen::OnEnterPointsButton(CQVGuiControl* button) {
    if (button == nullptr)
        return;
    const int row = static_cast<int>(button->GetUserValue());
    if (row < 0 || row >= kRows)
        return;
    m_nSelected = row;
    for (int r = 0; r < kRows; ++r) {
        const Vector& colour = r == row ? CGuiInGame::COLOR_NEW_HIGHLIGHT : m_vNormal;
        m_aPoints[r].m_cText.m_cParams.SetColor(colour);
        m_aName[r].m_cText.m_cParams.SetColor(colour);
    }
    const int s = m_aScores[row];
    // The price of the next raise, with the same steps as RaisePrice; change both together or the
    // label will disagree with what is charged.
    m_cCost.SetText(AbilNumber(m_nMode == kLevelUp ? 1 : s > 15 ? 3 : s >= 14 ? 2 : 1));
    SetDescription(kAbilRows[row].description);
    AbilPulse(m_aName[row].m_cText.m_cParams, 1);
    AbilPulse(m_aPoints[row].m_cText.m_cParams, 1);
}

// Leaves the old row before entering the new one, since otherwise both would pulse.
void CQVGuiAbilitiesCharGen::SelectRow(int row) {
    if (row < 0 || row >= kRows || row == m_nSelected)
        return;
    OnExitPointsButton(&m_aPoints[m_nSelected]);
    OnEnterPointsButton(&m_aPoints[row]);
}

void CQVGuiAbilitiesCharGen::OnExitPointsButton(CQVGuiControl* button) {
    const int row = button != nullptr ? static_cast<int>(button->GetUserValue()) : -1;
    if (row < 0 || row >= kRows)
        return;
    AbilPulse(m_aName[row].m_cText.m_cParams, 0);
    AbilPulse(m_aPoints[row].m_cText.m_cParams, 0);
}

void CQVGuiAbilitiesCharGen::SetDescription(uint32_t strRef) {
    ShowDescription(GuiTalkText(strRef));
}

// Applies the advice of the class added last. Creation replaces all six scores; level-up adds one
// to the primary ability of the class.
void CQVGuiAbilitiesCharGen::OnRecommendButton() {
    const CQVCLevelUpStats* stats = Stats();
    if (stats == nullptr || stats->m_nNumClasses == 0 || g_pRules == nullptr ||
        g_pRules->m_lstClasses == nullptr)
        return;
    const uint8_t c = stats->GetClass(static_cast<uint8_t>(stats->m_nNumClasses - 1));
    if (c >= g_pRules->m_nNumClasses)
        return;
    const CQVClass& cls = g_pRules->m_lstClasses[c];
    if (m_nMode == kCreation) {
        // Screen order, with Wisdom before Intelligence, to match m_aScores.
        const int scores[kRows] = {cls.m_nRecommendedSTR, cls.m_nRecommendedDEX, cls.m_nRecommendedCON,
                                   cls.m_nRecommendedWIS, cls.m_nRecommendedINT, cls.m_nRecommendedCHA};
        for (int r = 0; r < kRows; ++r)
            m_aScores[r] = scores[r];
    } else {
        for (int r = 0; r < kRows; ++r) {
            if (kAbilRows[r].stat == cls.m_nPrimaryAbility)
                ++m_aScores[r];
        }
    }
    // The pool is emptied whatever the scores would have cost, which lets OnAcceptButton pass
    // straight away.
    m_nPointsLeft = 0;
    for (int r = 0; r < kRows; ++r) {
        ShowRow(r);
        m_aMinus[r].SetVisible(m_nMode == kCreation ? m_aScores[r] != kLowest : m_aScores[r] != m_aFloor[r]);
        if (m_nMode == kCreation)
            m_aPlus[r].SetVisible(m_aScores[r] != kHighest);
    }
    ShowRemaining();
    OnEnterPointsButton(&m_aPoints[m_nSelected]);
}

void CQVGuiAbilitiesCharGen::OnAcceptButton() {
    if (m_nPointsLeft > 0) {
        Notice(kAbilPointsLeft);
        return;
    }
    CompletePanel();
}

// Creation writes the statistics directly, while level-up hands the scores to the parent. Either
// way they are delivered before the parent's completion call.
void CQVGuiAbilitiesCharGen::CompletePanel() {
    // Statistics order: Strength, Dexterity, Constitution, Intelligence,
    // Wisdom, Charisma; the screen swaps rows 3 and 4.
    const int str = m_aScores[0], dex = m_aScores[1], con = m_aScores[2];
    const int wis = m_aScores[3], intl = m_aScores[4], cha = m_aScores[5];
    if (m_nMode == kCreation) {
        if (CQVCLevelUpStats* stats = Stats()) {
            stats->SetSTRBase(static_cast<uint8_t>(str));
            stats->SetCHABase(static_cast<uint8_t>(cha));
            stats->SetINTBase(static_cast<uint8_t>(intl));
            stats->SetWISBase(static_cast<uint8_t>(wis));
            stats->SetCONBase(static_cast<uint8_t>(con));
            stats->SetDEXBase(static_cast<uint8_t>(dex), 1);
            stats->m_nAbilityPointsLeft = 0;
        }
    } else if (m_pParent != nullptr) {
        // The arguments follow neither screen nor statistics order, and being plain integers, a
        // swapped pair would still compile.
        m_pParent->NewAbilityScores(str, cha, intl, wis, con, dex, m_nPointsLeft);
    }
    CQVGuiStepParent* parent = m_pParent;
    Close();
    if (parent == nullptr)
        return;
    if (m_nMode == kLevelUp)
        parent->AbilitySelectionCompleted();
    else
        parent->AbilityCreationCompleted();
}

// Without a parent to return to, cancelling does nothing and the screen stays open.
void CQVGuiAbilitiesCharGen::HandleCancelButton() {
    if (m_pParent == nullptr)
        return;
    // The working scores are dropped; the statistics and their pool stay
    // as the screen found them.
    CQVGuiStepParent* parent = m_pParent;
    Close();
    parent->CancelledByChild();
}
