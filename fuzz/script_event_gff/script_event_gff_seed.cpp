// Writes saved script events and engine structures into the corpus folder
// given as the argument.
#include <string>
#include <vector>

#include "CGameEffect.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptEvent.h"
#include "CScriptLocation.h"
#include "CScriptTalent.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

// Each object is built in memory and saved through a WriteGffBytes callback into a GFF image of
// its own, and the images are gathered under file names until WriteSeedCorpus gets the whole list.
// The filled event is saved twice, once by its own SaveEvent and once through the command table as
// structure 1, so its fields must be set before both.
int QelWriteSeedCorpus(int argc, char** argv) {
    std::vector<qeltest::NamedSeed> seeds;
    CScriptEvent full;
    full.m_nType = 7;
    full.SetInteger(0, 2);
    full.SetInteger(1, -5);
    full.SetFloat(0, 1.5f);
    // String index 1 is set without index 0, unlike the integers, floats and object ids, which
    // start at 0.
    full.SetString(1, "matched");
    full.SetObjectID(0, 0x7F000000);
    full.SetObjectID(1, 12);
    seeds.push_back({"event_full.gff", qeltest::WriteGffBytes("EVT ", [&](CResGFF& gff, CResStruct& top) {
                         full.SaveEvent(&gff, &top);
                     })});
    CScriptEvent empty;
    empty.m_nType = 22;
    seeds.push_back({"event_empty.gff", qeltest::WriteGffBytes("EVT ", [&](CResGFF& gff, CResStruct& top) {
                         empty.SaveEvent(&gff, &top);
                     })});
    CQVVirtualMachineCommands commands;
    CGameEffect effect(1);
    effect.m_nType = 38;
    effect.SetInteger(0, 3);
    CScriptLocation location;
    location.m_vPosition = Vector(1.0f, 2.0f, 3.0f);
    CScriptTalent talent;
    talent.m_nType = 1;
    // The position here is the structure number passed to SaveGameDefinedStructure: 0 effect, 1
    // event, 2 location, 3 talent. The pointers are void, so the compiler can't catch a wrong
    // order.
    void* structures[4] = {&effect, &full, &location, &talent};
    for (int number = 0; number < 4; ++number) {
        seeds.push_back({"structure" + std::to_string(number) + ".gff",
                         qeltest::WriteGffBytes("STK ", [&](CResGFF& gff, CResStruct& top) {
                             commands.SaveGameDefinedStructure(number, structures[number], &gff, &top);
                         })});
    }
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
