#include "CQVGuiSkillInfoBox.h"

#include "CResRef.h"

CQVGuiSkillInfoBox::CQVGuiSkillInfoBox(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("skillinfo_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiSkillInfoBox::~CQVGuiSkillInfoBox() = default;
