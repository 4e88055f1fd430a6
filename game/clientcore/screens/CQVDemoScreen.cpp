#include "CQVDemoScreen.h"

#include "CResRef.h"

CQVDemoScreen::CQVDemoScreen(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("demo_p"), 1, 1);
    StopLoadFromLayout();
}

CQVDemoScreen::~CQVDemoScreen() = default;
