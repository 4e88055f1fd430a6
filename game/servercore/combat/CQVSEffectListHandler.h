#pragma once

class CGameEffect;
class CQVSObject;

// Applies and removes effects by effect type. The handler table comes with
// the effects subsystem; until then effects are kept and may be removed.
class CQVSEffectListHandler {
public:
    // The answer that drops an applied effect, or allows a removal.
    static const int DELETE_EFFECT = 1;

    CQVSEffectListHandler();
    ~CQVSEffectListHandler();

    void InitializeEffects();
    // 0: keep the effect.
    int OnEffectApplied(CQVSObject* object, CGameEffect* effect, int flag);
    // DELETE_EFFECT: the removal is allowed.
    int OnEffectRemoved(CQVSObject* object, CGameEffect* effect);
};
