/*
 * Holds party data: the player character's name, split on demand at its first space, and two
 * arrays indexed by companion slot for object ids and influence. Slot numbers out of range change
 * nothing and read as the unset value.
 */
#include "CQVPartyTable.h"

#include <cstring>

#include "CQVSJournal.h"

CQVPartyTable::CQVPartyTable() : m_bDisableRegen(0), m_nControlledNPC(-1) {
    for (int i = 0; i < kNumNPCSlots; ++i) {
        m_oidNPCObjects[i] = kNoObject;
        m_nInfluence[i] = -1;
    }
}

CQVPartyTable::~CQVPartyTable() {
    // Deleting null does nothing, so a table whose journal was never asked for needs no test.
    delete m_pJournal;
}

CQVSJournal* CQVPartyTable::GetPartyJournal() {
    if (m_pJournal == nullptr) {
        m_pJournal = new CQVSJournal();
    }
    return m_pJournal;
}

// For "Blue Star One" this gives "Blue", and GetPCLastName gives "Star One".
CQelString CQVPartyTable::GetPCFirstName() const {
    const char* name = m_sPCName.CStr();
    const char* space = std::strchr(name, ' ');
    return space != nullptr ? CQelString(name, static_cast<int>(space - name)) : m_sPCName;
}

CQelString CQVPartyTable::GetPCLastName() const {
    const char* name = m_sPCName.CStr();
    const char* space = std::strchr(name, ' ');
    return space != nullptr && space[1] != 0 ? CQelString(space + 1) : m_sPCName;
}

int CQVPartyTable::GetNPCID(uint64_t objectId) const {
    // Free slots hold kNoObject too, so without this test the id of no object would find the first
    // free slot.
    if (objectId == kNoObject) {
        return -1;
    }
    for (int i = 0; i < kNumNPCSlots; ++i) {
        if (m_oidNPCObjects[i] == objectId) {
            return i;
        }
    }
    return -1;
}

uint64_t CQVPartyTable::GetNPCObject(int slot) const {
    return slot >= 0 && slot < kNumNPCSlots ? m_oidNPCObjects[slot] : kNoObject;
}

int32_t CQVPartyTable::GetInfluence(int slot) const {
    return slot >= 0 && slot < kNumNPCSlots ? m_nInfluence[slot] : -1;
}

void CQVPartyTable::SetInfluence(int slot, int32_t value) {
    if (slot >= 0 && slot < kNumNPCSlots) {
        m_nInfluence[slot] = value;
    }
}
