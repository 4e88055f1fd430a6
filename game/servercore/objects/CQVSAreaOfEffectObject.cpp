/*
 * Sets up zones, places them in an area and answers geometric questions about them. A zone gets
 * its shape and scripts from a table row, its save DC and level from its creator, and may be tied
 * to a target object. AddToArea then registers it and starts creature tracking, which
 * RemoveFromArea ends. Membership is kept on the creature's side, in its list of zones, and
 * entering or leaving is reported as an event posted back to the zone. GetPosition is the shared
 * source of the centre, because an attached circle takes its target's position instead of its own.
 */
#include "CQVSAreaOfEffectObject.h"

#include <algorithm>
#include <cmath>

#include "C2DA.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQelTimers.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "Intersect.h"

CQVSAreaOfEffectObject::Calls CQVSAreaOfEffectObject::s_cCalls = {};

namespace {

// The zones a creature stands in; null for any other object.
CQelArrayList<uint64_t>* StandsIn(CQVSObject* object) {
    CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
    return creature != nullptr ? &creature->m_lstSubAreas : nullptr;
}

// The zones attached to a creature; null for any other object.
CQelArrayList<uint64_t>* Attached(CQVSObject* object) {
    CQVSCreature* creature = object != nullptr ? object->AsQVSCreature() : nullptr;
    return creature != nullptr ? &creature->m_lstAttachedAreaOfEffects : nullptr;
}

const int kAreaOfEffectObjectInnateColumn = 3;
const uint8_t kAreaOfEffectObjectCasterClassByPower = 254;

// The creature's level in the class it casts with; for a power cast by its
// own level (class byte 254 and above), twice the power's innate level
// less one.
int32_t SpellLevel(CQVSCreature* creature, uint32_t powerId) {
    // Class bytes below 254 name a real class. Otherwise a power with innate level 3, for example,
    // gives 2 * 3 - 1 = 5. Without stats or a known power the level is 0.
    const uint8_t casterClass = creature->m_nLastSpellClass;
    if (casterClass < kAreaOfEffectObjectCasterClassByPower) {
        return creature->m_pStats != nullptr ? creature->m_pStats->GetClassLevel(casterClass, 1) : 0;
    }
    const CQVSpell* power = g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr
                                ? g_pRules->m_pSpellArray->GetSpell(static_cast<int32_t>(powerId))
                                : nullptr;
    return power != nullptr ? 2 * power->m_nClassLevel[kAreaOfEffectObjectInnateColumn] - 1 : 0;
}

// The bounds may come in either order, since a segment can run in either direction.
int Between(float v, float a, float b) {
    return v >= std::min(a, b) && v <= std::max(a, b);
}

}  // namespace

CQVSAreaOfEffectObject::CQVSAreaOfEffectObject(uint64_t id)
    : CQVSObject(OBJECT_TYPE_AREA_OF_EFFECT, id),
      m_nAreaEffectId(0),
      m_nShape(SHAPE_CIRCLE),
      m_nSpellId(0xFFFFFFFF),
      m_fRadius(0.0f),
      m_fWidth(0.0f),
      m_fLength(0.0f),
      m_pCorners(nullptr),
      m_oidCreator(INVALID_OBJECT_ID),
      m_oidTarget(INVALID_OBJECT_ID),
      m_oidLastEntered(INVALID_OBJECT_ID),
      m_oidLastLeft(INVALID_OBJECT_ID),
      m_nSpellSaveDC(14),
      m_nSpellLevel(0),
      m_nLastHeartbeatDay(0),
      m_nLastHeartbeatTime(0),
      m_nDuration(0),
      m_nDurationType(2),
      m_nLastUpdateDay(0),
      m_nLastUpdateTime(0),
      m_nElapsed(0) {
    SetPosition(Vector(0.0f, 0.0f, 0.0f), 0, 1, 0);
    // Stamping the creation time makes the first update measure from now and not from time zero,
    // which could use up a short duration at once.
    WorldTime(m_idSelf, &m_nLastUpdateDay, &m_nLastUpdateTime);
    if (CServerAIMaster* master = AIMaster()) {
        master->AddObject(this, 0);
    }
}

CQVSAreaOfEffectObject::~CQVSAreaOfEffectObject() {
    // Takes the zone off its target's attached list, so the creature does not keep the id of a
    // deleted zone.
    if (CQelArrayList<uint64_t>* list = Attached(LookUpServerObject(m_oidTarget))) {
        list->Remove(m_idSelf);
    }
    // Must run before the corners are freed: it runs exit scripts for creatures inside, and that
    // test reads the corners of a rectangle. If the zone has already left its area, no exit
    // scripts run here.
    RemoveFromArea();
    delete[] m_pCorners;
    m_pCorners = nullptr;
    if (CServerAIMaster* master = AIMaster()) {
        master->RemoveObject(this);
    }
    if (s_cCalls.RemoveObjectFromLookupTable && m_sTag != "") {
        s_cCalls.RemoveObjectFromLookupTable(m_sTag, m_idSelf);
    }
}

void CQVSAreaOfEffectObject::RunZoneScript(int slot) {
    if (s_cCalls.RunScript) {
        s_cCalls.RunScript(m_sScripts[slot], m_idSelf);
    }
}

// Without the table just the row number is stored. A SHAPE entry other than C or R leaves the
// present shape alone. The lower-cased label becomes the tag under which the zone is registered,
// and the destructor unregisters it by that same tag.
void CQVSAreaOfEffectObject::LoadAreaEffect(int32_t row) {
    m_nAreaEffectId = row;
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->m_pPersistentVisualEffectTable
                      : nullptr;
    if (table == nullptr) {
        return;
    }
    CQelString shape;
    table->GetCQelStringEntry(row, CQelString("SHAPE"), &shape);
    if (shape == "C") {
        float radius = 0.0f;
        table->GetFLOATEntry(row, CQelString("RADIUS"), &radius);
        SetShape(SHAPE_CIRCLE, radius, 0.0f);
    } else if (shape == "R") {
        float width = 0.0f;
        float length = 0.0f;
        table->GetFLOATEntry(row, CQelString("WIDTH"), &width);
        table->GetFLOATEntry(row, CQelString("LENGTH"), &length);
        SetShape(SHAPE_RECTANGLE, width, length);
    }
    table->GetCQelStringEntry(row, CQelString("ONENTER"), &m_sScripts[SCRIPT_ON_ENTER]);
    table->GetCQelStringEntry(row, CQelString("HEARTBEAT"), &m_sScripts[SCRIPT_HEARTBEAT]);
    table->GetCQelStringEntry(row, CQelString("ONEXIT"), &m_sScripts[SCRIPT_ON_EXIT]);
    CQelString label;
    table->GetCQelStringEntry(row, CQelString("LABEL"), &label);
    m_sTag = label.LowerCase();
    if (s_cCalls.AddObjectToLookupTable) {
        s_cCalls.AddObjectToLookupTable(m_sTag, m_idSelf);
    }
}

// For a circle, a is the radius and b is ignored; for a rectangle they are width and length.
void CQVSAreaOfEffectObject::SetShape(uint8_t shape, float a, float b) {
    m_nShape = shape;
    if (shape == SHAPE_RECTANGLE) {
        m_fWidth = a;
        m_fLength = b;
        // Half the diagonal, so the circle around the centre encloses the rectangle and serves as
        // a quick first test. Width 6 and length 8 give sqrt(9 + 16) = 5.
        m_fRadius = std::sqrt((a / 2) * (a / 2) + (b / 2) * (b / 2));
        delete[] m_pCorners;
        // The corners are all zero until AddToArea computes them from position and facing.
        m_pCorners = new Vector[4]();
        // A rectangle does not follow a target, so the link is dropped.
        m_oidTarget = INVALID_OBJECT_ID;
    } else if (shape == SHAPE_CIRCLE) {
        m_fRadius = a;
    }
}

// The id is kept even when it names no creature. The power is read from the creator and not from
// m_nSpellId, so the creator must still carry its spell id when this is called. Without one, the
// save DC and level stay as they were.
void CQVSAreaOfEffectObject::SetCreator(uint64_t creatorId) {
    m_oidCreator = creatorId;
    CQVSObject* creature = LookUpServerObject(creatorId);
    if (creature == nullptr || creature->AsQVSCreature() == nullptr) {
        return;
    }
    uint32_t power = creature->GetEffectSpellId();
    if (power == 0xFFFFFFFF) {
        return;
    }
    m_nMetaMagicType = creature->m_nMetaMagicType;
    if (s_cCalls.CalculateSpellSaveDC) {
        m_nSpellSaveDC = s_cCalls.CalculateSpellSaveDC(creature, power);
    }
    m_nSpellLevel = SpellLevel(creature->AsQVSCreature(), power);
}

// Leaves the old target's list before joining the new one, so setting the same target twice still
// leaves a single entry.
void CQVSAreaOfEffectObject::SetTargetObjID(uint64_t id) {
    if (CQelArrayList<uint64_t>* list = Attached(LookUpServerObject(m_oidTarget))) {
        list->Remove(m_idSelf);
    }
    m_oidTarget = id;
    if (CQelArrayList<uint64_t>* list = Attached(LookUpServerObject(id))) {
        list->AddUnique(m_idSelf);
    }
}

void CQVSAreaOfEffectObject::SetDuration(uint8_t durationType, float seconds) {
    m_nDurationType = durationType;
    // Zero or negative seconds change the type but keep the milliseconds already set; 2.5 becomes
    // 2500.
    if (seconds > 0.0f) {
        m_nDuration = static_cast<uint32_t>(seconds * 1000.0f);
    }
}

// If the target of an attached circle is gone, the zone's own last stored position is used.
Vector CQVSAreaOfEffectObject::GetPosition() {
    if (m_oidTarget != INVALID_OBJECT_ID && m_nShape == SHAPE_CIRCLE) {
        if (CQVSObject* target = LookUpServerObject(m_oidTarget)) {
            return target->m_vPosition;
        }
    }
    return m_vPosition;
}

void CQVSAreaOfEffectObject::PlaceCorners() {
    // f points along the length and s is f turned a quarter left, along the width. Facing (1, 0)
    // at the origin with width 4 and length 10, the corners are (5, 2), (5, -2), (-5, -2) and (-5,
    // 2). That is clockwise seen from above, an order InAreaOfEffect relies on.
    Vector f = normalize(m_vOrientation);
    Vector s(-f.y, f.x, 0.0f);
    const Vector& p = m_vPosition;
    const float sw[4] = {1.0f, -1.0f, -1.0f, 1.0f};
    const float sl[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    for (int i = 0; i < 4; ++i) {
        float w = sw[i] * m_fWidth / 2;
        float l = sl[i] * m_fLength / 2;
        m_pCorners[i] = Vector(p.x + w * s.x + l * f.x, p.y + w * s.y + l * f.y, p.z + w * f.z + l * f.z);
    }
}

void CQVSAreaOfEffectObject::AddToArea(CQVSArea* area, float x, float y, float z, int flag) {
    if (area == nullptr) {
        return;
    }
    SetArea(area);
    SetPosition(Vector(x, y, z), 0, 1, 0);
    // The corners use the orientation of this moment, so the facing must be set before the zone is
    // added. They must be in place before UpdateSubAreas tests creatures against them.
    if (m_nShape == SHAPE_RECTANGLE && m_pCorners != nullptr) {
        PlaceCorners();
    }
    area->AddObjectToArea(m_idSelf, flag);
    area->m_aSubAreas.AddUnique(m_idSelf);
    SetAnimation(1);
    UpdateSubAreas(nullptr);
}

void CQVSAreaOfEffectObject::RemoveFromArea() {
    if (CQVSArea* area = GetArea()) {
        // Needs the area pointer, so it comes before SetArea(nullptr). Passing 1 runs the exit
        // scripts at once, while the zone still exists.
        RemoveFromSubAreas(1);
        area->RemoveObjectFromArea(m_idSelf);
        area->m_aSubAreas.Remove(m_idSelf);
    }
    SetArea(nullptr);
    SetPosition(Vector(0.0f, 0.0f, 0.0f), 1, 1, 0);
    SetAnimation(0);
}

// Does nothing unless the zone is attached to a creature and stays in the same area.
void CQVSAreaOfEffectObject::JumpToPoint(CQVSArea* area, const Vector& point) {
    CQVSObject* carrier = LookUpServerObject(m_oidTarget);
    if (carrier == nullptr || carrier->AsQVSCreature() == nullptr || area == nullptr || area != GetArea()) {
        return;
    }
    CQelArrayList<uint64_t>* list = StandsIn(carrier);
    if (list != nullptr) {
        // The carrier's entry is taken out so that it gets no exit event for the jump. Putting it
        // back before UpdateSubAreas makes the carrier count as already inside, so it gets no
        // enter event either.
        list->Remove(m_idSelf);
    }
    RemoveFromSubAreas(0);
    SetPosition(point, 1, 1, 0);
    if (list != nullptr) {
        list->AddUnique(m_idSelf);
    }
    UpdateSubAreas(nullptr);
}

int CQVSAreaOfEffectObject::InAreaOfEffect(const Vector& point) {
    Vector d = point - GetPosition();
    // Height counts here: a point far above the zone is outside, for a rectangle too.
    if (d.x * d.x + d.y * d.y + d.z * d.z > m_fRadius * m_fRadius) {
        return 0;
    }
    if (m_nShape != SHAPE_RECTANGLE || m_pCorners == nullptr) {
        return 1;
    }
    for (int i = 0; i < 4; ++i) {
        const Vector& c = m_pCorners[i];
        const Vector& next = m_pCorners[(i + 1) % 4];
        float gx = point.x - c.x;
        float gy = point.y - c.y;
        float ex = next.x - c.x;
        float ey = next.y - c.y;
        // A positive cross product puts the point left of a clockwise edge, which is outside. With
        // the corners (5, 2) and (5, -2), the origin gives -2 * 0 - (-5) * (-4) = -20 and passes.
        // A point exactly on an edge counts as inside.
        if (gy * ex - gx * ey > 0.0f) {
            return 0;
        }
    }
    return 1;
}

// Tests whether the segment crosses the zone's outline in the ground plane; height is ignored.
int CQVSAreaOfEffectObject::LineSegmentIntersectAreaOfEffect(const Vector& a, const Vector& b) {
    if (m_nShape == SHAPE_RECTANGLE) {
        if (GetArea() == nullptr || m_pCorners == nullptr) {
            return 0;
        }
        Vector crossing;
        for (int i = 0; i < 4; ++i) {
            if (IntersectLineSegments2d(a, b, m_pCorners[i], m_pCorners[(i + 1) % 4], crossing)) {
                return 1;
            }
        }
        return 0;
    }
    Vector c = GetPosition();
    float r = m_fRadius;
    // Puts the line y = m * x + k into the circle's equation and solves for x. From (-10, 0) to
    // (10, 0) with radius 5 at the origin, qa = 1, qb = 0 and qc = -25, so the roots are -5 and 5,
    // both on the segment. A negative discriminant means the line misses the circle.
    if (a.x != b.x) {
        float m = (b.y - a.y) / (b.x - a.x);
        float k = b.y - b.x * m;
        float qa = 1 + m * m;
        float qb = 2 * (m * (k - c.y) - c.x);
        float qc = c.x * c.x + (k - c.y) * (k - c.y) - r * r;
        float disc = qb * qb - 4 * qa * qc;
        if (disc < 0.0f) {
            return 0;
        }
        float root = std::sqrt(disc);
        return Between((-qb - root) / (2 * qa), a.x, b.x) || Between((-qb + root) / (2 * qa), a.x, b.x);
    }
    // A vertical segment has no slope to divide by, so its crossings lie h above and below the
    // centre. An offset of 3 with radius 5 gives h = 4.
    float dx = c.x - a.x;
    if (std::fabs(dx) > r) {
        return 0;
    }
    float h = std::sqrt(r * r - dx * dx);
    return Between(c.y - h, a.y, b.y) || Between(c.y + h, a.y, b.y);
}

void CQVSAreaOfEffectObject::PostZoneEvent(uint16_t type, uint64_t creatureId) {
    CScriptEvent* event =
        s_cCalls.MakeScriptEvent ? s_cCalls.MakeScriptEvent(type, creatureId) : new CScriptEvent();
    // The type is set here as well, because the fallback event is created without one. The queue
    // takes over the event; without an AI master it is deleted here.
    event->m_nType = type;
    if (CServerAIMaster* master = AIMaster()) {
        master->AddEventDeltaTime(0, 0, creatureId, m_idSelf, CServerAIMaster::EVENT_SIGNAL_EVENT, event);
    } else {
        delete event;
    }
}

// Queues the removal instead of deleting at once, because AIUpdate calls this while still working
// on the zone.
void CQVSAreaOfEffectObject::PostDestroy() {
    if (CServerAIMaster* master = AIMaster()) {
        master->AddEventDeltaTime(0, 0, m_idSelf, m_idSelf, CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
    }
}
