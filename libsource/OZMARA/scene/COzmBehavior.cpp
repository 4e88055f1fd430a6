/*
 * Drives one scene object per behaviour, step by step through Control, with settings arriving as
 * text through Message. The base steps the objects its own depends on first; the attach family
 * then copies the pose of a parent or part and adds its own offset, turn or kept orientation,
 * while the camera behaviour eases towards a target. Attach behaviours also register callbacks on
 * the parent, so its events reach the child between steps. A step can delete the object or replace
 * its behaviour, so a SafePointer on the object is checked before members are used again.
 */
#include "COzmBehavior.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "COzmObject.h"
#include "COzmPart.h"
#include "Gob.h"
#include "OzmTransform.h"
#include "Scene.h"
#include "WinRuntimeExtras.h"

namespace {

// The text after the keyword when the message's first word is the keyword
// (any case), else null.
const char* AfterKeyword(const char* text, const char* keyword) {
    if (text == nullptr)
        return nullptr;
    while (*text == ' ' || *text == '\t')
        ++text;
    const size_t n = std::strlen(keyword);
    if (_strnicmp(text, keyword, n) != 0)
        return nullptr;
    // The keyword must end at a blank or the end of the text, so "distance 5" does not match
    // "dist".
    const char end = text[n];
    if (end != '\0' && end != ' ' && end != '\t')
        return nullptr;
    return text + n;
}

// Reads one number and moves the cursor past it. Without a number it gives 0 and leaves the
// cursor, so later reads stop at the same place: "1 x 3" read as a vector gives (1, 0, 0).
float MessageFloat(const char*& at) {
    char* end = nullptr;
    const float value = std::strtof(at, &end);
    if (end == at)
        return 0.0f;
    at = end;
    return value;
}

Vector MessageVector(const char* at) {
    const float x = MessageFloat(at);
    const float y = MessageFloat(at);
    const float z = MessageFloat(at);
    return Vector(x, y, z);
}

void PlaceChild(COzmObject* child, const Vector& position, const Quaternion& orientation) {
    child->SetPosition(position);
    child->SetOrientation(orientation);
}

// The parent's events that reach the attach behaviour (data: the behaviour)
// or the child (data: the child).
void OnAnyEvent(COzmObject*, const char* event, void* data) {
    // Registered for "*", so it picks its two events by name and ignores the others.
    if (_stricmp(event, "UpdateScenes") == 0) {
        static_cast<COzmBehaviorAttach*>(data)->SetScene();
    } else if (_stricmp(event, "Dying") == 0) {
        auto* behavior = static_cast<COzmBehaviorAttach*>(data);
        if (behavior->m_bDieWithoutParent != 0)
            delete behavior->m_pObject;
    }
}

void OnUpdateDependentPosition(COzmObject*, const char*, void* data) {
    static_cast<COzmBehaviorAttach*>(data)->UpdateGobPosition();
}

// The data here is the child, not the behaviour. A parent that is not a Gob has no shift to hand
// on, and the child is left as it is.
void OnPropagateColorShift(COzmObject* parent, const char*, void* data) {
    if (Gob* gob = dynamic_cast<Gob*>(parent))
        static_cast<COzmObject*>(data)->SetColorShifting(gob->m_vColourShift, gob->m_fAlpha, 1);
}

void OnPropagateIllumination(COzmObject* parent, const char*, void* data) {
    if (Gob* gob = dynamic_cast<Gob*>(parent))
        static_cast<COzmObject*>(data)->SetIllumination(gob->m_vIlluminationOverrideColour, 1);
}

void OnPropagateRender(COzmObject*, const char*, void* data) {
    auto* child = static_cast<COzmObject*>(data);
    SafePointer<COzmObject> hold(child);
    // A step of zero time brings the child to the parent's present pose before it is drawn. That
    // step may delete the child, hence the check before Render.
    if (COzmBehavior* behavior = child->GetBehavior(-1))
        behavior->Control(0.0f);
    if (hold.Get() != nullptr)
        child->Render(true);
}

// Passes on only a positive answer: a parent out of view leaves the child's own state alone.
void OnPropagateViewVolume(COzmObject* parent, const char*, void* data) {
    if (parent->IsInViewVolume())
        static_cast<COzmObject*>(data)->EnableInViewVolume();
}

}  // namespace

COzmBehavior::COzmBehavior(COzmObject* controlled) : m_pObject(controlled) {}

// Frees the SafePointer entries, not the objects they point to.
COzmBehavior::~COzmBehavior() {
    for (int i = 0; i < m_pDependencies.count; ++i)
        delete m_pDependencies[i];
    m_pDependencies.Free();
}

// Holds the object through a SafePointer, so one deleted elsewhere reads as null and Control drops
// its entry. An object added twice takes two entries, and RemoveDependency takes out one per call.
void COzmBehavior::AddDependency(COzmObject* object) {
    m_pDependencies.Add(new SafePointer<COzmObject>(object));
}

void COzmBehavior::RemoveDependency(COzmObject* object) {
    for (int i = 0; i < m_pDependencies.count; ++i) {
        SafePointer<COzmObject>* entry = m_pDependencies[i];
        if (entry->Get() != object)
            continue;
        // Closes the gap by shifting, which keeps the order of the rest.
        for (int j = i; j + 1 < m_pDependencies.count; ++j)
            m_pDependencies[j] = m_pDependencies[j + 1];
        --m_pDependencies.count;
        delete entry;
        return;
    }
}

// Steps the dependencies before the derived class uses their poses. Returns 1 while this behaviour
// still controls its object, else 0, after which the caller must not touch its members.
int COzmBehavior::Control(float dt) {
    SafePointer<COzmObject> hold(m_pObject);
    // Running backwards means that dropping entry i only shifts entries already visited. Animate
    // may itself shorten the list, so the index is checked again on each pass.
    for (int i = m_pDependencies.count - 1; i >= 0; --i) {
        if (i >= m_pDependencies.count)
            continue;
        SafePointer<COzmObject>* entry = m_pDependencies[i];
        if (COzmObject* dependency = entry->Get()) {
            dependency->Animate(dt);
            // The step may have deleted the controlled object, and with it
            // this behaviour: look at nothing of this before checking.
            if (hold.Get() == nullptr || hold.Get()->GetBehavior(-1) != this)
                return 0;
        } else {
            for (int j = i; j + 1 < m_pDependencies.count; ++j)
                m_pDependencies[j] = m_pDependencies[j + 1];
            --m_pDependencies.count;
            delete entry;
        }
    }
    return hold.Get() != nullptr && hold.Get()->GetBehavior(-1) == this ? 1 : 0;
}

// Kinds 0 to 3 are plain, translated, rotated and own-orientation attachment. Another kind gives
// null and leaves the child untouched.
COzmBehaviorAttach* NewAttachBehavior(int kind, COzmObject* child, COzmObject* parent, COzmPart* part) {
    switch (kind) {
        case 0:
            return new COzmBehaviorAttach(child, parent, part);
        case 1:
            return new COzmBehaviorAttachTranslate(child, parent, part);
        case 2:
            return new COzmBehaviorAttachRotate(child, parent, part);
        case 3:
            return new COzmBehaviorAttachNoOrientation(child, parent, part);
        default:
            return nullptr;
    }
}

COzmBehaviorAttach::COzmBehaviorAttach(COzmObject* child, COzmObject* parent, COzmPart* part)
    : COzmBehavior(child), m_pPart(part) {
    // Makes the parent a dependency, so it is stepped before the child copies its pose. The parent
    // pointer must be set before PartWorld, which falls back on it when there is no part.
    AddDependency(parent);
    m_pParent.Set(parent);
    child->AttachToScene(nullptr);
    child->AttachToScene(parent->GetScene());
    Vector position;
    Quaternion orientation;
    PartWorld(position, orientation);
    PlaceChild(child, position, orientation);
    child->DoEvent("UpdateDependentPosition", nullptr);
    child->DoEvent("_EmitterTarget", nullptr);
    parent->AddAttachment(child);
    // Compares the parent's scale with the child's scale relative to its base: with parent 2,
    // child 3 and base 1.5 the ratio is already 2 and nothing is set.
    if (parent->GetObjectScale() != child->GetObjectScale() / child->GetBaseScale())
        child->SetObjectScale(parent->GetObjectScale(), false);
    // The first two callbacks receive this behaviour and the other four the child, so each handler
    // must cast its data to match. The handles are kept for the destructor.
    m_nCallbacks[0] = parent->RegisterCallBack(OnAnyEvent, "*", this, 9999.0f, 0);
    m_nCallbacks[1] =
        parent->RegisterCallBack(OnUpdateDependentPosition, "UpdateDependentPosition", this, 9999.0f, 0);
    m_nCallbacks[2] =
        parent->RegisterCallBack(OnPropagateColorShift, "propagatecolorshift", child, 9999.0f, 0);
    m_nCallbacks[3] =
        parent->RegisterCallBack(OnPropagateIllumination, "propagateillumination", child, 9999.0f, 0);
    m_nCallbacks[4] = parent->RegisterCallBack(OnPropagateRender, "propagaterender", child, 9999.0f, 0);
    m_nCallbacks[5] =
        parent->RegisterCallBack(OnPropagateViewVolume, "propagateviewvolume", child, 9999.0f, 0);
}

COzmBehaviorAttach::~COzmBehaviorAttach() {
    COzmObject* parent = m_pParent.Get();
    if (parent == nullptr)
        return;
    // When the child already has another attach behaviour on the same parent, the attachment now
    // belongs to that one and must stay. Otherwise it is removed here.
    COzmBehavior* current = m_pObject != nullptr ? m_pObject->GetBehavior(-1) : nullptr;
    COzmBehaviorAttach* replacement =
        current != nullptr && current != this ? current->AsBehaviorAttach() : nullptr;
    if (replacement == nullptr || replacement->m_pParent.Get() != parent)
        parent->RemoveAttachment(m_pObject);
    // The parent would otherwise go on calling with a pointer to this destroyed behaviour.
    for (int handle : m_nCallbacks)
        parent->DeregisterCallback(handle);
    m_pParent.Set(nullptr);
}

// A part takes precedence over the parent's own pose. With neither, the child's present pose comes
// back, so placing it there changes nothing.
void COzmBehaviorAttach::PartWorld(Vector& position, Quaternion& orientation) {
    if (m_pPart != nullptr) {
        m_pPart->GetWorld(position, orientation);
        return;
    }
    COzmObject* parent = m_pParent.Get();
    position = parent != nullptr ? parent->GetPosition() : m_pObject->GetPosition();
    orientation = parent != nullptr ? parent->GetOrientation() : m_pObject->GetOrientation();
}

void COzmBehaviorAttach::SetScene() {
    if (COzmObject* parent = m_pParent.Get())
        m_pObject->AttachToScene(parent->GetScene());
}

// Places the child at once, without waiting for Control, then raises the same event on it so that
// objects attached to the child follow in turn.
void COzmBehaviorAttach::UpdateGobPosition() {
    Vector position;
    Quaternion orientation;
    PartWorld(position, orientation);
    PlaceChild(m_pObject, position, orientation);
    m_pObject->DoEvent("UpdateDependentPosition", nullptr);
}

void COzmBehaviorAttach::Message(const char* text) {
    if (const char* value = AfterKeyword(text, "diewithoutparent"))
        m_bDieWithoutParent = static_cast<int>(std::strtol(value, nullptr, 10));
}

int COzmBehaviorAttach::Control(float dt) {
    // While the scene is not animating the dependencies are not stepped, but the child is still
    // placed. No current scene counts as animating.
    const bool animating = currentscene == nullptr || currentscene->IsAnimating();
    SafePointer<COzmObject> child(m_pObject);
    if (animating && COzmBehavior::Control(dt) == 0)
        return 0;
    if (child.Get() == nullptr || child.Get()->GetBehavior(-1) != this)
        return 1;
    if (m_pParent.Get() != nullptr) {
        Vector position;
        Quaternion orientation;
        PartWorld(position, orientation);
        PlaceChild(child.Get(), position, orientation);
    } else if (m_bDieWithoutParent != 0) {
        delete child.Get();
    } else {
        // The parent is gone and the child may outlive it: it loses this behaviour and keeps its
        // last pose. No member is read after this.
        child.Get()->SetBehavior(nullptr);
    }
    return 1;
}

// Compares addresses only and reads no member, since the step before it may have ended this
// behaviour.
bool COzmBehaviorAttach::StillAttached(SafePointer<COzmObject>& child) {
    return child.Get() != nullptr && child.Get()->GetBehavior(-1) == this;
}

int COzmBehaviorAttachTranslate::Control(float dt) {
    SafePointer<COzmObject> child(m_pObject);
    const int result = COzmBehaviorAttach::Control(dt);
    // The step may have ended this behaviour (parent gone).
    if (result == 0 || !StillAttached(child))
        return result;
    COzmObject* object = child.Get();
    // The base step has just put the child back at the parent's pose, so the offset does not add
    // up from step to step. Unless world axes are chosen, it is turned with the child: an offset
    // along x follows the child's own x axis.
    const Vector offset =
        m_bWorldAxes != 0 ? m_vTranslation : OzmRotate(object->GetOrientation(), m_vTranslation);
    object->SetPosition(object->GetPosition() + offset);
    return result;
}

void COzmBehaviorAttachTranslate::Message(const char* text) {
    if (const char* value = AfterKeyword(text, "m_vTranslation"))
        m_vTranslation = MessageVector(value);
    else
        COzmBehaviorAttach::Message(text);
}

int COzmBehaviorAttachRotate::Control(float dt) {
    SafePointer<COzmObject> child(m_pObject);
    const int result = COzmBehaviorAttach::Control(dt);
    if (result == 0 || !StillAttached(child))
        return result;
    COzmObject* object = child.Get();
    // Multiplied on the right of the freshly copied orientation, so the turn is constant, not a
    // spin. The vector's z goes in first, then x, then y.
    object->SetOrientation(object->GetOrientation() *
                           YawPitchRoll(m_vRotation.z, m_vRotation.x, m_vRotation.y));
    return result;
}

void COzmBehaviorAttachRotate::Message(const char* text) {
    if (const char* value = AfterKeyword(text, "m_vRotation"))
        m_vRotation = MessageVector(value);
    else
        COzmBehaviorAttach::Message(text);
}

int COzmBehaviorAttachNoOrientation::Control(float dt) {
    SafePointer<COzmObject> child(m_pObject);
    // Taken before the base step overwrites it. Afterwards only locals are used, so it can be put
    // back even if this behaviour has ended.
    const Quaternion kept = m_pObject->GetOrientation();
    const int result = COzmBehaviorAttach::Control(dt);
    if (child.Get() != nullptr)
        child.Get()->SetOrientation(kept);
    return result;
}

COzmBehaviorCameraFollow::COzmBehaviorCameraFollow(COzmObject* camera, COzmObject* target)
    : COzmBehavior(camera), m_pTarget(target) {
    // Starting the focus at the target keeps the first steps from sweeping in from the origin.
    if (target != nullptr)
        m_vFocus = target->GetPosition();
}

Vector COzmBehaviorCameraFollow::GetTargetWorldPosition() {
    COzmObject* target = m_pTarget.Get();
    return target != nullptr ? target->GetPosition() : Vector();
}

int COzmBehaviorCameraFollow::Control(float dt) {
    if (COzmBehavior::Control(dt) == 0)
        return 1;
    COzmObject* target = m_pTarget.Get();
    // Without a target the camera is released where it stands.
    if (target == nullptr) {
        m_pObject->SetBehavior(nullptr);
        return 1;
    }
    // Turn, tilt and speed are rates used for one step and then zeroed, so a lasting movement
    // needs a new message before each step.
    m_fYaw += m_fTurn * dt;
    m_fTurn = 0.0f;
    if (m_fClampYaw != 0.0f)
        m_fYaw = std::fmin(std::fmax(m_fYaw, m_fMinYaw), m_fMaxYaw);
    m_fPitch += m_fTilt * dt;
    m_fTilt = 0.0f;
    if (m_fClampPitch != 0.0f)
        m_fPitch = std::fmin(std::fmax(m_fPitch, m_fMinPitch), m_fMaxPitch);
    // Zoom is exponential: speed 2 for one second halves the distance, and speed -2 doubles it.
    m_fDist *= std::pow(2.0f, -0.5f * m_fSpeed * dt);
    m_fSpeed = 0.0f;
    if (m_fClampDist != 0.0f)
        m_fDist = std::fmin(std::fmax(m_fDist, m_fMinDist), m_fMaxDist);
    // The share of the remaining gap closed in this step. With spring 1, one second closes half;
    // two half-second steps leave 0.707 x 0.707, also half, so the easing does not depend on the
    // frame rate.
    const float t = 1.0f - std::pow(0.5f, dt * m_fSpring);
    m_vFocus = (target->GetPosition() + m_vOffset) * t + m_vFocus * (1.0f - t);
    COzmObject* camera = m_pObject;
    const Quaternion turned =
        normalize(slerp(camera->GetOrientation(), YawPitchRoll(m_fYaw, m_fPitch, 0.0f), t));
    camera->SetOrientation(turned);
    // Uses the eased orientation, not the wanted one, so the camera stays on its own z axis
    // through the focus while it is still turning.
    camera->SetPosition(m_vFocus + (turned * Vector(0.0f, 0.0f, 1.0f)) * m_fDist);
    return 1;
}

void COzmBehaviorCameraFollow::Message(const char* text) {
    struct Field {
        const char* keyword;
        float COzmBehaviorCameraFollow::*field;
    };
    static const Field fields[] = {
        {"turn", &COzmBehaviorCameraFollow::m_fTurn},
        {"spring", &COzmBehaviorCameraFollow::m_fSpring},
        {"dist", &COzmBehaviorCameraFollow::m_fDist},
        {"yaw", &COzmBehaviorCameraFollow::m_fYaw},
        {"pitch", &COzmBehaviorCameraFollow::m_fPitch},
        {"tilt", &COzmBehaviorCameraFollow::m_fTilt},
        {"speed", &COzmBehaviorCameraFollow::m_fSpeed},
        {"minyaw", &COzmBehaviorCameraFollow::m_fMinYaw},
        {"maxyaw", &COzmBehaviorCameraFollow::m_fMaxYaw},
        {"minpitch", &COzmBehaviorCameraFollow::m_fMinPitch},
        {"maxpitch", &COzmBehaviorCameraFollow::m_fMaxPitch},
        {"mindist", &COzmBehaviorCameraFollow::m_fMinDist},
        {"maxdist", &COzmBehaviorCameraFollow::m_fMaxDist},
        {"clampyaw", &COzmBehaviorCameraFollow::m_fClampYaw},
        {"clamppitch", &COzmBehaviorCameraFollow::m_fClampPitch},
        {"clampdist", &COzmBehaviorCameraFollow::m_fClampDist},
    };
    // The first matching keyword takes one number, and a missing number stores 0. The clamp
    // switches are floats too, so "clampyaw 1" turns that limit on.
    for (const Field& f : fields) {
        if (const char* value = AfterKeyword(text, f.keyword)) {
            this->*f.field = MessageFloat(value);
            return;
        }
    }
    // Kept out of the table because it takes three numbers. Other words are ignored.
    if (const char* value = AfterKeyword(text, "offset"))
        m_vOffset = MessageVector(value);
}
