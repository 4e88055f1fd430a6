#pragma once
#include "CQelString.h"
#include "CQVGuiPanel.h"

// The load-screen panel: a full-screen image, the progress bar
// "PB_PROGRESS", the hint "LBL_HINT", the logo "LBL_LOGO" and the caption
// "LBL_LOADING". Its layout ("loadscreen_p") and drawing come with the
// in-game screens; until then it keeps what it is told.
class CQVGuiLoadScreen : public CQVGuiPanel {
public:
    static constexpr int kProgressMax = 100;

    explicit CQVGuiLoadScreen(CQVGuiManager* manager) : CQVGuiPanel(manager) {}

    // The background image; the empty name shows none.
    void SetImage(const CQelString& name) { m_sImage = name; }
    const CQelString& GetImage() const { return m_sImage; }
    // The caption's talk-table text.
    void SetCaption(unsigned long stringRef) { m_nCaption = stringRef; }
    unsigned long GetCaption() const { return m_nCaption; }
    // The hint's talk-table text; 0 clears the hint.
    void SetHint(unsigned long stringRef) { m_nHint = stringRef; }
    unsigned long GetHint() const { return m_nHint; }
    // The bar's value, kept within 0 and kProgressMax.
    void SetProgress(int value) { m_nProgress = value < 0 ? 0 : value > kProgressMax ? kProgressMax : value; }
    int GetProgress() const { return m_nProgress; }
    // Copies the current hint into the in-game history; until the history
    // panel exists the hint copied last is kept.
    void AddHintToMessageBuffer() { m_nLastHintToHistory = m_nHint; }

    unsigned long m_nLastHintToHistory = 0;

private:
    CQelString m_sImage;
    unsigned long m_nCaption = 0;
    unsigned long m_nHint = 0;
    int m_nProgress = 0;
};
