#pragma once
// A companion's portrait button on the party selection screen: a radio
// button that shows whether the companion is chosen. Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"

class CQVGuiPartySelectionButton : public CQVGuiRadioButton {
public:
    ~CQVGuiPartySelectionButton() override = default;

    // Stores the choice and sets the look: tan border and light highlight
    // when chosen, green border and text-coloured highlight when not; the
    // highlight pulses on its edges.
    void SetSelected(int selected);
    int GetSelected() const { return m_bSelected; }

    int32_t m_bSelected = 0;
};
