/*
 * Puts a picture over the whole screen and draws progress, hint, logo and caption above it. The
 * constructor reads the layout, sizes the background to the manager's screen and moves the logo's
 * image name into m_cLogo; OnPanelAdded puts that name back and OnPanelRemoved clears it again.
 * Draw paints the background in a layer of its own before the panel draws the rest.
 */
#include "CQVGuiLoadScreen.h"

#include "CGuiInGame.h"
#include "CQVGuiLayer.h"
#include "CQVGuiManager.h"
#include "CQelResMan.h"
#include "CTlkTable.h"
#include "QVScreenServices.h"

namespace {

constexpr unsigned short kLoadImageTga = 3;
constexpr unsigned short kLoadImageTpc = 3007;

int LoadScreenImageExists(const CResRef& image) {
    if (g_pQelResMan == nullptr || !image.IsValid())
        return 0;
    return g_pQelResMan->Exists(image, kLoadImageTga, static_cast<unsigned*>(nullptr)) ||
           g_pQelResMan->Exists(image, kLoadImageTpc, static_cast<unsigned*>(nullptr));
}

}  // namespace

// Tests run from the tallest down, so the first match is the largest picture that fits: a height
// of 1050 fails 1200 but passes 1024 and gives "1280x1024load". Anything below 768, even 0, takes
// the smallest.
const char* CQVGuiLoadScreen::LoadingPictureFor(int height) {
    if (height >= 1200)
        return "1600x1200load";
    if (height >= 1024)
        return "1280x1024load";
    if (height >= 960)
        return "1280x960load";
    if (height >= 768)
        return "1024x768load";
    return "800x600load";
}

CQVGuiLoadScreen::CQVGuiLoadScreen(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("loadscreen_p"), 1, 1);
    SetFlag(kPositioned, 1);
    InitControl(m_cProgressBar, CQelString("PB_PROGRESS"), 1, 1);
    InitControl(m_cHintLabel, CQelString("LBL_HINT"), 1, 1);
    InitControl(m_cLogoLabel, CQelString("LBL_LOGO"), 1, 1);
    InitControl(m_cLoadingLabel, CQelString("LBL_LOADING"), 1, 1);
    StopLoadFromLayout();
    m_cProgressBar.SetCurValue(0);
    m_cHintLabel.SetText(CQelString(""));
    const int width = manager != nullptr ? manager->GetWidth() : 0;
    const int height = manager != nullptr ? manager->GetHeight() : 0;
    // The background has no control in the layout, so its parent and extent are set by hand.
    m_cBackgroundLabel.SetParentPanel(this);
    m_cBackgroundLabel.SetExtent(CQVGuiExtent(0, 0, width, height));
    m_cBackgroundLabel.m_cBorder.m_cParams.SetFillImage(CResRef(LoadingPictureFor(height)), 0);
    m_cBackgroundLabel.SetBorderFillStyle(CQVGuiBorderParams::kFillStretch);
    SetFlag(kCentreHorizontally, 0);
    SetFlag(kCentreVertically, 0);
    // The name must be saved before the next line clears it, or OnPanelAdded would have no logo to
    // restore.
    m_cLogo = m_cLogoLabel.m_cBorder.m_cParams.m_cFill;
    m_cLogoLabel.m_cBorder.m_cParams.SetFillImage(CResRef(), 0);
}

CQVGuiLoadScreen::~CQVGuiLoadScreen() = default;

void CQVGuiLoadScreen::OnPanelAdded() {
    m_cLogoLabel.m_cBorder.m_cParams.SetFillImage(m_cLogo, 0);
    CQVGuiPanel::OnPanelAdded();
}

void CQVGuiLoadScreen::OnPanelRemoved() {
    // The logo's texture is released while the screen is not shown.
    m_cLogoLabel.m_cBorder.m_cParams.SetFillImage(CResRef(), 0);
    CQVGuiPanel::OnPanelRemoved();
}

void CQVGuiLoadScreen::SetHint(uint64_t stringRef) {
    if (stringRef == 0) {
        m_nHint = 0;
        m_cHintLabel.SetText(CQelString(""));
        return;
    }
    // The full reference is kept for GetHint even if there is no talk table and the label stays
    // empty; the look-up uses its low 32 bits.
    m_nHint = stringRef;
    CQelString text = g_pTlkTable != nullptr ? g_pTlkTable->GetSimpleString(static_cast<uint32_t>(stringRef))
                                             : CQelString("");
    QVScreenParse(text);
    m_cHintLabel.SetText(text);
}

void CQVGuiLoadScreen::AddHintToMessageBuffer() {
    // Takes the label's text, so the history gets the hint with its tokens already expanded.
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->AppendToDialogBuffer(m_cHintLabel.GetText(), CQelString(""));
}

void CQVGuiLoadScreen::SetImage(const CQelString& image) {
    const CResRef name(image);
    if (LoadScreenImageExists(name))
        SetBackground(name);
}

void CQVGuiLoadScreen::Draw(float frameTime) {
    const int width = m_pManager != nullptr ? m_pManager->GetWidth() : 0;
    const int height = m_pManager != nullptr ? m_pManager->GetHeight() : 0;
    g_cQVGuiLayer.StartLayer();
    // The viewport is closed only if it was set up, but StopLayer runs either way to match
    // StartLayer.
    if (g_cQVGuiLayer.SetupViewport(0, 0, width, height, CGuiInGame::COLOR_BLACK, false, 1.0f)) {
        m_cBackgroundLabel.Draw(frameTime);
        g_cQVGuiLayer.CloseViewport();
    }
    g_cQVGuiLayer.StopLayer();
    CQVGuiPanel::Draw(frameTime);
}
