#pragma once
#include "CQVCObject.h"

class CQVCCreatureStats;

// The client twin of a creature (object type 5).
class CQVCCreature : public CQVCObject {
public:
    static const uint8_t kObjectType = 5;

    explicit CQVCCreature(uint64_t id = 0x7F000000);
    ~CQVCCreature() override;

    CQVCCreature* AsQVCCreature() override { return this; }

    // Not owned here; null when the creature has no statistics.
    CQVCCreatureStats* m_pStats;
};
