/*
 * Gives a door its open state, its place in an area, its scaled lock and trap DCs and its
 * heartbeat. Opening and closing take two steps: SetOpenState with fromPlay 1 sets the target
 * state and starts the animation, and MoveToNextOpenState later makes that target the settled
 * state. AddToArea and RemoveFromArea work as a pair, tied by a flag that records whether the area
 * holds the door's static box. Outside services are reached through the shared s_cCalls table,
 * whose entries may be null.
 */
#include "CQVSDoor.h"

#include <cmath>

#include "CQVSArea.h"
#include "CQVSLockTrapRules.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CWorldTimer.h"

CQVSDoor::Calls CQVSDoor::s_cCalls = {};

namespace {

// AIUpdate asks for more than this, so a beat falls due once 6000 ms have passed.
const uint32_t kDoorHeartbeatMs = 5999;

int Difficulty() {
    return CQVSDoor::GetCalls().GetDifficulty ? CQVSDoor::GetCalls().GetDifficulty() : 1;
}

uint8_t TrapDC(uint8_t stored) {
    return static_cast<uint8_t>(ScaledTrapDC(Difficulty(), stored) & 0xFF);
}

}  // namespace

CQVSDoor::CQVSDoor(uint64_t id)
    : CQVSObject(OBJECT_TYPE_DOOR, id),
      m_nAppearance(0),
      m_nGenericType(0),
      m_fBearing(0.0f),
      m_nFactionId(0),
      m_nFortSave(0),
      m_nReflexSave(0),
      m_nWillSave(0),
      m_nOpenLockDC(0),
      m_nCloseLockDC(0),
      m_nSecretDoorDC(0),
      m_nHardness(0),
      m_bLocked(0),
      m_bLockable(0),
      m_nOpenLockDiff(1),
      m_nOpenLockDiffMod(0),
      m_nOwnerDemolitionsSkill(0),
      m_bUseTweakColor(0),
      m_nTweakColor(0),
      m_nOpenState(0),
      m_nTargetState(0),
      m_bKeyRequired(0),
      m_bTrapFlag(0),
      m_nDisarmDC(0),
      m_nTrapDetectDC(0),
      m_bAutoRemoveKey(0),
      m_bTrapRevealed(0),
      m_nTrapType(255),
      m_bTrapDisarmable(1),
      m_bTrapDetectable(1),
      m_bTrapOneShot(1),
      m_nVisibleModel(1),
      m_nLastHeartbeatDay(0),
      m_nLastHeartbeatTime(0),
      m_oidLastLocker(INVALID_OBJECT_ID),
      m_oidLastUnlocker(INVALID_OBJECT_ID),
      m_oidLastOpener(INVALID_OBJECT_ID),
      m_oidLastCloser(INVALID_OBJECT_ID),
      m_oidLastUser(INVALID_OBJECT_ID),
      m_oidLastDisarmer(INVALID_OBJECT_ID),
      m_nLinkedToFlags(0),
      m_oidLinkedObject(INVALID_OBJECT_ID),
      m_nLoadScreenID(0),
      m_bStatic(0),
      m_bPreciseUse(0),
      m_oidLastSpellCaster(INVALID_OBJECT_ID),
      m_nLastSpellCastAt(-1),
      m_bLastSpellHarmful(0),
      m_nListenPatternNumber(0),
      m_nDialogInteger(0),
      m_nUserDefinedEventNumber(0),
      m_pTrapTrigger(nullptr),
      m_pWalkMeshes{nullptr, nullptr, nullptr},
      m_nFootprintCount(0),
      m_bStaticBoundingBox(0) {
    // HandleConversation compares the dialog slot with this same "default" before it puts in its
    // own script name.
    for (CQelString& script : m_sScripts) {
        script = "default";
    }
    if (CServerAIMaster* master = AIMaster()) {
        master->AddObject(this, 0);
    }
    SetAnimation(ANIMATION_CLOSED);
}

CQVSDoor::~CQVSDoor() {
    // Does nothing when the door has already left its area, as after HandleDestroy, which calls it
    // before the delete.
    RemoveFromArea();
    if (s_cCalls.RemoveObjectFromLookupTable) {
        s_cCalls.RemoveObjectFromLookupTable(m_sTag, m_idSelf);
    }
    FreeWalkMeshes();
    ClearTrap();
    if (CServerAIMaster* master = AIMaster()) {
        master->RemoveObject(this);
    }
}

CQVSObject* CQVSDoor::FindObject(uint64_t id) {
    return LookUpServerObject(id);
}

// A plot door never counts as dead, so its heartbeat script keeps running and play-animation
// events still reach it.
int CQVSDoor::GetDead() {
    return m_bPlotObject ? 0 : CQVSObject::GetDead();
}

void CQVSDoor::DoDamage(int32_t amount) {
    if (!m_bPlotObject) {
        CQVSObject::DoDamage(amount);
    }
}

void CQVSDoor::RunDoorScript(int slot) {
    if (slot >= 0 && slot < NUM_SCRIPTS && s_cCalls.RunScript) {
        s_cCalls.RunScript(m_sScripts[slot], m_idSelf);
    }
}

void CQVSDoor::PostEvent(uint32_t delayMs, uint64_t callerId, uint64_t targetId, uint32_t kind, void* data) {
    PostAIEvent(delayMs, callerId, targetId, kind, data);
}

CScriptEvent* CQVSDoor::MakeScriptEvent(uint16_t type, uint64_t object0, const int32_t* ints, int count) {
    if (s_cCalls.MakeScriptEvent) {
        return s_cCalls.MakeScriptEvent(type, object0, ints, count);
    }
    CScriptEvent* event = new CScriptEvent;
    event->m_nType = type;
    return event;
}

void CQVSDoor::SetOpenState(uint8_t state, int fromPlay) {
    // Without a visible model the requested state is overridden: such a door can only be
    // destroyed.
    if (m_nVisibleModel == 0) {
        state = DOOR_STATE_DESTROYED;
    }
    m_nTargetState = state;
    // From play, only the target changes here and the settled state waits for MoveToNextOpenState.
    // Otherwise both change at once.
    if (!fromPlay) {
        m_nOpenState = state;
    }
    static const int32_t kAnimations[4] = {ANIMATION_CLOSED, ANIMATION_OPEN1, ANIMATION_OPEN2,
                                           ANIMATION_DESTROYED};
    // Guards the table: a state of 4 or more is stored but leaves the animation as it was.
    if (state < 4) {
        SetAnimation(kAnimations[state]);
    }
}

// The door swings by the side the opener stands on, told by the sign of the dot product of the
// opener's offset and the door's facing. With the door at (10, 10, 0) facing (0, 1, 0) and the
// opener at (10, 12, 0), the offset is (0, 2, 0) and the product 2, so OPEN1 is chosen. A product
// of zero or less, or an opener that is not found, gives OPEN2.
void CQVSDoor::OpenDoor(uint64_t openerId) {
    uint8_t state = DOOR_STATE_OPEN2;
    if (CQVSObject* opener = FindObject(openerId)) {
        Vector d = opener->m_vPosition - m_vPosition;
        const Vector& f = m_vOrientation;
        if (d.x * f.x + d.y * f.y + d.z * f.z > 0.0f) {
            state = DOOR_STATE_OPEN1;
        }
    }
    m_oidLastOpener = openerId;
    SetOpenState(state, 1);
    // A linked door takes the same state, but its own open script and last opener are left alone.
    if (CQVSObject* linked = GetLinkedObject()) {
        if (CQVSDoor* door = linked->AsQVSDoor()) {
            door->SetOpenState(state, 1);
        }
    }
    RunDoorScript(SCRIPT_ON_OPEN);
}

uint8_t CQVSDoor::MoveToNextOpenState() {
    uint8_t before = m_nOpenState;
    m_nOpenState = m_nTargetState;
    CQVSArea* area = GetArea();
    // Creatures are budged only when the settled state really changed and the door still stands.
    // The last argument is 1 when it has just closed.
    if (m_nOpenState != before && m_nOpenState != DOOR_STATE_DESTROYED && area != nullptr &&
        s_cCalls.BudgeCreatures) {
        s_cCalls.BudgeCreatures(area, m_vPosition, m_vBoundingBoxMin, m_vBoundingBoxMax, m_idSelf,
                                m_nOpenState == DOOR_STATE_CLOSED);
    }
    return m_nOpenState;
}

uint8_t CQVSDoor::GetOpenLockDC() {
    return ScaledOpenLockDC(Difficulty(), m_nOpenLockDC, m_nOpenLockDiff, m_nOpenLockDiffMod,
                            m_nPCLevelAtSpawn);
}

uint8_t CQVSDoor::GetDisarmDC() {
    return TrapDC(m_nDisarmDC);
}

uint8_t CQVSDoor::GetDetectDC() {
    return TrapDC(m_nTrapDetectDC);
}

CQVSObject* CQVSDoor::GetLinkedObject() {
    if (!GetIsLinked()) {
        return nullptr;
    }
    CQVSObject* cached = FindObject(m_oidLinkedObject);
    // The cached id serves only while it names a door; any other object, or none, sends the search
    // back to the tag table.
    if (cached != nullptr && cached->AsQVSDoor() != nullptr) {
        return cached;
    }
    if (!s_cCalls.GetObjectByTag) {
        return nullptr;
    }
    // Tags are kept lower-cased in the module's table, so the link is too.
    m_oidLinkedObject = s_cCalls.GetObjectByTag(m_sLinkedTo.LowerCase(), 0);
    // This may be null or something other than a door, so callers test AsQVSDoor before using it
    // as one.
    return FindObject(m_oidLinkedObject);
}

// Turns the quaternion into a flat facing: the rotated y axis with its z dropped, scaled back to
// length 1. With w = z = 0.7071 and x = y = 0, f.x is about -1 and f.y about 0, a quarter turn
// from (0, 1, 0).
void CQVSDoor::SetOrientation(const Quaternion& q) {
    m_qOrientation = q;
    Vector f(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 0.0f);
    float lengthSquared = f.x * f.x + f.y * f.y;
    // A y axis turned almost straight up or down leaves nothing to scale, and dividing by that
    // length would blow up, so the default facing is used.
    if (lengthSquared <= 0.0001f) {
        f = Vector(0.0f, 1.0f, 0.0f);
    } else {
        float length = std::sqrt(lengthSquared);
        f = Vector(f.x / length, f.y / length, 0.0f);
    }
    SetOrientation(f);
}

void CQVSDoor::AIUpdate() {
    uint32_t day = 0;
    uint32_t time = 0;
    uint64_t updateStart = BeginUpdate(&day, &time);
    uint32_t diffMs = MsSince(m_idSelf, day, time, m_nLastHeartbeatDay, m_nLastHeartbeatTime);
    if (diffMs > kDoorHeartbeatMs) {
        // The first pass after construction only arms the timer.
        if (m_nLastHeartbeatTime != 0 && !GetDead()) {
            ReadPCLevelAtSpawn(s_cCalls.GetGlobalNumber);
            RunDoorScript(SCRIPT_ON_HEARTBEAT);
        }
        // Re-armed even when the script was skipped, so a dead door is not tested again until
        // another interval has passed.
        m_nLastHeartbeatDay = day;
        m_nLastHeartbeatTime = time;
    }
    UpdateEffectList(day, time);
    RunActions(day, time, updateStart);
}

void CQVSDoor::PostProcess() {
    if (m_nHardness != 0) {
        ApplyHardness(m_nHardness);
    }
    // A door with no model is settled as destroyed at once and made plot, which makes DoDamage
    // ignore later damage.
    if (m_nVisibleModel == 0) {
        SetOpenState(DOOR_STATE_DESTROYED, 0);
        m_bPlotObject = 1;
    }
}

void CQVSDoor::AddToArea(CQVSArea* area, float x, float y, float z, int flag) {
    RemoveFromArea();
    if (area == nullptr) {
        return;
    }
    SetArea(area);
    // The position must be set before the bounding box is worked out below, since the meshes are
    // placed at it.
    SetPosition(Vector(x, y, z), 0, 0, 0);
    if (s_cCalls.AddObjectToArea) {
        s_cCalls.AddObjectToArea(area, this, flag);
    }
    // Without a walkmesh for all three states the door is still in the area, but has no static box
    // and no new footprint.
    if (!GetMeshBoundingBox(m_vPosition, m_qOrientation, m_vBoundingBoxMin, m_vBoundingBoxMax)) {
        return;
    }
    if (s_cCalls.AreaAddStaticBoundingBox) {
        s_cCalls.AreaAddStaticBoundingBox(area, m_idSelf, m_vBoundingBoxMin, m_vBoundingBoxMax);
        // Remembers that the area holds a box, so RemoveFromArea and HandleDestroy ask for its
        // removal only when there is one.
        m_bStaticBoundingBox = 1;
    }
    if (CQVDoorSurfaceMesh* closed = PlacedMesh(DOOR_STATE_CLOSED)) {
        if (closed->GetMeshOutline(m_vFootprint[0], m_vFootprint[1], m_vFootprint[2], m_vFootprint[3])) {
            m_nFootprintCount = 4;
        }
    }
}

void CQVSDoor::RemoveFromArea() {
    CQVSArea* area = GetArea();
    if (area == nullptr) {
        return;
    }
    if (s_cCalls.RemoveObjectFromArea) {
        s_cCalls.RemoveObjectFromArea(area, m_idSelf);
    }
    if (s_cCalls.AreaRemoveTrapObject) {
        s_cCalls.AreaRemoveTrapObject(area, m_idSelf);
    }
    if (m_bStaticBoundingBox && s_cCalls.AreaRemoveStaticBoundingBox) {
        s_cCalls.AreaRemoveStaticBoundingBox(area, m_idSelf);
    }
    m_bStaticBoundingBox = 0;
    // Clearing the area makes a second call return at the top.
    SetArea(nullptr);
    SetPosition(Vector(0.0f, 0.0f, 0.0f), 0, 0, 0);
}
