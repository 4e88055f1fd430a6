/*
 * Fills the shared table of cast services with functions that act on placeables, so that code
 * holding only an object pointer can use them through function pointers. A slot is filled only
 * while it is null, so an entry installed earlier stays in force and a repeated call changes
 * nothing. The query functions pass their object through a checked downcast and answer 0 when it
 * is not a placeable; the functions that take a CQVSPlaceable use it directly and need a non-null
 * pointer.
 */
#include "CQVSObjectCastServices.h"
#include "CQVSPlaceable.h"

namespace {

// The type tag is tested before the static_cast, since the cast itself checks nothing; null and
// other object types both give null.
CQVSPlaceable* AsPlaceable(CQVSObject* object) {
    return object != nullptr && object->m_nObjectType == CGameObject::OBJECT_TYPE_PLACEABLE
               ? static_cast<CQVSPlaceable*>(object)
               : nullptr;
}

}  // namespace

void CQVSPlaceable::InstallCastServices() {
    CQVSObjectCastServices& s = g_cQVSObjectCastServices;
    if (s.LoadBodyBag == nullptr) {
        s.LoadBodyBag = [](CQVSPlaceable* bag, uint16_t appearance) { return bag->LoadBodyBag(appearance); };
    }
    if (s.AcquireItemsFromObject == nullptr) {
        s.AcquireItemsFromObject = [](CQVSPlaceable* bag, uint64_t objectId, int flag) {
            bag->AcquireItemsFromObject(objectId, flag);
        };
    }
    if (s.SetBodyBagFields == nullptr) {
        s.SetBodyBagFields = [](CQVSPlaceable* bag, const CQVSBodyBagSetup& setup) {
            bag->m_bIsBodyBag = setup.m_bIsBodyBag;
            bag->m_oidCorpse = setup.m_oidBodyBagCreature;
            bag->m_bIsBodyBagVisible = setup.m_bIsBodyBagVisible;
            bag->m_bIsCorpse = setup.m_bIsCorpse;
            bag->m_bDieWhenEmpty = setup.m_bDieWhenEmpty;
            bag->m_bHasInventory = setup.m_bHasInventory;
            bag->SetOrientation(setup.m_qOrientation);
        };
    }
    if (s.GetItemCount == nullptr) {
        s.GetItemCount = [](CQVSObject* object) {
            CQVSPlaceable* placeable = AsPlaceable(object);
            return placeable != nullptr ? placeable->GetItemCount(0) : 0;
        };
    }
    if (s.GetBodyBagAppearance == nullptr) {
        s.GetBodyBagAppearance = [](CQVSObject* object) -> uint16_t {
            CQVSPlaceable* placeable = AsPlaceable(object);
            // The appearance is cut to its low 16 bits to fit the table's signature.
            return placeable != nullptr ? static_cast<uint16_t>(placeable->GetBodyBagAppearance()) : 0;
        };
    }
    if (s.GetBodyBagRow == nullptr) {
        s.GetBodyBagRow = [](CQVSObject* object) -> uint8_t {
            CQVSPlaceable* placeable = AsPlaceable(object);
            return placeable != nullptr ? placeable->m_nBodyBag : 0;
        };
    }
}
