// Input: the bytes of a resource image. It is built as a resource source and
// every key's data located and copied.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "../common/FuzzScratch.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelKeyTable.h"
#include "CQelResourceImageFile.h"

namespace {

// Stays empty until the first input, which is how SetUpOnce tells that the alias still has to be
// registered.
std::filesystem::path g_folder;

void SetUpOnce() {
    if (!g_folder.empty()) {
        return;
    }
    g_folder = qelfuzz::ScratchFolder("fuzz_rim");
    g_pQelBase = new CQelBase;
    g_pQelBase->m_pcAliasList->Add("FUZZ", g_folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    qelfuzz::WriteBytes(g_folder / "x.rim", data, size);
    CQelKeyTable table;
    // Has to match the x.rim written above: the FUZZ alias stands for g_folder, and the name
    // carries no extension.
    table.m_sName = "FUZZ:x";
    table.m_nKind = kQelSourceImage;
    table.m_nTableId = 0x20000001;
    if (!CQelResourceImageFile::AddResourceImageContents(&table)) {
        return 0;
    }
    CQelPackedFile* image = table.m_ppArchives[0];
    char buffer[512];
    // Volatile, because the sum is never used and the compiler could otherwise drop the byte reads
    // along with it.
    volatile unsigned sum = 0;
    for (unsigned i = 0; i < table.m_nTableSize; ++i) {
        const CKeyTableEntry& e = table.m_pTable[i];
        if (!e.m_cResRef.IsValid()) {
            continue;
        }
        uint32_t n = image->GetResourceSize(e.m_nID);
        const unsigned char* bytes = static_cast<const unsigned char*>(image->GetResource(e.m_nID));
        // The null test comes first, so a resource without data reads nothing, whatever size was
        // reported for it.
        for (uint32_t k = 0; bytes != nullptr && k < n; ++k) {
            sum = sum + bytes[k];
        }
        image->ReadResource(e.m_nID, buffer, sizeof(buffer), 0);
    }
    return 0;
}
