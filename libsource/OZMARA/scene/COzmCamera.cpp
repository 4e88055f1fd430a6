/*
 * Passes a camera's object operations on to the COzmObject that is part of the same instance, and
 * gives neutral answers to hit and clip queries. The forwarding methods ask AsCOzmObject on each
 * call and keep no pointer in between. When it gives null, placement calls do nothing and getters
 * return a default-built value or null.
 */
#include "COzmCamera.h"

#include "Camera.h"

// A cross-cast between two unrelated classes, so it succeeds only when the complete object also
// derives publicly from COzmObject.
COzmObject* COzmCamera::AsCOzmObject() {
    return dynamic_cast<COzmObject*>(this);
}

// The inner call is virtual: a class with both bases that overrides Animate must not call this
// version from its override, or it would call itself without end.
void COzmCamera::Animate(float dt) {
    if (COzmObject* object = AsCOzmObject())
        object->Animate(dt);
}

void COzmCamera::AttachToScene(COzmScene* scene) {
    if (COzmObject* object = AsCOzmObject())
        object->AttachToScene(scene);
}

void COzmCamera::SetPosition(const Vector& position) {
    if (COzmObject* object = AsCOzmObject())
        object->SetPosition(position);
}

void COzmCamera::SetOrientation(const Quaternion& orientation) {
    if (COzmObject* object = AsCOzmObject())
        object->SetOrientation(orientation);
}

Vector COzmCamera::GetPosition() {
    COzmObject* object = AsCOzmObject();
    return object != nullptr ? object->GetPosition() : Vector();
}

Quaternion COzmCamera::GetOrientation() {
    COzmObject* object = AsCOzmObject();
    return object != nullptr ? object->GetOrientation() : Quaternion();
}

int COzmCamera::HitCheck(int, int, Vector*, CHitInfo* info) {
    if (info != nullptr)
        info->ClearOutput();
    return 0;
}

void COzmCamera::GetClipDist(float& nearClip, float& farClip) {
    nearClip = 0.0f;
    farClip = 0.0f;
}

float COzmCamera::HitCheckViewVolumeNearest(const Vector&, const Vector&, Vector*, int* found) {
    if (found != nullptr)
        *found = 0;
    return 0.0f;
}

void COzmCamera::BehaviorMessage(const char* text) {
    if (COzmObject* object = AsCOzmObject())
        object->BehaviorMessage(text);
}

COzmBehavior* COzmCamera::AttachToObject(COzmObject* parent, const char* part, int kind) {
    COzmObject* object = AsCOzmObject();
    return object != nullptr ? object->AttachToObject(parent, part, kind) : nullptr;
}

COzmBehavior* COzmCamera::AttachToPart(COzmObject* parent, COzmPart* part, int kind) {
    COzmObject* object = AsCOzmObject();
    return object != nullptr ? object->AttachToPart(parent, part, kind) : nullptr;
}

// Ownership passes in either case: without an object side the behaviour is deleted here, so the
// caller must not use it afterwards.
void COzmCamera::SetBehavior(COzmBehavior* behavior) {
    if (COzmObject* object = AsCOzmObject())
        object->SetBehavior(behavior);
    else
        delete behavior;
}

COzmBehavior* COzmCamera::GetBehavior(int type) {
    COzmObject* object = AsCOzmObject();
    return object != nullptr ? object->GetBehavior(type) : nullptr;
}

COzmCamera* NewCOzmCamera(const char* name) {
    return new Camera(name);
}
