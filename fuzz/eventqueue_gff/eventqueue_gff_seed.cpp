// Writes saved event queues into the corpus folder given as the argument:
// every event kind with its data, and a short queue of data-less events.
#include <cstdio>
#include <string>
#include <vector>

#include "CQVSSpellScriptData.h"
#include "CResGFF.h"
#include "CServerAIBodyBagInfo.h"
#include "CServerAIMaster.h"

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

std::vector<uint8_t> Save(CServerAIMaster& master) {
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "GIT ", "V3.2");
    master.SaveEventQueue(&gff, &top);
    std::vector<uint8_t> bytes;
    uint32_t total = 0;
    gff.WriteGFFData(bytes, total);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 1;
    }
    std::string folder = argv[1];
    CServerAIMaster master;
    for (uint32_t kind = 0; kind <= 28; ++kind) {
        void* data = nullptr;
        switch (CServerAIEventNode::GetDataForm(kind)) {
            case CServerAIEventNode::DATA_SPELL_SCRIPT:
                data = new CQVSSpellScriptData;
                break;
            case CServerAIEventNode::DATA_BODY_BAG:
                data = new CServerAIBodyBagInfo;
                break;
            case CServerAIEventNode::DATA_NUMBER_BYTE:
            case CServerAIEventNode::DATA_NUMBER_INT:
            case CServerAIEventNode::DATA_NUMBER_DWORD:
                data = CServerAIEventNode::NumberToData(kind * 3);
                break;
            default:
                break;
        }
        master.AddEventAbsoluteTime(kind % 5, kind * 100, kind, 100 + kind, kind, data);
    }
    bool ok = WriteFile(folder + "/all_kinds.gff", Save(master));
    master.ClearEventQueue();
    for (uint32_t i = 0; i < 4; ++i) {
        master.AddEventAbsoluteTime(4 - i, 0, i, i, CServerAIMaster::EVENT_CLOSE_OBJECT, nullptr);
    }
    ok = WriteFile(folder + "/ordered.gff", Save(master)) && ok;
    return ok ? 0 : 1;
}
