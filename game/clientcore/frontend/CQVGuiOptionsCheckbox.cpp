/*
 * Lays out and colours a toggle whose small square box sits beside its text. Load and
 * InitializeFrom both put the interface colours over whatever the layout or prototype brought, and
 * SetExtent places the four borders and the text from one rectangle. Draw picks the text's colour
 * anew before the toggle draws itself.
 */
#include "CQVGuiOptionsCheckbox.h"

#include "CGuiInGame.h"

CQVGuiExtent CQVGuiOptionsCheckbox::BoxExtent(const CQVGuiExtent& e) {
    // An extent 45 high puts the box (45 - 25) / 2 + 2 = 12 units below its top.
    return CQVGuiExtent(e.m_nLeft, e.m_nTop + (e.m_nHeight - kBoxSize) / 2 + 2, kBoxSize, kBoxSize);
}

void CQVGuiOptionsCheckbox::SetExtent(const CQVGuiExtent& extent) {
    const CQVGuiExtent box = BoxExtent(extent);
    m_cBorder.SetExtent(box);
    m_cHilight.SetExtent(box);
    m_cSelected.SetExtent(box);
    m_cHilightSelected.SetExtent(box);
    m_cText.SetExtent(CQVGuiExtent(extent.m_nLeft + kTextOffset, extent.m_nTop, extent.m_nWidth - kTextOffset,
                                   extent.m_nHeight));
    m_cExtent = extent;
}

void CQVGuiOptionsCheckbox::Draw(float dt) {
    CQVGuiTextParams& text = m_cText.m_cParams;
    if (IsActive()) {
        text.SetColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
        text.SetPulsing(1);
    } else if (IsEnabled()) {
        text.SetColor(CGuiInGame::COLOR_NEW_TEXT);
        text.SetPulsing(0);
    } else {
        text.SetColor(CGuiInGame::DISABLED_TEXT);
    }
    CQVGuiButtonToggle::Draw(dt);
}

void CQVGuiOptionsCheckbox::ApplyColours() {
    m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_TEXT;
    m_cSelected.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_TEXT;
    m_cHilight.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
    m_cHilightSelected.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
}

void CQVGuiOptionsCheckbox::Load(CResGFF* gff, CResStruct& s) {
    CQVGuiButtonToggle::Load(gff, s);
    ApplyColours();
}

void CQVGuiOptionsCheckbox::InitializeFrom(CQVGuiControl* prototype, const CQVGuiExtent& extent) {
    if (prototype != nullptr && prototype->AsButtonToggle() != nullptr) {
        CQVGuiButtonToggle::Initialize(extent, prototype->AsButtonToggle());
    } else if (prototype != nullptr && prototype->AsButton() != nullptr) {
        CQVGuiButton::Initialize(extent, prototype->AsButton());
        // A plain button gives no selected borders, so its highlight serves for both selected
        // states.
        m_cSelected.m_cParams = prototype->AsButton()->m_cHilight.m_cParams;
        m_cHilightSelected.m_cParams = prototype->AsButton()->m_cHilight.m_cParams;
    }
    ApplyColours();
    // Done last and for any prototype, even null, so the box and text are placed in each case.
    SetExtent(extent);
}
