#pragma once
// The display-mode list ("optresolution_p") the graphics options open
// outside play: the display's 32-bit modes that fit the desktop and the
// renderer, each text once, the mode in use preselected. OK switches to
// the chosen mode, writes "Width", "Height", "RefreshRate" and "Stretched"
// to the settings file when the switch succeeded, and rebuilds the options
// menu and the graphics screen for the new size. Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiOptionsPanel.h"
#include "WinWindows.h"

// The stretch (fixed-output) value of the display mode last chosen.
extern unsigned g_nDesiredStretch_Mac;

class CQVGuiOptionsResolution : public CQVGuiOptionsPanel {
public:
    explicit CQVGuiOptionsResolution(CQVGuiManager* manager);
    ~CQVGuiOptionsResolution() override;
    int HandleInputEvent(int event, int value) override;

    // The list text of a mode, and 1, when the mode is listed: 32 bits per
    // pixel, within the desktop (within), at least 1024 x 720 or the desktop
    // size, and at 60 Hz or more (30 Hz from 2000 wide) when it has a
    // frequency above 1.
    static int ModeText(const DEVMODEA& mode, int within, unsigned desktopWidth, unsigned desktopHeight,
                        CQelString* text);
    void OnResolutionChosen(CQVGuiControl* control);

    CQVGuiLabel m_cLabel;
    CQVGuiListBox m_cModes;
    CQVGuiButton m_cOk;
    CQVGuiButton m_cCancel;

private:
    void BuildList();
};
