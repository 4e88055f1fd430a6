// Writes seed files for the action-list and effect-list fuzz target: a
// saved object with queued actions of every parameter type and a few effects.
#include <cstdio>
#include <string>
#include <vector>

#include "CGameEffect.h"
#include "CQVSObject.h"
#include "CResGFF.h"

namespace {

class SeedObject : public CQVSObject {
public:
    SeedObject() : CQVSObject(OBJECT_TYPE_PLACEABLE, 1) {}
    void AIUpdate() override {}
    void EventHandler(uint32_t, uint64_t, void*, uint32_t, uint32_t) override {}
};

bool Write(const std::string& path, SeedObject& object) {
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "TST ", "V2.0");
    object.SaveObjectState(&gff, &top);
    std::vector<uint8_t> bytes;
    uint32_t total = 0;
    if (!gff.WriteGFFData(bytes, total)) {
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    SeedObject empty;
    SeedObject full;
    int32_t number = 42;
    float real = 1.5f;
    int32_t id = 0x7F000000;
    CQelString text("hello");
    const uint32_t types[] = {1, 2, 3, 4};
    void* const values[] = {&number, &real, &id, &text};
    full.AddAction(37, 0xFFFF, types, values, 4);
    full.AddAction(30, 0xFFFE, types, values, 1);
    for (uint16_t type : {12, 2, 7}) {
        CGameEffect* effect = new CGameEffect(1);
        effect->m_nType = type;
        effect->SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
        effect->SetInteger(2, 12);
        effect->SetFloat(0, 1.0f);
        effect->SetString(0, CQelString("s"));
        effect->SetObjectID(0, 5);
        full.ApplyEffect(effect, 1, 0);
    }
    bool ok = Write(folder + "/empty.gff", empty) && Write(folder + "/object.gff", full);
    return ok ? 0 : 1;
}
