/*
 * Runs a region of an area that spawns creatures when a hostile one comes in. An entry event or an
 * activation leads to SpawnIfAppropriate, which scans the area for qualifying creatures inside the
 * polygon and, on a match, fills a queue of spawn entries. AIUpdate then places at most one
 * creature per update from the head of that queue. When the count of placed creatures falls back
 * to zero, the encounter normally goes inactive, signals that it is exhausted and, if it resets,
 * stamps the time from which CheckRespawn measures the wait.
 */
#include "CQVSEncounter.h"

#include <cmath>

#include "C2DA.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSAreaServices.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "Intersect.h"
#include "WinRuntimeExtras.h"

// The hooks start null, which is why the code below tests each pointer before calling it.
CQVSEncounter::Calls CQVSEncounter::s_cCalls = {};

namespace {

const uint32_t kEncounterHeartbeatMs = 5999;
const uint16_t kEventHeartbeat = 0;
const uint16_t kEncounterEventUserDefined = 11;
const uint16_t kEncounterEventEntered = 12;
const uint16_t kEncounterEventExited = 13;
const uint16_t kEventExhausted = 21;
const float kSafeLocationRadius = 20.0f;
const float kNonVisibleRange = 40.0f;
// Creature counts come from templates and saves; a spawn list longer than
// this is a damaged file, not a design, and is cut rather than allocated.
const int kMaxSpawnListSize = 256;

CWorldTimer* Timer(uint64_t id) {
    const CQVSObject::ServerCalls& calls = CQVSObject::GetServerCalls();
    return calls.GetActiveTimer ? calls.GetActiveTimer(id) : nullptr;
}

}  // namespace

CQVSEncounter::CQVSEncounter(uint64_t id)
    : CQVSObject(OBJECT_TYPE_ENCOUNTER, id),
      m_nFactionId(1),
      m_bActive(1),
      m_bReset(0),
      m_nResetTime(60),
      m_nSpawnOption(0),
      m_nDifficulty(0),
      m_nDifficultyIndex(-1),
      m_nRecCreatures(2),
      m_nMaxCreatures(8),
      m_nNumberSpawned(0),
      m_nHeartbeatDay(0),
      m_nHeartbeatTime(0),
      m_nLastSpawnDay(0),
      m_nLastSpawnTime(0),
      m_bStarted(0),
      m_bExhausted(0),
      m_nAreaListMaxSize(16),
      m_fMinX(0.0f),
      m_fMaxX(0.0f),
      m_fMinY(0.0f),
      m_fMaxY(0.0f),
      m_nRespawns(0),
      m_nCurrentSpawns(0),
      m_fAreaPoints(0.0f),
      m_fSpawnPoolActive(0.0f),
      m_oidLastEntered(INVALID_OBJECT_ID),
      m_oidLastLeft(INVALID_OBJECT_ID),
      m_nCustomScriptId(0),
      m_bPlayerOnly(0),
      m_nSpawnsAtPoint(0),
      m_nSpawnsPerPoint(0),
      m_nCurrentSpawnPoint(0) {
    if (CServerAIMaster* master = AIMaster()) {
        master->AddObject(this, 0);
    }
    WorldTime(m_idSelf, &m_nLastActionDay, &m_nLastActionTime);
    SetPosition(Vector(0.0f, 0.0f, 0.0f), 0, 1, 0);
}

// Undoes each registration, then frees the entries still waiting in the queue. Creatures already
// spawned are not touched.
CQVSEncounter::~CQVSEncounter() {
    RemoveFromArea();
    if (CServerAIMaster* master = AIMaster()) {
        master->RemoveObject(this);
    }
    if (s_cCalls.RemoveObjectFromLookupTable && m_sTag != "") {
        s_cCalls.RemoveObjectFromLookupTable(m_sTag, m_idSelf);
    }
    ClearSpawnList();
}

CQVSObject* CQVSEncounter::CreatureOf(uint64_t id) {
    CQVSObject* object = LookUpServerObject(id);
    return object != nullptr && object->AsQVSCreature() != nullptr ? object : nullptr;
}

void CQVSEncounter::RunEncounterScript(int slot) {
    if (slot >= 0 && slot < NUM_SCRIPTS && s_cCalls.RunScript) {
        s_cCalls.RunScript(m_sScripts[slot], m_idSelf);
    }
}

void CQVSEncounter::AddToArea(CQVSArea* area, float x, float y, float z, int flag) {
    RemoveFromArea();
    SetArea(area);
    SetPosition(Vector(x, y, z), 0, 1, 0);
    if (area != nullptr) {
        area->AddObjectToArea(m_idSelf, flag);
        area->m_aSubAreas.AddUnique(m_idSelf);
    }
}

void CQVSEncounter::RemoveFromArea() {
    if (CQVSArea* area = GetArea()) {
        area->RemoveObjectFromArea(m_idSelf);
        area->m_aSubAreas.Remove(m_idSelf);
    }
    SetArea(nullptr);
    SetPosition(Vector(0.0f, 0.0f, 0.0f), 0, 1, 0);
}

// Activating looks at once for creatures already standing inside, passing no entering object.
// Deactivating keeps the queue, which AIUpdate goes on emptying.
void CQVSEncounter::SetActive(int32_t active) {
    m_bActive = active;
    if (active) {
        SpawnIfAppropriate(INVALID_OBJECT_ID);
    }
}

// Without a table the difficulty is reset to 0; an index out of range also returns 0 but keeps the
// old difficulty. The table value is truncated, so 2.7 becomes 2.
int32_t CQVSEncounter::SetDifficulty(int32_t index) {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->m_pEncounterDifficultyTable
                      : nullptr;
    if (table == nullptr) {
        m_nDifficulty = 0;
        return m_nDifficulty;
    }
    if (index < 0 || index >= table->GetNumRows()) {
        return 0;
    }
    float value = 0.0f;
    table->GetFLOATEntry(index, CQelString("VALUE"), &value);
    m_nDifficulty = static_cast<int32_t>(value);
    return m_nDifficulty;
}

// m_bStarted guards against building a second list while the first group is out;
// RemoveFromActiveCreatureCount clears it on exhaustion. objectId is INVALID_OBJECT_ID when no
// entry caused the call.
void CQVSEncounter::SpawnIfAppropriate(uint64_t objectId) {
    if (!m_bActive || m_bStarted == 1) {
        return;
    }
    if (UpdateActivateAreaList(objectId)) {
        BuildSpawnList();
        m_bStarted = 1;
    }
}

// Accepts a living creature whose reputation state is 2. The one named by objectId skips the
// position test, as its entry event stands in for it. The test leaves x out because the caller's
// scan already bounds it. With no reputation hook nobody qualifies.
int CQVSEncounter::Qualifies(CQVSObject* creature, uint64_t objectId) {
    int hostile = s_cCalls.GetAIStateReputation ? s_cCalls.GetAIStateReputation(creature, m_idSelf) == 2 : 0;
    if (!hostile || creature->GetDead()) {
        return 0;
    }
    if (creature->m_idSelf != objectId) {
        const Vector& p = creature->m_vPosition;
        if (p.y < m_fMinY || p.y > m_fMaxY || !GetInActivateArea(p)) {
            return 0;
        }
    }
    // Listing comes before the player test, so with m_bPlayerOnly set, other hostile creatures are
    // listed yet do not trigger the encounter.
    AddToActivateAreaList(creature->m_idSelf);
    if (m_bPlayerOnly) {
        int pc = s_cCalls.IsPlayerCharacter ? s_cCalls.IsPlayerCharacter(creature) : 0;
        const CreatureCalls& calls = GetCreatureCalls();
        if (!pc && !(calls.IsPartyMember && calls.IsPartyMember(creature))) {
            return 0;
        }
    }
    return 1;
}

// First drops listed creatures that have left the polygon, then scans the area for qualifying
// ones. The scan goes on after a match, because Qualifies also does the listing and the rest would
// be missed.
int CQVSEncounter::UpdateActivateAreaList(uint64_t objectId) {
    CQVSArea* area = GetArea();
    if (area == nullptr) {
        return 0;
    }
    // i stays put after a removal because the next id moves into its place. Ids that no longer
    // resolve to a creature are kept.
    for (int i = 0; i < m_aActivateAreaList.m_nCount;) {
        CQVSObject* creature = CreatureOf(m_aActivateAreaList[i]);
        if (creature != nullptr && !GetInActivateArea(creature->m_vPosition)) {
            m_aActivateAreaList.DelIndex(i);
        } else {
            ++i;
        }
    }
    int found = 0;
    int index = 0;
    if (!area->GetFirstObjectIndiceByX(&index, m_fMinX)) {
        return 0;
    }
    for (; index < area->m_aGameObjects.m_nCount; ++index) {
        CQVSObject* creature = CreatureOf(area->m_aGameObjects[index]);
        if (creature == nullptr) {
            continue;
        }
        // Ending the scan here relies on m_aGameObjects being ordered by x.
        if (creature->m_vPosition.x > m_fMaxX) {
            break;
        }
        if (Qualifies(creature, objectId)) {
            found = 1;
        }
    }
    return found;
}

void CQVSEncounter::AddToActivateAreaList(uint64_t id) {
    if (m_aActivateAreaList.Contains(id)) {
        return;
    }
    if (m_aActivateAreaList.m_nCount >= m_nAreaListMaxSize) {
        m_nAreaListMaxSize = m_aActivateAreaList.m_nCount + 16;
    }
    m_aActivateAreaList.Add(id);
}

void CQVSEncounter::RemoveFromActivateAreaList(uint64_t id) {
    while (m_aActivateAreaList.Contains(id)) {
        m_aActivateAreaList.Remove(id);
    }
}

// Even-odd test in x and y. Comparing both ends with > makes the polygon half open: in a square
// from (0,0) to (4,4), the point (2,0) is inside and (2,4) is outside. This keeps a vertex level
// with the point from being counted twice where an edge chain passes through it. No vertices give
// 0.
int CQVSEncounter::GetInActivateArea(const Vector& point) {
    int n = m_aVertices.m_nCount;
    int inside = 0;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const Vector& a = m_aVertices[i];
        const Vector& b = m_aVertices[j];
        if ((a.y > point.y) != (b.y > point.y) &&
            point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

int CQVSEncounter::LineSegmentIntersectActivateArea(const Vector& from, const Vector& to) {
    if (GetArea() == nullptr) {
        return 0;
    }
    int n = m_aVertices.m_nCount;
    Vector crossing;
    for (int i = 0; i < n; ++i) {
        if (IntersectLineSegments2d(from, to, m_aVertices[i], m_aVertices[(i + 1) % n], crossing)) {
            return 1;
        }
    }
    return 0;
}

void CQVSEncounter::ClearSpawnList() {
    for (int i = 0; i < m_aSpawnList.m_nCount; ++i) {
        delete m_aSpawnList[i];
    }
    m_aSpawnList.SetSize(0);
}

// Chooses how many creatures to spawn, then fills in three rounds: single-spawn entries once each,
// then guaranteed counts, then random picks. The pointers lead into m_aCreatureList, which must
// not change while they are in use.
int CQVSEncounter::BuildInitialSpawnList(CEncounterListEntry** entries, int count) {
    int64_t n = m_nRecCreatures;
    // A template whose maximum is below its recommended count spawns the
    // recommended count rather than dividing by zero or a negative span.
    if (m_nMaxCreatures >= m_nRecCreatures) {
        // Recommended 2 and maximum 8 give a span of 7, so 0 to 6 is added and n lies between 2
        // and 8. Using 64 bits keeps the subtraction from overflowing.
        int64_t span = static_cast<int64_t>(m_nMaxCreatures) - m_nRecCreatures + 1;
        n += rand_wincompatible() % span;
    }
    if (n > count) {
        n = count;
    }
    if (n < 1 || m_aCreatureList.m_nCount == 0) {
        return 0;
    }
    int filled = 0;
    for (int i = 0; i < m_aCreatureList.m_nCount && filled < n; ++i) {
        if (m_aCreatureList[i].m_bSingleSpawn == 1) {
            entries[filled++] = &m_aCreatureList[i];
        }
    }
    CQelArrayList<CEncounterListEntry*> pool;
    for (int i = 0; i < m_aCreatureList.m_nCount; ++i) {
        if (m_aCreatureList[i].m_bSingleSpawn == 0) {
            pool.Add(&m_aCreatureList[i]);
        }
    }
    // With nothing repeatable in the pool the result may fall short of n. Going on would make the
    // random pick below take a remainder by zero.
    if (filled >= n || pool.m_nCount == 0) {
        return filled;
    }
    // With n at 5, one single entry and guaranteed counts of 2 and 1 fill four places, leaving one
    // random pick.
    for (int i = 0; i < pool.m_nCount && filled < n; ++i) {
        for (int k = 0; k < pool[i]->m_nGuaranteedCount && filled < n; ++k) {
            entries[filled++] = pool[i];
        }
    }
    while (filled < n) {
        entries[filled++] = pool[rand_wincompatible() % pool.m_nCount];
    }
    return filled;
}

void CQVSEncounter::BuildSpawnList() {
    int capacity = m_nMaxCreatures > m_nRecCreatures ? m_nMaxCreatures : m_nRecCreatures;
    if (capacity > kMaxSpawnListSize) {
        capacity = kMaxSpawnListSize;
    }
    if (capacity < 1) {
        return;
    }
    CQelArrayList<CEncounterListEntry*> entries;
    entries.SetSize(capacity);
    int filled = BuildInitialSpawnList(&entries[0], capacity);
    for (int i = 0; i < filled; ++i) {
        CEncounterSpawnEntry* spawn = new CEncounterSpawnEntry();
        spawn->m_cResRef = entries[i]->m_cResRef;
        spawn->m_fCR = entries[i]->m_fCR;
        m_aSpawnList.Add(spawn);
    }
    if (m_aSpawnPoints.m_nCount > 0) {
        // Whole division: 7 creatures over 3 points give 2 per point, and the seventh goes back to
        // the point the round began with.
        m_nSpawnsPerPoint = m_aSpawnList.m_nCount / m_aSpawnPoints.m_nCount;
    }
}

// Looks for a spot near the target, then for one out of sight around the encounter itself. The
// caller must have checked that there is an area. On failure it returns 0 and leaves out unset.
int CQVSEncounter::PlaceCreature(CQVSObject* creature, const Vector& target, int hasTarget, Vector* out) {
    CQVSArea* area = GetArea();
    if (hasTarget) {
        Vector safe;
        if (area->ComputeSafeLocation(target, kSafeLocationRadius, creature->m_idSelf, 0, &safe)) {
            *out = Vector(safe.x, safe.y, area->ComputeHeight(safe, 0));
            return 1;
        }
    }
    Vector hidden(-1.0f, -1.0f, -1.0f);
    if (s_cCalls.ComputeNonVisibleLocation) {
        s_cCalls.ComputeNonVisibleLocation(area, m_vPosition, creature, kNonVisibleRange, &hidden);
    }
    // Still at -1 on each axis means that no spot was found or that the hook is missing.
    if (hidden.x == -1.0f && hidden.y == -1.0f && hidden.z == -1.0f) {
        return 0;
    }
    *out = Vector(hidden.x, hidden.y, area->ComputeHeight(hidden, 0));
    return 1;
}

// Handles one queue entry per call. The head is removed after its creature is placed, so a failed
// load or placement leaves it to be tried again on the next update.
void CQVSEncounter::SpawnCreatureFromSpawnList() {
    CQVSArea* area = GetArea();
    if (m_aSpawnList.m_nCount == 0 || area == nullptr) {
        return;
    }
    int points = m_aSpawnPoints.m_nCount;
    Vector target(0.0f, 0.0f, 0.0f);
    Vector facing(1.0f, 0.0f, 0.0f);
    int hasTarget = 0;
    if (points > 0) {
        if (m_nSpawnsPerPoint == 0) {
            m_nSpawnsPerPoint = m_aSpawnList.m_nCount / points;
        }
        if (m_nSpawnsAtPoint == m_nSpawnsPerPoint) {
            m_nCurrentSpawnPoint = (m_nCurrentSpawnPoint + 1) % points;
            m_nSpawnsAtPoint = 0;
        }
        if (m_nCurrentSpawnPoint >= points) {
            m_nCurrentSpawnPoint = 0;
        }
        // Without a creature that entered last, the safe-location search
        // still runs, around (0, 0, 0).
        if (CreatureOf(m_oidLastEntered) != nullptr) {
            const CEncounterSpawnPoint& point = m_aSpawnPoints[m_nCurrentSpawnPoint];
            target = point.m_vPosition;
            // The angle is measured from the y axis: 0 faces (0, 1, 0) and a quarter turn faces
            // (1, 0, 0).
            facing = normalize(Vector(std::sin(point.m_fOrientation), std::cos(point.m_fOrientation), 0.0f));
        }
        hasTarget = 1;
        ++m_nSpawnsAtPoint;
    }
    CEncounterSpawnEntry* head = m_aSpawnList[0];
    CQVSCreature* creature = new CQVSCreature();
    int loaded = g_cQVSAreaServices.CreatureLoadFromTemplate
                     ? g_cQVSAreaServices.CreatureLoadFromTemplate(creature, head->m_cResRef)
                     : 0;
    if (!loaded) {
        delete creature;
        return;
    }
    creature->m_oidEncounter = m_idSelf;
    if (creature->m_pStats != nullptr) {
        creature->m_pStats->m_bIsPC = 0;
    }
    Vector place;
    if (!PlaceCreature(creature, target, hasTarget, &place)) {
        delete creature;
        return;
    }
    // The new creature joins the triggers and zones it stands in.
    creature->AddToArea(area, place.x, place.y, place.z, 0, 1);
    if (CServerAIMaster* master = AIMaster()) {
        master->AddObject(creature, area->m_nPlayersInArea > 0 ? 1 : 0);
    }
    if (points > 0) {
        creature->SetOrientation(facing);
    }
    ++m_nNumberSpawned;
    delete head;
    m_aSpawnList.DelIndex(0);
}

// Counts down the placed creatures; the float is ignored. Reaching 0 sends the exhausted event and
// shuts the encounter off, unless noExhaust is 1, which leaves the active and started flags as
// they are.
void CQVSEncounter::RemoveFromActiveCreatureCount(float, int noExhaust) {
    if (m_nNumberSpawned == 0) {
        return;
    }
    --m_nNumberSpawned;
    if (m_nNumberSpawned != 0 || noExhaust == 1) {
        return;
    }
    CScriptEvent* event =
        s_cCalls.MakeScriptEvent ? s_cCalls.MakeScriptEvent(kEventExhausted, m_idSelf) : new CScriptEvent();
    event->m_nType = kEventExhausted;
    // Once queued, the event is deleted at the end of EventHandler; with no AI master it must be
    // deleted here or it leaks.
    if (CServerAIMaster* master = AIMaster()) {
        master->AddEventDeltaTime(0, 0, m_idSelf, m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
    } else {
        delete event;
    }
    if (m_bReset == 1) {
        WorldTime(m_idSelf, &m_nLastSpawnDay, &m_nLastSpawnTime);
    }
    m_bActive = 0;
    m_bStarted = 0;
}

// Reopens an exhausted encounter after its reset time. An m_nRespawns of -1 means no limit, while
// 3 stops it once m_nCurrentSpawns has reached 3. A zero stamp means that no wait is running.
void CQVSEncounter::CheckRespawn(uint32_t day, uint32_t time) {
    if (m_nSpawnOption != 1 || m_bReset != 1 || m_nLastSpawnDay == 0 || m_nLastSpawnTime == 0) {
        return;
    }
    if (m_nRespawns != -1 && m_nCurrentSpawns >= m_nRespawns) {
        return;
    }
    unsigned diffDay = 0;
    unsigned diffMs = 0;
    if (CWorldTimer* timer = Timer(m_idSelf)) {
        timer->SubtractWorldTimes(day, time, m_nLastSpawnDay, m_nLastSpawnTime, &diffDay, &diffMs);
    }
    // A full day is long enough by itself. Otherwise a reset time of 60 becomes 60000 ms,
    // multiplied in 64 bits to avoid overflow.
    if (diffDay == 0 && static_cast<int64_t>(diffMs) < static_cast<int64_t>(m_nResetTime) * 1000) {
        return;
    }
    ++m_nCurrentSpawns;
    // Clearing the stamp keeps one expiry from reopening the encounter on later updates. m_bActive
    // must be set before SpawnIfAppropriate, which returns at once when it is 0. If nobody
    // qualifies, the encounter stays active and waits for the next entry.
    m_nLastSpawnDay = 0;
    m_nLastSpawnTime = 0;
    m_bActive = 1;
    SpawnIfAppropriate(INVALID_OBJECT_ID);
    m_fSpawnPoolActive = 0.0f;
}

// Spawning and the respawn check come before the active test, since an exhausted encounter has to
// be able to wake itself. The heartbeat and queued actions need it active.
void CQVSEncounter::AIUpdate() {
    SpawnCreatureFromSpawnList();
    uint32_t day = 0;
    uint32_t time = 0;
    uint64_t updateStart = BeginUpdate(&day, &time);
    m_nLastActionDay = day;
    m_nLastActionTime = time;
    CheckRespawn(day, time);
    if (!m_bActive) {
        return;
    }
    unsigned diffDay = 0;
    unsigned diffMs = 0;
    if (CWorldTimer* timer = Timer(m_idSelf)) {
        timer->SubtractWorldTimes(day, time, m_nHeartbeatDay, m_nHeartbeatTime, &diffDay, &diffMs);
    }
    if (diffMs > kEncounterHeartbeatMs) {
        // The first pass only arms the heartbeat.
        if (m_nHeartbeatTime != 0) {
            CScriptEvent* event = s_cCalls.MakeScriptEvent
                                      ? s_cCalls.MakeScriptEvent(kEventHeartbeat, m_idSelf)
                                      : new CScriptEvent();
            event->m_nType = kEventHeartbeat;
            if (CServerAIMaster* master = AIMaster()) {
                master->AddEventDeltaTime(0, 0, m_idSelf, m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT,
                                          event);
            } else {
                delete event;
            }
        }
        m_nHeartbeatDay = day;
        m_nHeartbeatTime = time;
    }
    RunActions(day, time, updateStart);
}

// Takes charge of eventData: each path ends in one DeleteEventData call, so the cases must not
// free or keep the event.
void CQVSEncounter::EventHandler(uint32_t eventType, uint64_t, void* eventData, uint32_t, uint32_t) {
    if (eventType != CServerAIMaster::EVENT_SIGNAL_EVENT || eventData == nullptr) {
        if (eventType == CServerAIMaster::EVENT_REMOVE_EFFECT) {
            RemoveEffectOfEvent(eventData);
        }
        CServerAIMaster::DeleteEventData(eventType, eventData);
        return;
    }
    CScriptEvent* event = static_cast<CScriptEvent*>(eventData);
    uint64_t object0 = s_cCalls.GetEventObject ? s_cCalls.GetEventObject(event, 0) : INVALID_OBJECT_ID;
    switch (event->m_nType) {
        case kEventHeartbeat:
            RunEncounterScript(SCRIPT_ON_HEARTBEAT);
            break;
        case kEncounterEventUserDefined:
            m_nCustomScriptId = s_cCalls.GetEventInteger ? s_cCalls.GetEventInteger(event, 0) : 0;
            RunEncounterScript(SCRIPT_ON_USER_DEFINED);
            break;
        case kEncounterEventEntered:
            // Recorded before the spawn check, because SpawnCreatureFromSpawnList later uses a
            // spawn point's position only if this id still resolves to a creature.
            m_oidLastEntered = object0;
            SpawnIfAppropriate(object0);
            RunEncounterScript(SCRIPT_ON_ENTERED);
            break;
        case kEncounterEventExited:
            m_oidLastLeft = object0;
            UpdateActivateAreaList(INVALID_OBJECT_ID);
            RunEncounterScript(SCRIPT_ON_EXIT);
            break;
        case kEventExhausted:
            RunEncounterScript(SCRIPT_ON_EXHAUSTED);
            break;
        default:
            break;
    }
    CServerAIMaster::DeleteEventData(eventType, eventData);
}
