#pragma once
#include <cstdint>

#include "CQelString.h"
#include "CResRef.h"
#include "Vector.h"

class CQVSDialog;

// One entry as the in-game GUI shows it; ids are client ids.
struct CQVSDialogEntryShow {
    uint32_t player;
    uint64_t owner, speaker, listener, otherParty;
    uint8_t gender;
    CQelString text;
    int animationCount;
    const uint64_t* participants;
    const uint16_t* animations;
    uint32_t cameraAngle;
    int32_t cameraId;
    float camHeightOffset, tarHeightOffset;
    uint32_t waitFlags;
    uint16_t cameraAnimation;
    float fieldOfView;
    int32_t videoEffect;
    uint8_t fadeType;
    Vector fadeColor;
    float fadeDelay, fadeLength;
    int alwaysShowText;
};

// One reply set as the in-game GUI shows it: arrays of one element per
// reply, active replies first.
struct CQVSDialogReplyShow {
    uint32_t player;
    uint64_t otherParty;
    uint8_t gender;
    int count;
    const CQelString* texts;
    const int32_t* linkIndices;
    const uint64_t* listeners;
    const uint32_t* cameraAngles;
    const int32_t* cameraIds;
    const float* camHeightOffsets;
    const float* tarHeightOffsets;
    const uint32_t* waitFlags;
    const uint16_t* cameraAnimations;
    const float* fieldsOfView;
    const int32_t* videoEffects;
    const uint8_t* fadeTypes;
    const Vector* fadeColors;
    const float* fadeDelays;
    const float* fadeLengths;
    uint32_t active, inactive, entry;
    const int* animationCounts;
    const uint64_t* const* participants;
    const uint16_t* const* animations;
    int endedNormally;
};

// What conversations ask of the client, its in-game GUI and its sound: the
// client installs these at its start. A null call acts as a client that is
// absent: nothing shown, every setting off, nothing playing, no folders.
struct CQVSDialogServices {
    // The GUI's settings for the conversation being loaded and run.
    void (*SetConversationType)(uint32_t type, uint8_t computerType) = nullptr;
    int (*GetKeepStealth)() = nullptr;
    int (*GetAnimatedCut)() = nullptr;
    void (*SetAnimatedCut)(int on) = nullptr;
    void (*SetOldHitCheck)(int on) = nullptr;
    void (*SetGlobalUnpauseableState)(int on) = nullptr;
    // The world fade-in held for a conversation: 1 when it was held (and
    // the hold is released).
    int (*TakeHeldFadeIn)() = nullptr;
    // StartGlobalFade(1, 0.0, 1.0, black).
    void (*FadeIn)() = nullptr;
    int (*GetClientLanguage)() = nullptr;
    // Presentation.
    void (*HandleDialogEntry)(const CQVSDialogEntryShow& entry) = nullptr;
    void (*HandleDialogReplies)(const CQVSDialogReplyShow& replies) = nullptr;
    void (*HandleDialogReplyChosen)(uint32_t player, uint32_t link, uint32_t entry, const CQelString& text,
                                    uint64_t otherParty, uint8_t gender, int endedNormally) = nullptr;
    void (*HandleDialogSound)(uint64_t speaker, const CResRef& sound) = nullptr;
    int (*HandleDialogModels)(uint32_t player, int count, const uint64_t* ids, const CResRef* models,
                              const CResRef& cameraModel, const CResRef& ambientTrack) = nullptr;
    void (*SetDialogSent)(int on) = nullptr;
    void (*SetDialogModelsSent)(int on) = nullptr;
    // The GUI records the owner of the running conversation (client id of
    // the server object's id).
    void (*SetDialogOwner)(uint64_t serverId) = nullptr;
    void (*CloseDialog)() = nullptr;
    void (*HideContainerGui)() = nullptr;
    void (*ClearEnemySighted)() = nullptr;
    // Camera mode free look: indicator on, camera restored, input class set.
    void (*PrepareFreeLookCamera)() = nullptr;
    void (*SetDialogError)(const CQelString& message) = nullptr;
    int (*IsOnDialogNonDependantList)(const CQelString& tag) = nullptr;
    // The server id of the client party's member in slot 1 or 2; 0x7F000000.
    uint64_t (*GetPartyCharacter)(int slot) = nullptr;
    // Hides (show 0) or shows (1) a client creature's equipment (head 0) or
    // head item (head 1); 0 when the id is no client creature.
    int (*ShowEquipment)(uint64_t clientId, int head, int show) = nullptr;
    // The bark bubble over a client object.
    void (*BarkString)(uint64_t clientId, const CQelString& text, const CResRef& sound) = nullptr;
    void (*ClearClientActions)(uint64_t serverId) = nullptr;
    // Whether the server object's client twin exists (null: taken as yes,
    // so that a server without a client is never held back).
    int (*ClientObjectExists)(uint64_t serverId) = nullptr;
    // Sound. Ducking: 1 starts, 0 stops.
    void (*DuckMusicAndAmbientSounds)(int on) = nullptr;
    int (*IsSoundDisabled)() = nullptr;
    void (*SetSoundModeForDialog)() = nullptr;
    int (*IsSoundPlayingInDialog)() = nullptr;
    void (*StopSoundPlayingInDialog)() = nullptr;
    // Voice-over files.
    int (*GetModuleResourceLoaded)(int bit) = nullptr;
    // Override folder k (null when there is none).
    const char* (*GetOverridePath)(int k) = nullptr;
    int (*GetSubtitles)() = nullptr;
    int (*IsCameraDialog)() = nullptr;
    // Sets the force-text flag; shows the line when it has finished scrolling.
    void (*ForceDialogText)() = nullptr;
    // Whether the client may present: the owner, the other party (client
    // ids from server ids) and the conversation.
    int (*GetCanSendDialog)(uint64_t owner, uint64_t otherParty, CQVSDialog* dialog) = nullptr;
    int (*IsAnimationPlayingInDialog)() = nullptr;
    int (*IsCameraAnimated)() = nullptr;
    int (*IsFadingInDialog)() = nullptr;
    void (*UpdateDialogLipSync)() = nullptr;
    // What the conversation script commands set in the GUI.
    // 1 when the server object's client twin speaks or listens in the line
    // the GUI shows.
    int (*IsDialogParticipantShown)(uint64_t serverId) = nullptr;
    void (*AddToDialogNonDependantList)(const CQelString& tag) = nullptr;
    void (*SetReplySpeaker)(int on) = nullptr;
    // The bark bubble's position override (-1 keeps its own); 0 when the
    // GUI has no bark bubble.
    int (*SetBarkBubblePosition)(int x, int y) = nullptr;
    void (*MarkNoClickEvent)(uint32_t spanMs) = nullptr;
    void (*SetShotFromScript)(int camera, int second) = nullptr;
    void (*SetLockOrientationInDialog)(uint64_t clientId, int lock) = nullptr;
    void (*SetLockHeadFollowInDialog)(uint64_t clientId, int lock) = nullptr;
    void (*CancelPostDialogCharacterSwitch)() = nullptr;
    void (*HoldWorldFadeIn)() = nullptr;
    void (*SetKeepStealth)(int keep) = nullptr;
};

extern CQVSDialogServices g_cQVSDialogServices;

// The client id of a server object id (bit 31 set; the invalid id unchanged).
uint64_t DialogClientId(uint64_t serverId);
