#include "CQVGuiTutorialBox.h"

#include "CResRef.h"

CQVGuiTutorialBox::CQVGuiTutorialBox(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("tutorial_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiTutorialBox::~CQVGuiTutorialBox() = default;
