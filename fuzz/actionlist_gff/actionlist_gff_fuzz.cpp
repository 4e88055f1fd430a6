// Loads the input as a GFF and restores an object's state from its top
// struct: the effect list, the action queue with its parameters, and a
// script location and talent; then saves the object again.
#include <cstddef>
#include <cstdint>

#include "../common/FuzzScratch.h"
#include "../common/FuzzSeeds.h"
#include "../common/FuzzServerObjects.h"
#include "CGameEffect.h"
#include "CScriptLocation.h"
#include "CScriptTalent.h"
#include "GffWriter.h"

// The warnings the loads write go to a log in a scratch folder of the run,
// not to the user's own.
extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    qelfuzz::WriteSeedsIfAsked((*argv)[0]);
    qelfuzz::ScratchUserFolders("fuzz_actionlist_gff");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    qelfuzz::PlainObject object;
    object.LoadObjectState(&gff, &top);
    CScriptLocation location;
    location.LoadLocation(&gff, &top);
    CScriptTalent talent;
    talent.LoadTalent(&gff, &top);
    qeltest::WriteGffBytes("TST ",
                           [&](CResGFF& out, CResStruct& outTop) { object.SaveObjectState(&out, &outTop); });
    return 0;
}
