/*
 * Sets up a client projectile, runs it each frame and ends its life. The creator loads a model and
 * sets power, target and travel time; SetProjectileType comes after the target, because it reads
 * the target's position, builds the plan and starts the first step. AIUpdate then moves the
 * projectile through its steps, and Impact follows once the timer is 0 in a travel animation.
 * m_nTimer is shared by both phases: it holds the time left in the current step during flight and
 * the linger time after Impact. When the linger time has run out, DestroySelf removes the object.
 */
#include "CQVCProjectile.h"

#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "COzmObject.h"
#include "CQVCAnimBaseProjectile.h"
#include "CQVCCombatAttackData.h"
#include "CQVCCreature.h"
#include "CQVCDoor.h"
#include "CQVCObjectServices.h"
#include "CQVCPlaceable.h"
#include "CQVCWorldObjectServices.h"
#include "CQVRules.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQelSoundSource.h"
#include "CWorldTimer.h"
#include "Quaternion.h"
#include "WinRuntimeExtras.h"

int bWentLeft = 0;

namespace {

constexpr uint8_t kFlightSoundGroup = 14;
constexpr float kProjectileSoundHeight = 1.5f;
// The parry reaction starts this close to the end of the flight.
constexpr uint32_t kReactionMs = 111;
// The cheat projectile's id, which has no power of its own.
constexpr uint32_t kCheatPower = 11000;

CGameObjectArray* Table() {
    return g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray()
                                                              : nullptr;
}

// Ids above 0x7FFFFFFF are turned away because they would become negative in the cast to int.
CQVSpell* Power(uint32_t id) {
    CQVSpellArray* powers = g_pRules != nullptr ? g_pRules->m_pSpellArray : nullptr;
    return powers != nullptr && id <= 0x7FFFFFFFu ? powers->GetSpell(static_cast<int>(id)) : nullptr;
}

// AIUpdate starts the flight sound and calls Impact only in one of these animations. In any other
// the projectile still moves, but it cannot hit.
bool IsTravelAnimation(uint16_t animation) {
    return animation == 1 || animation == 3 || animation == 4 || animation == 10000;
}

}  // namespace

CQVCProjectile::CQVCProjectile() : CQVCObject(OBJECT_TYPE_PROJECTILE, INVALID_OBJECT_ID) {
    m_sTargetNode = CQelString("impact");
    if (CWorldTimer* timer =
            g_cQVCObjectServices.GetWorldTimer != nullptr ? g_cQVCObjectServices.GetWorldTimer() : nullptr) {
        timer->GetWorldTime(&m_nUpdateTimes[0], &m_nUpdateTimes[1]);
    }
    // The updater gets the object only after the table has given it an id. If the table refuses,
    // the id stays invalid and this constructor leaves the object out of the updater.
    CGameObjectArray* table = Table();
    uint64_t id = INVALID_OBJECT_ID;
    if (table != nullptr && table->AddInternalObject(id, this, 0) == CGameObjectArray::SUCCESS) {
        SetId(id);
        if (CClientAIMaster* master = g_cQVCObjectServices.GetClientAIMaster != nullptr
                                          ? g_cQVCObjectServices.GetClientAIMaster()
                                          : nullptr) {
            master->AddObject(this);
        }
    }
}

CQVCProjectile::~CQVCProjectile() {
    CGameObjectArray* table = Table();
    CGameObject* found = nullptr;
    // The entry is removed only when it still leads to this object, so another object under the
    // same id keeps its place.
    if (table != nullptr && m_idSelf != INVALID_OBJECT_ID &&
        table->GetGameObject(m_idSelf, found) == CGameObjectArray::SUCCESS && found == this) {
        table->Delete(m_idSelf);
    }
    ClearBehaviorList();
    delete m_pCurrentBehavior;
    m_pCurrentBehavior = nullptr;
    DestroyFlightSound();
    CQVCProjectile::UnloadModel();
}

int CQVCProjectile::LoadModel(const CResRef& name, uint8_t part, uint8_t) {
    if (m_pAnimBase == nullptr) {
        m_pAnimBase = new CQVCAnimBaseProjectile();
    }
    // On failure the wrapper stays, empty, for a later attempt; UnloadModel or the destructor
    // frees it.
    if (!m_pAnimBase->LoadModel(name, part)) {
        return 0;
    }
    if (COzmObject* model = m_pAnimBase->GetModel(255)) {
        model->SetExternalData(static_cast<CQVCObject*>(this));
        model->SetExternalDataType(OBJECT_TYPE_PROJECTILE);
    }
    m_pAnimBase->TurnOffShadows();
    return 1;
}

void CQVCProjectile::DestroyReference() {
    if (m_pReference != nullptr) {
        m_pReference->AttachToScene(nullptr);
        delete m_pReference;
        m_pReference = nullptr;
    }
}

void CQVCProjectile::UnloadModel() {
    // The reference goes before the model because LaunchBurst and BindLinked may have bound the
    // model to it.
    DestroyReference();
    delete m_pMuzzleFlash;
    m_pMuzzleFlash = nullptr;
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->UnloadModel();
    }
    delete m_pAnimBase;
    m_pAnimBase = nullptr;
}

void CQVCProjectile::UnloadModel(uint8_t part) {
    DestroyReference();
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->UnloadModel(part);
    }
}

void CQVCProjectile::SetProjectileSpellId(uint32_t power) {
    CQVSpell* record = Power(power);
    // The cheat id gets past this check without a record, so its branch below has to return before
    // the record is read. It sets an impact sound only; flight sound and facing mode stay as they
    // were.
    if (record == nullptr && power != kCheatPower) {
        return;
    }
    m_nPowerId = power;
    if (power == kCheatPower) {
        m_cImpactSound = CResRef("c_cow_dead");
        return;
    }
    m_cFlightSound = record->m_resrefProjectileSound;
    m_cImpactSound = record->m_resrefProjectileSound;
    m_nOrientationMode = record->m_nProjectileOrientation;
}

int CQVCProjectile::SetAnimation(uint16_t animation) {
    if (m_pAnimBase == nullptr || !m_pAnimBase->SetAnimation(animation, 1.0f, 0, 0.0f)) {
        return 0;
    }
    // Recorded only on success, since AIUpdate decides by this value whether the projectile can
    // hit. A refused animation leaves the old one in force.
    m_nCurrentAnimation = animation;
    return 1;
}

void CQVCProjectile::SetDesiredTargetObject(uint64_t id, const CQelString& node) {
    m_oidTarget = id;
    CQVCObject* target = FindObject(id);
    // The given node counts only for targets that are neither placeable nor door, or that cannot
    // be found. A placeable with the stem "chair" is aimed at by "chair_impact"; a door with the
    // model "gate01" by "gate01impc", without an underscore.
    if (CQVCPlaceable* placeable = target != nullptr ? target->AsQVCPlaceable() : nullptr) {
        m_sTargetNode = placeable->m_sModelStem + CQelString("_impact");
    } else if (CQVCDoor* door = target != nullptr ? target->AsQVCDoor() : nullptr) {
        CQelString model;
        door->m_cModelName.CopyToString(model);
        m_sTargetNode = model + CQelString("impc");
    } else {
        m_sTargetNode = node.CStr()[0] != '\0' ? node : CQelString("impact");
    }
}

void CQVCProjectile::SetDesiredPositionTimer(uint32_t ms) {
    // Both values are replaced by the first step's duration as soon as SetProjectileType has built
    // a plan.
    m_nTimer = ms;
    m_nTravelMs = ms;
}

void CQVCProjectile::SetSpawnCombatVisualOnImpact(uint8_t visual, int critical, int16_t damage) {
    m_nSpawnVisual = visual;
    m_bCriticalVisual = critical;
    m_nSpawnVisualDamage = damage;
}

void CQVCProjectile::SetProjectileType(uint32_t type) {
    m_nProjectileType = type;
    if (CQVCObject* target = FindObject(m_oidTarget)) {
        m_vTargetPoint = target->m_vPosition;
    }
    ClearBehaviorList();
    switch (type) {
        case kTypeHoming:
            SetBehaviorListHoming();
            break;
        case kTypeBallistic:
            SetBehaviorListBallistic();
            break;
        case kTypeHighBallistic:
            SetBehaviorListHighBallistic();
            break;
        case kTypeBurstUp:
            SetBehaviorListBurstUp();
            break;
        case kTypeAccelerating:
            SetBehaviorListAccelerating();
            break;
        case kTypeSpiral:
            SetBehaviorListSpiral();
            break;
        case kTypeLinked:
            SetBehaviorListLinked();
            break;
        case kTypeBounce:
            SetBehaviorListBounce();
            break;
        case kTypeBurst:
            SetBehaviorListBurst();
            break;
        case kTypeLinkedBurstUp:
            SetBehaviorListLinkedBurstUp();
            break;
        case kTypeTripleBallistic:
        case kTypeTripleBallistic2:
            SetBehaviorListTripleBallistic();
            break;
        case kTypeDoubleBallistic:
            SetBehaviorListDoubleBallistic();
            break;
        case kTypeParried:
            SetBehaviorListParried();
            break;
        case kTypeDeflected:
            SetBehaviorListDeflected();
            break;
        case kTypeReflected:
            SetBehaviorListReflected();
            break;
        case kTypeTest:
            SetBehaviorListTest();
            break;
        default:
            break;
    }
    // An unknown type leaves the list empty. The current step, its timer and its velocity then
    // carry on, although m_nProjectileType has already changed.
    if (m_lstBehaviors.GetHeadPos() == nullptr) {
        return;
    }
    delete m_pCurrentBehavior;
    // The first step is started here and not through UpdateCurrentBehavior, so the sound row, jump
    // and child handling there applies to later steps only. The timer must be set before
    // SetProjectileVelAndAccel, which reads it as the step's flight time.
    m_pCurrentBehavior = m_lstBehaviors.RemoveHead();
    m_nTimer = m_pCurrentBehavior->m_nDuration;
    m_nTravelMs = m_pCurrentBehavior->m_nDuration;
    m_vTargetPoint = m_pCurrentBehavior->m_vDestination;
    SetProjectileVelAndAccel(m_vOrientation);
}

void CQVCProjectile::CreateMuzzleFlash(const CResRef& model, COzmObject* parent, const CQelString& node) {
    if (model.GetResRefStr()[0] == '\0' || parent == nullptr || g_pfnNewAnimModel == nullptr) {
        return;
    }
    COzmObject* flash = g_pfnNewAnimModel(model.GetResRefStr(), "muzzleflash");
    if (flash == nullptr) {
        return;
    }
    // The old flash is given up only once the new one exists, so a failed creation leaves it in
    // place.
    delete m_pMuzzleFlash;
    m_pMuzzleFlash = flash;
    flash->AttachToObject(parent, node.CStr(), 3);
    flash->PlayAnimation("impact", 1.0f, 1, 0.0f);
}

void CQVCProjectile::FillImpactAttack(CQVCCombatAttackData& attack) const {
    attack.m_nAttackResult = m_bCriticalVisual ? 2 : 1;
    attack.m_nTotalDamage = m_nSpawnVisualDamage;
    attack.m_bRanged = 1;
}

// ---- Per-frame update ----------------------------------------------------------------------

void CQVCProjectile::AIUpdate() {
    unsigned day = 0;
    unsigned time = 0;
    const uint32_t frame = QVCWorldObjects::ReadFrameTime(this, &day, &time);
    // After impact m_nTimer holds the linger time. It is hidden from the move, which counts the
    // same field down, and put back afterwards; otherwise the linger time could be consumed twice
    // in a frame.
    if (m_bImpacted) {
        const uint32_t left = m_nTimer;
        m_nTimer = 0;
        MoveProjectileToPosition(frame);
        m_nTimer = left;
    } else {
        MoveProjectileToPosition(frame);
    }
    if (m_pFlightSound != nullptr) {
        m_pFlightSound->SetPosition(m_vPosition, kProjectileSoundHeight);
    }
    if (m_bImpacted) {
        // The comparison keeps the unsigned timer from wrapping: with 10 ms left and a 16 ms frame
        // it becomes 0, not a huge number.
        m_nTimer = m_nTimer > frame ? m_nTimer - frame : 0;
        if (m_nTimer == 0) {
            DestroySelf();
            // The object may already be deleted here, so no member may be touched after
            // DestroySelf.
            return;
        }
    } else if (IsTravelAnimation(m_nCurrentAnimation)) {
        if (!m_bFlightStarted) {
            StartFlightSound();
        }
        PlayParryReaction();
        m_bFlightStarted = 1;
        // The move leaves the timer at 0 when time runs out with no further step in the plan.
        // Impact then refills it with the linger time, which starts to count down in the next
        // update.
        if (m_nTimer == 0) {
            Impact();
        }
    }
    m_nUpdateTimes[0] = day;
    m_nUpdateTimes[1] = time;
}

void CQVCProjectile::StartFlightSound() {
    DestroyFlightSound();
    if (m_cFlightSound.GetResRefStr()[0] == '\0') {
        return;
    }
    m_pFlightSound = new CQelSoundSource(m_cFlightSound);
    m_pFlightSound->SetPriorityGroup(kFlightSoundGroup);
    m_pFlightSound->Set3D(1);
    m_pFlightSound->SetLooping(1);
    m_pFlightSound->SetPosition(m_vPosition, kProjectileSoundHeight);
    m_pFlightSound->Play();
}

void CQVCProjectile::DestroyFlightSound() {
    if (m_pFlightSound != nullptr) {
        m_pFlightSound->Stop();
        delete m_pFlightSound;
        m_pFlightSound = nullptr;
    }
}

void CQVCProjectile::PlayParryReaction() {
    // Passes in the last 110 ms of a flight of type 14 or higher, but the overlay further down is
    // limited to types 14 and 15. The played flag is set only when the overlay really starts, so a
    // creature that is busy now is tried again in the next frame.
    if (m_nTimer >= kReactionMs || m_nProjectileType <= 13 || m_bReactionPlayed) {
        return;
    }
    CQVCObject* target = FindObject(m_oidTarget);
    CQVCCreature* creature = target != nullptr ? target->AsQVCCreature() : nullptr;
    // A creature in the middle of a fire-and-forget animation is not interrupted.
    if (creature == nullptr || creature->AnimationFireAndForget(creature->GetCurrentAnimation())) {
        return;
    }
    CQVSObject* server = creature->GetServerObject();
    if (server == nullptr ||
        (g_cQVCObjectServices.IsCreatureDown != nullptr && g_cQVCObjectServices.IsCreatureDown(server))) {
        return;
    }
    if ((m_nProjectileType == kTypeParried || m_nProjectileType == kTypeDeflected) &&
        creature->m_pAnimBase != nullptr) {
        const uint16_t overlay = rand_wincompatible() % 2 == 0 ? 10301 : 10300;
        creature->m_pAnimBase->SetOverlayAnimation(overlay, 1);
        m_bReactionPlayed = 1;
    }
}

void CQVCProjectile::Impact() {
    // Animation 2 is not a travel animation, and together with the impacted flag it keeps AIUpdate
    // from coming here a second time.
    SetAnimation(2);
    m_bImpacted = 1;
    DestroyFlightSound();
    QVCWorldObjects::PlaySound3D(m_cImpactSound, m_vPosition, 0.0f, kFlightSoundGroup);
    CQVCObject* target = FindObject(m_oidTarget);
    if (target != nullptr) {
        COzmObject* model = GetModel(255, 0);
        COzmObject* targetModel =
            target->m_pAnimBase != nullptr ? target->m_pAnimBase->GetModel(255) : nullptr;
        // In mode 0 the model hangs on the target's node and so follows the target during the
        // linger time. Its root is then turned to the yaw and pitch of the flight, with no roll.
        if (m_nImpactMode == 0 && model != nullptr && targetModel != nullptr) {
            model->AttachToObject(targetModel, m_sTargetNode.CStr(), 0);
            Vector root;
            Quaternion unused;
            if (model->GetPartPosition("root", root, unused)) {
                model->SetPartPosition("root", root,
                                       YawPitchRoll(Yaw(m_vOrientation), Pitch(m_vOrientation), 0.0f));
            }
        }
        CQVCCreature* creature = target->AsQVCCreature();
        if (creature != nullptr && m_nSpawnVisual != 0) {
            CQVCCombatAttackData attack;
            FillImpactAttack(attack);
            // The hit direction is the way covered since the last recorded move.
            // m_vPreviousPosition is therefore written before a move and not when the projectile
            // snaps to its end point.
            creature->SpawnHitVisuals(m_nSpawnVisual, &attack, m_vPosition - m_vPreviousPosition,
                                      m_sTargetNode);
            m_nSpawnVisual = 0;
        }
    }
    m_nTimer = m_nLingerMs;
}

void CQVCProjectile::DestroySelf() {
    AttachToScene(nullptr);
    DestroyFlightSound();
    // When the table does not take the object out, it deletes itself. Either way it is gone for
    // the caller.
    if (!QVCWorldObjects::DeleteFromObjectTable(this)) {
        delete this;
    }
}
