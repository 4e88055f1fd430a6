#include "CQVSCombatAttackData.h"

CQVSCombatAttackData::CQVSCombatAttackData() = default;

CQVSCombatAttackData::~CQVSCombatAttackData() = default;

int CQVSCombatAttackData::SaveData(CResGFF*, CResStruct*) {
    return 1;
}

int CQVSCombatAttackData::LoadData(CResGFF*, CResStruct*) {
    return 0;
}
