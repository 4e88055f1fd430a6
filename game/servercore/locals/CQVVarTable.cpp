/*
 * Keeps an object's local booleans and numbers in two fixed arrays and moves them to and from a
 * GFF struct. Booleans are packed 32 to a word, numbers take one byte each, and both start at 0.
 * The accessors drop an index outside the arrays without reporting it. Saving writes both arrays
 * whole, and loading puts elements back by their place in the list, so list order is the only
 * record of an index.
 */
#include "CQVVarTable.h"

#include <cstring>

#include "CResGFF.h"

CQVVarTable::CQVVarTable() {
    std::memset(m_nBooleans, 0, sizeof(m_nBooleans));
    std::memset(m_nNumbers, 0, sizeof(m_nNumbers));
}

CQVVarTable::~CQVVarTable() = default;

int32_t CQVVarTable::GetLocalBoolean(int32_t index) const {
    // The unsigned cast folds both bounds into one test: -1 becomes 4294967295 and fails like any
    // index that is too large.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kNumBooleans)) {
        return 0;
    }
    // Returns the masked bit, not 1: index 37 reads bit 5 of word 1 and gives 32 when set. Bit 31
    // comes back negative, so callers must test against 0 and not for a positive value.
    return static_cast<int32_t>(m_nBooleans[index / 32] & (1u << (index % 32)));
}

void CQVVarTable::SetLocalBoolean(int32_t index, int32_t value) {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(kNumBooleans)) {
        return;
    }
    const uint32_t bit = 1u << (index % 32);
    if (value != 0) {
        m_nBooleans[index / 32] |= bit;
    } else {
        m_nBooleans[index / 32] &= ~bit;
    }
}

int32_t CQVVarTable::GetLocalNumber(int32_t index) const {
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(kNumNumbers) ? m_nNumbers[index] : 0;
}

void CQVVarTable::SetLocalNumber(int32_t index, uint8_t value) {
    if (static_cast<uint32_t>(index) < static_cast<uint32_t>(kNumNumbers)) {
        m_nNumbers[index] = value;
    }
}

int CQVVarTable::SaveVarTable(CResGFF* gff, CResStruct* owner) {
    CResStruct table;
    CResList bits;
    CResList bytes;
    if (!gff->AddStructToStruct(&table, owner, "QVVarTable", 0) || !gff->AddList(&bits, &table, "BitArray")) {
        return 0;
    }
    // Every word is written, zeros included, because an element carries no index of its own and
    // skipping one would shift those after it.
    for (uint32_t word : m_nBooleans) {
        CResStruct element;
        gff->AddListElement(&element, &bits, 0);
        gff->WriteFieldDWORD(&element, word, "Variable");
    }
    if (!gff->AddList(&bytes, &table, "ByteArray")) {
        return 0;
    }
    for (uint8_t number : m_nNumbers) {
        CResStruct element;
        gff->AddListElement(&element, &bytes, 0);
        gff->WriteFieldBYTE(&element, number, "Variable");
    }
    return 1;
}

int CQVVarTable::LoadVarTable(CResGFF* gff, CResStruct* owner) {
    CResStruct table;
    if (!gff->GetStructFromStruct(&table, owner, "QVVarTable")) {
        return 0;
    }
    int found = 0;
    CResList list;
    if (gff->GetList(&list, &table, "BitArray")) {
        const uint32_t count = gff->GetListCount(&list);
        // The second bound keeps a longer saved list from writing past the array; with a shorter
        // list the remaining words keep their present values.
        for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(kNumBooleanWords); ++i) {
            CResStruct element;
            if (gff->GetListElement(&element, &list, i)) {
                m_nBooleans[i] = gff->ReadFieldDWORD(&element, "Variable", found);
            }
        }
    }
    if (gff->GetList(&list, &table, "ByteArray")) {
        const uint32_t count = gff->GetListCount(&list);
        for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(kNumNumbers); ++i) {
            CResStruct element;
            if (gff->GetListElement(&element, &list, i)) {
                m_nNumbers[i] = gff->ReadFieldBYTE(&element, "Variable", found);
            }
        }
    }
    return 0;
}
