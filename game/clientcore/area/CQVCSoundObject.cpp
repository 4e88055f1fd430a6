#include "CQVCSoundObject.h"

#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "CQVCArea.h"
#include "CQVCMessage.h"
#include "CQVCObjectServices.h"

namespace {
constexpr uint32_t kSoundNameBytes = 16;
}

CQVCSoundObject::CQVCSoundObject() : CQVCObject(OBJECT_TYPE_SOUND) {}

int CQVCSoundObject::LoadFromMessage(CQVCMessage* message) {
    m_idSelf = message->ReadOBJECTIDClient();
    m_bActive = message->ReadBOOL();
    m_bPositional = message->ReadBOOL();
    m_bLooping = message->ReadBOOL();
    m_nVolume = message->ReadBYTE();
    m_nVolumeVariation = message->ReadBYTE();
    m_nTimes = message->ReadBYTE();
    m_fPitchVariation = message->ReadFLOAT();
    m_fFixedVariance = message->ReadFLOAT();
    m_nHours = message->ReadDWORD();
    m_nGeneratedType = message->ReadBYTE();
    m_nInterval = message->ReadDWORD();
    m_nIntervalVariation = message->ReadDWORD();
    m_fMinDistance = message->ReadFLOAT();
    m_fMaxDistance = message->ReadFLOAT();
    m_bContinuous = message->ReadBOOL();
    m_bRandom = message->ReadBOOL();
    m_bRandomPosition = message->ReadBOOL();
    m_fRandomRangeX = message->ReadFLOAT();
    m_fRandomRangeY = message->ReadFLOAT();
    m_vPosition = message->ReadVector();
    const uint16_t count = message->ReadWORD();
    if (message->MessageReadOverflow() ||
        count > (message->m_nReadSize - message->m_nReadPosition) / kSoundNameBytes) {
        message->ClearReadMessage();
        message->ReadBYTE();  // marks the overflow
        return 0;
    }
    m_aSounds.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        m_aSounds.push_back(message->ReadCResRef());
    }
    return message->MessageReadOverflow() ? 0 : 1;
}

int CQVCSoundObject::AddToArea(CQVCArea* area) {
    const CQVCObjectServices& services = g_cQVCObjectServices;
    CGameObjectArray* table = services.GetGameObjectArray != nullptr ? services.GetGameObjectArray() : nullptr;
    if (table == nullptr || area == nullptr) {
        return 0;
    }
    uint64_t id = m_idSelf;
    if (table->AddExternalObject(id, this, 0) != CGameObjectArray::SUCCESS) {
        return 0;
    }
    m_idSelf = id;
    if (CClientAIMaster* master = services.GetClientAIMaster != nullptr ? services.GetClientAIMaster() : nullptr) {
        master->AddObject(this);
    }
    SetArea(area);
    area->m_aSoundObjects.push_back(id);
    return 1;
}

void CQVCSoundObject::UpdateTimeOfDay(uint8_t hour) {
    m_bInHours = m_nHours == 0 || hour >= 32 || (m_nHours >> hour) & 1u ? 1 : 0;
}
