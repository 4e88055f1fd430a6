#pragma once
// Small services the condition, ongoing, state and Psi effect handlers
// share: finding objects, immunity tests with their feedback, derived
// effects (parts of a larger effect that carry its id) and fresh effects.
// Game thread only.
#include <cstdint>

#include "CGameEffect.h"
#include "CQVCCMessageData.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"

namespace effecthandlers {

constexpr int kKeep = 0;
constexpr int kDrop = CQVSEffectListHandler::DELETE_EFFECT;
constexpr uint64_t kNoObject = 0x7F000000;

inline CServerQelAppInternal* Server() { return CQVSCreature::Server(); }

inline CQVSCreature* AsCreature(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

inline CQVSObject* FindObject(uint64_t id) {
    return CServerQelAppInternal::GetServerObject(id);
}

inline CQVSCreature* FindCreature(uint64_t id) { return AsCreature(FindObject(id)); }

inline int AnyRace() { return g_pRules != nullptr ? g_pRules->m_nNumRaces : 0; }

// Dead, or a party member whose hit points are spent.
inline bool Fallen(CQVSCreature* creature) { return creature->GetDead() || creature->IsDyingPartyMember(); }

// 1 when the creature resists effects of the kind from the effect's creator.
inline int Immune(CQVSCreature* creature, const CGameEffect* effect, int kind) {
    if (creature == nullptr || creature->m_pStats == nullptr) {
        return 0;
    }
    return creature->m_pStats->GetEffectImmunity(static_cast<uint8_t>(kind), FindCreature(effect->m_oidCreator));
}

// Feedback naming the target goes to the creator (when it is a creature)
// and to the target.
inline void SendBothFeedback(CQVSCreature* target, uint64_t creatorId, int feedbackId) {
    if (CQVSCreature* creator = FindCreature(creatorId)) {
        CQVCCMessageData* data = new CQVCCMessageData();
        data->SetObjectID(0, target->m_idSelf);
        creator->SendFeedbackMessage(feedbackId, data);
    }
    CQVCCMessageData* data = new CQVCCMessageData();
    data->SetObjectID(0, target->m_idSelf);
    target->SendFeedbackMessage(feedbackId, data);
}

// A part of the effect: its copy (id, subtype, duration, expiry, creator,
// power) with a new type and room for eight integers.
inline CGameEffect* Derive(CGameEffect* source, uint16_t type) {
    CGameEffect* derived = new CGameEffect(source);
    derived->m_nType = type;
    if (derived->GetNumIntegers() < CGameEffect::kDefaultIntegers) {
        derived->SetNumIntegers(CGameEffect::kDefaultIntegers);
    }
    return derived;
}

// A fresh exposed effect with its own id.
inline CGameEffect* NewEffect(uint16_t type, uint16_t durationType, uint64_t creator) {
    CGameEffect* effect = new CGameEffect(1);
    effect->m_nType = type;
    effect->SetDurationType(durationType);
    effect->m_oidCreator = creator;
    return effect;
}

// The number of effects of the type on the object, other than the one named.
inline int CountOthers(CQVSObject* target, const CGameEffect* handled, uint16_t type) {
    int count = 0;
    for (int i = 0; i < target->m_appliedEffects.m_nCount; ++i) {
        count += target->m_appliedEffects[i] != handled && target->m_appliedEffects[i]->m_nType == type;
    }
    return count;
}

inline CGameEffect* FirstOther(CQVSObject* target, const CGameEffect* handled, uint16_t type) {
    for (int i = 0; i < target->m_appliedEffects.m_nCount; ++i) {
        if (target->m_appliedEffects[i] != handled && target->m_appliedEffects[i]->m_nType == type) {
            return target->m_appliedEffects[i];
        }
    }
    return nullptr;
}

// An event that removes every effect sharing the effect's id; the queue
// owns the record it carries.
inline void PostRemoveEffect(uint32_t delayMs, uint64_t caller, uint64_t target, const CGameEffect* effect) {
    CGameEffect* token = new CGameEffect();
    token->m_nID = effect->m_nID;
    token->m_nType = effect->m_nType;
    CQVSObject::PostAIEvent(delayMs, caller, target, CServerAIMaster::EVENT_REMOVE_EFFECT, token);
}

}  // namespace effecthandlers
