#pragma once
// The client party: up to three client creatures, slot 0 the leader (the
// creature the player controls), slots 1 and 2 its followers. It moves
// leadership (on the server too), keeps the leader's footsteps as a ring
// of 100 trail points from which the followers' places are taken, smooths
// that trail when the followers lag, runs the followers' distance scripts,
// switches the leader's screen effects and answers party-wide questions.
// The server's follow movement reads and writes the member records and the
// trail through CServerFollowSlot and CServerFollowTrail, which the records
// extend. Code: CQVParty.cpp and CQVPartyTrail.cpp in game/clientcore/area.
// Game thread only.
#include <cstdint>

#include "CServerPartyFollow.h"
#include "Quaternion.h"
#include "Vector.h"

class CClientQelAppInternal;
class CQVCCreature;
class CQVParty;
class CQVSCreature;

// One slot. The follow movement's fields come from CServerFollowSlot:
// m_vTrailPoint / m_nTrailIndex the trail point the member walks to,
// m_vFollowTargetPoint / m_nFollowTargetIndex its place behind the leader,
// m_fFollowDistance the slot's spacing, m_nStepCounter the frames in the
// follow state, m_fMeasuredSpeed its smoothed speed, m_vFacing its heading.
class CQVPartyMemberData : public CServerFollowSlot {
public:
    CQVPartyMemberData();
    // Stores the code; the client's player creature also shows it on the
    // in-game GUI.
    void SetCombatMessage(uint64_t code);

    static constexpr uint64_t kNoCombatMessage = 111303;

    uint64_t m_oidCharacter = 0x7F000000;
    int32_t m_bLeaderChanged = 0;
    uint64_t m_oidLastTarget = 0x7F000000;
    uint64_t m_nCombatMessage = kNoCombatMessage;
};

// The leader's trail: a ring of 100 records. m_nNewest is always the
// record before the write index; m_nCount counts the records written since
// the last reset, up to 100.
class CQVPartyFollowDataArray : public CServerFollowTrail {
public:
    CQVPartyFollowDataArray() = default;
    ~CQVPartyFollowDataArray() override = default;

    // Records the leader's movement (the third value has no effect).
    void ProcessPoint(const Vector& position, float yaw, float unused) override;
    // Every record becomes the position and yaw; nothing recorded.
    void Reset(const Vector& position, float yaw) override;

    int WriteIndex() const { return Next(m_nNewest); }
    void SetWriteIndex(int index) { m_nNewest = Prev(index); }
    // Writes the record at the write index and advances it.
    void Write(const Vector& point, float yaw);
    // The record at a position; null (and a diagnostic) for one outside
    // 0 to 99.
    const Vector* GetPathData(int position) const;

    // The followers' formation points of each record (slots 1 and 2).
    Vector m_vFormation[kPoints][2];
    CQVParty* m_pParty = nullptr;
    // The last point handed to ProcessPoint, program-wide.
    static Vector m_vLastGoodProcessedPoint;
};

class CQVParty {
public:
    static constexpr uint64_t kNoObject = 0x7F000000;
    static constexpr int kMaxMembers = 3;

    CQVParty();
    virtual ~CQVParty() = default;
    CQVParty(const CQVParty&) = delete;
    CQVParty& operator=(const CQVParty&) = delete;

    // ---- Membership and leadership (CQVParty.cpp) ----
    int GetNumMembers() const { return m_nCount; }
    // The slot taken or already held; -1 for the invalid id, without a
    // server creature, or with three other members.
    int AddCharacter(uint64_t id);
    // The slot's client creature (null); the later ids move down.
    CQVCCreature* RemoveCharacter(int slot);
    // 1 when a member with the id was removed.
    int RemoveCharacterById(uint64_t id);
    // 1 or 2; -2 slot 1; -3 the first member flagged as the player
    // character.
    void SetLeader(int slot);
    void ClearParty();
    // The id of a slot's creature; 0x7F000000 outside the members.
    uint64_t GetCharacter(int slot) const {
        return slot >= 0 && slot < m_nCount && slot < kMaxMembers ? m_aMembers[slot].m_oidCharacter : kNoObject;
    }
    CQVCCreature* GetPlayerCharacter();
    int GetIndex(uint64_t id) const;
    int IsPartyMember(uint64_t id) const { return GetIndex(id) >= 0; }
    int PartyHasRace(uint16_t race);
    int IsPartyHealthy();
    int IsPartyInCombat();
    Vector GetWorldFormationPosition(const Vector& position, const Vector& facing, int slot) const;
    float GetFollowRange();
    // The party keeps no formation anchor of its own: followers form up
    // around whom they follow; 0.
    int GetFormationAnchor(Vector*, Quaternion*) const { return 0; }

    // ---- Frame, trail and following (CQVPartyTrail.cpp) ----
    void Update(float dt);
    void Reset(const Vector& position, float yaw, int placeFollowers);
    void ResetAllFollowData(const Vector& position, float yaw, int placeFollowers);
    void FollowStateChanged();
    void RecaulateFollowPoint();
    int TestAndResetPath();
    void SmoothFollowPath();
    int GetPointBackFromStart(float distance, Vector& point, int& index, int slot) const;
    float AdvancePointOnPath(float distance, int index, const Vector& from, int, const Vector& target,
                             int targetIndex, Vector& out, int& outIndex) const;
    int FindFurthestPartyMemeber_Current() const;
    int FindClosestPartyMemeber_Current() const;
    float PointOnLineDistanceFromLeader(int slot, int squared);

    // ---- What the party asks of the world (production: CQVParty.cpp) ----
    // The client creature of a client id; null.
    virtual CQVCCreature* ClientCreature(uint64_t id);
    // The server creature of a client id; null without a server.
    virtual CQVSCreature* ServerCreature(uint64_t id);
    // The leader's walk test between two points: 1 clear, -3 a creature
    // (its id in blocker), 0 no area, another value blocked.
    virtual int TestWalkLine(const Vector& from, const Vector& to, uint64_t* blocker);
    // A "Ranges" cell; 1 when read (an empty cell reads 0).
    virtual int ReadRange(int row, const char* column, float* out);
    // The in-game GUI's global dialog state; 0.
    virtual int GetDialogState();
    // The full-screen video effect (-2 none) and its switches.
    virtual int GetVideoEffectType();
    virtual void EnableVideoEffect(int effect);
    virtual void DisableVideoEffect();
    virtual int IsSpeedBlurEnabled();
    // The video effect of the creature's fury (7 to 9).
    virtual int GetFuryVideoEffect(CQVSCreature* creature);
    // A free point within radius of the point for the creature; 0 without.
    virtual int ComputeSafeLocation(CQVSCreature* creature, const Vector& point, float radius, Vector* out);
    // The creature fits where it stands; 1.
    virtual int TestSafeLocation(CQVSCreature* creature);
    // A new leader joined: the server hears that the inventory screen is
    // open and the quest screen was opened; nothing without the owner's
    // message object.
    virtual void SendLeaderJoined();
    // The client's room is found again for the position (a new leader's).
    virtual void UpdateClientRoom(const Vector& position);
    // The client's combat mode (the HUD and the combat camera follow it).
    virtual void SetClientCombatMode(int on);
    // The combat message shown on the in-game GUI.
    virtual void ShowCombatMessage(uint64_t code);

    // Sets the slot 1 and 2 members' formation offsets and spacing.
    void InitMemberDefaults();

    int32_t m_nCount = 0;
    CQVPartyMemberData m_aMembers[kMaxMembers];
    float m_fFollowSpacing = 1.0f;
    float m_fRetreatTimer = 0.0f;
    CQVPartyFollowDataArray m_cFollowData;
    // The video effect the party last switched (-2 none).
    int32_t m_nVideoEffect = -2;
    // The client that owns the party; null in a party of its own.
    CClientQelAppInternal* m_pClient = nullptr;
    static constexpr int kFuryVideoEffect = 7;

private:
    void SetPerceptionRanges(CQVSCreature* creature, int row);
    int IsBlockedByStranger(int result, uint64_t blocker);
    friend class CQVPartyFollowDataArray;
};

extern int g_bEnablePartySmoothing;
extern int FollowMode;
