#pragma once
// The computer conversation panel. Its controls and behaviour are not built
// yet: the panel loads its layout "computer_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiDialogComputer : public CQVGuiPanel {
public:
    explicit CQVGuiDialogComputer(CQVGuiManager* manager);
    ~CQVGuiDialogComputer() override;
};
