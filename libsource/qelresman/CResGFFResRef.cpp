// Resource-name fields.
#include "CResGFF.h"
#include "CResGFFBytes.h"
#include "CResRef.h"

CResRef CResGFF::ReadFieldCResRef(const CResStruct* s, const char* label, int& found,
                                  const CResRef& def) const {
    uint32_t remaining = 0;
    const uint8_t* data = FindData(s, label, CRESGFF_FIELD_CRESREF, 1, remaining);
    // The length byte must fit in the bytes that follow it: with remaining at 5, a length of 4
    // passes and 5 yields def. A length above 16 can still pass, and the CResRef constructor then
    // limits the name.
    found = data != nullptr && data[0] <= remaining - 1;
    if (!found) {
        return def;
    }
    return CResRef(data + 1, data[0]);
}

int CResGFF::WriteFieldCResRef(const CResStruct* s, const CResRef& value, const char* label) {
    uint32_t length = static_cast<uint32_t>(value.GetLength());
    if (length > 16) {
        length = 16;
    }
    // One length byte plus the name without a terminator, so "door" takes 5 bytes; names are
    // lowered on the way in, ASCII letters only.
    uint8_t* data = AddFieldData(s, label, CRESGFF_FIELD_CRESREF, 1 + length);
    if (data == nullptr) {
        return 0;
    }
    const uint8_t* name = reinterpret_cast<const uint8_t*>(value.GetResRef());
    data[0] = static_cast<uint8_t>(length);
    for (uint32_t i = 0; i < length; ++i) {
        uint8_t c = name[i];
        data[1 + i] = (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c - 'A' + 'a') : c;
    }
    return 1;
}
