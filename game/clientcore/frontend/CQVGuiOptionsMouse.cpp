/*
 * Connects a sensitivity slider and a button-swap check box to the client's options record.
 * SetUpOptions copies the record into the controls, and the handlers copy changes the other way as
 * they happen, so nothing is held back until the screen closes. The swap handler also writes its
 * entry to the settings file. Input goes through the shared check-box handling of the base class,
 * and Default resets the record and then reloads the controls.
 */
#include "CQVGuiOptionsMouse.h"

#include "CClientOptions.h"
#include "CQVGuiManager.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CResRef.h"

CQVGuiOptionsMouse::CQVGuiOptionsMouse(CQVGuiManager* manager) : CQVGuiOptionsPanel(manager) {
    StartLoadFromLayout(CResRef("optmouse_p"), 1, 1);
    Bind(m_cSensitivity, "SLI_MOUSESEN");
    Bind(m_cSensitivityLabel, "LBL_MOUSESEN");
    Bind(m_cReverse, "CB_REVBUTTONS");
    Bind(m_cTitle, "LBL_TITLE");
    Bind(m_cDescList, "LB_DESC");
    Bind(m_cBack, "BTN_BACK");
    Bind(m_cDefault, "BTN_DEFAULT");
    Bind(m_aBars[0], "LBL_BAR1");
    Bind(m_aBars[1], "LBL_BAR2");
    Bind(m_aBars[2], "LBL_BAR3");
    Bind(m_aBars[3], "LBL_BAR4");
    StopLoadFromLayout();
    SetUpDescriptionBox();
    using Fn = CQVGuiEventFn;
    // The slider and its label carry the same description id.
    m_cSensitivity.SetUserValue(kDescSensitivity);
    m_cSensitivityLabel.SetUserValue(kDescSensitivity);
    m_cReverse.SetUserValue(kDescReverse);
    m_cSensitivity.AddEvent(CQVGuiControl::kEventEnter, this,
                            static_cast<Fn>(&CQVGuiOptionsMouse::OnEnterSlider));
    m_cSensitivity.AddEvent(CQVGuiControl::kEventLeave, this,
                            static_cast<Fn>(&CQVGuiOptionsMouse::OnExitSlider));
    // Each input that can move the slider leads to one handler, which reads the resulting value
    // instead of working out a step from the event.
    for (int event : {CQVGuiControl::kEventAccept, CQVGuiControl::kEventLeft, CQVGuiControl::kEventRight,
                      CQVGuiControl::kEventStickLeft, CQVGuiControl::kEventStickRight}) {
        m_cSensitivity.AddEvent(event, this, static_cast<Fn>(&CQVGuiOptionsMouse::OnMoveMouseSenSlider));
    }
    m_cReverse.AddEvent(CQVGuiControl::kEventEnter, this,
                        static_cast<Fn>(&CQVGuiOptionsMouse::OnEnterRevMouseButtons));
    m_cReverse.AddEvent(CQVGuiControl::kEventAccept, this,
                        static_cast<Fn>(&CQVGuiOptionsMouse::OnRevMouseButtons));
    m_cReverse.AddEvent(kEventSecondAccept, this, static_cast<Fn>(&CQVGuiOptionsMouse::OnRevMouseButtons));
    SetUpBackButton(m_cBack, 'b');
    SetUpDefaultButton(m_cDefault, static_cast<Fn>(&CQVGuiOptionsMouse::OnDefault));
    SetActiveControl(&m_cSensitivity);
    // Comes last because it fills controls that must already be bound to the layout.
    SetUpOptions();
}

CQVGuiOptionsMouse::~CQVGuiOptionsMouse() = default;

// Record to controls. Without a client the controls keep the state the layout gave them.
void CQVGuiOptionsMouse::SetUpOptions() {
    CClientOptions* options = Options();
    if (options == nullptr) {
        return;
    }
    m_cSensitivity.SetCurValue(options->m_nMouseSensitivity);
    m_cReverse.SetSelected(options->m_bReverseMouseButtons != 0);
}

void CQVGuiOptionsMouse::OnMoveMouseSenSlider(CQVGuiControl* control) {
    CClientOptions* options = Options();
    CQVGuiSlider* slider = control != nullptr ? control->AsSlider() : nullptr;
    if (options != nullptr && slider != nullptr) {
        // The record keeps one byte: 0 to 255 is stored unchanged, while a larger value would
        // wrap, 256 becoming 0.
        options->m_nMouseSensitivity = static_cast<uint8_t>(slider->GetCurValue());
    }
}

// The description follows only this screen's own slider, but the thumb pulses for whichever slider
// sent the event. OnExitSlider stops the pulse.
void CQVGuiOptionsMouse::OnEnterSlider(CQVGuiControl* control) {
    if (control == &m_cSensitivity) {
        SetDescription(kDescSensitivity);
    }
    if (CQVGuiSlider* slider = control != nullptr ? control->AsSlider() : nullptr) {
        slider->m_cThumb.m_cParams.SetPulsing(1);
    }
}

void CQVGuiOptionsMouse::OnExitSlider(CQVGuiControl* control) {
    if (CQVGuiSlider* slider = control != nullptr ? control->AsSlider() : nullptr) {
        slider->m_cThumb.m_cParams.SetPulsing(0);
    }
}

void CQVGuiOptionsMouse::OnEnterRevMouseButtons(CQVGuiControl*) {
    SetDescription(kDescReverse);
}

// Flips the record's value, not one read from the check box: 0 becomes 1 and any other value
// becomes 0. Releases are ignored, since a press and its release would otherwise cancel out.
void CQVGuiOptionsMouse::OnRevMouseButtons(CQVGuiControl* control) {
    CClientOptions* options = Options();
    if (!Pressed(control) || options == nullptr) {
        return;
    }
    options->m_bReverseMouseButtons = options->m_bReverseMouseButtons != 0 ? 0 : 1;
    // The record has already changed by now, so without an ini object the swap still holds in
    // memory and just this write is skipped.
    if (g_pQelBase != nullptr && g_pQelBase->m_pcIni != nullptr) {
        CQelString value;
        value.Format("%d", options->m_bReverseMouseButtons);
        g_pQelBase->m_pcIni->WriteIniEntry(value, CQelString(CClientOptions::kSettingsFile),
                                           CQelString("Game Options"), CQelString("Reverse Mouse Buttons"));
    }
}

void CQVGuiOptionsMouse::OnDefault(CQVGuiControl* control) {
    // ResetOptions returns 0 on a release or without a client, and the controls are then left
    // alone. After a reset they must be reloaded, or they would go on showing the old values.
    if (ResetOptions(control, &CClientOptions::SetDefaultMouseOptions)) {
        SetUpOptions();
    }
}

int CQVGuiOptionsMouse::HandleInputEvent(int event, int value) {
    // SaveRows is not overridden in this class, so Back adds no write of its own. The 1 turns on
    // scrolling of the description box.
    return HandleCheckboxRowsInput(event, value, 1);
}
