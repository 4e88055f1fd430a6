// A zone's creature tracking, its AI pass, events and saved state.
#include <cmath>

#include "CQVSArea.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSCreature.h"
#include "CResGFF.h"
#include "CResStruct.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CWorldTimer.h"

namespace {

const uint32_t kHeartbeatMs = 6000;
const uint16_t kEventEntered = 12;
const uint16_t kEventExited = 13;
// Indexed by ScriptSlot, so the order must match that enum. These are also the field names in
// saves, and changing one would make older saves lose that script.
const char* const kAreaOfEffectObjectUpdateScriptLabels[CQVSAreaOfEffectObject::NUM_SCRIPTS] = {
    "OnHeartbeat", "OnUserDefined", "OnObjEnter", "OnObjExit"};

// The zones a creature stands in; null for any other object.
CQelArrayList<uint64_t>* AreaOfEffectObjectUpdateStandsIn(CQVSObject* object) {
    CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
    return creature != nullptr ? &creature->m_lstSubAreas : nullptr;
}

// Measured in three dimensions, so a creature high above the centre can be out of reach of a
// circle.
float AreaOfEffectObjectUpdateDistance(const Vector& a, const Vector& b) {
    Vector d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

// Returns 1 for inside. The swept flag is set, with a return of 0, when the move passed over the
// creature but ended clear of it. Rectangles do not sweep and are tested at their present place.
int CQVSAreaOfEffectObject::SweepInside(const Vector& c, const Vector* n, const Vector& p, int wasInside,
                                        int* swept) {
    *swept = 0;
    if (m_nShape == SHAPE_RECTANGLE) {
        return InAreaOfEffect(p);
    }
    // Without a move this is a plain radius test around c.
    if (n == nullptr) {
        return AreaOfEffectObjectUpdateDistance(c, p) <= m_fRadius;
    }
    // With radius 5, a move from (0, 0) to (20, 0) and a creature at (10, 3), the nearest point on
    // the path is (10, 0), at distance 3, so the creature was touched.
    Vector q = segmentproject(c, *n, p);
    if (AreaOfEffectObjectUpdateDistance(q, p) > m_fRadius) {
        return 0;
    }
    // In that example the end of the move is about 10.4 away, so a creature not yet inside is
    // reported as swept. One that was already inside still counts as inside for this pass; a later
    // test from the new centre can let it go.
    if (AreaOfEffectObjectUpdateDistance(*n, p) <= m_fRadius || wasInside) {
        return 1;
    }
    *swept = 1;
    return 0;
}

// Compares the creatures near the zone with their own zone lists and posts an event for each
// difference. A null newPosition tests the zone where it stands; otherwise the whole move is
// covered.
void CQVSAreaOfEffectObject::UpdateSubAreas(const Vector* newPosition) {
    CQVSArea* area = GetArea();
    if (area == nullptr) {
        return;
    }
    Vector c = GetPosition();
    float low = newPosition != nullptr ? std::min(c.x, newPosition->x) : c.x;
    float high = newPosition != nullptr ? std::max(c.x, newPosition->x) : c.x;
    int index = 0;
    // The walk relies on the area's object list being ordered by x. With a move from x 10 to 14
    // and radius 5, it starts at x 5 and ends with the first object beyond 19 that is not inside.
    if (!area->GetFirstObjectIndiceByX(&index, low - m_fRadius)) {
        return;
    }
    for (; index < area->m_aGameObjects.m_nCount; ++index) {
        CQVSObject* object = LookUpServerObject(area->m_aGameObjects[index]);
        if (object == nullptr) {
            continue;
        }
        int insideNow = 0;
        if (object->m_nObjectType == OBJECT_TYPE_CREATURE) {
            CQelArrayList<uint64_t>* list = AreaOfEffectObjectUpdateStandsIn(object);
            int wasInside = list != nullptr && list->Contains(m_idSelf);
            int swept = 0;
            insideNow = SweepInside(c, newPosition, object->m_vPosition, wasInside, &swept);
            // Being swept means the creature was not listed before, so Add followed by Remove
            // leaves the zone out of its list. Entering is posted before leaving, so the zone is
            // told of both in their natural order.
            if (swept) {
                if (list != nullptr) {
                    list->Add(m_idSelf);
                    list->Remove(m_idSelf);
                }
                PostZoneEvent(kEventEntered, object->m_idSelf);
                PostZoneEvent(kEventExited, object->m_idSelf);
            } else if (insideNow && !wasInside) {
                if (list != nullptr) {
                    list->Add(m_idSelf);
                }
                PostZoneEvent(kEventEntered, object->m_idSelf);
            } else if (!insideNow && wasInside) {
                // wasInside can only be set when the list exists, so no null test is needed here.
                list->Remove(m_idSelf);
                PostZoneEvent(kEventExited, object->m_idSelf);
            }
        }
        // Checked after the object has been handled, so a creature just past the edge still gets
        // its exit event.
        if (!insideNow && object->m_vPosition.x > high + m_fRadius) {
            break;
        }
    }
}

// Ends the stay of creatures that are within the shape and have the zone in their list. With
// immediate set, the exit script runs before this returns, as RemoveFromArea needs when the zone
// is about to be deleted and could not receive a queued event. Otherwise the events are queued.
void CQVSAreaOfEffectObject::RemoveFromSubAreas(int immediate) {
    CQVSArea* area = GetArea();
    if (area == nullptr) {
        return;
    }
    // Exit scripts may change the area's list, so walk a copy.
    CQelArrayList<uint64_t> ids = area->m_aGameObjects;
    for (int i = 0; i < ids.m_nCount; ++i) {
        CQVSObject* creature = LookUpServerObject(ids[i]);
        if (creature == nullptr || creature->m_nObjectType != OBJECT_TYPE_CREATURE ||
            !InAreaOfEffect(creature->m_vPosition)) {
            continue;
        }
        CQelArrayList<uint64_t>* list = AreaOfEffectObjectUpdateStandsIn(creature);
        if (list == nullptr || !list->Contains(m_idSelf)) {
            continue;
        }
        // Taken off the list before the script runs, so a script that leads back here does not
        // make the creature leave twice.
        list->Remove(m_idSelf);
        if (!immediate) {
            PostZoneEvent(kEventExited, creature->m_idSelf);
            continue;
        }
        CScriptEvent* event = s_cCalls.MakeScriptEvent
                                  ? s_cCalls.MakeScriptEvent(kEventExited, creature->m_idSelf)
                                  : new CScriptEvent();
        event->m_nType = kEventExited;
        uint32_t day = 0;
        uint32_t time = 0;
        WorldTime(m_idSelf, &day, &time);
        // EventHandler hands the event to DeleteEventData when it is done, so the event must not
        // be used or freed after this call.
        EventHandler(CServerAIMaster::EVENT_SIGNAL_EVENT, creature->m_idSelf, event, day, time);
    }
}

// One AI pass: measure the time since the last pass, run a due heartbeat, follow the carrier,
// count down the duration and then run queued actions.
void CQVSAreaOfEffectObject::AIUpdate() {
    uint32_t day = 0;
    uint32_t time = 0;
    uint64_t updateStart = BeginUpdate(&day, &time);
    unsigned dd = 0;
    unsigned elapsed = 0;
    unsigned sinceHeartbeat = 0;
    const ServerCalls& server = GetServerCalls();
    // Without a timer both differences stay 0, so no heartbeat comes due and a remaining duration
    // does not shrink.
    if (CWorldTimer* timer = server.GetActiveTimer ? server.GetActiveTimer(m_idSelf) : nullptr) {
        timer->SubtractWorldTimes(day, time, m_nLastUpdateDay, m_nLastUpdateTime, &dd, &elapsed);
        timer->SubtractWorldTimes(day, time, m_nLastHeartbeatDay, m_nLastHeartbeatTime, &dd, &sinceHeartbeat);
    }
    m_nLastUpdateDay = day;
    m_nLastUpdateTime = time;
    m_nElapsed = elapsed;
    // The stamp is set to the present time and not moved on by 6000. A heartbeat run 6500 ms after
    // the last one therefore makes the next one due 6000 ms after that run.
    if (sinceHeartbeat >= kHeartbeatMs) {
        // The first heartbeat only stamps the time.
        if (m_nLastHeartbeatTime != 0) {
            RunZoneScript(SCRIPT_HEARTBEAT);
        }
        m_nLastHeartbeatDay = day;
        m_nLastHeartbeatTime = time;
    }
    // An attached circle refreshes its creature tracking and copies the carrier's position into
    // its own. If the carrier no longer exists, the zone is set to be destroyed.
    if (m_oidTarget != INVALID_OBJECT_ID && m_nShape == SHAPE_CIRCLE) {
        if (CQVSObject* carrier = LookUpServerObject(m_oidTarget)) {
            Vector p = carrier->m_vPosition;
            if (GetArea() != nullptr) {
                UpdateSubAreas(&p);
            }
            SetPosition(p, 1, 1, 0);
        } else {
            PostDestroy();
        }
    }
    if (m_nDurationType == DURATION_TYPE_TEMPORARY) {
        // Compared before subtracting, because the counter is unsigned and would wrap to a huge
        // value. With 2500 ms left and passes of 1000 ms, it goes to 1500, then 500, and the third
        // pass ends the zone without running its actions.
        if (m_nDuration <= elapsed) {
            PostDestroy();
            return;
        }
        m_nDuration -= elapsed;
    }
    RunActions(day, time, updateStart);
}

// Owns eventData: except for the destroy case, which frees it itself, each path reaches the
// DeleteEventData call at the end. Unknown event types are simply freed.
void CQVSAreaOfEffectObject::EventHandler(uint32_t eventType, uint64_t, void* eventData, uint32_t, uint32_t) {
    switch (eventType) {
        case CServerAIMaster::EVENT_TIMED_EVENT:
            if (eventData != nullptr && s_cCalls.RunScriptSituation) {
                s_cCalls.RunScriptSituation(eventData, m_idSelf);
            }
            break;
        case CServerAIMaster::EVENT_SIGNAL_EVENT: {
            CScriptEvent* event = static_cast<CScriptEvent*>(eventData);
            if (event == nullptr) {
                break;
            }
            // Without the GetEventObject call the creature is unknown and the invalid id is
            // stored.
            uint64_t object0 =
                s_cCalls.GetEventObject ? s_cCalls.GetEventObject(event, 0) : INVALID_OBJECT_ID;
            if (event->m_nType == kEventEntered) {
                // Stored before the script runs, so the script can ask which creature entered; the
                // exit branch does the same with the one that left.
                m_oidLastEntered = object0;
                RunZoneScript(SCRIPT_ON_ENTER);
            } else if (event->m_nType == kEventExited) {
                m_oidLastLeft = object0;
                RunZoneScript(SCRIPT_ON_EXIT);
            }
            break;
        }
        case CServerAIMaster::EVENT_REMOVE_EFFECT:
            RemoveEffectOfEvent(eventData);
            break;
        case CServerAIMaster::EVENT_DESTROY_OBJECT:
            // A zone marked as not destroyable ignores the request and lives on.
            if (m_bDestroyable) {
                // Freed before the zone deletes itself. The return then skips the shared
                // DeleteEventData call, which would free the data twice, and nothing may touch a
                // member after delete this.
                CServerAIMaster::DeleteEventData(eventType, eventData);
                RemoveFromArea();
                delete this;
                return;
            }
            break;
        default:
            break;
    }
    CServerAIMaster::DeleteEventData(eventType, eventData);
}

// Fields absent from the save become 0 or empty, except the scripts, which keep their present
// value. Position and orientation are not read here. The last update time is not saved either, so
// the constructor's stamp stays and time away from the game is not taken off the duration.
int CQVSAreaOfEffectObject::LoadEffect(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_sTag = gff->ReadFieldCQelString(s, "Tag", found).LowerCase();
    m_nAreaEffectId = gff->ReadFieldINT(s, "AreaEffectId", found, 0);
    m_nSpellId = gff->ReadFieldDWORD(s, "SpellId", found, 0);
    uint8_t shape = gff->ReadFieldBYTE(s, "Shape", found, 0);
    m_nMetaMagicType = gff->ReadFieldBYTE(s, "MetaMagicType", found, 0);
    m_nSpellSaveDC = gff->ReadFieldINT(s, "SpellSaveDC", found, 0);
    m_nSpellLevel = gff->ReadFieldINT(s, "SpellLevel", found, 0);
    if (shape == SHAPE_RECTANGLE) {
        float length = gff->ReadFieldFLOAT(s, "Length", found, 0.0f);
        float width = gff->ReadFieldFLOAT(s, "Width", found, 0.0f);
        // Goes through SetShape so that a rectangle gets its corner array and enclosing radius,
        // neither of which is saved.
        SetShape(shape, width, length);
    } else {
        SetShape(shape, gff->ReadFieldFLOAT(s, "Radius", found, 0.0f), 0.0f);
    }
    m_oidCreator = gff->ReadFieldDWORD(s, "CreatorId", found, 0);
    // Must follow SetShape, which clears the target of a rectangle.
    m_oidTarget = gff->ReadFieldDWORD(s, "LinkedToObject", found, 0);
    m_oidLastEntered = gff->ReadFieldDWORD(s, "LastEntered", found, 0);
    m_oidLastLeft = gff->ReadFieldDWORD(s, "LastLeft", found, 0);
    m_nDuration = gff->ReadFieldDWORD(s, "Duration", found, 0);
    m_nDurationType = gff->ReadFieldBYTE(s, "DurationType", found, 0);
    m_nLastHeartbeatDay = gff->ReadFieldDWORD(s, "LastHrtbtDay", found, 0);
    // Restoring a nonzero stamp lets the next due heartbeat run its script instead of only
    // stamping the time.
    m_nLastHeartbeatTime = gff->ReadFieldDWORD(s, "LastHrtbtTime", found, 0);
    // The saved script names and the tag's entry come back too, so a zone
    // restored from a save keeps running its scripts and can be found.
    for (int i = 0; i < NUM_SCRIPTS; ++i) {
        m_sScripts[i] =
            gff->ReadFieldCQelString(s, kAreaOfEffectObjectUpdateScriptLabels[i], found, m_sScripts[i]);
    }
    // An empty tag is not registered, matching the destructor, which does not unregister one.
    if (s_cCalls.AddObjectToLookupTable && m_sTag != "") {
        s_cCalls.AddObjectToLookupTable(m_sTag, m_idSelf);
    }
    return 1;
}

// Field names and types must match those LoadEffect reads. The shape decides whether length and
// width or the radius is written.
int CQVSAreaOfEffectObject::SaveEffect(CResGFF* gff, CResStruct* s) {
    gff->WriteFieldCQelString(s, m_sTag, "Tag");
    gff->WriteFieldINT(s, m_nAreaEffectId, "AreaEffectId");
    gff->WriteFieldDWORD(s, m_nSpellId, "SpellId");
    gff->WriteFieldBYTE(s, m_nShape, "Shape");
    gff->WriteFieldBYTE(s, m_nMetaMagicType, "MetaMagicType");
    gff->WriteFieldINT(s, m_nSpellSaveDC, "SpellSaveDC");
    gff->WriteFieldINT(s, m_nSpellLevel, "SpellLevel");
    if (m_nShape == SHAPE_RECTANGLE) {
        gff->WriteFieldFLOAT(s, m_fLength, "Length");
        gff->WriteFieldFLOAT(s, m_fWidth, "Width");
    } else {
        gff->WriteFieldFLOAT(s, m_fRadius, "Radius");
    }
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidCreator), "CreatorId");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidTarget), "LinkedToObject");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidLastEntered), "LastEntered");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidLastLeft), "LastLeft");
    gff->WriteFieldDWORD(s, m_nDuration, "Duration");
    gff->WriteFieldBYTE(s, m_nDurationType, "DurationType");
    gff->WriteFieldDWORD(s, m_nLastHeartbeatDay, "LastHrtbtDay");
    gff->WriteFieldDWORD(s, m_nLastHeartbeatTime, "LastHrtbtTime");
    for (int i = 0; i < NUM_SCRIPTS; ++i) {
        gff->WriteFieldCQelString(s, m_sScripts[i], kAreaOfEffectObjectUpdateScriptLabels[i]);
    }
    // For an attached circle this is the carrier's present position, which may be newer than the
    // zone's own stored one.
    Vector p = GetPosition();
    gff->WriteFieldFLOAT(s, p.x, "PositionX");
    gff->WriteFieldFLOAT(s, p.y, "PositionY");
    gff->WriteFieldFLOAT(s, p.z, "PositionZ");
    gff->WriteFieldFLOAT(s, m_vOrientation.x, "OrientationX");
    gff->WriteFieldFLOAT(s, m_vOrientation.y, "OrientationY");
    gff->WriteFieldFLOAT(s, m_vOrientation.z, "OrientationZ");
    return 1;
}
