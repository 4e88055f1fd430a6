/*
 * Finds the server's object for an id and hands the request on to it or to its area. Most ids
 * arrive in client form and pass through ClientToServerObjectId first; SkipPastDialog and
 * CreatureAcquireItem look theirs up as given. An id that finds nothing yields 0, a null pointer
 * or no action. Both walk tests put the area's m_pCurrentSearchState back before they return, so a
 * search under way there keeps its own state.
 */
#include "CServerQelApp.h"

#include "CPathfindInformation.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSDialog.h"
#include "CQVSItem.h"
#include "CResRef.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppModuleLoad.h"

// The facade's operations on the players' and other creatures: module
// entry, walk tests with a creature's radii, its state and its
// conversation.

int CServerQelApp::InitiateModuleForPlayer(CQVSPlayer* player) {
    return CServerQelAppModuleLoad::InitiateModuleForPlayer(*m_pcInternal, player);
}

int CServerQelApp::MovePlayerToArea(CQVSPlayer* player) {
    return CServerQelAppModuleLoad::MovePlayerToArea(*m_pcInternal, player);
}

int CServerQelApp::TestDirectLine(uint64_t clientId, const CQelString&, const Vector& from, const Vector& to,
                                  float radius, float height, int, CWalkHitInfo* hit) {
    CQVSArea* area = m_pcInternal->GetCurrentArea();
    CQVSCreature* creature =
        m_pcInternal->GetCreatureByGameObjectID(CServerQelAppInternal::ClientToServerObjectId(clientId));
    // Only a mini-game area accepts an unknown creature; the line is then tested with the caller's
    // radius and height alone.
    if (area == nullptr || (creature == nullptr && !area->m_bMiniGame)) {
        return 0;
    }
    if (creature == nullptr || creature->m_pcPathfindInformation == nullptr) {
        return area->TestDirectLine(from, to, radius, height, hit);
    }
    // The creature's radii and ids hold for this test only.
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(creature->m_pcPathfindInformation);
    // The state is a local variable, so the area must not hold its address after the return.
    CQVSArea::SearchState* previous = area->m_pCurrentSearchState;
    area->m_pCurrentSearchState = &state;
    const int result = area->TestDirectLine(from, to, radius, height, hit);
    area->m_pCurrentSearchState = previous;
    return result;
}

CPathfindInformation* CServerQelApp::GetCreaturePathfindInformation(uint64_t clientId) {
    CQVSCreature* creature =
        m_pcInternal->GetCreatureByGameObjectID(CServerQelAppInternal::ClientToServerObjectId(clientId));
    return creature != nullptr ? creature->m_pcPathfindInformation : nullptr;
}

int CServerQelApp::TestSafeLocation(uint64_t creatureId, const Vector& point) {
    CQVSCreature* creature =
        m_pcInternal->GetCreatureByGameObjectID(CServerQelAppInternal::ClientToServerObjectId(creatureId));
    CQVSArea* area = creature != nullptr ? creature->GetArea() : nullptr;
    // A null creature has left area null above, so the second operand is reached only with a
    // creature to read.
    if (area == nullptr || creature->m_pcPathfindInformation == nullptr) {
        return 0;
    }
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(creature->m_pcPathfindInformation);
    CQVSArea::SearchState* previous = area->m_pCurrentSearchState;
    const int result = area->TestSafeLocationPoint(point, &state);
    area->m_pCurrentSearchState = previous;
    return result;
}

int CServerQelApp::IsInjured(uint64_t clientId) {
    CQVSCreature* creature =
        m_pcInternal->GetCreatureByGameObjectID(CServerQelAppInternal::ClientToServerObjectId(clientId));
    return creature != nullptr ? creature->IsInjured() : 0;
}

// Raises a flag on the dialog and advances nothing here. Objects without a running dialog are left
// alone.
void CServerQelApp::SkipPastDialog(uint64_t id) {
    CGameObject* object = m_pcInternal->GetGameObject(id);
    CQVSObject* owner = object != nullptr ? object->AsQVSObject() : nullptr;
    if (owner != nullptr && owner->m_pDialog != nullptr) {
        owner->m_pDialog->m_bSkipLine = 1;
    }
}

// The new item belongs to this function until AcquireItem succeeds, so both failure paths delete
// it. Returns 1 only once the creature has taken it.
int CServerQelApp::CreatureAcquireItem(uint64_t id, const CQelString& templateName) {
    CQVSCreature* creature = m_pcInternal->GetCreatureByGameObjectID(id);
    if (creature == nullptr) {
        return 0;
    }
    auto* item = new CQVSItem();
    if (!item->LoadFromTemplate(CResRef(templateName.CStr()))) {
        delete item;
        return 0;
    }
    // A store's item is infinite until sold; this one is the creature's own.
    item->SetFlag(CQVSItem::kFlagInfinite, 0);
    if (!creature->AcquireItem(&item, CGameObject::INVALID_OBJECT_ID, CGameObject::INVALID_OBJECT_ID, 1)) {
        delete item;
        return 0;
    }
    return 1;
}
