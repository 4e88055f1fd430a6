// The server half of what the client creatures ask (CQVCCreatureServices):
// the server creature's state and the current area's walk queries.
#include "CGameEffect.h"
#include "CPathfindInformation.h"
#include "CQVCCreatureServices.h"
#include "CQVInventory.h"
#include "CQVPartyTable.h"
#include "CQVRoomSurfaceMeshHitInfo.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CQVSObject.h"
#include "CQVSRoom.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "ClientObjectServerLink.h"

namespace {

// Reads the server pointer afresh on every call, so nothing here holds on to a server that has
// gone. The result is null while no server exists, and callers test for that.
CServerQelAppInternal* ClientCreatureServerLinkServer() {
    return CServerQelAppInternal::s_pInternal;
}

// Null covers both a missing server and a server without a facade, so callers need only one test.
CServerQelApp* Facade() {
    CServerQelAppInternal* server = ClientCreatureServerLinkServer();
    return server != nullptr ? server->m_pFacade : nullptr;
}

// Accepts null so that the result of LookUp can be passed straight in. Anything that is not a
// creature comes back as null too.
CQVSCreature* ClientCreatureServerLinkAsCreature(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// The server object of a server or client id; null without one.
CQVSObject* LookUp(uint64_t id) {
    CServerQelAppInternal* server = ClientCreatureServerLinkServer();
    // The invalid id is turned away before the conversion below, so it is never looked up in
    // converted form.
    if (server == nullptr || id == CQVSObject::INVALID_OBJECT_ID) {
        return nullptr;
    }
    CGameObject* found = server->GetGameObject(CServerQelAppInternal::ClientToServerObjectId(id));
    return found != nullptr ? found->AsQVSObject() : nullptr;
}

// Null can mean no server, an invalid or unknown id, or an object that is no creature. Callers
// here treat these cases alike.
CQVSCreature* FindCreature(uint64_t id) {
    return ClientCreatureServerLinkAsCreature(LookUp(id));
}

// How the creature regards the target; no target: none.
int ReputationToward(CQVSCreature* creature, uint64_t target, int* reputation) {
    // The return value says whether *reputation was written: on 0 it keeps what it held before, so
    // it may only be read after a 1.
    CQVSCreature* other = FindCreature(target);
    if (other == nullptr) {
        return 0;
    }
    // A target without statistics is judged with faction 0.
    const int faction = other->m_pStats != nullptr ? other->m_pStats->m_nFactionId : 0;
    *reputation = creature->GetCreatureReputation(other->m_idSelf, faction);
    return 1;
}

// Gives the creature's orientation only while it is in combat state, has no action 1, and its
// attempted attack or spell target is regarded with a reputation of 10 or less. In every other
// case it returns 0 and leaves *orientation alone.
int GetCombatFacing(CQVSObject* object, Vector* orientation) {
    CQVSCreature* c = ClientCreatureServerLinkAsCreature(object);
    if (c == nullptr || !c->m_bCombatState || c->HasAction(1)) {
        return 0;
    }
    int reputation = 0;
    // Both bounds are the same for whole numbers: below 11 and at most 10. The spell target is
    // looked up only if the attack target fails. With an attack target at 50 and a spell target at
    // 10, the first half fails and the second passes, so the facing counts. A missing target gives
    // 0 and ends its half before the shared reputation variable is read.
    const bool facing = (ReputationToward(c, c->m_oidAttemptedAttackTarget, &reputation) && reputation < 11) ||
                        (ReputationToward(c, c->m_oidAttemptedSpellTarget, &reputation) && reputation <= 10);
    if (!facing) {
        return 0;
    }
    *orientation = c->m_vOrientation;
    return 1;
}

// The index counts from 0 through the effects applied to the object, and the value is the effect's
// integer 0. The outputs are written only when 1 is returned. An index past the end and a null
// entry both give 0, so the caller cannot tell them apart.
int GetEffect(CQVSObject* object, int index, int* type, int* value) {
    if (object == nullptr || index < 0 || index >= object->m_appliedEffects.m_nCount) {
        return 0;
    }
    CGameEffect* effect = object->m_appliedEffects[index];
    if (effect == nullptr) {
        return 0;
    }
    *type = effect->m_nType;
    *value = effect->GetInteger(0);
    return 1;
}

// Forgets the blocking creature an earlier step recorded and returns the personal space to use for
// this one. Without a creature or its pathfinding information nothing is reset and 0.5 is the
// answer.
float BeginPlayerStep(CQVSObject* object) {
    CQVSCreature* c = ClientCreatureServerLinkAsCreature(object);
    if (c == nullptr || c->m_pcPathfindInformation == nullptr) {
        return 0.5f;
    }
    c->m_pcPathfindInformation->m_oidBlockingCreature = CQVSObject::INVALID_OBJECT_ID;
    return c->m_pcPathfindInformation->m_fPersonalSpace;
}

// A return of 1 means that both creatures were found and the bump was asked for, not that the
// blocker gave way.
int BumpFriends(CQVSObject* object, uint64_t blocker, const Vector& from, const Vector& to) {
    CQVSCreature* c = ClientCreatureServerLinkAsCreature(object);
    CQVSCreature* other = c != nullptr ? FindCreature(blocker) : nullptr;
    if (other == nullptr) {
        return 0;
    }
    // The creature's method gets the destination first and the origin second, the reverse of this
    // function's own parameters. Both are vectors, so the compiler would not notice a swap.
    c->BumpFriends(other, to, from);
    return 1;
}

// Asks the current area for the room and triangle at the point, then that room for the triangle's
// normal. Without a server, area, room or triangle the answer is straight up, (0, 0, 1), as on
// level ground.
Vector GetNormalOfPoint(const Vector& point) {
    CQVSArea* area = ClientCreatureServerLinkServer() != nullptr
                         ? ClientCreatureServerLinkServer()->GetCurrentArea()
                         : nullptr;
    // Starting at -1 lets an index that was never filled in fail the triangle >= 0 test below.
    int triangle = -1;
    int room = -1;
    CQVSRoom* found = area != nullptr ? area->GetRoom(point, &triangle, &room) : nullptr;
    return found != nullptr && triangle >= 0 ? found->GetNormalOfPoint(triangle) : Vector(0.0f, 0.0f, 1.0f);
}

// Finds the hit nearest to start across all rooms of the current area. *hitPoint is written only
// when 1 is returned.
int CheckRooms(const Vector& start, const Vector& end, Vector* hitPoint) {
    CQVSArea* area = ClientCreatureServerLinkServer() != nullptr
                         ? ClientCreatureServerLinkServer()->GetCurrentArea()
                         : nullptr;
    if (area == nullptr) {
        return 0;
    }
    // The segment is cut back to each hit, so later rooms are tested only up to the nearest one so
    // far. With a start at 0 and an end at 10, a hit at 6 in one room leaves 0 to 6 for the next;
    // a hit there at 4 becomes the result, and a surface at 8 in a later room is no longer
    // reached. Testing against the full end each time would let the last room hit win instead of
    // the nearest.
    Vector segmentEnd = end;
    int hit = 0;
    for (int i = 0; i < area->m_nRoomCount; ++i) {
        CQVSRoom* room = area->GetRoom(i);
        // Declared inside the loop so that each room starts with its own hit record and not with
        // the one an earlier room filled.
        CQVRoomSurfaceMeshHitInfo info;
        if (room != nullptr && room->CheckAABBAll(start, segmentEnd, info) && info.m_bHit) {
            segmentEnd = info.m_vHitPoint;
            hit = 1;
        }
    }
    if (hit) {
        *hitPoint = segmentEnd;
    }
    return hit;
}

// Does nothing for a creature without hit points left or without an inventory.
void PowerWieldedItems(CQVSObject* object) {
    CQVSCreature* c = ClientCreatureServerLinkAsCreature(object);
    if (c == nullptr || c->GetCurrentHitPoints(0) <= 0 || c->m_pInventory == nullptr) {
        return;
    }
    // The two slots are separate bits, asked one at a time. The inventory answers with an id,
    // which LookUp turns into an object; an id that leads to no item is passed over, so one empty
    // slot does not keep the other from being powered.
    for (uint32_t slot : {0x10u, 0x20u}) {
        CQVSObject* found = LookUp(c->m_pInventory->GetItemInSlot(slot));
        if (CQVSItem* item = found != nullptr ? found->AsQVSItem() : nullptr) {
            item->PowerItem(1, 0, 1);
        }
    }
}

}  // namespace

// Fills the client's table of creature calls. The entries that need the server look it up when
// they are called, not here, so the table may be installed before a server exists and keeps
// working when the server is replaced. Most entries answer a null object or a non-creature with a
// neutral value.
void InstallClientCreatureServerLink() {
    CQVCCreatureServices& s = g_cQVCCreatureServices;
    s.AsServerCreature = [](CQVSObject* object) { return ClientCreatureServerLinkAsCreature(object); };
    // The argument 1 is all that separates this entry from IsDebilitated below, which passes 0 to
    // the same method.
    s.IsDebilitatedOrMeditating = [](CQVSObject* object) {
        CQVSCreature* c = ClientCreatureServerLinkAsCreature(object);
        return c != nullptr ? c->IsDebilitated(1) : 0;
    };
    s.IsDebilitated = [](CQVSObject* object) {
        CQVSCreature* c = ClientCreatureServerLinkAsCreature(object);
        return c != nullptr ? c->IsDebilitated(0) : 0;
    };
    s.GetEffect = GetEffect;
    s.IsInjured = [](CQVSObject* object) {
        CQVSCreature* c = ClientCreatureServerLinkAsCreature(object);
        return c != nullptr ? c->IsInjured() : 0;
    };
    // A mask of 0 for a non-creature reads the same as a creature with no state bits set.
    s.GetAIState = [](CQVSObject* object) -> uint32_t {
        CQVSCreature* c = ClientCreatureServerLinkAsCreature(object);
        return c != nullptr ? c->m_nAIStateMask : 0;
    };
    s.IsFollowingLeader = [](CQVSObject* object) {
        CQVSCreature* c = ClientCreatureServerLinkAsCreature(object);
        return c != nullptr ? c->GetCurrentlyFollowingLeader() : 0;
    };
    s.GetCombatFacing = GetCombatFacing;
    // The object is used without a null test here, as it is in the safe location, tag and pending
    // action entries, so the caller must pass a real one.
    s.SetServerOrientation = [](CQVSObject* object, const Vector& orientation) { object->SetOrientation(orientation); };
    s.BeginPlayerStep = BeginPlayerStep;
    s.BumpFriends = BumpFriends;
    // Without a server the answer is 1, so the point passes the test.
    s.TestSafeLocationPoint = [](CQVSObject* object, const Vector& point) {
        CServerQelApp* server = Facade();
        return server != nullptr ? server->TestSafeLocation(object->m_idSelf, point) : 1;
    };
    // Without a server this is 0 and *out is not written, so the result has to be checked before
    // the location is used.
    s.ComputeSafeLocation = [](CQVSObject* object, const Vector& point, float radius, Vector* out) {
        CServerQelApp* server = Facade();
        return server != nullptr ? server->ComputeSafeLocation(point, radius, object->m_idSelf, 0, out) : 0;
    };
    // A missing server gives 0.0, which cannot be told from a real height of 0.
    s.ComputeHeight = [](const CQelString& area, const Vector& point) {
        CServerQelApp* server = Facade();
        return server != nullptr ? server->ComputeHeight(area, point, 1) : 0.0f;
    };
    s.GetNormalOfPoint = GetNormalOfPoint;
    s.UpdateSubareasOnMoveTo = [](CQVSObject* object, const Vector& from, const Vector& to) {
        if (CQVSCreature* c = ClientCreatureServerLinkAsCreature(object)) {
            c->UpdateSubareasOnMoveTo(from, to, 0, nullptr, 1);
        }
    };
    // The id is handed on as it comes, without the conversion that LookUp makes.
    s.UpDatePlayerPosition = [](uint64_t id, const Vector& position, const Vector& orientation) {
        if (CServerQelApp* server = Facade()) {
            server->UpDatePlayerPosition(id, position, orientation);
        }
    };
    // The fallback 1.0 leaves a rate unchanged when it is multiplied in.
    s.GetMovementRateFactor = [](CQVSObject* object) {
        CQVSCreature* c = ClientCreatureServerLinkAsCreature(object);
        return c != nullptr ? c->GetMovementRateFactor(1) : 1.0f;
    };
    s.GetTag = [](CQVSObject* object) { return object->m_sTag; };
    // 0xFFFF marks the absence of a creature, so 0 stays free to name a row.
    s.GetAppearanceRow = [](CQVSObject* object) -> uint16_t {
        CQVSCreature* c = ClientCreatureServerLinkAsCreature(object);
        return c != nullptr ? c->m_nAppearance : 0xFFFF;
    };
    s.Disguise = [](CQVSObject* object, int row) {
        if (CQVSCreature* c = ClientCreatureServerLinkAsCreature(object)) {
            c->Disguise(row, nullptr, 0, 1);
        }
    };
    s.PowerWieldedItems = PowerWieldedItems;
    s.CheckRooms = CheckRooms;
    s.IsGlowblade = [](CQVSObject* object) {
        CQVSItem* item = object != nullptr ? object->AsQVSItem() : nullptr;
        return item != nullptr ? item->IsGlowblade() : 0;
    };
    s.HasFeat = [](CQVSObject* object, uint16_t feat) {
        CQVSCreature* c = ClientCreatureServerLinkAsCreature(object);
        return c != nullptr && c->m_pStats != nullptr ? c->m_pStats->HasFeat(feat) : 0;
    };
    // The server creature keeps no hologram or will-not-render value: both
    // stay 0.
    s.GetModelState = [](CQVSObject* object, int* hologram, int* willNotRender, int* maxPsi) {
        // On 0 none of the three outputs has been written, so the caller must look at the result
        // first.
        CQVSCreature* c = ClientCreatureServerLinkAsCreature(object);
        if (c == nullptr) {
            return 0;
        }
        *hologram = 0;
        *willNotRender = 0;
        *maxPsi = c->GetMaxPsiPoints();
        return 1;
    };
    s.IsActionsPending = [](CQVSObject* object) {
        CServerQelApp* server = Facade();
        return server != nullptr ? server->IsActionsPending(object->m_idSelf) : 0;
    };
    // Goes from the creature's assigned puppet number to an object id in the party table, from
    // there to the server creature, and then to that creature's client twin. A number of -1 means
    // that no puppet is assigned; a break at any later step also gives null.
    s.GetPuppetCreature = [](CQVSObject* object) -> CQVCCreature* {
        CQVSCreature* c = ClientCreatureServerLinkAsCreature(object);
        CServerQelApp* server = Facade();
        CQVPartyTable* party = server != nullptr ? server->GetPartyTable() : nullptr;
        if (c == nullptr || c->m_nAssignedPup == -1 || party == nullptr) {
            return nullptr;
        }
        CQVSCreature* puppet = FindCreature(party->GetPUPObject(c->m_nAssignedPup, 0, 1));
        return puppet != nullptr ? puppet->GetClientCreature() : nullptr;
    };
    // -1 stands for no creature, which keeps it apart from a movement state of 0.
    s.GetWalkState = [](CQVSObject* object) {
        CQVSCreature* c = ClientCreatureServerLinkAsCreature(object);
        return c != nullptr ? static_cast<int>(c->m_nMovementState) : -1;
    };
}
