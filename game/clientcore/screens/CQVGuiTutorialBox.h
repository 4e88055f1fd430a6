#pragma once
// The tutorial box. Its pages and behaviour are not built yet: the panel
// loads its layout "tutorial_p", accepts every row as a reason and keeps
// the row and the instigating objects it is given.
#include <cstdint>

#include "CQVGuiPanel.h"

class CQVGuiTutorialBox : public CQVGuiPanel {
public:
    explicit CQVGuiTutorialBox(CQVGuiManager* manager);
    ~CQVGuiTutorialBox() override;

    // 1 when the row is a reason the box can show.
    int SetTutorialReason(uint8_t row) {
        m_nReason = row;
        return 1;
    }
    void SetInstigators(uint64_t first, uint64_t second, int extra) {
        m_oidFirst = first;
        m_oidSecond = second;
        m_nExtra = extra;
    }

    uint8_t m_nReason = 0;
    uint64_t m_oidFirst = 0x7F000000;
    uint64_t m_oidSecond = 0x7F000000;
    int m_nExtra = 0;
};
