// Writes door files into the corpus folder given as the argument: a plain
// closed door and a locked, trapped transition door.
#include <string>

#include "../common/FuzzServerObjects.h"
#include "CQVSDoor.h"
#include "SeedCorpus.h"

namespace {

// A save that returns 0 gives an empty string, so the seed would be an empty file and no error
// would be reported.
std::string DoorBytes(CQVSDoor& door) {
    return qelfuzz::SavedGffBytes("UTD ",
                                  [&](CResGFF* gff, CResStruct* top) { return door.SaveDoor(gff, top); });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    // Set before either door is made, because objects reach the object table through these server
    // calls.
    qelfuzz::UseObjectTable();
    CQVSDoor plain;
    plain.m_sTag = "plain_door";
    // Lock, trap and link fields are filled in because the harness asks each loaded door for its
    // open-lock DC, disarm DC and linked object.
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
    return qeltest::WriteSeedCorpus(
        argc, argv, {{"plain.utd", DoorBytes(plain)}, {"transition.utd", DoorBytes(transition)}});
}
