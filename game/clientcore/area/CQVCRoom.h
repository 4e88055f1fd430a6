#pragma once
// A room of the client area: the shared room record plus the renderer room,
// its model in the scene and its index among the scene's rooms. The area
// owns its rooms; a room does not own its model (the scene does). Game
// thread only.
#include "CQVRoom.h"

class COzmObject;
class COzmRoom;
class COzmScene;

class CQVCRoom : public CQVRoom {
public:
    CQVCRoom() = default;

    // The room model spawned into the scene, or null (always for a null
    // room).
    COzmObject* SpawnRoom(COzmScene* scene);
    // Plays "scriptloop0N" (N up to 9) or "scriptloopN" as an overlay after
    // stopping with "null".
    void PlayAnimation(int loop);

    COzmRoom* m_pOzmRoom = nullptr;
    COzmObject* m_pModel = nullptr;
    int32_t m_nSceneRoomIndex = -1;
};
