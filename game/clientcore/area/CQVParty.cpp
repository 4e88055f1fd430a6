// The client party: membership, leadership, party-wide questions, and
// what the party asks of the client and the in-process server.
#include "CQVParty.h"

#include "C2DA.h"
#include "CClientQelAppInternal.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CPathfindInformation.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCMessage.h"
#include "CQVCObjectServices.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CQVSPlayer.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"
#include "CWalkHitInfo.h"

int g_bEnablePartySmoothing = 1;
// -1 leaves the follow state to the party table; another value overrides it in GetFollowRange.
int FollowMode = -1;

namespace {

constexpr uint32_t kFollowLeaderAction = 61;
constexpr int kFollowerRangesRow = 11;
constexpr int kLeaderRangesRow = 12;

// The server may be absent, so callers test the result before using it.
CServerQelAppInternal* Server() {
    return CServerQelAppInternal::s_pInternal;
}

}  // namespace

// ---- Member records ----

CQVPartyMemberData::CQVPartyMemberData() {
    m_fFollowDistance = 1.0f;
    m_vFacing = Vector(0.0f, 1.0f, 0.0f);
}

void CQVPartyMemberData::SetCombatMessage(uint64_t code) {
    m_nCombatMessage = code;
    const CQVCObjectServices& s = g_cQVCObjectServices;
    CGuiInGame* gui = s.GetInGameGui != nullptr ? s.GetInGameGui() : nullptr;
    CServerQelAppInternal* server = Server();
    // The code is stored for each member but shown just for the creature the player controls. Both
    // ids are compared in their server form.
    if (gui != nullptr && server != nullptr && m_oidCharacter != CQVParty::kNoObject &&
        CServerQelAppInternal::ClientToServerObjectId(m_oidCharacter) == server->GetPlayerCreatureId()) {
        gui->SetCombatMessage(static_cast<uint32_t>(code));
    }
}

// ---- Membership ----

CQVParty::CQVParty() {
    m_cFollowData.m_pParty = this;
    m_cFollowData.SetWriteIndex(0);
    InitMemberDefaults();
}

// Distances and offsets belong to the slot and not to the character. SetLeader and RemoveCharacter
// move ids between slots, so whoever lands in slot 1 follows at 1.5.
void CQVParty::InitMemberDefaults() {
    m_aMembers[0].m_fFollowDistance = 0.0f;
    m_aMembers[1].m_fFollowDistance = 1.5f;
    m_aMembers[2].m_fFollowDistance = 3.0f;
    m_aMembers[1].m_vFormationOffset = Vector(1.5f, -0.7f, 0.0f);
    m_aMembers[2].m_vFormationOffset = Vector(-1.5f, 0.8f, 0.0f);
}

void CQVParty::SetPerceptionRanges(CQVSCreature* creature, int row) {
    float sight = 0.0f;
    float hearing = 0.0f;
    // ReadRange writes 0 when the table or the entry is missing, so the creature then gets a range
    // of 0.
    ReadRange(row, "PrimaryRange", &sight);
    ReadRange(row, "SecondaryRange", &hearing);
    creature->m_fSpotRange = sight;
    creature->m_fListenRange = hearing;
}

// Returns the slot the character was put in, the present slot if it is already a member, or -1
// when the creature is unknown or the party is full.
int CQVParty::AddCharacter(uint64_t id) {
    CQVSCreature* creature = id != kNoObject ? ServerCreature(id) : nullptr;
    if (creature == nullptr) {
        return -1;
    }
    int slot = -1;
    for (int i = 0; i < kMaxMembers; ++i) {
        if (m_aMembers[i].m_oidCharacter == id) {
            return i;
        }
        // The first free slot is noted but the search goes on, because the same id may sit in a
        // later slot and must not be added twice.
        if (slot < 0 && m_aMembers[i].m_oidCharacter == kNoObject) {
            slot = i;
        }
    }
    if (slot >= 0) {
        m_aMembers[slot].m_oidCharacter = id;
        m_aMembers[slot].m_nFollowState = -1;
        if (slot == 0) {
            SetPerceptionRanges(creature, kLeaderRangesRow);
            SendLeaderJoined();
        } else {
            SetPerceptionRanges(creature, kFollowerRangesRow);
            objactions::Params none;
            objactions::Back(creature, kFollowLeaderAction, objactions::kNewGroup, none);
        }
        // The count has to rise before SetLeader is called below, as that refuses a slot at or
        // beyond the count. A second member in slot 1 needs a count of 2.
        ++m_nCount;
    }
    CServerQelAppInternal* server = Server();
    CQVPartyTable* table = server != nullptr ? &server->m_cPartyTable : nullptr;
    // This runs before the check for a full party, so the player's creature hands over its
    // inventory even when it gets no slot.
    if (server != nullptr && CServerQelAppInternal::ClientToServerObjectId(id) == server->GetPlayerCreatureId()) {
        table->TransferInventory(creature);
    }
    if (slot < 0) {
        return -1;
    }
    const uint64_t serverId = CServerQelAppInternal::ClientToServerObjectId(id);
    // The newcomer leads if the party table names it. It also leads if it is a PC and the table
    // doesn't name the character now in slot 0 as leader.
    if (table != nullptr && table->GetIsLeader(serverId)) {
        SetLeader(slot);
    } else if ((table == nullptr || !table->GetIsLeader(
                                        CServerQelAppInternal::ClientToServerObjectId(m_aMembers[0].m_oidCharacter))) &&
               creature->m_pStats != nullptr && creature->m_pStats->m_bIsPC) {
        SetLeader(slot);
    }
    return slot;
}

CQVCCreature* CQVParty::RemoveCharacter(int slot) {
    if (slot < 0 || slot >= kMaxMembers || slot >= m_nCount) {
        return nullptr;
    }
    // The creature is looked up before the ids shift and overwrite this slot. The result can be
    // null although the member was removed, when the client has no such creature.
    CQVCCreature* removed = ClientCreature(m_aMembers[slot].m_oidCharacter);
    // Closing the gap keeps the occupied slots at the front, which the loops bounded by m_nCount
    // rely on. Removing the first of A B C leaves B C.
    for (int i = slot; i < kMaxMembers - 1; ++i) {
        m_aMembers[i].m_oidCharacter = m_aMembers[i + 1].m_oidCharacter;
    }
    m_aMembers[kMaxMembers - 1].m_oidCharacter = kNoObject;
    --m_nCount;
    return removed;
}

int CQVParty::RemoveCharacterById(uint64_t id) {
    const int slot = GetIndex(id);
    if (slot < 0) {
        return 0;
    }
    RemoveCharacter(slot);
    return 1;
}

// Makes the member in the given slot the leader, which means moving it to slot 0. The value -2
// stands for slot 1 and -3 for the first PC found; otherwise the slot must lie from 1 to the count
// less 1. A request for slot 0, or with fewer than two members, changes nothing.
void CQVParty::SetLeader(int slot) {
    if (m_nCount < 2 || slot == 0) {
        return;
    }
    if (slot == -2) {
        slot = 1;
    } else if (slot == -3) {
        slot = -1;
        for (int i = 0; i < kMaxMembers && slot < 0; ++i) {
            CQVSCreature* c = m_aMembers[i].m_oidCharacter != kNoObject ? ServerCreature(m_aMembers[i].m_oidCharacter)
                                                                       : nullptr;
            if (c != nullptr && c->m_pStats != nullptr && c->m_pStats->m_bIsPC) {
                slot = i;
            }
        }
        // Slot 0 means the PC already leads and -1 that none was found; both end here.
        if (slot <= 0) {
            return;
        }
    } else if (slot < 1 || slot >= m_nCount) {
        return;
    }
    const uint64_t chosen = m_aMembers[slot].m_oidCharacter;
    if (chosen == kNoObject) {
        return;
    }
    const uint64_t oldLeader = m_aMembers[0].m_oidCharacter;
    CQVSCreature* oldServer = oldLeader != kNoObject ? ServerCreature(oldLeader) : nullptr;
    // The old leader's target is saved before the rotation so that it travels along with its id.
    m_aMembers[0].m_oidLastTarget = oldServer != nullptr ? oldServer->m_oidAttackTarget : kNoObject;
    // Rotate the occupied slots' ids (with their last targets) down until
    // the chosen one leads.
    for (int guard = 0; guard < kMaxMembers && m_aMembers[0].m_oidCharacter != chosen; ++guard) {
        // This is a rotation and not a swap, so the cyclic order stays: choosing C in A B C gives
        // B C A and then C A B. The guard ends the loop even if the chosen id never reaches the
        // front.
        const uint64_t firstId = m_aMembers[0].m_oidCharacter;
        const uint64_t firstTarget = m_aMembers[0].m_oidLastTarget;
        for (int i = 0; i < m_nCount - 1; ++i) {
            m_aMembers[i].m_oidCharacter = m_aMembers[i + 1].m_oidCharacter;
            m_aMembers[i].m_oidLastTarget = m_aMembers[i + 1].m_oidLastTarget;
        }
        m_aMembers[m_nCount - 1].m_oidCharacter = firstId;
        m_aMembers[m_nCount - 1].m_oidLastTarget = firstTarget;
    }
    CQVCCreature* leader = ClientCreature(chosen);
    if (leader != nullptr) {
        UpdateClientRoom(leader->m_vPosition);
    }
    CQVSCreature* newServer = ServerCreature(chosen);
    CServerQelAppInternal* server = Server();
    if (newServer != nullptr) {
        if (server != nullptr) {
            // The server has to follow the change: its party table records the new leader, and the
            // first player in its list is given the new creature to control.
            server->m_cPartyTable.SetLeader(newServer->m_idSelf);
            if (server->m_lPlayerList.GetHeadPos() != nullptr) {
                server->m_lPlayerList.GetAtPos(server->m_lPlayerList.GetHeadPos())->SetGameObject(newServer);
            }
        }
        SetPerceptionRanges(newServer, kLeaderRangesRow);
        if (oldServer != nullptr && oldServer != newServer && ClientCreature(oldLeader) != nullptr) {
            // The new leader sees what the old one saw.
            for (int i = 0; i < newServer->m_lstVisibleList.m_nCount; ++i) {
                delete newServer->m_lstVisibleList[i];
            }
            CQelArrayList<CQVVisibilityNode*> copy;
            for (int i = 0; i < oldServer->m_lstVisibleList.m_nCount; ++i) {
                // Every node is duplicated, so the two creatures don't share nodes and the old
                // leader's list can be cleared below without affecting the new one.
                copy.Add(new CQVVisibilityNode(*oldServer->m_lstVisibleList[i]));
            }
            newServer->SetVisibilityList(&copy);
            // The follower ranges are set before the old leader's list is cleared and updated, so
            // the update works with them.
            SetPerceptionRanges(oldServer, kFollowerRangesRow);
            oldServer->ClearVisibleList();
            oldServer->UpdateVisibleList(0);
        }
    }
    if (oldLeader != chosen) {
        if (newServer != nullptr && g_pVirtualMachine != nullptr) {
            // The script runs on the new leader's server creature, after the slots and the party
            // table already show the change.
            g_pVirtualMachine->RunScript(CQelString("k_hen_leadchng"), static_cast<uint32_t>(newServer->m_idSelf), 1);
        }
        // The flag goes to every slot, including empty ones and members whose position didn't
        // change.
        for (CQVPartyMemberData& member : m_aMembers) {
            member.m_bLeaderChanged = 1;
        }
    }
    // The client fights when the new leader does, and says what it was doing.
    if (leader != nullptr) {
        const int fighting = CreatureCombatModeBit(leader);
        // The mode is set either way, so a new leader who isn't fighting also switches the
        // client's combat mode off.
        SetClientCombatMode(fighting);
        if (fighting && m_aMembers[0].m_nCombatMessage != CQVPartyMemberData::kNoCombatMessage) {
            ShowCombatMessage(m_aMembers[0].m_nCombatMessage);
        }
    }
}

void CQVParty::ClearParty() {
    // Just the ids and the count are reset. Follow distances, offsets and the other slot data stay
    // for the next members.
    for (CQVPartyMemberData& member : m_aMembers) {
        member.m_oidCharacter = kNoObject;
    }
    m_nCount = 0;
}

// ---- Queries ----

CQVCCreature* CQVParty::GetPlayerCharacter() {
    return m_nCount > 0 ? ClientCreature(m_aMembers[0].m_oidCharacter) : nullptr;
}

int CQVParty::GetIndex(uint64_t id) const {
    // Empty slots hold kNoObject, so without this test a search for it would return the first
    // empty slot as a member.
    if (id == kNoObject) {
        return -1;
    }
    for (int i = 0; i < kMaxMembers; ++i) {
        if (m_aMembers[i].m_oidCharacter == id) {
            return i;
        }
    }
    return -1;
}

// Asks the client creatures; a member without a client creature or stats is passed over.
int CQVParty::PartyHasRace(uint16_t race) {
    for (int i = 0; i < m_nCount && i < kMaxMembers; ++i) {
        CQVCCreature* c = ClientCreature(m_aMembers[i].m_oidCharacter);
        if (c != nullptr && c->m_pStats != nullptr && c->m_pStats->m_nRace == race) {
            return 1;
        }
    }
    return 0;
}

int CQVParty::IsPartyHealthy() {
    CServerQelAppInternal* server = Server();
    if (server != nullptr) {
        CQVSCreature* pc = server->GetCreatureByGameObjectID(server->GetFirstPCObject());
        // The first PC must exist and have hit points above 0, whether or not it holds a slot. In
        // the loop below, a member with no server creature doesn't count against the party.
        if (pc == nullptr || pc->GetCurrentHitPoints(0) <= 0) {
            return 0;
        }
    }
    for (int i = 0; i < m_nCount && i < kMaxMembers; ++i) {
        CQVSCreature* c = ServerCreature(m_aMembers[i].m_oidCharacter);
        if (c != nullptr && c->GetCurrentHitPoints(0) <= 0) {
            return 0;
        }
    }
    return 1;
}

int CQVParty::IsPartyInCombat() {
    // Both conditions are needed: a creature in the combat state with a kind other than 1 doesn't
    // count as fighting.
    auto fighting = [](CQVSCreature* c) { return c != nullptr && c->m_bCombatState && c->m_nCombatKind == 1; };
    CServerQelAppInternal* server = Server();
    // The player's creature is asked directly, so its fight counts even if it holds no slot.
    if (server != nullptr && fighting(server->GetCreatureByGameObjectID(server->GetPlayerCreatureId()))) {
        return 1;
    }
    for (int i = 0; i < m_nCount && i < kMaxMembers; ++i) {
        if (fighting(ServerCreature(m_aMembers[i].m_oidCharacter))) {
            return 1;
        }
    }
    return 0;
}

Vector CQVParty::GetWorldFormationPosition(const Vector& position, const Vector& facing, int slot) const {
    if (slot == 0) {
        return position;
    }
    if (slot != 1 && slot != 2) {
        return Vector(0.0f, 0.0f, 0.0f);
    }
    // The offsets are written for a party facing +y and are turned to the real facing. Facing +y
    // at (10, 10, 0), slot 1 stands at (11.5, 9.3, 0).
    return position + RotationArc(Vector(0.0f, 1.0f, 0.0f), facing) * m_aMembers[slot].m_vFormationOffset;
}

float CQVParty::GetFollowRange() {
    int state = FollowMode;
    if (state == -1) {
        CServerQelAppInternal* server = Server();
        // Without a server the state is 0. States 1 and 0 read their range from the table, which
        // gives 0 if the entry is missing; the fixed 5.0 is for other states.
        state = server != nullptr ? server->m_cPartyTable.m_nFollowState : 0;
    }
    float range = 0.0f;
    if (state == 1) {
        ReadRange(15, "PrimaryRange", &range);
        return range;
    }
    if (state == 0) {
        ReadRange(14, "PrimaryRange", &range);
        return range;
    }
    return 5.0f;
}

// ---- What the party asks of the world ----

CQVCCreature* CQVParty::ClientCreature(uint64_t id) {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    CGameObjectArray* table = s.GetGameObjectArray != nullptr ? s.GetGameObjectArray() : nullptr;
    CGameObject* object = nullptr;
    if (id == kNoObject || table == nullptr || table->GetGameObject(id, object) != CGameObjectArray::SUCCESS ||
        object == nullptr) {
        return nullptr;
    }
    return object->AsQVCCreature();
}

// Takes the client form of an id, as the slots store it, and translates it for the server.
// ClientCreature looks up the same id untranslated.
CQVSCreature* CQVParty::ServerCreature(uint64_t id) {
    CServerQelAppInternal* server = Server();
    return server != nullptr && id != kNoObject
               ? server->GetCreatureByGameObjectID(CServerQelAppInternal::ClientToServerObjectId(id))
               : nullptr;
}

// Tests the line with the leader's size and path data. Without a leader, its area or its path data
// it returns 0 and leaves the blocker unwritten, so the caller should set that beforehand.
int CQVParty::TestWalkLine(const Vector& from, const Vector& to, uint64_t* blocker) {
    CQVSCreature* leader = m_nCount > 0 ? ServerCreature(m_aMembers[0].m_oidCharacter) : nullptr;
    CQVSArea* area = leader != nullptr ? leader->GetArea() : nullptr;
    if (area == nullptr || leader->m_pcPathfindInformation == nullptr) {
        return 0;
    }
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(leader->m_pcPathfindInformation);
    CQVSArea::SearchState* saved = area->m_pCurrentSearchState;
    // The area is given a pointer to a local object, so the saved pointer must be put back before
    // this method returns.
    area->m_pCurrentSearchState = &state;
    CWalkHitInfo hit;
    // Preset so that a test which records no object reports kNoObject as the blocker.
    hit.m_oidObject = kNoObject;
    const int result = area->TestDirectLine(from, to, leader->PersonalSpace(), leader->WalkerHeight(), &hit);
    area->m_pCurrentSearchState = saved;
    *blocker = hit.m_oidObject;
    return result;
}

int CQVParty::ReadRange(int row, const char* column, float* out) {
    CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    C2DA* ranges = tables != nullptr ? tables->m_pRangesTable : nullptr;
    *out = 0.0f;
    return ranges != nullptr && ranges->GetFLOATEntry(row, CQelString(column), out);
}

void CQVParty::SendLeaderJoined() {
    CQVCMessage* message = m_pClient != nullptr ? m_pClient->m_pQVCMessage : nullptr;
    if (message != nullptr) {
        message->SendPlayerToServerGuiInventory_Status(1);
        message->SendPlayerToServerJournalMessage_QuestScreenOpen();
    }
}

void CQVParty::UpdateClientRoom(const Vector& position) {
    if (m_pClient != nullptr) {
        m_pClient->UpdateRoom(position);
    }
}

void CQVParty::SetClientCombatMode(int on) {
    if (m_pClient != nullptr) {
        m_pClient->SetCombatMode(on);
    }
}

void CQVParty::ShowCombatMessage(uint64_t code) {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    if (CGuiInGame* gui = s.GetInGameGui != nullptr ? s.GetInGameGui() : nullptr) {
        gui->SetCombatMessage(static_cast<uint32_t>(code));
    }
}

int CQVParty::GetDialogState() {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    CGuiInGame* gui = s.GetInGameGui != nullptr ? s.GetInGameGui() : nullptr;
    return gui != nullptr ? gui->GetGlobalDialogState() : 0;
}

// A result of 1 is never a block. For -3 the blocker is looked up and party members are forgiven;
// any other result counts as blocked.
int CQVParty::IsBlockedByStranger(int result, uint64_t blocker) {
    if (result == 1) {
        return 0;
    }
    if (result == -3) {
        CServerQelAppInternal* server = Server();
        CQVSCreature* c = server != nullptr ? server->GetCreatureByGameObjectID(
                                                  CServerQelAppInternal::ClientToServerObjectId(blocker))
                                            : nullptr;
        // The slots hold client ids, which carry the top bit, while the blocker may come in server
        // form. Setting the bit turns 0x12 into 0x80000012 and leaves a client id unchanged.
        if ((c != nullptr && c->m_bPartyMember) || GetIndex(blocker | 0x80000000u) >= 0) {
            return 0;
        }
    }
    return 1;
}
