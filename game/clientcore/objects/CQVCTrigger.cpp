/*
 * Gives a trigger region on the client its outline, its frame update and its target menu. The
 * polygon in m_aPoints feeds most of this: the position, the screen centre, the drawn outline and
 * the edges tested for area transitions. AIUpdate drives the frame work until m_bServerDeleted is
 * set, which a finished fire-and-forget animation does too; from then on it only waits out the
 * deletion countdown. GetTargetActions fills the menu with callbacks to the handlers at the end,
 * which pass the chosen action to the actor or the service tables. Service pointers may be null
 * and are tested before use.
 */
#include "CQVCTrigger.h"

#include <algorithm>

#include "C2DA.h"
#include "COzmObject.h"
#include "CQVArea.h"
#include "CQVCAnimBase.h"
#include "CQVCAnimBaseTrigger.h"
#include "CQVCArea.h"
#include "CQVCCombatAttackData.h"
#include "CQVCCreature.h"
#include "CQVCCreatureServices.h"
#include "CQVCCreatureStats.h"
#include "CQVCObjectServices.h"
#include "CQVCWorldObjectServices.h"
#include "CQVRules.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "PartTrigger.h"

using namespace QVCWorldObjects;

int RenderQATriggers = 0;

namespace {

template <class Handler>
CQVGuiActionCallback TriggerCallback(Handler handler) {
    // Converts a handler of this class to the common callback type. The result may only be invoked
    // on a trigger, since the handlers read trigger members such as m_idSelf.
    return static_cast<CQVGuiActionCallback>(handler);
}

const Vector kTransitionColour(0.0f, 0.0f, 1.0f);
const Vector kOtherColour(0.3f, 1.0f, 1.0f);
const Vector kSpecialColour(1.0f, 1.0f, 0.0f);

}  // namespace

// Starts the update time at the current world time, so that the first frame's elapsed time counts
// from creation. Without a timer the members keep their defaults.
CQVCTrigger::CQVCTrigger(uint64_t id) : CQVCObject(OBJECT_TYPE_TRIGGER, id) {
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

// The area may be gone first at module unload; it empties its own list.
CQVCTrigger::~CQVCTrigger() {
    CQVCTrigger::UnloadModel();
    // Frees the outline without going through m_pArea and its scene, as the area pointer may no
    // longer be usable here.
    OzmPartTriggerReleaseMemory(m_pOutline);
    m_pOutline = nullptr;
}

int CQVCTrigger::LoadModel(const CResRef& name, uint8_t part, uint8_t) {
    // The animation base is made on the first load and kept when a load fails, so a later attempt
    // reuses it. Unloading a single part also keeps it; only the full UnloadModel deletes it.
    if (m_pAnimBase == nullptr) {
        m_pAnimBase = new CQVCAnimBaseTrigger();
    }
    if (!m_pAnimBase->LoadModel(name, part)) {
        return 0;
    }
    if (COzmObject* model = m_pAnimBase->GetModel(part)) {
        // The model gets a raw pointer back to this trigger, so it must not outlive it; the
        // destructor unloads the models first.
        model->SetExternalData(this);
        model->SetExternalDataType(OBJECT_TYPE_TRIGGER);
    }
    return 1;
}

void CQVCTrigger::UnloadModel() {
    if (m_pAnimBase == nullptr) {
        return;
    }
    m_pAnimBase->UnloadModel();
    delete m_pAnimBase;
    m_pAnimBase = nullptr;
}

void CQVCTrigger::UnloadModel(uint8_t part) {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->UnloadModel(part);
    }
}

void CQVCTrigger::AddFireForgetAnimation(uint16_t animation, CQVCCombatAttackData* data, int ownsData) {
    const float length = GetAnimationLength(animation);
    // A length that is not positive becomes 0, because converting a negative float to unsigned is
    // undefined. AnimationUpdate then ends the animation on the first later frame with a non-zero
    // frame time.
    InsertFireForgetAnimation(animation, length > 0.0f ? static_cast<uint32_t>(length) : 0, 1.0f, data, 0, ownsData);
}

CQVSObject* CQVCTrigger::GetServerTrigger() {
    // The server link only ever pairs a trigger twin with a server trigger.
    return GetServerObject();
}

void CQVCTrigger::SetCursor(uint8_t row) {
    CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    C2DA* cursors = tables != nullptr ? tables->m_pCursorTable : nullptr;
    int cursor = 0;
    // A missing table or entry leaves the current cursor as it was.
    if (cursors != nullptr && cursors->GetINTEntry(row, CQelString("CursorID"), &cursor)) {
        m_nCursor = cursor;
    }
}

// --- Points and outline -------------------------------------------------------

int CQVCTrigger::GetBox(Vector& low, Vector& high) const {
    if (m_aPoints.empty()) {
        return 0;
    }
    // Starting from the first point rather than from zero keeps the origin out of the box. Points
    // (2, 5, 0) and (6, 1, 1) give low (2, 1, 0) and high (6, 5, 1), and UpdatePosition then
    // yields (4, 3, 0.5).
    low = m_aPoints[0];
    high = m_aPoints[0];
    for (const Vector& point : m_aPoints) {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = std::min(low[axis], point[axis]);
            high[axis] = std::max(high[axis], point[axis]);
        }
    }
    return 1;
}

// The position is the centre of the bounding box, not the mean of the points. AIUpdate calls this
// each frame, so any other value written to m_vPosition is replaced as long as there are points.
void CQVCTrigger::UpdatePosition() {
    Vector low;
    Vector high;
    if (GetBox(low, high)) {
        m_vPosition = Vector((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
    }
}

void CQVCTrigger::AddToRenderList(int list) {
    // The id is added only on the change from not shown to shown, so repeated calls make no
    // duplicates. Zero is the mark for not shown, which RemoveFromRenderList tests as well.
    if (m_nRenderList == 0 && m_pArea != nullptr) {
        m_pArea->m_aShownTriggers.push_back(m_idSelf);
    }
    m_nRenderList = list;
    // A second outline replaces the first instead of leaking it; the first
    // leaves the scene before it goes.
    if (m_pArea != nullptr) {
        OzmPartTriggerDelete(m_pArea->m_pScene, m_pOutline, true);
    } else {
        OzmPartTriggerReleaseMemory(m_pOutline);
    }
    const float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    m_pOutline = m_pArea != nullptr ? OzmPartTriggerCreate(m_pArea->m_pScene, m_aPoints.data(), GetPointCount(), 1,
                                                           colour, this)
                                    : nullptr;
    // Has to follow the creation, because the outline starts with an all-zero colour. For a trap
    // the call changes nothing.
    UpdateTriggerColor();
}

void CQVCTrigger::RemoveFromRenderList() {
    if (m_nRenderList != 0 && m_pArea != nullptr) {
        std::vector<uint64_t>& shown = m_pArea->m_aShownTriggers;
        shown.erase(std::remove(shown.begin(), shown.end(), m_idSelf), shown.end());
        OzmPartTriggerDelete(m_pArea->m_pScene, m_pOutline, false);
    }
    m_nRenderList = 0;
}

void CQVCTrigger::ApplyHighlight(const Vector& colour, float strength) {
    OzmPartTriggerSetHighlightParams(m_pOutline, colour, strength, false, 0.0f, false);
    OzmPartTriggerSetHighlight(m_pOutline, true, m_fHighlightHeight, true);
}

void CQVCTrigger::UpdateTriggerColor() {
    if (m_bTrap) {
        return;
    }
    // A hidden trigger keeps its outline and merely gets strength 0, so showing it again needs no
    // new geometry.
    ApplyHighlight(m_bAreaTransition ? kTransitionColour : kOtherColour, m_bDisplayed ? 0.25f : 0.0f);
}

void CQVCTrigger::DisplayTrigger(int show) {
    if (show != m_bDisplayed) {
        m_bDisplayed = show;
        UpdateTriggerColor();
    }
}

void CQVCTrigger::SpecialDisplayTrigger(int show) {
    m_bSpecialDisplay = show;
    if (m_bTrap) {
        return;
    }
    // Unlike DisplayTrigger, this makes an outline if there is none, so it also works for a
    // trigger that was never put on a render list.
    if (m_pOutline == nullptr && m_pArea != nullptr) {
        const float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        m_pOutline = OzmPartTriggerCreate(m_pArea->m_pScene, m_aPoints.data(), GetPointCount(), 1, colour, this);
    }
    float strength = m_bAreaTransition ? 0.25f : 0.35f;
    // The strength falls to 0 only when neither the special nor the normal display is on.
    if (show == 0 && !m_bDisplayed) {
        strength = 0.0f;
    }
    ApplyHighlight(m_bAreaTransition ? kTransitionColour : kSpecialColour, strength);
}

int CQVCTrigger::GetCenter(Vector& point) {
    COzmCamera* camera = g_cQVCAnimScreen.Camera();
    Vector low;
    Vector high;
    if (camera == nullptr || !GetBox(low, high)) {
        return 0;
    }
    const Vector centre((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
    int width = 0;
    int height = 0;
    g_cQVCAnimScreen.ScreenSize(&width, &height);
    // The point first receives the centre in world coordinates, then goes to Project as its
    // output. Without a camera or points it is left untouched.
    point = centre;
    return CQVCAnimScreen::Project(camera, centre, width, height, point);
}

int CQVCTrigger::GetReticlePoint(Vector& point) {
    COzmObject* model = m_pAnimBase != nullptr ? m_pAnimBase->GetModel(255) : nullptr;
    Vector hook;
    Quaternion orientation;
    // The hook's values are not used; its presence alone decides between the base class's point
    // and the projected box centre.
    if (model != nullptr && model->GetPartPosition("lookathook", hook, orientation)) {
        return CQVCObject::GetReticlePoint(point);
    }
    return GetCenter(point);
}

// Walks the polygon's edges on the ground plane and reports the first crossing in point order,
// which need not be the one nearest to a. A segment lying wholly inside crosses no edge and gives
// 0. The hit has z 0, so callers set the height themselves.
int CQVCTrigger::LineSegmentIntersectTrigger(const Vector& a, const Vector& b, Vector* hit) {
    const int count = GetPointCount();
    if (m_pArea == nullptr || count == 0) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const Vector& p = m_aPoints[static_cast<size_t>(i)];
        // The modulo closes the polygon: with 4 points the last edge runs from point 3 back to
        // point 0.
        const Vector& q = m_aPoints[static_cast<size_t>((i + 1) % count)];
        float x = 0.0f;
        float y = 0.0f;
        if (CQVArea::IntersectLineSegments(a.x, a.y, b.x, b.y, p.x, p.y, q.x, q.y, &x, &y)) {
            if (hit != nullptr) {
                *hit = Vector(x, y, 0.0f);
            }
            return 1;
        }
    }
    return 0;
}

// --- Per frame ------------------------------------------------------------------

void CQVCTrigger::AIUpdate() {
    const uint32_t previous = m_nFrameTime;
    // Counts down by the previous frame's time and stops at 0, since the unsigned subtraction
    // would wrap: 50 left with a frame of 60 gives 0.
    m_nFeedbackTime = m_nFeedbackTime > previous ? m_nFeedbackTime - previous : 0;
    unsigned day = 0;
    unsigned time = 0;
    const uint32_t elapsed = ReadFrameTime(this, &day, &time);
    if (m_bServerDeleted) {
        // The last update time stays at the frame the deletion began, so the
        // elapsed time already counts from there.
        if (elapsed >= m_nDeletionCountdown) {
            // The return that follows matters: no member may be touched once the trigger has left
            // the object table.
            DeleteFromObjectTable(this);
        }
        return;
    }
    UpdatePosition();
    UpdatePopUpBubble();
    UpdateAreaTransitionDisplay();
    AnimationUpdate();
    ReadFrameTime(this, &day, &time);
    // Stored only now, so AnimationUpdate above still worked with the previous frame's time. The
    // day and time from the second reading become the base for the next frame.
    m_nFrameTime = elapsed;
    m_nUpdateTimes[0] = day;
    m_nUpdateTimes[1] = time;
}

void CQVCTrigger::AnimationUpdate() {
    if (AnimationFireAndForget(m_nCurrentAnimation)) {
        m_nFireForgetTimeLeft -= static_cast<int32_t>(m_nFrameTime);
        // The test is below zero, not at zero: a duration of 100 with frames of 50 goes 50, 0, -50
        // and ends on the third. The trigger is then marked for deletion, so entries still queued
        // are not started.
        if (m_nFireForgetTimeLeft < 0) {
            m_bServerDeleted = 1;
            m_nDeletionCountdown = kDeletionDelay;
            m_nFireForgetTimeLeft = 0;
        }
        return;
    }
    uint16_t animation = 0;
    float speed = 1.0f;
    uint32_t duration = 0;
    CQVCCombatAttackData* data = nullptr;
    // A queued animation starts only out of a looping one. It is removed from the queue after its
    // values have been copied and applied.
    if (!AnimationLooping(m_nCurrentAnimation) || GetTopFireForgetAnimation(animation, speed, duration, data) != 1) {
        return;
    }
    m_nCurrentAnimation = animation;
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->SetAnimation(animation, speed, 1, 0.0f);
    }
    m_nFireForgetTimeLeft = static_cast<int32_t>(duration);
    RemoveTopFireForgetAnimation();
}

void CQVCTrigger::UpdateAreaTransitionDisplay() {
    TransitionView view;
    if (!m_bAreaTransition || !GetTransitionView(&view)) {
        return;
    }
    const Vector start2d(view.m_vPlayer.x, view.m_vPlayer.y, 0.0f);
    // Looks 8 times the facing vector ahead: from (10, 5) facing (0, 1) the segment ends at (10,
    // 13).
    const Vector end2d(view.m_vPlayer.x + 8.0f * view.m_vFacing.x, view.m_vPlayer.y + 8.0f * view.m_vFacing.y, 0.0f);
    Vector crossing;
    if (!LineSegmentIntersectTrigger(start2d, end2d, &crossing)) {
        return;
    }
    const float h = view.m_fSightHeight;
    const Vector start(view.m_vPlayer.x, view.m_vPlayer.y, h);
    // The crossing was found on the ground plane, so it is raised to sight height before the line
    // from the player is tested for obstacles.
    crossing.z = h;
    if (!TransitionLineClear(this, start, crossing, h)) {
        return;
    }
    const float dx = crossing.x - start.x;
    const float dy = crossing.y - start.y;
    // The distance is passed squared, so offsets of 3 and 4 give 25.
    OfferAreaTransition(this, crossing, view.m_vPlayer, dx * dx + dy * dy);
}

// --- Menus --------------------------------------------------------------------

int CQVCTrigger::GetMineClass(int trapType) {
    switch (trapType) {
        case 0: case 3: case 6: case 9: case 14: return 0;
        case 1: case 4: case 7: case 10: case 15: return 1;
        case 17: case 19: case 21: case 23: case 25: return 2;
        default: return -1;
    }
}

int CQVCTrigger::ClassKnowsSpell(CQVCCreature* actor, int spell) {
    return actor != nullptr && actor->m_pStats != nullptr && actor->m_pStats->HasSpell(0, static_cast<uint32_t>(spell));
}

// Each call appends at most one entry and never clears the list. Kind 0 needs a hostile trigger as
// well as the skill, kind 1 only the skill, and kind 2 goes by the trap type and the actor's
// powers.
void CQVCTrigger::GetTargetActions(CQVCCreature* actor, int kind, CQelArrayList<CQVGuiInterfaceAction>& list) {
    if (kind == 0) {
        if (ActorCanUseSkill(actor, 1) && m_bHostile) {
            AppendEntry(list, GuiString(370), 1012, TriggerCallback(&CQVCTrigger::ActionMenuDisableMine),
                        m_idSelf, CResRef("i_disablemine"));
        }
        return;
    }
    if (kind == 1) {
        if (ActorCanUseSkill(actor, 1)) {
            AppendEntry(list, GuiString(1531), 1026, TriggerCallback(&CQVCTrigger::ActionMenuRecoverMine),
                        m_idSelf, CResRef("i_recovermine"));
        }
        return;
    }
    if (kind != 2) {
        return;
    }
    CQVSObject* server = GetServerTrigger();
    const int trapType = server != nullptr && g_cQVCWorldObjectServices.GetTrapType != nullptr
                             ? g_cQVCWorldObjectServices.GetTrapType(server)
                             : -1;
    const int mineClass = GetMineClass(trapType);
    if (mineClass < 0) {
        return;
    }
    // The first power the actor knows, strongest first.
    if (ClassKnowsSpell(actor, 13)) {
        GetMinePsiPowers(actor, 13, list);
    } else if (mineClass <= 1 && ClassKnowsSpell(actor, 12)) {
        GetMinePsiPowers(actor, 12, list);
    } else if (mineClass == 0 && ClassKnowsSpell(actor, 47)) {
        GetMinePsiPowers(actor, 47, list);
    }
}

void CQVCTrigger::GetMinePsiPowers(CQVCCreature* actor, int spellId, CQelArrayList<CQVGuiInterfaceAction>& list) {
    CQVSpellArray* spells = g_pRules != nullptr ? g_pRules->m_pSpellArray : nullptr;
    CQVSpell* spell = spells != nullptr ? spells->GetSpell(spellId) : nullptr;
    CQVSObject* creature = actor != nullptr ? actor->GetServerObject() : nullptr;
    if (spell == nullptr || creature == nullptr) {
        return;
    }
    CQVCServerPsiState psi;
    if (g_cQVCWorldObjectServices.GetPsiState != nullptr) {
        g_cQVCWorldObjectServices.GetPsiState(creature, &psi);
    }
    // The entry is a reference to what was just appended, so its availability has to be set before
    // anything else is added to the list. The power bit in its id is stripped again by
    // MenuActionMinePsiPower.
    CQVGuiInterfaceAction& entry =
        AppendEntry(list, GuiString(static_cast<uint32_t>(spell->m_nName)),
                    static_cast<uint32_t>(spellId) | CQVGuiInterfaceAction::kPowerBit,
                    TriggerCallback(&CQVCTrigger::MenuActionMinePsiPower), m_idSelf, spell->m_resrefIcon);
    const uint32_t alignment = actor->m_pStats != nullptr ? static_cast<uint16_t>(actor->m_pStats->m_nGoodEvil) : 0;
    const int cost = spell->GetAdjustedPsiPoints(alignment, 1, psi.m_nRoomPsiRating, psi.m_nCurrentForm,
                                                 static_cast<int8_t>(psi.m_nCharismaModifier));
    // A negative level means that psi points pay the whole cost.
    if (psi.m_nPsiBodyLevel < 0) {
        entry.SetAvailable(cost > psi.m_nPsiPoints ? 0 : 1, cost > psi.m_nPsiPoints ? 1 : 0);
        return;
    }
    static const int kShares[3] = {50, 40, 30};
    const int share = psi.m_nPsiBodyLevel <= 2 ? kShares[psi.m_nPsiBodyLevel] : 0;
    // Levels 0, 1 and 2 move 50, 40 and 30 percent of the cost to hit points, higher levels none.
    // A cost of 25 at level 1 takes 25 * 40 / 100 = 10 hit points and 15 psi points.
    const int hitPointPart = cost * share / 100;
    if (cost - hitPointPart > psi.m_nPsiPoints) {
        entry.SetAvailable(0, 1);
    } else if (psi.m_nCurrentHitPoints - hitPointPart <= 0) {
        entry.SetAvailable(0, 7);
    } else {
        entry.SetAvailable(1, 0);
    }
}

void CQVCTrigger::MenuActionMinePsiPower(uint32_t actionId, CQVCCreature* actor) {
    if (actor == nullptr) {
        return;
    }
    // A power on a mine is a hostile act, as on a hostile creature.
    actor->SetCombatMode(1);
    uint8_t slot = 0;
    if (g_cQVCCreatureServices.SendCastSpell == nullptr || !actor->GetPsiClassSlot(&slot)) {
        return;
    }
    const uint32_t power = actionId & ~CQVGuiInterfaceAction::kPowerBit;
    const uint8_t tutorial = CQVCCreature::IsHostilePower(power) ? 4 : 3;
    if (g_cQVCWorldObjectServices.ShowTutorialWindow != nullptr &&
        g_cQVCWorldObjectServices.ShowTutorialWindow(tutorial, m_idSelf, slot, static_cast<int>(power))) {
        return;
    }
    actor->PerformCastSpell(power, m_idSelf, Vector(0.0f, 0.0f, 0.0f), slot, 0, 0, 0);
}

// Sends the skill use directly and ignores the actor, whereas recovering goes through the actor's
// PerformSkill. Both use skill 1, the one GetTargetActions checks before offering them.
void CQVCTrigger::ActionMenuDisableMine(uint32_t, CQVCCreature*) {
    if (g_cQVCCreatureServices.SendUseSkill != nullptr) {
        g_cQVCCreatureServices.SendUseSkill(1, 0, m_idSelf, Vector(0.0f, 0.0f, 0.0f));
    }
}

void CQVCTrigger::ActionMenuRecoverMine(uint32_t, CQVCCreature* actor) {
    if (actor != nullptr) {
        actor->PerformSkill(1, 101, m_idSelf);
    }
}
