// Reading a 20,000-field file in full: load from bytes, walk a list of 1,000
// structs and read each one's 20 fields by label.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "CResGFF.h"

namespace {

constexpr int kElements = 1000;
constexpr int kFieldsPerElement = 20;

char g_labels[kFieldsPerElement][16];

std::vector<uint8_t> MakeFile() {
    for (int f = 0; f < kFieldsPerElement; ++f) {
        std::snprintf(g_labels[f], sizeof(g_labels[f]), "Field%02d", f);
    }
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "GIT ", "V3.2");
    CResList list;
    gff.AddList(&list, &top, "Creatures");
    for (int e = 0; e < kElements; ++e) {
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

}  // namespace

BENCHMARK_MAIN();
