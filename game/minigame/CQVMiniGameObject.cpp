/*
 * Runs an object's event scripts and keeps the hit and event records those scripts read back. The
 * constructor claims an id from the object table and the destructor returns it, so the table must
 * outlive the object. A hit is first stored by a Record call and then handled by an On call,
 * because the handlers work from the stored record.
 */
#include "CQVMiniGameObject.h"

#include "CQVMGModels.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVMiniGameServices.h"
#include "CQVTrackFollower.h"
#include "CResGFF.h"
#include "CVirtualMachine.h"

namespace {
// The order is that of the script slots, since LoadScripts uses the position as the slot number.
const char* const kBaseScriptFields[CQVMiniGameObject::kBaseScriptCount] = {
    "OnCreate", "OnHitBullet", "OnHitFollower", "OnAnimEvent", "OnHeartbeat"};
}  // namespace

CQVMiniGameObject::CQVMiniGameObject(uint32_t kind)
    : m_nKind(kind),
      m_nId(kNoSlot),
      m_bDestroyPending(0),
      m_pLastEventModel(new CQVMGModelWatch()),
      m_bBulletHitRecorded(0),
      m_nLastBulletShooter(kNoSlot),
      m_nLastFollowerHit(kNoSlot),
      m_vLastHitPoint(0.0f, 0.0f, 0.0f),
      m_pTable(g_cQVMiniGameServices.GetObjectArray != nullptr ? g_cQVMiniGameServices.GetObjectArray()
                                                               : nullptr) {
    if (m_pTable != nullptr) {
        m_nId = m_pTable->ClaimSlot(this);
    }
}

CQVMiniGameObject::~CQVMiniGameObject() {
    if (m_pTable != nullptr) {
        // An object that got no slot still holds 255, which ReleaseSlot ignores.
        m_pTable->ReleaseSlot(m_nId, this);
    }
    delete m_pLastEventModel;
}

void CQVMiniGameObject::LoadScripts(CResGFF* gff, const CResStruct* scripts) {
    int found = 0;
    for (int i = 0; i < kBaseScriptCount; ++i) {
        // A missing field yields an empty name, so loading also clears a slot that was set before.
        SetScriptName(i, gff->ReadFieldCResRef(scripts, kBaseScriptFields[i], found, CResRef()));
    }
}

int CQVMiniGameObject::RunScript(int index) {
    const CResRef script = GetScriptName(index);
    if (!script.IsValid() || g_pVirtualMachine == nullptr) {
        return 0;
    }
    g_pVirtualMachine->RunScript(CQelString(script.GetResRefStr()), m_nId, 1);
    return 1;
}

void CQVMiniGameObject::Update(float) {
    RunScript(SCRIPT_ONHEARTBEAT);
}

void CQVMiniGameObject::OnCreate() {
    if (AsFollower() != nullptr) {
        RunScript(SCRIPT_ONCREATE);
    }
}

void CQVMiniGameObject::OnHitBullet(int skipScript) {
    // A set script replaces the built-in reaction even when there is no script machine to run it.
    if (skipScript == 0 && GetScriptName(SCRIPT_ONHITBULLET).IsValid()) {
        RunScript(SCRIPT_ONHITBULLET);
        return;
    }
    CQVTrackFollower* follower = AsFollower();
    // The target type is a bit mask: 3 & 1 is non-zero and hurts the player, whose type is 1,
    // while 2 & 1 is zero and leaves only the sound.
    if (follower != nullptr && (m_cLastBulletHit.m_nTargetType & follower->TargetType()) != 0) {
        follower->AdjustHitPoints(-m_cLastBulletHit.m_nDamage);
    }
    if (m_cLastBulletHit.m_cCollisionSound.IsValid() && g_cQVMiniGameServices.PlaySound3D != nullptr) {
        g_cQVMiniGameServices.PlaySound3D(m_cLastBulletHit.m_cCollisionSound, m_vLastHitPoint, SoundGroup());
    }
}

void CQVMiniGameObject::OnHitFollower(int skipScript) {
    if (skipScript == 0) {
        RunScript(SCRIPT_ONHITFOLLOWER);
    }
}

CQVTrackFollower* CQVMiniGameObject::FollowerOfRecord(uint32_t& record) {
    // Looking the id up each time means a deleted follower reads as null instead of as a stale
    // pointer. The failed look-up resets the record, so an object that takes the id later is not
    // mistaken for it.
    CQVMiniGameObject* object =
        m_pTable != nullptr ? m_pTable->GetMiniGameObject(record, CQVMiniGameObjectArray::KIND_ANY) : nullptr;
    CQVTrackFollower* follower = object != nullptr ? object->AsFollower() : nullptr;
    if (follower == nullptr) {
        record = kNoSlot;
    }
    return follower;
}

CQVTrackFollower* CQVMiniGameObject::GetLastBulletHitShooter() {
    return FollowerOfRecord(m_nLastBulletShooter);
}

CQVTrackFollower* CQVMiniGameObject::GetLastFollowerHit() {
    return FollowerOfRecord(m_nLastFollowerHit);
}

void CQVMiniGameObject::RecordBulletHit(const CQVMGBullet& bullet, uint32_t shooter, const CQelString& part,
                                        const Vector& point) {
    // The bullet is copied, so OnHitBullet does not depend on how long the caller's one lives.
    m_cLastBulletHit = bullet;
    m_bBulletHitRecorded = 1;
    m_nLastBulletShooter = shooter;
    m_sLastHitPart = part;
    m_vLastHitPoint = point;
}

void CQVMiniGameObject::RecordEvent(const CQelString& name, CQVMGModel* model) {
    m_sLastEvent = name;
    m_pLastEventModel->Set(model);
}

CQelString CQVMiniGameObject::GetLastEventModelName() const {
    CQVMGModel* model = m_pLastEventModel->Get();
    if (model == nullptr) {
        return CQelString();
    }
    const char* name = QVMGModels().ModelName(model);
    return CQelString(name != nullptr ? name : QVMGModels().ObjectName(model));
}
