#pragma once
// Scene objects: a model shown with its tree of part instances. Only what
// the model definitions and the object factory use exists so far: the model
// link, the root part, the dynamic-light flag, the object's own lights, the
// name registry and events. Game thread only.
#include <string>

#include "List.h"
#include "Vector.h"

class Model;
class Part;
class PartLight;
class OzmScene;

class Gob {
public:
    // Registers the object by name (see gobs()).
    explicit Gob(const char* name);
    // Deletes the part tree, releases one reference of the model and leaves
    // the registry.
    virtual ~Gob();
    Gob(const Gob&) = delete;
    Gob& operator=(const Gob&) = delete;

    // Hands an event to the callbacks registered on the object (playback
    // registers them; none are until then).
    virtual void DoEvent(const char* event, void* data);
    // Runs the object's animations by dt seconds (playback fills it in).
    virtual void Animate(float dt);
    // Animates the object outside its scene's animation pass.
    void AnimateExternal(float dt);
    // The smallest box around the object's parts (the scene fills it in).
    void GetMinimumBoundingBox();
    // Asks the scene to prepare the object before its next frame.
    void SetProcessFlag() { m_bProcess = 1; }

    std::string m_sName;
    Model* m_pModel = nullptr;
    Part* m_pRootPart = nullptr;
    OzmScene* m_pScene = nullptr;
    int m_bHasDynamicLights = 0;
    int m_bProcess = 0;
    Vector m_vBoundingMin;
    Vector m_vBoundingMax;
    List<PartLight*> m_pLights;
};

// The scene objects, sorted by name ignoring case.
List<Gob*>& gobs();
// The position of name in gobs(): where an object of that name stands or
// would be inserted.
int FindGobIdx(const char* name);
