#pragma once
// The model and animation wrapper every visible client object owns: the
// renderer object of the object's main model and what the object does to it
// by server animation id. This is the wrapper's interface with the answers
// of a wrapper that has no model loaded (0, null or the listed default);
// the model loading, the id-to-row mapping and the play rules come with the
// wrapper family's own code. The owning object owns the wrapper; the
// wrapper would own its model. Game thread only.
#include <cstdint>

#include "CQelString.h"
#include "Quaternion.h"
#include "Vector.h"

class COzmObject;
class COzmScene;

class CQVCAnimBase {
public:
    CQVCAnimBase();
    virtual ~CQVCAnimBase();
    CQVCAnimBase(const CQVCAnimBase&) = delete;
    CQVCAnimBase& operator=(const CQVCAnimBase&) = delete;

    virtual void AttachToScene(COzmScene* scene);
    // Part 255 is the main model; null for any other part or without one.
    virtual COzmObject* GetModel(unsigned char part);
    // Milliseconds; 0 when the model does not have or play the animation.
    virtual float GetAnimationLength(uint16_t animation);
    virtual float GetAnimationTime(uint16_t animation);
    // The model's name of the animation; empty when unknown.
    virtual CQelString GetAnimationName(uint16_t animation);
    virtual int SetOverlayAnimation(uint16_t animation, int overlay);
    virtual int AnimationExists(uint16_t animation);
    // flags: 2 when the model was just moved in or out of its place.
    virtual int SetAnimation(uint16_t animation, float speed, int flags, float start);
    virtual int SetOrientation(const Vector& facing);
    virtual int SetOrientation(const Quaternion& orientation);
    virtual int SetPosition(const Vector& position);
    virtual void SetAlwaysRender(int on);
    virtual void SetInCutscene(int on);
    virtual void UnloadModel();
    // The row of the "Animations" table that plays the server id; ids the
    // mapping does not list come back unchanged.
    virtual int ServerToClientAnimation(uint16_t animation);

    int Hilite(const Vector& colour, unsigned char slot, int extra);
    int UnHilite(unsigned char slot);

    // 1 or 2, set by the creature; 0 for other owners.
    uint8_t m_nCreatureType;
};
