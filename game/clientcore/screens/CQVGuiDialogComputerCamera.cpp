/*
 * Stretches the layout's panel over the whole screen and places the live-feed label near the
 * bottom; all of the layout work is done once, in the constructor.
 */
#include "CQVGuiDialogComputerCamera.h"

#include "COzmGUIDraw.h"
#include "CQVGuiManager.h"
#include "CResRef.h"
#include "OzmGlobals.h"

CQVGuiDialogComputerCamera::CQVGuiDialogComputerCamera(CQVGuiManager* manager) : CQVGuiDialog(manager) {
    StartLoadFromLayout(CResRef("computercam_p"), 1, 1);
    CQVGuiExtent extent = GetExtent();
    extent.m_nWidth = static_cast<int>(g_nScreenWidth);
    extent.m_nHeight = static_cast<int>(g_nScreenHeight);
    SetExtent(extent);
    InitControl(m_cLiveFeed, CQelString("LBL_RETURN"), 1, 1);
    StopLoadFromLayout();
    // The label keeps its layout size. At 1024 x 768, a width of 400 and scalar 1, it lands at
    // left 312 and top 693.
    CQVGuiExtent feed = m_cLiveFeed.GetExtent();
    feed.m_nLeft = (static_cast<int>(g_nScreenWidth) - feed.m_nWidth) / 2;
    feed.m_nTop = static_cast<int>(static_cast<float>(g_nScreenHeight) - 75.0f * GetResolutionTextScalar());
    m_cLiveFeed.SetExtent(feed);
}

CQVGuiDialogComputerCamera::~CQVGuiDialogComputerCamera() {
    if (m_pManager != nullptr)
        m_pManager->ForgetControl(&m_cLiveFeed);
}
