/*
 * Builds a panel from the layout served as "fuzz_p" and ties ten member controls to it by tag. The
 * constructor does all the work, with the InitControl calls placed between the start and the stop
 * of the load. A seed exercises a control only if it spells the tag as it is here.
 */
#pragma once
// The screen the layout fuzzer and its seeds share: the tags it asks for.
#include "CQVGuiButton.h"
#include "CQVGuiEditbox.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQVGuiProgressBar.h"
#include "CQVGuiSlider.h"
#include "CResRef.h"

class FuzzScreen : public CQVGuiPanel {
public:
    explicit FuzzScreen(CQVGuiManager* manager) : CQVGuiPanel(manager) {
        // The fuzzer puts its input under this name, which has to happen before a screen is
        // constructed.
        StartLoadFromLayout(CResRef("fuzz_p"), 1, 1);
        InitControl(ok, CQelString("BTN_OK"), 1, 1);
        InitControl(cancel, CQelString("BTN_CANCEL"), 1, 1);
        InitControl(title, CQelString("LBL_TITLE"), 1, 1);
        InitControl(bar, CQelString("LBL_BAR"), 1, 1);
        InitControl(hilight, CQelString("LBL_HILIGHT"), 1, 1);
        InitControl(list, CQelString("LB_LIST"), 1, 1);
        InitControl(slider, CQelString("SLD_VALUE"), 1, 1);
        InitControl(progress, CQelString("PB_BAR"), 1, 1);
        InitControl(reveal, CQelString("PB_REVEAL"), 1, 1);
        InitControl(edit, CQelString("EDT_NAME"), 1, 1);
        StopLoadFromLayout();
    }
    CQVGuiButton ok, cancel;
    CQVGuiLabel title, bar;
    CQVGuiLabelHilight hilight;
    CQVGuiListBox list;
    CQVGuiSlider slider;
    CQVGuiProgressBar progress;
    CQVGuiProgressBarReveal reveal;
    CQVGuiEditbox edit;
};
