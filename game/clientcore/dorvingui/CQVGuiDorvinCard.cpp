/*
 * Turns a card's type, sign and value into a picture name and a text, and adds dragging to the
 * button. SetCard stores the card and updates label and picture together, so both follow the
 * stored copy. A drag runs through the mouse handlers in order: the press is remembered, captured
 * movement makes the card the manager's drag control, DrawDragDrop paints it at the mouse, and the
 * release sends the drop event. The manager holds the drag state; the card keeps just the press
 * position.
 */
#include "CQVGuiDorvinCard.h"

#include <cstdlib>

#include "CQVGuiManager.h"
#include "CResRef.h"

// Types 12 to 22 carry the plus-minus sign (Latin-1 0xB1, octal 261).
// clang-format off
const char* const CQVGuiDorvinCard::s_pszCardLabels[CDorvinCard::kNumTypes] = {
    "+1",    "+2",    "+3",    "+4",    "+5",    "+6",
    "-1",    "-2",    "-3",    "-4",    "-5",    "-6",
    "\2611", "\2612", "\2613", "\2614", "\2615", "\2616",
    "\2611T", "\261D", "\2612&4", "\2613&6", "\2611/2",
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
};
// clang-format on

CQVGuiDorvinCard::CQVGuiDorvinCard() = default;
CQVGuiDorvinCard::~CQVGuiDorvinCard() = default;

// The type ranges are tested in ascending order, and a type that fits none of them gets the card
// back. Switch cards pick their picture by the sign.
const char* CQVGuiDorvinCard::CardImage(const CDorvinCard& card) {
    const int type = card.m_nType;
    if (type == CDorvinCard::kNoCard)
        return "";
    if (type >= CDorvinCard::kPlusFirst && type < CDorvinCard::kMinusFirst)
        return "DCARDS_POS_P";
    if (type >= CDorvinCard::kMinusFirst && type < CDorvinCard::kSwitchFirst)
        return "DCARDS_NEG_P";
    if (type >= CDorvinCard::kSwitchFirst && type <= CDorvinCard::kSwitchLast)
        return card.m_nSign != 0 ? "DCARDS_DBLNEG_P" : "DCARDS_DBLPOS_P";
    if (type >= CDorvinCard::kTieBreaker && type <= CDorvinCard::kChange)
        return "DCARDS_GOLD_P";
    if (type >= CDorvinCard::kMainFirst && type < CDorvinCard::kNumTypes)
        return "DCARDS_GENERIC_P";
    return "DCARDS_BACK_P";
}

CQelString CQVGuiDorvinCard::CardText(const CDorvinCard& card) {
    const int type = card.m_nType;
    if (type < 0 || type >= CDorvinCard::kNumTypes)
        return CQelString("");
    // GetCardValue is called on a copy, so the caller's card stays as it was.
    CDorvinCard copy = card;
    switch (type) {
        case CDorvinCard::kTieBreaker:
            return CQelString(card.m_nSign != 0 ? "-1T" : "+1T");
        case CDorvinCard::kDouble: {
            const int value = copy.GetCardValue();
            return value == 0 ? CQelString("D") : CQelString(value);
        }
        case CDorvinCard::kFlip24:
            return CQelString(card.m_nValue == 0 ? "2&4" : "0");
        case CDorvinCard::kFlip36:
            return CQelString(card.m_nValue == 0 ? "3&6" : "0");
        case CDorvinCard::kChange:
            return CQelString(copy.GetCardValue());
        default:
            break;
    }
    if (card.m_nValue != 0)
        return CQelString(card.m_nValue);
    // The label comes from the plain plus or minus card of the same number. Type 14 gives 14 - 12
    // = 2, "+3", and with the sign set 14 - 6 = 8, "-3".
    if (type >= CDorvinCard::kSwitchFirst && type <= CDorvinCard::kSwitchLast)
        return CQelString(s_pszCardLabels[card.m_nSign != 0 ? type - 6 : type - 12]);
    return CQelString(s_pszCardLabels[type]);
}

void CQVGuiDorvinCard::SetCard(CDorvinCard card) {
    m_cCard = card;
    m_cLabel.SetText(CardText(card));
    m_cBorder.m_cParams.SetFillImage(CResRef(CardImage(card)), 0);
}

void CQVGuiDorvinCard::Load(CResGFF* gff, CResStruct& s) {
    CQVGuiButton::Load(gff, s);
    m_cHilight.m_cParams.SetPulsingAlpha(1, 0, 1);
}

void CQVGuiDorvinCard::Draw(float dt) {
    if (!IsActive()) {
        CQVGuiButton::Draw(dt);
        return;
    }
    m_cBorder.Draw(dt);
    m_cHilight.Draw(dt);
}

int CQVGuiDorvinCard::HandleInputEvent(int event, int down) {
    // Activation fires the card's own callback without the click sound.
    if (event == kEventAccept)
        return CQVGuiNavigable::HandleInputEvent(event, down);
    return CQVGuiButton::HandleInputEvent(event, down);
}

int CQVGuiDorvinCard::GetIsSelectable() {
    return IsEnabled() && m_bSelectable ? 1 : 0;
}

void CQVGuiDorvinCard::HandleLMouseDown() {
    if (CQVGuiManager* manager = GetManager()) {
        m_nPressX = manager->m_nMouseX;
        m_nPressY = manager->m_nMouseY;
    }
    CQVGuiButton::HandleLMouseDown();
}

int CQVGuiDorvinCard::HandleMouseCapturedMovement(int x, int y) {
    CQVGuiManager* manager = GetManager();
    if (manager == nullptr || manager->GetCapturedObject() != this ||
        manager->GetCaptureKind() != CQVGuiManager::kCaptureLeft)
        return 0;
    // Each axis is tested alone, not the straight distance. From a press at (100, 100), the point
    // (112, 112) starts no drag, but (113, 100) does.
    if (m_bDragEnabled && HasPicture() && manager->GetDragControl() != this &&
        (std::abs(x - m_nPressX) >= kDragDistance || std::abs(y - m_nPressY) >= kDragDistance))
        manager->SetDragControl(this);
    // The manager goes on to find the control under the mouse: the drop
    // target.
    return 0;
}

void CQVGuiDorvinCard::DrawDragDrop(int x, int y) {
    CQVGuiManager* manager = GetManager();
    if (manager == nullptr)
        return;
    // Without the left-button capture there is nothing to follow, so the drag ends here with no
    // drop event.
    if (manager->GetCapturedObject() != this || manager->GetCaptureKind() != CQVGuiManager::kCaptureLeft) {
        if (manager->GetDragControl() == this)
            manager->SetDragControl(nullptr);
        return;
    }
    const CQVGuiExtent border = m_cBorder.GetExtent();
    const CQVGuiExtent label = m_cLabel.GetExtent();
    // Centres the card on the mouse and shifts border and label by the same amount. With left 200,
    // width 64 and the mouse at x 300, left becomes 268 and dx 68.
    const int left = x - m_cExtent.m_nWidth / 2;
    const int top = y - m_cExtent.m_nHeight / 2;
    const int dx = left - m_cExtent.m_nLeft;
    const int dy = top - m_cExtent.m_nTop;
    m_cBorder.SetExtent(
        CQVGuiExtent(border.m_nLeft + dx, border.m_nTop + dy, border.m_nWidth, border.m_nHeight));
    m_cBorder.Draw(0.0f);
    m_cLabel.SetExtent(CQVGuiExtent(label.m_nLeft + dx, label.m_nTop + dy, label.m_nWidth, label.m_nHeight));
    m_cLabel.Draw(0.0f);
    // Both extents must go back, since the shift is for this one drawing and the next call
    // computes from them again.
    m_cBorder.SetExtent(border);
    m_cLabel.SetExtent(label);
}

void CQVGuiDorvinCard::HandleLMouseUp() {
    CQVGuiManager* manager = GetManager();
    if (manager == nullptr || manager->GetDragControl() != this) {
        CQVGuiButton::HandleLMouseUp();
        return;
    }
    // The drag is cleared before the event, so the drop callback already sees no drag in progress.
    // A drop skips the base's release handling, so capture and mouse focus are given up here.
    manager->SetDragControl(nullptr);
    HandleInputEvent(kEventDrop, 1);
    manager->ReleaseMouse(this);
    HandleLoseMouseFocus();
}
