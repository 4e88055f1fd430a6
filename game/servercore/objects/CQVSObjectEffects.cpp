// The effect list of a server object: applying, removing, expiring and
// saving effects, and looping visual effects.
#include "CQVSObject.h"

#include "CGameEffect.h"
#include "CLoopingVisualEffect.h"
#include "CQVFeat.h"
#include "CQVRules.h"
#include "CResGFF.h"
#include "CServerAIMaster.h"
#include "CWorldTimer.h"

namespace {

// The effect handlers' answer: drop the applied effect, or allow a removal.
const int kDeleteEffect = 1;

const uint16_t kObjectEffectsEffectDisease = 5;
const uint16_t kObjectEffectsEffectRegenerate = 7;
const uint16_t kEffectSetStateInternal = 9;
const uint16_t kObjectEffectsEffectVisualEffect = 30;
const uint16_t kObjectEffectsEffectPoison = 35;
const uint16_t kObjectEffectsEffectHeal = 39;
const uint16_t kEffectLink = 40;
const uint16_t kEffectEffectIcon = 67;

// Effects of this subtype kind are tracked by their creator.
const uint16_t kSubTypeTracked = 8;
const int kRegenerateKindPsi = 54;
// Upper limit on the removals tried in one call of RemoveSomeEffectsOfDurationType.
const int kMaxDurationRemovals = 21;
const uint32_t kEffectListStructId = 2;

CWorldTimer* ActiveTimer(const CQVSObject::ServerCalls& calls, uint64_t id) {
    return calls.GetActiveTimer ? calls.GetActiveTimer(id) : nullptr;
}

// Milliseconds from (day, time) to now, whole days left out; 0 when later.
uint32_t ElapsedMs(const CWorldTimer* timer, uint32_t nowDay, uint32_t nowTime, uint32_t day, uint32_t time) {
    unsigned d = 0;
    unsigned t = 0;
    if (timer->SubtractWorldTimes(nowDay, nowTime, day, time, &d, &t) != 0) {
        return 0;
    }
    return t;
}

}  // namespace

// The list is kept sorted by type, lowest first, so the walk stops at the first effect whose type
// is not below the one asked for. When there is none, the answer is the length of the list, which
// is also the right place to insert.
int CQVSObject::FirstEffectOfType(int type) {
    int i = 0;
    while (i < m_appliedEffects.m_nCount && m_appliedEffects[i]->m_nType < type) {
        ++i;
    }
    return i;
}

// Takes ownership of the effect: it is either deleted here or put on the list, so a caller must
// not use it afterwards unless it finds it there.
void CQVSObject::ApplyEffect(CGameEffect* effect, int loading, int fromScript) {
    if (effect == nullptr) {
        return;
    }
    uint32_t day = 0;
    uint32_t time = 0;
    WorldTime(m_idSelf, &day, &time);
    // The mark is saved with the effect, and LoadEffectList throws away the effects that carry it.
    effect->m_bSkipOnLoad = m_bSkipOnLoadMarker != 0 || effect->m_bExpose == 0 ? 1 : 0;
    // The handler is asked before the effect is listed. Without a handler the answer is 0 and the
    // effect is kept.
    int answer = s_cServerCalls.OnEffectApplied ? s_cServerCalls.OnEffectApplied(this, effect, loading) : 0;
    if (answer == kDeleteEffect) {
        // A dropped link from a script also takes away the listed effects that share its id, but
        // only while the link marker is still 1.
        if (effect->m_nType == kEffectLink && fromScript == 1 && m_bLinkMarker == 1) {
            RemoveEffectById(effect->m_nID);
        }
        delete effect;
        return;
    }
    // Visual effects and icons leave the marker alone, except visual effects 5000 and 5001; any
    // other effect that is kept clears it.
    if ((effect->m_nType != kObjectEffectsEffectVisualEffect && effect->m_nType != kEffectEffectIcon) ||
        (effect->m_nType == kObjectEffectsEffectVisualEffect &&
         (effect->GetInteger(0) == 5000 || effect->GetInteger(0) == 5001))) {
        m_bLinkMarker = 0;
    }
    CWorldTimer* timer = ActiveTimer(s_cServerCalls, m_idSelf);
    // The expiry is the present time plus the duration, split into days and time of day. A loaded
    // effect keeps the expiry it was saved with; working it out again would restart its full
    // duration on each load.
    if (effect->GetDurationType() == CGameEffect::DURATION_TYPE_TEMPORARY && !loading && timer != nullptr) {
        unsigned expiryDay = 0;
        unsigned expiryTime = 0;
        timer->AddWorldTimes(day, time, timer->GetCalendarDayFromSeconds(effect->m_fDuration),
                             timer->GetTimeOfDayFromSeconds(effect->m_fDuration), &expiryDay, &expiryTime);
        effect->SetExpiryTime(expiryDay, expiryTime);
    }
    // Asking for the next type up puts the effect behind those of its own type: with types 5, 7, 7
    // and 30 listed, a new 7 goes in at index 3, before the 30.
    m_appliedEffects.Insert(effect, FirstEffectOfType(effect->m_nType + 1));
    if (m_nObjectType == OBJECT_TYPE_CREATURE) {
        UpdateEffectPtrs();
        UpdateAttributesOnEffect(effect);
    }
    // The creator notes each carrier once, however many of its effects the carrier holds.
    if (effect->GetSubType() == kSubTypeTracked) {
        if (CQVSObject* creator = LookUpServerObject(effect->m_oidCreator)) {
            creator->m_lstEffectTargets.AddUnique(m_idSelf);
        }
    }
}

// Without a handler each removal is allowed.
int CQVSObject::AskEffectRemoved(CGameEffect* effect) {
    return s_cServerCalls.OnEffectRemoved ? s_cServerCalls.OnEffectRemoved(this, effect) : kDeleteEffect;
}

// The pointer is only compared until it is found on the list, so one that is no longer listed is
// never followed.
void CQVSObject::RemoveEffect(CGameEffect* effect) {
    int index = -1;
    for (int i = 0; i < m_appliedEffects.m_nCount && index < 0; ++i) {
        index = m_appliedEffects[i] == effect ? i : -1;
    }
    // Not ours to remove: the list, the handlers and the effect stay as they are.
    if (index < 0 || AskEffectRemoved(effect) != kDeleteEffect) {
        return;
    }
    // A remove handler may apply or remove other effects: the effect's place
    // is found again before it is taken out.
    index = IndexOfEffect(effect);
    if (index >= 0) {
        TakeEffectOut(index, 1);
    }
}

int CQVSObject::IndexOfEffect(const CGameEffect* effect) const {
    for (int i = 0; i < m_appliedEffects.m_nCount; ++i) {
        if (m_appliedEffects[i] == effect) {
            return i;
        }
    }
    return -1;
}

// Takes the listed effect at index out and deletes it; with creatorFirst the
// creator's target list is updated before the attribute update (removal of
// one effect), else after the delete (removal by id).
void CQVSObject::TakeEffectOut(int index, int creatorFirst) {
    CGameEffect* effect = m_appliedEffects[index];
    // Copied now because the effect is deleted before the id is last needed. The effect also
    // leaves the list before RemoveEffectTarget runs, since that method searches this list and
    // would still find it.
    uint64_t creatorId = effect->m_oidCreator;
    m_appliedEffects.DelIndex(index);
    bool creature = m_nObjectType == OBJECT_TYPE_CREATURE;
    CQVSObject* creator = LookUpServerObject(creatorId);
    if (creatorFirst) {
        if (creator != nullptr) {
            creator->RemoveEffectTarget(m_idSelf);
        }
        if (creature) {
            // The effect is off the list but not yet deleted, because the attribute update still
            // reads it.
            UpdateAttributesOnEffect(effect);
        }
        delete effect;
        if (creature) {
            UpdateEffectPtrs();
        }
        return;
    }
    if (creature) {
        UpdateEffectPtrs();
        UpdateAttributesOnEffect(effect);
    }
    delete effect;
    if (creator != nullptr) {
        creator->RemoveEffectTarget(m_idSelf);
    }
}

// Removes each effect with the id that the handlers let go, since several effects may share one.
// Answers 1 when at least one was removed.
int CQVSObject::RemoveEffectById(uint64_t id) {
    int removed = 0;
    int i = 0;
    while (i < m_appliedEffects.m_nCount) {
        CGameEffect* effect = m_appliedEffects[i];
        if (effect->m_nID != id) {
            ++i;
            continue;
        }
        const int before = m_appliedEffects.m_nCount;
        // A refused effect is stepped over. After a removal the index stays, because the next
        // effect has moved into its place.
        if (AskEffectRemoved(effect) != kDeleteEffect) {
            ++i;
            continue;
        }
        // The handler may have changed the list: find the effect again and,
        // when more than it moved, walk again from the start.
        const int changed = m_appliedEffects.m_nCount != before;
        const int index = IndexOfEffect(effect);
        if (index >= 0) {
            TakeEffectOut(index, 0);
            removed = 1;
        }
        // With a changed list the index may point past effects not yet looked at, so the walk
        // begins again.
        if (changed || index < 0) {
            i = 0;
        }
    }
    return removed;
}

// The event's record is read for its id only; it is not the listed effect and is not freed here.
void CQVSObject::RemoveEffectOfEvent(const void* eventData) {
    if (eventData != nullptr) {
        RemoveEffectById(static_cast<const CGameEffect*>(eventData)->m_nID);
    }
}

// Called on the creator after one of its effects has left the carrier. The carrier stays a target
// as long as its list holds another effect from this creator: with two applied, the first removal
// changes nothing and the second drops the id.
void CQVSObject::RemoveEffectTarget(uint64_t carrierId) {
    CQVSObject* carrier = LookUpServerObject(carrierId);
    if (carrier == nullptr || m_lstEffectTargets.m_nCount == 0) {
        return;
    }
    for (int i = 0; i < carrier->m_appliedEffects.m_nCount; ++i) {
        if (carrier->m_appliedEffects[i]->m_oidCreator == m_idSelf) {
            return;
        }
    }
    m_lstEffectTargets.Remove(carrierId);
}

void CQVSObject::RemoveEffectByType(int32_t powerId, uint16_t type, int32_t firstInteger) {
    for (int i = 0; i < m_appliedEffects.m_nCount; ++i) {
        CGameEffect* effect = m_appliedEffects[i];
        if (effect->m_nSpellId == powerId && effect->m_nType == type &&
            effect->GetInteger(0) == firstInteger) {
            RemoveEffect(effect);
        }
    }
}

void CQVSObject::RemoveEffectByCreator(uint64_t creatorId) {
    // A removal moves the later effects up one place; an effect kept by its
    // handler stays where it is.
    int i = 0;
    while (i < m_appliedEffects.m_nCount) {
        const int before = m_appliedEffects.m_nCount;
        if (m_appliedEffects[i]->m_oidCreator == creatorId) {
            RemoveEffect(m_appliedEffects[i]);
        }
        if (m_appliedEffects.m_nCount == before) {
            ++i;
        }
    }
}

void CQVSObject::RemoveSomeEffectsOfDurationType(uint16_t durationType) {
    int removals = 0;
    int i = 0;
    // A try counts even when the handler refuses it, so effects that cannot be removed do not keep
    // the loop running.
    while (i < m_appliedEffects.m_nCount && removals < kMaxDurationRemovals) {
        if (m_appliedEffects[i]->GetDurationType() == durationType) {
            // Removal goes by id, so effects of other duration types that share the id go as well.
            RemoveEffectById(m_appliedEffects[i]->m_nID);
            ++removals;
            i = 1;
        } else {
            ++i;
        }
    }
}

void CQVSObject::ClearAllEffects(int keepOwn) {
    int i = m_appliedEffects.m_nCount - 1;
    while (i >= 0) {
        CGameEffect* effect = m_appliedEffects[i];
        uint16_t duration = effect->GetDurationType();
        // Innate and equipped effects and the internal state effect survive in every case; with
        // keepOwn, so do the effects this object created itself.
        bool stays = duration == CGameEffect::DURATION_TYPE_INNATE ||
                     duration == CGameEffect::DURATION_TYPE_EQUIPPED ||
                     effect->m_nType == kEffectSetStateInternal ||
                     (keepOwn && effect->m_oidCreator == m_idSelf);
        int before = m_appliedEffects.m_nCount;
        if (!stays) {
            RemoveEffect(effect);
        }
        // Starting again from the end only after a removal: an effect whose
        // removal the handlers refuse is passed over, not met forever.
        i = m_appliedEffects.m_nCount < before ? m_appliedEffects.m_nCount - 1 : i - 1;
    }
    m_bCommandable = 1;
}

// Handles the effect at index; 1 when the walk is to start again.
int CQVSObject::UpdateOneEffect(int index, uint32_t day, uint32_t time) {
    // Used without a check below, since UpdateEffectList has made sure that there is a timer.
    CWorldTimer* timer = ActiveTimer(s_cServerCalls, m_idSelf);
    CGameEffect* effect = m_appliedEffects[index];
    bool creature = m_nObjectType == OBJECT_TYPE_CREATURE;
    // Integer 0 is the amount, 1 the interval in milliseconds, 2 and 3 the day and time of the
    // last tick, and 4 the kind, which decides whether psi points or hit points must be below
    // their maximum.
    if (effect->m_nType == kObjectEffectsEffectRegenerate) {
        uint32_t elapsed = ElapsedMs(timer, day, time, effect->GetInteger(2), effect->GetInteger(3));
        bool psi = effect->GetInteger(4) == kRegenerateKindPsi;
        bool needs;
        if (creature) {
            bool partyMember = s_cCreatureCalls.IsPartyMember && s_cCreatureCalls.IsPartyMember(this);
            int32_t current = 0;
            int32_t maximum = 0;
            bool psiLow = psi && s_cCreatureCalls.GetPsiPoints &&
                          s_cCreatureCalls.GetPsiPoints(this, &current, &maximum) && current < maximum;
            // Nothing is restored to the dead, nor to a party member whose hit points are at 0 or
            // less.
            needs = !GetDead() && (!partyMember || GetCurrentHitPoints(0) > 0) &&
                    (psi ? psiLow : GetCurrentHitPoints(1) < GetMaxHitPoints(0));
        } else {
            needs = GetCurrentHitPoints(0) < GetMaxHitPoints(0) && !GetDead();
        }
        // The interval must be exceeded: with 6000 the tick comes at 6001 ms, not at 6000. The
        // time is stored before the heal is applied, so that the restarted walk finds 0 ms elapsed
        // and does not tick again.
        if (needs && static_cast<uint32_t>(effect->GetInteger(1)) < elapsed) {
            effect->SetInteger(2, static_cast<int32_t>(day));
            effect->SetInteger(3, static_cast<int32_t>(time));
            CGameEffect* heal = new CGameEffect(1);
            heal->m_nType = kObjectEffectsEffectHeal;
            heal->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
            heal->SetInteger(0, effect->GetInteger(0));
            heal->SetInteger(1, effect->GetInteger(4));
            heal->SetInteger(2, 1);
            heal->SetCreator(effect->m_oidCreator);
            // The list takes the heal over or deletes it, and may change on the way, so the walk
            // has to start again.
            ApplyEffect(heal, 0, 0);
            return 1;
        }
    } else if (effect->m_nType == kObjectEffectsEffectPoison) {
        // Integers 1 and 2 hold the start, 3 and 4 the last tick, 5 the length in seconds and 6
        // the seconds between ticks.
        uint32_t sinceStart = ElapsedMs(timer, day, time, effect->GetInteger(1), effect->GetInteger(2));
        uint32_t sinceTick = ElapsedMs(timer, day, time, effect->GetInteger(3), effect->GetInteger(4));
        // A length of 30 runs out once more than 30000 ms have passed. The removal is queued and
        // not done here, so the list stays as it is for the walk.
        if (sinceStart > static_cast<uint32_t>(effect->GetInteger(5)) * 1000u) {
            if (CServerAIMaster* master = AIMaster()) {
                // The queue owns (and may free) what an event carries, while the
                // effect stays on this list until the event removes it by id: the
                // event carries a record of the id alone.
                CGameEffect* token = new CGameEffect();
                token->m_nID = effect->m_nID;
                token->m_nType = effect->m_nType;
                master->AddEventDeltaTime(0, 0, m_idSelf, m_idSelf, CServerAIMaster::EVENT_REMOVE_EFFECT,
                                          token);
            }
        } else if (sinceTick > static_cast<uint32_t>(effect->GetInteger(6)) * 1000u) {
            if (s_cServerCalls.GetGlobalDialogState && s_cServerCalls.GetGlobalDialogState()) {
                // During a conversation a due tick does no damage and lengthens the poison by one
                // interval instead: length 30 with interval 6 becomes 36, so the tick is put off
                // and not lost.
                effect->SetInteger(5, effect->GetInteger(5) + effect->GetInteger(6));
            } else {
                if (creature && s_cCreatureCalls.ApplyPoisonDamage) {
                    s_cCreatureCalls.ApplyPoisonDamage(this, effect->GetInteger(0), effect,
                                                       effect->GetInteger(7), effect->GetFloat(0));
                }
                // Counts the ticks so far; the damage call is given the count as it stood before
                // this tick.
                effect->SetFloat(0, effect->GetFloat(0) + 1.0f);
            }
            // Set after damage and after a put-off tick alike, so the next one is a full interval
            // away.
            effect->SetInteger(3, static_cast<int32_t>(day));
            effect->SetInteger(4, static_cast<int32_t>(time));
        }
    } else if (effect->m_nType == kObjectEffectsEffectDisease && creature &&
               s_cCreatureCalls.ApplyDiseasePayload &&
               timer->CompareWorldTimes(day, time, effect->GetInteger(3), effect->GetInteger(4)) != -1) {
        // Due once the present time reaches the day and time in integers 3 and 4. Because the walk
        // then restarts, it can only end if this call moves that time past now or the effect
        // leaves the list.
        s_cCreatureCalls.ApplyDiseasePayload(this, effect, day, time);
        return 1;
    }
    // Only a time later than the expiry removes the effect; at the exact expiry it still holds.
    if (effect->GetDurationType() == CGameEffect::DURATION_TYPE_TEMPORARY &&
        timer->CompareWorldTimes(day, time, effect->m_nExpiryCalendarDay, effect->m_nExpiryTimeOfDay) == 1) {
        // A refused removal leaves the effect; the walk then moves on.
        return RemoveEffectById(effect->m_nID);
    }
    return 0;
}

// A handled effect may have added or removed others, so the walk goes back to the start after it.
// Effects already looked at are then met again, which is why a tick stores its time before the
// restart.
void CQVSObject::UpdateEffectList(uint32_t day, uint32_t time) {
    if (m_appliedEffects.m_nCount == 0 || ActiveTimer(s_cServerCalls, m_idSelf) == nullptr) {
        return;
    }
    int i = 0;
    while (i < m_appliedEffects.m_nCount) {
        i = UpdateOneEffect(i, day, time) ? 0 : i + 1;
    }
}

int CQVSObject::HasSpellEffectApplied(int32_t powerId) {
    // Answered before the walk, so an effect that carries -1 as its spell id does not count as a
    // match.
    if (powerId == -1) {
        return 0;
    }
    for (int i = 0; i < m_appliedEffects.m_nCount; ++i) {
        if (m_appliedEffects[i]->m_nSpellId == powerId) {
            return 1;
        }
    }
    return 0;
}

// Effects do not name the feat: the feat's record gives a spell id, and an effect with that id
// counts. Without rules or a record the answer is 0.
int CQVSObject::GetHasFeatEffectApplied(uint16_t feat) {
    CQVFeat* record = g_pRules != nullptr ? g_pRules->GetFeat(feat) : nullptr;
    if (record == nullptr) {
        return 0;
    }
    for (int i = 0; i < m_appliedEffects.m_nCount; ++i) {
        if (m_appliedEffects[i]->m_nSpellId == record->m_nSpellId) {
            return 1;
        }
    }
    return 0;
}

// An empty list writes no field at all, which LoadEffectList takes as success. Effects marked to
// be skipped are written too and are dropped on loading.
int CQVSObject::SaveEffectList(CResGFF* gff, CResStruct* s) {
    if (m_appliedEffects.m_nCount == 0) {
        return 1;
    }
    CResList list;
    gff->AddList(&list, s, "EffectList");
    for (int i = 0; i < m_appliedEffects.m_nCount; ++i) {
        CResStruct element;
        gff->AddListElement(&element, &list, kEffectListStructId);
        m_appliedEffects[i]->SaveGameEffect(gff, &element);
    }
    return 1;
}

int CQVSObject::LoadEffectList(CResGFF* gff, CResStruct* s) {
    CResList list;
    if (!gff->GetList(&list, s, "EffectList")) {
        return 1;
    }
    uint32_t count = gff->GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        // The count comes from the file; an element past the list's data ends it.
        if (!gff->GetListElement(&element, &list, i)) {
            break;
        }
        CGameEffect* effect = new CGameEffect(0);
        effect->LoadGameEffect(gff, &element);
        // Equipped effects are not restored from the saved list. A dropped effect has not been
        // handed to ApplyEffect, so it is deleted here.
        if (effect->m_bSkipOnLoad == 1 || effect->GetDurationType() == CGameEffect::DURATION_TYPE_EQUIPPED) {
            delete effect;
            continue;
        }
        // Goes through the normal path, so handlers run and the order by type is rebuilt whatever
        // the order in the file. The loading flag keeps the saved expiry.
        ApplyEffect(effect, 1, 0);
    }
    return 1;
}

// The list owns the new object; RemoveLoopingVisualEffect deletes it.
void CQVSObject::AddLoopingVisualEffect(uint16_t visualId, uint64_t targetId, uint8_t bodyPart) {
    m_lstLoopingVisualEffects.Add(new CLoopingVisualEffect(visualId, targetId, bodyPart));
}

// Walks from the end and stops at the first match, so of several with the same id only the one
// added last goes.
void CQVSObject::RemoveLoopingVisualEffect(uint16_t visualId) {
    for (int i = m_lstLoopingVisualEffects.m_nCount - 1; i >= 0; --i) {
        if (m_lstLoopingVisualEffects[i]->m_nId == visualId) {
            delete m_lstLoopingVisualEffects[i];
            m_lstLoopingVisualEffects.DelIndex(i);
            return;
        }
    }
}
