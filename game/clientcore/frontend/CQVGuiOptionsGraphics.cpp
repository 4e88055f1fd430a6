/*
 * Lets the player set brightness, shadows, grass and the Psi speed effect, and opens the
 * display-mode list and the advanced screen. The handlers write the client options or the
 * renderer's globals directly, and SetUpOptions goes the other way, bringing the controls in line
 * with the stored values; it runs on opening, after Default and when the advanced screen closes. A
 * change of the Psi speed effect also raises m_bReInitialize, which the back event turns into one
 * rebuild of the renderer. SetUpOptions and OnShadows both keep soft shadows from being on without
 * shadows.
 */
#include "CQVGuiOptionsGraphics.h"

#include "CClientOptions.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "COzmara.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiOptionsGraphicsAdvanced.h"
#include "CQVGuiOptionsResolution.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CResRef.h"
#include "GLRender.h"
#include "OrvekLocalizedStrings.h"
#include "OzmGlobals.h"
#include "OzmSwitches.h"
#include "QVScreenServices.h"
#include "QelNumbers.h"

namespace {

// The value of a "Graphics Options" key of the settings file, when present.
bool GraphicsSetting(const char* key, CQelString& value) {
    // The checks run left to right, so a missing base object or settings object reads as an absent
    // key.
    return g_pQelBase != nullptr && g_pQelBase->m_pcIni != nullptr &&
           g_pQelBase->m_pcIni->ReadIniEntry(value, CQelString(CClientOptions::kSettingsFile),
                                             CQelString("Graphics Options"), CQelString(key)) != 0;
}

}  // namespace

CQVGuiOptionsGraphics::CQVGuiOptionsGraphics(CQVGuiManager* manager, int inGame)
    : CQVGuiOptionsPanel(manager) {
    StartLoadFromLayout(CResRef("optgraphics_p"), 1, 1);
    Bind(m_cGamma, "SLI_GAMMA");
    Bind(m_cTitle, "LBL_TITLE");
    Bind(m_cDescList, "LB_DESC");
    Bind(m_cGammaLabel, "LBL_GAMMA");
    Bind(m_cResolutionLabel, "LBL_RESOLUTION");
    Bind(m_cResolution, "BTN_RESOLUTION");
    Bind(m_cResolutionLeft, "BTN_RESOLUTIONLEFT");
    Bind(m_cResolutionRight, "BTN_RESOLUTIONRIGHT");
    Bind(m_cShadows, "CB_SHADOWS");
    Bind(m_cGrass, "CB_GRASS");
    Bind(m_cPsiSpeed, "CB_PSISPEED");
    Bind(m_cAdvanced, "BTN_ADVANCED");
    Bind(m_cBack, "BTN_BACK");
    Bind(m_cDefault, "BTN_DEFAULT");
    Bind(m_aBars[0], "LBL_BAR1");
    Bind(m_aBars[1], "LBL_BAR2");
    Bind(m_aBars[2], "LBL_BAR3");
    Bind(m_aBars[3], "LBL_BAR4");
    StopLoadFromLayout();
    SetUpDescriptionBox();
    using Fn = CQVGuiEventFn;
    m_cGamma.SetUserValue(kDescGamma);
    m_cGammaLabel.SetUserValue(kDescGamma);
    m_cResolutionLabel.SetUserValue(48707);
    m_cResolution.SetUserValue(48707);
    m_cResolutionLeft.SetUserValue(48707);
    m_cResolutionRight.SetUserValue(48707);
    m_cShadows.SetUserValue(48708);
    m_cGrass.SetUserValue(48709);
    m_cPsiSpeed.SetUserValue(kDescPsiSpeed);
    m_cAdvanced.SetUserValue(48710);
    m_cPsiSpeed.SetText(CQelString(GetLocalizedCustomString(0)));
    m_cGamma.AddEvent(CQVGuiControl::kEventEnter, this,
                      static_cast<Fn>(&CQVGuiOptionsGraphics::OnEnterSlider));
    m_cGamma.AddEvent(CQVGuiControl::kEventLeave, this,
                      static_cast<Fn>(&CQVGuiOptionsGraphics::OnExitSlider));
    for (int event : {CQVGuiControl::kEventAccept, CQVGuiControl::kEventLeft, CQVGuiControl::kEventRight,
                      CQVGuiControl::kEventStickLeft, CQVGuiControl::kEventStickRight}) {
        m_cGamma.AddEvent(event, this, static_cast<Fn>(&CQVGuiOptionsGraphics::OnMoveGammaSlider));
    }
    m_cGamma.AddEvent(kEventDefault, this, static_cast<Fn>(&CQVGuiOptionsGraphics::OnDefault));
    const struct {
        CQVGuiButton* control;
        Fn handler;
    } slots[] = {
        {&m_cResolution, static_cast<Fn>(&CQVGuiOptionsGraphics::OnResolution)},
        {&m_cShadows, static_cast<Fn>(&CQVGuiOptionsGraphics::OnShadows)},
        {&m_cGrass, static_cast<Fn>(&CQVGuiOptionsGraphics::OnGrass)},
        {&m_cPsiSpeed, static_cast<Fn>(&CQVGuiOptionsGraphics::OnPsiSpeed)},
    };
    for (const auto& slot : slots) {
        slot.control->SetFlag(CQVGuiControl::kTakesFocus, 0);
        slot.control->AddEvent(CQVGuiControl::kEventEnter, this,
                               static_cast<Fn>(&CQVGuiOptionsGraphics::OnEnterCheck));
        slot.control->AddEvent(CQVGuiControl::kEventAccept, this, slot.handler);
    }
    m_cAdvanced.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cAdvanced.AddEvent(CQVGuiControl::kEventAccept, this,
                         static_cast<Fn>(&CQVGuiOptionsGraphics::OnAdvanced));
    SetUpBackButton(m_cBack, 'b');
    SetUpDefaultButton(m_cDefault, static_cast<Fn>(&CQVGuiOptionsGraphics::OnDefault));
    SetUpOptions();
    SetActiveControl(&m_cGamma);
    m_bReInitialize = 0;
    m_bInGame = inGame;
    // Only the colours change here: the button is not disabled, so that a press still reaches
    // OnResolution, which tells the player why no mode can be chosen.
    if (inGame) {
        m_cResolution.m_cBorder.m_cParams.m_vColor = CGuiInGame::DISABLED_TEXT;
        m_cResolution.m_cHilight.m_cParams.m_vColor = CGuiInGame::DISABLED_TEXT;
        m_cResolution.m_cText.m_cParams.SetDefaultColor(CGuiInGame::COLOR_NEW_GREEN);
        m_cResolution.m_cText.m_cParams.RestoreDefaultColor();
    }
}

CQVGuiOptionsGraphics::~CQVGuiOptionsGraphics() = default;

CQelString CQVGuiOptionsGraphics::DescriptionText(uint32_t stringId) {
    // The effect's help is a custom string, so its marker id must be caught before the base class
    // looks it up.
    if (stringId == kDescPsiSpeed) {
        return CQelString(GetLocalizedCustomString(1));
    }
    return CQVGuiOptionsPanel::DescriptionText(stringId);
}

// A higher value gives a lower gamma. With a maximum of 100, value 0 gives 2 - 1.77 * 0.15 =
// 1.7345 and value 50 gives 2 - 1.77 * 0.65 = 0.8495; from 85 upwards the share is held at 100, so
// the result stays at 0.23.
float CQVGuiOptionsGraphics::GammaFor(int value, int maximum) {
    const int share = value + 15 < 100 ? value + 15 : 100;
    return 2.0f - 1.77f * static_cast<float>(share) / static_cast<float>(maximum > 0 ? maximum : 100);
}

void CQVGuiOptionsGraphics::OnMoveGammaSlider(CQVGuiControl* control) {
    CQVGuiSlider* slider = control != nullptr ? control->AsSlider() : nullptr;
    if (slider == nullptr) {
        return;
    }
    if (g_pOzmara != nullptr) {
        g_pOzmara->ResetGammaRamp(GammaFor(slider->GetCurValue(), slider->GetMaxValue()), 0);
    }
    if (CClientOptions* options = Options()) {
        // Stored in a byte, so the slider's value has to stay within 0 to 255.
        options->m_nBrightness = static_cast<uint8_t>(slider->GetCurValue());
    }
}

void CQVGuiOptionsGraphics::OnEnterSlider(CQVGuiControl* control) {
    if (control == &m_cGamma) {
        SetDescription(kDescGamma);
    }
    if (CQVGuiSlider* slider = control != nullptr ? control->AsSlider() : nullptr) {
        slider->m_cThumb.m_cParams.SetPulsing(1);
    }
}

void CQVGuiOptionsGraphics::OnExitSlider(CQVGuiControl* control) {
    if (CQVGuiSlider* slider = control != nullptr ? control->AsSlider() : nullptr) {
        slider->m_cThumb.m_cParams.SetPulsing(0);
    }
}

// The controls pointed at here take no focus, so the brightness slider keeps
// it; it lets go of its highlight, so that pointing at it again shows its help.
void CQVGuiOptionsGraphics::OnEnterCheck(CQVGuiControl* control) {
    OnEnterSlot(control);
    if (control != &m_cGamma && m_cGamma.IsActive()) {
        m_cGamma.HandleInputEvent(CQVGuiControl::kEventLeave, 1);
    }
}

// The display-mode button reads as the mode the game shows now.
void CQVGuiOptionsGraphics::ShowDisplayMode() {
    CQelString mode;
    mode.Format("%d x %d", static_cast<int>(g_nScreenWidth), static_cast<int>(g_nScreenHeight));
    m_cResolution.SetText(mode);
}

void CQVGuiOptionsGraphics::SetUpOptions() {
    CClientOptions* options = Options();
    if (options == nullptr) {
        return;
    }
    ShowDisplayMode();
    m_cGamma.SetCurValue(options->m_nBrightness);
    // The handler reads the slider, so the stored brightness has to be in it first; the call then
    // sets the gamma ramp as well, which makes a reset to the defaults visible at once.
    OnMoveGammaSlider(&m_cGamma);
    // Soft shadows imply shadows. The advanced screen may have turned soft shadows on, and the box
    // below must then show shadows as on, so this comes before m_cShadows is set.
    if (options->m_nSoftShadows != 0) {
        options->SetShadows(1);
    }
    m_cShadows.SetSelected(options->m_nShadows != 0);
    m_cGrass.SetSelected(options->m_nGrass != 0);
    m_cPsiSpeed.SetSelected(g_allowPsiSpeedEffect != 0);
}

void CQVGuiOptionsGraphics::OnShadows(CQVGuiControl* control) {
    CClientOptions* options = Options();
    if (!Pressed(control) || options == nullptr) {
        return;
    }
    options->SetShadows(options->m_nShadows == 0 ? 1 : 0);
    // Reads the value just set: with shadows off, soft shadows go off too, or the next
    // SetUpOptions would turn shadows back on.
    if (options->m_nShadows == 0) {
        options->SetSoftShadows(0);
    }
}

void CQVGuiOptionsGraphics::OnGrass(CQVGuiControl* control) {
    CClientOptions* options = Options();
    if (Pressed(control) && options != nullptr) {
        options->SetGrass(options->m_nGrass == 0 ? 1 : 0);
    }
}

void CQVGuiOptionsGraphics::OnPsiSpeed(CQVGuiControl* control) {
    if (!Pressed(control)) {
        return;
    }
    const int wasOn = g_allowPsiSpeedEffect != 0;
    g_allowPsiSpeedEffect = wasOn ? 0 : 1;
    if (wasOn) {
        OzmDisableSpeedBlur();
    } else {
        // The blur comes back at once only if the game asks for it now; otherwise only the
        // permission is given.
        if (g_gameWantsSpeedBlur) {
            GLRender::m_bSpeedBlurEnabled = true;
        }
        // The effect is switched on together with the frame buffer option; in turn, changing that
        // option on the advanced screen switches the effect off.
        if (CClientOptions* options = Options()) {
            options->SetFrameBuffer(1);
        }
    }
    // Raised for either direction and not taken back by a second press; the renderer is rebuilt
    // when the screen closes, not here.
    m_bReInitialize = 1;
}

void CQVGuiOptionsGraphics::OnResolution(CQVGuiControl* control) {
    if (!Pressed(control) || m_pManager == nullptr) {
        return;
    }
    // The mode list is for outside play. In play the interface's own message box says so instead,
    // and since that box belongs to the interface, its cancel button and callback are set afresh
    // before it is shown. Without an interface or a box the press does nothing.
    if (m_bInGame) {
        CGuiInGame* gui = QVScreenInGameGui();
        CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
        if (box != nullptr) {
            box->SetAllowCancel(0);
            box->SetCallback(nullptr, nullptr);
            box->SetMessage(kStrNoModeChangeInPlay);
            m_pManager->AddPanel(box, 1, 1);
        }
        return;
    }
    auto* list = new CQVGuiOptionsResolution(m_pManager);
    list->CenterPanel();
    m_pManager->AddPanel(list, 1, 1);
}

void CQVGuiOptionsGraphics::OnAdvanced(CQVGuiControl* control) {
    if (Pressed(control) && m_pManager != nullptr) {
        // Passing this panel as parent lets the advanced screen call SetUpOptions here when it
        // closes; this panel has to live until then.
        m_pManager->AddPanel(new CQVGuiOptionsGraphicsAdvanced(m_pManager, this), 3, 1);
    }
}

void CQVGuiOptionsGraphics::OnDefault(CQVGuiControl* control) {
    CClientOptions* options = Options();
    if (!Pressed(control) || options == nullptr) {
        return;
    }
    options->SetDefaultGraphicsOptions();
    SetUpOptions();
}

void CQVGuiOptionsGraphics::ReInitializeRenderer() {
    CQelString value;
    // This switch is set before the renderer is rebuilt, the write-only one after it.
    if (GraphicsSetting("Disable Vertex Buffer Objects", value) && QelParseInt(value.CStr()) == 1) {
        OzmDisableVertexBufferObjects();
    }
    if (g_cClientShellServices.ReInitOzmara != nullptr) {
        // Size, depth and full-screen state are passed on as they are now; a null hook skips this
        // step.
        g_cClientShellServices.ReInitOzmara(g_nScreenWidth, g_nScreenHeight, g_nBitsPerPixel,
                                            g_pOzmara != nullptr ? g_pOzmara->FullScreen() : 0, 1);
    }
    // An absent key leaves the switch as it is; a value of 1 disables, any other result enables.
    if (GraphicsSetting("Disable Write-Only VBO", value)) {
        if (QelParseInt(value.CStr()) == 1) {
            OzmDisableVertexBufferObjectsWriteOnly();
        } else {
            OzmEnableVertexBufferObjectsWriteOnly();
        }
    }
}

int CQVGuiOptionsGraphics::HandleInputEvent(int event, int value) {
    if (value != 0) {
        if (event == CQVGuiControl::kEventBack || event == kEventSecondBack) {
            Sound(0);
            // The members are still used after CloseScreen, so the panel must outlive that call.
            // Clearing the flag afterwards keeps a later closing of the same panel from rebuilding
            // again.
            CloseScreen();
            if (m_bReInitialize) {
                ReInitializeRenderer();
                m_bReInitialize = 0;
            }
            return 1;
        }
        if (event == kEventDefault) {
            Sound(0);
            OnDefault(nullptr);
        } else if (event == kEventSecondAccept) {
            Sound(0);
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}
