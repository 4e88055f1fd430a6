// Perception: the heartbeat and perception passes, the per-pair update of
// the visible list, the spot and listen checks against stealth,
// invisibility and sanctuary, and the small operations on the visible list.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "C2DA.h"
#include "CGameEffect.h"
#include "CQVCCMessageData.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureConstants.h"
#include "CQVSCreatureStats.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVVisibilityNode.h"
#include "CServerAIEventNode.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"
#include "WinRuntimeExtras.h"

using namespace CreatureConstants;

namespace {

// Sight and hearing tests run between points this far above each creature's position, not between
// the positions themselves.
constexpr float kPerceptionEyeHeight = 1.5f;
constexpr uint32_t kPerceptionRollInterval = 20000;  // ms the four dice are kept
// Used only for creatures that are not player characters; a player character waits
// m_nPerceptionSpread instead, which is redrawn after each quick pass.
constexpr uint32_t kQuickPassInterval = 4000;        // ms, creatures that are not player characters
constexpr uint32_t kFullPassIntervalPC = 200;
constexpr uint32_t kFullPassInterval = 4000;
constexpr uint32_t kStealthXPTimer = 6000;
// Compared with a count of due calls, not with a time: a creature at AI level 0 lets full passes
// go by until its counter has passed this value.
constexpr int kFullSkipLimit = 148;
constexpr int kRangesCombatRow = 18;

// Single bits of m_nVisionFlags, so they can be combined and tested together, as GetBlind and
// GetInvisible do.
constexpr uint8_t kVisionSeeInvisible = 1;
constexpr uint8_t kVisionUltravision = 2;
constexpr uint8_t kVisionTrueSeeing = 4;
constexpr uint8_t kVisionDarkness = 8;
constexpr uint8_t kVisionBlind = 16;

// GetInvisible uses these two as the lower and upper end of its scan through the applied effects,
// so invisibility must keep the smaller number.
constexpr uint16_t kTypeInvisibility = 47;
constexpr uint16_t kTypeSanctuary = 63;

constexpr uint8_t kCreaturePerceptionSkillStealth = 2;
constexpr uint8_t kCreaturePerceptionSkillAwareness = 3;

// The kind of a perception event, carried as its integer 0 by PostPerceptionEvent.
constexpr int kPerceptionHeard = 0;
constexpr int kPerceptionInaudible = 1;
constexpr int kPerceptionSeen = 2;
constexpr int kPerceptionVanished = 3;

constexpr uint32_t kActionAttack = 12;
constexpr uint32_t kCreaturePerceptionActionCastPower = 15;
constexpr uint32_t kCreaturePerceptionActionItemPower = 46;
constexpr uint32_t kActionAppear = 52;
constexpr uint32_t kActionDisappear = 53;

// The sanctuary result kept in an entry: 0 means no save has been made yet, 1 that the observer
// failed it, 2 that the observer passed it. GetInvisible writes the result and reads it back on
// later updates.
int PerceptionSanctuaryOf(const CQVVisibilityNode* node) {
    return (node->m_nFlags & CQVVisibilityNode::kSanctuaryMask) >> 2;
}

// Replaces the two sanctuary bits and leaves the seen, heard and invisible bits as they were. The
// node must not be null.
void PerceptionSetSanctuary(CQVVisibilityNode* node, int result) {
    node->m_nFlags = static_cast<uint8_t>((node->m_nFlags & ~CQVVisibilityNode::kSanctuaryMask) |
                                          ((result & 3) << 2));
}

// Packs the state of an entry: bit 0 seen, bit 1 heard, bits 2 and 3 the sanctuary result, bit 4
// invisible. For example seen, not heard, result 2 and not invisible gives 1 + 8 = 9. Each
// argument is masked first, so a value that is too large cannot spill into its neighbour's bits.
uint8_t PerceptionNodeFlags(int seen, int heard, int sanctuary, int invisible) {
    return static_cast<uint8_t>((seen & 1) | ((heard & 1) << 1) | ((sanctuary & 3) << 2) | ((invisible & 1) << 4));
}

// Left squared to spare the root, so callers must compare it with a squared range.
float PerceptionDistanceSquared(const Vector& a, const Vector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

Vector PerceptionEye(const CQVSObject* object) {
    return Vector(object->m_vPosition.x, object->m_vPosition.y, object->m_vPosition.z + kPerceptionEyeHeight);
}

// Null when there is no server, when the id finds no object, or when the object is not a creature;
// callers use the last case to skip doors, items and the like in mixed id lists.
CQVSCreature* PerceptionCreatureById(uint64_t id) {
    CServerQelAppInternal* server = CQVSCreature::Server();
    CGameObject* object = server != nullptr ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// The yaw of a direction in degrees, 0 along +x, counter-clockwise.
float PerceptionYaw(float x, float y) {
    // The result lies between -180 and 180, so the difference of two yaws can fall outside 0 to
    // 360 and has to be wrapped by the caller.
    return std::atan2(y, x) * 57.29578f;
}

// The player's party of the client: each slot's server creature.
template <typename Visit>
void CreaturePerceptionForEachClientPartyMember(Visit visit) {
    // Both service pointers may be unset, in which case nobody is visited. A slot counts only when
    // it has a client creature and a server creature, so the visitor never receives null.
    const CServerQelAppServices& services = g_cServerQelAppServices;
    const int count = services.GetPartySlotCount != nullptr ? services.GetPartySlotCount() : 0;
    for (int slot = 0; slot < count && services.GetPartySlot != nullptr; ++slot) {
        CServerPartySlot entry;
        if (services.GetPartySlot(slot, &entry) && entry.m_bHasClientCreature && entry.m_pServerCreature != nullptr) {
            visit(entry.m_pServerCreature);
        }
    }
}

// Returns 0 without touching the output when the rules or the ranges table are not loaded, so a
// caller that fills the output with its own range beforehand keeps that range.
int PerceptionReadRange(const char* column, float* out) {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pRangesTable
                                                                         : nullptr;
    return table != nullptr && table->GetFLOATEntry(kRangesCombatRow, CQelString(column), out);
}

}  // namespace

// ---- Ranges and state ----

float CQVSCreature::GetSpotCheckDistance() {
    // In combat the range comes from the ranges table instead of the creature's own value, except
    // for the creature the player controls, which keeps its own. Without a server the creature is
    // treated as not being the player's.
    float range = m_fSpotRange;
    CServerQelAppInternal* server = Server();
    if (m_bCombatState && (server == nullptr || server->GetPlayerCreatureId() != m_idSelf)) {
        PerceptionReadRange("PrimaryRange", &range);
    }
    return range;
}

// Works as GetSpotCheckDistance does, with the listen range and the secondary column. The
// perception passes take the larger of the two as their search radius.
float CQVSCreature::GetListenCheckDistance() {
    float range = m_fListenRange;
    CServerQelAppInternal* server = Server();
    if (m_bCombatState && (server == nullptr || server->GetPlayerCreatureId() != m_idSelf)) {
        PerceptionReadRange("SecondaryRange", &range);
    }
    return range;
}

// Darkness blinds only a creature with neither ultravision nor true seeing,
// the two effects that switch blindness by darkness off.
int CQVSCreature::GetBlind() {
    // This bit is decisive: neither ultravision nor true seeing lifts it, unlike the darkness bit
    // below.
    if (m_nVisionFlags & kVisionBlind) {
        return 1;
    }
    return (m_nVisionFlags & kVisionDarkness) && !(m_nVisionFlags & (kVisionUltravision | kVisionTrueSeeing)) ? 1
                                                                                                           : 0;
}

// ---- Visible list ----

void CQVSCreature::AddToVisibleList(uint64_t id, int seen, int heard, int sanctuaryResult, int invisible) {
    // An id is listed at most once. An existing entry is left wholly unchanged, so a caller that
    // wants new flags on it must set them itself, as GetInvisible does for the sanctuary result.
    if (GetVisibleListElement(id) != nullptr) {
        return;
    }
    AppendVisibleNode(new CQVVisibilityNode(id, PerceptionNodeFlags(seen, heard, sanctuaryResult, invisible)));
}

void CQVSCreature::ClearVisibleList() {
    // Runs from the end because DelIndex closes the gap: going down, the entries that move have
    // already been checked. The creature's entry for itself is kept.
    for (int i = m_lstVisibleList.m_nCount - 1; i >= 0; --i) {
        if (m_lstVisibleList[i]->m_nObjectId != m_idSelf) {
            delete m_lstVisibleList[i];
            m_lstVisibleList.DelIndex(i);
        }
    }
    // The index describes the list as it was, so code that edits the array directly has to drop it
    // afterwards; SetVisibilityList and UpdateVisibleList do the same.
    DropVisibleIndex();
}

// Takes over the pointers and not copies of the nodes, so the entries are shared with the list
// passed in, and ClearVisibleList would later delete those same nodes. A null list just leaves
// this one empty.
void CQVSCreature::SetVisibilityList(CQelArrayList<CQVVisibilityNode*>* list) {
    m_lstVisibleList.SetSize(0);
    DropVisibleIndex();
    if (list == nullptr) {
        return;
    }
    for (int i = 0; i < list->m_nCount; ++i) {
        m_lstVisibleList.Add((*list)[i]);
    }
}

// Removes each queued action group whose first attack, power or item power is aimed at the target.
// A null target matches every such action, whoever it is aimed at. Groups without one of these
// three actions stay queued.
void CQVSCreature::ClearHostileActionsVersus(CQVSObject* target) {
    // Action parameters are compared as 32 bits, so the target's id is cut to the same width here.
    const uint32_t targetBits = target != nullptr ? static_cast<uint32_t>(target->m_idSelf) : 0;
    int group = 0;
    while (group < GetNumActionGroups()) {
        CQelLinkedListNode* pos = GetPositionByGroupIndex(group);
        const uint16_t groupId = m_lQueuedActions.GetAtPos(pos)->m_nGroupActionId;
        int hostile = 0;
        // Actions of one group lie next to each other in the queue, so the walk ends at the first
        // node with another group id.
        for (; pos != nullptr; pos = pos->m_pNext) {
            CQVSObjectActionNode* node = m_lQueuedActions.GetAtPos(pos);
            if (node->m_nGroupActionId != groupId) {
                break;
            }
            // The position of the target among the parameters differs by action: 1 for an attack,
            // 5 for a power, 3 for an item power. -1 marks an action that does not decide
            // anything, and the walk goes on to the next one.
            const int index = node->m_nActionId == kActionAttack                        ? 1
                              : node->m_nActionId == kCreaturePerceptionActionCastPower ? 5
                              : node->m_nActionId == kCreaturePerceptionActionItemPower ? 3
                                                                                        : -1;
            if (index < 0) {
                continue;
            }
            // The parameter count is checked before the parameter is read, so an action with too
            // few parameters is not hostile. The first attack or power found settles the whole
            // group.
            hostile = target == nullptr ||
                      (index < node->m_nNumParams && static_cast<uint32_t>(node->m_pParameter[index]) == targetBits);
            break;
        }
        if (hostile) {
            // Removal shifts the positions of the groups behind it, so the search starts again at
            // the first group. It still ends, as each restart follows the removal of a group.
            RemoveGroup(groupId);
            group = 0;
        } else {
            ++group;
        }
    }
}

// ---- Heartbeat and the perception passes ----

void CQVSCreature::SpawnInHeartbeatPerception(int heartbeat) {
    uint32_t day = 0;
    uint32_t time = 0;
    WorldTime(m_idSelf, &day, &time);
    // The value from before this call is kept because the flag itself is set only at the end. On
    // the first call the spawn script, the heartbeat, the quick pass and the full pass therefore
    // all go ahead without waiting for their clocks.
    const int fired = m_bSpawnScriptFired;
    const int isPC = m_pStats != nullptr && m_pStats->m_bIsPC;
    const uint32_t sinceHeartbeat = ElapsedMs(day, time, m_nHeartbeatDay, m_nHeartbeatTime);

    if (!fired) {
        HandleAutoBalancing();
        RunCreatureScript(SCRIPT_SPAWN);
    }

    if ((heartbeat == 1 && sinceHeartbeat >= m_nHeartbeatSpread) || !fired) {
        ++m_nPerceptionRolls[0];
        // Roll 0 serves as a skip counter here. At AI level 0 a due heartbeat is passed over until
        // the counter reaches the spread divided by 64: with a spread of 3200 that is 50, so 49
        // due calls are skipped and the 50th runs. The clock is not restarted on a skip, so the
        // heartbeat stays due.
        if (!(m_nAILevel == 0 && fired && m_nPerceptionRolls[0] < m_nHeartbeatSpread / 64)) {
            m_nPerceptionRolls[0] = 0;
            // When the spawn script has already run but the heartbeat clock still stands at 0,
            // this round only starts the clock; the scripts wait for the next one. A dead creature
            // runs no script either, though its clock goes on.
            if (!(fired && m_nHeartbeatTime == 0) && !GetDead()) {
                const int state = GetSetState();
                if (state == 1 || state == 16) {
                    m_bCommandable = 0;
                }
                RunCreatureScript(SCRIPT_HEARTBEAT);
                // Picks the row of the state scripts table: state 11 uses row 1, state 2 row 2,
                // states 1 and 16 row 3. Other states have no row and run only the heartbeat
                // script above.
                const int row = state == 11 ? 1 : state == 2 ? 2 : (state == 1 || state == 16) ? 3 : -1;
                C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                                  ? g_pRules->m_p2DArrays->m_pStateScriptsTable
                                  : nullptr;
                CQelString script;
                if (row > 0 && table != nullptr && table->GetCQelStringEntry(row, CQelString("SCRIPTNAME"), &script)) {
                    if (g_pVirtualMachine != nullptr) {
                        g_pVirtualMachine->RunScript(script, static_cast<uint32_t>(m_idSelf), 1);
                    }
                    // States 1 and 16 were already made uncommandable before the heartbeat script;
                    // here it is done for any state whose row names a script, even if there is no
                    // virtual machine to run it.
                    m_bCommandable = 0;
                }
                CleanInvitationLists();
            }
            m_nHeartbeatDay = day;
            m_nHeartbeatTime = time;
            // The next wait is drawn between 3000 and 4199 ms, so creatures that spawned together
            // do not keep firing their heartbeats together.
            m_nHeartbeatSpread = 3000 + rand_wincompatible() % 1200;
        }
    }

    // The quick pass keeps the party in view; its clock restarts each time it
    // runs.
    const uint32_t sinceQuick = ElapsedMs(day, time, m_nPerceptionHeartbeatDay, m_nPerceptionHeartbeatTime);
    if (!fired || (!m_bPartyMember && heartbeat == 1 &&
                   sinceQuick >= (isPC ? m_nPerceptionSpread : kQuickPassInterval))) {
        UpdateVisibleList(1);
        m_nPerceptionSpread = 300 + rand_wincompatible() % 400;
        m_nPerceptionHeartbeatDay = day;
        m_nPerceptionHeartbeatTime = time;
    }

    const uint32_t sinceFull = ElapsedMs(day, time, m_nFullPerceptionDay, m_nFullPerceptionTime);
    // Player characters look around every 200 ms, others every 4000 ms.
    if (!fired || (heartbeat == 1 && sinceFull >= (isPC ? kFullPassIntervalPC : kFullPassInterval))) {
        const uint32_t before = m_nPerceptionRolls[1]++;
        // At AI level 0 the full pass is skipped while the old count is at most 148. The counter
        // restarts at 0 to 49, so the pass runs on the 150th due call after a start at 0 and on
        // the 101st after a start at 49. As with the heartbeat, a skip leaves the clock alone.
        if (!(m_nAILevel == 0 && fired && before <= static_cast<uint32_t>(kFullSkipLimit))) {
            m_nPerceptionRolls[1] = static_cast<uint32_t>(rand_wincompatible() % 50);
            // If the spawn script ran earlier but no full pass is recorded, the first round only
            // sets the clock and the flag, and the search begins with the next round.
            if (!(fired && !m_bFullPerceptionDone)) {
                // Mode 0 covers everybody. Mode 2 leaves party members out, since the quick pass
                // already covers the party for creatures outside it.
                UpdateVisibleList(m_bPartyMember ? 0 : 2);
            }
            m_nFullPerceptionDay = day;
            m_nFullPerceptionTime = time;
            m_bFullPerceptionDone = 1;
            // Party members and player characters stay at the level the AI
            // update holds them at.
            CQVSArea* area = GetArea();
            CServerAIMaster* master = AIMaster();
            // With no players left in the area the creature drops to AI level 0, where the two
            // counters above thin out its work.
            if (area != nullptr && area->m_nPlayersInArea <= 0 && m_nAILevel != 0 && master != nullptr &&
                !m_bPartyMember && !isPC) {
                master->SetAILevel(this, 0);
            }
        }
    }
    m_bSpawnScriptFired = 1;
}

// Mode 1 checks only the client's party, mode 0 every creature in reach and mode 2 every creature
// in reach but party members. Modes 0 and 2 first refresh the creatures already listed, wherever
// they are, so that lost ones are noticed, and then look for new ones nearby. Dead creatures
// perceive nothing unless they are player characters.
void CQVSCreature::UpdateVisibleList(int mode) {
    CQVSArea* area = GetArea();
    if (area == nullptr || ((m_pStats == nullptr || !m_pStats->m_bIsPC) && GetDead())) {
        return;
    }
    const float range = std::max(GetSpotCheckDistance(), GetListenCheckDistance());
    const float rangeSquared = range * range;
    if (mode == 1) {
        if (m_bPartyMember) {
            return;
        }
        CreaturePerceptionForEachClientPartyMember([&](CQVSCreature* member) {
            // A member who is already listed is updated at any distance; otherwise one who walked
            // out of range would stay marked as seen.
            if (member != this &&
                (GetVisibleListElement(member->m_idSelf) != nullptr ||
                 PerceptionDistanceSquared(m_vPosition, member->m_vPosition) <= rangeSquared ||
                 member->m_bForceAlwaysUpdate)) {
                DoPerceptionUpdateOnCreature(member);
            }
        });
        return;
    }
    for (int i = m_lstVisibleList.m_nCount - 1; i >= 0; --i) {
        // An update may remove entries, so the list can have become shorter than the index
        // expects. Going from the end, the loop steps down until it is inside the list again.
        if (i >= m_lstVisibleList.m_nCount) {
            continue;
        }
        CQVVisibilityNode* node = m_lstVisibleList[i];
        if (node->m_nObjectId == m_idSelf) {
            continue;
        }
        CQVSCreature* other = PerceptionCreatureById(node->m_nObjectId);
        if (other == nullptr) {
            // The creature behind this id no longer exists, so the entry is freed here without a
            // vanished or inaudible event.
            delete node;
            m_lstVisibleList.DelIndex(i);
            DropVisibleIndex();
            continue;
        }
        if (mode == 2 && other->m_bPartyMember) {
            continue;
        }
        m_nVisibleProbe = i;
        DoPerceptionUpdateOnCreature(other);
        m_nVisibleProbe = -1;
    }
    int index = 0;
    // The area's objects are ordered by x. The search starts at the left edge of the window, x -
    // range, and can stop at the right edge. At x 50 with a range of 20 only objects from 30 to 70
    // are looked at.
    if (!area->GetFirstObjectIndiceByX(&index, m_vPosition.x - range)) {
        return;
    }
    // The ids already listed, sorted once, so that each candidate of the
    // window is looked up by halving rather than along the whole list.
    static std::vector<uint64_t> listed;
    listed.clear();
    for (int i = 0; i < m_lstVisibleList.m_nCount; ++i) {
        listed.push_back(m_lstVisibleList[i]->m_nObjectId);
    }
    std::sort(listed.begin(), listed.end());
    const float right = m_vPosition.x + range;
    for (int j = index; j < area->m_aGameObjects.m_nCount; ++j) {
        CQVSCreature* other = PerceptionCreatureById(area->m_aGameObjects[j]);
        if (other == nullptr) {
            continue;
        }
        if (other->m_vPosition.x > right) {
            break;
        }
        if (other == this || std::binary_search(listed.begin(), listed.end(), other->m_idSelf) ||
            (mode == 2 && other->m_bPartyMember)) {
            continue;
        }
        // The window is only a strip along x, so the real distance still has to be tested.
        if (PerceptionDistanceSquared(m_vPosition, other->m_vPosition) <= rangeSquared ||
            other->m_bForceAlwaysUpdate) {
            DoPerceptionUpdateOnCreature(other);
        }
    }
}

// ---- One pair ----

void CQVSCreature::DoPerceptionUpdateOnCreature(CQVSCreature* other) {
    uint32_t day = 0;
    uint32_t time = 0;
    WorldTime(m_idSelf, &day, &time);
    // The dice stay the same for 20 seconds and serve every pair in that time. If each update
    // rolled anew, many quick passes would soon give an observer a lucky roll.
    if (ElapsedMs(day, time, m_nLastRollDay, m_nLastRollTime) >= kPerceptionRollInterval) {
        // While sneaking the creature gets 11 to 20 on its two stealth dice: die 0 works against
        // being spotted, die 1 against being heard. Dice 2 and 3 are its own for spotting and
        // listening, 1 to 20 when searching or at the ready and 1 to 10 otherwise.
        if (m_nStealthMode == 1) {
            m_nPerceptionDice[0] = static_cast<uint8_t>(10 + (1 + rand_wincompatible() % 10));
            m_nPerceptionDice[1] = static_cast<uint8_t>(10 + (1 + rand_wincompatible() % 10));
        }
        const int searching = m_nDetectMode == 1 || m_nDetectMode == 2 || m_nAnimation == kAnimationReady;
        const int sides = searching ? 20 : 10;
        m_nPerceptionDice[2] = static_cast<uint8_t>(1 + rand_wincompatible() % sides);
        m_nPerceptionDice[3] = static_cast<uint8_t>(1 + rand_wincompatible() % sides);
        m_nLastRollDay = day;
        m_nLastRollTime = time;
    }
    CQVSArea* area = GetArea();
    if (area == nullptr || other == nullptr || other == this) {
        return;
    }
    const Vector eye = PerceptionEye(this);
    const Vector otherEye = PerceptionEye(other);
    const int sameArea = other->m_oidArea == m_oidArea;
    CServerQelAppInternal* server = Server();
    // Two members of the player's party always see and hear each other.
    const int partyPair = GetPartySlot() >= 0 && other->GetPartySlot() >= 0;

    // The sight segment, kept for the hearing test of this pair until the
    // update ends.
    struct PairSightScope {
        PairSight& sight;
        // The destructor marks the stored segment invalid on every way out of the method, so no
        // later call can reuse a result from positions that have since changed.
        ~PairSightScope() { sight.m_bValid = 0; }
    } pairSightScope{m_cPairSight};
    int inRange = 0;
    if (sameArea) {
        if (server != nullptr && server->GetPlayerCreatureId() == m_idSelf) {
            // The player's own creature skips the range and line of sight tests here;
            // DoSpotDetection still applies the spot range to it. No segment is stored in this
            // case, so DoListenDetection traces its own.
            inRange = 1;
        } else {
            const float range = std::max(GetSpotCheckDistance(), GetListenCheckDistance());
            // The force flag waives the distance but not the line of sight: a blocked view still
            // leaves the pair out of range.
            if (PerceptionDistanceSquared(eye, otherEye) < range * range || other->m_bForceAlwaysUpdate) {
                PairSight& sight = m_cPairSight;
                sight.m_vHit = otherEye;
                sight.m_oidBlocker = INVALID_OBJECT_ID;
                sight.m_bClear = area->ClearLineOfSight(eye, otherEye, &sight.m_vHit, &sight.m_oidBlocker, m_idSelf,
                                                        other->m_idSelf, 0, 0);
                sight.m_oidOther = other->m_idSelf;
                sight.m_vFrom = eye;
                sight.m_vTo = otherEye;
                sight.m_bValid = 1;
                inRange = sight.m_bClear ? 1 : 0;
            }
        }
    }

    int otherInvisible = 0;
    if (sameArea && !partyPair) {
        if (GetBlind()) {
            // To a blind observer everybody in the area counts as invisible, which rules out
            // spotting and limits hearing to attack reach.
            otherInvisible = 1;
        } else {
            CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
            // Asking GetInvisible costs a walk through the effects and perhaps a saving throw, so
            // it is done only if at least one creature on the module's invisible list is in this
            // area.
            int anyInArea = 0;
            for (int i = 0; module != nullptr && i < module->m_aInvisibleCreatures.m_nCount && !anyInArea; ++i) {
                CQVSCreature* hidden = PerceptionCreatureById(module->m_aInvisibleCreatures[i]);
                anyInArea = hidden != nullptr && hidden->m_oidArea == m_oidArea;
            }
            otherInvisible = anyInArea ? other->GetInvisible(this) : 0;
        }
    }

    // Must come after GetInvisible, which may have just added an entry for the other creature to
    // hold a sanctuary result. Such an entry has neither seen nor heard set, and the pair then
    // takes the path for existing entries.
    CQVVisibilityNode* node = GetVisibleListElement(other->m_idSelf);
    const int hadEntry = node != nullptr;
    const int wasSeen = hadEntry && node->GetSeen();
    const int wasHeard = hadEntry && node->GetHeard();
    int seen = 0;
    int heard = 0;
    int notice = 0;
    int lost = 0;
    if (hadEntry) {
        const int wasInvisible = (node->m_nFlags & CQVVisibilityNode::kInvisible) != 0;
        if (wasInvisible != otherInvisible) {
            if (otherInvisible) {
                // Once the other creature turns invisible, queued attacks and powers aimed at it
                // are dropped.
                ClearHostileActionsVersus(other);
            }
            node->m_nFlags = static_cast<uint8_t>(otherInvisible ? node->m_nFlags | CQVVisibilityNode::kInvisible
                                                                 : node->m_nFlags & ~CQVVisibilityNode::kInvisible);
        }
        seen = wasSeen;
        heard = wasHeard;
        if (inRange) {
            // A creature already seen is not checked again while it stays in range with a clear
            // view, so starting to sneak in plain sight does not hide it. Only one not yet seen is
            // rolled for, and hearing it earlier is not undone by a failed roll.
            if (!wasSeen) {
                int newSeen = 0;
                int newHeard = 0;
                DoStealthDetection(other, 1, &newSeen, &newHeard, otherInvisible);
                notice = newSeen || (newHeard && !wasHeard);
                seen = newSeen;
                heard = heard || newHeard;
            }
            if (seen && otherInvisible) {
                seen = 0;
                lost = 1;
            }
            if (heard && other->m_bSilenced) {
                heard = 0;
                lost = 1;
            }
            if (otherInvisible && (wasSeen || wasHeard)) {
                lost = 1;
            }
        } else {
            if (seen) {
                // Out of range or behind an obstacle sight is lost at once. Hearing is tested
                // afresh, and the call overwrites the old value, so a creature heard before must
                // be heard again now.
                seen = 0;
                lost = 1;
            }
            int ignored = 0;
            DoStealthDetection(other, 0, &ignored, &heard, otherInvisible);
            notice = heard;
            if (!heard) {
                lost = 1;
            }
        }
    } else {
        DoStealthDetection(other, inRange, &seen, &heard, otherInvisible);
        notice = seen || heard;
    }

    // Overrides whatever the checks found. Clearing the lost mark as well keeps party members from
    // ever being dropped from each other's lists here.
    if (partyPair) {
        seen = 1;
        heard = 1;
        notice = 1;
        lost = 0;
        otherInvisible = 0;
    }

    const int state = GetSetState();
    // In states 18 and 19 the mind trick ends when a creature that is not sneaking, with a
    // reputation of at most 10, is perceived close by. The limit is on the squared distance, so
    // the reach is about 3.16.
    if ((state == 18 || state == 19) && (seen || heard) && other->m_nStealthMode != 1 &&
        CQVSObjectActionHandlers::GetReputation(this, other->m_idSelf, 0) <= 10 &&
        PerceptionDistanceSquared(eye, otherEye) <= 10.0f) {
        RemoveMindTrickEffects();
        // Fetched again so that the code below does not depend on a pointer taken before the
        // effects were removed. If the entry is gone, the pair is handled as a new one.
        node = GetVisibleListElement(other->m_idSelf);
    }

    int newlySeen = 0;
    if (hadEntry && node != nullptr) {
        if (lost) {
            // Events go out only for a sense that really ended; the lost mark alone is not enough,
            // as it is also set for an invisible creature whose state did not change.
            if (wasHeard && !heard) {
                PostPerceptionEvent(other, kPerceptionInaudible);
            }
            if (wasSeen && !seen) {
                PostPerceptionEvent(other, kPerceptionVanished);
            }
            // Only the seen and heard bits are rewritten; the sanctuary result and the invisible
            // bit survive.
            node->m_nFlags = static_cast<uint8_t>((node->m_nFlags & ~(CQVVisibilityNode::kSeen | CQVVisibilityNode::kHeard)) |
                                                  (seen ? CQVVisibilityNode::kSeen : 0) |
                                                  (heard ? CQVVisibilityNode::kHeard : 0));
            // An invisible creature keeps its entry though it is neither seen nor heard, and with
            // it the invisible bit and any sanctuary result. The pointer is cleared because the
            // entry may not be used after its removal.
            if (!seen && !heard && !otherInvisible) {
                RemoveFromVisibleList(other->m_idSelf);
                node = nullptr;
            }
        }
        if (notice && node != nullptr) {
            if (seen && !node->GetSeen()) {
                node->m_nFlags |= CQVVisibilityNode::kSeen;
                PostPerceptionEvent(other, kPerceptionSeen);
                newlySeen = 1;
            }
            if (heard && !node->GetHeard()) {
                node->m_nFlags |= CQVVisibilityNode::kHeard;
                PostPerceptionEvent(other, kPerceptionHeard);
            }
        }
    } else if (notice) {
        // The entry is stored before the events are posted. Its sanctuary result is 0, so a later
        // sanctuary effect calls for a save.
        AddToVisibleList(other->m_idSelf, seen, heard, 0, otherInvisible);
        if (heard) {
            PostPerceptionEvent(other, kPerceptionHeard);
        }
        if (seen) {
            PostPerceptionEvent(other, kPerceptionSeen);
            newlySeen = 1;
        }
    }
    if (newlySeen && ((other->m_pStats != nullptr && other->m_pStats->m_bIsPC) || GetClientPartyLeader() == other)) {
        m_nStealthXPCountdown = kStealthXPTimer;
    }
}

void CQVSCreature::PostPerceptionEvent(CQVSCreature* other, int kind) {
    CScriptEvent* event = new CScriptEvent();
    event->m_nType = 1;
    event->SetInteger(0, kind);
    event->SetObjectID(0, other->m_idSelf);
    PostAIEvent(0, other->m_idSelf, m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
}

// ---- The checks ----

int CQVSCreature::DoStealthDetection(CQVSCreature* other, int spotAllowed, int* seen, int* heard,
                                     int otherInvisible) {
    *seen = 0;
    *heard = 0;
    // Both results are already 0 at this point, so creatures in different areas neither see nor
    // hear each other.
    if (other == nullptr || other->m_oidArea != m_oidArea) {
        return 0;
    }
    *heard = DoListenDetection(other, otherInvisible);
    *seen = spotAllowed ? DoSpotDetection(other, otherInvisible) : 0;
    // Listening is always tried, even when spotting is not allowed, which is how a creature behind
    // a wall can still be noticed.
    return *seen || *heard;
}

int CQVSCreature::IsPerceptionRunning() {
    return m_bRunning;
}

int CQVSCreature::PerceptionAwareness(CQVSCreature* other) {
    int awareness =
        m_pStats != nullptr ? m_pStats->GetSkillRank(kCreaturePerceptionSkillAwareness, other, 0) : 0;
    // Outside the two search modes and the ready stance awareness counts half, rounded towards
    // zero: a rank of 7 gives 3.
    if (!(m_nDetectMode == 1 || m_nDetectMode == 2 || m_nAnimation == kAnimationReady)) {
        awareness /= 2;
    }
    return awareness;
}

int CQVSCreature::DoListenDetection(CQVSCreature* other, int otherInvisible) {
    CQVSArea* area = GetArea();
    if (other == nullptr || other->m_bSilenced || area == nullptr) {
        return 0;
    }
    const Vector eye = PerceptionEye(this);
    const Vector otherEye = PerceptionEye(other);
    const float d2 = PerceptionDistanceSquared(eye, otherEye);
    // An unseen creature can be heard only within attack reach, and not at all if the observer
    // failed its sanctuary save.
    if (otherInvisible || GetBlind()) {
        const float reach = MaxAttackRange(other->m_idSelf, 0, 0);
        CQVVisibilityNode* node = GetVisibleListElement(other->m_idSelf);
        if (d2 > reach * reach || (node != nullptr && PerceptionSanctuaryOf(node) == 1)) {
            return 0;
        }
    }
    const float listen = GetListenCheckDistance();
    if (d2 > listen * listen) {
        return 0;
    }

    // How much lies between the two: each way's first hit, an object's hit
    // moved to where the object stands; the same object both ways counts as
    // a thin obstacle.
    Vector hitThere = otherEye;
    Vector hitBack = eye;
    uint64_t objectThere = INVALID_OBJECT_ID;
    uint64_t objectBack = INVALID_OBJECT_ID;
    const PairSight& sight = m_cPairSight;
    // The segment stored by DoPerceptionUpdateOnCreature is taken only if it belongs to this
    // creature and both eye points are unchanged. It saves one of the two traces; the way back is
    // always traced.
    const int reuse = sight.m_bValid && sight.m_oidOther == other->m_idSelf && sight.m_vFrom == eye &&
                      sight.m_vTo == otherEye;
    if (reuse) {
        hitThere = sight.m_vHit;
        objectThere = sight.m_oidBlocker;
    }
    const int clearThere =
        reuse ? sight.m_bClear
              : area->ClearLineOfSight(eye, otherEye, &hitThere, &objectThere, m_idSelf, other->m_idSelf, 0, 0);
    const int clearBack =
        area->ClearLineOfSight(otherEye, eye, &hitBack, &objectBack, m_idSelf, other->m_idSelf, 0, 0);
    float obstruction = 0.0f;
    if (!clearThere || !clearBack) {
        if (!clearThere && !clearBack && objectThere != INVALID_OBJECT_ID && objectThere == objectBack) {
            // The root of 0.16 is 0.4, which is cut to 0 further down, so a single shared object
            // costs no points. Being above 0, it still calls for a sound path where the area has
            // one.
            obstruction = 0.16f;
        } else {
            if (!clearThere && objectThere != INVALID_OBJECT_ID) {
                if (CQVSObject* blocker = LookUpServerObject(objectThere)) {
                    hitThere = blocker->m_vPosition;
                }
            }
            if (!clearBack && objectBack != INVALID_OBJECT_ID) {
                if (CQVSObject* blocker = LookUpServerObject(objectBack)) {
                    hitBack = blocker->m_vPosition;
                }
            }
            // The first hit from each side marks a face of the obstacle, so the squared distance
            // between them stands for its thickness.
            obstruction = PerceptionDistanceSquared(hitThere, hitBack);
        }
    }
    int penalty = 0;
    if (obstruction > 0.0f) {
        if (area->m_nSoundPathFlags != 0) {
            CQVSArea::SearchState state;
            state.m_oidOwner = m_idSelf;
            state.m_oidTarget = other->m_idSelf;
            // Where the area has sound path data, sound must find a way round. No path means
            // silence, even for a creature that is not sneaking; any path costs a flat 2.
            if (!area->PlotSoundPath(&state, m_vPosition, other->m_vPosition)) {
                return 0;
            }
            penalty = -2;
        } else {
            // Five points for each whole unit of thickness: hits 2.7 apart give 7.29 squared, the
            // root is cut to 2 and the penalty is -10.
            penalty = -5 * static_cast<int>(std::sqrt(obstruction));
        }
    }

    const int stealthRank = other->m_pStats != nullptr
                                ? other->m_pStats->GetSkillRank(kCreaturePerceptionSkillStealth, this, 0)
                                : 0;
    // Without stealth there is nothing to roll against, so the penalty plays no part and the
    // creature is heard.
    if (stealthRank <= 0 || other->m_nStealthMode != 1) {
        return 1;
    }
    // The score must end above 0. With stealth rank 8 and die 15 against awareness 12 and die 14,
    // and no other modifiers, it stands at 3. At distance 8 two points go and 1 is left, so the
    // creature is heard; at distance 9 three go, and 0 fails.
    int score = penalty - (stealthRank + other->m_nPerceptionDice[1]);
    score += PerceptionAwareness(other) + m_nPerceptionDice[3] + area->m_nModListenCheck;
    if (IsPerceptionRunning()) {
        score -= 5;
    }
    if (m_bCombatState) {
        score -= 10;
    }
    // A target that stands still is harder to hear, and a listener that stands still hears better;
    // if both do, the two cancel out.
    if (AnimationStationary(other->m_nAnimation)) {
        score -= 5;
    }
    if (AnimationStationary(m_nAnimation)) {
        score += 5;
    }
    score -= static_cast<int>(std::sqrt(PerceptionDistanceSquared(m_vPosition, other->m_vPosition)) / 3.0f);
    switch (other->m_nCreatureSize) {
        case 1:
            score -= 8;
            break;
        case 2:
            score -= 4;
            break;
        case 4:
            score += 4;
            break;
        case 5:
            score += 8;
            break;
        default:
            break;
    }
    // The favoured-enemy bonus of the statistics is always 0.
    return score > 0 ? 1 : 0;
}

// Makes no line of sight test of its own: the caller has to settle that and pass it to
// DoStealthDetection as spotAllowed.
int CQVSCreature::DoSpotDetection(CQVSCreature* other, int otherInvisible) {
    if (other == nullptr || GetBlind() || otherInvisible) {
        return 0;
    }
    const float spot = GetSpotCheckDistance();
    const float distance = std::sqrt(PerceptionDistanceSquared(m_vPosition, other->m_vPosition));
    if (distance > spot && !other->m_bForceAlwaysUpdate) {
        return 0;
    }
    // True seeing beats stealth without a roll, but only after the blindness, invisibility and
    // range tests above.
    if (m_nVisionFlags & kVisionTrueSeeing) {
        return 1;
    }
    const int stealthRank = other->m_pStats != nullptr
                                ? other->m_pStats->GetSkillRank(kCreaturePerceptionSkillStealth, this, 0)
                                : 0;
    if (stealthRank <= 0 || other->m_nStealthMode != 1) {
        return 1;
    }
    const int awareness = PerceptionAwareness(other);
    int score = -(stealthRank + other->m_nPerceptionDice[0]) + awareness + m_nPerceptionDice[2];
    const int running = IsPerceptionRunning() ? -5 : 0;
    int blindSpot = 0;
    // The blind spot counts only for a creature not under player control that looks at one who is,
    // which lets players sneak up from behind.
    if (!m_bPlayerControlled && other->m_bPlayerControlled && m_pStats != nullptr) {
        float angle = PerceptionYaw(other->m_vPosition.x - m_vPosition.x, other->m_vPosition.y - m_vPosition.y) -
                      PerceptionYaw(m_vOrientation.x, m_vOrientation.y);
        // Wraps the difference into 0 to 360 so that straight behind is 180. A bearing of -170 and
        // a facing of 90 differ by -260, which becomes 100.
        while (angle < 0.0f) {
            angle += 360.0f;
        }
        while (angle >= 360.0f) {
            angle -= 360.0f;
        }
        const float half = m_pStats->m_fBlindSpot / 2.0f;
        // The blind spot is centred on 180: a width of 120 covers 120 to 240, so the 100 of the
        // example above lies outside it and costs nothing.
        if (angle >= std::max(0.0f, 180.0f - half) && angle <= std::min(360.0f, 180.0f + half)) {
            blindSpot = -10;
        }
    }
    const int combat = m_bCombatState ? -10 : 0;
    const int otherStill = AnimationStationary(other->m_nAnimation) ? 5 : 0;
    const int selfStill = AnimationStationary(m_nAnimation) ? 5 : 0;
    const float m = distance / 3.0f;
    // The first 6 units are free, then each further 3 whole units cost a point: at distance 12 m
    // is 4 and the term -2, at distance 8 m is about 2.67 and the term 0.
    const int distanceTerm = m > 2.0f ? -static_cast<int>(m - 2.0f) : 0;
    score += running + blindSpot + combat - otherStill + selfStill + distanceTerm;
    if (score <= 0) {
        return 0;
    }
    // The breakdown is sent only when a sneaking creature was spotted, to the observer if a player
    // controls it, otherwise to the spotted creature if a player controls that one.
    CQVSCreature* reporter = m_bPlayerControlled ? this : other->m_bPlayerControlled ? other : nullptr;
    if (reporter != nullptr) {
        std::unique_ptr<CQVCCMessageData> data(new CQVCCMessageData());
        data->SetObjectID(0, m_idSelf);
        data->SetObjectID(1, other->m_idSelf);
        data->SetInteger(0, 1);
        data->SetInteger(1, m_nPerceptionDice[2]);
        data->SetInteger(2, other->m_nPerceptionDice[0]);
        data->SetInteger(3, awareness);
        data->SetInteger(4, stealthRank);
        data->SetInteger(5, selfStill);
        // Sent as 5 although it was subtracted from the score; the distance, blind spot, running
        // and combat terms carry their own minus sign.
        data->SetInteger(6, otherStill);
        data->SetInteger(7, distanceTerm);
        data->SetInteger(8, blindSpot);
        data->SetInteger(9, running);
        data->SetInteger(10, combat);
        reporter->BroadcastStealthDetectionData(data.get());
    }
    return 1;
}

// ---- Invisibility and sanctuary ----

int CQVSCreature::GetInvisible(CQVSObject* observerObject) {
    // Tells whether this creature is hidden from the observer. It is more than a query: a
    // sanctuary met for the first time makes the observer roll a save, and the result is written
    // to the observer's visible list.
    CQVSCreature* observer = observerObject != nullptr ? observerObject->AsQVSCreature() : nullptr;
    if (observer == nullptr || observer->m_pStats == nullptr) {
        return 0;
    }
    const int anyRace = g_pRules != nullptr ? g_pRules->m_nNumRaces : 0;
    const int race = observer->m_pStats->m_nRace;
    const int goodEvil = observer->m_pStats->m_nGoodEvil;
    const uint8_t vision = observer->m_nVisionFlags;
    int i = 0;
    // Relies on the applied effects being ordered by type: it skips to the first type from
    // invisibility on, and the loop below stops after sanctuary.
    while (i < m_appliedEffects.m_nCount && m_appliedEffects[i]->m_nType < kTypeInvisibility) {
        ++i;
    }
    for (; i < m_appliedEffects.m_nCount && m_appliedEffects[i]->m_nType <= kTypeSanctuary; ++i) {
        CGameEffect* effect = m_appliedEffects[i];
        // An effect can be limited to observers of one race and one alignment. A race equal to the
        // number of races stands for any race, and an alignment of 0 for any alignment.
        const int matches = (effect->GetInteger(1) == race || effect->GetInteger(1) == anyRace) &&
                            (effect->GetInteger(3) == 0 || effect->GetInteger(3) == goodEvil);
        if (effect->m_nType == kTypeInvisibility && matches) {
            // Every invisibility in the list is asked: the one an observer
            // cannot see through hides the creature whatever its place.
            const int kind = effect->GetInteger(0);
            // Kinds 1 and 4 give way to see invisible or true seeing, kind 2 to ultravision or
            // true seeing. Any other kind hides the creature from every matching observer, true
            // seeing included.
            if (kind == 1 || kind == 4) {
                if (!(vision & (kVisionSeeInvisible | kVisionTrueSeeing))) {
                    return 1;
                }
            } else if (kind == 2) {
                if (!(vision & (kVisionUltravision | kVisionTrueSeeing))) {
                    return 1;
                }
            } else {
                return 1;
            }
        } else if (effect->m_nType == kTypeSanctuary && matches &&
                   CQVSObjectActionHandlers::GetAIStateReputation(observer, m_idSelf) == 2) {
            CQVVisibilityNode* node = observer->GetVisibleListElement(m_idSelf);
            const int result = node != nullptr ? PerceptionSanctuaryOf(node) : 0;
            if (result == 2) {
                // Returning here skips no invisibility, because those effects have the smaller
                // type and were all asked before the first sanctuary.
                return 0;
            }
            if (result == 1) {
                if (!(vision & kVisionTrueSeeing)) {
                    return 1;
                }
                continue;
            }
            // Reached only while no result is stored. A roll of 1 or 2 counts as passed; if there
            // is a second matching sanctuary, the loop then finds the stored 2 and needs no
            // further save.
            const int save = observer->SavingThrowRoll(3, static_cast<uint16_t>(effect->GetInteger(4)), 0, m_idSelf,
                                                       1, 0, 0);
            // The result is kept on an existing entry as well, so that the
            // observer makes one save and not one every update.
            if (save == 1 || save == 2) {
                observer->AddToVisibleList(m_idSelf, 0, 0, 2, 0);
                PerceptionSetSanctuary(observer->GetVisibleListElement(m_idSelf), 2);
                continue;
            }
            // A failed save also pacifies this creature towards the observer, in addition to
            // hiding it.
            PacifyCreature(observer->m_idSelf);
            observer->AddToVisibleList(m_idSelf, 0, 0, 1, 0);
            PerceptionSetSanctuary(observer->GetVisibleListElement(m_idSelf), 1);
            return 1;
        }
    }
    return 0;
}

// ---- Appear and disappear actions ----

int CQVSCreature::AddAppearActions() {
    // An uncommandable creature gets no action, and the 0 tells the caller so.
    if (!m_bCommandable) {
        return 0;
    }
    AddAction(kActionAppear, 0xFFFF, nullptr, nullptr, 0);
    // Done after the action is queued, so that the group it belongs to can no longer be
    // interrupted.
    SetGroupInterruptable(m_nCurrentGroupActionId, 0);
    return 1;
}

// Queues the disappear action and, separately, the event that takes the creature out. With
// removeOnly set it is only removed from its area; otherwise the object is destroyed. If the
// creature is not commandable neither is queued, and it stays.
int CQVSCreature::AddDisappearActions(int removeOnly) {
    if (!m_bCommandable) {
        return 0;
    }
    AddAction(kActionDisappear, 0xFFFF, nullptr, nullptr, 0);
    SetGroupInterruptable(m_nCurrentGroupActionId, 0);
    if (removeOnly) {
        PostAIEvent(2000, m_idSelf, m_idSelf, CServerAIMaster::EVENT_REMOVE_FROM_AREA,
                    CServerAIEventNode::NumberToData(static_cast<uint32_t>(removeOnly)));
    } else {
        PostAIEvent(2000, m_idSelf, m_idSelf, CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
    }
    return 1;
}
