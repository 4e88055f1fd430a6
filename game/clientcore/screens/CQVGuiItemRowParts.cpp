/*
 * Places, draws and fills the icon, frames and count of an item row, and finds and names the
 * server item behind it. The row's button is passed into Layout and Draw, which handle its border,
 * highlight and text together with these parts. The count's text is the only record of the stack
 * size kept here: SetStack writes it, Layout measures it to choose the count's box, and
 * GetNumItems parses it back. Layout must therefore run again after a new stack is set.
 */
#include "CQVGuiItemRowParts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CClientQelAppInternal.h"
#include "COzmGUIDraw.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVParty.h"
#include "CQVSItem.h"
#include "CServerQelApp.h"
#include "CServerQelAppServices.h"
#include "QVScreenServices.h"

namespace {

constexpr uint32_t kEquippedSuffix = 32346;

// Replaces the whole parameter set, so no pulsing or other earlier setting lingers.
void ItemRowFreshFrameParams(CQVGuiBorderParams& params, const Vector& colour) {
    CQVGuiBorderParams fresh;
    fresh.m_cFill = CResRef("UIBIT_EQP_ITM1");
    fresh.m_vColor = colour;
    fresh.m_fAlpha = 1.0f;
    params = fresh;
}

}  // namespace

void CQVGuiItemRowParts::InitFrames(const Vector& frame, const Vector& active, int activePulses) {
    ItemRowFreshFrameParams(m_cIconFrame.m_cParams, frame);
    ItemRowFreshFrameParams(m_cActiveIconFrame.m_cParams, active);
    // Has to follow the fresh parameters, which would wipe the pulse.
    m_cActiveIconFrame.m_cParams.SetPulsingAlpha(activePulses, 0, 1);
}

int CQVGuiItemRowParts::Layout(CQVGuiButton& row, const CQVGuiExtent& extent) {
    if (extent.m_nWidth < kMinWidth)
        return 0;
    const float s = GetResolutionTextScalar();
    const int icon = static_cast<int>(kIconSize * s);
    const CQVGuiExtent square(extent.m_nLeft, extent.m_nTop, icon, icon);
    m_cIconFrame.SetExtent(square);
    m_cActiveIconFrame.SetExtent(square);
    m_cIcon.SetExtent(square);
    // Three characters or more need the long box: "99" is centred in the short one, "100" is
    // aligned right in the long one.
    const int wide = std::strlen(m_cCount.m_cParams.m_sText.CStr()) >= 3;
    const float w = static_cast<float>(wide ? kLongCountWidth : kShortCountWidth);
    m_cCount.m_cParams.SetAlignment(wide ? kAlignBottomRight : kAlignBottomCentre);
    // The box ends at the icon's bottom-right corner, plus one pixel against truncation. At scale
    // 1 the short box starts at 36 - 21 = 15 across and 36 - 19 = 17 down and is 22 by 20; the
    // long one starts at 36 - 55 = -19, left of the icon.
    m_cCount.SetExtent(CQVGuiExtent(static_cast<int>(extent.m_nLeft + (kIconSize * s - w * s)),
                                    static_cast<int>(extent.m_nTop + (kIconSize * s - kCountHeight * s)),
                                    static_cast<int>(w * s + 1.0f), static_cast<int>(kCountHeight * s + 1.0f)));
    // The name takes the width that the icon leaves and is as high as the icon.
    const CQVGuiExtent name(static_cast<int>(extent.m_nLeft + kIconSize * s), extent.m_nTop,
                            static_cast<int>(extent.m_nWidth - kIconSize * s), icon);
    row.m_cBorder.SetExtent(name);
    row.m_cHilight.SetExtent(name);
    row.m_cText.SetExtent(CQVGuiExtent::Intersection(row.m_cBorder.GetInnerExtent(), row.m_cHilight.GetInnerExtent()));
    return 1;
}

void CQVGuiItemRowParts::Draw(CQVGuiButton& row, float dt) {
    if (row.IsActive()) {
        row.m_cHilight.Draw(dt);
        m_cActiveIconFrame.Draw(dt);
    } else {
        row.m_cBorder.Draw(dt);
        m_cIconFrame.Draw(dt);
    }
    // The count is drawn last, as its box overlaps the icon.
    m_cIcon.Draw(dt);
    row.m_cText.Draw(dt);
    m_cCount.Draw(dt);
}

void CQVGuiItemRowParts::SetFrameImage(const char* name) {
    m_cIconFrame.m_cParams.SetFillImage(CResRef(name), 0);
    m_cActiveIconFrame.m_cParams.SetFillImage(CResRef(name), 0);
}

// This also resets the alignment to bottom centre; a long count is aligned right only once Layout
// has run.
void CQVGuiItemRowParts::SetCountText(const CQelString& text, const Vector& colour) {
    CQVGuiTextParams params(text, CResRef("fnt_d16x16"), colour, kAlignBottomCentre, 1.0f);
    params.SetDefaultColor(colour);
    m_cCount.m_cParams = params;
}

// Stacks of 2 to 99 take the second frame and 100 up the third, the same step at which Layout
// changes to the long box. For 0 or 1 the count stays empty.
void CQVGuiItemRowParts::SetStack(uint32_t stack, const Vector& countColour) {
    CQelString count;
    if (stack < 2) {
        SetFrameImage("UIBIT_EQP_ITM1");
    } else {
        SetFrameImage(stack < 100 ? "UIBIT_EQP_ITM2" : "UIBIT_EQP_ITM3");
        count.Format("%u", stack);
    }
    SetCountText(count, countColour);
}

void CQVGuiItemRowParts::SetIconPicture(const CResRef& picture) {
    m_cIcon.m_cParams.SetFillStyle(CQVGuiBorderParams::kFillStretch);
    m_cIcon.m_cParams.SetFillImage(picture, 0);
}

int CQVGuiItemRowParts::GetNumItems() const {
    const char* text = m_cCount.m_cParams.m_sText.CStr();
    // A stack set as 0 also reads back as 1, since its text is empty. Text that doesn't start with
    // a number gives 0.
    return text[0] == '\0' ? 1 : std::atoi(text);
}

int CQVGuiItemRowParts::GetPictures(CQVGuiPicture* out, int max) {
    if (max < 1)
        return 0;
    out[0].name = &m_cIcon.m_cParams.m_cFill;
    out[0].image = m_cIcon.m_pFill;
    return 1;
}

CQVSItem* CQVGuiItemRowParts::FindServerItem(uint64_t id, int convert) {
    CServerQelApp* server = CClientQelAppInternal::Server();
    // The "no item" id is turned away before it can be converted.
    if (server == nullptr || id == kNoItem)
        return nullptr;
    return server->GetItemByGameObjectID(convert ? server->ClientToServerObjectId(id) : id);
}

// The item must not be null, so a result of FindServerItem has to be checked first.
CQelString CQVGuiItemRowParts::ItemName(CQVSItem* item, int equipped) {
    CQelString name;
    const int language =
        g_cServerQelAppServices.GetClientLanguage != nullptr ? g_cServerQelAppServices.GetClientLanguage() : 0;
    item->m_lsLocalizedName.GetString(language, &name, 0);
    // Only names with an opening token mark are parsed; others skip the client look-up.
    if (name.Find('<') >= 0 || name.Find('{') >= 0) {
        CClientQelAppInternal* client = QVScreenClient();
        CGameObject* speaker =
            client != nullptr && client->m_pParty != nullptr ? client->m_pParty->GetPlayerCharacter() : nullptr;
        QVScreenParse(name, speaker);
    }
    // Added after parsing, so the suffix itself is never searched for tokens.
    if (equipped)
        name = name + CQelString(" (") + QVScreenGuiString(kEquippedSuffix) + CQelString(")");
    return name;
}
