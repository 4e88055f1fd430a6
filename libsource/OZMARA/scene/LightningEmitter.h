#pragma once
// The lightning kind of emitter: a chain of particles from the emitter to
// its target along a curve through jittered control points, with branches.
#include "Part.h"

class LightningEmitter : public PartEmitter {
public:
    // At most this many points in one bolt (the point count comes from
    // animated settings and the target distance).
    static constexpr int kMaxBoltPoints = 1024;
    // At most this many control points and branches.
    static constexpr int kMaxControlPoints = 256;
    static constexpr int kMaxBranches = 16;

    explicit LightningEmitter(MdlNode* node) : PartEmitter(node) {}
    ~LightningEmitter() override;
    LightningEmitter* AsLightningEmitter() override { return this; }
    void Initialize() override;
    void InitializeBranch();
    void Update(float dt) override;
    virtual void UpdateControlPoints();
    virtual void UpdateBranches();
    // Builds the control curve from the emitter to its target.
    void PrepareBolt();
    bool BoltPrepared() const { return m_vControlPoints.count >= 2; }

    Vector m_vTargetOffset;
    Vector m_vBoltStart;
    List<Vector> m_vControlPoints;
    List<Vector> m_vPreviousControlPoints;
    List<Vector> m_vCurrentControlPoints;
    List<Vector> m_vBaseTangents;
    List<Vector> m_vPreviousTangents;
    List<Vector> m_vCurrentTangents;
    List<LightningEmitter*> m_pBranches;
    List<int> m_nBranchStarts;
    List<Vector> m_vPointOffsets;
    Vector m_vSideVector;
    int m_nActiveBranches = 0;
    bool m_bIsBranch = false;
    // A branch's own target object; owned.
    Gob* m_pBranchTarget = nullptr;

private:
    void ResizeControls(int m);
    // Places particles first..last on the blended curve of X and Y.
    void PlaceOnCurve(const List<Vector>& X, const List<Vector>& Y, int first, int last, bool stopAfterFirstSegment);
    void MoveRigidly();
    void Strike(float scale);
    void ReanchorBranches(bool full);
    float BlendT() const;
    Vector TargetPosition();
};
