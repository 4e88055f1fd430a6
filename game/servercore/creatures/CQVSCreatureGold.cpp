// The inventory screen's credit transfer: a credits item made for the
// amount goes to another creature, a container, or the floor.
#include <algorithm>

#include "CItemRepository.h"
#include "CQVSCreature.h"
#include "CQVSCreatureConstants.h"
#include "CQVSItem.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CServerQelAppInternal.h"

namespace {

// Null covers a missing server, the invalid id, an unknown id and an object that is no CQVSObject,
// so TransferGold tests the target once.
CQVSObject* ObjectOf(uint64_t id) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CGameObject* object =
        server != nullptr && id != CGameObject::INVALID_OBJECT_ID ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

}  // namespace

int CQVSCreature::TransferGold(uint64_t targetId, const Vector& position, int32_t amount) {
    // A negative amount would credit the giver.
    amount = std::min(amount, GetGold());
    // The request is already capped at the purse, so asking for 500 with 120 held moves 120, while
    // an empty purse ends here before an item is made.
    if (amount <= 0) {
        return 0;
    }
    auto* credits = new CQVSItem();
    if (!credits->LoadFromTemplate(CResRef(CreatureConstants::kTemplateCredits))) {
        delete credits;
        return 0;
    }
    credits->m_nStackSize = static_cast<uint32_t>(amount);
    credits->SetPossessor(m_idSelf, 0, 0, INVALID_OBJECT_ID);
    CQVSObject* target = ObjectOf(targetId);
    if (target == nullptr) {
        // Only the explicit invalid id means the floor. An id that merely fails to resolve ends in
        // the delete below, so a target that has gone does not turn the transfer into a drop.
        if (targetId == INVALID_OBJECT_ID && AddDropItemActions(credits->m_idSelf, position, 1)) {
            return 1;
        }
        delete credits;
        return 0;
    }
    if (CQVSCreature* other = target->AsQVSCreature()) {
        CItemRepository* list = other->GetItemRepository(1);
        if (list == nullptr) {
            delete credits;
            return 0;
        }
        // The list turns the item into the target's credits at once.
        CQVSItem* added = credits;
        // The giver is cleared as possessor before the item enters the other creature's list.
        credits->SetPossessor(INVALID_OBJECT_ID, 0, 0, INVALID_OBJECT_ID);
        list->AddItem(&added, 1, 1, 1);
        // Uses the local amount, because the item has been absorbed by now and must not be read
        // again.
        RemoveGold(amount, 1);
        return 1;
    }
    CQVSPlaceable* placeable = target->AsQVSPlaceable();
    CQVSItem* container = target->AsQVSItem();
    if ((placeable != nullptr && !placeable->m_bLocked) ||
        (container != nullptr && container->GetItemRepository() != nullptr)) {
        return CQVSObjectActionHandlers::AddGiveItemActions(this, credits->m_idSelf, targetId, -1, 0);
    }
    delete credits;
    return 0;
}
