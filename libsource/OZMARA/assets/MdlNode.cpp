/*
 * Gives each model node the behaviour of its kind, chosen by switches on the type word instead of
 * virtual calls. Each dispatcher asks DispatchKind for the exact kind, casts the node and calls
 * that class's own Internal routine; kinds without one share the mesh or plain version. A node
 * whose type word no longer equals the kind it was built as falls to the default branch and is
 * left alone. Keyword lines pass from the dispatcher to the kind's parser and from there usually
 * on to the plain parser, which fills fields and adds controllers. Release must run while the most
 * derived object still exists, so destructors start with ReleaseOnce.
 */
#include "MdlNode.h"

#include <cstring>

#include "AnimRun.h"
#include "MaxTree.h"
#include "MdlKeywords.h"
#include "MdlNodeEmitter.h"
#include "MdlNodeLight.h"
#include "MdlNodeMeshKinds.h"
#include "Part.h"

// Both words must hold the wanted bits: the current type word and the kind fixed at construction.
// A skin (0x061) asked for as a mesh (0x021) passes, since 0x061 & 0x021 is 0x021; a plain mesh
// asked for as a skin gives null, since bit 0x040 is missing. The built kind is what makes the
// static_cast valid.
template <typename Kind>
Kind* MdlNode::IfBits(uint16_t bits) {
    return HasKindBits(bits) && (m_nBuiltKind & bits) == bits ? static_cast<Kind*>(this) : nullptr;
}

MdlNode::MdlNode() : MdlNode(MDLNODE_BASE_ID) {}

// Both words start equal, which is what DispatchKind requires. Only the type word can be changed
// from outside; the built kind is private and stays as set here.
MdlNode::MdlNode(uint16_t kind) : m_nTypeFlags(kind), m_nBuiltKind(kind) {}

MdlNode::~MdlNode() {
    // Does nothing when a derived destructor has already cleared the type word; only a plain node
    // does its release here.
    ReleaseOnce();
    // A node owns its children, so deleting one deletes its whole subtree. A child that must
    // survive has to be taken out of this list first.
    for (int i = m_pChildren.count - 1; i >= 0; --i)
        delete m_pChildren[i];
    m_pChildren.Reset();
}

void MdlNode::ReleaseOnce() {
    if (m_nTypeFlags == 0)
        return;
    // The dispatch comes before the clearing, because with a type word of 0 DispatchKind would
    // select no kind and nothing would be released. Afterwards the node answers null to every kind
    // test and all dispatchers ignore it.
    DestructorDispatch();
    m_nTypeFlags = 0;
}

MdlNodeLight* MdlNode::AsMdlNodeLight() {
    return IfBits<MdlNodeLight>(MDLNODE_LIGHT_ID);
}
MdlNodeCamera* MdlNode::AsMdlNodeCamera() {
    return IfBits<MdlNodeCamera>(MDLNODE_CAMERA_ID);
}
MdlNodeEmitter* MdlNode::AsMdlNodeEmitter() {
    return IfBits<MdlNodeEmitter>(MDLNODE_EMITTER_ID);
}
MdlNodeReference* MdlNode::AsMdlNodeReference() {
    return IfBits<MdlNodeReference>(MDLNODE_REFERENCE_ID);
}
MdlNodeTriMesh* MdlNode::AsMdlNodeTriMesh() {
    return IfBits<MdlNodeTriMesh>(MDLNODE_TRIMESH_ID);
}
MdlNodeSkin* MdlNode::AsMdlNodeSkin() {
    return IfBits<MdlNodeSkin>(MDLNODE_SKIN_ID);
}
MdlNodeAnimMesh* MdlNode::AsMdlNodeAnimMesh() {
    return IfBits<MdlNodeAnimMesh>(MDLNODE_ANIM_ID);
}
MdlNodeDanglyMesh* MdlNode::AsMdlNodeDanglyMesh() {
    return IfBits<MdlNodeDanglyMesh>(MDLNODE_DANGLY_ID);
}
MdlNodeAABB* MdlNode::AsMdlNodeAABB() {
    return IfBits<MdlNodeAABB>(MDLNODE_AABB_ID);
}
MdlNodeGlowblade* MdlNode::AsMdlNodeGlowblade() {
    return IfBits<MdlNodeGlowblade>(MDLNODE_GLOWBLADE_ID);
}

// The Internal routines are not virtual in MdlNode, so the cast in each case decides which version
// runs. A new kind needs a case in every dispatcher, or it silently does nothing there.
void MdlNode::ControlDispatch(Part* part, float fromTime, float time, float weight) {
    switch (DispatchKind()) {
        case MDLNODE_BASE_ID:
        case MDLNODE_TRIGGER_ID:
            InternalControl(part, fromTime, time, weight);
            break;
        case MDLNODE_LIGHT_ID:
            static_cast<MdlNodeLight*>(this)->InternalControl(part, fromTime, time, weight);
            break;
        case MDLNODE_EMITTER_ID:
            static_cast<MdlNodeEmitter*>(this)->InternalControl(part, fromTime, time, weight);
            break;
        case MDLNODE_CAMERA_ID:
            static_cast<MdlNodeCamera*>(this)->InternalControl(part, fromTime, time, weight);
            break;
        case MDLNODE_REFERENCE_ID:
            static_cast<MdlNodeReference*>(this)->InternalControl(part, fromTime, time, weight);
            break;
        // These mesh kinds have no control routine of their own selected here and share the mesh
        // one; only the animated mesh differs.
        case MDLNODE_TRIMESH_ID:
        case MDLNODE_SKIN_ID:
        case MDLNODE_DANGLY_ID:
        case MDLNODE_AABB_ID:
        case MDLNODE_GLOWBLADE_ID:
            static_cast<MdlNodeTriMesh*>(this)->InternalControl(part, fromTime, time, weight);
            break;
        case MDLNODE_ANIM_ID:
            static_cast<MdlNodeAnimMesh*>(this)->InternalControl(part, fromTime, time, weight);
            break;
        default:
            break;
    }
}

// A result of 0 means the line was not taken, either because no parser knew the keyword or because
// the type word no longer matches the built kind.
int MdlNode::ParseFieldDispatch(char* line) {
    switch (DispatchKind()) {
        case MDLNODE_BASE_ID:
            return InternalParseField(line);
        case MDLNODE_LIGHT_ID:
            return static_cast<MdlNodeLight*>(this)->InternalParseField(line);
        case MDLNODE_EMITTER_ID:
            return static_cast<MdlNodeEmitter*>(this)->InternalParseField(line);
        case MDLNODE_CAMERA_ID:
            return static_cast<MdlNodeCamera*>(this)->InternalParseField(line);
        case MDLNODE_REFERENCE_ID:
            return static_cast<MdlNodeReference*>(this)->InternalParseField(line);
        // A glowblade reads its lines as a plain mesh and differs only in later steps, such as
        // post-processing and release.
        case MDLNODE_TRIMESH_ID:
        case MDLNODE_GLOWBLADE_ID:
            return static_cast<MdlNodeTriMesh*>(this)->InternalParseField(line);
        case MDLNODE_SKIN_ID:
            return static_cast<MdlNodeSkin*>(this)->InternalParseField(line);
        case MDLNODE_ANIM_ID:
            return static_cast<MdlNodeAnimMesh*>(this)->InternalParseField(line);
        case MDLNODE_DANGLY_ID:
            return static_cast<MdlNodeDanglyMesh*>(this)->InternalParseField(line);
        case MDLNODE_AABB_ID:
            return static_cast<MdlNodeAABB*>(this)->InternalParseField(line);
        case MDLNODE_TRIGGER_ID:
            return static_cast<MdlNodeTrigger*>(this)->InternalParseField(line);
        default:
            return 0;
    }
}

void MdlNode::PostProcessDispatch() {
    switch (DispatchKind()) {
        case MDLNODE_BASE_ID:
        case MDLNODE_CAMERA_ID:
        case MDLNODE_REFERENCE_ID:
        case MDLNODE_TRIGGER_ID:
            InternalPostProcess();
            break;
        case MDLNODE_LIGHT_ID:
            static_cast<MdlNodeLight*>(this)->InternalPostProcess();
            break;
        case MDLNODE_EMITTER_ID:
            static_cast<MdlNodeEmitter*>(this)->InternalPostProcess();
            break;
        // The AABB kind has its own line parser but is prepared like a plain mesh.
        case MDLNODE_TRIMESH_ID:
        case MDLNODE_AABB_ID:
            static_cast<MdlNodeTriMesh*>(this)->InternalPostProcess();
            break;
        case MDLNODE_SKIN_ID:
            static_cast<MdlNodeSkin*>(this)->InternalPostProcess();
            break;
        case MDLNODE_ANIM_ID:
            static_cast<MdlNodeAnimMesh*>(this)->InternalPostProcess();
            break;
        case MDLNODE_DANGLY_ID:
            static_cast<MdlNodeDanglyMesh*>(this)->InternalPostProcess();
            break;
        case MDLNODE_GLOWBLADE_ID:
            static_cast<MdlNodeGlowblade*>(this)->InternalPostProcess();
            break;
        default:
            break;
    }
}

// Only lights and emitters receive the gob; the other parts are built from the node alone. The
// caller gets a newly allocated part.
Part* MdlNode::CreateInstanceDispatch(Gob* gob) {
    switch (DispatchKind()) {
        case MDLNODE_BASE_ID:
            return new Part(this);
        case MDLNODE_LIGHT_ID:
            return static_cast<MdlNodeLight*>(this)->InternalCreateInstance(gob);
        case MDLNODE_EMITTER_ID:
            return static_cast<MdlNodeEmitter*>(this)->InternalCreateInstance(gob);
        case MDLNODE_CAMERA_ID:
            return new PartCamera(this);
        case MDLNODE_REFERENCE_ID:
            return new PartReference(this);
        case MDLNODE_TRIMESH_ID:
            return new PartTriMesh(this);
        case MDLNODE_SKIN_ID:
            return new PartSkin(this);
        case MDLNODE_ANIM_ID:
            return new PartAnimMesh(this);
        case MDLNODE_DANGLY_ID:
            return new PartDanglyMesh(this);
        case MDLNODE_AABB_ID:
            return new PartAABB(this);
        case MDLNODE_GLOWBLADE_ID:
            return new PartGlowblade(this);
        // Triggers end here too, so callers must expect null even from an intact node.
        default:
            return nullptr;
    }
}

MdlNode* MdlNode::ConJoinDispatch() {
    switch (DispatchKind()) {
        case MDLNODE_BASE_ID:
            return new MdlNode;
        case MDLNODE_LIGHT_ID:
            return new MdlNodeLight;
        case MDLNODE_EMITTER_ID:
            return new MdlNodeEmitter;
        case MDLNODE_CAMERA_ID:
            return new MdlNodeCamera;
        case MDLNODE_REFERENCE_ID:
            return new MdlNodeReference;
        // Dangly, AABB and glowblade nodes are answered with a plain mesh node, so the result's
        // kind can be simpler than this node's. Nothing is copied from this node.
        case MDLNODE_TRIMESH_ID:
        case MDLNODE_DANGLY_ID:
        case MDLNODE_AABB_ID:
        case MDLNODE_GLOWBLADE_ID:
            return new MdlNodeTriMesh;
        case MDLNODE_SKIN_ID:
            return new MdlNodeSkin;
        case MDLNODE_ANIM_ID:
            return new MdlNodeAnimMesh;
        case MDLNODE_TRIGGER_ID:
            return new MdlNodeTrigger;
        default:
            return nullptr;
    }
}

void MdlNode::DestructorDispatch() {
    switch (DispatchKind()) {
        case MDLNODE_LIGHT_ID:
            static_cast<MdlNodeLight*>(this)->InternalDestructor();
            break;
        case MDLNODE_GLOWBLADE_ID:
            static_cast<MdlNodeGlowblade*>(this)->InternalDestructor();
            break;
        // Kinds without a release routine of their own still go through the plain one, because it
        // carries the walk down to the children.
        case MDLNODE_BASE_ID:
        case MDLNODE_EMITTER_ID:
        case MDLNODE_CAMERA_ID:
        case MDLNODE_REFERENCE_ID:
        case MDLNODE_TRIMESH_ID:
        case MDLNODE_SKIN_ID:
        case MDLNODE_ANIM_ID:
        case MDLNODE_DANGLY_ID:
        case MDLNODE_AABB_ID:
        case MDLNODE_TRIGGER_ID:
            InternalDestructor();
            break;
        default:
            break;
    }
}

// Goes through each child's dispatcher, so every child is released as its own kind. The children's
// type words stay set, so a child deleted later runs its release again from its own destructor; a
// kind's release routine must therefore tolerate being repeated.
void MdlNode::InternalDestructor() {
    for (int i = m_pChildren.count - 1; i >= 0; --i)
        m_pChildren[i]->DestructorDispatch();
}

void MdlNode::InternalControl(Part* part, float fromTime, float time, float weight) {
    for (int i = 0; i < m_pControllers.count; ++i) {
        NewController& controller = m_pControllers[i];
        controller.Control(part, this, fromTime, time, weight);
        // Keys are reported only while a trace run is set. A fromTime below -95 is turned back for
        // the report as -100 - fromTime, so -100.5 is reported as 0.5; the controller itself has
        // already received the unchanged value.
        if (AnimRun::m_pTraceRun != nullptr)
            ReportKeys(controller, part, this, fromTime < -95.0f ? -100.0f - fromTime : fromTime, time);
    }
}

int MdlNode::InternalParseField(char* line) {
    if (char* arg = MdlKeyword(line, "position")) {
        ParseVector(arg, m_vPosition);
        // Copied after parsing so that the field and the controller agree. Components missing from
        // the line keep their earlier value, and that value goes into the key as well.
        const float values[3] = {m_vPosition.x, m_vPosition.y, m_vPosition.z};
        AddGenericControllerSingle(this, NewController::kPosition, values, 3);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "orientation")) {
        // Starts at zero so that missing numbers count as 0; a line without numbers has a zero
        // axis and gives the identity.
        float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        ParseNumbers(arg, values, 4);
        m_qOrientation = ParseOrientationValues(values);
        // Passes the raw axis and angle, not m_qOrientation: with four values the controller code
        // does the quaternion conversion itself, and a converted value would be converted twice.
        AddGenericControllerSingle(this, NewController::kOrientation, values, 4);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "scale")) {
        // Scale has no field in the node; it exists only as a controller.
        ParseControllerValue(this, NewController::kScale, arg);
        return 1;
    }
    // Accepted without effect, so that the line counts as known.
    if (MdlKeyword(line, "wirecolor") != nullptr)
        return 1;
    // Compares the first six letters with case, unlike the keywords above, and takes the name from
    // the text behind them.
    if (std::strncmp(line, "parent", 6) == 0) {
        char name[32];
        ParseWord(line + 6, name, sizeof name);
        SetNodeParent(this, name);
        return 1;
    }
    return 0;
}

// Plain, camera, reference and trigger nodes are dispatched here and need no preparation.
void MdlNode::InternalPostProcess() {}

// The name index refers to the model's names list, so a node owned by an animation is first led to
// that animation's model. No owner, no model or an index outside the list gives "". The text
// belongs to the model and must not be freed by the caller.
const char* MdlNode::TranslateNodeName() const {
    MaxTree* owner = m_pOwner;
    if (owner != nullptr && owner->AsAnimation() != nullptr)
        owner = owner->AsAnimation()->m_pModel;
    Model* model = owner != nullptr ? owner->AsModel() : nullptr;
    if (model == nullptr || m_nNameIndex < 0 || m_nNameIndex >= model->m_pNames.count)
        return "";
    return model->m_pNames[m_nNameIndex];
}

// Queues the node with its owning tree; a node without an owner is not queued anywhere.
void MdlNode::AddToFreeList() {
    if (m_pOwner != nullptr)
        m_pOwner->m_pFreeList.Add(this);
}

void MdlNode::AddToFreeTokenList(int pool) {
    if (m_pOwner != nullptr)
        m_pOwner->AddToFreeTokenList(pool);
}

MdlNodeCamera::MdlNodeCamera() : MdlNode(MDLNODE_CAMERA_ID) {}
MdlNodeCamera::~MdlNodeCamera() {
    ReleaseOnce();
}
// Hides the plain version of the same name, and is reached only through a MdlNodeCamera pointer,
// as the dispatcher's cast provides.
void MdlNodeCamera::InternalControl(Part* part, float fromTime, float time, float weight) {
    MdlNode::InternalControl(part, fromTime, time, weight);
}
int MdlNodeCamera::InternalParseField(char* line) {
    return MdlNode::InternalParseField(line);
}

MdlNodeReference::MdlNodeReference() : MdlNode(MDLNODE_REFERENCE_ID) {
    // Makes the name a valid empty string until a refModel line fills it.
    std::memset(m_szRefModel, 0, sizeof(m_szRefModel));
}
MdlNodeReference::~MdlNodeReference() {
    ReleaseOnce();
}
void MdlNodeReference::InternalControl(Part* part, float fromTime, float time, float weight) {
    MdlNode::InternalControl(part, fromTime, time, weight);
}
// Tries its own keywords first and hands everything else to the plain parser, so position, parent
// and the like work for references too.
int MdlNodeReference::InternalParseField(char* line) {
    if (char* arg = MdlKeyword(line, "refModel")) {
        ParseWord(arg, m_szRefModel, sizeof m_szRefModel);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "reattachable")) {
        ParseInt(arg, m_bReattachable);
        return 1;
    }
    return MdlNode::InternalParseField(line);
}

MdlNodeTrigger::MdlNodeTrigger() : MdlNode(MDLNODE_TRIGGER_ID) {}
MdlNodeTrigger::~MdlNodeTrigger() {
    ReleaseOnce();
}
// Claims every line without passing it on, so even position and parent lines leave a trigger's
// fields unchanged.
int MdlNodeTrigger::InternalParseField(char*) {
    return 1;
}
