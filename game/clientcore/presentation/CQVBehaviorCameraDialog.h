#pragma once
// The conversation camera. A shot either frames two participants (speaker
// and listener) by a shot kind, always from one side of the line between
// them so that cuts between shots of one pair never cross it, or puts the
// camera at a fixed place the conversation gives (kind 6). The side of a
// pair is chosen once from hit tests against the scene and remembered for
// up to four pairs; a blocked shot becomes a close shot (new rules) or is
// pulled in front of the obstacle (the older rules a conversation may ask
// for). A two-participant shot is recomputed every step, so the camera
// follows moving participants. Angles in degrees. Game thread only.
#include <cstdint>

#include "COzmBehavior.h"
#include "CQVBehaviorCamera.h"
#include "Quaternion.h"
#include "SafePointer.h"
#include "Vector.h"

class CQVCObject;

class CQVBehaviorCameraDialog : public COzmBehavior {
public:
    enum { kFixedShot = 6 };

    // oldHitCheck: the conversation's choice of the older placement and
    // occlusion rules.
    CQVBehaviorCameraDialog(COzmObject* camera, int oldHitCheck);

    // A shot of two participants (creatures, placeables or doors). Ignored
    // for kind 6 and for a kind-3 shot while one is current; a participant
    // of another kind leaves the previous shot in force.
    void SetShot(uint64_t first, uint64_t second, const int& kind, const float& cameraHeight,
                 const float& lookHeight, float extraDistance);
    // A fixed shot; only kind 6 has an effect.
    void SetShot(int kind, Vector position, Quaternion orientation, float viewAngle);
    // Puts the camera at the fixed shot at once.
    void ApplyCameraShot();
    // 1 always; the camera stays while the shot cannot be made.
    int Control(float dt) override;
    void Message(const char*) override {}
    int GetType() override { return QV_CAMERA_DIALOG; }

    // The side remembered for the pair: 1 or 2, the other one for the pair
    // in the opposite order, 0 when unknown.
    int GetLineOfActionSide(uint64_t a, uint64_t b);
    // The pair's side, choosing and remembering it when new.
    int AddCalculatedLineOfAction(uint64_t a, uint64_t b);
    // The side whose test shots are blocked less often; 2 on a tie.
    int GetSideUnobstructed();
    // The place and orientation of a shot of the kind from side 1 or 2 of
    // the line from a to b. Other kinds than 1, 2 and 3 keep the incoming
    // position (raised by the camera height).
    void GetCameraParameters(unsigned kind, unsigned side, Vector a, Vector b, Vector& position,
                             Quaternion& orientation);

    struct LineOfAction {
        uint64_t m_oidSecond = 0xFFFFFFFF;
        uint64_t m_oidFirst = 0xFFFFFFFF;
        // 1 or 2; 0 marks an empty record.
        int32_t m_nSide = 0;
    };

    float m_fFirstHeadOffset = 0.0f;
    float m_fSecondHeadOffset = 0.0f;
    float m_fCameraHeight = 0.0f;
    float m_fLookHeight = 0.0f;
    float m_fExtraDistance = 0.0f;
    int32_t m_nShotKind = 0;
    // Corrections the conversation sets for particular pairs of speaker and
    // listener (all 0 normally): focus, distance and yaw.
    float m_fCorrectionFocus = 0.0f;
    float m_fCorrectionDistance = 0.0f;
    float m_fCorrectionYaw = 0.0f;
    float m_fYawShake = 0.0f;
    float m_fPitchShake = 0.0f;
    int32_t m_bObstructed = 0;
    int32_t m_bOldHitCheck;
    int32_t m_bRunBaseStep = 1;
    Vector m_vShotPosition;
    Quaternion m_qShotOrientation;
    uint64_t m_oidFirst = 0x7F000000;
    uint64_t m_oidSecond = 0x7F000000;
    SafePointer<COzmObject> m_pFirstPart;
    SafePointer<COzmObject> m_pSecondPart;
    LineOfAction m_aLinesOfAction[4];

private:
    // A creature, placeable or door of the id; null otherwise.
    static CQVCObject* Participant(uint64_t id);
    void SetPart(SafePointer<COzmObject>& slot, COzmObject* part);
    // The point of a participant's part that shots frame.
    Vector ParticipantPoint(COzmObject* part, float headOffset);
    // Part positions raised by 0.1, and the point between the heads.
    void TestPoints(Vector& p1, Vector& p2, Vector& middle);
    // One ray of the shot tests, past both participants; 1 on a hit.
    int RayHits(const Vector& from, const Vector& to, Vector* at);
};
