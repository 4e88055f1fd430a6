/*
 * Carries out what the mini-game asks of its models by casting each handle back to the renderer
 * object it stands for and calling that object. InstallMiniGameModels hands one long-lived
 * instance to SetQVMGModels, and calls then arrive through the CQVMGModels interface. Animation
 * events travel the other way: the renderer calls Relay, which finds its record in the shared
 * handler list and passes the event on with the model. Guns and bullets work through behaviours
 * set on the renderer object, built here from plain settings records and read back into them, with
 * the behaviour's type number deciding the cast.
 */
#include "CQVCMiniGameModels.h"

#include <vector>

#include "CHitInfo.h"
#include "COzmCamera.h"
#include "COzmObject.h"
#include "COzmPart.h"
#include "COzmScene.h"
#include "CQVMGBehaviorBullet.h"
#include "CQVMGBehaviorFire.h"
#include "CQVMGBehaviorTrack.h"
#include "CQVMGGunBank.h"
#include "Gob.h"
#include "NewCOzmObject.h"
#include "SafePointer.h"

namespace {

// A reference that reads as null once its object is gone, which is how dead handlers, lost parents
// and lost targets are noticed here.
typedef SafePointer<COzmObject> ObjectRef;

// A reference handle is the address of a heap-allocated ObjectRef, not of the model: NewRef makes
// it, and it must go back through DeleteRef. Casting a model handle to it would read the wrong
// object.
CQVMGModelRef* RefHandleOf(ObjectRef* ref) {
    return reinterpret_cast<CQVMGModelRef*>(ref);
}
ObjectRef* ObjectRefOf(const CQVMGModelRef* ref) {
    return reinterpret_cast<ObjectRef*>(const_cast<CQVMGModelRef*>(ref));
}

// An event handler of the mini-game on a renderer object: the renderer
// calls Relay with the record, which passes the event on with the model.
struct EventHandler {
    QVMGModelEvent m_pFunction;
    // Handed back to m_pFunction as it came; deleting the record does not free it.
    void* m_pData;
    ObjectRef m_cObject;
    // The renderer's number for this registration, -1 until RegisterCallBack has answered.
    // RemoveEventHandler looks for it together with the object.
    int m_nHandle;

    static void Relay(COzmObject* object, const char* event, void* user);
};

// Every handler still registered; one whose object is gone can no longer
// be called and goes at the next registration. Never destroyed: handlers
// may be removed while the program ends.
std::vector<EventHandler*>& Handlers() {
    static std::vector<EventHandler*>* handlers = new std::vector<EventHandler*>();
    return *handlers;
}

// An event that carries data of its own (a traced key's report) comes with
// that data instead of the record: no mini-game handler takes those.
void EventHandler::Relay(COzmObject* object, const char* event, void* user) {
    // The user pointer is only compared by address until a record in the list matches it, so a
    // pointer to something else is never read as an EventHandler.
    const std::vector<EventHandler*>& handlers = Handlers();
    for (const EventHandler* handler : handlers) {
        if (handler == user) {
            // The handler may remove itself: nothing of it is read after.
            handler->m_pFunction(MiniGameModelOf(object), event, handler->m_pData);
            // Returning at once also keeps the loop from going on over a list that the callback
            // may have changed by adding or removing handlers.
            return;
        }
    }
}

// Walks from the back so that an erase shifts only entries already checked: with three records and
// the middle one dead, it looks at 2, erases 1, then looks at 0, and none is skipped.
void ForgetDeadHandlers() {
    std::vector<EventHandler*>& handlers = Handlers();
    for (size_t i = handlers.size(); i-- > 0;) {
        if (handlers[i]->m_cObject.Get() == nullptr) {
            delete handlers[i];
            handlers.erase(handlers.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// The firing behaviour of a gun, when it has one.
COzmBehavior* FiringBehaviorOf(COzmObject* gun) {
    // Asks with -1 instead of a type number, since either of two types will do; the type is
    // checked afterwards.
    COzmBehavior* behavior = gun != nullptr ? gun->GetBehavior(-1) : nullptr;
    const int type = behavior != nullptr ? behavior->GetType() : 0;
    return type == CQVMGBehaviorFire::kType || type == CQVMGBehaviorTrackAndFire::kType ? behavior : nullptr;
}

class CQVCMiniGameModels : public CQVMGModels {
public:
    CQVMGModel* New(const char* name) override {
        // The factory given at installation goes first; without one the renderer makes the object
        // from the model name. The caller owns the new model and ends it with Delete.
        if (m_pNewObject != nullptr) {
            return MiniGameModelOf(m_pNewObject(name));
        }
        return MiniGameModelOf(NewCOzmObject(name, "", nullptr, nullptr));
    }
    // Handler records of the deleted object stay in the list with an empty reference until the
    // next AddEventHandler sweeps them out.
    void Delete(CQVMGModel* model) override { delete OzmObjectOf(model); }
    CQVMGModelRef* NewRef(CQVMGModel* model) override {
        return RefHandleOf(new ObjectRef(OzmObjectOf(model)));
    }
    void SetRef(CQVMGModelRef* ref, CQVMGModel* model) override {
        if (ref != nullptr) {
            ObjectRefOf(ref)->Set(OzmObjectOf(model));
        }
    }
    // Null both for a missing reference and for one whose model has been deleted, so callers can't
    // tell the two apart.
    CQVMGModel* RefModel(const CQVMGModelRef* ref) override {
        return ref != nullptr ? MiniGameModelOf(ObjectRefOf(ref)->Get()) : nullptr;
    }
    void DeleteRef(CQVMGModelRef* ref) override { delete ObjectRefOf(ref); }

    // From here on most calls use the model without a null check, so the caller must pass a live
    // one.
    const char* ModelName(CQVMGModel* model) override { return OzmObjectOf(model)->GetModelName(); }
    const char* ObjectName(CQVMGModel* model) override { return OzmObjectOf(model)->GetName(); }
    CQVMGScene* Scene(CQVMGModel* model) override { return MiniGameSceneOf(OzmObjectOf(model)->GetScene()); }
    void AttachToScene(CQVMGModel* model, CQVMGScene* scene) override {
        OzmObjectOf(model)->AttachToScene(OzmSceneOf(scene));
    }
    void AttachToObject(CQVMGModel* model, CQVMGModel* parent, const char* part, int kind) override {
        OzmObjectOf(model)->AttachToObject(OzmObjectOf(parent), part, kind);
    }
    Vector Position(CQVMGModel* model) override { return OzmObjectOf(model)->GetPosition(); }
    Vector PreviousPosition(CQVMGModel* model) override { return OzmObjectOf(model)->GetPreviousPosition(); }
    void SetPosition(CQVMGModel* model, const Vector& position) override {
        OzmObjectOf(model)->SetPosition(position);
    }
    Quaternion Orientation(CQVMGModel* model) override { return OzmObjectOf(model)->GetOrientation(); }
    void SetOrientation(CQVMGModel* model, const Quaternion& orientation) override {
        OzmObjectOf(model)->SetOrientation(orientation);
    }
    int PartPosition(CQVMGModel* model, const char* part, Vector& position,
                     Quaternion& orientation) override {
        return OzmObjectOf(model)->GetPartPosition(part, position, orientation) ? 1 : 0;
    }
    CQVMGPart* Part(CQVMGModel* model, const char* name) override {
        return MiniGamePartOf(OzmObjectOf(model)->GetPart(name));
    }
    // Adds to whatever the list already holds, and stores the name pointers without copying the
    // text.
    void PartNames(CQVMGModel* model, std::vector<const char*>& names) override {
        List<COzmPart*> parts;
        OzmObjectOf(model)->EnumParts(nullptr, &parts);
        for (int i = 0; i < parts.count; ++i) {
            names.push_back(parts[i]->Name());
        }
    }
    // The hit record is written only when 1 is returned; after a miss it still holds what the
    // caller put there.
    int HitCheckPart(CQVMGModel* model, CQVMGPart* part, const Vector& start, const Vector& end,
                     QVMGPartHit* hit) override {
        Vector point;
        if (OzmObjectOf(model)->HitCheckPart(OzmPartOf(part), start, end, &point, nullptr) == nullptr) {
            return 0;
        }
        // Given no record of its own, the test wrote the default one.
        hit->m_vPoint = point;
        // The default record is shared, so its normal and part name are taken before another test
        // can overwrite them. A missing part name becomes an empty string, so m_pPart is not null
        // after a hit.
        hit->m_vNormal = DefaultHitInfo.m_vHitNormal;
        hit->m_pPart = DefaultHitInfo.m_pHitPartName != nullptr ? DefaultHitInfo.m_pHitPartName : "";
        return 1;
    }
    int PlayAnimation(CQVMGModel* model, const char* name, float speed, int flags) override {
        return OzmObjectOf(model)->PlayAnimation(name, speed, flags, 0.0f) ? 1 : 0;
    }
    float AnimationLength(CQVMGModel* model, const char* name) override {
        float time = 0.0f;
        // Starts at -1 so that a lookup which fills in nothing answers -1 and not a length of 0.
        float length = -1.0f;
        OzmObjectOf(model)->GetAnimation(name, time, length);
        return length;
    }
    int AddEventHandler(CQVMGModel* model, QVMGModelEvent function, const char* event, void* data) override {
        ForgetDeadHandlers();
        COzmObject* object = OzmObjectOf(model);
        EventHandler* handler = new EventHandler{function, data, ObjectRef(object), -1};
        // The record has to exist before registration because its address is the user pointer that
        // Relay looks up. It joins the list only afterwards, so an event raised during
        // registration would find no match and be dropped.
        handler->m_nHandle = object->RegisterCallBack(EventHandler::Relay, event, handler, kEventReach, 0);
        Handlers().push_back(handler);
        return handler->m_nHandle;
    }
    void RemoveEventHandler(CQVMGModel* model, int handle) override {
        COzmObject* object = OzmObjectOf(model);
        // Deregistering comes before the record is deleted, so the renderer is told to let go of
        // the address while it is still valid.
        object->DeregisterCallback(handle);
        std::vector<EventHandler*>& handlers = Handlers();
        for (size_t i = 0; i < handlers.size(); ++i) {
            // Handle and object must both match: a record with the same number on another object
            // is left in place.
            if (handlers[i]->m_nHandle == handle && handlers[i]->m_cObject.Get() == object) {
                delete handlers[i];
                handlers.erase(handlers.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }
    void DropBehavior(CQVMGModel* model) override { OzmObjectOf(model)->SetBehavior(nullptr); }
    // Changes the offset of the glue already in place and makes none. With rotatingOnly set, a
    // translating glue keeps its offset while a rotating one still takes the new value; other
    // behaviours are left alone.
    void SetGlueOffset(CQVMGModel* model, const Vector& offset, int rotatingOnly) override {
        COzmBehavior* behavior = OzmObjectOf(model)->GetBehavior(-1);
        const int type = behavior != nullptr ? behavior->GetType() : 0;
        if (type == OZM_BEHAVIOR_ATTACH_TRANSLATE && !rotatingOnly) {
            static_cast<COzmBehaviorAttachTranslate*>(behavior)->m_vTranslation = offset;
        } else if (type == OZM_BEHAVIOR_ATTACH_ROTATE) {
            static_cast<COzmBehaviorAttachRotate*>(behavior)->m_vRotation = offset;
        }
    }
    void DisableAlwaysRender(CQVMGModel* model) override { OzmObjectOf(model)->DisableAlwaysRender(); }
    void SetCameraClip(CQVMGModel* model, float nearDistance, float farDistance) override {
        // A model that is not a camera gives null here, and the request is quietly ignored.
        if (COzmCamera* camera = OzmObjectOf(model)->AsCOzmCamera()) {
            camera->SetClipDist(nearDistance, farDistance);
        }
    }
    void SetCameraViewAngle(CQVMGModel* model, float degrees) override {
        if (COzmCamera* camera = OzmObjectOf(model)->AsCOzmCamera()) {
            camera->SetViewAngle(degrees);
        }
    }
    void SetSceneRoom(CQVMGScene* scene, int room) override { OzmSceneOf(scene)->SetCurrentRoom(room); }

    int SetGunBehavior(CQVMGModel* gunModel, CQVMGModel* objectModel, const char* part, CQVMGModel* target,
                       const QVMGGunSettings& settings) override;
    int GetGunBehavior(CQVMGModel* gun, QVMGGunState* state) override;
    void SetGunRateOfFire(CQVMGModel* gun, float rate) override;
    // Reaches only guns with the plain firing behaviour; aiming guns shoot from their own Control.
    // Fire's answer is dropped, so a request during the cool-down simply does nothing.
    void FireGun(CQVMGModel* gun) override {
        if (COzmBehavior* behavior = OzmObjectOf(gun)->GetBehavior(CQVMGBehaviorFire::kType)) {
            static_cast<CQVMGBehaviorFire*>(behavior)->Fire();
        }
    }
    // Swaps aiming for a plain attachment to the same part. Answers 0 and leaves the gun as it was
    // when it is not a track-and-fire gun, its parent is gone or it has no part.
    int StopAiming(CQVMGModel* gunModel) override {
        COzmObject* gun = OzmObjectOf(gunModel);
        COzmBehavior* behavior = gun->GetBehavior(CQVMGBehaviorTrackAndFire::kType);
        CQVMGBehaviorTrackAndFire* aim = static_cast<CQVMGBehaviorTrackAndFire*>(behavior);
        COzmObject* parent = aim != nullptr ? aim->m_pParent.Get() : nullptr;
        if (parent == nullptr || aim->m_pPart == nullptr) {
            return 0;
        }
        gun->AttachToPart(parent, aim->m_pPart, 0);
        return 1;
    }
    // The behaviour keeps its own copy of the record, so the caller's may go right after the call.
    void SetBulletFlight(CQVMGModel* model, uint32_t shooter, const CQVMGBullet& record) override {
        COzmObject* bullet = OzmObjectOf(model);
        bullet->SetBehavior(new CQVMGBehaviorBullet(bullet, shooter, record));
    }
    // The copy handed out is the flight's current state: a bullet started with a life span of 2
    // reads 1.5 after half a second. Both outputs stay untouched when 0 is returned.
    int GetBulletFlight(CQVMGModel* bullet, uint32_t* shooter, CQVMGBullet* record) override {
        COzmBehavior* behavior = OzmObjectOf(bullet)->GetBehavior(CQVMGBehaviorBullet::kType);
        if (behavior == nullptr) {
            return 0;
        }
        const CQVMGBehaviorBullet* flight = static_cast<CQVMGBehaviorBullet*>(behavior);
        *shooter = flight->m_nShooter;
        *record = flight->m_cBullet;
        return 1;
    }

    // Null selects the renderer's own objects in New.
    COzmObject* (*m_pNewObject)(const char* model) = nullptr;

private:
    static constexpr float kEventReach = 9999.0f;
};

// Replaces the gun's behaviour with a new one, whose cool-down starts at 0, so the gun can fire
// again at once even if the old one was still cooling down. A null target is accepted here, but
// the first Control that finds the glue in place then drops the behaviour.
int CQVCMiniGameModels::SetGunBehavior(CQVMGModel* gunModel, CQVMGModel* objectModel, const char* part,
                                       CQVMGModel* target, const QVMGGunSettings& settings) {
    COzmObject* gun = OzmObjectOf(gunModel);
    COzmObject* object = OzmObjectOf(objectModel);
    COzmPart* glue = object != nullptr && part != nullptr ? object->GetPart(part) : nullptr;
    if (gun == nullptr) {
        return 0;
    }
    // Without a part to hold it, the gun loses the behaviour it had, and 0 reports that none was
    // set.
    if (glue == nullptr) {
        gun->SetBehavior(nullptr);
        return 0;
    }
    if (!settings.m_bAiming) {
        CQVMGBehaviorFire* fire = new CQVMGBehaviorFire(gun, object, glue);
        fire->m_fRateOfFire = settings.m_fRateOfFire;
        fire->m_cFireSound = settings.m_cFireSound;
        gun->SetBehavior(fire);
        return 1;
    }
    CQVMGBehaviorTrackAndFire* aim = new CQVMGBehaviorTrackAndFire(gun, object, glue, OzmObjectOf(target));
    aim->m_fRateOfFire = settings.m_fRateOfFire;
    aim->m_cFireSound = settings.m_cFireSound;
    aim->m_cParameters = settings.m_cParameters;
    aim->m_fTargetRadius = settings.m_fTargetRadius;
    aim->m_vAimOffset = settings.m_vAimOffset;
    gun->SetBehavior(aim);
    return 1;
}

// Fills the state from the running behaviour, in the form SetGunBehavior takes. Answers 0 and
// leaves the state untouched when the gun has no firing behaviour.
int CQVCMiniGameModels::GetGunBehavior(CQVMGModel* gun, QVMGGunState* state) {
    COzmBehavior* behavior = FiringBehaviorOf(OzmObjectOf(gun));
    if (behavior == nullptr) {
        return 0;
    }
    COzmBehaviorAttach* glue = behavior->AsBehaviorAttach();
    state->m_pParent = glue != nullptr ? MiniGameModelOf(glue->m_pParent.Get()) : nullptr;
    state->m_pPart = glue != nullptr && glue->m_pPart != nullptr ? glue->m_pPart->Name() : nullptr;
    QVMGGunSettings& settings = state->m_cSettings;
    // Reset first, because a plain gun sets only the rate and the sound; aiming values from an
    // earlier query would otherwise remain.
    settings = QVMGGunSettings();
    state->m_pTarget = nullptr;
    if (behavior->GetType() == CQVMGBehaviorFire::kType) {
        const CQVMGBehaviorFire* fire = static_cast<CQVMGBehaviorFire*>(behavior);
        settings.m_fRateOfFire = fire->m_fRateOfFire;
        settings.m_cFireSound = fire->m_cFireSound;
        return 1;
    }
    // FiringBehaviorOf lets through two types and the plain one has returned above, so this cast
    // holds.
    const CQVMGBehaviorTrackAndFire* aim = static_cast<CQVMGBehaviorTrackAndFire*>(behavior);
    settings.m_bAiming = 1;
    settings.m_fRateOfFire = aim->m_fRateOfFire;
    settings.m_cFireSound = aim->m_cFireSound;
    settings.m_cParameters = aim->m_cParameters;
    settings.m_fTargetRadius = aim->m_fTargetRadius;
    settings.m_vAimOffset = aim->m_vAimOffset;
    state->m_pTarget = MiniGameModelOf(aim->m_pTarget.Get());
    return 1;
}

// Each class carries its own SetRateOfFire, hence the choice by type. A running cool-down shifts
// with the rate: at rate 2 with 1.5 left, a new rate of 1 leaves 0.5.
void CQVCMiniGameModels::SetGunRateOfFire(CQVMGModel* gun, float rate) {
    COzmBehavior* behavior = FiringBehaviorOf(OzmObjectOf(gun));
    if (behavior == nullptr) {
        return;
    }
    if (behavior->GetType() == CQVMGBehaviorFire::kType) {
        static_cast<CQVMGBehaviorFire*>(behavior)->SetRateOfFire(rate);
    } else {
        static_cast<CQVMGBehaviorTrackAndFire*>(behavior)->SetRateOfFire(rate);
    }
}

}  // namespace

void InstallMiniGameModels(COzmObject* (*newObject)(const char* model)) {
    // Never destroyed: models may still go while the program ends.
    static CQVCMiniGameModels* s_pModels = new CQVCMiniGameModels();
    // Set before the instance is handed over. A later call reuses the same instance and only
    // changes the factory, so models made earlier are unaffected.
    s_pModels->m_pNewObject = newObject;
    SetQVMGModels(s_pModels);
}
