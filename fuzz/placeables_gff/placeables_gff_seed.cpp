// Writes seed files for the trigger and placeable fuzz target: a trap trigger
// with a square outline, a transition, and a placeable with an item list.
#include <string>

#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

std::string TriggerBytes(int type) {
    CQVSTrigger trigger(1);
    const Vector square[4] = {Vector(0, 0, 0), Vector(4, 0, 0), Vector(4, 4, 0), Vector(0, 4, 0)};
    trigger.SetPolygon(square, 4);
    trigger.m_bTrap = type == 2;
    trigger.m_bAreaTransition = type == 1;
    trigger.m_sLinkedToModule = "mod_b";
    return qeltest::WriteGffBytes("UTT ",
                                  [&](CResGFF& gff, CResStruct& top) { trigger.SaveTrigger(&gff, &top); });
}

std::string PlaceableBytes() {
    CQVSPlaceable placeable(2);
    placeable.m_bHasInventory = 1;
    placeable.m_lItems.Add(0x100);
    placeable.m_lItems.Add(0x101);
    std::string bytes = qeltest::WriteGffBytes(
        "UTP ", [&](CResGFF& gff, CResStruct& top) { placeable.SavePlaceable(&gff, &top); });
    placeable.m_lItems.SetSize(0);
    return bytes;
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(argc, argv,
                                    {{"trap.utt", TriggerBytes(2)},
                                     {"transition.utt", TriggerBytes(1)},
                                     {"container.utp", PlaceableBytes()}});
}
