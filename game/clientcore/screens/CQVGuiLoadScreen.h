#pragma once
// The load screen ("loadscreen_p"): a full-screen picture for the screen
// height, the module's image as the background, a progress bar, a hint, a
// logo and a caption. The client shows and hides it around loads. The
// logo's texture is held only while the screen is shown. Game thread only.
#include <cstdint>

#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CQVGuiProgressBar.h"
#include "CQelString.h"
#include "CResRef.h"

class CQVGuiLoadScreen : public CQVGuiPanel {
public:
    explicit CQVGuiLoadScreen(CQVGuiManager* manager);
    ~CQVGuiLoadScreen() override;

    void Draw(float frameTime) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;

    // The talk-table text of the reference, tokens expanded; 0 clears it.
    void SetHint(uint64_t stringRef);
    uint64_t GetHint() const { return m_nHint; }
    // Appends the hint's text to the conversation history, without a
    // speaker.
    void AddHintToMessageBuffer();
    // The image becomes the background when it exists as a TGA or TPC
    // texture; otherwise the background stays as it was.
    void SetImage(const CQelString& image);
    const CResRef& GetImage() const { return m_cBorder.m_cParams.m_cFill; }
    // The caption "LBL_LOADING" shows the reference's talk-table text.
    void SetCaption(uint32_t stringRef) { m_cLoadingLabel.m_cText.m_cParams.SetStrRef(stringRef); }
    uint32_t GetCaption() const { return m_cLoadingLabel.m_cText.m_cParams.m_nStrRef; }
    // "<size>load", the loading picture for a screen height.
    static const char* LoadingPictureFor(int height);

    CQVGuiProgressBar m_cProgressBar;
    CQVGuiLabel m_cHintLabel;
    CQVGuiLabel m_cLogoLabel;
    CQVGuiLabel m_cLoadingLabel;
    CResRef m_cLogo;
    uint64_t m_nHint = 0;
    CQVGuiLabel m_cBackgroundLabel;
};
