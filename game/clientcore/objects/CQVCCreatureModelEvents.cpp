// What a creature's body model events play: footsteps, swings, hits, falls,
// impact visuals, weapon switches and sound-set entries.
#include "CQVCCreatureModelEvents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "C2DA.h"
#include "CGameObjectArray.h"
#include "CHitInfo.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCCombatAttackData.h"
#include "CQVCCreature.h"
#include "CQVCCreatureServices.h"
#include "CQVCCreatureStats.h"
#include "CQVCDoor.h"
#include "CQVCItem.h"
#include "CQVCObjectServices.h"
#include "CQVCPlaceable.h"
#include "CQVCVisualEffect.h"
#include "CQVRules.h"
#include "CQelSound.h"
#include "CQelSoundSource.h"
#include "CQelStreamingSoundSource.h"
#include "CTwoDimArrays.h"
#include "STR_RES.h"
#include "WinRuntimeExtras.h"

namespace {

// EventObject turns this id into null without asking the object table, and
// CQVCCreature::SwitchWeaponEvent hands it to Wield to empty a hand.
constexpr uint64_t kNoObject = 0x7F000000;
// The slot values are single-bit masks, as GetEquippedItemID expects, not slot indices.
constexpr uint32_t kRightSlot = 0x10;
constexpr uint32_t kLeftSlot = 0x20;
constexpr uint32_t kBodySlotBit = 0x2;
constexpr uint8_t kSwingGroup = 15;

// Taking a pointer to member keeps the null checks on the rules and their arrays in one place. The
// result may be null, which IntCell, FloatCell and TextCell accept as a table without entries.
C2DA* EventTable(C2DA* CTwoDimArrays::*member) {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->*member : nullptr;
}

// Events carry ids or look them up, so each use resolves the object again. An id that the table
// cannot resolve gives null, and callers have to test for it.
CQVCObject* EventObject(uint64_t id) {
    CGameObjectArray* table =
        g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
    CGameObject* object = nullptr;
    if (id == kNoObject || table == nullptr || table->GetGameObject(id, object) != CGameObjectArray::SUCCESS ||
        object == nullptr) {
        return nullptr;
    }
    return object->AsQVCObject();
}

CQVCItem* EventItem(uint64_t id) {
    CQVCObject* object = EventObject(id);
    return object != nullptr ? object->AsQVCItem() : nullptr;
}

// Null stands for an empty hand as well as for rules that are not loaded. The sound methods then
// fall back to weapon row 0.
CQVBaseItem* EventBaseItem(const CQVCItem* item) {
    if (item == nullptr || g_pRules == nullptr || g_pRules->m_pBaseItemArray == nullptr) {
        return nullptr;
    }
    return g_pRules->m_pBaseItemArray->GetBaseItem(static_cast<int>(item->m_nBaseItem));
}

// The fallback covers both a missing table and a failed read, so a caller that must tell "no
// entry" from 0 passes a value outside the valid range, such as -1.
int IntCell(C2DA* table, int row, const char* column, int fallback) {
    int value = 0;
    return table != nullptr && table->GetINTEntry(row, CQelString(column), &value) ? value : fallback;
}

// There is no fallback argument here: a missing "PitchOffset" simply reads as 0.
float FloatCell(C2DA* table, int row, const char* column) {
    float value = 0.0f;
    return table != nullptr && table->GetFLOATEntry(row, CQelString(column), &value) ? value : 0.0f;
}

// A failed read gives an empty string, which PlayEventSound treats as silence, so missing sound
// entries need no handling by the callers.
CQelString TextCell(C2DA* table, int row, const CQelString& column) {
    CQelString value;
    if (table == nullptr || !table->GetCQelStringEntry(row, column, &value)) {
        return CQelString();
    }
    return value;
}

bool IsEmpty(const CQelString& text) {
    return text.CStr()[0] == '\0';
}

// The text followed by a random decimal digit below variants.
CQelString WithVariant(const CQelString& text, int variants) {
    char digit[12];
    // With 3 variants and a random number of 7 the digit is 7 % 3 = 1, so "SwingLong" becomes
    // "SwingLong1". A count of zero or less gives "0" and avoids a division by zero.
    std::snprintf(digit, sizeof(digit), "%d", variants > 0 ? rand_wincompatible() % variants : 0);
    return text + CQelString(digit);
}

// Every one-shot sound of this file passes through here, so an empty name or an absent sound
// system ends quietly in one place.
void PlayEventSound(const CQelString& name, const Vector& position, float height, uint8_t group, float pitch) {
    if (IsEmpty(name) || g_pQelSound == nullptr) {
        return;
    }
    g_pQelSound->Play3DOneShotSound(CResRef(name), position, height, group, 0, 0, 0.0f, pitch);
}

bool IsThePlayer(const CQVCCreature* creature) {
    // The null test on the creature matters: without it a null creature would equal a null player
    // and count as the player.
    return g_cQVCObjectServices.GetPlayerCreature != nullptr && creature != nullptr &&
           g_cQVCObjectServices.GetPlayerCreature() == creature;
}

int AppearanceInt(const CQVCCreature* creature, const char* column, int fallback) {
    return IntCell(EventTable(&CTwoDimArrays::m_pAppearanceTable), creature->GetAppearanceType(), column, fallback);
}

// The "AppearanceSndSet" row of a creature ("SoundAppType" of its
// appearance).
int SoundSetRow(const CQVCCreature* creature) {
    return AppearanceInt(creature, "SoundAppType", 0);
}

// Results 4 and 8 are left out because HitEvent and PlayHitSound treat them as possible parries.
bool IsHit(uint8_t result) {
    return result == 1 || result == 2 || result == 3 || result == 5;
}

bool InParry(CQVCObject* object) {
    return object != nullptr && object->AnimationParry(object->GetCurrentAnimation()) == 1;
}

// The "ArmorType" of the "placeableobjsnds" row that a door or placeable
// names through its "SoundAppType".
CQelString ObjectArmourType(CQVCObject* target) {
    C2DA* rows = nullptr;
    int row = -1;
    // A door with appearance 0 takes its row from the generic door table through its generic type;
    // other doors use the door type table. A target that is neither door nor placeable leaves the
    // table null and ends with an empty string.
    if (CQVCDoor* door = target->AsQVCDoor()) {
        if (door->m_nAppearance != 0) {
            rows = EventTable(&CTwoDimArrays::m_pDoorTypesTable);
            row = door->m_nAppearance;
        } else {
            rows = EventTable(&CTwoDimArrays::m_pGenericDoorsTable);
            row = door->m_nGenericType;
        }
    } else if (CQVCPlaceable* placeable = target->AsQVCPlaceable()) {
        rows = EventTable(&CTwoDimArrays::m_pPlaceablesTable);
        row = placeable->m_nAppearance;
    }
    if (rows == nullptr || row < 0) {
        return CQelString();
    }
    // Row 0 is a usable sound row, so a missing cell has to read as -1 to be told apart from it.
    const int soundRow = IntCell(rows, row, "SoundAppType", -1);
    if (soundRow < 0) {
        return CQelString();
    }
    return TextCell(EventTable(&CTwoDimArrays::m_pPlaceableSoundsTable), soundRow, CQelString("ArmorType"));
}

// The material a blow against the creature sounds of.
CQelString CreatureMaterial(CQVCCreature* target) {
    // The first match wins, so the order is the priority: a shielded creature with a bark effect
    // sounds of "forcefield", not "wood". Active effects come before the appearance, the
    // appearance before the worn body item, and "leather" closes the list, so the result is never
    // empty.
    if (target->GetPsiShield() != 0) {
        return CQelString("forcefield");
    }
    if (target->m_bStoneEffect || target->m_bShadeEffect) {
        return CQelString("stone");
    }
    if (target->m_bBarkEffect) {
        return CQelString("wood");
    }
    CQelString armour = TextCell(EventTable(&CTwoDimArrays::m_pAppearanceSoundsTable), SoundSetRow(target),
                                 CQelString("ArmorType"));
    if (!IsEmpty(armour)) {
        return armour;
    }
    if (CQVBaseItem* body = EventBaseItem(EventItem(target->GetEquippedItemID(kBodySlotBit)))) {
        if (!IsEmpty(body->m_sArmorType)) {
            return body->m_sArmorType;
        }
    }
    return CQelString("leather");
}

// The fall column of a surface; null for surfaces that make no fall sound.
const char* FallColumn(int surface) {
    // Surfaces 6, 11, 12 and 13 are the same group that PlayFootstep answers with a splash; keep
    // the two lists in step. Unlisted surfaces, such as 2 or 7, give null and the fall stays
    // silent.
    switch (surface) {
        case 1: case 3: case 14:
            return "FallDirt";
        case 4: case 5: case 9: case 15:
            return "FallHard";
        case 6: case 11: case 12: case 13:
            return "FallWater";
        case 10:
            return "FallMetal";
        default:
            return nullptr;
    }
}

// The cast is unchecked, so the pointer registered with the model must be a CQVCCreature pointer.
// HitEvent does not use this, because its data is an attack record.
CQVCCreature* UserCreature(void* user) {
    return static_cast<CQVCCreature*>(user);
}

// The item wielded at the part, through the model's owner.
CQVCItem* WieldedItem(CQVCAnimBase* wrapper, uint8_t part) {
    COzmObject* model = wrapper != nullptr ? wrapper->GetModel(part) : nullptr;
    // The external data is untyped; type 6 is the tag that permits the cast to CQVCObject below.
    // Without this test the cast could misread some other kind of owner.
    if (model == nullptr || model->GetExternalDataType() != 6) {
        return nullptr;
    }
    CQVCObject* object = static_cast<CQVCObject*>(model->GetExternalData());
    return object != nullptr ? object->AsQVCItem() : nullptr;
}

}  // namespace

// ---- State ----------------------------------------------------------------------------

CQVCCreatureModelEventState::~CQVCCreatureModelEventState() {
    // The state owns the hit models that SpawnHitVisuals stores. Iterating by reference lets the
    // null reach the array itself.
    for (COzmObject*& model : m_pHitVisuals) {
        delete model;
        model = nullptr;
    }
    ReleaseSoundSetSound();
}

void CQVCCreatureModelEventState::ReleaseSoundSetSound() {
    // Clearing the pointer makes repeated calls harmless, which matters as the destructor and
    // PlaySoundSetSound both call this without checking first.
    if (m_pSoundSetSound != nullptr) {
        m_pSoundSetSound->Stop(1);
        delete m_pSoundSetSound;
        m_pSoundSetSound = nullptr;
    }
}

// ---- Footsteps ---------------------------------------------------------------------------

void CQVCCreature::PlayFootstep() {
    if (m_pArea == nullptr) {
        return;
    }
    C2DA* footsteps = EventTable(&CTwoDimArrays::m_pFootstepSoundsTable);
    int row = AppearanceInt(this, "FootstepType", 0);
    // Any text in the "Rolling" cell ends the step here, so such creatures get no step sound, no
    // surface effect and no rumble from this event.
    if (!IsEmpty(TextCell(footsteps, row, CQelString("Rolling")))) {
        return;
    }
    int silent = 0;
    // Stealth switches to footstep row 0, which also changes the pitch and the row given to the
    // rumble. A successful silent move check mutes only the sound; surface visuals and rumble
    // still run.
    if (m_nStealthState) {
        row = 0;
        CQVSObject* server = GetServerObject();
        silent = server != nullptr && g_cQVCObjectServices.GetSilentMove != nullptr &&
                 g_cQVCObjectServices.GetSilentMove(server);
    }
    const int surface = m_pArea->GetSurfaceMaterial(m_vPosition);
    const CQelString name = TextCell(EventTable(&CTwoDimArrays::m_pSurfaceMaterialTable), surface, CQelString("Name"));
    // The surface name plus a digit from 0 to 2 is the column, so each named surface needs three
    // numbered columns in the footstep table. A nameless surface leaves the sound empty.
    const CQelString sound = IsEmpty(name) ? CQelString() : TextCell(footsteps, row, WithVariant(name, 3));
    const float pitch = FloatCell(footsteps, row, "PitchOffset");
    const int size = AppearanceInt(this, "SIZECATEGORY", 0);
    // The player's steps have group 19, sizes 1 to 3 group 20, and the rest group 18, including
    // creatures whose size is missing and reads as 0.
    const uint8_t group = IsThePlayer(this) ? 19 : (size >= 1 && size <= 3 ? 20 : 18);
    if (g_pQelSound != nullptr) {
        Vector listener;
        g_pQelSound->GetListenerPosition(listener);
        float nearest = 0.0f;
        float farthest = 0.0f;
        g_pQelSound->GetPriorityGroupDistance(group, nearest, farthest);
        // Too far from the listener, the whole event is dropped, visuals and rumble included. With
        // a farthest distance of 30, a step 31 away still runs and one 33 away does not.
        if (magnitude(m_vPosition - listener) > farthest + 2.0f) {
            return;
        }
    }
    if (!silent) {
        PlayEventSound(sound, m_vPosition, 0.0f, group, pitch);
    }
    if (row != 6 && row != 7) {
        CQVCCreatureModelEventState& state = m_cModelEvents;
        switch (surface) {
            case 1:
                DoFootstepVisual(1, 0);
                state.m_bFirstSplash = 0;
                break;
            case 5:
                DoFootstepAudio(0);
                break;
            case 6: case 11: case 12: case 13:
                // The first step into water passes force = 1, so DoFootstepVisual measures the
                // surface height afresh; later steps pass 0 and may reuse it. Surface 1 and the
                // default case clear the flag again.
                DoFootstepVisual(0, state.m_bFirstSplash ? 0 : 1);
                state.m_bFirstSplash = 1;
                break;
            default:
                state.m_bFirstSplash = 0;
                break;
        }
    }
    if (g_cQVCObjectServices.PerformRumbleWithCutOff != nullptr) {
        g_cQVCObjectServices.PerformRumbleWithCutOff(row, 0, m_vPosition);
    }
}

void CQVCCreature::DoFootstepVisual(int kind, int force) {
    static const char* const kModels[] = {"fx_step_splash", "fx_step_dust", "fx_step_leaf"};
    // The kind indexes kModels directly, so this range check has to come before the load.
    if (kind < 0 || kind > 2) {
        return;
    }
    CQVCVisualEffect* effect = new CQVCVisualEffect(1);
    // Until it is attached to a scene the effect belongs to this function, so a failed load or a
    // missing area must delete it. The check also covers the uses of m_pArea below.
    if (!effect->LoadModel(CResRef(kModels[kind]), 255, 8) || m_pArea == nullptr) {
        delete effect;
        return;
    }
    const uint16_t a = m_nCurrentAnimation;
    // Only these animations shift the effect to a foot point; in others it appears at the
    // creature's own position.
    const bool stepping =
        (a >= 10002 && a <= 10004) || a == 10078 || a == 10079 || (a >= 10084 && a <= 10087);
    COzmObject* body = m_pAnimBase != nullptr ? m_pAnimBase->GetModel(255) : nullptr;
    Vector point = m_vPosition;
    if (stepping && body != nullptr) {
        // The effect is moved along the facing, 0.5 for a splash and 0.1 for the other kinds.
        // Animation 10003 reverses the shift and puts it behind the creature.
        const Vector reach = m_vOrientation * (kind == 0 ? 0.5f : 0.1f);
        point = a == 10003 ? m_vPosition - reach : m_vPosition + reach;
        float& height = m_cModelEvents.m_fFootstepHeight;
        // The measured height is kept between steps to save scene checks. With 2.0 stored, a
        // creature at z 2.8 reuses it, while one at 3.2 differs by more than 1.0 and triggers a
        // new check.
        if (force || std::fabs(m_vPosition.z - height) > 1.0f) {
            CHitInfo info(0, CHitInfo::kDefaultSurfaceMask, 0);
            // The ray ends at the creature's own position, so its body has to be ignored or it
            // could be taken for the ground.
            info.m_pIgnoreList.Add(body);
            Vector hit;
            COzmScene* scene = m_pArea->m_pScene;
            const int found =
                scene != nullptr && scene->HitCheck(point + Vector(0.0f, 0.0f, 1.0f), m_vPosition, &hit, &info);
            // A hit is raised by 0.01 to keep the effect just above the surface. Without a scene
            // or a hit, 0.35 above the creature's position stands in.
            height = found ? hit.z + 0.01f : m_vPosition.z + 0.35f;
        }
        point.z = height;
        if (kind == 0) {
            // The splash is pushed 0 to 0.19 sideways. The vector (y, -x, 0) is at a right angle
            // to the facing in the ground plane, and a random bit picks the side.
            const float push = static_cast<float>(rand_wincompatible() % 20) / 100.0f;
            const Vector side = normalize(Vector(m_vOrientation.y, -m_vOrientation.x, 0.0f)) * push;
            point = (rand_wincompatible() & 1) != 0 ? point + side : point - side;
        }
    }
    effect->m_bEndAfterImpact = 1;
    effect->AttachToScene(m_pArea->m_pScene);
    effect->SetPosition(point);
    effect->SetOrientation(m_vOrientation);
    effect->SetAnimation(static_cast<uint16_t>(1));
}

void CQVCCreature::PlayRollingFootstepSound(int moving) {
    if (m_pRollingSound == nullptr) {
        return;
    }
    // The position is updated before the state test, so the sound follows the creature even when
    // nothing else changes.
    m_pRollingSound->SetPosition(m_vPosition, 0.0f);
    const int state = moving ? 2 : 1;
    // State 2 is moving and 1 is standing. Only a change restarts the source, so this can be
    // called repeatedly without cutting the loop short.
    if (m_nRollingState == state) {
        return;
    }
    m_pRollingSound->SetFixedVariance(moving ? m_fRollingPitchOffset + 1.0f : 1.0f);
    m_pRollingSound->Play();
    m_nRollingState = state;
}

// ---- Swings and hits -----------------------------------------------------------------------

void CQVCCreature::PlaySwingSound(const char* prefix, CQVCCombatAttackData*, int variants) {
    CQVCItem* right = EventItem(GetEquippedItemID(kRightSlot));
    CQVCItem* left = EventItem(GetEquippedItemID(kLeftSlot));
    CQVCItem* deciding = right;
    CQVSObject* leftServer = left != nullptr ? left->GetServerObject() : nullptr;
    // The right hand item decides the sound unless the left one is a glowblade, which then takes
    // over. With no deciding item the base is null and row 0 is used.
    if (leftServer != nullptr && g_cQVCCreatureServices.IsGlowblade != nullptr &&
        g_cQVCCreatureServices.IsGlowblade(leftServer)) {
        deciding = left;
    }
    CQVBaseItem* base = EventBaseItem(deciding);
    const int row = base != nullptr ? base->m_nWeaponMatType : 0;
    C2DA* sounds = EventTable(&CTwoDimArrays::m_pWeaponSoundsTable);
    const CQelString sound = TextCell(sounds, row, WithVariant(CQelString(prefix), variants));
    PlayEventSound(sound, m_vPosition, 1.5f, kSwingGroup, FloatCell(sounds, row, "PitchOffset"));
}

int CQVCCreature::PlayHitSound(CQVCCombatAttackData* attack, int suppress) {
    // Suppressed, ranged and missing attacks count as handled and return 1. The return value is 0
    // only when the target cannot be resolved.
    if (attack == nullptr || suppress != 0 || attack->m_bRanged) {
        return 1;
    }
    // A non-zero "Weapon" entry of the creature's appearance sounds overrides whatever it holds; 0
    // means the wielded item decides.
    int row = IntCell(EventTable(&CTwoDimArrays::m_pAppearanceSoundsTable), SoundSetRow(this), "Weapon", 0);
    if (row == 0) {
        const uint8_t kind = attack->m_nWeaponAttackType;
        const int weaponClass = m_pAnimBase != nullptr ? m_pAnimBase->m_nWeaponWieldClass : 0;
        CQVCItem* item = nullptr;
        // Wield class 3 takes the right hand item for every attack type, so this test must precede
        // the left hand one for type 2. Other types leave the item null and end in row 0.
        if (kind == 1 || kind == 6 || weaponClass == 3) {
            item = EventItem(GetEquippedItemID(kRightSlot));
        } else if (kind == 2) {
            item = EventItem(GetEquippedItemID(kLeftSlot));
        }
        CQVBaseItem* base = EventBaseItem(item);
        row = base != nullptr ? base->m_nWeaponMatType : 0;
    }
    CQVCObject* target = EventObject(attack->m_oidTarget);
    if (target == nullptr) {
        return 0;
    }
    CQelString material;
    // Results 4 and 8 sound of a parry only while the target's current animation is a parry;
    // otherwise its material is used. "Parry" takes the material's place in the column name,
    // giving "Parry0" or "Parry1", the columns HitParryEvent reads too.
    if ((attack->m_nAttackResult == 4 || attack->m_nAttackResult == 8) && InParry(target)) {
        material = CQelString("Parry");
    } else if (CQVCCreature* creature = target->AsQVCCreature()) {
        material = CreatureMaterial(creature);
    } else {
        material = ObjectArmourType(target);
    }
    C2DA* sounds = EventTable(&CTwoDimArrays::m_pWeaponSoundsTable);
    const CQelString sound = TextCell(sounds, row, WithVariant(material, 2));
    PlayEventSound(sound, m_vPosition, 1.5f, kSwingGroup, FloatCell(sounds, row, "PitchOffset"));
    return 1;
}

int CQVCCreature::ShowGlowBladeContactVisual(CQVCCombatAttackData*) {
    COzmObject* body = m_pAnimBase != nullptr ? m_pAnimBase->GetModel(255) : nullptr;
    Vector position;
    Quaternion orientation;
    // A body without the hook returns 0 and shows nothing. With the hook the result is 1 even if
    // there is no area to show the visual in.
    if (body == nullptr || !body->GetPartPosition("GlowBladeHook", position, orientation)) {
        return 0;
    }
    if (m_pArea != nullptr) {
        m_pArea->ApplyFireAndForgetVisualEffect(4011, position);
    }
    return 1;
}

int CQVCCreature::SpawnHitVisuals(int kind, CQVCCombatAttackData* attack, const Vector& direction,
                                  const CQelString& hook) {
    if (kind != 1 || attack == nullptr) {
        return 0;
    }
    // These are row labels of the visual effect table, not row numbers, hence the strings. Ranged
    // is tested first, so a ranged attack of type 7 still uses "4024".
    const char* label = attack->m_bRanged ? "4024" : (attack->m_nWeaponAttackType == 7 ? "4003" : "4004");
    CQelString name;
    C2DA* effects = EventTable(&CTwoDimArrays::m_pVisualEffectTable);
    if (effects == nullptr ||
        !effects->GetCQelStringEntry(CQelString(label), CQelString("imp_impact_node"), &name) || IsEmpty(name)) {
        return 0;
    }
    COzmObject** slot = nullptr;
    // A slot is usable if it is empty or if its model reports -1 as the time of "impact", taken as
    // no longer playing. The old model is deleted before its slot is given out, so the array size
    // caps the hit visuals per creature.
    for (COzmObject*& candidate : m_cModelEvents.m_pHitVisuals) {
        if (candidate == nullptr) {
            slot = &candidate;
            break;
        }
        float time = 0.0f;
        float length = 0.0f;
        candidate->GetAnimation("impact", time, length);
        if (time == -1.0f) {
            delete candidate;
            candidate = nullptr;
            slot = &candidate;
            break;
        }
    }
    // With every slot still playing the hit adds no new visual, but it is not reported as a
    // failure.
    if (slot == nullptr) {
        return 1;
    }
    COzmObject* model = g_pfnNewAnimModel != nullptr ? g_pfnNewAnimModel(name.CStr(), "blood") : nullptr;
    if (model == nullptr) {
        return 0;
    }
    *slot = model;
    COzmObject* body = m_pAnimBase != nullptr ? m_pAnimBase->GetModel(255) : nullptr;
    model->AttachToObject(body, IsEmpty(hook) ? "impact" : hook.CStr(), 3);
    const Vector facing = normalize(m_vOrientation);
    // Rounding can push the dot product of two unit vectors slightly past 1, and acos would then
    // return NaN; the clamp prevents that.
    const float cosine = std::clamp(dot(normalize(direction), facing), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    // acos gives no sign, so the z part of the cross product supplies it. Facing (0, 1) with
    // direction (1, 0) gives an angle of 1.57 and a side of 1, so the turn is -1.57, clockwise
    // seen from above.
    const float side = facing.y * direction.x - facing.x * direction.y;
    const Quaternion turn(Vector(0.0f, 0.0f, 1.0f), side >= 0.0f ? -angle : angle);
    model->SetOrientation(turn * Quaternion(Vector(1.0f, 0.0f, 0.0f), 1.0f));
    model->PlayAnimation("impact", 1.0f, 1, 0.0f);
    return 1;
}

// ---- Weapon switch -------------------------------------------------------------------------

void CQVCCreature::SwitchWeaponEvent(const char* name) {
    const bool forced = name != nullptr && std::strcmp(name, "AppearanceForceUpdate") == 0;
    const bool loading = name != nullptr && std::strcmp(name, "Loading") == 0;
    // A forced update powers the weapon only in combat, "Loading" leaves it off, and any other
    // event name, or none, turns it on.
    const int powered = forced ? (m_bCombatState ? 1 : 0) : (loading ? 0 : 1);
    float scale = 1.0f;
    C2DA* appearance = EventTable(&CTwoDimArrays::m_pAppearanceTable);
    // A missing or zero "WEAPONSCALE" becomes 1, as a scale of 0 would make the weapon vanish.
    if (appearance == nullptr ||
        !appearance->GetFLOATEntry(GetAppearanceType(), CQelString("WEAPONSCALE"), &scale) || scale == 0.0f) {
        scale = 1.0f;
    }
    struct Hand {
        uint32_t slot;
        uint8_t part;
        const char* hook;
        uint8_t hand;
        uint64_t* last;
        int silent;
    };
    CQVCCreatureModelEventState& state = m_cModelEvents;
    // One row per hand lets the loop treat both alike. Each row points at the remembered id in the
    // state, so the update at the end of the loop persists. Only the right hand is silenced on
    // loading or a forced update.
    const Hand hands[2] = {{kRightSlot, 247, "rhand", 1, &state.m_oidLastWieldedRight, loading || forced},
                           {kLeftSlot, 251, "lhand", 0, &state.m_oidLastWieldedLeft, 0}};
    for (const Hand& hand : hands) {
        const uint64_t id = GetEquippedItemID(hand.slot);
        // A hand whose item id has not changed is skipped, unless the appearance is being rebuilt
        // and the weapon has to be attached again.
        if (id == *hand.last && !forced) {
            continue;
        }
        const int animate = GetLastInstant(hand.slot) == 0 ? 1 : 0;
        CQVCItem* item = EventItem(id);
        if (item == nullptr) {
            // The slot no longer names the old item, so it is found through the model still in the
            // hand. This has to happen before Wield empties that hand.
            if (CQVCItem* wielded = WieldedItem(m_pAnimBase, hand.part)) {
                wielded->SetEquippedBy(nullptr);
                wielded->PowerItem(0, 0, animate, hand.silent);
            }
            if (m_pAnimBase != nullptr) {
                m_pAnimBase->Wield(kNoObject, CQelString(""), hand.hand, 1.0f);
            }
        } else {
            item->SetEquippedBy(this);
            if (COzmObject* model = item->GetModel(255, 1)) {
                model->SetLightPriority(IsThePlayer(this) ? 2 : 4);
                // While effect 8000 is active the distortion moves with the weapon: it is taken
                // off the previously remembered item before the new one gets it.
                if (HasVisualEffectApplied(8000)) {
                    if (CQVCItem* previous = EventItem(*hand.last)) {
                        previous->DisableDistortion();
                    }
                    item->EnableDistortion();
                }
                if (m_pAnimBase != nullptr) {
                    m_pAnimBase->Wield(id, CQelString(hand.hook), hand.hand, scale);
                }
                // A looping animation is set again once the weapon is attached, while one that
                // does not loop is left to play on undisturbed.
                if (AnimationLooping(m_nCurrentAnimation) == 1) {
                    SetAnimation(m_nCurrentAnimation, 0, 0);
                }
                item->PowerItem(powered, 0, animate, hand.silent);
            }
        }
        *hand.last = id;
    }
}

// ---- Sound set ------------------------------------------------------------------------------

void CQVCCreature::PlaySoundSetSound(int entry, int threeDimensional) {
    STR_RES result;
    if (!GetSoundSetStrres(entry, result) || !result.sSound.IsValid()) {
        return;
    }
    CQVSObject* server = GetServerObject();
    // A creature that is down stays silent except for entry 16.
    if (server != nullptr && entry != 16 && g_cQVCObjectServices.IsCreatureDown != nullptr &&
        g_cQVCObjectServices.IsCreatureDown(server)) {
        return;
    }
    // The player uses group 8, sizes below 4 group 17 and larger ones group 16. A missing size
    // reads as 0 and so falls into group 17.
    const uint8_t group = IsThePlayer(this) ? 8 : (AppearanceInt(this, "SIZECATEGORY", 0) < 4 ? 17 : 16);
    // The state holds a single source, so the old one must be stopped and deleted before the
    // pointer is overwritten. A new line therefore cuts off the one still playing.
    m_cModelEvents.ReleaseSoundSetSound();
    CQelStreamingSoundSource* source = new CQelStreamingSoundSource(0);
    source->Set3D(threeDimensional ? 1 : 0);
    source->SetPriorityGroup(group);
    if (threeDimensional) {
        source->SetPosition(m_vPosition);
    }
    m_cModelEvents.m_pSoundSetSound = source;
    // A result of 0 means nothing started, so the source is freed at once instead of being kept
    // until the next line.
    if (source->Play(result.sSound, 4, 0, 0, 0) == 0) {
        m_cModelEvents.ReleaseSoundSetSound();
    }
}

// ---- Event callbacks ------------------------------------------------------------------------

void FootstepEvent(COzmObject*, const char*, void* creature) {
    if (creature != nullptr) {
        UserCreature(creature)->PlayFootstep();
    }
}

void HitEvent(COzmObject*, const char*, void* data) {
    // The callback data here is the attack, not the creature. Both sides are looked up by id, and
    // the event is dropped if either is gone, if the attacker is not a creature, or if the attack
    // is ranged.
    CQVCCombatAttackData* attack = static_cast<CQVCCombatAttackData*>(data);
    if (attack == nullptr) {
        return;
    }
    CQVCObject* target = EventObject(attack->m_oidTarget);
    CQVCObject* attackerObject = EventObject(attack->m_oidAttacker);
    CQVCCreature* attacker = attackerObject != nullptr ? attackerObject->AsQVCCreature() : nullptr;
    if (target == nullptr || attacker == nullptr || attack->m_bRanged) {
        return;
    }
    CQVCCreature* victim = target->AsQVCCreature();
    const uint8_t result = attack->m_nAttackResult;
    if (IsHit(result)) {
        attacker->PlayHitSound(attack, 0);
        if (victim != nullptr && victim->IsCreature() == 1) {
            CQVSObject* twin = victim->GetServerObject();
            const CQVCCreatureServices& s = g_cQVCCreatureServices;
            // If the service is not installed the victim counts as able to react.
            const int helpless = twin != nullptr && s.IsDebilitatedOrMeditating != nullptr &&
                                 s.IsDebilitatedOrMeditating(twin);
            // The flinch overlay is skipped for a helpless victim, and when attack type 0 meets a
            // creature of type 1.
            if (!helpless && (attack->m_nAttackType != 0 || victim->GetCreatureType() != 1) &&
                victim->m_pAnimBase != nullptr) {
                victim->m_pAnimBase->SetOverlayAnimation(10302, 1);
            }
        }
        // Only a victim that survives the blow cries out: it needs at least 1 hit point and the
        // attack must not be the killing one.
        if (victim != nullptr && victim->m_pStats != nullptr && victim->m_pStats->m_nCurrentHitPoints >= 1 &&
            !attack->m_bKillingBlow) {
            const uint64_t pc = g_cQVCCreatureServices.GetPartyPlayerCharacter != nullptr
                                    ? g_cQVCCreatureServices.GetPartyPlayerCharacter()
                                    : kNoObject;
            // The party's player character cries out at every such hit, others at about one in
            // five. The entry is 14 or 13, chosen at random.
            if (victim->m_idSelf == pc || rand_wincompatible() % 5 == 0) {
                victim->PlaySoundSetSound(14 - rand_wincompatible() % 2, 1);
            }
        }
    } else if ((result == 4 || result == 8) && InParry(target)) {
        attacker->PlayHitSound(attack, 0);
        if (AppearanceInt(attacker, "ABORTONPARRY", 0) != 0) {
            attacker->AbortFireForgetAnimation(0);
        }
        // The target's parry is cut short only when another attack follows, so the last parry of a
        // series can play to its end.
        if (attack->m_pNextAttack != nullptr || attack->m_bHasNext) {
            target->AbortFireForgetAnimation(0);
        }
    }
    // Parries and misses stop here; the visuals below are for hits alone.
    if (!IsHit(result)) {
        return;
    }
    if (victim != nullptr) {
        // Attacker minus target points from the victim back to the attacker: with the attacker at
        // x = 3 and the victim at x = 1 it is +2. SpawnHitVisuals turns the effect that way.
        victim->SpawnHitVisuals(1, attack, attacker->m_vPosition - target->m_vPosition, CQelString("impact"));
    } else if (target->AsQVCDoor() != nullptr && target->m_pArea != nullptr) {
        COzmObject* model = target->GetModel(255, 1);
        Vector position;
        Quaternion orientation;
        // A door has no hit slots, so area effects are shown at its "lookathook"; a model without
        // that part shows nothing.
        if (model != nullptr && model->GetPartPosition("lookathook", position, orientation)) {
            target->m_pArea->ApplyFireAndForgetVisualEffect(4003, position);
            target->m_pArea->ApplyFireAndForgetVisualEffect(4011, position);
        }
    }
}

void HitGroundEvent(COzmObject*, const char*, void* user) {
    CQVCCreature* creature = UserCreature(user);
    if (creature == nullptr || creature->m_pArea == nullptr) {
        return;
    }
    const char* column = FallColumn(creature->m_pArea->GetSurfaceMaterial(creature->m_vPosition));
    if (column == nullptr) {
        return;
    }
    const CQelString sound =
        TextCell(EventTable(&CTwoDimArrays::m_pAppearanceSoundsTable), SoundSetRow(creature), CQelString(column));
    PlayEventSound(sound, creature->m_vPosition, 0.0f, 0, 0.0f);
}

// The creature is resolved again through the object table, so one that is no longer registered
// makes no sound. The count must match the numbered columns of the prefix: the callers below pass
// 3 for swings and 2 for clashes and parries.
void Swing(const char* prefix, uint64_t creatureId, int variants) {
    CQVCObject* object = EventObject(creatureId);
    if (CQVCCreature* creature = object != nullptr ? object->AsQVCCreature() : nullptr) {
        creature->PlaySwingSound(prefix, nullptr, variants);
    }
}

void SwingShortEvent(COzmObject*, const char*, void* user) {
    if (user != nullptr) {
        Swing("SwingShort", UserCreature(user)->m_idSelf, 3);
    }
}

void SwingLongEvent(COzmObject*, const char*, void* user) {
    if (user != nullptr) {
        Swing("SwingLong", UserCreature(user)->m_idSelf, 3);
    }
}

void SwingTwirlEvent(COzmObject*, const char*, void* user) {
    if (user != nullptr) {
        Swing("SwingTwirl", UserCreature(user)->m_idSelf, 3);
    }
}

void HitClashEvent(COzmObject*, const char*, void* user) {
    if (user != nullptr) {
        Swing("Clash", UserCreature(user)->m_idSelf, 2);
    }
}

void HitParryEvent(COzmObject*, const char*, void* user) {
    if (user != nullptr) {
        Swing("Parry", UserCreature(user)->m_idSelf, 2);
    }
}

void HitContactEvent(COzmObject*, const char*, void* user) {
    if (user != nullptr) {
        UserCreature(user)->ShowGlowBladeContactVisual(nullptr);
    }
}

// Blur and Unblur do nothing, but they fill their slots in the callback table with valid
// functions.
void Blur(COzmObject*, const char*, void*) {}

void Unblur(COzmObject*, const char*, void*) {}

void SwitchWeaponEvent(COzmObject*, const char* event, void* creature) {
    if (creature != nullptr) {
        UserCreature(creature)->SwitchWeaponEvent(event);
    }
}

void InstallCreatureModelEvents() {
    // The position in this list is the event slot, so reordering it would tie events to the wrong
    // handlers. Unblur fills slots 10 to 12. SwitchWeaponEvent is not part of this table.
    static const COzmEventCallback kEvents[13] = {FootstepEvent,   HitEvent,      HitGroundEvent, SwingShortEvent,
                                                   SwingLongEvent,  SwingTwirlEvent, HitClashEvent, HitContactEvent,
                                                   HitParryEvent,   Blur,          Unblur,         Unblur,
                                                   Unblur};
    for (int i = 0; i < 13; ++i) {
        g_pfnCreatureModelEvents[i] = kEvents[i];
    }
}

void RemoveCreatureModelEvents() {
    // The bound must equal the count in InstallCreatureModelEvents, or some handlers would stay
    // installed.
    for (int i = 0; i < 13; ++i) {
        g_pfnCreatureModelEvents[i] = nullptr;
    }
}
