#pragma once
// The renderer object as the client sees it: one model placed in a scene.
// The scene objects that implement it come with the scene graph; until then
// this interface answers neutrally (no parts, no external data, placement
// kept but not drawn), so client code built on it runs without a renderer.
// Game thread only.
#include "Quaternion.h"
#include "Vector.h"

class COzmObject {
public:
    COzmObject();
    virtual ~COzmObject();
    COzmObject(const COzmObject&) = delete;
    COzmObject& operator=(const COzmObject&) = delete;

    virtual Vector GetPosition();
    virtual void SetPosition(const Vector& position);
    virtual Quaternion GetOrientation();
    virtual void SetOrientation(const Quaternion& orientation);
    // Non-zero with the named part's world position and orientation when the
    // model has that part; 0 and the outputs unchanged otherwise.
    virtual int GetPartPosition(const char* part, Vector& position, Quaternion& orientation);
    // The owning client object and its object type, handed back to the
    // renderer's callbacks.
    virtual void SetExternalData(void* data);
    virtual void* GetExternalData();
    virtual void SetExternalDataType(int type);
    virtual int GetExternalDataType();

protected:
    Vector m_vPosition;
    Quaternion m_qOrientation;
    void* m_pExternalData;
    int m_nExternalDataType;
};
