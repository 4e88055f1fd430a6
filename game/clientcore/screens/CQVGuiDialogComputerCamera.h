#pragma once
// The view of a placeable camera during a computer conversation (layout
// "computercam_p", the whole screen): it takes the conversation panel's
// place for a placeable-camera line, with the live-feed message
// "LBL_RETURN" centred near the bottom. Game thread only.
#include "CQVGuiBlackenedLabel.h"
#include "CQVGuiDialog.h"

class CQVGuiDialogComputerCamera : public CQVGuiDialog {
public:
    explicit CQVGuiDialogComputerCamera(CQVGuiManager* manager);
    ~CQVGuiDialogComputerCamera() override;

    void SetLiveFeedMessageVisible(int visible) { m_cLiveFeed.SetVisible(visible != 0 ? 1 : 0); }

    CQVGuiBlackenedLabel m_cLiveFeed;
};
