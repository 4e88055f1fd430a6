/*
 * Runs the guns of one bank from their creation through firing to their removal. Fire just asks
 * the gun models to fire; their animation events come back to FireGunCallback, where "startfire"
 * informs the owner and "fire<N>" spawns a bullet, so shots depend on the handler NewGun
 * registers. The shots share the record m_cBullet, whose speed SpawnBullet changes for a moment.
 * Die starts the death animations, and GunDie drops a gun when its animation ends and deletes the
 * bank itself once the list is empty, so a bank pointer must not be used after that.
 */
#include "CQVMGGunBank.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "CQVMGModels.h"
#include "CQelBase.h"
#include "CQelRand.h"
#include "CQVMGTargettingGunBank.h"
#include "CQVMiniGame.h"
#include "CQVMiniGameServices.h"
#include "CQVMiniPlayer.h"
#include "Quaternion.h"

namespace {

const int kGunFlagOnce = 0x1;
const int kGunFlagQueued = 0x20;
const float kGunQuarterTurn = 1.5707963f;

// A scatter component: 0 to 32767 from the base library's generator, less
// 16383, so that each direction is as likely as its opposite.
float ScatterComponent() {
    // Stands in while the base library has no generator; being static, it keeps its state from
    // call to call.
    static CQelRand s_ownRand;
    CQelRand* rand = g_pQelBase != nullptr && g_pQelBase->m_pcRand != nullptr ? g_pQelBase->m_pcRand : &s_ownRand;
    return static_cast<float>(static_cast<int>(rand->Rand() & 0x7FFFu) - 16383);
}

// Points the shot from the muzzle at the aim point, scattered across the
// line of fire only; the orientation stays when the two coincide.
Quaternion AimShot(const Vector& muzzle, Vector aim, float scatter, Quaternion orientation) {
    if (scatter > 0.0f) {
        // Drawn into locals because C++ leaves the evaluation order of arguments open, which would
        // leave open which draw becomes which component.
        const float x = ScatterComponent();
        const float y = ScatterComponent();
        Vector random(x, y, ScatterComponent());
        const float length = magnitude(random);
        random = length > 0.0f ? random * (scatter / length) : Vector(0.0f, 0.0f, 0.0f);
        const Vector line = aim - muzzle;
        const float distance = magnitude(line);
        if (distance > 0.0f) {
            const Vector along = line / distance;
            // Subtracts the part of the offset that lies along the line: with the line along y, an
            // offset of (3, 4, 0) becomes (3, 0, 0). The shift is therefore never longer than
            // scatter.
            aim += random - along * dot(random, along);
        }
    }
    const Vector line = aim - muzzle;
    if (magnitude(line) <= 0.0f) {
        return orientation;
    }
    return pointto(line) * Quaternion(xaxis, kGunQuarterTurn);
}

}  // namespace

// The game pointer is taken from the owner here and outlasts ForgetOwner, so DropGun can still
// hand over guns that finish dying after the owner is gone.
CQVMGGunBank::CQVMGGunBank(CQVTrackFollower* owner, const CResRef& bulletModel, const CResRef& gunModel,
                           const CQVMGBullet& bullet)
    : m_cBulletModel(bulletModel), m_cGunModel(gunModel), m_pOwner(owner),
      m_pGame(owner != nullptr ? owner->m_pGame : nullptr) {
    m_cBullet.m_nDamage = bullet.m_nDamage;
    SetBulletSpeed(bullet.m_fSpeed);
    // No gun exists yet, so the rate is stored without the pass over the guns that SetRateOfFire
    // makes.
    if (bullet.m_fRateOfFire >= 0.0f) {
        m_cBullet.m_fRateOfFire = bullet.m_fRateOfFire;
    }
    SetBulletLifeSpan(bullet.m_fLifeSpan);
    SetBulletTargetType(bullet.m_nTargetType);
    m_cBullet.m_cCollisionSound = bullet.m_cCollisionSound;
}

// The handlers go before the models because they carry this bank as their data. When GunDie
// deletes the bank the list is already empty, so this loop then does nothing.
CQVMGGunBank::~CQVMGGunBank() {
    for (int i = m_lGuns.m_nCount - 1; i >= 0; --i) {
        QVMGGun& gun = m_lGuns[i];
        if (gun.m_nCallback >= 0) {
            QVMGModels().RemoveEventHandler(gun.m_pModel, gun.m_nCallback);
        }
        if (gun.m_nDieCallback >= 0) {
            QVMGModels().RemoveEventHandler(gun.m_pModel, gun.m_nDieCallback);
        }
        QVMGModels().DropBehavior(gun.m_pModel);
        QVMGModels().AttachToScene(gun.m_pModel, nullptr);
        QVMGModels().Delete(gun.m_pModel);
    }
}

CQVMGModel* CQVMGGunBank::GetGun(int index) const {
    return index >= 0 && index < m_lGuns.m_nCount ? m_lGuns[index].m_pModel : nullptr;
}

void CQVMGGunBank::SetBulletSpeed(float speed) {
    if (speed >= 0.0f) {
        m_cBullet.m_fSpeed = speed;
    }
}

void CQVMGGunBank::SetRateOfFire(float rate) {
    if (rate < 0.0f) {
        return;
    }
    m_cBullet.m_fRateOfFire = rate;
    for (int i = 0; i < m_lGuns.m_nCount; ++i) {
        QVMGModels().SetGunRateOfFire(m_lGuns[i].m_pModel, rate);
    }
}

void CQVMGGunBank::SetBulletLifeSpan(float seconds) {
    if (seconds > 0.0f) {
        m_cBullet.m_fLifeSpan = seconds;
    }
}

void CQVMGGunBank::SetBulletTargetType(int32_t type) {
    // The mask covers bits 4, 8, 12 and so on up to 28: 0x0F passes, while 0x12 is refused because
    // 0x10 is set, and the earlier type stays.
    if ((static_cast<uint32_t>(type) & kRefusedTargetBits) == 0) {
        m_cBullet.m_nTargetType = type;
    }
}

// ---- Guns ----

int CQVMGGunBank::SetGunBehavior(CQVMGModel* gun, CQVMGModel* model, const char* part,
                                 const QVMGGunState* copyOf) {
    QVMGGunSettings settings;
    // A gun that replaces a non-aiming one keeps that gun's own rate and sound; with no state to
    // copy, or an aiming one, the bank's current values apply.
    if (copyOf != nullptr && !copyOf->m_cSettings.m_bAiming) {
        settings.m_fRateOfFire = copyOf->m_cSettings.m_fRateOfFire;
        settings.m_cFireSound = copyOf->m_cSettings.m_cFireSound;
    } else {
        settings.m_fRateOfFire = m_cBullet.m_fRateOfFire;
        settings.m_cFireSound = m_cFireSound;
    }
    return QVMGModels().SetGunBehavior(gun, model, part, nullptr, settings);
}

CQVMGModel* CQVMGGunBank::NewGun(CQVMGModel* model, const char* part, const QVMGGunState* copyOf) {
    if (!m_cGunModel.IsValid() || model == nullptr || part == nullptr) {
        return nullptr;
    }
    CQVMGModel* gun = QVMGModels().New(m_cGunModel.GetResRefStr());
    if (gun == nullptr) {
        return nullptr;
    }
    SetGunBehavior(gun, model, part, copyOf);
    QVMGModels().AttachToScene(gun, QVMGModels().Scene(model));
    // Registered before the first animation starts, with the bank as data. The handle goes into
    // the list entry, since the handler has to be removed before the bank or the gun goes.
    const int callback = QVMGModels().AddEventHandler(gun, FireGunCallback, "*", this);
    QVMGModels().PlayAnimation(gun, "ready", 1.0f, 0);
    m_lGuns.Add(QVMGGun{gun, callback, -1});
    return gun;
}

CQVMGModel* CQVMGGunBank::AddGun(CQVMGModel* model, const char* part) {
    return NewGun(model, part, nullptr);
}

void CQVMGGunBank::DropGun(int index) {
    // Copied by value, because the list entry is gone after DelIndex while the handles and the
    // model are still needed. The index must be valid; it is not checked here.
    QVMGGun gun = m_lGuns[index];
    m_lGuns.DelIndex(index);
    if (gun.m_nCallback >= 0) {
        QVMGModels().RemoveEventHandler(gun.m_pModel, gun.m_nCallback);
    }
    if (gun.m_nDieCallback >= 0) {
        QVMGModels().RemoveEventHandler(gun.m_pModel, gun.m_nDieCallback);
    }
    QVMGModels().AttachToObject(gun.m_pModel, nullptr, nullptr, 0);
    // GunDie calls this from inside the gun's own event, so with a game present the deletion is
    // put off.
    if (m_pGame != nullptr) {
        m_pGame->DeleteModelLater(gun.m_pModel);
    } else {
        QVMGModels().AttachToScene(gun.m_pModel, nullptr);
        QVMGModels().Delete(gun.m_pModel);
    }
}

void CQVMGGunBank::SetGunModel(const CResRef& model) {
    m_cGunModel = model;
    const int count = m_lGuns.m_nCount;
    // The starting count bounds the loop, since replacements join the same list. With guns A and
    // B, the first pass leaves B, A2 and the second A2, B2; i stays 0 and the loop ends before it
    // reaches the new guns. It relies on DelIndex closing the gap in order.
    for (int i = 0, seen = 0; seen < count && i < m_lGuns.m_nCount; ++seen) {
        QVMGGunState state;
        // A gun with no firing behaviour, or whose parent or part is gone, cannot be glued on
        // again, so it keeps its old model.
        if (!QVMGModels().GetGunBehavior(m_lGuns[i].m_pModel, &state) || state.m_pParent == nullptr ||
            state.m_pPart == nullptr) {
            ++i;
            continue;
        }
        // The new gun goes to the end of the list; the old one leaves it.
        if (NewGun(state.m_pParent, state.m_pPart, &state) == nullptr) {
            // The old gun is dropped only after its replacement exists, so a failure leaves it in
            // place.
            ++i;
            continue;
        }
        DropGun(i);
    }
}

void CQVMGGunBank::Fire() {
    for (int i = 0; i < m_lGuns.m_nCount; ++i) {
        QVMGModels().FireGun(m_lGuns[i].m_pModel);
    }
}

void CQVMGGunBank::OnFire() {
    if (m_pOwner == nullptr) {
        return;
    }
    // Record and flag are set before the script runs, so the script can already see the shot that
    // triggered it.
    m_pOwner->m_cLastFiredBullet = m_cBullet;
    m_pOwner->m_bBulletFired = 1;
    m_pOwner->RunScript(CQVTrackFollower::SCRIPT_ONFIRE);
}

void CQVMGGunBank::Hit() {
    for (int i = 0; i < m_lGuns.m_nCount; ++i) {
        QVMGModels().PlayAnimation(m_lGuns[i].m_pModel, "damage", 1.0f, kGunFlagOnce);
        QVMGModels().PlayAnimation(m_lGuns[i].m_pModel, "ready", 1.0f, kGunFlagQueued);
    }
}

void CQVMGGunBank::Die() {
    // Runs backwards because DropGun may remove the current entry, which leaves the lower indexes
    // as they were.
    for (int i = m_lGuns.m_nCount - 1; i >= 0; --i) {
        QVMGGun& gun = m_lGuns[i];
        QVMGModels().PlayAnimation(gun.m_pModel, "", 1.0f, 0);
        QVMGModels().PlayAnimation(gun.m_pModel, "die", 1.0f, kGunFlagOnce);
        const float length = QVMGModels().AnimationLength(gun.m_pModel, "die");
        if (length >= 0.0f) {
            // A second call to Die restarts the animation but does not register GunDie twice.
            if (gun.m_nDieCallback < 0) {
                gun.m_nDieCallback = QVMGModels().AddEventHandler(gun.m_pModel, GunDie, "donedie", this);
            }
        } else {
            DropGun(i);
        }
    }
}

void CQVMGGunBank::GunDie(CQVMGModel* gun, const char*, void* data) {
    CQVMGGunBank* bank = static_cast<CQVMGGunBank*>(data);
    if (bank == nullptr) {
        return;
    }
    // Looked up by model, not by a stored index, because indexes shift as other guns leave the
    // list.
    for (int i = 0; i < bank->m_lGuns.m_nCount; ++i) {
        if (bank->m_lGuns[i].m_pModel == gun) {
            bank->DropGun(i);
            break;
        }
    }
    if (bank->m_lGuns.m_nCount == 0) {
        // The owner and the game are told before the delete, while the bank they are given still
        // exists.
        if (bank->m_pOwner != nullptr) {
            bank->m_pOwner->ForgetGunBank(bank);
        }
        if (bank->m_pGame != nullptr) {
            bank->m_pGame->ReleaseGunBank(bank);
        }
        delete bank;
    }
}

// ---- Shots ----

void CQVMGGunBank::FireGunCallback(CQVMGModel* gun, const char* event, void* data) {
    CQVMGGunBank* bank = static_cast<CQVMGGunBank*>(data);
    if (bank == nullptr || event == nullptr) {
        return;
    }
    // Names are matched by prefix and without regard to case. Skipping five characters is valid
    // because the prefix has just matched.
    if (strncasecmp(event, "start", 5) == 0) {
        if (strncasecmp(event + 5, "fire", 4) == 0) {
            bank->OnFire();
        }
        return;
    }
    if (strncasecmp(event, "fire", 4) != 0) {
        return;
    }
    // "fire3" gives hook 3 and so the part "bullethook3"; a plain "fire" leaves 0 and uses
    // "bullethook0".
    int hook = 0;
    std::sscanf(event + 4, "%d", &hook);
    bank->SpawnBullet(gun, hook);
}

void CQVMGGunBank::SpawnBullet(CQVMGModel* gun, int hook) {
    char part[32];
    std::snprintf(part, sizeof(part), "bullethook%d", hook);
    Vector muzzle;
    Quaternion orientation;
    // Tested before the bullet is made, so there is nothing to release on this exit.
    if (!QVMGModels().PartPosition(gun, part, muzzle, orientation) || m_pOwner == nullptr ||
        m_pGame == nullptr) {
        return;
    }
    CQVMGModels& models = QVMGModels();
    CQVMGModel* bullet = m_cBulletModel.IsValid() ? models.New(m_cBulletModel.GetResRefStr()) : nullptr;
    if (bullet == nullptr) {
        return;
    }
    if (IsTargetting()) {
        QVMGGunState aim;
        const int aiming = models.GetGunBehavior(gun, &aim) && aim.m_cSettings.m_bAiming;
        CQVMGModel* target = aiming ? aim.m_pTarget : nullptr;
        // An aiming bank does not shoot without a current target; the bullet made above has to be
        // deleted again.
        if (target == nullptr) {
            QVMGModels().Delete(bullet);
            return;
        }
        // The aim offset is in the target's frame, so it is turned by the target's orientation
        // before being added to its position.
        const Vector point =
            QVMGModels().Position(target) + QVMGModels().Orientation(target) * aim.m_cSettings.m_vAimOffset;
        // An inaccuracy of 0.5 on a target of radius 4 scatters by 2 units. The cast holds as long
        // as no other class than CQVMGTargettingGunBank and its children answers 1 to
        // IsTargetting.
        const float scatter =
            static_cast<CQVMGTargettingGunBank*>(this)->m_fInaccuracy * aim.m_cSettings.m_fTargetRadius;
        orientation = AimShot(muzzle, point, scatter, orientation);
    }
    QVMGModels().PlayAnimation(bullet, "ready", 1.0f, 0);
    // The player's own guns add the vehicle's speed and heading.
    CQVMiniPlayer* player = m_pGame != nullptr ? m_pGame->GetPlayer() : nullptr;
    // Saved because the sum below is written into the shared record. Without the restore at the
    // end, a base of 50 and a vehicle speed of 20 would give 70, then 90, and so on; an exit added
    // in between must restore it too.
    const float baseSpeed = m_cBullet.m_fSpeed;
    if (player != nullptr && m_pOwner->GetTrack() == player->GetTrack()) {
        // A sum below zero is not used: with a base of 50 and a vehicle speed of -80 the bullet
        // keeps 50.
        if (baseSpeed + player->GetSpeed() >= 0.0f) {
            m_cBullet.m_fSpeed = baseSpeed + player->GetSpeed();
        }
        // The vehicle's heading replaces the muzzle's orientation, and also one worked out by
        // AimShot.
        if (CQVMGModel* vehicle = player->GetModel(0)) {
            orientation = QVMGModels().Orientation(vehicle);
        }
    }
    QVMGModels().AttachToScene(bullet, QVMGModels().Scene(gun));
    QVMGModels().SetPosition(bullet, muzzle);
    QVMGModels().SetOrientation(bullet, orientation);
    // Has to run while m_cBullet still holds the summed speed.
    models.SetBulletFlight(bullet, m_pOwner->GetId(), m_cBullet);
    if (m_pGame != nullptr) {
        m_pGame->AddBullet(bullet);
    }
    m_cBullet.m_fSpeed = baseSpeed;
}
