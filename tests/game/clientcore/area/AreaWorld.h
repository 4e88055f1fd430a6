#pragma once
// The client area over the client's services as the client starts them,
// with a recording scene and recording scene objects put in place of the
// renderer's factories, fixture "SURFACEMAT" and "Placeables" tables and a
// layout folder.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AreaMessageWriter.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVCArea.h"
#include "CQVCMessage.h"
#include "LipLytWriter.h"
#include "TempDir.h"
#include "TwinWorld.h"

namespace areatest {

struct Played {
    std::string name;
    float speed;
    int flags;
};

// Counts itself so that a test sees every object made is gone again.
class FakeObject : public COzmObject {
public:
    FakeObject(std::string model, std::string name);
    ~FakeObject() override;

    int GetPartPosition(const char* part, Vector& position, Quaternion& orientation) override;
    int PlayAnimation(const char* name, float speed, int flags, float start) override;
    void* GetAnimation(const char* name, float& time, float& length) override;
    void AnimateExternal(float seconds) override { m_vAdvanced.push_back(seconds); }
    int RegisterCallBack(COzmEventCallback function, const char* event, void* user, float range, int flag) override;
    void DeregisterCallback(int handle) override;
    void SetEmitterAsWeather(int on) override { m_bWeather = on; }
    // Fires the named event into the callbacks registered for it.
    void Fire(const char* event);

    std::string m_sModel;
    std::string m_sName;
    std::set<std::string> m_sParts;
    std::vector<Played> m_vPlayed;
    std::vector<float> m_vAdvanced;
    struct Callback {
        COzmEventCallback function;
        std::string event;
        void* user;
    };
    std::map<int, Callback> m_mCallbacks;
    int m_nNextHandle = 1;
    int m_bWeather = 0;
    float m_fAnimationLength = 0.75f;

    static int s_nLive;
    static std::vector<FakeObject*> s_vMade;
    // Models whose creation fails.
    static std::set<std::string> s_sMissing;
};

class FakeScene : public COzmScene {
public:
    FakeScene();
    ~FakeScene() override;

    COzmObject* SpawnRoom(const char* name, const Vector& position, const Quaternion& orientation) override;
    void InitBSP(int width, int height, int depth, bool dynamic, float size) override;
    int LoadVisibility(const char*) override { return 1; }

    // Rooms spawn with these parts; spawned room models are owned here.
    std::set<std::string> m_sRoomParts;
    std::vector<std::unique_ptr<FakeObject>> m_vRooms;
    std::vector<std::string> m_vSpawned;
    int m_nBSPWidth = 0;
    int m_nBSPHeight = 0;

    static int s_nLive;
    static FakeScene* s_pLast;
};

// The client world of the twins with the area's factories and tables.
class AreaWorld : public twintest::TwinWorld {
public:
    AreaWorld();
    ~AreaWorld();

    // Writes "<name>.lyt" with the rooms.
    void WriteLayout(const std::string& name, const std::vector<std::string>& rooms);
    // Loads the body into the area; the area's answer.
    int Load(CQVCArea& area, const std::vector<uint8_t>& body);

    qeltest::TempDir m_cData;
    std::vector<std::pair<int, int>> m_vLoadBar;
    CQVCMessage m_cMessage;
};

}  // namespace areatest
