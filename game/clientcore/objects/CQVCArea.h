#pragma once
// The client's copy of the area the party is in: the scene with its room
// models, the sun, the lighting and fog of day and night, weather and
// lightning, map pins, the area's sound objects and ambient sound, the
// lights and static models of placeables, sounds attached to room parts,
// corpses kept on screen and, in some areas, a mini-game. The client module
// owns one. Loading reads the rest of the area message body; the per-frame
// update runs weather, lightning and the day and night transitions. The
// operations live with the client (game/clientcore/area). Game thread only.
#include <cstdint>
#include <vector>

#include "CGameObject.h"
#include "CQVArea.h"
#include "CQelString.h"
#include "CResRef.h"
#include "Vector.h"

class COzmObject;
class COzmScene;
class CQVBehaviorAttachSound;
class CQVCAmbientSound;
class CQVCMapPin;
class CQVCMessage;
class CQVCRoom;
class CQVMiniGame;
class CQVSArea;
class CWalkHitInfo;

class CQVCArea : public CQVArea, public CGameObject {
public:
    static constexpr uint64_t kNoObject = 0x7F000000;
    static constexpr int kWeatherEmitters = 6;
    static constexpr uint32_t kWeatherTransitionMs = 6000;
    static constexpr int kCorpseSlots = 4;

    // A placeable's light model (owned).
    struct PlaceableLight {
        uint64_t m_oidPlaceable;
        COzmObject* m_pLight;
    };

    CQVCArea();
    ~CQVCArea() override;

    CQVCArea* AsQVCArea() override { return this; }

    // Loading (the rest of the area message body is read from message).
    // 1 when loaded; 0 with the scene gone and nothing of the load left.
    virtual int LoadArea(CQVCMessage* message, COzmObject* camera, void* loadScreen, int unused);
    virtual void UnloadArea();
    void AddMapPin(CQVCMapPin* pin);
    CQVCMapPin* GetMapPin(uint64_t id, int referenceNumber);
    void ClearAllMapPins();
    int AddPlaceableObjectLight(uint64_t id, int row, const Vector& position);
    // Virtual: the placeables reach them from the objects' library.
    virtual void RemovePlaceableObjectLight(uint64_t id, int deleteModel);
    virtual COzmObject* GetPlaceableObjectLight(uint64_t id);
    int AddPlaceableObjectStatic(uint64_t id, int row, const Vector& position, const Vector& orientation);
    // Corpses: at most three stay on screen.
    void AddCorpse(uint64_t id);
    int GetIsObjectCorpse(uint64_t id);
    int ParentCorpseExists(uint64_t bodyBagId);
    CQVSArea* GetServerArea();
    void AttachmentFromServerArea(CQVSArea* area) { m_pServerArea = area; }
    void DetachFromServerArea() { m_pServerArea = nullptr; }

    // Per frame, weather, time of day, lights and fog.
    virtual void Update(float seconds);
    int SetFog(float fogNear, float fogFar, Vector colour) override;
    int SetWind(uint8_t power) override;
    virtual int SetWeather(uint8_t type, float strength);
    virtual void StartWeather(uint8_t type);
    virtual void StopWeather(uint8_t type);
    virtual void SetAsDay();
    virtual void SetAsNight();
    virtual void SetAsDawn();
    virtual void SetAsDusk();
    void UpdateDayNightCycle(float unused);
    void ForceBrightSunAndMoon();
    virtual void UpdateSoundObjectsTimeOfDay();
    int SetFogColor(const Vector& colour);
    int SetGlobalLightDiffuse(int on, const Vector& colour);
    int SetGlobalLightAmbient(int unused, const Vector& colour);
    void UpdateShadowingLights();
    int GetIsDark();
    void SetLightningDone();
    void HiliteAreaObjects(int on);

    // Queries, through the in-process server.
    CQVCRoom* GetRoom(const Vector& position);
    CQVCRoom* GetRoom(int index);
    CQVCRoom* GetRoom(const CResRef& name);
    int GetRoomIndex(const Vector& position, int flag);
    // Virtual: the client objects reach it from their own library.
    virtual int GetSurfaceMaterial(const Vector& position);
    virtual int TestDirectLine(uint64_t id, const Vector& from, const Vector& to, float radius, float height, int flag,
                               CWalkHitInfo* hit);
    // Every position counts as visible.
    virtual int GetObjectsAtPositionVisible(const Vector& position);
    // Plays the "visualeffects" row once at the position; 1 when it plays.
    virtual int ApplyFireAndForgetVisualEffect(int visual, const Vector& position);
    void StartSounds();
    CQVMiniGame* RestartMiniGame();
    void ClearTilePathNodes();
    // Takes a model a removed visual effect leaves behind until its
    // particles have died out.
    void AddReleasedEffectModel(COzmObject* model) { m_aReleasedEffectModels.push_back(model); }

    CResRef m_cAreaResRef;
    std::vector<uint64_t> m_aShownTriggers;
    Vector m_vMoonAmbient;
    Vector m_vMoonDiffuse;
    Vector m_vMoonFogColor;
    Vector m_vSunAmbient;
    Vector m_vSunDiffuse;
    Vector m_vSunFogColor;
    Vector m_vDynAmbient;
    CQelString m_sName;
    COzmScene* m_pScene;
    COzmObject* m_pSun;
    COzmObject* m_pWeather[kWeatherEmitters];
    COzmObject* m_pLightning;
    int32_t m_nMessageValues[3];
    int32_t m_bDawn;
    int32_t m_bDusk;
    int32_t m_bFirstHalf;
    std::vector<CQVCMapPin*> m_aMapPins;
    std::vector<uint64_t> m_aSoundObjects;
    CQVCAmbientSound* m_pAmbientSound;
    float m_fNextLightning;
    float m_fFlashLeft;
    uint32_t m_nWeatherTransitionLeft;
    uint8_t m_nCurrentWeather;
    uint8_t m_nTargetWeather;
    float m_fWeatherStrength;
    // The weather value the server's weather message last gave (0 none).
    uint8_t m_nWeatherValue = 0;
    uint32_t m_nLastUpdateDay;
    uint32_t m_nLastUpdateTime;
    std::vector<uint64_t> m_aAreaObjects;
    std::vector<PlaceableLight> m_aPlaceableLights;
    std::vector<uint64_t> m_aStaticPlaceables;
    std::vector<Vector> m_aTilePathNodes[2];
    int32_t m_nRoomCount;
    CQVCRoom* m_pRooms;
    CQVMiniGame* m_pMiniGame;
    uint64_t m_oidCorpses[kCorpseSlots];
    uint8_t m_nOldestCorpse;
    uint8_t m_nNextCorpse;
    CQVSArea* m_pServerArea;
    // Not owned: each belongs to the dummy object carrying it (see
    // m_aSoundDummies).
    std::vector<CQVBehaviorAttachSound*> m_aAttachedSounds;
    std::vector<COzmObject*> m_aReleasedEffectModels;

    // The dummy objects that carry the attached sounds and own their
    // behaviours, and the room-model callbacks registered for them.
    struct SoundDummy {
        COzmObject* m_pDummy;
        COzmObject* m_pRoomModel;
        int m_nCallback;
    };
    std::vector<SoundDummy> m_aSoundDummies;

private:
    int ReadAndBuild(CQVCMessage* message, COzmObject* camera);
    void SetAreaFromMessage(CQVCMessage* message);
    void DeleteWeatherEmitters();
    void DeleteLightning();
    void ReleaseCorpse(uint64_t id);
    void ApplyLighting();
    COzmObject* Camera();
};
