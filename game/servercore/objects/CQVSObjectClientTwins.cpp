#include "CQVCObject.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"

// The typed client twins of the server objects that have one.

CQVCTrigger* CQVSTrigger::GetClientTrigger() {
    CQVCObject* twin = GetClientObject();
    return twin != nullptr ? twin->AsQVCTrigger() : nullptr;
}

CQVCPlaceable* CQVSPlaceable::GetClientPlaceable() {
    CQVCObject* twin = GetClientObject();
    return twin != nullptr ? twin->AsQVCPlaceable() : nullptr;
}
