#pragma once
// The client's object table and its twins, as the area's code finds them.
#include <cstdint>

#include "CGameObjectArray.h"
#include "CQVCObject.h"
#include "CQVCObjectServices.h"

namespace qvcarea {

// Null without a client.
inline CGameObjectArray* Table() {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    return s.GetGameObjectArray != nullptr ? s.GetGameObjectArray() : nullptr;
}

// The twin of that id; null when none.
inline CQVCObject* FindTwin(uint64_t id) {
    CGameObjectArray* table = Table();
    CGameObject* object = nullptr;
    if (table == nullptr || table->GetGameObject(id, object) != CGameObjectArray::SUCCESS || object == nullptr) {
        return nullptr;
    }
    return object->AsQVCObject();
}

}  // namespace qvcarea
