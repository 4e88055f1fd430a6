// Major 33: the object id, then the rest of the body by the object's kind.
#include "CClientQelApp.h"
#include "CQVCArea.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVCObject.h"

int CQVCMessage::HandleServerToPlayerDebugInfo() {
    const uint64_t id = ReadOBJECTIDClient();
    if (MessageReadOverflow()) {
        return 0;
    }
    CGameObject* object = FindObject(id);
    CQVCObject* twin = object != nullptr ? object->AsQVCObject() : nullptr;
    if (twin == nullptr) {
        // An id naming no client object is accepted only for the current area.
        CQVCModule* module = App() != nullptr ? App()->GetModule() : nullptr;
        return module != nullptr && module->m_pArea != nullptr && module->m_pArea->m_idSelf == id ? 1 : 0;
    }
    switch (twin->m_nObjectType) {
        case kObjectTypeCreature:
            return HandleServerToPlayerDebugInfo_Creature(id);
        case kObjectTypeItem:
            return HandleServerToPlayerDebugInfo_Item(id);
        case kObjectTypePlaceable:
            return HandleServerToPlayerDebugInfo_Placeable(id);
        default:
            return 0;
    }
}
