/*
 * Copies a script's bytes once, then builds each step table on first request and remembers the
 * outcome, even null.
 */
#include "CVirtualMachinePrepared.h"

CVirtualMachinePrepared::CVirtualMachinePrepared(const uint8_t* code, int size) {
    if (code != nullptr && size > 0) {
        m_lCode.assign(code, code + size);
    }
}

const CVirtualMachineIdioms::Table* CVirtualMachinePrepared::BuildTable(int which) const {
    std::unique_ptr<CVirtualMachineIdioms::Table>& table = m_pTables[which];
    if (!table) {
        table = std::make_unique<CVirtualMachineIdioms::Table>();
        CVirtualMachineIdioms::Build(table.get(), Code(), Size(), which == 1);
        // Erase subtracts the form's whole footprint, so a table built after Keep counted the form
        // must be added here.
        if (m_pCharge != nullptr) {
            *m_pCharge += sizeof *table + table->Footprint();
        }
    }
    // An empty table is still owned and counted, but runs get null for it.
    m_pRunTables[which] = table->m_lSteps.empty() && table->m_lIndex.empty() ? nullptr : table.get();
    m_bBuilt[which] = true;
    return m_pRunTables[which];
}

size_t CVirtualMachinePrepared::Footprint() const {
    size_t bytes = sizeof *this + m_lCode.capacity();
    for (const auto& table : m_pTables) {
        bytes += table ? sizeof *table + table->Footprint() : 0;
    }
    return bytes;
}
