#include "CQVCProjectile.h"

#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "CQVCAnimBaseProjectile.h"
#include "CQVCObjectServices.h"
#include "CQVRules.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CWorldTimer.h"

namespace {

CGameObjectArray* Table() {
    return g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
}

CClientAIMaster* Updater() {
    return g_cQVCObjectServices.GetClientAIMaster != nullptr ? g_cQVCObjectServices.GetClientAIMaster() : nullptr;
}

CWorldTimer* Clock() {
    return g_cQVCObjectServices.GetWorldTimer != nullptr ? g_cQVCObjectServices.GetWorldTimer() : nullptr;
}

}  // namespace

CQVCProjectile::CQVCProjectile() : CQVCObject(OBJECT_TYPE_PROJECTILE, INVALID_OBJECT_ID) {
    if (CGameObjectArray* table = Table()) {
        uint64_t id = INVALID_OBJECT_ID;
        if (table->AddInternalObject(id, this, 0) == CGameObjectArray::SUCCESS) {
            SetId(id);
            if (CClientAIMaster* master = Updater()) {
                master->AddObject(this);
            }
        }
    }
}

CQVCProjectile::~CQVCProjectile() {
    CQVCProjectile::UnloadModel();
    // Taken out of the table by whoever destroys it, unless still there.
    CGameObjectArray* table = Table();
    CGameObject* found = nullptr;
    if (table != nullptr && m_idSelf != INVALID_OBJECT_ID && table->GetGameObject(m_idSelf, found) ==
                                                                 CGameObjectArray::SUCCESS &&
        found == this) {
        table->Delete(m_idSelf);
    }
}

int CQVCProjectile::LoadModel(const CResRef& name, uint8_t part, uint8_t) {
    if (m_pAnimBase == nullptr) {
        m_pAnimBase = new CQVCAnimBaseProjectile();
    }
    return m_pAnimBase->LoadModel(name, part);
}

void CQVCProjectile::UnloadModel() {
    delete m_pAnimBase;
    m_pAnimBase = nullptr;
}

void CQVCProjectile::UnloadModel(uint8_t part) {
    if (part == 255) {
        CQVCProjectile::UnloadModel();
    }
}

void CQVCProjectile::SetProjectileSpellId(uint32_t power) {
    m_nPowerId = power;
    CQVSpellArray* powers = g_pRules != nullptr ? g_pRules->m_pSpellArray : nullptr;
    CQVSpell* record = powers != nullptr && power <= 0x7FFFFFFFu ? powers->GetSpell(static_cast<int>(power)) : nullptr;
    if (record != nullptr) {
        m_cProjectileSound = record->m_resrefProjectileSound;
        m_nOrientationMode = record->m_nProjectileOrientation;
    }
}

void CQVCProjectile::SetDesiredPositionTimer(uint32_t travelMs) {
    m_nTravelMs = travelMs;
    if (CWorldTimer* timer = Clock()) {
        unsigned day = 0;
        unsigned time = 0;
        timer->GetWorldTime(&day, &time);
        m_nStartDay = day;
        m_nStartTime = time;
    }
}

void CQVCProjectile::CreateMuzzleFlash(const CResRef& model, COzmObject* onModel, const CQelString& node) {
    if (!model.IsValid() || onModel == nullptr) {
        return;
    }
    m_cMuzzleFlash = model;
    m_sMuzzleFlashNode = node;
}

void CQVCProjectile::AIUpdate() {
    CWorldTimer* timer = Clock();
    if (timer == nullptr) {
        return;
    }
    unsigned day = 0;
    unsigned time = 0;
    timer->GetWorldTime(&day, &time);
    const uint64_t since = timer->GetTotalMsDifference(day, time, m_nStartDay, m_nStartTime);
    if (since < static_cast<uint64_t>(m_nTravelMs) + m_nLingerMs) {
        return;
    }
    if (CClientAIMaster* master = Updater()) {
        master->RemoveObject(this);
    }
    CGameObjectArray* table = Table();
    CGameObject* removed = nullptr;
    if (table != nullptr && table->Delete(m_idSelf, removed) == CGameObjectArray::SUCCESS && removed == this) {
        delete this;
    }
}
