// Reading a file in full: load from bytes, walk a list of structs and read
// each one's 20 fields by label. 1,000 structs make 20,000 fields.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../PairTimer.h"
#include "CResGFF.h"

namespace {

constexpr int kElements = 1000;
constexpr int kFieldsPerElement = 20;

char g_labels[kFieldsPerElement][16];

std::vector<uint8_t> MakeFile(int elements = kElements) {
    for (int f = 0; f < kFieldsPerElement; ++f) {
        std::snprintf(g_labels[f], sizeof(g_labels[f]), "Field%02d", f);
    }
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "GIT ", "V3.2");
    CResList list;
    gff.AddList(&list, &top, "Creatures");
    for (int e = 0; e < elements; ++e) {
        CResStruct element;
        gff.AddListElement(&element, &list, 4);
        for (int f = 0; f < kFieldsPerElement; ++f) {
            switch (f % 4) {
                case 0:
                    gff.WriteFieldINT(&element, e * f, g_labels[f]);
                    break;
                case 1:
                    gff.WriteFieldFLOAT(&element, e * 0.5f, g_labels[f]);
                    break;
                case 2:
                    gff.WriteFieldCQelString(&element, CQelString("a creature tag"), g_labels[f]);
                    break;
                default:
                    gff.WriteFieldVector(&element, Vector(1, 2, 3), g_labels[f]);
                    break;
            }
        }
    }
    gff.Pack(0, 0);
    std::vector<uint8_t> bytes;
    uint32_t total = 0;
    gff.WriteGFFData(bytes, total);
    return bytes;
}

void BM_ReadTwentyThousandFields(benchmark::State& state) {
    std::vector<uint8_t> file = MakeFile();
    for (auto _ : state) {
        CResGFF gff;
        gff.LoadGFFFromMemory("GIT ", file.data(), static_cast<uint32_t>(file.size()));
        CResStruct top{0};
        CResList list;
        gff.GetList(&list, &top, "Creatures");
        uint32_t count = gff.GetListCount(&list);
        int found = 0;
        float sum = 0;
        for (uint32_t e = 0; e < count; ++e) {
            CResStruct element;
            gff.GetListElement(&element, &list, e);
            for (int f = 0; f < kFieldsPerElement; ++f) {
                switch (f % 4) {
                    case 0:
                        sum += gff.ReadFieldINT(&element, g_labels[f], found);
                        break;
                    case 1:
                        sum += gff.ReadFieldFLOAT(&element, g_labels[f], found);
                        break;
                    case 2:
                        sum += gff.ReadFieldCQelString(&element, g_labels[f], found).CStr()[0];
                        break;
                    default:
                        sum += gff.ReadFieldVector(&element, g_labels[f], found).z;
                        break;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kElements * kFieldsPerElement);
}
BENCHMARK(BM_ReadTwentyThousandFields)->Unit(benchmark::kMillisecond);

// Load and walk as above, texts only looked at in place and the labels
// turned into handles once per file, as a reader of many structs of one kind
// does; against a copy of the same bytes and a checksum of every byte.
float LoadAndWalk(const std::vector<uint8_t>& file) {
    CResGFF gff;
    gff.LoadGFFFromMemory("GIT ", file.data(), static_cast<uint32_t>(file.size()));
    CResStruct top{0};
    CResList list;
    gff.GetList(&list, &top, "Creatures");
    uint32_t count = gff.GetListCount(&list);
    CResGFFLabel labels[kFieldsPerElement];
    for (int f = 0; f < kFieldsPerElement; ++f) {
        labels[f] = gff.GetLabel(g_labels[f]);
    }
    int found = 0;
    float sum = 0;
    for (uint32_t e = 0; e < count; ++e) {
        CResStruct element;
        gff.GetListElement(&element, &list, e);
        for (int f = 0; f < kFieldsPerElement; ++f) {
            switch (f % 4) {
                case 0:
                    sum += static_cast<float>(gff.ReadFieldINT(&element, labels[f], found));
                    break;
                case 1:
                    sum += gff.ReadFieldFLOAT(&element, labels[f], found);
                    break;
                case 2:
                    sum += static_cast<float>(gff.ReadFieldStringView(&element, labels[f], found).size());
                    break;
                default:
                    sum += gff.ReadFieldVector(&element, labels[f], found).z;
                    break;
            }
        }
    }
    return sum;
}

// Every byte summed, eight at a time.
uint64_t Checksum(const std::vector<uint8_t>& bytes) {
    uint64_t sum = 0;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        sum += (word & 0x00FF00FF00FF00FFull) + ((word >> 8) & 0x00FF00FF00FF00FFull);
    }
    for (; i < bytes.size(); ++i) {
        sum += bytes[i];
    }
    return sum;
}

void BM_PairLoadWalkVsCopyChecksum(benchmark::State& state) {
    std::vector<uint8_t> file = MakeFile(static_cast<int>(state.range(0)));
    std::vector<uint8_t> copy(file.size());
    qelbench::PairTimer timer;
    for (auto _ : state) {
        double ours = timer.Ours([&] { benchmark::DoNotOptimize(LoadAndWalk(file)); });
        timer.Baseline([&] {
            std::memcpy(copy.data(), file.data(), file.size());
            benchmark::ClobberMemory();
            benchmark::DoNotOptimize(Checksum(copy));
        });
        state.SetIterationTime(ours);
    }
    timer.Report(state);
    state.counters["fields"] = static_cast<double>(state.range(0) * kFieldsPerElement);
    state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(BM_PairLoadWalkVsCopyChecksum)->Arg(250)->Arg(1000)->Arg(4000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One struct of range(0) integer fields read by label in reverse stored
// order, against reading them in stored order: the time a field should not
// grow with the width.
std::vector<uint8_t> MakeWideStruct(int width, std::vector<std::string>& labels) {
    labels.clear();
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "GIT ", "V3.2");
    for (int f = 0; f < width; ++f) {
        labels.push_back("W" + std::to_string(f));
        gff.WriteFieldINT(&top, f, labels.back().c_str());
    }
    gff.Pack(0, 0);
    std::vector<uint8_t> bytes;
    uint32_t total = 0;
    gff.WriteGFFData(bytes, total);
    return bytes;
}

void BM_PairReverseVsInOrderFields(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    std::vector<std::string> labels;
    std::vector<uint8_t> file = MakeWideStruct(width, labels);
    CResGFF gff;
    gff.LoadGFFFromMemory("GIT ", file.data(), static_cast<uint32_t>(file.size()));
    CResStruct top{0};
    qelbench::PairTimer timer;
    long sum = 0;
    for (auto _ : state) {
        int found = 0;
        double ours = timer.Ours([&] {
            for (int f = width - 1; f >= 0; --f) {
                sum += gff.ReadFieldINT(&top, labels[f].c_str(), found);
            }
        });
        timer.Baseline([&] {
            for (int f = 0; f < width; ++f) {
                sum += gff.ReadFieldINT(&top, labels[f].c_str(), found);
            }
        });
        state.SetIterationTime(ours);
    }
    if (sum != static_cast<long>(state.iterations()) * width * (width - 1)) {
        state.SkipWithError("a field was read wrong");
    }
    timer.Report(state);
    state.counters["ns_per_field_reverse"] = state.counters["ours_us"] * 1000.0 / width;
    state.counters["ns_per_field_in_order"] = state.counters["baseline_us"] * 1000.0 / width;
}
BENCHMARK(BM_PairReverseVsInOrderFields)->Arg(40)->Arg(160)->Arg(640)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Writing one struct of range(0) integer fields into a new file, against
// writing them after a field loaded from a file, where each new field is
// looked for among the struct's fields (the writer cannot know which labels
// the loaded fields use): the time a written field should not grow with the
// width.
void BM_PairWriteWideStruct(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    std::vector<std::string> labels;
    for (int f = 0; f < width; ++f) {
        labels.push_back("W" + std::to_string(f));
    }
    std::vector<uint8_t> seed;
    {
        CResGFF gff;
        CResStruct top;
        gff.CreateGFFFile(&top, "GIT ", "V3.2");
        gff.WriteFieldINT(&top, -1, "Seed");
        uint32_t total = 0;
        gff.WriteGFFData(seed, total);
    }
    qelbench::PairTimer timer;
    uint64_t fields = 0;
    for (auto _ : state) {
        double ours = timer.Ours([&] {
            CResGFF gff;
            CResStruct top;
            gff.CreateGFFFile(&top, "GIT ", "V3.2");
            gff.WriteFieldINT(&top, -1, "Seed");
            for (int f = 0; f < width; ++f) {
                gff.WriteFieldINT(&top, f, labels[f].c_str());
            }
            fields += gff.GetFieldCount(&top);
        });
        timer.Baseline([&] {
            CResGFF gff;
            gff.LoadGFFFromMemory("GIT ", seed.data(), static_cast<uint32_t>(seed.size()));
            CResStruct top{0};
            for (int f = 0; f < width; ++f) {
                gff.WriteFieldINT(&top, f, labels[f].c_str());
            }
            fields += gff.GetFieldCount(&top);
        });
        state.SetIterationTime(ours);
    }
    if (fields != 2ull * static_cast<uint64_t>(state.iterations()) * (width + 1)) {
        state.SkipWithError("a field was not written");
    }
    timer.Report(state);
    state.counters["ns_per_field_new_file"] = state.counters["ours_us"] * 1000.0 / width;
    state.counters["ns_per_field_after_loaded"] = state.counters["baseline_us"] * 1000.0 / width;
}
BENCHMARK(BM_PairWriteWideStruct)->Arg(40)->Arg(160)->Arg(640)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A saved object's pattern: a top struct of range(0) distinct labels, then a
// list of 200 elements each writing 8 fields under labels the file already
// holds. Ours: the labels the file took first; baseline: the labels it took
// last. Ratio near 1 means a known label costs the same wherever the file
// took it.
void BM_PairKnownLabelsFirstVsLast(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    std::vector<std::string> labels;
    for (int f = 0; f < width; ++f) {
        labels.push_back("Label" + std::to_string(f));
    }
    auto write = [&](int firstLabel) {
        CResGFF gff;
        CResStruct top;
        gff.CreateGFFFile(&top, "UTC ", "V3.2");
        for (int f = 0; f < width; ++f) {
            gff.WriteFieldINT(&top, f, labels[f].c_str());
        }
        CResList list;
        gff.AddList(&list, &top, "Items");
        for (int e = 0; e < 200; ++e) {
            CResStruct element;
            gff.AddListElement(&element, &list, 0);
            for (int f = firstLabel; f < firstLabel + 8; ++f) {
                gff.WriteFieldINT(&element, e, labels[f].c_str());
            }
        }
        return gff.GetFieldCount(&top);
    };
    qelbench::PairTimer timer;
    for (auto _ : state) {
        double ours = timer.Ours([&] { benchmark::DoNotOptimize(write(0)); });
        timer.Baseline([&] { benchmark::DoNotOptimize(write(width - 8)); });
        state.SetIterationTime(ours);
    }
    timer.Report(state);
}
BENCHMARK(BM_PairKnownLabelsFirstVsLast)->Arg(40)->Arg(400)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A saved object's lists: 200 elements added to a list after range(0)
// fields of its owner (ours) against the same list as the owner's first
// field (baseline). Each element finds the list's field in its owner again;
// ratio near 1 means that costs the same wherever the field stands.
void BM_PairListAfterWideStruct(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    std::vector<std::string> labels;
    for (int f = 0; f < width; ++f) {
        labels.push_back("Wide" + std::to_string(f));
    }
    auto write = [&](bool listFirst) {
        CResGFF gff;
        CResStruct top;
        CResList list;
        gff.CreateGFFFile(&top, "UTC ", "V3.2");
        if (listFirst) {
            gff.AddList(&list, &top, "SkillList");
        }
        for (int f = 0; f < width; ++f) {
            gff.WriteFieldINT(&top, f, labels[f].c_str());
        }
        if (!listFirst) {
            gff.AddList(&list, &top, "SkillList");
        }
        for (int e = 0; e < 200; ++e) {
            CResStruct element;
            gff.AddListElement(&element, &list, 0);
            gff.WriteFieldBYTE(&element, static_cast<uint8_t>(e), "Rank");
        }
        return gff.GetListCount(&list);
    };
    qelbench::PairTimer timer;
    uint64_t elements = 0;
    for (auto _ : state) {
        double ours = timer.Ours([&] { elements += write(false); });
        timer.Baseline([&] { elements += write(true); });
        state.SetIterationTime(ours);
    }
    if (elements != 400ull * static_cast<uint64_t>(state.iterations())) {
        state.SkipWithError("an element was not written");
    }
    timer.Report(state);
}
BENCHMARK(BM_PairListAfterWideStruct)->Arg(40)->Arg(400)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
