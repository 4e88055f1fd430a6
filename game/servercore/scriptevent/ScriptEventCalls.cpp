/*
 * Gives server code null-tolerant access to script events through function tables. The getters
 * answer a null event with zero, an empty string or the invalid object id, and the setters ignore
 * it, so callers reaching them through a table need no check of their own. Install puts these
 * functions into the tables, which must happen before anything calls through those entries. The
 * two makers build the events that doors, triggers, placeables, encounters and area effects
 * create.
 */
#include "ScriptEventCalls.h"

#include "CQVSAreaOfEffectObject.h"
#include "CQVSAreaServices.h"
#include "CQVSAreaUpdateServices.h"
#include "CQVSDoor.h"
#include "CQVSEncounter.h"
#include "CQVSModuleServices.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CScriptEvent.h"

namespace ScriptEventCalls {

int32_t GetInteger(CScriptEvent* event, int index) {
    return event != nullptr ? event->GetInteger(index) : 0;
}

void SetInteger(CScriptEvent* event, int index, int32_t value) {
    if (event != nullptr) {
        event->SetInteger(index, value);
    }
}

float GetFloat(CScriptEvent* event, int index) {
    return event != nullptr ? event->GetFloat(index) : 0.0f;
}

CQelString GetString(CScriptEvent* event, int index) {
    return event != nullptr ? event->GetString(index) : CQelString();
}

void SetString(CScriptEvent* event, int index, const CQelString& value) {
    if (event != nullptr) {
        event->SetString(index, value);
    }
}

uint64_t GetObject(CScriptEvent* event, int index) {
    return event != nullptr ? event->GetObjectID(index) : CScriptEvent::kInvalidObjectId;
}

// The caller receives the raw pointer and with it the new event. Ints {7, 9} with count 2 set
// integer 0 to 7 and integer 1 to 9; null ints or a count of 0 set none.
CScriptEvent* Make(uint16_t type, uint64_t object0, const int32_t* ints, int count) {
    CScriptEvent* event = MakeWithObject(type, object0);
    for (int i = 0; ints != nullptr && i < count; ++i) {
        event->SetInteger(i, ints[i]);
    }
    return event;
}

CScriptEvent* MakeWithObject(uint16_t type, uint64_t object0) {
    auto* event = new CScriptEvent();
    event->m_nType = type;
    event->SetObjectID(0, object0);
    return event;
}

namespace {

// Reads the owner's whole table, lets fill change its entries and stores the table again, so
// entries that fill leaves alone keep their earlier values.
template <class Owner, class Fill>
void Amend(Fill fill) {
    typename Owner::Calls calls = Owner::GetCalls();
    fill(calls);
    Owner::SetCalls(calls);
}

}  // namespace

void Install() {
    g_cQVSAreaServices.SetEventInteger = SetInteger;
    g_cQVSAreaUpdateServices.GetEventInteger = GetInteger;
    g_cQVSAreaUpdateServices.SetEventInteger = SetInteger;
    g_cQVSAreaUpdateServices.GetEventString = GetString;
    g_cQVSAreaUpdateServices.SetEventString = SetString;
    g_cQVSModuleServices.GetEventInteger = GetInteger;
    g_cQVSModuleServices.GetEventObjectID = GetObject;
    g_cQVSModuleServices.GetEventFloat = GetFloat;
    Amend<CQVSDoor>([](CQVSDoor::Calls& c) {
        c.GetEventInteger = GetInteger;
        c.GetEventString = GetString;
        c.SetEventString = SetString;
        c.GetEventObject = GetObject;
        c.MakeScriptEvent = Make;
    });
    Amend<CQVSTrigger>([](CQVSTrigger::Calls& c) {
        c.GetEventInteger = GetInteger;
        c.GetEventObject = GetObject;
        c.MakeScriptEvent = Make;
    });
    Amend<CQVSPlaceable>([](CQVSPlaceable::Calls& c) {
        c.GetEventInteger = GetInteger;
        c.GetEventObject = GetObject;
        c.GetEventString = GetString;
        c.MakeScriptEvent = Make;
    });
    Amend<CQVSEncounter>([](CQVSEncounter::Calls& c) {
        c.GetEventInteger = GetInteger;
        c.GetEventObject = GetObject;
        // This entry takes only a type and an object, so the maker without integers fits it.
        c.MakeScriptEvent = MakeWithObject;
    });
    Amend<CQVSAreaOfEffectObject>([](CQVSAreaOfEffectObject::Calls& c) {
        c.GetEventObject = GetObject;
        c.MakeScriptEvent = MakeWithObject;
    });
}

}  // namespace ScriptEventCalls
