#pragma once
// One "visualeffects" row playing on one client object, owned by the
// object's visual-effect list. This is the record's interface with the
// state the object's list keeps and reads (visual id, hard-coded class,
// priority, the stopped, shown, attached and suspended flags, alpha); the
// row reading, the models, stages, sounds and the hard-coded classes come
// with the effects' own code, so until then no row loads. Game thread only.
#include <cstdint>

#include "Vector.h"

class CQVCVisualEffectOnObject {
public:
    // Hard-coded classes the owner's priority choice knows.
    static constexpr int kClassLight = 4;
    static constexpr int kClassNeverCompetes = 7;
    static constexpr int kClassAlpha = 13;

    CQVCVisualEffectOnObject() = default;
    virtual ~CQVCVisualEffectOnObject() = default;
    CQVCVisualEffectOnObject(const CQVCVisualEffectOnObject&) = delete;
    CQVCVisualEffectOnObject& operator=(const CQVCVisualEffectOnObject&) = delete;

    // 1 when the row loaded for the target; 0 (no row loads yet).
    virtual int LoadVisualEffect(int visual, int instant, uint64_t target, uint64_t source, uint64_t owner,
                                 int sourceNode, int targetNode, const Vector& position);
    virtual void UnloadVisualEffect() {}
    // Removes the effect at once, without its cessation.
    virtual void KillVisualEffect() { m_bStopped = 1; }
    virtual void StartVisualEffect() {
        m_bStopped = 0;
        m_bSuspended = 0;
    }
    // final 1 ends the effect; 0 suspends it (the owner's priority choice
    // may start it again).
    virtual void StopVisualEffect(int final) {
        m_bStopped = 1;
        m_bSuspended = final ? 0 : 1;
    }
    virtual void ShowVisualEffect() { m_bShown = 1; }
    virtual void HideVisualEffect() { m_bShown = 0; }
    virtual void DetachVisualEffect() { m_bAttached = 0; }
    virtual void ReAttachVisualEffect() { m_bAttached = 1; }
    // One frame of the effect, milliseconds.
    virtual void UpdateVisualEffect(uint32_t frameTime) { (void)frameTime; }
    // 1 once the effect has ended.
    virtual int IsDone() { return m_bStopped && !m_bSuspended; }
    virtual int GetHardCodedEffectClass() { return m_nHardCodedClass; }
    virtual float GetAlpha() { return m_fAlpha; }

    int m_nVisualId = -1;
    int m_nHardCodedClass = 0;
    // 0 does not compete; otherwise the smaller number wins.
    uint8_t m_nPriority = 0;
    int32_t m_bStopped = 0;
    int32_t m_bShown = 0;
    int32_t m_bAttached = 0;
    int32_t m_bSuspended = 0;
    int32_t m_bOnlyWhenDark = 0;
    // 0 for an instant effect.
    uint32_t m_nDuration = 0;
    float m_fAlpha = 1.0f;
};

// Makes the records the client objects' lists hold; tests put their own
// records here.
using VisualEffectOnObjectFactory = CQVCVisualEffectOnObject* (*)();
extern VisualEffectOnObjectFactory g_pfnNewVisualEffectOnObject;
