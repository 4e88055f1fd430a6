// Writes seed files for the action-list and effect-list fuzz target: a
// saved object with queued actions of every parameter type and a few effects.
#include <string>

#include "../common/FuzzServerObjects.h"
#include "CGameEffect.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

// Builds two saved objects, one left as constructed and one filled with actions and effects, and
// writes each as GFF bytes. Both go through the same SaveObjectState that the fuzz target calls
// after loading, so the seeds have the layout its load expects.
std::string StateBytes(qelfuzz::PlainObject& object) {
    return qeltest::WriteGffBytes("TST ",
                                  [&](CResGFF& gff, CResStruct& top) { object.SaveObjectState(&gff, &top); });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    qelfuzz::PlainObject empty;
    qelfuzz::PlainObject full;
    int32_t number = 42;
    float real = 1.5f;
    int32_t id = 0x7F000000;
    CQelString text("hello");
    // Runs parallel to values: the pointers are untyped, so each code here must match the type of
    // the variable at the same index.
    const uint32_t types[] = {1, 2, 3, 4};
    void* const values[] = {&number, &real, &id, &text};
    full.AddAction(37, 0xFFFF, types, values, 4);
    // A count of 1 passes just the first pair, the integer 42.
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
    return qeltest::WriteSeedCorpus(argc, argv,
                                    {{"empty.gff", StateBytes(empty)}, {"object.gff", StateBytes(full)}});
}
