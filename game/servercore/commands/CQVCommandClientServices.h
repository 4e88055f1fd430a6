#pragma once
// What the engine commands of sound, movies, the camera, the GUI and the
// mini-games ask of the client application, which sits above the server's
// libraries: its sound engine, input, movie player, rumble, in-game GUI,
// options, area rooms and mini-game. The client installs the calls when it
// starts and clears them when it goes; a call left null acts as an absent
// client, with the neutral answer given beside it. Game thread only.
#include <cstdint>

#include "CQelString.h"
#include "CResRef.h"
#include "Vector.h"

class CQVCArea;
class CQVMiniGame;
class CQVMiniGameObjectArray;

struct CQVCommandClientServices {
    // Sound engine.
    // The music volume, 0.0 to 1.0; save 1 makes it the group's volume.
    void (*SetMusicVolume)(float volume, int save) = nullptr;
    // 0 normal, 3 movie, 4 card game.
    void (*SetSoundMode)(int mode, int movie) = nullptr;

    // Movies, input and rumble.
    void (*ClearInputEvents)() = nullptr;
    void (*ResetDriveAcceleration)() = nullptr;
    void (*HideLoadScreen)(int a, int b, int c) = nullptr;
    // Plays the movie to its end; the result the player gives back (0).
    int (*PlayMovie)(const CResRef& movie, int flag) = nullptr;
    void (*AddMovieToMovieQueue)(const CResRef& movie, int value) = nullptr;
    void (*PlayMovieQueue)(int value) = nullptr;
    int (*IsMoviePlaying)() = nullptr;  // 0
    int (*PlayRumblePattern)(int pattern) = nullptr;  // 0
    int (*StopRumblePattern)(int pattern) = nullptr;  // 0

    // Presentation.
    // A fade of the whole screen: in 1 fades in, 0 out; after the delay the
    // fade panel's opacity moves linearly over the duration.
    void (*StartGlobalFade)(int in, float delay, float duration, const Vector& colour) = nullptr;
    // Speed blur: the ratio when one is given, then on or off.
    void (*SetSpeedBlurRatio)(float ratio) = nullptr;
    void (*EnableSpeedBlur)(int on) = nullptr;
    // The named room of the client module's area plays the animation;
    // nothing without an area or room.
    void (*PlayRoomAnimation)(const CQelString& room, uint16_t animation) = nullptr;

    // In-game GUI.
    // The script message box with its icon and text, modal, pausing the
    // game until it closes; nothing without a message box.
    void (*DisplayMessageBox)(uint32_t stringRef, const CResRef& icon) = nullptr;
    // The datapad box with the text, modal, pausing the game.
    void (*DisplayDatapad)(const CQelString& text) = nullptr;
    // Feedback text over the client twin of a server object; nothing when
    // the object has no twin.
    void (*SetFeedbackInfo)(uint64_t serverId, const CQelString& text) = nullptr;
    // The tutorial-window bit of the client options' switch word.
    void (*SetTutorialWindowsEnabled)(int on) = nullptr;
    void (*ShowTutorialWindow)(uint8_t window) = nullptr;
    int (*ShowLevelUpGUI)(int flag) = nullptr;  // 0
    void (*ShowDemoScreen)(const CQelString& text, int a, int b, int c, int d) = nullptr;
    void (*SuppressStatusSummary)(int value) = nullptr;
    void (*StartCreditSequence)(const Vector& colour, const CQelString& text) = nullptr;
    int (*IsCreditSequenceInProgress)() = nullptr;  // 0

    // Objects and the module.
    // When the object (a server id) is the client's current player
    // character: control passes to another member of the client party, which
    // becomes the player creature, and the old character leaves the client
    // party. Nothing otherwise.
    void (*HandOffPlayerCharacter)(uint64_t serverId) = nullptr;
    // 1 while a conversation runs or an in-game screen runs a script that
    // moves to another module (0).
    int (*IsConversationOrModuleMoveRunning)() = nullptr;
    // The end of the game: with a delay the death message, without one back
    // to the main menu.
    void (*SetEndGamePending)(int on, float delay, int value) = nullptr;
    void (*SetPausedByCombat)(int on, uint8_t reason, int force) = nullptr;
    // The fog colour (components 0.0 to 1.0) of a server area's client twin.
    void (*SetClientAreaFogColor)(CQVCArea* area, const Vector& colour) = nullptr;
    // The weather of a client area: type 1 rain, strength 0.0 to 100.0.
    void (*SetClientAreaWeather)(CQVCArea* area, uint8_t type, float strength) = nullptr;
    // The slot of a client object id in the client party (-1), and the
    // client party's new leader by slot (nothing without a party).
    int (*GetClientPartyIndex)(uint64_t clientId) = nullptr;
    void (*SetClientPartyLeader)(int slot) = nullptr;

    // Mini-games and the card game.
    CQVMiniGame* (*GetMiniGame)() = nullptr;               // none
    CQVMiniGameObjectArray* (*GetMGOArray)() = nullptr;     // none
    void (*StartDorvinGame)(int deck, const CQelString& endScript, int wager, int flag, uint64_t object) = nullptr;
    int (*GetDorvinResult)() = nullptr;  // 0
};

extern CQVCommandClientServices g_cQVCommandClientServices;
