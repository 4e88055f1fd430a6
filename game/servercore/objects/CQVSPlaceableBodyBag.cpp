// Body bags, use points, walk tests, item transfers and the power action of a placeable.
#include <cmath>
#include <vector>

#include "C2DA.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSObjectActionNode.h"
#include "CQVSPlaceable.h"
#include "CTwoDimArrays.h"

namespace {

const uint16_t kBodyBagDescription = 38612;
const uint16_t kPlaceableBodyBagNewGroup = 0xFFFF;
const uint32_t kPlaceableBodyBagActionCastSpell = 15;
const int kDefaultBodyBagAppearance = 3;

// Checks only the table set; each table in it can still be null and needs its own test.
CTwoDimArrays* PlaceableBodyBagTables() {
    return g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
}

CQelLocString TalkString(uint32_t strref) {
    CQelLocString out;
    out.m_dwStrRef = strref;
    return out;
}

// The squared distance is enough for comparing two points and saves the square root.
float PlaceableBodyBagDistanceSquared(const Vector& a, const Vector& b) {
    Vector d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

// Fills the fields with fixed values in place of a template. A missing table or row is no failure:
// the name gets string reference 0 and the result is still 1.
int CQVSPlaceable::LoadBodyBag(uint16_t appearanceRow) {
    CTwoDimArrays* tables = PlaceableBodyBagTables();
    int strref = 0;
    if (tables == nullptr || tables->m_pPlaceablesTable == nullptr ||
        !tables->m_pPlaceablesTable->GetINTEntry(appearanceRow, CQelString("StrRef"), &strref)) {
        strref = 0;
    }
    m_sLocName = TalkString(static_cast<uint32_t>(strref));
    m_cTemplateResRef = CResRef();
    // The stored tag is "body bag" in lower case. The lookup table gets this same string below and
    // the destructor removes the entry by it, so the tag must be set before registering.
    m_sTag = CQelString("Body Bag").LowerCase();
    m_bAutoRemoveKey = 0;
    m_nFactionId = 1;
    m_bTrapDisarmable = 1;
    m_bTrapDetectable = 1;
    m_nDisarmDC = 15;
    m_nTrapDetectDC = 0;
    m_bTrapFlag = 0;
    m_bTrapOneShot = 1;
    m_nTrapType = 0;
    m_bPlotObject = 0;
    m_nOpenLockDC = 18;
    m_nOpenLockDiff = 1;
    m_nOpenLockDiffMod = 0;
    m_sKeyName = "";
    m_nAppearance = appearanceRow;
    m_nBaseHitPoints = 15;
    SetCurrentHitPoints(15);
    // Row 217 gets hardness 1; any other row gets 5.
    m_nHardness = appearanceRow == 217 ? 1 : 5;
    m_nFortSave = 16;
    m_nWillSave = 0;
    m_nReflexSave = 0;
    m_bLockable = 0;
    m_bLocked = 0;
    m_bUseable = 1;
    m_bHasInventory = 1;
    m_bKeyRequired = 0;
    m_nCloseLockDC = 0;
    SetPortrait(CResRef("PO_PLC_B04_"));
    m_cConversation = CResRef();
    m_sDescription = TalkString(kBodyBagDescription);
    // OnFailToOpen is the one slot left as it was; the other sixteen are emptied.
    for (int i = 0; i < NUM_SCRIPTS; ++i) {
        if (i != SCRIPT_ON_FAIL_TO_OPEN) {
            m_sScripts[i] = "";
        }
    }
    m_bStatic = 0;
    SetAnimation(ANIMATION_DEFAULT);
    if (s_cCalls.AddObjectToLookupTable) {
        s_cCalls.AddObjectToLookupTable(m_sTag, m_idSelf);
    }
    PostProcess();
    return 1;
}

// Tries three sources in turn: the bag row in m_nBodyBag, then the bag row named by the appearance
// table, then the default of 3. If m_nBodyBag is 2 and row 2 says 7, the result is 7 and the
// appearance table isn't read.
int CQVSPlaceable::GetBodyBagAppearance() {
    CTwoDimArrays* tables = PlaceableBodyBagTables();
    if (tables == nullptr || tables->m_pBodyBagTable == nullptr) {
        return kDefaultBodyBagAppearance;
    }
    int appearance = 0;
    if (tables->m_pBodyBagTable->GetINTEntry(m_nBodyBag, CQelString("Appearance"), &appearance)) {
        return appearance;
    }
    int row = 0;
    if (tables->m_pAppearanceTable != nullptr &&
        tables->m_pAppearanceTable->GetINTEntry(static_cast<int>(m_nAppearance), CQelString("BodyBag"),
                                                &row) &&
        tables->m_pBodyBagTable->GetINTEntry(row, CQelString("Appearance"), &appearance)) {
        return appearance;
    }
    return kDefaultBodyBagAppearance;
}

// A use point that lands exactly on the world origin counts as unset. Without a first point the
// placeable's own position is used, even if the second is set. At equal distance the second point
// wins.
Vector CQVSPlaceable::GetNearestActionPoint(const Vector& position) {
    const Vector origin(0.0f, 0.0f, 0.0f);
    Vector first = m_cWalkMesh.LocalToWorld(m_cWalkMesh.m_vUsePosition1);
    Vector second = m_cWalkMesh.LocalToWorld(m_cWalkMesh.m_vUsePosition2);
    if (first == origin) {
        return m_vPosition;
    }
    if (second == origin) {
        return first;
    }
    return PlaceableBodyBagDistanceSquared(first, position) <
                   PlaceableBodyBagDistanceSquared(second, position)
               ? first
               : second;
}

int CQVSPlaceable::NoNonWalkPolys(const Vector& from, const Vector& to, float lowestZ, float highestZ,
                                  float radius, CWalkHitInfo* hit) {
    // Position and rotation are copied into the mesh before each test, so a placeable moved or
    // turned since AddToArea is tested where it stands now.
    m_cWalkMesh.m_vPosition = m_vPosition;
    float yaw = std::atan2(m_vOrientation.y, m_vOrientation.x);
    m_cWalkMesh.m_qOrientation = Quaternion(std::cos(yaw / 2.0f), 0.0f, 0.0f, std::sin(yaw / 2.0f));
    return m_cWalkMesh.NoNonWalkPolys(from, to, lowestZ, highestZ, radius, hit);
}

void CQVSPlaceable::OnEndDialog(uint64_t) {
    RunPlaceableScript(SCRIPT_ON_END_DIALOGUE);
}

int CQVSPlaceable::AcquireItemsFromObject(uint64_t objectId, int droppableOnly) {
    CQVSObject* source = LookUpServerObject(objectId);
    if (source == nullptr) {
        return 0;
    }
    // The ids are copied first because AcquireItem removes each one from the source's list.
    // Walking a live list a, b, c would skip b: once a is gone, b sits at index 0 while the loop
    // moves on to 1.
    std::vector<uint64_t> items;
    size_t counted = 0;
    if (CQVSPlaceable* placeable = source->AsQVSPlaceable()) {
        if (!placeable->m_bHasInventory) {
            return 0;
        }
        for (int i = 0; i < placeable->m_lItems.m_nCount; ++i) {
            uint64_t item = placeable->m_lItems[i];
            // When only droppable items are wanted and there is no way to ask, nothing is taken.
            if (!droppableOnly || (s_cCalls.GetItemDroppable && s_cCalls.GetItemDroppable(item))) {
                items.push_back(item);
            }
        }
        counted = items.size();
    } else if (source->AsQVSCreature() != nullptr && s_cCalls.CollectCreatureItems) {
        // The count may be one less than the list's size. With three items plus credits, counted
        // is 3 and the entry at index 3 is handled as coming from no object.
        counted = static_cast<size_t>(s_cCalls.CollectCreatureItems(source, droppableOnly, &items));
    } else {
        return 0;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // The credits item made from a creature's gold comes last; nobody
        // holds it yet, so it is taken as from no object.
        AcquireItem(items[i], i < counted ? objectId : INVALID_OBJECT_ID, 1);
    }
    // The gold is not counted.
    return static_cast<int>(counted);
}

// A named target replaces the given location with its position at queueing time; if it moves
// later, the queued coordinates stay the same.
int CQVSPlaceable::AddCastSpellActions(uint32_t powerId, int32_t auxiliary, const Vector& location,
                                       uint64_t targetId, int projectile, uint8_t extra) {
    Vector where = location;
    if (targetId != INVALID_OBJECT_ID) {
        CQVSObject* target = LookUpServerObject(targetId);
        if (target == nullptr || target->m_oidArea != m_oidArea) {
            return 0;
        }
        where = target->m_vPosition;
    }
    int32_t power = static_cast<int32_t>(powerId);
    uint32_t target = static_cast<uint32_t>(targetId);
    // Packs two values into one integer: extra in the low eight bits, the projectile choice in bit
    // 31. An extra of 5 with a projectile gives 0x80000005.
    int32_t flags = static_cast<int32_t>(extra) | (projectile ? static_cast<int32_t>(0x80000000u) : 0);
    const uint32_t types[7] = {
        CQVSObjectActionNode::PARAMETER_INTEGER, CQVSObjectActionNode::PARAMETER_INTEGER,
        CQVSObjectActionNode::PARAMETER_OBJECT,  CQVSObjectActionNode::PARAMETER_FLOAT,
        CQVSObjectActionNode::PARAMETER_FLOAT,   CQVSObjectActionNode::PARAMETER_FLOAT,
        CQVSObjectActionNode::PARAMETER_INTEGER};
    // The slot order is a contract with AIActionCastSpell, which reads by index: 0 power, 2
    // target, 3 to 5 location, 6 flags. Types and values must change together with it.
    void* const values[7] = {&power, &auxiliary, &target, &where.x, &where.y, &where.z, &flags};
    AddAction(kPlaceableBodyBagActionCastSpell, kPlaceableBodyBagNewGroup, types, values, 7);
    // Must follow AddAction, so that the current group id is that of the group just queued.
    SetGroupInterruptable(m_nCurrentGroupActionId, 1);
    return 1;
}

// Runs one queued power. It fails for a dead placeable or an unknown power, and also when
// PowerExists is not installed. Once past those checks it reports completion, even if no cast call
// is installed.
int CQVSPlaceable::AIActionCastSpell(CQVSObject* object, CQVSObjectActionNode* node) {
    CQVSPlaceable* self = object != nullptr ? object->AsQVSPlaceable() : nullptr;
    if (self == nullptr || node == nullptr || self->GetDead()) {
        return ACTION_FAILED;
    }
    int32_t power = node->GetInteger(0);
    if (!s_cCalls.PowerExists || !s_cCalls.PowerExists(power)) {
        return ACTION_FAILED;
    }
    // The cast to unsigned comes before widening to 64 bits; otherwise an id such as 0x80000001
    // would be sign-extended into a different one.
    uint64_t target = static_cast<uint32_t>(node->GetInteger(2));
    Vector location(node->GetFloat(3), node->GetFloat(4), node->GetFloat(5));
    // Recorded before either cast call, so code reached from the cast already finds the current
    // power, target and location on the placeable.
    self->m_nLastSpellId = power;
    self->m_oidLastSpellTarget = target;
    self->m_vLastSpellTarget = location;
    // Tests bit 31 alone, so the extra bits in the same integer don't affect the choice. A clear
    // bit casts and applies at once; a set bit sends the projectile.
    if ((static_cast<uint32_t>(node->GetInteger(6)) & 0x80000000u) == 0) {
        if (s_cCalls.SpellCastAndImpact) {
            s_cCalls.SpellCastAndImpact(self, power, location, target);
        }
    } else if (s_cCalls.BroadcastSafeProjectile) {
        s_cCalls.BroadcastSafeProjectile(self, power, location, target);
    }
    return ACTION_COMPLETE;
}
