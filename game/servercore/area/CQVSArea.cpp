/*
 * Keeps the ids of an area's objects sorted by ascending x, and derives the player count, AI
 * levels and enter and exit events from who comes and goes. Ids are resolved through the server's
 * object table at each use, so an id may outlast its object; searches and moves drop such ids as
 * they meet them. Entering finds the slot by binary search, a position update shifts the entry
 * past its neighbours, and leaving takes it out. Construction also fills in the calls through
 * which objects, doors, placeables and triggers reach their area. Destruction frees what the area
 * owns and takes it out of the server's table.
 */
#include "CQVSArea.h"

#include "Intersect.h"

#include <cassert>

#include "CGameObjectArray.h"
#include "CQVSAmbientSound.h"
#include "CQVSAreaMap.h"
#include "CQVSAreaServices.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSModule.h"
#include "CQVSObject.h"
#include "CQVSPlaceable.h"
#include "CQVSRoom.h"
#include "CQVSTrigger.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "Intersect.h"
#include "CWorldTimer.h"

namespace {

// Null while no server is running, so callers test it before use.
CServerQelAppInternal* AreaServer() {
    return CServerQelAppInternal::s_pInternal;
}

CServerAIMaster* AIMaster() {
    CServerQelAppInternal* server = AreaServer();
    return server != nullptr ? server->m_pServerAIMaster : nullptr;
}

// Plain function with the signature of the object's area call, so a moved object can have its list
// entry re-sorted.
void AreaUpdatePosition(CQVSArea* area, CQVSObject* object) {
    area->UpdatePositionInObjectsArray(object);
}

}  // namespace

CQVSArea::CQVSArea(uint64_t id) : CGameObject(OBJECT_TYPE_AREA, id) {
    SetDefaults();
    // Must follow SetDefaults, which sets this pointer to null.
    m_pAmbientSound = new CQVSAmbientSound(m_idSelf);
}

CQVSArea::CQVSArea(const CResRef& name, int request, uint64_t id) : CGameObject(OBJECT_TYPE_AREA, id) {
    SetDefaults();
    if (g_pQelResMan != nullptr) {
        SetResRef(name, request);
    }
    // Without a server or an object table the area is still built, but it is entered nowhere and
    // keeps the id it was given.
    CServerQelAppInternal* server = AreaServer();
    if (server != nullptr && server->m_pGameObjectArray != nullptr) {
        if (id == INVALID_OBJECT_ID) {
            // The table writes the id it picks into this copy; it becomes the area's id only when
            // the entry succeeded.
            uint64_t fresh = id;
            if (server->m_pGameObjectArray->AddInternalObject(fresh, this, 0) == CGameObjectArray::SUCCESS) {
                m_idSelf = fresh;
            }
        } else {
            server->m_pGameObjectArray->AddObjectAtPos(id, this);
        }
        // Replaces the zero day and time from SetDefaults, so that elapsed time counts from the
        // area's creation.
        if (CWorldTimer* timer = server->m_pWorldTimer) {
            timer->GetWorldTime(&m_nLastUpdateDay, &m_nLastUpdateTime);
        }
    }
    // Made last because the sound object is given the area's id, which the table may have assigned
    // just above.
    m_pAmbientSound = new CQVSAmbientSound(m_idSelf);
}

// Installs the shared calls and gives the fields their values before loading. The owned pointers
// must be null here, since UnloadArea and the destructor delete them even when nothing was loaded.
void CQVSArea::SetDefaults() {
    InstallObjectCalls();
    InstallSightHooks();
    InstallSaveHooks();
    m_nObjectIterator = 0;
    m_nPlayersInArea = 0;
    m_oidLastEntered = INVALID_OBJECT_ID;
    m_oidLastExited = INVALID_OBJECT_ID;
    m_nLastUserDefinedEvent = 0;
    m_nRouteVisited = 0;
    m_nLastHeartbeatDay = 0;
    m_nLastHeartbeatTime = 0;
    m_pHeader = nullptr;
    m_pAmbientSound = nullptr;
    m_nFlags = 0;
    m_nCameraStyle = 0;
    m_bUnescapable = 0;
    m_bDisableTransit = 0;
    m_nRestrictMode = 0;
    m_nChanceRain = m_nChanceSnow = m_nChanceLightning = m_nWindPower = 0;
    m_nChanceFog = 0;
    m_nMoonAmbientColor = m_nMoonDiffuseColor = m_nMoonFogColor = 0;
    m_fMoonFogNear = m_fMoonFogFar = 10000.0f;
    m_bMoonFogOn = m_bMoonShadows = 0;
    m_nSunAmbientColor = m_nSunDiffuseColor = m_nSunFogColor = 0;
    m_fSunFogNear = m_fSunFogFar = 10000.0f;
    m_bSunFogOn = m_bSunShadows = m_bDayNightCycle = m_bIsNight = 0;
    m_nDynAmbientColor = 0;
    m_bNoRest = 0;
    m_nShadowOpacity = 50;
    m_nLightingScheme = 0;
    m_nModSpotCheck = m_nModListenCheck = 0;
    m_bMiniGame = 0;
    m_nLoadScreenId = 0;
    m_nGrassDiffuse = m_nGrassAmbient = m_nGrassEmissive = 0;
    m_fGrassDensity = m_fGrassQuadSize = 0.0f;
    for (float& p : m_fGrassProb) {
        p = 0.0f;
    }
    m_fAlphaTest = 0.2f;
    m_nStealthXPMax = m_nStealthXPCurrent = m_nStealthXPLoss = 0;
    m_bStealthXPEnabled = 0;
    m_bTransPending = 0;
    m_nTransPendNextID = m_nTransPendCurrID = 0;
    for (int i = 0; i < 3; ++i) {
        m_nDirtyARGB[i] = 0;
        m_nDirtySize[i] = 16;
        m_nDirtyFormula[i] = 0;
        m_nDirtyFunc[i] = 0;
    }
    m_nGridWidth = kGridWidth;
    m_nGridHeight = kGridHeight;
    m_nWeatherKind = 0;
    m_bWeatherStarted = 0;
    m_nWeatherTimer = 0;
    m_nLastUpdateDay = m_nLastUpdateTime = 0;
    m_nWeatherOverride = 255;
    m_nLastWeatherSent = 0;
    m_nRoomCount = 0;
    m_pRooms = nullptr;
    m_nAreRoomCount = 0;
    m_pAreRoomNames = nullptr;
    m_pAreRoomEnvAudio = nullptr;
    m_pAreRoomAmbientScale = nullptr;
    m_pAreRoomPsiRating = nullptr;
    m_pAreRoomDisableWeather = nullptr;
    m_pLayoutToAreRoom = nullptr;
    m_nPartSoundCount = 0;
    m_nPathPointCount = 0;
    m_pPathPoints = nullptr;
    m_nConnectionCount = 0;
    m_pConnections = nullptr;
    m_pClientArea = nullptr;
}

// The kinds of object reach their area's object list, trap list and
// sub-area list through calls of their own; the area fills those left empty
// (a call already set, such as a test's, is kept).
void CQVSArea::InstallObjectCalls() {
    // This is a copy of the installed calls; a change takes effect when the set is handed back.
    CQVSObject::ServerCalls calls = CQVSObject::GetServerCalls();
    if (!calls.AreaUpdatePosition) {
        calls.AreaUpdatePosition = AreaUpdatePosition;
        CQVSObject::SetServerCalls(calls);
    }
    // One call stands for the whole door group: if AddObjectToArea is already set, the other three
    // are left as they are, even when empty. Placeables and triggers below are handled in the same
    // way.
    CQVSDoor::Calls door = CQVSDoor::GetCalls();
    if (!door.AddObjectToArea) {
        door.AddObjectToArea = [](CQVSArea* area, CQVSObject* object, int flag) {
            area->AddObjectToArea(object->m_idSelf, flag);
        };
        door.RemoveObjectFromArea = [](CQVSArea* area, uint64_t id) { area->RemoveObjectFromArea(id); };
        door.AreaRemoveTrapObject = [](CQVSArea* area, uint64_t id) { area->m_aTrapObjects.Remove(id); };
        door.BudgeCreatures = [](CQVSArea* area, const Vector& position, const Vector& boxMin,
                                 const Vector& boxMax, uint64_t doorId, int closing) {
            area->BudgeCreatures(position, boxMin, boxMax, doorId, closing);
        };
        CQVSDoor::SetCalls(door);
    }
    CQVSPlaceable::Calls placeable = CQVSPlaceable::GetCalls();
    if (!placeable.AreaAddObject) {
        placeable.AreaAddObject = [](CQVSArea* area, uint64_t id, int fire) {
            return area->AddObjectToArea(id, fire);
        };
        placeable.AreaRemoveObject = [](CQVSArea* area, uint64_t id) {
            return area->RemoveObjectFromArea(id);
        };
        placeable.AreaRemoveTrapObject = [](CQVSArea* area, uint64_t id) { area->m_aTrapObjects.Remove(id); };
        CQVSPlaceable::SetCalls(placeable);
    }
    CQVSTrigger::Calls trigger = CQVSTrigger::GetCalls();
    if (!trigger.AreaAddObject) {
        trigger.AreaAddObject = [](CQVSArea* area, uint64_t id, int fire) {
            return area->AddObjectToArea(id, fire);
        };
        trigger.AreaRemoveObject = [](CQVSArea* area, uint64_t id) { return area->RemoveObjectFromArea(id); };
        trigger.AreaAddSubArea = [](CQVSArea* area, uint64_t id) { area->m_aSubAreas.AddUnique(id); };
        trigger.AreaRemoveSubArea = [](CQVSArea* area, uint64_t id) { area->m_aSubAreas.Remove(id); };
        // Flag 1 takes the height from the plane of the triangle found under the point, not from
        // the room's own height query.
        trigger.AreaComputeHeight = [](CQVSArea* area, const Vector& p) { return area->ComputeHeight(p, 1); };
        // The trigger learns just whether the segments cross; the crossing point is dropped.
        trigger.IntersectLineSegments = [](CQVSArea*, const Vector& a, const Vector& b, const Vector& c,
                                           const Vector& d) {
            Vector hit;
            return IntersectLineSegments2d(a, b, c, d, hit);
        };
        CQVSTrigger::SetCalls(trigger);
    }
}

// Does not destroy the objects in the list; ClearObjects does that and is a separate call.
CQVSArea::~CQVSArea() {
    UnloadArea();
    CServerQelAppInternal* server = AreaServer();
    if (server != nullptr && server->m_pGameObjectArray != nullptr) {
        // Takes the area's id out of the table, so that later lookups cannot return a destroyed
        // area.
        server->m_pGameObjectArray->DeleteObject(m_idSelf, this);
    }
    delete m_pAmbientSound;
    m_pAmbientSound = nullptr;
    FreePathPoints();
    FreeRoomAudioParams();
    // The client twin is not owned, so it is detached rather than deleted. With no detach call
    // installed, just the pointer is dropped.
    if (m_pClientArea != nullptr && g_cQVSAreaServices.DetachClientArea) {
        g_cQVSAreaServices.DetachClientArea(m_pClientArea);
    }
    m_pClientArea = nullptr;
    if (server != nullptr) {
        if (CQVSModule* module = server->GetModule()) {
            module->ClearAreaCache();
        }
        server->ClearAreaCache();
    }
}

// Frees the expansion list, header record, rooms and part sounds and takes the tag out of the
// module's lookup table. The object list, path points and ARE room table stay.
void CQVSArea::UnloadArea() {
    while (m_lExpansionList.Count() > 0) {
        delete m_lExpansionList.RemoveHead();
    }
    delete m_pHeader;
    m_pHeader = nullptr;
    CServerQelAppInternal* server = AreaServer();
    CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
    // The entry is found by tag and id together, so the tag must still be the registered one at
    // this point.
    if (module != nullptr && m_sTag != "") {
        module->RemoveObjectFromLookupTable(m_sTag, m_idSelf);
    }
    delete[] m_pRooms;
    m_pRooms = nullptr;
    // Goes to zero together with the pointer, so that a loop over the rooms finds none.
    m_nRoomCount = 0;
    FreePartSounds();
}

void CQVSArea::RunOnExitScript(uint64_t exitingId) {
    m_oidLastExited = exitingId;
}

void CQVSArea::ClearObjects() {
    CServerQelAppInternal* server = AreaServer();
    CGameObjectArray* table = server != nullptr ? server->m_pGameObjectArray : nullptr;
    while (m_aGameObjects.m_nCount > 0) {
        // Working from the end means no other entries have to shift. The id leaves the list before
        // its object is destroyed, so the loop also gets past ids that have no object.
        uint64_t id = m_aGameObjects[m_aGameObjects.m_nCount - 1];
        m_aGameObjects.DelIndex(m_aGameObjects.m_nCount - 1);
        m_mIndexHints.erase(id);
        CGameObject* object = LookUp(id);
        CQVSObject* serverObject = object != nullptr ? object->AsQVSObject() : nullptr;
        if (serverObject == nullptr) {
            continue;
        }
        // The table entry goes before the delete, so a lookup made during the object's destruction
        // does not find it.
        if (table != nullptr) {
            table->DeleteObject(id, object);
        }
        delete serverObject;
    }
    m_aGameObjects.SetSize(0);
}

CQVSAreaMap* CQVSArea::ModuleAreaMap() const {
    CServerQelAppInternal* server = AreaServer();
    CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
    return module != nullptr ? module->GetAreaMap() : nullptr;
}

// Null without a server or when the id is no longer in the table. List entries can be such ids, so
// each result needs a test.
CGameObject* CQVSArea::LookUp(uint64_t id) const {
    CServerQelAppInternal* server = AreaServer();
    return server != nullptr ? server->GetGameObject(id) : nullptr;
}

// Leaves x untouched when it returns 0.
int CQVSArea::GetObjectX(uint64_t id, float* x) const {
    CGameObject* object = LookUp(id);
    CQVSObject* serverObject = object != nullptr ? object->AsQVSObject() : nullptr;
    if (serverObject == nullptr) {
        return 0;
    }
    *x = serverObject->m_vPosition.x;
    return 1;
}

// A creature counts as a player while the server has a client object for its id.
int CQVSArea::IsPlayerControlled(uint64_t id) const {
    CServerQelAppInternal* server = AreaServer();
    return server != nullptr && server->GetClientObjectByObjectId(id) != nullptr;
}

// Binary search for the leftmost entry not below x. With x values 1, 3, 3, 7 and x = 3, the middle
// goes 2, 1, 0 and the result is index 1, the first of the equal ones. It relies on the ascending
// order, and leaves index untouched when it returns 0.
int CQVSArea::GetFirstObjectIndiceByX(int* index, float x) {
    for (;;) {
        int low = 0;
        int high = m_aGameObjects.m_nCount;
        int purged = 0;
        while (low < high) {
            int mid = low + (high - low) / 2;
            float midX = 0.0f;
            if (!GetObjectX(m_aGameObjects[mid], &midX)) {
                // A destroyed object left its id behind: drop it and search again.
                m_aGameObjects.DelIndex(mid);
                purged = 1;
                break;
            }
            if (midX < x) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        // The removal shifted the entries and changed the count, so the bounds no longer hold.
        // Each new round follows a removal, so the rounds come to an end.
        if (purged) {
            continue;
        }
        // Every entry lies left of x, as with x = 8 in a list ending at 7; an empty list ends here
        // too.
        if (low >= m_aGameObjects.m_nCount) {
            return 0;
        }
        *index = low;
        return 1;
    }
}

// Puts the id in its sorted place first and then does the player and event work, which applies to
// creatures alone.
int CQVSArea::AddObjectToArea(uint64_t id, int fireEnterEvent) {
    CGameObject* object = LookUp(id);
    CQVSObject* serverObject = object != nullptr ? object->AsQVSObject() : nullptr;
    if (serverObject == nullptr) {
        return 0;
    }
    // Keeps an id from being listed twice. For a living creature this is a full exit: the exit
    // event is posted and a player is taken off the count before being added again below.
    if (m_aGameObjects.Contains(id) != 0) {
        RemoveObjectFromArea(id);
    }
    int index = 0;
    // The new entry goes before others with the same x. No index hint is stored yet; the object's
    // first position update stores one.
    if (GetFirstObjectIndiceByX(&index, serverObject->m_vPosition.x)) {
        m_aGameObjects.Insert(id, index);
    } else {
        m_aGameObjects.Add(id);
    }
    // Walks the whole list, in builds with assertions enabled.
    assert(IsObjectListOrdered());
    if (object->AsQVSCreature() == nullptr) {
        return 1;
    }
    if (IsPlayerControlled(id)) {
        // Runs for the first player, before the count goes up. The newcomer is already in the
        // list, so it is raised as well if its level is 0.
        if (m_nPlayersInArea == 0) {
            IncreaseAILevelPriority();
        }
        IncrementPlayersInArea();
    }
    // The value must be exactly 1; any other one enters silently.
    if (fireEnterEvent == 1) {
        PostScriptEvent(12, id);
    }
    return 1;
}

// Returns 1 in every case, also for an id that is not in the list.
int CQVSArea::RemoveObjectFromArea(uint64_t id) {
    // List and hint are cleared before the lookup, so the id of an object already destroyed goes
    // too.
    m_aGameObjects.Remove(id);
    m_mIndexHints.erase(id);
    CGameObject* object = LookUp(id);
    if (object == nullptr) {
        return 1;
    }
    CQVSObject* serverObject = object->AsQVSObject();
    // A dead creature leaving keeps its place in the player count.
    if (object->m_nObjectType > OBJECT_TYPE_AREA && serverObject != nullptr && serverObject->GetDead()) {
        return 1;
    }
    if (object->AsQVSCreature() == nullptr) {
        return 1;
    }
    if (IsPlayerControlled(id)) {
        // The leaver is already off the list, so when the count reaches zero its own AI level is
        // not lowered here.
        DecrementPlayersInArea();
        if (m_nPlayersInArea == 0) {
            DecreaseAILevelPriority();
        }
    }
    // Posted for non-player creatures as well; unlike entering, leaving has no flag to suppress
    // it.
    PostScriptEvent(13, id);
    return 1;
}

// Queues an event for this area with no delay: type 12 when a creature enters, 13 when it leaves.
// Without an AI master nothing is allocated or posted.
void CQVSArea::PostScriptEvent(uint16_t type, uint64_t creatureId) {
    CServerAIMaster* master = AIMaster();
    if (master == nullptr) {
        return;
    }
    CScriptEvent* event = new CScriptEvent();
    event->m_nType = type;
    // An enter event also carries, as integer 0, whether the server is loading from a saved game.
    // The server is not null here, because the AI master was obtained through it.
    if (type == 12 && g_cQVSAreaServices.SetEventInteger) {
        g_cQVSAreaServices.SetEventInteger(event, 0, AreaServer()->m_bLoadFromSaveGame);
    }
    master->AddEventDeltaTime(0, 0, creatureId, m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
}

// Restores the order after one object's x changed, assuming the rest of the list is still sorted.
// With x values 1, 4, 6, 9, an object going from 4 to 7 swaps with 6 and stops before 9, giving 1,
// 6, 7, 9. The cost follows the number of places moved rather than the list's length. An object
// not in the list is ignored.
void CQVSArea::UpdatePositionInObjectsArray(CQVSObject* object) {
    if (object == nullptr) {
        return;
    }
    int index = FindObjectIndex(object->m_idSelf);
    if (index < 0) {
        return;
    }
    const float x = object->m_vPosition.x;
    float other = 0.0f;
    // Ids whose objects are gone are dropped as the walk meets them.
    while (index + 1 < m_aGameObjects.m_nCount) {
        if (!GetObjectX(m_aGameObjects[index + 1], &other)) {
            m_aGameObjects.DelIndex(index + 1);
            continue;
        }
        // Equal x values do not swap. A NaN also stops the walk, because the comparison is then
        // false.
        if (!(other < x)) {
            break;
        }
        m_aGameObjects[index] = m_aGameObjects[index + 1];
        m_aGameObjects[index + 1] = object->m_idSelf;
        ++index;
    }
    // After a move to the right this stops at its first test, since the entry just passed has a
    // smaller x.
    while (index > 0) {
        if (!GetObjectX(m_aGameObjects[index - 1], &other)) {
            m_aGameObjects.DelIndex(index - 1);
            // Removing an entry on the left shifts the object down one place, so its index must
            // follow; a removal on the right leaves it alone.
            --index;
            continue;
        }
        if (!(other > x)) {
            break;
        }
        m_aGameObjects[index] = m_aGameObjects[index - 1];
        m_aGameObjects[index - 1] = object->m_idSelf;
        --index;
    }
    // Stored even when the object did not change places, so the next search starts from a fresh
    // index.
    m_mIndexHints[object->m_idSelf] = index;
    assert(IsObjectListOrdered());
}

// The index of id, found from the index it had after its last move: that is
// usually where it still is or a few places off, as other objects came and
// went; otherwise the whole list is scanned.
int CQVSArea::FindObjectIndex(uint64_t id) {
    const int count = m_aGameObjects.m_nCount;
    auto hint = m_mIndexHints.find(id);
    if (hint != m_mIndexHints.end()) {
        const int near = hint->second;
        // Looks outward from the hint: for 5 it tries 5, 4, 6, 3, 7 and so on up to 13. Both
        // bounds are tested on both sides because the list may have shrunk below the hint. The id
        // is compared each time, so a stale hint costs time but cannot give a wrong index.
        for (int d = 0; d <= kHintReach; ++d) {
            if (near - d >= 0 && near - d < count && m_aGameObjects[near - d] == id) {
                return near - d;
            }
            if (near + d < count && near + d >= 0 && m_aGameObjects[near + d] == id) {
                return near + d;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        if (m_aGameObjects[i] == id) {
            return i;
        }
    }
    return -1;
}

// Compares each object found with the previous one found. Ids without an object are skipped, and
// equal x values count as ordered.
int CQVSArea::IsObjectListOrdered() {
    float last = 0.0f;
    // Marks that last holds a real value; otherwise a first object at x = -5 would be compared
    // with the initial 0 and fail.
    int haveLast = 0;
    for (int i = 0; i < m_aGameObjects.m_nCount; ++i) {
        float x = 0.0f;
        if (!GetObjectX(m_aGameObjects[i], &x)) {
            continue;
        }
        if (haveLast && x < last) {
            return 0;
        }
        last = x;
        haveLast = 1;
    }
    return 1;
}

// Starts a walk on the area's one shared cursor, so a second walk begun before the first ends
// disturbs it.
int CQVSArea::GetFirstObjectInArea(uint64_t* id) {
    m_nObjectIterator = 0;
    if (m_aGameObjects.m_nCount <= 0) {
        return 0;
    }
    *id = m_aGameObjects[0];
    return 1;
}

// The cursor is an index, not an id: if the current entry is removed during the walk, the one
// after it is skipped. At the end it returns 0 and leaves id untouched.
int CQVSArea::GetNextObjectInArea(uint64_t* id) {
    ++m_nObjectIterator;
    if (m_nObjectIterator >= m_aGameObjects.m_nCount) {
        return 0;
    }
    *id = m_aGameObjects[m_nObjectIterator];
    return 1;
}

// Changes just the count; adding and removing objects adjust the AI levels around it.
int CQVSArea::IncrementPlayersInArea() {
    return ++m_nPlayersInArea;
}

void CQVSArea::DecrementPlayersInArea() {
    --m_nPlayersInArea;
}

// Raises listed objects from AI level 0 to 1 when the first player comes in. Objects at another
// level keep it.
void CQVSArea::IncreaseAILevelPriority() {
    CServerAIMaster* master = AIMaster();
    if (master == nullptr) {
        return;
    }
    for (int i = 0; i < m_aGameObjects.m_nCount; ++i) {
        CGameObject* object = LookUp(m_aGameObjects[i]);
        CQVSObject* serverObject = object != nullptr ? object->AsQVSObject() : nullptr;
        if (serverObject == nullptr || object->m_nObjectType <= OBJECT_TYPE_AREA ||
            serverObject->m_nAILevel != 0) {
            continue;
        }
        int raise = 0;
        switch (object->m_nObjectType) {
            case OBJECT_TYPE_CREATURE:
            case OBJECT_TYPE_AREA_OF_EFFECT:
            case OBJECT_TYPE_TRIGGER:
                raise = 1;
                break;
            case OBJECT_TYPE_DOOR:
                if (CQVSDoor* door = object->AsQVSDoor()) {
                    // A door qualifies when it is not static and has a heartbeat script; a
                    // placeable needs only to be non-static.
                    raise = !door->m_bStatic && door->m_sScripts[CQVSDoor::SCRIPT_ON_HEARTBEAT] != "";
                }
                break;
            case OBJECT_TYPE_PLACEABLE:
                if (CQVSPlaceable* placeable = object->AsQVSPlaceable()) {
                    raise = !placeable->m_bStatic;
                }
                break;
            default:
                break;
        }
        if (raise) {
            master->SetAILevel(serverObject, 1);
        }
    }
}

// Takes creatures at level 1 back to 0. Higher levels stay, and so do the levels of triggers,
// doors, placeables and areas of effect that were raised.
void CQVSArea::DecreaseAILevelPriority() {
    CServerAIMaster* master = AIMaster();
    if (master == nullptr) {
        return;
    }
    for (int i = 0; i < m_aGameObjects.m_nCount; ++i) {
        CGameObject* object = LookUp(m_aGameObjects[i]);
        CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
        if (creature != nullptr && creature->m_nAILevel == 1) {
            master->SetAILevel(creature, 0);
        }
    }
}

// Looks the twin up on first use and remembers it. A null result is not remembered, so the lookup
// is repeated on later calls until a twin is found.
CQVCArea* CQVSArea::GetClientArea() {
    if (m_pClientArea == nullptr && g_cQVSAreaServices.FindClientArea) {
        m_pClientArea = g_cQVSAreaServices.FindClientArea(this);
    }
    return m_pClientArea;
}
