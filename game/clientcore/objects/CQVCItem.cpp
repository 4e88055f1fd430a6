/*
 * Keeps an item on the client: its model, name, remaining uses, placement on the ground, drop
 * sound, effects and powered state. LoadModel makes a wrapper for the models, in which part 255 is
 * the item itself and part 252 an effect that SetArea attaches when the item leaves its area and
 * detaches when it enters one. SpawnVisualEffect adds a separate model that AIUpdate deletes once
 * its animation ends. PowerItem updates the wearer's wrapper first and m_bPowered last, because
 * the steps between compare against the old value.
 */
#include "CQVCItem.h"

#include "CClientAIMaster.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "COzmObject.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCAnimBase.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCCreatureServices.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVCWorldObjectServices.h"
#include "CQVRules.h"
#include "CQelSound.h"
#include "CQelSoundSource.h"
#include "Quaternion.h"
#include "SceneBSP.h"
#include "TlkText.h"

using namespace QVCWorldObjects;

namespace {

// Gives null when the rules or their item table are not loaded, so callers have to test the result
// before reading a row.
CQVBaseItem* BaseItem(uint32_t index) {
    return g_pRules != nullptr && g_pRules->m_pBaseItemArray != nullptr
               ? g_pRules->m_pBaseItemArray->GetBaseItem(static_cast<int>(index))
               : nullptr;
}

CClientAIMaster* AIMaster() {
    return g_cQVCObjectServices.GetClientAIMaster != nullptr ? g_cQVCObjectServices.GetClientAIMaster() : nullptr;
}

// Gives null for the invalid id, a missing object table, a failed lookup, or an object that is not
// a creature.
CQVCCreature* CreatureById(uint64_t id) {
    CGameObjectArray* table =
        g_cQVCObjectServices.GetGameObjectArray != nullptr ? g_cQVCObjectServices.GetGameObjectArray() : nullptr;
    CGameObject* object = nullptr;
    if (id == CGameObjectArray::INVALIDOBJID || table == nullptr ||
        table->GetGameObject(id, object) != CGameObjectArray::SUCCESS || object == nullptr) {
        return nullptr;
    }
    return object->AsQVCCreature();
}

bool IsBodyArmour(const CQVBaseItem* base) {
    return base != nullptr && base->m_nItemType >= 31 && base->m_nItemType <= 38;
}

bool IsBlade(const CQVBaseItem* base) {
    return base != nullptr && base->m_nItemType >= 39 && base->m_nItemType <= 41;
}

}  // namespace

CQVCItem::CQVCItem(uint64_t id) : CQVCObject(OBJECT_TYPE_ITEM, id) {}

CQVCItem::CQVCItem(uint32_t baseItem, const CResRef& icon, const CResRef& model, uint8_t modelVariation,
                   char genderLetter)
    : CQVCObject(OBJECT_TYPE_ITEM, INVALID_OBJECT_ID),
      m_nBaseItem(baseItem),
      m_cIcon(icon),
      m_cModel(model),
      m_nModelVariation(modelVariation),
      m_cGenderLetter(genderLetter) {
    // Nothing else sets the kind; armour drops would be silent without it.
    if (const CQVBaseItem* base = BaseItem(baseItem)) {
        m_nArmourSoundKind = ArmourSoundKind(base->m_sArmorType);
    }
}

CQVCItem::~CQVCItem() {
    // Part 252 has to be unloaded while the wrapper still exists, since UnloadModel() deletes it.
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->UnloadModel(252);
    }
    // Named with its class because virtual dispatch in a destructor does not reach a derived
    // override anyway.
    CQVCItem::UnloadModel();
    DestroyEffectModel();
    delete m_pPoweredSound;
    m_pPoweredSound = nullptr;
}

void CQVCItem::DestroyEffectModel() {
    if (m_pEffectModel == nullptr) {
        return;
    }
    // The model is taken off its parent and out of the scene before it is deleted, so neither
    // keeps a pointer to it. The member is then cleared, which makes a second call do nothing and
    // stops AIUpdate from polling it.
    m_pEffectModel->AttachToObject(nullptr, nullptr, 0);
    m_pEffectModel->AttachToScene(nullptr);
    delete m_pEffectModel;
    m_pEffectModel = nullptr;
}

int CQVCItem::LoadModel(const CResRef& name, uint8_t part, uint8_t) {
    if (m_pAnimBase == nullptr) {
        m_pAnimBase = new CQVCAnimBase();
    }
    // On failure the empty wrapper is kept, and the next attempt uses it again.
    if (!m_pAnimBase->LoadModel(name, part)) {
        return 0;
    }
    if (COzmObject* model = m_pAnimBase->GetModel(part)) {
        model->SetExternalData(this);
        model->SetExternalDataType(OBJECT_TYPE_ITEM);
        model->SetLightPriority(5);
        // The hit height belongs to the item's own model; loading another part, such as the
        // effect, must not change it.
        if (part == 255) {
            m_fHitHeight = 0.5f;
        }
    }
    return 1;
}

void CQVCItem::UnloadModel() {
    if (m_pAnimBase == nullptr) {
        return;
    }
    m_pAnimBase->UnloadModel();
    delete m_pAnimBase;
    m_pAnimBase = nullptr;
}

void CQVCItem::UnloadModel(uint8_t part) {
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->UnloadModel(part);
    }
}

CQelString CQVCItem::GetName(int full) {
    // A caller that does not ask for the full name gets the stored one as it is. Otherwise the
    // stored name is used only if it is not empty and the item is identified. An identified item
    // without a name shows its base type's name, and an unidentified one shows that name followed
    // by a space and text 0.
    if (full == 0 || (m_sName.CStr()[0] != 0 && m_bIdentified)) {
        return m_sName;
    }
    const CQVBaseItem* base = BaseItem(m_nBaseItem);
    CQelString name = base != nullptr ? TlkText(base->m_nName) : CQelString();
    if (!m_bIdentified) {
        name = name + CQelString(" ") + TlkText(0);
    }
    return name;
}

// --- Properties ------------------------------------------------------------------

int CQVCItem::GetActivePropertySpellID(int index) {
    const ActiveProperty* property = GetActiveProperty(index);
    // Only properties of kind 10 carry a spell in their subtype; any other kind, or a missing
    // property, gives -1.
    return property != nullptr && property->m_nPropertyName == 10 ? property->m_nSubType : -1;
}

void CQVCItem::SetItemPropertyUsesLeft(int index, uint16_t uses) {
    if (index < 0 || index >= kNumUsesLeft) {
        return;
    }
    m_nUsesLeft[index] = static_cast<int16_t>(uses);
    // A new choice is needed only when the property now in use has just run out. Any other change
    // leaves m_nNextUsableProperty alone.
    if (index != m_nNextUsableProperty || uses != 0) {
        return;
    }
    m_nNextUsableProperty = kNoUsableProperty;
    // Takes the lowest index that is of kind 10 and has uses left. If property 0 drops to 0 while
    // property 1 is of kind 10 with 3 uses, the choice becomes 1; if none qualifies it stays at
    // kNoUsableProperty. Both limits matter, as the uses array has a fixed size and the item may
    // have fewer properties.
    for (int i = 0; i < kNumUsesLeft && i < GetNumActiveProperties(); ++i) {
        if (m_lstActiveProperties[static_cast<size_t>(i)].m_nPropertyName == 10 && m_nUsesLeft[i] > 0) {
            m_nNextUsableProperty = static_cast<uint8_t>(i);
            break;
        }
    }
}

void CQVCItem::SetEquippedBy(CQVCObject* wearer) {
    COzmObject* model = m_pAnimBase != nullptr ? m_pAnimBase->GetModel(255) : nullptr;
    CQVCCreature* creature = wearer != nullptr ? wearer->AsQVCCreature() : nullptr;
    int hologram = 0;
    int notRendered = 0;
    int maxPsi = 0;
    const CQVCCreatureServices& c = g_cQVCCreatureServices;
    CQVSObject* server = creature != nullptr ? creature->GetServerObject() : nullptr;
    // The wearer is recorded before the early return below, so the id is right even when the
    // server's state settles how the model looks.
    if (wearer != nullptr) {
        m_oidEquippedBy = wearer->m_idSelf;
    }
    // When the server creature's state can be read, the item copies its wearer's hologram and
    // visibility. Otherwise, as when the item is taken off, the model returns to being solid and
    // visible.
    if (server != nullptr && model != nullptr && c.GetModelState != nullptr &&
        c.GetModelState(server, &hologram, &notRendered, &maxPsi)) {
        model->EnableHologram(hologram != 0);
        model->EnableRendering(notRendered == 0);
        return;
    }
    if (wearer == nullptr) {
        m_oidEquippedBy = INVALID_OBJECT_ID;
    }
    if (model != nullptr) {
        model->EnableHologram(false);
        model->EnableRendering(true);
    }
}

// --- Placement ------------------------------------------------------------------

void CQVCItem::UpdateOrientation() {
    const CQVBaseItem* base = BaseItem(m_nBaseItem);
    const int lie = base != nullptr ? base->m_nRotateOnGround : 0;
    // The base item chooses how the item lies: 1 rolls it by 90 degrees, 2 pitches it by 90, and
    // any other value leaves it level. The yaw comes from the item's direction in each case.
    const float pitch = lie == 2 ? 90.0f : 0.0f;
    const float roll = lie == 1 ? 90.0f : 0.0f;
    if (m_pAnimBase != nullptr) {
        m_pAnimBase->SetOrientation(YawPitchRoll(Yaw(m_vOrientation), pitch, roll));
    }
}

void CQVCItem::SetOrientation(const Vector& direction) {
    m_vOrientation = direction;
    UpdateOrientation();
}

void CQVCItem::SetPosition(const Vector& position) {
    Vector placed = position;
    // The caller's height is not kept. Without an area or a height service the item lies at 0.1;
    // over ground at height 2.0 it is placed at 2.1, just clear of the surface.
    placed.z = 0.1f;
    const CQVCCreatureServices& c = g_cQVCCreatureServices;
    if (m_pArea != nullptr && c.ComputeHeight != nullptr) {
        // This switch is global, so it is turned on only for the height query and then put back to
        // its earlier value for other hit checks.
        const int saved = hitcheck_static_trimesh_parts;
        hitcheck_static_trimesh_parts = 1;
        placed.z = c.ComputeHeight(CQelString(m_pArea->m_cAreaResRef.GetResRefStr()), position) + 0.1f;
        hitcheck_static_trimesh_parts = saved;
    }
    CQVCObject::SetPosition(placed);
}

void CQVCItem::SetArea(CQVCArea* area) {
    if (area == nullptr) {
        ShowVisualEffect();
        CQVCObject::SetArea(nullptr);
        return;
    }
    HideVisualEffect();
    // Compared before the base call, while m_pArea still holds the previous area.
    const bool changed = area != m_pArea;
    CQVCObject::SetArea(area);
    if (changed) {
        // The height depends on the area, so the item is placed again, and only after the new area
        // has been set.
        SetPosition(m_vPosition);
    }
}

void CQVCItem::ShowVisualEffect() {
    if (m_pAnimBase == nullptr) {
        return;
    }
    COzmObject* effect = m_pAnimBase->GetModel(252);
    COzmObject* model = m_pAnimBase->GetModel(255);
    if (effect != nullptr && model != nullptr) {
        effect->AttachToObject(model, "root", 0);
    }
}

void CQVCItem::HideVisualEffect() {
    if (m_pAnimBase == nullptr) {
        return;
    }
    if (COzmObject* effect = m_pAnimBase->GetModel(252)) {
        effect->AttachToObject(nullptr, nullptr, 0);
        effect->AttachToScene(nullptr);
    }
}

// --- Sounds and effects ------------------------------------------------------------

uint8_t CQVCItem::ArmourSoundKind(const CQelString& armourType) {
    // Only the first five letters count, in any case, so "Chainmail" gives 1. Everything unmatched
    // gives 0, and GetDropSound uses these numbers as indexes into its list of armour sounds.
    if (armourType.ComparePrefixNoCase(CQelString("chain"), 5)) {
        return 1;
    }
    if (armourType.ComparePrefixNoCase(CQelString("plate"), 5)) {
        return 2;
    }
    if (armourType.ComparePrefixNoCase(CQelString("cloth"), 5)) {
        return 3;
    }
    return 0;
}

CResRef CQVCItem::GetDropSound() {
    const CQVBaseItem* base = BaseItem(m_nBaseItem);
    if (base == nullptr) {
        return CResRef();
    }
    // Item types 31 to 38 take their sound from the armour kind, so kind 2 plays "it_armorplate";
    // other items ask the service by their inventory sound type.
    if (IsBodyArmour(base)) {
        static const char* const kArmour[4] = {"it_armorleather", "it_armorchain", "it_armorplate",
                                               "it_materialcloth"};
        return m_nArmourSoundKind <= 3 ? CResRef(kArmour[m_nArmourSoundKind]) : CResRef();
    }
    return g_cQVCWorldObjectServices.GetItemDropSound != nullptr
               ? g_cQVCWorldObjectServices.GetItemDropSound(base->m_nInvSoundType)
               : CResRef();
}

void CQVCItem::PlayDropSound() {
    // The count rises even when no sound is found or the sound system is absent.
    ++m_nDropSoundsPlayed;
    const CResRef sound = GetDropSound();
    if (g_pQelSound != nullptr && sound.IsValid()) {
        g_pQelSound->PlayOneShotSound(sound, 11, 0, 0, 0.0f, 0.0f);
    }
}

void CQVCItem::SpawnVisualEffect(const CQelString& visual, const char* node) {
    // The old effect goes first, so an item has at most one; it is gone even if the new one cannot
    // be made.
    DestroyEffectModel();
    COzmObject* model = m_pAnimBase != nullptr ? m_pAnimBase->GetModel(255) : nullptr;
    if (model == nullptr || g_pfnNewAnimModel == nullptr) {
        return;
    }
    m_pEffectModel = g_pfnNewAnimModel(visual.CStr(), "specialattack");
    if (m_pEffectModel == nullptr) {
        return;
    }
    m_pEffectModel->AttachToObject(model, node, 0);
    m_pEffectModel->PlayAnimation("impact", 1.0f, 1, 0.0f);
    if (CClientAIMaster* master = AIMaster()) {
        // Registered with the AI master so that AIUpdate can watch for the effect's end, where the
        // item is removed again.
        master->AddObject(this);
    }
}

void CQVCItem::AIUpdate() {
    unsigned day = 0;
    unsigned time = 0;
    ReadFrameTime(this, &day, &time);
    UpdatePopUpBubble();
    // Returns at once, before any member of an item that has just been destroyed is touched.
    if (DestroyWhenFadedOut(this)) {
        return;
    }
    if (m_pEffectModel != nullptr) {
        float at = 0.0f;
        float length = 0.0f;
        m_pEffectModel->GetAnimation("impact", at, length);
        // A position of -1 is taken to mean that "impact" is no longer playing, so the effect is
        // deleted and the item needs no further updates for it.
        if (at == -1.0f) {
            DestroyEffectModel();
            if (CClientAIMaster* master = AIMaster()) {
                master->RemoveObject(this);
            }
        }
    }
    m_nUpdateTimes[0] = day;
    m_nUpdateTimes[1] = time;
}

// --- Powered items -----------------------------------------------------------------

void CQVCItem::ResolveCreaturePoweredAnimations(int on) {
    CQVCCreature* wearer = CreatureById(m_oidEquippedBy);
    CQVCAnimBase* wrapper = wearer != nullptr ? wearer->m_pAnimBase : nullptr;
    if (wrapper == nullptr) {
        return;
    }
    // Slot 16 gives bit 1 and slot 32 gives bit 2; an item in neither slot gives 0 and adds no
    // hand of its own.
    int hand = 0;
    if (wearer->GetEquippedItemID(16) == m_idSelf) {
        hand = 1;
    } else if (wearer->GetEquippedItemID(32) == m_idSelf) {
        hand = 2;
    }
    int bits = 0;
    // m_bPowered still holds the state before this change. Switching on an unpowered item in slot
    // 16 while the other hand's bit 2 is set gives 3, and switching it off again gives 3 & ~1 = 2.
    if (on == 0) {
        bits = m_bPowered ? wrapper->m_nPoweredWeapons & ~hand : 0;
    } else {
        bits = m_bPowered ? hand : hand | wrapper->m_nPoweredWeapons;
    }
    // Bit 4 tells blades from other items: it is cleared for types 39 to 41 and set for the rest,
    // so the 3 above stays 3 for a blade and becomes 7 otherwise.
    if (IsBlade(BaseItem(m_nBaseItem))) {
        bits &= ~4;
    } else {
        bits |= 4;
    }
    wrapper->m_nPoweredWeapons = bits;
}

void CQVCItem::PowerItem(int on, int, int animate, int silent) {
    const CQVCWorldObjectServices& s = g_cQVCWorldObjectServices;
    CQVCModule* module = g_cQVCObjectServices.GetModule != nullptr ? g_cQVCObjectServices.GetModule() : nullptr;
    if (module != nullptr && module->m_pArea != nullptr && module->m_pArea->m_pMiniGame != nullptr) {
        return;
    }
    // While the area is not ready and no global fade is running, powering on is refused.
    // m_bPowered is left unchanged, so a later call still counts as a change and plays its sounds
    // and animations.
    if (on == 1 && s.GetAreaNotReadyToDisplay != nullptr && s.GetAreaNotReadyToDisplay() &&
        (s.IsGlobalFading == nullptr || !s.IsGlobalFading())) {
        ResolveCreaturePoweredAnimations(0);
        return;
    }
    ResolveCreaturePoweredAnimations(on);
    const CQVBaseItem* base = BaseItem(m_nBaseItem);
    if (base == nullptr || base->m_nPoweredItem != 1 || m_pAnimBase == nullptr) {
        return;
    }
    // The two values are compared as numbers, so callers should pass 0 or 1; repeating the current
    // state plays nothing.
    if (on != m_bPowered) {
        COzmObject* model = m_pAnimBase->GetModel(255);
        const Vector position = model != nullptr ? model->GetPosition() : m_vPosition;
        // Made on the first change in either direction, so the Stop() below has a source to act on
        // even if the item was never heard.
        if (m_pPoweredSound == nullptr) {
            m_pPoweredSound = new CQelSoundSource(CResRef(base->m_sPoweredSound));
            m_pPoweredSound->Set3D(1);
            m_pPoweredSound->SetPosition(position, 0.0f);
        }
        uint16_t first = 298;
        uint16_t last = 356;
        if (on) {
            // Silence holds back both the looping hum and the one-shot sound further down, but not
            // the animations.
            if (!silent) {
                m_pPoweredSound->SetPriorityGroup(21);
                m_pPoweredSound->SetLooping(1);
                m_pPoweredSound->Set3D(1);
                m_pPoweredSound->SetPosition(position, 0.0f);
                m_pPoweredSound->Play();
            }
            first = 296;
            last = 297;
        } else {
            m_pPoweredSound->Stop();
        }
        if (animate) {
            CResRef sound;
            // Still the old state: a powered item is being switched off here, so it gets the
            // power-down sound.
            if (m_bPowered) {
                sound = CResRef(base->m_sPowerDownSound);
            } else {
                if (model != nullptr) {
                    model->PlayAnimation("NULL", 1.0f, 0, 0.0f);
                }
                sound = CResRef(base->m_sPowerUpSound);
            }
            if (!silent) {
                PlaySound3D(sound, position, 0.0f, 21);
            }
            // The change animation is set first and the resting one after it; without animate only
            // the resting one is set.
            m_pAnimBase->SetAnimation(first, 1.0f, 1, 0.0f);
            m_pAnimBase->SetAnimation(last, 1.0f, 32, 0.0f);
        } else {
            m_pAnimBase->SetAnimation(last, 1.0f, 0, 0.0f);
        }
    }
    // Written last, because ResolveCreaturePoweredAnimations and the checks above need the earlier
    // value. Items whose base is not powered return before this line and never change it here.
    m_bPowered = on;
}
