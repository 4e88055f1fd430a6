// Object searches: the nth nearest creature or object, objects inside a
// shape, a trigger, an encounter or an area-of-effect object, an area's
// objects one by one, objects by tag, the nearest mine, a random reachable
// point, line of sight, distances, perception and object types.
#include <cmath>
#include <memory>

#include "CQVNearestObjectSearch.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSDoor.h"
#include "CQVSEncounter.h"
#include "CQVSModule.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CQVVirtualMachineCommands.h"
#include "CQVVisibilityNode.h"
#include "CScriptLocation.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CommandPush.h"
#include "WinRuntimeExtras.h"

namespace {

using commandpush::PushInteger;
using commandpush::PushObject;
using commandpush::PushResult;

// Pushed when a search has no answer. The object ids popped below also start with this value, so
// an argument that was not passed reads as no object.
const uint32_t kNoSearchResult = CVirtualMachineCmdImplementer::kInvalidObjectId;
// Fifteen one bits, more than TypeMaskBit hands out, so as a mask it also covers types without a
// bit of their own. GetObjectType returns it for such types.
const int kAnyObjectType = 0x7FFF;
// These command numbers tell apart the script functions that share one handler: creature or type
// search, object or location as centre, first or next, flat or full distance, seen or heard. A
// handler treats a number it does not compare against as its other variant, so a new command
// routed to it needs a check here.
const int kNearestCreature = 38;
const int kNearestCreatureToLocation = 226;
const int kNearestOfType = 227;
const int kNearestOfTypeToLocation = 228;
const int kShapeFirst = 128;
const int kPersistentFirst = 262;
const int kAreaFirst = 93;
const int kDistance2D = 319;
const int kLocationDistance2D = 334;
const int kDistanceToObject2D = 335;
const int kVisibilitySeen = 289;
const int kCriteriaPairs = 3;
// Compared with a squared distance, so the real reach is 10000 units, the root of 100000000.
const float kMineReach = 100000000.0f;
// The square of kBeamSide: 1.5 * 1.5 = 2.25. InShape uses this one and PlaceShape the other, so
// change them together or the x window no longer fits the beam.
const float kBeamHalfWidthSquared = 2.25f;
const float kBeamSide = 1.5f;
// About the cosine of 30 degrees, so the narrow cone opens 30 degrees to either side of its axis.
const float kNarrowConeCosine = 0.866f;
const int kDestinationTries = 22;

// The bit of the script type mask for an object type byte; 0 for none.
int TypeMaskBit(uint8_t type) {
    switch (type) {
        case CGameObject::OBJECT_TYPE_CREATURE: return 1;
        case CGameObject::OBJECT_TYPE_ITEM: return 2;
        case CGameObject::OBJECT_TYPE_TRIGGER: return 4;
        case CGameObject::OBJECT_TYPE_DOOR: return 8;
        case CGameObject::OBJECT_TYPE_AREA_OF_EFFECT: return 16;
        case CGameObject::OBJECT_TYPE_WAYPOINT: return 32;
        case CGameObject::OBJECT_TYPE_PLACEABLE: return 64;
        case CGameObject::OBJECT_TYPE_STORE: return 128;
        case CGameObject::OBJECT_TYPE_ENCOUNTER: return 256;
        case CGameObject::OBJECT_TYPE_SOUND: return 512;
        default: return 0;
    }
}

// The full mask is tested first because it must also accept types for which TypeMaskBit gives 0.
// Otherwise one shared bit is enough: mask 9 (1 + 8) takes creatures and doors, mask 0 takes
// nothing.
int MaskAccepts(int32_t mask, uint8_t type) {
    return (mask & kAnyObjectType) == kAnyObjectType || (mask & TypeMaskBit(type)) != 0;
}

// With flat set the height difference is dropped, which gives the 2D variants of the distance
// commands.
float Length(const Vector& v, int flat) {
    return std::sqrt(v.x * v.x + v.y * v.y + (flat ? 0.0f : v.z * v.z));
}

float Squared(const Vector& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

// A zero vector stays zero instead of dividing by zero. A dot product with it is then 0, which
// InShape and PlaceShape build on.
Vector UnitOrZero(const Vector& v) {
    const float length = Length(v, 0);
    return length > 0.0f ? v * (1.0f / length) : Vector(0.0f, 0.0f, 0.0f);
}

// What a nearest-object search accepts.
struct NearestTest {
    // Decides in AcceptNearest which of the following fields count: the mask, the tag or the
    // criteria pairs.
    int m_nCommand = 0;
    int32_t m_nMask = 0;
    CQelString m_sTag;
    // A pair with -1 as its type or its value is unused, and CreatureMatches skips it.
    int32_t m_nType[kCriteriaPairs] = {-1, -1, -1};
    int32_t m_nValue[kCriteriaPairs] = {-1, -1, -1};
    CQVSObject* m_pTarget = nullptr;  // null in the location forms
};

// A candidate that is missing from the perceiver's list counts as neither seen nor heard, so
// values 1, 4 and 6 hold for it. A value outside 0 to 7 puts no limit on the search.
int PerceptionHolds(CQVSCreature* perceiver, CQVSObject* candidate, int32_t value) {
    CQVVisibilityNode* node = perceiver->GetVisibleListElement(candidate->m_idSelf);
    const int seen = node != nullptr && node->GetSeen();
    const int heard = node != nullptr && node->GetHeard();
    switch (value) {
        case 0: return seen && heard;
        case 1: return !seen && !heard;
        case 2: return !seen && heard;
        case 3: return seen && !heard;
        case 4: return !heard;
        case 5: return heard;
        case 6: return !seen;
        case 7: return seen;
        default: return 1;
    }
}

// A creature without classes matches the value 255 and no other. The slot loop is bounded by
// kMaxClasses as well as by the stored count, so a count that is too large does not lead past the
// last slot.
int HasClass(CQVSCreatureStats* stats, int32_t value) {
    if (stats->m_nNumMultiClasses == 0) {
        return value == 255;
    }
    for (uint8_t slot = 0; slot < stats->m_nNumMultiClasses && slot < CQVSCreatureStats::kMaxClasses; ++slot) {
        if (stats->GetClass(slot) == value) {
            return 1;
        }
    }
    return 0;
}

// The running result after one criterion pair.
int PairHolds(CQVSCreature* creature, int32_t type, int32_t value, CQVSObject* target, int running) {
    // May be null. The race, player and class criteria then fail, except for the race value that
    // accepts everyone. Criteria that cannot be judged hand back the running result: after a
    // passed pair they change nothing, as the first pair they reject.
    CQVSCreatureStats* stats = creature->m_pStats;
    switch (type) {
        case 0: {
            // The race count doubles as a wildcard. With 7 races, 0 to 6 compare with the
            // creature's race, 7 accepts everyone and 8 accepts no one. Adding a race therefore
            // shifts both special values.
            const int races = g_pRules != nullptr ? g_pRules->m_nNumRaces : 0;
            if (value == races) {
                return 1;
            }
            return value != races + 1 && stats != nullptr && stats->m_nRace == value;
        }
        case 1: return stats != nullptr && stats->m_bIsPC == value;
        case 2: return stats != nullptr && HasClass(stats, value);
        // Value 0 needs a reputation above 89, value 1 one below 11, and value 2 the range 11 to
        // 89 between them. A reputation of 50 thus matches value 2 alone. The location forms have
        // no target to compare with, so the pair is then left undecided.
        case 3: {
            if (target == nullptr) {
                return running;
            }
            const int reputation = CQVSObjectActionHandlers::GetReputation(creature, target->m_idSelf, 0);
            switch (value) {
                case 0: return reputation > 89;
                case 1: return reputation < 11;
                case 2: return reputation >= 11 && reputation <= 89;
                default: return running;
            }
        }
        case 4: return running;
        case 5: return creature->HasSpellEffectApplied(value) != 0;
        case 6: return creature->HasSpellEffectApplied(value) == 0;
        // The direction is from the target to the candidate: the target must be a creature, and
        // its own visibility list is asked about the candidate. Without such a target the pair is
        // left undecided.
        case 7: {
            CQVSCreature* perceiver = target != nullptr ? target->AsQVSCreature() : nullptr;
            return perceiver != nullptr ? PerceptionHolds(perceiver, creature, value) : running;
        }
        default: return 0;
    }
}

int CreatureMatches(CQVSCreature* creature, const NearestTest& test) {
    // Starts at 0, so at least one pair has to be used and pass. A search whose pairs are all -1
    // finds no creature.
    int running = 0;
    for (int i = 0; i < kCriteriaPairs; ++i) {
        if (test.m_nType[i] == -1 || test.m_nValue[i] == -1) {
            continue;
        }
        running = PairHolds(creature, test.m_nType[i], test.m_nValue[i], test.m_pTarget, running);
        // The pairs are joined by "and": the first that fails ends the test, and later ones are
        // not looked at.
        if (!running) {
            return 0;
        }
    }
    if (!running || creature->GetDead()) {
        return 0;
    }
    // A party member at 0 or fewer hit points is left out even when GetDead does not report it
    // dead. Other creatures are judged by GetDead alone.
    return !creature->m_bPartyMember || creature->GetCurrentHitPoints(0) > 0;
}

// The filter that Find calls on candidates. The context must point to the NearestTest filled by
// ExecuteCommandGetNearestObject, since the cast is not checked.
int AcceptNearest(CQVSObject* candidate, void* context) {
    const NearestTest& test = *static_cast<const NearestTest*>(context);
    switch (test.m_nCommand) {
        case kNearestOfType:
        case kNearestOfTypeToLocation:
            return MaskAccepts(test.m_nMask, candidate->m_nObjectType);
        case kNearestCreature:
        case kNearestCreatureToLocation: {
            CQVSCreature* creature = candidate->AsQVSCreature();
            return creature != nullptr && CreatureMatches(creature, test);
        }
        // The remaining commands search by tag. The wanted tag was lower-cased before the search
        // began.
        default:
            return candidate->m_sTag == test.m_sTag;
    }
}

// A shape of the shape search with its window along x.
struct SearchShape {
    // 0 is a beam, 1 a cone that widens towards the target, 2 a box, 3 a narrow cone with a fixed
    // angle, and other values a sphere.
    int m_nKind = 4;
    float m_fSize = 0.0f;
    // Start of the beam and the cones. The box and the sphere are centred on the target instead
    // and do not depend on the origin.
    Vector m_vOrigin;
    Vector m_vTarget;
    // An area's object list is scanned in order of x, so this window gives the place to start and
    // the place to stop. It has to enclose the whole shape, because an object outside it does not
    // reach the exact test in InShape.
    float m_fLowX = 0.0f;
    float m_fHighX = 0.0f;
};

// Has to run once after kind, size, origin and target are set and before InShape. Besides
// computing the window it moves the target of a beam.
void PlaceShape(SearchShape& s) {
    if (s.m_nKind == 0) {
        Vector d = UnitOrZero(s.m_vTarget - s.m_vOrigin);
        // A unit vector has squared length 1 and UnitOrZero otherwise gives 0, so this catches a
        // target that lies on the origin. The beam then points along positive y.
        if (Squared(d) <= 0.0001f) {
            d = Vector(0.0f, 1.0f, 0.0f);
        }
        // The given target supplies just the direction. The beam's end is put exactly m_fSize from
        // the origin, whichever distance the script's location had.
        s.m_vTarget = s.m_vOrigin + d * s.m_fSize;
        // The sideways offset, a quarter turn from the direction, gives the four corners whose x
        // values bound the beam. From (0, 0) along y with size 10 it is (-1.5, 0) and the window
        // runs from -1.5 to 1.5; along x it is (0, 1.5) and the window runs from 0 to 10.
        const Vector p(-d.y * kBeamSide, d.x * kBeamSide, d.z * kBeamSide);
        const float xs[4] = {s.m_vOrigin.x + p.x, s.m_vOrigin.x - p.x, s.m_vTarget.x + p.x, s.m_vTarget.x - p.x};
        s.m_fLowX = std::fmin(std::fmin(xs[0], xs[1]), std::fmin(xs[2], xs[3]));
        s.m_fHighX = std::fmax(std::fmax(xs[0], xs[1]), std::fmax(xs[2], xs[3]));
    } else if (s.m_nKind == 1 || s.m_nKind == 3) {
        // Both ends are widened by the size. Origin x 2, target x 8 and size 5 give a window from
        // -3 to 13; InShape then does the finer test.
        s.m_fLowX = std::fmin(s.m_vOrigin.x, s.m_vTarget.x) - s.m_fSize;
        s.m_fHighX = std::fmax(s.m_vOrigin.x, s.m_vTarget.x) + s.m_fSize;
    } else {
        s.m_fLowX = s.m_vTarget.x - s.m_fSize;
        s.m_fHighX = s.m_vTarget.x + s.m_fSize;
    }
}

// Tests a point against the shape prepared by PlaceShape. The distances are compared squared where
// possible, which saves the root.
int InShape(const SearchShape& s, const Vector& p) {
    const Vector axis = s.m_vTarget - s.m_vOrigin;
    const Vector toPoint = p - s.m_vOrigin;
    // The cosine of the angle between the axis and the direction to the point: 1 straight ahead, 0
    // at the side, negative behind. It is also 0 when the point lies on the origin or the axis has
    // no length.
    const float along = dot(UnitOrZero(axis), UnitOrZero(toPoint));
    const Vector axisUnit = UnitOrZero(axis);
    // The point of the axis line closest to p. offLine is the squared distance between the two, so
    // it must be compared with squared widths.
    const Vector projection = s.m_vOrigin + axisUnit * dot(toPoint, axisUnit);
    const float offLine = Squared(p - projection);
    switch (s.m_nKind) {
        case 0:
            // In front of the origin, no farther than the size, and within 1.5 of the axis. A
            // point exactly on the origin passes, as along is 0 there.
            return Squared(toPoint) <= s.m_fSize * s.m_fSize && along >= 0.0f && offLine <= kBeamHalfWidthSquared;
        case 1: {
            // The allowed distance from the axis grows evenly from 0 at the origin to m_fSize at
            // the target. With an axis of 10 and size 4, a point 5 along the axis may be 2 away
            // from it. A point on the origin fails, since along must be above 0.
            const float a = Length(projection - s.m_vOrigin, 0);
            const float l = Length(axis, 0);
            const float reach = l > 0.0f ? a * s.m_fSize / l : 0.0f;
            return along > 0.0f && offLine <= reach * reach;
        }
        case 2:
            // The size is half the side of the box, so size 5 spans 10 units on each axis. The box
            // is aligned with the world axes and does not turn with the caller.
            return std::fabs(p.x - s.m_vTarget.x) <= s.m_fSize && std::fabs(p.y - s.m_vTarget.y) <= s.m_fSize &&
                   std::fabs(p.z - s.m_vTarget.z) <= s.m_fSize;
        case 3:
            // The length is measured along the axis and not straight to the point, so the far end
            // is flat. A point on the origin has along 0 and fails.
            return along >= kNarrowConeCosine && Squared(projection - s.m_vOrigin) <= s.m_fSize * s.m_fSize;
        default:
            return Squared(p - s.m_vTarget) <= s.m_fSize * s.m_fSize;
    }
}

// The x bounds of a persistent object and whether a point lies inside it.
struct Persistent {
    // ReadPersistent fills these. Cursor and Inside fall through to the area of effect without a
    // null check, so they may be called only after ReadPersistent has returned 1.
    CQVSTrigger* m_pTrigger = nullptr;
    CQVSEncounter* m_pEncounter = nullptr;
    CQVSAreaOfEffectObject* m_pAreaEffect = nullptr;
    float m_fLowX = 0.0f;
    float m_fHighX = 0.0f;

    // Returns a reference to the counter stored in the object itself, so the scan position
    // survives from one script command to the next. Loops over two different objects do not
    // disturb each other, while two loops over the same object share one position.
    uint16_t& Cursor() {
        return m_pTrigger != nullptr ? m_pTrigger->m_nInObjectCursor
                                     : (m_pEncounter != nullptr ? m_pEncounter->m_nInObjectCursor
                                                                : m_pAreaEffect->m_nInObjectCursor);
    }
    int Inside(const Vector& p) {
        if (m_pTrigger != nullptr) {
            return m_pTrigger->InTrigger(p);
        }
        return m_pEncounter != nullptr ? m_pEncounter->GetInActivateArea(p) : m_pAreaEffect->InAreaOfEffect(p);
    }
};

// Returns 0 for an object that is none of the three kinds, and for a trigger or encounter without
// vertices, as there is then no first vertex to start the bounds from.
int ReadPersistent(CQVSObject* object, Persistent* out) {
    out->m_pTrigger = object->AsQVSTrigger();
    out->m_pEncounter = object->AsQVSEncounter();
    out->m_pAreaEffect = object->AsQVSAreaOfEffectObject();
    if (out->m_pTrigger != nullptr) {
        CQVSTrigger* t = out->m_pTrigger;
        if (t->m_nNumPoints <= 0 || t->m_pvVertices == nullptr) {
            return 0;
        }
        // Starting from the first vertex rather than from 0 keeps the bounds tight for shapes far
        // from x = 0. Vertices at x 12, 20 and 15 give 12 to 20.
        out->m_fLowX = out->m_fHighX = t->m_pvVertices[0].x;
        for (int i = 1; i < t->m_nNumPoints; ++i) {
            out->m_fLowX = std::fmin(out->m_fLowX, t->m_pvVertices[i].x);
            out->m_fHighX = std::fmax(out->m_fHighX, t->m_pvVertices[i].x);
        }
        return 1;
    }
    if (out->m_pEncounter != nullptr) {
        CQVSEncounter* e = out->m_pEncounter;
        if (e->m_aVertices.m_nCount <= 0) {
            return 0;
        }
        out->m_fLowX = out->m_fHighX = e->m_aVertices[0].x;
        for (int i = 1; i < e->m_aVertices.m_nCount; ++i) {
            out->m_fLowX = std::fmin(out->m_fLowX, e->m_aVertices[i].x);
            out->m_fHighX = std::fmax(out->m_fHighX, e->m_aVertices[i].x);
        }
        return 1;
    }
    if (out->m_pAreaEffect != nullptr) {
        CQVSAreaOfEffectObject* a = out->m_pAreaEffect;
        // The centre plus and minus the radius. Inside makes the exact decision through
        // InAreaOfEffect.
        out->m_fLowX = a->m_vPosition.x - a->m_fRadius;
        out->m_fHighX = a->m_vPosition.x + a->m_fRadius;
        return 1;
    }
    return 0;
}

// The object type the persistent search takes: one mask value, matched
// exactly; 32767 any.
int PersistentTypeAccepts(int32_t type, uint8_t objectType) {
    // Type 0 is ruled out on its own, because an object type without a bit also gives 0 and would
    // match it. A sum such as 9 equals no single bit and so accepts nothing, unlike in
    // MaskAccepts.
    return type == kAnyObjectType || (type != 0 && type == TypeMaskBit(objectType));
}

// The three kinds that can carry a trap keep their own list of detecting creatures. An object of
// another kind has no list here and counts as undetected.
int MineDetectedBy(CQVSObject* mine, uint64_t creatureId) {
    const CQelArrayList<uint64_t>* list = nullptr;
    if (CQVSTrigger* trigger = mine->AsQVSTrigger()) {
        list = &trigger->m_lTrapDetectedBy;
    } else if (CQVSDoor* door = mine->AsQVSDoor()) {
        list = &door->m_lTrapDetectedBy;
    } else if (CQVSPlaceable* placeable = mine->AsQVSPlaceable()) {
        list = &placeable->m_lTrapDetectedBy;
    }
    return list != nullptr && list->Contains(creatureId) != 0;
}

}  // namespace

CQVNearestObjectSearch* CQVVirtualMachineCommands::NearestObjectSearch() {
    // Created at the first search and then reused by later commands.
    if (m_pNearestObjectSearch == nullptr) {
        m_pNearestObjectSearch = new CQVNearestObjectSearch();
    }
    return m_pNearestObjectSearch;
}

// Finds the nth nearest object for the creature, type and tag commands. The pops follow the
// argument order: the criterion, the centre, nth, and then the optional further pairs. Changing
// that order would read arguments into the wrong variables.
int CQVVirtualMachineCommands::ExecuteCommandGetNearestObject(int command, int argumentCount) {
    NearestTest test;
    test.m_nCommand = command;
    const int creatureForm = command == kNearestCreature || command == kNearestCreatureToLocation;
    const int locationForm = command == kNearestCreatureToLocation || command == kNearestOfTypeToLocation;
    uint32_t targetId = kNoSearchResult;
    int32_t nth = 1;
    void* popped = nullptr;
    if (creatureForm) {
        if (!g_pVirtualMachine->StackPopInteger(&test.m_nType[0]) ||
            !g_pVirtualMachine->StackPopInteger(&test.m_nValue[0])) {
            return kPopFailed;
        }
    } else if (command == kNearestOfType || command == kNearestOfTypeToLocation) {
        if (!g_pVirtualMachine->StackPopInteger(&test.m_nMask)) {
            return kPopFailed;
        }
    } else if (!g_pVirtualMachine->StackPopString(&test.m_sTag)) {
        return kPopFailed;
    }
    if (locationForm ? !g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_LOCATION, &popped)
                     : !g_pVirtualMachine->StackPopObject(&targetId)) {
        return kPopFailed;
    }
    // Takes over the popped structure at once, so the returns that follow release it.
    std::unique_ptr<CScriptLocation> location(static_cast<CScriptLocation*>(popped));
    if (!g_pVirtualMachine->StackPopInteger(&nth)) {
        return kPopFailed;
    }
    // Shorter calls leave pairs 1 and 2 at -1, which CreatureMatches skips.
    if (creatureForm && argumentCount >= 5) {
        for (int i = 1; i < kCriteriaPairs; ++i) {
            if (!g_pVirtualMachine->StackPopInteger(&test.m_nType[i]) ||
                !g_pVirtualMachine->StackPopInteger(&test.m_nValue[i])) {
                return kPopFailed;
            }
        }
    }
    test.m_sTag = test.m_sTag.LowerCase();
    if (m_pServerApp == nullptr) {
        return PushObject(kNoSearchResult);
    }
    CQVSArea* area = nullptr;
    Vector origin;
    int start = 0;
    if (locationForm) {
        // The search takes only a position from the location. The area searched is the one the
        // player's creature is in, and without it there is no result.
        CQVSCreature* player = m_pServerApp->GetCreatureByGameObjectID(m_pServerApp->GetPlayerCreatureId());
        area = player != nullptr ? player->GetArea() : nullptr;
        if (area == nullptr) {
            return PushObject(kNoSearchResult);
        }
        origin = location != nullptr ? location->m_vPosition : Vector(0.0f, 0.0f, 0.0f);
        // When no index is found for this x, the search starts at the object count, one past the
        // last entry.
        if (!area->GetFirstObjectIndiceByX(&start, origin.x)) {
            start = area->m_aGameObjects.m_nCount;
        }
    } else {
        test.m_pTarget = PlacedObject(targetId);
        area = test.m_pTarget != nullptr ? test.m_pTarget->GetArea() : nullptr;
        // The target's own place in the list is the starting point. The negative result must also
        // cover a missing target, because its position is read right after the check.
        start = CQVNearestObjectSearch::IndexOf(area, test.m_pTarget);
        if (start < 0) {
            return PushObject(kNoSearchResult);
        }
        origin = test.m_pTarget->m_vPosition;
    }
    // The test is a local variable, so the pointer handed over as context is valid only during
    // this call.
    return PushObject(NearestObjectSearch()->Find(area, origin, start, locationForm, nth, AcceptNearest, &test));
}

// Serves both first and next. Both pop the full set of arguments and rebuild the shape, so a
// script has to repeat the same values in its next calls. Only the position in the list is kept,
// in the area's m_nObjectIterator; another shape search in the same area moves it.
int CQVVirtualMachineCommands::ExecuteCommandGetObjectInShape(int command, int) {
    SearchShape shape;
    void* popped = nullptr;
    int32_t unused = 0;
    int32_t mask = 0;
    if (!g_pVirtualMachine->StackPopInteger(&shape.m_nKind) || !g_pVirtualMachine->StackPopFloat(&shape.m_fSize) ||
        !g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_LOCATION, &popped)) {
        return kPopFailed;
    }
    std::unique_ptr<CScriptLocation> location(static_cast<CScriptLocation*>(popped));
    // The value read into unused has no effect on the search but must be popped, or the mask and
    // the origin would be read from the wrong stack entries.
    if (!g_pVirtualMachine->StackPopInteger(&unused) || !g_pVirtualMachine->StackPopInteger(&mask) ||
        !g_pVirtualMachine->StackPopVector(&shape.m_vOrigin)) {
        return kPopFailed;
    }
    CQVSArea* area = m_pServerApp != nullptr ? m_pServerApp->GetCurrentArea() : nullptr;
    if (area == nullptr || m_pServerApp->GetCreatureByGameObjectID(m_pServerApp->GetPlayerCreatureId()) == nullptr) {
        return PushObject(kNoSearchResult);
    }
    // The beam and the narrow cone start at the calling object, which replaces the origin given by
    // the script. Without a caller the script's origin stays.
    if (shape.m_nKind == 0 || shape.m_nKind == 3) {
        if (CQVSObject* caller = CallerObject()) {
            shape.m_vOrigin = caller->m_vPosition;
        }
    }
    shape.m_vTarget = location != nullptr ? location->m_vPosition : Vector(0.0f, 0.0f, 0.0f);
    // Has to come after both points are final: the window is computed from them, and it is needed
    // for the first index below.
    PlaceShape(shape);
    int index = 0;
    if (command == kShapeFirst) {
        if (!area->GetFirstObjectIndiceByX(&index, shape.m_fLowX)) {
            return PushObject(kNoSearchResult);
        }
    } else {
        // The iterator holds the index of the last hit, so the scan goes on one entry behind it.
        index = area->m_nObjectIterator + 1;
    }
    for (; index >= 0 && index < area->m_aGameObjects.m_nCount; ++index) {
        CQVSObject* object = PlacedObject(static_cast<uint32_t>(area->m_aGameObjects[index]));
        if (object == nullptr) {
            continue;
        }
        // The list is in order of x, so nothing after this object can lie inside the window.
        // Entries without a placed object are skipped before this, as they have no position to
        // compare.
        if (object->m_vPosition.x > shape.m_fHighX) {
            break;
        }
        if (MaskAccepts(mask, object->m_nObjectType) && InShape(shape, object->m_vPosition)) {
            area->m_nObjectIterator = index;
            return PushObject(object->m_idSelf);
        }
    }
    return PushObject(kNoSearchResult);
}

// Walks the objects inside a trigger, encounter or area of effect. Arguments that were not passed
// keep their defaults; without a type that is 0, which accepts nothing. A zone other than 0 gives
// no result.
int CQVVirtualMachineCommands::ExecuteCommandGetInPersistentObject(int command, int argumentCount) {
    uint32_t id = kNoSearchResult;
    int32_t type = 0;
    int32_t zone = 0;
    if ((argumentCount > 0 && !g_pVirtualMachine->StackPopObject(&id)) ||
        (argumentCount > 1 && !g_pVirtualMachine->StackPopInteger(&type)) ||
        (argumentCount > 2 && !g_pVirtualMachine->StackPopInteger(&zone))) {
        return kPopFailed;
    }
    CQVSObject* object = PlacedObject(id);
    CQVSArea* area = object != nullptr ? object->GetArea() : nullptr;
    Persistent persistent;
    if (area == nullptr || zone != 0 || !ReadPersistent(object, &persistent)) {
        return PushObject(kNoSearchResult);
    }
    int index = 0;
    if (command == kPersistentFirst) {
        if (!area->GetFirstObjectIndiceByX(&index, persistent.m_fLowX)) {
            return PushObject(kNoSearchResult);
        }
    } else {
        // The cursor holds the next index to test, not that of the last hit as in the shape
        // search, so nothing is added here.
        index = persistent.Cursor();
    }
    for (; index < area->m_aGameObjects.m_nCount; ++index) {
        CQVSObject* candidate = PlacedObject(static_cast<uint32_t>(area->m_aGameObjects[index]));
        if (candidate == nullptr || !PersistentTypeAccepts(type, candidate->m_nObjectType)) {
            continue;
        }
        // Past the right edge nothing more can be inside. A trigger or area of effect gets its
        // cursor set back to 0, while an encounter keeps its own. The type test comes first, so it
        // takes an object of the wanted type to end the scan here.
        if (candidate->m_vPosition.x > persistent.m_fHighX) {
            if (persistent.m_pEncounter == nullptr) {
                persistent.Cursor() = 0;
            }
            return PushObject(kNoSearchResult);
        }
        if (!persistent.Inside(candidate->m_vPosition) || candidate->GetDead()) {
            continue;
        }
        CQVSCreature* creature = candidate->AsQVSCreature();
        // The same rule as in CreatureMatches: a party member without hit points is passed over
        // even if GetDead does not report it.
        if (creature != nullptr && creature->m_bPartyMember && creature->GetCurrentHitPoints(0) <= 0) {
            continue;
        }
        persistent.Cursor() = static_cast<uint16_t>(index + 1);
        return PushObject(candidate->m_idSelf);
    }
    return PushObject(kNoSearchResult);
}

// Returns an area's objects one per call. The id may name an area; otherwise the caller is tried,
// first as an area itself and then through the area it stands in. The position of the walk is kept
// by the area, not here.
int CQVVirtualMachineCommands::ExecuteCommandGetObjectInArea(int command, int argumentCount) {
    uint32_t id = kNoSearchResult;
    int32_t mask = kAnyObjectType;
    if ((argumentCount > 0 && !g_pVirtualMachine->StackPopObject(&id)) ||
        (argumentCount > 1 && !g_pVirtualMachine->StackPopInteger(&mask))) {
        return kPopFailed;
    }
    CQVSArea* area = m_pServerApp != nullptr ? m_pServerApp->GetAreaByGameObjectID(id) : nullptr;
    if (area == nullptr && m_pServerApp != nullptr) {
        const uint32_t callerId = GetCurrentCaller();
        area = m_pServerApp->GetAreaByGameObjectID(callerId);
        if (area == nullptr) {
            CQVSObject* caller = PlacedObject(callerId);
            area = caller != nullptr ? caller->GetArea() : nullptr;
        }
    }
    if (area == nullptr) {
        return PushObject(kNoSearchResult);
    }
    uint64_t next = kNoSearchResult;
    int more = command == kAreaFirst ? area->GetFirstObjectInArea(&next) : area->GetNextObjectInArea(&next);
    while (more) {
        CGameObject* object = m_pServerApp->GetGameObject(next);
        // Unlike MaskAccepts this has no shortcut for the full mask, so objects whose type has no
        // bit are passed over even with 32767. Ids that no longer lead to an object are skipped as
        // well.
        if (object != nullptr && (mask & TypeMaskBit(object->m_nObjectType)) != 0) {
            return PushObject(next);
        }
        // Goes on with the next object for both commands, since starting over with the first one
        // would repeat the same rejected object.
        more = area->GetNextObjectInArea(&next);
    }
    return PushObject(kNoSearchResult);
}

int CQVVirtualMachineCommands::ExecuteCommandGetObjectByTag(int, int) {
    CQelString tag;
    int32_t nth = 0;
    if (!g_pVirtualMachine->StackPopString(&tag) || !g_pVirtualMachine->StackPopInteger(&nth)) {
        return kPopFailed;
    }
    CQVSModule* module = m_pServerApp != nullptr ? m_pServerApp->GetModule() : nullptr;
    // The tag is lower-cased for the lookup, while nth is handed on as the script gave it.
    return PushObject(module != nullptr ? module->FindObjectByTagOrdinal(tag.LowerCase(), nth) : kNoSearchResult);
}

int CQVVirtualMachineCommands::ExecuteCommandGetWaypointByTag(int, int) {
    CQelString tag;
    if (!g_pVirtualMachine->StackPopString(&tag)) {
        return kPopFailed;
    }
    CQVSModule* module = m_pServerApp != nullptr ? m_pServerApp->GetModule() : nullptr;
    return PushObject(module != nullptr ? module->GetWaypoint(tag.LowerCase()) : kNoSearchResult);
}

// Follows the link of a trigger or door to its destination. Objects of other kinds have no link
// here and give no result.
int CQVVirtualMachineCommands::ExecuteCommandGetWaypointByTrigger(int, int) {
    uint32_t id = kNoSearchResult;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* object = PlacedObject(id);
    if (CQVSTrigger* trigger = object != nullptr ? object->AsQVSTrigger() : nullptr) {
        CQVSModule* module = m_pServerApp->GetModule();
        if (module == nullptr) {
            return PushObject(kNoSearchResult);
        }
        // The flag value 2 means the link names a waypoint. With other values the tag is looked up
        // among the module's objects, with ordinal 0.
        return PushObject(trigger->m_nLinkedToFlags == 2 ? module->GetWaypoint(trigger->m_sLinkedTo)
                                                         : module->FindObjectByTagOrdinal(trigger->m_sLinkedTo, 0));
    }
    if (CQVSDoor* door = object != nullptr ? object->AsQVSDoor() : nullptr) {
        CQVSObject* linked = door->GetLinkedObject();
        return PushObject(linked != nullptr ? linked->m_idSelf : kNoSearchResult);
    }
    return PushObject(kNoSearchResult);
}

int CQVVirtualMachineCommands::ExecuteCommandGetNearestMine(int, int) {
    uint32_t id = kNoSearchResult;
    int32_t detectedOnly = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&detectedOnly)) {
        return kPopFailed;
    }
    CQVSObject* creature = PlacedObject(id);
    CQVSArea* area = creature != nullptr ? creature->GetArea() : nullptr;
    if (area == nullptr) {
        return PushObject(kNoSearchResult);
    }
    // A plain scan of the area's trap list that keeps the closest mine so far. Squared distances
    // give the same order as real ones. Because the comparison is strict, the earlier entry wins a
    // tie.
    uint64_t best = kNoSearchResult;
    float bestDistance = kMineReach;
    for (int i = 0; i < area->m_aTrapObjects.m_nCount; ++i) {
        CQVSObject* mine = PlacedObject(static_cast<uint32_t>(area->m_aTrapObjects[i]));
        // The filter applies for the value 1 exactly; other values accept undetected mines too.
        if (mine == nullptr || (detectedOnly == 1 && !MineDetectedBy(mine, creature->m_idSelf))) {
            continue;
        }
        const float distance = Squared(mine->m_vPosition - creature->m_vPosition);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = mine->m_idSelf;
        }
    }
    return PushObject(best);
}

// Rolls a point in a square around the creature and takes it if a direct line leads there.
// Otherwise it shortens the distance, and later turns, for up to 22 tries. If none succeeds the
// result is the creature's own position.
int CQVVirtualMachineCommands::ExecuteCommandGetRandomDestination(int, int) {
    uint32_t id = kNoSearchResult;
    int32_t range = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&range)) {
        return kPopFailed;
    }
    CQVSCreature* creature = m_pServerApp != nullptr ? m_pServerApp->GetCreatureByGameObjectID(id) : nullptr;
    CQVSArea* area = creature != nullptr ? creature->GetArea() : nullptr;
    if (area == nullptr) {
        return PushResult(g_pVirtualMachine->StackPushVector(Vector(0.0f, 0.0f, 0.0f)));
    }
    const Vector start = creature->m_vPosition;
    // Without a spread there is nowhere else to go.
    if (range <= 0) {
        return PushResult(g_pVirtualMachine->StackPushVector(start));
    }
    // Computed in 64 bits so that doubling a large range cannot overflow. A range of 10 gives a
    // spread of 20, so a non-negative random value becomes an offset from -10 to 9.
    const long long spread = 2LL * range;
    Vector dest = start;
    dest.x = start.x + static_cast<float>(static_cast<long long>(rand_wincompatible()) % spread - range);
    dest.y = start.y + static_cast<float>(static_cast<long long>(rand_wincompatible()) % spread - range);
    // Done after x and y are set, because the height is looked up for that spot.
    dest.z = area->ComputeHeight(dest, 1);
    Vector dir = UnitOrZero(dest - start);
    const float first = Length(dest - start, 0);
    float dist = first;
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(creature->m_pcPathfindInformation);
    CQVSArea::SearchState* saved = area->m_pCurrentSearchState;
    // The line test runs with the creature's own search state. It is a local variable, so the
    // saved pointer must be put back before returning; the loop is therefore left by break and not
    // by return.
    area->m_pCurrentSearchState = &state;
    Vector result = start;
    for (int attempt = 0; attempt < kDestinationTries; ++attempt) {
        if (area->TestDirectLine(start, dest, creature->PersonalSpace(), creature->WalkerHeight(), nullptr) == 1) {
            result = dest;
            break;
        }
        // Starting at 10, the tries go to 10, 7.5, 5.6, 4.2 and 3.2. The next step, 2.4, is below
        // 2.5, so the direction changes and the distance goes back to 10.
        dist *= 0.75f;
        if (dist < 2.5f) {
            // Picks at random between turning back and a quarter turn to either side. The quarter
            // turns also drop the height part of the direction.
            switch (rand_wincompatible() % 3) {
                case 0: dir = dir * -1.0f; break;
                case 1: dir = Vector(-dir.y, dir.x, 0.0f); break;
                default: dir = Vector(dir.y, -dir.x, 0.0f); break;
            }
            dist = first;
        }
        dest = start + dir * dist;
        // A distance below 2.5 was just reset to the first one, so this can be true only if the
        // first roll itself landed less than 1 unit away. Further tries would then be pointless,
        // and the start is returned.
        if (dist < 1.0f) {
            break;
        }
    }
    area->m_pCurrentSearchState = saved;
    return PushResult(g_pVirtualMachine->StackPushVector(result));
}

int CQVVirtualMachineCommands::ExecuteCommandHasLineOfSight(int, int) {
    Vector from;
    Vector to;
    uint32_t first = kNoSearchResult;
    uint32_t second = kNoSearchResult;
    if (!g_pVirtualMachine->StackPopVector(&from) || !g_pVirtualMachine->StackPopVector(&to) ||
        !g_pVirtualMachine->StackPopObject(&first) || !g_pVirtualMachine->StackPopObject(&second)) {
        return kPopFailed;
    }
    const uint32_t callerId = GetCurrentCaller();
    CQVSArea* area = m_pServerApp != nullptr ? m_pServerApp->GetAreaByGameObjectID(callerId) : nullptr;
    if (area == nullptr) {
        CQVSObject* caller = PlacedObject(callerId);
        // If the caller is not an area itself, only a creature, door or placeable supplies one.
        // For other callers the answer is 0, as without any area.
        const int kind = caller != nullptr && (caller->AsQVSCreature() != nullptr || caller->AsQVSDoor() != nullptr ||
                                               caller->AsQVSPlaceable() != nullptr);
        area = kind ? caller->GetArea() : nullptr;
    }
    if (area == nullptr) {
        return PushInteger(0);
    }
    return PushInteger(area->ClearLineOfSight(from, to, nullptr, nullptr, first, second, 0, 0) ? 1 : 0);
}

// Returns 0 when either object is missing, so a script cannot tell that case from two objects on
// the same spot. The areas of the two objects are not compared here.
int CQVVirtualMachineCommands::ExecuteCommandGetDistanceBetween(int command, int) {
    uint32_t a = kNoSearchResult;
    uint32_t b = kNoSearchResult;
    if (!g_pVirtualMachine->StackPopObject(&a) || !g_pVirtualMachine->StackPopObject(&b)) {
        return kPopFailed;
    }
    // The module and areas have no place: they count as no object.
    CQVSObject* first = PlacedObject(a);
    CQVSObject* second = PlacedObject(b);
    const float distance =
        first != nullptr && second != nullptr
            ? Length(first->m_vPosition - second->m_vPosition, command == kDistance2D)
            : 0.0f;
    return PushResult(g_pVirtualMachine->StackPushFloat(distance));
}

int CQVVirtualMachineCommands::ExecuteCommandGetDistanceBetweenLocations(int command, int) {
    void* a = nullptr;
    void* b = nullptr;
    if (!g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_LOCATION, &a)) {
        return kPopFailed;
    }
    // Owned before the second pop, so the first location is released if that pop fails.
    std::unique_ptr<CScriptLocation> first(static_cast<CScriptLocation*>(a));
    if (!g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_LOCATION, &b)) {
        return kPopFailed;
    }
    std::unique_ptr<CScriptLocation> second(static_cast<CScriptLocation*>(b));
    // A missing location counts as the point (0, 0, 0).
    const Vector p = first != nullptr ? first->m_vPosition : Vector(0.0f, 0.0f, 0.0f);
    const Vector q = second != nullptr ? second->m_vPosition : Vector(0.0f, 0.0f, 0.0f);
    return PushResult(g_pVirtualMachine->StackPushFloat(Length(p - q, command == kLocationDistance2D)));
}

int CQVVirtualMachineCommands::ExecuteCommandGetDistanceToObject(int command, int) {
    uint32_t id = kNoSearchResult;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* caller = PlacedObject(GetCurrentCaller());
    CQVSObject* object = PlacedObject(id);
    // Positions in different areas cannot be compared. The answer -1 marks this and a missing
    // object, as 0 is a real distance.
    if (caller == nullptr || object == nullptr || caller->m_oidArea != object->m_oidArea) {
        return PushResult(g_pVirtualMachine->StackPushFloat(-1.0f));
    }
    const float distance = Length(object->m_vPosition - caller->m_vPosition, command == kDistanceToObject2D);
    return PushResult(g_pVirtualMachine->StackPushFloat(distance));
}

// Answers from the visibility list of the second argument, which must be a creature, about the
// first. A target that is not in that list counts as neither seen nor heard.
int CQVVirtualMachineCommands::ExecuteCommandGetObjectVisibility(int command, int) {
    uint32_t targetId = kNoSearchResult;
    uint32_t perceiverId = kNoSearchResult;
    if (!g_pVirtualMachine->StackPopObject(&targetId) || !g_pVirtualMachine->StackPopObject(&perceiverId)) {
        return kPopFailed;
    }
    CQVSCreature* perceiver =
        m_pServerApp != nullptr ? m_pServerApp->GetCreatureByGameObjectID(perceiverId) : nullptr;
    CQVVisibilityNode* node = perceiver != nullptr ? perceiver->GetVisibleListElement(targetId) : nullptr;
    if (node == nullptr) {
        return PushInteger(0);
    }
    return PushInteger(command == kVisibilitySeen ? node->GetSeen() : node->GetHeard());
}

int CQVVirtualMachineCommands::ExecuteCommandGetObjectType(int, int) {
    uint32_t id = kNoSearchResult;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CGameObject* object = m_pServerApp != nullptr && id != kNoSearchResult ? m_pServerApp->GetGameObject(id) : nullptr;
    // The comparison relies on the numeric order of the type constants: the area type and those
    // below it are reported as 0.
    if (object == nullptr || object->m_nObjectType <= CGameObject::OBJECT_TYPE_AREA) {
        return PushInteger(0);
    }
    // The result is the same bit the search masks use, such as 8 for a door, so a script can
    // compare the two. A type without a bit gives 32767.
    const int bit = TypeMaskBit(object->m_nObjectType);
    return PushInteger(bit != 0 ? bit : kAnyObjectType);
}
