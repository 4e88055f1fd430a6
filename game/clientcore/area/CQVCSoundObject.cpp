/*
 * Plays a placed sound object through one of two sources: a streaming one when the message asks
 * for looping, a plain one otherwise. LoadFromMessage builds the source and the sound list,
 * AddToArea registers the object and starts its clock, and AIUpdate then does the playing. Play,
 * Stop and the setters change flags, countdowns and source settings that later updates act on. A
 * sequence is paced by two countdowns in world milliseconds, m_nSoundLeft for the sound and
 * m_nIntervalLeft for the pause after it. A loop is instead started once, through m_bStartLoop.
 */
#include "CQVCSoundObject.h"

#include <algorithm>

#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "CQVCArea.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQelBase.h"
#include "CQelRand.h"
#include "CQelSoundSource.h"
#include "CQelStreamingSoundSource.h"
#include "CWorldTimer.h"
#include "WinRuntimeExtras.h"

namespace {

constexpr uint32_t kSoundNameBytes = 16;
constexpr uint16_t kResTypeWav = 4;
constexpr int32_t kMaxVolume = 127;

CWorldTimer* WorldTimer() {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    return s.GetWorldTimer != nullptr ? s.GetWorldTimer() : nullptr;
}

CQVCModule* SoundObjectModule() {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    return s.GetModule != nullptr ? s.GetModule() : nullptr;
}

// The base library's own generator; the runtime's when there is no base.
uint32_t BaseRand() {
    if (g_pQelBase != nullptr && g_pQelBase->m_pcRand != nullptr) {
        return g_pQelBase->m_pcRand->Rand();
    }
    return static_cast<uint32_t>(rand_wincompatible());
}

}  // namespace

CQVCSoundObject::CQVCSoundObject() : CQVCObject(OBJECT_TYPE_SOUND) {}

CQVCSoundObject::~CQVCSoundObject() {
    delete m_pSound;
    m_pSound = nullptr;
    delete m_pStream;
    m_pStream = nullptr;
}

// A list entry that is itself named "0" compares equal to this marker and therefore ends the
// sequence too.
const CResRef& CQVCSoundObject::EndMarker() {
    static const CResRef marker("0");
    return marker;
}

int CQVCSoundObject::LoadFromMessage(CQVCMessage* message) {
    SetId(message->ReadOBJECTIDClient());
    const int active = message->ReadBOOL();
    const int positional = message->ReadBOOL();
    const int looping = message->ReadBOOL();
    // The object may be loaded again, so both old sources go before a new one is made. At most one
    // of the two pointers is set afterwards, and m_bStreamed tells which.
    delete m_pSound;
    m_pSound = nullptr;
    delete m_pStream;
    m_pStream = nullptr;
    if (looping) {
        m_pStream = new CQelStreamingSoundSource(0);
        m_bStreamed = 1;
    } else {
        m_pSound = new CQelSoundSource();
        m_bStreamed = 0;
    }
    SetIsActive(active);
    SetPositional(positional);
    SetLooping(looping);
    if (m_pStream != nullptr) {
        m_pStream->SetLooping(1);
        m_pStream->Set3D(positional);
        m_pStream->SetPriorityGroup(positional ? kGroupStream3D : kGroupStream);
    } else {
        m_pSound->SetPriorityGroup(positional ? kGroupSound3D : kGroupSound);
    }
    m_nVolume = message->ReadBYTE();
    m_nVolumeVariation = message->ReadBYTE();
    m_nTimes = message->ReadBYTE();
    m_fPitchVariation = message->ReadFLOAT();
    m_fFixedVariance = message->ReadFLOAT();
    m_nHours = message->ReadDWORD();
    m_nGeneratedType = message->ReadBYTE();
    m_nInterval = message->ReadDWORD();
    m_nIntervalVariation = message->ReadDWORD();
    const float minimum = message->ReadFLOAT();
    const float maximum = message->ReadFLOAT();
    SetDistance(minimum, maximum);
    m_bContinuous = message->ReadBOOL();
    m_bRandom = message->ReadBOOL();
    m_bRandomPosition = message->ReadBOOL();
    m_fRandomRangeX = message->ReadFLOAT();
    m_fRandomRangeY = message->ReadFLOAT();
    const Vector position = message->ReadVector();
    // The loaded height is kept apart from the position, because ChangePosition adds it to later
    // move orders.
    m_fHeight = position.z;
    SetPosition(position);
    const uint16_t count = message->ReadWORD();
    // The count is checked against the bytes left before any memory is reserved. With 40 bytes
    // left, two names of 16 bytes fit, so a count of 3 is refused and the old list stays.
    if (message->MessageReadOverflow() ||
        count > (message->m_nReadSize - message->m_nReadPosition) / kSoundNameBytes) {
        message->ClearReadMessage();
        message->ReadBYTE();  // marks the overflow
        return 0;
    }
    m_aSounds.clear();
    m_aSounds.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        m_aSounds.push_back(message->ReadCResRef());
    }
    m_bFirstSound = 1;
    m_nSoundLeft = 0;
    // A single continuous sound without pauses loops on its source.
    if (m_bContinuous && count == 1 && !m_bRandomPosition && m_nInterval == 0) {
        SetLooping(1);
    }
    // This sets the pause before the first sound of a sequence. With an interval of 0 there is
    // none.
    UpdateIntervalVariation();
    return message->MessageReadOverflow() ? 0 : 1;
}

int CQVCSoundObject::AddToArea(CQVCArea* area) {
    const CQVCObjectServices& services = g_cQVCObjectServices;
    CGameObjectArray* table = services.GetGameObjectArray != nullptr ? services.GetGameObjectArray() : nullptr;
    if (table == nullptr || area == nullptr) {
        return 0;
    }
    // A client object already under the id would hide this one from every
    // lookup (and from the area's unload), so the sound is refused.
    CGameObject* holder = nullptr;
    if (table->GetGameObject(m_idSelf, holder) == CGameObjectArray::SUCCESS && holder != nullptr &&
        holder->AsQVCObject() != nullptr) {
        return 0;
    }
    uint64_t id = m_idSelf;
    // The updater and the area are touched after the table has accepted the object, so a refusal
    // leaves nothing to undo.
    if (table->AddExternalObject(id, this, 0) != CGameObjectArray::SUCCESS) {
        return 0;
    }
    m_idSelf = id;
    if (CClientAIMaster* master = services.GetClientAIMaster != nullptr ? services.GetClientAIMaster() : nullptr) {
        master->AddObject(this);
    }
    SetArea(area);
    area->m_aSoundObjects.push_back(id);
    // The clock starts at placement; otherwise the first GetTimeDiff would measure from day 0.
    TakeTimeNow();
    // The looping flag is final by now, including the single continuous sound, so this is where an
    // active loop gets its start order.
    if (GetLooping() && m_bActive) {
        m_bStartLoop = 1;
    }
    return 1;
}

void CQVCSoundObject::TakeTimeNow() {
    if (CWorldTimer* timer = WorldTimer()) {
        unsigned day = 0, ms = 0;
        timer->GetWorldTime(&day, &ms);
        m_nLastDay = day;
        m_nLastTime = ms;
    }
}

uint32_t CQVCSoundObject::GetTimeDiff() {
    CWorldTimer* timer = WorldTimer();
    // Without a timer the difference is 0, and running countdowns stand still.
    return timer != nullptr ? timer->GetTotalMsSince(m_nLastDay, m_nLastTime) : 0;
}

void CQVCSoundObject::SetIsActive(int active) {
    // Repeating the current state must not cut a running pause short, since a real change clears
    // m_nIntervalLeft. Switching off doesn't silence the source here; the next AIUpdate does that.
    if (active == m_bActive) {
        return;
    }
    m_nIntervalLeft = 0;
    m_bActive = active;
    if (active && GetLooping()) {
        m_bStartLoop = 1;
    }
}

int CQVCSoundObject::SourcePlaying() {
    if (!m_bStreamed && m_pSound != nullptr) {
        return m_pSound->IsHardwarePlayingSoundPleaseDontUseThis();
    }
    return m_pStream != nullptr ? m_pStream->IsPlaying() : 0;
}

void CQVCSoundObject::StopSource() {
    if (!m_bStreamed && m_pSound != nullptr) {
        m_pSound->Stop();
    } else if (m_pStream != nullptr) {
        m_pStream->Stop(0);
    }
}

void CQVCSoundObject::Deactivate() {
    m_nIntervalLeft = 0;
    m_bActive = 0;
}

void CQVCSoundObject::Play() {
    // A silent source means the sequence starts over from its first sound without a pause. While a
    // sound is still playing, the sequence carries on where it is.
    if (!SourcePlaying()) {
        m_nIntervalLeft = 0;
        m_nSoundLeft = 0;
        m_bFirstSound = 1;
        TakeTimeNow();
    }
    // The start order for a loop is given just on the change from inactive to active, so calling
    // Play on a running loop doesn't restart it.
    if (!m_bActive) {
        m_nIntervalLeft = 0;
        m_bActive = 1;
        if (GetLooping()) {
            m_bStartLoop = 1;
        }
    }
}

void CQVCSoundObject::Stop() {
    if (m_bActive) {
        Deactivate();
    }
    StopSource();
    m_nIntervalLeft = 0;
    m_nSoundLeft = 0;
}

void CQVCSoundObject::FadeAndStop(uint32_t ms) {
    if (m_bActive) {
        Deactivate();
    }
    // A plain source has no fade and is cut at once, whatever the time given.
    if (!m_bStreamed && m_pSound != nullptr) {
        m_pSound->Stop();
    } else if (m_pStream != nullptr) {
        m_pStream->FadeAndStop(ms);
    }
    m_nIntervalLeft = 0;
    m_nSoundLeft = 0;
}

void CQVCSoundObject::ChangeVolume(uint8_t volume) {
    if (!m_bStreamed && m_pSound != nullptr) {
        m_pSound->SetVolume(volume);
    } else if (m_pStream != nullptr) {
        m_pStream->SetVolume(volume);
    }
    // The stored volume is the centre around which UpdateVolumeVariation varies, so it must follow
    // the change as well as the source.
    m_nVolume = volume;
}

// The value is stored for either source but handed on to the plain one alone; PlaySound applies it
// again for each varied sound.
void CQVCSoundObject::ChangePitchVariation(float value) {
    if (!m_bStreamed && m_pSound != nullptr) {
        m_pSound->SetPitchVariance(value);
    }
    m_fPitchVariation = value;
}

void CQVCSoundObject::ChangeFixedVariance(float value) {
    if (!m_bStreamed && m_pSound != nullptr) {
        m_pSound->SetFixedVariance(value);
    }
    m_fFixedVariance = value;
}

void CQVCSoundObject::ChangePosition(const Vector& position) {
    // With a loaded height of 2, an order to z 5 puts the sound at z 7. m_fHeight itself stays
    // unchanged, so repeated moves don't pile up.
    const Vector point(position.x, position.y, position.z + m_fHeight);
    if (!m_bStreamed && m_pSound != nullptr) {
        m_pSound->SetPosition(point, 0.0f);
    } else if (m_pStream != nullptr) {
        m_pStream->SetPosition(point);
    }
    SetPosition(point);
}

// Overrides the base setter so that the source follows however the object is moved. It also works
// before a source exists.
void CQVCSoundObject::SetPosition(const Vector& position) {
    CQVCObject::SetPosition(position);
    if (!m_bStreamed && m_pSound != nullptr) {
        m_pSound->SetPosition(position, 0.0f);
    } else if (m_pStream != nullptr) {
        m_pStream->SetPosition(position);
    }
}

void CQVCSoundObject::SetPositional(int flag) {
    if (!m_bStreamed && m_pSound != nullptr) {
        m_pSound->Set3D(flag);
    } else if (m_pStream != nullptr) {
        m_pStream->Set3D(flag);
    }
}

void CQVCSoundObject::SetLooping(int flag) {
    if (!m_bStreamed && m_pSound != nullptr) {
        m_pSound->SetLooping(flag);
    } else if (m_pStream != nullptr) {
        m_pStream->SetLooping(flag);
    }
}

void CQVCSoundObject::SetDistance(float minimum, float maximum) {
    if (!m_bStreamed && m_pSound != nullptr) {
        m_pSound->SetDistance(minimum, maximum);
    } else if (m_pStream != nullptr) {
        m_pStream->SetDistance(minimum, maximum);
    }
}

int CQVCSoundObject::GetLooping() {
    if (!m_bStreamed && m_pSound != nullptr) {
        return m_pSound->GetLooping();
    }
    return m_pStream != nullptr ? m_pStream->GetLooping() : 0;
}

void CQVCSoundObject::UpdateTimeOfDay() {
    CQVCModule* module = SoundObjectModule();
    if (module == nullptr) {
        return;
    }
    if (m_nTimes == 0) {
        const uint32_t hour = module->m_nCurrentHour;
        // Each bit of m_nHours stands for one hour: at hour 20 bit 20 decides. The test against 32
        // comes first because a shift by 32 or more is undefined for a 32-bit value.
        m_bInTime = hour < 32 && ((m_nHours >> hour) & 1u) != 0 ? 1 : 0;
        return;
    }
    // States 0, 1 and 3 let everything but the night setting (2) play, states 2 and 4 everything
    // but the day setting (1). An unlisted state keeps the previous answer.
    switch (module->m_nTimeOfDayState) {
        case 0:
        case 1:
        case 3:
            m_bInTime = m_nTimes != 2 ? 1 : 0;
            break;
        case 2:
        case 4:
            m_bInTime = m_nTimes != 1 ? 1 : 0;
            break;
        default:
            break;
    }
}

void CQVCSoundObject::UpdateIntervalVariation() {
    if (m_nInterval == 0) {
        return;
    }
    // This case must be handled apart, since a variation of 0 would make the remainder below
    // divide by zero.
    if (m_nIntervalVariation == 0) {
        m_nIntervalLeft = m_nInterval;
        return;
    }
    // Twice the variation needs 33 bits.
    const int64_t span = 2 * static_cast<int64_t>(m_nIntervalVariation);
    // An interval of 1000 with a variation of 200 gives a span of 400 and a pause of 800 to 1199.
    // When the variation is larger than the interval the sum can be negative, hence the signed
    // 64-bit arithmetic and the limits below.
    const int64_t left = static_cast<int64_t>(m_nInterval) - static_cast<int64_t>(m_nIntervalVariation) +
                         static_cast<int64_t>(BaseRand() % static_cast<uint64_t>(span));
    m_nIntervalLeft = left < 0 ? 0u : left > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(left);
}

void CQVCSoundObject::UpdateVolumeVariation() {
    if (m_nVolumeVariation <= 0) {
        return;
    }
    const int32_t v = m_nVolumeVariation;
    // A volume of 100 varied by 10 gives 90 to 109. A volume of 120 varied by 20 could reach 139
    // and is held at 127.
    const int32_t volume = std::clamp(m_nVolume - v + rand_wincompatible() % (2 * v), 0, kMaxVolume);
    if (!m_bStreamed && m_pSound != nullptr) {
        m_pSound->SetVolume(static_cast<uint8_t>(volume));
    } else if (m_pStream != nullptr) {
        m_pStream->SetVolume(static_cast<uint8_t>(volume));
    }
}

// A list of three that isn't continuous gives entries 0, 1 and 2 and then the end marker on every
// further call, until m_bFirstSound is set again.
CResRef CQVCSoundObject::GetNextSound() {
    const int32_t count = static_cast<int32_t>(m_aSounds.size());
    if (count == 0) {
        return EndMarker();
    }
    if (m_bFirstSound) {
        m_bFirstSound = 0;
        m_nCurrentIndex = 0;
        return m_aSounds[0];
    }
    if (m_nCurrentIndex < count - 1) {
        ++m_nCurrentIndex;
        return m_aSounds[m_nCurrentIndex];
    }
    if (!m_bContinuous) {
        return EndMarker();
    }
    // Shuffling happens when the list wraps, so the first pass keeps the loaded order. The sound
    // that ended one pass may also open the next.
    if (m_bRandom) {
        ShuffleList();
    }
    m_nCurrentIndex = 0;
    return m_aSounds[0];
}

void CQVCSoundObject::ShuffleList() {
    std::vector<CResRef> shuffled;
    shuffled.reserve(m_aSounds.size());
    while (!m_aSounds.empty()) {
        // Each draw moves one entry from the old list to the new one, so every name stays in the
        // list as often as before.
        const size_t at = static_cast<size_t>(rand_wincompatible()) % m_aSounds.size();
        shuffled.push_back(m_aSounds[at]);
        m_aSounds.erase(m_aSounds.begin() + static_cast<std::ptrdiff_t>(at));
    }
    m_aSounds.swap(shuffled);
}

uint32_t CQVCSoundObject::PlaySound(const CResRef& name, int vary) {
    if (name == EndMarker()) {
        return 0;
    }
    if (m_bStreamed || m_pSound == nullptr) {
        if (m_pStream == nullptr) {
            return 0;
        }
        // The stored volume is set even when variation follows, because UpdateVolumeVariation does
        // nothing at a variation of 0 and the source would keep its previous level.
        m_pStream->SetVolume(static_cast<uint8_t>(m_nVolume));
        if (vary) {
            UpdateVolumeVariation();
        }
        return m_pStream->Play(name, kResTypeWav, 0, 0, 0);
    }
    m_pSound->SetResRef(name, 0);
    m_pSound->SetVolume(static_cast<uint8_t>(m_nVolume));
    if (vary) {
        UpdateVolumeVariation();
        m_pSound->SetPitchVariance(m_fPitchVariation);
        m_pSound->SetFixedVariance(m_fFixedVariance);
    }
    return m_pSound->Play();
}

// One update takes the first branch that applies: inactive, outside the permitted time, looping,
// and last the timed sequence.
void CQVCSoundObject::AIUpdate() {
    if (!m_bActive) {
        if (SourcePlaying()) {
            StopSource();
        }
        return;
    }
    // The hour setting is checked anew on every update. For the other settings m_bInTime keeps
    // what the last call of UpdateTimeOfDay left.
    if (m_nTimes == 0) {
        UpdateTimeOfDay();
    }
    // The object stays active while silenced. The clock isn't taken on this path, so a sequence
    // sees the whole silence as elapsed time when it resumes.
    if (!m_bInTime) {
        if (m_bStreamed || m_pSound == nullptr) {
            if (m_pStream != nullptr) {
                m_pStream->Stop(0);
            }
        } else if (m_pSound->IsHardwarePlayingSoundPleaseDontUseThis()) {
            m_pSound->Stop();
        }
        return;
    }
    if (GetLooping()) {
        // The source repeats by itself, so a loop needs a single start. Playing it again on each
        // update would restart it.
        if (!m_bStartLoop) {
            return;
        }
        m_bStartLoop = 0;
        m_bFirstSound = 1;
        m_nSoundLeft = PlaySound(GetNextSound(), 0);
        if (m_nSoundLeft == 0) {
            Deactivate();
        }
        return;
    }
    uint32_t dt = GetTimeDiff();
    TakeTimeNow();
    if (m_nSoundLeft != 0) {
        // If 300 ms of sound were left and 500 have passed, the sound is over and the extra 200
        // are dropped, so the pause still gets its full length. Without a pause the next sound
        // starts in this same update.
        if (m_nSoundLeft > dt) {
            m_nSoundLeft -= dt;
            return;
        }
        m_nSoundLeft = 0;
        dt = 0;  // the pause counts from the next update
    }
    if (m_nIntervalLeft != 0) {
        if (m_nIntervalLeft > dt) {
            m_nIntervalLeft -= dt;
            return;
        }
        m_nIntervalLeft = 0;
    }
    const CResRef name = GetNextSound();
    if (name == EndMarker()) {
        Deactivate();
        return;
    }
    m_nSoundLeft = PlaySound(name, 1);
    if (m_nSoundLeft == 0) {
        // A sound that fails to start is taken out of the list so it isn't tried again. With fewer
        // than two entries there is nothing to move on to, and the object switches itself off.
        if (m_aSounds.size() < 2) {
            Deactivate();
            return;
        }
        if (m_nCurrentIndex >= 0 && static_cast<size_t>(m_nCurrentIndex) < m_aSounds.size()) {
            m_aSounds.erase(m_aSounds.begin() + m_nCurrentIndex);
        }
        // The entries behind the removed one have moved down. In A B C, when B at index 1 fails,
        // the index goes back to 0 and the next step reaches C, now at 1.
        if (m_nCurrentIndex > 0) {
            --m_nCurrentIndex;
        }
    }
    // A pause is set when another sound will follow. It is stored now but counts down after
    // m_nSoundLeft has run out.
    if (m_bContinuous || m_nCurrentIndex < static_cast<int32_t>(m_aSounds.size()) - 1) {
        UpdateIntervalVariation();
    }
}
