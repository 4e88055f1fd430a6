/*
 * Runs an area mini-game from loading to teardown. Load reads the settings from the area's GFF,
 * then the player, the enemies and the scripts of obstacles already added. Go starts the followers
 * and music, and Update then advances each frame. Objects are owned through m_lObjects, while
 * enemies and obstacles are also listed by id and looked up in the object table, so a stale id
 * gives null instead of a dead pointer. Models and objects marked for deletion wait for
 * DeletePending, at the start of the next update.
 */
#include "CQVMiniGame.h"

#include <algorithm>

#include "C2DA.h"
#include "CQVMGGunBank.h"
#include "CQVMGModels.h"
#include "CQVMGObstacle.h"
#include "CQVMiniEnemy.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVMiniGameServices.h"
#include "CQVMiniPlayer.h"
#include "CQelResMan.h"
#include "CQelStreamingSoundSource.h"
#include "CResGFF.h"

// A bullet whose hit shows in the next update, where it hit.
struct QVMGExplodeBullet {
    // A watch, so a bullet model deleted before the record is used reads as null.
    CQVMGModelWatch m_pBullet;
    Vector m_vPosition;
    Quaternion m_qOrientation;
};

namespace {

const char kCameraHookPart[] = "camerahook";
const char kUpgradeTable[] = "skimmerupgrade";
const char kForfeitGlobal[] = "FORFEIT_SKIMMERRACE";
const uint16_t kMusicType = 8;

// The model names and rotating flags of a "Models" list; 0 when the list
// is missing or holds no valid name.
int ReadModelList(CResGFF* gff, const CResStruct* owner, std::vector<CResRef>& names,
                  std::vector<uint8_t>& rotating) {
    CResList list;
    if (!gff->GetList(&list, owner, "Models")) {
        return 0;
    }
    // The cap bounds the work for a list with a huge count; entries past kMaxListEntries are
    // ignored.
    const uint32_t count = std::min(gff->GetListCount(&list), CQVMiniGame::kMaxListEntries);
    CResStruct entry;
    int found = 0;
    for (uint32_t i = 0; i < count && gff->GetListElement(&entry, &list, i); ++i) {
        const CResRef name = gff->ReadFieldCResRef(&entry, "Model", found, CResRef());
        // A skipped entry adds to neither vector, which keeps names and flags at matching indexes:
        // a valid, an invalid and a valid entry give two names and two flags.
        if (!name.IsValid()) {
            continue;
        }
        names.push_back(name);
        rotating.push_back(gff->ReadFieldBYTE(&entry, "RotatingModel", found, 1));
    }
    return names.empty() ? 0 : 1;
}

}  // namespace

CQVMiniGame::CQVMiniGame(CQVCArea* area)
    : m_pArea(area),
      m_pCamera(nullptr),
      m_pMusic(new CQelStreamingSoundSource(0)),
      m_fNearClip(0.1f),
      m_fFarClip(100.0f),
      m_fViewAngle(65.0f),
      m_fMovementPerSec(0.0f),
      m_fLateralAccel(kDefaultLateralAccel),
      m_fJumpSpeed(0.0f),
      m_nBumpPlane(0),
      m_nDOF(0),
      m_nMouseAxisX(0),
      m_nMouseAxisY(0),
      m_bUseInertia(0),
      m_bDoBumping(0),
      m_nInputMode(1),
      m_aPhysics{},
      m_vLastInput(0.0f, 0.0f, 0.0f),
      m_fSteering(0.0f),
      m_bSteeringSettled(0),
      m_nGameType(GAME_NONE),
      m_pPlayer(nullptr),
      m_nCurrentRoom(-1),
      m_pUpgradeTable(nullptr),
      m_aUpgradeLevels{} {
    m_pMusic->SetLooping(1);
    // The levels are read at construction, so a game made by BuildRestart picks up the upgrades as
    // they stand then.
    ReadUpgradeLevels();
}

CQVMiniGame::~CQVMiniGame() {
    // Models and objects already marked go first, then the player, then the remaining objects. The
    // lists that objects may still use, such as the bullets and loose banks, are emptied only
    // after that.
    DeletePending();
    SetPlayer(nullptr);
    // DeleteObject erases the entry, so walking from the end leaves the lower indexes in place.
    for (size_t i = m_lObjects.size(); i-- > 0;) {
        DeleteObject(m_lObjects[i]);
    }
    // A bullet may have gone by itself, in which case only its watch is left to free.
    for (CQVMGModelWatch* bullet : m_lBullets) {
        if (CQVMGModel* model = bullet->Get()) {
            QVMGModels().AttachToScene(model, nullptr);
            QVMGModels().Delete(model);
        }
        delete bullet;
    }
    for (CQVMGModelWatch* burst : m_lBursting) {
        if (CQVMGModel* model = burst->Get()) {
            QVMGModels().AttachToScene(model, nullptr);
            QVMGModels().Delete(model);
        }
        delete burst;
    }
    for (CQVMGGunBank* bank : m_lLooseBanks) {
        delete bank;
    }
    // Frees only the record and its watch; the model is not deleted through it.
    for (QVMGExplodeBullet* record : m_lExplodingBullets) {
        delete record;
    }
    m_pMusic->Stop(1);
    delete m_pMusic;
    delete m_pUpgradeTable;
}

void CQVMiniGame::ReadUpgradeLevels() {
    // Without a resource manager the table stays null and every level stays 0.
    if (g_pQelResMan == nullptr) {
        return;
    }
    m_pUpgradeTable = new C2DA(CResRef(kUpgradeTable), 0);
    const int loaded = m_pUpgradeTable->Load2DArray();
    for (int i = 0; i < kUpgradeSlots; ++i) {
        int row = 0;
        int level = 0;
        // The tests run in order: the service gives the row for the slot, then the table gives
        // that row's level. If any step fails, the slot keeps 0 and the others are still tried.
        if (loaded && g_cQVMiniGameServices.GetSkimmerUpgradeRow != nullptr &&
            g_cQVMiniGameServices.GetSkimmerUpgradeRow(i, &row) &&
            m_pUpgradeTable->GetINTEntry(row, CQelString("level"), &level)) {
            m_aUpgradeLevels[i] = level;
        }
    }
}

CQVMiniGameObjectArray* CQVMiniGame::Table() const {
    return g_cQVMiniGameServices.GetObjectArray != nullptr ? g_cQVMiniGameServices.GetObjectArray() : nullptr;
}

CQVMGScene* CQVMiniGame::Scene() const {
    return g_cQVMiniGameServices.GetAreaScene != nullptr ? g_cQVMiniGameServices.GetAreaScene(m_pArea) : nullptr;
}

// Null for an invalid name, and also while no client models are installed, so callers must allow
// for null.
CQVMGModel* CQVMiniGame::NewModel(const CResRef& name) const {
    return name.IsValid() ? QVMGModels().New(name.GetResRefStr()) : nullptr;
}

CQVMGModel* CQVMiniGame::NewTrack(const CResRef& name) const {
    CQVMGModel* track = NewModel(name);
    if (track == nullptr) {
        return nullptr;
    }
    // Takes the position registered by AddTrack for this name. A track that was not registered is
    // still made and shown, at the position New gave it.
    if (const QVMGTrackInfo* proto = GetProtoTrack(name)) {
        QVMGModels().SetPosition(track, proto->m_vPosition);
    }
    QVMGModels().AttachToScene(track, Scene());
    return track;
}

// ---- Objects ----

void CQVMiniGame::TakeObject(CQVMiniGameObject* object) {
    // From here on the game owns the object, and DeleteObject is what frees it.
    m_lObjects.push_back(object);
}

// The object leaves the list and m_pPlayer before it is deleted, so code run by its destructor
// does not find it there. Its id may stay in m_lEnemies or m_lObstacles until UpdateList finds no
// object for it.
void CQVMiniGame::DeleteObject(CQVMiniGameObject* object) {
    auto it = std::find(m_lObjects.begin(), m_lObjects.end(), object);
    if (it != m_lObjects.end()) {
        m_lObjects.erase(it);
    }
    if (object == m_pPlayer) {
        m_pPlayer = nullptr;
    }
    delete object;
}

QVMGTrackInfo* CQVMiniGame::AddTrack(const CResRef& name, const Vector& position) {
    // The first position given for a name wins: adding a track at (0, 0, 0) and again at (5, 0, 0)
    // returns the entry at the origin.
    for (QVMGTrackInfo& track : m_lTracks) {
        if (track.m_cName == name) {
            return &track;
        }
    }
    m_lTracks.push_back(QVMGTrackInfo{name, position});
    return &m_lTracks.back();
}

CQVMGObstacle* CQVMiniGame::AddObstacle(const CResRef& name, const Vector& position) {
    CQVMGModel* model = NewModel(name);
    if (model != nullptr) {
        QVMGModels().SetPosition(model, position);
        QVMGModels().AttachToScene(model, Scene());
        QVMGModels().PlayAnimation(model, "ready", 1.0f, 0);
    }
    // The obstacle is made and listed even without a model; it then reports an empty name and the
    // origin.
    CQVMGObstacle* obstacle = new CQVMGObstacle(this, model);
    TakeObject(obstacle);
    m_lObstacles.push_back(obstacle->GetId());
    return obstacle;
}

CQVMiniPlayer* CQVMiniGame::SetPlayer(const std::vector<CResRef>& models, const std::vector<uint8_t>& rotating,
                                      const CResRef& track) {
    // The old player is deleted before the new one is made, so the two never exist side by side.
    SetPlayer(nullptr);
    CQVMiniPlayer* player = new CQVMiniPlayer(this);
    TakeObject(player);
    m_pPlayer = player;
    for (size_t i = 0; i < models.size(); ++i) {
        // A model without a matching flag counts as rotating. With three models and two flags, the
        // third gets 1.
        player->AddModel(NewModel(models[i]), i < rotating.size() ? rotating[i] : 1);
    }
    player->SetTrack(NewTrack(track), GetAttachType());
    // Has to follow SetTrack, because SetCamera attaches nothing while the player has no track.
    SetCamera(m_pCamera);
    return player;
}

CQVMiniPlayer* CQVMiniGame::SetPlayer(const std::vector<CResRef>& models, const std::vector<uint8_t>& rotating,
                                      const CResRef& track, const CResRef& cameraHook, int cameraRotate) {
    CQVMiniPlayer* player = SetPlayer(models, rotating, track);
    CQVMGModel* hook = NewModel(cameraHook);
    if (hook != nullptr) {
        QVMGModels().AttachToScene(hook, Scene());
        player->SetCameraHook(hook, cameraRotate);
    }
    // The camera is set a second time because the first pass, inside the other SetPlayer, ran
    // before the hook existed. In a turret game only this pass can attach it.
    SetCamera(m_pCamera);
    return player;
}

// Replaces the player and takes ownership. A different player already in place is deleted; passing
// the current one again deletes nothing, and null leaves the game without a player.
void CQVMiniGame::SetPlayer(CQVMiniPlayer* player) {
    if (m_pPlayer != nullptr && m_pPlayer != player) {
        DeleteObject(m_pPlayer);
    }
    m_pPlayer = player;
    // Looked up first so that a player already owned is not listed twice, which would have it
    // deleted twice.
    if (player != nullptr && std::find(m_lObjects.begin(), m_lObjects.end(), player) == m_lObjects.end()) {
        TakeObject(player);
    }
    SetCamera(m_pCamera);
}

CQVMiniEnemy* CQVMiniGame::AddEnemy(const std::vector<CResRef>& models, const std::vector<uint8_t>& rotating,
                                    const CResRef& track) {
    CQVMiniEnemy* enemy = new CQVMiniEnemy(this);
    TakeObject(enemy);
    for (size_t i = 0; i < models.size(); ++i) {
        enemy->AddModel(NewModel(models[i]), i < rotating.size() ? rotating[i] : 1);
    }
    // Enemies use attach type 0 in each type of game, unlike the player, whose type comes from
    // GetAttachType.
    enemy->SetTrack(NewTrack(track), 0);
    m_lEnemies.push_back(enemy->GetId());
    return enemy;
}

int CQVMiniGame::GetAttachType() const {
    // The game type's own value is handed on as the attach type, so renumbering GAME_RACE or
    // GAME_TURRET would change how the player joins its track.
    return m_nGameType == GAME_RACE || m_nGameType == GAME_TURRET ? static_cast<int>(m_nGameType) : 0;
}

// The index counts ids in m_lEnemies and shifts when an earlier one is removed. Null can also mean
// a listed enemy that no longer exists, so a valid index does not promise an object.
CQVMiniEnemy* CQVMiniGame::GetEnemy(int index) const {
    CQVMiniGameObjectArray* table = Table();
    if (table == nullptr || index < 0 || index >= GetEnemyCount()) {
        return nullptr;
    }
    CQVMiniGameObject* object =
        table->GetMiniGameObject(m_lEnemies[static_cast<size_t>(index)], CQVMiniGameObjectArray::KIND_ENEMY);
    return object != nullptr ? object->AsEnemy() : nullptr;
}

CQVMGObstacle* CQVMiniGame::GetObstacle(int index) const {
    CQVMiniGameObjectArray* table = Table();
    if (table == nullptr || index < 0 || index >= GetObstacleCount()) {
        return nullptr;
    }
    CQVMiniGameObject* object =
        table->GetMiniGameObject(m_lObstacles[static_cast<size_t>(index)], CQVMiniGameObjectArray::KIND_OBSTACLE);
    return object != nullptr ? object->AsObstacle() : nullptr;
}

const QVMGTrackInfo* CQVMiniGame::GetProtoTrack(int index) const {
    return index >= 0 && index < GetProtoTrackCount() ? &m_lTracks[static_cast<size_t>(index)] : nullptr;
}

// Null when no track of the name was registered, which NewTrack takes as having no position to
// apply.
const QVMGTrackInfo* CQVMiniGame::GetProtoTrack(const CResRef& name) const {
    for (const QVMGTrackInfo& track : m_lTracks) {
        if (track.m_cName == name) {
            return &track;
        }
    }
    return nullptr;
}

void CQVMiniGame::RemoveEnemy(CQVTrackFollower* enemy) {
    if (enemy == nullptr) {
        return;
    }
    // Only the id is taken out: the enemy is no longer updated or counted, but it stays owned in
    // m_lObjects until it is deleted.
    auto it = std::find(m_lEnemies.begin(), m_lEnemies.end(), enemy->GetId());
    if (it != m_lEnemies.end()) {
        m_lEnemies.erase(it);
    }
}

void CQVMiniGame::RemoveObstacle(CQVMGObstacle* obstacle) {
    if (obstacle == nullptr) {
        return;
    }
    auto it = std::find(m_lObstacles.begin(), m_lObstacles.end(), obstacle->GetId());
    // An obstacle no longer listed is left alone, so a second call does nothing.
    if (it == m_lObstacles.end()) {
        return;
    }
    m_lObstacles.erase(it);
    if (CQVMGModel* model = obstacle->GetModel()) {
        // The model leaves the scene but is not deleted; that happens in the obstacle's
        // destructor.
        QVMGModels().AttachToScene(model, nullptr);
    }
}

// For models that may still be in use during the current update. A repeated request is dropped, as
// DeletePending would otherwise delete the same model twice.
void CQVMiniGame::DeleteModelLater(CQVMGModel* model) {
    if (model != nullptr && std::find(m_lDeadModels.begin(), m_lDeadModels.end(), model) == m_lDeadModels.end()) {
        m_lDeadModels.push_back(model);
    }
}

void CQVMiniGame::AddBullet(CQVMGModel* model) {
    // The watch lets the destructor remove bullets that are still alive when the game ends,
    // without touching those already gone.
    m_lBullets.push_back(new CQVMGModelWatch(model));
}

void CQVMiniGame::AddExplodingBullet(CQVMGModel* model, const Vector& position,
                                     const Quaternion& orientation) {
    // Keeps the place and turn of the hit by value, so they do not change if the bullet moves on
    // before Update applies them.
    QVMGExplodeBullet* record = new QVMGExplodeBullet;
    record->m_pBullet.Set(model);
    record->m_vPosition = position;
    record->m_qOrientation = orientation;
    m_lExplodingBullets.push_back(record);
}

// ---- Loading ----

int CQVMiniGame::Load() {
    const CQVMiniGameServices& s = g_cQVMiniGameServices;
    const CResRef name = s.GetAreaResRef != nullptr ? s.GetAreaResRef(m_pArea) : CResRef();
    void* handle = nullptr;
    // An invalid area name or an absent service ends the load here, before there is anything to
    // release.
    CResGFF* gff = name.IsValid() && s.DemandArea != nullptr ? s.DemandArea(name, &handle) : nullptr;
    if (gff == nullptr) {
        return 0;
    }
    CResStruct top;
    // Everything is read before the release below, which runs whether or not the read succeeded.
    // The GFF must not be used after it.
    const int result = gff->GetTopLevelStruct(&top) ? LoadFromGff(gff, &top) : 0;
    if (s.ReleaseArea != nullptr) {
        s.ReleaseArea(handle);
    }
    return result;
}

int CQVMiniGame::LoadFromGff(CResGFF* gff, const CResStruct* top) {
    CResStruct game;
    if (!gff->GetStructFromStruct(&game, top, "MiniGame")) {
        return 0;
    }
    int found = 0;
    const uint32_t type = gff->ReadFieldDWORD(&game, "Type", found, 0);
    // An unknown type becomes GAME_NONE. The type is settled first because the movement default,
    // the player's required fields and the camera depend on it.
    m_nGameType = type == GAME_RACE || type == GAME_TURRET ? type : static_cast<uint32_t>(GAME_NONE);
    const float movement = m_nGameType == GAME_RACE ? 6.0f : m_nGameType == GAME_TURRET ? 90.0f : 0.0f;
    m_fMovementPerSec = gff->ReadFieldFLOAT(&game, "MovementPerSec", found, movement);
    m_fLateralAccel = gff->ReadFieldFLOAT(&game, "LateralAccel", found, kDefaultLateralAccel);
    const uint32_t bumpPlane = gff->ReadFieldDWORD(&game, "Bump_Plane", found, 0);
    // A value out of range is ignored, not clamped: a Bump_Plane of 5 leaves the member as it was,
    // 0 in a new game. DOF is treated the same way with a limit of 7.
    if (bumpPlane <= 3) {
        m_nBumpPlane = bumpPlane;
    }
    m_bDoBumping = gff->ReadFieldBYTE(&game, "DoBumping", found, 0);
    m_bUseInertia = gff->ReadFieldBYTE(&game, "UseInertia", found, 0);
    const uint32_t dof = gff->ReadFieldDWORD(&game, "DOF", found, 0);
    if (dof <= 7) {
        m_nDOF = dof;
    }
    m_cMusic = gff->ReadFieldCResRef(&game, "Music", found, CResRef());
    const float nearClip = gff->ReadFieldFLOAT(&game, "Near_Clip", found, 0.1f);
    const float farClip = gff->ReadFieldFLOAT(&game, "Far_Clip", found, 100.0f);
    m_fViewAngle = gff->ReadFieldFLOAT(&game, "CameraViewAngle", found, 65.0f);
    // Set before the player is loaded, since making the player applies the clip distances and view
    // angle to a camera if there is one.
    SetClipDist(nearClip, farClip);

    // The player comes before the enemies because their gun banks take it as target while loading.
    // Failing here ends the load with no enemies made.
    if (!LoadPlayer(gff, &game)) {
        return 0;
    }
    CResStruct mouse;
    if (gff->GetStructFromStruct(&mouse, &game, "Mouse")) {
        const uint32_t x = gff->ReadFieldDWORD(&mouse, "AxisX", found, 0);
        const uint32_t y = gff->ReadFieldDWORD(&mouse, "AxisY", found, 0);
        if (x <= 3) {
            m_nMouseAxisX = static_cast<int32_t>(x);
        }
        if (y <= 3) {
            m_nMouseAxisY = static_cast<int32_t>(y);
        }
        // Flipping is kept as the sign, applied after the range check, so the result lies in -3 to
        // 3. AxisX 2 with FlipAxisX set gives -2, while axis 0 stays 0.
        if (gff->ReadFieldBYTE(&mouse, "FlipAxisX", found, 0) != 0) {
            m_nMouseAxisX = -m_nMouseAxisX;
        }
        if (gff->ReadFieldBYTE(&mouse, "FlipAxisY", found, 0) != 0) {
            m_nMouseAxisY = -m_nMouseAxisY;
        }
    }
    CResList list;
    CResStruct entry;
    if (gff->GetList(&list, &game, "Enemies")) {
        const uint32_t count = std::min(gff->GetListCount(&list), kMaxListEntries);
        for (uint32_t i = 0; i < count && gff->GetListElement(&entry, &list, i); ++i) {
            // An enemy that cannot be read is skipped and does not fail the load.
            LoadEnemy(gff, &entry);
        }
    }
    if (gff->GetList(&list, &game, "Obstacles")) {
        const uint32_t count = std::min(gff->GetListCount(&list), kMaxListEntries);
        for (uint32_t i = 0; i < count && gff->GetListElement(&entry, &list, i); ++i) {
            LoadObstacle(gff, &entry);
        }
    }
    return 1;
}

int CQVMiniGame::LoadPlayer(CResGFF* gff, const CResStruct* game) {
    CResStruct player;
    if (!gff->GetStructFromStruct(&player, game, "Player")) {
        return 0;
    }
    std::vector<CResRef> models;
    std::vector<uint8_t> rotating;
    // The models, the track and, for a turret, the camera are all checked before SetPlayer, so bad
    // data leaves the existing player in place.
    if (!ReadModelList(gff, &player, models, rotating)) {
        return 0;
    }
    int found = 0;
    const CResRef track = gff->ReadFieldCResRef(&player, "Track", found, CResRef());
    if (!track.IsValid()) {
        return 0;
    }
    CQVMiniPlayer* made = nullptr;
    if (m_nGameType == GAME_TURRET) {
        const CResRef camera = gff->ReadFieldCResRef(&player, "Camera", found, CResRef());
        if (!camera.IsValid()) {
            return 0;
        }
        const int rotate = gff->ReadFieldBYTE(&player, "CameraRotate", found, 0);
        made = SetPlayer(models, rotating, track, camera, rotate);
    } else {
        made = SetPlayer(models, rotating, track);
    }
    // Comes after SetPlayer, when the models and track are already on the player. Its result is
    // not looked at.
    made->Load(gff, &player);
    return 1;
}

void CQVMiniGame::LoadEnemy(CResGFF* gff, const CResStruct* enemy) {
    std::vector<CResRef> models;
    std::vector<uint8_t> rotating;
    if (!ReadModelList(gff, enemy, models, rotating)) {
        return;
    }
    int found = 0;
    const CResRef track = gff->ReadFieldCResRef(enemy, "Track", found, CResRef());
    // Checked before AddEnemy, so an entry without a valid track or model name leaves no half-made
    // enemy behind.
    if (!track.IsValid()) {
        return;
    }
    AddEnemy(models, rotating, track)->Load(gff, enemy);
}

void CQVMiniGame::LoadObstacle(CResGFF* gff, const CResStruct* obstacle) {
    int found = 0;
    const CResRef name = gff->ReadFieldCResRef(obstacle, "Name", found, CResRef());
    CQVMiniGameObjectArray* table = Table();
    if (!name.IsValid() || table == nullptr) {
        return;
    }
    // Obstacles are not created here but found by name, so they must have been added before Load.
    // An entry that matches none, or matches another kind of object, is skipped.
    CQVMiniGameObject* object = table->GetMiniGameObjectByName(CQelString(name.GetResRefStr()));
    if (object != nullptr && object->AsObstacle() != nullptr) {
        object->AsObstacle()->Load(gff, obstacle);
    }
}

// ---- Running ----

void CQVMiniGame::SetCamera(CQVMGModel* camera) {
    // Stored even when it cannot be attached yet, so that a later SetPlayer can call again with
    // m_pCamera.
    m_pCamera = camera;
    if (camera == nullptr || m_pPlayer == nullptr || m_pPlayer->GetTrack() == nullptr) {
        return;
    }
    if (m_nGameType == GAME_TURRET) {
        if (CQVMGModel* hook = m_pPlayer->GetCameraHook()) {
            QVMGModels().AttachToObject(camera, hook, kCameraHookPart, 0);
        }
    } else if (m_nGameType == GAME_RACE) {
        CQVMGModel* anchor = nullptr;
        Vector at;
        Quaternion turn;
        // The first player model that has the hook part wins, in model order; the track is tried
        // only if none of them has it.
        for (int i = 0; i < m_pPlayer->GetModelCount() && anchor == nullptr; ++i) {
            if (QVMGModels().PartPosition(m_pPlayer->GetModel(i), kCameraHookPart, at, turn)) {
                anchor = m_pPlayer->GetModel(i);
            }
        }
        if (anchor == nullptr &&
            QVMGModels().PartPosition(m_pPlayer->GetTrack(), kCameraHookPart, at, turn)) {
            anchor = m_pPlayer->GetTrack();
        }
        if (anchor != nullptr) {
            QVMGModels().AttachToObject(camera, anchor, kCameraHookPart, 0);
        }
    }
    // Applied also when no hook was found, in which case the camera is not attached anew.
    QVMGModels().SetCameraClip(camera, m_fNearClip, m_fFarClip);
    QVMGModels().SetCameraViewAngle(camera, m_fViewAngle);
}

void CQVMiniGame::Go() {
    if (m_nGameType == GAME_RACE && g_cQVMiniGameServices.SetGlobalBoolean != nullptr) {
        // A new race starts with the forfeit flag cleared, so one left from an earlier race does
        // not carry over.
        g_cQVMiniGameServices.SetGlobalBoolean(kForfeitGlobal, 0);
    }
    if (m_pPlayer != nullptr) {
        m_pPlayer->Go();
    }
    CQVMiniGameObjectArray* table = Table();
    // Walks from the end because ids without an object are erased on the way: removing index 2
    // does not move 1 or 0.
    for (size_t i = m_lEnemies.size(); i-- > 0;) {
        CQVMiniGameObject* object =
            table != nullptr ? table->GetMiniGameObject(m_lEnemies[i], CQVMiniGameObjectArray::KIND_ENEMY) : nullptr;
        if (object == nullptr) {
            m_lEnemies.erase(m_lEnemies.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            object->AsFollower()->Go();
        }
    }
    if (m_cMusic.IsValid()) {
        m_pMusic->Play(m_cMusic, kMusicType, 0, 1, 0);
    }
}

// Called where no object's update is running, so an object can mark itself for deletion from
// within its own Update.
void CQVMiniGame::DeletePending() {
    for (CQVMGModel* model : m_lDeadModels) {
        QVMGModels().AttachToScene(model, nullptr);
        QVMGModels().Delete(model);
    }
    m_lDeadModels.clear();
    for (size_t i = m_lObjects.size(); i-- > 0;) {
        // The size is tested again in case deleting one object took others out of the list with
        // it.
        if (i < m_lObjects.size() && m_lObjects[i]->GetDestroyPending()) {
            CQVMiniGameObject* object = m_lObjects[i];
            if (object == m_pPlayer) {
                SetPlayer(nullptr);
            } else {
                DeleteObject(object);
            }
        }
    }
}

void CQVMiniGame::UpdateList(std::vector<uint32_t>& ids, int kind, float seconds) {
    // The walk goes over a copy: a script run by an update may take ids out
    // of the list, and those are not updated any more.
    CQVMiniGameObjectArray* table = Table();
    // The copy lives in a member, so its storage is reused from frame to frame. UpdateList must
    // therefore not be entered again from an object's Update, as that would overwrite the walk.
    m_lWalk.assign(ids.begin(), ids.end());
    for (size_t i = m_lWalk.size(); i-- > 0;) {
        const uint32_t id = m_lWalk[i];
        // With ids 3, 5 and 9 the walk starts at 9. If updating 9 removes 5, the search for 5
        // fails and 3 comes next. An id added meanwhile is not in the copy and waits for the next
        // call.
        auto listed = std::find(ids.begin(), ids.end(), id);
        if (listed == ids.end()) {
            continue;
        }
        CQVMiniGameObject* object = table != nullptr ? table->GetMiniGameObject(id, kind) : nullptr;
        if (object == nullptr) {
            // The iterator is still good here because no update has run since the search.
            ids.erase(listed);
        } else {
            object->Update(seconds);
        }
    }
}

void CQVMiniGame::Update(float seconds) {
    // Deletion comes first, so nothing marked in the previous frame is updated again.
    DeletePending();
    if (m_pPlayer != nullptr) {
        m_pPlayer->Update(seconds);
    }
    UpdateList(m_lEnemies, CQVMiniGameObjectArray::KIND_ENEMY, seconds);
    UpdateList(m_lObstacles, CQVMiniGameObjectArray::KIND_OBSTACLE, seconds);
    // Runs after the followers have moved and before the hit check; a record added later in this
    // call waits for the next one.
    for (size_t i = m_lExplodingBullets.size(); i-- > 0;) {
        QVMGExplodeBullet* record = m_lExplodingBullets[i];
        if (CQVMGModel* bullet = record->m_pBullet.Get()) {
            QVMGModels().SetPosition(bullet, record->m_vPosition);
            QVMGModels().SetOrientation(bullet, record->m_qOrientation);
        }
        delete record;
        // The record is freed just before its entry is erased, so no freed pointer stays in the
        // list for the destructor.
        m_lExplodingBullets.erase(m_lExplodingBullets.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The player is tested again because the updates above may have run scripts that changed it.
    if (m_pPlayer != nullptr && m_pPlayer->IsMoving()) {
        DoHitCheck();
    }
    if (m_pPlayer != nullptr && m_pPlayer->GetModelCount() > 0 && g_cQVMiniGameServices.GetSceneRoomAt != nullptr) {
        const int room = g_cQVMiniGameServices.GetSceneRoomAt(m_pArea, m_pPlayer->GetPosition());
        // A negative answer keeps the last known room: after room 4, an answer of -1 still leaves
        // 4 as the scene's room. Before the first valid answer the scene's room is not set.
        if (room >= 0) {
            m_nCurrentRoom = room;
        }
    }
    CQVMGScene* scene = Scene();
    if (scene != nullptr && m_nCurrentRoom >= 0) {
        QVMGModels().SetSceneRoom(scene, m_nCurrentRoom);
    }
}

// ---- Script values ----

void CQVMiniGame::GetClipDist(float* nearDistance, float* farDistance) const {
    // Either pointer may be null when the caller wants only one distance.
    if (nearDistance != nullptr) {
        *nearDistance = m_fNearClip;
    }
    if (farDistance != nullptr) {
        *farDistance = m_fFarClip;
    }
}

void CQVMiniGame::SetClipDist(float a, float b) {
    // The arguments may come in either order: 100 and 0.1 give a near distance of 0.1 and a far
    // one of 100.
    m_fNearClip = std::min(a, b);
    m_fFarClip = std::max(a, b);
    if (m_pCamera != nullptr) {
        QVMGModels().SetCameraClip(m_pCamera, m_fNearClip, m_fFarClip);
    }
}

void CQVMiniGame::SetCurPos(const Vector&) {
    CQVMGModel* track = m_pPlayer != nullptr ? m_pPlayer->GetTrack() : nullptr;
    // Without a player that has a track nothing is reset, the physics states and lateral
    // acceleration included.
    if (track == nullptr) {
        return;
    }
    QVMGModels().PlayAnimation(track, "", 1.0f, 0);
    QVMGModels().PlayAnimation(track, "track", 0.0f, 2);
    // Only x and y are cleared; the z of each state's position is kept.
    for (CQVMGPhysicsState& state : m_aPhysics) {
        state.m_vPosition.x = 0.0f;
        state.m_vPosition.y = 0.0f;
    }
    m_aPhysics[0].m_vVelocity.x = 0.0f;
    m_aPhysics[0].m_vVelocity.y = 0.0f;
    m_aPhysics[1].m_vVelocity.x = 0.0f;
    m_vLastInput.x = 0.0f;
    m_vLastInput.y = 0.0f;
    // Steering and banking stay off until a script sets the acceleration.
    m_fLateralAccel = 0.0f;
    m_pPlayer->SetOffset(Vector(0.0f, 0.0f, 0.0f));
    // Attaches the camera again and reapplies its clip distances and view angle once the player's
    // offset is back at zero.
    SetCamera(m_pCamera);
}

// The game now owns the bank and deletes it in its destructor. Listing it twice would delete it
// twice, hence the search.
void CQVMiniGame::AdoptGunBank(CQVMGGunBank* bank) {
    if (bank != nullptr && std::find(m_lLooseBanks.begin(), m_lLooseBanks.end(), bank) == m_lLooseBanks.end()) {
        m_lLooseBanks.push_back(bank);
    }
}

// Gives up ownership without deleting, so the caller must free the bank. One that was not adopted
// is ignored.
void CQVMiniGame::ReleaseGunBank(CQVMGGunBank* bank) {
    auto it = std::find(m_lLooseBanks.begin(), m_lLooseBanks.end(), bank);
    if (it != m_lLooseBanks.end()) {
        m_lLooseBanks.erase(it);
    }
}

int32_t CQVMiniGame::GetUpgradeLevel(int slot) const {
    // A slot out of range reads as 0, the same as a slot without an upgrade; SetUpgradeLevel
    // ignores such a slot.
    return slot >= 0 && slot < kUpgradeSlots ? m_aUpgradeLevels[slot] : 0;
}

void CQVMiniGame::SetUpgradeLevel(int slot, int32_t level) {
    if (slot >= 0 && slot < kUpgradeSlots) {
        m_aUpgradeLevels[slot] = level;
    }
}

// Builds a second game for the same area while this one stays as it is. The caller owns the result
// and gets null if the area cannot be loaded.
CQVMiniGame* CQVMiniGame::BuildRestart() {
    CQVMiniGame* game = new CQVMiniGame(m_pArea);
    // Tracks and obstacles are not created by Load, so they are carried over first: NewTrack needs
    // the track positions, and LoadObstacle needs obstacles to find by name.
    for (const QVMGTrackInfo& track : m_lTracks) {
        game->AddTrack(track.m_cName, track.m_vPosition);
    }
    for (int i = 0; i < GetObstacleCount(); ++i) {
        CQVMGObstacle* obstacle = GetObstacle(i);
        CQVMGModel* model = obstacle != nullptr ? obstacle->GetModel() : nullptr;
        // An obstacle whose model is gone has neither a name nor a position to copy, so it is left
        // out.
        if (model != nullptr) {
            game->AddObstacle(CResRef(obstacle->GetName()), QVMGModels().Position(model));
        }
    }
    if (!game->Load()) {
        delete game;
        return nullptr;
    }
    // Handed over only after a successful load, so a failed restart leaves the camera attached as
    // it was.
    game->SetCamera(m_pCamera);
    return game;
}
