/*
 * Resolves object ids to live server objects and answers small questions built on them, such as an
 * object's faction or the current area. Id lookups go through GetGameObject, which asks the object
 * array; the typed variants also check the type byte before they cast. The last area and the last
 * module found are cached, and a cache hit never reaches the array, so a deleted area or module
 * must not stay cached. Client queries walk the player and admin lists instead. The clock function
 * at the end shares none of this state.
 */
#include "CServerQelAppInternal.h"

#include "CGameObject.h"
#include "CGameObjectArray.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSEncounter.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSSysAdmin.h"
#include "CQVSTrigger.h"
#include "CServerInfo.h"
#include "CServerQelAppServices.h"
#include "PVXClock.h"

namespace {

const uint64_t kInternalLookupsNoObject = CGameObject::INVALID_OBJECT_ID;

// Without an installed GetAreaId service the object counts as being in no area, so callers get the
// invalid id rather than a call through a null pointer.
uint64_t InternalLookupsAreaOf(CQVSObject* object) {
    return g_cServerQelAppServices.GetAreaId != nullptr ? g_cServerQelAppServices.GetAreaId(object)
                                                        : kInternalLookupsNoObject;
}

}  // namespace

// Folds a missing object array and any status other than SUCCESS into null, so callers test one
// value and never see the array's error codes.
CGameObject* CServerQelAppInternal::GetGameObject(uint64_t id) {
    CGameObject* object = nullptr;
    if (m_pGameObjectArray == nullptr ||
        m_pGameObjectArray->GetGameObject(id, object) != CGameObjectArray::SUCCESS) {
        return nullptr;
    }
    return object;
}

// Goes through s_pInternal instead of this, so null also covers the case where no server instance
// exists. An object that AsQVSObject does not convert gives null as well.
CQVSObject* CServerQelAppInternal::GetServerObject(uint64_t id) {
    CGameObject* object = s_pInternal != nullptr ? s_pInternal->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

namespace {

// The object of that id when its type byte is the one asked for.
CGameObject* OfType(CServerQelAppInternal* app, uint64_t id, uint8_t type) {
    CGameObject* object = app->GetGameObject(id);
    return object != nullptr && object->m_nObjectType == type ? object : nullptr;
}

}  // namespace

// A hit needs both a cached pointer and an equal id, so the invalid id left by ClearAreaCache
// cannot produce one. On a miss the old entry is dropped before the search: if the id names no
// area, the cache stays empty instead of keeping the previous area.
CQVSArea* CServerQelAppInternal::GetAreaByGameObjectID(uint64_t id) {
    if (m_pAreaCache != nullptr && id == m_oidAreaCache) {
        return m_pAreaCache;
    }
    ClearAreaCache();
    CGameObject* object = OfType(this, id, CGameObject::OBJECT_TYPE_AREA);
    CQVSArea* area = object != nullptr ? object->AsQVSArea() : nullptr;
    if (area != nullptr) {
        m_oidAreaCache = id;
        m_pAreaCache = area;
    }
    return area;
}

void CServerQelAppInternal::ClearAreaCache() {
    m_oidAreaCache = kInternalLookupsNoObject;
    m_pAreaCache = nullptr;
}

// Defines one typed lookup per use. An object has to pass two tests, the type byte in OfType and
// then its own cast; failing either gives null. A new object kind needs a single line below, with
// a type constant and a cast that belong together.
#define QEL_TYPED_LOOKUP(Name, Class, Type, Cast)                  \
    Class* CServerQelAppInternal::Name(uint64_t id) {              \
        CGameObject* object = OfType(this, id, CGameObject::Type); \
        return object != nullptr ? object->Cast() : nullptr;       \
    }

QEL_TYPED_LOOKUP(GetCreatureByGameObjectID, CQVSCreature, OBJECT_TYPE_CREATURE, AsQVSCreature)
QEL_TYPED_LOOKUP(GetItemByGameObjectID, CQVSItem, OBJECT_TYPE_ITEM, AsQVSItem)
QEL_TYPED_LOOKUP(GetTriggerByGameObjectID, CQVSTrigger, OBJECT_TYPE_TRIGGER, AsQVSTrigger)
QEL_TYPED_LOOKUP(GetPlaceableByGameObjectID, CQVSPlaceable, OBJECT_TYPE_PLACEABLE, AsQVSPlaceable)
QEL_TYPED_LOOKUP(GetDoorByGameObjectID, CQVSDoor, OBJECT_TYPE_DOOR, AsQVSDoor)
QEL_TYPED_LOOKUP(GetAreaOfEffectByGameObjectID, CQVSAreaOfEffectObject, OBJECT_TYPE_AREA_OF_EFFECT,
                 AsQVSAreaOfEffectObject)
QEL_TYPED_LOOKUP(GetWaypointByGameObjectID, CQVSWaypoint, OBJECT_TYPE_WAYPOINT, AsQVSWaypoint)
QEL_TYPED_LOOKUP(GetEncounterByGameObjectID, CQVSEncounter, OBJECT_TYPE_ENCOUNTER, AsQVSEncounter)
QEL_TYPED_LOOKUP(GetStoreByGameObjectID, CQVSStore, OBJECT_TYPE_STORE, AsQVSStore)
QEL_TYPED_LOOKUP(GetSoundObjectByGameObjectID, CQVSSoundObject, OBJECT_TYPE_SOUND, AsQVSSoundObject)

#undef QEL_TYPED_LOOKUP

CQVSModule* CServerQelAppInternal::GetModule() {
    // Comparing the remembered id with m_oidModule makes the cache expire by itself when the
    // server switches to another module id. If the module object is replaced under the same id,
    // ClearLastModuleFound has to be called.
    if (m_pLastModuleFound != nullptr && m_oidLastModuleFound == m_oidModule) {
        return m_pLastModuleFound;
    }
    CGameObject* object = OfType(this, m_oidModule, CGameObject::OBJECT_TYPE_MODULE);
    CQVSModule* module = object != nullptr ? object->AsQVSModule() : nullptr;
    // A failed search stores the invalid id beside the null pointer, so the next call searches
    // again and finds the module once it exists.
    m_oidLastModuleFound = module != nullptr ? m_oidModule : kInternalLookupsNoObject;
    m_pLastModuleFound = module;
    return module;
}

void CServerQelAppInternal::ClearLastModuleFound() {
    m_oidLastModuleFound = kInternalLookupsNoObject;
    m_pLastModuleFound = nullptr;
}

CQelString CServerQelAppInternal::GetModuleName() {
    // The name is read from the server info, yet a loaded module is still required: without one
    // the result is an empty string even if m_sModuleName holds text.
    if (GetModule() == nullptr || m_pServerInfo == nullptr) {
        return CQelString();
    }
    return m_pServerInfo->m_sModuleName;
}

// The result points into the module object itself, so it must not be kept beyond the module's
// lifetime.
CQelLocString* CServerQelAppInternal::GetModuleDescription() {
    CQVSModule* module = GetModule();
    return module != nullptr ? &module->m_lsModuleDescription : nullptr;
}

CQVSArea* CServerQelAppInternal::GetCurrentArea() {
    CQVSModule* module = GetModule();
    // Uses the same one-entry area cache as other area lookups, so asking for the current area can
    // replace the area cached by an earlier call.
    return module != nullptr ? GetAreaByGameObjectID(module->m_oidArea) : nullptr;
}

CQVSPlayer* CServerQelAppInternal::GetClientObjectByObjectId(uint64_t id) {
    // Without this test the invalid id would match a player whose m_oidNWSObject holds that same
    // value.
    if (id == kInternalLookupsNoObject) {
        return nullptr;
    }
    for (CQelLinkedListNode* pos = m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = m_lPlayerList.GetAtPos(pos);
        if (player->m_oidNWSObject == id) {
            return player;
        }
    }
    return nullptr;
}

// The selector picks the lists: 1 searches players, 2 searches admins, and 0 searches players
// first and then admins. The untyped result does not tell which class was found, so a caller that
// casts it should pass 1 or 2. Other selector values give null.
void* CServerQelAppInternal::GetClientObjectByPlayerId(uint32_t playerId, int selector) {
    if (selector == 0 || selector == 1) {
        for (CQelLinkedListNode* pos = m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
            CQVSPlayer* player = m_lPlayerList.GetAtPos(pos);
            if (player->m_nPlayerID == playerId) {
                return player;
            }
        }
    }
    if (selector == 0 || selector == 2) {
        for (CQelLinkedListNode* pos = m_lSysAdminList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
            CQVSSysAdmin* admin = m_lSysAdminList.GetAtPos(pos);
            if (admin->m_nPlayerID == playerId) {
                return admin;
            }
        }
    }
    return nullptr;
}

int CServerQelAppInternal::GetPlayerLanguage(uint32_t playerId) {
    // Selector 1 restricts the search to the player list, which is what makes the cast to
    // CQVSPlayer valid.
    CQVSPlayer* player = static_cast<CQVSPlayer*>(GetClientObjectByPlayerId(playerId, 1));
    return player != nullptr ? player->m_nLanguage : 0;
}

// Restarts the shared m_pPlayerIterator at the head of the list. RemovePlayer moves that iterator
// on when its node is removed, so it does not point at an unlinked node between calls.
uint64_t CServerQelAppInternal::GetFirstPCObject() {
    m_pPlayerIterator = m_lPlayerList.GetHeadPos();
    return m_pPlayerIterator != nullptr ? m_lPlayerList.GetAtPos(m_pPlayerIterator)->m_oidPCObject
                                        : kInternalLookupsNoObject;
}

uint64_t CServerQelAppInternal::GetPlayerCreatureId() {
    // Looks for the player whose id is 0, not for the first entry in the list.
    CQVSPlayer* player = static_cast<CQVSPlayer*>(GetClientObjectByPlayerId(0, 1));
    return player != nullptr ? player->m_oidNWSObject : kInternalLookupsNoObject;
}

// Returns 1 and writes *faction on success. On 0 the output is left untouched, so the caller must
// check the result before reading it.
int CServerQelAppInternal::GetFactionOfObject(uint64_t id, int32_t* faction) {
    CGameObject* object = GetGameObject(id);
    if (object == nullptr) {
        return 0;
    }
    if (CQVSCreature* creature = object->AsQVSCreature()) {
        int32_t value = 0;
        // Creature factions come from a service instead of a field. The local value keeps a failed
        // service call from changing the caller's output.
        if (g_cServerQelAppServices.GetCreatureFaction == nullptr ||
            !g_cServerQelAppServices.GetCreatureFaction(creature, &value)) {
            return 0;
        }
        *faction = value;
        return 1;
    }
    int32_t value = 0;
    if (CQVSDoor* door = object->AsQVSDoor()) {
        value = door->m_nFactionId;
    } else if (CQVSEncounter* encounter = object->AsQVSEncounter()) {
        value = encounter->m_nFactionId;
    } else if (CQVSPlaceable* placeable = object->AsQVSPlaceable()) {
        value = placeable->m_nFactionId;
    } else if (CQVSTrigger* trigger = object->AsQVSTrigger()) {
        value = trigger->m_nFactionId;
    } else {
        return 0;
    }
    *faction = value;
    return 1;
}

int CServerQelAppInternal::IsActionsPending(uint64_t id) {
    // The id is converted from its client form first, unlike in the other lookups here, which use
    // the id as passed.
    CQVSCreature* creature = GetCreatureByGameObjectID(ClientToServerObjectId(id));
    return creature != nullptr && creature->m_lQueuedActions.Count() > 0;
}

// The search runs in the area the creature is in, so an unknown creature or one without an area
// gives 0 before the area is asked and out is not written.
int CServerQelAppInternal::ComputeSafeLocation(const Vector& position, float radius, uint64_t creatureId,
                                               int flag, Vector* out) {
    CQVSCreature* creature = GetCreatureByGameObjectID(creatureId);
    CQVSArea* area = creature != nullptr ? GetAreaByGameObjectID(InternalLookupsAreaOf(creature)) : nullptr;
    return area != nullptr ? area->ComputeSafeLocation(position, radius, creatureId, flag, out) : 0;
}

uint64_t CServerQelAppInternal::GetSystemTimeAsDWORD64() {
    // 100-nanosecond units since 1 January 1601 of the local calendar time.
    SYSTEMTIME local{};
    GetLocalTime(&local);
    // Days from the civil date (proleptic Gregorian), counted from 1601-01-01.
    int64_t y = static_cast<int64_t>(local.wYear) - (local.wMonth <= 2 ? 1 : 0);
    // Eras are blocks of 400 years, or 146097 days. Taking off 399 first makes the division round
    // down for negative years too.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yearOfEra = y - era * 400;
    int64_t month = local.wMonth;
    // Years are counted from March, so the leap day falls at the end and needs no special case.
    // March becomes month 0 and January month 10: 1 April gives (153 * 1 + 2) / 5 + 1 - 1 = 31,
    // the length of March.
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + local.wDay - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const int64_t kDaysFrom0000To1601 = 584694;  // 0000-03-01 based count of 1601-01-01
    // For 1 January 1601, y is 1600, so era is 4, yearOfEra 0 and dayOfYear 306; 4 * 146097 + 306
    // - 584694 gives day 0. For 1 March 2024 the same steps give 5 * 146097 + 8766 - 584694 =
    // 154557.
    int64_t days = era * 146097 + dayOfEra - kDaysFrom0000To1601;
    int64_t seconds = days * 86400 + local.wHour * 3600 + local.wMinute * 60 + local.wSecond;
    // A second holds 10,000,000 units of 100 nanoseconds and a millisecond holds 10,000.
    return static_cast<uint64_t>(seconds) * 10000000ull +
           static_cast<uint64_t>(local.wMilliseconds) * 10000ull;
}
