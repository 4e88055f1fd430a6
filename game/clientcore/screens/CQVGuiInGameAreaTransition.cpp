/*
 * Shows where a door or trigger leads. The constructor loads the layout, remembers its colours and
 * top edge, and scales the panel and its labels to the resolution. SetTransitionObject turns an
 * object id into the text, and Draw places and colours the panel afresh on each frame from the
 * remembered values. So the text follows the object, while height and colour follow the bark
 * bubble and the party's health at drawing time.
 */
#include "CQVGuiInGameAreaTransition.h"

#include <cstring>
#include <string>

#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "COzmGUIDraw.h"
#include "CQVCDoor.h"
#include "CQVCTrigger.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CResRef.h"
#include "QVScreenServices.h"

CQVGuiInGameAreaTransition::CQVGuiInGameAreaTransition(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("areatrans_p"), 1, 1);
    InitControl(m_cTextBackground, CQelString("LBL_TEXTBG"), 1, 1);
    InitControl(m_cIcon, CQelString("LBL_ICON"), 1, 1);
    InitControl(m_cDescription, CQelString("LBL_DESCRIPTION"), 1, 1);
    StopLoadFromLayout();
    // Draw overwrites these colours with the disabled ones, so the layout's own are kept here to
    // be put back later.
    m_vTextBackgroundColour = m_cTextBackground.m_cBorder.m_cParams.m_vColor;
    m_vIconColour = m_cIcon.m_cBorder.m_cParams.m_vColor;
    m_vDescriptionColour = m_cDescription.m_cText.m_cParams.m_vColor;

    // Sizes are written for a scale of 1. At s = 1.5 the panel is 600 wide and 123 high; with a
    // manager width of 1920 its left edge is 960 - 300 = 660.
    const float s = GetResolutionTextScalar();
    const int width = static_cast<int>(400.0f * s);
    CQVGuiExtent panel = m_cExtent;
    panel.m_nWidth = width;
    panel.m_nHeight = static_cast<int>(82.0f * s);
    panel.m_nLeft = (m_pManager != nullptr ? m_pManager->GetWidth() / 2 : kAuthorWidth / 2) - width / 2;
    SetExtent(panel);
    const int icon = static_cast<int>(50.0f * s);
    m_cIcon.SetExtent(CQVGuiExtent(width / 2 - icon / 2, static_cast<int>(27.0f * s), icon, icon));
    const int text = static_cast<int>(348.0f * s);
    m_cDescription.SetExtent(
        CQVGuiExtent(width / 2 - text / 2, static_cast<int>(6.0f * s), text, static_cast<int>(20.0f * s)));
    m_cTextBackground.SetExtent(CQVGuiExtent(0, 0, width, static_cast<int>(32.0f * s)));
    m_nBaseY = m_cExtent.m_nTop;
}

CQVGuiInGameAreaTransition::~CQVGuiInGameAreaTransition() = default;

CQelString CQVGuiInGameAreaTransition::PlaceName(const CQelString& destination) {
    const char* text = destination.CStr();
    const char* dash = std::strchr(text, '-');
    if (dash == nullptr)
        return destination;
    // What follows the "-" and the character after it; a "-" at the very
    // end (or followed by one character only) leaves nothing.
    const size_t length = std::strlen(text);
    // In "Area - Docks" the "-" is at index 5, so the copy starts at 7 and gives "Docks". "Area -
    // " has length 7, and 7 >= 7 gives an empty text instead of a read past the end.
    const size_t from = static_cast<size_t>(dash - text) + 2;
    return from >= length ? CQelString() : CQelString(text + from);
}

void CQVGuiInGameAreaTransition::SetTransitionObject(uint64_t object, const Vector& position) {
    if (object != m_oidTransition) {
        CClientQelAppInternal* client = QVScreenClient();
        CGameObject* found = nullptr;
        if (client != nullptr && client->m_pGameObjectArray != nullptr &&
            client->m_pGameObjectArray->GetGameObject(object, found) == CGameObjectArray::SUCCESS &&
            found != nullptr && found->AsQVCObject() != nullptr) {
            CQelString destination;
            // An object that is neither trigger nor door leaves the destination empty, which
            // blanks the description.
            if (CQVCTrigger* trigger = found->AsQVCTrigger())
                destination = trigger->m_sTransitionDestination;
            else if (CQVCDoor* door = found->AsQVCDoor())
                destination = door->m_sTransitionDestination;
            m_cDescription.SetText(PlaceName(destination));
        }
        m_oidTransition = object;
    }
    m_vPosition = position;
}

void CQVGuiInGameAreaTransition::Draw(float frameTime) {
    CQVGuiExtent at = m_cExtent;
    // Starting from the layout's top each time lets the prompt return to its place once the bark
    // is gone.
    at.m_nTop = m_nBaseY;
    CGuiInGame* gui = QVScreenInGameGui();
    int barkBottom = 0;
    if (gui != nullptr && gui->GetBarkBubbleVisible(&barkBottom))
        at.m_nTop = barkBottom;
    SetExtent(at);
    CClientQelAppInternal* client = QVScreenClient();
    // Without a client or a party the prompt counts as healthy and keeps its normal colours.
    const int healthy = client == nullptr || client->m_pParty == nullptr || client->m_pParty->IsPartyHealthy();
    if (healthy) {
        m_cTextBackground.m_cBorder.m_cParams.m_vColor = m_vTextBackgroundColour;
        m_cIcon.m_cBorder.m_cParams.m_vColor = m_vIconColour;
        m_cDescription.m_cText.m_cParams.SetColor(m_vDescriptionColour);
    } else {
        m_cTextBackground.m_cBorder.m_cParams.m_vColor = CGuiInGame::DISABLED_ICON_COLOR;
        m_cIcon.m_cBorder.m_cParams.m_vColor = CGuiInGame::DISABLED_ICON_COLOR;
        m_cDescription.m_cText.m_cParams.SetColor(CGuiInGame::DISABLED_TEXT);
    }
    CQVGuiPanel::Draw(frameTime);
}
