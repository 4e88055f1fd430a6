#pragma once
#include <cstdint>

#include "Vector.h"

class CResGFF;
struct CResStruct;

// An action forced on a creature, carried by a timed event: a placement at
// the target once a move's deadline has passed. Saved with the event queue.
class CQVSForcedAction {
public:
    CQVSForcedAction();
    ~CQVSForcedAction();

    // 1: a forced move to a point.
    uint32_t m_nId = 0;
    // The action group it replaces.
    uint16_t m_nGroupId = 0;
    uint64_t m_oidTargetArea = 0x7F000000;
    Vector m_vTarget;
    uint64_t m_oidTarget = 0x7F000000;

    // The fields into the struct; 1.
    int SaveData(CResGFF* gff, CResStruct* s);
    int SaveForcedAction(CResGFF* gff, CResStruct* s) { return SaveData(gff, s); }
};
