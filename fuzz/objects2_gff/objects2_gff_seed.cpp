// Writes seed files for the waypoint and sound-object fuzz target: a
// waypoint with a map note and a sound object with a few sounds.
#include <cstdio>
#include <string>
#include <vector>

#include "CQVSSoundObject.h"
#include "CQVSWaypoint.h"
#include "CResGFF.h"

namespace {

bool Write(const std::string& path, CQVSWaypoint* waypoint, CQVSSoundObject* sound) {
    CResGFF gff;
    CResStruct top;
    gff.CreateGFFFile(&top, "UTW ", "V2.0");
    if (waypoint != nullptr) {
        waypoint->SaveWaypoint(&gff, &top);
    }
    if (sound != nullptr) {
        sound->Save(&gff, &top);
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
        std::fprintf(stderr, "usage: %s corpus-folder\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    CQVSWaypoint waypoint(1);
    waypoint.m_sTag = CQelString("wp_start");
    waypoint.m_sLocalizedName.AddString(0, CQelString("Start"));
    waypoint.m_bHasMapNote = 1;
    waypoint.m_bMapNoteEnabled = 1;
    waypoint.m_sMapNote.AddString(0, CQelString("Here"));
    waypoint.SetOrientation(Vector(0.0f, 1.0f, 0.0f));
    CQVSSoundObject sound(2);
    sound.m_sTag = CQelString("brook");
    sound.m_aSounds.Add(CResRef("as_water1"));
    sound.m_aSounds.Add(CResRef("as_water2"));
    bool ok = Write(folder + "/waypoint.gff", &waypoint, nullptr) &&
              Write(folder + "/sound.gff", nullptr, &sound) && Write(folder + "/both.gff", &waypoint, &sound);
    return ok ? 0 : 1;
}
