// The part-tree operations of scene objects: lookups, placing parts,
// grafting and cutting, references, lights and subtree flags.
#include "CQelDebug.h"
#include "Gob.h"
#include "MaxTree.h"
#include "MdlNode.h"
#include "ModelRegistry.h"
#include "OzmTransform.h"
#include "Part.h"
#include "WinRuntimeExtras.h"

namespace {

// Closes the gap by shifting later entries down, so order is kept: removing index 1 from {a, b, c}
// leaves {a, c}. The index must be valid, because the count drops in any case.
template <typename T>
void RemoveEntryAt(List<T>& list, int index) {
    for (int i = index; i + 1 < list.count; ++i)
        list[i] = list[i + 1];
    --list.count;
}

// Visits a parent before its children, and finishes one child's subtree before starting the next.
// A null part is simply an empty tree.
template <typename Visit>
void PreOrder(Part* part, Visit visit) {
    if (part == nullptr)
        return;
    visit(part);
    for (int i = 0; i < part->m_pChildren.count; ++i)
        PreOrder(part->m_pChildren[i], visit);
}

// Visits level by level. The queue grows while the loop reads it, and entries are not taken out,
// so next alone marks the progress.
template <typename Visit>
void BreadthFirst(Part* root, Visit visit) {
    if (root == nullptr)
        return;
    List<Part*> queue;
    queue.Add(root);
    for (int next = 0; next < queue.count; ++next) {
        Part* part = queue[next];
        visit(part);
        for (int i = 0; i < part->m_pChildren.count; ++i)
            queue.Add(part->m_pChildren[i]);
    }
}

}  // namespace

// "root" in any letter case gives the root part, whatever that part is called itself. Other names,
// null included, go to FindPart.
COzmPart* Gob::GetPart(const char* name) {
    if (name != nullptr && _stricmp(name, "root") == 0)
        return m_pRootPart;
    return FindPart(m_pRootPart, name);
}

// Returns -1 when the part is missing or is not an emitter, which keeps that apart from an emitter
// with 0 live particles.
int Gob::GetEmitterParticleCount(const char* name) {
    Part* part = static_cast<Part*>(GetPart(name));
    PartEmitter* emitter = part != nullptr ? part->AsPartEmitter() : nullptr;
    return emitter != nullptr ? emitter->m_pParticles.count : -1;
}

// Places a part by world coordinates, while SetPartLocalPosition stores its values unchanged.
// Returns 0 if the name is not found.
int Gob::SetPartPosition(const char* name, const Vector& position, const Quaternion& orientation) {
    Part* part = static_cast<Part*>(GetPart(name));
    if (part == nullptr)
        return 0;
    // With the part's own transform reset, GetWorld yields the frame that its local values are
    // relative to. For an unrotated frame at (10, 0, 0), a requested position of (12, 0, 0) is
    // stored as (2, 0, 0).
    part->m_vPosition = Vector();
    part->m_qOrientation = Quaternion();
    Vector framePosition;
    Quaternion frameOrientation;
    part->GetWorld(framePosition, frameOrientation);
    part->m_vPosition = OzmInverseRotate(frameOrientation, position - framePosition);
    part->m_qOrientation = normalize(conjugate(frameOrientation) * orientation);
    part->m_bPlacedByCode = 1;
    return 1;
}

int Gob::GetPartPosition(const char* name, Vector& position, Quaternion& orientation) {
    Part* part = static_cast<Part*>(GetPart(name));
    if (part == nullptr)
        return 0;
    part->GetWorld(position, orientation);
    return 1;
}

int Gob::SetPartLocalPosition(const char* name, const Vector& position, const Quaternion& orientation) {
    Part* part = static_cast<Part*>(GetPart(name));
    if (part == nullptr)
        return 0;
    part->m_vPosition = position;
    part->m_qOrientation = orientation;
    part->m_bPlacedByCode = 1;
    return 1;
}

int Gob::GetPartLocalPosition(const char* name, Vector& position, Quaternion& orientation) {
    Part* part = static_cast<Part*>(GetPart(name));
    if (part == nullptr)
        return 0;
    position = part->m_vPosition;
    orientation = part->m_qOrientation;
    return 1;
}

// Moves the objects held by reattachable reference parts to partName on the target. With a null
// target they return to this object, at the part named by the reference itself.
void Gob::ReattachReference(COzmObject* target, const char* partName) {
    BreadthFirst(m_pRootPart, [&](Part* part) {
        PartReference* reference = part->AsPartReference();
        MdlNodeReference* node =
            reference != nullptr && reference->m_pNode != nullptr ? reference->m_pNode->AsMdlNodeReference() : nullptr;
        if (node == nullptr || !node->m_bReattachable || reference->m_pReferencedGob == nullptr)
            return;
        Gob* referenced = reference->m_pReferencedGob;
        if (target != nullptr)
            referenced->AttachToObject(target, partName, 0);
        else
            referenced->AttachToObject(this, reference->Name(), 0);
        // Turns this object so that its up axis points at the referenced object, whose position is
        // read after the attach. Both vectors are in world space, so the arc multiplies the
        // orientation from the left.
        const Vector up = OzmRotate(m_qOrientation, Vector(0.0f, 0.0f, 1.0f));
        const Vector towards = referenced->GetPosition() - m_vPosition;
        m_qOrientation = RotationArc(up, towards) * m_qOrientation;
    });
}

// Grafts an instance of a model under the named part. Returns 0 without changing the tree if the
// part, the model or the instance is not available.
int Gob::Append(const char* modelName, const char* partName) {
    Part* part = FindPart(m_pRootPart, partName);
    Model* model = part != nullptr ? FindModel(modelName) : nullptr;
    if (model == nullptr)
        return 0;
    // The reference is taken before the instance is built, because its parts point at the model's
    // nodes. The failure path gives it back.
    model->AddRef(this);
    Part* grafted = CreateInstanceTree(model->m_pRootNode, this);
    if (grafted == nullptr) {
        Model::DelRef(model);
        return 0;
    }
    // The graft sits at the origin of the part it joins, so any offset of the model's own root is
    // dropped.
    grafted->m_vPosition = Vector();
    grafted->m_qOrientation = Quaternion();
    // The two lists are parallel: entry i of one belongs to entry i of the other. Amputate relies
    // on this, so add and remove in both together.
    m_pAppendedModels.Add(model);
    m_pAppendedParts.Add(grafted);
    part->AddChild(grafted);
    PartInitMaterial(this, grafted, nullptr);
    SetProcessFlag();
    CreateReferenceObjects(this, grafted);
    DoEvent("_EmitterTarget", nullptr);
    return 1;
}

// Deletes the named part with its subtree, and releases the models of any grafts found inside it.
// Returns 0 if the part is missing or is the root.
int Gob::Amputate(const char* partName) {
    Part* part = FindPart(m_pRootPart, partName);
    if (part == nullptr)
        return 0;
    if (part->m_pParent == nullptr) {
        // Cutting the root would leave the object without a tree while
        // everything else still expects one.
        CQelDebug::Warning(__LINE__, __FILE__, "Amputate refused for the root part");
        return 0;
    }
    List<Model*> released;
    // A graft can sit anywhere below the cut, even inside another graft, so each part of the
    // subtree is looked up in the appended list.
    List<Part*> stack;
    stack.Add(part);
    while (stack.count > 0) {
        Part* visited = stack[--stack.count];
        // Runs backwards so that removing entry i does not make the loop skip the one that slides
        // into its place.
        for (int i = m_pAppendedParts.count - 1; i >= 0; --i) {
            if (m_pAppendedParts[i] != visited)
                continue;
            released.Add(m_pAppendedModels[i]);
            RemoveEntryAt(m_pAppendedParts, i);
            RemoveEntryAt(m_pAppendedModels, i);
        }
        for (int i = 0; i < visited->m_pChildren.count; ++i)
            stack.Add(visited->m_pChildren[i]);
    }
    // The parent must drop its pointer before the delete, or later tree walks would follow a
    // dangling child.
    part->m_pParent->m_pChildren.Remove(part);
    part->m_pParent = nullptr;
    delete part;
    // The models go after their parts, which still point at their nodes.
    for (int i = 0; i < released.count; ++i)
        Model::DelRef(released[i]);
    SetProcessFlag();
    return 1;
}

// Appends to out without clearing it, unlike CollectLights. A null filter accepts every part.
void Gob::EnumParts(int (*filter)(COzmPart*), List<COzmPart*>* out) {
    if (out == nullptr)
        return;
    PreOrder(m_pRootPart, [&](Part* part) {
        if (filter == nullptr || filter(part) != 0)
            out->Add(part);
    });
}

void Gob::SetLightPriority(int priority) {
    PreOrder(m_pRootPart, [&](Part* part) {
        if (PartLight* light = part->AsPartLight())
            light->m_nPriority = priority;
    });
}

// Replaces the contents of the list. Lights nearer the root come first, as the walk goes by level.
void Gob::CollectLights(List<PartLight*>& lights) {
    lights.Reset();
    BreadthFirst(m_pRootPart, [&](Part* part) {
        if (PartLight* light = part->AsPartLight())
            lights.Add(light);
    });
}

// Returns 0 without lights. The first light sets the starting value whatever its radius is; radii
// of 3, 7 and 5 give 7.
float Gob::GetMaximumLightRadius() {
    List<PartLight*> lights;
    CollectLights(lights);
    float largest = 0.0f;
    for (int i = 0; i < lights.count; ++i)
        if (i == 0 || lights[i]->m_fRadius > largest)
            largest = lights[i]->m_fRadius;
    return largest;
}

void Gob::SetAllEmitterAsWeather(Part* part, bool on) {
    PreOrder(part, [&](Part* visited) {
        if (PartEmitter* emitter = visited->AsPartEmitter())
            emitter->m_bWeather = on ? 1 : 0;
    });
}

// The parts are flagged from the given one down, but the object's own flag is set too, even when
// the part is null.
void Gob::EnableHologramRendering(Part* part, bool on) {
    PreOrder(part, [&](Part* visited) { visited->m_bHologram = on; });
    m_bHologram = on;
}

void Gob::EnablePerObjectIllumination(Part* part, bool on) {
    PreOrder(part, [&](Part* visited) { visited->m_bPerObjectIllumination = on; });
    m_bIllumination = on;
}

// Recomputes the values derived from the tree when m_bProcess is set, then clears it, so repeated
// calls cost nothing until it is set again.
void Gob::ProcessGob() {
    if (m_bProcess == 0)
        return;
    // Must be cleared before the tree check, because the next line tests the pointer after that
    // call and a stale material would pass.
    m_pSharedMaterial = nullptr;
    m_bSingleTexture = TreeHasSingleTexture(m_pRootPart) && m_pSharedMaterial != nullptr;
    m_bHasGeometry = TreeHasGeometry(m_pRootPart);
    TreeSetGeometryFlags(m_pRootPart);
    m_bHasTransparency = TreeHasTransparency(m_pRootPart);
    GetMinimumSphere();
    m_bProcess = 0;
}
