// Loads the input as a GFF and reads its top struct as a saved effect and as
// the parent of a combat summary; then copies, links and saves the effect.
#include <cstddef>
#include <cstdint>

#include "../common/FuzzScratch.h"
#include "../common/FuzzSeeds.h"
#include "../common/FuzzServerObjects.h"
#include "CCombatInformation.h"
#include "CGameEffect.h"
#include "GffWriter.h"

// The warnings the loads write go to a log in a scratch folder of the run,
// not to the user's own.
extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    qelfuzz::WriteSeedsIfAsked((*argv)[0]);
    qelfuzz::ScratchUserFolders("fuzz_effect_gff");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResGFF gff;
    CResStruct top;
    if (!qelfuzz::LoadGffInput(data, size, gff, top)) {
        return 0;
    }
    CGameEffect* effect = new CGameEffect(0);
    effect->LoadGameEffect(&gff, &top);
    for (int i = -1; i <= effect->GetNumIntegers(); ++i) {
        effect->SetInteger(i, effect->GetInteger(i) + 1);
    }
    CGameEffect link(0);
    CGameEffect* copy = new CGameEffect(effect);
    copy->CopyEffect(effect, 0);
    link.SetLinked(effect, copy);
    (void)link.GetEffectTypeScriptConstant();
    qeltest::WriteGffBytes("TST ", [&](CResGFF& out, CResStruct& outTop) { link.SaveGameEffect(&out, &outTop); });

    CCombatInformation info;
    if (info.LoadData(&gff, &top)) {
        qeltest::WriteGffBytes("TST ", [&](CResGFF& out, CResStruct& outTop) { info.SaveData(&out, &outTop); });
    }
    return 0;
}
