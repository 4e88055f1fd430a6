// Input: the bytes of a resource image. It is built as a resource source and
// every key's data located and copied.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelKeyTable.h"
#include "CQelResourceImageFile.h"

namespace {

std::filesystem::path g_folder;

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(g_folder, ignored);
}

void SetUpOnce() {
    if (!g_folder.empty()) {
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_rim.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    g_folder = pattern;
    std::atexit(RemoveFolder);
    g_pQelBase = new CQelBase;
    g_pQelBase->m_pcAliasList->Add("FUZZ", g_folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    {
        std::ofstream out(g_folder / "x.rim", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CQelKeyTable table;
    table.m_sName = "FUZZ:x";
    table.m_nKind = kQelSourceImage;
    table.m_nTableId = 0x20000001;
    if (!CQelResourceImageFile::AddResourceImageContents(&table)) {
        return 0;
    }
    CQelPackedFile* image = table.m_ppArchives[0];
    char buffer[512];
    volatile unsigned sum = 0;
    for (unsigned i = 0; i < table.m_nTableSize; ++i) {
        const CKeyTableEntry& e = table.m_pTable[i];
        if (!e.m_cResRef.IsValid()) {
            continue;
        }
        uint32_t n = image->GetResourceSize(e.m_nID);
        const unsigned char* bytes = static_cast<const unsigned char*>(image->GetResource(e.m_nID));
        for (uint32_t k = 0; bytes != nullptr && k < n; ++k) {
            sum = sum + bytes[k];
        }
        image->ReadResource(e.m_nID, buffer, sizeof(buffer), 0);
    }
    return 0;
}
