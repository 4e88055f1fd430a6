/*
 * Holds the settings of a sound placed in an area, reads and writes them as GFF, and passes
 * changes on to the players. Load or the constructor sets the state, and Save and PackIntoMessage
 * write it out, to a file or a message body. Play, Stop and ChangePosition send once for each
 * player creature, while fading, volume, pitch and variance go through a single SoundTwin hook
 * call carrying the object's id. The member is updated even when the hook is absent, so the
 * server's state stays current. AddToArea and RemoveFromArea keep the area and the module's tag
 * table in step.
 */
#include "CQVSSoundObject.h"

#include <cstring>
#include <vector>

#include "CGameObjectArray.h"
#include "CQVSArea.h"
#include "CQVSModule.h"
#include "CQVSObjectCastServices.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CResStruct.h"
#include "CServerAIMaster.h"

namespace {

// The message body is little-endian: BOOL and BYTE one byte, WORD two,
// DWORD, FLOAT and the object id four, a resource name sixteen.
void PutBytes(std::vector<uint8_t>* m, const void* data, uint32_t size) {
    // Appends the bytes as they lie in memory, so multi-byte numbers must be put in order by the
    // caller first.
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m->insert(m->end(), bytes, bytes + size);
}
void PutByte(std::vector<uint8_t>* m, uint8_t v) {
    PutBytes(m, &v, 1);
}
void PutWord(std::vector<uint8_t>* m, uint16_t v) {
    // Shifting puts the low byte first on any host: 0x1234 becomes 34 12.
    uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
    PutBytes(m, b, 2);
}
void PutDword(std::vector<uint8_t>* m, uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    PutBytes(m, b, 4);
}
void PutFloat(std::vector<uint8_t>* m, float f) {
    uint32_t v;
    // Copies the bit pattern instead of converting the value, so 1.0 goes out as 0x3F800000, in
    // the bytes 00 00 80 3F.
    std::memcpy(&v, &f, 4);
    PutDword(m, v);
}

}  // namespace

// These values double as the fallbacks in Load, so a field missing from a file keeps what is set
// here. The cleared m_bTagRegistered lets RemoveFromArea run before the sound has ever been in an
// area.
CQVSSoundObject::CQVSSoundObject(uint64_t id)
    : CQVSObject(OBJECT_TYPE_SOUND, id),
      m_bActive(1),
      m_bPositional(1),
      m_bLooping(0),
      m_nVolume(127),
      m_nVolumeVrtn(0),
      m_nTimes(3),
      m_fPitchVariation(0.0f),
      m_nHours(0),
      m_fFixedVariance(1.0f),
      m_nGeneratedType(0),
      m_bRandomPosition(0),
      m_fRandomRangeX(0.0f),
      m_fRandomRangeY(0.0f),
      m_nInterval(0),
      m_nIntervalVrtn(0),
      m_fMinDistance(10.0f),
      m_fMaxDistance(20.0f),
      m_bContinuous(0),
      m_bRandom(0),
      m_bTagRegistered(0) {}

// Leaves the area and the tag table first, so that neither keeps the id of a deleted object.
CQVSSoundObject::~CQVSSoundObject() {
    RemoveFromArea();
}

// Acts only on the removal of an effect, but frees the data of every event. The removal must come
// first because it still reads that data.
void CQVSSoundObject::EventHandler(uint32_t eventType, uint64_t, void* eventData, uint32_t, uint32_t) {
    if (eventType == CServerAIMaster::EVENT_REMOVE_EFFECT) {
        RemoveEffectOfEvent(eventData);
    }
    CServerAIMaster::DeleteEventData(eventType, eventData);
}

// Reads the settings over the present ones: a missing field leaves its member as it was. The
// position is the exception, where a missing coordinate becomes 0.
int CQVSSoundObject::Load(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_sTag = gff->ReadFieldCQelString(s, "Tag", found, m_sTag).LowerCase();
    m_bActive = gff->ReadFieldBYTE(s, "Active", found, uint8_t(m_bActive));
    m_bPositional = gff->ReadFieldBYTE(s, "Positional", found, uint8_t(m_bPositional));
    m_bLooping = gff->ReadFieldBYTE(s, "Looping", found, uint8_t(m_bLooping));
    m_nVolume = gff->ReadFieldBYTE(s, "Volume", found, m_nVolume);
    m_nVolumeVrtn = gff->ReadFieldBYTE(s, "VolumeVrtn", found, m_nVolumeVrtn);
    m_nTimes = gff->ReadFieldBYTE(s, "Times", found, m_nTimes);
    m_fPitchVariation = gff->ReadFieldFLOAT(s, "PitchVariation", found, m_fPitchVariation);
    m_nHours = gff->ReadFieldDWORD(s, "Hours", found, m_nHours);
    m_nGeneratedType = gff->ReadFieldDWORD(s, "GeneratedType", found, m_nGeneratedType);
    m_nInterval = gff->ReadFieldDWORD(s, "Interval", found, m_nInterval);
    m_nIntervalVrtn = gff->ReadFieldDWORD(s, "IntervalVrtn", found, m_nIntervalVrtn);
    m_fMinDistance = gff->ReadFieldFLOAT(s, "MinDistance", found, m_fMinDistance);
    m_fMaxDistance = gff->ReadFieldFLOAT(s, "MaxDistance", found, m_fMaxDistance);
    m_bContinuous = gff->ReadFieldBYTE(s, "Continuous", found, uint8_t(m_bContinuous));
    m_bRandom = gff->ReadFieldBYTE(s, "Random", found, uint8_t(m_bRandom));
    m_fFixedVariance = gff->ReadFieldFLOAT(s, "FixedVariance", found, m_fFixedVariance);
    m_bRandomPosition = gff->ReadFieldBYTE(s, "RandomPosition", found, uint8_t(m_bRandomPosition));
    m_fRandomRangeX = gff->ReadFieldFLOAT(s, "RandomRangeX", found, m_fRandomRangeX);
    m_fRandomRangeY = gff->ReadFieldFLOAT(s, "RandomRangeY", found, m_fRandomRangeY);
    Vector position;
    position.x = gff->ReadFieldFLOAT(s, "XPosition", found, 0.0f);
    position.y = gff->ReadFieldFLOAT(s, "YPosition", found, 0.0f);
    position.z = gff->ReadFieldFLOAT(s, "ZPosition", found, 0.0f);
    // Set in one step once all three coordinates are known, so the object never stands at a
    // half-read position.
    SetPosition(position, 1, 1, 0);

    CResList list;
    // The names are added behind those already in m_aSounds, in the order of the list.
    if (gff->GetList(&list, s, "Sounds")) {
        uint32_t count = gff->GetListCount(&list);
        for (uint32_t i = 0; i < count; ++i) {
            CResStruct element;
            found = 0;
            // An element that cannot be read ends a damaged list.
            if (!gff->GetListElement(&element, &list, i)) {
                break;
            }
            CResRef sound = gff->ReadFieldCResRef(&element, "Sound", found, CResRef());
            // An element without a Sound field is passed over, so no blank name enters the list.
            if (found) {
                m_aSounds.Add(sound);
            }
        }
    }
    return found ? 1 : 0;
}

// Returns 0 with the object unchanged when the template cannot be opened; otherwise the result is
// that of Load.
int CQVSSoundObject::LoadFromTemplate(const CResRef& name) {
    CResGFF gff(RESOURCE_TYPE_UTS, "UTS ", name);
    CResStruct top;
    if (!gff.m_bLoaded || !gff.GetTopLevelStruct(&top)) {
        return 0;
    }
    return Load(&gff, &top);
}

// Writes the same labels and field types that Load reads; a setting added to one has to be added
// to the other.
int CQVSSoundObject::Save(CResGFF* gff, CResStruct* s) {
    gff->WriteFieldCQelString(s, m_sTag, "Tag");
    gff->WriteFieldBYTE(s, uint8_t(m_bActive), "Active");
    gff->WriteFieldBYTE(s, uint8_t(m_bPositional), "Positional");
    gff->WriteFieldBYTE(s, uint8_t(m_bLooping), "Looping");
    gff->WriteFieldBYTE(s, m_nVolume, "Volume");
    gff->WriteFieldBYTE(s, m_nVolumeVrtn, "VolumeVrtn");
    gff->WriteFieldBYTE(s, m_nTimes, "Times");
    gff->WriteFieldFLOAT(s, m_fPitchVariation, "PitchVariation");
    gff->WriteFieldDWORD(s, m_nHours, "Hours");
    gff->WriteFieldDWORD(s, m_nGeneratedType, "GeneratedType");
    gff->WriteFieldDWORD(s, m_nInterval, "Interval");
    gff->WriteFieldDWORD(s, m_nIntervalVrtn, "IntervalVrtn");
    gff->WriteFieldFLOAT(s, m_fMinDistance, "MinDistance");
    gff->WriteFieldFLOAT(s, m_fMaxDistance, "MaxDistance");
    gff->WriteFieldBYTE(s, uint8_t(m_bContinuous), "Continuous");
    gff->WriteFieldBYTE(s, uint8_t(m_bRandom), "Random");
    gff->WriteFieldFLOAT(s, m_fFixedVariance, "FixedVariance");
    gff->WriteFieldBYTE(s, uint8_t(m_bRandomPosition), "RandomPosition");
    gff->WriteFieldFLOAT(s, m_fRandomRangeX, "RandomRangeX");
    gff->WriteFieldFLOAT(s, m_fRandomRangeY, "RandomRangeY");
    gff->WriteFieldFLOAT(s, m_vPosition.x, "XPosition");
    gff->WriteFieldFLOAT(s, m_vPosition.y, "YPosition");
    gff->WriteFieldFLOAT(s, m_vPosition.z, "ZPosition");
    CResList list;
    // The list is written even when there are no sounds, unlike the item list of a placeable.
    gff->AddList(&list, s, "Sounds");
    for (int i = 0; i < m_aSounds.m_nCount; ++i) {
        CResStruct element;
        if (gff->AddListElement(&element, &list, 0)) {
            gff->WriteFieldCResRef(&element, m_aSounds[i], "Sound");
        }
    }
    return 1;
}

// Leaves any current area first, so the sound is never listed in two areas or registered twice. A
// null area therefore just takes it out.
void CQVSSoundObject::AddToArea(CQVSArea* area, int flag) {
    RemoveFromArea();
    if (area == nullptr) {
        return;
    }
    SetArea(area);
    area->AddObjectToArea(m_idSelf, flag);
    if (CQVSModule* module = QVSObjectCastModule()) {
        module->AddObjectToLookupTable(m_sTag, m_idSelf);
        // The tag is remembered as registered, because m_sTag may change later, for instance
        // through Load, and the entry can only be removed under the name it was added with.
        m_sRegisteredTag = m_sTag;
        m_bTagRegistered = 1;
    }
}

// May be called repeatedly or without an area, as AddToArea and the destructor both do. The tag
// entry is guarded by its own flag, not by the area pointer.
void CQVSSoundObject::RemoveFromArea() {
    if (CQVSArea* area = GetArea()) {
        area->RemoveObjectFromArea(m_idSelf);
    }
    SetArea(nullptr);
    if (m_bTagRegistered) {
        if (CQVSModule* module = QVSObjectCastModule()) {
            module->RemoveObjectFromLookupTable(m_sRegisteredTag, m_idSelf);
        }
        m_bTagRegistered = 0;
    }
}

// Appends the full state to the body. Order and widths are the message format, so the receiver
// must read exactly the same sequence. The fixed part takes 86 bytes and each sound name 16 more,
// so three sounds make 134.
void CQVSSoundObject::PackIntoMessage(std::vector<uint8_t>& body) {
    std::vector<uint8_t>* message = &body;
    // The id in the client's form and BOOLs of four bytes, as the codec
    // writes them.
    const uint64_t id = m_idSelf == CGameObjectArray::INVALIDOBJID ? m_idSelf
                                                                    : m_idSelf | CGameObjectArray::LISTTYPE_MASK;
    // The low half goes first, which makes the two parts one little-endian 64-bit id. An invalid
    // id is sent as it is, without the list bit.
    PutDword(message, uint32_t(id));
    PutDword(message, uint32_t(id >> 32));
    // The comparison reduces any nonzero flag to exactly 1.
    PutDword(message, m_bActive != 0);
    PutDword(message, m_bPositional != 0);
    PutDword(message, m_bLooping != 0);
    PutByte(message, m_nVolume);
    PutByte(message, m_nVolumeVrtn);
    PutByte(message, m_nTimes);
    PutFloat(message, m_fPitchVariation);
    PutFloat(message, m_fFixedVariance);
    PutDword(message, m_nHours);
    // Only the low byte of this 32-bit setting is sent, although Save stores all of it.
    PutByte(message, uint8_t(m_nGeneratedType));
    PutDword(message, m_nInterval);
    PutDword(message, m_nIntervalVrtn);
    PutFloat(message, m_fMinDistance);
    PutFloat(message, m_fMaxDistance);
    PutDword(message, m_bContinuous != 0);
    PutDword(message, m_bRandom != 0);
    PutDword(message, m_bRandomPosition != 0);
    PutFloat(message, m_fRandomRangeX);
    PutFloat(message, m_fRandomRangeY);
    PutFloat(message, m_vPosition.x);
    PutFloat(message, m_vPosition.y);
    PutFloat(message, m_vPosition.z);
    // The count precedes the names so that the receiver knows how many to read; being 16 bits
    // wide, it can express at most 65535.
    PutWord(message, uint16_t(m_aSounds.m_nCount));
    for (int i = 0; i < m_aSounds.m_nCount; ++i) {
        // Each name takes the full 16 bytes however short it is, so no length is sent.
        PutBytes(message, m_aSounds[i].GetResRef(), 16);
    }
}

// Calls send once for each player creature, with the creature's id first and this sound's second.
// A null send means the service is not installed, and nobody is told.
void CQVSSoundObject::TellPlayers(void (*send)(uint64_t, uint64_t)) {
    const ServerCalls& calls = GetServerCalls();
    if (send == nullptr || !calls.GetPlayerCreatures) {
        return;
    }
    CQVSObject* creatures[64];
    // The array size is passed as the limit, so at most 64 creatures are told per call; the two
    // numbers must be changed together.
    int n = calls.GetPlayerCreatures(creatures, 64);
    for (int i = 0; i < n; ++i) {
        // Empty slots and objects of other types are skipped.
        if (creatures[i] != nullptr && creatures[i]->m_nObjectType == OBJECT_TYPE_CREATURE) {
            send(creatures[i]->m_idSelf, m_idSelf);
        }
    }
}

// Marks the sound active before telling anyone, so a body packed from now on agrees with the
// message. There is no test for a sound already playing, so a repeated call sends again.
void CQVSSoundObject::Play() {
    m_bActive = 1;
    TellPlayers(g_cQVSObjectCastServices.SendSoundObjectPlay);
}

void CQVSSoundObject::Stop() {
    m_bActive = 0;
    TellPlayers(g_cQVSObjectCastServices.SendSoundObjectStop);
}

// Moving to the present position sends nothing. The loop is its own, not TellPlayers, because this
// message also carries the position.
void CQVSSoundObject::ChangePosition(const Vector& position) {
    if (position == m_vPosition) {
        return;
    }
    // The server's position changes before the hooks are checked, so it is right even when nobody
    // can be told.
    SetPosition(position, 1, 1, 0);
    const ServerCalls& calls = GetServerCalls();
    if (!calls.GetPlayerCreatures || !g_cQVSObjectCastServices.SendSoundObjectChangePosition) {
        return;
    }
    CQVSObject* creatures[64];
    int n = calls.GetPlayerCreatures(creatures, 64);
    for (int i = 0; i < n; ++i) {
        if (creatures[i] != nullptr && creatures[i]->m_nObjectType == OBJECT_TYPE_CREATURE) {
            g_cQVSObjectCastServices.SendSoundObjectChangePosition(creatures[i]->m_idSelf, m_idSelf,
                                                                   position);
        }
    }
}

// The sound counts as inactive at once, even while the fade is still running; the duration is only
// passed on to the hook.
void CQVSSoundObject::FadeAndStop(uint32_t ms) {
    m_bActive = 0;
    if (g_cQVSObjectCastServices.SoundTwinFadeAndStop) {
        g_cQVSObjectCastServices.SoundTwinFadeAndStop(m_idSelf, ms);
    }
}

void CQVSSoundObject::ChangeVolume(int32_t volume) {
    // Limits the volume to 0 to 127 before comparing: 200 becomes 127 and -5 becomes 0. Asking for
    // 200 when the volume is already 127 therefore sends nothing.
    uint8_t clamped = uint8_t(volume < 0 ? 0 : (volume > 127 ? 127 : volume));
    if (clamped == m_nVolume) {
        return;
    }
    m_nVolume = clamped;
    if (g_cQVSObjectCastServices.SoundTwinChangeVolume) {
        g_cQVSObjectCastServices.SoundTwinChangeVolume(m_idSelf, clamped);
    }
}

// An unchanged value is not sent again. The comparison is exact, so even a tiny difference counts
// as a change.
void CQVSSoundObject::ChangePitchVariation(float value) {
    if (value == m_fPitchVariation) {
        return;
    }
    m_fPitchVariation = value;
    if (g_cQVSObjectCastServices.SoundTwinChangePitchVariation) {
        g_cQVSObjectCastServices.SoundTwinChangePitchVariation(m_idSelf, value);
    }
}

void CQVSSoundObject::ChangeFixedVariance(float value) {
    if (value == m_fFixedVariance) {
        return;
    }
    // Stored before the hook is checked, so Save and PackIntoMessage use the new value even if no
    // hook is installed.
    m_fFixedVariance = value;
    if (g_cQVSObjectCastServices.SoundTwinChangeFixedVariance) {
        g_cQVSObjectCastServices.SoundTwinChangeFixedVariance(m_idSelf, value);
    }
}
