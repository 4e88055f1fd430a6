/*
 * Runs anything that rides a track: its models hang on the track model's hook, and playing the
 * track's animation carries them along. Go starts the track and registers AnimationEvent, through
 * which custom events and finished laps come back. Damage passes through OnDamage to OnDeath,
 * where a set script replaces the built-in reaction at each stage. A dying follower is only marked
 * for deletion once its last model is gone. The follower owns its track, models, gun banks and
 * engine sound, and must remove its event handlers before the models go, since they carry a
 * pointer to it.
 */
#include "CQVTrackFollower.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "CQVMGModels.h"
#include "CQVMGObstacle.h"
#include "CQVMiniGame.h"
#include "CQVMiniGameObjectArray.h"
#include "CQVMiniGameServices.h"
#include "CQVMiniPlayer.h"
#include "CQelSoundSource.h"
#include "CResGFF.h"
#include "CQelDebug.h"

namespace {

// The position is the script slot. The first five names repeat the base class's order, because
// base code runs those slots by its own numbers.
const char* const kFollowerScriptFields[CQVTrackFollower::kScriptCount] = {
    "OnCreate",      "OnHitBullet", "OnHitFollower", "OnAnimEvent",  "OnHeartbeat",  "OnDamage",   "OnDeath",
    "OnFire",        "OnHitObstacle", "OnTrackLoop", "OnAccelerate", "OnBrake",      "OnHitWorld"};
const char kHook[] = "modelhook";
const char kTrackAnimation[] = "track";
const char kReady[] = "Ready_01";
// Animation flags of the renderer: play once, raise "loop" events, keep
// the elapsed time of the replaced run, queue, trace.
const int kFlagOnce = 0x1;
const int kFlagLoopEvents = 0x4;
const int kFlagQueued = 0x20;
const int kFlagTrace = 0x100;
const char kLoudDeathSound[] = "mgs_accelpad";

bool StartsWithNoCase(const char* text, const char* prefix) {
    // A text shorter than the prefix fails at its terminator; anything may follow the prefix, so
    // "loop_2" counts as "loop".
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}


// A volume property as the engine sound plays it: 128 and more as 127.
uint8_t EngineVolume(int32_t value) {
    // Clamping comes before the narrowing, as -5 would otherwise become 251.
    return static_cast<uint8_t>(value >= 127 ? 127 : value < 0 ? 0 : value);
}
}  // namespace

CQVTrackFollower::CQVTrackFollower(CQVMiniGame* game, uint32_t kind)
    : CQVMiniGameObject(kind),
      m_pGame(game),
      m_pTrack(nullptr),
      m_nTrackCallback(-1),
      m_nLoops(1),
      m_fSphereRadius(0.0f),
      m_nFlags(0),
      m_nHitPoints(kStartHitPoints),
      m_nMaxHitPoints(kStartHitPoints),
      m_nBumpDamage(0),
      m_fSpeed(100.0f),
      m_fInvulnerabilityTimer(0.0f),
      m_fInvulnerabilityPeriod(0.0f),
      m_pEngineSound(nullptr),
      m_nEngineState(0),
      m_aSoundProperties{},
      m_nLastObstacleHit(kNoSlot),
      m_bBulletFired(0),
      m_nLastHPChange(0) {}

CQVTrackFollower::~CQVTrackFollower() {
    for (int i = 0; i < m_lModels.m_nCount; ++i) {
        // The handler goes first, as it holds a pointer to this follower.
        Unhook(m_lModels[i]);
        QVMGModels().Delete(m_lModels[i].m_pModel);
    }
    if (m_pTrack != nullptr && m_nTrackCallback >= 0) {
        QVMGModels().RemoveEventHandler(m_pTrack, m_nTrackCallback);
    }
    // A dying follower's banks live on until their guns have died; the
    // controller keeps them meanwhile.
    for (int i = 0; i < m_lGunBanks.m_nCount; ++i) {
        CQVMGGunBank* bank = m_lGunBanks[i];
        if (bank == nullptr) {
            continue;
        }
        // A bank that is handed on outlives this object and must not keep pointing to it.
        bank->ForgetOwner();
        // The adopted bank then belongs to the controller. A follower that is deleted without
        // dying takes its banks with it.
        if (IsDying() && bank->GetGunCount() > 0 && m_pGame != nullptr) {
            m_pGame->AdoptGunBank(bank);
        } else {
            delete bank;
        }
    }
    if (m_pEngineSound != nullptr) {
        m_pEngineSound->Stop();
        delete m_pEngineSound;
    }
    // Deleted last, after the models that were attached to it.
    QVMGModels().Delete(m_pTrack);
}

int CQVTrackFollower::Load(CResGFF* gff, const CResStruct* follower) {
    int found = 0;
    const uint32_t hitPoints = gff->ReadFieldDWORD(follower, "Hit_Points", found, 0);
    // Zero and values that do not fit a signed integer leave the starting hit points as they are.
    if (hitPoints > 0 && hitPoints <= 0x7FFFFFFFu) {
        m_nHitPoints = static_cast<int32_t>(hitPoints);
    }
    // Without "Max_HPs" the maximum is the hit points the follower starts
    // with.
    const uint32_t maxHitPoints = gff->ReadFieldDWORD(follower, "Max_HPs", found, 0);
    // Hit_Points 50 without Max_HPs gives 50 of 50. A Max_HPs of 0xFFFFFFFF does not fit and is
    // treated as missing.
    m_nMaxHitPoints = maxHitPoints > 0 && maxHitPoints <= 0x7FFFFFFFu ? static_cast<int32_t>(maxHitPoints)
                                                                     : m_nHitPoints;
    // The default of -1 is refused by the setter, so a missing radius keeps the old one. The
    // invulnerability period below is different: its default of 0 is accepted.
    SetSphereRadius(gff->ReadFieldFLOAT(follower, "Sphere_Radius", found, -1.0f));
    SetLooping(gff->ReadFieldINT(follower, "Num_Loops", found, -10));
    m_nBumpDamage = gff->ReadFieldINT(follower, "Bump_Damage", found, 0);
    SetInvincibility(gff->ReadFieldFLOAT(follower, "Invince_Period", found, 0.0f));
    CResList guns;
    if (gff->GetList(&guns, follower, "Gun_Banks")) {
        // The count is capped at the number of valid bank ids, so a damaged list cannot keep the
        // loop running.
        const uint32_t count = std::min<uint32_t>(gff->GetListCount(&guns), kMaxGunBankId + 1);
        CResStruct gun;
        for (uint32_t i = 0; i < count && gff->GetListElement(&gun, &guns, i); ++i) {
            // The result is not looked at: an entry that cannot be read is skipped and the next
            // ones are still tried.
            LoadGun(gff, &gun);
        }
        if (count > 0) {
            for (int i = 0; i < m_lModels.m_nCount; ++i) {
                // Guns are attached after the whole list is read, because a model's parts name
                // their banks by id. Models added after this point need their own AttachGuns call.
                AttachGuns(m_lModels[i].m_pModel);
            }
        }
    }
    CResStruct scripts;
    // Without the struct the script slots keep what they hold.
    if (gff->GetStructFromStruct(&scripts, follower, "Scripts")) {
        LoadScripts(gff, &scripts);
    }
    CResStruct sounds;
    if (gff->GetStructFromStruct(&sounds, follower, "Sounds")) {
        SetSoundName(0, gff->ReadFieldCResRef(&sounds, "Engine", found, CResRef()));
        SetSoundName(1, gff->ReadFieldCResRef(&sounds, "Death", found, CResRef()));
    }
    // Comes last so that the creation script is already loaded and sees the values read above.
    OnCreate();
    return 1;
}

int CQVTrackFollower::LoadGun(CResGFF*, const CResStruct*) {
    // The plain follower takes no guns; a derived class builds the kind of bank it uses.
    return 0;
}

// Fills the entry field by field and returns 0 at the first thing it cannot do without. The entry
// is then only partly filled and must not be used. The inaccuracy and both sounds are optional.
int CQVTrackFollower::ReadGunEntry(CResGFF* gff, const CResStruct* gun, int aiming, GunEntry& entry) {
    int found = 0;
    const uint32_t id = gff->ReadFieldDWORD(gun, "BankID", found, 0xFFFFFFFFu);
    // -1 skips the entry; an id past the bound would grow the list to it.
    if (!found || id > kMaxGunBankId) {
        return 0;
    }
    entry.m_nBankId = id;
    entry.m_cGunModel = gff->ReadFieldCResRef(gun, "Gun_Model", found, CResRef());
    if (!entry.m_cGunModel.IsValid()) {
        return 0;
    }
    // The sensing radius and both spreads have to be present for an aiming gun; a stored 0 is
    // accepted, since the test is on the field and not on its value.
    if (aiming) {
        CQVMGTargettingParameters& p = entry.m_cParameters;
        p.m_fSensingRadius = gff->ReadFieldFLOAT(gun, "Sensing_Radius", found, 0.0f);
        if (!found) {
            return 0;
        }
        p.m_fHorizontalSpread = gff->ReadFieldFLOAT(gun, "Horiz_Spread", found, 0.0f);
        if (!found) {
            return 0;
        }
        p.m_fVerticalSpread = gff->ReadFieldFLOAT(gun, "Vert_Spread", found, 0.0f);
        if (!found) {
            return 0;
        }
        p.m_fInaccuracy = gff->ReadFieldFLOAT(gun, "Inaccuracy", found, 0.0f);
    }
    CResStruct bullet;
    if (!gff->GetStructFromStruct(&bullet, gun, "Bullet")) {
        return 0;
    }
    entry.m_cBulletModel = gff->ReadFieldCResRef(&bullet, "Bullet_Model", found, CResRef());
    if (!entry.m_cBulletModel.IsValid()) {
        return 0;
    }
    CQVMGBullet& b = entry.m_cBullet;
    b.m_nDamage = static_cast<int32_t>(gff->ReadFieldDWORD(&bullet, "Damage", found, 0));
    // Collects the found flags of the five bullet numbers, so one missing field, such as Speed,
    // refuses the entry even if the other four are there.
    int all = found;
    b.m_fLifeSpan = gff->ReadFieldFLOAT(&bullet, "Lifespan", found, 0.0f);
    all &= found;
    b.m_fRateOfFire = gff->ReadFieldFLOAT(&bullet, "Rate_Of_Fire", found, 0.0f);
    all &= found;
    b.m_fSpeed = gff->ReadFieldFLOAT(&bullet, "Speed", found, 0.0f);
    all &= found;
    b.m_nTargetType = static_cast<int32_t>(gff->ReadFieldDWORD(&bullet, "Target_Type", found, 0));
    all &= found;
    if (!all) {
        return 0;
    }
    b.m_cCollisionSound = gff->ReadFieldCResRef(&bullet, "Collision_Sound", found, CResRef());
    entry.m_cFireSound = gff->ReadFieldCResRef(gun, "Fire_Sound", found, CResRef());
    return 1;
}

int CQVTrackFollower::PutGunBank(int64_t id, CQVMGGunBank* bank) {
    // Takes ownership in every case: a refused bank is deleted here, so after a 0 the caller's
    // pointer is dead. The first bank with an id wins over later ones.
    if (id < 0 || id > kMaxGunBankId || (id < m_lGunBanks.m_nCount && m_lGunBanks[static_cast<int>(id)] != nullptr)) {
        delete bank;
        return 0;
    }
    // The list is padded with nulls so that the id is the index: id 3 in an empty list adds four
    // entries and fills the last.
    while (m_lGunBanks.m_nCount <= id) {
        m_lGunBanks.Add(nullptr);
    }
    m_lGunBanks[static_cast<int>(id)] = bank;
    return 1;
}

void CQVTrackFollower::ForgetGunBank(CQVMGGunBank* bank) {
    for (int i = 0; i < m_lGunBanks.m_nCount; ++i) {
        if (m_lGunBanks[i] == bank) {
            // The slot is emptied, not removed, as removal would shift the ids of the banks behind
            // it.
            m_lGunBanks[i] = nullptr;
        }
    }
}

int CQVTrackFollower::AttachGuns(CQVMGModel* model) {
    if (model == nullptr) {
        return 0;
    }
    std::vector<const char*> parts;
    QVMGModels().PartNames(model, parts);
    int attached = 0;
    for (const char* name : parts) {
        int id = -1;
        // The digits after "gunbank" choose the bank, in upper or lower case, and text after them
        // is ignored. "GunBank02_left" and "gunbank2b" both add a gun to bank 2, while "gunbank"
        // without a number is passed over.
        if (name == nullptr || strncasecmp(name, "gunbank", 7) != 0 || std::sscanf(name + 7, "%d", &id) != 1) {
            continue;
        }
        CQVMGGunBank* bank = GetGunBank(id);
        if (bank != nullptr && bank->AddGun(model, name) != nullptr) {
            ++attached;
        }
    }
    return attached;
}

void CQVTrackFollower::LoadScripts(CResGFF* gff, const CResStruct* scripts) {
    // Replaces the base version, which would read only the first five slots.
    int found = 0;
    for (int i = 0; i < kScriptCount; ++i) {
        SetScriptName(i, gff->ReadFieldCResRef(scripts, kFollowerScriptFields[i], found, CResRef()));
    }
}

CResRef CQVTrackFollower::GetScriptName(int index) {
    return index >= 0 && index < kScriptCount ? m_aScripts[index] : CResRef();
}

void CQVTrackFollower::SetScriptName(int index, const CResRef& name) {
    if (index >= 0 && index < kScriptCount) {
        m_aScripts[index] = name;
    }
}

CQelString CQVTrackFollower::GetName() {
    // A follower goes by the model name of its track, so look-ups by name find it only once it has
    // a track.
    const char* name = m_pTrack != nullptr ? QVMGModels().ModelName(m_pTrack) : nullptr;
    return CQelString(name != nullptr ? name : "");
}

void CQVTrackFollower::PlayAnimation(const CQelString& name, float speed, uint32_t flags) {
    PlayOnModels(name.CStr(), speed, static_cast<int>(flags));
}

void CQVTrackFollower::PlayOnModels(const char* name, float speed, int flags) {
    // The track is left out, because its animation drives the movement; PlayTrack handles that
    // one.
    for (int i = 0; i < m_lModels.m_nCount; ++i) {
        QVMGModels().PlayAnimation(m_lModels[i].m_pModel, name, speed, flags);
    }
}

void CQVTrackFollower::PlayTrack(float speed, int flags) {
    if (m_pTrack != nullptr) {
        QVMGModels().PlayAnimation(m_pTrack, kTrackAnimation, speed, flags);
    }
}

CQVMGModel* CQVTrackFollower::GetModel(int index) const {
    return index >= 0 && index < m_lModels.m_nCount ? m_lModels[index].m_pModel : nullptr;
}

CQVMGGunBank* CQVTrackFollower::GetGunBank(int index) const {
    return index >= 0 && index < m_lGunBanks.m_nCount ? m_lGunBanks[index] : nullptr;
}

void CQVTrackFollower::AddGunBank(CQVMGGunBank* bank) {
    // The bank's id becomes its place at the end of the list, so the order of the calls matters
    // here.
    m_lGunBanks.Add(bank);
}

Vector CQVTrackFollower::GetPosition() const {
    // The first model stands for the whole follower, here and in the collision tests; without
    // models the position is the origin.
    return m_lModels.m_nCount > 0 ? QVMGModels().Position(m_lModels[0].m_pModel) : Vector(0.0f, 0.0f, 0.0f);
}

Vector CQVTrackFollower::GetTrackPosition() const {
    return m_pTrack != nullptr ? QVMGModels().Position(m_pTrack) : Vector(0.0f, 0.0f, 0.0f);
}

CQVMGObstacle* CQVTrackFollower::GetLastObstacleHit() {
    CQVMiniGameObjectArray* table =
        g_cQVMiniGameServices.GetObjectArray != nullptr ? g_cQVMiniGameServices.GetObjectArray() : nullptr;
    CQVMiniGameObject* object =
        table != nullptr ? table->GetMiniGameObject(m_nLastObstacleHit, CQVMiniGameObjectArray::KIND_OBSTACLE) : nullptr;
    // An id that no longer names an obstacle is forgotten, as in FollowerOfRecord.
    if (object == nullptr) {
        m_nLastObstacleHit = kNoSlot;
        return nullptr;
    }
    return object->AsObstacle();
}

void CQVTrackFollower::SetHitPoints(int32_t value) {
    // Zero and below are ignored, so this setter cannot kill; death comes only by way of damage or
    // an obstacle. The value is not held to the maximum.
    if (value > 0) {
        m_nHitPoints = value;
    }
}

void CQVTrackFollower::SetMaxHitPoints(int32_t value) {
    if (value > 0) {
        m_nMaxHitPoints = value;
    }
}

void CQVTrackFollower::SetSphereRadius(float value) {
    if (value >= 0.0f) {
        m_fSphereRadius = value;
    }
}

void CQVTrackFollower::SetInvincibility(float value) {
    if (value >= 0.0f) {
        m_fInvulnerabilityPeriod = value;
    }
}

// ---- Models and track ----

void CQVTrackFollower::GlueModel(CQVMGModel* model, int attachKind) {
    Vector at;
    Quaternion turn;
    // Without a track or its hook the model is neither attached nor moved.
    if (m_pTrack == nullptr || !QVMGModels().PartPosition(m_pTrack, kHook, at, turn)) {
        return;
    }
    QVMGModels().AttachToObject(model, m_pTrack, kHook, attachKind);
    QVMGModels().SetPosition(model, at);
}

void CQVTrackFollower::AddModel(CQVMGModel* model, int rotating) {
    if (model == nullptr) {
        return;
    }
    for (int i = 0; i < m_lModels.m_nCount; ++i) {
        // A model listed twice would be deleted twice by the destructor.
        if (m_lModels[i].m_pModel == model) {
            return;
        }
    }
    // The two -1 values mean that no handler is registered yet; Go and OnDeath fill them in.
    m_lModels.Add(QVMGFollowerModel{model, static_cast<uint8_t>(rotating != 0), -1, -1,
                                    QVMGModels().Part(model, "root")});
    if (m_pTrack != nullptr) {
        GlueModel(model, 0);
    }
}

CQVMGModel* CQVTrackFollower::RemoveModel(CQVMGModel* model) {
    for (int i = 0; i < m_lModels.m_nCount; ++i) {
        if (m_lModels[i].m_pModel == model) {
            // Has to come before the entry is deleted, since the entry holds the handler numbers.
            Unhook(m_lModels[i]);
            m_lModels.DelIndex(i);
            QVMGModels().AttachToObject(model, nullptr, nullptr, 0);
            // Ownership passes to the caller, who has to delete the model or hand it on.
            return model;
        }
    }
    return nullptr;
}

void CQVTrackFollower::Unhook(QVMGFollowerModel& entry) {
    if (entry.m_nCallback >= 0) {
        QVMGModels().RemoveEventHandler(entry.m_pModel, entry.m_nCallback);
        // Back to -1, so that a second call does nothing and Go may register again.
        entry.m_nCallback = -1;
    }
    if (entry.m_nDieCallback >= 0) {
        QVMGModels().RemoveEventHandler(entry.m_pModel, entry.m_nDieCallback);
        entry.m_nDieCallback = -1;
    }
}

void CQVTrackFollower::SetTrack(CQVMGModel* track, int attachKind) {
    // Setting the current track again changes nothing; ForceSetTrack attaches the models anew even
    // then.
    if (track != m_pTrack) {
        ForceSetTrack(track, attachKind);
    }
}

void CQVTrackFollower::ForceSetTrack(CQVMGModel* track, int attachKind) {
    if (m_pTrack != track) {
        // The handler has to come off before the old track is deleted.
        if (m_pTrack != nullptr && m_nTrackCallback >= 0) {
            QVMGModels().RemoveEventHandler(m_pTrack, m_nTrackCallback);
        }
        QVMGModels().Delete(m_pTrack);
        m_nTrackCallback = -1;
    }
    m_pTrack = track;
    // The new track is not playing yet. Were the flag left set, Go would return at once and the
    // follower would never start on it.
    m_nFlags &= static_cast<uint8_t>(~kMoving);
    if (track == nullptr) {
        return;
    }
    Vector at;
    Quaternion turn;
    if (!QVMGModels().PartPosition(track, kHook, at, turn)) {
        // Without the hook the models cannot ride: they stay where they are.
        const char* model = QVMGModels().ModelName(track);
        const std::string file = std::string(model != nullptr ? model : "") + ".mdl";
        const std::string reason = std::string("the mini-game track has no part \"") + kHook +
                                   "\", so the models that ride it stay where they are";
        CQelDebug::DataWarning(__LINE__, __FILE__, file.c_str(), "", reason.c_str());
        return;
    }
    for (int i = 0; i < m_lModels.m_nCount; ++i) {
        CQVMGModel* model = m_lModels[i].m_pModel;
        // Rotating models take the given attach kind and the others use 0, the same kind AddModel
        // starts with.
        QVMGModels().AttachToObject(model, track, kHook, m_lModels[i].m_bRotating ? attachKind : 0);
        QVMGModels().SetPosition(model, at);
    }
    if (CQVMiniPlayer* player = AsPlayer()) {
        player->ReattachCameraHook(attachKind);
    }
}

// ---- Movement ----

void CQVTrackFollower::Go() {
    if (m_pTrack == nullptr || IsMoving()) {
        return;
    }
    for (int i = 0; i < m_lModels.m_nCount; ++i) {
        QVMGFollowerModel& entry = m_lModels[i];
        // Handlers stay registered through Stop, so a second Go must not add them again, or each
        // event would be handled twice.
        if (entry.m_nCallback < 0) {
            entry.m_nCallback = QVMGModels().AddEventHandler(entry.m_pModel, AnimationEvent, "*", this);
        }
        QVMGModels().PlayAnimation(entry.m_pModel, kReady, 1.0f, 0);
    }
    if (m_nTrackCallback < 0) {
        m_nTrackCallback = QVMGModels().AddEventHandler(m_pTrack, AnimationEvent, "*", this);
    }
    // A single lap plays once, more laps or endless ones repeat. The player on one lap gets 0x4 |
    // 0x1 | 0x100 = 0x105, an endless enemy just 0x4.
    int flags = kFlagLoopEvents | (m_nLoops == 1 ? kFlagOnce : 0) | (AsPlayer() != nullptr ? kFlagTrace : 0);
    // A speed of 100 is the animation's own pace, so 150 plays it at 1.5.
    PlayTrack(m_fSpeed / 100.0f, flags);
    m_nFlags |= kMoving;
    // The state guards against starting a sound that already plays.
    if (m_pEngineSound != nullptr && m_nEngineState == 0) {
        m_pEngineSound->SetPosition(GetPosition(), 0.0f);
        m_pEngineSound->Play();
        m_nEngineState = 1;
    }
}

void CQVTrackFollower::Stop() {
    if (!IsMoving() || m_pTrack == nullptr) {
        return;
    }
    // The track is halted by playing it at speed 0. m_fSpeed is left alone, so a later Go resumes
    // with the same speed.
    PlayTrack(0.0f, LapFlags());
    m_nFlags &= static_cast<uint8_t>(~kMoving);
    if (m_pEngineSound != nullptr) {
        m_pEngineSound->Stop();
        m_nEngineState = 0;
    }
}

void CQVTrackFollower::SetSpeed(float speed) {
    m_fSpeed = speed;
    // While standing, the speed is only remembered and Go applies it. While moving, the track
    // animation has to be issued again for the new pace to take hold.
    if (IsMoving() && m_pTrack != nullptr) {
        PlayTrack(speed / 100.0f, LapFlags());
    }
}

void CQVTrackFollower::Update(float seconds) {
    CQVMiniGameObject::Update(seconds);
    m_fInvulnerabilityTimer -= seconds;
    // The timer rests at 0, which the bump test reads as vulnerable.
    if (m_fInvulnerabilityTimer < 0.0f) {
        m_fInvulnerabilityTimer = 0.0f;
    }
    if (m_pEngineSound != nullptr) {
        m_pEngineSound->SetPosition(GetPosition(), 0.0f);
    }
}

// ---- Events, damage and death ----

void CQVTrackFollower::AnimationEvent(CQVMGModel* model, const char* event, void* data) {
    // The pointer is the follower that Go registered along with the handler.
    CQVTrackFollower* follower = static_cast<CQVTrackFollower*>(data);
    if (follower == nullptr || event == nullptr) {
        return;
    }
    if (StartsWithNoCase(event, "custom_")) {
        // The seven letters of "custom_" are cut off, so "custom_boost" is recorded as "boost".
        // Recording comes first because the script reads the record.
        follower->RecordEvent(CQelString(event + 7), model);
        follower->RunScript(SCRIPT_ONANIMEVENT);
    } else if (StartsWithNoCase(event, "loop")) {
        // -1 means endless and is not counted down. Otherwise 3 laps become 2, and SetSpeed with
        // the unchanged speed reissues the track animation, with its flags asked for again.
        if (follower->m_nLoops != -1) {
            follower->SetLooping(follower->m_nLoops - 1);
            follower->SetSpeed(follower->m_fSpeed);
        }
        follower->RunScript(SCRIPT_ONTRACKLOOP);
    }
}

void CQVTrackFollower::AdjustHitPoints(int32_t delta) {
    // The change is stored, not applied: OnDamage does the sum, or leaves it to the damage script,
    // which then decides what the hit costs.
    m_nLastHPChange = delta;
    OnDamage(0);
}

void CQVTrackFollower::OnDamage(int skipScript) {
    if (skipScript == 0 && m_aScripts[SCRIPT_ONDAMAGE].IsValid()) {
        RunScript(SCRIPT_ONDAMAGE);
        return;
    }
    // Added in 64 bits and then clamped: -2000000000 with a change of -500000000 would overflow 32
    // bits and ends at the lowest 32-bit value.
    const int64_t sum = static_cast<int64_t>(m_nHitPoints) + m_nLastHPChange;
    m_nHitPoints = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
    if (m_nLastHPChange < 0) {
        if (m_nHitPoints > 0) {
            PlayOnModels("damage", 1.0f, kFlagOnce);
            PlayOnModels(kReady, 1.0f, kFlagQueued);
        } else if (!IsDying()) {
            // Set before OnDeath, so that further hits on a follower at or below 0 do not start
            // its death again. With 10 points and a change of -15 it stands at -5 and dies.
            m_nFlags |= kDying;
            OnDeath(0);
        }
    } else if (m_nHitPoints > m_nMaxHitPoints) {
        // Healing stops at the maximum: 90 of 100 with a change of 20 gives 100. Damage never
        // reaches this branch, so points above the maximum are not cut by a hit.
        m_nHitPoints = m_nMaxHitPoints;
    }
}

void CQVTrackFollower::Hit() {
    // Shows the hit without touching hit points. The ready animation is queued behind the damage
    // one, so the models return to it afterwards.
    PlayOnModels("damage", 1.0f, kFlagOnce);
    PlayOnModels(kReady, 1.0f, kFlagQueued);
    for (int i = 0; i < m_lGunBanks.m_nCount; ++i) {
        if (m_lGunBanks[i] != nullptr) {
            m_lGunBanks[i]->Hit();
        }
    }
}

void CQVTrackFollower::OnDeath(int skipScript) {
    // A death script replaces everything below, including the sound, the die animations and the
    // mark for deletion.
    if (skipScript == 0 && m_aScripts[SCRIPT_ONDEATH].IsValid()) {
        RunScript(SCRIPT_ONDEATH);
        return;
    }
    Stop();
    if (m_cDeathSound.IsValid() && g_cQVMiniGameServices.PlaySound != nullptr) {
        // The one named sound plays at 127, any other at 100.
        const uint8_t volume = m_cDeathSound == CResRef(kLoudDeathSound) ? 127 : 100;
        g_cQVMiniGameServices.PlaySound(m_cDeathSound, SoundGroup(), volume);
    }
    // Runs backwards because RemoveModel takes entries out of the list during the walk.
    for (int i = m_lModels.m_nCount - 1; i >= 0; --i) {
        CQVMGModel* model = m_lModels[i].m_pModel;
        QVMGModels().PlayAnimation(model, "", 1.0f, 0);
        QVMGModels().PlayAnimation(model, "die", 1.0f, kFlagOnce);
        const float length = QVMGModels().AnimationLength(model, "die");
        // A negative length is taken to mean that the model has no die animation, so it goes at
        // once. The others stay until their "donedie" event reaches TrackFollowerPartDie.
        if (length >= 0.0f) {
            if (m_lModels[i].m_nDieCallback < 0) {
                m_lModels[i].m_nDieCallback =
                    QVMGModels().AddEventHandler(model, TrackFollowerPartDie, "donedie", this);
            }
        } else {
            Forget(RemoveModel(model));
        }
    }
    for (int i = 0; i < m_lGunBanks.m_nCount; ++i) {
        if (m_lGunBanks[i] != nullptr) {
            m_lGunBanks[i]->Die();
        }
    }
    // Nothing is left to wait for. Otherwise the mark is set when the last model's animation ends.
    if (m_lModels.m_nCount == 0) {
        SetDestroyPending();
    }
    if (m_pGame != nullptr) {
        // Leaves the controller's enemy list now, while the object itself lives on until it is
        // deleted.
        m_pGame->RemoveEnemy(this);
    }
}

void CQVTrackFollower::Forget(CQVMGModel* model) {
    if (model == nullptr) {
        return;
    }
    // This can be reached from inside the model's own event callback, so with a controller the
    // deletion is put off; without one the model is deleted here.
    if (m_pGame != nullptr) {
        m_pGame->DeleteModelLater(model);
    } else {
        QVMGModels().Delete(model);
    }
}

void CQVTrackFollower::TrackFollowerPartDie(CQVMGModel* model, const char*, void* data) {
    CQVTrackFollower* follower = static_cast<CQVTrackFollower*>(data);
    if (follower == nullptr) {
        QVMGModels().AttachToScene(model, nullptr);
        return;
    }
    follower->Forget(follower->RemoveModel(model));
    // With three dying models the first two events only shorten the list, and the third one marks
    // the follower.
    if (follower->m_lModels.m_nCount == 0) {
        // Its gun banks forget it when it is deleted (next update) and live
        // on with the controller while their guns die.
        follower->SetDestroyPending();
        if (follower->m_pGame != nullptr) {
            follower->m_pGame->RemoveEnemy(follower);
        }
    }
}

void CQVTrackFollower::OnHitObstacle(int skipScript) {
    if (skipScript == 0 && m_aScripts[SCRIPT_ONHITOBSTACLE].IsValid()) {
        RunScript(SCRIPT_ONHITOBSTACLE);
        return;
    }
    // In a race an obstacle has no built-in effect; in the other games it kills outright, whatever
    // the hit points.
    if (m_pGame != nullptr && m_pGame->GetGameType() == CQVMiniGame::GAME_RACE) {
        return;
    }
    for (int i = 0; i < m_lModels.m_nCount; ++i) {
        QVMGModels().DropBehavior(m_lModels[i].m_pModel);
    }
    // Uses the same flag as OnDamage, so the two ways to die cannot both run OnDeath.
    if (!IsDying()) {
        m_nFlags |= kDying;
        OnDeath(0);
    }
}

void CQVTrackFollower::OnAccelerate(int skipScript) {
    // There is no built-in reaction to speeding up, nor to braking below; both exist for their
    // scripts.
    if (skipScript == 0) {
        RunScript(SCRIPT_ONACCELERATE);
    }
}

void CQVTrackFollower::OnBrake(int skipScript) {
    if (skipScript == 0) {
        RunScript(SCRIPT_ONBRAKE);
    }
}

// ---- Sounds ----

void CQVTrackFollower::SetSoundName(int index, const CResRef& name) {
    if (index == 1) {
        m_cDeathSound = name;
        return;
    }
    if (index != 0) {
        return;
    }
    // An empty name removes the engine sound altogether. The state goes back to 0 with it, so a
    // sound set later does not count as playing.
    if (!name.IsValid()) {
        if (m_pEngineSound != nullptr) {
            m_pEngineSound->Stop();
            delete m_pEngineSound;
            m_pEngineSound = nullptr;
            m_nEngineState = 0;
        }
        return;
    }
    // A running engine is stopped, given the new sound and started again, so the change is heard
    // without another Go. A source made here for the first time stays silent until Go starts it.
    const int wasPlaying = m_nEngineState;
    if (m_pEngineSound == nullptr) {
        m_pEngineSound = new CQelSoundSource();
        m_pEngineSound->SetLooping(1);
    } else if (wasPlaying) {
        m_pEngineSound->Stop();
    }
    m_pEngineSound->SetResRef(name, 0);
    m_pEngineSound->Set3D(1);
    m_pEngineSound->SetPosition(GetPosition(), 0.0f);
    // Uses the stored volume, so a volume set before the sound existed still takes effect.
    m_pEngineSound->SetVolume(EngineVolume(m_aSoundProperties[0].m_nVolume));
    m_pEngineSound->SetPriorityGroup(SoundGroup());
    if (wasPlaying) {
        m_pEngineSound->Play();
    }
}

int32_t CQVTrackFollower::GetSoundVolume(int index) const {
    return index >= 0 && index < kSoundRecords ? m_aSoundProperties[index].m_nVolume : 0;
}

int32_t CQVTrackFollower::GetSoundFrequency(int index) const {
    return index >= 0 && index < kSoundRecords ? m_aSoundProperties[index].m_nFrequency : 0;
}

int32_t CQVTrackFollower::GetSoundFrequencyIsRandom(int index) const {
    return index >= 0 && index < kSoundRecords ? m_aSoundProperties[index].m_bFrequencyIsRandom : 0;
}

void CQVTrackFollower::SetSoundVolume(int index, int32_t value) {
    if (index < 0 || index >= kSoundRecords) {
        return;
    }
    // The value is kept as given and clamped only for playing: 200 reads back as 200 but sounds at
    // 127.
    m_aSoundProperties[index].m_nVolume = value;
    if (index == 0 && m_pEngineSound != nullptr) {
        m_pEngineSound->SetVolume(EngineVolume(value));
    }
}

void CQVTrackFollower::SetSoundFrequency(int index, int32_t value) {
    if (index >= 0 && index < kSoundRecords) {
        // Only stored for reading back; unlike the volume it is not passed on to the engine sound
        // here.
        m_aSoundProperties[index].m_nFrequency = value;
    }
}

void CQVTrackFollower::SetSoundFrequencyIsRandom(int index, int32_t value) {
    if (index >= 0 && index < kSoundRecords) {
        m_aSoundProperties[index].m_bFrequencyIsRandom = value;
    }
}

// ---- Hit tests ----

int CQVTrackFollower::DoBulletHitCheck(CQVMGModel* bullet) {
    return DoBulletHitCheck(QVMGStepOf(bullet));
}

int CQVTrackFollower::DoBulletHitCheck(const QVMGBulletStep& step) {
    // A flying bullet cannot hit the follower that fired it, which it would otherwise meet as it
    // leaves the gun.
    if (step.m_bFlying && step.m_nShooter == GetId()) {
        return 0;
    }
    for (int i = 0; i < m_lModels.m_nCount && m_pGame != nullptr; ++i) {
        // The first model struck ends the search, so one bullet hits a follower once even if its
        // models overlap.
        if (m_pGame->HitCheckBulletPart(step, m_lModels[i].m_pModel, m_lModels[i].m_pRoot, this)) {
            return 1;
        }
    }
    return 0;
}

int CQVTrackFollower::DoObstacleHitCheck(CQVMGObstacle* obstacle) {
    CQVMGModel* block = obstacle != nullptr ? obstacle->GetModel() : nullptr;
    CQVMGPart* bump = block != nullptr ? QVMGModels().Part(block, "hitbump") : nullptr;
    // An obstacle without a "hitbump" part cannot be hit, and neither can a follower without
    // models hit one.
    if (bump == nullptr || m_lModels.m_nCount == 0) {
        return 0;
    }
    CQVMGModel* model = m_lModels[0].m_pModel;
    QVMGPartHit hit;
    // The path from the previous to the current position is tested, so that a thin obstacle is not
    // skipped between two frames.
    if (!QVMGModels().HitCheckPart(block, bump, QVMGModels().PreviousPosition(model),
                                   QVMGModels().Position(model), &hit)) {
        return 0;
    }
    // Both sides are recorded before either handler runs, since the scripts ask for the other
    // party.
    m_nLastObstacleHit = obstacle->GetId();
    obstacle->RecordFollowerHit(GetId());
    // The obstacle's own script takes precedence: when it is set, the follower's OnHitObstacle
    // does not run, neither its script nor its built-in death.
    if (obstacle->GetScriptName(SCRIPT_ONHITFOLLOWER).IsValid()) {
        obstacle->OnHitFollower(0);
    } else {
        OnHitObstacle(0);
    }
    return 1;
}
