/*
 * Shows six check boxes over six neighbouring feedback bits of the client options. The constructor
 * binds the controls between StartLoadFromLayout and StopLoadFromLayout, gives each box a
 * description and loads the marks through SetupOptions. Ticking a box changes no option by itself;
 * SaveRows copies the marks back, and OnDefault resets the options and then reloads the boxes.
 */
#include "CQVGuiInGameAutoPause.h"

#include "CClientOptions.h"
#include "CResRef.h"

const uint32_t CQVGuiInGameAutoPause::kDescriptions[kBoxCount] = {42445, 42446, 48704, 42447, 48705, 48706};

CQVGuiInGameAutoPause::CQVGuiInGameAutoPause(CQVGuiManager* manager) : CQVGuiOptionsPanel(manager) {
    static const char* const kTags[kBoxCount] = {"CB_ENDROUND",    "CB_ENEMYSIGHTED", "CB_MINESIGHTED",
                                                 "CB_PARTYKILLED", "CB_ACTIONMENU",   "CB_TRIGGERS"};
    StartLoadFromLayout(CResRef("optautopause_p"), 1, 1);
    for (int i = 0; i < kBoxCount; ++i) {
        Bind(m_aBoxes[i], kTags[i]);
    }
    Bind(m_cTitle, "LBL_TITLE");
    Bind(m_cDescList, "LB_DETAILS");
    Bind(m_cDefault, "BTN_DEFAULT");
    Bind(m_cBack, "BTN_BACK");
    Bind(m_aBars[0], "LBL_BAR1");
    Bind(m_aBars[1], "LBL_BAR2");
    Bind(m_aBars[2], "LBL_BAR3");
    Bind(m_aBars[3], "LBL_BAR4");
    StopLoadFromLayout();
    SetUpDescriptionBox();
    // The order of kDescriptions must match kTags, because the same index picks the box, its text
    // and its option bit.
    for (int i = 0; i < kBoxCount; ++i) {
        m_aBoxes[i].SetUserValue(kDescriptions[i]);
        m_aBoxes[i].AddEvent(CQVGuiControl::kEventEnter, this,
                             static_cast<CQVGuiEventFn>(&CQVGuiOptionsPanel::OnEnterSlot));
    }
    SetUpDefaultButton(m_cDefault, static_cast<CQVGuiEventFn>(&CQVGuiInGameAutoPause::OnDefault));
    SetUpBackButton(m_cBack, 'b');
    SetupOptions();
    SetActiveControl(&m_aBoxes[0]);
}

CQVGuiInGameAutoPause::~CQVGuiInGameAutoPause() = default;

void CQVGuiInGameAutoPause::SetupOptions() {
    CClientOptions* options = Options();
    if (options == nullptr) {
        return;
    }
    for (int i = 0; i < kBoxCount; ++i) {
        // Box 2, for example, reads bit 11 + 2 = 13.
        m_aBoxes[i].SetSelected(options->GetFeedbackFlag(kFirstBit + i));
    }
}

void CQVGuiInGameAutoPause::SaveRows() {
    CClientOptions* options = Options();
    if (options == nullptr) {
        return;
    }
    for (int i = 0; i < kBoxCount; ++i) {
        options->SetFeedbackFlag(kFirstBit + i, m_aBoxes[i].GetSelected());
    }
}

void CQVGuiInGameAutoPause::OnDefault(CQVGuiControl* control) {
    if (ResetOptions(control, &CClientOptions::SetDefaultAutopauseOptions)) {
        // The boxes must be read again after a reset; otherwise SaveRows would later write the old
        // marks over the defaults.
        SetupOptions();
    }
}

int CQVGuiInGameAutoPause::HandleInputEvent(int event, int value) {
    return HandleCheckboxRowsInput(event, value, 0);
}
