// Writes seed files for the effect fuzz target: a plain effect, a damage
// effect in the older 20-integer layout, and a struct holding a combat
// summary with attack and damage modifiers.
#include <string>

#include "CCombatInformation.h"
#include "CGameEffect.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    CGameEffect plain(1);
    plain.m_nType = 36;
    plain.SetDurationType(CGameEffect::DURATION_TYPE_TEMPORARY);
    plain.SetInteger(1, 4);
    plain.SetFloat(0, 1.0f);
    plain.SetString(0, CQelString("s"));
    plain.SetObjectID(0, 5);
    CGameEffect damage(1);
    damage.m_nType = 38;
    damage.SetNumIntegers(20);
    for (int i = 0; i < 20; ++i) {
        damage.SetInteger(i, i + 1);
    }
    CCombatInformation info;
    info.m_nNumAttacks = 2;
    info.m_sLeftString = CQelString("blade");
    info.m_lAttackList.push_back({2, 0, 1, 0, 3});
    info.m_lDamageList.push_back({-1, 4, 1, 2, 0});
    return qeltest::WriteSeedCorpus(
        argc, argv,
        {{"effect.gff", qeltest::WriteGffBytes("TST ", [&](CResGFF& g, CResStruct& t) { plain.SaveGameEffect(&g, &t); })},
         {"damage20.gff",
          qeltest::WriteGffBytes("TST ", [&](CResGFF& g, CResStruct& t) { damage.SaveGameEffect(&g, &t); })},
         {"combatinfo.gff",
          qeltest::WriteGffBytes("TST ", [&](CResGFF& g, CResStruct& t) { info.SaveData(&g, &t); })}});
}
