#pragma once
#include <cstdint>

class CQelRandInternal;

// The base library's own generator (a combined Tausworthe generator), seeded
// once from collected entropy. Game-thread only; it serves the interval
// variation of client sound objects and the scatter of the mini-game's
// shots, not the game rules.
class CQelRand {
public:
    CQelRand();
    ~CQelRand();
    CQelRand(const CQelRand&) = delete;
    CQelRand& operator=(const CQelRand&) = delete;

    uint32_t Rand();

    CQelRandInternal* m_pInternal;
};
