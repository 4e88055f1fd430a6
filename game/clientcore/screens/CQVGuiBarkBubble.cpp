#include "CQVGuiBarkBubble.h"

#include "CResRef.h"

CQVGuiBarkBubble::CQVGuiBarkBubble(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("barkbubble_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiBarkBubble::~CQVGuiBarkBubble() = default;
