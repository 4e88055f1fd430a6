// The frame's hit tests of the mini-game. Every test is swept: it uses an
// object's step from its previous to its current position, so that fast
// bullets and crossing vehicles cannot pass each other between frames.
#include <algorithm>
#include <cmath>
#include <strings.h>

#include "CQVMGObstacle.h"
#include "CQVMGModels.h"
#include "CQVMiniEnemy.h"
#include "CQVMiniGame.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVMiniGameServices.h"
#include "CQVMiniPlayer.h"

namespace {

const float kHitQuarterTurn = 1.5707963f;
const int kExplodeFlags = 3;
const int kBumpPasses = 3;
// Modules where a hit bullet vanishes without its explosion, and the one
// turret module whose bullets also hit the scene and the area's objects.
const char* const kNoExplosionModules[] = {"505ZEL", "module000"};
const char kWorldHitModule[] = "107DUN";

}  // namespace

int CQVMiniGame::IsModule(const char* name) const {
    // The comparison ignores case, so the module name may come in either case.
    const CResRef module =
        g_cQVMiniGameServices.GetModuleName != nullptr ? g_cQVMiniGameServices.GetModuleName() : CResRef();
    return strcasecmp(module.GetResRefStr(), name) == 0;
}

CQVMGModel* CQVMiniGame::GetBullet(int index) const {
    return index >= 0 && index < GetBulletCount() ? m_lBullets[static_cast<size_t>(index)]->Get() : nullptr;
}

void CQVMiniGame::BulletDie(CQVMGModel* bullet, const char*, void* data) {
    CQVMiniGame* game = static_cast<CQVMiniGame*>(data);
    if (game != nullptr) {
        // The call comes out of the model's own animation event, so the model is queued for the
        // next update and not deleted here.
        game->DeleteModelLater(bullet);
    }
}

QVMGBulletStep QVMGStepOf(CQVMGModel* bullet) {
    QVMGBulletStep step;
    if (bullet == nullptr) {
        // A null bullet gives the default step, whose flying flag of 0 makes HitCheckBulletPart
        // report no hit.
        return step;
    }
    step.m_pBullet = bullet;
    step.m_bFlying = QVMGModels().GetBulletFlight(bullet, &step.m_nShooter, &step.m_cBullet) ? 1 : 0;
    step.m_vFrom = QVMGModels().PreviousPosition(bullet);
    step.m_vTo = QVMGModels().Position(bullet);
    return step;
}

int CQVMiniGame::HitCheckBullet(CQVMGModel* bullet, CQVMGModel* target, CQVMiniGameObject* object) {
    return HitCheckBulletPart(QVMGStepOf(bullet), target,
                              target != nullptr ? QVMGModels().Part(target, "root") : nullptr, object);
}

// Tests the segment from the previous to the current position against the target's root part. On a
// hit the order is fixed: record it, run the object's handler, then explode or delete the bullet.
// A return of 1 means the bullet is used up, and DoHitCheck then drops its record.
int CQVMiniGame::HitCheckBulletPart(const QVMGBulletStep& step, CQVMGModel* target, CQVMGPart* root,
                                    CQVMiniGameObject* object) {
    if (!step.m_bFlying || root == nullptr || target == nullptr || object == nullptr) {
        return 0;
    }
    QVMGPartHit hit;
    if (!QVMGModels().HitCheckPart(target, root, step.m_vFrom, step.m_vTo, &hit)) {
        return 0;
    }
    CQVMGModel* bullet = step.m_pBullet;
    const Vector point = hit.m_vPoint;
    const Vector normal = hit.m_vNormal;
    // Recorded before OnHitBullet, so the bullet, shooter, part and point of this hit are in place
    // when the handler runs.
    object->RecordBulletHit(step.m_cBullet, step.m_nShooter, CQelString(hit.m_pPart), point);
    // The handler may run scripts: the bullet is looked at again after.
    CQVMGModelWatch alive(bullet);
    object->OnHitBullet(0);
    bullet = alive.Get();
    if (bullet == nullptr) {
        // The handler got rid of the bullet itself; the hit still counts, and the pointer must not
        // be touched again.
        return 1;
    }
    const bool quiet = IsModule(kNoExplosionModules[0]) || IsModule(kNoExplosionModules[1]);
    // A quiet module doesn't even start the animation. A bullet whose animation can't be played
    // takes the same branch and is deleted at once.
    if (!quiet && QVMGModels().PlayAnimation(bullet, "explode", 1.0f, kExplodeFlags)) {
        QVMGModels().DropBehavior(bullet);
        QVMGModels().AddEventHandler(bullet, BulletDie, "doneexplode", this);
        // Watches whose model is gone are cleared out before the new one is added, which keeps the
        // list from growing with every explosion. Walking backwards lets an erase leave the
        // indices still to come unchanged.
        for (size_t i = m_lBursting.size(); i-- > 0;) {
            if (m_lBursting[i]->Get() == nullptr) {
                delete m_lBursting[i];
                m_lBursting.erase(m_lBursting.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        m_lBursting.push_back(new CQVMGModelWatch(bullet));
        // A zero normal has no direction: the explosion keeps the plain turn.
        const Quaternion facing = dot(normal, normal) > 0.0f ? pointto(normal) : Quaternion();
        AddExplodingBullet(bullet, point, Quaternion(xaxis, kHitQuarterTurn) * facing);
    } else {
        QVMGModels().AttachToScene(bullet, nullptr);
        QVMGModels().Delete(bullet);
    }
    return 1;
}

// Tries the player, then enemies, then obstacles, then, in one turret module, the scene and the
// area's objects. The first hit returns 1 and skips the rest; 0 keeps the bullet in the list for
// the next frame.
int CQVMiniGame::HitCheckOneBullet(CQVMGModel* bullet) {
    // A hit handled ends the tests of the bullet, so one reading of its
    // step serves them all.
    const QVMGBulletStep step = QVMGStepOf(bullet);
    if (m_pPlayer != nullptr && m_pPlayer->DoBulletHitCheck(step)) {
        return 1;
    }
    CQVMiniGameObjectArray* table = Table();
    CQVMGModelWatch alive(bullet);
    for (size_t i = m_lEnemies.size(); i-- > 0 && alive.Get() != nullptr;) {
        // Handlers can shorten the list during the walk. If five entries shrink to two while i is
        // 4, indices 3 and 2 are skipped and the walk resumes at 1.
        if (i >= m_lEnemies.size()) {
            continue;
        }
        CQVMiniGameObject* object =
            table != nullptr ? table->GetMiniGameObject(m_lEnemies[i], CQVMiniGameObjectArray::KIND_ENEMY) : nullptr;
        if (object == nullptr) {
            // An id whose object is gone is dropped here, so the enemy list cleans itself as
            // bullets are tested.
            m_lEnemies.erase(m_lEnemies.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (object->AsFollower()->DoBulletHitCheck(step)) {
            return 1;
        }
    }
    for (size_t i = m_lObstacles.size(); i-- > 0 && alive.Get() != nullptr;) {
        if (i >= m_lObstacles.size()) {
            continue;
        }
        const uint32_t id = m_lObstacles[i];
        CQVMiniGameObject* object =
            table != nullptr ? table->GetMiniGameObject(id, CQVMiniGameObjectArray::KIND_OBSTACLE) : nullptr;
        if (object == nullptr) {
            m_lObstacles.erase(m_lObstacles.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        CQVMGObstacle* obstacle = object->AsObstacle();
        CQVMGModel* model = obstacle->GetModel();
        // The obstacle's stored root part is passed in, which saves a lookup by name for each
        // bullet and obstacle.
        if (model == nullptr || !HitCheckBulletPart(step, model, obstacle->m_pModelRoot, obstacle)) {
            continue;
        }
        // A bullet destroys any obstacle it hits.
        QVMGModels().DisableAlwaysRender(model);
        // Searched by id and not erased at i, since the hit handler may have moved or removed the
        // entry.
        auto listed = std::find(m_lObstacles.begin(), m_lObstacles.end(), id);
        if (listed != m_lObstacles.end()) {
            m_lObstacles.erase(listed);
        }
        // The pointer is only compared, not followed, until the game's own list shows that it
        // still holds the object; a handler may have had it deleted already.
        if (std::find(m_lObjects.begin(), m_lObjects.end(), object) != m_lObjects.end()) {
            if (CQVMGModel* shown = obstacle->GetModel()) {
                // The model leaves the scene before its obstacle is deleted. Unlike
                // RemoveObstacle, this path doesn't keep the object until the game ends.
                QVMGModels().AttachToScene(shown, nullptr);
            }
            DeleteObject(object);
        }
        return 1;
    }
    // A bullet that vanished without a reported hit also returns 0; its record is dropped by the
    // next DoHitCheck, which finds the watch empty.
    if (alive.Get() == nullptr || m_nGameType != GAME_TURRET || !IsModule(kWorldHitModule)) {
        return 0;
    }
    const CQVMiniGameServices& s = g_cQVMiniGameServices;
    const Vector from = QVMGModels().PreviousPosition(bullet);
    const Vector to = QVMGModels().Position(bullet);
    // A previous position of exactly (0, 0, 0) skips only the scene test; the test against the
    // area's objects still runs.
    if (!(from == Vector(0.0f, 0.0f, 0.0f)) && s.SceneHitCheck != nullptr && s.SceneHitCheck(m_pArea, to, from)) {
        QVMGModels().AttachToScene(bullet, nullptr);
        QVMGModels().Delete(bullet);
        return 1;
    }
    uint32_t shooter = 0;
    CQVMGBullet flight;
    // The flight record is read again for its damage, which the service needs to apply to what the
    // bullet strikes.
    if (QVMGModels().GetBulletFlight(bullet, &shooter, &flight) && s.HitCheckAreaObjects != nullptr &&
        s.HitCheckAreaObjects(bullet, from, to, flight.m_nDamage)) {
        QVMGModels().AttachToScene(bullet, nullptr);
        QVMGModels().Delete(bullet);
        return 1;
    }
    return 0;
}

// Bullets go first and are tested even when the player is dying; the obstacle and enemy tests need
// a living player. Both lists are walked backwards with a bounds check, as hits can change them.
void CQVMiniGame::DoHitCheck() {
    for (size_t i = m_lBullets.size(); i-- > 0;) {
        if (i >= m_lBullets.size()) {
            continue;
        }
        CQVMGModelWatch* record = m_lBullets[i];
        CQVMGModel* bullet = record->Get();
        // A bullet already gone is dropped without any test, by the same path as one that hit.
        if (bullet == nullptr || HitCheckOneBullet(bullet)) {
            // Handlers may have added bullets: the record is found again.
            auto it = std::find(m_lBullets.begin(), m_lBullets.end(), record);
            if (it != m_lBullets.end()) {
                m_lBullets.erase(it);
            }
            delete record;
        }
    }
    if (m_pPlayer == nullptr || m_pPlayer->IsDying()) {
        return;
    }
    CQVMiniGameObjectArray* table = Table();
    for (size_t i = m_lObstacles.size(); i-- > 0;) {
        // The player is checked again on each turn, because handling the previous obstacle may
        // have removed it.
        if (i >= m_lObstacles.size() || m_pPlayer == nullptr) {
            continue;
        }
        CQVMiniGameObject* object =
            table != nullptr ? table->GetMiniGameObject(m_lObstacles[i], CQVMiniGameObjectArray::KIND_OBSTACLE)
                             : nullptr;
        if (object == nullptr) {
            m_lObstacles.erase(m_lObstacles.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            m_pPlayer->DoObstacleHitCheck(object->AsObstacle());
        }
    }
    // The enemies are walked over a copy: handlers may change the list.
    m_lWalk.assign(m_lEnemies.begin(), m_lEnemies.end());
    // At most three passes, ending early once a pass returns 0: results of 1 then 0 stop after the
    // second. Only the first pass is flagged with 1, and a player who starts dying ends the loop
    // before the next pass.
    for (int pass = 0; pass < kBumpPasses; ++pass) {
        if (m_pPlayer == nullptr || m_pPlayer->IsDying()) {
            break;
        }
        if (m_pPlayer->DoFollowerHitCheck(m_lWalk, pass == 0 ? 1 : 0) == 0) {
            break;
        }
    }
}
