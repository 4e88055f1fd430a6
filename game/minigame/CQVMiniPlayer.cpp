/*
 * Moves the player across its track and settles its collisions with enemies. Control turns the
 * physics step into a change of the offset, KeepInTunnel limits it and ApplyOffset hands it to the
 * models and the camera hook. DoFollowerHitCheck changes the same offset when enemies push the
 * player away, and sets a flag that makes the next Control skip its speed step. The start offset
 * is the centre from which the tunnel limits are measured, so it has to be set before offsets are
 * clamped.
 */
#include "CQVMiniPlayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "CQVMGModels.h"
#include "CQVMiniEnemy.h"
#include "CQVMiniGame.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVMiniGameServices.h"
#include "CResGFF.h"
#include "Intersect.h"

namespace {

// Lateral moves the tunnel cuts by more than this stop the race's
// sideways velocity.
const float kTunnelCut = 0.01f;
// Taken from the jump speed per second of race time.
const float kJumpFall = 45.8f;
// Extra gap left between the two spheres after a bump, so that they do not touch again at once.
const float kBumpClearance = 1.1f;
const int kBankFlags = 16;

CQVMiniGameObjectArray* PlayerTable() {
    return g_cQVMiniGameServices.GetObjectArray != nullptr ? g_cQVMiniGameServices.GetObjectArray() : nullptr;
}

}  // namespace

CQVMiniPlayer::CQVMiniPlayer(CQVMiniGame* game)
    : CQVTrackFollower(game, KIND_PLAYER),
      m_pCameraHook(nullptr),
      m_bCameraRotate(0),
      m_nBankStep(0),
      m_bHitThisStep(0),
      m_fMinSpeed(100.0f),
      m_fMaxSpeed(100.0f),
      m_fAccelerationPerSecond(0.0f),
      m_vOffset(0.0f, 0.0f, 0.0f),
      m_vTunnelPos(0.0f, 0.0f, 0.0f),
      m_vTunnelNeg(0.0f, 0.0f, 0.0f),
      m_vTunnelInfinite(0.0f, 0.0f, 0.0f),
      m_vStartOffset(0.0f, 0.0f, 0.0f),
      m_vTargetOffset(0.0f, 0.0f, 0.0f) {}

CQVMiniPlayer::~CQVMiniPlayer() {
    // This runs before the base destructor, so the hook goes while the track it is glued to still
    // exists.
    QVMGModels().Delete(m_pCameraHook);
}

int CQVMiniPlayer::Load(CResGFF* gff, const CResStruct* player) {
    // The base load ends by running the creation script, so that script runs before the fields
    // below are read, and they overwrite what it may have set for them.
    const int result = CQVTrackFollower::Load(gff, player);
    int found = 0;
    const float minimum = gff->ReadFieldFLOAT(player, "Minimum_Speed", found, -1.0f);
    const float maximum = gff->ReadFieldFLOAT(player, "Maximum_Speed", found, 100.0f);
    // The time to go from the minimum to the maximum speed. With 50, 150 and 4 seconds the
    // acceleration is (150 - 50) / 4 = 25 per second; with 0 seconds it is the whole difference,
    // 100; a negative or missing time stores -1.
    const float seconds = gff->ReadFieldFLOAT(player, "Accel_Secs", found, -1.0f);
    SetMinSpeed(minimum);
    SetMaxSpeed(maximum);
    // The speeds as read, even a maximum that was not taken.
    SetAPS(seconds == 0.0f ? maximum - minimum : seconds > 0.0f ? (maximum - minimum) / seconds : -1.0f);
    m_vTunnelPos.x = gff->ReadFieldFLOAT(player, "TunnelXPos", found, 0.0f);
    m_vTunnelPos.y = gff->ReadFieldFLOAT(player, "TunnelYPos", found, 0.0f);
    m_vTunnelPos.z = gff->ReadFieldFLOAT(player, "TunnelZPos", found, 0.0f);
    m_vTunnelNeg.x = gff->ReadFieldFLOAT(player, "TunnelXNeg", found, 0.0f);
    m_vTunnelNeg.y = gff->ReadFieldFLOAT(player, "TunnelYNeg", found, 0.0f);
    m_vTunnelNeg.z = gff->ReadFieldFLOAT(player, "TunnelZNeg", found, 0.0f);
    m_vTunnelInfinite = gff->ReadFieldVector(player, "TunnelInfinite", found, Vector(0.0f, 0.0f, 0.0f));
    SetOrigin(Vector(gff->ReadFieldFLOAT(player, "Start_Offset_X", found, 0.0f),
                     gff->ReadFieldFLOAT(player, "Start_Offset_Y", found, 0.0f),
                     gff->ReadFieldFLOAT(player, "Start_Offset_Z", found, 0.0f)));
    m_vTargetOffset = Vector(gff->ReadFieldFLOAT(player, "Target_Offset_X", found, 0.0f),
                             gff->ReadFieldFLOAT(player, "Target_Offset_Y", found, 0.0f),
                             gff->ReadFieldFLOAT(player, "Target_Offset_Z", found, 0.0f));
    return result;
}

int CQVMiniPlayer::LoadGun(CResGFF* gff, const CResStruct* gun) {
    GunEntry entry;
    // The 0 says that the player's guns need no aiming fields.
    if (!ReadGunEntry(gff, gun, 0, entry)) {
        return 0;
    }
    CQVMGGunBank* bank = new CQVMGGunBank(this, entry.m_cBulletModel, entry.m_cGunModel, entry.m_cBullet);
    bank->SetFireSound(entry.m_cFireSound);
    // The bank now belongs to PutGunBank, which deletes it if the id is already taken, so it must
    // not be used after this call.
    PutGunBank(entry.m_nBankId, bank);
    return 1;
}

void CQVMiniPlayer::SetLooping(int32_t count) {
    // A count of 0 is dropped, so counting down from 1 leaves 1. The -10 that Load passes for a
    // missing field is dropped too and keeps the current count.
    if (count >= -1 && count != 0) {
        m_nLoops = count;
    }
}

void CQVMiniPlayer::SetMaxSpeed(float speed) {
    if (speed >= 0.0f) {
        m_fMaxSpeed = speed;
    }
}

void CQVMiniPlayer::SetCameraHook(CQVMGModel* model, int rotate) {
    // Setting the same model again must not delete it, as it is about to be attached once more.
    if (model != m_pCameraHook) {
        QVMGModels().Delete(m_pCameraHook);
        m_pCameraHook = model;
    }
    m_bCameraRotate = static_cast<uint8_t>(rotate != 0);
    ReattachCameraHook(m_pGame != nullptr ? m_pGame->GetAttachType() : 0);
}

void CQVMiniPlayer::ReattachCameraHook(int attachKind) {
    // Does nothing until both the hook and a track exist; ForceSetTrack calls this again when a
    // track arrives.
    if (m_pCameraHook != nullptr && m_pTrack != nullptr) {
        QVMGModels().AttachToObject(m_pCameraHook, m_pTrack, "modelhook", m_bCameraRotate ? attachKind : 0);
    }
}

void CQVMiniPlayer::SetOrigin(const Vector& origin) {
    m_vStartOffset = origin;
    // A moving player keeps its present offset and only the centre of its tunnel shifts.
    if (!IsMoving()) {
        m_vOffset = origin;
    }
}

void CQVMiniPlayer::SetOffset(const Vector& offset) {
    m_vOffset = offset;
    KeepInTunnel(m_vOffset);
}

void CQVMiniPlayer::KeepInTunnel(Vector& offset) const {
    const int turret = m_pGame != nullptr && m_pGame->GetGameType() == CQVMiniGame::GAME_TURRET;
    for (int axis = 0; axis < 3; ++axis) {
        float& v = offset[axis];
        // The negative limit is added, not subtracted. With a start of 10 and limits of 5 and -5
        // the range is 5 to 15, so 18 becomes 15. A non-zero infinite flag lifts the limits for
        // that axis, and in the turret game the angle wraps instead: 370 becomes 10.
        if (m_vTunnelInfinite[axis] == 0.0f) {
            const float high = m_vStartOffset[axis] + m_vTunnelPos[axis];
            const float low = m_vStartOffset[axis] + m_vTunnelNeg[axis];
            if (v > high) {
                v = high;
            } else if (v < low) {
                v = low;
            }
        } else if (turret) {
            // One turn back into 0 to 360 degrees.
            if (v < 0.0f) {
                v += 360.0f;
            } else if (v >= 360.0f) {
                v -= 360.0f;
            }
        }
    }
}

void CQVMiniPlayer::AdjustPosition(int step) {
    // A race without lateral acceleration has no sideways steering, so the vehicle does not lean.
    if (m_pGame != nullptr && m_pGame->GetGameType() == CQVMiniGame::GAME_RACE && m_pGame->m_fLateralAccel == 0.0f) {
        return;
    }
    // Asking for the current step again must not restart its animation.
    if (step == m_nBankStep) {
        return;
    }
    // The clamp also keeps the number in the name to two digits: -3 plays "BankL_03", 25 plays
    // "BankR_10" and 0 plays "Ready_01".
    m_nBankStep = step < -kMaxBankStep ? -kMaxBankStep : step > kMaxBankStep ? kMaxBankStep : step;
    char name[16];
    if (m_nBankStep == 0) {
        std::snprintf(name, sizeof(name), "Ready_01");
    } else {
        std::snprintf(name, sizeof(name), "Bank%c_%02d", m_nBankStep < 0 ? 'L' : 'R', std::abs(m_nBankStep));
    }
    PlayOnModels(name, 1.0f, kBankFlags);
}

void CQVMiniPlayer::Control(float dt, CQVMGPhysicsState& current, CQVMGPhysicsState& previous) {
    // Speed moves towards the maximum from either side and stops exactly on it. With speed 118,
    // maximum 120, acceleration 50 and dt 0.1 the step is 5, but the result is 120. Once they are
    // equal, SetSpeed is no longer called and the track animation is not reissued each frame.
    if (!m_bHitThisStep && m_fSpeed != m_fMaxSpeed) {
        const float step = m_fAccelerationPerSecond * dt;
        const float speed = m_fSpeed < m_fMaxSpeed ? std::fmin(m_fSpeed + step, m_fMaxSpeed)
                                                   : std::fmax(m_fSpeed - step, m_fMaxSpeed);
        SetSpeed(speed);
    }
    const int race = m_pGame != nullptr && m_pGame->GetGameType() == CQVMiniGame::GAME_RACE;
    float dz = current.m_vPosition.z - previous.m_vPosition.z;
    // The jump adds to the height before its speed is reduced: a jump speed of 20 with dt 0.1
    // lifts by 2 and leaves 15.42. The lower z limit of the tunnel ends the fall unless that axis
    // is infinite.
    if (race) {
        dz += m_pGame->m_fJumpSpeed * dt;
        m_pGame->m_fJumpSpeed -= kJumpFall * dt;
    }
    // Cleared after the speed step above has looked at it, so one bump costs one step.
    m_bHitThisStep = 0;
    m_vOffset += Vector(current.m_vPosition.x - previous.m_vPosition.x,
                        current.m_vPosition.y - previous.m_vPosition.y, dz);
    const float before = m_vOffset.x;
    KeepInTunnel(m_vOffset);
    // The tunnel wall stopped the move, so the sideways speed is dropped in both states; otherwise
    // the vehicle would keep pressing against the wall.
    if (race && std::fabs(m_vOffset.x - before) > kTunnelCut) {
        current.m_vVelocity.x = 0.0f;
        previous.m_vVelocity.x = 0.0f;
    }
    ApplyOffset();
}

void CQVMiniPlayer::ApplyOffset() {
    for (int i = 0; i < m_lModels.m_nCount; ++i) {
        // Models that do not rotate stay on the bare hook.
        if (!m_lModels[i].m_bRotating) {
            continue;
        }
        QVMGModels().SetGlueOffset(m_lModels[i].m_pModel, m_vOffset, 0);
    }
    if (m_pCameraHook != nullptr) {
        QVMGModels().SetGlueOffset(m_pCameraHook, m_vOffset, 1);
    }
}

void CQVMiniPlayer::Fire() {
    for (int i = 0; i < m_lGunBanks.m_nCount; ++i) {
        // Bank ids are list positions, so unused ids leave null gaps.
        if (m_lGunBanks[i] != nullptr) {
            m_lGunBanks[i]->Fire();
        }
    }
}

int CQVMiniPlayer::DoFollowerHitCheck(const std::vector<uint32_t>& enemies, int react) {
    if (m_lModels.m_nCount == 0 || m_pGame == nullptr) {
        return 0;
    }
    CQVMGModel* self = m_lModels[0].m_pModel;
    // The paths from the previous to the current position are compared, not just the end points,
    // so that two fast followers cannot pass through each other between frames.
    const Vector p0 = QVMGModels().PreviousPosition(self);
    const Vector p1 = QVMGModels().Position(self);
    CQVMiniGameObjectArray* table = PlayerTable();
    Vector push(0.0f, 0.0f, 0.0f);
    int bumped = 0;
    int32_t damage = 0;
    int damaged = 0;
    // The walk is over the caller's copy: handlers may take enemies out of
    // the controller's list.
    for (size_t i = enemies.size(); i-- > 0;) {
        // The list holds ids, so an enemy that is already gone reads as null and is skipped.
        CQVMiniGameObject* object =
            table != nullptr ? table->GetMiniGameObject(enemies[i], CQVMiniGameObjectArray::KIND_ENEMY) : nullptr;
        CQVMiniEnemy* enemy = object != nullptr ? object->AsEnemy() : nullptr;
        // Triggers are tested even when bumping is switched off.
        if (enemy == nullptr || (!enemy->m_bTrigger && !m_pGame->m_bDoBumping)) {
            continue;
        }
        CQVMGModel* other = enemy->GetModel(0);
        if (other == nullptr) {
            break;
        }
        const Vector e0 = QVMGModels().PreviousPosition(other);
        const Vector e1 = QVMGModels().Position(other);
        const float reach = m_fSphereRadius + enemy->GetSphereRadius();
        // Written as a negated comparison so that a distance that is not a number counts as a
        // miss.
        if (!(ClosestDistanceBetweenSegments(p0, p1, e0, e1) < reach)) {
            continue;
        }
        if (!enemy->m_bTrigger && react) {
            if (enemy->m_fInvulnerabilityTimer <= 0.0f) {
                enemy->Hit();
                // OnDamage reads the change from this field, so it has to be set first.
                enemy->m_nLastHPChange = -m_nBumpDamage;
                enemy->OnDamage(0);
                enemy->StartInvulnerability();
            }
            // Among several enemies the player takes only the largest bump damage: 5 and 12 cost
            // 12, not 17. An enemy that is invulnerable still deals its share.
            if (!damaged || enemy->GetBumpDamage() > damage) {
                damage = enemy->GetBumpDamage();
                damaged = 1;
            }
        }
        if (react) {
            // Each side is recorded before its handler runs, so the script can ask whom it
            // touched.
            RecordFollowerHit(enemy->GetId());
            OnHitFollower(0);
            enemy->RecordFollowerHit(GetId());
            enemy->OnHitFollower(0);
        }
        // A trigger only reports the contact; it neither pushes the player nor counts as bumped.
        if (enemy->m_bTrigger) {
            continue;
        }
        // Clear of the enemy along the line between them; no direction
        // when they stand at one point.
        const Vector line = p1 - e1;
        const float length = magnitude(line);
        // With radii 2 and 3 the player has to stand 2 + 3 + 1.1 = 6.1 from the enemy. At a
        // distance of 4 the push is 2.1, straight away from it.
        if (length > 0.0f) {
            push += (e1 + line * ((enemy->GetSphereRadius() + m_fSphereRadius + kBumpClearance) / length)) - p1;
        }
        ++bumped;
    }
    if (bumped == 0) {
        return 0;
    }
    const Vector before = m_vOffset;
    // The pushes are averaged over the bumped enemies, and the tunnel may then cut the result, so
    // the move really made is measured from the offset before and after.
    SetOffset(m_vOffset + push / static_cast<float>(bumped));
    const Vector moved = m_vOffset - before;
    if (m_lModels.m_nCount > 0) {
        const Vector at = QVMGModels().Position(m_lModels[0].m_pModel);
        for (int i = 0; i + 1 < m_lModels.m_nCount; ++i) {
            QVMGModels().SetPosition(m_lModels[i].m_pModel, at + moved);
        }
    }
    // Protection lasts twice the configured period and is started even without react. While it
    // runs, the player is still pushed but not hurt.
    if (m_fInvulnerabilityTimer <= 0.0f) {
        m_fInvulnerabilityTimer = 2.0f * m_fInvulnerabilityPeriod;
        if (react) {
            Hit();
            m_nLastHPChange = -damage;
            OnDamage(0);
            m_bHitThisStep = 1;
        }
    }
    return bumped;
}
