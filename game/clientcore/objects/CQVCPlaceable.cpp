#include "CQVCPlaceable.h"

#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "CQVCObjectServices.h"

// A placeable the server took away fades out and then goes: off the
// updater's list, out of the object table and destroyed. Nothing may touch
// it afterwards.
void CQVCPlaceable::AIUpdate() {
    if (!m_bServerDeleted || !FadeObject()) {
        return;
    }
    const CQVCObjectServices& services = g_cQVCObjectServices;
    if (CClientAIMaster* master = services.GetClientAIMaster != nullptr ? services.GetClientAIMaster() : nullptr) {
        master->RemoveObject(this);
    }
    CGameObjectArray* table = services.GetGameObjectArray != nullptr ? services.GetGameObjectArray() : nullptr;
    CGameObject* removed = nullptr;
    if (table != nullptr && table->Delete(m_idSelf, removed) == CGameObjectArray::SUCCESS && removed == this) {
        delete this;
    }
}
