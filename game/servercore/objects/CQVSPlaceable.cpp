/*
 * Gives a placeable its life in an area, its item list, its lock, trap and light queries and its
 * heartbeat. Construction registers it with the AI master, AddToArea places its walkmesh and
 * static box, and AIUpdate then drives the heartbeat script, effects and actions. Opening and
 * closing share m_bOpen and m_lItems, and report to scripts through queued events instead of
 * running them directly. Work outside the object goes through the s_cCalls table, whose entries
 * may be null, so a missing service mostly means that the step is skipped.
 */
#include "CQVSPlaceable.h"

#include <cmath>

#include "C2DA.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSLockTrapRules.h"
#include "CQVSTrigger.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"

// Zero-initialised, so each entry is null until SetCalls copies a table in. Code that calls an
// entry has to test it first.
CQVSPlaceable::Calls CQVSPlaceable::s_cCalls = {};

namespace {

// AIUpdate compares with a strict greater-than, so a beat is due once 6000 ms have passed.
const uint32_t kPlaceableHeartbeatMs = 5999;

int PlaceableDifficulty() {
    return CQVSPlaceable::GetCalls().GetDifficulty ? CQVSPlaceable::GetCalls().GetDifficulty() : 1;
}

// The scaled value is cut to its low byte, not clamped: a result of 260 would come back as 4.
uint8_t PlaceableTrapDC(uint8_t stored) {
    return static_cast<uint8_t>(ScaledTrapDC(PlaceableDifficulty(), stored) & 0xFF);
}

// Null when the rules or their tables are not loaded; callers then act as if the appearance had no
// row.
C2DA* PlaceablesTable() {
    CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    return tables != nullptr ? tables->m_pPlaceablesTable : nullptr;
}

}  // namespace

// m_bCreatedAtRunTime tests the id argument, not m_idSelf, because the argument still tells
// whether the caller asked for a fresh id.
CQVSPlaceable::CQVSPlaceable(uint64_t id)
    : CQVSObject(OBJECT_TYPE_PLACEABLE, id),
      m_nAppearance(0),
      m_nFactionId(0),
      m_bGroundPile(0),
      m_nHardness(0),
      m_fBearing(0.0f),
      m_bLocked(0),
      m_bKeyRequired(0),
      m_bAutoRemoveKey(0),
      m_nOpenLockDC(0),
      m_nCloseLockDC(0),
      m_nOpenLockDiff(1),
      m_nOpenLockDiffMod(0),
      m_nOwnerDemolitionsSkill(0),
      m_bUseTweakColor(0),
      m_nTweakColor(0),
      m_nTrapDetectDC(0),
      m_nDisarmDC(0),
      m_bTrapFlag(0),
      m_bTrapDisarmable(1),
      m_bTrapDetectable(1),
      m_bTrapOneShot(1),
      m_bTrapRevealed(0),
      m_nTrapType(255),
      m_nFortSave(0),
      m_nWillSave(0),
      m_nReflexSave(0),
      m_bHasInventory(0),
      m_bUseable(0),
      m_bLockable(0),
      m_bDieWhenEmpty(0),
      m_bOpen(0),
      m_bPreciseUse(0),
      m_bHostile(0),
      m_nStaticBoundingBoxIndex(-1),
      m_nLastHeartbeatDay(0),
      m_nLastHeartbeatTime(0),
      m_oidLastOpener(INVALID_OBJECT_ID),
      m_oidLastCloser(INVALID_OBJECT_ID),
      m_oidLastUser(INVALID_OBJECT_ID),
      m_oidLastTrapUser(INVALID_OBJECT_ID),
      m_oidLastDisarmer(INVALID_OBJECT_ID),
      m_oidLastLocker(INVALID_OBJECT_ID),
      m_oidLastUnlocker(INVALID_OBJECT_ID),
      m_bLightIsOn(1),
      m_bLightStateChanged(0),
      m_nLightColor(0),
      m_nBodyBag(0),
      m_bStatic(0),
      m_bCreatedAtRunTime(id == INVALID_OBJECT_ID),
      m_bIsBodyBag(0),
      m_bIsBodyBagVisible(1),
      m_oidCorpse(INVALID_OBJECT_ID),
      m_bIsCorpse(0),
      m_bShownOpen(0),
      m_pTrapTrigger(nullptr),
      m_nEffectSpellId(0xFFFFFFFF),
      m_nUserDefinedEvent(0),
      m_nListenPatternNumber(0),
      m_nDialogInteger(0),
      m_oidLastSpellCaster(INVALID_OBJECT_ID),
      m_nLastSpellCastAt(-1),
      m_bLastSpellHarmful(0) {
    if (CServerAIMaster* master = AIMaster()) {
        master->AddObject(this, 0);
    }
}

// Order matters here: the items go first because the placeable owns them, then it leaves the area,
// the AI master and the tag table while m_idSelf and m_sTag are still valid. The tag must be the
// one it was registered under, or the table entry would not match.
CQVSPlaceable::~CQVSPlaceable() {
    for (int i = 0; i < m_lItems.m_nCount; ++i) {
        if (s_cCalls.DestroyItem) {
            s_cCalls.DestroyItem(m_lItems[i]);
        }
    }
    m_lItems.SetSize(0);
    if (m_oidArea != INVALID_OBJECT_ID) {
        RemoveFromArea();
    }
    if (CServerAIMaster* master = AIMaster()) {
        master->RemoveObject(this);
    }
    if (s_cCalls.RemoveObjectFromLookupTable) {
        s_cCalls.RemoveObjectFromLookupTable(m_sTag, m_idSelf);
    }
    delete m_pTrapTrigger;
}

// A plot object counts as alive whatever its hit points, so it keeps running heartbeats and
// actions.
int CQVSPlaceable::GetDead() {
    return m_bPlotObject ? 0 : CQVSObject::GetDead();
}

void CQVSPlaceable::DoDamage(int32_t amount) {
    if (!m_bPlotObject) {
        CQVSObject::DoDamage(amount);
    }
}

void CQVSPlaceable::RunPlaceableScript(int slot) {
    if (slot >= 0 && slot < NUM_SCRIPTS && s_cCalls.RunScript) {
        s_cCalls.RunScript(m_sScripts[slot], m_idSelf);
    }
}

// The placeable is the target of the event; callerId names the object the event comes from.
void CQVSPlaceable::PostEvent(uint32_t delayMs, uint64_t callerId, uint32_t kind, void* data) {
    PostAIEvent(delayMs, callerId, m_idSelf, kind, data);
}

// Leaving the old area comes before the new position is set, because RemoveFromArea resets the
// position to the origin. With a null area the placeable keeps the given position but belongs to
// no area, and neither mesh nor box is set up.
void CQVSPlaceable::AddToArea(CQVSArea* area, const Vector& position, int) {
    if (m_oidArea != INVALID_OBJECT_ID) {
        RemoveFromArea();
    }
    SetArea(area);
    SetPosition(position, 0, 1, 0);
    if (area == nullptr) {
        return;
    }
    C2DA* table = PlaceablesTable();
    CQelString model;
    if (table != nullptr) {
        int value = 0;
        // A failed lookup short-circuits to 0, so a value left over from the previous column can't
        // leak in: PreciseUse 1 followed by a missing Hostile entry still gives m_bHostile 0.
        m_bPreciseUse =
            table->GetINTEntry(static_cast<int>(m_nAppearance), CQelString("PreciseUse"), &value) &&
            value == 1;
        m_bHostile =
            table->GetINTEntry(static_cast<int>(m_nAppearance), CQelString("Hostile"), &value) && value == 1;
        table->GetCQelStringEntry(static_cast<int>(m_nAppearance), CQelString("ModelName"), &model);
    }
    if (!(model == "")) {
        m_cWalkMesh.m_cMeshName = CResRef(model);
        // A mesh without faces is placed too: its use points are where the
        // placeable stands.
        if (m_cWalkMesh.LoadMesh(0)) {
            // The mesh wants a rotation about z, built from half the yaw. Facing (0, 1) gives a
            // yaw of 90 degrees and a quaternion of about (0.707, 0, 0, 0.707).
            float yaw = std::atan2(m_vOrientation.y, m_vOrientation.x);
            m_cWalkMesh.m_qOrientation = Quaternion(std::cos(yaw / 2.0f), 0.0f, 0.0f, std::sin(yaw / 2.0f));
            m_cWalkMesh.m_vPosition = position;
            Vector min, max;
            if (m_cWalkMesh.GetMeshBoundingBox(min, max) && s_cCalls.AreaAddStaticBoundingBox) {
                // The index is kept so that RemoveFromArea knows a box was registered; -1 means
                // there is none.
                m_nStaticBoundingBoxIndex = s_cCalls.AreaAddStaticBoundingBox(area, m_idSelf, min, max);
            }
        }
    }
    // Comes last, since it asks for the enter event: by then area, position and mesh are in place.
    if (s_cCalls.AreaAddObject) {
        s_cCalls.AreaAddObject(area, m_idSelf, 1);
    }
}

// The area calls need the area pointer, so the link is cleared only after them. Index, area and
// position are reset even when no area is found, which makes a second call harmless to this state.
void CQVSPlaceable::RemoveFromArea() {
    CQVSArea* area = GetArea();
    if (area != nullptr) {
        if (m_nStaticBoundingBoxIndex >= 0 && s_cCalls.AreaRemoveStaticBoundingBox) {
            s_cCalls.AreaRemoveStaticBoundingBox(area, m_idSelf);
        }
        if (s_cCalls.AreaRemoveObject) {
            s_cCalls.AreaRemoveObject(area, m_idSelf);
        }
    }
    m_nStaticBoundingBoxIndex = -1;
    SetArea(nullptr);
    SetPosition(Vector(0.0f, 0.0f, 0.0f), 0, 1, 0);
}

// Only a player's creature outside a global conversation really opens the container. Other openers
// just get the closed animation: no event is queued and m_bOpen stays 0, so a later CloseInventory
// does nothing for them.
void CQVSPlaceable::OpenInventory(uint64_t openerId, int playAnimation) {
    if (m_bOpen || !m_bHasInventory) {
        return;
    }
    const ServerCalls& server = GetServerCalls();
    int conversation = server.GetGlobalDialogState && server.GetGlobalDialogState();
    if (!conversation && s_cCalls.IsPlayerCreature && s_cCalls.IsPlayerCreature(openerId)) {
        if (s_cCalls.SendContainerOpen) {
            s_cCalls.SendContainerOpen(openerId, m_idSelf, m_lItems.m_nCount > 0);
        }
        // Event 22 is queued with no delay and carries the opener as its object; its counterpart
        // in CloseInventory is 23.
        PostEvent(0, openerId, CServerAIMaster::EVENT_SIGNAL_EVENT,
                  s_cCalls.MakeScriptEvent ? s_cCalls.MakeScriptEvent(22, openerId, nullptr, 0) : nullptr);
        if (playAnimation) {
            SetAnimation(ANIMATION_OPEN);
        }
        m_bOpen = 1;
        return;
    }
    SetAnimation(ANIMATION_CLOSED);
}

// Expects the item to be out of m_lItems already, as CloseInventory arranges; it only hands the
// item over and shows a datapad's text once.
void CQVSPlaceable::TakeItem(uint64_t itemId, uint64_t creatureId) {
    if (s_cCalls.GiveItemToCreature) {
        s_cCalls.GiveItemToCreature(itemId, creatureId);
    }
    if (s_cCalls.SetItemPossessor) {
        s_cCalls.SetItemPossessor(itemId, creatureId);
    }
    int32_t type = s_cCalls.GetItemType ? s_cCalls.GetItemType(itemId) : -1;
    if (type != ITEM_TYPE_DATAPAD) {
        return;
    }
    // The old flag is read before it is set, so just the first taking sees 0. The flag is set even
    // when the return below skips the box.
    int shown = s_cCalls.GetItemLocalBoolean && s_cCalls.GetItemLocalBoolean(itemId, ITEM_SHOWN_BOOLEAN);
    if (s_cCalls.SetItemLocalBoolean) {
        s_cCalls.SetItemLocalBoolean(itemId, ITEM_SHOWN_BOOLEAN, 1);
    }
    if (shown || m_sTag.CompareNoCase("lockertsfinv")) {
        return;
    }
    // The item's text goes to the box as plain text; it is never a format.
    if (s_cCalls.ShowMessageBox && s_cCalls.GetItemDescription) {
        s_cCalls.ShowMessageBox(s_cCalls.GetItemDescription(itemId));
    }
    if (s_cCalls.AutoPause) {
        s_cCalls.AutoPause(12);
    }
}

void CQVSPlaceable::CloseInventory(uint64_t creatureId, int takeAll) {
    if (!m_bOpen) {
        return;
    }
    if (takeAll && s_cCalls.IsPlayerCreature && s_cCalls.IsPlayerCreature(creatureId)) {
        // Taking from the end avoids shifting the list: items a, b, c leave as c, b, a. Each one
        // is unlisted before TakeItem runs, so it is never held in two places.
        while (m_lItems.m_nCount > 0) {
            uint64_t itemId = m_lItems[m_lItems.m_nCount - 1];
            m_lItems.DelIndex(m_lItems.m_nCount - 1);
            TakeItem(itemId, creatureId);
        }
    }
    PostEvent(0, creatureId, CServerAIMaster::EVENT_SIGNAL_EVENT,
              s_cCalls.MakeScriptEvent ? s_cCalls.MakeScriptEvent(23, creatureId, nullptr, 0) : nullptr);
    SetAnimation(ANIMATION_CLOSED);
    m_bOpen = 0;
    // Checked after the items were taken, so emptying the container in this call counts.
    // Destruction waits in the event queue; clearing m_bUseable marks the placeable unusable until
    // then.
    if (m_bHasInventory && m_bDieWhenEmpty && m_lItems.m_nCount == 0) {
        m_bUseable = 0;
        PostEvent(0, m_idSelf, CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
    }
}

// The first viewer's CloseInventory clears m_bOpen, so calls for further viewers return early.
// With two players looking, the first one listed receives the items.
void CQVSPlaceable::ClosePlaceableForAllPlayers() {
    if (!s_cCalls.GetContainerViewers) {
        return;
    }
    uint64_t viewers[16];
    int count = s_cCalls.GetContainerViewers(m_idSelf, viewers, 16);
    // The second bound keeps the loop inside the array should the reported count exceed 16.
    for (int i = 0; i < count && i < 16; ++i) {
        CloseInventory(viewers[i], 1);
    }
}

// Returns 1 without any change when the item is already held, so a repeated transfer can't list it
// twice.
int CQVSPlaceable::AcquireItem(uint64_t itemId, uint64_t fromId, int flag) {
    if (m_lItems.Contains(itemId)) {
        return 1;
    }
    // Without a possessor lookup the caller's fromId is taken as the holder, and the check below
    // passes.
    uint64_t holder = s_cCalls.GetItemPossessor ? s_cCalls.GetItemPossessor(itemId) : fromId;
    if (holder != fromId) {
        const CreatureCalls& calls = GetCreatureCalls();
        CQVSObject* a = LookUpServerObject(holder);
        CQVSObject* b = LookUpServerObject(fromId);
        bool party = calls.IsPartyMember && a != nullptr && b != nullptr && a->AsQVSCreature() != nullptr &&
                     b->AsQVSCreature() != nullptr && calls.IsPartyMember(a) && calls.IsPartyMember(b);
        if (!party) {
            return 0;
        }
    }
    // The item leaves where it was: its holder, or the ground when the
    // source names no object.
    CQVSObject* source = fromId != INVALID_OBJECT_ID ? LookUpServerObject(fromId) : nullptr;
    // The source lets go before the new possessor is set. RemoveItem writes the invalid id as
    // possessor, so the reverse order would leave the item in this list with no holder.
    if (source != nullptr && source->AsQVSPlaceable() != nullptr) {
        source->AsQVSPlaceable()->RemoveItem(itemId);
    } else if (s_cCalls.ReleaseItem) {
        s_cCalls.ReleaseItem(itemId, source != nullptr ? fromId : INVALID_OBJECT_ID, flag);
    }
    m_lItems.Add(itemId);
    if (s_cCalls.SetItemPossessor) {
        s_cCalls.SetItemPossessor(itemId, m_idSelf);
    }
    return 1;
}

// Only ends the holding: the item still exists, and whoever calls this must give it a new holder
// or destroy it.
int CQVSPlaceable::RemoveItem(uint64_t itemId) {
    if (!m_lItems.Contains(itemId)) {
        return 0;
    }
    m_lItems.Remove(itemId);
    if (s_cCalls.SetItemPossessor) {
        s_cCalls.SetItemPossessor(itemId, INVALID_OBJECT_ID);
    }
    return 1;
}

int CQVSPlaceable::GetItemCount(int) {
    return m_bHasInventory ? m_lItems.m_nCount : 0;
}

// The switch takes effect only if the appearance row has a LightColor entry; otherwise state,
// colour and change flag stay as they were.
void CQVSPlaceable::SetLightIsOn(int on) {
    if (on == m_bLightIsOn) {
        return;
    }
    C2DA* table = PlaceablesTable();
    int colour = 0;
    if (table != nullptr &&
        table->GetINTEntry(static_cast<int>(m_nAppearance), CQelString("LightColor"), &colour)) {
        m_nLightColor = static_cast<uint32_t>(colour);
        m_bLightIsOn = on;
        m_bLightStateChanged = 1;
    }
}

// Reports 0 for an appearance without a LightColor entry, although m_bLightIsOn starts at 1.
int CQVSPlaceable::GetLightIsOn() {
    C2DA* table = PlaceablesTable();
    int colour = 0;
    if (table != nullptr &&
        table->GetINTEntry(static_cast<int>(m_nAppearance), CQelString("LightColor"), &colour)) {
        return m_bLightIsOn;
    }
    return 0;
}

uint8_t CQVSPlaceable::GetOpenLockDC() {
    return ScaledOpenLockDC(PlaceableDifficulty(), m_nOpenLockDC, m_nOpenLockDiff, m_nOpenLockDiffMod,
                            m_nPCLevelAtSpawn);
}

uint8_t CQVSPlaceable::GetDisarmDC() {
    return PlaceableTrapDC(m_nDisarmDC);
}

uint8_t CQVSPlaceable::GetDetectDC() {
    return PlaceableTrapDC(m_nTrapDetectDC);
}

// Turns the quaternion into a flat facing by rotating (0, 1, 0) and dropping z. No rotation gives
// (0, 1, 0), and 90 degrees about z gives (-1, 0, 0). If nothing is left in the plane, the facing
// falls back to (0, 1, 0) instead of dividing by zero.
void CQVSPlaceable::SetOrientation(const Quaternion& q) {
    m_qOrientation = q;
    Vector f(2.0f * (q.x * q.y - q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z), 0.0f);
    float length = std::sqrt(f.x * f.x + f.y * f.y);
    SetOrientation(length > 0.0f ? Vector(f.x / length, f.y / length, 0.0f) : Vector(0.0f, 1.0f, 0.0f));
}

void CQVSPlaceable::AIUpdate() {
    uint32_t day = 0;
    uint32_t time = 0;
    uint64_t updateStart = BeginUpdate(&day, &time);
    uint32_t diffMs = MsSince(m_idSelf, day, time, m_nLastHeartbeatDay, m_nLastHeartbeatTime);
    if (diffMs > kPlaceableHeartbeatMs) {
        // A stored time of 0 means no beat has been recorded, so this branch then only stamps the
        // clock. A dead placeable is stamped too, but its script does not run.
        if (m_nLastHeartbeatTime != 0 && !GetDead()) {
            ReadPCLevelAtSpawn(s_cCalls.GetGlobalNumber);
            RunPlaceableScript(SCRIPT_ON_HEARTBEAT);
        }
        // Stamps the current time, not the time the beat was due, so a late pass also moves the
        // following beat back.
        m_nLastHeartbeatDay = day;
        m_nLastHeartbeatTime = time;
    } else if (m_nLastHeartbeatTime == 0 && !GetDead()) {
        // The first pass beats at once; the next pass beats again.
        RunPlaceableScript(SCRIPT_ON_HEARTBEAT);
        m_nLastHeartbeatTime = 1;
    }
    // Effects and actions run on every update, whether or not a heartbeat was due.
    UpdateEffectList(day, time);
    RunActions(day, time, updateStart);
}
