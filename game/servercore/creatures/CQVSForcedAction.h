#pragma once
#include <cstdint>

#include "Vector.h"

class CResGFF;
struct CResStruct;

// An action forced on a creature, carried by a timed event. Its fields come
// with the creature subsystem; saved forced actions are never restored.
class CQVSForcedAction {
public:
    CQVSForcedAction();
    ~CQVSForcedAction();

    // 1: a forced move to a point.
    uint32_t m_nId = 0;
    // The action group it replaces.
    uint16_t m_nGroupId = 0;
    Vector m_vTarget;

    // Writes nothing yet; 1.
    int SaveData(CResGFF* gff, CResStruct* s);
};
