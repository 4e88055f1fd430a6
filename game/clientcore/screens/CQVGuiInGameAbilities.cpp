/*
 * Shows one character's skills, powers or feats in a single shared list box, with value labels and
 * a description beside it. SetCharacter rebuilds the skill list and the charts, and UpdateView
 * then fills the list box with the rows of the current view and shows the selected entry through
 * the OnEnter methods. The view number is shared with the in-game GUI and indexes several small
 * arrays. The list box holds pointers to rows owned by this panel and its charts, so it has to be
 * emptied before those rows are rebuilt or cleared.
 */
#include "CQVGuiInGameAbilities.h"

#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "COzmGUIDraw.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVClass.h"
#include "CQVFeat.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSkill.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

constexpr uint64_t kAbilitiesNoObject = 0x7F000000;
// Caption texts of the skill and power views.
constexpr uint32_t kSkillRankCaption = 1579;
// The bonus caption differs per view: UpdateView sets this one for skills, while OnEnterPower sets
// the adjustment caption for powers.
constexpr uint32_t kSkillBonusCaption = 32129;
constexpr uint32_t kSkillTotalCaption = 41904;
constexpr uint32_t kPowerCostCaption = 37655;
constexpr uint32_t kPowerTotalCaption = 41905;
constexpr uint32_t kPowerAdjustCaption = 47888;
// The name and description of a special power the character lacks.
constexpr uint32_t kUnknownPowerName = 125555;
constexpr uint32_t kUnknownPowerDescription = 125556;
// The tutorial rows of the three views.
constexpr uint8_t kViewTutorials[3] = {36, 38, 37};
// The powers shown as unknown until the character has them.
constexpr int kSpecialPowers[] = {176, 177, 178, 179, 180, 182, 270};

using AbilitiesEventFn = CQVGuiEventFn;

CQelString AbilitiesFormatInt(const char* format, int value) {
    CQelString text;
    text.Format(format, value);
    return text;
}

// Tells whether a power must be masked while the character lacks it; OnEnterPower combines this
// with a check of the known powers.
int AbilitiesIsSpecialPower(int id) {
    for (int special : kSpecialPowers)
        if (special == id)
            return 1;
    return 0;
}

CQVParty* AbilitiesParty() {
    CClientQelAppInternal* client = QVScreenClient();
    return client != nullptr ? client->m_pParty : nullptr;
}

}  // namespace

CQVGuiInGameAbilities::CQVGuiInGameAbilities(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("abilities_p"), 1, 1);
    InitControl(m_cDescriptionList, CQelString("LB_DESC"), 1, 1);
    m_cDescriptionList.m_nMoveSound = 1;
    InitControl(m_cAbilityList, CQelString("LB_ABILITY"), 1, 1);
    InitControl(m_cBonus, CQelString("LBL_BONUS"), 1, 1);
    InitControl(m_cBonusValue, CQelString("LBL_BONUSVAL"), 1, 1);
    InitControl(m_cSkillRank, CQelString("LBL_SKILLRANK"), 1, 1);
    InitControl(m_cRankValue, CQelString("LBL_RANKVAL"), 1, 1);
    InitControl(m_cTotal, CQelString("LBL_TOTAL"), 1, 1);
    InitControl(m_cTotalValue, CQelString("LBL_TOTALVAL"), 1, 1);
    InitControl(m_cName, CQelString("LBL_NAME"), 1, 1);
    InitControl(m_cInfoBack, CQelString("LBL_INFOBG"), 1, 1);
    InitControl(m_cFeatsButton, CQelString("BTN_FEATS"), 1, 1);
    InitControl(m_cPowersButton, CQelString("BTN_POWERS"), 1, 1);
    InitControl(m_cSkillsButton, CQelString("BTN_SKILLS"), 1, 1);
    InitControl(m_cExitButton, CQelString("BTN_EXIT"), 1, 1);
    InitNumberedControls(m_aBars, "LBL_BAR%d");
    InitControl(m_cFilter, CQelString("LBL_FILTER"), 1, 1);
    InitControl(m_cAbilitiesTitle, CQelString("LBL_ABILITIES"), 1, 1);
    InitControl(m_cFeatDescription, CQelString("LB_DESC_FEATS"), 1, 1);
    StopLoadFromLayout();

    // The layout's prototype row gives the skill rows their look. Without one the rows still get
    // their number and event but no initial appearance.
    CQVGuiLabelHilight* proto =
        m_cAbilityList.m_pProtoItem != nullptr ? m_cAbilityList.m_pProtoItem->AsLabelHilight() : nullptr;
    // Padding is taken off on both sides: an inner width of 200 with padding 4 leaves rows of 192.
    const int rowWidth = m_cAbilityList.GetInnerExtent().m_nWidth - 2 * m_cAbilityList.m_nPadding;
    if (proto != nullptr)
        proto->m_cHilight.m_cParams.SetPulsingAlpha(1, 1, 0);
    for (int i = 0; i < kSkillRows; ++i) {
        CQVGuiInGameSkillEntry& row = m_aSkillRows[i];
        if (proto != nullptr)
            row.Initialize(proto->m_cText, proto->m_cBorder, proto->m_cHilight, rowWidth);
        // The row number doubles as the index into m_lstSkills, which is how OnEnterSkill finds
        // the skill.
        row.SetUserValue(i);
        row.SetOwner(&m_cAbilityList);
        row.AddEvent(CQVGuiControl::kEventEnter, this, static_cast<AbilitiesEventFn>(&CQVGuiInGameAbilities::OnEnterSkill));
    }
    CQVGuiLabel* descProto =
        m_cDescriptionList.m_pProtoItem != nullptr ? m_cDescriptionList.m_pProtoItem->AsLabel() : nullptr;
    if (descProto != nullptr) {
        CQVGuiExtent e = descProto->GetExtent();
        // The height is scaled with the text size for the resolution and cut to whole pixels: 20
        // at a factor of 1.5 becomes 30.
        e.m_nHeight = static_cast<int>(e.m_nHeight * GetResolutionTextScalar());
        m_cDescription.Initialize(e, descProto, 1.0f);
    }
    m_cAbilityList.AddEvent(CQVGuiListBox::kEventRowPress, this,
                            static_cast<AbilitiesEventFn>(&CQVGuiInGameAbilities::OnAbilitySelectionChanged));
    m_cAbilityList.SetSelectOnLeftClick(1);
    // Paired by position with viewButtons below, in the order feats, powers, skills. This is not
    // the order of the arrays indexed by view, so an entry moved here must be moved in both lists.
    const AbilitiesEventFn viewFns[3] = {static_cast<AbilitiesEventFn>(&CQVGuiInGameAbilities::OnFeatsButtonPressed),
                                    static_cast<AbilitiesEventFn>(&CQVGuiInGameAbilities::OnPowersButtonPressed),
                                    static_cast<AbilitiesEventFn>(&CQVGuiInGameAbilities::OnSkillsButtonPressed)};
    CQVGuiButton* viewButtons[3] = {&m_cFeatsButton, &m_cPowersButton, &m_cSkillsButton};
    for (int i = 0; i < 3; ++i) {
        viewButtons[i]->AddEvent(CQVGuiControl::kEventAccept, this, viewFns[i]);
        viewButtons[i]->AddEvent(CQVGuiControl::kEventLeave, this,
                                 static_cast<AbilitiesEventFn>(&CQVGuiInGameAbilities::SetButtonColor));
        viewButtons[i]->SetFlag(CQVGuiControl::kTakesFocus, 0);
    }
    m_cExitButton.AddEvent(CQVGuiControl::kEventAccept, this,
                           static_cast<AbilitiesEventFn>(&CQVGuiPanel::OnBButtonPressed));
    m_cExitButton.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_pCharacter = nullptr;
    OrvekAddButtonIcon(&m_cExitButton, 'b');
    OrvekAddLabelIcon(&m_cFilter, 'x');
}

CQVGuiInGameAbilities::~CQVGuiInGameAbilities() {
    // The lists do not own their rows: they let go first.
    m_cAbilityList.ClearItems();
    m_cDescriptionList.ClearItems();
    m_cFeatDescription.ClearItems();
}

// The in-game GUI's value wins over the panel's own when that GUI exists. A number past the last
// view falls back to skills, which keeps the arrays of three that are indexed with it within
// bounds.
int CQVGuiInGameAbilities::GetView() const {
    const CGuiInGame* gui = QVScreenInGameGui();
    const int view = gui != nullptr ? gui->m_nAbilitiesView : m_nOwnView;
    return view <= kViewFeats ? view : kViewSkills;
}

// Writes both copies, so GetView gives the same answer whether or not the in-game GUI is there. It
// redraws nothing; the callers follow it with UpdateView.
void CQVGuiInGameAbilities::SetView(int view) {
    m_nOwnView = static_cast<uint8_t>(view);
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->m_nAbilitiesView = static_cast<uint8_t>(view);
}

// Skill ranks and power costs are read from the server's creature, so without one the skill list
// is built with no ranks and OnEnterPower shows nothing.
CQVSCreature* CQVGuiInGameAbilities::ServerCharacter() const {
    return m_pCharacter != nullptr ? m_pCharacter->GetServerCreature() : nullptr;
}

int CQVGuiInGameAbilities::CharacterUsesPowers() const {
    const CQVCCreatureStats* stats = m_pCharacter != nullptr ? m_pCharacter->m_pStats : nullptr;
    if (stats == nullptr || stats->m_nNumClasses == 0)
        return 0;
    // Only the class added last decides: with two classes, index 1 is tested. The zero check above
    // keeps the index from wrapping round to 255.
    return CQVClass::IsTarn(stats->GetClass(static_cast<uint8_t>(stats->m_nNumClasses - 1)));
}

void CQVGuiInGameAbilities::OnPanelAdded() {
    CQVParty* party = AbilitiesParty();
    SetCharacter(party != nullptr ? party->GetPlayerCharacter() : nullptr);
    m_cExitButton.HandleMouseOver(0);
    CQVGuiPanel::OnPanelAdded();
}

void CQVGuiInGameAbilities::OnPanelRemoved() {
    // The list may hold rows that belong to the charts, so it lets go of them before the charts
    // are cleared.
    m_cAbilityList.ClearItems();
    m_cPowerChart.ClearChart();
    m_cFeatChart.ClearChart();
    CQVGuiPanel::OnPanelRemoved();
}

void CQVGuiInGameAbilities::UpdateCharacter() {
    CQVParty* party = AbilitiesParty();
    SetCharacter(party != nullptr ? party->GetPlayerCharacter() : nullptr);
}

void CQVGuiInGameAbilities::SetCharacter(CQVCCreature* creature) {
    m_pCharacter = creature;
    // With no character the lists and the display stay as they were; only the pointer has changed.
    if (creature == nullptr)
        return;
    // Has to come before the chart rebuilds, as the list box can still hold rows of the old
    // charts.
    m_cAbilityList.ClearItems();
    CreateFeatList();
    CreateSkillList();
    if (CharacterUsesPowers()) {
        CreatePowerList();
        m_cPowersButton.SetVisible(1);
    } else {
        m_cPowersButton.SetVisible(0);
        // The stored view may come from a character who has powers. It is changed before
        // UpdateView, which would otherwise show the power view for one who has none.
        if (GetView() == kViewPowers)
            SetView(kViewSkills);
    }
    UpdateView();
}

void CQVGuiInGameAbilities::CreateSkillList() {
    m_lstSkills.SetSize(0);
    const CQVRules* rules = g_pRules;
    const CQVSCreature* server = ServerCharacter();
    const CQVSCreatureStats* stats = server != nullptr ? server->m_pStats : nullptr;
    const int count = rules != nullptr ? rules->m_nNumSkills : 0;
    for (int i = 0; i < count; ++i) {
        CQVGuiSkillStruct skill;
        skill.m_nSkill = static_cast<uint8_t>(i);
        if (stats != nullptr) {
            // The last argument selects the base rank with 1 and the full rank with 0, and the
            // bonus is their difference. A full rank of 9 on a base of 5 gives a bonus of 4, and a
            // penalty comes out negative.
            skill.m_nBaseRank = stats->GetSkillRank(static_cast<uint8_t>(i), nullptr, 1);
            skill.m_nBonus = static_cast<int8_t>(stats->GetSkillRank(static_cast<uint8_t>(i), nullptr, 0) -
                                                 skill.m_nBaseRank);
        }
        m_lstSkills.Add(skill);
        // Only ten rows exist: the skills past them have no row.
        if (i < kSkillRows)
            m_aSkillRows[i].SetSkill(i, CQVGuiInGameSkillEntry::kSkill);
    }
    // Rows now describe another character, so the selection returns to the top.
    m_nSkillRow = 0;
}

// Fills a chart for the current character and puts its cursor on the first cell. Returns the id
// found there, or -1 when the chart has no rows, as for a character without stats or entries.
int CQVGuiInGameAbilities::RebuildChart(CQVGuiSkillFlowChart& chart, int powers) {
    CQVSCreature* server = ServerCharacter();
    CQVSCreatureStats* stats = server != nullptr ? server->m_pStats : nullptr;
    if (powers)
        chart.CreatePowerChart(stats, 0);
    else
        chart.CreateFeatChart(stats);
    chart.SetSkillStatusAll(6);
    // The remembered cell can date from the previous character and lie outside the new chart, so
    // the row is tested before it is deselected. Both numbers then return to 0, to match the cell
    // selected below.
    if (chart.m_nRememberedColumn != 0 || chart.m_nRememberedRow != 0) {
        if (CQVGuiSkillFlow* row = chart.GetRow(chart.m_nRememberedRow))
            row->SetSkillSelected(chart.m_nRememberedColumn, 0);
        chart.m_nRememberedColumn = 0;
        chart.m_nRememberedRow = 0;
    }
    if (chart.GetRowCount() == 0)
        return -1;
    chart.GetRow(0)->SetSkillSelected(0, 1);
    return chart.GetNodeId(0, 0);
}

int CQVGuiInGameAbilities::CreateFeatList() {
    return RebuildChart(m_cFeatChart, 0);
}

int CQVGuiInGameAbilities::CreatePowerList() {
    return RebuildChart(m_cPowerChart, 1);
}

void CQVGuiInGameAbilities::ShowValueLabels(int show) {
    for (CQVGuiLabel* label :
         {&m_cInfoBack, &m_cSkillRank, &m_cRankValue, &m_cBonus, &m_cBonusValue, &m_cTotal, &m_cTotalValue})
        label->SetVisible(show);
}

// Puts a chart's own rows into the shared list box and selects the remembered one. The rows stay
// the chart's property, so the chart must not be rebuilt while the list holds them.
void CQVGuiInGameAbilities::ShowChartRows(CQVGuiSkillFlowChart& chart) {
    CQelArrayList<CQVGuiControl*> rows;
    for (int i = 0; i < chart.GetRowCount(); ++i)
        rows.Add(chart.GetRow(i));
    m_cAbilityList.AddControls(rows, 0, 1, 0);
    m_cAbilityList.SetSelectedControl(chart.m_nRememberedRow, 0);
}

void CQVGuiInGameAbilities::UpdateView() {
    // The description goes to the list box that GetView names, so SetView has to be called before
    // this method, as the button handlers do.
    SetDescription(CQelString(""));
    const int view = GetView();
    // Indexed by view number, in the order skills, powers, feats.
    CQVGuiButton* buttons[3] = {&m_cSkillsButton, &m_cPowersButton, &m_cFeatsButton};
    for (int i = 0; i < 3; ++i)
        buttons[i]->m_cText.m_cParams.SetDefaultColor(i == view ? CGuiInGame::COLOR_NEW_HIGHLIGHT
                                                                : CGuiInGame::COLOR_NEW_TEXT);
    // Feats have no numbers, so the value labels are hidden and the feat view uses its own
    // description list. The name label is not in that group and stays visible.
    ShowValueLabels(view != kViewFeats);
    m_cDescriptionList.SetVisible(view != kViewFeats);
    m_cFeatDescription.SetVisible(view == kViewFeats);
    if (view == kViewSkills) {
        m_cSkillRank.SetText(GuiTalkText(kSkillRankCaption));
        m_cBonus.SetText(GuiTalkText(kSkillBonusCaption));
        m_cTotal.SetText(GuiTalkText(kSkillTotalCaption));
        // A rule set can have more skills than there are row controls, so the smaller number
        // limits both the array and the list.
        const int shown = m_lstSkills.m_nCount < kSkillRows ? m_lstSkills.m_nCount : kSkillRows;
        CQVGuiControl* rows[kSkillRows];
        for (int i = 0; i < shown; ++i) {
            m_aSkillRows[i].SetActive(0);
            rows[i] = &m_aSkillRows[i];
        }
        m_cAbilityList.AddControls(rows, shown, 0, 1, 0);
        m_cAbilityList.SetSelectedControl(m_nSkillRow, 0);
    } else if (view == kViewPowers) {
        m_cSkillRank.SetText(GuiTalkText(kPowerCostCaption));
        m_cTotal.SetText(GuiTalkText(kPowerTotalCaption));
        // Blanked first because OnEnterPower returns early for an empty chart or an unknown power,
        // which would otherwise leave the last skill's numbers on show.
        for (CQVGuiLabel* label : {&m_cName, &m_cRankValue, &m_cBonusValue, &m_cTotalValue})
            label->SetText(CQelString(""));
        ShowChartRows(m_cPowerChart);
        OnEnterPower(m_cPowerChart.GetRowCount() > 0
                         ? m_cPowerChart.GetNodeId(m_cPowerChart.m_nRememberedColumn, m_cPowerChart.m_nRememberedRow)
                         : kNoPower);
    } else {
        ShowChartRows(m_cFeatChart);
        const int id = m_cFeatChart.GetNodeId(m_cFeatChart.m_nRememberedColumn, m_cFeatChart.m_nRememberedRow);
        // An empty chart gives a negative id, which becomes kNoFeat; OnEnterFeat ignores that
        // value.
        OnEnterFeat(id >= 0 ? id : kNoFeat);
    }
    if (CClientQelAppInternal* client = QVScreenClient())
        client->ShowTutorialWindow(kViewTutorials[view], kAbilitiesNoObject, kAbilitiesNoObject, 0);
    // Dropping the active control first makes the list a new choice even when it was already
    // active.
    SetActiveControl(nullptr, 0);
    SetActiveControl(&m_cAbilityList, 0);
}

void CQVGuiInGameAbilities::SetValue(CQVGuiLabel& label, const CQelString& text, const Vector& colour) {
    label.SetText(text);
    label.m_cText.m_cParams.SetDefaultColor(colour);
}

void CQVGuiInGameAbilities::OnEnterSkill(CQVGuiControl* row) {
    if (row == nullptr || row->GetLastEventValue() == 0)
        return;
    const int index = static_cast<int>(row->GetUserValue());
    if (index < 0 || index >= m_lstSkills.m_nCount)
        return;
    // Remembered so that returning to the skill view selects the same row again.
    m_nSkillRow = static_cast<uint8_t>(index);
    const CQVGuiSkillStruct& skill = m_lstSkills[index];
    const int r = skill.m_nBaseRank;
    const int b = skill.m_nBonus;
    m_cRankValue.SetText(AbilitiesFormatInt("%d", r));
    // The plus sign has to be written out, while a negative number brings its own. Rank 5 with
    // bonus -2 shows "5", a red "-2" and the total "3".
    if (b > 0)
        SetValue(m_cBonusValue, AbilitiesFormatInt("+%d", b), CGuiInGame::COLOR_NEW_BONUS);
    else if (b < 0)
        SetValue(m_cBonusValue, AbilitiesFormatInt("%d", b), CGuiInGame::COLOR_RED);
    else
        SetValue(m_cBonusValue, CQelString("0"), CGuiInGame::COLOR_NEW_TEXT);
    m_cTotalValue.SetText(AbilitiesFormatInt("%d", r + b));
    const CQVRules* rules = g_pRules;
    if (rules != nullptr && rules->m_lstSkills != nullptr && skill.m_nSkill < rules->m_nNumSkills) {
        const CQVSkill& record = rules->m_lstSkills[skill.m_nSkill];
        m_cName.SetText(GuiTalkText(static_cast<uint32_t>(record.m_nNameStrref)));
        SetDescription(record.GetDescriptionText());
    }
}

void CQVGuiInGameAbilities::OnEnterPower(int id) {
    const CQVRules* rules = g_pRules;
    const CQVSpell* power =
        rules != nullptr && rules->m_pSpellArray != nullptr ? rules->m_pSpellArray->GetSpell(id) : nullptr;
    CQVSCreature* server = ServerCharacter();
    if (power == nullptr || server == nullptr || server->m_pStats == nullptr)
        return;
    const CQVSCreatureStats* stats = server->m_pStats;
    // Rounds down to a multiple of ten through integer division, so 57 is passed on as 50.
    const uint32_t alignment = static_cast<uint32_t>(static_cast<uint8_t>(stats->m_nGoodEvil / 10)) * 10;
    CQVSArea* area = server->GetArea();
    const int room = area != nullptr ? area->GetRoomPsiRating(server->m_vPosition) : 0;
    // The cost depends on alignment, the room the character stands in, the current form and
    // charisma, so the same power can show different numbers in different places. Without an area
    // the room counts as 0.
    const int cost =
        power->GetAdjustedPsiPoints(alignment, 1, room, server->m_nCurrentForm, stats->m_nCharismaModifier);
    const int base = power->m_nPsiPoints;
    const int d = cost - base;
    m_cBonus.SetText(GuiTalkText(kPowerAdjustCaption));
    // A special power the character does not have keeps its place in the chart, but name,
    // description and numbers are replaced so that they give nothing away.
    if (AbilitiesIsSpecialPower(id) && stats->HasSpell(0, id, 0) == 0) {
        m_cName.SetText(GuiTalkText(kUnknownPowerName));
        SetDescription(kUnknownPowerDescription);
        SetValue(m_cBonusValue, CQelString("--"), CGuiInGame::COLOR_NEW_TEXT);
        m_cRankValue.SetText(CQelString("--"));
        m_cTotalValue.SetText(CQelString("--"));
        return;
    }
    // The colours are the reverse of those for skills, since a higher cost is worse. Base 10 with
    // an actual cost of 13 shows "10", a red "+3" and the total "13".
    if (d > 0)
        SetValue(m_cBonusValue, AbilitiesFormatInt("+%d", d), CGuiInGame::COLOR_RED);
    else if (d < 0)
        SetValue(m_cBonusValue, AbilitiesFormatInt("%d", d), CGuiInGame::COLOR_NEW_BONUS);
    else
        SetValue(m_cBonusValue, AbilitiesFormatInt("%d", d), CGuiInGame::COLOR_NEW_TEXT);
    m_cRankValue.SetText(AbilitiesFormatInt("%d", base));
    m_cTotalValue.SetText(AbilitiesFormatInt("%d", base + d));
    m_cName.SetText(GuiTalkText(static_cast<uint32_t>(power->m_nName)));
    SetDescription(static_cast<uint32_t>(power->m_nDescription));
}

void CQVGuiInGameAbilities::OnEnterFeat(int id) {
    const CQVRules* rules = g_pRules;
    // The range is tested before the cast to 16 bits, where -1 would turn into 65535 and be looked
    // up as a feat.
    const CQVFeat* feat = rules != nullptr && id >= 0 && id < kNoFeat ? rules->GetFeat(static_cast<uint16_t>(id))
                                                                      : nullptr;
    if (feat == nullptr)
        return;
    SetDescription(feat->GetDescriptionText());
    m_cName.SetText(GuiTalkText(static_cast<uint32_t>(feat->m_nNameStrref)));
}

void CQVGuiInGameAbilities::OnAbilitySelectionChanged(CQVGuiControl*) {
    const int view = GetView();
    // Skill rows report through their own enter event, so only the chart views need the mouse
    // position worked out here.
    if (view == kViewSkills)
        return;
    CQVGuiControl* selected = m_cAbilityList.GetSelectedControl();
    CQVGuiSkillFlow* row = selected != nullptr ? selected->AsSkillFlow() : nullptr;
    if (row == nullptr)
        return;
    // One list row holds several chart cells, so the list's last local mouse position is needed to
    // tell which of them was hit.
    const int node = row->SkillHitCheckMouse(m_cAbilityList.m_nLastLocalX, m_cAbilityList.m_nLastLocalY);
    CQVGuiSkillFlowChart& chart = view == kViewPowers ? m_cPowerChart : m_cFeatChart;
    chart.SetSelectedSkill(node);
    if (view == kViewPowers)
        OnEnterPower(node);
    else
        OnEnterFeat(node);
}

// Bound to the leave event of the three view buttons. It restores the highlight on the current
// view's button, whichever button was left.
void CQVGuiInGameAbilities::SetButtonColor(CQVGuiControl*) {
    CQVGuiButton* buttons[3] = {&m_cSkillsButton, &m_cPowersButton, &m_cFeatsButton};
    CQVGuiButton* current = buttons[GetView()];
    current->m_cText.m_cParams.SetDefaultColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
}

void CQVGuiInGameAbilities::OnSkillsButtonPressed(CQVGuiControl*) {
    SetView(kViewSkills);
    UpdateView();
}

void CQVGuiInGameAbilities::OnPowersButtonPressed(CQVGuiControl*) {
    SetView(kViewPowers);
    UpdateView();
}

void CQVGuiInGameAbilities::OnFeatsButtonPressed(CQVGuiControl*) {
    SetView(kViewFeats);
    UpdateView();
}

void CQVGuiInGameAbilities::SetDescription(const CQelString& text) {
    m_cDescription.SetText(text);
    // Tells the list box whether the text is empty, since that decides how the label's height is
    // found.
    UpdateDescriptionListBox(text.CStr()[0] != '\0');
}

void CQVGuiInGameAbilities::SetDescription(uint32_t stringRef) {
    SetDescription(GuiTalkText(stringRef));
}

void CQVGuiInGameAbilities::UpdateDescriptionListBox(int hasText) {
    // The same label serves both description lists, and the view decides which of them receives
    // it.
    CQVGuiListBox& list = GetView() == kViewFeats ? m_cFeatDescription : m_cDescriptionList;
    list.ClearItems();
    CQVGuiExtent e = m_cDescription.GetExtent();
    // Text gets the height it needs when wrapped; an empty description keeps the height of one
    // line. The extent is set before the label is added, so the list receives it at its final
    // size.
    e.m_nHeight = hasText ? m_cDescription.m_cText.GetIdealHeight() : m_cDescription.m_cText.GetFontHeight();
    m_cDescription.SetExtent(e);
    CQVGuiControl* item = &m_cDescription;
    list.AddControls(&item, 1, 0, 0, 0);
    list.SetSelectedControl(0, 0);
}

int CQVGuiInGameAbilities::HandleInputEvent(int event, int value) {
    if (value != 0) {
        const int view = GetView();
        switch (event) {
            case 40:
            case 45:
            case 46:
            case 223: {
                CGuiInGame* gui = QVScreenInGameGui();
                // The input class is changed only when the GUI reports that it was hidden;
                // otherwise input stays with the menu.
                if (gui != nullptr && gui->HideQVInGameGui(0) != 0) {
                    if (CClientQelAppInternal* client = QVScreenClient())
                        client->SetInputClass(0, 1);
                }
                break;
            }
            case 41:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(1);
                // Cycles skills, powers, feats and back to skills. Without powers the step from
                // skills goes straight to feats, in line with the hidden powers button.
                SetView(view == kViewFeats    ? kViewSkills
                        : view == kViewPowers ? kViewFeats
                        : CharacterUsesPowers() ? kViewPowers
                                                : kViewFeats);
                UpdateView();
                break;
            case 42:
            case 206:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(1);
                if (CClientQelAppInternal* client = QVScreenClient())
                    client->ChangeCharacterToNextLivingPartyMember(0, 0, 1);
                // The party's player character can be another one after the call above, so it is
                // fetched again and the lists are rebuilt.
                UpdateCharacter();
                break;
            case 47:
            case 48:
            case 63:
            case 64:
            case 49:
            case 50:
            case 61:
            case 62:
                // Just four of these eight events make a sound, and only in the chart views, but
                // all eight go to the chart. The id it returns refreshes the details, and in the
                // skill view the event is left to the base class.
                if ((event == 47 || event == 48 || event == 63 || event == 64) && view != kViewSkills &&
                    m_pManager != nullptr)
                    m_pManager->PlayGuiSound(1);
                if (view == kViewPowers)
                    OnEnterPower(m_cPowerChart.HandleInput(event));
                else if (view == kViewFeats)
                    OnEnterFeat(m_cFeatChart.HandleInput(event));
                break;
            case 57:
                // Translated into the list's own up event, so the description scrolls while the
                // focus stays on the ability list.
                m_cDescriptionList.HandleInputEvent(CQVGuiControl::kEventUp, 1);
                break;
            case 58:
                m_cDescriptionList.HandleInputEvent(CQVGuiControl::kEventDown, 1);
                break;
            default:
                break;
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}
