#pragma once
// The models the mini-game shows, as the mini-game sees them: handles it
// holds and hands back, and one set of calls for all it does with them
// (making, placing, gluing, animating, hit tests, the guns' and bullets'
// behaviours). What draws them is the client's: it installs its models at
// start (InstallMiniGameModels); until then no model is made and every
// call gives the neutral answer written beside it. Game thread only.
#include <cstdint>
#include <vector>

#include "Quaternion.h"
#include "Vector.h"

class CQVMGModel;     // a model the client shows
class CQVMGPart;      // a named part of a model
class CQVMGScene;     // what models are shown in
class CQVMGModelRef;  // a reference that reads null once its model is gone
struct CQVMGBullet;
struct QVMGGunSettings;
struct QVMGGunState;

// Called for the events of a model a handler was added to.
typedef void (*QVMGModelEvent)(CQVMGModel* model, const char* event, void* data);

// Where a segment hit a part: the point, the surface normal and the name
// of the part struck.
struct QVMGPartHit {
    Vector m_vPoint;
    Vector m_vNormal;
    const char* m_pPart = "";
};

class CQVMGModels {
public:
    virtual ~CQVMGModels() = default;

    // A new model of the name, in no scene; null.
    virtual CQVMGModel* New(const char*) { return nullptr; }
    // Deletes the model (null allowed); nothing.
    virtual void Delete(CQVMGModel*) {}
    // A reference to the model (null allowed); null.
    virtual CQVMGModelRef* NewRef(CQVMGModel*) { return nullptr; }
    virtual void SetRef(CQVMGModelRef*, CQVMGModel*) {}
    // The model while it lives; null.
    virtual CQVMGModel* RefModel(const CQVMGModelRef*) { return nullptr; }
    virtual void DeleteRef(CQVMGModelRef*) {}

    // The model file's name, else the object's name; null.
    virtual const char* ModelName(CQVMGModel*) { return nullptr; }
    virtual const char* ObjectName(CQVMGModel*) { return ""; }
    virtual CQVMGScene* Scene(CQVMGModel*) { return nullptr; }
    // Null takes it out of its scene.
    virtual void AttachToScene(CQVMGModel*, CQVMGScene*) {}
    // Glues the model to the part of the parent by the attach kind (0
    // fixed, 1 translating, 2 rotating); a null parent frees it.
    virtual void AttachToObject(CQVMGModel*, CQVMGModel*, const char*, int) {}
    virtual Vector Position(CQVMGModel*) { return Vector(0.0f, 0.0f, 0.0f); }
    virtual Vector PreviousPosition(CQVMGModel*) { return Vector(0.0f, 0.0f, 0.0f); }
    virtual void SetPosition(CQVMGModel*, const Vector&) {}
    virtual Quaternion Orientation(CQVMGModel*) { return Quaternion(); }
    virtual void SetOrientation(CQVMGModel*, const Quaternion&) {}
    // 1 with the part's position and orientation; 0 without the part.
    virtual int PartPosition(CQVMGModel*, const char*, Vector&, Quaternion&) { return 0; }
    virtual CQVMGPart* Part(CQVMGModel*, const char*) { return nullptr; }
    // Adds the name of every part of the model; nothing.
    virtual void PartNames(CQVMGModel*, std::vector<const char*>&) {}
    // The segment against the part and what hangs below it: 1 with where
    // it hit; 0.
    virtual int HitCheckPart(CQVMGModel*, CQVMGPart*, const Vector&, const Vector&, QVMGPartHit*) {
        return 0;
    }
    // 1 when the model has the animation and plays it; 0.
    virtual int PlayAnimation(CQVMGModel*, const char*, float, int) { return 0; }
    // The animation's length in seconds; -1 without it.
    virtual float AnimationLength(CQVMGModel*, const char*) { return -1.0f; }
    // A handle for RemoveEventHandler; -1.
    virtual int AddEventHandler(CQVMGModel*, QVMGModelEvent, const char*, void*) { return -1; }
    virtual void RemoveEventHandler(CQVMGModel*, int) {}
    // Ends the model's behaviour (a glue, a gun's, a bullet's flight).
    virtual void DropBehavior(CQVMGModel*) {}
    // The offset the model's translating or rotating glue adds (with
    // rotatingOnly, only a rotating one's); nothing.
    virtual void SetGlueOffset(CQVMGModel*, const Vector&, int) {}
    virtual void DisableAlwaysRender(CQVMGModel*) {}
    // A camera model's clipping distances and view angle; nothing.
    virtual void SetCameraClip(CQVMGModel*, float, float) {}
    virtual void SetCameraViewAngle(CQVMGModel*, float) {}
    virtual void SetSceneRoom(CQVMGScene*, int) {}

    // Gives the gun a firing behaviour of the settings, gluing it to the
    // part of the object and, aiming, turning it toward target: 1, or 0
    // (no behaviour: no part, no gun).
    virtual int SetGunBehavior(CQVMGModel*, CQVMGModel*, const char*, CQVMGModel*, const QVMGGunSettings&) {
        return 0;
    }
    // The gun's firing behaviour: 1 with its state; 0 without one.
    virtual int GetGunBehavior(CQVMGModel*, QVMGGunState*) { return 0; }
    virtual void SetGunRateOfFire(CQVMGModel*, float) {}
    // A gun that fires when asked fires (one that aims fires by itself).
    virtual void FireGun(CQVMGModel*) {}
    // An aiming gun stops aiming and stays glued to its part: 1; 0 when it
    // does not aim or its part is gone.
    virtual int StopAiming(CQVMGModel*) { return 0; }
    // The bullet flies by the record, fired by the follower of the id.
    virtual void SetBulletFlight(CQVMGModel*, uint32_t, const CQVMGBullet&) {}
    // A bullet in flight: 1 with the shooter's id and the record; 0.
    virtual int GetBulletFlight(CQVMGModel*, uint32_t*, CQVMGBullet*) { return 0; }
};

// The installed models, or the neutral ones.
CQVMGModels& QVMGModels();
// Null puts the neutral ones back.
void SetQVMGModels(CQVMGModels* models);
// 1 while models other than the neutral ones are installed.
int QVMGModelsInstalled();

// A reference to a model held by the mini-game, cleared when the model goes.
class CQVMGModelWatch {
public:
    explicit CQVMGModelWatch(CQVMGModel* model = nullptr) : m_pRef(QVMGModels().NewRef(model)) {}
    ~CQVMGModelWatch() { QVMGModels().DeleteRef(m_pRef); }
    CQVMGModelWatch(const CQVMGModelWatch&) = delete;
    CQVMGModelWatch& operator=(const CQVMGModelWatch&) = delete;
    CQVMGModel* Get() const { return QVMGModels().RefModel(m_pRef); }
    void Set(CQVMGModel* model) { QVMGModels().SetRef(m_pRef, model); }

private:
    CQVMGModelRef* m_pRef;
};
