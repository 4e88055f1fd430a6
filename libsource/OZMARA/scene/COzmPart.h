#pragma once
// A part of a scene object as the game sees it: one node of the object's
// model, placed relative to its parent part. Part implements it. Game
// thread only.
#include "List.h"
#include "Quaternion.h"
#include "Vector.h"

class CHitInfo;
class COzmObject;
class Part;

class COzmPart {
public:
    virtual ~COzmPart() = default;

    // The model node's name; "" for a part without one.
    virtual const char* Name() = 0;
    // The point given, carried from world space into the part's frame; the
    // orientation is the part's own.
    virtual void GetLocal(Vector& point, Quaternion& orientation) = 0;
    // The part's world position and orientation.
    virtual void GetWorld(Vector& position, Quaternion& orientation) = 0;
    virtual List<Part*>& GetChildren() = 0;
    virtual COzmPart* GetParent() = 0;
    virtual COzmObject* GetOzmObject() = 0;
    // The deepest part of the subtree that the segment (in the parent's
    // frame) hits last, or null; end and the record hold the nearest hit.
    virtual Part* HitCheck(Vector start, Vector end, Vector* hit, CHitInfo* info, float scale) = 0;
};
