#pragma once
#include <cstdint>

// The factions and their reputations. None are held yet: every object
// stands neutral towards every other. Game thread only.
class CFactionManager {
public:
    static const int REPUTATION_NEUTRAL = 50;

    CFactionManager();
    virtual ~CFactionManager();

    // How the first object regards the second, 0 (hostile) to 100 (friendly).
    virtual int GetReputation(uint64_t sourceId, uint64_t targetId);
};
