#pragma once
// A slider the mouse cannot move: a press does nothing, so neither a click
// nor a drag changes it. Its owner sets its value. Game thread only.
#include "CQVGuiSlider.h"

class CQVGuiSliderReadOnly : public CQVGuiSlider {
public:
    void HandleLMouseDown() override {}
};
