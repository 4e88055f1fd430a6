/*
 * Runs the server side of an area trigger, which can be a plain script zone, a transition to
 * another module or a trap. Signal events arrive at EventHandler, and HandleScriptEvent records
 * who entered, left or clicked before it runs the matching script slot, OnEnterMine or
 * EnterTransition. The geometry methods answer from the stored outline, or for some questions
 * about a trap from a circle around its position. The game systems are reached through the
 * function table s_cCalls, whose entries may be null. A fired or unlocked mine does not delete
 * itself but posts a destroy event, so the object stays valid until EventHandler receives it.
 */
#include "CQVSTrigger.h"

#include <cmath>

#include "C2DA.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSDoor.h"
#include "CQVSPlaceable.h"
#include "CQVSLockTrapRules.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"

// All hooks start as null pointers, so each use below tests its pointer first and otherwise skips
// the step or takes a neutral value.
CQVSTrigger::Calls CQVSTrigger::s_cCalls = {};
// Shared by all triggers and written again by each constructor; 1.0 is also the fallback of
// ReadTrapRadius.
float CQVSTrigger::m_fTrapRadiusRange = 1.0f;

namespace {

// Compared with a strict greater-than, so the heartbeat script runs once at least 6000 ms have
// passed.
const uint32_t kTriggerHeartbeatMs = 5999;
const int kTriggerMineImmunity = 5;
const int kTrapRangeRow = 17;

int TriggerDifficulty() {
    return CQVSTrigger::GetCalls().GetDifficulty ? CQVSTrigger::GetCalls().GetDifficulty() : 1;
}

// The fallback of 50 lies between the two limits used below: above 10, so a mine does not see an
// enemy, and not above 89, so a trap is not shown to a friend.
int Reputation(CQVSObject* object, uint64_t toward) {
    const CQVSTrigger::Calls& calls = CQVSTrigger::GetCalls();
    return calls.GetReputation ? calls.GetReputation(object, toward) : 50;
}

// -1 stands for no known faction; GetCanFireMineOnObject treats a creature creator with that value
// as hostile to its target.
int FactionOf(CQVSObject* creature) {
    const CQVSObject::CreatureCalls& calls = CQVSObject::GetCreatureCalls();
    return calls.GetFactionId ? calls.GetFactionId(creature) : -1;
}

int TriggerHasFeat(CQVSObject* creature, uint16_t feat) {
    const CQVSObject::CreatureCalls& calls = CQVSObject::GetCreatureCalls();
    return calls.HasFeat ? calls.HasFeat(creature, feat) : 0;
}

int32_t TriggerEventInteger(CScriptEvent* event, int index) {
    const CQVSTrigger::Calls& calls = CQVSTrigger::GetCalls();
    return calls.GetEventInteger ? calls.GetEventInteger(event, index) : 0;
}

uint64_t TriggerEventObject(CScriptEvent* event, int index) {
    const CQVSTrigger::Calls& calls = CQVSTrigger::GetCalls();
    return calls.GetEventObject ? calls.GetEventObject(event, index) : CGameObject::INVALID_OBJECT_ID;
}

// Height counts too. The result stays squared to save the root, so callers must compare it with a
// squared radius or with other squared distances.
float TriggerDistanceSquared(const Vector& a, const Vector& b) {
    Vector d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

// Missing rules, a missing table or a failed read all give 1.0, so a caller gets a usable radius
// even before the tables are loaded.
float CQVSTrigger::ReadTrapRadius() {
    float radius = 1.0f;
    CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    if (tables == nullptr || tables->m_pRangesTable == nullptr ||
        !tables->m_pRangesTable->GetFLOATEntry(kTrapRangeRow, CQelString("PrimaryRange"), &radius)) {
        return 1.0f;
    }
    return radius;
}

CQVSTrigger::CQVSTrigger(uint64_t id)
    : CQVSObject(OBJECT_TYPE_TRIGGER, id),
      m_nLinkedToFlags(0),
      m_nNumPoints(0),
      m_pvVertices(nullptr),
      m_nOutlineVertices(0),
      m_pnOutlineVertices(nullptr),
      m_oidLastEntered(INVALID_OBJECT_ID),
      m_oidLastLeft(INVALID_OBJECT_ID),
      m_oidLastDisarmed(INVALID_OBJECT_ID),
      m_bAreaTransition(0),
      m_nFactionId(0),
      m_bTrap(0),
      m_bTrapDisarmable(1),
      m_bTrapDetectable(1),
      m_bTrapFlagged(0),
      m_bAutoRemoveKey(0),
      m_bTrapOneShot(1),
      m_nTrapType(255),
      m_nDetectDCMod(0),
      m_nDisarmDCMod(0),
      m_nOwnerDemolitionsSkill(0),
      m_fHighlightHeight(0.1f),
      m_oidCreator(INVALID_OBJECT_ID),
      m_fMinX(0.0f),
      m_fMaxX(0.0f),
      m_fMinY(0.0f),
      m_fMaxY(0.0f),
      m_nCursor(0),
      m_nLastHeartbeatTime(0),
      m_nLastHeartbeatDay(0),
      m_nLoadScreenID(0),
      m_bSetByPlayerParty(0),
      m_nUserDefinedEvent(0) {
    // The slots hold the word "default" rather than an empty name; the click handler accepts both
    // as meaning that no script was chosen.
    for (CQelString& script : m_sScripts) {
        script = "default";
    }
    if (CServerAIMaster* master = AIMaster()) {
        master->AddObject(this, 0);
    }
    // Read here rather than at static initialisation, because the value comes from the rules
    // tables, which may not exist that early.
    m_fTrapRadiusRange = ReadTrapRadius();
    SetAnimation(ANIMATION_TRAP_HIDDEN);
}

CQVSTrigger::~CQVSTrigger() {
    // A door or placeable keeps a raw pointer to its trap trigger, so it has to be cleared before
    // this memory goes. The comparison with this keeps a holder that has since received another
    // trigger from losing the new one.
    if (CQVSObject* holder = m_oidTrapHolder != INVALID_OBJECT_ID ? LookUpServerObject(m_oidTrapHolder) : nullptr) {
        CQVSDoor* door = holder->AsQVSDoor();
        CQVSPlaceable* placeable = holder->AsQVSPlaceable();
        if (door != nullptr && door->m_pTrapTrigger == this) {
            door->m_pTrapTrigger = nullptr;
        } else if (placeable != nullptr && placeable->m_pTrapTrigger == this) {
            placeable->m_pTrapTrigger = nullptr;
        }
    }
    FreePolygon();
    // The area lists refer to this object by id, so the entries must be taken out while the object
    // can still find its area.
    if (m_oidArea != INVALID_OBJECT_ID) {
        RemoveFromArea();
    }
    if (CServerAIMaster* master = AIMaster()) {
        master->RemoveObject(this);
    }
    if (s_cCalls.RemoveObjectFromLookupTable) {
        s_cCalls.RemoveObjectFromLookupTable(m_sTag, m_idSelf);
    }
}

// Resets the counts along with the pointers. The loops over the outline rely on a count of zero
// meaning that there are no arrays to read.
void CQVSTrigger::FreePolygon() {
    delete[] m_pvVertices;
    delete[] m_pnOutlineVertices;
    m_pvVertices = nullptr;
    m_pnOutlineVertices = nullptr;
    m_nNumPoints = 0;
    m_nOutlineVertices = 0;
}

// Copies the points and makes the outline visit them in order. The old arrays are freed before
// copying, so points must not be this trigger's own m_pvVertices. A count of zero or less leaves
// the trigger without a polygon.
void CQVSTrigger::SetPolygon(const Vector* points, int count) {
    FreePolygon();
    if (count <= 0) {
        return;
    }
    m_pvVertices = new Vector[count];
    m_pnOutlineVertices = new int32_t[count];
    for (int i = 0; i < count; ++i) {
        m_pvVertices[i] = points[i];
        m_pnOutlineVertices[i] = i;
    }
    m_nNumPoints = count;
    m_nOutlineVertices = count;
}

void CQVSTrigger::RunTriggerScript(int slot) {
    if (slot >= 0 && slot < NUM_SCRIPTS && s_cCalls.RunScript) {
        s_cCalls.RunScript(m_sScripts[slot], m_idSelf);
    }
}

void CQVSTrigger::PostSelf(uint32_t delayMs, uint32_t kind, void* data) {
    PostAIEvent(delayMs, m_idSelf, m_idSelf, kind, data);
}

// Moving between areas goes through a full removal first, so the old area keeps no entry. A null
// area therefore just takes the trigger out of the world.
void CQVSTrigger::AddToArea(CQVSArea* area, float x, float y, float z, int flag) {
    if (m_oidArea != INVALID_OBJECT_ID) {
        RemoveFromArea();
    }
    if (area == nullptr) {
        return;
    }
    SetArea(area);
    SetPosition(Vector(x, y, z), 0, 1, 0);
    if (s_cCalls.AreaAddObject) {
        s_cCalls.AreaAddObject(area, m_idSelf, flag);
    }
    if (s_cCalls.AreaAddSubArea) {
        s_cCalls.AreaAddSubArea(area, m_idSelf);
    }
    float minX, minY, maxX, maxY;
    // Called only for its side effect of filling the stored box; the four outputs are dropped.
    ComputeBoundingBox(minX, minY, maxX, maxY);
}

void CQVSTrigger::RemoveFromArea() {
    if (CQVSArea* area = GetArea()) {
        if (s_cCalls.AreaRemoveObject) {
            s_cCalls.AreaRemoveObject(area, m_idSelf);
        }
        if (s_cCalls.AreaRemoveSubArea) {
            s_cCalls.AreaRemoveSubArea(area, m_idSelf);
        }
        int count = 0;
        int at = -1;
        for (int i = 0; i < area->m_aGameObjects.m_nCount; ++i) {
            if (area->m_aGameObjects[i] == m_idSelf) {
                ++count;
                at = i;
            }
        }
        // The id is deleted only when it was found exactly once; a list without it, or with
        // several entries, is left as it is. The search finishes before the deletion, so no index
        // shifts during the loop.
        if (count == 1) {
            area->m_aGameObjects.DelIndex(at);
        }
    }
    SetArea(nullptr);
    SetPosition(Vector(0.0f, 0.0f, 0.0f), 0, 1, 0);
}

// Computes the box on first need and keeps it in the members. Equal minimum and maximum on both
// axes, as the constructor leaves them, mean that it is not yet known. Starting from vertex 0
// rather than from zero keeps the origin out of the box: x values 8 and 12 give 8 to 12, not 0 to
// 12.
void CQVSTrigger::ComputeBoundingBox(float& minX, float& minY, float& maxX, float& maxY) {
    if (m_fMinX == m_fMaxX && m_fMinY == m_fMaxY && m_nNumPoints > 0) {
        m_fMinX = m_fMaxX = m_pvVertices[0].x;
        m_fMinY = m_fMaxY = m_pvVertices[0].y;
        for (int i = 1; i < m_nNumPoints; ++i) {
            m_fMinX = std::fmin(m_fMinX, m_pvVertices[i].x);
            m_fMaxX = std::fmax(m_fMaxX, m_pvVertices[i].x);
            m_fMinY = std::fmin(m_fMinY, m_pvVertices[i].y);
            m_fMaxY = std::fmax(m_fMaxY, m_pvVertices[i].y);
        }
    }
    minX = m_fMinX;
    minY = m_fMinY;
    maxX = m_fMaxX;
    maxY = m_fMaxY;
}

// A trap is tested as a sphere around its position and its outline is ignored. Other triggers
// count the edges that lie above the point, and an odd count means inside. In a square from (0,0)
// to (4,4), the point (1,1) has only the top edge above it, so the count is 1 and it is inside;
// (1,5) has none and is outside.
int CQVSTrigger::InTrigger(const Vector& point) {
    if (m_bTrap) {
        return TriggerDistanceSquared(m_vPosition, point) <= m_fTrapRadiusRange * m_fTrapRadiusRange;
    }
    if (m_nOutlineVertices <= 0) {
        return 0;
    }
    int crossings = 0;
    for (int i = 0; i < m_nOutlineVertices; ++i) {
        const Vector& p = m_pvVertices[m_pnOutlineVertices[i]];
        const Vector& q = m_pvVertices[m_pnOutlineVertices[(i + 1) % m_nOutlineVertices]];
        // An upright edge has no single height at point.x, and the division below would be by
        // zero.
        if (p.x != q.x) {
            float g = p.y + (q.y - p.y) * (point.x - p.x) / (q.x - p.x);
            bool counts = false;
            if (g > point.y) {
                // The half-open range test is made along the longer axis of the edge. Leaving out
                // one end keeps a shared corner from being counted for both edges that meet there.
                if (std::fabs(q.y - p.y) > std::fabs(q.x - p.x)) {
                    counts = q.y > p.y ? (g >= p.y && g < q.y) : (g > q.y && g <= p.y);
                } else {
                    counts =
                        q.x > p.x ? (point.x >= p.x && point.x < q.x) : (point.x > q.x && point.x <= p.x);
                }
            }
            crossings += counts ? 1 : 0;
        }
        if (q.x == point.x && (q.y > point.y || p.y >= point.y)) {
            ++crossings;
        }
    }
    return crossings & 1;
}

// Tries a grid of 6 by 6 points over the bounding box and keeps the nearest one that InTrigger
// accepts, so the answer is approximate. A box of 10 by 5 is sampled every 2 units in x and every
// 1 in y. A narrow shape can fall between the samples; then the result is 0 and out is untouched.
int CQVSTrigger::GetClosestPointWithinTrigger(const Vector& point, Vector& out) {
    float minX, minY, maxX, maxY;
    ComputeBoundingBox(minX, minY, maxX, maxY);
    if (maxX < minX || maxY < minY) {
        return 0;
    }
    float stepX = (maxX - minX) / 5.0f;
    float stepY = (maxY - minY) / 5.0f;
    float best = 1e11f;
    Vector found;
    // A flat box still gets its one row or column tried.
    for (int i = 0; i <= 5; ++i) {
        float x = minX + stepX * static_cast<float>(i);
        for (int j = 0; j <= 5; ++j) {
            Vector candidate(x, minY + stepY * static_cast<float>(j), 0.0f);
            float d = TriggerDistanceSquared(candidate, point);
            if (d < best && InTrigger(candidate)) {
                best = d;
                found = candidate;
            }
        }
    }
    // best starts at 1e11, so a value still above this limit means that no sample was accepted.
    if (best < 1e10f) {
        out = found;
        return 1;
    }
    return 0;
}

// Gives a point on the border, even when the query point lies inside.
int CQVSTrigger::CalculateNearestPoint(const Vector& point, Vector& out) {
    if (m_bTrap) {
        float radius = ReadTrapRadius();
        Vector d = point - m_vPosition;
        float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Scales the offset from the centre to the radius. With radius 1 and offset (3,4,0),
        // length 5, the factor is 0.2 and the result lies (0.6,0.8,0) from the centre. Almost at
        // the centre there is no usable direction, so the point itself is returned.
        out = length > 0.01f ? m_vPosition + d * (radius / length) : point;
        return 1;
    }
    out = Vector(0.0f, 0.0f, 0.0f);
    float best = 1e8f;
    for (int i = 0; i < m_nOutlineVertices; ++i) {
        const Vector& p = m_pvVertices[m_pnOutlineVertices[i]];
        const Vector& q = m_pvVertices[m_pnOutlineVertices[(i + 1) % m_nOutlineVertices]];
        Vector edge = q - p;
        float lengthSquared = dot(edge, edge);
        float t = lengthSquared > 0.0f ? dot(point - p, edge) / lengthSquared : 0.0f;
        // Clamping keeps the projection on the edge. For an edge from (0,0) to (4,0) and the point
        // (6,3), t is 24 / 16 = 1.5, which becomes 1 and gives the corner (4,0). An edge of zero
        // length uses t = 0, its start.
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        Vector candidate = p + edge * t;
        float d = TriggerDistanceSquared(candidate, point);
        if (d < best) {
            best = d;
            out = candidate;
        }
    }
    return 1;
}

// Tests the outline edges one by one and stops at the first hit; the modulo joins the last vertex
// to the first. A segment lying wholly inside crosses no edge and is not reported. Traps are
// tested by their outline here too, not by their radius.
int CQVSTrigger::LineSegmentIntersectTrigger(const Vector& a, const Vector& b) {
    CQVSArea* area = GetArea();
    if (area == nullptr || !s_cCalls.IntersectLineSegments) {
        return 0;
    }
    for (int i = 0; i < m_nOutlineVertices; ++i) {
        const Vector& p = m_pvVertices[m_pnOutlineVertices[i]];
        const Vector& q = m_pvVertices[m_pnOutlineVertices[(i + 1) % m_nOutlineVertices]];
        if (s_cCalls.IntersectLineSegments(area, a, b, p, q)) {
            return 1;
        }
    }
    return 0;
}

// Replaces the outline by a square centred on the trigger, so the position must be set first. At
// (10,20) with a half size of 2 the corners span 8 to 12 in x and 18 to 22 in y. The old polygon
// is freed before the area check, so a null area leaves none.
void CQVSTrigger::CreateNewGeometry(float halfSize, const Vector&, CQVSArea* area) {
    FreePolygon();
    if (area == nullptr) {
        return;
    }
    float x = m_vPosition.x;
    float y = m_vPosition.y;
    float s = halfSize;
    Vector points[4] = {Vector(x - s, y + s, 0.0f), Vector(x - s, y - s, 0.0f), Vector(x + s, y - s, 0.0f),
                        Vector(x + s, y + s, 0.0f)};
    for (Vector& p : points) {
        float height = s_cCalls.AreaComputeHeight ? s_cCalls.AreaComputeHeight(area, p) : 0.0f;
        // A height of exactly 0 is taken as no answer, and the corner then uses the trigger's own
        // height.
        p.z = height == 0.0f ? m_vPosition.z : height;
    }
    SetPolygon(points, 4);
}

uint64_t CQVSTrigger::GetTargetArea() {
    if (!m_bAreaTransition || !s_cCalls.GetWaypointArea) {
        return INVALID_OBJECT_ID;
    }
    return s_cCalls.GetWaypointArea(m_sLinkedTo);
}

// Worked out on each call from the current difficulty, so traps already placed follow a change of
// the setting.
int CQVSTrigger::GetDetectDC() {
    return ScaledTrapDC(TriggerDifficulty(), m_nDetectDCMod);
}

int CQVSTrigger::GetDisarmDC() {
    return ScaledTrapDC(TriggerDifficulty(), m_nDisarmDCMod);
}

// Derives the party flag once, at the moment of setting. It does not follow later changes of party
// or leader, and an invalid id clears it.
void CQVSTrigger::SetCreator(uint64_t id) {
    m_oidCreator = id;
    int party = 0;
    if (id != INVALID_OBJECT_ID) {
        party = (s_cCalls.IsPlayerCreature && s_cCalls.IsPlayerCreature(id)) ||
                (s_cCalls.IsPartyLeader && s_cCalls.IsPartyLeader(id));
        CQVSObject* creator = LookUpServerObject(id);
        const CreatureCalls& creature = GetCreatureCalls();
        if (creator != nullptr && creature.IsPartyMember && creature.IsPartyMember(creator)) {
            party = 1;
        }
    }
    m_bSetByPlayerParty = party;
}

// Decides whether the mine may go off for this id. An unknown object or a non-creature passes at
// once. For a creature, force replaces the test for hostility, but the immunities are checked
// afterwards and still win.
int CQVSTrigger::GetCanFireMineOnObject(uint64_t id, int force) {
    CQVSObject* target = LookUpServerObject(id);
    if (target == nullptr || target->AsQVSCreature() == nullptr) {
        return 1;
    }
    int targetFaction = FactionOf(target);
    int hostile = force;
    if (!hostile) {
        // A mine laid by a creature judges by the target's standing with that creature, any other
        // by its standing with the trigger itself. In both cases a reputation of 10 with a
        // different faction fires, while 11 does not.
        CQVSObject* creator = LookUpServerObject(m_oidCreator);
        if (creator != nullptr && creator->AsQVSCreature() != nullptr) {
            hostile = FactionOf(creator) == -1 ||
                      (Reputation(target, m_oidCreator) <= 10 && targetFaction != m_nFactionId);
        } else {
            hostile = Reputation(target, m_idSelf) <= 10 && targetFaction != m_nFactionId;
        }
    }
    if (TriggerHasFeat(target, FEAT_MINE_IMMUNITY) ||
        (s_cCalls.GetEffectImmunity && s_cCalls.GetEffectImmunity(target, kTriggerMineImmunity))) {
        return 0;
    }
    const CreatureCalls& creature = GetCreatureCalls();
    // The leader's feat covers the whole party, so a member without any immunity of its own is
    // spared as well.
    if (creature.IsPartyMember && creature.IsPartyMember(target) && s_cCalls.GetPartyLeader) {
        CQVSObject* leader = LookUpServerObject(s_cCalls.GetPartyLeader());
        if (leader != nullptr && TriggerHasFeat(leader, FEAT_PARTY_MINE_IMMUNITY)) {
            return 0;
        }
    }
    return hostile ? 1 : 0;
}

// Works on m_oidLastEntered, which the caller must have set. Returns 1 when the mine was disarmed
// by key or went off, and 0 when nothing happened.
int CQVSTrigger::OnEnterMine(int force) {
    CQVSObject* creature = LookUpServerObject(m_oidLastEntered);
    if (creature == nullptr) {
        return 0;
    }
    if (!GetCanFireMineOnObject(m_oidLastEntered, force)) {
        return 0;
    }
    // Holding the key counts as disarming: the disarm script runs in place of the trap scripts,
    // and the mine is removed even if it is not one-shot.
    if (s_cCalls.TakeKey && s_cCalls.TakeKey(creature, m_sKeyName, m_bAutoRemoveKey)) {
        m_oidLastDisarmed = m_oidLastEntered;
        RunTriggerScript(SCRIPT_ON_DISARM);
    } else {
        const CreatureCalls& calls = GetCreatureCalls();
        if (calls.SendFeedbackMessage) {
            calls.SendFeedbackMessage(creature, FEEDBACK_MINE_TRIGGERED, Feedback());
        }
        RunTriggerScript(SCRIPT_TRAP_TRIGGERED);
        RunTriggerScript(SCRIPT_ON_ENTER);
        // A mine that is not one-shot stays in place and can fire again at the next entry.
        if (!m_bTrapOneShot) {
            return 1;
        }
    }
    // Posted rather than deleted directly, because the event handler that called this method is
    // still running on the object.
    PostSelf(0, CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
    return 1;
}

// Shows the trap when it is flagged, or when the first player creature shares its faction, has a
// reputation above 89 or has detected it. With no player creature an unflagged trap stays hidden.
void CQVSTrigger::UpdateTrapAnimation() {
    int32_t wanted = ANIMATION_TRAP_HIDDEN;
    if (m_bTrapFlagged) {
        wanted = ANIMATION_TRAP_SHOWN;
    } else {
        CQVSObject* player = nullptr;
        const ServerCalls& server = GetServerCalls();
        if (server.GetPlayerCreatures == nullptr || server.GetPlayerCreatures(&player, 1) < 1) {
            player = nullptr;
        }
        if (player != nullptr &&
            (FactionOf(player) == m_nFactionId || Reputation(this, player->m_idSelf) > 89 ||
             m_lTrapDetectedBy.Contains(player->m_idSelf))) {
            wanted = ANIMATION_TRAP_SHOWN;
        }
    }
    // Set only on a change, since this runs on every update of a trap.
    if (m_nAnimation != wanted) {
        SetAnimation(wanted);
    }
}

void CQVSTrigger::AIUpdate() {
    uint32_t day = 0;
    uint32_t time = 0;
    uint64_t updateStart = BeginUpdate(&day, &time);
    uint32_t diffMs = MsSince(m_idSelf, day, time, m_nLastHeartbeatDay, m_nLastHeartbeatTime);
    if (diffMs > kTriggerHeartbeatMs) {
        RunTriggerScript(SCRIPT_HEARTBEAT);
        m_nLastHeartbeatDay = day;
        m_nLastHeartbeatTime = time;
    }
    if (m_bTrap) {
        UpdateTrapAnimation();
    }
    RunActions(day, time, updateStart);
}

// Takes over eventData, and every path must dispose of it exactly once: by DeleteEventData, by
// deleting the script event, or by handing it to RunScriptSituation.
void CQVSTrigger::EventHandler(uint32_t eventType, uint64_t callerId, void* eventData, uint32_t, uint32_t) {
    switch (eventType) {
        case CServerAIMaster::EVENT_DESTROY_OBJECT:
            CServerAIMaster::DeleteEventData(eventType, eventData);
            if (m_bDestroyable) {
                RemoveFromArea();
                // No member may be touched after this, which is why the case returns at once. A
                // trigger that is not destroyable only drops the event.
                delete this;
            }
            return;
        case CServerAIMaster::EVENT_SIGNAL_EVENT: {
            CScriptEvent* event = static_cast<CScriptEvent*>(eventData);
            if (event != nullptr) {
                // A disarm names its creature through callerId, not through the event's
                // parameters, so it is handled here, where callerId is still at hand.
                if (event->m_nType == 24) {
                    m_oidLastDisarmed = callerId;
                    RunTriggerScript(SCRIPT_ON_DISARM);
                } else {
                    HandleScriptEvent(event);
                }
            }
            delete event;
            return;
        }
        case CServerAIMaster::EVENT_TIMED_EVENT:
            if (s_cCalls.RunScriptSituation) {
                s_cCalls.RunScriptSituation(eventData, m_idSelf);
                // The data now belongs to the call above; going on to the common cleanup would
                // free it a second time. Without the hook, the break leads to that cleanup.
                return;
            }
            break;
        case CServerAIMaster::EVENT_REMOVE_EFFECT:
            RemoveEffectOfEvent(eventData);
            break;
        default:
            break;
    }
    CServerAIMaster::DeleteEventData(eventType, eventData);
}

void CQVSTrigger::HandleScriptEvent(CScriptEvent* event) {
    switch (event->m_nType) {
        case 11:
            m_nUserDefinedEvent = TriggerEventInteger(event, 0);
            RunTriggerScript(SCRIPT_USER_DEFINED);
            break;
        case 12: {
            int32_t force = TriggerEventInteger(event, 0);
            // Must be stored before the branches below, as OnEnterMine reads the entering object
            // from this member.
            m_oidLastEntered = TriggerEventObject(event, 0);
            CQVSObject* entering = LookUpServerObject(m_oidLastEntered);
            CQVSObject* creature =
                entering != nullptr && entering->AsQVSCreature() != nullptr ? entering : nullptr;
            // The order decides for a trigger with both flags: a transition never acts as a mine.
            if (m_bAreaTransition) {
                EnterTransition(creature, event);
            } else if (m_bTrap) {
                OnEnterMine(force);
            } else {
                RunTriggerScript(SCRIPT_ON_ENTER);
            }
            SetFadeOutTime(1);
            break;
        }
        case 13:
            m_oidLastLeft = TriggerEventObject(event, 0);
            RunTriggerScript(SCRIPT_ON_EXIT);
            break;
        case 30: {
            m_oidLastEntered = TriggerEventObject(event, 0);
            // A reference, so the script name chosen below stays in the slot for later clicks.
            CQelString& click = m_sScripts[SCRIPT_ON_CLICK];
            if (m_bAreaTransition && (click == "" || click == "default")) {
                click = "VQ_G0_Transition";
            }
            CQVSObject* clicker = LookUpServerObject(m_oidLastEntered);
            if (clicker != nullptr && m_nLoadScreenID != 0 && s_cCalls.IsPlayerCreature &&
                s_cCalls.IsPlayerCreature(m_oidLastEntered) && s_cCalls.SetAreaTransitionBMP) {
                s_cCalls.SetAreaTransitionBMP(clicker, m_nLoadScreenID, CQelString(""));
            }
            RunTriggerScript(SCRIPT_ON_CLICK);
            break;
        }
        default:
            break;
    }
}

// Works in two passes. The first entry reserves an id, starts the fade and posts an enter event
// back to this trigger; when that event arrives 500 ms later, the second pass moves the party.
// With id 7, the event carries 7 as its integer 1 and the area holds 7 as pending, so the two
// match and the move goes ahead.
void CQVSTrigger::EnterTransition(CQVSObject* creature, CScriptEvent* event) {
    CQVSArea* area = GetArea();
    const ServerCalls& server = GetServerCalls();
    // A missing creature or an open dialog cancels a pending transition, so a later entry starts
    // again from the first pass.
    if (creature == nullptr || (server.GetGlobalDialogState && server.GetGlobalDialogState())) {
        if (area != nullptr && s_cCalls.SetTransitionPending) {
            s_cCalls.SetTransitionPending(area, 0, 0);
        }
        return;
    }
    if (area == nullptr || m_sLinkedToModule == "") {
        return;
    }
    uint32_t pendingId = 0;
    if (s_cCalls.GetTransitionPending && s_cCalls.GetTransitionPending(area, &pendingId)) {
        // Another entry during the wait, or a delayed event from an earlier attempt, carries a
        // different id and must neither move the party nor clear the pending state.
        if (static_cast<uint32_t>(TriggerEventInteger(event, 1)) != pendingId) {
            return;
        }
        const CreatureCalls& calls = GetCreatureCalls();
        int inParty = calls.IsPartyMember && calls.IsPartyMember(creature);
        // The creature's state may have changed during the delay, so it is tested again. A party
        // member at 0 hit points or below counts as unable to go even if not dead, and the fade is
        // taken back.
        if (creature->GetDead() || (inParty && creature->GetCurrentHitPoints(0) <= 0)) {
            if (s_cCalls.StopGlobalFade) {
                s_cCalls.StopGlobalFade();
            }
        } else if (s_cCalls.MoveToModule) {
            s_cCalls.MoveToModule(m_sLinkedToModule, m_sLinkedTo);
        }
        if (s_cCalls.SetTransitionPending) {
            s_cCalls.SetTransitionPending(area, 0, 0);
        }
        return;
    }
    // Only a player character or the party leader can start a transition; companions and other
    // creatures pass through without effect.
    int leads = (s_cCalls.IsPlayerCharacter && s_cCalls.IsPlayerCharacter(creature)) ||
                (s_cCalls.IsPartyLeader && s_cCalls.IsPartyLeader(creature->m_idSelf));
    if (!leads) {
        return;
    }
    if (s_cCalls.IsPartyHealthy && !s_cCalls.IsPartyHealthy()) {
        if (s_cCalls.RunScript) {
            s_cCalls.RunScript(CQelString("k_trg_transfail"), creature->m_idSelf);
        }
        return;
    }
    uint32_t id = s_cCalls.GetNextTransitionPendingID ? s_cCalls.GetNextTransitionPendingID(area) : 1;
    // Integer 0 is passed on unchanged, while integer 1 carries the id that the second pass
    // compares.
    int32_t ints[2] = {TriggerEventInteger(event, 0), static_cast<int32_t>(id)};
    CScriptEvent* delayed = nullptr;
    if (s_cCalls.MakeScriptEvent) {
        delayed = s_cCalls.MakeScriptEvent(12, creature->m_idSelf, ints, 2);
    } else {
        delayed = new CScriptEvent;
        delayed->m_nType = 12;
    }
    PostSelf(500, CServerAIMaster::EVENT_SIGNAL_EVENT, delayed);
    if (s_cCalls.StartGlobalFade) {
        s_cCalls.StartGlobalFade(0, 0.0f, 0.5f, Vector(0.0f, 0.0f, 0.0f));
    }
    if (s_cCalls.SetTransitionPending) {
        // Must hold the same id as the posted event, or the second pass would turn that event
        // away.
        s_cCalls.SetTransitionPending(area, 1, id);
    }
    if (s_cCalls.SetPauseState) {
        s_cCalls.SetPauseState(2, 0);
    }
}
