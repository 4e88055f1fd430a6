#pragma once
// A label whose text is drawn with a black outline: four black copies one
// pixel off on the diagonals, then the label itself. Game thread only.
#include "CQVGuiLabel.h"

class CQVGuiBlackenedLabel : public CQVGuiLabel {
public:
    void Draw(float seconds) override;
};
