#pragma once
// One conversation letterbox (not loaded from a layout). Its controls and behaviour are not built
// yet: the panel has no controls and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiDialogLetterbox : public CQVGuiPanel {
public:
    explicit CQVGuiDialogLetterbox(CQVGuiManager* manager);
    ~CQVGuiDialogLetterbox() override;
};
