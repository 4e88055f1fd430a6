/*
 * Runs one area's music, battle music, ambient loop, stingers and thunder on a few streams.
 * Requests set wanted flags and start or fade a stream. Update, called repeatedly, does the
 * waiting: when the music stream is silent it runs down m_nMusicTimer and starts whatever the
 * flags ask for, which is how a new track follows a fade. LoadFromMessage fills the tracks first,
 * then StartSounds opens the gate that PlayMusic and PlayAmbientSound check. In truncated mode the
 * requests go through PlayTruncated, which shares the music stream between the three kinds of
 * sound.
 */
#include "CQVCAmbientSound.h"

#include <algorithm>

#include "C2DA.h"
#include "CQVCAreaServices.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVRules.h"
#include "CQelSound.h"
#include "CQelStreamingSoundSource.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "WinRuntimeExtras.h"

const CQelString CQVCAmbientSound::THUNDER1("as_wt_thundercl1");
const CQelString CQVCAmbientSound::THUNDER2("as_wt_thundercl2");
const CQelString CQVCAmbientSound::THUNDER_ROLLING1("as_wt_thunderds1");
const CQelString CQVCAmbientSound::THUNDER_ROLLING2("as_wt_thunderds2");

namespace {

constexpr uint8_t kMusicGroup = 2;
constexpr uint8_t kAmbientGroup = 4;
constexpr uint8_t kStingerGroup = 1;
constexpr uint8_t kThunderGroup = 21;

CWorldTimer* PauseTimer() {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    return s.GetPauseTimer != nullptr ? s.GetPauseTimer() : nullptr;
}

CQVCModule* AmbientSoundModule() {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    return s.GetModule != nullptr ? s.GetModule() : nullptr;
}

// Null until the rules and their tables exist; AmbientSoundCell turns that into an empty name, so
// a track read too early is simply silent.
C2DA* Table(int music) {
    if (g_pRules == nullptr || g_pRules->m_p2DArrays == nullptr) {
        return nullptr;
    }
    return music ? g_pRules->m_p2DArrays->m_pAmbientMusicTable : g_pRules->m_p2DArrays->m_pAmbientSoundTable;
}

// The cell upper-cased; empty when the cell is empty or missing.
CQelString AmbientSoundCell(C2DA* table, int row, const char* column) {
    CQelString value;
    if (table == nullptr || !table->GetCQelStringEntry(row, CQelString(column), &value)) {
        return CQelString();
    }
    return value.UpperCase();
}

bool AmbientSoundEmpty(const CQelString& text) {
    return text.CStr()[0] == '\0';
}

int SoundMode() {
    return g_pQelSound != nullptr ? g_pQelSound->GetSoundMode() : CQelSound::CQELSOUND_MODE_GENERIC;
}

int LostFocusPaused() {
    return g_pQelSound != nullptr ? g_pQelSound->GetLostFocusPaused() : 0;
}

// Callers treat a result of 0 as a failed start and then try another type or arm a retry.
uint32_t PlayStream(CQelStreamingSoundSource* stream, const CQelString& name, uint16_t type, int music) {
    return stream->Play(CResRef(name), type, 0, music, 0);
}

}  // namespace

CQVCAmbientSound::CQVCAmbientSound(CQVCArea* area)
    : m_pMusicStream(new CQelStreamingSoundSource(1)),
      m_pAmbientStream(new CQelStreamingSoundSource(1)),
      m_pArea(area) {
    // The music must end by itself, because Update notices the silent stream and times the pause
    // before the next play. The ambient loop has no such pause and repeats inside the stream.
    m_pMusicStream->SetLooping(0);
    m_pAmbientStream->SetLooping(1);
    m_pAmbientStream->SetPriorityGroup(kAmbientGroup);
}

CQVCAmbientSound::~CQVCAmbientSound() {
    delete m_pMusicStream;
    delete m_pAmbientStream;
    delete m_pStingerStream;
}

// The reads must stay in this order, since the message is a plain sequence of values without
// names. Overflow is tested only at the end, so after a result of 0 the fields may already have
// been overwritten.
int CQVCAmbientSound::LoadFromMessage(CQVCMessage* message) {
    m_bMusicOn = message->ReadBOOL();
    m_bBattleOn = message->ReadBOOL();
    m_bAmbientOn = message->ReadBOOL();
    // At least 1, because a music timer of 0 means that no timer is armed.
    m_nMusicDelay = std::max(message->ReadINT(), 1);
    m_nMusicDayTrack = message->ReadINT();
    m_nMusicNightTrack = message->ReadINT();
    m_nBattleTrack = message->ReadINT();
    m_nAmbientDayTrack = message->ReadINT();
    m_nAmbientNightTrack = message->ReadINT();
    m_nAmbientDayVolume = message->ReadBYTE();
    m_nAmbientNightVolume = message->ReadBYTE();
    ReadInfo(1, m_nMusicDayTrack, m_cDayMusic);
    ReadInfo(1, m_nMusicNightTrack, m_cNightMusic);
    ReadInfo(1, m_nBattleTrack, m_cBattleMusic);
    ReadInfo(0, m_nAmbientDayTrack, m_cDayAmbient);
    ReadInfo(0, m_nAmbientNightTrack, m_cNightAmbient);
    return message->MessageReadOverflow() ? 0 : 1;
}

// Must run whenever a row number changes, as playback uses the names stored here and not the row.
// For ambient rows the stingers are left untouched, and a row with a resource clears
// m_bAmbientFailed so that Update may try the loop again.
void CQVCAmbientSound::ReadInfo(int music, int row, CQVCAmbientSoundTrack& track) {
    C2DA* table = Table(music);
    track.m_sResource = AmbientSoundCell(table, row, "Resource");
    if (music) {
        track.m_sStinger1 = AmbientSoundCell(table, row, "Stinger1");
        track.m_sStinger2 = AmbientSoundCell(table, row, "Stinger2");
        track.m_sStinger3 = AmbientSoundCell(table, row, "Stinger3");
    } else if (!AmbientSoundEmpty(track.m_sResource)) {
        m_bAmbientFailed = 0;
    }
}

int CQVCAmbientSound::Plays(CQelStreamingSoundSource* stream, const CQelString& resource) {
    if (stream == nullptr || AmbientSoundEmpty(resource) || !stream->IsPlaying()) {
        return 0;
    }
    // A nonzero result of CompareNoCase is taken as a match here, the reverse of strcmp.
    return CQelString(stream->GetFilePlaying().GetResRefStr()).CompareNoCase(resource) != 0;
}

// Without a timer the old stamp stays and GetTimeDiff gives 0, so an armed music timer stands
// still and does not fire.
void CQVCAmbientSound::TakeTimeNow() {
    if (CWorldTimer* timer = PauseTimer()) {
        unsigned day = 0, ms = 0;
        timer->GetWorldTime(&day, &ms);
        m_nLastDay = day;
        m_nLastTime = ms;
    }
}

uint32_t CQVCAmbientSound::GetTimeDiff() {
    CWorldTimer* timer = PauseTimer();
    return timer != nullptr ? timer->GetTotalMsSince(m_nLastDay, m_nLastTime) : 0;
}

void CQVCAmbientSound::ArmTimer(uint32_t ms) {
    m_nMusicTimer = ms;
    TakeTimeNow();
}

void CQVCAmbientSound::StartSounds() {
    // Set before the calls below, which return at once while it is 0.
    m_bStarted = 1;
    const CQVCAreaServices& s = g_cQVCAreaServices;
    // The two low bits of the option choose the mode; any nonzero value sends the Play methods to
    // PlayTruncated.
    m_nTruncatedMode = (s.GetTruncatedSoundMode != nullptr ? s.GetTruncatedSoundMode() : 0) & 3;
    if (m_bMusicEnabled) {
        if (m_bBattleOn) {
            PlayBattleMusic(1);
        } else {
            PlayMusic(m_bMusicOn);
        }
    }
    if (m_bAmbientEnabled) {
        PlayAmbientSound(m_bAmbientOn);
    }
}

void CQVCAmbientSound::StopSounds(int immediate) {
    PlayMusic(0);
    m_bBattleOn = 0;
    // Cleared after PlayMusic, which in truncated mode arms the timer again.
    m_nMusicTimer = 0;
    if (immediate) {
        m_pAmbientStream->Stop(0);
        // Without this Update would find the stream silent but still wanted and start the loop
        // again.
        m_bAmbientOn = 0;
        m_bAmbientFailed = 0;
    } else {
        PlayAmbientSound(0);
    }
}

// Used the next time a track ends; a pause already being timed keeps its length.
void CQVCAmbientSound::SetMusicDelay(int ms) {
    if (ms > 0) {
        m_nMusicDelay = ms;
    }
}

// Shared by the day and night setters. It asks for music even if the changed track belongs to the
// other time of day, in which case the current track plays on.
void CQVCAmbientSound::SetMusicTrack(int32_t& stored, CQVCAmbientSoundTrack& track, int row, int movie) {
    m_pMusicStream->SetStreamingMusicForMovie(movie);
    // Compares with the old resource name, so it has to come before ReadInfo replaces it.
    if (Plays(m_pMusicStream, track.m_sResource)) {
        PlayMusic(0);
    }
    ReadInfo(1, row, track);
    stored = row;
    // While the old track is still fading this only sets m_bMusicOn. The 1 ms timer then lets
    // Update start the new track at the first call that finds the stream silent, without the usual
    // music delay.
    PlayMusic(1);
    ArmTimer(1);
}

void CQVCAmbientSound::SetMusicDayTrack(int row, int movie) {
    SetMusicTrack(m_nMusicDayTrack, m_cDayMusic, row, movie);
}

void CQVCAmbientSound::SetMusicNightTrack(int row, int movie) {
    SetMusicTrack(m_nMusicNightTrack, m_cNightMusic, row, movie);
}

// If the battle track is playing it is stopped and started again around the change. The stop comes
// before ReadInfo, so the closing stinger is still one of the old row's. Otherwise the new row
// just waits for the next fight.
void CQVCAmbientSound::SetBattleMusicTrack(int row) {
    const int playing = Plays(m_pMusicStream, m_cBattleMusic.m_sResource);
    if (playing) {
        PlayBattleMusic(0);
    }
    ReadInfo(1, row, m_cBattleMusic);
    m_nBattleTrack = row;
    if (playing) {
        PlayBattleMusic(1);
    }
}

void CQVCAmbientSound::SetAmbientTrack(int32_t& stored, CQVCAmbientSoundTrack& track, int row) {
    if (Plays(m_pAmbientStream, track.m_sResource)) {
        PlayAmbientSound(0);
    }
    ReadInfo(0, row, track);
    stored = row;
    // During the fade of the old loop this only sets m_bAmbientOn, and Update starts the new loop
    // once the stream is silent.
    PlayAmbientSound(1);
}

void CQVCAmbientSound::SetAmbientDayTrack(int row) {
    SetAmbientTrack(m_nAmbientDayTrack, m_cDayAmbient, row);
}

void CQVCAmbientSound::SetAmbientNightTrack(int row) {
    SetAmbientTrack(m_nAmbientNightTrack, m_cNightAmbient, row);
}

// The stream is touched only if the day loop is what it plays now; otherwise the stored value is
// applied when PlayAmbientSound next starts that loop.
void CQVCAmbientSound::SetAmbientDayVolume(uint8_t volume) {
    if (volume == m_nAmbientDayVolume) {
        return;
    }
    if (Plays(m_pAmbientStream, m_cDayAmbient.m_sResource)) {
        m_pAmbientStream->SetVolume(volume);
    }
    m_nAmbientDayVolume = volume;
}

void CQVCAmbientSound::SetAmbientNightVolume(uint8_t volume) {
    if (volume == m_nAmbientNightVolume) {
        return;
    }
    if (Plays(m_pAmbientStream, m_cNightAmbient.m_sResource)) {
        m_pAmbientStream->SetVolume(volume);
    }
    m_nAmbientNightVolume = volume;
}

// Turning off is handled before the enabled check, so music can still be faded after it has been
// disabled. Turning on while the stream plays something only records the wish.
void CQVCAmbientSound::PlayMusic(int on) {
    if (!m_bStarted) {
        return;
    }
    if (m_nTruncatedMode) {
        PlayTruncated(on, AMBIENT_PRIORITY_MUSIC);
        return;
    }
    if (!on) {
        m_pMusicStream->FadeAndStop(kMusicFadeMs);
        m_bMusicOn = 0;
        return;
    }
    if (!m_bMusicEnabled) {
        return;
    }
    if (!m_pMusicStream->IsPlaying()) {
        // Cleared before the start, so that the retry armed after a failure is not wiped out.
        m_nMusicTimer = 0;
        m_pMusicStream->SetPriorityGroup(kMusicGroup);
        const CQelString& resource = CurrentMusic().m_sResource;
        const CQVCAreaServices& s = g_cQVCAreaServices;
        CQelStreamingSoundSource* load = s.AquireLoadMusic != nullptr ? s.AquireLoadMusic(CResRef(resource)) : nullptr;
        if (load != nullptr) {
            // The load screen's music runs on into the area.
            delete m_pMusicStream;
            // The stream handed over belongs to this object from here on and is deleted in the
            // destructor like the one it replaces.
            m_pMusicStream = load;
            m_pMusicStream->SetLooping(0);
            m_pMusicStream->SetPriorityGroup(kMusicGroup);
        } else if (PlayStream(m_pMusicStream, resource, kTypeMp3, 1) == 0) {
            // m_bMusicOn is still set below, so the failed track stays wanted and Update tries it
            // again after 10 seconds.
            ArmTimer(kRetryMs);
        }
    }
    m_bMusicOn = 1;
}

// Starts or ends the fight's music on the same stream as the area music. A request to start is
// dropped without setting m_bBattleOn when the area has no battle track, so the area music goes
// on.
void CQVCAmbientSound::PlayBattleMusic(int on) {
    if (m_nTruncatedMode) {
        PlayTruncated(on, AMBIENT_PRIORITY_BATTLE);
        return;
    }
    const CQelString& battle = m_cBattleMusic.m_sResource;
    if (on) {
        if (!m_bMusicEnabled || !m_bStarted || AmbientSoundEmpty(battle)) {
            return;
        }
        m_bBattleOn = 1;
        if (m_pMusicStream->IsPlaying()) {
            if (!Plays(m_pMusicStream, battle)) {
                // The battle music starts from Update once the fade is over.
                m_pMusicStream->FadeAndStop(kMusicFadeMs);
                m_bMusicOn = 0;
                // Update ignores the timer while the stream plays. After an 800 ms fade the 10 ms
                // have long passed, so the battle music starts at the first silent Update.
                ArmTimer(kSwitchMs);
            }
            return;
        }
        m_pMusicStream->SetPriorityGroup(kMusicGroup);
        if (PlayStream(m_pMusicStream, battle, kTypeMp3, 1) != 0) {
            m_nMusicTimer = 0;
        } else {
            ArmTimer(kRetryMs);
        }
        return;
    }
    if (!m_bBattleOn) {
        return;
    }
    m_pMusicStream->SetLooping(0);
    m_pMusicStream->FadeAndStop(kMusicFadeMs);
    if (m_bMusicEnabled) {
        PlayStinger(m_cBattleMusic);
        // The stream is still fading, so this only sets m_bMusicOn. Update then sees silence with
        // no timer armed and waits m_nMusicDelay before the area music returns.
        PlayMusic(1);
    }
    m_bBattleOn = 0;
}

// Uses its own stream, so the stinger can sound over the fading battle music. The pointer is null
// again when neither file type could be played.
void CQVCAmbientSound::PlayStinger(const CQVCAmbientSoundTrack& track) {
    if (!m_bStarted || AmbientSoundEmpty(track.m_sStinger1)) {
        return;
    }
    // Stingers count only up to the first gap: with the first and third filled and the second
    // empty, choices is 1 and the third is never picked.
    const int choices = AmbientSoundEmpty(track.m_sStinger2)   ? 1
                        : AmbientSoundEmpty(track.m_sStinger3) ? 2
                                                               : 3;
    const int pick = rand_wincompatible() % choices;
    const CQelString& name = pick == 0 ? track.m_sStinger1 : pick == 1 ? track.m_sStinger2 : track.m_sStinger3;
    delete m_pStingerStream;
    m_pStingerStream = new CQelStreamingSoundSource(1);
    m_pStingerStream->SetPriorityGroup(kStingerGroup);
    if (PlayStream(m_pStingerStream, name, kTypeMp3, 1) == 0 && PlayStream(m_pStingerStream, name, kTypeWav, 0) == 0) {
        delete m_pStingerStream;
        m_pStingerStream = nullptr;
    }
}

void CQVCAmbientSound::PlayAmbientSound(int on) {
    if (!m_bStarted) {
        return;
    }
    if (m_nTruncatedMode) {
        PlayTruncated(on, AMBIENT_PRIORITY_AMBIENT);
        return;
    }
    if (!on) {
        m_pAmbientStream->FadeAndStop(kAmbientFadeMs);
        m_bAmbientOn = 0;
        m_bAmbientFailed = 0;
        return;
    }
    if (!m_bAmbientEnabled) {
        return;
    }
    if (!m_pAmbientStream->IsPlaying()) {
        // The volume is set before each start because day and night share this stream but have
        // separate volumes.
        m_pAmbientStream->SetVolume(CurrentAmbientVolume());
        m_pAmbientStream->SetPriorityGroup(kAmbientGroup);
        const CQelString& loop = CurrentAmbient().m_sResource;
        const int played = PlayStream(m_pAmbientStream, loop, kTypeMp3, 1) != 0 ||
                           PlayStream(m_pAmbientStream, loop, kTypeWav, 1) != 0;
        // A failed loop stays wanted but is not tried on each Update. Turning the ambient sound
        // off, or reading a row that has a resource, clears the mark.
        m_bAmbientFailed = played ? 0 : 1;
    }
    m_bAmbientOn = 1;
}

// Records the wish, then decides whether the shared stream must change. Update calls it with
// AMBIENT_PRIORITY_NONE, which alters no flag and just starts the highest wanted sound.
void CQVCAmbientSound::PlayTruncated(int on, int priority) {
    switch (priority) {
        case AMBIENT_PRIORITY_BATTLE:
            m_bBattleOn = on;
            break;
        case AMBIENT_PRIORITY_AMBIENT:
            m_bAmbientOn = on;
            break;
        case AMBIENT_PRIORITY_MUSIC:
            m_bMusicOn = on;
            break;
        default:
            break;
    }
    // Stays armed while the stream plays, so when a track ends the next Update finds the 10 ms
    // long gone and picks again without a pause.
    ArmTimer(kSwitchMs);
    if (m_pMusicStream->IsPlaying()) {
        // Example: with music playing (1), a battle request (4) gives 1 < 4 and fades it. With
        // battle playing, an ambient request (2) only sets its flag and is heard after the battle.
        if (m_eTruncatedPriority < priority && on) {
            // The higher stream starts from Update once the fade is over.
            m_pMusicStream->FadeAndStop(kTruncatedFadeMs);
        } else if (m_eTruncatedPriority == priority && !on) {
            m_pMusicStream->FadeAndStop(kTruncatedFadeMs);
            if (priority == AMBIENT_PRIORITY_BATTLE) {
                PlayStinger(m_cBattleMusic);
            }
        }
        return;
    }
    if (!on) {
        return;
    }
    uint32_t played = 0;
    // The order of these tests is the order of precedence, and must agree with the numeric order
    // of the priorities used for the fade above.
    if (m_bBattleOn) {
        played = PlayStream(m_pMusicStream, m_cBattleMusic.m_sResource, kTypeMp3, 1);
        m_eTruncatedPriority = AMBIENT_PRIORITY_BATTLE;
    } else if (m_bAmbientOn) {
        played = PlayStream(m_pMusicStream, CurrentAmbient().m_sResource, kTypeWav, 1);
        m_eTruncatedPriority = AMBIENT_PRIORITY_AMBIENT;
    } else if (m_bMusicOn) {
        played = PlayStream(m_pMusicStream, CurrentMusic().m_sResource, kTypeMp3, 1);
        m_eTruncatedPriority = AMBIENT_PRIORITY_MUSIC;
    } else {
        m_eTruncatedPriority = AMBIENT_PRIORITY_NONE;
    }
    // Covers both a failed start and nothing being wanted; either way the next look comes after 10
    // seconds.
    if (played == 0) {
        ArmTimer(kRetryMs);
    }
}

void CQVCAmbientSound::Update() {
    const int mode = SoundMode();
    const int lostFocus = LostFocusPaused();
    if (!m_pMusicStream->IsPlaying() && mode != CQelSound::CQELSOUND_MODE_PAUSE_ALL && !lostFocus) {
        // A nonzero timer is a pause in progress. Zero with music or battle wanted means a track
        // ran out, so a new pause is armed: 10 ms in truncated mode, 1000 ms for battle, otherwise
        // the music delay.
        if (m_nMusicTimer != 0) {
            const uint32_t dt = GetTimeDiff();
            if (m_nMusicTimer > dt) {
                // The stamp is renewed with each subtraction, so no time is counted twice: 30000
                // less a step of 40 leaves 29960, measured from now.
                m_nMusicTimer -= dt;
                TakeTimeNow();
            } else {
                m_nMusicTimer = 0;
                if (m_nTruncatedMode) {
                    PlayTruncated(1, AMBIENT_PRIORITY_NONE);
                } else if (m_bBattleOn) {
                    PlayBattleMusic(1);
                } else {
                    PlayMusic(1);
                }
            }
        } else if (m_bMusicOn || m_bBattleOn) {
            // A track has just ended.
            ArmTimer(m_nTruncatedMode ? kSwitchMs
                     : m_bBattleOn    ? kBattleReplayMs
                                      : static_cast<uint32_t>(std::max(m_nMusicDelay, 1)));
        }
    }
    // Restarts a wanted loop after a fade or an interruption. Unlike the music it also stays
    // silent in the mode that pauses all but the music.
    if (!m_nTruncatedMode && !m_pAmbientStream->IsPlaying() && mode != CQelSound::CQELSOUND_MODE_PAUSE_ALL &&
        mode != CQelSound::CQELSOUND_MODE_PAUSE_ALL_BUT_MUSIC && m_bAmbientOn && !m_bAmbientFailed && !lostFocus) {
        PlayAmbientSound(1);
    }
}

void CQVCAmbientSound::UpdateTimeOfDay() {
    CQVCModule* module = AmbientSoundModule();
    if (module == nullptr) {
        return;
    }
    int day = 0;
    switch (module->m_nTimeOfDayState) {
        case 0:
        case 1:
        case 3:
            day = 1;
            break;
        case 2:
        case 4:
            day = 0;
            break;
        default:
            return;
    }
    // m_bIsDay still names the ending time here and is changed only after the fades, or the
    // comparisons would look at the new tracks. Battle music matches neither and plays on.
    if (m_bIsDay != day) {
        // The tracks of the time that ends fade; the new ones start from
        // Update once the fades are over (the music after its delay).
        const CQVCAmbientSoundTrack& music = m_bIsDay ? m_cDayMusic : m_cNightMusic;
        const CQVCAmbientSoundTrack& ambient = m_bIsDay ? m_cDayAmbient : m_cNightAmbient;
        if (Plays(m_pMusicStream, music.m_sResource) ||
            (m_nTruncatedMode && Plays(m_pMusicStream, ambient.m_sResource))) {
            // Off and on again: the first call fades the track, the second restores the wanted
            // flag that the first cleared.
            PlayMusic(0);
            PlayMusic(1);
        }
        if (Plays(m_pAmbientStream, ambient.m_sResource)) {
            PlayAmbientSound(0);
            PlayAmbientSound(1);
        }
    }
    m_bIsDay = day;
}

void CQVCAmbientSound::Thunder(int rolling) {
    // Thunder counts as ambient sound and is silent when that is off.
    if (!m_bAmbientOn) {
        return;
    }
    const int odd = rand_wincompatible() & 1;
    const CQelString& name = rolling ? (odd ? THUNDER_ROLLING2 : THUNDER_ROLLING1) : (odd ? THUNDER2 : THUNDER1);
    if (g_pQelSound != nullptr) {
        g_pQelSound->PlayOneShotSound(CResRef(name), kThunderGroup, 0, 0, 0.0f, 0.0f);
    }
}
