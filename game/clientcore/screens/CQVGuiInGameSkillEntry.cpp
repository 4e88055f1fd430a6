/*
 * Builds, places, fills and draws one list row that shows an ability's icon and name. Initialize
 * copies its look from a prototype's text and borders and sizes the row through SetExtent;
 * SetSkill then puts in the picture and the name. SetActive changes the text, while Draw picks the
 * plain or the highlighted pair of frames. Both pairs share the same rectangles, so a row doesn't
 * shift when it is selected.
 */
#include "CQVGuiInGameSkillEntry.h"

#include "CGuiInGame.h"
#include "COzmGUIDraw.h"
#include "CQVFeat.h"
#include "CQVRules.h"
#include "CQVSkill.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CResRef.h"

namespace {

// The cast drops the fraction: at a text scale of 1.3 the side is 42 * 1.3 = 54.6, so 54.
int SkillEntryRowSide() {
    return static_cast<int>(CQVGuiInGameSkillEntry::kRowSize * GetResolutionTextScalar());
}

void SkillEntryIconFrame(CQVGuiBorderParams& params, const Vector& colour) {
    params.SetCornerImage(CResRef(""), 1);
    params.SetEdgeImage(CResRef(""), 1);
    params.SetFillImage(CResRef("UIBIT_EQP_ITM1"), 1);
    params.m_fAlpha = 1.0f;
    params.m_vColor = colour;
}

}  // namespace

void CQVGuiInGameSkillEntry::Initialize(CQVGuiText& text, CQVGuiBorder& border, CQVGuiBorder& highlight, int width) {
    m_cText.m_cParams = text.m_cParams;
    m_cBorder.m_cParams = border.m_cParams;
    m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_GREEN;
    m_cHilight.m_cParams = highlight.m_cParams;
    m_cHilight.m_cParams.SetPulsingAlpha(1, 1, 0);
    // The two icon frames differ in colour and in pulsing; the highlight's pulse is added after
    // its parameters are filled in.
    SkillEntryIconFrame(m_cIconFrame.m_cParams, CGuiInGame::COLOR_NEW_GREEN);
    SkillEntryIconFrame(m_cIconFrameHilight.m_cParams, CGuiInGame::COLOR_WHITE);
    m_cIconFrameHilight.m_cParams.SetPulsingAlpha(1, 0, 1);
    SetExtent(CQVGuiExtent(0, 0, width, SkillEntryRowSide()));
}

void CQVGuiInGameSkillEntry::SetExtent(const CQVGuiExtent& extent) {
    if (extent.m_nWidth <= kRowSize)
        return;
    m_cExtent = extent;
    // The parts take their height from the scaled side, not from the height in extent, which is
    // only stored.
    const int s = SkillEntryRowSide();
    const CQVGuiExtent square(extent.m_nLeft, extent.m_nTop, s, s);
    m_cIconFrame.SetExtent(square);
    m_cIconFrameHilight.SetExtent(square);
    // The icon fills four fifths of the square and is centred. At scale 1, s is 42, 33.6 becomes
    // 33, and the margin is (42 - 33) / 2 = 4 at the left and top.
    const int icon = static_cast<int>(s * 0.8f);
    m_cIcon.SetExtent(CQVGuiExtent(extent.m_nLeft + (s - icon) / 2, extent.m_nTop + (s - icon) / 2, icon, icon));
    const CQVGuiExtent rest(extent.m_nLeft + s, extent.m_nTop, extent.m_nWidth - s, s);
    m_cBorder.SetExtent(rest);
    m_cHilight.SetExtent(rest);
    // The text keeps to the area inside both borders, so it fits whichever of the two is drawn.
    m_cText.SetExtent(CQVGuiExtent::Intersection(m_cBorder.GetInnerExtent(), m_cHilight.GetInnerExtent()));
}

void CQVGuiInGameSkillEntry::Draw(float dt) {
    if (IsActive()) {
        m_cHilight.Draw(dt);
        m_cIconFrameHilight.Draw(dt);
    } else {
        m_cBorder.Draw(dt);
        m_cIconFrame.Draw(dt);
    }
    // Icon and text come last so that they lie over the frames.
    m_cIcon.Draw(dt);
    m_cText.Draw(dt);
}

// The frames need no change here, since Draw chooses them by IsActive.
void CQVGuiInGameSkillEntry::SetActive(int active) {
    CQVGuiControl::SetActive(active);
    m_cText.m_cParams.SetPulsing(active);
    if (active)
        m_cText.m_cParams.SetColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
    else
        m_cText.m_cParams.RestoreDefaultColor();
}

int CQVGuiInGameSkillEntry::GetPictures(CQVGuiPicture* out, int max) {
    if (max < 1)
        return 0;
    // The entry points into this row, so it must not be used after the row is gone.
    out[0].name = &m_cIcon.m_cParams.m_cFill;
    out[0].image = m_cIcon.m_pFill;
    return 1;
}

// Starts from the fallback icon and name, and a branch overwrites them only once it has found a
// record. An unknown kind or an id out of range therefore still gives a complete row.
void CQVGuiInGameSkillEntry::SetSkill(int id, int kind) {
    CResRef icon("inone");
    uint32_t name = 0;
    const CQVRules* rules = g_pRules;
    if (rules != nullptr) {
        if (kind == kSkill && id >= 0 && id < rules->m_nNumSkills && rules->m_lstSkills != nullptr) {
            const CQVSkill& skill = rules->m_lstSkills[id];
            icon = CResRef(skill.m_sIcon.CStr());
            // The upper bound matters because the id is narrowed to 16 bits below: 0x10001 would
            // otherwise find feat 1.
            name = static_cast<uint32_t>(skill.m_nNameStrref);
        } else if (kind == kFeat && id >= 0 && id <= 0xFFFF) {
            if (const CQVFeat* feat = rules->GetFeat(static_cast<uint16_t>(id))) {
                icon = feat->m_cIcon;
                name = static_cast<uint32_t>(feat->m_nNameStrref);
            }
        } else if (kind == kPower && rules->m_pSpellArray != nullptr) {
            if (const CQVSpell* power = rules->m_pSpellArray->GetSpell(id)) {
                icon = power->m_resrefIcon;
                name = static_cast<uint32_t>(power->m_nName);
            }
        }
    }
    // A record can be found and still have no valid icon; it then gets the fallback picture but
    // keeps its own name.
    if (!icon.IsValid())
        icon = CResRef("inone");
    m_cIcon.m_cParams.SetFillStyle(CQVGuiBorderParams::kFillStretch);
    m_cIcon.m_cParams.SetFillImage(icon, 1);
    m_cText.m_cParams.SetText(GuiTalkText(name));
}
