// Writes a seed corpus of encapsulated resource files, made by the writer the
// game uses, into the folder given as the only argument.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CERFFile.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CRes.h"

namespace {

// Writes three small files through an alias that points at the corpus folder. The helper sends
// each through the same sequence: header, string table, entry count, resources and finish. The
// entries own their bytes, and the resource objects only borrow them during a write.
struct Entry {
    const char* name;
    unsigned short type;
    std::string bytes;
};

void Write(const char* path, const char* version, unsigned capacity, const std::vector<Entry>& entries,
           std::vector<CERFString> strings) {
    CERFFile erf;
    erf.m_lStrings = std::move(strings);
    erf.Create(path);
    erf.SetVersion(version);
    erf.WriteHeader();
    erf.WriteStringTable();
    erf.SetNumEntries(capacity);
    for (const Entry& e : entries) {
        CRes res;
        res.m_pResource = const_cast<char*>(e.bytes.data());
        res.m_nSize = static_cast<uint32_t>(e.bytes.size());
        erf.WriteResource(e.name, e.type, &res, 0, nullptr);
        // The bytes belong to the entry, so the pointer is cleared before res is destroyed.
        res.m_pResource = nullptr;
    }
    erf.Finish();
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    CQelBase base;
    g_pQelBase = &base;
    base.m_pcAliasList->Add("SEED", argv[1]);
    Write("SEED:two", "MOD V1.0", 2, {{"alpha", 3, "abcde"}, {"beta", 2027, "0123456789"}}, {});
    // Room for 3 entries is set but only one is written, and the string ids skip 1.
    Write("SEED:strings", "MOD V1.0", 3, {{"a", 3, "x"}}, {{0, "Hello"}, {2, "Bonjour"}});
    Write("SEED:names", "MOD V1.0", 2, {{"..\\up", 2027, "bad"}, {"ok", 2027, "good"}}, {});
    // base is a local object, so the global pointer must not outlast it.
    g_pQelBase = nullptr;
    return 0;
}
