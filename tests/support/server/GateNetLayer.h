#pragma once
#include <cstdint>
#include <vector>

#include "CNetLayer.h"

namespace qeltest {

// A server's net layer without a peer that takes every frame while open and
// refuses every frame while closed, keeping (unless told not to) the bodies
// after the three header bytes of the frames it took.
class GateNetLayer : public CNetLayer {
public:
    int SendMessageToPlayer(uint32_t, uint8_t* data, uint32_t length, uint32_t) override {
        if (!m_bOpen || data == nullptr || length < 3) {
            return 0;
        }
        if (m_bKeep) {
            m_lTaken.emplace_back(data + 3, data + length);
        }
        return 1;
    }
    int m_bOpen = 1;
    int m_bKeep = 1;
    std::vector<std::vector<uint8_t>> m_lTaken;
};

}  // namespace qeltest
