#pragma once
// A card of the card game screens: a button whose border's fill image is
// the card's picture, with an inner label for the card's text, that can be
// dragged and dropped. A drag starts once the held mouse moves 13 pixels
// from the press; the release then sends the card its drop event, whose
// callback finds the target under the mouse. Game thread only.
#include <cstdint>

#include "CDorvinCard.h"
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQelString.h"

class CQVGuiDorvinCard : public CQVGuiButton {
public:
    static constexpr int kEventDrop = 98283;
    static constexpr int kDragDistance = 13;
    // The label of each card type; the types 12 to 22 are not shown from
    // it.
    static const char* const s_pszCardLabels[CDorvinCard::kNumTypes];

    CQVGuiDorvinCard();
    ~CQVGuiDorvinCard() override;

    // Shows the card: its text in the inner label and its picture.
    void SetCard(CDorvinCard card);
    const CDorvinCard& GetCard() const { return m_cCard; }
    // The picture of a card ("" for no card) and its text.
    static const char* CardImage(const CDorvinCard& card);
    static CQelString CardText(const CDorvinCard& card);
    int HasPicture() const { return m_cBorder.m_cParams.m_cFill.IsValid() ? 1 : 0; }

    int HandleMouseCapturedMovement(int x, int y) override;
    void HandleLMouseDown() override;
    void HandleLMouseUp() override;
    void Draw(float dt) override;
    int HandleInputEvent(int event, int down) override;
    int GetIsSelectable() override;
    void DrawDragDrop(int x, int y) override;
    void Load(CResGFF* gff, CResStruct& s) override;

    CQVGuiLabel m_cLabel;
    CDorvinCard m_cCard;
    int32_t m_nPressX = 0;
    int32_t m_nPressY = 0;
    int32_t m_bDragEnabled = 1;
    int32_t m_bSelectable = 1;
};
