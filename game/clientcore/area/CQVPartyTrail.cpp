// The client party's frame and its follow trail: the leader's recorded
// steps, the followers' places on them, smoothing and the distance scripts.
#include <cmath>
#include <cstdio>

#include "CGameEffect.h"
#include "CPathfindInformation.h"
#include "CQVCCreature.h"
#include "CQVParty.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreaturePartyFollowInfo.h"
#include "CServerQelAppServices.h"
#include "CVirtualMachine.h"
#include "OzmSwitches.h"

// One point is shared by every trail, and Reset does not touch it. ProcessPoint sets it again
// whenever it runs with nothing counted, so a new trail never bends through a point left from an
// old one.
Vector CQVPartyFollowDataArray::m_vLastGoodProcessedPoint;

namespace {

constexpr uint32_t kPartyTrailFollowLeaderAction = 61;
constexpr uint16_t kEffectPsiSight = 114;
constexpr uint16_t kEffectFury = 111;
constexpr int kMaxCorners = 200;
// A squared distance: followers more than 7 units behind count as far, and what is compared with
// it must be squared too.
constexpr float kCatchUpDistance2 = 49.0f;

float Len2(const Vector& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// (0, 1, 0) turned about z by the yaw in degrees.
Vector Facing(float yaw) {
    const float r = yaw * 0.017453292f;
    // A yaw of 0 gives (0, 1, 0) and a yaw of 90 gives (-1, 0, 0); YawOf turns both back into the
    // same angles.
    return Vector(-std::sin(r), std::cos(r), 0.0f);
}

Vector Turn(const Vector& v, float yaw) {
    const float r = yaw * 0.017453292f;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return Vector(v.x * c - v.y * s, v.x * s + v.y * c, v.z);
}

// The heading of a direction in degrees, 0 facing +y.
float YawOf(const Vector& v) {
    return std::atan2(-v.x, v.y) * 57.29578f;
}

// Stored indices can be -1 or out of range, so they pass through here before they index the ring;
// a bad one falls back to record 0.
int ValidIndex(int i) {
    return i >= 0 && i < CServerFollowTrail::kPoints ? i : 0;
}

// The effects that Update may switch off. An effect outside this set was not started for the
// party's own reasons and is left running.
int IsVideoEffectOfParty(int effect) {
    return effect == 4 || effect == 7 || effect == 8 || effect == 9;
}

}  // namespace

// ---- The trail ----

void CQVPartyFollowDataArray::Reset(const Vector& position, float yaw) {
    // Each record gets the start position, so a reader with an old index still lands on a real
    // place. The zero count below is what tells GetPointBackFromStart that there is no path yet.
    for (int i = 0; i < kPoints; ++i) {
        m_vPoints[i] = position;
        m_fFacing[i] = yaw;
    }
    SetWriteIndex(0);
    m_nCount = 0;
}

void CQVPartyFollowDataArray::Write(const Vector& point, float yaw) {
    const int w = WriteIndex();
    m_vPoints[w] = point;
    m_fFacing[w] = yaw;
    // Moving m_nNewest here is what makes the point part of the trail; readers walk back from it.
    m_nNewest = w;
}

const Vector* CQVPartyFollowDataArray::GetPathData(int position) const {
    if (position < 0 || position >= kPoints) {
        std::fprintf(stderr, "PathFollowData requesting bad data position %d\n", position);
        return nullptr;
    }
    return &m_vPoints[position];
}

void CQVPartyFollowDataArray::ProcessPoint(const Vector& position, float yaw, float) {
    CQVParty* party = m_pParty;
    const Vector previous = m_vPoints[ValidIndex(m_nNewest)];
    if (m_nCount == 0) {
        // Must come before the early returns, so that the first blocked step bends through this
        // trail's own start.
        m_vLastGoodProcessedPoint = position;
    }
    // Measured from the newest record, not from the last call, so small steps add up. With steps
    // of 0.2 units the squares are 0.04, 0.16 and 0.36, and the third one passes the limit of 0.25
    // below.
    const float d2 = Len2(position - previous);
    if (party == nullptr || party->m_nCount < 1 || party->ServerCreature(party->m_aMembers[0].m_oidCharacter) == nullptr) {
        return;
    }
    uint64_t blocker = CQVParty::kNoObject;
    const int result = party->TestWalkLine(previous, position, &blocker);
    const int blocked = party->IsBlockedByStranger(result, blocker);
    if (blocked) {
        // The trail bends round the obstacle through the last good point.
        Write(m_vLastGoodProcessedPoint, yaw);
    }
    m_vLastGoodProcessedPoint = position;
    // A blocked step is recorded however short it is, because the bend just written needs its far
    // end.
    if (d2 < 0.25f && !blocked) {
        return;
    }
    Write(position, yaw);
    const int before = m_nCount;
    if (m_nCount < kPoints) {
        ++m_nCount;
    }
    // The first two records stop here. From the third on, the count is above 2, which
    // GetPointBackFromStart needs to find any place at all.
    if (before < 2) {
        return;
    }
    for (int slot = 1; slot <= 2; ++slot) {
        // The offsets are kept relative to the leader's heading, so they are turned by the yaw
        // before they are added to the position. Slots 1 and 2 are stored at 0 and 1.
        m_vFormation[m_nNewest][slot - 1] = position + Turn(party->m_aMembers[slot].m_vFormationOffset, yaw);
    }
    if (g_bEnablePartySmoothing && party->m_nCount >= 2) {
        const int furthest = party->FindFurthestPartyMemeber_Current();
        int smooth = party->PointOnLineDistanceFromLeader(furthest, 1) >= kCatchUpDistance2;
        // With one follower its own speed decides. With two, both must be at 100 or more, unless
        // the furthest is already 7 units behind.
        if (party->m_nCount == 2) {
            smooth = smooth || party->m_aMembers[1].m_fMeasuredSpeed >= 100.0f;
        } else {
            smooth = smooth ||
                     (party->m_aMembers[1].m_fMeasuredSpeed >= 100.0f && party->m_aMembers[2].m_fMeasuredSpeed >= 100.0f);
        }
        if (smooth) {
            party->SmoothFollowPath();
        }
    }
    // Runs after the smoothing, which may rewrite records and move the targets. A follower without
    // the follow action is put straight on its target, so that its trail place does not stay
    // behind on old records.
    for (int slot = 1; slot < party->m_nCount && slot < CQVParty::kMaxMembers; ++slot) {
        CQVPartyMemberData& m = party->m_aMembers[slot];
        CQVSCreature* c = party->ServerCreature(m.m_oidCharacter);
        if (c != nullptr && !c->HasAction(kPartyTrailFollowLeaderAction)) {
            m.m_vTrailPoint = m.m_vFollowTargetPoint;
            m.m_nTrailIndex = m.m_nFollowTargetIndex;
        }
    }
}

// ---- Frame ----

void CQVParty::Update(float dt) {
    const int dialog = GetDialogState();
    CQVCCreature* leader = m_nCount > 0 ? ClientCreature(m_aMembers[0].m_oidCharacter) : nullptr;
    CQVSCreature* leaderServer = leader != nullptr ? ServerCreature(m_aMembers[0].m_oidCharacter) : nullptr;
    // Screen effects of the leader's psi sight and fury.
    if (dialog == 0 && leaderServer != nullptr) {
        // Psi sight wins over speed blur, and speed blur over fury. Only when none of them holds
        // is a party effect that is still on switched off.
        int psiSight = 0;
        int fury = 0;
        for (int i = 0; i < leaderServer->m_appliedEffects.m_nCount; ++i) {
            const CGameEffect* e = leaderServer->m_appliedEffects[i];
            psiSight = psiSight || e->m_nType == kEffectPsiSight;
            fury = fury || e->m_nType == kEffectFury;
        }
        if (psiSight) {
            EnableVideoEffect(4);
        } else if (IsSpeedBlurEnabled()) {
            DisableVideoEffect();
        } else if (fury) {
            EnableVideoEffect(GetFuryVideoEffect(leaderServer));
        } else if (IsVideoEffectOfParty(GetVideoEffectType())) {
            DisableVideoEffect();
        }
    } else if (dialog != 0 && IsVideoEffectOfParty(GetVideoEffectType())) {
        DisableVideoEffect();
    }
    // The followers' places catch up with a leader far ahead.
    const int furthest = FindFurthestPartyMemeber_Current();
    // TestAndResetPath changes the path, so it stands last and runs only when the other tests
    // hold. When it returns 1 it has already moved the targets, and the call below is not needed.
    if (ClientCreature(m_aMembers[furthest].m_oidCharacter) != nullptr && dialog == 0 &&
        PointOnLineDistanceFromLeader(furthest, 1) >= kCatchUpDistance2 && !TestAndResetPath()) {
        RecaulateFollowPoint();
    }
    m_fRetreatTimer += dt;
    // Both stay 0 if the reads leave them alone. The first is used as a distance, the second as
    // the time that must pass between two rounds of retreat scripts.
    float rd = 0.0f;
    float rt = 0.0f;
    ReadRange(16, "PrimaryRange", &rd);
    ReadRange(16, "SecondaryRange", &rt);
    int retreated = 0;
    for (int slot = 1; slot < m_nCount && slot < kMaxMembers && leader != nullptr; ++slot) {
        CQVSCreature* server = ServerCreature(m_aMembers[slot].m_oidCharacter);
        CQVCCreature* client = ClientCreature(m_aMembers[slot].m_oidCharacter);
        if (server == nullptr || server->m_pPartyFollowInfo == nullptr || client == nullptr) {
            continue;
        }
        const float d2 = Len2(leader->m_vPosition - client->m_vPosition);
        const uint32_t caller = static_cast<uint32_t>(server->m_idSelf);
        if (m_fRetreatTimer >= rt && d2 >= rd * rd) {
            if (g_pVirtualMachine != nullptr) {
                g_pVirtualMachine->RunScript(CQelString("k_hen_retreat"), caller, 1);
            }
            retreated = 1;
        }
        CQVSCreaturePartyFollowInfo* info = server->m_pPartyFollowInfo;
        // The flag remembers the side of the 5 unit circle the follower was on, so each script
        // runs once per crossing and not every frame. Exactly 5 units, a square of 25, counts as
        // inside.
        if (info->m_bInSafetyRange && d2 > 25.0f) {
            if (g_pVirtualMachine != nullptr) {
                g_pVirtualMachine->RunScript(CQelString("k_hen_exit5m"), caller, 1);
            }
            info->m_bInSafetyRange = 0;
        } else if (!info->m_bInSafetyRange && d2 <= 25.0f) {
            if (g_pVirtualMachine != nullptr) {
                g_pVirtualMachine->RunScript(CQelString("k_hen_enter5m"), caller, 1);
            }
            info->m_bInSafetyRange = 1;
        }
    }
    // The timer is cleared after the loop so that all followers out of range in this frame get
    // their script. Cleared inside, it would make the later slots fail the time test.
    if (retreated) {
        m_fRetreatTimer = 0.0f;
    }
}

// ---- Screen effects (production: the server's video-effect calls) ----

int CQVParty::GetVideoEffectType() {
    return m_nVideoEffect;
}

void CQVParty::EnableVideoEffect(int effect) {
    m_nVideoEffect = effect;
    if (g_cServerQelAppServices.EnableVideoEffect != nullptr) {
        g_cServerQelAppServices.EnableVideoEffect(effect);
    }
}

void CQVParty::DisableVideoEffect() {
    // The value -2 is outside the party's set, so Update does not switch the effect off again on
    // each following frame.
    m_nVideoEffect = -2;
    if (g_cServerQelAppServices.DisableVideoEffect != nullptr) {
        g_cServerQelAppServices.DisableVideoEffect();
    }
}

int CQVParty::IsSpeedBlurEnabled() {
    return OzmIsSpeedBlurEnabled() ? 1 : 0;
}

int CQVParty::GetFuryVideoEffect(CQVSCreature*) {
    return kFuryVideoEffect;
}

// ---- Resets ----

void CQVParty::Reset(const Vector& position, float yaw, int placeFollowers) {
    m_cFollowData.Reset(position, yaw);
    if (placeFollowers) {
        // Slot 1 is tried 1.5 units behind the leader and slot 2 at 3 units. With yaw 0 at (10,
        // 10) that is (10, 8.5) and (10, 7).
        const Vector back = Facing(yaw) * -1.5f;
        CQVSCreature* leader = m_nCount > 0 ? ServerCreature(m_aMembers[0].m_oidCharacter) : nullptr;
        for (int slot = 1; slot <= 2 && leader != nullptr; ++slot) {
            Vector safe;
            if (ComputeSafeLocation(leader, position + back * static_cast<float>(slot), 2.0f, &safe)) {
                m_aMembers[slot].m_vFollowTargetPoint = safe;
                m_aMembers[slot].m_nFollowTargetIndex = 0;
                m_cFollowData.ProcessPoint(safe, yaw, 0.0f);
            }
        }
        // The leader's position goes last, since the newest record is the end from which followers
        // measure back.
        m_cFollowData.ProcessPoint(position, yaw, 0.0f);
    }
}

void CQVParty::ResetAllFollowData(const Vector& position, float yaw, int placeFollowers) {
    Reset(position, yaw, placeFollowers);
    for (CQVPartyMemberData& m : m_aMembers) {
        // A follower in state -1 is one that TestAndResetPath does not move.
        m.m_nFollowState = -1;
        m.m_vTrailPoint = position;
        m.m_vFollowTargetPoint = position;
        m.m_nTrailIndex = 0;
        m.m_nFollowTargetIndex = 0;
        CQVSCreature* c = m.m_oidCharacter != kNoObject ? ServerCreature(m.m_oidCharacter) : nullptr;
        if (c == nullptr) {
            continue;
        }
        if (CPathfindInformation* s = c->m_pcPathfindInformation) {
            s->m_nWalkFlag = 0;
            s->m_oidBlockingCreature = kNoObject;
        }
        if (!TestSafeLocation(c)) {
            // Starts as the current position, so SetPosition has a defined place to use when the
            // search writes nothing.
            Vector safe = c->m_vPosition;
            ComputeSafeLocation(c, c->m_vPosition, 5.0f, &safe);
            c->SetPosition(safe, 1, 0, 0);
        }
    }
}

// Returns 0 without touching out when the creature has no area or no pathfinding record, so
// callers must test the result or fill out beforehand.
int CQVParty::ComputeSafeLocation(CQVSCreature* creature, const Vector& point, float radius, Vector* out) {
    CQVSArea* area = creature->GetArea();
    if (area == nullptr || creature->m_pcPathfindInformation == nullptr) {
        return 0;
    }
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(creature->m_pcPathfindInformation);
    return area->ComputeSafeLocation(point, radius, &state, 0, out);
}

int CQVParty::TestSafeLocation(CQVSCreature* creature) {
    CQVSArea* area = creature->GetArea();
    if (area == nullptr || creature->m_pcPathfindInformation == nullptr) {
        // A creature that cannot be tested counts as well placed, so ResetAllFollowData does not
        // move it.
        return 1;
    }
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(creature->m_pcPathfindInformation);
    return area->TestSafeLocationPoint(creature->m_vPosition, &state);
}

// ---- Following ----

void CQVParty::FollowStateChanged() {
    RecaulateFollowPoint();
    for (CQVPartyMemberData& m : m_aMembers) {
        // States 1 to 4 become 6, 9, 7 and 8, and other states stay. None of the new values is a
        // case here, so a second call changes no state again.
        switch (m.m_nFollowState) {
            case 1: m.m_nFollowState = 6; break;
            case 2: m.m_nFollowState = 9; break;
            case 3: m.m_nFollowState = 7; break;
            case 4: m.m_nFollowState = 8; break;
            default: break;
        }
    }
}

// Places slot 1 nearer and slot 2 further back along the trail. With a range of 3 and a spacing of
// 1 they aim 2 and 4 units behind the newest record. When a lookup fails, that slot keeps its old
// target.
void CQVParty::RecaulateFollowPoint() {
    const float r = GetFollowRange();
    Vector point;
    int index = 0;
    if (GetPointBackFromStart(r - m_fFollowSpacing, point, index, 1)) {
        m_aMembers[1].m_vFollowTargetPoint = point;
        m_aMembers[1].m_nFollowTargetIndex = index;
    }
    if (GetPointBackFromStart(r + m_fFollowSpacing, point, index, 2)) {
        m_aMembers[2].m_vFollowTargetPoint = point;
        m_aMembers[2].m_nFollowTargetIndex = index;
    }
}

int CQVParty::TestAndResetPath() {
    const Vector f = Facing(m_cFollowData.m_fFacing[ValidIndex(m_cFollowData.m_nNewest)]);
    const int c = FindClosestPartyMemeber_Current();
    const Vector& h = m_aMembers[c].m_vFacing;
    // A negative product means the newest heading and the closest follower's facing are more than
    // 90 degrees apart: the leader has turned back towards the party.
    if (f.x * h.x + f.y * h.y + f.z * h.z >= 0.0f) {
        return 0;
    }
    RecaulateFollowPoint();
    for (int slot = 1; slot <= 2; ++slot) {
        CQVPartyMemberData& m = m_aMembers[slot];
        const int s = m.m_nFollowState;
        // States -1, 0, 5, 6 and 7 keep their trail place. The others jump to the new target and
        // go to state 4.
        if (ClientCreature(m.m_oidCharacter) != nullptr && s != -1 && s != 0 && s != 5 && s != 6 && s != 7) {
            m.m_vTrailPoint = m.m_vFollowTargetPoint;
            m.m_nTrailIndex = m.m_nFollowTargetIndex;
            m.m_nFollowState = 4;
        }
    }
    // Mirroring keeps each follower on the same side in the world after an about-turn. An offset
    // of x = 1 at yaw 0 points to +x; at yaw 180 it would point to -x, and x = -1 brings it back
    // to +x.
    m_aMembers[1].m_vFormationOffset.x = -m_aMembers[1].m_vFormationOffset.x;
    m_aMembers[2].m_vFormationOffset.x = -m_aMembers[2].m_vFormationOffset.x;
    return 1;
}

// Walks from the newest record towards older ones until the distance is used up. With records 1
// unit apart and a distance of 2.5, two segments leave 0.5, and the point lies halfway along the
// third. The index returned is the newer end of that segment, the record a follower heads for
// next.
int CQVParty::GetPointBackFromStart(float distance, Vector& point, int& index, int slot) const {
    const CQVPartyFollowDataArray& t = m_cFollowData;
    if (t.m_nCount <= 2) {
        index = 0;
        point = Vector(0.0f, 0.0f, 0.0f);
        return 0;
    }
    int i = ValidIndex(t.m_nNewest);
    index = i;
    if (!(distance > 0.0f)) {
        return 1;
    }
    // The slot's own trail record ends the walk, so the target is not set behind the place the
    // follower has already reached.
    const int stop = slot >= 1 && slot < kMaxMembers ? ValidIndex(m_aMembers[slot].m_nTrailIndex) : -1;
    for (int n = 0; n < t.m_nCount && distance > 0.0f; ++n) {
        if (i == stop) {
            point = t.m_vPoints[i];
            return 1;
        }
        const int before = CServerFollowTrail::Prev(i);
        Vector seg = t.m_vPoints[before] - t.m_vPoints[i];
        const float len2 = Len2(seg);
        // The distance is above 0 here, so a segment that passes this test has a length and the
        // division is defined.
        if (len2 >= distance * distance) {
            const float len = std::sqrt(len2);
            point = t.m_vPoints[i] + seg * (distance / len);
            return 1;
        }
        distance -= std::sqrt(len2);
        i = before;
        index = i;
    }
    point = Vector(0.0f, 0.0f, 0.0f);
    return 0;
}

// Moves a point forward along the records and returns the distance not used. From y = 0, with
// records at y = 1 and y = 2, a far target and a distance of 1.5, it reaches the first record,
// goes on to y = 1.5, reports the second record's index and returns 0.
float CQVParty::AdvancePointOnPath(float distance, int index, const Vector& from, int, const Vector& target,
                                   int targetIndex, Vector& out, int& outIndex) const {
    const CQVPartyFollowDataArray& t = m_cFollowData;
    out = from;
    int i = ValidIndex(index);
    outIndex = i;
    for (int guard = 0; guard < CServerFollowTrail::kPoints && distance > 0.0f; ++guard) {
        const float toTarget2 = Len2(target - out);
        // Tested before every step and in a straight line: a target within the remaining distance
        // is taken at once, even if records still lie between.
        if (distance * distance >= toTarget2) {
            out = target;
            outIndex = targetIndex;
            return distance - std::sqrt(toTarget2);
        }
        const Vector seg = t.m_vPoints[i] - out;
        const float len = std::sqrt(Len2(seg));
        const float step = len < distance ? len : distance;
        // A point already on the record uses no distance and must not be divided by its zero
        // length.
        if (len > 0.0f) {
            out = out + seg * (step / len);
        }
        distance -= step;
        outIndex = i;
        if (distance <= 0.0f || i == t.m_nNewest) {
            break;
        }
        i = CServerFollowTrail::Next(i);
    }
    return distance;
}

namespace {

int Unwrapped(const CQVParty& party, int slot) {
    if (party.m_aMembers[slot].m_oidCharacter == CQVParty::kNoObject) {
        return -1;
    }
    const int i = party.m_aMembers[slot].m_nTrailIndex;
    // The records below the write index were written after the ring wrapped, so they are newer.
    // With a write index of 10, index 8 becomes kPoints + 8 and ranks above index 12, so a larger
    // value means closer to the leader.
    return i != -1 && i < party.m_cFollowData.WriteIndex() ? i + CServerFollowTrail::kPoints : i;
}

}  // namespace

int CQVParty::FindFurthestPartyMemeber_Current() const {
    // An empty slot counts as -1 and ranks last, and a tie goes to slot 2. The slot returned can
    // therefore be empty.
    return Unwrapped(*this, 1) >= Unwrapped(*this, 2) ? 2 : 1;
}

int CQVParty::FindClosestPartyMemeber_Current() const {
    return Unwrapped(*this, 2) < Unwrapped(*this, 1) ? 1 : 2;
}

float CQVParty::PointOnLineDistanceFromLeader(int slot, int squared) {
    CQVCCreature* leader = m_nCount > 0 ? ClientCreature(m_aMembers[0].m_oidCharacter) : nullptr;
    if (leader == nullptr || slot < 0 || slot >= kMaxMembers) {
        // Without a leader the distance is 0, which keeps callers below the catch-up limit.
        return 0.0f;
    }
    const float d2 = Len2(m_aMembers[slot].m_vTrailPoint - leader->m_vPosition);
    return squared ? d2 : std::sqrt(d2);
}

// ---- Smoothing ----

void CQVParty::SmoothFollowPath() {
    CQVSCreature* leader = m_nCount > 0 ? ServerCreature(m_aMembers[0].m_oidCharacter) : nullptr;
    if (leader == nullptr) {
        return;
    }
    CQVPartyFollowDataArray& t = m_cFollowData;
    const int n = ValidIndex(t.m_nNewest);
    uint64_t blocker = kNoObject;
    if (!IsBlockedByStranger(TestWalkLine(leader->m_vPosition, t.m_vPoints[n], &blocker), blocker)) {
        m_aMembers[1].m_nFollowTargetIndex = n;
        m_aMembers[2].m_nFollowTargetIndex = n;
    }
    // Only the records from the closest follower up to the newest are rewritten; the path the
    // other follower still has to walk behind that point stays as it is.
    const int s = ValidIndex(m_aMembers[FindClosestPartyMemeber_Current()].m_nTrailIndex);
    if (s == n) {
        // The closest follower stands on the newest record: nothing lies
        // between it and the leader to straighten.
        RecaulateFollowPoint();
        return;
    }
    Vector corners[kMaxCorners];
    int count = 0;
    corners[count++] = t.m_vPoints[s];
    int a = CServerFollowTrail::Next(s);
    // Here h is the record being tested and a the last one seen clear from the last corner. If
    // records 5 and 6 are clear from corner 4 but 7 is not, 6 becomes a corner and 7 is tested
    // again from there.
    int h = a;
    auto clear = [&](const Vector& from, const Vector& to, int* result) {
        if (Len2(to - from) < 0.00001f) {
            *result = 1;
            // Points that almost coincide need no walk test. The result of 1 keeps the zero check
            // in the loop from ending the search.
            return 1;
        }
        uint64_t hit = kNoObject;
        *result = TestWalkLine(from, to, &hit);
        return IsBlockedByStranger(*result, hit) ? 0 : 1;
    };
    while (h != n && count < kMaxCorners) {
        int result = 0;
        if (clear(corners[count - 1], t.m_vPoints[h], &result)) {
            a = h;
            h = CServerFollowTrail::Next(h);
        } else if (corners[count - 1] == t.m_vPoints[a]) {
            // The last corner is already the record a, so no earlier record can help. The blocked
            // record itself becomes a corner, and the loop moves on.
            corners[count++] = t.m_vPoints[h];
            h = CServerFollowTrail::Next(h);
        } else {
            corners[count++] = t.m_vPoints[a];
        }
        if (result == 0) {
            break;
        }
    }
    // Joins the record h to the corners, directly if the way is clear and through a if not. When
    // the loop ran to its end, h is the newest record.
    if (count < kMaxCorners) {
        int result = 0;
        if (clear(corners[count - 1], t.m_vPoints[h], &result)) {
            corners[count++] = t.m_vPoints[h];
        } else {
            corners[count++] = t.m_vPoints[a];
            if (count < kMaxCorners) {
                corners[count++] = t.m_vPoints[h];
            }
        }
    }
    // Resample the corners into steps of one unit from record s on.
    t.SetWriteIndex(s);
    // Read before the writes below replace record s. The corners are copies as well, so
    // overwriting the ring cannot change the path being laid.
    Vector c = t.m_vPoints[s];
    auto write = [&](const Vector& next) {
        const Vector step = next - c;
        const int w = t.WriteIndex();
        // The first corner is record s itself, a step of length 0 that has no heading, so the
        // facing already stored there is kept.
        const float yaw = Len2(step) > 0.0f ? YawOf(step) : t.m_fFacing[w];
        t.Write(next, yaw);
        c = next;
    };
    // One limit for all corners together, so the inner loop ends even if a step fails to bring the
    // point closer.
    int budget = 100 * kMaxCorners;
    for (int k = 0; k < count; ++k) {
        // Corners 2.5 units apart give steps of 1, 1 and 0.5: the loop stops once 1 unit or less
        // is left, and the corner itself is then written exactly.
        while (budget-- > 0 && Len2(corners[k] - c) > 1.0f) {
            Vector towards = corners[k] - c;
            towards.Normalize();
            write(c + towards);
        }
        write(corners[k]);
    }
    // The records have moved to other indices, so both targets must be looked up again.
    RecaulateFollowPoint();
}
