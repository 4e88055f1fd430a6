/*
 * Runs a list of check boxes in which each box stands for one flag of the client options. The
 * table kRows joins a row's texts, its flag and its callback; PopulateOptionsListbox builds the
 * boxes from it, and SetUpOptions copies the stored flags into them. A press goes through the
 * row's callback to FlipRow, which writes the options at once, so there is nothing to save on
 * closing. The boxes must exist before SetUpOptions runs, and the row order of table, list and
 * callbacks must agree.
 */
#include "CQVGuiOptionsFeedback.h"

#include "CClientOptions.h"
#include "CGuiInGame.h"
#include "COzmGUIDraw.h"
#include "CQVGuiManager.h"
#include "CQVGuiOptionsCheckbox.h"
#include "CResRef.h"
#include "QVScreenServices.h"

using FeedbackFn = CQVGuiEventFn;

// The callbacks pass their row number to FlipRow as a fixed index, so moving an entry here means
// changing the number in its callback too: OnMiniMap, for one, passes 3 and so flips the bit of
// the fourth entry.
const CQVGuiOptionsFeedback::Row CQVGuiOptionsFeedback::kRows[kRowCount] = {
    {42279, 42286, CClientOptions::FEEDBACK_HIDE_UNEQUIPPABLE,
     static_cast<FeedbackFn>(&CQVGuiOptionsFeedback::OnHide)},
    {42280, 42287, CClientOptions::FEEDBACK_TUTORIAL_POPUPS,
     static_cast<FeedbackFn>(&CQVGuiOptionsFeedback::OnTutorial)},
    {42281, 42288, CClientOptions::FEEDBACK_SUBTITLES,
     static_cast<FeedbackFn>(&CQVGuiOptionsFeedback::OnSubtitles)},
    {42283, 42289, CClientOptions::FEEDBACK_MINI_MAP,
     static_cast<FeedbackFn>(&CQVGuiOptionsFeedback::OnMiniMap)},
    {42285, 42291, CClientOptions::FEEDBACK_FLOATING_NUMBERS,
     static_cast<FeedbackFn>(&CQVGuiOptionsFeedback::OnFloaty)},
    {42450, 42451, CClientOptions::FEEDBACK_STATUS_SUMMARY,
     static_cast<FeedbackFn>(&CQVGuiOptionsFeedback::OnSummary)},
    {48693, 48700, CClientOptions::FEEDBACK_HIDE_INGAME_GUI,
     static_cast<FeedbackFn>(&CQVGuiOptionsFeedback::OnHideInGameGUI)},
    {48696, 48703, CClientOptions::FEEDBACK_TOOLTIPS,
     static_cast<FeedbackFn>(&CQVGuiOptionsFeedback::OnEnableToolTips)},
};

CQVGuiOptionsFeedback::CQVGuiOptionsFeedback(CQVGuiManager* manager) : CQVGuiOptionsPanel(manager) {
    StartLoadFromLayout(CResRef("optfeedback_p"), 1, 1);
    Bind(m_cOptions, "LB_OPTIONS");
    Bind(m_cTitle, "LBL_TITLE");
    Bind(m_cDescList, "LB_DESC");
    Bind(m_cBack, "BTN_BACK");
    Bind(m_cDefault, "BTN_DEFAULT");
    Bind(m_aBars[0], "LBL_BAR1");
    Bind(m_aBars[1], "LBL_BAR2");
    Bind(m_aBars[2], "LBL_BAR3");
    StopLoadFromLayout();
    SetUpDescriptionBox();
    SetUpBackButton(m_cBack, 'b');
    SetUpDefaultButton(m_cDefault, static_cast<CQVGuiEventFn>(&CQVGuiOptionsFeedback::OnDefault));
    m_cDefault.AddEvent(kEventSecondAccept, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiOptionsFeedback::OnDefault));
    PopulateOptionsListbox();
    SetActiveControl(&m_cOptions);
    // PopulateOptionsListbox adds nothing when there are no options, so there may be no first row
    // to select.
    if (m_cOptions.GetNumControls() > 0) {
        m_cOptions.SetSelectedControl(0, 0);
    }
    SetUpOptions();
}

CQVGuiOptionsFeedback::~CQVGuiOptionsFeedback() = default;

void CQVGuiOptionsFeedback::PopulateOptionsListbox() {
    if (Options() == nullptr) {
        return;
    }
    CQVGuiControl* rows[kRowCount];
    for (int i = 0; i < kRowCount; ++i) {
        auto* box = new CQVGuiOptionsCheckbox;
        CQVGuiExtent extent = m_cOptions.m_pProtoItem != nullptr ? m_cOptions.m_pProtoItem->GetExtent()
                                                                 : CQVGuiExtent(0, 0, 200, 30);
        // A row grows with the text: 30 units at a scalar of 1.5 become 45, and a fraction is cut
        // off.
        extent.m_nHeight = static_cast<int>(static_cast<float>(extent.m_nHeight) * GetResolutionTextScalar());
        box->InitializeFrom(m_cOptions.m_pProtoItem, extent);
        box->AddEvent(CQVGuiControl::kEventEnter, this,
                      static_cast<CQVGuiEventFn>(&CQVGuiOptionsPanel::OnEnterSlot));
        box->SetText(QVScreenTalkText(kRows[i].caption));
        box->SetUserValue(kRows[i].description);
        box->AddEvent(CQVGuiControl::kEventAccept, this, kRows[i].callback);
        box->AddEvent(kEventSecondAccept, this, kRows[i].callback);
        rows[i] = box;
    }
    m_cOptions.ClearItems();
    m_cOptions.AddControls(rows, kRowCount, 1, 0, 0);
    m_cOptions.m_bLooping = 0;
}

void CQVGuiOptionsFeedback::SetUpOptions() {
    CClientOptions* options = Options();
    if (options == nullptr) {
        return;
    }
    // The list can hold fewer rows than the table, so both counts bound the index.
    for (int i = 0; i < kRowCount && i < m_cOptions.GetNumControls(); ++i) {
        if (CQVGuiButtonToggle* box = m_cOptions.GetControl(i)->AsButtonToggle()) {
            box->SetSelected(options->GetFeedbackFlag(kRows[i].bit));
        }
    }
}

// Flips from the stored flag, not from what the box shows, so the options stay the one source. The
// row must be an index into kRows.
void CQVGuiOptionsFeedback::FlipRow(CQVGuiControl* control, int row) {
    CClientOptions* options = Options();
    if (!Pressed(control) || options == nullptr) {
        return;
    }
    options->SetFeedbackFlag(kRows[row].bit, !options->GetFeedbackFlag(kRows[row].bit));
}

void CQVGuiOptionsFeedback::OnHide(CQVGuiControl* control) {
    FlipRow(control, 0);
}
void CQVGuiOptionsFeedback::OnTutorial(CQVGuiControl* control) {
    FlipRow(control, 1);
}
void CQVGuiOptionsFeedback::OnSubtitles(CQVGuiControl* control) {
    FlipRow(control, 2);
}

void CQVGuiOptionsFeedback::OnMiniMap(CQVGuiControl* control) {
    FlipRow(control, 3);
    if (Pressed(control)) {
        // The flag is flipped before this, so InitializeMap runs with the new setting in place.
        // There may be no in-game interface to do it for.
        if (CGuiInGame* gui = QVScreenInGameGui()) {
            gui->InitializeMap();
        }
    }
}

void CQVGuiOptionsFeedback::OnFloaty(CQVGuiControl* control) {
    FlipRow(control, 4);
}
void CQVGuiOptionsFeedback::OnSummary(CQVGuiControl* control) {
    FlipRow(control, 5);
}
void CQVGuiOptionsFeedback::OnHideInGameGUI(CQVGuiControl* control) {
    FlipRow(control, 6);
}
void CQVGuiOptionsFeedback::OnEnableToolTips(CQVGuiControl* control) {
    FlipRow(control, 7);
}

void CQVGuiOptionsFeedback::OnDefault(CQVGuiControl* control) {
    // The boxes would keep showing the old flags, so a reset that reports success is followed by
    // SetUpOptions.
    if (ResetOptions(control, &CClientOptions::SetDefaultFeedbackOptions)) {
        SetUpOptions();
    }
}

int CQVGuiOptionsFeedback::HandleInputEvent(int event, int value) {
    return HandleCheckboxRowsInput(event, value, 1);
}
