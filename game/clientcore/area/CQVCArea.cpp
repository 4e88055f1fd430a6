// The client area: construction, loading from the area message, unloading,
// map pins, placeable lights and statics, corpses and the server link.
#include "CQVCArea.h"

#include <algorithm>
#include <cmath>

#include "C2DA.h"
#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CLYT.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVBehaviorAttachSound.h"
#include "CQVCAmbientSound.h"
#include "CQVCAreaServices.h"
#include "CQVCAreaTwins.h"
#include "CQVCCreature.h"
#include "CQVCMapPin.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVCPlaceable.h"
#include "CQVCRoom.h"
#include "CQVCSoundObject.h"
#include "CQVMiniGame.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSPlaceable.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "OzmSceneControl.h"
#include "OzmTextureUpdates.h"

namespace {

using qvcarea::FindTwin;
using qvcarea::Table;

// Smallest encodings of the listed entries, used to bound their counts by
// the bytes left before anything is allocated.
constexpr uint32_t kStringMin = 4;
constexpr uint32_t kObjectIdBytes = 8;
constexpr uint32_t kLocStringMin = 8;  // BOOL and an empty string
// An empty name, an INT and a FLOAT make 4 + 4 + 4 = 12 bytes, so 100 bytes left allow at most 8
// rooms.
constexpr uint32_t kRoomAudioMin = kStringMin + 4 + 4;
// Room name, BOOL, part name, event name and a 16-byte sound name: 32 bytes when the three strings
// are empty.
constexpr uint32_t kAttachedSoundMin = kStringMin + 4 + kStringMin + kStringMin + 16;
constexpr uint32_t kMapPinMin = kObjectIdBytes + 12 + 4 + kLocStringMin;
constexpr uint32_t kReferencePinMin = 4 + kStringMin + 12;
// These sums must follow the read order of the entries. A minimum larger than the smallest real
// entry would make Bounded refuse a valid message.
constexpr uint32_t kSoundObjectMin = kObjectIdBytes + 12 + 3 + 8 + 4 + 1 + 8 + 8 + 12 + 8 + 12 + 2;
constexpr uint32_t kLightMin = kObjectIdBytes + 4 + 12;
constexpr uint32_t kStaticMin = kObjectIdBytes + 4 + 12 + 12;
constexpr int kSurfaceRows = 32;

CClientAIMaster* Updater() {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    return s.GetClientAIMaster != nullptr ? s.GetClientAIMaster() : nullptr;
}

// Takes the object out of the updater and the table, then deletes it.
void DestroyTwin(CQVCObject* twin) {
    // The updater and the table both hold the pointer, so it has to leave both before the delete.
    if (CClientAIMaster* master = Updater(); master != nullptr && twin->m_pClientListNode != nullptr) {
        master->RemoveObject(twin);
    }
    if (CGameObjectArray* table = Table()) {
        table->DeleteObject(twin->m_idSelf, twin);
    }
    delete twin;
}

// Bytes not yet read; 0 once a read ran past the end.
uint32_t Left(const CQVCMessage* message) {
    return message->MessageReadOverflow() ? 0 : message->m_nReadSize - message->m_nReadPosition;
}

// Marks the message as read past its end.
void Overrun(CQVCMessage* message) {
    // After the clearing there is nothing left to read, so the one-byte read runs past the end and
    // sets the overflow that callers test.
    message->ClearReadMessage();
    message->ReadBYTE();
}

// The count when its entries of at least minBytes each fit into what is
// left; otherwise the message is marked overrun and the answer is 0.
uint32_t Bounded(CQVCMessage* message, int64_t count, uint32_t minBytes) {
    // The count is signed and 64 bits wide, so a negative INT is refused instead of becoming a
    // huge number. Dividing the bytes left avoids the overflow a multiplication could have: with
    // 40 bytes left and 12 per entry, 3 passes and 4 marks the message overrun.
    if (message->MessageReadOverflow() || count < 0 || count > Left(message) / minBytes) {
        Overrun(message);
        return 0;
    }
    return static_cast<uint32_t>(count);
}

C2DA* PlaceablesTable() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pPlaceablesTable
                                                                   : nullptr;
}

// The model of a "Placeables" row: its "LowGore" cell when the gore
// setting is 0 and the cell is there, else its "ModelName".
CQelString StaticPlaceableModel(int row) {
    CQelString model;
    C2DA* table = PlaceablesTable();
    if (table == nullptr) {
        return model;
    }
    const CQVCObjectServices& s = g_cQVCObjectServices;
    // Without a gore service the setting counts as not 0, and the row's "ModelName" is used.
    if (s.GetGoreLevel != nullptr && s.GetGoreLevel() == 0) {
        table->GetCQelStringEntry(row, CQelString("LowGore"), &model);
    }
    if (model.CStr()[0] == 0) {
        table->GetCQelStringEntry(row, CQelString("ModelName"), &model);
    }
    return model;
}

CQVCModule* Module() {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    return s.GetModule != nullptr ? s.GetModule() : nullptr;
}

COzmObject* NewObject(const char* model, const char* name) {
    return g_cQVCAreaServices.NewObject != nullptr ? g_cQVCAreaServices.NewObject(model, name) : nullptr;
}

// What the message gives before the area is built.
struct AreaMessage {
    uint8_t miniGame = 0;
    uint8_t timeOfDay = 0;
    uint32_t msIntoState = 0;
    uint8_t hour = 0, day = 0, month = 0;
    uint32_t year = 0;
    uint8_t dawnHour = 0, duskHour = 0;
    uint32_t grassDiffuse = 0, grassAmbient = 0, grassEmissive = 0;
    uint8_t weatherType = 0;
    int weatherActive = 0;
    // The three room vectors run in parallel: entry i of each belongs to the same room, and they
    // are passed on with one common count.
    std::vector<CQelString> roomNames;
    std::vector<int32_t> roomAudio;
    std::vector<float> roomScales;
    struct Attached {
        CQelString room, part, event;
        CResRef sound;
    };
    std::vector<Attached> attached;
};

}  // namespace

// The code here tests an entry for null before it calls it, so a program may leave services out.
// Without NewScene or NewObject, however, an area cannot load.
CQVCAreaServices g_cQVCAreaServices;

CQVCArea::CQVCArea()
    : CGameObject(OBJECT_TYPE_AREA),
      m_pScene(nullptr),
      m_pSun(nullptr),
      m_pWeather{},
      m_pLightning(nullptr),
      m_nMessageValues{0, 0, 0},
      m_bDawn(0),
      m_bDusk(0),
      m_bFirstHalf(1),
      m_pAmbientSound(nullptr),
      m_fNextLightning(0.0f),
      m_fFlashLeft(0.0f),
      m_nWeatherTransitionLeft(0),
      m_nCurrentWeather(0),
      m_nTargetWeather(0),
      m_fWeatherStrength(0.0f),
      m_nLastUpdateDay(0),
      m_nLastUpdateTime(0),
      m_nRoomCount(0),
      m_pRooms(nullptr),
      m_pMiniGame(nullptr),
      m_oidCorpses{kNoObject, kNoObject, kNoObject, kNoObject},
      m_nOldestCorpse(0),
      m_nNextCorpse(1),
      m_pServerArea(nullptr) {
    InitializeStaticObjects();
    // Loading and unloading use the ambient sound without a null test, so it lives as long as the
    // area and is not remade for each load.
    m_pAmbientSound = new CQVCAmbientSound(this);
    const CQVCObjectServices& s = g_cQVCObjectServices;
    if (CWorldTimer* timer = s.GetWorldTimer != nullptr ? s.GetWorldTimer() : nullptr) {
        unsigned day = 0, ms = 0;
        timer->GetWorldTime(&day, &ms);
        m_nLastUpdateDay = day;
        m_nLastUpdateTime = ms;
    }
}

CQVCArea::~CQVCArea() {
    // These models leave their scene before UnloadArea deletes the area's scene.
    for (COzmObject* model : m_aReleasedEffectModels) {
        model->AttachToScene(nullptr);
        delete model;
    }
    m_aReleasedEffectModels.clear();
    UnloadArea();
    // This has to come after UnloadArea, which still stops sounds through it.
    delete m_pAmbientSound;
    delete[] m_pRooms;
    delete m_pMiniGame;
    // The server area was told of this client area in GetServerArea and must let go of it before
    // the memory is gone.
    if (m_pServerArea != nullptr) {
        m_pServerArea->DetachFromClientArea();
        m_pServerArea = nullptr;
    }
}

// ReadAndBuild does the work and may give up with the area half built; the clean-up for each of
// its failures is the UnloadArea call here. The answer is 1 for a complete area and 0 for a null
// message or a failed load.
int CQVCArea::LoadArea(CQVCMessage* message, COzmObject* camera, void*, int) {
    if (message == nullptr) {
        return 0;
    }
    // Only suspensions added during the load are undone. If the caller had suspended updates once
    // and the load leaves the count at 2, one resume brings it back to 1.
    const int suspendedBefore = OzmTextureUpdatesSuspended();
    const int built = ReadAndBuild(message, camera);
    // Texture updates run again however the load ended.
    while (OzmTextureUpdatesSuspended() > suspendedBefore) {
        OzmTextureResumeUpdates();
    }
    if (!built) {
        UnloadArea();
        return 0;
    }
    return 1;
}

// Steps 1 to 14 of the body, up to the room build.
void CQVCArea::SetAreaFromMessage(CQVCMessage* message) {
    // The reads follow the order in which the message was written, so adding, dropping or moving
    // one shifts every value after it. Overruns are not tested here; ReadAndBuild does that later.
    m_idSelf = message->ReadOBJECTIDClient();
    m_cAreaResRef = message->ReadCResRef();
    m_sName = message->ReadCQelLocStringClient();
    for (int32_t& value : m_nMessageValues) {
        value = message->ReadINT();
    }
    m_nFlags = message->ReadDWORD();
    m_nCameraStyle = message->ReadINT();
    m_cDefaultEnvMap = message->ReadCResRef();
}

// Works in two halves. The first reads the fixed values, the room audio and the attached sounds,
// and checks for an overrun before anything is built. The second builds the scene and its rooms,
// then reads the pins, sounds, lights and statics straight into them, and last sets the sun, the
// colours and the module's clock. Any return of 0 after the scene exists leaves a partial area
// that LoadArea unloads.
int CQVCArea::ReadAndBuild(CQVCMessage* message, COzmObject* camera) {
    SetAreaFromMessage(message);
    AreaMessage in;
    in.miniGame = message->ReadBYTE();
    m_nMoonAmbientColor = message->ReadDWORD();
    m_nMoonDiffuseColor = message->ReadDWORD();
    m_bMoonFogOn = message->ReadBYTE();
    m_nMoonFogColor = message->ReadDWORD();
    m_fMoonFogNear = message->ReadFLOAT();
    m_fMoonFogFar = message->ReadFLOAT();
    m_bMoonShadows = message->ReadBOOL();
    m_nSunAmbientColor = message->ReadDWORD();
    m_nSunDiffuseColor = message->ReadDWORD();
    m_bSunFogOn = message->ReadBYTE();
    m_nSunFogColor = message->ReadDWORD();
    m_fSunFogNear = message->ReadFLOAT();
    m_fSunFogFar = message->ReadFLOAT();
    m_bSunShadows = message->ReadBOOL();
    m_bDayNightCycle = message->ReadBYTE();
    m_bIsNight = message->ReadBYTE();
    m_nDynAmbientColor = message->ReadDWORD();
    m_bNoRest = message->ReadBYTE();
    m_nShadowOpacity = message->ReadBYTE();
    // The ambient sound takes its own bytes from the middle of the message, so this call must stay
    // exactly between its neighbours.
    m_pAmbientSound->LoadFromMessage(message);
    in.timeOfDay = message->ReadBYTE();
    in.msIntoState = message->ReadDWORD();
    in.hour = message->ReadBYTE();
    in.day = message->ReadBYTE();
    in.month = message->ReadBYTE();
    in.year = message->ReadDWORD();
    in.dawnHour = message->ReadBYTE();
    in.duskHour = message->ReadBYTE();
    m_cGrassTexture = message->ReadCResRef();
    m_fGrassDensity = message->ReadFLOAT();
    m_fGrassQuadSize = message->ReadFLOAT();
    m_nGrassDiffuse = message->ReadDWORD();
    m_nGrassAmbient = message->ReadDWORD();
    m_nGrassEmissive = message->ReadDWORD();
    for (float& probability : m_fGrassProb) {
        probability = message->ReadFLOAT();
    }
    m_nChanceLightning = message->ReadBYTE();
    m_nWindPower = message->ReadBYTE();
    in.weatherType = message->ReadBYTE();
    in.weatherActive = message->ReadBOOL();
    const uint8_t chanceRain = message->ReadBYTE();
    m_fAlphaTest = message->ReadFLOAT();

    const uint32_t rooms = Bounded(message, message->ReadINT(), kRoomAudioMin);
    // Bounded assumes the smallest entries. Longer strings can still use up the message early, so
    // the loop checks for an overrun on each pass.
    for (uint32_t i = 0; i < rooms && !message->MessageReadOverflow(); ++i) {
        in.roomNames.push_back(message->ReadCQelString());
        in.roomAudio.push_back(message->ReadINT());
        in.roomScales.push_back(message->ReadFLOAT());
    }
    const uint32_t attached = Bounded(message, message->ReadINT(), kAttachedSoundMin);
    for (uint32_t i = 0; i < attached && !message->MessageReadOverflow(); ++i) {
        AreaMessage::Attached entry;
        entry.room = message->ReadCQelString();
        // The value is not kept, but it must be read so that the part name after it starts at the
        // right byte.
        message->ReadBOOL();
        entry.part = message->ReadCQelString();
        entry.event = message->ReadCQelString();
        entry.sound = message->ReadCResRef();
        in.attached.push_back(entry);
    }
    // Read only to move past it to the two BSP sizes.
    message->ReadDWORD();
    m_nBSPWidth = message->ReadINT();
    m_nBSPHeight = message->ReadINT();
    // One test covers all the reads above, and it comes before their values size or build anything
    // in the scene.
    if (message->MessageReadOverflow()) {
        return 0;
    }
    // The weather type counts only when the message says weather is active; otherwise the target
    // is 0.
    m_nTargetWeather = in.weatherActive ? in.weatherType : 0;
    m_nWeatherTransitionLeft = kWeatherTransitionMs;
    m_nChanceRain = chanceRain;

    // Grass for every walk surface that grows it.
    COzmGrassInfo grass;
    std::snprintf(grass.m_szTextureName, sizeof(grass.m_szTextureName), "%s", m_cGrassTexture.GetResRefStr());
    grass.m_fDensity = m_fGrassDensity;
    grass.m_fQuadSize = m_fGrassQuadSize;
    grass.m_vAmbient = UnpackColor(m_nGrassAmbient);
    grass.m_vDiffuse = UnpackColor(m_nGrassDiffuse);
    grass.m_vEmissive = UnpackColor(m_nGrassEmissive);
    std::copy(std::begin(m_fGrassProb), std::end(m_fGrassProb), grass.m_fProbability);
    C2DA* surfaces = g_pRules != nullptr ? g_pRules->m_p2DArrays->m_pSurfaceMaterialTable : nullptr;
    // Each row with a non-zero "Grass" cell gets the same grass description. A missing cell leaves
    // hasGrass at 0, and a missing table ends the loop at once. UnloadArea clears the entries
    // again.
    for (int row = 0; row < kSurfaceRows && surfaces != nullptr; ++row) {
        int hasGrass = 0;
        surfaces->GetINTEntry(row, CQelString("Grass"), &hasGrass);
        if (hasGrass != 0) {
            OzmGrassAddInfo(row, grass);
        }
    }

    m_pScene = g_cQVCAreaServices.NewScene != nullptr ? g_cQVCAreaServices.NewScene("mainscene") : nullptr;
    if (m_pScene == nullptr) {
        return 0;
    }
    m_pScene->InitBSP(m_nBSPWidth, m_nBSPHeight, 5, true, 10.0f);
    // The animation setting belongs to the engine and not to this area, so both branches set it.
    // Otherwise an ordinary area would inherit the setting of a mini-game area loaded before it.
    if (in.miniGame != 0) {
        m_pMiniGame = new CQVMiniGame(this);
        OzmDisableInterleavedAnimations();
    } else {
        OzmEnableInterleavedAnimations();
    }

    CLYT layout;
    layout.LoadLayout(m_cAreaResRef);
    delete[] m_pRooms;
    m_pRooms = nullptr;
    // A negative count becomes 0, so neither the allocation nor the loops ever see one.
    m_nRoomCount = std::max(layout.GetRoomCount(), 0);
    if (m_nRoomCount > 0) {
        m_pRooms = new CQVCRoom[m_nRoomCount];
    }
    const CQVCAreaServices& services = g_cQVCAreaServices;
    auto step = [&](int n) { return services.GetLoadStep != nullptr ? services.GetLoadStep(n) : 0; };
    int sceneIndex = 0;
    for (int i = 0; i < m_nRoomCount; ++i) {
        // The bar moves for the first room, every fifth index and the last room: with 12 rooms at
        // i = 0, 5, 10 and 11.
        if (i == 0 || i % 5 == 0 || i == m_nRoomCount - 1) {
            // Steps 0, 1 and 3 count in full and step 2 by the share of rooms reached. Multiplying
            // before dividing keeps the share from rounding to 0: with a step 2 of 40 and 10
            // rooms, i = 5 adds 40 * 6 / 10 = 24.
            const int value = step(0) + step(1) + step(3) + step(2) * (i + 1) / m_nRoomCount;
            if (services.SetLoadBarProgress != nullptr) {
                services.SetLoadBarProgress(value, 1);
            }
            if (services.UpdateScreen != nullptr) {
                services.UpdateScreen(1.0f / 30.0f);
            }
        }
        CQVCRoom& room = m_pRooms[i];
        room.SetRoomInfo(layout.GetRoomName(i), layout.GetRoomPosition(i));
        room.SetRoomEnvAudioProps(static_cast<int>(in.roomNames.size()), in.roomNames.data(), in.roomAudio.data(),
                                  in.roomScales.data());
        // Null rooms get -1 and use up no number, so the others are numbered without gaps. A room,
        // a null room and a room get 0, -1 and 1.
        room.m_nSceneRoomIndex = room.m_bNullRoom ? -1 : sceneIndex++;
        COzmObject* model = room.SpawnRoom(m_pScene);
        if (model == nullptr) {
            // A room without a model has nothing to animate and no part to hang a sound on.
            continue;
        }
        for (const char* loop : {"animloop1", "animloop2", "animloop3"}) {
            model->PlayAnimation(loop, 1.0f, 8, 0.0f);
        }
        for (const AreaMessage::Attached& entry : in.attached) {
            // Entries name their room by its model, so two rooms that share a model each get their
            // own copy of the sound.
            if (!(room.m_cModelName == entry.room.CStr())) {
                continue;
            }
            Vector at;
            Quaternion turn;
            // The position is not used; the call only tests that the model has the part. An entry
            // that names an unknown part is skipped and does not fail the load.
            if (!model->GetPartPosition(entry.part.CStr(), at, turn)) {
                continue;
            }
            COzmObject* dummy = NewObject("MGB_null", "sounddummy");
            if (dummy == nullptr) {
                continue;
            }
            auto* behavior = new CQVBehaviorAttachSound(dummy, model, entry.part.CStr(), entry.sound);
            // From here the dummy owns the behaviour, so unloading deletes the dummy only.
            dummy->SetBehavior(behavior);
            dummy->AttachToScene(m_pScene);
            dummy->EnableAlwaysRender();
            SoundDummy record{dummy, nullptr, 0};
            // A sound with an event name stays silent until the room model fires that event; one
            // without starts at once. The model and the callback number are kept so that
            // UnloadArea can deregister the callback.
            if (entry.event.CStr()[0] != '\0') {
                record.m_pRoomModel = model;
                record.m_nCallback = model->RegisterCallBack(PlayRoomSoundEvent, entry.event.CStr(), behavior,
                                                             9999.0f, 0);
            } else {
                behavior->PlaySoundA();
            }
            m_aSoundDummies.push_back(record);
            m_aAttachedSounds.push_back(behavior);
        }
    }
    if (m_pMiniGame != nullptr) {
        // Tracks and obstacles are added before Load runs, and a failed Load fails the whole area.
        for (int i = 0; i < layout.GetTrackCount(); ++i) {
            m_pMiniGame->AddTrack(layout.GetTrackName(i), layout.GetTrackPosition(i));
        }
        for (int i = 0; i < layout.GetObstacleCount(); ++i) {
            m_pMiniGame->AddObstacle(layout.GetObstacleName(i), layout.GetObstaclePosition(i));
        }
        if (!m_pMiniGame->Load()) {
            return 0;
        }
    }
    layout.UnloadLayout();

    if (m_pScene->LoadVisibility(m_cAreaResRef.GetResRefStr())) {
        m_pScene->SetCurrentRoom(0);
        m_pScene->EnableVisibilityGraph();
    } else {
        m_pScene->DisableVisibilityGraph();
    }
    // The matching resume comes after the statics. No return lies between the two, and the loops
    // leave by break, so the pair stays balanced.
    OzmTextureSuspendUpdates();

    const uint32_t pins = Bounded(message, message->ReadINT(), kMapPinMin);
    for (uint32_t i = 0; i < pins && !message->MessageReadOverflow(); ++i) {
        // The area owns the pin once it is added. A pin cut short by an overrun is added too and
        // is deleted when the failed load is unloaded.
        CQVCMapPin* pin = new CQVCMapPin();
        pin->m_oidPin = message->ReadOBJECTIDClient();
        const Vector position = message->ReadVector();
        pin->m_bEnabled = message->ReadBOOL();
        pin->m_sNote = message->ReadCQelLocStringClient();
        pin->SetPosition(position);
        pin->m_bReferenceNumber = 0;
        AddMapPin(pin);
    }
    const uint32_t numbered = Bounded(message, message->ReadINT(), kReferencePinMin);
    for (uint32_t i = 0; i < numbered && !message->MessageReadOverflow(); ++i) {
        CQVCMapPin* pin = new CQVCMapPin();
        // Reference numbers share the field with object ids. The INT is widened with its sign, so
        // 7 stays 7 and -1 becomes the id with all bits set.
        pin->m_oidPin = static_cast<uint64_t>(static_cast<int64_t>(message->ReadINT()));
        pin->m_sNote = message->ReadCQelString();
        pin->SetPosition(message->ReadVector());
        pin->m_bEnabled = 1;
        pin->m_bReferenceNumber = 1;
        AddMapPin(pin);
    }
    const uint32_t sounds = Bounded(message, message->ReadWORD(), kSoundObjectMin);
    for (uint32_t i = 0; i < sounds && !message->MessageReadOverflow(); ++i) {
        CQVCSoundObject* sound = new CQVCSoundObject();
        // AddToArea runs only when the sound has read its data. A sound that fails either step is
        // deleted here, and the loop goes on.
        if (!sound->LoadFromMessage(message) || !sound->AddToArea(this)) {
            delete sound;
        }
    }
    const uint32_t lights = Bounded(message, message->ReadWORD(), kLightMin);
    for (uint32_t i = 0; i < lights; ++i) {
        const uint64_t id = message->ReadOBJECTIDClient();
        const int row = message->ReadINT();
        const Vector position = message->ReadVector();
        // The test follows the last field, so an entry that was only partly read never becomes a
        // light.
        if (message->MessageReadOverflow()) {
            break;
        }
        AddPlaceableObjectLight(id, row, position);
    }
    const uint32_t statics = Bounded(message, message->ReadWORD(), kStaticMin);
    for (uint32_t i = 0; i < statics; ++i) {
        const uint64_t id = message->ReadOBJECTIDClient();
        const int row = message->ReadINT();
        const Vector position = message->ReadVector();
        const Vector orientation = message->ReadVector();
        if (message->MessageReadOverflow()) {
            break;
        }
        // The result is ignored, so one static that cannot be made does not fail the load.
        AddPlaceableObjectStatic(id, row, position, orientation);
    }
    OzmTextureResumeUpdates();
    // This follows the last read, so it judges the message as a whole: both an overrun and an
    // underflow fail the load.
    if (message->MessageReadOverflow() || message->MessageReadUnderflow()) {
        return 0;
    }

    m_pSun = NewObject("gidy_sun", "sun");
    if (m_pSun == nullptr) {
        return 0;
    }
    m_pSun->SetPosition(Vector(4000.0f, 4500.0f, 7000.0f));
    m_pSun->AttachToScene(m_pScene);
    m_pScene->SetFog(m_bSunFogOn);
    projectionalpha = 0.05f;

    m_vMoonAmbient = UnpackColor(m_nMoonAmbientColor);
    m_vMoonDiffuse = UnpackColor(m_nMoonDiffuseColor);
    m_vMoonFogColor = UnpackColor(m_nMoonFogColor);
    m_vSunAmbient = UnpackColor(m_nSunAmbientColor);
    m_vSunDiffuse = UnpackColor(m_nSunDiffuseColor);
    m_vSunFogColor = UnpackColor(m_nSunFogColor);
    m_vDynAmbient = UnpackColor(m_nDynAmbientColor);
    if (m_bIsNight) {
        SetAsNight();
    } else {
        SetAsDay();
    }
    m_pScene->SetAmbient(m_vDynAmbient);
    m_pScene->FinishSceneGeometry();
    m_pScene->ComputeStaticLighting();
    if (camera != nullptr) {
        camera->AttachToScene(m_pScene);
    }
    SetWind(m_nWindPower);

    // Without a module the clock values of the message are dropped.
    if (CQVCModule* module = Module()) {
        module->SetTimeOfDayState(in.timeOfDay, 0);
        // The message counts milliseconds and the module seconds, so 2500 becomes 2.5.
        module->m_fTimeOfDayElapsed = static_cast<float>(in.msIntoState) / 1000.0f;
        module->m_nCurrentYear = in.year;
        module->m_nCurrentMonth = in.month;
        module->m_nCurrentDay = in.day;
        module->m_nCurrentHour = in.hour;
        module->m_nDawnHour = in.dawnHour;
        module->m_nDuskHour = in.duskHour;
    }
    UpdateSoundObjectsTimeOfDay();
    m_pAmbientSound->UpdateTimeOfDay();
    const int fade = services.GetSceneFadeMode != nullptr ? services.GetSceneFadeMode() : 0;
    // Mode 1 disables the fade and 2 forces it. Any other value, such as the 0 of a missing
    // service, enables it.
    m_pScene->SetGeomFadeProperties(fade == 1 ? DISABLE_FADE : fade == 2 ? ALWAYS_FADE : ENABLE_FADE);
    // The player's effects show again in the new scene, and the area's
    // creatures take its id.
    if (CQVCCreature* player = services.GetPlayerCreature != nullptr ? services.GetPlayerCreature() : nullptr) {
        player->RefreshVisualEffects(0);
    }
    for (uint64_t id : m_aAreaObjects) {
        CQVCObject* twin = FindTwin(id);
        if (CQVCCreature* creature = twin != nullptr ? twin->AsQVCCreature() : nullptr) {
            creature->UpdateAreaId();
        }
    }
    return 1;
}

// Runs after a failed load as well as from the destructor, so it must cope with a partly built
// area and with being called twice. For that reason pointers are set to null and lists emptied as
// their contents go. What is attached to the scene goes first and the scene last.
void CQVCArea::UnloadArea() {
    // A conversation's ambient track does not outlast its area.
    const CQVCObjectServices& objects = g_cQVCObjectServices;
    if (CGuiInGame* gui = objects.GetInGameGui != nullptr ? objects.GetInGameGui() : nullptr) {
        gui->FadeAndStopDialogAmbientTrack();
    }
    OzmGrassClearInfo();
    ClearTilePathNodes();
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<uint64_t>().swap(m_aShownTriggers);
    DeleteWeatherEmitters();
    for (uint64_t id : m_aSoundObjects) {
        // The list holds ids and not pointers, so a sound object already destroyed elsewhere is
        // simply not found.
        CQVCObject* twin = FindTwin(id);
        if (CQVCSoundObject* sound = twin != nullptr ? twin->AsQVCSoundObject() : nullptr) {
            sound->Stop();
            DestroyTwin(sound);
        }
    }
    m_aSoundObjects.clear();
    m_pAmbientSound->StopSounds(0);
    DeleteLightning();
    m_fNextLightning = 0.0f;
    m_fFlashLeft = 0.0f;
    m_nWeatherTransitionLeft = 0;
    m_nCurrentWeather = 0;
    m_nTargetWeather = 0;
    m_fWeatherStrength = 0.0f;
    ClearAllMapPins();
    // The room models fire no more events into the sounds, then the dummies
    // go with their behaviours, before the scene.
    for (const SoundDummy& record : m_aSoundDummies) {
        if (record.m_pRoomModel != nullptr) {
            record.m_pRoomModel->DeregisterCallback(record.m_nCallback);
        }
    }
    for (const SoundDummy& record : m_aSoundDummies) {
        record.m_pDummy->AttachToScene(nullptr);
        delete record.m_pDummy;
    }
    m_aSoundDummies.clear();
    // These pointers were only borrowed; the behaviours went with their dummies in the loop above.
    m_aAttachedSounds.clear();
    delete m_pSun;
    m_pSun = nullptr;
    for (const PlaceableLight& light : m_aPlaceableLights) {
        delete light.m_pLight;
    }
    m_aPlaceableLights.clear();
    for (uint64_t id : m_aStaticPlaceables) {
        if (CQVCObject* twin = FindTwin(id); twin != nullptr && twin->AsQVCPlaceable() != nullptr) {
            DestroyTwin(twin);
        } else if (CGameObjectArray* table = Table()) {
            // An id without a placeable behind it still leaves the table. This also happens when
            // an id is listed twice, as AddPlaceableObjectStatic does for a reused placeable: the
            // first pass destroys the twin and the second finds none.
            table->Delete(id);
        }
    }
    m_aStaticPlaceables.clear();
    for (uint64_t& corpse : m_oidCorpses) {
        if (corpse != kNoObject) {
            // Corpses still in the slots are destroyed at once here, without the fade that
            // ReleaseCorpse gives them.
            if (CQVCObject* twin = FindTwin(corpse)) {
                DestroyTwin(twin);
            }
        }
        corpse = kNoObject;
    }
    // The same start values as in the constructor; AddCorpse relies on the next slot being one
    // ahead of the oldest.
    m_nOldestCorpse = 0;
    m_nNextCorpse = 1;
    delete[] m_pRooms;
    m_pRooms = nullptr;
    m_nRoomCount = 0;
    delete m_pMiniGame;
    m_pMiniGame = nullptr;
    // The rooms, lights, sun and dummies above were put into this scene, so it goes after them.
    delete m_pScene;
    m_pScene = nullptr;
}

// The area takes ownership and deletes the pin in ClearAllMapPins. Duplicates are not looked for,
// and GetMapPin then finds the one added first.
void CQVCArea::AddMapPin(CQVCMapPin* pin) {
    if (pin != nullptr) {
        m_aMapPins.push_back(pin);
    }
}

CQVCMapPin* CQVCArea::GetMapPin(uint64_t id, int referenceNumber) {
    for (CQVCMapPin* pin : m_aMapPins) {
        // Both values must match, because a reference pin numbered 5 and a pin for object 5 may
        // stand in the list together.
        if (pin->m_oidPin == id && pin->m_bReferenceNumber == referenceNumber) {
            return pin;
        }
    }
    return nullptr;
}

void CQVCArea::ClearAllMapPins() {
    for (CQVCMapPin* pin : m_aMapPins) {
        delete pin;
    }
    m_aMapPins.clear();
}

int CQVCArea::AddPlaceableObjectLight(uint64_t id, int row, const Vector& position) {
    C2DA* placeables = PlaceablesTable();
    int lightColor = 0;
    // Only the presence of the cell matters here; its value is not used. A row without it has no
    // light to add, which counts as success.
    if (placeables == nullptr || !placeables->GetINTEntry(row, CQelString("LightColor"), &lightColor)) {
        return 1;
    }
    auto found = std::find_if(m_aPlaceableLights.begin(), m_aPlaceableLights.end(),
                              [id](const PlaceableLight& light) { return light.m_oidPlaceable == id; });
    COzmObject* model = NewObject("fx_placeable01", "placeablelight");
    if (model == nullptr) {
        // When no new model can be made, an earlier light of the same id goes as well, so no
        // outdated light stays behind.
        if (found != m_aPlaceableLights.end()) {
            delete found->m_pLight;
            m_aPlaceableLights.erase(found);
        }
        return 0;
    }
    // The light sits 3 units above the placeable unless the row says otherwise, axis by axis. A
    // row that gives only a LightOffsetX of 1.5 yields (1.5, 0, 3).
    float offset[3] = {0.0f, 0.0f, 3.0f};
    const char* columns[3] = {"LightOffsetX", "LightOffsetY", "LightOffsetZ"};
    for (int i = 0; i < 3; ++i) {
        float value = 0.0f;
        if (placeables->GetFLOATEntry(row, CQelString(columns[i]), &value)) {
            offset[i] = value;
        }
    }
    Vector local;
    Quaternion turn;
    model->GetPartLocalPosition("root", local, turn);
    // The offset moves the "root" part inside the model, so the object's own position stays that
    // of the placeable.
    model->SetPartLocalPosition("root", local + Vector(offset[0], offset[1], offset[2]), turn);
    model->SetPosition(position);
    model->AttachToScene(m_pScene);
    if (found != m_aPlaceableLights.end()) {
        // The record's earlier light goes with the new one in place.
        delete found->m_pLight;
        found->m_pLight = model;
    } else {
        m_aPlaceableLights.push_back({id, model});
    }
    return 1;
}

// With deleteModel 0 only the record goes. The caller must already hold the model, from
// GetPlaceableObjectLight for example, and has to delete it later.
void CQVCArea::RemovePlaceableObjectLight(uint64_t id, int deleteModel) {
    auto found = std::find_if(m_aPlaceableLights.begin(), m_aPlaceableLights.end(),
                              [id](const PlaceableLight& light) { return light.m_oidPlaceable == id; });
    if (found != m_aPlaceableLights.end()) {
        if (deleteModel) {
            delete found->m_pLight;
        }
        m_aPlaceableLights.erase(found);
    }
}

// The area keeps ownership. The pointer is good until the light is replaced, removed with its
// model or unloaded.
COzmObject* CQVCArea::GetPlaceableObjectLight(uint64_t id) {
    for (const PlaceableLight& light : m_aPlaceableLights) {
        if (light.m_oidPlaceable == id) {
            return light.m_pLight;
        }
    }
    return nullptr;
}

// A placeable that already has the id is reused: it keeps its model and place, and only the flags
// and the animation below are set again. Otherwise a new one is made, entered in the object table
// and put into the scene. The answer is 0 when another kind of object holds the id or the table
// refuses the new one.
int CQVCArea::AddPlaceableObjectStatic(uint64_t id, int row, const Vector& position, const Vector& orientation) {
    CQVCObject* twin = FindTwin(id);
    CQVCPlaceable* placeable = twin != nullptr ? twin->AsQVCPlaceable() : nullptr;
    if (twin != nullptr && placeable == nullptr) {
        return 0;  // another kind of object holds the id
    }
    if (placeable == nullptr) {
        CGameObjectArray* table = Table();
        placeable = new CQVCPlaceable();
        placeable->SetAppearance(row);
        placeable->SetId(id);
        placeable->SetArea(this);
        // The table receives a copy of the id that it may change, and the placeable then takes
        // whatever id it was entered under.
        uint64_t entered = id;
        if (table == nullptr || table->AddExternalObject(entered, placeable, 0) != CGameObjectArray::SUCCESS) {
            delete placeable;
            return 0;
        }
        placeable->SetId(entered);
        // The static placeable shows the model its row names, as a placeable
        // the server sends does.
        const CQelString model = StaticPlaceableModel(row);
        // A row without a model name still gives a placeable, only one with no model loaded.
        if (model.CStr()[0] != 0) {
            placeable->LoadModel(CResRef(model.CStr()), 255, 10);
        }
        placeable->SetPosition(position);
        placeable->SetOrientation(orientation);
        placeable->AttachToScene(m_pScene);
    }
    // A static is scenery: it cannot be used, locked, fought or disarmed, even if a reused
    // placeable could be before.
    placeable->m_bPlot = 1;
    placeable->m_bLockable = 0;
    placeable->m_bLocked = 0;
    placeable->m_bHostile = 0;
    placeable->m_bUsable = 0;
    placeable->m_bTrapDisarmable = 0;
    placeable->SetAnimation(0, 0, 0);
    if (g_cQVCObjectServices.RemoveObjectFromHitcheckIgnoreList != nullptr) {
        g_cQVCObjectServices.RemoveObjectFromHitcheckIgnoreList(placeable->m_idSelf);
    }
    // This uses the id from the table and not the parameter, so that UnloadArea finds the
    // placeable again.
    m_aStaticPlaceables.push_back(placeable->m_idSelf);
    return 1;
}

// The slots form a ring in which the slot to be written next is kept empty. With four slots,
// corpses A, B and C go to slots 1, 2 and 3, and C moves the oldest mark from the empty slot 0 to
// 1. D then goes to slot 0, the next slot meets the oldest, and A is released. So three corpses
// stay and each further one pushes out the oldest.
void CQVCArea::AddCorpse(uint64_t id) {
    m_oidCorpses[m_nNextCorpse] = id;
    m_nNextCorpse = static_cast<uint8_t>((m_nNextCorpse + 1) % kCorpseSlots);
    if (m_nNextCorpse == m_nOldestCorpse) {
        ReleaseCorpse(m_oidCorpses[m_nOldestCorpse]);
        m_oidCorpses[m_nOldestCorpse] = kNoObject;
        m_nOldestCorpse = static_cast<uint8_t>((m_nOldestCorpse + 1) % kCorpseSlots);
    }
}

// The corpse leaves the screen: its body bag shows, it fades out after a
// hold and counts as deleted by the server.
void CQVCArea::ReleaseCorpse(uint64_t id) {
    // Right after the start the oldest slot is still empty, so AddCorpse can pass kNoObject here.
    CQVCObject* twin = id != kNoObject ? FindTwin(id) : nullptr;
    if (twin == nullptr) {
        return;
    }
    if (CQVCCreature* creature = twin->AsQVCCreature()) {
        // A body bag is optional, and a corpse without one still fades.
        if (CQVCObject* bag = FindTwin(creature->m_oidBodyBag); bag != nullptr && bag->AsQVCPlaceable() != nullptr) {
            CQVSObject* server = bag->GetServerObject();
            // The flag is set directly on the server's placeable and not through a message, so it
            // is skipped when the bag has no server object.
            if (CQVSPlaceable* placeable = server != nullptr ? server->AsQVSPlaceable() : nullptr) {
                placeable->m_bIsBodyBagVisible = 1;
            }
            bag->SetDesiredFadeState(1, 0, 0, 0);
        }
    }
    twin->SetFadeState(1);
    twin->SetDesiredFadeState(0, 1, 45000, 1000);
    // The twin is not deleted here. AddCorpse clears its slot afterwards, so UnloadArea no longer
    // destroys it through the corpse list.
    twin->m_bServerDeleted = 1;
}

// Expects the id of a real object, since empty slots hold kNoObject.
int CQVCArea::GetIsObjectCorpse(uint64_t id) {
    return std::find(std::begin(m_oidCorpses), std::end(m_oidCorpses), id) != std::end(m_oidCorpses) ? 1 : 0;
}

// The link runs from the creature to its bag, so each corpse is asked in turn. Once AddCorpse has
// pushed a corpse out of the ring, its bag no longer has a parent here.
int CQVCArea::ParentCorpseExists(uint64_t bodyBagId) {
    for (uint64_t corpse : m_oidCorpses) {
        CQVCObject* twin = corpse != kNoObject ? FindTwin(corpse) : nullptr;
        CQVCCreature* creature = twin != nullptr ? twin->AsQVCCreature() : nullptr;
        if (creature != nullptr && creature->m_oidBodyBag == bodyBagId) {
            return 1;
        }
    }
    return 0;
}

// The server area is looked up on first use and then kept. A failed lookup is not remembered, so
// the next call tries again. The client id is turned into the server's form first, and the server
// area is told of this one so that the destructor can undo the link.
CQVSArea* CQVCArea::GetServerArea() {
    if (m_pServerArea == nullptr) {
        CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
        if (server != nullptr) {
            m_pServerArea = server->GetAreaByGameObjectID(CServerQelAppInternal::ClientToServerObjectId(m_idSelf));
            if (m_pServerArea != nullptr) {
                m_pServerArea->AttachmentFromClientArea(this);
            }
        }
    }
    return m_pServerArea;
}

void CQVCArea::ClearTilePathNodes() {
    for (std::vector<Vector>& nodes : m_aTilePathNodes) {
        // The swap frees each list's memory and leaves the lists themselves in place, empty and
        // ready for use.
        std::vector<Vector>().swap(nodes);
    }
}
