#pragma once
// The conjure and cast visuals of a creature's powers: small effect models
// at the creature's head, hand and feet while it conjures, which fade out
// when the power is cast while cast models take their place. With the stop
// flag set, UpdateTimer removes the conjure models when the conjure time
// runs out and the cast models when the cast time runs out after it. Every
// client creature owns one; the visual owns its six models. Game thread
// only.
#include <cstdint>

#include "CResRef.h"

class COzmObject;
class CQVCCreature;

class CQVCSpellCastVisual {
public:
    explicit CQVCSpellCastVisual(CQVCCreature* creature) : m_pCreature(creature) {}
    virtual ~CQVCSpellCastVisual();
    CQVCSpellCastVisual(const CQVCSpellCastVisual&) = delete;
    CQVCSpellCastVisual& operator=(const CQVCSpellCastVisual&) = delete;

    // Empty names load nothing; both answer 1.
    int LoadConjureVisual(const CResRef& head, const CResRef& hand, const CResRef& ground, const CResRef& sound,
                          const CResRef& soundEffect, CQVCCreature* creature);
    int LoadCastVisual(const CResRef& head, const CResRef& hand, const CResRef& ground, CQVCCreature* creature);
    void UnloadConjureVisual();
    void UnloadCastVisual();
    // One frame of elapsed milliseconds.
    void UpdateTimer(int32_t elapsed);
    // The "donefade" event of a conjure model; data is the visual.
    static void FadeAnimDoneEvent(COzmObject* model, const char* event, void* data);

    CQVCCreature* m_pCreature;
    COzmObject* m_pHeadConjure = nullptr;
    COzmObject* m_pHandConjure = nullptr;
    COzmObject* m_pGroundConjure = nullptr;
    COzmObject* m_pHeadCast = nullptr;
    COzmObject* m_pHandCast = nullptr;
    COzmObject* m_pGroundCast = nullptr;
    int32_t m_nConjureTimeLeft = 0;
    int32_t m_nCastTimeLeft = 0;
    int32_t m_bStop = 0;
    int32_t m_bHeadFadeDone = 0;
    int32_t m_bHandFadeDone = 0;
    int32_t m_bGroundFadeDone = 0;
};
