#include "CQVGuiMainInterfaceChar.h"

#include <cstdio>
#include <cstring>

#include "CQVGuiDrawable.h"
#include "CQVGuiLayer.h"
#include "CQVGuiMainInterface.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"

namespace {

// The tool tip's talk-table labels: vitality, psi, level, experience.
constexpr uint32_t kSlotVitalityLabel = 1061;
constexpr uint32_t kSlotPsiLabel = 1060;
constexpr uint32_t kSlotLevelLabel = 32154;
constexpr uint32_t kSlotExperienceLabel = 109865;

void BindSlotControl(CQVGuiPanel* owner, CQVGuiControl& control, const char* format, int slot, int add) {
    char tag[32];
    std::snprintf(tag, sizeof(tag), format, slot);
    if (CQVGuiMainInterface* hud = dynamic_cast<CQVGuiMainInterface*>(owner))
        hud->BindControl(control, tag, add, 1);
    else
        owner->InitControl(control, CQelString(tag), add, 1);
}

float HudSlotTextScalar() {
    return g_cQVGuiLayer.GetTextScalar != nullptr ? g_cQVGuiLayer.GetTextScalar() : 1.0f;
}

}  // namespace

void CQVGuiMainInterfaceChar::Initialize(CQVGuiPanel* owner, int slot) {
    m_nSlot = slot;
    if (owner == nullptr)
        return;
    BindSlotControl(owner, m_cPortrait, "LBL_CHAR%d", slot, 1);
    BindSlotControl(owner, m_cVitality, "PB_VIT%d", slot, 1);
    BindSlotControl(owner, m_cPsi, "PB_PSI%d", slot, 1);
    BindSlotControl(owner, m_cLevelUp, "LBL_LEVELUP%d", slot, 1);
    BindSlotControl(owner, m_cBackPlate, "LBL_BACK%d", slot, 1);
    BindSlotControl(owner, m_cDebilitated, "LBL_DEBILATATED%d", slot, 1);
    BindSlotControl(owner, m_cDisabled, "LBL_DISABLED%d", slot, 1);
    BindSlotControl(owner, m_cGoodEffect, "LBL_CMBTEFCTINC%d", slot, 0);
    BindSlotControl(owner, m_cBadEffect, "LBL_CMBTEFCTRED%d", slot, 0);
    BindSlotControl(owner, m_cButton, "BTN_CHAR%d", slot, 1);
    m_cLevelUp.m_cBorder.m_cParams.SetPulsingAlpha(1, 1, 1);
    // The stacks are drawn inside a viewport on the portrait.
    const CQVGuiExtent& portrait = m_cPortrait.GetExtent();
    for (CQVGuiLabel* icon : {&m_cGoodEffect, &m_cBadEffect}) {
        CQVGuiExtent e = icon->GetExtent();
        e.m_nLeft = HudClampInt(int64_t{e.m_nLeft} - portrait.m_nLeft);
        e.m_nTop = HudClampInt(int64_t{e.m_nTop} - portrait.m_nTop);
        icon->SetExtent(e);
    }
    m_cButton.SetUserValue(slot);
    m_cButton.SetFlag(CQVGuiControl::kTakesFocus, 0);
    if (CQVGuiMainInterface* hud = dynamic_cast<CQVGuiMainInterface*>(owner)) {
        m_cButton.AddEvent(CQVGuiControl::kEventAccept, hud,
                           static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnCharacterClicked));
        m_cButton.AddEvent(CQVGuiControl::kEventRightClick, hud,
                           static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnCharacterRightClicked));
        m_cButton.AddEvent(CQVGuiControl::kEventEnter, hud,
                           static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnCharacterEntered));
        m_cButton.AddEvent(CQVGuiControl::kEventLeave, hud,
                           static_cast<CQVGuiEventFn>(&CQVGuiMainInterface::OnCharacterExited));
    }
    m_cButton.m_pOwnerSlot = this;
    m_nCurrentVitality = m_nMaxVitality = m_nCurrentForce = m_nMaxPsi = m_nLevel = m_nExperienceToLevel = 0;
    m_bToolTipDirty = 0;
}

void CQVGuiMainInterfaceChar::Show(int shown, int state, int good, int bad) {
    for (CQVGuiControl* c : {static_cast<CQVGuiControl*>(&m_cPortrait), static_cast<CQVGuiControl*>(&m_cBackPlate),
                             static_cast<CQVGuiControl*>(&m_cVitality), static_cast<CQVGuiControl*>(&m_cPsi),
                             static_cast<CQVGuiControl*>(&m_cButton)})
        c->SetVisible(shown);
    m_cDisabled.SetVisible(shown && (state & kDisabled) != 0);
    m_cDebilitated.SetVisible(shown && (state & kDebilitated) != 0);
    m_cLevelUp.SetVisible(shown && (state & kLevelUp) != 0);
    m_nGoodEffects = static_cast<uint8_t>(state == 0 ? good : 0);
    m_nBadEffects = static_cast<uint8_t>(state == 0 ? bad : 0);
}

void CQVGuiMainInterfaceChar::SetNumbers(int curVit, int maxVit, int curPsi, int maxPsi, int level, int experience) {
    if (curVit != m_nCurrentVitality || maxVit != m_nMaxVitality || curPsi != m_nCurrentForce || maxPsi != m_nMaxPsi ||
        level != m_nLevel || experience != m_nExperienceToLevel)
        m_bToolTipDirty = 1;
    m_nCurrentVitality = curVit;
    m_nMaxVitality = maxVit;
    m_nCurrentForce = curPsi;
    m_nMaxPsi = maxPsi;
    m_nLevel = level;
    m_nExperienceToLevel = experience;
}

void CQVGuiMainInterfaceChar::SetNames(const char* first, const char* last) {
    first = first != nullptr ? first : "";
    last = last != nullptr ? last : "";
    if (std::strcmp(m_sFirstName.CStr(), first) != 0) {
        m_sFirstName = CQelString(first);
        m_bToolTipDirty = 1;
    }
    if (std::strcmp(m_sLastName.CStr(), last) != 0) {
        m_sLastName = CQelString(last);
        m_bToolTipDirty = 1;
    }
}

void CQVGuiMainInterfaceChar::DrawEffects(float dt, int leader) {
    if (!m_cPortrait.IsVisible())
        return;
    if (m_nGoodEffects > 0)
        DrawStack(dt, leader, 1);
    if (m_nBadEffects > 0)
        DrawStack(dt, leader, 0);
}

void CQVGuiMainInterfaceChar::DrawStack(float dt, int leader, int good) {
    CQVGuiLabel& icon = good ? m_cGoodEffect : m_cBadEffect;
    const CQVGuiExtent authored = icon.GetExtent();
    const CQVGuiExtent& portrait = m_cPortrait.GetExtent();
    int count = good ? m_nGoodEffects : m_nBadEffects;
    const int cap = leader ? kLeaderCap : kOtherCap;
    count = count > cap ? cap : count;
    if (count <= 0)
        return;
    if (g_cQVGuiLayer.StartLayer != nullptr)
        g_cQVGuiLayer.StartLayer();
    bool viewport = false;
    if (g_cQVGuiLayer.SetupViewport != nullptr)
        viewport = g_cQVGuiLayer.SetupViewport(portrait.m_nLeft, portrait.m_nTop, portrait.m_nWidth,
                                               portrait.m_nHeight, Vector(0.0f, 0.0f, 0.0f), false, 1.0f);
    const float s = HudSlotTextScalar();
    int64_t step = 0;
    int64_t y = 0;
    if (count <= 4) {
        step = HudFloatToInt(s * (leader ? 10.0f : 5.0f));
        const int64_t spread = (step / 2) * (count - 1);
        y = good ? int64_t{authored.m_nTop} - spread : int64_t{authored.m_nTop} + spread;
    } else {
        static const float kLeaderFactors[5] = {10.0f, 8.0f, 7.0f, 6.0f, 5.0f};
        step = HudFloatToInt(s * (leader ? kLeaderFactors[count - 5] : 5.0f));
        y = good ? 1 : int64_t{portrait.m_nHeight} - (leader ? 17 : 9);
    }
    for (int i = 0; i < count; ++i) {
        icon.SetExtent(CQVGuiExtent(authored.m_nLeft, HudClampInt(y), authored.m_nWidth, authored.m_nHeight));
        icon.Draw(dt);
        y += good ? step : -step;
        if ((count == 7 || count == 8) && (i == 0 || i == 2))
            y += good ? -1 : 1;
    }
    icon.SetExtent(authored);
    if (viewport && g_cQVGuiLayer.CloseViewport != nullptr)
        g_cQVGuiLayer.CloseViewport();
    if (g_cQVGuiLayer.StopLayer != nullptr)
        g_cQVGuiLayer.StopLayer();
}

void CQVGuiCharButton::UpdateToolTipText() {
    const CQVGuiMainInterfaceChar* s = m_pOwnerSlot;
    if (s == nullptr)
        return;
    char text[512];
    const CQelString vit = GuiTalkText(kSlotVitalityLabel);
    const CQelString level = GuiTalkText(kSlotLevelLabel);
    const CQelString xp = GuiTalkText(kSlotExperienceLabel);
    if (s->m_nMaxPsi != 0) {
        const CQelString psi = GuiTalkText(kSlotPsiLabel);
        std::snprintf(text, sizeof(text), "%s %s\n%s: %d/%d\n%s: %d/%d\n%s: %d\n%s: %d", s->m_sFirstName.CStr(),
                      s->m_sLastName.CStr(), vit.CStr(), s->m_nCurrentVitality, s->m_nMaxVitality, psi.CStr(),
                      s->m_nCurrentForce, s->m_nMaxPsi, level.CStr(), s->m_nLevel, xp.CStr(),
                      s->m_nExperienceToLevel);
    } else {
        std::snprintf(text, sizeof(text), "%s %s\n%s: %d/%d\n%s: %d\n%s: %d", s->m_sFirstName.CStr(),
                      s->m_sLastName.CStr(), vit.CStr(), s->m_nCurrentVitality, s->m_nMaxVitality, level.CStr(),
                      s->m_nLevel, xp.CStr(), s->m_nExperienceToLevel);
    }
    m_sSlotToolTip = CQelString(text);
}

int CQVGuiCharButton::DisplayToolTip() {
    if (!IsVisible())
        return 0;
    UpdateToolTipText();
    if (CQVGuiManager* manager = GetManager())
        manager->DisplayToolTip(m_sSlotToolTip);
    SetFlag(kToolTipShown, 1);
    return 1;
}

void CQVGuiCharButton::Draw(float dt) {
    if (GetFlag(kToolTipShown) && m_pOwnerSlot != nullptr && m_pOwnerSlot->m_bToolTipDirty) {
        UpdateToolTipText();
        if (CQVGuiManager* manager = GetManager())
            manager->ChangeToolTipText(m_sSlotToolTip);
        m_pOwnerSlot->m_bToolTipDirty = 0;
    }
    CQVGuiButton::Draw(dt);
}
