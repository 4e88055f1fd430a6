#pragma once
#include "CQVGuiControl.h"
#include "CQelString.h"

// A line of text. Its drawing comes with the GUI framework; until then it
// keeps its text.
class CQVGuiLabel : public CQVGuiControl {
public:
    void SetText(const CQelString& text) { m_sText = text; }
    const CQelString& GetText() const { return m_sText; }

private:
    CQelString m_sText;
};
