#pragma once
// The cinematic conversation panel. Its controls and behaviour are not built
// yet: the panel loads its layout "dialog_p" and does nothing else.
#include "CQVGuiPanel.h"

class CQVGuiDialogCinematic : public CQVGuiPanel {
public:
    explicit CQVGuiDialogCinematic(CQVGuiManager* manager);
    ~CQVGuiDialogCinematic() override;
};
