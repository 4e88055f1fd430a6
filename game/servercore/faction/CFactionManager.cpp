#include "CFactionManager.h"

CFactionManager::CFactionManager() = default;

CFactionManager::~CFactionManager() = default;

int CFactionManager::GetReputation(uint64_t, uint64_t) {
    return REPUTATION_NEUTRAL;
}
