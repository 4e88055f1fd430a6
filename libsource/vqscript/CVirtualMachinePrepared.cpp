#include "CVirtualMachinePrepared.h"

CVirtualMachinePrepared::CVirtualMachinePrepared(const uint8_t* code, int size) {
    if (code != nullptr && size > 0) {
        m_lCode.assign(code, code + size);
    }
}

const CVirtualMachineIdioms::Table* CVirtualMachinePrepared::GetTable(bool fused) const {
    std::unique_ptr<CVirtualMachineIdioms::Table>& table = m_pTables[fused ? 1 : 0];
    if (!table) {
        table = std::make_unique<CVirtualMachineIdioms::Table>();
        CVirtualMachineIdioms::Build(table.get(), Code(), Size(), fused);
    }
    return table->m_lSteps.empty() && table->m_lIndex.empty() ? nullptr : table.get();
}

size_t CVirtualMachinePrepared::Footprint() const {
    size_t bytes = sizeof *this + m_lCode.capacity();
    for (const auto& table : m_pTables) {
        bytes += table ? sizeof *table + table->Footprint() : 0;
    }
    return bytes;
}
