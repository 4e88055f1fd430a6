// Writes seed files for the waypoint and sound-object fuzz target: a
// waypoint with a map note and a sound object with a few sounds.
#include <string>

#include "CQVSSoundObject.h"
#include "CQVSWaypoint.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

// Either pointer may be null, and that object is then left out, so one helper builds all three
// files. When both are given they write into the same top struct, which is also where the fuzz
// target reads both from.
std::string Bytes(CQVSWaypoint* waypoint, CQVSSoundObject* sound) {
    return qeltest::WriteGffBytes("UTW ", [&](CResGFF& gff, CResStruct& top) {
        if (waypoint != nullptr) {
            waypoint->SaveWaypoint(&gff, &top);
        }
        if (sound != nullptr) {
            sound->Save(&gff, &top);
        }
    });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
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
    // The first two files hold one object's fields alone, so loading the other object from them
    // meets absent fields; the third offers both sets at once.
    return qeltest::WriteSeedCorpus(argc, argv,
                                    {{"waypoint.gff", Bytes(&waypoint, nullptr)},
                                     {"sound.gff", Bytes(nullptr, &sound)},
                                     {"both.gff", Bytes(&waypoint, &sound)}});
}
