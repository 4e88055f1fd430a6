// Writes seed files for the combat summary fuzz target: a default record,
// one with both lists, and a struct with a few of its fields only.
#include "CCombatInformation.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

int QelWriteSeedCorpus(int argc, char** argv) {
    CCombatInformation plain;
    CCombatInformation full;
    full.m_nNumAttacks = 3;
    full.m_nOnHandAttackModifier = -2;
    full.m_bOffHandWeaponEquipped = 1;
    full.m_nRightEquip = 12;
    full.m_sLeftString = "blade";
    full.m_nDamageDie = 8;
    // Sized before the indexed write below; entry 0 keeps its defaults, so the saved list holds
    // one untouched node and one with modifier 4.
    full.m_lAttackList.resize(2);
    full.m_lAttackList[1].m_nModifier = 4;
    full.m_lDamageList.resize(1);
    full.m_lDamageList[0].m_nModifierType = 5;
    return qeltest::WriteSeedCorpus(
        argc, argv,
        {{"default.gff", qeltest::WriteGffBytes("TST ", [&](CResGFF& g, CResStruct& t) { plain.SaveData(&g, &t); })},
         {"lists.gff", qeltest::WriteGffBytes("TST ", [&](CResGFF& g, CResStruct& t) { full.SaveData(&g, &t); })},
         {"partial.gff", qeltest::WriteGffBytes("TST ", [](CResGFF& g, CResStruct& t) {
              // Built by hand instead of through SaveData, so that fields can be left out. Each
              // handle is filled by the call that adds it to its parent (info, then list, then
              // element), so that call must come before any write through it.
              CResStruct info;
              CResList list;
              CResStruct element;
              g.AddStructToStruct(&info, &t, "CombatInfo", CCombatInformation::kStructId);
              g.WriteFieldBYTE(&info, 2, "NumAttacks");
              g.AddList(&list, &info, "DamageList");
              g.AddListElement(&element, &list, CCombatInformation::kDamageNodeStructId);
              // The element's only field; a negative value needs the signed CHAR writer, unlike
              // the BYTE used for NumAttacks.
              g.WriteFieldCHAR(&element, -1, "Modifier");
          })}});
}
