/*
 * Brings a player's creature into the running module in two steps that share state on the
 * creature. InitiateModuleForPlayer picks an area and an arrival point, stores them in the pending
 * fields, takes the creature out of its present area and tells the client which area to load.
 * MovePlayerToArea must come after it, since it reads the pending position, which a start waypoint
 * may replace, and then puts the creature into the module's area. Both return 0 when there is no
 * area to use.
 */
#include "CServerQelAppModuleLoad.h"

#include "CGameObject.h"
#include "CPathfindInformation.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CQVSWaypoint.h"
#include "CServerQelAppInternal.h"

// Putting a player's creature into the running module: first announced to
// the player's client (which loads the area and reports back), then placed.

namespace {

const uint64_t kModulePlayerNoObject = CGameObject::INVALID_OBJECT_ID;
// How far around its arrival point a creature may be moved to stand clear.
const float kArrivalSearchRadius = 20.0f;

// Null for a null player, for a player without an object and for an object that is not a creature.
CQVSCreature* ControlledCreature(CQVSPlayer* player) {
    CQVSObject* object = player != nullptr ? player->GetGameObject() : nullptr;
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// Copies the creature's id into its path search state as the owner. It runs at creation and again
// on placement, so the owner matches the id the creature has by then.
void BindSearchState(CQVSCreature* creature) {
    if (creature->m_pcPathfindInformation != nullptr) {
        creature->m_pcPathfindInformation->m_oidOwner = creature->m_idSelf;
    }
}

// The area a restored character enters when it stands in none: the one its
// saved record named, else the one it was last sent to.
CQVSArea* RestoredArea(CServerQelAppInternal& app, CQVSCreature* creature) {
    // A saved area that no longer resolves falls through to the pending area below. When it does
    // resolve, the pending fields are overwritten so that both steps use the saved spot.
    if (creature->m_oidDesiredArea != kModulePlayerNoObject) {
        if (CQVSArea* area = app.GetAreaByGameObjectID(creature->m_oidDesiredArea)) {
            creature->m_oidPendingClientArea = area->m_idSelf;
            creature->m_vPendingClientPosition = creature->m_vDesiredAreaLocation;
            return area;
        }
    }
    return app.GetAreaByGameObjectID(creature->m_oidPendingClientArea);
}

}  // namespace

int CServerQelAppModuleLoad::InitiateModuleForPlayer(CServerQelAppInternal& app, CQVSPlayer* player) {
    CQVSModule* module = app.GetModule();
    if (player == nullptr || module == nullptr) {
        return 0;
    }
    CQVSCreature* creature = ControlledCreature(player);
    if (creature == nullptr) {
        // A player without a creature gets a fresh one, handed over through SetGameObject before
        // any arrival data is written to it.
        creature = new CQVSCreature();
        BindSearchState(creature);
        player->SetGameObject(creature);
    }
    const int restored = player->m_bRestoredFromPlayerList != 0;
    CQVSArea* area = nullptr;
    // A restored creature keeps its place and facing; any other starts at the module's entry
    // point, facing the entry direction.
    if (restored) {
        area = creature->GetArea();
        if (area != nullptr) {
            creature->m_oidPendingClientArea = area->m_idSelf;
            creature->m_vPendingClientPosition = creature->m_vPosition;
        } else {
            area = RestoredArea(app, creature);
        }
    } else {
        area = module->GetArea();
        if (area != nullptr) {
            creature->m_oidPendingClientArea = area->m_idSelf;
            creature->m_vPendingClientPosition = Vector(module->m_fEntryX, module->m_fEntryY, module->m_fEntryZ);
            creature->SetOrientation(Vector(module->m_fEntryDirX, module->m_fEntryDirY, 0.0f));
        }
    }
    if (area == nullptr) {
        return 0;
    }
    // The creature stands nowhere until its client has loaded the area.
    const Vector pending = creature->m_vPendingClientPosition;
    // The arrival point was copied beforehand, so the message below sends that point whatever the
    // removal does to the creature.
    if (creature->GetArea() != nullptr) {
        creature->RemoveFromArea(0);
    }
    creature->m_bAreaLoaded = 0;
    player->SetAreaTransitionBMP(area->m_nLoadScreenId, CQelString(""));
    if (app.m_pQVSMessage != nullptr) {
        // The last argument is 0 for a restored character and 1 for one arriving at the module's
        // entry.
        app.m_pQVSMessage->SendServerToPlayerArea_ClientArea(player, area, pending.x, pending.y, pending.z,
                                                             creature->m_vOrientation, restored ? 0 : 1);
        app.m_pQVSMessage->SendServerToPlayerSetCustomTokenList(player);
    }
    return 1;
}

int CServerQelAppModuleLoad::MovePlayerToArea(CServerQelAppInternal& app, CQVSPlayer* player) {
    CQVSCreature* creature = ControlledCreature(player);
    if (creature == nullptr) {
        return 0;
    }
    CQVSModule* module = app.GetModule();
    if (app.m_sMoveToModuleStartWaypoint != "") {
        const uint64_t id = module != nullptr
                                ? module->FindObjectByTagTypeOrdinal(app.m_sMoveToModuleStartWaypoint,
                                                                     CGameObject::OBJECT_TYPE_WAYPOINT, 0)
                                : kModulePlayerNoObject;
        // If no waypoint is found, the pending position and facing from the first step stay in
        // force.
        if (CQVSWaypoint* waypoint = app.GetWaypointByGameObjectID(id)) {
            creature->m_vPendingClientPosition = waypoint->m_vPosition;
            creature->SetOrientation(waypoint->m_vOrientation);
        }
        // Cleared whether or not the waypoint was found, so the next placement is not sent there
        // as well.
        app.m_sMoveToModuleStartWaypoint = CQelString("");
    }
    BindSearchState(creature);
    CQVSArea* area = module != nullptr ? module->GetArea() : nullptr;
    if (area == nullptr) {
        return 0;
    }
    Vector point = creature->m_vPendingClientPosition;
    Vector safe;
    // When no clear spot is found within the radius, the creature is placed at the exact arrival
    // point.
    if (area->ComputeSafeLocation(point, kArrivalSearchRadius, creature->m_idSelf, 0, &safe)) {
        point = safe;
    }
    creature->UpdateSubareasOnJumpPosition(point, area->m_idSelf, app.m_bLoadFromSaveGame == 0);
    creature->AddToArea(area, point.x, point.y, point.z, 0, 0);
    creature->UpdateVisibleList(0);
    app.m_cPartyTable.PositionParty();
    // Cleared last because the subarea update above still reads it; later placements then count as
    // ordinary arrivals.
    app.m_bLoadFromSaveGame = 0;
    return 1;
}
