// How server objects stand toward each other.
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionHandlersCommon.h"

using namespace objactions;

// While this is -1 reputations are worked out normally. Any other value is returned by
// GetReputation for every pair, before any lookup and without the 0 to 100 limit.
int32_t CQVSObjectActionHandlers::s_nOverrideReputation = -1;

namespace {

const int kNeutral = 50;

// An area-of-effect object stands for its creator; null when that is gone.
CQVSObject* Standing(CQVSObject* object) {
    if (object == nullptr || object->m_nObjectType != CGameObject::OBJECT_TYPE_AREA_OF_EFFECT) {
        return object;
    }
    const CQVSObject::CreatureCalls& calls = CQVSObject::GetCreatureCalls();
    return calls.GetAreaOfEffectCreator ? FindServerObject(calls.GetAreaOfEffectCreator(object)) : nullptr;
}

// -1 means no faction, which is also the answer when the hook is missing; GetReputation turns it
// into neutral.
int Faction(CQVSObject* object) {
    const CQVSObjectActionHandlers::Calls& calls = CQVSObjectActionHandlers::GetCalls();
    return calls.GetFactionOfObject ? calls.GetFactionOfObject(object->m_idSelf) : -1;
}

int IsNPC(int faction) {
    const CQVSObjectActionHandlers::Calls& calls = CQVSObjectActionHandlers::GetCalls();
    return calls.IsNPCFaction && calls.IsNPCFaction(faction);
}

}  // namespace

// Answers on a scale of 0 to 100, and falls back to neutral when an object, its creator, a faction
// or the faction manager is missing.
int CQVSObjectActionHandlers::GetReputation(CQVSObject* object, uint64_t otherId, int flag) {
    if (s_nOverrideReputation != -1) {
        return s_nOverrideReputation;
    }
    CQVSObject* other = FindServerObject(otherId);
    if (other == nullptr || !s_cCalls.HasFactionManager || !s_cCalls.HasFactionManager()) {
        return kNeutral;
    }
    // Both sides are resolved before their factions are read, so an area of effect is judged by
    // its creator's faction and type.
    other = Standing(other);
    CQVSObject* self = Standing(object);
    if (other == nullptr || self == nullptr) {
        return kNeutral;
    }
    int otherFaction = Faction(other);
    int ownFaction = Faction(self);
    if (otherFaction == -1 || ownFaction == -1) {
        return kNeutral;
    }
    // Comes after the faction test, so an object without a faction is neutral even toward itself.
    if (other == self) {
        return 100;
    }
    // Puts the side that is not an NPC in the place of self, whose type picks the lookup below.
    // The call recurses only once, because after the swap the other side is the NPC.
    if (!IsNPC(otherFaction) && IsNPC(ownFaction)) {
        return GetReputation(other, self->m_idSelf, flag);
    }
    int answer = 0;
    switch (self->m_nObjectType) {
        case CGameObject::OBJECT_TYPE_CREATURE:
            answer = s_cCalls.GetCreatureReputation
                         ? s_cCalls.GetCreatureReputation(self, other->m_idSelf, otherFaction)
                         : kNeutral;
            break;
        case CGameObject::OBJECT_TYPE_PLACEABLE:
        case CGameObject::OBJECT_TYPE_ENCOUNTER:
        case CGameObject::OBJECT_TYPE_DOOR:
        case CGameObject::OBJECT_TYPE_TRIGGER:
            answer = s_cCalls.GetNPCFactionReputation
                         ? s_cCalls.GetNPCFactionReputation(otherFaction, ownFaction)
                         : kNeutral;
            break;
        // Types not listed keep the answer 0, the lowest reputation, rather than neutral.
        default:
            break;
    }
    // Limits what the hooks return: -20 becomes 0 and 130 becomes 100.
    return answer < 0 ? 0 : answer > 100 ? 100 : answer;
}

int CQVSObjectActionHandlers::GetAIStateReputation(CQVSObject* object, uint64_t otherId) {
    CQVSObject* other = FindServerObject(otherId);
    if (other == nullptr) {
        return 0;
    }
    // Asks how the other object regards this one, not the reverse.
    int reputation = GetReputation(other, object->m_idSelf, 0);
    // 90 and above gives 1, 10 and below gives 2, and the range between gives 0, so neutral 50
    // yields 0 just as a missing object does.
    return reputation > 89 ? 1 : reputation < 11 ? 2 : 0;
}
