#pragma once
// What creatures read of the client application beyond the party slots and
// the GUI dialog state the server already reaches: the camera mode, the
// controller's rumble and the combat pause, target and messages. The client
// installs them when the server's hooks go in; a call left null acts as absent (camera mode 0, no rumble), so the
// server runs headless. Game thread only.

#include <cstdint>

struct CQVSCreatureClientCalls {
    // The client options' camera mode; 0.
    int (*GetCameraMode)() = nullptr;
    // Plays the numbered rumble pattern on the controller; nothing.
    void (*PlayRumblePattern)(int pattern) = nullptr;

    // Combat: the client's combat pause (0), its automatic pause with a
    // reason (nothing), the options' auto-pause flags (0), the player
    // character's client flags (bit 0x1 set), the client's last target by
    // server id (nothing) and a combat message on a party member's portrait
    // (nothing).
    int (*GetPausedByCombat)() = nullptr;
    void (*SetAutoPaused)(int on, int reason) = nullptr;
    int (*GetAutoPauseFlags)() = nullptr;
    int (*GetPlayerCharacterFlags)() = nullptr;
    void (*SetLastTarget)(uint64_t serverId) = nullptr;
    void (*SetPartyCombatMessage)(uint64_t serverId, uint32_t stringRef) = nullptr;

    // The animation numbers the client picks for a melee attack (given the
    // attacker's current animation) and for a ranged attack, which key the
    // hit and shot times; without a client the current animation (the
    // forced one of a scripted attack) keys them.
    int (*GetClientMeleeAnimation)(uint64_t attackerId, uint64_t targetId, int animation, int attackType,
                                   int cutscene, int forcedAnimation) = nullptr;
    int (*GetClientRangedAnimation)(uint64_t attackerId, int attackType) = nullptr;

    // Damage and death: floating text over an object by server id (kind 0
    // damage, 1 healing, 2 a miss, 3 experience; nothing), the party member
    // the client last saw fall (nothing), and control passing to the next
    // living party member with the pop-up panels closed (nothing), and
    // whether the object is the client's last target (0).
    void (*AddFloatyText)(uint64_t serverId, int kind, int32_t value) = nullptr;
    int (*IsLastTarget)(uint64_t serverId) = nullptr;
    void (*SetLastPartyMemberTempKilled)(uint64_t serverId) = nullptr;
    void (*ChangeCharacterToNextLivingPartyMember)() = nullptr;
};

extern CQVSCreatureClientCalls g_cCreatureClientCalls;
