#include "CQVMiniEnemy.h"

#include "CResGFF.h"

int CQVMiniEnemy::Load(CResGFF* gff, const CResStruct* enemy) {
    const int result = CQVTrackFollower::Load(gff, enemy);
    int found = 0;
    m_bTrigger = gff->ReadFieldBYTE(enemy, "Trigger", found, 0);
    return result;
}

void CQVMiniEnemy::SetLooping(int32_t count) {
    if (count == 1 || count == -1) {
        m_nLoops = count;
    }
}
