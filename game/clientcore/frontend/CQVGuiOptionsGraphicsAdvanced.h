#pragma once
// The advanced graphics options ("optgraphicadv_p"): anti-aliasing,
// texture quality, anisotropic filtering, frame-buffer effects, soft
// shadows and vertical sync, among what the renderer supports. The choices
// are held until Back, which applies them (re-initialising the renderer
// when anything but vertical sync changed); Cancel drops them.
// Game thread only.
#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiOptionsCheckbox.h"
#include "CQVGuiOptionsPanel.h"

class CQVGuiOptionsGraphics;

class CQVGuiOptionsGraphicsAdvanced : public CQVGuiOptionsPanel {
public:
    CQVGuiOptionsGraphicsAdvanced(CQVGuiManager* manager, CQVGuiOptionsGraphics* parent);
    ~CQVGuiOptionsGraphicsAdvanced() override;
    int HandleInputEvent(int event, int value) override;

    // The renderer's answers the screen steps by; production asks the
    // renderer (a test may replace them).
    static int (*s_pfnAntiAliasSupported)(int samples);
    static int (*s_pfnMaximumAnisotropy)();
    // The talk-table text of an anti-aliasing and an anisotropy value; 0
    // for a value without one.
    static uint32_t AntiAliasText(int samples);
    static uint32_t AnisotropyText(int level);
    // The highest supported sample count (8, 6, 4, 2), else 0.
    static int HighestAntiAlias();

    void SetUpOptions();
    void SetNewOptions();
    void SetAntiAliasText();
    void SetAnisotropyText();
    void SetTexQualText();
    void OnAntiAliasLeft(CQVGuiControl* control);
    void OnAntiAliasRight(CQVGuiControl* control);
    void OnTexQualLeft(CQVGuiControl* control);
    void OnTexQualRight(CQVGuiControl* control);
    void OnAnisotropyLeft(CQVGuiControl* control);
    void OnAnisotropyRight(CQVGuiControl* control);
    void OnFrameBuffer(CQVGuiControl* control);
    void OnSoftShadows(CQVGuiControl* control);
    void OnVSync(CQVGuiControl* control);
    void OnDefault(CQVGuiControl* control) override;
    void OnDiscardChanges(CQVGuiControl* control);

    int GetAntiAlias() const { return m_nAntiAlias; }
    int GetAnisotropy() const { return m_nAnisotropy; }
    int GetTexQual() const { return m_nTexQual; }
    int GetHighestTexQual() const { return m_nHighestTexQual; }
    int GetReInitialize() const { return m_bReInitialize; }

    CQVGuiLabel m_cTitle;
    CQVGuiButton m_cAntiAlias;
    CQVGuiButton m_cAntiAliasLeft;
    CQVGuiButton m_cAntiAliasRight;
    CQVGuiButton m_cTexQual;
    CQVGuiButton m_cTexQualLeft;
    CQVGuiButton m_cTexQualRight;
    CQVGuiOptionsCheckbox m_cFrameBuffer;
    CQVGuiButton m_cAnisotropy;
    CQVGuiButton m_cAnisotropyLeft;
    CQVGuiButton m_cAnisotropyRight;
    CQVGuiOptionsCheckbox m_cSoftShadows;
    CQVGuiOptionsCheckbox m_cVSync;
    CQVGuiLabel m_aBars[4];
    CQVGuiButton m_cBack;
    CQVGuiButton m_cDefault;
    CQVGuiButton m_cCancel;

private:
    int32_t m_nAntiAlias = 0;
    int32_t m_nAnisotropy = 1;
    int32_t m_nTexQual = 0;
    // The table's last row; 0 until the table is read.
    int32_t m_nHighestTexQual = 0;
    int32_t m_bFrameBuffer = 0;
    int32_t m_bVSync = 0;
    int32_t m_bSoftShadows = 0;
    int32_t m_bReInitialize = 0;
    int32_t m_bDiscard = 0;
    CQVGuiOptionsGraphics* m_pParent;
};
