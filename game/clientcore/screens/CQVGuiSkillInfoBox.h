#pragma once
// The skill information pop-up. Its controls and behaviour are not built
// yet: the panel loads its layout "skillinfo_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiSkillInfoBox : public CQVGuiPanel {
public:
    explicit CQVGuiSkillInfoBox(CQVGuiManager* manager);
    ~CQVGuiSkillInfoBox() override;
};
