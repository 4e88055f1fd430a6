/*
 * Adds to the track follower an aiming gun bank, a trigger flag and a limit on loop counts.
 */
#include "CQVMiniEnemy.h"

#include "CQVMGTargettingGunBank.h"
#include "CQVMiniGame.h"
#include "CQVMiniPlayer.h"
#include "CResGFF.h"

int CQVMiniEnemy::LoadGun(CResGFF* gff, const CResStruct* gun) {
    GunEntry entry;
    if (!ReadGunEntry(gff, gun, 1, entry)) {
        return 0;
    }
    // The player has to exist before the enemies load, as the bank takes its target's id once,
    // when made.
    CQVMiniPlayer* target = m_pGame != nullptr ? m_pGame->GetPlayer() : nullptr;
    CQVMGTargettingGunBank* bank = new CQVMGTargettingGunBank(this, entry.m_cBulletModel, entry.m_cGunModel,
                                                              entry.m_cBullet, entry.m_cParameters, target);
    bank->SetFireSound(entry.m_cFireSound);
    PutGunBank(entry.m_nBankId, bank);
    return 1;
}

int CQVMiniEnemy::Load(CResGFF* gff, const CResStruct* enemy) {
    const int result = CQVTrackFollower::Load(gff, enemy);
    int found = 0;
    // Read whatever the base load returned; a missing field gives 0.
    m_bTrigger = gff->ReadFieldBYTE(enemy, "Trigger", found, 0);
    return result;
}

void CQVMiniEnemy::SetLooping(int32_t count) {
    if (count == 1 || count == -1) {
        m_nLoops = count;
    }
}
