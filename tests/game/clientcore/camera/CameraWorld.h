#pragma once
// The game camera over the client's services as the client starts them: a
// module with an area whose scene is a set of walls, the renderer's camera,
// a player creature with a model.
#include <memory>
#include <string>
#include <vector>

#include "COzmBehavior.h"
#include "Camera.h"
#include "COzmCamera.h"
#include "COzmScene.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCameraServices.h"
#include "TwinWorld.h"

namespace cameratest {

// A wall across the plane y = m_fAt (m_nAxis 1) or x = m_fAt (m_nAxis 0).
// With m_nSide 1 only rays whose end lies at x > 0 meet it, with -1 only
// those at x < 0. With m_nFacing 1 it is met only by rays going toward -y
// (its face looks to +y), with -1 only by rays going toward +y; 0 both.
struct Wall {
    float m_fAt;
    int m_nSide = 0;
    int m_nFacing = 0;
    int m_nAxis = 1;
    // Rays pass over a wall this high (a crate's side).
    float m_fTop = 1e9f;
};

class WallScene : public COzmScene {
public:
    WallScene() : COzmScene("walls") {}
    int HitCheck(Vector start, Vector end, Vector* hit, CHitInfo* info) override;

    std::vector<Wall> m_vWalls;
    int m_nTests = 0;
};

// The renderer's camera, counting the frames it is asked to draw.
class CountingCamera : public Camera {
public:
    CountingCamera() : Camera("camera") {}
    void RenderScene() override { ++m_nRendered; }
    int m_nRendered = 0;
};

// A creature whose body model is a plain object at a settable place.
class CameraCreature : public CQVCCreature {
public:
    explicit CameraCreature(uint64_t id) : CQVCCreature(id) {}
    COzmObject* GetCameraFollowPart() override { return &m_cBody; }
    float GetHeadHeightOffset() override { return 1.5f; }
    COzmObject m_cBody;
};

class CameraWorld : public twintest::TwinWorld {
public:
    CameraWorld();
    ~CameraWorld();

    // Enters a creature with a model under the server id; the table owns it.
    CameraCreature* AddCreature(uint64_t serverId, const Vector& position);
    // Makes the creature the player's.
    void SetPlayer(CQVCCreature* creature) { s_pPlayer = creature; }
    // Puts the built-in follow camera on the object with the values given.
    COzmBehaviorCameraFollow* BuiltIn(COzmObject* target, float yaw, float pitch, float dist);

    CQVCModule* m_pModule;
    CountingCamera* m_pCamera;
    WallScene* m_pScene;

    static CameraWorld* s_pWorld;
    static CQVCCreature* s_pPlayer;

private:
    CQVCCreature* (*m_pSavedPlayer)() = nullptr;
    float m_aSavedLimits[4];
};

}  // namespace cameratest
