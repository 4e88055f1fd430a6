/*
 * Turns a portrait row into the picture name kept beside it, with one lookup in the portraits
 * table.
 */
#include "CQVCPlayer.h"

#include "C2DA.h"

void CQVCPlayer::SetPrimaryPCPortraitId(uint16_t id) {
    // For kNone the lookup is skipped and the earlier picture name stays.
    if (id != CQVPortrait::kNone) {
        C2DA table(CResRef("portraits"));
        CQelString cell;
        if (table.Load2DArray() && table.GetCQelStringEntry(static_cast<int>(id), CQelString("BaseResRef"), &cell) &&
            cell.CStr()[0] != '\0') {
            m_cPrimaryPortrait.m_cResRef = CResRef((CQelString("po_") + cell).CStr());
        } else {
            m_cPrimaryPortrait.m_cResRef = CResRef();
        }
    }
    m_cPrimaryPortrait.m_nPortraitId = id;
}
