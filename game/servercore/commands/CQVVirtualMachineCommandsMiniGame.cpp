// Mini-game and card game commands: the scripts of an area mini-game read
// and steer its events, objects, track followers, obstacles, gun banks,
// bullets, sounds, camera clipping and the player's movement; two commands
// start the card game and read its result. Mini-game objects are addressed
// by their slot, 0 to 254, in the client's mini-game object array; 255 means
// none. A mini-game object's scripts run with its slot as their caller.
#include "CGameObject.h"
#include "CQVCommandClientServices.h"
#include "CQVMGGunBank.h"
#include "CQVMGObstacle.h"
#include "CQVMGTargettingGunBank.h"
#include "CQVMiniEnemy.h"
#include "CQVMiniGame.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVMiniPlayer.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVVirtualMachineCommands.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CommandPush.h"
#include "QelNames.h"

using commandpush::PushInteger;
using commandpush::PushObject;
using commandpush::PushResult;

namespace {

// Command numbers as the virtual machine passes them. Several handlers test for one command of a
// pair and treat the other as the remaining case, so not each number that reaches this code is
// listed. The values are not in strict order, so keep them written out.
enum MiniGameCommand {
    kMgLastEventModelName = 584,
    kMgLastBulletHitDamage = 587,
    kMgLastBulletHitTarget = 588,
    kMgLastBulletShooter = 589,
    kMgAdjustHitPoints = 590,
    kMgOnBulletHit = 591,
    kMgOnObstacleHit = 592,
    kMgLastFollowerHit = 593,
    kMgLastObstacleHit = 594,
    kMgLastBulletFiredDamage = 595,
    kMgLastBulletFiredTarget = 596,
    kMgOnDeath = 598,
    kMgIsFollower = 599,
    kMgIsPlayer = 600,
    kMgIsEnemy = 601,
    kMgIsTrigger = 602,
    kMgIsObstacle = 603,
    kMgSetHitPoints = 604,
    kMgOnDamage = 605,
    kMgRemoveAnimation = 607,
    kMgCameraNearClip = 608,
    kMgEnemyCount = 612,
    kMgGetEnemy = 613,
    kMgGetHitPoints = 616,
    kMgGetMaxHitPoints = 617,
    kMgSetMaxHitPoints = 618,
    kMgGetSphereRadius = 619,
    kMgSetSphereRadius = 620,
    kMgGetLoops = 621,
    kMgSetLoops = 622,
    kMgGunBankCount = 624,
    kMgBulletModel = 625,
    kMgGunModel = 626,
    kMgGetDamage = 627,
    kMgGetRateOfFire = 628,
    kMgGetLifespan = 629,
    kMgGetSpeed = 630,
    kMgGetTargetType = 631,
    kMgSetBulletModel = 632,
    kMgSetGunModel = 633,
    kMgSetDamage = 634,
    kMgSetRateOfFire = 635,
    kMgSetLifespan = 636,
    kMgSetSpeed = 637,
    kMgSetTargetType = 638,
    kMgIsTargetting = 640,
    kMgPlayerOffset = 641,
    kMgGetInvincibility = 642,
    kMgPlayerSpeed = 643,
    kMgPlayerMinSpeed = 644,
    kMgPlayerAcceleration = 645,
    kMgPlayerTunnelPos = 646,
    kMgSetPlayerOffset = 647,
    kMgSetPlayerSpeed = 649,
    kMgSetPlayerMinSpeed = 650,
    kMgSetPlayerAcceleration = 651,
    kMgSetPlayerTunnelPos = 652,
    kMgPlayerTunnelNeg = 653,
    kMgSetPlayerTunnelNeg = 654,
    kMgPlayerOrigin = 655,
    kMgSetPlayerOrigin = 656,
    kMgHorizontalSpread = 657,
    kMgVerticalSpread = 658,
    kMgSensingRadius = 659,
    kMgInaccuracy = 660,
    kMgSetHorizontalSpread = 661,
    kMgSetVerticalSpread = 662,
    kMgSetSensingRadius = 663,
    kMgSetInaccuracy = 664,
    kMgIsInvulnerable = 665,
    kMgPlayerMaxSpeed = 667,
    kMgSetPlayerMaxSpeed = 668,
    kMgSoundFrequency = 683,
    kMgSoundFrequencyIsRandom = 685,
    kMgSetSoundFrequency = 684,
    kMgSetSoundFrequencyIsRandom = 686,
    kMgPlayerTunnelInfinite = 717,
    kMgSetPlayerTunnelInfinite = 718,
};

const uint32_t kMgNone = CQVMiniGameObjectArray::kNoSlot;
// Change of the lateral acceleration for each point of the dexterity modifier, as a share of the
// value the script gives.
const float kMgDexterityShare = 0.3f;

// The client supplies this function, and it may be unset or may return no game. Commands therefore
// ask again on each call, test the result, and keep no pointer between calls.
CQVMiniGame* MiniGame() {
    return g_cQVCommandClientServices.GetMiniGame != nullptr ? g_cQVCommandClientServices.GetMiniGame() : nullptr;
}

// Turns a script's slot number into an object, or null if the client has no array or the array
// finds nothing of the wanted kind. Without a kind the slot may hold whatever the mini-game has,
// so the caller must still test with AsFollower or AsObstacle.
CQVMiniGameObject* MiniGameObject(uint32_t slot, int kind = CQVMiniGameObjectArray::KIND_ANY) {
    CQVMiniGameObjectArray* array =
        g_cQVCommandClientServices.GetMGOArray != nullptr ? g_cQVCommandClientServices.GetMGOArray() : nullptr;
    return array != nullptr ? array->GetMiniGameObject(slot, kind) : nullptr;
}

// Filters by kind and then converts, so callers get either a usable follower or null and need just
// one test.
CQVTrackFollower* Follower(uint32_t slot) {
    CQVMiniGameObject* object = MiniGameObject(slot, CQVMiniGameObjectArray::KIND_FOLLOWER);
    return object != nullptr ? object->AsFollower() : nullptr;
}

// There is no player without a game, so the two cases fall together into null and callers need a
// single test.
CQVMiniPlayer* GamePlayer() {
    CQVMiniGame* game = MiniGame();
    return game != nullptr ? game->GetPlayer() : nullptr;
}

// Passes the stack's own verdict through PushResult, so a failed push becomes the handler's return
// value. The two helpers below do the same for strings and vectors.
int MiniGamePushFloat(float value) {
    return PushResult(g_pVirtualMachine->StackPushFloat(value));
}

int MiniGamePushString(const CQelString& value) {
    return PushResult(g_pVirtualMachine->StackPushString(value));
}

int PushVector(const Vector& value) {
    return PushResult(g_pVirtualMachine->StackPushVector(value));
}

// The reverse of MiniGameObject. Null becomes the "none" slot, which lets lookups be nested
// without a test between them, as in SlotOf(GamePlayer()).
uint32_t SlotOf(const CQVMiniGameObject* object) {
    return object != nullptr ? object->GetId() : kMgNone;
}

}  // namespace

// ---- Events and objects ----

int CQVVirtualMachineCommands::ExecuteCommandOzmPostString(int, int) {
    CQelString text;
    int32_t x = 0;
    int32_t y = 0;
    float seconds = 0.0f;
    if (!g_pVirtualMachine->StackPopString(&text) || !g_pVirtualMachine->StackPopInteger(&x) ||
        !g_pVirtualMachine->StackPopInteger(&y) || !g_pVirtualMachine->StackPopFloat(&seconds)) {
        return kPopFailed;
    }
    return 0;
}

// Takes no argument: the object asked about is the one whose script is running. A caller that is
// not a mini-game object gets an empty string.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetLastEvent(int command, int) {
    CQVMiniGameObject* caller = MiniGameObject(GetCurrentCaller());
    if (caller == nullptr) {
        return MiniGamePushString(CQelString());
    }
    return MiniGamePushString(command == kMgLastEventModelName ? caller->GetLastEventModelName()
                                                               : caller->m_sLastEvent);
}

// An unknown name and a missing array both answer with the "none" slot, so the script can test for
// one value.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetObjectByName(int, int) {
    CQelString name;
    if (!g_pVirtualMachine->StackPopString(&name)) {
        return kPopFailed;
    }
    CQVMiniGameObjectArray* array =
        g_cQVCommandClientServices.GetMGOArray != nullptr ? g_cQVCommandClientServices.GetMGOArray() : nullptr;
    return PushObject(SlotOf(array != nullptr ? array->GetMiniGameObjectByName(name) : nullptr));
}

// Serves both playing and removing an animation. Removal takes two arguments, playing takes three
// integers more. They are popped before the object is looked up, so a slot that holds nothing
// still leaves the stack balanced.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_PlayAnimation(int command, int) {
    uint32_t slot = kMgNone;
    CQelString animation;
    int32_t first = 0;
    int32_t second = 0;
    int32_t third = 0;
    if (!g_pVirtualMachine->StackPopObject(&slot) || !g_pVirtualMachine->StackPopString(&animation)) {
        return kPopFailed;
    }
    // For a removal these three pops must not happen: the script did not push the integers, so
    // they would take values that belong to something else.
    if (command != kMgRemoveAnimation &&
        (!g_pVirtualMachine->StackPopInteger(&first) || !g_pVirtualMachine->StackPopInteger(&second) ||
         !g_pVirtualMachine->StackPopInteger(&third))) {
        return kPopFailed;
    }
    CQVMiniGameObject* object = MiniGameObject(slot);
    if (object == nullptr) {
        return 0;
    }
    // Tested before the name is looked at, so a removal is not mistaken for one of the other two
    // requests.
    if (command == kMgRemoveAnimation) {
        object->PlayAnimation(animation, 1.0f, CQVMiniGameObject::kAnimationRemove);
    } else if (animation == "") {
        object->PlayAnimation(CQelString(), 0.0f, CQVMiniGameObject::kAnimationStop);
    } else {
        // The first integer works the wrong way round: zero sets bit 1, while the third sets 8 and
        // the second sets 32 when they are not zero. Integers 0, 1, 1 give 1 + 32 + 8 = 41;
        // integers 1, 0, 0 give 0.
        const uint32_t flags = (first == 0 ? 1u : 0u) | (third != 0 ? 8u : 0u) | (second != 0 ? 32u : 0u);
        object->PlayAnimation(animation, 1.0f, flags);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetObjectName(int, int) {
    uint32_t slot = kMgNone;
    if (!g_pVirtualMachine->StackPopObject(&slot)) {
        return kPopFailed;
    }
    CQVMiniGameObject* object = MiniGameObject(slot);
    return MiniGamePushString(object != nullptr ? object->GetName() : CQelString());
}

// Each kind is checked by asking the array for the slot with that kind, so an empty slot fails in
// the same way as one that holds something else, and the answer is 0.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_IsKind(int command, int) {
    uint32_t slot = kMgNone;
    if (!g_pVirtualMachine->StackPopObject(&slot)) {
        return kPopFailed;
    }
    int result = 0;
    switch (command) {
        case kMgIsFollower:
            result = MiniGameObject(slot, CQVMiniGameObjectArray::KIND_FOLLOWER) != nullptr;
            break;
        case kMgIsPlayer:
            result = MiniGameObject(slot, CQVMiniGameObjectArray::KIND_PLAYER) != nullptr;
            break;
        case kMgIsEnemy:
            result = MiniGameObject(slot, CQVMiniGameObjectArray::KIND_ENEMY) != nullptr;
            break;
        case kMgIsTrigger:
            result = MiniGameObject(slot, CQVMiniGameObjectArray::KIND_TRIGGER) != nullptr;
            break;
        // A trigger passes as an obstacle too, so for a trigger slot both this question and the
        // trigger question answer 1. A script that wants to tell them apart has to ask about the
        // trigger first.
        case kMgIsObstacle:
            result = MiniGameObject(slot, CQVMiniGameObjectArray::KIND_OBSTACLE) != nullptr ||
                     MiniGameObject(slot, CQVMiniGameObjectArray::KIND_TRIGGER) != nullptr;
            break;
        default:
            break;
    }
    return PushInteger(result);
}

// Answers with the "none" slot when there is no game or no player.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetPlayer(int, int) {
    return PushObject(SlotOf(GamePlayer()));
}

// Whatever is not the enemy count is answered as the obstacle count, so another command sent to
// this handler would need its own case.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetCount(int command, int) {
    CQVMiniGame* game = MiniGame();
    if (game == nullptr) {
        return PushInteger(0);
    }
    return PushInteger(command == kMgEnemyCount ? game->GetEnemyCount() : game->GetObstacleCount());
}

int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetListObject(int command, int) {
    int32_t index = 0;
    if (!g_pVirtualMachine->StackPopInteger(&index)) {
        return kPopFailed;
    }
    CQVMiniGame* game = MiniGame();
    if (game == nullptr) {
        return PushObject(kMgNone);
    }
    // The casts give both branches one type, which the conditional operator needs because the two
    // getters return pointers to different classes. An index for which the game returns null ends
    // up as the "none" slot.
    CQVMiniGameObject* object = command == kMgGetEnemy ? static_cast<CQVMiniGameObject*>(game->GetEnemy(index))
                                                       : static_cast<CQVMiniGameObject*>(game->GetObstacle(index));
    return PushObject(SlotOf(object));
}

// Works on obstacles alone; a slot that holds another kind is left untouched. The game does the
// removal, so both the object and a running game are needed. A failed pop also returns 0 here, so
// it does not stop the script.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_DestroyMiniGameObject(int, int) {
    uint32_t slot = kMgNone;
    if (!g_pVirtualMachine->StackPopObject(&slot)) {
        return 0;
    }
    CQVMiniGameObject* object = MiniGameObject(slot, CQVMiniGameObjectArray::KIND_OBSTACLE);
    CQVMiniGame* game = MiniGame();
    if (object != nullptr && game != nullptr) {
        game->RemoveObstacle(object->AsObstacle());
    }
    return 0;
}

// ---- Hits and bullets of the caller ----

int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetLastBullet(int command, int) {
    // Two views of the same caller: hits are recorded on each mini-game object, shots only on
    // followers, so the follower pointer may be null while the caller is not.
    CQVMiniGameObject* caller = MiniGameObject(GetCurrentCaller());
    CQVTrackFollower* follower = caller != nullptr ? caller->AsFollower() : nullptr;
    // Stands for "nothing recorded". It has to differ from 0, which could be the real damage or
    // target type of a bullet.
    int32_t value = -1;
    switch (command) {
        case kMgLastBulletHitDamage:
            // The flag must be checked before the record, because until a first hit the bullet
            // data means nothing.
            value = caller != nullptr && caller->m_bBulletHitRecorded ? caller->m_cLastBulletHit.m_nDamage : -1;
            break;
        case kMgLastBulletHitTarget:
            value = caller != nullptr && caller->m_bBulletHitRecorded ? caller->m_cLastBulletHit.m_nTargetType : -1;
            break;
        case kMgLastBulletFiredDamage:
            value = follower != nullptr && follower->m_bBulletFired ? follower->m_cLastFiredBullet.m_nDamage : -1;
            break;
        case kMgLastBulletFiredTarget:
            value = follower != nullptr && follower->m_bBulletFired ? follower->m_cLastFiredBullet.m_nTargetType : -1;
            break;
        default:
            break;
    }
    return PushInteger(value);
}

// Answers who shot the caller, which follower struck it or which obstacle it struck. Each of the
// three may be null, and SlotOf turns that into "none".
int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetLastHitObject(int command, int) {
    CQVMiniGameObject* caller = MiniGameObject(GetCurrentCaller());
    CQVTrackFollower* follower = caller != nullptr ? caller->AsFollower() : nullptr;
    uint32_t slot = kMgNone;
    if (command == kMgLastBulletShooter && caller != nullptr) {
        slot = SlotOf(caller->GetLastBulletHitShooter());
    } else if (command == kMgLastFollowerHit && caller != nullptr) {
        slot = SlotOf(caller->GetLastFollowerHit());
    } else if (command == kMgLastObstacleHit && follower != nullptr) {
        slot = SlotOf(follower->GetLastObstacleHit());
    }
    return PushObject(slot);
}

int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetLastBulletHitPart(int, int) {
    CQVMiniGameObject* caller = MiniGameObject(GetCurrentCaller());
    return MiniGamePushString(caller != nullptr ? caller->m_sLastHitPart : CQelString());
}

// Only followers have hit points, so another kind of caller answers 0, which a script can't tell
// from a change of zero.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetLastHPChange(int, int) {
    CQVTrackFollower* caller = Follower(GetCurrentCaller());
    return PushInteger(caller != nullptr ? caller->GetLastHPChange() : 0);
}

// Lets a script call the object's own handling for the event it is running in. The caller decides
// which object reacts, so there is no slot argument.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_DefaultReaction(int command, int) {
    CQVMiniGameObject* caller = MiniGameObject(GetCurrentCaller());
    if (caller == nullptr) {
        return 0;
    }
    // Dealt with before the follower test because obstacles and other objects can be struck by
    // bullets too. The three reactions further down exist on followers only.
    if (command == kMgOnBulletHit) {
        caller->OnHitBullet(1);
        return 0;
    }
    CQVTrackFollower* follower = caller->AsFollower();
    if (follower == nullptr) {
        return 0;
    }
    if (command == kMgOnObstacleHit) {
        follower->OnHitObstacle(1);
    } else if (command == kMgOnDeath) {
        follower->OnDeath(1);
    } else if (command == kMgOnDamage) {
        follower->OnDamage(1);
    }
    return 0;
}

// ---- Track followers ----

int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetFollowerInteger(int command, int) {
    uint32_t slot = kMgNone;
    if (!g_pVirtualMachine->StackPopObject(&slot)) {
        return kPopFailed;
    }
    // If the slot holds no follower the answer stays 0. A script that must tell this apart from,
    // say, zero hit points has to ask first whether the slot is a follower.
    CQVTrackFollower* follower = Follower(slot);
    int32_t value = 0;
    if (follower != nullptr) {
        switch (command) {
            case kMgGetHitPoints:
                value = follower->GetHitPoints();
                break;
            case kMgGetMaxHitPoints:
                value = follower->GetMaxHitPoints();
                break;
            case kMgGetLoops:
                value = follower->GetLoops();
                break;
            case kMgGunBankCount:
                value = follower->GetGunBankCount();
                break;
            case kMgIsInvulnerable:
                value = follower->IsInvulnerable();
                break;
            default:
                break;
        }
    }
    return PushInteger(value);
}

// Value and slot are popped even if no follower is found, and the script then simply goes on. The
// value goes to the follower unchanged, so limits, if wanted, belong in its setters.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_SetFollowerInteger(int command, int) {
    uint32_t slot = kMgNone;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopObject(&slot) || !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    CQVTrackFollower* follower = Follower(slot);
    if (follower == nullptr) {
        return 0;
    }
    switch (command) {
        case kMgSetMaxHitPoints:
            follower->SetMaxHitPoints(value);
            break;
        case kMgSetLoops:
            follower->SetLooping(value);
            break;
        case kMgSetHitPoints:
            follower->SetHitPoints(value);
            break;
        // Passes on a change, not a new total: this goes through its own method so the follower
        // can treat it differently from the plain setting above.
        case kMgAdjustHitPoints:
            follower->AdjustHitPoints(value);
            break;
        default:
            break;
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetFollowerFloat(int command, int) {
    uint32_t slot = kMgNone;
    if (!g_pVirtualMachine->StackPopObject(&slot)) {
        return kPopFailed;
    }
    CQVTrackFollower* follower = Follower(slot);
    float value = 0.0f;
    if (follower != nullptr) {
        // Just the sphere radius is tested by number; each other command sent here reads the
        // invincibility. A new float needs a test of its own before this falls through.
        value = command == kMgGetSphereRadius ? follower->GetSphereRadius() : follower->GetInvincibility();
    }
    return MiniGamePushFloat(value);
}

int CQVVirtualMachineCommands::ExecuteCommandQVMG_SetFollowerFloat(int command, int) {
    uint32_t slot = kMgNone;
    float value = 0.0f;
    if (!g_pVirtualMachine->StackPopObject(&slot) || !g_pVirtualMachine->StackPopFloat(&value)) {
        return kPopFailed;
    }
    if (CQVTrackFollower* follower = Follower(slot)) {
        // Mirrors the getter: what is not the sphere radius sets the invincibility.
        if (command == kMgSetSphereRadius) {
            follower->SetSphereRadius(value);
        } else {
            follower->SetInvincibility(value);
        }
    }
    return 0;
}

// Takes no duration: the follower decides that itself. A slot without a follower is passed over.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_StartInvulnerability(int, int) {
    uint32_t slot = kMgNone;
    if (!g_pVirtualMachine->StackPopObject(&slot)) {
        return kPopFailed;
    }
    if (CQVTrackFollower* follower = Follower(slot)) {
        follower->StartInvulnerability();
    }
    return 0;
}

// Takes a slot of either kind, despite its name. Hence the lookup is made without a kind, and the
// object is then tried as a follower and after that as an obstacle.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetFollowerPosition(int, int) {
    uint32_t slot = kMgNone;
    if (!g_pVirtualMachine->StackPopObject(&slot)) {
        return kPopFailed;
    }
    CQVMiniGameObject* object = MiniGameObject(slot);
    // Answer for an empty slot and for kinds that have no position here. It is also a valid place,
    // so a script can't recognise a failed lookup by it.
    Vector position(0.0f, 0.0f, 0.0f);
    if (object != nullptr && object->AsFollower() != nullptr) {
        position = object->AsFollower()->GetPosition();
    } else if (object != nullptr && object->AsObstacle() != nullptr) {
        position = object->AsObstacle()->GetPosition();
    }
    return PushVector(position);
}

int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetTrackPosition(int, int) {
    uint32_t slot = kMgNone;
    if (!g_pVirtualMachine->StackPopObject(&slot)) {
        // On a failed pop a zero vector is still pushed and 0 returned, so the script receives the
        // result it expects instead of being stopped.
        PushVector(Vector(0.0f, 0.0f, 0.0f));
        return 0;
    }
    CQVTrackFollower* follower = Follower(slot);
    return PushVector(follower != nullptr ? follower->GetTrackPosition() : Vector(0.0f, 0.0f, 0.0f));
}

// The second argument picks the sound of the follower; which number means which sound is left to
// the follower.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetSound(int command, int) {
    uint32_t slot = kMgNone;
    int32_t sound = 0;
    if (!g_pVirtualMachine->StackPopObject(&slot) || !g_pVirtualMachine->StackPopInteger(&sound)) {
        return kPopFailed;
    }
    CQVTrackFollower* follower = Follower(slot);
    int32_t value = 0;
    if (follower != nullptr) {
        // Frequency and its random flag are tested by number, and the volume is what remains.
        // ExecuteCommandQVMG_SetSound makes the same split, so the two have to be changed
        // together.
        value = command == kMgSoundFrequency           ? follower->GetSoundFrequency(sound)
                : command == kMgSoundFrequencyIsRandom ? follower->GetSoundFrequencyIsRandom(sound)
                                                       : follower->GetSoundVolume(sound);
    }
    return PushInteger(value);
}

// Pops slot, sound and value in that order, then hands the pair to the matching setter. The volume
// is the remaining case here too.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_SetSound(int command, int) {
    uint32_t slot = kMgNone;
    int32_t sound = 0;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopObject(&slot) || !g_pVirtualMachine->StackPopInteger(&sound) ||
        !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (CQVTrackFollower* follower = Follower(slot)) {
        if (command == kMgSetSoundFrequency) {
            follower->SetSoundFrequency(sound, value);
        } else if (command == kMgSetSoundFrequencyIsRandom) {
            follower->SetSoundFrequencyIsRandom(sound, value);
        } else {
            follower->SetSoundVolume(sound, value);
        }
    }
    return 0;
}

// ---- Gun banks ----

int CQVVirtualMachineCommands::ExecuteCommandQVMG_GunBankGet(int command, int) {
    uint32_t slot = kMgNone;
    int32_t index = 0;
    if (!g_pVirtualMachine->StackPopObject(&slot) || !g_pVirtualMachine->StackPopInteger(&index)) {
        return kPopFailed;
    }
    CQVTrackFollower* follower = Follower(slot);
    // A missing follower and a missing bank both end as null, so the cases below test the bank
    // alone.
    CQVMGGunBank* bank = follower != nullptr ? follower->GetGunBank(index) : nullptr;
    // The cast does no check of its own, so IsTargetting has to be asked first. For a plain bank
    // this stays null, and the spread, sensing and accuracy cases then answer 0 instead of reading
    // members the object does not have.
    CQVMGTargettingGunBank* aiming =
        bank != nullptr && bank->IsTargetting() ? static_cast<CQVMGTargettingGunBank*>(bank) : nullptr;
    // Each case pushes a value even when there is no bank, and of the type its command promises: a
    // string for models, an integer for damage and target type, a float for the rest of the bullet
    // data. Mixing up the type would leave the script with a wrong value on the stack.
    switch (command) {
        case kMgBulletModel:
            return MiniGamePushString(bank != nullptr ? CQelString(bank->m_cBulletModel.GetResRefStr())
                                                      : CQelString());
        case kMgGunModel:
            return MiniGamePushString(bank != nullptr ? CQelString(bank->m_cGunModel.GetResRefStr())
                                                      : CQelString());
        case kMgGetDamage:
            return PushInteger(bank != nullptr ? bank->m_cBullet.m_nDamage : 0);
        case kMgGetTargetType:
            return PushInteger(bank != nullptr ? bank->m_cBullet.m_nTargetType : 0);
        case kMgIsTargetting:
            // Answers 0 both for a plain bank and for a missing one.
            return PushInteger(bank != nullptr ? bank->IsTargetting() : 0);
        case kMgGetRateOfFire:
            return MiniGamePushFloat(bank != nullptr ? bank->m_cBullet.m_fRateOfFire : 0.0f);
        case kMgGetLifespan:
            return MiniGamePushFloat(bank != nullptr ? bank->m_cBullet.m_fLifeSpan : 0.0f);
        case kMgGetSpeed:
            return MiniGamePushFloat(bank != nullptr ? bank->m_cBullet.m_fSpeed : 0.0f);
        case kMgHorizontalSpread:
            return MiniGamePushFloat(aiming != nullptr ? aiming->m_fHorizontalSpread : 0.0f);
        case kMgVerticalSpread:
            return MiniGamePushFloat(aiming != nullptr ? aiming->m_fVerticalSpread : 0.0f);
        case kMgSensingRadius:
            return MiniGamePushFloat(aiming != nullptr ? aiming->m_fSensingRadius : 0.0f);
        case kMgInaccuracy:
            return MiniGamePushFloat(aiming != nullptr ? aiming->m_fInaccuracy : 0.0f);
        default:
            return 0;
    }
}

// Slot and index come off the stack first and the new value third. The type of that value depends
// on the command, so it has to be settled before the third pop.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_GunBankSet(int command, int) {
    uint32_t slot = kMgNone;
    int32_t index = 0;
    if (!g_pVirtualMachine->StackPopObject(&slot) || !g_pVirtualMachine->StackPopInteger(&index)) {
        return kPopFailed;
    }
    CQelString text;
    int32_t integer = 0;
    float number = 0.0f;
    // Sorts the commands by the type of their value: kMgSetGunModel pops a string, kMgSetDamage an
    // integer, and kMgSetSpeed, being in neither group, a float. A new command with a string or an
    // integer must be added here as well as to the switch.
    const bool takesText = command == kMgSetBulletModel || command == kMgSetGunModel;
    const bool takesInteger = command == kMgSetDamage || command == kMgSetTargetType;
    if (takesText ? !g_pVirtualMachine->StackPopString(&text)
                  : takesInteger ? !g_pVirtualMachine->StackPopInteger(&integer)
                                 : !g_pVirtualMachine->StackPopFloat(&number)) {
        return kPopFailed;
    }
    CQVTrackFollower* follower = Follower(slot);
    CQVMGGunBank* bank = follower != nullptr ? follower->GetGunBank(index) : nullptr;
    // Tested only now, after the value is off the stack, so a wrong slot or index changes nothing
    // and leaves the stack balanced.
    if (bank == nullptr) {
        return 0;
    }
    // Same rule as in ExecuteCommandQVMG_GunBankGet: the cast is valid only after IsTargetting,
    // and the four cases at the end do nothing for a plain bank.
    CQVMGTargettingGunBank* aiming =
        bank->IsTargetting() ? static_cast<CQVMGTargettingGunBank*>(bank) : nullptr;
    switch (command) {
        // Models are looked up by resource name; anything else is refused.
        case kMgSetBulletModel:
            // A refused name keeps the model the bank already has, and the script is not told.
            if (QelIsResourceName(text)) {
                bank->m_cBulletModel = CResRef(text);
            }
            break;
        case kMgSetGunModel:
            if (QelIsResourceName(text)) {
                // Goes through the bank's method, while the bullet model above is a plain
                // assignment.
                bank->SetGunModel(CResRef(text));
            }
            break;
        case kMgSetDamage:
            bank->m_cBullet.m_nDamage = integer;
            break;
        case kMgSetTargetType:
            bank->SetBulletTargetType(integer);
            break;
        case kMgSetRateOfFire:
            bank->SetRateOfFire(number);
            break;
        case kMgSetLifespan:
            bank->SetBulletLifeSpan(number);
            break;
        case kMgSetSpeed:
            bank->SetBulletSpeed(number);
            break;
        case kMgSetHorizontalSpread:
            if (aiming != nullptr) aiming->SetHorizontalSpread(number);
            break;
        case kMgSetVerticalSpread:
            if (aiming != nullptr) aiming->SetVerticalSpread(number);
            break;
        case kMgSetSensingRadius:
            if (aiming != nullptr) aiming->SetSensingRadius(number);
            break;
        case kMgSetInaccuracy:
            if (aiming != nullptr) aiming->SetInaccuracy(number);
            break;
        default:
            break;
    }
    return 0;
}

// ---- The player and the game ----

int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetPlayerVector(int command, int) {
    // Null if no mini-game is running, so each field is read only inside the test below.
    CQVMiniPlayer* player = GamePlayer();
    Vector value(0.0f, 0.0f, 0.0f);
    if (player != nullptr) {
        switch (command) {
            case kMgPlayerOffset:
                value = player->m_vOffset;
                break;
            case kMgPlayerTunnelPos:
                value = player->m_vTunnelPos;
                break;
            case kMgPlayerTunnelNeg:
                value = player->m_vTunnelNeg;
                break;
            case kMgPlayerOrigin:
                // What scripts call the origin is kept in the player as the start offset.
                value = player->m_vStartOffset;
                break;
            case kMgPlayerTunnelInfinite:
                value = player->m_vTunnelInfinite;
                break;
            default:
                break;
        }
    }
    return PushVector(value);
}

// The vector is popped before the player is looked up, so the call is harmless to the stack when
// no mini-game is running.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_SetPlayerVector(int command, int) {
    Vector value;
    if (!g_pVirtualMachine->StackPopVector(&value)) {
        return kPopFailed;
    }
    CQVMiniPlayer* player = GamePlayer();
    if (player == nullptr) {
        return 0;
    }
    switch (command) {
        case kMgSetPlayerOffset:
            // Offset and origin go through methods of the player, whereas the three tunnel vectors
            // are plain fields and are written directly. Keep to the methods if another path sets
            // these two.
            player->SetOffset(value);
            break;
        case kMgSetPlayerTunnelPos:
            player->m_vTunnelPos = value;
            break;
        case kMgSetPlayerTunnelNeg:
            player->m_vTunnelNeg = value;
            break;
        case kMgSetPlayerOrigin:
            player->SetOrigin(value);
            break;
        case kMgSetPlayerTunnelInfinite:
            player->m_vTunnelInfinite = value;
            break;
        default:
            break;
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetPlayerFloat(int command, int) {
    CQVMiniPlayer* player = GamePlayer();
    float value = 0.0f;
    if (player != nullptr) {
        // The acceleration is the remaining case: a command that is none of the three speeds gets
        // it. The current speed comes from a method, the limits from fields.
        value = command == kMgPlayerSpeed      ? player->GetSpeed()
                : command == kMgPlayerMinSpeed ? player->m_fMinSpeed
                : command == kMgPlayerMaxSpeed ? player->m_fMaxSpeed
                                               : player->m_fAccelerationPerSecond;
    }
    return MiniGamePushFloat(value);
}

int CQVVirtualMachineCommands::ExecuteCommandQVMG_SetPlayerFloat(int command, int) {
    float value = 0.0f;
    if (!g_pVirtualMachine->StackPopFloat(&value)) {
        return kPopFailed;
    }
    CQVMiniPlayer* player = GamePlayer();
    if (player == nullptr) {
        return 0;
    }
    // Unlike the getter, this tests each command by number, so one it does not know pops its value
    // and changes nothing.
    if (command == kMgSetPlayerSpeed) {
        player->SetSpeed(value);
    } else if (command == kMgSetPlayerMinSpeed) {
        player->SetMinSpeed(value);
    } else if (command == kMgSetPlayerMaxSpeed) {
        player->SetMaxSpeed(value);
    } else if (command == kMgSetPlayerAcceleration) {
        player->SetAPS(value);
    }
    return 0;
}

// The game reports both distances in one call, and the command decides which is pushed. Without a
// game both stay 0, and so does the answer.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetCameraClip(int command, int) {
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    if (CQVMiniGame* game = MiniGame()) {
        game->GetClipDist(&nearDistance, &farDistance);
    }
    return MiniGamePushFloat(command == kMgCameraNearClip ? nearDistance : farDistance);
}

int CQVVirtualMachineCommands::ExecuteCommandQVMG_SetCameraClipping(int, int) {
    float a = 0.0f;
    float b = 0.0f;
    if (!g_pVirtualMachine->StackPopFloat(&a) || !g_pVirtualMachine->StackPopFloat(&b)) {
        return kPopFailed;
    }
    // The two values are handed on in the order they were popped, with no check of one against the
    // other.
    if (CQVMiniGame* game = MiniGame()) {
        game->SetClipDist(a, b);
    }
    return 0;
}

// Returns the value as stored, that is, with the dexterity share already worked in by the setter
// or as set by ExecuteCommandQVMG_PlayerApplyForce.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetLateralAccelPerSec(int, int) {
    CQVMiniGame* game = MiniGame();
    return MiniGamePushFloat(game != nullptr ? game->m_fLateralAccel : 0.0f);
}

// Stores the script's value scaled by the dexterity modifier of the player's creature.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_SetLateralAccelPerSec(int, int) {
    // Stays 0 if there is no creature or it has no stats; the factor is then 1 and the value is
    // stored unchanged.
    int dexterity = 0;
    CQVSCreature* creature =
        m_pServerApp != nullptr ? m_pServerApp->GetCreatureByGameObjectID(m_pServerApp->GetPlayerCreatureId())
                                : nullptr;
    if (creature != nullptr && creature->m_pStats != nullptr) {
        dexterity = creature->m_pStats->GetDEXMod(0);
    }
    float value = 0.0f;
    if (!g_pVirtualMachine->StackPopFloat(&value)) {
        return kPopFailed;
    }
    if (CQVMiniGame* game = MiniGame()) {
        // With a modifier of 2 the factor is 1 + 0.3 * 2 = 1.6, so 60 is stored as 96. Since the
        // getter returns the scaled 96, a script that writes back what it read scales it twice and
        // gets 153.6.
        game->m_fLateralAccel = value * (1.0f + kMgDexterityShare * static_cast<float>(dexterity));
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandQVMG_GetSkimmerUpgrade(int, int) {
    // An upgrade slot of the game, not a slot in the object array as elsewhere here.
    int32_t slot = 0;
    if (!g_pVirtualMachine->StackPopInteger(&slot)) {
        // Pushes 0 and returns 0 on a failed pop, so the script gets a level instead of being
        // stopped.
        PushInteger(0);
        return 0;
    }
    CQVMiniGame* game = MiniGame();
    return PushInteger(game != nullptr ? game->GetUpgradeLevel(slot) : 0);
}

// Takes no slot, despite its name: the position goes to the game as a whole through SetCurPos.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_SetFollowerPosition(int, int) {
    Vector position;
    if (!g_pVirtualMachine->StackPopVector(&position)) {
        return kPopFailed;
    }
    if (CQVMiniGame* game = MiniGame()) {
        game->SetCurPos(position);
    }
    return 0;
}

// Replaces the jump speed outright. ExecuteCommandQVMG_PlayerApplyForce writes the same field, so
// the later call wins.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_SetJumpSpeed(int, int) {
    float speed = 0.0f;
    if (!g_pVirtualMachine->StackPopFloat(&speed)) {
        return 0;
    }
    if (CQVMiniGame* game = MiniGame()) {
        game->m_fJumpSpeed = speed;
    }
    return 0;
}

// Does not add to the motion but replaces it: x becomes the lateral acceleration and the sideways
// velocity, z becomes the jump speed. The y part is not read.
int CQVVirtualMachineCommands::ExecuteCommandQVMG_PlayerApplyForce(int, int) {
    Vector force;
    if (!g_pVirtualMachine->StackPopVector(&force)) {
        return 0;
    }
    if (CQVMiniGame* game = MiniGame()) {
        // Written without the dexterity share that ExecuteCommandQVMG_SetLateralAccelPerSec
        // applies, so a force of 60 is stored as 60.
        game->m_fLateralAccel = force.x;
        // Both physics entries get the same sideways velocity, so that they agree with each other.
        game->m_aPhysics[0].m_vVelocity.x = force.x;
        game->m_aPhysics[1].m_vVelocity.x = force.x;
        game->m_fJumpSpeed = force.z;
    }
    return 0;
}

// ---- The card game ----

int CQVVirtualMachineCommands::ExecuteCommandPlayDorvin(int, int argumentCount) {
    int32_t deck = 0;
    CQelString endScript;
    int32_t wager = 0;
    // The values set here and on the next line serve as defaults: with three arguments the client
    // gets 0 and an invalid object id.
    int32_t fourth = 0;
    uint32_t object = kInvalidObjectId;
    // The chain pops from left to right and stops at the first failure. The tests on argumentCount
    // keep it from taking a fourth or fifth value that was not pushed for this call.
    if (!g_pVirtualMachine->StackPopInteger(&deck) || !g_pVirtualMachine->StackPopString(&endScript) ||
        !g_pVirtualMachine->StackPopInteger(&wager) ||
        (argumentCount > 3 && !g_pVirtualMachine->StackPopInteger(&fourth)) ||
        (argumentCount > 4 && !g_pVirtualMachine->StackPopObject(&object))) {
        return kPopFailed;
    }
    // Checked after the pops, so the stack is in order even if the client offers no card game. The
    // fourth argument is reduced to 0 or 1: a 7 arrives as 1.
    if (g_cQVCommandClientServices.StartDorvinGame != nullptr) {
        g_cQVCommandClientServices.StartDorvinGame(deck, endScript, wager, fourth != 0 ? 1 : 0, object);
    }
    return 0;
}

// Without the client's function the answer is 0, so a script can't tell that case from a result of
// 0.
int CQVVirtualMachineCommands::ExecuteCommandGetLastDorvinResult(int, int) {
    return PushInteger(g_cQVCommandClientServices.GetDorvinResult != nullptr ? g_cQVCommandClientServices.GetDorvinResult()
                                                                            : 0);
}
