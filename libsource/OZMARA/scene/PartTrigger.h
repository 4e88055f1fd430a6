#pragma once
// A trigger volume: a polygon on the ground that the game shows as an
// outlined, tinted area and, when highlighted, as a glowing band around its
// edge. It is a part without an object that lives directly in a scene's
// space partition or rooms; every trigger shares one node. Game thread only.
#include "List.h"
#include "Part.h"

class COzmScene;
class MdlNodeTrigger;

// The node every trigger part uses; lives for the whole run.
extern MdlNodeTrigger global_nodetrigger;

class PartTrigger : public Part {
public:
    PartTrigger();
    // Leaves the render buckets first; the shared node stays.
    ~PartTrigger() override;
    PartTrigger* AsPartTrigger() override { return this; }

    // Bit 30 of the record's surface mask must be set; the first triangle
    // crossed ends the test, handing back the user data. Scale is not used.
    int HitCheckGeom(const Vector& start, Vector& end, Vector* hit, CHitInfo* info, float scale) override;
    // Outline and tinted fill in the trigger's colour; nothing when its
    // alpha is 0.
    void Draw(bool blur) override;
    // The closed highlight volume (band and both caps), for the stencil
    // passes; changes no state.
    virtual void DrawVolume();

    // Triangulates the polygon of corner indices (ear clipping on the ground
    // plane) into m_pTriangles. Bounded: a polygon the clipping cannot finish
    // (self-crossing, clockwise, repeated corners) stops after a number of
    // steps proportional to its size.
    void Decompose(List<int> polygon);
    // Rebuilds the band and caps from the corners at |height| when switching
    // on a polygon of more than one corner; switching off keeps them.
    void SetHighlighted(bool on, float height, bool latePass);

    float m_fColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Vector m_vBoxMin;
    Vector m_vBoxMax;
    List<Vector> m_pVertices;
    // Triangle strip of the highlight band.
    List<Vector> m_pBand;
    // The corners raised by the highlight height, in order.
    List<Vector> m_pTopCap;
    // The corners lowered by the highlight height, in reverse order.
    List<Vector> m_pBottomCap;
    // The game's object for this trigger; not owned.
    void* m_pUserData = nullptr;
    bool m_bHighlighted = false;
    float m_fHighlightHeight = 0.0f;
    // Drawn by the scene's second highlight pass instead of the first.
    bool m_bLatePass = false;
    Vector m_vHighlightColour = Vector(1.0f, 1.0f, 1.0f);
    float m_fHighlightAlpha = 0.5f;
    bool m_bPulse = false;
    float m_fPulseRate = 1.0f;
    bool m_bAdditive = false;
    // Three corners per triangle.
    List<Vector> m_pTriangles;

private:
    // One ear-clipping step on the polygon on top of the stack; may push a
    // sub-polygon. False when the polygon cannot be worked on.
    bool DecomposeStep(List<List<int>>& stack);
    void EmitTriangle(int a, int b, int c);
};

// Builds a trigger volume from count corners, adds it to the scene and
// returns it (null without corners). With haveHeights 0 every corner is
// dropped onto the scene and raised by 0.01, and the caller's array receives
// the final corners. colour points at four floats (r, g, b, a).
PartTrigger* OzmPartTriggerCreate(COzmScene* scene, Vector* corners, int count, int haveHeights,
                                  const float* colour, void* userData);
// Takes the volume out of the scene's partition or rooms; release deletes it.
void OzmPartTriggerDelete(COzmScene* scene, PartTrigger* part, bool release);
// Deletes the volume (nothing for null).
void OzmPartTriggerReleaseMemory(PartTrigger* part);
void OzmPartTriggerSetHighlight(PartTrigger* part, bool on, float height, bool latePass);
void OzmPartTriggerSetHighlightParams(PartTrigger* part, const Vector& colour, float alpha, bool pulse,
                                      float pulseRate, bool additive);
