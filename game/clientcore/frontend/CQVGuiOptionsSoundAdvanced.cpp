/*
 * Edits the environmental-audio level and the software-mixing switch as pending copies, with
 * m_bChanged noting that one was touched. SetUpOptions loads the copies from the client options
 * and the arrow and check box handlers change the copies alone. The back event in HandleInputEvent
 * stores them through SetNewOptions and, if something changed, restarts the sound engine and
 * writes the settings. Cancel takes the same way out with m_bDiscard raised, which skips that
 * work.
 */
#include "CQVGuiOptionsSoundAdvanced.h"

#include "CClientOptions.h"
#include "CGuiInGame.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CQelSound.h"
#include "CResRef.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

CQVGuiOptionsSoundAdvanced::CQVGuiOptionsSoundAdvanced(CQVGuiManager* manager) : CQVGuiOptionsPanel(manager) {
    StartLoadFromLayout(CResRef("optsoundadv_p"), 1, 1);
    Bind(m_cSoftware, "CB_FORCESOFTWARE");
    Bind(m_cLevel, "BTN_EAX");
    Bind(m_cLevelRight, "BTN_EAXRIGHT");
    Bind(m_cLevelLeft, "BTN_EAXLEFT");
    Bind(m_cTitle, "LBL_TITLE");
    Bind(m_cDescList, "LB_DESC");
    Bind(m_cBack, "BTN_BACK");
    Bind(m_cDefault, "BTN_DEFAULT");
    Bind(m_cCancel, "BTN_CANCEL");
    Bind(m_aBars[0], "LBL_BAR1");
    Bind(m_aBars[1], "LBL_BAR2");
    Bind(m_aBars[2], "LBL_BAR3");
    Bind(m_aBars[3], "LBL_BAR4");
    StopLoadFromLayout();
    SetUpDescriptionBox();
    using Fn = CQVGuiEventFn;
    m_cSoftware.SetUserValue(kDescSoftware);
    for (CQVGuiControl* control :
         {static_cast<CQVGuiControl*>(&m_cSoftware), static_cast<CQVGuiControl*>(&m_cLevel),
          static_cast<CQVGuiControl*>(&m_cLevelRight), static_cast<CQVGuiControl*>(&m_cLevelLeft)}) {
        control->AddEvent(CQVGuiControl::kEventEnter, this,
                          static_cast<Fn>(&CQVGuiOptionsSoundAdvanced::OnEnterOption));
    }
    // m_cLevel gets no handler here: it shows the level, and the two arrows change it.
    for (int event : {CQVGuiControl::kEventAccept, kEventSecondAccept}) {
        m_cSoftware.AddEvent(event, this, static_cast<Fn>(&CQVGuiOptionsSoundAdvanced::OnForceSoftware));
        m_cLevelRight.AddEvent(event, this, static_cast<Fn>(&CQVGuiOptionsSoundAdvanced::OnEAXRight));
        m_cLevelLeft.AddEvent(event, this, static_cast<Fn>(&CQVGuiOptionsSoundAdvanced::OnEAXLeft));
    }
    SetUpBackButton(m_cBack, 'b');
    SetUpDefaultButton(m_cDefault, static_cast<Fn>(&CQVGuiOptionsSoundAdvanced::OnDefault));
    m_cCancel.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cCancel.AddEvent(CQVGuiControl::kEventAccept, this,
                       static_cast<Fn>(&CQVGuiOptionsSoundAdvanced::OnDiscardChanges));
    OrvekAddButtonIcon(&m_cCancel, 'b');
    SetUpOptions();
    SetActiveControl(&m_cSoftware);
    m_bDiscard = 0;
}

CQVGuiOptionsSoundAdvanced::~CQVGuiOptionsSoundAdvanced() = default;

// A level outside 0 to 3 gets the text of level 1, so a stray value still shows something.
uint32_t CQVGuiOptionsSoundAdvanced::LevelText(int level) {
    static const uint32_t kTexts[4] = {48746, 48747, 48748, 48749};
    return level >= 0 && level <= 3 ? kTexts[level] : kTexts[1];
}

// A best level of 5 counts as 3, a negative one as 0, and without a sound engine the top is 0,
// which leaves no level to step up to.
int CQVGuiOptionsSoundAdvanced::TopLevel() {
    const int best = g_pQelSound != nullptr ? g_pQelSound->GetBestEAXAvailable() : 0;
    return best < 0 ? 0 : (best > 3 ? 3 : best);
}

void CQVGuiOptionsSoundAdvanced::SetUpOptions() {
    if (CClientOptions* options = Options()) {
        m_nLevel = options->m_nEAXLevel;
        SetEAXText();
        m_bSoftware = options->m_bForceSoftware != 0 ? 1 : 0;
        m_cSoftware.SetSelected(m_bSoftware);
        // Software mixing and a choice of level exclude each other, so the level controls are on
        // exactly when software mixing is off.
        EnableEAXControls(!m_bSoftware);
    }
    // Cleared on each load, even without options. A caller that wants the change applied later has
    // to set it again afterwards.
    m_bChanged = 0;
}

void CQVGuiOptionsSoundAdvanced::SetEAXText() {
    m_cLevel.SetText(QVScreenTalkText(LevelText(m_nLevel)));
    // An arrow is hidden where it would lead nowhere: the left one at 0, the right one at the top
    // level.
    m_cLevelLeft.SetVisible(m_nLevel != 0);
    m_cLevelRight.SetVisible(m_nLevel != TopLevel());
}

void CQVGuiOptionsSoundAdvanced::EnableEAXControls(int enable) {
    m_cLevel.SetEnabled(enable);
    m_cLevelRight.SetEnabled(enable);
    m_cLevelLeft.SetEnabled(enable);
    m_cLevel.m_cText.m_cParams.SetColor(enable ? CGuiInGame::COLOR_NEW_TEXT : CGuiInGame::DISABLED_TEXT);
}

// Copies the pending values into the options and does no more; the engine restart and the file are
// left to HandleInputEvent.
void CQVGuiOptionsSoundAdvanced::SetNewOptions() {
    if (CClientOptions* options = Options()) {
        options->m_nEAXLevel = static_cast<uint8_t>(m_nLevel);
        options->m_bForceSoftware = m_bSoftware;
    }
}

// The bound is tested here as well as through the hidden arrow, so m_nLevel cannot drop below 0.
void CQVGuiOptionsSoundAdvanced::OnEAXLeft(CQVGuiControl* control) {
    if (!Pressed(control) || m_nLevel < 1) {
        return;
    }
    --m_nLevel;
    SetEAXText();
    Sound(1);
    m_bChanged = 1;
}

// Stops at TopLevel, asked afresh each time, so the pending level is not stepped past what the
// engine offers now.
void CQVGuiOptionsSoundAdvanced::OnEAXRight(CQVGuiControl* control) {
    if (!Pressed(control) || m_nLevel >= TopLevel()) {
        return;
    }
    ++m_nLevel;
    SetEAXText();
    Sound(1);
    m_bChanged = 1;
}

void CQVGuiOptionsSoundAdvanced::OnForceSoftware(CQVGuiControl* control) {
    if (!Pressed(control)) {
        return;
    }
    const int wasOn = m_bSoftware;
    m_bSoftware = !m_bSoftware;
    if (control != nullptr && control->GetLastEventId() == kEventSecondAccept) {
        // The activation flips the mark itself; the second accept does not.
        m_cSoftware.SetSelected(m_bSoftware);
    }
    // Leaving software mixing starts again from level 0. Turning it on keeps the pending level and
    // just disables its controls.
    if (wasOn) {
        m_nLevel = 0;
        SetEAXText();
    }
    EnableEAXControls(!m_bSoftware);
    m_bChanged = 1;
}

void CQVGuiOptionsSoundAdvanced::OnEnterOption(CQVGuiControl* control) {
    SetDescription(control == &m_cSoftware ? kDescSoftware : kDescLevel);
}

void CQVGuiOptionsSoundAdvanced::OnDefault(CQVGuiControl* control) {
    CClientOptions* options = Options();
    if (!Pressed(control) || options == nullptr) {
        return;
    }
    options->SetDefaultAdvancedSoundOptions();
    SetUpOptions();
    // Must follow SetUpOptions, which clears the flag; otherwise Back would close without
    // restarting the engine or writing the file.
    m_bChanged = 1;
}

void CQVGuiOptionsSoundAdvanced::OnDiscardChanges(CQVGuiControl* control) {
    if (!Pressed(control)) {
        return;
    }
    // Raised before the back press is passed on, because HandleInputEvent reads it to tell Cancel
    // from Back.
    m_bDiscard = 1;
    OnBButtonPressed(control);
}

// Without a settings object the value is silently not written; the one held in the options stays
// in force.
void CQVGuiOptionsSoundAdvanced::WriteSetting(const char* key, int value) {
    if (g_pQelBase == nullptr || g_pQelBase->m_pcIni == nullptr) {
        return;
    }
    CQelString text;
    text.Format("%d", value);
    g_pQelBase->m_pcIni->WriteIniEntry(text, CQelString(CClientOptions::kSettingsFile),
                                       CQelString("Sound Options"), CQelString(key));
}

int CQVGuiOptionsSoundAdvanced::HandleInputEvent(int event, int value) {
    if (value != 0) {
        if (event == CQVGuiControl::kEventBack || event == kEventSecondBack) {
            Sound(0);
            if (m_bDiscard) {
                m_bDiscard = 0;
            } else {
                // Comes before the restart because ReInitialize below takes the mixing choice from
                // the options, not from the pending copy.
                SetNewOptions();
                CClientOptions* options = Options();
                if (m_bChanged && options != nullptr) {
                    if (g_pQelSound != nullptr) {
                        g_pQelSound->ReInitialize(m_nLevel, options->m_bForceSoftware == 0);
                    }
                    // The engine may settle on another level than the one asked for, so the level
                    // it reports after the restart is what gets stored and written; without an
                    // engine that is 0.
                    const int level = g_pQelSound != nullptr ? g_pQelSound->GetEAX() : 0;
                    WriteSetting("EAX", level);
                    options->m_nEAXLevel = static_cast<uint8_t>(level);
                    WriteSetting("Force Software", options->m_bForceSoftware);
                }
            }
            // Shared by both ways out: after Cancel or Back nothing counts as pending any more.
            m_bChanged = 0;
            CloseScreen();
            return 1;
        }
        if (event == kEventDefault) {
            Sound(0);
            OnDefault(nullptr);
        } else if (event == kEventSecondAccept) {
            Sound(0);
        }
        ScrollDescription(event);
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}
