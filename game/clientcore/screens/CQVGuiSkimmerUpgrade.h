#pragma once
// The skimmer upgrade workbench screen. Its controls and behaviour are not built
// yet: the panel loads its layout "skimmerupgrade_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiSkimmerUpgrade : public CQVGuiPanel {
public:
    explicit CQVGuiSkimmerUpgrade(CQVGuiManager* manager);
    ~CQVGuiSkimmerUpgrade() override;
};
