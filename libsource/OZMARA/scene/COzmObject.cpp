/*
 * Keeps an object's placement, scene, external data and single owned behaviour, and gives
 * do-nothing answers for model features such as animations, textures and drawing switches.
 * Attaching runs from AttachToObject, which finds the part by name, to AttachToPart, which places
 * the object, builds the behaviour and installs it through SetBehavior. The scene and the external
 * data are plain pointers that are stored here but not freed.
 */
#include "COzmObject.h"

#include "COzmBehavior.h"
#include "COzmPart.h"

COzmObject::COzmObject()
    : m_pExternalData(nullptr), m_nExternalDataType(0), m_pScene(nullptr), m_pBehavior(nullptr) {}

// Derived classes are already destroyed at this point, so virtual calls a behaviour's destructor
// makes on the object reach this class's versions.
COzmObject::~COzmObject() {
    delete m_pBehavior;
}

Vector COzmObject::GetPosition() {
    return m_vPosition;
}

void COzmObject::SetPosition(const Vector& position) {
    m_vPosition = position;
}

Quaternion COzmObject::GetOrientation() {
    return m_qOrientation;
}

void COzmObject::SetOrientation(const Quaternion& orientation) {
    m_qOrientation = orientation;
}

int COzmObject::GetPartPosition(const char*, Vector&, Quaternion&) {
    return 0;
}

void COzmObject::SetExternalData(void* data) {
    m_pExternalData = data;
}

void* COzmObject::GetExternalData() {
    return m_pExternalData;
}

void COzmObject::SetExternalDataType(int type) {
    m_nExternalDataType = type;
}

int COzmObject::GetExternalDataType() {
    return m_nExternalDataType;
}

// Reads through the virtual getters, so an override in the other object counts. Only the pointer
// is copied, so both objects then share the same data.
void COzmObject::InheritExternal(COzmObject* other) {
    if (other == nullptr)
        return;
    m_pExternalData = other->GetExternalData();
    m_nExternalDataType = other->GetExternalDataType();
}

void COzmObject::BehaviorMessage(const char* text) {
    if (m_pBehavior != nullptr)
        m_pBehavior->Message(text);
}

void COzmObject::AttachToScene(COzmScene* scene) {
    m_pScene = scene;
}

COzmScene* COzmObject::GetScene() {
    return m_pScene;
}

int COzmObject::PlayAnimation(const char*, float, int, float) {
    return 0;
}

void* COzmObject::GetAnimation(const char*, float& time, float& length) {
    time = -1.0f;
    length = -1.0f;
    return nullptr;
}

void COzmObject::AnimateExternal(float) {}

int COzmObject::RegisterCallBack(COzmEventCallback, const char*, void*, float, int) {
    return 0;
}

void COzmObject::DeregisterCallback(int) {}

void COzmObject::SetEmitterAsWeather(int) {}

void COzmObject::SetBehavior(COzmBehavior* behavior) {
    // Installing the current behaviour again must stop here, or the delete below would free the
    // one still in use.
    if (behavior == m_pBehavior)
        return;
    COzmBehavior* old = m_pBehavior;
    // The new pointer goes in before the old behaviour is destroyed, so a destructor that looks at
    // the object's behaviour finds its successor and can tell that it was replaced.
    m_pBehavior = behavior;
    delete old;
}

// Types are compared for equality, not by class: with a translate attach installed, 1002 or -1
// finds it, but 1001 gives null although it derives from the plain attach.
COzmBehavior* COzmObject::GetBehavior(int type) {
    if (m_pBehavior == nullptr || (type != -1 && m_pBehavior->GetType() != type))
        return nullptr;
    return m_pBehavior;
}

void COzmObject::EnableAlwaysRender() {}

int COzmObject::GetPartLocalPosition(const char*, Vector&, Quaternion&) {
    return 0;
}

int COzmObject::SetPartLocalPosition(const char*, const Vector&, const Quaternion&) {
    return 0;
}

int COzmObject::GetEmitterParticleCount(const char*) {
    return -1;
}

COzmBehavior* COzmObject::AttachToObject(COzmObject* parent, const char* part, int kind) {
    // A missing parent or part is passed on as null, which makes AttachToPart remove the present
    // behaviour.
    return AttachToPart(parent, parent != nullptr ? parent->GetPart(part) : nullptr, kind);
}

COzmBehavior* COzmObject::AttachToPart(COzmObject* parent, COzmPart* part, int kind) {
    // Both must be given: a null part has no transform to follow.
    if (parent == nullptr || part == nullptr) {
        SetBehavior(nullptr);
        return nullptr;
    }
    // The object takes the part's placement at once and does not wait for the first Control step.
    Vector position;
    Quaternion orientation;
    part->GetWorld(position, orientation);
    SetPosition(position);
    SetOrientation(orientation);
    // An unknown kind gives null: kind 4 removes the old behaviour and returns null, yet the
    // object has already moved to the part and still enters the parent's scene.
    COzmBehavior* behavior = NewAttachBehavior(kind, this, parent, part);
    SetBehavior(behavior);
    AttachToScene(parent->GetScene());
    return behavior;
}

void COzmObject::GetBoundingBox(Vector& minimum, Vector& maximum) {
    minimum = Vector(0.0f, 0.0f, 0.0f);
    maximum = Vector(0.0f, 0.0f, 0.0f);
}

void COzmObject::AddAnimationFlag(int) {}

void COzmObject::RemoveAnimationFlag(int) {}

void COzmObject::PlayOutOfOrderAnimation(const char*, float*, float*, int, float) {}

void COzmObject::StopOutOfOrderAnimation(const char*) {}

int COzmObject::ReplaceTexture(const char*, const char*) {
    return 0;
}

int COzmObject::ReplaceTexture(const char*, const char*, unsigned, const unsigned short*, unsigned) {
    return 0;
}

int COzmObject::ReplaceTextureSubtree(const char*, const char*, unsigned, const unsigned short*) {
    return 0;
}

int COzmObject::RestoreTexture() {
    return 0;
}

int COzmObject::SetCanDownSample(char) {
    return 0;
}

int COzmObject::SetTextureAttributes(const char*, const char*) {
    return 0;
}

int COzmObject::SetEnvironmentMap(const char*) {
    return 0;
}

void COzmObject::SetIllumination(const Vector&, int) {}

void COzmObject::SetColorShifting(const Vector&, float, int) {}

void COzmObject::TurnOnShadows() {}

void COzmObject::TurnOffShadows() {}

void COzmObject::DisableAlwaysRender() {}

void COzmObject::EnableInCutscene() {}

void COzmObject::DisableInCutscene() {}

void COzmObject::EnableDistortion() {}

void COzmObject::DisableDistortion() {}

// Nothing is stored, so this class's GetMotionBlurred still answers false after a call with true.
void COzmObject::SetMotionBlurred(bool) {}

void COzmObject::EnableRenderBumpedOut(const char*, float) {}

void COzmObject::DisableRenderBumpedOut() {}

void COzmObject::DisableFog() {}

void COzmObject::SetWind(bool, float, float, float) {}
