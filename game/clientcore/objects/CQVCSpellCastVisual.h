#pragma once
// The conjure and cast visuals of a creature's powers. The visuals come with
// the creature's combat animation; until then the record names its creature
// and keeps the cast visuals a power projectile asked for.
#include <cstdint>

#include "CResRef.h"

class CQVCCreature;

class CQVCSpellCastVisual {
public:
    explicit CQVCSpellCastVisual(CQVCCreature* creature) : m_pCreature(creature) {}
    virtual ~CQVCSpellCastVisual() = default;
    CQVCSpellCastVisual(const CQVCSpellCastVisual&) = delete;
    CQVCSpellCastVisual& operator=(const CQVCSpellCastVisual&) = delete;

    // The head, hand and ground visuals of a cast on the creature; 1.
    virtual int LoadCastVisual(const CResRef& head, const CResRef& hand, const CResRef& ground, CQVCCreature*) {
        m_cHeadVisual = head;
        m_cHandVisual = hand;
        m_cGroundVisual = ground;
        return 1;
    }

    CQVCCreature* m_pCreature;
    CResRef m_cHeadVisual;
    CResRef m_cHandVisual;
    CResRef m_cGroundVisual;
    int32_t m_bTimersActive = 0;
};
