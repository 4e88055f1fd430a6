// Projectiles (major 34): minor 1 shows a power's projectile with the
// caster's cast visuals and sound, minor 2 a weapon's shot with its muzzle
// flash and shot sound. The projectiles exist on the client only.
#include <cmath>
#include <cstdio>

#include "C2DA.h"
#include "CClientAIMaster.h"
#include "CClientQelApp.h"
#include "CGameObjectArray.h"
#include "COzmObject.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCItem.h"
#include "CQVCMessage.h"
#include "CQVCProjectile.h"
#include "CQVCSpellCastVisual.h"
#include "CQVRules.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQelSound.h"
#include "CTwoDimArrays.h"
#include "Quaternion.h"

namespace {

// Same value as kNoObject. It marks a message without a target, and a new projectile whose
// m_idSelf still holds it got no id in the object table.
constexpr uint64_t kProjectilesNone = CQVCMessage::kNoObject;
constexpr uint32_t kDummyLingerMs = 500;
constexpr uint16_t kDummyAppearance = 201;
constexpr uint8_t kCastSoundGroup = 13;
constexpr uint8_t kShotSoundGroup = 15;
// An ammunition byte of 255 ends the weapon handler before it builds a projectile, flash or sound.
constexpr uint8_t kNoAmmunition = 255;

// GetSpell takes a signed index, so an id above 0x7FFFFFFF would turn negative in the cast; such
// ids give null, as does a missing rules object or power array.
CQVSpell* Power(uint32_t id) {
    CQVSpellArray* powers = g_pRules != nullptr ? g_pRules->m_pSpellArray : nullptr;
    return powers != nullptr && id <= 0x7FFFFFFFu ? powers->GetSpell(static_cast<int>(id)) : nullptr;
}

// Maps a power's spawn point to the model node the projectile starts from. Values other than 1, 2
// and 3 use "root".
const char* LaunchNode(uint8_t spawnPoint) {
    switch (spawnPoint) {
        case 2:
            return "headconjure";
        case 1:
            return "handconjure";
        case 3:
            return "rhand";
        default:
            return "root";
    }
}

C2DA* AmmunitionTable() {
    CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    return tables != nullptr ? tables->m_pAmmunitionTypesTable : nullptr;
}

// Builds the column name from the format and number, so "Model%d" with 3 reads column "Model3" of
// the row. The callers pass a byte as number, so their longest name, "ImpactSound255", fits well
// within the 32 characters. A null table is allowed and leaves the text as constructed.
CResRef NumberedCell(C2DA* table, int row, const char* format, int number) {
    char column[32];
    std::snprintf(column, sizeof(column), format, number);
    CQelString text;
    if (table != nullptr) {
        table->GetCQelStringEntry(row, CQelString(column), &text);
    }
    return CResRef(text.CStr());
}

// Drops the sound quietly when there is no sound system or the name is not valid, so callers pass
// table cells and power fields on without testing them.
void PlayOneShot(const CResRef& sound, const Vector& position, float height, uint8_t group) {
    if (g_pQelSound != nullptr && sound.IsValid()) {
        g_pQelSound->Play3DOneShotSound(sound, position, height, group, 0, 0, 0.0f, 0.0f);
    }
}

}  // namespace

// Returns a creature that is in no object table yet, or null if its model fails to load. The
// caller owns it until it has added it to the object array, so until then a plain delete is
// enough.
CQVCCreature* CQVCMessage::CreateDummyCreature() {
    CQVCCreature* dummy = new CQVCCreature();
    dummy->m_nAppearanceUpdateCountdown = 0;
    if (!dummy->LoadModel(CResRef("c_dummy"), 255, 0)) {
        delete dummy;
        return nullptr;
    }
    return dummy;
}

// Returns a projectile with position and target point set, or null with everything cleaned up.
// Scene, timer, target object and type are left to the caller.
CQVCProjectile* CQVCMessage::LaunchProjectile(uint32_t power, const CResRef& model, const Vector& spawn,
                                              const Vector& targetPoint) {
    CQVCProjectile* projectile = new CQVCProjectile();
    // One the table could not take has no way to leave it.
    if (projectile->m_idSelf == kProjectilesNone) {
        delete projectile;
        return nullptr;
    }
    projectile->SetProjectileSpellId(power);
    if (!projectile->LoadModel(model, 255, 0)) {
        DestroyProjectile(projectile);
        return nullptr;
    }
    projectile->SetPosition(spawn);
    projectile->m_vTargetPoint = targetPoint;
    return projectile;
}

// For a projectile that already has an id. App() is used untested here, so callers must have
// checked it first, as both handlers do.
void CQVCMessage::DestroyProjectile(CQVCProjectile* projectile) {
    if (CClientAIMaster* master = App()->GetClientAIMaster()) {
        master->RemoveObject(projectile);
    }
    // The array entry is removed by the id stored in the object, so this has to come before the
    // delete; the other way round would read freed memory and leave an entry pointing at it.
    App()->GetGameObjectArray()->Delete(projectile->m_idSelf);
    delete projectile;
}

int CQVCMessage::HandleServerToPlayerSafeProjectileSpell() {
    if (MessageReadOverflow() || App() == nullptr) {
        return 0;
    }
    const uint64_t source = ReadOBJECTIDClient();
    uint64_t target = ReadOBJECTIDClient();
    const Vector origin = ReadVector();
    const Vector targetPoint = ReadVector();
    const uint32_t travelMs = ReadDWORD();
    const uint8_t kind = ReadBYTE();
    // This value and the next are not used, but must be read to bring the read position to the
    // part that depends on kind.
    ReadDWORD();
    ReadINT();
    if (MessageReadOverflow()) {
        return 0;
    }
    uint32_t powerId = 0;
    uint8_t messageType = 0;
    // The tail depends on kind: 6 carries a power id, 7 a power id and a projectile type byte, and
    // other kinds three bytes that are read only to be consumed.
    if (kind == 6 || kind == 7) {
        powerId = ReadDWORD();
        if (kind == 7) {
            messageType = ReadBYTE();
        }
    } else {
        ReadBYTE();
        ReadBYTE();
        ReadBYTE();
    }
    // The tail was read after the first check, so it needs its own before anything is created.
    if (MessageReadOverflow()) {
        return 0;
    }
    CGameObject* found = FindObject(source);
    CQVCObject* caster = found != nullptr ? found->AsQVCObject() : nullptr;
    found = FindObject(target);
    CQVCObject* aimedAt = found != nullptr ? found->AsQVCObject() : nullptr;
    Vector direction = targetPoint - origin;
    const float lengthSquared = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;
    // Compares the squared length, so points closer than about 0.003 count as equal and get the x
    // axis instead of a division by almost zero. An offset of (3, 0, 4) has squared length 25 and
    // gives (0.6, 0, 0.8).
    if (lengthSquared > 1e-5f) {
        const float length = std::sqrt(lengthSquared);
        direction = Vector(direction.x / length, direction.y / length, direction.z / length);
    } else {
        direction = Vector(1.0f, 0.0f, 0.0f);
    }
    // The message names a target that this client cannot find as a CQVCObject. An invisible-target
    // case like this gets a dummy creature at the target point, so the projectiles below have an
    // object to aim for. A message without a target skips this.
    if (target != kProjectilesNone && aimedAt == nullptr) {
        CQVCCreature* player = App()->GetPlayerCreature();
        CQVCArea* area = player != nullptr ? player->m_pArea : nullptr;
        CQVCCreature* dummy = area != nullptr ? CreateDummyCreature() : nullptr;
        if (dummy != nullptr) {
            uint64_t id = kProjectilesNone;
            if (App()->GetGameObjectArray()->AddInternalObject(id, dummy, 0) != CGameObjectArray::SUCCESS) {
                // The array did not take the dummy, so nothing else refers to it and it can be
                // deleted directly.
                delete dummy;
                return 0;
            }
            // AddInternalObject has filled in the id it chose; the dummy takes it over before it
            // is handed to the AI master.
            dummy->SetId(id);
            dummy->SetArea(area);
            if (CClientAIMaster* master = App()->GetClientAIMaster()) {
                master->AddObject(dummy);
            }
            dummy->AttachToScene(area->m_pScene);
            // Position and desired position get the same point, so the dummy has nowhere to move
            // to.
            dummy->SetPosition(targetPoint);
            dummy->m_vDesiredPosition = targetPoint;
            dummy->m_nAppearanceType = kDummyAppearance;
            // From here on the projectiles aim at the dummy's id instead of the unknown one from
            // the message.
            target = id;
            // It removes itself once the time has run.
            dummy->SetDesiredFadeState(1, 1, travelMs + kDummyLingerMs, 0);
            dummy->m_bServerDeleted = 1;
        }
    }
    if (kind != 6 && kind != 7) {
        return 1;
    }
    CQVSpell* power = Power(powerId);
    if (power == nullptr) {
        return 1;
    }
    // Fallback start, one unit above the origin. It is replaced by the launch node's position if
    // the caster has a model.
    Vector spawn(origin.x, origin.y, origin.z + 1.0f);
    Quaternion rotation(1.0f, 0.0f, 0.0f, 0.0f);
    // Kind 6 takes the projectile type from the power's own data, kind 7 from the message.
    const uint8_t type = kind == 6 ? static_cast<uint8_t>(power->m_nProjectileType) : messageType;
    if (caster != nullptr) {
        if (CQVCCreature* creature = caster->AsQVCCreature()) {
            if (creature->m_pCastVisual != nullptr) {
                creature->m_pCastVisual->LoadCastVisual(power->m_resrefCastHeadVisual, power->m_resrefCastHandVisual,
                                                        power->m_resrefCastGroundVisual, creature);
                creature->m_pCastVisual->m_bStop = 1;
            }
        }
        if (COzmObject* model = caster->GetModel(255, 1)) {
            model->GetPartPosition(LaunchNode(power->m_nProjectileSpawnPoint), spawn, rotation);
        }
    }
    // Visuals and sound come before the m_bProjectile test, so a power without a projectile still
    // shows its cast. Without a caster the sound plays at the origin of the message.
    PlayOneShot(power->m_resrefCastSound, caster != nullptr ? caster->m_vPosition : origin, 1.5f, kCastSoundGroup);
    if (power->m_bProjectile == 0) {
        return 1;
    }
    COzmScene* scene = CurrentScene();
    // Type 4 launches five projectiles from the same spawn point to the same target point; other
    // types launch one.
    const int shots = type == 4 ? 5 : 1;
    for (int shot = 0; shot < shots; ++shot) {
        CQVCProjectile* projectile =
            LaunchProjectile(powerId, power->m_resrefProjectile, spawn, targetPoint);
        if (projectile == nullptr) {
            // If the first projectile fails the handler stops, while a later failure costs just
            // that one shot.
            if (shot == 0) {
                return 1;
            }
            continue;
        }
        // The first shot gets a fixed orientation, or none here for type 7. The extra shots of
        // type 4 are turned along the line from origin to target point.
        if (shot == 0 && type != 7) {
            projectile->SetOrientation(Vector(0.0f, 1.0f, 1.0f));
        } else if (shot > 0) {
            projectile->SetOrientation(direction);
        }
        if (scene != nullptr) {
            projectile->AttachToScene(scene);
        }
        projectile->SetDesiredPositionTimer(travelMs);
        projectile->SetAnimation(1);
        // Extra shots aim at the target object. The first does so only when m_nItemTargeting is 3;
        // otherwise it keeps just the target point that LaunchProjectile stored.
        if (shot > 0 || power->m_nItemTargeting == 3) {
            projectile->SetDesiredTargetObject(target, CQelString());
        }
        // The type is set last, after timer, animation and target, the same order as in the weapon
        // handler. Extra shots exist only for type 4, so all five end up with that type.
        projectile->SetProjectileType(shot == 0 ? type : 4);
    }
    return 1;
}

// Reads the full body before testing it, finds the node the shot leaves from, then sets up a
// single projectile by the result of the attack. It returns 0 whenever no projectile comes about,
// including for an unknown shooter.
int CQVCMessage::HandleServerToPlayerSafeProjectileProjectile() {
    const uint64_t source = ReadOBJECTIDClient();
    const uint64_t target = ReadOBJECTIDClient();
    const Vector origin = ReadVector();
    const Vector targetPoint = ReadVector();
    const int32_t travelMs = ReadINT();
    const uint8_t result = ReadBYTE();
    const int32_t hand = ReadINT();
    const uint8_t ammunition = ReadBYTE();
    const uint8_t modelIndex = ReadBYTE();
    const int32_t secondLegMs = ReadINT();
    // A cut body creates nothing.
    if (MessageReadOverflow() || App() == nullptr) {
        return 0;
    }
    CQVCCreature* shooter = App()->GetCreatureByGameObjectID(source);
    if (shooter == nullptr) {
        return 0;
    }
    // The origin from the message stays the start point if no model with a node is found below.
    Vector spawn = origin;
    Quaternion rotation(1.0f, 0.0f, 0.0f, 0.0f);
    COzmObject* nodeModel = nullptr;
    const char* node = nullptr;
    COzmObject* body = shooter->GetModel(255, 1);
    // Hands 0 and 1 prefer a bullet node on the shooter's own body. If the body has none, the
    // model of the item equipped in that hand is used with its "bullethook" node. Hand 2 starts
    // from the body's "impact" node.
    if (hand == 0 || hand == 1) {
        const char* bullet = hand == 0 ? "rbullet" : "lbullet";
        if (body != nullptr && body->GetPart(bullet) != nullptr) {
            nodeModel = body;
            node = bullet;
        } else {
            CGameObject* found = FindObject(shooter->GetEquippedItemID(hand == 0 ? 0x10 : 0x20));
            CQVCItem* weapon = found != nullptr ? found->AsQVCItem() : nullptr;
            nodeModel = weapon != nullptr ? weapon->GetModel(255, 1) : nullptr;
            node = "bullethook";
        }
    } else if (hand == 2) {
        nodeModel = body;
        node = "impact";
    }
    if (nodeModel != nullptr) {
        nodeModel->GetPartPosition(node, spawn, rotation);
    }
    if (ammunition == kNoAmmunition) {
        return 0;
    }
    C2DA* rows = AmmunitionTable();
    CQVCProjectile* projectile = new CQVCProjectile();
    if (projectile->m_idSelf == kProjectilesNone) {
        delete projectile;
        return 0;
    }
    // The ammunition byte is the table row and the model index picks the column, so index 2 loads
    // the model named in "Model2". The same pair selects the impact and shot sounds further down.
    if (!projectile->LoadModel(NumberedCell(rows, ammunition, "Model%d", modelIndex), 255, 0)) {
        DestroyProjectile(projectile);
        return 0;
    }
    projectile->SetEnvMap(255, 1, 0, CResRef("DEFAULT"));
    projectile->SetPosition(spawn);
    // The direction is taken from the message's origin, not from the node position in spawn. A
    // path of almost no length falls back to the x axis to avoid dividing by zero.
    Vector path = targetPoint - origin;
    const float length = std::sqrt(path.x * path.x + path.y * path.y + path.z * path.z);
    path = length < 1e-9f ? Vector(1.0f, 0.0f, 0.0f) : Vector(path.x / length, path.y / length, path.z / length);
    projectile->SetOrientation(path);
    projectile->m_nOrientationMode = 2;
    projectile->SetDesiredPositionTimer(static_cast<uint32_t>(travelMs));
    projectile->m_nLingerMs = 0;
    projectile->SetAnimation(1);
    projectile->m_cImpactSound = NumberedCell(rows, ammunition, "ImpactSound%d", modelIndex);
    // Three groups: 1, 2, 3 and 5 end at the target's "impact" node; 8, 9 and 10 have a second leg
    // after the target; other results fly to the bare target point.
    switch (result) {
        case 1:
        case 2:
        case 3:
        case 5:
            projectile->SetDesiredTargetObject(target, CQelString("impact"));
            projectile->m_nImpactMode = 1;
            projectile->SetSpawnCombatVisualOnImpact(1, result == 2 ? 1 : 0, 0);
            projectile->SetProjectileType(1);
            break;
        case 8:
        case 9:
        case 10:
            // Results 8 to 10 share the return object, the time of the second leg and the
            // "impact_bolt" node. They differ in the second leg's point and the type: 9 goes to
            // the shooter's position, 8 and 10 use the target point.
            projectile->m_oidReturnObject = source;
            projectile->m_nImpactMode = 1;
            projectile->m_nSecondLegMs = secondLegMs;
            projectile->SetDesiredTargetObject(target, CQelString("impact_bolt"));
            if (result == 8) {
                projectile->m_vSecondLegPoint = targetPoint;
                projectile->SetProjectileType(14);
            } else if (result == 9) {
                projectile->m_vSecondLegPoint = shooter->m_vPosition;
                projectile->SetSpawnCombatVisualOnImpact(1, 0, 0);
                projectile->SetProjectileType(15);
            } else {
                // This call also sets the projectile's area to that of the target creature, so it
                // is more than a lookup.
                projectile->m_fShieldRadius = ShieldRadius(projectile, target);
                projectile->m_vSecondLegPoint = targetPoint;
                projectile->SetSpawnCombatVisualOnImpact(1, 0, 0);
                projectile->SetProjectileType(16);
            }
            break;
        default:
            // No target object is set, so the target point from the message has to be stored on
            // the projectile itself.
            projectile->SetDesiredTargetObject(kProjectilesNone, CQelString());
            projectile->m_vTargetPoint = targetPoint;
            projectile->SetProjectileType(1);
            break;
    }
    // The muzzle flash needs a scene, but the shot sound after this block plays without one.
    if (COzmScene* scene = CurrentScene()) {
        projectile->AttachToScene(scene);
        CQelString flash;
        if (rows != nullptr) {
            rows->GetCQelStringEntry(ammunition, CQelString("MuzzleFlash"), &flash);
        }
        projectile->CreateMuzzleFlash(CResRef(flash.CStr()), nodeModel, CQelString(node != nullptr ? node : ""));
    }
    PlayOneShot(NumberedCell(rows, ammunition, "ShotSound%d", modelIndex), spawn, 0.0f, kShotSoundGroup);
    return 1;
}

// Looks up the shield radius for the target's appearance in the row of its psi shield. If the
// appearance stands in "Appearance_03", the radius comes from "Radius_03"; if none of the four
// columns matches, from "Radius_05". An unknown target or a missing table gives 0.
float CQVCMessage::ShieldRadius(CQVCProjectile* projectile, uint64_t target) {
    CQVCCreature* creature = App()->GetCreatureByGameObjectID(target);
    if (creature == nullptr) {
        return 0.0f;
    }
    projectile->SetArea(creature->m_pArea);
    CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    C2DA* shields = tables != nullptr ? tables->m_pPsiShieldsTable : nullptr;
    const int row = creature->GetPsiShield();
    const int appearance = creature->m_nAppearanceType;
    int index = 0;
    int value = 0;
    // The value starts at 0, so a creature of appearance 0 matches at once and index stays 0.
    while (value != appearance) {
        if (++index > 4) {
            index = 5;
            break;
        }
        char column[32];
        std::snprintf(column, sizeof(column), "Appearance_0%d", index);
        // Cleared before each read, so that a column without a value is not compared with the
        // number left from the column before.
        value = 0;
        if (shields != nullptr) {
            shields->GetINTEntry(row, CQelString(column), &value);
        }
    }
    char column[32];
    std::snprintf(column, sizeof(column), "Radius_0%d", index);
    float radius = 0.0f;
    if (shields != nullptr) {
        shields->GetFLOATEntry(row, CQelString(column), &radius);
    }
    return radius;
}
