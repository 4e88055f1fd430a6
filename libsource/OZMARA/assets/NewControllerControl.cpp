// Sampling keyed controllers and applying them to part instances.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "AnimRun.h"
#include "Gob.h"
#include "MaxTree.h"
#include "MdlNodeEmitter.h"
#include "MdlNodeLight.h"
#include "MdlNodeMeshKinds.h"
#include "NewController.h"
#include "Part.h"
#include "Scalar.h"

// Multiplied into position keys only, inside GetVectorValue; a base that Control adds later is not
// scaled.
float position_scale_factor = 1.0f;

AnimRun* AnimRun::m_pTraceRun = nullptr;
int AnimRun::m_AnimFlags = 0;
float AnimRun::m_AnimLength = 0.0f;

namespace {

// The pool holds 32-bit words; copying the bits reads one as a float without breaking aliasing
// rules. The index is not checked, so callers test the key range first.
float FloatAt(const MdlNode* node, int index) {
    float value;
    std::memcpy(&value, &node->m_pControllerData.items[index], sizeof(value));
    return value;
}

Vector VectorAt(const MdlNode* node, int index) {
    return Vector(FloatAt(node, index), FloatAt(node, index + 1), FloatAt(node, index + 2));
}

// Floats of value per key.
int ValueWidth(const NewController& controller) {
    // A Bezier key stores its value followed by two tangents of the same size, hence 3 floats
    // instead of 1 and 9 instead of 3. Width 0 marks an unknown kind, which KeysInRange turns
    // down.
    switch (controller.ValueKind()) {
        case NewController::kFloat:
            return controller.IsBezier() ? 3 : 1;
        case NewController::kVector:
            return controller.IsBezier() ? 9 : 3;
        case NewController::kQuaternion:
            return 4;
        case NewController::kCompressedQuaternion:
            return 1;
        default:
            return 0;
    }
}

Quaternion QuaternionKey(const NewController& controller, const MdlNode* node, int key) {
    const int at = controller.m_nDataIndex + key * ValueWidth(controller);
    if (controller.ValueKind() == NewController::kCompressedQuaternion)
        return DecompressQuaternion(node->m_pControllerData[at]);
    // Keys hold x, y, z, w.
    return Quaternion(FloatAt(node, at + 3), FloatAt(node, at), FloatAt(node, at + 1), FloatAt(node, at + 2));
}

// The rest value a float or vector controller adds.
bool BaseFloat(const NewController& controller, const MdlNode* node, float* value) {
    if (controller.m_nBase == 16)
        *value = node->m_vPosition.x;
    else if (controller.m_nBase == 28)
        *value = node->m_qOrientation.w;
    else
        return false;
    return true;
}

bool BaseVector(const NewController& controller, const MdlNode* node, Vector* value) {
    if (controller.m_nBase == 16)
        *value = node->m_vPosition;
    else if (controller.m_nBase == 28)
        *value = Vector(node->m_qOrientation.w, node->m_qOrientation.x, node->m_qOrientation.y);
    else
        return false;
    return true;
}

// The field of the part a resolved controller drives; one of the three
// outputs is set, or none when the part has no such field.
struct Field {
    float* f = nullptr;
    Vector* v = nullptr;
    Quaternion* q = nullptr;
    unsigned char* flag = nullptr;  // the emitter's detonate flag
};

Field ResolveField(Part* part, uint32_t type) {
    Field field;
    if (type == NewController::kDrivesNothing)
        return field;
    // The same code means different fields in different tables: 100 is a light's vertical
    // displacement but a mesh's self-illumination colour. The high 16 bits therefore pick the
    // table before the low 16 are read as a code.
    const int table = static_cast<int>(type >> 16);
    const int code = static_cast<int>(type & 0xFFFF);
    switch (table) {
        case kControllerTableCommon:
            if (code == 8)
                field.v = &part->m_vPosition;
            else if (code == 20)
                field.q = &part->m_qOrientation;
            else if (code == 36)
                field.f = &part->m_fScale;
            break;
        case kControllerTableLight:
            if (PartLight* light = part->AsPartLight()) {
                if (code == 76)
                    field.v = &light->m_vColor;
                else if (code == 88)
                    field.f = &light->m_fRadius;
                else if (code == 96)
                    field.f = &light->m_fShadowRadius;
                else if (code == 100)
                    field.f = &light->m_fVerticalDisplacement;
                else if (code == 140)
                    field.f = &light->m_fMultiplier;
            }
            break;
        case kControllerTableMesh:
            if (PartTriMesh* mesh = part->AsPartTriMesh()) {
                if (code == 100)
                    field.v = &mesh->m_vSelfIllumColor;
                else if (code == 132)
                    field.f = &mesh->m_fAlpha;
            }
            break;
        case kControllerTableEmitter:
            if (PartEmitter* emitter = part->AsPartEmitter()) {
                if (code == 284)
                    field.v = &emitter->m_vColorMid;
                else if (code == 380)
                    field.v = &emitter->m_vColorEnd;
                else if (code == 392)
                    field.v = &emitter->m_vColorStart;
                else if (code == 502)
                    field.flag = &emitter->m_bDetonate;
                else
                    field.f = PartEmitter::FloatSlot(emitter, code);
            }
            break;
        default:
            break;
    }
    return field;
}

bool IsMeshNode(const MdlNode* node) {
    return (node->m_nTypeFlags & MdlNode::MDLNODE_TRIMESH_ID) == MdlNode::MDLNODE_TRIMESH_ID;
}

// The model a node belongs to (through its animation), or null.
Model* ModelOf(const MdlNode* node) {
    MaxTree* owner = node->m_pOwner;
    if (owner != nullptr && owner->AsAnimation() != nullptr)
        owner = owner->AsAnimation()->m_pModel;
    return owner != nullptr ? owner->AsModel() : nullptr;
}

}  // namespace

// Unpacks 11 bits of x, 11 of y and 10 of z, each mapped to about -1 to 1, and rebuilds w from the
// unit length. Fields of 1023, 1023 and 511 give three zeros and w = 1, the identity. Dropping the
// sign of w loses nothing, as q and -q are the same rotation.
Quaternion DecompressQuaternion(uint32_t word) {
    float x = static_cast<float>(word & 0x7FF) / 1023.0f - 1.0f;
    float y = static_cast<float>((word >> 11) & 0x7FF) / 1023.0f - 1.0f;
    float z = static_cast<float>(word >> 22) / 511.0f - 1.0f;
    const float s = x * x + y * y + z * z;
    // Past a squared length of 1 the root would be NaN, so w becomes 0 and the rest is scaled to
    // unit length: x = y = 1, z = 0 gives s = 2 and (0, 0.707, 0.707, 0).
    if (s <= 1.0f)
        return Quaternion(std::sqrt(1.0f - s), x, y, z);
    const float length = std::sqrt(s);
    return Quaternion(0.0f, x / length, y / length, z / length);
}

// The value samplers call this before they read. Zero keys count as out of range, so a true result
// also promises a first and a last key.
bool NewController::KeysInRange(const MdlNode* node) const {
    const int width = ValueWidth(*this);
    if (node == nullptr || m_nKeys == 0 || width == 0)
        return false;
    // 64-bit sums keep large indices and key counts from overflowing before the comparison.
    const long long floats = node->m_pControllerData.count;
    return static_cast<long long>(m_nTimeIndex) + m_nKeys <= floats &&
           static_cast<long long>(m_nDataIndex) + static_cast<long long>(m_nKeys) * width <= floats;
}

// Index becomes the first key at or after time, from 0 up to and including m_nKeys, which means
// past the last key. At both ends alpha stays 1 and callers must handle them apart. In between,
// alpha is the fraction of the way from key index - 1: keys 0, 1, 3 at time 2 give index 2 and
// alpha (2 - 1) / (3 - 1) = 0.5.
void NewController::GetKeyIndexAndAlpha(float time, const MdlNode* node, int* index, float* alpha) const {
    *index = 0;
    *alpha = 1.0f;
    if (m_nKeys == 0 || node == nullptr || m_nTimeIndex + m_nKeys > node->m_pControllerData.count)
        return;
    // Key times ascend: the first key not before the time. A NaN time
    // compares false with every key and stays at 0.
    const uint32_t* first = node->m_pControllerData.items + m_nTimeIndex;
    const uint32_t* found = std::lower_bound(first, first + m_nKeys, time, [](uint32_t bits, float t) {
        float key;
        std::memcpy(&key, &bits, sizeof(key));
        return t > key;
    });
    *index = static_cast<int>(found - first);
    // The search leaves before < time <= after, so the divisor is positive even where two keys
    // share a time.
    if (*index > 0 && *index < m_nKeys) {
        const float before = FloatAt(node, m_nTimeIndex + *index - 1);
        const float after = FloatAt(node, m_nTimeIndex + *index);
        *alpha = (time - before) / (after - before);
    }
}

// Returns false and leaves value alone for another kind or a bad range. Times outside the keys
// hold the first or last key rather than extrapolate.
bool NewController::GetFloatValue(float time, const MdlNode* node, float* value) const {
    if (ValueKind() != kFloat || !KeysInRange(node))
        return false;
    const int width = ValueWidth(*this);
    int index = 0;
    float alpha = 1.0f;
    GetKeyIndexAndAlpha(time, node, &index, &alpha);
    if (index == 0 || index >= m_nKeys) {
        *value = FloatAt(node, m_nDataIndex + (index == 0 ? 0 : m_nKeys - 1) * width);
        return true;
    }
    const int before = m_nDataIndex + (index - 1) * width;
    const int after = m_nDataIndex + index * width;
    if (IsBezier()) {
        // A Bezier key lies as value, incoming tangent, outgoing tangent, the tangents relative to
        // the value. The segment takes the outgoing tangent of the earlier key and the incoming
        // one of the later: p0 = 0 with +1 and p3 = 4 with -1 give inner points 1 and 3.
        const float p0 = FloatAt(node, before);
        const float p3 = FloatAt(node, after);
        // From p0 to p3 with the inner points p1 and p2.
        *value = InterpolateBezier(p0, p3, p0 + FloatAt(node, before + 2), p3 + FloatAt(node, after + 1), alpha);
    } else {
        *value = (1.0f - alpha) * FloatAt(node, before) + alpha * FloatAt(node, after);
    }
    return true;
}

bool NewController::GetVectorValue(float time, const MdlNode* node, Vector* value) const {
    if (ValueKind() != kVector || !KeysInRange(node))
        return false;
    const int width = ValueWidth(*this);
    int index = 0;
    float alpha = 1.0f;
    GetKeyIndexAndAlpha(time, node, &index, &alpha);
    Vector result;
    if (index == 0 || index >= m_nKeys) {
        result = VectorAt(node, m_nDataIndex + (index == 0 ? 0 : m_nKeys - 1) * width);
    } else {
        const int before = m_nDataIndex + (index - 1) * width;
        const int after = m_nDataIndex + index * width;
        const Vector p0 = VectorAt(node, before);
        const Vector p3 = VectorAt(node, after);
        // The same key layout, three floats wide: value at 0, incoming tangent at 3, outgoing at
        // 6.
        if (IsBezier()) {
            result = InterpolateBezier(p0, p3, p0 + VectorAt(node, before + 6), p3 + VectorAt(node, after + 3), alpha);
        } else {
            for (int i = 0; i < 3; ++i)
                result[i] = (1.0f - alpha) * p0[i] + alpha * p3[i];
        }
    }
    // Scaling after sampling covers held and interpolated keys alike; other vectors, such as
    // colours, stay as stored.
    if (Code() == kPosition)
        result *= position_scale_factor;
    *value = result;
    return true;
}

bool NewController::GetQuaternionValue(float time, const MdlNode* node, Quaternion* value) const {
    if ((ValueKind() != kQuaternion && ValueKind() != kCompressedQuaternion) || !KeysInRange(node))
        return false;
    int index = 0;
    float alpha = 1.0f;
    GetKeyIndexAndAlpha(time, node, &index, &alpha);
    if (index == 0 || index >= m_nKeys)
        *value = QuaternionKey(*this, node, index == 0 ? 0 : m_nKeys - 1);
    else
        *value = slerp(QuaternionKey(*this, node, index - 1), QuaternionKey(*this, node, index), alpha);
    return true;
}

bool NewController::GetQuaternionFromIndexLocation(int location, const MdlNode* node, Quaternion* value) const {
    if ((ValueKind() != kQuaternion && ValueKind() != kCompressedQuaternion) || !KeysInRange(node))
        return false;
    // The location counts from 1 and is clamped: with 5 keys, 3 picks key 2, 0 picks key 0 and 9
    // picks key 4. Zero keys are already ruled out, so the upper bound is not -1.
    const int key = std::min(std::max(location - 1, 0), m_nKeys - 1);
    *value = QuaternionKey(*this, node, key);
    return true;
}

// Samples the controller at time and mixes it into the driven field. Weight 1 takes the new value
// and weight 0 the old; 0.25 with new 8 and old 4 gives 0.25 * 8 + 0.75 * 4 = 5.
void NewController::Control(Part* part, MdlNode* node, float fromTime, float time, float weight) {
    const int kind = ValueKind();
    // Kind and range are settled here, which is why the results of the samplers further down are
    // not tested.
    if (part == nullptr || kind == 0 || kind > 4 || !KeysInRange(node))
        return;
    // Must run before ResolveField, which reads m_nType as a resolved table and code.
    ResolveController(*this, node->m_nTypeFlags);
    const Field field = ResolveField(part, m_nType);
    // A fromTime below -95 is no time to sample: it asks to blend from the value now in the part.
    const bool blendFromContent = fromTime < -95.0f;
    if (kind == kFloat && (field.f != nullptr || field.flag != nullptr)) {
        float base = 0.0f;
        const bool hasBase = BaseFloat(*this, node, &base);
        float now = 0.0f;
        GetFloatValue(time, node, &now);
        if (hasBase)
            now += base;
        float old = 0.0f;
        // Content read from the part gets no base: it may already hold the one an earlier call
        // added, and adding it again would build up.
        if (blendFromContent) {
            old = field.f != nullptr ? *field.f : static_cast<float>(*field.flag);
        } else {
            GetFloatValue(fromTime, node, &old);
            if (hasBase)
                old += base;
        }
        const float blended = weight * now + (1.0f - weight) * old;
        if (field.f != nullptr)
            *field.f = blended;
        else
            *field.flag = blended != 0.0f ? 1 : 0;  // non-zero detonates
        // Driving the scale of a mesh node can also turn its rendering on, if the model's class
        // bits ask for it. This writes to the node, not the part, and nothing here turns it off
        // again.
        if (field.f == &part->m_fScale && IsMeshNode(node)) {
            Model* model = ModelOf(node);
            MdlNodeTriMesh* mesh = node->AsMdlNodeTriMesh();
            if (model != nullptr && mesh != nullptr && (model->m_nClassBits & Model::kClassScaleRenders) != 0)
                mesh->m_bRender = 1;
        }
    } else if (kind == kVector && field.v != nullptr) {
        Vector base;
        const bool hasBase = BaseVector(*this, node, &base);
        Vector now;
        GetVectorValue(time, node, &now);
        if (hasBase)
            now += base;
        Vector old = *field.v;
        if (!blendFromContent) {
            GetVectorValue(fromTime, node, &old);
            if (hasBase)
                old += base;
        }
        for (int i = 0; i < 3; ++i)
            (*field.v)[i] = weight * now[i] + (1.0f - weight) * old[i];
    } else if ((kind == kQuaternion || kind == kCompressedQuaternion) && field.q != nullptr) {
        // Rotations take no base, and slerp in place of the component blend keeps the result a
        // rotation.
        Quaternion now;
        GetQuaternionValue(time, node, &now);
        Quaternion old = *field.q;
        if (!blendFromContent)
            GetQuaternionValue(fromTime, node, &old);
        *field.q = slerp(old, now, weight);
    }
}

// Sends one key to the part's gob, completing it with the node's other controllers sampled at the
// same time; float kinds send nothing. The report points at locals, so its pointers hold only
// until DoEvent returns.
void ReportKey(NewController& controller, Part* part, MdlNode* node, int key, float delta) {
    if (part == nullptr || part->m_pGob == nullptr || !controller.KeysInRange(node) || key < 0 ||
        key >= controller.m_nKeys)
        return;
    const float time = FloatAt(node, controller.m_nTimeIndex + key);
    KeyReport report{delta, nullptr, nullptr, 0};
    Vector position;
    Quaternion orientation;
    const int kind = controller.ValueKind();
    if (kind == NewController::kQuaternion || kind == NewController::kCompressedQuaternion) {
        controller.GetQuaternionValue(time, node, &orientation);
        report.m_pOrientation = &orientation;
        for (int i = 0; i < node->m_pControllers.count; ++i) {
            NewController& other = node->m_pControllers[i];
            if (&other != &controller && other.Code() == NewController::kPosition &&
                other.GetVectorValue(time, node, &position)) {
                report.m_pPosition = &position;
                break;
            }
        }
    } else if (kind == NewController::kVector) {
        controller.GetVectorValue(time, node, &position);
        report.m_pPosition = &position;
        report.m_bVector = 1;
        // The fallback when no orientation controller yields a value, since a failed sample leaves
        // this untouched.
        orientation = part->m_qOrientation;
        for (int i = 0; i < node->m_pControllers.count; ++i) {
            NewController& other = node->m_pControllers[i];
            if (&other != &controller && other.Code() == NewController::kOrientation &&
                other.GetQuaternionValue(time, node, &orientation))
                break;
        }
        report.m_pOrientation = &orientation;
    } else {
        return;
    }
    part->m_pGob->DoEvent("ReportKey", &report);
}

// Reports the keys passed between the two times, each with the time since the one before, then
// what is left of DeltaT.
void ReportKeys(NewController& controller, Part* part, MdlNode* node, float from, float to) {
    if (part == nullptr || part->m_pGob == nullptr || (AnimRun::m_AnimFlags & 1) != 0)
        return;
    float reported = 0.0f;
    if (controller.KeysInRange(node)) {
        const int keys = controller.m_nKeys;
        auto keyTime = [&](int k) { return FloatAt(node, controller.m_nTimeIndex + k); };
        const float a = std::max(0.0f, from);
        const float b = std::min(AnimRun::m_AnimLength, to);
        int i = 0, j = 0;
        float alpha = 1.0f;
        // The span is half-open: a key exactly at its start is reported and one exactly at its end
        // is left for the next call, so back-to-back spans report it once.
        controller.GetKeyIndexAndAlpha(a, node, &i, &alpha);
        controller.GetKeyIndexAndAlpha(b, node, &j, &alpha);
        auto report = [&](int k, float delta) {
            reported += delta;
            ReportKey(controller, part, node, k, delta);
        };
        // Keys 2, 5, 9 and a span from 3 to 6 give i = 1 and j = 2: key 5 goes out with delta 5 -
        // 3 = 2.
        if (b > a) {
            for (int k = i; k < j; ++k)
                report(k, keyTime(k) - (k == i ? a : keyTime(k - 1)));
        } else {
            // Time wrapped: the keys from a to the end come first, then those from the start up to
            // b. Equal a and b also land here and report a whole round.
            for (int k = i; k < keys; ++k)
                report(k, keyTime(k) - (k == i ? a : keyTime(k - 1)));
            // The time from the last key, or from a if none followed, to the end is carried into
            // the first key after the wrap. Keys 0.5, 5, 9, length 10, from 8 to 1: key 9 gets 1,
            // rest is 1, key 0.5 gets 0.5 + 1 = 1.5.
            const float last = i == keys ? a : keyTime(keys - 1);
            const float rest = AnimRun::m_AnimLength - last;
            for (int k = 0; k < j; ++k)
                report(k, k == 0 ? keyTime(0) + rest : keyTime(k) - keyTime(k - 1));
        }
    }
    // Closes with null pointers and the time after the last key; in the wrapped example with
    // DeltaT 3 that is 3 - 2.5 = 0.5. With no key passed it carries the whole DeltaT.
    KeyReport final{DeltaT - reported, nullptr, nullptr,
                    static_cast<unsigned char>(controller.ValueKind() == NewController::kVector ? 1 : 0)};
    part->m_pGob->DoEvent("ReportKey", &final);
}
