// Writing a save archive from a folder of files and unpacking it again, both
// copied through the 256 KiB scratch buffer. Files live on /dev/shm (tmpfs)
// when it exists, so the figures measure the copy path, not a disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "CERFFile.h"
#include "CQelAliasList.h"
#include "CQelBase.h"

namespace {

// Both benchmarks work on one temporary folder tree, filled with input files on first use and
// reached through three aliases. The import benchmark rebuilds the whole archive from the input
// folder in each iteration. The export benchmark writes the archive once, reads its header data,
// then unpacks it repeatedly into the output folder.
constexpr int kFiles = 8;
constexpr size_t kFileSize = 16u << 20;

struct Folder {
    Folder() {
        std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string pattern = (base / "bench_erf.XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the pattern must be a writable string,
        // and it holds the real folder name afterwards.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root = pattern;
        std::filesystem::create_directories(root / "in");
        std::filesystem::create_directories(root / "out");
        std::string bytes(kFileSize, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Only the low byte is kept: index 2 gives 262, stored as 6. The pattern repeats every
            // 256 bytes.
            bytes[i] = static_cast<char>(i * 131);
        }
        for (int f = 0; f < kFiles; ++f) {
            std::ofstream(root / "in" / ("file" + std::to_string(f) + ".git"), std::ios::binary) << bytes;
        }
        // The alias list belongs to this object, so it has to exist before the three aliases are
        // added.
        g_pQelBase = new CQelBase;
        g_pQelBase->m_pcAliasList->Add("BENCHIN", (root / "in").c_str());
        g_pQelBase->m_pcAliasList->Add("BENCHARC", root.c_str());
        g_pQelBase->m_pcAliasList->Add("BENCHOUT", (root / "out").c_str());
    }
    ~Folder() {
        delete g_pQelBase;
        g_pQelBase = nullptr;
        std::error_code ignored;
        // The error_code overload reports a failed removal instead of throwing out of the
        // destructor.
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

Folder& TheFolder() {
    // Built on the first call and destroyed at program exit, so both benchmarks share one set of
    // inputs.
    static Folder folder;
    return folder;
}

void WriteArchive() {
    CERFFile erf;
    erf.Create("BENCHARC:game");
    erf.SetVersion("MOD V1.0");
    erf.WriteHeader();
    erf.WriteStringTable();
    erf.ImportFiles("BENCHIN:", nullptr, nullptr, 0, 0);
    erf.Finish();
}

void BM_ImportFiles(benchmark::State& state) {
    TheFolder();
    for (auto _ : state) {
        WriteArchive();
    }
    // Counts the payload once per iteration, 8 files of 16 MiB or 128 MiB, though it is both read
    // and written.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileSize);
}
BENCHMARK(BM_ImportFiles)->Unit(benchmark::kMillisecond);

void BM_ExportFilesFromERF(benchmark::State& state) {
    TheFolder();
    // Written here too, so this benchmark also works when a filter leaves out the import one.
    WriteArchive();
    CERFFile erf;
    erf.Read("BENCHARC:game");
    erf.ReadHeaderVariance("BENCHARC:game");
    for (auto _ : state) {
        erf.ExportFilesFromERF("BENCHARC:game", "BENCHOUT:", nullptr, nullptr, 0, 0);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * kFileSize);
}
BENCHMARK(BM_ExportFilesFromERF)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
