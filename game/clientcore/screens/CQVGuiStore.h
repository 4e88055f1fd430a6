#pragma once
// The store screen. Its controls and behaviour are not built yet: the
// panel loads its layout "store_p" and keeps the store and customer it is
// given (server ids).
#include <cstdint>

#include "CQVGuiPanel.h"

class CQVGuiStore : public CQVGuiPanel {
public:
    explicit CQVGuiStore(CQVGuiManager* manager);
    ~CQVGuiStore() override;

    void SetStoreAndCustomer(uint64_t store, uint64_t customer) {
        m_oidStore = store;
        m_oidCustomer = customer;
    }

    uint64_t m_oidStore = 0x7F000000;
    uint64_t m_oidCustomer = 0x7F000000;
};
