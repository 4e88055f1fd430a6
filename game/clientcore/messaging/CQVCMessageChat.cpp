// Server-to-player handlers that make the world heard: chat and spoken
// lines, sound objects, sound-set barks, and the area's music and ambient
// loops.
#include "CClientQelApp.h"
#include "CGameObject.h"
#include "CGuiInGame.h"
#include "CQVCAmbientSound.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVCObject.h"
#include "CQVCSoundObject.h"
#include "CQVTlkTable.h"
#include "CQelSound.h"
#include "CQelSoundSource.h"
#include "QelNames.h"
#include "STR_RES.h"

namespace {

// Marks a message that refers to no talk-table entry; the lookup is skipped and the text stays
// empty.
constexpr uint32_t kNoStringRef = 0xFFFFFFFFu;
// The three group numbers go to the sound engine: spoken lines use 8 or 9 depending on whether the
// speaker is a player creature, and sounds named by chat text use 10.
constexpr uint8_t kPlayerVoiceGroup = 8;
constexpr uint8_t kOtherVoiceGroup = 9;
constexpr uint8_t kOneShotGroup = 10;

int IsSpokenLine(uint8_t minor) {
    return minor == 11 || minor == 12;
}

// Minors whose body ends with the speaker's position and names; they and
// the spoken lines may come from a sender the client does not hold.
int HasSpeakerBlock(uint8_t minor) {
    return minor == 2 || minor == 4 || minor == 6;
}

// Null goes in and comes out as null, so a failed FindObject can be passed through directly. An
// object that is no client object gives null as well.
CQVCObject* AsClientObject(CGameObject* object) {
    return object != nullptr ? object->AsQVCObject() : nullptr;
}

}  // namespace

// What a chat body says, as far as the handler acts on it.
struct CQVCMessage::ChatLine {
    // Stays kNoObject for minor 5, the one chat body that does not begin with a sender.
    uint64_t sender = kNoObject;
    CQelString text;
    CResRef sound;
    uint64_t silenced = kNoObject;
};

// Reads the whole body into a ChatLine first and applies it only after the length check, so a
// malformed body never reaches ApplyChatLine. The layout depends on the minor: a string reference,
// a spoken line or, for the others, plain text.
int CQVCMessage::HandleServerToPlayerChat(uint8_t minor) {
    ChatLine line;
    if (minor != 5) {
        line.sender = ReadOBJECTIDClient();
    }
    switch (minor) {
        case 5:
        case 8:
        case 9:
        case 10:
        case 15: {
            const uint32_t stringRef = ReadDWORD();
            STR_RES entry;
            // A failed lookup is not an error; the text stays empty and the message goes on.
            if (stringRef != kNoStringRef && g_pTlkTable != nullptr && g_pTlkTable->Fetch(stringRef, entry, 0)) {
                line.text = entry.szText;
            }
            break;
        }
        case 11:
        case 12:
            // A 0 here means a line with nothing to show or play, not a failure, so the message
            // counts as handled.
            if (!ReadSpokenLine(line)) {
                return 1;
            }
            break;
        default:
            line.text = ReadCQelString();
            break;
    }
    // These values are dropped, but they have to be read: the length check below would otherwise
    // find bytes left over.
    if (HasSpeakerBlock(minor)) {
        ReadFLOAT();
        ReadFLOAT();
        ReadFLOAT();
        ReadCQelLocStringClient();
        ReadCQelLocStringClient();
    }
    if (!ReadExactly()) {
        return 0;
    }
    return ApplyChatLine(minor, line);
}

// Fills text, sound and silenced object, and gives 0 only for an empty line that asks to be
// skipped. A body that runs short is not reported here; the caller's ReadExactly takes care of it.
// The speaker id read here is separate from line.sender and serves only for the tokens in the
// text.
int CQVCMessage::ReadSpokenLine(ChatLine& line) {
    const uint64_t speaker = ReadOBJECTIDClient();
    CResRef textSound;
    line.text = ReadCQelLocStringClient(textSound, nullptr);
    line.sound = ReadCResRef(16);
    // The sound named in the message wins; the one that came with the localized string is used
    // only when that name is not valid.
    if (!line.sound.IsValid()) {
        line.sound = textSound;
    }
    line.silenced = ReadOBJECTIDClient();
    // The overflow test comes before the lookup, so an id read past the end cannot silence an
    // object. The old voice is stopped before ApplyChatLine starts a new one.
    if (CQVCObject* silenced = !MessageReadOverflow() ? AsClientObject(FindObject(line.silenced)) : nullptr) {
        CQelSoundSource* voice = silenced->GetVocalization();
        if (voice != nullptr && voice->IsHardwarePlayingSoundPleaseDontUseThis()) {
            voice->Stop();
        }
    }
    const int32_t skip = ReadINT();
    // Both conditions are needed. An empty text with skip 0 goes on, so its sound can still be
    // played; a text with skip 1 is kept too.
    if (line.text.CStr()[0] == 0 && skip == 1) {
        return 0;
    }
    if (g_pQVTlkTable != nullptr) {
        // The speaker's tokens (names, gendered words) expand against it.
        // The setting stays; the talk table forgets an object that is
        // destroyed.
        g_pQVTlkTable->m_pCurrentObject = AsClientObject(FindObject(speaker));
    }
    // Has to follow the assignment above, because the tokens in the text are expanded against the
    // current object.
    if (g_pTlkTable != nullptr) {
        g_pTlkTable->ParseStr(line.text);
    }
    return 1;
}

// Finds who speaks, then checks GUI, minor and camera in that order before it plays anything. The
// result is 1 when the message was accepted, even if it made no sound.
int CQVCMessage::ApplyChatLine(uint8_t minor, const ChatLine& line) {
    CQVCObject* voice = nullptr;
    if (minor != 5 && minor != 15) {
        voice = AsClientObject(FindObject(line.sender));
        // An unknown sender ends the message for plain chat such as minor 7. Minors 2, 4, 6, 11
        // and 12 go on without a voice.
        if (voice == nullptr && !HasSpeakerBlock(minor) && !IsSpokenLine(minor)) {
            return 0;
        }
        // A spoken line from an unknown sender is played from the object it silenced, if that one
        // is known.
        if (voice == nullptr && IsSpokenLine(minor)) {
            voice = AsClientObject(FindObject(line.silenced));
        }
    }
    CGuiInGame* gui = App() != nullptr ? App()->GetInGameGui() : nullptr;
    if (gui == nullptr || !gui->m_bInitialized) {
        return 0;
    }
    // These minors have no voice to find and need no camera, so they are accepted once the GUI is
    // ready.
    if (minor == 5 || minor == 15) {
        return 1;
    }
    if (minor == 13 || minor == 14 || minor > 15) {
        return 0;
    }
    CQVCModule* module = App()->GetModule();
    if (module == nullptr || module->m_pCamera == nullptr) {
        return 0;
    }
    if (IsSpokenLine(minor) && line.sound.IsValid() && voice != nullptr) {
        Speak(voice, line.sound);
    }
    if (voice != nullptr) {
        gui->m_oidDialogSpeaker = voice->m_idSelf;
    }
    if (minor == 7) {
        PlayChatSound(voice, line.text);
    }
    return 1;
}

// The caller has already checked the app and the voice for null. NewVocalization has to come
// first, since the source configured below is the one fetched after it.
void CQVCMessage::Speak(CQVCObject* voice, const CResRef& sound) {
    voice->NewVocalization(sound, 1);
    CQelSoundSource* source = voice->GetVocalization();
    if (source == nullptr) {
        return;
    }
    CQVCCreature* creature = voice->AsQVCCreature();
    const int isPlayer = creature != nullptr && App()->IsPlayerCreature(creature);
    // Flatness, position and group are all set before Play, so the sound starts with them.
    source->Set3D(0);
    source->SetPosition(voice->m_vPosition, 0.0f);
    source->SetPriorityGroup(isPlayer ? kPlayerVoiceGroup : kOtherVoiceGroup);
    source->Play();
    // Lip movement is for creatures only and uses the same sound name as the voice. It is skipped
    // when no source could be obtained, as the function has returned by then.
    if (creature != nullptr) {
        creature->LipSync(sound);
    }
}

void CQVCMessage::PlayChatSound(CQVCObject* voice, const CQelString& name) {
    // The text names a sound resource and nothing else.
    if (g_pQelSound == nullptr || !QelIsResourceName(name)) {
        return;
    }
    const CResRef sound(name);
    if (voice != nullptr) {
        g_pQelSound->Play3DOneShotSound(sound, voice->m_vPosition, 0.0f, kOneShotGroup, 0, 0, 0.0f, 0.0f);
    } else {
        g_pQelSound->PlayOneShotSound(sound, kOneShotGroup, 0, 0, 0.0f, 0.0f);
    }
}

int CQVCMessage::HandleServerToPlayerSound(uint8_t minor) {
    switch (minor) {
        case 2:
            return HandleServerToPlayerSoundObject_Play();
        case 3:
            return HandleServerToPlayerSoundObject_Stop();
        case 5:
            return HandleServerToPlayerSoundObject_ChangePosition();
        default:
            return 0;
    }
}

// Null covers both a missing app and an unknown id. The handlers below treat it alike: the message
// is accepted and nothing happens.
CQVCSoundObject* CQVCMessage::SoundObject(uint64_t id) {
    return App() != nullptr ? App()->GetSoundObjectByGameObjectID(id) : nullptr;
}

int CQVCMessage::HandleServerToPlayerSoundObject_Play() {
    const uint64_t id = ReadOBJECTIDClient();
    if (!ReadExactly()) {
        return 0;
    }
    if (CQVCSoundObject* sound = SoundObject(id)) {
        sound->Play();
    }
    return 1;
}

int CQVCMessage::HandleServerToPlayerSoundObject_Stop() {
    const uint64_t id = ReadOBJECTIDClient();
    if (!ReadExactly()) {
        return 0;
    }
    if (CQVCSoundObject* sound = SoundObject(id)) {
        sound->Stop();
    }
    return 1;
}

// Id and position are both read before the length check, so a short body cannot move the sound to
// a half-read place.
int CQVCMessage::HandleServerToPlayerSoundObject_ChangePosition() {
    const uint64_t id = ReadOBJECTIDClient();
    const Vector position = ReadVector();
    if (!ReadExactly()) {
        return 0;
    }
    if (CQVCSoundObject* sound = SoundObject(id)) {
        sound->ChangePosition(position);
    }
    return 1;
}

// Minors other than 1 are accepted without reading their body. For minor 1 an unknown creature is
// accepted too, and only a wrong body length gives 0.
int CQVCMessage::HandleServerToPlayerVoiceChatMessage(uint8_t minor) {
    if (minor != 1) {
        return 1;
    }
    const uint64_t id = ReadOBJECTIDClient();
    const uint8_t entry = ReadBYTE();
    if (!ReadExactly()) {
        return 0;
    }
    if (CQVCCreature* creature = App() != nullptr ? App()->GetCreatureByGameObjectID(id) : nullptr) {
        creature->PlaySoundSetSound(entry, 1);
    }
    return 1;
}

// Looked up anew for each message, so a change of area needs no update here. The result may be
// null and each caller tests it.
CQVCAmbientSound* CQVCMessage::AreaAmbientSound() {
    CQVCArea* area = CurrentArea();
    return area != nullptr ? area->m_pAmbientSound : nullptr;
}

int CQVCMessage::HandleServerToPlayerAmbient(uint8_t minor) {
    switch (minor) {
        case 1:
            return HandleServerToPlayerAmbientMusicPlay();
        case 2:
            return HandleServerToPlayerAmbientMusicSetDelay();
        case 3:
            return HandleServerToPlayerAmbientMusicChangeTrack();
        case 4:
            return HandleServerToPlayerAmbientBattleMusicPlay();
        case 5:
            return HandleServerToPlayerAmbientBattleMusicChange();
        case 6:
            return HandleServerToPlayerAmbientSoundLoopPlay();
        case 7:
            return HandleServerToPlayerAmbientSoundLoopChange();
        case 8:
            return HandleServerToPlayerAmbientSoundVolume();
        default:
            return 0;
    }
}

// A frame that arrives without a current area or its ambient sound is
// accepted and changes nothing.
int CQVCMessage::HandleServerToPlayerAmbientMusicPlay() {
    const int play = ReadBOOL();
    if (!ReadExactly()) {
        return 0;
    }
    if (CQVCAmbientSound* ambient = AreaAmbientSound()) {
        ambient->PlayMusic(play);
    }
    return 1;
}

int CQVCMessage::HandleServerToPlayerAmbientMusicSetDelay() {
    const int32_t delay = ReadINT();
    if (!ReadExactly()) {
        return 0;
    }
    if (CQVCAmbientSound* ambient = AreaAmbientSound()) {
        ambient->SetMusicDelay(delay);
    }
    return 1;
}

// The flag is part of the body for day and night alike, so it is always read, but only the night
// track receives it. With day 1, track 12 and flag 1 the call is SetMusicDayTrack(12, 0).
int CQVCMessage::HandleServerToPlayerAmbientMusicChangeTrack() {
    const int day = ReadBOOL();
    const int32_t track = ReadINT();
    const int flag = ReadBOOL();
    if (!ReadExactly()) {
        return 0;
    }
    if (CQVCAmbientSound* ambient = AreaAmbientSound()) {
        if (day) {
            ambient->SetMusicDayTrack(track, 0);
        } else {
            ambient->SetMusicNightTrack(track, flag);
        }
    }
    return 1;
}

int CQVCMessage::HandleServerToPlayerAmbientBattleMusicPlay() {
    const int play = ReadBOOL();
    if (!ReadExactly()) {
        return 0;
    }
    if (CQVCAmbientSound* ambient = AreaAmbientSound()) {
        ambient->PlayBattleMusic(play);
    }
    return 1;
}

int CQVCMessage::HandleServerToPlayerAmbientBattleMusicChange() {
    const int32_t track = ReadINT();
    if (!ReadExactly()) {
        return 0;
    }
    if (CQVCAmbientSound* ambient = AreaAmbientSound()) {
        ambient->SetBattleMusicTrack(track);
    }
    return 1;
}

int CQVCMessage::HandleServerToPlayerAmbientSoundLoopPlay() {
    const int play = ReadBOOL();
    if (!ReadExactly()) {
        return 0;
    }
    if (CQVCAmbientSound* ambient = AreaAmbientSound()) {
        ambient->PlayAmbientSound(play);
    }
    return 1;
}

// Shorter than the music counterpart: there is no trailing flag, and reading one would make the
// length check fail.
int CQVCMessage::HandleServerToPlayerAmbientSoundLoopChange() {
    const int day = ReadBOOL();
    const int32_t track = ReadINT();
    if (!ReadExactly()) {
        return 0;
    }
    if (CQVCAmbientSound* ambient = AreaAmbientSound()) {
        if (day) {
            ambient->SetAmbientDayTrack(track);
        } else {
            ambient->SetAmbientNightTrack(track);
        }
    }
    return 1;
}

// The volume travels as a full INT but is handed on as one byte, so only its low eight bits count:
// 100 stays 100, while 300 becomes 44.
int CQVCMessage::HandleServerToPlayerAmbientSoundVolume() {
    const int day = ReadBOOL();
    const int32_t volume = ReadINT();
    if (!ReadExactly()) {
        return 0;
    }
    if (CQVCAmbientSound* ambient = AreaAmbientSound()) {
        if (day) {
            ambient->SetAmbientDayVolume(static_cast<uint8_t>(volume));
        } else {
            ambient->SetAmbientNightVolume(static_cast<uint8_t>(volume));
        }
    }
    return 1;
}
