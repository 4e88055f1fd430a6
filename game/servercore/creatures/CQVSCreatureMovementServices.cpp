// What the creature's movement answers to the area's line tests, the
// detour planner and the object action handlers.
#include "CAvoidCreatureServices.h"
#include "CPathfindInformation.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSObjectActionHandlers.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CWalkHitInfo.h"

namespace {

// Gives null in three cases: no server, an id that finds no object, or an object that is not a
// creature. Methods below that look a walker up by id rely on this one null check and choose their
// own fallback for it.
CQVSCreature* MovingCreature(uint64_t id) {
    CServerQelAppInternal* server = CQVSCreature::Server();
    CGameObject* object = server != nullptr ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

CQVSCreature* AsMover(CQVSObject* object) {
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// The detour planner's view of the server's creatures and areas.
class CServerAvoidCreatureServices : public CAvoidCreatureServices {
public:
    CPathfindInformation* GetPathfindInformation(uint64_t id) override {
        CQVSCreature* c = MovingCreature(id);
        return c != nullptr ? c->m_pcPathfindInformation : nullptr;
    }
    Vector GetPosition(uint64_t id) override {
        CQVSCreature* c = MovingCreature(id);
        return c != nullptr ? c->m_vPosition : Vector();
    }
    Vector GetOrientation(uint64_t id) override {
        CQVSCreature* c = MovingCreature(id);
        // A walker that cannot be found faces along +x, so the planner still gets a direction of
        // length one instead of a zero vector.
        return c != nullptr ? c->m_vOrientation : Vector(1.0f, 0.0f, 0.0f);
    }
    // Reads how the walker regards towardId, and falls back to 50 when the walker does not
    // resolve. Only the walker's id is checked here; towardId is passed on as it came.
    int GetReputation(uint64_t id, uint64_t towardId) override {
        CQVSCreature* c = MovingCreature(id);
        return c != nullptr ? CQVSObjectActionHandlers::GetReputation(c, towardId, 0) : 50;
    }
    int GetCommandable(uint64_t id) override {
        CQVSCreature* c = MovingCreature(id);
        return c != nullptr && c->m_bCommandable;
    }
    void RunScript(const char* name, uint64_t callerId) override {
        if (g_pVirtualMachine != nullptr && name != nullptr) {
            // The caller id is narrowed to 32 bits, so the upper half of a 64-bit id is dropped
            // before the script sees it.
            g_pVirtualMachine->RunScript(CQelString(name), static_cast<uint32_t>(callerId), 1);
        }
    }
    float ComputeHeight(const Vector& point) override {
        CQVSArea* area = CurrentArea();
        // Without a current area the point's own z comes back, which leaves the height unchanged.
        return area != nullptr ? area->ComputeHeight(point, 1) : point.z;
    }
    // Runs the area's line test as seen by one walker. The area reads its search settings through
    // a pointer, so the walker's settings are swapped in for the length of the test and the
    // earlier pointer is put back afterwards.
    int TestDirectLine(uint64_t walkerId, const Vector& from, const Vector& to, float radius, float height,
                       uint64_t* blockingId) override {
        CQVSCreature* c = MovingCreature(walkerId);
        CQVSArea* area = c != nullptr ? c->GetArea() : nullptr;
        if (area == nullptr) {
            // This exit leaves *blockingId unwritten, so a caller that reads it must give it a
            // value beforehand.
            return -4;
        }
        CQVSArea::SearchState state = CQVSArea::SearchStateFor(c->m_pcPathfindInformation);
        CQVSArea::SearchState* saved = area->m_pCurrentSearchState;
        // The area now points at a local of this method. The pointer has to be restored before any
        // return, or it would dangle; restoring the saved value instead of null also keeps an
        // outer search intact when this test runs inside one.
        area->m_pCurrentSearchState = &state;
        CWalkHitInfo hit;
        // Set before the test so that blockingId receives INVALID_OBJECT_ID when the test records
        // no object.
        hit.m_oidObject = CGameObject::INVALID_OBJECT_ID;
        const int result = area->TestDirectLine(from, to, radius, height, &hit);
        area->m_pCurrentSearchState = saved;
        if (blockingId != nullptr) {
            *blockingId = hit.m_oidObject;
        }
        return result;
    }

private:
    static CQVSArea* CurrentArea() {
        CServerQelAppInternal* server = CQVSCreature::Server();
        return server != nullptr ? server->GetCurrentArea() : nullptr;
    }
};

// InstallMovementServices hands out this object's address, so it needs to live as long as the
// program does.
CServerAvoidCreatureServices g_cServerAvoidCreatureServices;

// This and the two helpers after it report a space of 0 for a creature without path information.
// They read through c unchecked, so the caller must pass a real creature.
float CreatureSpace(CQVSCreature* c) {
    return c->m_pcPathfindInformation != nullptr ? c->m_pcPathfindInformation->m_fCreaturePersonalSpace : 0.0f;
}

float WalkerSpace(CQVSCreature* c) {
    return c->m_pcPathfindInformation != nullptr ? c->m_pcPathfindInformation->m_fPersonalSpace : 0.0f;
}

float CameraSpace(CQVSCreature* c) {
    return c->m_pcPathfindInformation != nullptr ? c->m_pcPathfindInformation->m_fCameraSpace : 0.0f;
}

int IsDyingMember(CQVSCreature* c) {
    return c->m_bPartyMember;
}

// The owner arrives as an id and is looked up on each call; one that no longer resolves bumps
// nobody.
int MayBeBumped(uint64_t ownerId, CQVSCreature* other) {
    CQVSCreature* owner = MovingCreature(ownerId);
    return owner != nullptr && owner->GetIsCreatureBumpable(other);
}

}  // namespace

void CQVSCreature::InstallMovementServices() {
    g_pAvoidCreatureServices = &g_cServerAvoidCreatureServices;
    // A reference to the static table, so each assignment below takes effect at once, unlike the
    // handler table further down, which is a copy.
    CQVSArea::SightCalls& sight = CQVSArea::s_cSightCalls;
    sight.GetCreatureSpace = CreatureSpace;
    sight.GetPersonalSpace = WalkerSpace;
    sight.GetCameraSpace = CameraSpace;
    sight.IsDying = IsDyingMember;
    sight.MayBump = MayBeBumped;
    // A creature set to walk through others ("IgnoreCrePath") blocks nobody.
    sight.CollidesWithOthers = [](CQVSCreature* c) { return c->m_bIgnoreCrePath ? 0 : 1; };

    // Works on a copy of the current table: four entries are replaced, the others keep what was
    // installed earlier, and nothing changes until SetCalls writes the copy back.
    CQVSObjectActionHandlers::Calls handlers = CQVSObjectActionHandlers::GetCalls();
    handlers.GetIsInUseRange = [](CQVSObject* object, uint64_t targetId, int wide) {
        CQVSCreature* c = AsMover(object);
        // The wide flag becomes a number here: any non-zero value is passed as 1.0, zero as 0.0.
        return c != nullptr ? c->GetIsInUseRange(targetId, wide ? 1.0f : 0.0f, 0, 0) : 0;
    };
    // For an object that is not a creature this returns 0 and leaves point and range unwritten, so
    // the result has to be checked before either is used.
    handlers.GetUseRange = [](CQVSObject* object, uint64_t targetId, Vector* point, float* range) {
        CQVSCreature* c = AsMover(object);
        return c != nullptr ? c->GetUseRange(targetId, point, range, 0, 0) : 0;
    };
    // A move order for an object that is not a creature is dropped without a sign to the caller,
    // as the call returns nothing. The same holds for AddMoveToPointAction.
    handlers.AddMoveToPointActionToFront = [](CQVSObject* object, uint16_t group, const Vector& point, uint64_t areaId,
                                              uint64_t targetId, int run, float range) {
        if (CQVSCreature* c = AsMover(object)) {
            c->AddMoveToPointActionToFront(group, point, areaId, targetId, run, range, 0.0f);
        }
    };
    handlers.AddMoveToPointAction = [](CQVSObject* object, uint16_t group, const Vector& point, uint64_t areaId,
                                       uint64_t targetId, int run, float range) {
        if (CQVSCreature* c = AsMover(object)) {
            c->AddMoveToPointAction(group, point, areaId, targetId, run, range, 0.0f);
        }
    };
    CQVSObjectActionHandlers::SetCalls(handlers);
}
