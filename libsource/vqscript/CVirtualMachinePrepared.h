#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CVirtualMachineIdioms.h"

class CVirtualMachineScriptCache;

// A script's byte code (its header cut off) in the form the interpreter runs:
// a copy of the bytes, and the decoded steps of each instruction, with or
// without the fused sequences, built the first time a run asks for them.
// Owned by the prepared-script cache and held by the frames running it, so
// that a script dropped from the cache by a nested run stays whole until its
// frame ends. Game thread only.
class CVirtualMachinePrepared {
public:
    CVirtualMachinePrepared(const uint8_t* code, int size);
    CVirtualMachinePrepared(const CVirtualMachinePrepared&) = delete;
    CVirtualMachinePrepared& operator=(const CVirtualMachinePrepared&) = delete;

    const uint8_t* Code() const { return m_lCode.empty() ? nullptr : m_lCode.data(); }
    int Size() const { return static_cast<int>(m_lCode.size()); }
    // The steps of the code; null for code too large to decode (it runs
    // instruction by instruction).
    const CVirtualMachineIdioms::Table* GetTable(bool fused) const {
        const int which = fused ? 1 : 0;
        return m_bBuilt[which] ? m_pRunTables[which] : BuildTable(which);
    }
    // Bytes held, the tables built so far included.
    size_t Footprint() const;

private:
    friend class CVirtualMachineScriptCache;

    std::vector<uint8_t> m_lCode;
    // The frames running this form, and whether the cache let it go.
    mutable int m_nFrames = 0;
    mutable bool m_bDropped = false;
    // The cache's count of the bytes its entries hold, while this form is
    // one of them: a table built adds its bytes there.
    mutable size_t* m_pCharge = nullptr;
    mutable std::unique_ptr<CVirtualMachineIdioms::Table> m_pTables[2];
    // Once built, what GetTable gives: the table, or null when it is empty.
    mutable const CVirtualMachineIdioms::Table* m_pRunTables[2] = {nullptr, nullptr};
    mutable bool m_bBuilt[2] = {false, false};
    const CVirtualMachineIdioms::Table* BuildTable(int which) const;
};
