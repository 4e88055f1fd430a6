// Input: the bytes of an encapsulated resource file. It is built as a
// resource source and every key's data read, then read with the sequential
// reader and unpacked into a scratch folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "../common/FuzzScratch.h"
#include "CERFFile.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelEncapsulatedFile.h"
#include "CQelKeyTable.h"

namespace {

// Holds the scratch folder shared by all inputs; while it is empty, the setup has not run. Each
// input overwrites the same file there, which is then read along two separate paths, first through
// a key table and then through the sequential reader. The second path runs even when the first one
// rejects the file.
std::filesystem::path g_folder;

void SetUpOnce() {
    if (!g_folder.empty()) {
        return;
    }
    g_folder = qelfuzz::ScratchFolder("fuzz_erf");
    g_pQelBase = new CQelBase;
    g_pQelBase->m_pcAliasList->Add("FUZZ", g_folder.c_str());
    g_pQelBase->m_pcAliasList->Add("FUZZOUT", (g_folder / "out").c_str());
}

void ReadEveryKey(CQelKeyTable& table) {
    char buffer[512];
    CQelPackedFile* file = table.m_nArchiveCount > 0 ? table.m_ppArchives[0] : nullptr;
    if (file == nullptr) {
        return;
    }
    // The reference is held for the whole loop, so the file stays in use between reads.
    file->AddRefCount();
    for (unsigned i = 0; i < table.m_nTableSize; ++i) {
        const CKeyTableEntry& e = table.m_pTable[i];
        if (e.m_cResRef.IsValid()) {
            uint32_t size = file->GetResourceSize(e.m_nID);
            // Reads from offset 0 and at most 512 bytes: a resource of 2000 is cut to 512, one of
            // 40 is read whole.
            file->ReadResource(e.m_nID, buffer, size < sizeof(buffer) ? size : sizeof(buffer), 0);
        }
    }
    file->DeleteRefCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    qelfuzz::WriteBytes(g_folder / "x.sav", data, size);
    CQelKeyTable table;
    table.m_sName = "FUZZ:x";
    table.m_nKind = kQelSourceEncapsulated;
    table.m_nTableId = 0x40000001;
    if (CQelEncapsulatedFile::AddEncapsulatedContents(&table)) {
        ReadEveryKey(table);
    }
    std::error_code ignored;
    // Clears what an earlier input unpacked; the error code overload reports a failure instead of
    // throwing.
    std::filesystem::remove_all(g_folder / "out", ignored);
    std::filesystem::create_directories(g_folder / "out");
    CERFFile erf;
    // The export runs only after both reads have succeeded.
    if (erf.Read("FUZZ:x") && erf.ReadHeaderVariance("FUZZ:x")) {
        erf.ExportFilesFromERF("FUZZ:x", "FUZZOUT:", nullptr, nullptr, 0, 0);
    }
    return 0;
}
