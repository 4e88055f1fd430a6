/*
 * Runs the animations, placement and server link of a client object on top of the model wrapper
 * m_pAnimBase, which may be null. A server animation either joins a queue of fire-and-forget
 * entries sorted by start time or goes to SetAnimation, which tracks the loop to return to and the
 * animation now current. A change of loop empties that queue and may put a lead-in into it.
 * Position and orientation are stored here first and reach the model unless an out-of-place
 * animation holds it. GUI, server and world clock are reached through g_cQVCObjectServices, whose
 * entries are tested for null before use.
 */
#include "CQVCObject.h"

#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "AnimationTime.h"
#include "C2DA.h"
#include "CClientAIMaster.h"
#include "COzmObject.h"
#include "CGuiInGame.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCCombatAttackData.h"
#include "CQVCCreature.h"
#include "CQVCObjectServices.h"
#include "CQVRules.h"
#include "CQelSoundSource.h"
#include "CQelDebug.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "Quaternion.h"

namespace {

const char kSourceFile[] = "vqcobject";
// Also the lead-in value that means "none" for objects other than creatures, see GetPauseAnimation
// and EnterLoopingAnimation.
const uint16_t kPause = 10000;

bool InRange(uint16_t a, uint16_t low, uint16_t high) {
    return a >= low && a <= high;
}

bool IsOneOf(uint16_t a, std::initializer_list<uint16_t> ids) {
    for (uint16_t id : ids) {
        if (a == id) {
            return true;
        }
    }
    return false;
}

CGuiInGame* ObjectInGameGui() {
    return g_cQVCObjectServices.GetInGameGui != nullptr ? g_cQVCObjectServices.GetInGameGui() : nullptr;
}

CWorldTimer* WorldTimer() {
    return g_cQVCObjectServices.GetWorldTimer != nullptr ? g_cQVCObjectServices.GetWorldTimer() : nullptr;
}

int ObjectServerExists() {
    return g_cQVCObjectServices.ServerExists != nullptr && g_cQVCObjectServices.ServerExists();
}

C2DA* AnimationsTable() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAnimationsTable
                                                                     : nullptr;
}

// The talking overlays a new animation switches off.
bool IsTalkOverlay(uint16_t a) {
    return IsOneOf(a, {10030, 10155, 10038, 10154, 10039, 10040, 10041, 10042});
}

// (day, time) strictly later than (day2, time2).
bool Later(uint32_t day, uint32_t time, uint32_t day2, uint32_t time2) {
    return day > day2 || (day == day2 && time > time2);
}

}  // namespace

CQVCObject::CQVCObject(uint8_t objectType, uint64_t id)
    : CGameObject(objectType, id),
      m_bStoneEffect(0),
      m_bBarkEffect(0),
      m_bShadeEffect(0),
      m_pClientListNode(nullptr),
      m_pArea(nullptr),
      m_vPosition(0.0f, 0.0f, 0.0f),
      m_vOrientation(0.0f, 0.0f, 0.0f),
      m_nUpdateTimes{0, 0},
      m_nFrameTime(0),
      m_nCurrentAnimation(0),
      m_nQueuedAnimation(0),
      m_fAnimationSpeed(1.0f),
      m_bOutOfPlaceActive(0),
      m_bOutOfPlacePlayed(0),
      m_nLoopingAnimation(0),
      m_nFireForgetTimeLeft(0),
      m_pAnimBase(nullptr),
      m_nFadeStartDay(0),
      m_nFadeStartTime(0),
      m_nFadeHold(0),
      m_nFadeDelay(0),
      m_nFadeState(1),
      m_nDesiredFadeState(1),
      m_bFadeTimed(0),
      m_fAlpha(1.0f),
      m_fHitHeight(2.1f),
      m_nPortraitId(0xFFFF),
      m_nPauseSyncAnimation(10000),
      m_oidLinkedObject(INVALID_OBJECT_ID),
      m_bShadowsOn(1),
      m_vGroundNormal(0.0f, 0.0f, 1.0f),
      m_bServerDeleted(0),
      m_nFeedbackTime(0),
      m_nQueueCapacity(kQueueGrowth),
      m_nQueueCount(0),
      m_pQueue(new FireForgetEntry[kQueueGrowth]),
      m_pServerObject(nullptr) {}

// The object leaves the outside lists first, while its id and its client list node are still
// intact. The queue is emptied before its array goes, because entries can own attack data that
// delete[] on the array would not release through DropEntry.
CQVCObject::~CQVCObject() {
    const CQVCObjectServices& services = g_cQVCObjectServices;
    if (services.RemoveObjectFromHitcheckIgnoreList != nullptr) {
        services.RemoveObjectFromHitcheckIgnoreList(m_idSelf);
    }
    if (services.ForgetTalkTableObject != nullptr) {
        services.ForgetTalkTableObject(this);
    }
    if (m_pClientListNode != nullptr && services.GetClientAIMaster != nullptr) {
        if (CClientAIMaster* master = services.GetClientAIMaster()) {
            master->RemoveObject(this);
        }
    }
    RemoveAllFireForgetAnimations();
    delete[] m_pQueue;
    m_pQueue = nullptr;
    // The kind's destructor has unloaded the model already; the effects go
    // without playing their ends.
    KillAllVisualEffects();
    delete m_pVocalization;
    m_pVocalization = nullptr;
    if (m_pServerObject != nullptr) {
        CQVSObject* server = m_pServerObject;
        // The link is cleared before the service runs, so code reached from the detach call finds
        // no old pointer in this object; the local copy keeps the address for the call.
        m_pServerObject = nullptr;
        if (services.DetachServerObject != nullptr) {
            services.DetachServerObject(this, server);
        }
    }
}

CQelString CQVCObject::GetName() {
    return CQelString();
}

void CQVCObject::SetOrientation(const Vector& orientation) {
    m_vOrientation = normalize(orientation);
    // During an out-of-place animation the model stays where MoveModelForAnimation put it, and
    // just the stored value changes. That value is given to the model when the animation ends.
    if (m_pAnimBase != nullptr && !m_bOutOfPlaceActive) {
        m_pAnimBase->SetOrientation(orientation);
    }
    UpdateWalkMesh();
}

void CQVCObject::SetPosition(const Vector& position) {
    m_vPosition = position;
    // Items and doors are shown at once when they are put on a visible spot. A placeable is too,
    // unless its server object is an invisible body bag; with no server object or no such service
    // it counts as showable. Other types keep their fade state.
    bool showable = m_nObjectType == OBJECT_TYPE_ITEM || m_nObjectType == OBJECT_TYPE_DOOR;
    if (m_nObjectType == OBJECT_TYPE_PLACEABLE) {
        CQVSObject* server = GetServerObject();
        showable = server == nullptr || g_cQVCObjectServices.IsInvisibleBodyBag == nullptr ||
                   !g_cQVCObjectServices.IsInvisibleBodyBag(server);
    }
    if (showable && m_pArea != nullptr && m_pArea->GetObjectsAtPositionVisible(position)) {
        // Both the present and the desired state are set, so no earlier fade request stays pending
        // against the new state.
        SetFadeState(1);
        SetDesiredFadeState(1, 0, 0, 0);
    }
    if (m_pAnimBase != nullptr && !m_bOutOfPlaceActive) {
        m_pAnimBase->SetPosition(position);
    }
    UpdateWalkMesh();
}

void CQVCObject::AttachToScene(COzmScene* scene) {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->AttachToScene(scene);
    }
}

COzmObject* CQVCObject::GetModel(uint8_t part, int) {
    return m_pAnimBase != nullptr ? m_pAnimBase->GetModel(part) : nullptr;
}

int CQVCObject::Hilite(const Vector& colour, uint8_t slot, int extra) {
    return m_pAnimBase != nullptr ? m_pAnimBase->Hilite(colour, slot, extra) : 0;
}

int CQVCObject::UnHilite(uint8_t slot) {
    return m_pAnimBase != nullptr ? m_pAnimBase->UnHilite(slot) : 0;
}

COzmObject* CQVCObject::GetCameraFollowPart() {
    return m_pAnimBase != nullptr ? m_pAnimBase->GetModel(255) : nullptr;
}

int CQVCObject::BarkString(const CQelString& text, const CQelString& sound, int flag) {
    return BarkBubble(m_idSelf, text, sound, flag);
}

int CQVCObject::BarkBubble(uint64_t speaker, const CQelString& text, const CQelString& sound, int flag) {
    CGuiInGame* gui = ObjectInGameGui();
    if (gui != nullptr && g_cQVCObjectServices.GuiShowBarkBubble != nullptr) {
        g_cQVCObjectServices.GuiShowBarkBubble(gui, speaker, text, sound, flag);
    }
    // The answer is 1 even when there is no GUI to show the bubble, so it does not tell whether
    // text appeared.
    return 1;
}

// --- Classification -------------------------------------------------------

int CQVCObject::AnimationColumn(uint16_t animation, int32_t column) {
    C2DA* table = AnimationsTable();
    if (table == nullptr) {
        return 0;
    }
    // The table is indexed by the client's animation number, which the wrapper translates from the
    // server's. Without a wrapper the server number itself is the row, so the answer for one
    // animation can differ before and after a model is loaded. A missing table, an unreadable cell
    // and a zero all give 0; any other value gives 1.
    int row = m_pAnimBase != nullptr ? m_pAnimBase->ServerToClientAnimation(animation) : animation;
    int value = 0;
    return table->GetINTEntry(row, column, &value) && value != 0 ? 1 : 0;
}

int CQVCObject::AnimationLooping(uint16_t animation) {
    // These two ranges of 128 numbers loop for creatures whatever the table says. For example 1450
    // loops on a creature, while on a door the table decides.
    if (m_nObjectType == OBJECT_TYPE_CREATURE && (InRange(animation, 1400, 1527) || InRange(animation, 1600, 1727))) {
        return 1;
    }
    return AnimationColumn(animation, CTwoDimArrays::COL2DA_ANIMATIONS_LOOPING);
}

int CQVCObject::AnimationFireAndForget(uint16_t animation) {
    // The same kind of shortcut for single-shot animations, here for placeables as well as
    // creatures: 1000 to 1127 and 1200 to 1327.
    if ((m_nObjectType == OBJECT_TYPE_CREATURE || m_nObjectType == OBJECT_TYPE_PLACEABLE) &&
        (InRange(animation, 1000, 1127) || InRange(animation, 1200, 1327))) {
        return 1;
    }
    return AnimationColumn(animation, CTwoDimArrays::COL2DA_ANIMATIONS_FIREFORGET);
}

// This does not use AnimationColumn because its fallback is the opposite one: an animation that
// cannot be looked up counts as stationary. SetAnimation relies on the answer when it decides
// whether a running animation may finish before a loop starts.
int CQVCObject::AnimationStationary(uint16_t animation) {
    C2DA* table = AnimationsTable();
    if (table == nullptr) {
        return 1;
    }
    int row = m_pAnimBase != nullptr ? m_pAnimBase->ServerToClientAnimation(animation) : animation;
    int value = 0;
    if (!table->GetINTEntry(row, CTwoDimArrays::COL2DA_ANIMATIONS_STATIONARY, &value)) {
        return 1;
    }
    return value != 0 ? 1 : 0;
}

int CQVCObject::AnimationPause(uint16_t animation) {
    return AnimationColumn(animation, CTwoDimArrays::COL2DA_ANIMATIONS_PAUSE);
}

int CQVCObject::AnimationWalking(uint16_t animation) {
    return AnimationColumn(animation, CTwoDimArrays::COL2DA_ANIMATIONS_WALKING);
}

int CQVCObject::AnimationRunning(uint16_t animation) {
    return AnimationColumn(animation, CTwoDimArrays::COL2DA_ANIMATIONS_RUNNING);
}

int CQVCObject::AnimationOverlay(uint16_t animation) {
    return AnimationColumn(animation, CTwoDimArrays::COL2DA_ANIMATIONS_OVERLAY);
}

int CQVCObject::AnimationParry(uint16_t animation) {
    return AnimationColumn(animation, CTwoDimArrays::COL2DA_ANIMATIONS_PARRY);
}

int CQVCObject::AnimationAttack(uint16_t animation) {
    return AnimationColumn(animation, CTwoDimArrays::COL2DA_ANIMATIONS_ATTACK);
}

int CQVCObject::AnimationHideEquippedItems(uint16_t animation) {
    return AnimationColumn(animation, CTwoDimArrays::COL2DA_ANIMATIONS_HIDEEQUIPPEDITEMS);
}

int CQVCObject::AnimationDialog(uint16_t animation) {
    CGuiInGame* gui = ObjectInGameGui();
    return gui != nullptr && g_cQVCObjectServices.GuiIsDialogAnimation != nullptr &&
                   g_cQVCObjectServices.GuiIsDialogAnimation(gui, animation)
               ? 1
               : 0;
}

int CQVCObject::AnimationPlayOutOfPlace(uint16_t animation) {
    // These are the upper of the two fire-and-forget ranges and the upper of the two looping
    // ranges, so 1250 and 1650 are played out of place but 1050 and 1450 are not. The object type
    // is not looked at.
    return InRange(animation, 1200, 1327) || InRange(animation, 1600, 1727) ? 1 : 0;
}

// --- SetAnimation ---------------------------------------------------------

int CQVCObject::RefusesAnimation(uint16_t animation) {
    if (m_nObjectType == OBJECT_TYPE_CREATURE && ObjectServerExists()) {
        CQVSObject* server = GetServerObject();
        // With a server running, a creature without a server object is treated as down. A creature
        // that is down accepts just the three animations named below; two of them, 10006 and
        // 10008, are the ones that start the death visual.
        bool down = server == nullptr ||
                    (g_cQVCObjectServices.IsCreatureDown != nullptr && g_cQVCObjectServices.IsCreatureDown(server));
        if (down && animation != 10006 && animation != 10008 && animation != 10156) {
            return 1;
        }
    }
    CGuiInGame* gui = ObjectInGameGui();
    // m_bOutOfPlacePlayed stays set when MoveModelForAnimation ends the out-of-place state. Once
    // such an animation has been played, further ones are therefore refused for as long as the
    // animated cutscene flag is on.
    if (gui != nullptr && gui->m_bAnimatedCutscene && m_bOutOfPlacePlayed) {
        return 1;
    }
    // Passing this test guarantees a wrapper, which SetAnimation and MoveModelForAnimation then
    // use without testing for null.
    return m_pAnimBase == nullptr || !m_pAnimBase->AnimationExists(animation);
}

void CQVCObject::MoveModelForAnimation(uint16_t animation, int& moved) {
    // The previous out-of-place state is undone first, from the stored position and orientation,
    // which kept following the server meanwhile. If the new animation is out of place too, the
    // second block moves the model back to the origin, so both blocks run. The caller starts moved
    // at 0, and either block sets it.
    if (m_bOutOfPlaceActive) {
        m_bOutOfPlaceActive = 0;
        m_pAnimBase->SetPosition(m_vPosition);
        m_pAnimBase->SetOrientation(m_vOrientation);
        m_pAnimBase->SetAlwaysRender(0);
        m_pAnimBase->SetInCutscene(0);
        moved = 1;
    }
    if (AnimationPlayOutOfPlace(animation)) {
        m_bOutOfPlaceActive = 1;
        m_bOutOfPlacePlayed = 1;
        m_pAnimBase->SetPosition(Vector(0.0f, 0.0f, 0.0f));
        m_pAnimBase->SetOrientation(Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        m_pAnimBase->SetAlwaysRender(1);
        m_pAnimBase->SetInCutscene(1);
        moved = 1;
    }
}

void CQVCObject::PrepareCreatureAnimation(uint16_t animation) {
    CQVCCreature* creature = AsQVCCreature();
    if (creature == nullptr) {
        return;
    }
    if (animation != kPause) {
        creature->StopAmbientPauseAnim();
    }
    if (AnimationHideEquippedItems(animation)) {
        creature->HideEquippedItems(CResRef(), CResRef());
    } else {
        // Items hidden by an earlier animation come back here as soon as an animation arrives that
        // does not hide them.
        TestAndReEquipweapons(0, animation);
    }
}

void CQVCObject::TestAndReEquipweapons(int, uint16_t animation) {
    CQVCCreature* creature = AsQVCCreature();
    if (creature == nullptr || !creature->m_bEquippedItemsHidden || AnimationHideEquippedItems(animation)) {
        return;
    }
    CGuiInGame* gui = ObjectInGameGui();
    // While a dialog is in progress the items stay hidden; a later animation tries again.
    if (gui == nullptr || gui->m_nGlobalDialogState == 0) {
        creature->ShowEquippedItems();
    }
}

uint16_t CQVCObject::GetPauseAnimation() {
    CQVCCreature* creature = AsQVCCreature();
    return creature != nullptr ? creature->GetPauseReadyAnimation() : kPause;
}

void CQVCObject::PlayDeathVisual() {
    CQVCCreature* creature = AsQVCCreature();
    C2DA* appearance = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                           ? g_pRules->m_p2DArrays->m_pAppearanceTable
                           : nullptr;
    if (creature == nullptr || appearance == nullptr) {
        return;
    }
    const int row = creature->GetAppearanceType();
    int visual = 0;
    if (!appearance->GetINTEntry(row, CQelString("DeathVFX"), &visual)) {
        return;
    }
    CQelString node;
    if (!appearance->GetCQelStringEntry(row, CQelString("DeathVFXNode"), &node)) {
        // An appearance without a node name uses the "impact" node.
        node = "impact";
    }
    COzmObject* model = GetModel(255, 0);
    if (model == nullptr) {
        return;
    }
    Vector point = m_vPosition;
    Quaternion orientation;
    if (!model->GetPartPosition(node.CStr(), point, orientation)) {
        // When the model has no such node the effect appears one unit above the object's position.
        // The point is copied again so that nothing a failed lookup left in it is used.
        point = m_vPosition;
        point.z += 1.0f;
    }
    if (m_pArea != nullptr) {
        m_pArea->ApplyFireAndForgetVisualEffect(visual, point);
    }
}

// Chooses the lead-in X and follow-up Y of a new looping animation and
// queues them; each rule overrides the ones before it.
void CQVCObject::EnterLoopingAnimation(uint16_t a) {
    // Entries queued for the old loop would otherwise play ahead of the new lead-in, or after it
    // on top of the new loop. Attack data they own is released with them.
    RemoveAllFireForgetAnimations();
    // In the rules below a is the new loop, l the loop being left, n the current animation, which
    // may be a single-shot one, and p the pause animation. X starts as p, and if it is still p at
    // the end nothing is queued.
    const uint16_t l = m_nLoopingAnimation;
    const uint16_t n = m_nCurrentAnimation;
    const uint16_t p = GetPauseAnimation();
    const bool k1 = m_pAnimBase != nullptr && m_pAnimBase->m_nCreatureType == 1;
    uint16_t x = p;
    if (a == 10129 || a == 10130) {
        x = a;
    }
    if (a == 10032 || a == 10033) {
        x = 10237;
    }
    if (l == 10032 || l == 10033) {
        x = 10238;
    }
    // Loop 10022 has separate lead-ins for coming from and going to 10050: 336 in and 334 out,
    // against 337 and 335 for anything else. Entering looks at the current animation, not at the
    // old loop.
    if (a == 10022) {
        x = n == 10050 ? 336 : 337;
    }
    if (l == 10022) {
        x = a == 10050 ? 334 : 335;
    }
    // Going to one of the excluded loops skips this whole group, so leaving 10075 for 10107 does
    // not choose 313. Inside the group order decides: from 10074 to 10075 first gives 312, then
    // the rule for leaving 10074 makes it 315.
    if (!IsOneOf(a, {10106, 10107, 10108}) && !InRange(a, 10110, 10116)) {
        if (a == 10075) x = 312;
        if (l == 10075) x = 313;
        if (a == 10074) x = 314;
        if (l == 10074) x = 315;
        if (a == 10073) x = 315;
        if (l == 10073) x = 314;
    }
    if (a == 10139) x = 85;
    if (l == 10139) x = 86;
    if (a == 10418) x = 456;
    if (InRange(a, 10424, 10428)) x = 20;
    if (a == 10501) x = 559;
    // For object types other than placeables and doors, 10072 keeps whatever an earlier rule
    // chose.
    if (a == 10072) {
        if (m_nObjectType == OBJECT_TYPE_PLACEABLE) x = 306;
        if (m_nObjectType == OBJECT_TYPE_DOOR) x = 329;
    }
    if (l == 10006) x = 10223;
    if (l == 10008) x = 10224;
    // The lead-out depends on the destination. Leaving 10007 for 10008 gives 10222, while leaving
    // it for another loop gives 10224, unless a later rule applies.
    if (l == 10007) x = a == 10008 ? 10222 : 10224;
    if (l == 10005) x = a == 10006 ? 10221 : 10223;
    if (a == 10005) x = 10219;
    if (a == 10007) x = 10220;
    if (a == 10006 || a == 10008) {
        x = a == 10006 ? 10221 : 10222;
        // Clearing the time left keeps SetAnimation from returning early to let a running
        // animation finish, so the new loop starts at once. The visual is played here because this
        // function runs on a change of loop, not on a repeated request for the same one.
        m_nFireForgetTimeLeft = 0;
        PlayDeathVisual();
    }
    uint16_t y = p;
    // Cancels the lead-in chosen so far; the rules further down can still set one.
    if (l == 10402) x = p;
    if (l == 10117 || l == 10400) {
        m_nFireForgetTimeLeft = 0;
        // Two steps are needed here, so Y is set as well: creature type 1 plays 85 then 86, others
        // 272 then 273.
        x = k1 ? 85 : 272;
        y = k1 ? 86 : 273;
    }
    if (a == 10156) {
        // Coming from 10139 the first step is left out. Type 1 goes straight to 374, replacing the
        // 86 chosen above, and others get no lead-in. From another loop type 1 plays 85 then 374,
        // and others play 272 alone.
        if (l == 10139) {
            x = k1 ? 374 : p;
            y = p;
        } else {
            x = k1 ? 85 : 272;
            y = k1 ? 374 : p;
        }
    } else if (l == 10156) {
        x = k1 ? 86 : 273;
        // Y is put back to p to drop a second step.
        y = p;
    }
    if (a == 10163 || a == 10164) x = 383;
    if (l == 10163 || l == 10164) {
        // Moving between 10163 and 10164 uses 383, going to 10006 uses 80, and any other
        // destination uses 10271.
        x = a == 10006 ? 80 : (a == 10163 || a == 10164 ? 383 : 10271);
    }
    if (x != p) {
        if (y == p) {
            AddFireForgetAnimation(x, nullptr, 0);
        } else {
            // A queue entry holds one animation, so the second step travels in an attack record as
            // its reaction animation, together with the length of the first in milliseconds. The
            // record is handed to the queue with ownership, so it must not be deleted here.
            CQVCCombatAttackData* record = new CQVCCombatAttackData();
            record->m_nKind = CQVCCombatAttackData::kLeadIn;
            record->m_nReactionAnimation = y;
            record->m_nAnimationLength =
                m_pAnimBase != nullptr
                    ? static_cast<uint16_t>(AnimationTime::Milliseconds(m_pAnimBase->GetAnimationLength(x), UINT16_MAX))
                    : 1;
            record->m_fSpeed = m_fAnimationSpeed;
            AddFireForgetAnimation(x, record, 1);
        }
    }
    // Recorded even when no lead-in was queued, so that asking for the same loop again does not
    // run these rules a second time.
    m_nLoopingAnimation = a;
}

// Answers 0 when the animation is refused. A 1 can also mean that it was just recorded and the
// model was not told, as in the early returns below. The second parameter is not used.
int CQVCObject::SetAnimation(uint16_t a, int, int dialog) {
    if (RefusesAnimation(a)) {
        return 0;
    }
    int moved = 0;
    MoveModelForAnimation(a, moved);
    PrepareCreatureAnimation(a);
    // The old loop's overlay must be switched off before m_nLoopingAnimation changes, since that
    // field is the one record of which overlay is on. With dialog 1 the new animation is then
    // noted without being started on the model.
    if (IsTalkOverlay(m_nLoopingAnimation)) {
        m_pAnimBase->SetOverlayAnimation(m_nLoopingAnimation, 0);
        if (dialog == 1) {
            m_nCurrentAnimation = a;
            m_nLoopingAnimation = a;
            return 1;
        }
    }
    if (AnimationLooping(a)) {
        if (a != m_nLoopingAnimation) {
            const uint16_t l = m_nLoopingAnimation;
            // A switch between loops 0 and 1 is noted without a lead-in, and the current animation
            // carries on.
            if ((a == 0 && l == 1) || (a == 1 && l == 0)) {
                m_nLoopingAnimation = a;
                return 1;
            }
            EnterLoopingAnimation(a);
        }
        const uint16_t n = m_nCurrentAnimation;
        // The current single-shot animation still has time left, so it is allowed to finish. The
        // new loop is already stored and starts when AbortFireForgetAnimation passes it to
        // SetAnimation again. An animation that is not stationary is cut short instead.
        if (!AnimationLooping(n) && AnimationStationary(n) && m_nFireForgetTimeLeft > 0) {
            return 1;
        }
    }
    m_nPauseSyncAnimation = a == 10004 ? 10002 : 10000;
    float start = 0.0f;
    if (a != m_nCurrentAnimation) {
        CQVCCreature* creature = AsQVCCreature();
        if (creature != nullptr && creature->m_bWeaponBlur) {
            creature->BlurWeapon(0);
        }
        const float currentLength = m_pAnimBase->GetAnimationLength(m_nCurrentAnimation);
        // Carries the progress of the old animation into the new one, and the test avoids dividing
        // by zero. With an old length of 2, a time of 500 and a new length of 4, start is 4 × 500
        // / 2 / 1000 = 1, a quarter of the way through both. It must be worked out before
        // m_nCurrentAnimation is overwritten.
        if (currentLength != 0.0f) {
            start = m_pAnimBase->GetAnimationLength(a) * m_pAnimBase->GetAnimationTime(m_nCurrentAnimation) /
                    currentLength / 1000.0f;
        }
    }
    m_nCurrentAnimation = a;
    // Tells the wrapper through its third argument, 2 instead of 0, that the model has just been
    // moved.
    return m_pAnimBase->SetAnimation(a, m_fAnimationSpeed, moved ? 2 : 0, start);
}

// --- Fire-and-forget queue ------------------------------------------------

void CQVCObject::AddFireForgetAnimation(uint16_t animation, CQVCCombatAttackData* data, int ownsData) {
    // Starts now, lasts 500 ms at normal speed, and queues behind entries that are already due.
    InsertFireForgetAnimation(animation, 500, 1.0f, data, 0, ownsData);
}

int CQVCObject::InsertFireForgetAnimation(uint16_t animation, uint32_t duration, float speed,
                                          CQVCCombatAttackData* data, uint32_t delay, int ownsData) {
    if (m_nQueueCount >= kMaxQueuedAnimations) {
        CQelDebug::Warning(__LINE__, kSourceFile,
                           "CQVCObject::InsertFireForgetAnimation() queue full, animation dropped");
        // Ownership passes to this function on the call, even when it fails, so the chain is
        // released here. A caller that gave it away must not touch data after a 0; data that was
        // not given away stays with the caller.
        if (ownsData) {
            CQVCCombatAttackData::DeleteChain(data);
        }
        return 0;
    }
    // Without a world timer the entry starts at day 0, time 0, and GetTopFireForgetAnimation
    // treats it as due at once.
    uint32_t day = 0;
    uint32_t time = 0;
    if (CWorldTimer* timer = WorldTimer()) {
        unsigned nowDay = 0;
        unsigned nowTime = 0;
        timer->GetWorldTime(&nowDay, &nowTime);
        const unsigned dayLength = timer->m_nDayLengthMs != 0 ? timer->m_nDayLengthMs : 1;
        // The delay is split into whole days and a rest: with a day of 1000 ms a delay of 2500
        // becomes 2 days and 500 ms. A day length of zero was replaced by 1 to avoid dividing by
        // zero. If the addition fails, the delay is dropped and the entry starts now.
        if (timer->AddWorldTimes(nowDay, nowTime, delay / dayLength, delay % dayLength, &day, &time) != 0) {
            day = nowDay;
            time = nowTime;
        }
    }
    if (m_nQueueCount == m_nQueueCapacity) {
        const uint16_t capacity = static_cast<uint16_t>(m_nQueueCapacity + kQueueGrowth);
        FireForgetEntry* grown = new FireForgetEntry[capacity];
        for (int i = 0; i < m_nQueueCount; ++i) {
            // The data pointers move over with their entries, so the old array is deleted without
            // releasing the data.
            grown[i] = m_pQueue[i];
        }
        delete[] m_pQueue;
        m_pQueue = grown;
        m_nQueueCapacity = capacity;
    }
    int at = 0;
    // Keeps the queue sorted by start, with equal starts in order of arrival. With starts 100, 200
    // and 200 on the same day, a new 200 goes to index 3 and a new 150 to index 1.
    while (at < m_nQueueCount && !Later(m_pQueue[at].m_nStartDay, m_pQueue[at].m_nStartTime, day, time)) {
        ++at;
    }
    // Shifts from the end downwards so that no entry is overwritten before it has been copied.
    for (int i = m_nQueueCount; i > at; --i) {
        m_pQueue[i] = m_pQueue[i - 1];
    }
    FireForgetEntry& entry = m_pQueue[at];
    entry.m_bInUse = 1;
    entry.m_nAnimation = animation;
    entry.m_nStartDay = day;
    entry.m_nStartTime = time;
    entry.m_nDuration = duration;
    entry.m_fSpeed = speed;
    entry.m_pData = data;
    entry.m_bOwnsData = ownsData ? 1 : 0;
    ++m_nQueueCount;
    return 1;
}

int CQVCObject::GetTopFireForgetAnimation(uint16_t& animation, float& speed, uint32_t& duration,
                                          CQVCCombatAttackData*& data) {
    // The results are filled in before any test, so they hold usable defaults when the answer is
    // 0.
    animation = 10000;
    speed = 1.0f;
    duration = 500;
    data = nullptr;
    const FireForgetEntry& top = m_pQueue[0];
    if (m_nQueueCount == 0 || !top.m_bInUse) {
        return 0;
    }
    uint64_t elapsed = 0;
    if (CWorldTimer* timer = WorldTimer()) {
        unsigned day = 0;
        unsigned time = 0;
        timer->GetWorldTime(&day, &time);
        // As the queue is sorted, nothing behind an entry that is not yet due can be due either.
        if (Later(top.m_nStartDay, top.m_nStartTime, day, time)) {
            return 0;
        }
        elapsed = timer->GetTotalMsDifference(day, time, top.m_nStartDay, top.m_nStartTime);
    }
    animation = top.m_nAnimation;
    // The entry stays in the queue and keeps its ownership, so this pointer must not be deleted by
    // the caller and, if owned, is valid until the entry is removed.
    data = top.m_pData;
    // An entry picked up late is played faster so that it still ends on time. With a duration of
    // 500 at speed 1, picked up 300 ms late, 200 ms remain and the speed is 500 / 200 = 2.5. At
    // least 50 ms are left for it, so at 460 ms late the speed is 10, and the division below
    // cannot be by zero.
    duration = elapsed + 50 >= top.m_nDuration ? 50 : static_cast<uint32_t>(top.m_nDuration - elapsed);
    speed = static_cast<float>(top.m_nDuration) * top.m_fSpeed / static_cast<float>(duration);
    return 1;
}

void CQVCObject::DropEntry(FireForgetEntry& entry) {
    if (entry.m_bOwnsData) {
        CQVCCombatAttackData::DeleteChain(entry.m_pData);
    }
    // Blanking the slot leaves no pointer to released data in it.
    entry = FireForgetEntry();
}

void CQVCObject::RemoveTopFireForgetAnimation() {
    if (m_nQueueCount == 0) {
        return;
    }
    DropEntry(m_pQueue[0]);
    for (int i = 1; i < m_nQueueCount; ++i) {
        m_pQueue[i - 1] = m_pQueue[i];
    }
    // After the shift the last slot still repeats the entry before it, including its data pointer.
    // It is blanked directly, not through DropEntry, which would release data the moved entry
    // still owns.
    m_pQueue[m_nQueueCount - 1] = FireForgetEntry();
    --m_nQueueCount;
}

void CQVCObject::RemoveAllFireForgetAnimations() {
    while (m_nQueueCount > 0) {
        RemoveTopFireForgetAnimation();
    }
}

void CQVCObject::AbortFireForgetAnimation(int keep) {
    // Must come first: with time left, SetAnimation would let the single-shot animation finish and
    // not start the loop. A nonzero keep clears the time and leaves the model as it is. Queued
    // entries are not touched.
    m_nFireForgetTimeLeft = 0;
    if (keep == 0) {
        SetAnimation(m_nLoopingAnimation, 0, 0);
    }
}

int CQVCObject::SetLoopingAnimation(uint16_t animation) {
    const int looping = AnimationLooping(animation);
    if (looping == 1) {
        // Changes the loop to return to without playing anything or choosing a lead-in. A
        // following SetAnimation with the same number therefore skips EnterLoopingAnimation.
        m_nLoopingAnimation = animation;
    }
    return looping;
}

float CQVCObject::GetAnimationLength(uint16_t animation) {
    return m_pAnimBase != nullptr ? m_pAnimBase->GetAnimationLength(animation) : 1.0f;
}

// --- Model events and wrapper hand-over ------------------------------------

void CQVCObject::QueuedCallback(COzmObject*, const char* event) {
    if (m_nQueuedAnimation == 0 || event == nullptr || strncasecmp(event, "done", 4) != 0 ||
        m_pAnimBase == nullptr) {
        return;
    }
    // The event must name the current animation: if the wrapper calls it "walk", "donewalk"
    // matches in upper or lower case. An end event of some other animation leaves the queued one
    // waiting. The match changes the two fields and makes no call to start the animation on the
    // model.
    CQelString expected = CQelString("done") + m_pAnimBase->GetAnimationName(m_nCurrentAnimation);
    if (strcasecmp(event, expected.CStr()) == 0) {
        m_nCurrentAnimation = m_nQueuedAnimation;
        m_nQueuedAnimation = 0;
    }
}

void QueuedCallbackFunction(COzmObject* model, const char* event, void* user) {
    if (user != nullptr) {
        // The user pointer must have been registered as a CQVCObject*, since a cast back from
        // void* does not adjust a pointer to another class.
        static_cast<CQVCObject*>(user)->QueuedCallback(model, event);
    }
}

void CQVCObject::AcquireAnimationBase(CQVCObject* other) {
    // Taking over from itself would delete the wrapper and then keep the dead pointer.
    if (other == nullptr || other == this) {
        return;
    }
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->UnloadModel();
        delete m_pAnimBase;
    }
    if (CQVCCreature* creature = other->AsQVCCreature()) {
        // The callbacks come off while the creature still holds its wrapper; after the hand-over
        // below it has none.
        creature->UnRegisterCallbacks();
    }
    m_pAnimBase = other->m_pAnimBase;
    // Leaves a single owner. If the other object had no wrapper, this one ends up without one too,
    // as its own is already deleted.
    other->m_pAnimBase = nullptr;
    if (m_pAnimBase != nullptr) {
        if (COzmObject* model = m_pAnimBase->GetModel(255)) {
            // The model's back pointer and type still describe the old owner until they are set
            // here.
            model->SetExternalData(this);
            model->SetExternalDataType(m_nObjectType);
        }
    }
}

// --- Sync handlers ----------------------------------------------------------

void CQVCObject::ClientServerSyncHandler_Animation(int animation, float speed) {
    // An unplayable speed leaves the last good one in place. The speed is taken even when the
    // animation is unchanged, but it reaches the model with the next SetAnimation that starts
    // something.
    if (AnimationTime::PlayableSpeed(speed)) {
        m_fAnimationSpeed = speed;
    }
    const uint16_t a = static_cast<uint16_t>(animation);
    if (a == m_nCurrentAnimation) {
        return;
    }
    if (AnimationFireAndForget(a)) {
        AddFireForgetAnimation(a, nullptr, 0);
    } else {
        SetAnimation(a, 0, 0);
    }
}

void CQVCObject::ClientServerSyncHandler_Position(const Vector& position, int, float) {
    SetPosition(position);
}

void CQVCObject::ClientServerSyncHandler_Orientation(const Vector& orientation) {
    SetOrientation(orientation);
}

// --- Server link ------------------------------------------------------------

CQVSObject* CQVCObject::GetServerObject() {
    // The link is made on first need and tried again on later calls while it is still missing.
    // Once m_bServerDeleted is set no new link is made, so callers must expect null.
    if (m_pServerObject == nullptr && !m_bServerDeleted && ObjectServerExists() &&
        g_cQVCObjectServices.AttachServerObject != nullptr) {
        // The link call stores the object through AttachmentFromServerObject.
        g_cQVCObjectServices.AttachServerObject(this);
    }
    return m_pServerObject;
}

void CQVCObject::ClearAllActions() {
    if (g_cQVCObjectServices.ClearAllActions != nullptr && ObjectServerExists()) {
        // Clears bit 31 and everything above it before the id goes to the server side, so
        // 0x80000005 becomes 5.
        g_cQVCObjectServices.ClearAllActions(m_idSelf & 0x7FFFFFFF);
    }
}

void CQVCObject::ClearAllQueuedCombatActions() {
    if (g_cQVCObjectServices.ClearAllQueuedCombatActions != nullptr && ObjectServerExists()) {
        g_cQVCObjectServices.ClearAllQueuedCombatActions(m_idSelf & 0x7FFFFFFF);
    }
}

