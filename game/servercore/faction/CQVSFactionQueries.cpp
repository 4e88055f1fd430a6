// The member queries of a faction: extremes, averages, the most frequent
// class and member iteration.
#include "CQVSFaction.h"

#include <cmath>

#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSObjectActionHandlers.h"
#include "CServerQelAppInternal.h"

namespace {

CQVSCreature* FactionQueriesCreature(uint64_t id) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr ? server->GetCreatureByGameObjectID(id) : nullptr;
}

// An unhurt creature gives 0, and one above its maximum gives a negative number.
int Damage(CQVSCreature* creature) {
    return creature->GetMaxHitPoints(1) - creature->GetCurrentHitPoints(0);
}

int ArmourClass(CQVSCreature* creature) {
    // A creature without statistics counts as armour class 0.
    return creature->m_pStats != nullptr ? creature->m_pStats->GetArmorClassVersus(nullptr, 0) : 0;
}

int Level(CQVSCreature* creature) {
    return creature->m_pStats != nullptr ? creature->m_pStats->GetLevel(0) : 0;
}

// Good-evil category: 3 evil, 2 good, 1 neutral.
int AlignmentCategory(CQVSCreature* creature) {
    // Missing statistics count as 50, which is neutral. Both bounds are inclusive: 40 is evil, 41
    // to 59 neutral, 60 good.
    const int value = creature->m_pStats != nullptr ? creature->m_pStats->m_nGoodEvil : 50;
    return value <= 40 ? 3 : value >= 60 ? 2 : 1;
}

}  // namespace

// The line runs from the member to the viewer within the member's area. Any result but 1, or a
// member without an area, counts as not seen.
int CQVSFaction::MemberSeesViewer(CQVSCreature* member, CQVSCreature* viewer) {
    CQVSArea* area = member->GetArea();
    if (area == nullptr) {
        return 0;
    }
    return area->ClearLineOfSight(member->m_vPosition, viewer->m_vPosition, nullptr, nullptr,
                                  CQVSFaction::kInvalidObject, CQVSFaction::kInvalidObject, 0, 0) == 1;
}

// One pass over the list serves all six queries: kind picks the value to compare, the direction of
// the comparison and the start value. The invalid id comes back when no member qualifies.
uint64_t CQVSFaction::ExtremeMember(Extreme kind, uint64_t viewerId, int mustSee) {
    // An invalid viewer id switches the sight test off, while a valid id that names no creature
    // leaves it on and lets no member pass.
    const bool sight = mustSee != 0 && viewerId != kInvalidObject;
    CQVSCreature* viewer = sight ? FactionQueriesCreature(viewerId) : nullptr;
    const bool lowerIsBetter = kind == WEAKEST || kind == LEAST_DAMAGED || kind == WORST_AC;
    // The start value is a bar that must be beaten strictly. From -1 an unhurt member with damage
    // 0 can still be the most damaged; from 0 a level or armour class of 0 is never the highest;
    // from 999 only smaller values can be the lowest.
    int best = kind == MOST_DAMAGED ? -1 : kind == STRONGEST || kind == BEST_AC ? 0 : 999;
    uint64_t chosen = kInvalidObject;
    for (int i = 0; i < m_lstMembers.m_nCount; ++i) {
        CQVSCreature* member = FactionQueriesCreature(m_lstMembers[i]);
        if (member == nullptr) {
            continue;
        }
        int value = 0;
        switch (kind) {
            case WEAKEST:
            case STRONGEST:
                value = Level(member);
                break;
            case MOST_DAMAGED:
            case LEAST_DAMAGED:
                // Both damage queries pass over the dead, and party members at 0 hit points or
                // below even when they do not count as dead.
                if (member->GetDead() || (member->m_bPartyMember && member->GetCurrentHitPoints(0) <= 0)) {
                    continue;
                }
                value = Damage(member);
                break;
            case WORST_AC:
            case BEST_AC:
                value = ArmourClass(member);
                break;
        }
        // Equal values are passed over, so the earliest member wins a tie: damages 5, 12, 12 make
        // the second member the most damaged.
        if (lowerIsBetter ? value >= best : value <= best) {
            continue;
        }
        // Tested before best changes, so an unseen member cannot raise the bar for those who are
        // seen.
        if (sight && (viewer == nullptr || !MemberSeesViewer(member, viewer))) {
            continue;
        }
        best = value;
        chosen = m_lstMembers[i];
    }
    return chosen;
}

uint64_t CQVSFaction::GetWeakestMember(uint64_t viewer, int mustSee) {
    return ExtremeMember(WEAKEST, viewer, mustSee);
}

uint64_t CQVSFaction::GetStrongestMember(uint64_t viewer, int mustSee) {
    return ExtremeMember(STRONGEST, viewer, mustSee);
}

uint64_t CQVSFaction::GetMostDamagedMember(uint64_t viewer, int mustSee) {
    return ExtremeMember(MOST_DAMAGED, viewer, mustSee);
}

uint64_t CQVSFaction::GetLeastDamagedMember(uint64_t viewer, int mustSee) {
    return ExtremeMember(LEAST_DAMAGED, viewer, mustSee);
}

uint64_t CQVSFaction::GetWorstAC(uint64_t viewer, int mustSee) {
    return ExtremeMember(WORST_AC, viewer, mustSee);
}

uint64_t CQVSFaction::GetBestAC(uint64_t viewer, int mustSee) {
    return ExtremeMember(BEST_AC, viewer, mustSee);
}

int CQVSFaction::GetAverageReputation(uint64_t objectId) {
    CQVSCreature* object = FactionQueriesCreature(objectId);
    const int count = m_lstMembers.m_nCount;
    // An unknown object and an empty faction both give 0, which on the reputation scale reads as
    // hostile.
    if (object == nullptr || count == 0) {
        return 0;
    }
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += CQVSObjectActionHandlers::GetReputation(object, m_lstMembers[i], 0);
    }
    // The division drops the fraction: 100, 50 and 1 sum to 151 and give 50. The result is then
    // clamped to 0..100.
    const int64_t average = sum / count;
    return average < 0 ? 0 : average > 100 ? 100 : static_cast<int>(average);
}

int CQVSFaction::GetAverageLevel() {
    const int count = m_lstMembers.m_nCount;
    if (count == 0) {
        return 0;
    }
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        if (CQVSCreature* member = FactionQueriesCreature(m_lstMembers[i])) {
            sum += Level(member);
        }
    }
    // The divisor is the whole list, so an id without a creature adds 0 but still counts: levels
    // 10 and 5 plus one such id give 5.
    return static_cast<int>(sum / count);
}

int CQVSFaction::GetAverageXP() {
    const int count = m_lstMembers.m_nCount;
    if (count == 0) {
        return 0;
    }
    // Summed in 64 bits, so that many large experience totals cannot overflow before the division.
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) {
        CQVSCreature* member = FactionQueriesCreature(m_lstMembers[i]);
        if (member != nullptr && member->m_pStats != nullptr) {
            sum += member->m_pStats->m_nExperience;
        }
    }
    return static_cast<int>(sum / count);
}

int CQVSFaction::GetAverageGoodEvilAlignment() {
    const int count = m_lstMembers.m_nCount;
    if (count == 0) {
        // An empty faction is neutral, which also keeps the division below from meeting a zero
        // count.
        return 1;
    }
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        if (CQVSCreature* member = FactionQueriesCreature(m_lstMembers[i])) {
            sum += AlignmentCategory(member);
        }
    }
    // A single member's category is the answer itself, with no rounding.
    if (count == 1) {
        return sum;
    }
    const double x = static_cast<double>(sum) / count;
    // As many evil as good members average exactly 2.5, as in (3 + 2) / 2, and cancel out to
    // neutral. The value is exact in binary, so the equality test is reliable.
    if (x == 2.5) {
        return 1;
    }
    // The nearer of evil and good wins: two evil members and one good give 8 / 3, about 2.67, and
    // so 3.
    return std::fabs(x - 3.0) <= std::fabs(x - 2.0) ? 3 : 2;
}

// For each class slot of each member, the class is counted again over the whole faction, so the
// work grows with the square of the number of slots. An empty faction gives 0.
int CQVSFaction::GetMostFrequentClass() {
    int answer = 0;
    int bestCount = 0;
    for (int i = 0; i < m_lstMembers.m_nCount; ++i) {
        CQVSCreature* member = FactionQueriesCreature(m_lstMembers[i]);
        if (member == nullptr || member->m_pStats == nullptr) {
            continue;
        }
        for (uint8_t slot = 0; slot < member->m_pStats->m_nNumMultiClasses; ++slot) {
            const uint8_t candidate = member->m_pStats->GetClass(slot);
            int count = 0;
            for (int j = 0; j < m_lstMembers.m_nCount; ++j) {
                CQVSCreature* other = FactionQueriesCreature(m_lstMembers[j]);
                if (other == nullptr || other->m_pStats == nullptr) {
                    continue;
                }
                for (uint8_t s = 0; s < other->m_pStats->m_nNumMultiClasses; ++s) {
                    count += other->m_pStats->GetClass(s) == candidate ? 1 : 0;
                }
            }
            // Only a higher count replaces the answer, so the class met first wins a tie. With
            // classes 4 and 8 on one member and 8 on another, 4 leads with 1 until 8 reaches 2.
            if (count > bestCount) {
                bestCount = count;
                answer = candidate;
            }
        }
    }
    return answer;
}

uint64_t CQVSFaction::GetFactionMember(int start, int pcFlag) {
    if (m_lstMembers.m_nCount == 0 || start < 0 || start >= m_lstMembers.m_nCount) {
        return kInvalidObject;
    }
    for (int i = start; i < m_lstMembers.m_nCount; ++i) {
        CQVSCreature* member = FactionQueriesCreature(m_lstMembers[i]);
        if (member != nullptr && member->m_pStats != nullptr && member->m_pStats->m_bIsPC == pcFlag) {
            // The position moves only on a match: one at index 2 stores 3. Passing it back as
            // start continues the walk, and a start equal to the count ends it with the invalid
            // id.
            m_nNextMember = i + 1;
            return m_lstMembers[i];
        }
    }
    return kInvalidObject;
}
