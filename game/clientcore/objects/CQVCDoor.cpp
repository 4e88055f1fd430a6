/*
 * Runs a door on the client: it plays queued open, close and destroy animations, derives the
 * door's state from the animation showing, and builds the menu entries whose handlers send the
 * player's requests on. Control enters through the per-frame AIUpdate, the menu handlers and the
 * model events that reach MoveNextDoorState. ToggleDoorState and the event callback hand their
 * requests to services and leave m_nState alone; it follows later, when the animation changes. The
 * frame update, the menus and the toggle all read m_nCurrentAnimation. Service pointers may be
 * null, so each is tested before its call.
 */
#include "CQVCDoor.h"

#include <cmath>
#include <strings.h>

#include "C2DA.h"
#include "COzmObject.h"
#include "CQVCAnimBaseDoor.h"
#include "CQVCCombatAttackData.h"
#include "CQVCCreature.h"
#include "CQVCObjectServices.h"
#include "CQVCWorldObjectServices.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "Intersect.h"
#include "Quaternion.h"

using namespace QVCWorldObjects;

namespace {

CTwoDimArrays* Tables() {
    return g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
}

// Turns a door handler into the general callback type kept in a menu entry. The cast drops the
// door type, so the callback may only be invoked on an object that really is a CQVCDoor; the
// entries made here name this door as their target.
template <class Handler>
CQVGuiActionCallback DoorCallback(Handler handler) {
    return static_cast<CQVGuiActionCallback>(handler);
}

void DelayAutoPause() {
    if (g_cQVCWorldObjectServices.DelayNextEnemyAutoPause != nullptr) {
        g_cQVCWorldObjectServices.DelayNextEnemyAutoPause();
    }
}

// Returns 0 when the service is absent, so the handlers carry on; a nonzero result makes them stop
// before acting.
int ShowTutorial(uint8_t reason, uint64_t first, uint64_t second, int value) {
    return g_cQVCWorldObjectServices.ShowTutorialWindow != nullptr
               ? g_cQVCWorldObjectServices.ShowTutorialWindow(reason, first, second, value)
               : 0;
}

}  // namespace

CQVCDoor::CQVCDoor(uint64_t id) : CQVCObject(OBJECT_TYPE_DOOR, id) {
    m_nCurrentAnimation = kClosed;
    // Starts the door's clock at the current world time, so that the first frame does not measure
    // its elapsed time from an unrelated moment.
    if (g_cQVCObjectServices.GetWorldTimer != nullptr) {
        if (CWorldTimer* timer = g_cQVCObjectServices.GetWorldTimer()) {
            unsigned day = 0;
            unsigned time = 0;
            timer->GetWorldTime(&day, &time);
            m_nUpdateTimes[0] = day;
            m_nUpdateTimes[1] = time;
        }
    }
}

int CQVCDoor::LoadModel(const CResRef& name, uint8_t part, uint8_t) {
    if (m_pAnimBase == nullptr) {
        m_pAnimBase = new CQVCAnimBaseDoor();
        // Has to be set before the wrapper loads anything. It is copied only when the wrapper is
        // made, so a later change of the choice takes effect only after UnloadModel() and a new
        // load.
        m_pAnimBase->m_nDestroyedModelChoice = m_nDestroyedModelChoice;
    }
    if (!m_pAnimBase->LoadModel(name, part)) {
        return 0;
    }
    if (COzmObject* model = m_pAnimBase->GetModel(part)) {
        model->SetExternalData(this);
        model->SetExternalDataType(OBJECT_TYPE_DOOR);
        // The door passes itself as user data, and MoveNextDoorState casts that pointer straight
        // back to CQVCDoor.
        model->RegisterCallBack(MoveNextDoorState, "", this, 9999.0f, 0);
        model->SetNonPsiBlending(true);
    }
    // Reached only after a successful load, so a failed one leaves the previous name in place.
    m_cModelName = name;
    return 1;
}

void CQVCDoor::UnloadModel() {
    if (m_pAnimBase == nullptr) {
        return;
    }
    m_pAnimBase->UnloadModel();
    delete m_pAnimBase;
    m_pAnimBase = nullptr;
}

void CQVCDoor::UnloadModel(uint8_t part) {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->UnloadModel(part);
    }
}

void CQVCDoor::ApplyHitCheck() {
    COzmObject* model = m_pAnimBase != nullptr ? m_pAnimBase->GetModel(255) : nullptr;
    // State 0 turns hit checks on and states 1 to 3 turn them off; a higher state leaves the model
    // as it was. Without a model nothing is applied, but AnimationUpdate calls SetState again
    // whenever it finds the door in one of its four state animations, which brings a model loaded
    // later into line.
    if (model != nullptr && m_nState <= 3) {
        model->SetIgnoreHitCheck(m_nState != 0);
    }
}

void CQVCDoor::SetState(uint8_t state) {
    m_nState = state;
    ApplyHitCheck();
}

int CQVCDoor::SetAnimationWithoutTrigger(uint16_t animation) {
    m_nCurrentAnimation = animation;
    // A looping animation is also remembered as the one AnimationUpdate returns to when a one-shot
    // animation runs out.
    if (AnimationLooping(animation)) {
        m_nLoopingAnimation = animation;
    }
    return m_pAnimBase != nullptr ? m_pAnimBase->SetAnimation(animation, 0.0f, 0, 0.0f) : 0;
}

void CQVCDoor::SetIsAreaTransition(int on) {
    // Only switching off touches the model. Switching on again sets just the flag and does not
    // bring the cut part back.
    if (on == 0 && m_pAnimBase != nullptr) {
        if (COzmObject* model = m_pAnimBase->GetModel(255)) {
            model->Amputate("trans");
        }
    }
    m_bAreaTransition = on;
}

void CQVCDoor::AddFireForgetAnimation(uint16_t animation, CQVCCombatAttackData* data, int ownsData) {
    const float length = GetAnimationLength(animation);
    const float speed = m_fAnimationSpeed;
    // The speed's sign is dropped because a negative speed takes just as long: length 1000 at
    // speed 2 or -2 lasts 500. Speed 0 would divide by zero, so the plain length is used.
    const float duration = speed != 0.0f ? length / std::fabs(speed) : length;
    // A negative float must not be cast to an unsigned type, hence the 0 for anything not above
    // zero.
    InsertFireForgetAnimation(animation, duration > 0.0f ? static_cast<uint32_t>(duration) : 0, speed, data, 0,
                              ownsData);
}

CQVSObject* CQVCDoor::GetServerDoor() {
    // The server link only ever pairs a door twin with a server door.
    return GetServerObject();
}

CResRef CQVCDoor::GetStateSound(uint16_t animation) {
    const char* column = nullptr;
    if (animation == 329) {
        column = "Destroyed";
    } else if (animation == 334 || animation == 335) {
        column = "Opened";
    } else if (animation == 336 || animation == 337) {
        column = "Closed";
    }
    return column != nullptr ? KindSound(column) : CResRef();
}

CResRef CQVCDoor::GetLockedSound() {
    return KindSound("Locked");
}

// The door's sound kind is that of its door type, or of its generic row
// when it has none.
CResRef CQVCDoor::KindSound(const char* column) {
    CTwoDimArrays* tables = Tables();
    if (tables == nullptr) {
        return CResRef();
    }
    // With m_nAppearance 5, row 5 of the door types is read; with m_nAppearance 0 and
    // m_nGenericType 7, row 7 of the generic doors. The number found there selects the sound set,
    // and the column selects the sound within it.
    C2DA* types = m_nAppearance != 0 ? tables->m_pDoorTypesTable : tables->m_pGenericDoorsTable;
    const int row = m_nAppearance != 0 ? m_nAppearance : m_nGenericType;
    int soundType = 0;
    if (types == nullptr || !types->GetINTEntry(row, CQelString("SoundAppType"), &soundType)) {
        return CResRef();
    }
    return PlaceableObjectSound(soundType, column);
}

// --- Per frame ------------------------------------------------------------

void CQVCDoor::AIUpdate() {
    unsigned day = 0;
    unsigned time = 0;
    const uint32_t elapsed = ReadFrameTime(this, &day, &time);
    // The values are unsigned, so the subtraction is guarded against wrapping: 30 left with 50
    // elapsed gives 0.
    m_nFeedbackTime = m_nFeedbackTime > elapsed ? m_nFeedbackTime - elapsed : 0;
    UpdatePopUpBubble();
    // Runs before UpdateAreaTransitionDisplay, so the transition offer is judged by the state this
    // frame has reached.
    AnimationUpdate();
    UpdateVisualEffectsList();
    UpdateFloatyText();
    UpdateAreaTransitionDisplay();
    // Once the door has been destroyed here, no member may be written, so the update times below
    // are skipped.
    if (DestroyWhenFadedOut(this)) {
        return;
    }
    m_nUpdateTimes[0] = day;
    m_nUpdateTimes[1] = time;
}

void CQVCDoor::AnimationUpdate() {
    if (AnimationFireAndForget(m_nCurrentAnimation)) {
        // With 20 left and a frame of 30 the count falls to -10, so the looping animation is
        // resumed and the count reset to 0. A count of exactly 0 waits for one more frame.
        m_nFireForgetTimeLeft -= static_cast<int32_t>(m_nFrameTime);
        if (m_nFireForgetTimeLeft < 0) {
            SetAnimation(m_nLoopingAnimation, 0, 0);
            m_nFireForgetTimeLeft = 0;
        }
    }
    // While a one-shot animation is still running nothing new is taken from the queue and m_nState
    // keeps its old value. Once the loop is back, the next queued animation can start within the
    // same call.
    if (!AnimationLooping(m_nCurrentAnimation)) {
        return;
    }
    uint16_t animation = 0;
    float speed = 1.0f;
    uint32_t duration = 0;
    CQVCCombatAttackData* data = nullptr;
    if (GetTopFireForgetAnimation(animation, speed, duration, data) == 1) {
        m_nCurrentAnimation = animation;
        if (m_pAnimBase != nullptr) {
            m_pAnimBase->SetAnimation(animation, speed, 1, 0.0f);
        }
        m_nFireForgetTimeLeft = static_cast<int32_t>(duration);
        // The queue frees an owned record with the entry.
        RemoveTopFireForgetAnimation();
        // Of the queued animations only the state changes have a sound, and it starts together
        // with its animation.
        if (animation == 329 || (animation >= 334 && animation <= 337)) {
            PlaySound3D(GetStateSound(animation), m_vPosition, 1.5f, 22);
        }
    }
    // If a one-shot animation was started just above, it matches no case, so the state changes
    // only when the door settles into one of the four resting animations.
    switch (m_nCurrentAnimation) {
        case kClosed: SetState(0); break;
        case kOpenFirst: SetState(1); break;
        case kOpenSecond: SetState(2); break;
        case kDestroyed: SetState(3); break;
        default: break;
    }
}

void CQVCDoor::UpdateAreaTransitionDisplay() {
    TransitionView view;
    // Only an open door offers its transition; closed (0) and destroyed (3) doors are passed over.
    if (!m_bAreaTransition || (m_nState != 1 && m_nState != 2) || !GetTransitionView(&view)) {
        return;
    }
    const Vector toDoor(m_vPosition.x - view.m_vPlayer.x, m_vPosition.y - view.m_vPlayer.y,
                        m_vPosition.z - view.m_vPlayer.z);
    // The dot product is positive only when the door lies ahead of the player's facing direction.
    const float d = toDoor.x * view.m_vFacing.x + toDoor.y * view.m_vFacing.y + toDoor.z * view.m_vFacing.z;
    if (!(d > 0.0f)) {
        return;
    }
    COzmObject* model = m_pAnimBase != nullptr ? m_pAnimBase->GetModel(255) : nullptr;
    // This is a squared distance, so the limit of 64 below means 8 units, the same reach as the
    // ray used when there is a model.
    const float doorDistance = toDoor.x * toDoor.x + toDoor.y * toDoor.y + toDoor.z * toDoor.z;
    if (model == nullptr) {
        if (doorDistance <= 64.0f && d >= 0.866f) {
            OfferAreaTransition(this, m_vPosition, view.m_vPlayer, doorDistance);
        }
        return;
    }
    Vector low;
    Vector high;
    model->GetBoundingBox(low, high);
    // The model is built facing +Y, so turning its lowest and highest x gives the two ends of the
    // doorway. For a door at (10, 5) facing +Y with x from -1 to 1, the ends are (9, 5) and (11,
    // 5). A player at (10, 0) facing +Y casts a ray to (10, 8), which crosses at (10, 5).
    const Quaternion turn = RotationArc(Vector(0.0f, 1.0f, 0.0f), m_vOrientation);
    Vector a = turn * Vector(low.x, 0.0f, 0.0f);
    Vector b = turn * Vector(high.x, 0.0f, 0.0f);
    a += m_vPosition;
    b += m_vPosition;
    const Vector rayStart(view.m_vPlayer.x, view.m_vPlayer.y, 0.0f);
    const Vector rayEnd(view.m_vPlayer.x + 8.0f * view.m_vFacing.x, view.m_vPlayer.y + 8.0f * view.m_vFacing.y, 0.0f);
    Vector crossing;
    if (!IntersectLineSegments2d(rayStart, rayEnd, a, b, crossing)) {
        return;
    }
    const float h = view.m_fSightHeight;
    const Vector start(view.m_vPlayer.x, view.m_vPlayer.y, h);
    const Vector end(crossing.x, crossing.y, h);
    if (!TransitionLineClear(this, start, end, h)) {
        return;
    }
    // Measured to the point where the ray crosses the doorway, not to the door's centre; in the
    // example above it is 25. Both ends share one height, so z adds nothing.
    const float dx = end.x - start.x;
    const float dy = end.y - start.y;
    OfferAreaTransition(this, m_vPosition, view.m_vPlayer, dx * dx + dy * dy);
}

void MoveNextDoorState(COzmObject*, const char* event, void* user) {
    if (event == nullptr || user == nullptr) {
        return;
    }
    // The text after "done" is compared only once those four characters have matched, so event + 4
    // still lies within the string.
    const bool advance = strcasecmp(event, "door") == 0 ||
                         (strncasecmp(event, "done", 4) == 0 &&
                          (strcasecmp(event + 4, "opening") == 0 || strcasecmp(event + 4, "closing") == 0));
    if (!advance) {
        return;
    }
    CQVCDoor* door = static_cast<CQVCDoor*>(user);
    CQVSObject* server = door->GetServerDoor();
    if (server != nullptr && g_cQVCWorldObjectServices.MoveDoorToNextOpenState != nullptr) {
        g_cQVCWorldObjectServices.MoveDoorToNextOpenState(server);
    }
}

// --- Menus ------------------------------------------------------------------

int CQVCDoor::CarriesDoorBlade(CQVCCreature* actor) {
    const CQVCWorldObjectServices& s = g_cQVCWorldObjectServices;
    CQVSObject* creature = actor != nullptr ? actor->GetServerObject() : nullptr;
    if (creature == nullptr || s.GetRightHandItem == nullptr) {
        return 0;
    }
    CQVCCarriedItem item;
    if (!s.GetRightHandItem(creature, &item)) {
        return 0;
    }
    const int type = BaseItemType(item.m_nBaseItem);
    return type == 39 || type == 40 || type == 41 || item.m_bDoorCutter ? 1 : 0;
}

void CQVCDoor::GetTargetActions(CQVCCreature* actor, int kind, CQelArrayList<CQVGuiInterfaceAction>& list) {
    const CQVCWorldObjectServices& s = g_cQVCWorldObjectServices;
    if (kind == 1) {
        CQVSObject* server = GetServerDoor();
        // Security is offered only for a locked door that needs no key, to an actor who can use
        // skill 6. When the key service is absent the door counts as needing none.
        if (m_bLocked && server != nullptr &&
            (s.GetDoorKeyRequired == nullptr || s.GetDoorKeyRequired(server) == 0) && ActorCanUseSkill(actor, 6)) {
            AppendEntry(list, GuiString(329), 1011, DoorCallback(&CQVCDoor::MenuActionSecurity), m_idSelf,
                        SkillIcon(6));
            GetUseItems(actor, list);
        }
        return;
    }
    if (kind == 0) {
        if (IsOpen() || m_bStatic || !m_bLocked || m_bPlot) {
            return;
        }
        // The blade entry replaces bashing, so the list gets one or the other. Bashing also needs
        // the area's restrict mode to be 0, which is assumed when there is no area or no service.
        if (CarriesDoorBlade(actor)) {
            AppendEntry(list, GuiString(48208), 1031, DoorCallback(&CQVCDoor::DoorBlade), m_idSelf,
                        CResRef("i_doorblade"));
            return;
        }
        const int restrictMode = s.GetAreaRestrictMode != nullptr && m_pArea != nullptr ? s.GetAreaRestrictMode(m_pArea) : 0;
        if (restrictMode == 0) {
            AppendEntry(list, GuiString(368), 1013, DoorCallback(&CQVCDoor::MenuActionBash), m_idSelf,
                        CResRef("i_attack"));
        }
        return;
    }
    if (kind == 2 && m_bLocked) {
        GetDoorInterfaceMines(actor, list);
    }
}

void CQVCDoor::GetUseItems(CQVCCreature* actor, CQelArrayList<CQVGuiInterfaceAction>& list) {
    const CQVCWorldObjectServices& s = g_cQVCWorldObjectServices;
    if (!m_bLocked || !ActorCanUseSkill(actor, 6)) {
        return;
    }
    CQVSObject* creature = actor->GetServerObject();
    if (creature == nullptr || s.GetSpikeDetails == nullptr) {
        return;
    }
    // Only entries added by GetSpikeDetails are redirected to this door. If the list already held
    // one entry and two are added, indexes 1 and 2 change and index 0 keeps its callback.
    const int before = list.m_nCount;
    s.GetSpikeDetails(creature, list);
    for (int i = before; i < list.m_nCount; ++i) {
        list[i].m_pCallback = &CQVCObject::MenuActionUseSecuritySpike;
        list[i].m_oidTarget = m_idSelf;
    }
}

void CQVCDoor::GetDoorInterfaceMines(CQVCCreature* actor, CQelArrayList<CQVGuiInterfaceAction>& list) {
    if (!m_bNotBlastable) {
        AppendMineEntries(this, actor, 48089, DoorCallback(&CQVCDoor::MenuActionSetDoorMine), list);
    }
}

// --- Handlers -----------------------------------------------------------------

void CQVCDoor::ToggleDoorState(uint32_t, CQVCCreature* actor) {
    const CQVCWorldObjectServices& s = g_cQVCWorldObjectServices;
    if (actor != nullptr) {
        actor->ClearAllActions();
    }
    if (s.SendChangeDoorState == nullptr) {
        return;
    }
    // The decision rests on the animation showing, so a door in the middle of a movement, or a
    // destroyed one, sends nothing.
    if (IsOpen()) {
        s.SendChangeDoorState(m_idSelf, kClosed);
    } else if (m_nCurrentAnimation == kClosed) {
        s.SendChangeDoorState(m_idSelf, kOpenRequest);
        DelayAutoPause();
    }
}

void CQVCDoor::DoorBlade(uint32_t, CQVCCreature* actor) {
    if (actor != nullptr) {
        actor->ClearAllActions();
    }
    if (g_cQVCWorldObjectServices.SendDoorBlade != nullptr) {
        g_cQVCWorldObjectServices.SendDoorBlade(m_idSelf);
    }
}

void CQVCDoor::MenuActionSecurity(uint32_t, CQVCCreature* actor) {
    if (actor != nullptr) {
        actor->ClearAllActions();
    }
    if (g_cQVCObjectServices.SendUnlockObject != nullptr) {
        g_cQVCObjectServices.SendUnlockObject(m_idSelf, INVALID_OBJECT_ID);
    }
    DelayAutoPause();
}

void CQVCDoor::MenuActionSetDoorMine(uint32_t actionId, CQVCCreature* actor) {
    const CQVCWorldObjectServices& s = g_cQVCWorldObjectServices;
    if (s.GetPlayerCanSetMines != nullptr && s.GetPlayerCanSetMines() == 0) {
        if (s.ShowMessageBox != nullptr) {
            s.ShowMessageBox(47861);
        }
        return;
    }
    // The action id carries a marker bit on top of the item's id; it has to be cleared before the
    // id is used to name the item.
    const uint64_t item = actionId & ~CQVGuiInterfaceAction::kItemBit;
    if (ShowTutorial(2, m_idSelf, item, 0) || actor == nullptr) {
        return;
    }
    actor->PerformUseItem(item, 0, m_idSelf, m_vPosition);
}

void CQVCDoor::MenuActionBash(uint32_t, CQVCCreature* actor) {
    // The null test comes first because the tutorial call reads the actor's id.
    if (actor == nullptr || ShowTutorial(33, actor->m_idSelf, m_idSelf, 1)) {
        return;
    }
    // Clearing must come before the attack is ordered, or it would wipe out the new order as well.
    actor->ClearAllActions();
    actor->PerformAttack(m_idSelf);
    DelayAutoPause();
}
