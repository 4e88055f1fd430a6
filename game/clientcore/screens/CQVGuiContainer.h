#pragma once
// The container screen. Its controls and behaviour are not built yet: the
// panel loads its layout "container_p" and keeps the container (a client
// id) and the mode it is given.
#include <cstdint>

#include "CQVGuiPanel.h"

class CQVGuiContainer : public CQVGuiPanel {
public:
    explicit CQVGuiContainer(CQVGuiManager* manager);
    ~CQVGuiContainer() override;

    void SetContainer(uint64_t container, int mode) {
        m_oidContainer = container;
        m_nMode = mode;
    }

    uint64_t m_oidContainer = 0x7F000000;
    int m_nMode = 0;
};
