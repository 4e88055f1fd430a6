/*
 * Ties four volume sliders to the client options and the sound engine. SetUpOptions copies the
 * options into the sliders and sends music, voice and effects through OnMoveVolumeSlider, the same
 * handler that runs when the player moves a slider. Changes take effect at once and there is no
 * pending state, so closing the screen has nothing to apply. Default resets the options and then
 * takes the same path through SetUpOptions.
 */
#include "CQVGuiOptionsSound.h"

#include "CClientOptions.h"
#include "CQVGuiManager.h"
#include "CQVGuiOptionsSoundAdvanced.h"
#include "CQelSound.h"
#include "CResRef.h"

// In the order of the slider enum: entry i becomes the user value of slider i.
const uint32_t CQVGuiOptionsSound::kDescriptions[SLIDER_COUNT] = {42311, 42312, 42313, 47921};

CQVGuiOptionsSound::CQVGuiOptionsSound(CQVGuiManager* manager) : CQVGuiOptionsPanel(manager) {
    static const char* const kSliders[SLIDER_COUNT] = {"SLI_MUSIC", "SLI_VO", "SLI_FX", "SLI_MOVIE"};
    static const char* const kLabels[SLIDER_COUNT] = {"LBL_MUSIC", "LBL_VO", "LBL_FX", "LBL_MOVIE"};
    StartLoadFromLayout(CResRef("optsound_p"), 1, 1);
    // One index runs through the sliders, the labels and both name tables, so the tables must keep
    // the order of the enum.
    for (int i = 0; i < SLIDER_COUNT; ++i) {
        Bind(m_aSliders[i], kSliders[i]);
        Bind(m_aLabels[i], kLabels[i]);
    }
    Bind(m_cTitle, "LBL_TITLE");
    Bind(m_cDescList, "LB_DESC");
    Bind(m_cBack, "BTN_BACK");
    Bind(m_cDefault, "BTN_DEFAULT");
    Bind(m_cAdvanced, "BTN_ADVANCED");
    Bind(m_aBars[0], "LBL_BAR1");
    Bind(m_aBars[1], "LBL_BAR2");
    Bind(m_aBars[2], "LBL_BAR3");
    Bind(m_aBars[3], "LBL_BAR4");
    StopLoadFromLayout();
    SetUpDescriptionBox();
    using Fn = CQVGuiEventFn;
    for (int i = 0; i < SLIDER_COUNT; ++i) {
        CQVGuiSlider& slider = m_aSliders[i];
        slider.SetUserValue(kDescriptions[i]);
        slider.AddEvent(CQVGuiControl::kEventEnter, this,
                        static_cast<Fn>(&CQVGuiOptionsSound::OnEnterSlider));
        slider.AddEvent(CQVGuiControl::kEventLeave, this, static_cast<Fn>(&CQVGuiOptionsSound::OnExitSlider));
        // The handler does not look at which of these events came; it reads the slider's current
        // value.
        for (int event : {CQVGuiControl::kEventAccept, CQVGuiControl::kEventLeft, CQVGuiControl::kEventRight,
                          CQVGuiControl::kEventStickLeft, CQVGuiControl::kEventStickRight}) {
            slider.AddEvent(event, this, static_cast<Fn>(&CQVGuiOptionsSound::OnMoveVolumeSlider));
        }
        slider.AddEvent(kEventDefault, this, static_cast<Fn>(&CQVGuiOptionsSound::OnDefault));
    }
    SetUpBackButton(m_cBack, 'b');
    SetUpDefaultButton(m_cDefault, static_cast<Fn>(&CQVGuiOptionsSound::OnDefault));
    m_cAdvanced.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cAdvanced.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiOptionsSound::OnAdvanced));
    SetUpOptions();
    SetActiveControl(&m_aSliders[SLIDER_MUSIC]);
}

CQVGuiOptionsSound::~CQVGuiOptionsSound() = default;

// 45 of 60 gives 0.75, and 45 with a maximum of 0 gives 0.45. The result is not clamped, so a
// value above the maximum gives more than 1.
float CQVGuiOptionsSound::SliderShare(int value, int maximum) {
    return static_cast<float>(value) / static_cast<float>(maximum > 0 ? maximum : 100);
}

// Without client options the sliders keep the values they already have.
void CQVGuiOptionsSound::SetUpOptions() {
    CClientOptions* options = Options();
    if (options == nullptr) {
        return;
    }
    m_aSliders[SLIDER_MUSIC].SetCurValue(options->m_nMusicVolume);
    m_aSliders[SLIDER_VO].SetCurValue(options->m_nVoiceOverVolume);
    m_aSliders[SLIDER_FX].SetCurValue(options->m_nSoundEffectsVolume);
    m_aSliders[SLIDER_MOVIE].SetCurValue(options->m_nMovieVolume);
    // Calling the move handler hands the three volumes to the engine as well, so that after
    // Default the player hears the new values at once. It also stores back the value the slider
    // really holds.
    for (int i = SLIDER_MUSIC; i <= SLIDER_FX; ++i) {
        OnMoveVolumeSlider(&m_aSliders[i]);
    }
    options->m_nMovieVolume = static_cast<uint8_t>(m_aSliders[SLIDER_MOVIE].GetCurValue());
}

// The engine gets a share of the maximum while the options keep the raw slider value: 80 of 200
// sends 0.4 and stores 80. The engine and the options are tested separately, so that either can be
// absent without holding up the other.
void CQVGuiOptionsSound::OnMoveVolumeSlider(CQVGuiControl* control) {
    CQVGuiSlider* slider = control != nullptr ? control->AsSlider() : nullptr;
    CClientOptions* options = Options();
    if (slider == nullptr) {
        return;
    }
    const float volume = SliderShare(slider->GetCurValue(), slider->GetMaxValue());
    const uint8_t value = static_cast<uint8_t>(slider->GetCurValue());
    if (slider == &m_aSliders[SLIDER_MUSIC]) {
        if (g_pQelSound != nullptr) {
            g_pQelSound->SetMusicVolume(volume, 0);
        }
        if (options != nullptr) {
            options->m_nMusicVolume = value;
        }
    } else if (slider == &m_aSliders[SLIDER_VO]) {
        if (g_pQelSound != nullptr) {
            g_pQelSound->SetDialogVolume(volume);
        }
        if (options != nullptr) {
            options->m_nVoiceOverVolume = value;
        }
    } else if (slider == &m_aSliders[SLIDER_FX]) {
        if (g_pQelSound != nullptr) {
            g_pQelSound->SetSoundEffectVolume(volume);
        }
        if (options != nullptr) {
            options->m_nSoundEffectsVolume = value;
        }
    } else if (slider == &m_aSliders[SLIDER_MOVIE] && options != nullptr) {
        // The movie volume is stored for later use; no engine call goes with it.
        options->m_nMovieVolume = value;
    }
}

// The thumb pulses from here until OnExitSlider stops it, so the two handlers have to stay paired
// on every slider.
void CQVGuiOptionsSound::OnEnterSlider(CQVGuiControl* control) {
    OnEnterSlot(control);
    if (CQVGuiSlider* slider = control != nullptr ? control->AsSlider() : nullptr) {
        slider->m_cThumb.m_cParams.SetPulsing(1);
    }
}

void CQVGuiOptionsSound::OnExitSlider(CQVGuiControl* control) {
    if (CQVGuiSlider* slider = control != nullptr ? control->AsSlider() : nullptr) {
        slider->m_cThumb.m_cParams.SetPulsing(0);
    }
}

// Reached from the button, from a slider's default event, and from HandleInputEvent, which passes
// a null control.
void CQVGuiOptionsSound::OnDefault(CQVGuiControl* control) {
    CClientOptions* options = Options();
    if (!Pressed(control) || options == nullptr) {
        return;
    }
    options->SetDefaultSoundOptions();
    SetUpOptions();
}

// The advanced screen is added without closing this one.
void CQVGuiOptionsSound::OnAdvanced(CQVGuiControl* control) {
    if (Pressed(control) && m_pManager != nullptr) {
        m_pManager->AddPanel(new CQVGuiOptionsSoundAdvanced(m_pManager), 3, 1);
    }
}

// Back is used up here. Default and the second accept do their work or sound and then still reach
// the description scrolling and the base panel.
int CQVGuiOptionsSound::HandleInputEvent(int event, int value) {
    if (value != 0) {
        if (event == CQVGuiControl::kEventBack || event == kEventSecondBack) {
            Sound(0);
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
