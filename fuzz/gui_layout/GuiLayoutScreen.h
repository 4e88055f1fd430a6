#pragma once
// The screen the layout fuzzer and its seeds share: the tags it asks for.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CResRef.h"

class FuzzScreen : public CQVGuiPanel {
public:
    explicit FuzzScreen(CQVGuiManager* manager) : CQVGuiPanel(manager) {
        StartLoadFromLayout(CResRef("fuzz_p"), 1, 1);
        InitControl(ok, CQelString("BTN_OK"), 1, 1);
        InitControl(cancel, CQelString("BTN_CANCEL"), 1, 1);
        InitControl(title, CQelString("LBL_TITLE"), 1, 1);
        InitControl(bar, CQelString("LBL_BAR"), 1, 1);
        InitControl(hilight, CQelString("LBL_HILIGHT"), 1, 1);
        StopLoadFromLayout();
    }
    CQVGuiButton ok, cancel;
    CQVGuiLabel title, bar;
    CQVGuiLabelHilight hilight;
};
