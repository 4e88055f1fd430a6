// Input: one selector byte, then the bytes of a key file (selector even) or
// of a data archive (selector odd). The other file of the pair is a fixed
// valid one, so both readers are reached past their headers.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "../common/FuzzScratch.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelKeyTable.h"
#include "CQelResFile.h"

namespace {

// Writes a key file and an archive to a scratch folder, builds a key table from them and reads
// every resource that the table can reach. The input replaces one of the two files, and the
// constants here stand in for the other. SetUpOnce has to run first, because the table finds both
// files through the aliases it adds.
const char kValidQiff[] =
    "QIFFV1  \x02\0\0\0\0\0\0\0\x14\0\0\0"
    "\0\0\0\0\x34\0\0\0\x03\0\0\0\x03\0\0\0"
    "\x01\0\0\0\x37\0\0\0\x02\0\0\0\x03\0\0\0"
    "abcde";

const char kValidKey[] =
    "KEY V1  \x01\0\0\0\x02\0\0\0\x18\0\0\0\x2f\0\0\0"
    "\0\0\0\0\x24\0\0\0\x0b\0\x02\0"
    "data\\x.qif\0"
    "one\0\0\0\0\0\0\0\0\0\0\0\0\0\x03\0\0\0\0\0"
    "TWO\0\0\0\0\0\0\0\0\0\0\0\0\0\x03\0\x01\0\0\0";

std::filesystem::path g_folder;

// The folder path doubles as the set-up flag: it is empty until the first call.
void SetUpOnce() {
    if (!g_folder.empty()) {
        return;
    }
    g_folder = qelfuzz::ScratchFolder("fuzz_keyfile");
    std::filesystem::create_directories(g_folder / "data");
    g_pQelBase = new CQelBase;
    g_pQelBase->m_pcAliasList->Add("HD0", g_folder.c_str());
    g_pQelBase->m_pcAliasList->Add("CD0", g_folder.c_str());
}

void ReadEveryKey(CQelKeyTable& table) {
    char buffer[256];
    for (unsigned i = 0; i < table.m_nTableSize; ++i) {
        const CKeyTableEntry& e = table.m_pTable[i];
        // The archive index is ten bits wide, starting at bit 20, so an id of 0x00300005 refers to
        // archive 3.
        uint32_t archive = (e.m_nID >> 20) & 0x3FF;
        // The id comes from the file, so its archive index is checked before it is used on
        // m_ppArchives.
        if (!e.m_cResRef.IsValid() || archive >= table.m_nArchiveCount) {
            continue;
        }
        CQelPackedFile* file = table.m_ppArchives[archive];
        // The reference is held across both the size query and the read, and dropped once for each
        // entry.
        file->AddRefCount();
        uint32_t size = file->GetResourceSize(e.m_nID);
        // The size is capped by the buffer: 5 reads 5 bytes, 1000 reads 256.
        file->ReadResource(e.m_nID, buffer, size < sizeof(buffer) ? size : sizeof(buffer), 0);
        file->DeleteRefCount();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    if (size < 1) {
        return 0;
    }
    bool fuzzKey = (data[0] & 1) == 0;
    const uint8_t* key = fuzzKey ? data + 1 : reinterpret_cast<const uint8_t*>(kValidKey);
    // The constants contain zero bytes, so their length comes from sizeof, less the terminator the
    // compiler adds.
    size_t keySize = fuzzKey ? size - 1 : sizeof(kValidKey) - 1;
    const uint8_t* qiff = fuzzKey ? reinterpret_cast<const uint8_t*>(kValidQiff) : data + 1;
    size_t qiffSize = fuzzKey ? sizeof(kValidQiff) - 1 : size - 1;
    // Both files are written again on each run, before the table is built; an input of just the
    // selector byte gives an empty file.
    qelfuzz::WriteBytes(g_folder / "mainkey.key", key, keySize);
    qelfuzz::WriteBytes(g_folder / "data" / "x.qif", qiff, qiffSize);
    CQelKeyTable table;
    if (table.BuildNewTable(kQelSourceKeyFile, "HD0:MAINKEY", 1, 0)) {
        ReadEveryKey(table);
    }
    return 0;
}
