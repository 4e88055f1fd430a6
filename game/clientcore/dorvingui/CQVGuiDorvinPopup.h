#pragma once
// A pop-up a card game screen owns (its message and help boxes, the wager
// pop-up): it remembers whether the GUI manager lists it, so that the
// screen's end deletes it unless the manager's own end, which deletes every
// panel still listed, will. Game thread only.
#include <cstdint>

#include "CQVGuiManager.h"

template <class Base>
class CQVGuiDorvinPopup : public Base {
public:
    using Base::Base;
    void OnPanelAdded() override {
        m_bListed = 1;
        Base::OnPanelAdded();
    }
    void OnPanelRemoved() override {
        m_bListed = 0;
        Base::OnPanelRemoved();
    }
    int32_t m_bListed = 0;
};

// Takes the pop-up out of the manager and deletes it; one still listed when
// the manager itself goes is left to the manager.
template <class T>
void ReleaseDorvinPopup(CQVGuiManager* manager, T*& popup) {
    if (popup == nullptr)
        return;
    if (manager != nullptr && manager->PanelExists(popup))
        manager->RemovePanel(popup);
    if (!popup->m_bListed)
        delete popup;
    popup = nullptr;
}
