// Hit checks and bounds of scene objects.
#include "CHitInfo.h"
#include "Gob.h"
#include "Intersect.h"
#include "MaxTree.h"
#include "OzmTransform.h"
#include "Part.h"

namespace {

// Class bits of a model that hit checks read.
constexpr uint16_t kClassDoor = 0x08;
constexpr uint16_t kClassNeverHit = 0x100;

}  // namespace

COzmObject* Gob::HitCheck(Vector start, Vector end, Vector* hit, CHitInfo* info) {
    return HitCheckFrom(m_pRootPart, m_fObjectScale, start, end, hit, info);
}

// Tests one subtree with scale 1.0 instead of m_fObjectScale. The part must really be a Part,
// since the cast is unchecked, and the bounding sphere test still uses the sphere of the whole
// object.
COzmObject* Gob::HitCheckPart(COzmPart* part, Vector start, Vector end, Vector* hit, CHitInfo* info) {
    if (part == nullptr)
        return nullptr;
    return HitCheckFrom(static_cast<Part*>(part), 1.0f, start, end, hit, info);
}

// Both entry points end here. The cheap rejections (flags, alpha, sphere) run before the walk over
// the parts. Returns this on a hit; on a miss it returns nullptr and leaves hit unwritten.
COzmObject* Gob::HitCheckFrom(Part* part, float scale, Vector start, Vector end, Vector* hit, CHitInfo* info) {
    if (info == nullptr)
        info = &DefaultHitInfo;
    if (m_pModel == nullptr || (m_pModel->m_nClassBits & kClassNeverHit) != 0)
        return nullptr;
    if (info->m_bHonourIgnoreFlag && m_bIgnoreHitCheck)
        return nullptr;
    if (info->m_bSkipFaded) {
        const float alpha = (m_pModel->m_nClassBits & kClassDoor) != 0 ? m_fDoorAlpha : m_fAlpha;
        if (alpha <= mindooralpha)
            return nullptr;
    }
    // The segment moves into object space, where the sphere and the parts are tested. Scale is not
    // undone here: the sphere already includes it and the parts receive it as an argument.
    start = OzmInverseRotate(m_qOrientation, start - m_vPosition);
    end = OzmInverseRotate(m_qOrientation, end - m_vPosition);
    if (SphereIntersect(start, end, m_vSphereCentre, m_fSphereRadius) == 0)
        return nullptr;
    // end doubles as the output, so after a hit it holds the hit point in object space, ready to
    // be turned back to world space.
    if (part == nullptr || part->HitCheck(start, end, &end, info, scale) == nullptr)
        return nullptr;
    end = OzmRotate(m_qOrientation, end) + m_vPosition;
    info->m_vHitPoint = end;
    if (hit != nullptr)
        *hit = end;
    // A normal is a direction, so it is rotated but not offset by the position.
    info->m_vHitNormal = OzmRotate(m_qOrientation, info->m_vHitNormal);
    return this;
}

void Gob::GetBoundingBox(Vector& minimum, Vector& maximum) {
    minimum = m_vBoundingMin;
    maximum = m_vBoundingMax;
}

void Gob::GetMinimumBoundingBox() {
    // Starts as an inverted box, so that the first bounds merged in replace both corners. Without
    // a root part it stays inverted.
    m_vBoundingMin = Vector(10000.0f, 10000.0f, 10000.0f);
    m_vBoundingMax = Vector(-10000.0f, -10000.0f, -10000.0f);
    if (m_pRootPart != nullptr)
        m_pRootPart->GetMinimumBoundingBox(m_vBoundingMin, m_vBoundingMax, m_fObjectScale);
}

void Gob::GetMinimumBoundingBox(Vector& minimum, Vector& maximum) {
    GetMinimumBoundingBox();
    GetBoundingBox(minimum, maximum);
}

// Computes only while the radius is exactly 1.0; any other value is kept. With object scale 2, a
// tree radius of 3 gives 6 times gobspherescaling.
void Gob::GetMinimumSphere() {
    if (m_pRootPart == nullptr || m_fSphereRadius != 1.0f)
        return;
    Vector centre;
    float radius = 0.0f;
    m_pRootPart->GetMinimumSphere(centre, radius);
    m_vSphereCentre = (centre + m_pRootPart->m_vPosition) * m_fObjectScale;
    m_fSphereRadius = m_fObjectScale * radius * gobspherescaling;
}

void Gob::GetMinimumBoundingSphere(Vector& centre, float& radius) {
    GetMinimumSphere();
    centre = m_vSphereCentre;
    radius = m_fSphereRadius;
}
