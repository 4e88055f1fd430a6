/*
 * Joins the client's objects to those of the server, so that a twin and its server object point at
 * each other, and fills the tables through which each side calls the other. Either side may start
 * the search: it looks up the partner by id in the other's table, and both ways end in Link, which
 * keeps the pairs one to one. The detach functions clear only the partner's pointer, and only
 * while it still names the object that is leaving. InstallClientObjectServerLink is the entry
 * point and also runs the installers for creatures, statistics, world objects, actions and
 * conversations.
 */
#include "ClientObjectServerLink.h"

#include "ClientDialogServices.h"
#include "CGameObjectArray.h"
#include "CQVCArea.h"
#include "CQVCModule.h"
#include "CQVCObject.h"
#include "CQVCObjectServices.h"
#include "CQVSArea.h"
#include "CQVSAreaServices.h"
#include "CQVSCreature.h"
#include "CQVSObject.h"
#include "CQVSPlaceable.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"

namespace {

CServerQelAppInternal* ClientObjectServerLinkServer() {
    return CServerQelAppInternal::s_pInternal;
}

// Makes the two partners, letting go of an earlier partner of either side
// so that no pointer outlives the object it names.
void Link(CQVCObject* twin, CQVSObject* object) {
    // Both old partners must be released before the attachments below, which replace the pointers
    // they are found through. If twin B takes over an object held by twin A, A lets go first.
    // Linking the same pair again passes both tests and merely repeats the attachment.
    if (object->m_pClientObject != nullptr && object->m_pClientObject != twin) {
        object->m_pClientObject->DetachFromServerObject();
    }
    if (CQVSObject* previous = twin->GetServerObjectLink(); previous != nullptr && previous != object) {
        previous->DetachFromClientObject();
    }
    object->AttachmentFromClientObject(twin);
    twin->AttachmentFromServerObject(object);
}

// Returns null and leaves the twin as it was if there is no server or no object with the matching
// id.
CQVSObject* AttachServerObject(CQVCObject* twin) {
    CServerQelAppInternal* server = ClientObjectServerLinkServer();
    if (server == nullptr) {
        return nullptr;
    }
    CGameObject* found = server->GetGameObject(CServerQelAppInternal::ClientToServerObjectId(twin->m_idSelf));
    CQVSObject* object = found != nullptr ? found->AsQVSObject() : nullptr;
    if (object != nullptr) {
        Link(twin, object);
    }
    return object;
}

// The object may have been linked to another twin in the meantime, and that newer link must stay.
// The twin's own pointer is not cleared here.
void DetachServerObject(CQVCObject* twin, CQVSObject* object) {
    if (object != nullptr && object->m_pClientObject == twin) {
        object->DetachFromClientObject();
    }
}

// The server looks for the twin of its object in the client's table.
CQVCObject* AttachClientObject(CQVSObject* object) {
    CGameObjectArray* table =
        g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
    CGameObject* found = nullptr;
    // The invalid id is tested before the mask is added, because the combined value would no
    // longer compare equal to it if the mask changes it.
    if (table == nullptr || object->m_idSelf == CGameObjectArray::INVALIDOBJID ||
        table->GetGameObject(object->m_idSelf | CGameObjectArray::LISTTYPE_MASK, found) != CGameObjectArray::SUCCESS ||
        found == nullptr) {
        return nullptr;
    }
    CQVCObject* twin = found->AsQVCObject();
    // A found entry that is not a client object gives null and no link is made.
    if (twin != nullptr) {
        Link(twin, object);
    }
    return twin;
}

// The mirror of DetachServerObject: a twin that already belongs to another server object is left
// alone.
void DetachClientObject(CQVCObject* twin, CQVSObject* object) {
    if (twin != nullptr && twin->GetServerObjectLink() == object) {
        twin->DetachFromServerObject();
    }
}

// An object that is not a creature counts as down. The object itself must not be null.
int IsCreatureDown(CQVSObject* object) {
    CQVSCreature* creature = object->AsQVSCreature();
    return creature == nullptr || creature->GetDead() || creature->IsDyingPartyMember() ? 1 : 0;
}

int IsInvisibleBodyBag(CQVSObject* object) {
    CQVSPlaceable* placeable = object->AsQVSPlaceable();
    return placeable != nullptr && placeable->m_bIsBodyBag && !placeable->m_bIsBodyBagVisible ? 1 : 0;
}

// The server area's twin: the client module's area when it shows that area.
CQVCArea* FindClientArea(CQVSArea* area) {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    CQVCModule* module = s.GetModule != nullptr ? s.GetModule() : nullptr;
    CQVCArea* twin = module != nullptr ? module->m_pArea : nullptr;
    // The client's id carries the list mask and the server's does not, so the mask is removed
    // before the two are compared.
    if (twin == nullptr || area == nullptr || area->m_idSelf == CGameObjectArray::INVALIDOBJID ||
        (twin->m_idSelf & ~uint64_t(CGameObjectArray::LISTTYPE_MASK)) != area->m_idSelf) {
        return nullptr;
    }
    // Finding the area also attaches it: a successful search changes the twin and is not a mere
    // query.
    twin->AttachmentFromServerArea(area);
    return twin;
}

}  // namespace

void InstallClientObjectServerLink() {
    CQVCObjectServices& client = g_cQVCObjectServices;
    client.ServerExists = [] { return ClientObjectServerLinkServer() != nullptr ? 1 : 0; };
    client.AttachServerObject = AttachServerObject;
    client.DetachServerObject = DetachServerObject;
    client.IsCreatureDown = IsCreatureDown;
    client.IsInvisibleBodyBag = IsInvisibleBodyBag;
    // A null object or a non-creature gets the fixed rate of 37.
    client.GetGlowBladeThrowRate = [](CQVSObject* object) {
        CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
        return creature != nullptr ? creature->m_fGlowBladeThrowRate : 37.0f;
    };
    client.GetSilentMove = [](CQVSObject* object) {
        CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
        return creature != nullptr && creature->m_nSilentMove != 0 ? 1 : 0;
    };
    InstallClientCreatureServerLink();
    InstallClientCreatureStatsServerLink();
    InstallClientWorldObjectServerLink();
    InstallClientCreatureActionServerLink();
    InstallClientTwinServerLink();
    client.ClearAllActions = [](uint64_t id) {
        // Both the server and its facade are needed; if either is missing the request is dropped.
        if (CServerQelAppInternal* server = ClientObjectServerLinkServer();
            server != nullptr && server->m_pFacade != nullptr) {
            server->m_pFacade->ClearAllActions(id);
        }
    };
    client.ClearAllQueuedCombatActions = [](uint64_t id) {
        if (CServerQelAppInternal* server = ClientObjectServerLinkServer();
            server != nullptr && server->m_pFacade != nullptr) {
            server->m_pFacade->ClearAllQueuedCombatActions(id);
        }
    };

    // From here on the calls run the other way, from the server to the client. The sync handlers
    // use the twin untested, so the server must call them only for an object that has one.
    CServerQelAppServices& services = g_cServerQelAppServices;
    services.ClientServerSyncHandler_Animation = [](CQVCObject* twin, int32_t animation, float speed) {
        twin->ClientServerSyncHandler_Animation(animation, speed);
    };
    services.ClientServerSyncHandler_Position = [](CQVCObject* twin, const Vector& position, int32_t animation,
                                                   float speedFactor) {
        twin->ClientServerSyncHandler_Position(position, animation, speedFactor);
    };
    services.ClientServerSyncHandler_Orientation = [](CQVCObject* twin, const Vector& orientation) {
        twin->ClientServerSyncHandler_Orientation(orientation);
    };

    g_cQVSAreaServices.FindClientArea = FindClientArea;
    g_cQVSAreaServices.DetachClientArea = [](CQVCArea* twin) { twin->DetachFromServerArea(); };

    // Starts from the current calls so that entries set elsewhere are kept.
    CQVSObject::ServerCalls calls = CQVSObject::GetServerCalls();
    calls.AttachClientObject = AttachClientObject;
    calls.DetachClientObject = DetachClientObject;
    CQVSObject::SetServerCalls(calls);
    // Comes after the calls above are stored, because it fetches and stores the same set to add
    // its own entry. Storing the older copy afterwards would drop that entry again.
    InstallClientDialogServices();
}
