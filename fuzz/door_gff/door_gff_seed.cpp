// Writes door files into the corpus folder given as the argument: a plain
// closed door and a locked, trapped transition door.
#include <cstdio>
#include <string>
#include <vector>

#include "CGameObjectArray.h"
#include "CQVSDoor.h"
#include "CResGFF.h"
#include "CResStruct.h"

namespace {

CGameObjectArray* g_table = nullptr;

bool WriteDoor(const std::string& path, CQVSDoor& door) {
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateGFFFile(&top, "UTD ", "V2.0") || !door.SaveDoor(&gff, &top)) {
        return false;
    }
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
        std::fprintf(stderr, "usage: door_gff_seed <corpus folder>\n");
        return 2;
    }
    CGameObjectArray table(1);
    g_table = &table;
    CQVSObject::ServerCalls calls = {};
    calls.GetObjectArray = [] { return g_table; };
    CQVSObject::SetServerCalls(calls);
    std::string folder = argv[1];
    CQVSDoor plain;
    plain.m_sTag = "plain_door";
    CQVSDoor transition;
    transition.m_sTag = "harbour_gate";
    transition.m_bLocked = 1;
    transition.m_bKeyRequired = 1;
    transition.m_sKeyName = "gate_key";
    transition.m_nOpenLockDiff = 4;
    transition.m_nOpenLockDC = 25;
    transition.m_bTrapFlag = 1;
    transition.m_nTrapType = 3;
    transition.m_nHardness = 5;
    transition.m_nLinkedToFlags = 2;
    transition.m_sLinkedTo = "wp_arrive";
    transition.m_sLinkedToModule = "harbour";
    transition.m_sScripts[CQVSDoor::SCRIPT_ON_OPEN] = "gate_open";
    bool ok = WriteDoor(folder + "/plain.utd", plain) && WriteDoor(folder + "/transition.utd", transition);
    return ok ? 0 : 1;
}
