/*
 * Shows one item in a list row and recolours the row's frames to match the item's state.
 * Initialize copies the look from a prototype and sets the size, after which SetItem can be called
 * again and again to put another item into the same row. SetItem looks the item up by id, sets its
 * name, count and icon and then lays the parts out again. The pulse setting is kept in m_nFlags
 * across these refills, while the equipped and new marks are replaced each time.
 */
#include "CQVGuiInGameItemEntry.h"

#include "COzmGUIDraw.h"
#include "CGuiInGame.h"
#include "CQVSItem.h"
#include "QVScreenServices.h"

namespace {
constexpr uint32_t kNoItemName = 363;
}

CQVGuiInGameItemEntry::CQVGuiInGameItemEntry() = default;
CQVGuiInGameItemEntry::~CQVGuiInGameItemEntry() = default;

void CQVGuiInGameItemEntry::Initialize(CQVGuiText& text, CQVGuiBorder& border, CQVGuiBorder& highlight, int width,
                                       int pulse) {
    m_cText.m_cParams = text.m_cParams;
    m_cBorder.m_cParams = border.m_cParams;
    // The prototype supplies the other border settings, but the colours are replaced by the ones
    // SetItem and SetCanUse later restore.
    m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_GREEN;
    m_cHilight.m_cParams = highlight.m_cParams;
    m_cHilight.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
    m_cHilight.m_cParams.SetPulsingAlpha(pulse, 1, 0);
    m_cParts.InitFrames(CGuiInGame::COLOR_NEW_GREEN, CGuiInGame::COLOR_NEW_HIGHLIGHT, pulse);
    m_nFlags = static_cast<uint8_t>((m_nFlags & ~kPulse) | (pulse ? kPulse : 0));
    // The height is 36 units times the text scale, cut to a whole number: a scale of 1.5 gives 54.
    SetExtent(CQVGuiExtent(0, 0, width, static_cast<int>(36 * GetResolutionTextScalar())));
}

void CQVGuiInGameItemEntry::InitializeFromPrototype(CQVGuiControl* prototype, int width, int pulse) {
    CQVGuiButton* button = prototype != nullptr ? prototype->AsButton() : nullptr;
    if (button != nullptr)
        Initialize(button->m_cText, button->m_cBorder, button->m_cHilight, width, pulse);
}

void CQVGuiInGameItemEntry::SetExtent(const CQVGuiExtent& extent) {
    // An extent that is too narrow for the parts is ignored as a whole, so the earlier extent and
    // layout stay in force.
    if (extent.m_nWidth < CQVGuiItemRowParts::kMinWidth)
        return;
    m_cExtent = extent;
    m_cParts.Layout(*this, extent);
}

void CQVGuiInGameItemEntry::Draw(float dt) {
    m_cParts.Draw(*this, dt);
}

void CQVGuiInGameItemEntry::SetItem(uint64_t itemId, int equipped, int isNew) {
    m_oidItem = itemId;
    // kPulse alone survives from the old flags. The marks of the item that was in this row before
    // must not carry over.
    m_nFlags = static_cast<uint8_t>((m_nFlags & kPulse) | (equipped ? kEquipped : 0) | (isNew ? kNew : 0));
    CQVSItem* item = CQVGuiItemRowParts::FindServerItem(itemId, 1);
    if (item == nullptr) {
        m_cParts.SetFrameImage("UIBIT_EQP_ITM1");
        SetText(QVScreenGuiString(kNoItemName));
        m_cParts.SetCountText(CQelString(), CGuiInGame::COLOR_NEW_TEXT);
        m_cParts.SetIconPicture(CResRef("inone"));
    } else {
        const CQelString name = CQVGuiItemRowParts::ItemName(item, equipped);
        if (isNew) {
            for (CQVGuiBorder* b : {&m_cBorder, &m_cParts.m_cIconFrame, &m_cHilight, &m_cParts.m_cActiveIconFrame})
                b->m_cParams.m_vColor = CGuiInGame::COLOR_NEW_BONUS;
            m_cBorder.m_cParams.m_fAlpha = 0.5f;
            m_cParts.m_cIconFrame.m_cParams.m_fAlpha = 0.5f;
        } else {
            // Colours and alphas are set back in full because the row may have shown a new item
            // before.
            m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_GREEN;
            m_cParts.m_cIconFrame.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_GREEN;
            m_cBorder.m_cParams.m_fAlpha = 1.0f;
            m_cParts.m_cIconFrame.m_cParams.m_fAlpha = 1.0f;
            m_cHilight.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
            m_cParts.m_cActiveIconFrame.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
        }
        SetText(name);
        m_cParts.SetStack(item->m_nStackSize, CGuiInGame::COLOR_NEW_TEXT);
        m_cParts.SetIconPicture(item->GetIcon());
    }
    // The count's width follows its length.
    if (m_cExtent.m_nWidth >= CQVGuiItemRowParts::kMinWidth)
        m_cParts.Layout(*this, m_cExtent);
}

// Call it after SetItem, which recolours the same four frames when it finds its item. States 0 and
// 1 also replace the bonus colours of a new item; a state above 3 is stored without a change of
// colour.
void CQVGuiInGameItemEntry::SetCanUse(uint8_t state) {
    if (state == 2 || state == 3) {
        for (CQVGuiBorder* b : {&m_cBorder, &m_cParts.m_cIconFrame, &m_cHilight, &m_cParts.m_cActiveIconFrame})
            b->m_cParams.m_vColor = CGuiInGame::COLOR_RED;
    } else if (state == 0 || state == 1) {
        m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_GREEN;
        m_cParts.m_cIconFrame.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_GREEN;
        m_cHilight.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
        m_cParts.m_cActiveIconFrame.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
    }
    ApplyPulsing();
    m_nCanUse = state;
}

void CQVGuiInGameItemEntry::ApplyPulsing() {
    const int pulse = (m_nFlags & kPulse) != 0;
    m_cHilight.m_cParams.SetPulsingAlpha(pulse, 1, 0);
    m_cParts.m_cActiveIconFrame.m_cParams.SetPulsingAlpha(pulse, 0, 1);
}
