// The frame's hit tests of the mini-game. Every test is swept: it uses an
// object's step from its previous to its current position, so that fast
// bullets and crossing vehicles cannot pass each other between frames.
#include <algorithm>
#include <cmath>
#include <strings.h>

#include "CHitInfo.h"
#include "COzmObject.h"
#include "CQVMGObstacle.h"
#include "CQVMiniEnemy.h"
#include "CQVMiniGame.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVMiniGameServices.h"
#include "CQVMiniPlayer.h"
#include "SafePointer.h"

namespace {

const float kBulletDieReach = 9999.0f;
const float kHitQuarterTurn = 1.5707963f;
const int kExplodeFlags = 3;
const int kBumpPasses = 3;
// Modules where a hit bullet vanishes without its explosion, and the one
// turret module whose bullets also hit the scene and the area's objects.
const char* const kNoExplosionModules[] = {"505ZEL", "module000"};
const char kWorldHitModule[] = "107DUN";

}  // namespace

int CQVMiniGame::IsModule(const char* name) const {
    const CResRef module =
        g_cQVMiniGameServices.GetModuleName != nullptr ? g_cQVMiniGameServices.GetModuleName() : CResRef();
    return strcasecmp(module.GetResRefStr(), name) == 0;
}

COzmObject* CQVMiniGame::GetBullet(int index) const {
    return index >= 0 && index < GetBulletCount() ? m_lBullets[static_cast<size_t>(index)]->Get() : nullptr;
}

void CQVMiniGame::BulletDie(COzmObject* bullet, const char*, void* data) {
    CQVMiniGame* game = static_cast<CQVMiniGame*>(data);
    if (game != nullptr) {
        game->DeleteModelLater(bullet);
    }
}

QVMGBulletStep QVMGStepOf(COzmObject* bullet) {
    QVMGBulletStep step;
    if (bullet == nullptr) {
        return step;
    }
    const CQVMiniGameServices& s = g_cQVMiniGameServices;
    step.m_pBullet = bullet;
    step.m_bFlying = s.GetBulletFlight != nullptr && s.GetBulletFlight(bullet, &step.m_nShooter, &step.m_cBullet);
    step.m_vFrom = bullet->GetPreviousPosition();
    step.m_vTo = bullet->GetPosition();
    return step;
}

int CQVMiniGame::HitCheckBullet(COzmObject* bullet, COzmObject* target, CQVMiniGameObject* object) {
    return HitCheckBulletPart(QVMGStepOf(bullet), target, target != nullptr ? target->GetPart("root") : nullptr,
                              object);
}

int CQVMiniGame::HitCheckBulletPart(const QVMGBulletStep& step, COzmObject* target, COzmPart* root,
                                    CQVMiniGameObject* object) {
    if (!step.m_bFlying || root == nullptr || target == nullptr || object == nullptr) {
        return 0;
    }
    Vector point;
    if (target->HitCheckPart(root, step.m_vFrom, step.m_vTo, &point, nullptr) == nullptr) {
        return 0;
    }
    COzmObject* bullet = step.m_pBullet;
    CHitInfo* info = g_cQVMiniGameServices.GetHitInfo != nullptr ? g_cQVMiniGameServices.GetHitInfo() : nullptr;
    const char* part = info != nullptr && info->m_pHitPartName != nullptr ? info->m_pHitPartName : "";
    const Vector normal = info != nullptr ? info->m_vHitNormal : Vector(0.0f, 0.0f, 0.0f);
    object->RecordBulletHit(step.m_cBullet, step.m_nShooter, CQelString(part), point);
    // The handler may run scripts: the bullet is looked at again after.
    SafePointer<COzmObject> alive(bullet);
    object->OnHitBullet(0);
    bullet = alive.Get();
    if (bullet == nullptr) {
        return 1;
    }
    const bool quiet = IsModule(kNoExplosionModules[0]) || IsModule(kNoExplosionModules[1]);
    if (!quiet && bullet->PlayAnimation("explode", 1.0f, kExplodeFlags, 0.0f)) {
        bullet->SetBehavior(nullptr);
        bullet->RegisterCallBack(BulletDie, "doneexplode", this, kBulletDieReach, 0);
        for (size_t i = m_lBursting.size(); i-- > 0;) {
            if (m_lBursting[i]->Get() == nullptr) {
                delete m_lBursting[i];
                m_lBursting.erase(m_lBursting.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        m_lBursting.push_back(new SafePointer<COzmObject>(bullet));
        // A zero normal has no direction: the explosion keeps the plain turn.
        const Quaternion facing = dot(normal, normal) > 0.0f ? pointto(normal) : Quaternion();
        AddExplodingBullet(bullet, point, Quaternion(xaxis, kHitQuarterTurn) * facing);
    } else {
        bullet->AttachToScene(nullptr);
        delete bullet;
    }
    return 1;
}

int CQVMiniGame::HitCheckOneBullet(COzmObject* bullet) {
    // A hit handled ends the tests of the bullet, so one reading of its
    // step serves them all.
    const QVMGBulletStep step = QVMGStepOf(bullet);
    if (m_pPlayer != nullptr && m_pPlayer->DoBulletHitCheck(step)) {
        return 1;
    }
    CQVMiniGameObjectArray* table = Table();
    SafePointer<COzmObject> alive(bullet);
    for (size_t i = m_lEnemies.size(); i-- > 0 && alive.Get() != nullptr;) {
        if (i >= m_lEnemies.size()) {
            continue;
        }
        CQVMiniGameObject* object =
            table != nullptr ? table->GetMiniGameObject(m_lEnemies[i], CQVMiniGameObjectArray::KIND_ENEMY) : nullptr;
        if (object == nullptr) {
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
        COzmObject* model = obstacle->GetModel();
        if (model == nullptr || !HitCheckBulletPart(step, model, obstacle->m_pModelRoot, obstacle)) {
            continue;
        }
        // A bullet destroys any obstacle it hits.
        model->DisableAlwaysRender();
        auto listed = std::find(m_lObstacles.begin(), m_lObstacles.end(), id);
        if (listed != m_lObstacles.end()) {
            m_lObstacles.erase(listed);
        }
        if (std::find(m_lObjects.begin(), m_lObjects.end(), object) != m_lObjects.end()) {
            if (COzmObject* shown = obstacle->GetModel()) {
                shown->AttachToScene(nullptr);
            }
            DeleteObject(object);
        }
        return 1;
    }
    if (alive.Get() == nullptr || m_nGameType != GAME_TURRET || !IsModule(kWorldHitModule)) {
        return 0;
    }
    const CQVMiniGameServices& s = g_cQVMiniGameServices;
    const Vector from = bullet->GetPreviousPosition();
    const Vector to = bullet->GetPosition();
    if (!(from == Vector(0.0f, 0.0f, 0.0f)) && s.SceneHitCheck != nullptr && s.SceneHitCheck(m_pArea, to, from)) {
        bullet->AttachToScene(nullptr);
        delete bullet;
        return 1;
    }
    uint32_t shooter = 0;
    CQVMGBullet flight;
    if (s.GetBulletFlight != nullptr && s.GetBulletFlight(bullet, &shooter, &flight) &&
        s.HitCheckAreaObjects != nullptr && s.HitCheckAreaObjects(bullet, from, to, flight.m_nDamage)) {
        bullet->AttachToScene(nullptr);
        delete bullet;
        return 1;
    }
    return 0;
}

void CQVMiniGame::DoHitCheck() {
    for (size_t i = m_lBullets.size(); i-- > 0;) {
        if (i >= m_lBullets.size()) {
            continue;
        }
        SafePointer<COzmObject>* record = m_lBullets[i];
        COzmObject* bullet = record->Get();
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
    for (int pass = 0; pass < kBumpPasses; ++pass) {
        if (m_pPlayer == nullptr || m_pPlayer->IsDying()) {
            break;
        }
        if (m_pPlayer->DoFollowerHitCheck(m_lWalk, pass == 0 ? 1 : 0) == 0) {
            break;
        }
    }
}
