#include "CQVGuiMainInterface.h"

#include <cstdio>
#include <cstring>

#include "COzmGUIImage.h"
#include "CQVGuiFloatyText.h"
#include "CQVGuiLayer.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVGuiManager.h"
#include "CGuiPalette.h"
#include "CResRef.h"
#include "QVScreenServices.h"

CQVGuiMainInterfaceServices g_cQVGuiMainInterfaceServices;

namespace {

const CQVGuiMainInterfaceServices& HudServices() {
    return g_cQVGuiMainInterfaceServices;
}

// The screen buttons in screen-index order.
const char* const kHudScreenButtonTags[CQVGuiMainInterface::kScreenButtons] = {
    "BTN_EQU", "BTN_INV", "BTN_CHAR", "BTN_ABI", "BTN_MSG", "BTN_JOU", "BTN_MAP", "BTN_OPT"};

struct HudToolTip {
    uint32_t strRef;
    uint32_t keyAction;
};
const HudToolTip kHudScreenButtonTips[CQVGuiMainInterface::kScreenButtons] = {
    {31387, 209}, {48621, 210}, {48782, 211}, {48623, 212}, {124289, 213}, {48627, 214}, {32181, 215}, {1584, 216}};

void SetHudToolTip(CQVGuiControl& control, uint32_t strRef, uint32_t keyAction) {
    control.m_nToolTipStrRef = strRef;
    control.m_nToolTipKeyAction = keyAction;
}

CQelString HudGuiString(uint32_t id) {
    const CQVGuiMainInterfaceServices& s = HudServices();
    return s.GetGUIString != nullptr ? s.GetGUIString(id) : CQelString();
}

int HudPartyCount() {
    const CQVGuiMainInterfaceServices& s = HudServices();
    return s.GetPartyCount != nullptr ? s.GetPartyCount() : 0;
}

int HudMember(int member, CQVGuiHudMember* out) {
    const CQVGuiMainInterfaceServices& s = HudServices();
    return s.GetMember != nullptr && s.GetMember(member, out) ? 1 : 0;
}

uint64_t HudPlayerId() {
    const CQVGuiMainInterfaceServices& s = HudServices();
    return s.GetPlayerCharacterId != nullptr ? s.GetPlayerCharacterId() : CQVGuiMainInterface::kNoObject;
}

int HudFlag(int (*fn)()) {
    return fn != nullptr ? fn() : 0;
}

void HudSetBorderPulsing(CQVGuiButton& button, int on) {
    CQVGuiBorderParams& p = button.m_cBorder.m_cParams;
    const int pulsing = (p.m_nFlags & CQVGuiBorderParams::kPulsing) != 0 ? 1 : 0;
    if (on && !pulsing)
        p.SetPulsingAlpha(1, 0, 1);
    else if (!on && pulsing)
        p.SetPulsingAlpha(0, 0, 0);
}

}  // namespace

CQVGuiMainInterface::CQVGuiMainInterface(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    for (int32_t& id : m_aSelectedActionIds)
        id = -1;
    CQVGuiFloatyText::m_pMainInterface = this;
    GetScaleFactors(&m_fHudScaleX, &m_fHudScaleY);

    g_scaleMipc = 1;
    StartLoadFromLayout(CResRef("mipc28x6_p"), 1, 1);
    SetFlag(kPositioned, 1);
    for (int i = 0; i < 6; ++i) {
        m_aColumns[i].Initialize(this, i, 0);
        m_aColumns[i].DimMainButton();
    }
    for (int slot = 1; slot <= 3; ++slot)
        m_aSlots[slot - 1].Initialize(this, slot);
    g_scaleMipc = 4;
    m_aSlots[3].Initialize(this, 4);
    for (int i = 0; i < 4; ++i) {
        char tag[16];
        std::snprintf(tag, sizeof(tag), "LBL_QUEUE%d", i);
        BindControl(m_aQueueIcons[i], tag, 1, 1);
    }
    g_scaleMipc = 1;
    for (int type = 0; type < CQVGuiMainInterfaceStatus::kTypes; ++type)
        m_aNotices[type].Initialize(this, type);
    m_cTargetMenu.Initialize(this);

    BindControl(m_cMoulding1, "LBL_MOULDING1", 1, 1);
    BindControl(m_cMoulding3, "LBL_MOULDING3", 1, 1);
    g_scaleMipc = 4;
    BindControl(m_cCombatBackground2, "LBL_COMBATBG2", 1, 1);
    BindControl(m_cCombatBackground3, "LBL_COMBATBG3", 1, 1);
    BindControl(m_cClearOne, "BTN_CLEARONE", 1, 1);
    BindControl(m_cClearOne2, "BTN_CLEARONE2", 1, 1);
    BindControl(m_cClearAll, "BTN_CLEARALL", 1, 1);
    BindControl(m_cActionDescription, "LBL_ACTIONDESC", 1, 1);
    BindControl(m_cActionDescriptionBackground, "LBL_ACTIONDESCBG", 1, 1);
    g_scaleMipc = 1;
    BindControl(m_cMapBorder, "LBL_MAPBORDER", 1, 1);
    BindControl(m_cMapArrow, "LBL_ARROW", 0, 1);
    BindControl(m_cMap, "LBL_MAP", 0, 1);
    {
        CQVGuiLabel view;
        BindControl(view, "LBL_MAPVIEW", 0, 1);
        m_cMapView = view.GetExtent();
    }
    BindControl(m_cMinimapButton, "BTN_MINIMAP", 1, 1);
    BindControl(m_cCombatMessage, "LBL_CMBTMODEMSG", 1, 1);
    BindControl(m_cCombatMessageBackground, "LBL_CMBTMSGBG", 1, 1);
    for (int i = 0; i < kScreenButtons; ++i)
        BindControl(m_aScreenButtons[i], kHudScreenButtonTags[i], 1, 1);
    BindControl(m_cMenuBackground, "LBL_MENUBG", 1, 1);
    BindControl(m_cArrowMargin, "LBL_ARROW_MARGIN", 1, 1);
    BindControl(m_cPause, "TB_PAUSE", 1, 1);
    BindControl(m_cSolo, "TB_SOLO", 1, 1);
    BindControl(m_cStealth, "TB_STEALTH", 1, 1);
    BindControl(m_cSwapWeapons, "BTN_SWAPWEAPONS", 1, 1);
    m_cToolTipMessage.Initialize(m_cCombatMessage.GetExtent(), &m_cCombatMessage, 1.0f);
    m_cToolTipMessage.m_cText.m_cParams.SetStrRef(kToolTipMessageRef);
    m_cCombatMessage.SetVisible(0);
    m_cCombatMessageBackground.SetVisible(0);
    m_cToolTipMessage.SetVisible(0);

    StopLoadFromLayout();
    g_scaleMipc = 0;

    const int managerWidth = m_pManager != nullptr ? m_pManager->GetWidth() : kAuthorWidth;
    const int managerHeight = m_pManager != nullptr ? m_pManager->GetHeight() : kAuthorHeight;
    const CQVGuiExtent& margin = m_cArrowMargin.GetExtent();
    const CQVGuiExtent& menu = m_cMenuBackground.GetExtent();
    const int regionTop = HudClampInt(int64_t{menu.m_nTop} + menu.m_nHeight);
    m_cTargetMenu.m_cRegion =
        CQVGuiExtent(margin.m_nLeft, regionTop, HudClampInt(int64_t{managerWidth} - 2 * int64_t{margin.m_nLeft}),
                     HudClampInt(int64_t{m_cPause.GetExtent().m_nTop} - regionTop));

    AddControl(&m_cToolTipMessage);
    if (managerWidth > 1023)
        SetExtent(CQVGuiExtent(m_cExtent.m_nLeft, m_cExtent.m_nTop, managerWidth, managerHeight));

    m_nInterfaceOffset = 0;
    m_fCombatMessageTimer = -1.0f;
    m_nMapWidth = m_cMap.GetExtent().m_nWidth;
    m_nMapHeight = m_cMap.GetExtent().m_nHeight;
    {
        CQVGuiExtent arrow = m_cMapArrow.GetExtent();
        arrow.m_nLeft = HudClampInt((int64_t{m_cMapView.m_nWidth} - arrow.m_nWidth) / 2);
        arrow.m_nTop = HudClampInt((int64_t{m_cMapView.m_nHeight} - arrow.m_nHeight) / 2);
        m_cMapArrow.SetExtent(arrow);
    }

    AddControl(&m_cIndicator);
    m_cIndicator.SetFlag(CQVGuiControl::kNoHitTest, 1);
    m_cIndicator.SetVisible(0);
    AddControl(&m_cHoverReticle);
    m_cHoverReticle.SetExtent(CQVGuiExtent(0, 0, 16, 16));
    m_cHoverReticle.SetVisible(0);
    m_cHoverReticle.SetFlag(CQVGuiControl::kNoHitTest, 1);
    m_cIndicator.SetBorderFillStyle(2);
    m_cHoverReticle.SetBorderFillStyle(2);

    m_nHudFlags |= kQueueShown;
    ShowActionQueue(0);
    m_nCombatMessageId = kDefaultMessage;
    m_bToolTipMessageShown = 0;

    const CQVGuiEventFn menuFn = static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnMenuButtonPressed);
    for (CQVGuiButton& button : m_aScreenButtons)
        button.AddEvent(CQVGuiControl::kEventAccept, this, menuFn);
    m_cMinimapButton.AddEvent(CQVGuiControl::kEventAccept, this, menuFn);
    m_cClearOne.AddEvent(CQVGuiControl::kEventAccept, this,
                         static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnClearOneButtonPressed));
    m_cClearOne2.AddEvent(CQVGuiControl::kEventAccept, this,
                          static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnClearOneButtonPressed));
    m_cClearAll.AddEvent(CQVGuiControl::kEventAccept, this,
                         static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnClearAllButtonPressed));
    m_cPause.AddEvent(CQVGuiControl::kEventAccept, this,
                      static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnPauseButtonPressed));
    m_cSolo.AddEvent(CQVGuiControl::kEventAccept, this,
                     static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnSoloButtonPressed));
    m_cStealth.AddEvent(CQVGuiControl::kEventAccept, this,
                        static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnStealthButtonPressed));
    m_cSwapWeapons.AddEvent(CQVGuiControl::kEventAccept, this,
                            static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnSwapWeaponsPressed));
    for (CQVGuiButton& button : m_aScreenButtons)
        button.SetFlag(CQVGuiControl::kTakesFocus, 0);
    for (CQVGuiButton* button : {static_cast<CQVGuiButton*>(&m_cMinimapButton), static_cast<CQVGuiButton*>(&m_cClearOne),
                                 static_cast<CQVGuiButton*>(&m_cClearOne2), static_cast<CQVGuiButton*>(&m_cClearAll),
                                 static_cast<CQVGuiButton*>(&m_cPause), static_cast<CQVGuiButton*>(&m_cSolo),
                                 static_cast<CQVGuiButton*>(&m_cStealth), &m_cSwapWeapons})
        button->SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cArrowMargin.SetVisible(0);

    if (g_cQVGuiLayer.NewImage != nullptr) {
        char fog[] = "blackdot";
        m_pFogImage = g_cQVGuiLayer.NewImage(fog);
    }
    m_cCombatMessage.SetText(CQelString());
    m_nDescriptionBottom =
        HudClampInt(int64_t{m_cActionDescription.GetExtent().m_nTop} + m_cActionDescription.GetExtent().m_nHeight);
    SetActionDescription(CQelString());
    UpdateActionDescription();

    for (int i = 0; i < kScreenButtons; ++i)
        SetHudToolTip(m_aScreenButtons[i], kHudScreenButtonTips[i].strRef, kHudScreenButtonTips[i].keyAction);
    SetHudToolTip(m_cMinimapButton, 32181, 215);
    SetHudToolTip(m_cPause, 48798, 241);
    SetHudToolTip(m_cSolo, 48799, 207);
    SetHudToolTip(m_cStealth, 247, 264);
    SetHudToolTip(m_cClearOne, 48800, 245);
    SetHudToolTip(m_cClearOne2, 48800, 245);
    SetHudToolTip(m_cClearAll, 109864, 240);
    SetHudToolTip(m_cSwapWeapons, 49127, 265);

    m_pQuickMenu = new CQVGamepadMenuIos(m_pManager, this);
    m_pQuickMenu->LayoutGamepadMenu(1);
    m_pHelpPanel = new CQVGuiHelpPanel(m_pManager, this);
    m_cFloatingHelp.SetFlag(CQVGuiControl::kVisible, 0);
    AddControl(&m_cFloatingHelp);
    BuildPartyItemButton();
}

CQVGuiMainInterface::~CQVGuiMainInterface() {
    if (CQVGuiFloatyText::m_pMainInterface == this)
        CQVGuiFloatyText::m_pMainInterface = nullptr;
    for (int i = 0; i < m_lFloatyTexts.m_nCount; ++i)
        delete m_lFloatyTexts[i];
    m_lFloatyTexts.m_nCount = 0;
    for (CQVGuiPanel* panel : {static_cast<CQVGuiPanel*>(m_pQuickMenu), static_cast<CQVGuiPanel*>(m_pHelpPanel)}) {
        if (panel != nullptr && m_pManager != nullptr && m_pManager->PanelExists(panel))
            m_pManager->RemovePanel(panel);
    }
    delete m_pQuickMenu;
    delete m_pHelpPanel;
    delete m_pFogImage;
    if (m_pManager != nullptr && m_pManager->PanelExists(this))
        m_pManager->RemovePanel(this);
}

void CQVGuiMainInterface::BindControl(CQVGuiControl& control, const char* tag, int add, int scale) {
    const CQelString name(tag);
    InitControl(control, name, add, scale);
    const int found = tag[0] != '\0' && control.GetTag() == name ? 1 : 0;
    m_lBindings.push_back(Binding{name, g_scaleMipc, found});
}

int CQVGuiMainInterface::GetUnfoundTagCount() const {
    int unfound = 0;
    for (const Binding& b : m_lBindings)
        unfound += b.m_sTag != "" && !b.m_bFound ? 1 : 0;
    return unfound;
}

void CQVGuiMainInterface::BuildPartyItemButton() {
    CQVGuiExtent e(static_cast<int>(4 * m_fHudScaleX), static_cast<int>(398 * m_fHudScaleY),
                   static_cast<int>(252 * m_fHudScaleX), static_cast<int>(96 * m_fHudScaleY));
    CQVGuiBorderParams border;
    border.SetCornerImage(CResRef("uibit_brdr_16bct"), 1);
    border.SetEdgeImage(CResRef("uibit_brdr_16bet"), 1);
    border.SetFillImage(CResRef("uibit_fill_2bt"), 1);
    border.m_nDimension = 16;
    border.m_nInnerOffset = 10;
    border.m_nInnerOffsetY = 12;
    border.m_vColor = CGuiInGame::COLOR_NEW_GREEN;
    CQVGuiTextParams text(CQelString(), CResRef("fnt_d16x16"), CGuiPalette::COLOR_NEW_HIGHLIGHT, 18, 1.0f);
    m_cPartyItemButton.Initialize(e, text, border, border);
    m_cPartyItemButton.AddEvent(CQVGuiControl::kEventAccept, this,
                                static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnCancelPartyItemSelect));
    m_cPartyItemButton.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cPartyItemButton.SetVisible(0);
    m_fPartyItemMessageTimer = 0.0f;
    AddControl(&m_cPartyItemButton);
}

// ---- Panel ----

void CQVGuiMainInterface::Update(float dt) {
    const CQVGuiMainInterfaceServices& s = HudServices();
    if (m_nDeferredMapOpen > 0) {
        if (--m_nDeferredMapOpen == 0 && m_pInGameGui != nullptr && m_pInGameGui->ShowQVInGameGui(6) &&
            s.SetInputClass != nullptr)
            s.SetInputClass(2, 0);
    }
    if (s_helpPanelDisplayTime > 0.0f) {
        s_helpPanelDisplayTime -= dt;
        if (s_helpPanelDisplayTime <= 0.0f) {
            s_helpPanelDisplayTime = -1.0f;
            HideHelp(nullptr);
        }
    }
    for (int i = m_lFloatyTexts.m_nCount - 1; i >= 0; --i) {
        if (i < m_lFloatyTexts.m_nCount)
            m_lFloatyTexts[i]->Update(dt);
    }
    if (m_fCombatMessageTimer != -1.0f) {
        m_fCombatMessageTimer -= dt;
        if (m_fCombatMessageTimer <= 0.0f) {
            m_fCombatMessageTimer = -1.0f;
            if (s.ResetPartyCombatMessage != nullptr)
                s.ResetPartyCombatMessage(kDefaultMessage);
        } else {
            // Full strength in the first half of the span, then a fade
            // from 1 to 0 over the second half.
            const float q = m_fCombatMessageTimer / m_fCombatMessageFadeSpan;
            m_cCombatMessage.m_cText.m_cParams.m_fAlpha = q < 0.5f ? q * 2.0f : 1.0f;
        }
    }
    m_cSolo.SetVisible(HudFlag(s.GetPartyTableCount) > 0);
    m_cSolo.SetSelected(HudFlag(s.GetSoloMode));
    CQVGuiHudPlayer player;
    if (s.GetPlayer != nullptr && s.GetPlayer(&player)) {
        m_cStealth.SetVisible(player.m_bStealthCapable);
        m_cStealth.SetSelected(player.m_bStealthOn);
        m_cSwapWeapons.SetVisible(player.m_bCanSwapWeapons);
    } else {
        m_cStealth.SetVisible(0);
        m_cStealth.SetSelected(0);
        m_cSwapWeapons.SetVisible(0);
    }
    m_cPause.SetSelected(HudFlag(s.GetPausedByCombat));
    const int bar = HudFlag(s.GetHideScreenBar) ? 0 : 1;
    for (CQVGuiButton& button : m_aScreenButtons)
        button.SetVisible(bar);
    m_cMenuBackground.SetVisible(bar);
}

void CQVGuiMainInterface::Draw(float dt) {
    if (!GetFlag(kDrawn))
        return;
    const uint64_t player = HudPlayerId();
    if (player == kNoObject)
        return;
    if (m_fActionMessageTimer != -1.0f) {
        m_fActionMessageTimer -= dt;
        if (m_fActionMessageTimer <= 0.0f)
            m_fActionMessageTimer = -1.0f;
    }
    UpdatePortraits();
    UpdateGameMenu();
    // The client's input processing keeps the hover object in the in-game
    // GUI.
    if (m_pInGameGui != nullptr)
        m_oidHover = m_pInGameGui->GetHoverTarget();
    UpdateIndicator(dt);
    m_cTargetMenu.StepTimers(dt);
    PopulateMenus(0);
    UpdatePartyItemUse(dt);
    // The gains notices last their seconds while the game is paused too:
    // the frame time stops then, the pause timer's goes on.
    const float noticeStep = dt > 0.0f ? dt : QVScreenPauseFrameSeconds();
    for (CQVGuiMainInterfaceStatus& notice : m_aNotices)
        notice.Update(noticeStep);
    const CQVGuiMainInterfaceServices& s = HudServices();
    ShowActionQueue(HudFlag(s.GetCombatMode));
    for (CQVGuiMainInterfaceAction& column : m_aColumns)
        column.Update(dt);
    for (CQVGuiMainInterfaceAction& column : m_cTargetMenu.m_aColumns)
        column.Update(dt);
    if ((m_nHudFlags & kQueueShown) != 0)
        UpdateActionQueue();
    if (!g_bShowIndicator)
        return;
    DrawMap(dt);
    CQVGuiPanel::Draw(dt);
    m_cTargetMenu.Draw(dt);
    if (m_lFloatyTexts.m_nCount > 0) {
        if (g_cQVGuiLayer.StartLayer != nullptr)
            g_cQVGuiLayer.StartLayer();
        // The HUD's viewport only places the texts; it is not filled, or
        // the whole screen under it would turn black.
        bool viewport = false;
        if (g_cQVGuiLayer.SetupViewport != nullptr)
            viewport = g_cQVGuiLayer.SetupViewport(m_cExtent.m_nLeft, m_cExtent.m_nTop, m_cExtent.m_nWidth,
                                                   m_cExtent.m_nHeight, Vector(-1.0f, -1.0f, -1.0f), false, 1.0f);
        for (int i = m_lFloatyTexts.m_nCount - 1; i >= 0; --i) {
            if (m_lFloatyTexts[i]->IsVisible())
                m_lFloatyTexts[i]->Draw(dt);
        }
        if (viewport && g_cQVGuiLayer.CloseViewport != nullptr)
            g_cQVGuiLayer.CloseViewport();
        if (g_cQVGuiLayer.StopLayer != nullptr)
            g_cQVGuiLayer.StopLayer();
    }
    for (int slot = 0; slot < 3; ++slot)
        m_aSlots[slot].DrawEffects(dt, slot == 0);
}

CQVGuiControl* CQVGuiMainInterface::HitCheckMouse(int x, int y) {
    if (CQVGuiControl* hit = m_cTargetMenu.HitCheckMouse(x, y))
        return hit;
    return CQVGuiPanel::HitCheckMouse(x, y);
}

void CQVGuiMainInterface::OnPanelAdded() {
    CQVGuiPanel::OnPanelAdded();
    const CQVGuiMainInterfaceServices& s = HudServices();
    if (s.EnableMouseCameraRotateToggle != nullptr)
        s.EnableMouseCameraRotateToggle(0);
}

void CQVGuiMainInterface::OnPanelRemoved() {
    if (m_pManager != nullptr) {
        if (m_pQuickMenu != nullptr && m_pManager->PanelExists(m_pQuickMenu))
            m_pManager->RemovePanel(m_pQuickMenu);
        if (m_pHelpPanel != nullptr && m_pManager->PanelExists(m_pHelpPanel))
            m_pManager->RemovePanel(m_pHelpPanel);
    }
    CQVGuiPanel::OnPanelRemoved();
}

void CQVGuiMainInterface::ResetFont() {
    CQVGuiPanel::ResetFont();
    m_cTargetMenu.ResetFont();
}

// ---- Target, combat message, tool-tip message ----

void CQVGuiMainInterface::SetTarget(uint64_t id, int) {
    if (id == m_oidTarget)
        return;
    m_oidTarget = id;
    m_fReticlePulse = -1.0f;
}

void CQVGuiMainInterface::SetCombatMessage(uint64_t id) {
    if (m_fCombatMessageTimer != -1.0f)
        return;
    const CQVGuiMainInterfaceServices& s = HudServices();
    const int autoPaused = HudFlag(s.GetAutoPaused);
    if (id == 42476 || id == 42477) {
        if (autoPaused)
            return;
    } else if (id == 47859) {
        if (autoPaused)
            return;
        m_fCombatMessageFadeSpan = kTimedMessageSeconds;
        m_fCombatMessageTimer = kTimedMessageSeconds;
    } else if (id != kDebilitatedMessage && id != kDefaultMessage) {
        m_fCombatMessageFadeSpan = kTimedMessageSeconds;
        m_fCombatMessageTimer = kTimedMessageSeconds;
    }
    m_nCombatMessageId = id;
    ApplyCombatMessageText();
}

void CQVGuiMainInterface::ApplyCombatMessageText() {
    CQVGuiTextParams& p = m_cCombatMessage.m_cText.m_cParams;
    m_cCombatMessage.SetText(HudGuiString(static_cast<uint32_t>(m_nCombatMessageId)));
    p.SetColor(CGuiPalette::COLOR_NEW_HIGHLIGHT);
    p.m_fAlpha = 1.0f;
}

void CQVGuiMainInterface::DisplayToolTipMessage() {
    m_cCombatMessage.SetVisible(0);
    m_cToolTipMessage.SetVisible(1);
    m_cCombatMessageBackground.SetVisible(1);
    m_bToolTipMessageShown = 1;
}

void CQVGuiMainInterface::RemoveToolTipMessage() {
    m_cToolTipMessage.SetVisible(0);
    const int queue = (m_nHudFlags & kQueueShown) != 0 ? 1 : 0;
    m_cCombatMessage.SetVisible(queue);
    m_cCombatMessageBackground.SetVisible(queue);
    m_bToolTipMessageShown = 0;
}

void CQVGuiMainInterface::ShowActionQueue(int shown) {
    shown = shown ? 1 : 0;
    const int was = (m_nHudFlags & kQueueShown) != 0 ? 1 : 0;
    if (shown == was)
        return;
    m_nHudFlags = static_cast<uint8_t>(shown ? m_nHudFlags | kQueueShown : m_nHudFlags & ~kQueueShown);
    for (CQVGuiLabel& icon : m_aQueueIcons)
        icon.SetVisible(shown);
    m_cCombatBackground2.SetVisible(shown);
    m_cCombatBackground3.SetVisible(shown);
    m_cClearOne.SetVisible(shown);
    m_cClearOne2.SetVisible(shown);
    m_cClearAll.SetVisible(shown);
    if (!m_bToolTipMessageShown) {
        m_cCombatMessage.SetVisible(shown);
        m_cCombatMessageBackground.SetVisible(shown);
    }
    // The message's bar never shows empty: before any message came (the
    // party's default one, "defending", is not passed on) it shows the
    // stored message.
    if (shown && m_cCombatMessage.GetText().CStr()[0] == '\0')
        ApplyCombatMessageText();
    if (!shown)
        m_fCombatMessageTimer = -1.0f;
}

// ---- Floating texts ----

void CQVGuiMainInterface::AddFloatyText(uint64_t object, const CQelString& text, const Vector& colour,
                                        float seconds) {
    CQVGuiFloatyText* entry = new CQVGuiFloatyText();
    entry->SetOwner(this);
    entry->CreateEntry(object, text, colour, seconds);
    for (int i = m_lFloatyTexts.m_nCount - 1; i >= 0; --i) {
        CQVGuiFloatyText* older = m_lFloatyTexts[i];
        if (older->m_oidObject != object)
            continue;
        ++older->m_nLines;
        if (older->m_nLines > CQVGuiFloatyText::kMaxLines) {
            RemoveFloatyText(older);
            continue;
        }
        CQVGuiExtent e = older->GetExtent();
        e.m_nTop = HudClampInt(int64_t{e.m_nTop} - e.m_nHeight);
        older->SetExtent(e);
    }
    m_lFloatyTexts.Add(entry);
}

void CQVGuiMainInterface::RemoveFloatyText(CQVGuiFloatyText* text) {
    if (text == nullptr)
        return;
    for (int i = 0; i < m_lFloatyTexts.m_nCount; ++i) {
        if (m_lFloatyTexts[i] != text)
            continue;
        for (int j = i + 1; j < m_lFloatyTexts.m_nCount; ++j)
            m_lFloatyTexts[j - 1] = m_lFloatyTexts[j];
        --m_lFloatyTexts.m_nCount;
        break;
    }
    if (m_pManager != nullptr)
        m_pManager->ForgetControl(text);
    delete text;
}

// ---- Status notices ----

void CQVGuiMainInterface::ShowFlashingStatus(int type) {
    if (type < 0 || type >= CQVGuiMainInterfaceStatus::kTypes)
        return;
    static const int kHides[CQVGuiMainInterfaceStatus::kTypes] = {-1, -1, 3, 2, 5, 4, -1, -1, -1, -1, -1, -1, -1};
    if (kHides[type] >= 0)
        m_aNotices[kHides[type]].SetVisible(0);
    m_aNotices[type].Flash();
}

void CQVGuiMainInterface::PlayStatusSound() {
    if (m_pInGameGui != nullptr)
        m_pInGameGui->UpdateStatus(101, 0);
}

// ---- Portraits ----

int CQVGuiMainInterface::MemberOfSlot(int slot) const {
    if (slot <= 1)
        return 0;
    return HudPartyCount() < 3 ? 1 : slot - 1;
}

void CQVGuiMainInterface::UpdatePortraits() {
    const CQVGuiMainInterfaceServices& s = HudServices();
    const int count = HudPartyCount();
    int slotOfMember[3] = {0, 1, 2};
    if (count == 2)
        slotOfMember[1] = 2;
    int shownSlots[3] = {0, 0, 0};
    for (int member = 0; member < 3 && member < count; ++member) {
        CQVGuiHudMember m;
        if (!HudMember(member, &m) || !m.m_bPresent)
            continue;
        CQVGuiMainInterfaceChar& slot = m_aSlots[slotOfMember[member]];
        shownSlots[slotOfMember[member]] = 1;
        slot.SetNames(m.m_szFirstName, m.m_szLastName);
        CQVGuiBorderParams& portrait = slot.m_cPortrait.m_cBorder.m_cParams;
        if (!(portrait.m_cFill == m.m_cPortrait))
            portrait.SetFillImage(m.m_cPortrait, 0);
        slot.m_cVitality.SetMaxValue(m.m_nMaxHitPoints);
        slot.m_cVitality.SetCurValue(m.m_nCurrentHitPoints);
        slot.m_cVitality.m_cProgress.m_cParams.m_vColor = m.m_bPoisoned ? CGuiInGame::COLOR_GREEN : CGuiInGame::COLOR_RED;
        if (m.m_nMaxPsi == 0) {
            slot.m_cPsi.SetMaxValue(1);
            slot.m_cPsi.SetCurValue(0);
        } else {
            slot.m_cPsi.SetMaxValue(m.m_nMaxPsi);
            slot.m_cPsi.SetCurValue(m.m_nCurrentPsi);
        }
        slot.SetNumbers(m.m_nCurrentHitPoints, m.m_nMaxHitPoints, m.m_nCurrentPsi, m.m_nMaxPsi, m.m_nLevel & 0xFF,
                        m.m_nExperienceToLevel);
        int state = 0;
        int good = 0, bad = 0;
        if (m.m_bDisabled) {
            state = CQVGuiMainInterfaceChar::kDisabled;
        } else if (m.m_bCanLevelUp) {
            if (HudFlag(s.GetAutoLevelCompanions) && !m.m_bIsPlayerCreature && !m.m_bPlayerCreated) {
                if (s.AutoLevelUp != nullptr)
                    s.AutoLevelUp(member);
            } else {
                state = CQVGuiMainInterfaceChar::kLevelUp;
                if (m.m_bLevelUpSound) {
                    if (m_pInGameGui != nullptr)
                        m_pInGameGui->UpdateStatus(100, 0);
                    if (s.ClearLevelUpSound != nullptr)
                        s.ClearLevelUpSound(member);
                }
            }
        } else if (m.m_bDebilitated) {
            state = CQVGuiMainInterfaceChar::kDebilitated;
            if (member == 0)
                SetCombatMessage(kDebilitatedMessage);
        } else {
            good = m.m_nGoodEffects;
            bad = m.m_nBadEffects;
        }
        // Only the leader's recovery lifts the leader's message: a healthy
        // companion does not take it away while the leader is still down.
        if (!m.m_bDebilitated && member == 0 && m_nCombatMessageId == kDebilitatedMessage)
            SetCombatMessage(kDefaultMessage);
        slot.Show(1, state, good, bad);
    }
    for (int slot = 0; slot < 3; ++slot) {
        if (!shownSlots[slot])
            m_aSlots[slot].Show(0, 0, 0, 0);
    }
}

void CQVGuiMainInterface::UpdateGameMenu() {
    const CQVGuiMainInterfaceServices& s = HudServices();
    HudSetBorderPulsing(m_aScreenButtons[1], HudFlag(s.HasPartyItems));
    HudSetBorderPulsing(m_aScreenButtons[5], HudFlag(s.HasNewJournalEntries));
}

// ---- Clearing actions ----

void CQVGuiMainInterface::ClearAllActions() {
    if (HudPlayerId() == kNoObject)
        return;
    const CQVGuiMainInterfaceServices& s = HudServices();
    if (s.ClearPlayerActions != nullptr)
        s.ClearPlayerActions();
    if (m_pManager != nullptr)
        m_pManager->PlayGuiSound(0);
    m_fReticlePulse = -1.0f;
    m_fActionMessageTimer = -1.0f;
}

void CQVGuiMainInterface::ClearOneAction() {
    if (!m_cClearOne.IsVisible())
        return;
    const CQVGuiMainInterfaceServices& s = HudServices();
    if (s.ShowTutorialWindow != nullptr && s.ShowTutorialWindow(32))
        return;
    OnCombatYButton();
}

void CQVGuiMainInterface::OnCombatYButton() {
    const CQVGuiMainInterfaceServices& s = HudServices();
    if (s.RemoveLastCombatAction != nullptr)
        s.RemoveLastCombatAction();
}

void CQVGuiMainInterface::SetupPauseGuiExtent(CQVGuiExtent& extent) {
    const float scalar = g_cQVGuiLayer.GetTextScalar != nullptr ? g_cQVGuiLayer.GetTextScalar() : 1.0f;
    int64_t y = HudFloatToInt(11.0f * scalar);
    if (!HudFlag(HudServices().GetHideScreenBar))
        y += int64_t{m_aScreenButtons[0].GetExtent().m_nTop} + m_aScreenButtons[0].GetExtent().m_nHeight - 1;
    const int width = m_pManager != nullptr ? m_pManager->GetWidth() : kAuthorWidth;
    extent.m_nLeft = HudFloatToInt(static_cast<float>(int64_t{width} - extent.m_nWidth) - 6.0f * scalar);
    extent.m_nTop = HudClampInt(y);
}

// ---- Control handlers ----

int CQVGuiMainInterface::ScreenIndexOf(const CQVGuiControl* control) const {
    for (int i = 0; i < kScreenButtons - 1; ++i) {
        if (control == &m_aScreenButtons[i])
            return i;
    }
    return control == &m_cMinimapButton ? 6 : 7;
}

void CQVGuiMainInterface::OnMenuButtonPressed(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0 || m_pInGameGui == nullptr)
        return;
    if (m_pInGameGui->ShowQVInGameGui(ScreenIndexOf(control))) {
        const CQVGuiMainInterfaceServices& s = HudServices();
        if (s.SetInputClass != nullptr)
            s.SetInputClass(2, 1);
    }
}

void CQVGuiMainInterface::OnClearOneButtonPressed(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() != 0)
        ClearOneAction();
}

void CQVGuiMainInterface::OnClearAllButtonPressed(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() != 0)
        ClearAllActions();
}

void CQVGuiMainInterface::OnPauseButtonPressed(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    const CQVGuiMainInterfaceServices& s = HudServices();
    if (s.TogglePause != nullptr)
        s.TogglePause();
    if (s.ShowTutorialWindow != nullptr)
        s.ShowTutorialWindow(6);
}

void CQVGuiMainInterface::OnSoloButtonPressed(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() != 0 && m_pInGameGui != nullptr)
        m_pInGameGui->ShowSoloModeQuery(0);
}

void CQVGuiMainInterface::OnStealthButtonPressed(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    const CQVGuiMainInterfaceServices& s = HudServices();
    CQVGuiHudPlayer player;
    if (s.GetPlayer != nullptr && s.GetPlayer(&player) && player.m_bStealthCapable && s.RunStealthAction != nullptr)
        s.RunStealthAction();
}

void CQVGuiMainInterface::OnSwapWeaponsPressed(CQVGuiControl*) {
    const CQVGuiMainInterfaceServices& s = HudServices();
    CQVGuiHudPlayer player;
    if (s.GetPlayer != nullptr && s.GetPlayer(&player) && s.SwapWeapons != nullptr)
        s.SwapWeapons();
}

void CQVGuiMainInterface::OnCharacterClicked(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() == 0)
        return;
    const CQVGuiMainInterfaceServices& s = HudServices();
    const int slot = static_cast<int>(control->GetUserValue());
    CGuiInGame* gui = m_pInGameGui;
    if (gui != nullptr && gui->m_bChoosingPartyMember) {
        gui->m_nChosenPartyMember = slot - 1 == 2 && HudPartyCount() < 3 ? 1 : slot - 1;
        if (s.UseItemOnChosenMember == nullptr || !s.UseItemOnChosenMember(gui->m_oidItemToUse | 0x40000000))
            ResetPartyMemberItemUse();
        return;
    }
    if (slot == 1) {
        CQVGuiHudMember leader;
        if (!HudMember(0, &leader) || !leader.m_bPresent)
            return;
        control->SetUserValue(slot);
        CQVGuiButton& target = leader.m_bCanLevelUp ? m_aScreenButtons[2] : m_aScreenButtons[0];
        if (gui != nullptr && gui->ShowQVInGameGui(ScreenIndexOf(&target)) && s.SetInputClass != nullptr)
            s.SetInputClass(2, 1);
        return;
    }
    const int member = MemberOfSlot(slot);
    CQVGuiHudMember m;
    if (HudMember(member, &m) && m.m_bPresent && !m.m_bDisabled && s.ChangeCharacter != nullptr)
        s.ChangeCharacter(member);
}

void CQVGuiMainInterface::OnCharacterEntered(CQVGuiControl* control) {
    if (control != nullptr && m_pInGameGui != nullptr && m_pInGameGui->m_bChoosingPartyMember)
        m_pInGameGui->m_nChosenPartyMember = static_cast<int>(control->GetUserValue()) - 1;
}

void CQVGuiMainInterface::OnCharacterExited(CQVGuiControl*) {
    if (m_pInGameGui != nullptr && m_pInGameGui->m_bChoosingPartyMember)
        m_pInGameGui->m_nChosenPartyMember = -1;
}

void CQVGuiMainInterface::OnCancelPartyItemSelect(CQVGuiControl* control) {
    if (control != nullptr && control->GetLastEventValue() != 0)
        ResetPartyMemberItemUse();
}

void CQVGuiMainInterface::ResetPartyMemberItemUse() {
    if (m_pInGameGui != nullptr) {
        m_pInGameGui->m_bChoosingPartyMember = 0;
        m_pInGameGui->m_nChosenPartyMember = -1;
    }
}

void CQVGuiMainInterface::ShowHudMessage(uint32_t id, float seconds) {
    m_nPartyItemMessage = static_cast<int32_t>(id);
    m_fPartyItemMessageTimer = seconds;
}

// ---- Party item use ----

void CQVGuiMainInterface::UpdatePartyItemUse(float dt) {
    const CQVGuiMainInterfaceServices& s = HudServices();
    CGuiInGame* gui = m_pInGameGui;
    if (gui != nullptr && gui->m_bChoosingPartyMember && HudFlag(s.IsLeaderIncapacitated))
        gui->m_bChoosingPartyMember = 0;
    if (gui != nullptr && gui->m_bChoosingPartyMember) {
        m_fPartyItemMessageTimer = 0.0f;
        const int chosen = gui->m_nChosenPartyMember;
        int member = -1;
        int usable = 0;
        if (chosen >= 0) {
            member = chosen == 2 && HudPartyCount() == 3 ? 2 : 1;
            usable = s.CanMemberUseItem != nullptr && s.CanMemberUseItem(member, gui->m_oidItemToUse) ? 1 : 0;
        }
        const int32_t key = chosen < 0 ? -1 : member * 2 + usable;
        CQVGuiHudMember m;
        if (key != m_nPartyItemTextKey) {
            m_nPartyItemTextKey = key;
            if (chosen < 0) {
                m_sScratch = HudGuiString(124446) + CQelString("\n") + HudGuiString(124449);
            } else {
                const char* name = HudMember(member, &m) ? m.m_szFirstName : "";
                m_sScratch = HudGuiString(usable ? 124447 : 124448) + CQelString(" ") + CQelString(name) +
                             CQelString("\n") + HudGuiString(124449);
            }
            m_cPartyItemButton.SetText(m_sScratch);
        }
        m_cPartyItemButton.m_cText.m_cParams.SetColor(CGuiPalette::COLOR_NEW_HIGHLIGHT);
        m_cPartyItemButton.SetEnabled(1);
        m_cPartyItemButton.SetVisible(1);
        return;
    }
    if (m_fPartyItemMessageTimer > 0.0f) {
        m_fPartyItemMessageTimer -= dt;
        if (m_fPartyItemMessageTimer > 0.0f) {
            const int32_t key = -1000 - m_nPartyItemMessage;
            if (key != m_nPartyItemTextKey) {
                m_nPartyItemTextKey = key;
                m_cPartyItemButton.SetText(HudGuiString(static_cast<uint32_t>(m_nPartyItemMessage)));
            }
            m_cPartyItemButton.SetEnabled(0);
            m_cPartyItemButton.m_cText.m_cParams.SetColor(CGuiPalette::COLOR_NEW_HIGHLIGHT);
            m_cPartyItemButton.SetVisible(1);
            return;
        }
        m_fPartyItemMessageTimer = 0.0f;
    }
    m_cPartyItemButton.SetVisible(0);
}
