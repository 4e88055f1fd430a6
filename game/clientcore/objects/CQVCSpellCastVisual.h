#pragma once
// The conjure and cast visuals of a creature's powers. The visuals come with
// the creature's combat animation; until then the record only names its
// creature.
class CQVCCreature;

class CQVCSpellCastVisual {
public:
    explicit CQVCSpellCastVisual(CQVCCreature* creature) : m_pCreature(creature) {}
    virtual ~CQVCSpellCastVisual() = default;
    CQVCSpellCastVisual(const CQVCSpellCastVisual&) = delete;
    CQVCSpellCastVisual& operator=(const CQVCSpellCastVisual&) = delete;

    CQVCCreature* m_pCreature;
};
