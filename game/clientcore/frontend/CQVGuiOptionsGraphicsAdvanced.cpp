/*
 * Lets the player choose anti-aliasing, texture quality, anisotropy, the frame buffer effects,
 * soft shadows and VSync, and applies the choices together on leaving. SetUpOptions copies the
 * stored options into working members; the arrows and boxes change those members, and the three
 * text methods refresh captions and arrows from them. The back event writes the members back
 * through SetNewOptions and rebuilds the renderer if m_bReInitialize is up, while Cancel raises
 * m_bDiscard so that the same event skips both. In either case the parent screen, if there is one,
 * then reads its options again.
 */
#include "CQVGuiOptionsGraphicsAdvanced.h"

#include "C2DA.h"
#include "CClientOptions.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "COzmara.h"
#include "CQVGuiOptionsGraphics.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CResRef.h"
#include "OrvekFloatingButtonIcon.h"
#include "OzmGLExt.h"
#include "OzmGlobals.h"
#include "OzmSwitches.h"
#include "QVScreenServices.h"
#include "QelNumbers.h"

// The device queries go through pointers, so another function can be put in their place; the two
// helpers below cope with a null one.
int (*CQVGuiOptionsGraphicsAdvanced::s_pfnAntiAliasSupported)(int samples) = &OzmQueryAntiAliasingMode;
int (*CQVGuiOptionsGraphicsAdvanced::s_pfnMaximumAnisotropy)() = &OzmQueryMaximumAnisotropy;

namespace {

int AaSupported(int samples) {
    return CQVGuiOptionsGraphicsAdvanced::s_pfnAntiAliasSupported != nullptr &&
           CQVGuiOptionsGraphicsAdvanced::s_pfnAntiAliasSupported(samples) != 0;
}

int MaxAnisotropy() {
    return CQVGuiOptionsGraphicsAdvanced::s_pfnMaximumAnisotropy != nullptr
               ? CQVGuiOptionsGraphicsAdvanced::s_pfnMaximumAnisotropy()
               : 1;
}

}  // namespace

CQVGuiOptionsGraphicsAdvanced::CQVGuiOptionsGraphicsAdvanced(CQVGuiManager* manager,
                                                             CQVGuiOptionsGraphics* parent)
    : CQVGuiOptionsPanel(manager), m_pParent(parent) {
    StartLoadFromLayout(CResRef("optgraphicadv_p"), 1, 1);
    Bind(m_cTitle, "LBL_TITLE");
    Bind(m_cDescList, "LB_DESC");
    Bind(m_cAntiAlias, "BTN_ANTIALIAS");
    Bind(m_cAntiAliasLeft, "BTN_ANTIALIASLEFT");
    Bind(m_cAntiAliasRight, "BTN_ANTIALIASRIGHT");
    Bind(m_cTexQual, "BTN_TEXQUAL");
    Bind(m_cTexQualLeft, "BTN_TEXQUALLEFT");
    Bind(m_cTexQualRight, "BTN_TEXQUALRIGHT");
    Bind(m_cFrameBuffer, "CB_FRAMEBUFF");
    Bind(m_cAnisotropy, "BTN_ANISOTROPY");
    Bind(m_cAnisotropyLeft, "BTN_ANISOTROPYLEFT");
    Bind(m_cAnisotropyRight, "BTN_ANISOTROPYRIGHT");
    Bind(m_cSoftShadows, "CB_SOFTSHADOWS");
    Bind(m_cVSync, "CB_VSYNC");
    Bind(m_aBars[0], "LBL_BAR1");
    Bind(m_aBars[1], "LBL_BAR2");
    Bind(m_aBars[2], "LBL_BAR3");
    Bind(m_aBars[3], "LBL_BAR4");
    Bind(m_cBack, "BTN_BACK");
    Bind(m_cDefault, "BTN_DEFAULT");
    Bind(m_cCancel, "BTN_CANCEL");
    StopLoadFromLayout();
    SetUpDescriptionBox();
    using Fn = CQVGuiEventFn;
    // An arrow carries the same description as the value it steps, so the help text does not
    // change on the way from one to the other.
    const struct {
        CQVGuiControl* control;
        uint32_t description;
    } described[] = {
        {&m_cAntiAlias, 48713},       {&m_cAntiAliasLeft, 48713}, {&m_cAntiAliasRight, 48713},
        {&m_cTexQual, 48712},         {&m_cTexQualLeft, 48712},   {&m_cTexQualRight, 48712},
        {&m_cFrameBuffer, 48714},     {&m_cAnisotropy, 48715},    {&m_cAnisotropyLeft, 48715},
        {&m_cAnisotropyRight, 48715}, {&m_cSoftShadows, 48711},   {&m_cVSync, 48716},
    };
    for (const auto& d : described) {
        d.control->SetUserValue(d.description);
        d.control->AddEvent(CQVGuiControl::kEventEnter, this,
                            static_cast<Fn>(&CQVGuiOptionsPanel::OnEnterSlot));
    }
    // The value button steps with left and right, and the arrows step when accepted; both ways end
    // in the same handler. A hidden arrow thus does not stop the value button's events, and the
    // handlers check the limits themselves.
    const struct {
        CQVGuiButton* value;
        CQVGuiButton* left;
        CQVGuiButton* right;
        Fn onLeft;
        Fn onRight;
    } steppers[] = {
        {&m_cAntiAlias, &m_cAntiAliasLeft, &m_cAntiAliasRight,
         static_cast<Fn>(&CQVGuiOptionsGraphicsAdvanced::OnAntiAliasLeft),
         static_cast<Fn>(&CQVGuiOptionsGraphicsAdvanced::OnAntiAliasRight)},
        {&m_cTexQual, &m_cTexQualLeft, &m_cTexQualRight,
         static_cast<Fn>(&CQVGuiOptionsGraphicsAdvanced::OnTexQualLeft),
         static_cast<Fn>(&CQVGuiOptionsGraphicsAdvanced::OnTexQualRight)},
        {&m_cAnisotropy, &m_cAnisotropyLeft, &m_cAnisotropyRight,
         static_cast<Fn>(&CQVGuiOptionsGraphicsAdvanced::OnAnisotropyLeft),
         static_cast<Fn>(&CQVGuiOptionsGraphicsAdvanced::OnAnisotropyRight)},
    };
    for (const auto& s : steppers) {
        s.value->AddEvent(CQVGuiControl::kEventLeft, this, s.onLeft);
        s.value->AddEvent(CQVGuiControl::kEventStickLeft, this, s.onLeft);
        s.value->AddEvent(CQVGuiControl::kEventRight, this, s.onRight);
        s.value->AddEvent(CQVGuiControl::kEventStickRight, this, s.onRight);
        s.left->AddEvent(CQVGuiControl::kEventAccept, this, s.onLeft);
        s.right->AddEvent(CQVGuiControl::kEventAccept, this, s.onRight);
    }
    m_cFrameBuffer.AddEvent(CQVGuiControl::kEventAccept, this,
                            static_cast<Fn>(&CQVGuiOptionsGraphicsAdvanced::OnFrameBuffer));
    m_cSoftShadows.AddEvent(CQVGuiControl::kEventAccept, this,
                            static_cast<Fn>(&CQVGuiOptionsGraphicsAdvanced::OnSoftShadows));
    m_cVSync.AddEvent(CQVGuiControl::kEventAccept, this,
                      static_cast<Fn>(&CQVGuiOptionsGraphicsAdvanced::OnVSync));
    SetUpBackButton(m_cBack, 'a');
    SetUpDefaultButton(m_cDefault, static_cast<Fn>(&CQVGuiOptionsGraphicsAdvanced::OnDefault));
    m_cCancel.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cCancel.AddEvent(CQVGuiControl::kEventAccept, this,
                       static_cast<Fn>(&CQVGuiOptionsGraphicsAdvanced::OnDiscardChanges));
    OrvekAddButtonIcon(&m_cCancel, 'b');
    SetUpOptions();
    SetActiveControl(&m_cAntiAlias);
    // The help box speaks of the control that has the focus until the
    // pointer enters another.
    SetDescription(static_cast<uint32_t>(m_cAntiAlias.GetUserValue()));
    // With no supported sample count the only level left is 0, so the whole selector is disabled
    // and greyed.
    if (HighestAntiAlias() == 0) {
        m_cAntiAlias.SetEnabled(0);
        m_cAntiAliasLeft.SetEnabled(0);
        m_cAntiAliasRight.SetEnabled(0);
        m_cAntiAlias.m_cText.m_cParams.SetColor(CGuiInGame::DISABLED_TEXT);
    }
    // Has to follow SetUpOptions: the text methods it calls raise this flag, and without the reset
    // merely opening and closing the screen would rebuild the renderer.
    m_bReInitialize = 0;
    m_bDiscard = 0;
}

CQVGuiOptionsGraphicsAdvanced::~CQVGuiOptionsGraphicsAdvanced() = default;

uint32_t CQVGuiOptionsGraphicsAdvanced::AntiAliasText(int samples) {
    switch (samples) {
        case 0:
            return 48738;
        case 2:
            return 48739;
        case 4:
            return 48741;
        case 6:
            return 48744;
        case 8:
            return 48745;
        default:
            return 0;
    }
}

uint32_t CQVGuiOptionsGraphicsAdvanced::AnisotropyText(int level) {
    switch (level) {
        case 1:
            return 49002;
        case 2:
            return 49003;
        case 4:
            return 49004;
        case 8:
            return 49005;
        case 16:
            return 49006;
        default:
            return 0;
    }
}

int CQVGuiOptionsGraphicsAdvanced::HighestAntiAlias() {
    // Searched from the top, so gaps do not matter: with only 2 and 8 supported the answer is 8. A
    // result of 0 means none.
    for (int samples : {8, 6, 4, 2}) {
        if (AaSupported(samples)) {
            return samples;
        }
    }
    return 0;
}

// The stored options go into the working members first, since the text methods further down read
// those members and not the options. Default and the constructor both come through here.
void CQVGuiOptionsGraphicsAdvanced::SetUpOptions() {
    if (CClientOptions* options = Options()) {
        if (OzmCheckFrameBufferModificationsAvailable()) {
            m_bFrameBuffer = options->m_nFrameBuffer != 0;
            m_cFrameBuffer.SetSelected(m_bFrameBuffer);
        } else {
            // Where the feature is not available the box is off and disabled and the working value
            // is 0, so accepting the screen stores it as off.
            m_cFrameBuffer.SetSelected(0);
            m_cFrameBuffer.SetEnabled(0);
            m_bFrameBuffer = 0;
        }
        m_nAnisotropy = options->m_nAnisotropy;
        if (OzmCheckSoftShadowsAvailable()) {
            m_bSoftShadows = options->m_nSoftShadows != 0;
            m_cSoftShadows.SetSelected(m_bSoftShadows);
        } else {
            m_cSoftShadows.SetSelected(0);
            m_cSoftShadows.SetEnabled(0);
            m_bSoftShadows = 0;
        }
        m_bVSync = options->m_nVSync != 0;
        m_cVSync.SetSelected(m_bVSync);
        m_nAntiAlias = options->m_nAntiAlias;
        m_nTexQual = options->m_nTexQual;
    }
    SetAntiAliasText();
    SetAnisotropyText();
    C2DA table{CResRef("texpacks")};
    if (table.Load2DArray()) {
        // Rows count from 0, so three rows give a highest quality of 2; an empty table gives 0 and
        // not -1. It must be set before SetTexQualText, which compares against it for the right
        // arrow.
        m_nHighestTexQual = table.GetNumRows() - 1 > 0 ? table.GetNumRows() - 1 : 0;
        table.Unload2DArray();
        SetTexQualText();
    } else {
        // Without the table there is no texture quality to choose: the
        // selector is not shown at all (a blank one would name nothing).
        for (CQVGuiButton* control : {&m_cTexQual, &m_cTexQualLeft, &m_cTexQualRight}) {
            control->SetEnabled(0);
            control->SetVisible(0);
        }
    }
}

void CQVGuiOptionsGraphicsAdvanced::SetAntiAliasText() {
    if (const uint32_t text = AntiAliasText(m_nAntiAlias)) {
        m_cAntiAlias.SetText(QVScreenTalkText(text));
    }
    // No left arrow at 0. The right one goes at 8 or at the highest supported level: with 4 as the
    // highest it shows at 2 and is hidden at 4.
    m_cAntiAliasLeft.SetVisible(m_nAntiAlias != 0);
    m_cAntiAliasRight.SetVisible(!(m_nAntiAlias == 8 || m_nAntiAlias >= HighestAntiAlias()));
    // Any refresh counts as a change, even when the level stayed the same, so a caller that only
    // wants to display must clear the flag afterwards, as the constructor does.
    m_bReInitialize = 1;
}

void CQVGuiOptionsGraphicsAdvanced::SetAnisotropyText() {
    if (const uint32_t text = AnisotropyText(m_nAnisotropy)) {
        m_cAnisotropy.SetText(QVScreenTalkText(text));
    }
    m_cAnisotropyLeft.SetVisible(m_nAnisotropy > 1);
    m_cAnisotropyRight.SetVisible(m_nAnisotropy <= 1 ||
                                  !(m_nAnisotropy >= MaxAnisotropy() || m_nAnisotropy >= 16));
    m_bReInitialize = 1;
}

void CQVGuiOptionsGraphicsAdvanced::SetTexQualText() {
    C2DA table{CResRef("texpacks")};
    if (table.Load2DArray() && table.GetNumRows() > 0) {
        int name = 0;
        if (table.GetINTEntry(m_nTexQual, CQelString("StrrefName"), &name)) {
            m_cTexQual.SetText(QVScreenTalkText(static_cast<uint32_t>(name)));
        }
        // The right arrow follows the table's end.
        m_cTexQualLeft.SetVisible(m_nTexQual > 0);
        m_cTexQualRight.SetVisible(m_nTexQual < m_nHighestTexQual);
        m_bReInitialize = 1;
    }
    table.Unload2DArray();
}

void CQVGuiOptionsGraphicsAdvanced::OnAntiAliasLeft(CQVGuiControl* control) {
    if (!Pressed(control) || m_nAntiAlias <= 0) {
        return;
    }
    // Walks down until a supported level is found. From 8 with 6 unsupported, the first step sets
    // 6 and finds nothing, the second sets 4, and if that is supported the third is passed over.
    // From 2 no step applies, so the level ends at 0, which needs no query.
    bool found = false;
    if (m_nAntiAlias >= 8) {
        m_nAntiAlias = 6;
        found = AaSupported(6);
    }
    if (m_nAntiAlias >= 6 && !found) {
        m_nAntiAlias = 4;
        found = AaSupported(4);
    }
    if (m_nAntiAlias >= 4 && !found) {
        m_nAntiAlias = 2;
        found = AaSupported(2);
    }
    if (!found) {
        m_nAntiAlias = 0;
    }
    SetAntiAliasText();
    Sound(1);
}

void CQVGuiOptionsGraphicsAdvanced::OnAntiAliasRight(CQVGuiControl* control) {
    if (!Pressed(control) || m_nAntiAlias == 8) {
        return;
    }
    // The search upward uses a copy, so that m_nAntiAlias keeps its level when nothing higher is
    // supported. From 0 with 2 unsupported and 4 supported, the first step leaves the candidate at
    // 2 without a find, the second finds 4, and the rest are passed over.
    int candidate = m_nAntiAlias;
    bool found = false;
    if (candidate <= 0) {
        candidate = 2;
        found = AaSupported(2);
    }
    if (candidate <= 2 && !found) {
        candidate = 4;
        found = AaSupported(4);
    }
    if (candidate <= 4 && !found) {
        candidate = 6;
        found = AaSupported(6);
    }
    if (candidate <= 6 && !found && AaSupported(8)) {
        m_nAntiAlias = 8;
    } else if (found) {
        m_nAntiAlias = candidate;
    }
    SetAntiAliasText();
    Sound(1);
}

void CQVGuiOptionsGraphicsAdvanced::OnTexQualLeft(CQVGuiControl* control) {
    if (Pressed(control) && m_nTexQual > 0) {
        --m_nTexQual;
        SetTexQualText();
        Sound(1);
    }
}

void CQVGuiOptionsGraphicsAdvanced::OnTexQualRight(CQVGuiControl* control) {
    if (Pressed(control) && m_nTexQual < m_nHighestTexQual) {
        ++m_nTexQual;
        SetTexQualText();
        Sound(1);
    }
}

void CQVGuiOptionsGraphicsAdvanced::OnAnisotropyLeft(CQVGuiControl* control) {
    if (!Pressed(control) || m_nAnisotropy <= 0) {
        return;
    }
    const int old = m_nAnisotropy;
    // Halving steps through the powers of two, 16 to 8 and so on to 1. From 1 it gives 0, which is
    // no level, so the branch below puts 1 back and plays no sound.
    m_nAnisotropy /= 2;
    if (old > 1) {
        SetAnisotropyText();
        Sound(1);
    } else {
        m_nAnisotropy = 1;
        SetAnisotropyText();
    }
}

void CQVGuiOptionsGraphicsAdvanced::OnAnisotropyRight(CQVGuiControl* control) {
    // Doubling stops at the device's limit: with a maximum of 8, 4 becomes 8 and 8 stays.
    if (Pressed(control) && m_nAnisotropy < MaxAnisotropy()) {
        m_nAnisotropy *= 2;
        SetAnisotropyText();
        Sound(1);
    }
}

void CQVGuiOptionsGraphicsAdvanced::OnFrameBuffer(CQVGuiControl* control) {
    if (!Pressed(control)) {
        return;
    }
    m_bFrameBuffer = !m_bFrameBuffer;
    m_bReInitialize = 1;
    // The effect is cleared at once, not on leaving, and for either direction of the change; the
    // parent's Psi speed box shows it after its own SetUpOptions.
    g_allowPsiSpeedEffect = 0;
}

void CQVGuiOptionsGraphicsAdvanced::OnSoftShadows(CQVGuiControl* control) {
    if (Pressed(control)) {
        m_bSoftShadows = !m_bSoftShadows;
        m_bReInitialize = 1;
    }
}

void CQVGuiOptionsGraphicsAdvanced::OnVSync(CQVGuiControl* control) {
    if (Pressed(control)) {
        // Unlike the other two boxes this one asks for no renderer rebuild; the new value waits
        // here until SetNewOptions stores it.
        m_bVSync = !m_bVSync;
    }
}

void CQVGuiOptionsGraphicsAdvanced::OnDefault(CQVGuiControl* control) {
    CClientOptions* options = Options();
    if (!Pressed(control) || options == nullptr) {
        return;
    }
    // The defaults go straight into the stored options, and SetUpOptions then refills the working
    // members from them; the other way round the controls would show the old values.
    options->SetDefaultAdvancedGraphicsOptions();
    SetUpOptions();
}

void CQVGuiOptionsGraphicsAdvanced::OnDiscardChanges(CQVGuiControl* control) {
    if (!Pressed(control)) {
        return;
    }
    // Must be raised before the back step below, because HandleInputEvent looks at it there to
    // leave the working members unsaved.
    m_bDiscard = 1;
    OnBButtonPressed(control);
}

void CQVGuiOptionsGraphicsAdvanced::SetNewOptions() {
    CClientOptions* options = Options();
    if (options == nullptr) {
        return;
    }
    options->SetAntiAlias(static_cast<uint8_t>(m_nAntiAlias));
    options->SetTexQual(static_cast<uint8_t>(m_nTexQual));
    options->SetFrameBuffer(static_cast<unsigned>(m_bFrameBuffer));
    options->SetAnisotropy(static_cast<unsigned>(m_nAnisotropy));
    options->SetVSync(static_cast<unsigned>(m_bVSync));
    options->SetSoftShadows(static_cast<unsigned>(m_bSoftShadows));
    // Soft shadows need shadows, so choosing them turns shadows on; clearing them leaves shadows
    // as they are.
    if (m_bSoftShadows) {
        options->SetShadows(1);
    }
}

int CQVGuiOptionsGraphicsAdvanced::HandleInputEvent(int event, int value) {
    if (value != 0) {
        if (event == CQVGuiControl::kEventBack || event == kEventSecondBack) {
            if (m_bDiscard) {
                m_bDiscard = 0;
            } else {
                SetNewOptions();
                if (m_bReInitialize) {
                    if (CClientOptions* options = Options()) {
                        options->SetAntiAlias(static_cast<uint8_t>(m_nAntiAlias));
                    }
                    // Comes after SetNewOptions, so the renderer starts again with the new
                    // settings stored; screen size, depth and full-screen state are passed on
                    // unchanged.
                    if (g_cClientShellServices.ReInitOzmara != nullptr) {
                        g_cClientShellServices.ReInitOzmara(
                            g_nScreenWidth, g_nScreenHeight, g_nBitsPerPixel,
                            g_pOzmara != nullptr ? g_pOzmara->FullScreen() : 0, 1);
                    }
                    CQelString setting;
                    if (g_pQelBase != nullptr && g_pQelBase->m_pcIni != nullptr &&
                        g_pQelBase->m_pcIni->ReadIniEntry(setting, CQelString(CClientOptions::kSettingsFile),
                                                          CQelString("Graphics Options"),
                                                          CQelString("Disable Write-Only VBO"))) {
                        if (QelParseInt(setting.CStr()) == 1) {
                            OzmDisableVertexBufferObjectsWriteOnly();
                        } else {
                            OzmEnableVertexBufferObjectsWriteOnly();
                        }
                    }
                }
            }
            // Cleared for Cancel too, so a discarded change leaves no rebuild waiting for a later
            // closing.
            m_bReInitialize = 0;
            Sound(0);
            CloseScreen();
            // Comes last, because the options must be stored by now: SetNewOptions may have turned
            // shadows on, which the parent has to show. The member is read after CloseScreen, so
            // this panel must outlive that call.
            if (m_pParent != nullptr) {
                m_pParent->SetUpOptions();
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
