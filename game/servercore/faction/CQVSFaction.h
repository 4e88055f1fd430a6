#pragma once
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelString.h"

class CFactionManager;
class CQVSCreature;

// One faction: an NPC faction, faction 0, the player faction, or the own
// faction of one player-controlled creature that left its faction. Owned by
// the faction manager's list. Only creatures are members; members are kept
// in joining order. Game thread only.
class CQVSFaction {
public:
    static constexpr uint64_t kInvalidObject = 0x7F000000;

    // An NPC faction (counted into n from id 1 on) of the world server's
    // manager; unregistered (id -1) while no server runs.
    CQVSFaction();
    // The same for the given manager (null: unregistered).
    explicit CQVSFaction(CFactionManager* manager);
    // The own faction of one player-controlled creature: takes the creature
    // out of its faction, lists it and gives it this faction's id. The
    // caller guarantees that the creature exists.
    explicit CQVSFaction(uint64_t creatureId);
    virtual ~CQVSFaction();
    CQVSFaction(const CQVSFaction&) = delete;
    CQVSFaction& operator=(const CQVSFaction&) = delete;

    void Initialise();

    // Membership. AddMember first takes the creature out of its faction.
    void AddMember(uint64_t creatureId, int quiet);
    // Returns 1 when this faction emptied and is an own faction above n: the
    // caller then asks the manager to delete it (DeleteFaction) once the
    // faction is no longer in use. An own faction is never deleted mid-call.
    int RemoveMember(uint64_t creatureId);
    // RemoveMember, then the deletion it asks for.
    static void RemoveMemberAndTidy(CQVSFaction* faction, uint64_t creatureId);
    int GetCreatureInParty(uint64_t id) const;
    // Hands out the member array (owned by the faction); the count.
    int GetMemberList(uint64_t** ids);
    uint64_t GetLeader();
    int GetSingletonParty();
    int AttemptRemove(uint64_t member, uint64_t requester);
    int TransferLeadership(uint64_t newLeader, uint64_t requester);
    int InviteMember(uint64_t invitee, uint64_t inviter);

    // Party messages to the members a player controls.
    void SendFactionUpdateList();
    void SendFactionUpdateAdd(uint64_t id);
    void SendFactionUpdateRemove(uint64_t id);
    void SendChatMessage(uint64_t speaker, const CQelString& text);

    // Member queries (CQVSFactionQueries.cpp). Ids that name no creature are
    // skipped; with mustSee and a viewer, a member counts only when the
    // viewer is a creature and the member's area sees it.
    uint64_t GetWeakestMember(uint64_t viewer, int mustSee);
    uint64_t GetStrongestMember(uint64_t viewer, int mustSee);
    uint64_t GetMostDamagedMember(uint64_t viewer, int mustSee);
    uint64_t GetLeastDamagedMember(uint64_t viewer, int mustSee);
    uint64_t GetWorstAC(uint64_t viewer, int mustSee);
    uint64_t GetBestAC(uint64_t viewer, int mustSee);
    int GetGold() { return 0; }
    int GetAverageReputation(uint64_t object);
    int GetAverageGoodEvilAlignment();
    int GetAverageLevel();
    int GetAverageXP();
    int GetMostFrequentClass();
    // The first member at start or later whose statistics' PC flag equals
    // pcFlag; the next-member position moves past it.
    uint64_t GetFactionMember(int start, int pcFlag);

    CQelArrayList<uint64_t> m_lstMembers;
    int32_t m_nFactionId;
    int32_t m_nParentFactionId;
    int32_t m_nNextMember;
    CQelString m_sName;
    int32_t m_nGlobal;

private:
    enum Extreme { WEAKEST, STRONGEST, MOST_DAMAGED, LEAST_DAMAGED, WORST_AC, BEST_AC };
    uint64_t ExtremeMember(Extreme kind, uint64_t viewer, int mustSee);
    static int MemberSeesViewer(CQVSCreature* member, CQVSCreature* viewer);
    void SendList(uint8_t minor, const uint64_t* ids, int count, int excludeOwn);
};
