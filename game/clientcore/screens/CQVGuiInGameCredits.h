#pragma once
#include "CQelString.h"
#include "CQVGuiPanel.h"
#include "Vector.h"

// The end credits: the text scrolls over the screen in a colour; the panel
// tells its owner when it goes. Its layout and scrolling come with the
// in-game screens; until then it keeps the text and the colour.
class CQVGuiInGameCredits : public CQVGuiPanel {
public:
    typedef void (*ClosedCallback)(void* owner);

    CQVGuiInGameCredits(CQVGuiManager* manager, const CQelString& text, ClosedCallback closed, void* owner)
        : CQVGuiPanel(manager), m_sText(text), m_pfnClosed(closed), m_pOwner(owner) {}
    ~CQVGuiInGameCredits() override {
        if (m_pfnClosed != nullptr)
            m_pfnClosed(m_pOwner);
    }

    void SetColour(const Vector& colour) { m_vColour = colour; }
    const Vector& GetColour() const { return m_vColour; }
    const CQelString& GetText() const { return m_sText; }

private:
    CQelString m_sText;
    Vector m_vColour{1.0f, 1.0f, 1.0f};
    ClosedCallback m_pfnClosed;
    void* m_pOwner;
};
