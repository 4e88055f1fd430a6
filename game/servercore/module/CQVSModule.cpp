/*
 * Runs the module object: its resources, its clock, its scripts and its one current area. DoUpdate
 * alternates between the module and the area; the module's turn either handles a due heartbeat or
 * advances the calendar and reports changes to the players. Incoming script events first store
 * their values in the module's fields and then run the matching script. The server object and the
 * function pointers in g_cQVSModuleServices may be null, and the code tests for that before using
 * them. GetArea keeps a cached pointer that ClearAreaCache has to drop when the area object goes
 * away.
 */
#include "CQVSModule.h"

#include <cstring>

#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CQVSArea.h"
#include "CQVSAreaMap.h"
#include "CQVSCreature.h"
#include "CQVSModuleServices.h"
#include "CQVSPlayer.h"
#include "CQelResMan.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CWorldTimer.h"

namespace {

int ModuleTextLength(const CQelString& text) {
    return static_cast<int>(std::strlen(text.CStr()));
}

const uint64_t kModuleNoObject = CGameObject::INVALID_OBJECT_ID;

// Null while there is no server object. The two helpers below pass that on as null, so their
// callers need to test only the result.
CServerQelAppInternal* ModuleServer() {
    return CServerQelAppInternal::s_pInternal;
}

CWorldTimer* ModuleWorldTimer() {
    CServerQelAppInternal* server = ModuleServer();
    return server != nullptr ? server->m_pWorldTimer : nullptr;
}

CGameObjectArray* ObjectTable() {
    CServerQelAppInternal* server = ModuleServer();
    return server != nullptr ? server->m_pGameObjectArray : nullptr;
}

// Gives null both for an unknown id and when there is no object table, so callers treat the two
// cases alike.
CGameObject* LookUp(uint64_t id) {
    CGameObjectArray* table = ObjectTable();
    CGameObject* object = nullptr;
    if (table == nullptr || table->GetGameObject(id, object) != CGameObjectArray::SUCCESS) {
        return nullptr;
    }
    return object;
}

// Total milliseconds of (day, time) after (sinceDay, sinceTime); 0 when it
// lies before.
uint64_t MillisecondsSince(const CWorldTimer* timer, uint32_t day, uint32_t time, uint32_t sinceDay,
                           uint32_t sinceTime) {
    unsigned days = 0;
    unsigned ms = 0;
    timer->SubtractWorldTimes(day, time, sinceDay, sinceTime, &days, &ms);
    // The day count is widened before the multiplication: with a day of 7,200,000 ms, 597 days
    // come to 4,298,400,000 ms, which no longer fits in 32 bits.
    return static_cast<uint64_t>(days) * timer->m_nDayLengthMs + ms;
}

CQVSArea* NewArea(const CResRef& name, uint64_t id) {
    return new CQVSArea(name, 0, id);
}

template <typename T>
void DeleteAll(CQelLinkedList<T>& list) {
    while (list.Count() > 0) {
        delete list.RemoveHead();
    }
}

}  // namespace

// Being a pointer, this can be set to another function that builds areas; the default passes 0 as
// the middle constructor argument.
CQVSArea* (*CQVSModule::s_pfnNewArea)(const CResRef&, uint64_t) = NewArea;

CQVSModule::CQVSModule(const CQelString& name, int fromSavedGame, uint64_t id)
    : CGameObject(OBJECT_TYPE_MODULE, id),
      m_sModuleName(name),
      m_bFromSavedGame(fromSavedGame),
      m_bSavedModuleImage(0),
      m_oidArea(kModuleNoObject),
      m_bUpdateModuleNext(1),
      m_pModuleId{},
      m_nCreatorId(0),
      m_nVersion(0),
      m_fEntryX(0.0f),
      m_fEntryY(0.0f),
      m_fEntryZ(0.0f),
      m_fEntryDirX(0.0f),
      m_fEntryDirY(0.0f),
      m_nLastHeartbeatDay(0),
      m_nLastHeartbeatTime(0),
      m_nLastUserDefinedEventNumber(0),
      m_oidLastEnter(kModuleNoObject),
      m_oidLastExit(kModuleNoObject),
      m_oidLastItemAcquired(kModuleNoObject),
      m_oidLastItemAcquiredBy(kModuleNoObject),
      m_oidLastItemUnacquired(kModuleNoObject),
      m_oidLastItemUnacquiredFrom(kModuleNoObject),
      m_oidLastRested(kModuleNoObject),
      m_nLastRestEventType(0),
      m_oidLastPlayerDied(kModuleNoObject),
      m_oidLastPlayerDying(kModuleNoObject),
      m_oidLastSpawnButtonPresser(kModuleNoObject),
      m_oidItemActivation{kModuleNoObject, kModuleNoObject, kModuleNoObject, kModuleNoObject},
      m_fItemActivation{0.0f, 0.0f, 0.0f},
      m_oidLastLevelledUp(kModuleNoObject),
      m_oidLastEquipped(kModuleNoObject),
      m_nMinutesPerHour(5),
      m_nDawnHour(0),
      m_nDuskHour(0),
      m_nStartMonth(1),
      m_nStartDay(1),
      m_nStartHour(0),
      m_nXPScale(10),
      m_nStartMinute(0),
      m_nStartSecond(0),
      m_nStartMillisecond(0),
      m_nPausedTimeOfDay(0),
      m_nPausedCalendarDay(0),
      m_nCurrentYear(1340),
      m_nCurrentMonth(1),
      m_nCurrentDay(1),
      m_nCurrentHour(0),
      m_nTransitionTime(0),
      m_nDayState(0),
      m_nLastTimeUpdateDay(0),
      m_nLastTimeUpdateTime(0),
      m_bIsSaveGame(0),
      m_bReleased(1),
      m_bIsVQMFile(0),
      m_pAreaMap(nullptr),
      m_oidAreaCache(kModuleNoObject),
      m_pAreaCache(nullptr) {
    // The path is kept in a member because the destructor has to remove the same resources that
    // are added here, and GetModuleResourceName derives the name from it.
    m_sResourcePath = CQelString("CURRENTGAME:") + name;
    AddModuleResources(m_sResourcePath);
    BindModuleInformation();
    m_pAreaMap = new CQVSAreaMap();
    // Stamping the current time makes the first calendar update count from construction. The
    // heartbeat stamps stay 0, which is how AIUpdate recognises the first heartbeat.
    if (CWorldTimer* timer = ModuleWorldTimer()) {
        unsigned day = 0;
        unsigned time = 0;
        timer->GetWorldTime(&day, &time);
        m_nLastTimeUpdateDay = day;
        m_nLastTimeUpdateTime = time;
    }
}

CQVSModule::~CQVSModule() {
    // The module's resource is released while its sources are still registered; they are removed
    // further down.
    ReleaseModuleInformation();
    DeleteAll(m_lPlayerList);
    // The area is looked up by id instead of through the cache, so one that has already left the
    // table is not touched.
    if (CGameObject* object = LookUp(m_oidArea)) {
        if (CQVSArea* area = object->AsQVSArea()) {
            area->ClearObjects();
            // The table entry goes before the object, so a lookup by id during the area's
            // destruction does not find it.
            ObjectTable()->Delete(m_oidArea);
            delete area;
        }
    }
    DeleteAll(m_lExpansionList);
    DeleteAll(m_lCutSceneList);
    RemoveModuleResources(m_sResourcePath);
    m_sResourcePath = CQelString();
    delete m_pAreaMap;
    m_pAreaMap = nullptr;
    if (CGameObjectArray* table = ObjectTable()) {
        CGameObject* self = nullptr;
        // The id may lead to a different object by now, so the entry is removed only when it still
        // refers to this module.
        if (table->GetGameObject(m_idSelf, self) == CGameObjectArray::SUCCESS && self == this) {
            table->Delete(m_idSelf);
        }
    }
    if (CServerQelAppInternal* server = ModuleServer()) {
        server->ClearLastModuleFound();
    }
    ClearAreaCache();
}

// The resource object attaches to the key entry of a source that holds
// "MODULE", so it is bound once the module's sources are in place.
void CQVSModule::BindModuleInformation() {
    // Does nothing once the resource is attached to a key entry, so calling this again keeps the
    // existing binding.
    if (g_pQelResMan == nullptr || (m_pRes != nullptr && m_pRes->m_pKeyEntry != nullptr)) {
        return;
    }
    SetResRef(CResRef());
    SetResRef(CResRef("MODULE"), 0);
}

void CQVSModule::ReleaseModuleInformation() {
    // The flag keeps a second call, such as the one from the destructor, from releasing the same
    // resource twice.
    if (!m_bReleased && m_pRes != nullptr) {
        m_pRes->Release();
    }
    m_bReleased = 1;
}

// The flag starts at 1, so the module goes first and the area follows on the next call. Without an
// area, its turn passes with nothing done.
void CQVSModule::DoUpdate() {
    if (m_bUpdateModuleNext) {
        m_bUpdateModuleNext = 0;
        AIUpdate();
        return;
    }
    m_bUpdateModuleNext = 1;
    if (CQVSArea* area = GetArea()) {
        area->AIUpdate();
    }
}

// Returns 1 on a turn that handled a heartbeat and 0 otherwise. A heartbeat turn leaves before the
// calendar update and does not touch the update stamps, so the time it skipped is included in the
// elapsed time of the next turn.
int CQVSModule::AIUpdate() {
    CWorldTimer* timer = ModuleWorldTimer();
    if (timer == nullptr) {
        return 0;
    }
    unsigned day = 0;
    unsigned time = 0;
    timer->GetWorldTime(&day, &time);
    if (MillisecondsSince(timer, day, time, m_nLastHeartbeatDay, m_nLastHeartbeatTime) >=
        HEARTBEAT_INTERVAL) {
        // The first heartbeat after construction only stamps the time.
        if (m_nLastHeartbeatTime != 0) {
            RunModuleScript(SCRIPT_HEARTBEAT);
        }
        m_nLastHeartbeatDay = day;
        m_nLastHeartbeatTime = time;
        return 1;
    }
    uint64_t elapsed = MillisecondsSince(timer, day, time, m_nLastTimeUpdateDay, m_nLastTimeUpdateTime);
    UpdateTime(day, time, static_cast<uint32_t>(elapsed));
    m_nLastTimeUpdateDay = day;
    m_nLastTimeUpdateTime = time;
    // The server cannot be null here, because the timer tested above was obtained from it.
    if (ModuleServer()->m_nPauseState == CServerQelAppInternal::PAUSE_TIME_STOP) {
        TimeStopSanityCheck();
    }
    return 0;
}

// Equal dawn and dusk hours mean permanent day. Otherwise dawn and dusk each last for their one
// hour: with dawn 6 and dusk 18, hour 3 is night, 6 is dawn, 12 is day and 20 is night.
uint8_t CQVSModule::ComputeDayState(uint32_t hour, uint32_t dawnHour, uint32_t duskHour) {
    if (dawnHour == duskHour) {
        return DAY_STATE_DAY;
    }
    if (hour == dawnHour) {
        return DAY_STATE_DAWN;
    }
    if (hour == duskHour) {
        return DAY_STATE_DUSK;
    }
    if (dawnHour < duskHour) {
        return hour < dawnHour || hour > duskHour ? DAY_STATE_NIGHT : DAY_STATE_DAY;
    }
    // Here dusk comes earlier in the day than dawn, so night is the single stretch between them:
    // with dusk 2 and dawn 8, hour 5 is night and hour 12 is day.
    return duskHour <= hour && hour <= dawnHour ? DAY_STATE_NIGHT : DAY_STATE_DAY;
}

void CQVSModule::UpdateTime(uint32_t calendarDay, uint32_t timeOfDay, uint32_t elapsed) {
    // Without a server the calendar is read with a default clock.
    CWorldTimer fallback;
    const CWorldTimer* timer = ModuleWorldTimer() != nullptr ? ModuleWorldTimer() : &fallback;
    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    unsigned ms = 0;
    timer->ConvertFromCalendarDay(calendarDay, &year, &month, &day);
    timer->ConvertFromTimeOfDay(timeOfDay, &hour, &minute, &second, &ms);
    uint8_t state = ComputeDayState(hour, m_nDawnHour, m_nDuskHour);
    // This tests the state before the update, so it has to run before m_nDayState is overwritten.
    // The update that enters dawn leaves 0, and two more of 50 ms bring the time to 50 and then
    // 100. Once the stored state is day or night, the next update resets it.
    if (m_nDayState == DAY_STATE_DAWN || m_nDayState == DAY_STATE_DUSK) {
        m_nTransitionTime += elapsed;
    } else {
        m_nTransitionTime = 0;
    }
    uint32_t flags = 0;
    // Each bit names one changed value and is worked out against the old fields, so the
    // assignments must come after. Passing midnight within a month, from hour 23 to 0 during the
    // night, sets 2 and 4, giving 6.
    flags |= state != m_nDayState ? 1u : 0u;
    flags |= hour != m_nCurrentHour ? 2u : 0u;
    flags |= day != m_nCurrentDay ? 4u : 0u;
    flags |= month != m_nCurrentMonth ? 8u : 0u;
    flags |= year != m_nCurrentYear ? 16u : 0u;
    m_nDayState = state;
    m_nCurrentHour = hour;
    m_nCurrentDay = day;
    m_nCurrentMonth = month;
    m_nCurrentYear = year;
    CServerQelAppInternal* server = ModuleServer();
    // The fields are already up to date at this point even if nobody is told. A change in the
    // transition time alone sets no bit and is not sent.
    if (flags == 0 || server == nullptr || g_cQVSModuleServices.SendModuleUpdateTime == nullptr) {
        return;
    }
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        g_cQVSModuleServices.SendModuleUpdateTime(server->m_lPlayerList.GetAtPos(pos), flags, m_nCurrentYear,
                                                  m_nCurrentMonth, m_nCurrentDay, m_nCurrentHour, m_nDayState,
                                                  m_nTransitionTime);
    }
}

// Looks for a creature on the exclusion list that still carries a time stop effect. Finding one
// means the stop is still justified and nothing changes.
void CQVSModule::TimeStopSanityCheck() {
    const uint16_t kEffectTimeStop = 64;
    CServerQelAppInternal* server = ModuleServer();
    if (server == nullptr) {
        return;
    }
    CQelLinkedList<uint64_t>& list = server->m_lTimestopExclusionList;
    for (CQelLinkedListNode* pos = list.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        // The list holds ids, so an entry may refer to an object that is gone or is not a
        // creature; such entries do not keep time stopped.
        CGameObject* object = LookUp(*list.GetAtPos(pos));
        CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
        if (creature == nullptr) {
            continue;
        }
        for (int i = 0; i < creature->m_appliedEffects.m_nCount; ++i) {
            if (creature->m_appliedEffects[i]->m_nType == kEffectTimeStop) {
                return;
            }
        }
    }
    // This flips the state instead of clearing it, so it ends a time stop only if one is running.
    // AIUpdate therefore checks the pause state before calling.
    server->SetPauseState(CServerQelAppInternal::PAUSE_TIME_STOP,
                          !server->GetPauseState(CServerQelAppInternal::PAUSE_TIME_STOP));
}

// The script number indexes m_sScripts without a range check, so callers must pass one of the
// SCRIPT_ values. The script runs with the module as its object.
void CQVSModule::RunModuleScript(int script) {
    if (g_cQVSModuleServices.RunScript != nullptr) {
        g_cQVSModuleServices.RunScript(m_sScripts[script], m_idSelf);
    }
}

void CQVSModule::EventHandler(uint32_t kind, uint64_t callerId, void* eventData, uint32_t day,
                              uint32_t time) {
    if (kind == CServerAIMaster::EVENT_TIMED_EVENT && eventData != nullptr &&
        g_cQVSModuleServices.RunScriptSituation != nullptr) {
        // The return skips the deletion below, leaving the event data to the service. If no
        // service is set, a timed event falls through and its data is deleted here.
        g_cQVSModuleServices.RunScriptSituation(eventData, m_idSelf);
        return;
    }
    if (kind == CServerAIMaster::EVENT_SIGNAL_EVENT && eventData != nullptr) {
        // The event is deleted right after this call, so the handler copies what it needs into the
        // module's fields and must not keep the pointer.
        HandleScriptEvent(static_cast<CScriptEvent*>(eventData), callerId, day, time);
    }
    CServerAIMaster::DeleteEventData(kind, eventData);
}

namespace {

// This reader and the two below fall back to 0, the invalid object id and 0.0 when their service
// is not set, so an event is still handled.
int32_t EventInteger(CScriptEvent* event, int i) {
    return g_cQVSModuleServices.GetEventInteger != nullptr ? g_cQVSModuleServices.GetEventInteger(event, i)
                                                           : 0;
}

uint64_t EventObject(CScriptEvent* event, int i) {
    return g_cQVSModuleServices.GetEventObjectID != nullptr ? g_cQVSModuleServices.GetEventObjectID(event, i)
                                                            : kModuleNoObject;
}

float EventFloat(CScriptEvent* event, int i) {
    return g_cQVSModuleServices.GetEventFloat != nullptr ? g_cQVSModuleServices.GetEventFloat(event, i)
                                                         : 0.0f;
}

}  // namespace

// Each case stores the event's values before the script is run at the end, so a script that asks
// the module about them gets those of the current event.
void CQVSModule::HandleScriptEvent(CScriptEvent* event, uint64_t callerId, uint32_t day, uint32_t time) {
    // Stays -1 for events that run no script, such as type 36 and unknown types.
    int script = -1;
    switch (event->m_nType) {
        case 0:
            // The stamp is shared with AIUpdate, so a heartbeat that arrives as an event also
            // restarts the interval measured there.
            m_nLastHeartbeatDay = day;
            m_nLastHeartbeatTime = time;
            script = SCRIPT_HEARTBEAT;
            break;
        case 10:
            m_oidLastPlayerDied = callerId;
            script = SCRIPT_PLAYER_DEATH;
            break;
        case 11:
            m_nLastUserDefinedEventNumber = EventInteger(event, 0);
            script = SCRIPT_USER_DEFINED;
            break;
        case 14:
            m_oidLastEnter = EventObject(event, 0);
            script = SCRIPT_CLIENT_ENTER;
            break;
        case 15:
            m_oidLastExit = EventObject(event, 0);
            script = SCRIPT_CLIENT_LEAVE;
            break;
        case 16:
            script = SCRIPT_MODULE_START;
            break;
        case 17:
            script = SCRIPT_MODULE_LOAD;
            break;
        case 18:
            // Objects and floats are numbered separately in the event, each from 0.
            for (int i = 0; i < 4; ++i) {
                m_oidItemActivation[i] = EventObject(event, i);
            }
            for (int i = 0; i < 3; ++i) {
                m_fItemActivation[i] = EventFloat(event, i);
            }
            script = SCRIPT_ACTIVATE_ITEM;
            break;
        case 19:
            m_oidLastItemAcquired = EventObject(event, 0);
            m_oidLastItemAcquiredBy = EventObject(event, 1);
            script = SCRIPT_ACQUIRE_ITEM;
            break;
        case 20:
            m_oidLastItemUnacquired = EventObject(event, 0);
            // The previous holder is the caller of the event, whereas for an acquired item the new
            // holder is the event's second object.
            m_oidLastItemUnacquiredFrom = callerId;
            script = SCRIPT_UNACQUIRE_ITEM;
            break;
        case 32:
            m_oidLastPlayerDying = callerId;
            script = SCRIPT_PLAYER_DYING;
            break;
        case 33:
            m_oidLastSpawnButtonPresser = callerId;
            script = SCRIPT_SPAWN_BUTTON_DOWN;
            break;
        case 35:
            m_oidLastRested = callerId;
            // Only the low 8 bits of the event's integer are kept.
            m_nLastRestEventType = static_cast<uint8_t>(EventInteger(event, 0));
            script = SCRIPT_PLAYER_REST;
            break;
        case 36: {
            CGameObject* caller = LookUp(callerId);
            // Only creatures are taken out of the object table; a caller of another kind, or one
            // no longer found, is left alone. The table is known to exist because the lookup
            // succeeded.
            if (caller != nullptr && caller->AsQVSCreature() != nullptr) {
                ObjectTable()->Delete(callerId);
            }
            break;
        }
        case 37:
            m_oidLastLevelledUp = callerId;
            script = SCRIPT_PLAYER_LEVEL_UP;
            break;
        case 38:
            m_oidLastEquipped = EventObject(event, 0);
            script = SCRIPT_EQUIP_ITEM;
            break;
        default:
            break;
    }
    if (script >= 0) {
        RunModuleScript(script);
    }
}

// The cached pointer is used while m_oidArea matches the id it was looked up for, so changing
// m_oidArea is enough to cause a new lookup. If the area object is deleted or replaced under the
// same id, ClearAreaCache must be called or the old pointer is returned.
CQVSArea* CQVSModule::GetArea() {
    if (m_pAreaCache != nullptr && m_oidArea == m_oidAreaCache) {
        return m_pAreaCache;
    }
    CGameObject* object = LookUp(m_oidArea);
    m_pAreaCache = object != nullptr ? object->AsQVSArea() : nullptr;
    // A failed lookup leaves the invalid id and a null pointer, so the next call searches again
    // instead of remembering the failure.
    m_oidAreaCache = m_pAreaCache != nullptr ? m_oidArea : kModuleNoObject;
    return m_pAreaCache;
}

CGameObject* CQVSModule::LookUpObject(uint64_t id) {
    return LookUp(id);
}

void CQVSModule::ClearAreaCache() {
    m_oidAreaCache = kModuleNoObject;
    m_pAreaCache = nullptr;
}

void CQVSModule::GetTime(uint32_t* year, uint32_t* month, uint32_t* day, uint32_t* hour, uint8_t* dayState,
                         uint32_t* transition) {
    *year = m_nCurrentYear;
    *month = m_nCurrentMonth;
    *day = m_nCurrentDay;
    *hour = m_nCurrentHour;
    *dayState = m_nDayState;
    *transition = m_nTransitionTime;
}

CQelString CQVSModule::GetModuleResourceName() {
    CQelString name = m_sResourcePath;
    // Cuts everything up to each colon in turn. For "CURRENTGAME:abc" the colon is at 11 and the
    // length is 15, so the last 15 - 11 - 1 = 3 characters remain, "abc". A name that contains a
    // colon itself keeps only the part after its last one.
    for (int colon = name.Find(':'); colon >= 0; colon = name.Find(':')) {
        name = name.Right(ModuleTextLength(name) - colon - 1);
    }
    return name;
}

// Counts from 0 at the head of the list and stops at the first entry whose flag is exactly 1; -1
// means there is none.
int CQVSModule::GetPrimaryPlayerIndex() {
    int index = 0;
    for (CQelLinkedListNode* pos = m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext, ++index) {
        if (m_lPlayerList.GetAtPos(pos)->m_bPrimaryPlayer == 1) {
            return index;
        }
    }
    return -1;
}

int CQVSModule::GetPlayerIndexInPlayerList(const CQelString& communityName, const CQelLocString& firstName,
                                           const CQelLocString& lastName) {
    int index = 0;
    for (CQelLinkedListNode* pos = m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext, ++index) {
        VQPlayerListItem_st* item = m_lPlayerList.GetAtPos(pos);
        // All three names have to match; if several entries do, the one nearest the head is
        // returned.
        if (item->m_sCommunityName == communityName && item->m_lsFirstName == firstName &&
            item->m_lsLastName == lastName) {
            return index;
        }
    }
    return -1;
}

// Reads a name made up entirely of decimal digits as a number, so "12" goes from 1 to 1 * 10 + 2 =
// 12 and "007" gives 7. An empty name or any other character gives -1.
int32_t ModuleEntryIndex(const CResRef& name) {
    CQelString text;
    name.CopyToString(text);
    const char* s = text.CStr();
    if (*s == '\0') {
        return -1;
    }
    int32_t value = 0;
    for (; *s != '\0'; ++s) {
        // The size is tested before the next digit is added: from at most 99,999,999 the result
        // can reach 999,999,999, which fits in 32 bits. A tenth significant digit is refused.
        if (*s < '0' || *s > '9' || value > 99999999) {
            return -1;
        }
        value = value * 10 + (*s - '0');
    }
    return value;
}
