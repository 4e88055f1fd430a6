#pragma once
// The bark bubble. Its controls and behaviour are not built
// yet: the panel loads its layout "barkbubble_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiBarkBubble : public CQVGuiPanel {
public:
    explicit CQVGuiBarkBubble(CQVGuiManager* manager);
    ~CQVGuiBarkBubble() override;
};
