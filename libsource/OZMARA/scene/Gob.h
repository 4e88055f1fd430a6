#pragma once
// Scene objects: a model shown with its tree of part instances. Only what
// the model definitions use exists so far: the model link, the root part,
// the dynamic-light flag and the object's own lights. Game thread only.
#include <string>

#include "List.h"

class Model;
class Part;
class PartLight;

class Gob {
public:
    explicit Gob(const char* name);
    // Deletes the part tree and releases one reference of the model.
    virtual ~Gob();
    Gob(const Gob&) = delete;
    Gob& operator=(const Gob&) = delete;

    std::string m_sName;
    Model* m_pModel = nullptr;
    Part* m_pRootPart = nullptr;
    int m_bHasDynamicLights = 0;
    List<PartLight*> m_pLights;
};
