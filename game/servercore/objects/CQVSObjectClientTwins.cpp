#include "CQVSClientTwinServices.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"

// The typed client twins of the server objects that have one.

CQVCTrigger* CQVSTrigger::GetClientTrigger() {
    CGameObject* twin = ClientTwinObject(GetClientObject());
    return twin != nullptr ? twin->AsQVCTrigger() : nullptr;
}

CQVCPlaceable* CQVSPlaceable::GetClientPlaceable() {
    CGameObject* twin = ClientTwinObject(GetClientObject());
    return twin != nullptr ? twin->AsQVCPlaceable() : nullptr;
}
