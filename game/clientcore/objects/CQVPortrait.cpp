/*
 * Looks up a portrait's base image name by id and appends a size letter to a copy of it, so one
 * stored name serves all sizes.
 */
#include "CQVPortrait.h"

#include "C2DA.h"
#include "CQVCObjectServices.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"

namespace {

C2DA* PortraitTable() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pPortraitTable
                                                                     : nullptr;
}

int GoreLevel() {
    return g_cQVCObjectServices.GetGoreLevel != nullptr ? g_cQVCObjectServices.GetGoreLevel() : 2;
}

}  // namespace

int CQVPortrait::SetPortraitId(uint16_t id) {
    // 0xFFFE and 0xFFFF are refused and leave the current name alone; any other id returns 1, even
    // when no row is found and the name is emptied.
    if (id > 0xFFFD) {
        return 0;
    }
    C2DA* table = PortraitTable();
    CQelString name;
    bool found = false;
    if (table != nullptr) {
        if (GoreLevel() == 0) {
            found = table->GetCQelStringEntry(id, CQelString("LowGore"), &name) != 0;
        }
        if (!found) {
            found = table->GetCQelStringEntry(id, CQelString("BaseResRef"), &name) != 0;
        }
    }
    m_cResRef = found ? CResRef(name) : CResRef();
    return 1;
}

CResRef CQVPortrait::GetPortrait(uint8_t size) const {
    static const char* const kSuffixes[] = {"t", "s", "m", "l", "h"};
    CResRef name = m_cResRef;
    if (name.IsValid() && size >= 1 && size <= 5) {
        // Sizes count from 1, so size 3 appends "m".
        name += CQelString(kSuffixes[size - 1]);
    }
    return name;
}
