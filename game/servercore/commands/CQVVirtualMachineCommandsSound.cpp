// Sound, music, movie and camera commands: an area's music and ambience,
// placed sound objects, one-shot sounds, the music volume, movies and the
// movie queue, rumble, the camera's mode and facing, screen fades, the speed
// blur and room animations.
#include <algorithm>

#include "CGameObject.h"
#include "CQVCommandClientServices.h"
#include "CQVSAmbientSound.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSMessage.h"
#include "CQVSObjectActionNode.h"
#include "CQVSPlayer.h"
#include "CQVSSoundObject.h"
#include "CQVVirtualMachineCommands.h"
#include "CQelIni.h"
#include "CResRef.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CVirtualMachine.h"
#include "CommandPush.h"
#include "QelNames.h"

using commandpush::PushInteger;
using commandpush::PushResult;

namespace {

// Carries out script commands that drive sound, movies, the camera and screen effects. The
// handlers pop the arguments they take from the virtual machine's stack, find their target and
// pass the request on by one of four routes: an area's ambient sound object, a placed sound
// object, the table of client callbacks, or an action or message for a creature or player. A
// target or callback that does not exist is not an error: the command does nothing, or pushes zero
// if it owes the script a result. Only a failed pop or push gives a nonzero return code. Nothing
// is remembered here between calls.
enum SoundCommand {
    kCmdSetCameraLocation = 45,
    kCmdSoundObjectSetFixedVariance = 124,
    kCmdSoundObjectGetFixedVariance = 188,
    kCmdStopRumblePattern = 371,
    kCmdSoundObjectPlay = 413,
    kCmdSoundObjectStop = 414,
    kCmdSoundObjectSetVolume = 415,
    kCmdSoundObjectSetPosition = 416,
    kCmdMusicBackgroundPlay = 425,
    kCmdMusicBackgroundStop = 426,
    kCmdMusicBackgroundChangeDelay = 427,
    kCmdMusicBackgroundChangeDay = 428,
    kCmdMusicBackgroundChangeNight = 429,
    kCmdMusicBattlePlay = 430,
    kCmdMusicBattleStop = 431,
    kCmdMusicBattleChange = 432,
    kCmdAmbientSoundPlay = 433,
    kCmdAmbientSoundStop = 434,
    kCmdAmbientSoundChangeDay = 435,
    kCmdAmbientSoundChangeNight = 436,
    kCmdGetDayTrack = 558,
    kCmdGetNightTrack = 559,
    kCmdAmbientSoundSetDayVolume = 567,
    kCmdAmbientSoundSetNightVolume = 568,
    kCmdGetBattleTrack = 569,
    kCmdSoundObjectGetPitchVariation = 689,
    kCmdSoundObjectSetPitchVariation = 690,
    kCmdSoundObjectGetVolume = 691,
    kCmdSetFadeIn = 719,
    kCmdSoundObjectFadeAndStop = 745,
};

const uint32_t kActionOrientCamera = 22;
const uint32_t kActionPlaySound = 23;
const uint16_t kSoundNewActionGroup = 0xFFFF;
// This is 180 divided by pi, so a quarter turn of about 1.5708 radians becomes 90 degrees.
const float kDegreesPerRadian = 57.295776f;
const int kSoundModeNormal = 0;
const int kSoundModeMovie = 3;

const char kUnlockedSongsValue[] = "2047";
const char kUnlockedSongsSection[] = "Game Options";
const char kUnlockedSongsKey[] = "UnlockedPlanetSongs";
const char kSettingsIni[] = "{kApplicationSupportFolderType}\\qvmirel2.ini";

// The table holds plain function pointers, and any of them may be null. For that reason the
// handlers test an entry before they call through it, and a new handler has to do the same.
const CQVCommandClientServices& Client() {
    return g_cQVCommandClientServices;
}

}  // namespace

// Goes from id to object to area to sound, and gives null as soon as one step finds nothing, so an
// id that belongs to a creature, say, ends the same way as an unknown id. The returned object is
// the area's own, so callers must not delete it.
CQVSAmbientSound* CQVVirtualMachineCommands::AreaAmbientSound(uint32_t id) {
    CGameObject* object = m_pServerApp != nullptr ? m_pServerApp->GetGameObject(id) : nullptr;
    CQVSArea* area = object != nullptr ? object->AsQVSArea() : nullptr;
    return area != nullptr ? area->m_pAmbientSound : nullptr;
}

// Five commands share this handler, and argumentCount decides how many integers follow the area:
// none for play and stop, one for the delay, two for a track change. The arguments are popped
// before the area is looked up, so a command on an id that is no area still takes its values off
// the stack and leaves nothing behind for the next command.
int CQVVirtualMachineCommands::ExecuteCommandMusicBackground(int command, int argumentCount) {
    uint32_t areaId = kInvalidObjectId;
    int32_t first = 0;
    int32_t second = 0;
    if (!g_pVirtualMachine->StackPopObject(&areaId) ||
        (argumentCount >= 2 && !g_pVirtualMachine->StackPopInteger(&first)) ||
        (argumentCount > 2 && !g_pVirtualMachine->StackPopInteger(&second))) {
        return kPopFailed;
    }
    CQVSAmbientSound* sound = AreaAmbientSound(areaId);
    if (sound == nullptr) {
        return 0;
    }
    switch (command) {
        case kCmdMusicBackgroundPlay:
            sound->PlayMusic(1);
            break;
        case kCmdMusicBackgroundStop:
            sound->PlayMusic(0);
            break;
        case kCmdMusicBackgroundChangeDelay:
            sound->SetMusicDelay(first);
            break;
        case kCmdMusicBackgroundChangeDay:
            // Both integers go to the track setter in the order they were popped; if the script
            // gave only one, second is still 0.
            sound->SetMusicDayTrack(first, second);
            break;
        case kCmdMusicBackgroundChangeNight:
            sound->SetMusicNightTrack(first, second);
            break;
        default:
            break;
    }
    return 0;
}

// The track number is popped only when a second argument was passed, as play and stop take just
// the area. Like the other music commands, it returns 0 without effect when the area has no
// ambient sound.
int CQVVirtualMachineCommands::ExecuteCommandMusicBattle(int command, int argumentCount) {
    uint32_t areaId = kInvalidObjectId;
    int32_t track = 0;
    if (!g_pVirtualMachine->StackPopObject(&areaId) ||
        (argumentCount > 1 && !g_pVirtualMachine->StackPopInteger(&track))) {
        return kPopFailed;
    }
    CQVSAmbientSound* sound = AreaAmbientSound(areaId);
    if (sound == nullptr) {
        return 0;
    }
    if (command == kCmdMusicBattleChange) {
        sound->SetBattleMusicTrack(track);
    } else {
        // Anything other than a track change lands here, and only the play command starts the
        // music; a further command routed to this handler would stop it.
        sound->PlayBattleMusic(command == kCmdMusicBattlePlay ? 1 : 0);
    }
    return 0;
}

// One optional integer serves four commands: it is a track number for the two change commands and
// a volume for the two volume commands. It is handed on as popped, with no range check here.
int CQVVirtualMachineCommands::ExecuteCommandAmbientSound(int command, int argumentCount) {
    uint32_t areaId = kInvalidObjectId;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopObject(&areaId) ||
        (argumentCount > 1 && !g_pVirtualMachine->StackPopInteger(&value))) {
        return kPopFailed;
    }
    CQVSAmbientSound* sound = AreaAmbientSound(areaId);
    if (sound == nullptr) {
        return 0;
    }
    switch (command) {
        case kCmdAmbientSoundPlay:
            sound->PlayAmbientSound(1);
            break;
        case kCmdAmbientSoundStop:
            sound->PlayAmbientSound(0);
            break;
        case kCmdAmbientSoundChangeDay:
            sound->SetAmbientDayTrack(value);
            break;
        case kCmdAmbientSoundChangeNight:
            sound->SetAmbientNightTrack(value);
            break;
        case kCmdAmbientSoundSetDayVolume:
            sound->SetAmbientDayVolume(value);
            break;
        case kCmdAmbientSoundSetNightVolume:
            sound->SetAmbientNightVolume(value);
            break;
        default:
            break;
    }
    return 0;
}

// Reads the track number straight from the area's ambient sound and pushes it. The script expects
// an integer whatever happens, so an area that cannot be found still pushes 0.
int CQVVirtualMachineCommands::ExecuteCommandGetAreaTrack(int command, int) {
    uint32_t areaId = kInvalidObjectId;
    if (!g_pVirtualMachine->StackPopObject(&areaId)) {
        return kPopFailed;
    }
    int32_t track = 0;
    if (CQVSAmbientSound* sound = AreaAmbientSound(areaId)) {
        // Day and night are matched by command number; any other command gets the battle track.
        track = command == kCmdGetDayTrack     ? sound->m_nMusicDayTrack
                : command == kCmdGetNightTrack ? sound->m_nMusicNightTrack
                                               : sound->m_nBattleMusicTrack;
    }
    return PushInteger(track);
}

// Limits the volume to the range 0 to 1 before the client sees it: 1.7 becomes 1, and -0.5 becomes
// 0.
int CQVVirtualMachineCommands::ExecuteCommandSetMusicVolume(int, int) {
    float volume = 0.0f;
    if (!g_pVirtualMachine->StackPopFloat(&volume)) {
        return kPushFailed;
    }
    // A NaN becomes silence rather than reaching the mixer.
    volume = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
    if (Client().SetMusicVolume != nullptr) {
        Client().SetMusicVolume(volume, 1);
    }
    return 0;
}

// Takes no arguments and changes no running state here; its whole effect is one entry written to
// the settings file. WriteIniEntry wants the value first, then the file, the section and the key,
// and all four are strings, so a swapped pair would still compile.
int CQVVirtualMachineCommands::ExecuteCommandUnlockAllMusic(int, int) {
    CQelIni ini;
    ini.WriteIniEntry(CQelString(kUnlockedSongsValue), CQelString(kSettingsIni), CQelString(kUnlockedSongsSection),
                      CQelString(kUnlockedSongsKey));
    return 0;
}

// Does not play the sound itself but adds an action to the calling object, so it takes its turn
// among that object's other actions. A caller that is not commandable gets no action, and the
// script is not told.
int CQVVirtualMachineCommands::ExecuteCommandPlaySound(int, int) {
    CQelString sound;
    if (!g_pVirtualMachine->StackPopString(&sound)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    if (caller != nullptr && caller->m_bCommandable) {
        // The two arrays run in parallel: types[i] says how AddAction must read the memory behind
        // values[i]. The pointers lead to locals and are good only until this method returns.
        const uint32_t types[1] = {CQVSObjectActionNode::PARAMETER_STRING};
        void* const values[1] = {&sound};
        caller->AddAction(kActionPlaySound, kSoundNewActionGroup, types, values, 1);
    }
    return 0;
}

// Works in two passes over the command number. The first switch pops the one argument the command
// takes, a float, an integer or a vector; the second acts on the sound object. A new command that
// takes an argument needs a case in both, or its value stays on the stack.
int CQVVirtualMachineCommands::ExecuteCommandSoundObjectCommand(int command, int) {
    uint32_t id = kInvalidObjectId;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    float number = 0.0f;
    int32_t volume = 0;
    Vector position(0.0f, 0.0f, 0.0f);
    switch (command) {
        case kCmdSoundObjectFadeAndStop:
        case kCmdSoundObjectSetFixedVariance:
        case kCmdSoundObjectSetPitchVariation:
            if (!g_pVirtualMachine->StackPopFloat(&number)) {
                return kPopFailed;
            }
            break;
        case kCmdSoundObjectSetVolume:
            if (!g_pVirtualMachine->StackPopInteger(&volume)) {
                return kPopFailed;
            }
            break;
        case kCmdSoundObjectSetPosition:
            if (!g_pVirtualMachine->StackPopVector(&position)) {
                return kPopFailed;
            }
            break;
        default:
            break;
    }
    // The lookup waits until the argument is popped, so a missing sound object still leaves the
    // stack balanced.
    CQVSSoundObject* sound = m_pServerApp != nullptr ? m_pServerApp->GetSoundObjectByGameObjectID(id) : nullptr;
    if (sound == nullptr) {
        return 0;
    }
    switch (command) {
        case kCmdSoundObjectPlay:
            sound->Play();
            break;
        case kCmdSoundObjectStop:
            sound->Stop();
            break;
        case kCmdSoundObjectFadeAndStop:
            // The script's number is scaled by 1000 and cut to a whole number, so 1.5 becomes
            // 1500. The cap of 4.0e9 keeps the result below the 32-bit limit of 4294967295, since
            // converting a larger float would be undefined. Zero, negative and NaN input fail the
            // comparison and give 0.
            sound->FadeAndStop(number > 0.0f ? static_cast<uint32_t>(std::min(number * 1000.0f, 4.0e9f)) : 0u);
            break;
        case kCmdSoundObjectSetVolume:
            sound->ChangeVolume(volume);
            break;
        case kCmdSoundObjectSetPosition:
            sound->ChangePosition(position);
            break;
        case kCmdSoundObjectSetFixedVariance:
            sound->ChangeFixedVariance(number);
            break;
        case kCmdSoundObjectSetPitchVariation:
            sound->ChangePitchVariation(number);
            break;
        default:
            break;
    }
    return 0;
}

// The type pushed must match what the script expects: the volume is an integer and returns early,
// while the two variations are floats. A sound object that is not found reads as 0 in either case.
int CQVVirtualMachineCommands::ExecuteCommandSoundObjectGet(int command, int) {
    uint32_t id = kInvalidObjectId;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSSoundObject* sound = m_pServerApp != nullptr ? m_pServerApp->GetSoundObjectByGameObjectID(id) : nullptr;
    if (command == kCmdSoundObjectGetVolume) {
        return PushInteger(sound != nullptr ? sound->m_nVolume : 0);
    }
    float value = 0.0f;
    if (sound != nullptr) {
        value = command == kCmdSoundObjectGetFixedVariance ? sound->m_fFixedVariance : sound->m_fPitchVariation;
    }
    return PushResult(g_pVirtualMachine->StackPushFloat(value));
}

// Pops the name, then the flag, and plays the movie between two changes of the sound mode. A name
// that fails the check still has its flag popped, so the stack stays in step before the command
// gives up.
int CQVVirtualMachineCommands::ExecuteCommandPlayMovie(int, int) {
    CQelString name;
    if (!g_pVirtualMachine->StackPopString(&name)) {
        return kPopFailed;
    }
    // Only a resource name is looked up; anything else plays nothing.
    const int playable = QelIsResourceName(name);
    const CQVCommandClientServices& client = Client();
    // This runs between the two pops, so pending input and drive acceleration are cleared even if
    // popping the flag then fails.
    if (playable) {
        if (client.ClearInputEvents != nullptr) {
            client.ClearInputEvents();
        }
        if (client.ResetDriveAcceleration != nullptr) {
            client.ResetDriveAcceleration();
        }
    }
    int32_t flag = 0;
    if (!g_pVirtualMachine->StackPopInteger(&flag)) {
        return kPopFailed;
    }
    if (!playable) {
        return 0;
    }
    // Movie sound mode is entered only when the flag is 0. With any other flag the movie starts in
    // whatever mode is current.
    if (flag == 0 && client.SetSoundMode != nullptr) {
        client.SetSoundMode(kSoundModeMovie, 0);
    }
    if (client.HideLoadScreen != nullptr) {
        client.HideLoadScreen(0, 1, 1);
    }
    if (client.PlayMovie != nullptr) {
        client.PlayMovie(CResRef(name), flag != 0 ? 1 : 0);
    }
    // Normal mode is set whatever the flag was, so this line both ends the movie mode set above
    // and resets the mode when that step was skipped.
    if (client.SetSoundMode != nullptr) {
        client.SetSoundMode(kSoundModeNormal, 0);
    }
    return 0;
}

// Both arguments are popped before the name is checked, so a name that is no resource name uses up
// its integer too and queues nothing.
int CQVVirtualMachineCommands::ExecuteCommandQueueMovie(int, int) {
    CQelString name;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopString(&name) || !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (QelIsResourceName(name) && Client().AddMovieToMovieQueue != nullptr) {
        Client().AddMovieToMovieQueue(CResRef(name), value);
    }
    return 0;
}

// Passes the popped integer on unchanged; the movies are those that ExecuteCommandQueueMovie
// handed to the client.
int CQVVirtualMachineCommands::ExecuteCommandPlayMovieQueue(int, int) {
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (Client().PlayMovieQueue != nullptr) {
        Client().PlayMovieQueue(value);
    }
    return 0;
}

// Without the client callback the answer is 0, so a script that waits for a movie to end does not
// wait on a client that cannot play one.
int CQVVirtualMachineCommands::ExecuteCommandIsMoviePlaying(int, int) {
    return PushInteger(Client().IsMoviePlaying != nullptr ? Client().IsMoviePlaying() : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandRumblePattern(int command, int) {
    int32_t pattern = 0;
    if (!g_pVirtualMachine->StackPopInteger(&pattern)) {
        return kPopFailed;
    }
    // Both callbacks have the same signature, so one is chosen by command and called in one place.
    // Its result goes back to the script, or 0 if the pointer is null.
    int (*call)(int) = command == kCmdStopRumblePattern ? Client().StopRumblePattern : Client().PlayRumblePattern;
    return PushInteger(call != nullptr ? call(pattern) : 0);
}

// Sends the mode to one player as a message instead of calling the client table. An id that
// matches no client object is ignored.
int CQVVirtualMachineCommands::ExecuteCommandSetCameraMode(int, int) {
    uint32_t id = kInvalidObjectId;
    int32_t mode = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&mode)) {
        return kPopFailed;
    }
    CQVSPlayer* player = m_pServerApp != nullptr ? m_pServerApp->GetClientObjectByObjectId(id) : nullptr;
    if (player != nullptr && m_pServerApp->m_pQVSMessage != nullptr) {
        // Only the low eight bits travel: a mode of 257 would arrive as 1.
        m_pServerApp->m_pQVSMessage->SendServerToPlayerCamera_SetMode(player, static_cast<uint8_t>(mode));
    }
    return 0;
}

// Queues a camera turn on the calling creature. The script gives the direction in radians, while
// the action carries degrees.
int CQVVirtualMachineCommands::ExecuteCommandSetCameraLocation(int, int) {
    float direction = 0.0f;
    if (!g_pVirtualMachine->StackPopFloat(&direction)) {
        return kPopFailed;
    }
    float degrees = direction * kDegreesPerRadian;
    CQVSCreature* creature = ValidCallerCreature();
    if (creature == nullptr || !creature->m_bCommandable) {
        return 0;
    }
    int32_t one = 1;
    float zero = 0.0f;
    int32_t none = 0;
    // The five parameters are positional: integer 1, the angle, two zero floats and integer 0. The
    // type list must keep the same order as the values, because void pointers carry no type of
    // their own.
    const uint32_t types[5] = {CQVSObjectActionNode::PARAMETER_INTEGER, CQVSObjectActionNode::PARAMETER_FLOAT,
                               CQVSObjectActionNode::PARAMETER_FLOAT, CQVSObjectActionNode::PARAMETER_FLOAT,
                               CQVSObjectActionNode::PARAMETER_INTEGER};
    void* const values[5] = {&one, &degrees, &zero, &zero, &none};
    creature->AddAction(kActionOrientCamera, kSoundNewActionGroup, types, values, 5);
    return 0;
}

// Takes five floats: delay, duration and the three colour parts, which fill x, y and z in that
// order. One handler serves both fade directions, and only the fade-in command sets the direction
// flag to 1.
int CQVVirtualMachineCommands::ExecuteCommandSetFade(int command, int) {
    float delay = 0.0f;
    float duration = 0.0f;
    Vector colour(0.0f, 0.0f, 0.0f);
    if (!g_pVirtualMachine->StackPopFloat(&delay) || !g_pVirtualMachine->StackPopFloat(&duration) ||
        !g_pVirtualMachine->StackPopFloat(&colour.x) || !g_pVirtualMachine->StackPopFloat(&colour.y) ||
        !g_pVirtualMachine->StackPopFloat(&colour.z)) {
        return kPopFailed;
    }
    const int in = command == kCmdSetFadeIn ? 1 : 0;
    // Only a fade-in clears this state, and it does so before the new fade starts.
    if (in && g_cServerQelAppServices.ClearFadeUntilScript != nullptr) {
        g_cServerQelAppServices.ClearFadeUntilScript();
    }
    if (Client().StartGlobalFade != nullptr) {
        Client().StartGlobalFade(in, delay, duration, colour);
    }
    return 0;
}

// The ratio is optional. If the script leaves it out, the client's ratio is not touched, so the 0
// in the local variable is never sent.
int CQVVirtualMachineCommands::ExecuteCommandSetSpeedBlurEffect(int, int argumentCount) {
    int32_t enable = 0;
    float ratio = 0.0f;
    if (!g_pVirtualMachine->StackPopInteger(&enable) ||
        (argumentCount > 1 && !g_pVirtualMachine->StackPopFloat(&ratio))) {
        return kPopFailed;
    }
    // The ratio goes first, so that the blur is already set up when it is switched on.
    if (argumentCount > 1 && Client().SetSpeedBlurRatio != nullptr) {
        Client().SetSpeedBlurRatio(ratio);
    }
    if (Client().EnableSpeedBlur != nullptr) {
        Client().EnableSpeedBlur(enable != 0 ? 1 : 0);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandPlayRoomAnimation(int, int) {
    CQelString room;
    int32_t animation = 0;
    if (!g_pVirtualMachine->StackPopString(&room) || !g_pVirtualMachine->StackPopInteger(&animation)) {
        return kPopFailed;
    }
    if (Client().PlayRoomAnimation != nullptr) {
        // The animation number is cut to its low sixteen bits, so 65537 would be sent as 1.
        Client().PlayRoomAnimation(room, static_cast<uint16_t>(animation));
    }
    return 0;
}
