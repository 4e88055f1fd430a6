// Creature add and appearance records of the object-update stream, and the
// item records they share with the item readers.
#include "C2DA.h"
#include "CClientAIMaster.h"
#include "CClientQelApp.h"
#include "CGameObjectArray.h"
#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCItem.h"
#include "CQVCMessage.h"
#include "CQVSObject.h"
#include "CQVCModule.h"
#include "CQVCPlayer.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CTwoDimArrays.h"

namespace {

// The in-process server's twin of the creature; null without one.
CQVSCreature* ServerCreatureOf(CQVCCreature* creature) {
    CQVSObject* server = creature->GetServerObject();
    return server != nullptr ? server->AsQVSCreature() : nullptr;
}

constexpr uint64_t kNone = CQVCMessage::kNoObject;

// Change flags of the appearance record.
constexpr uint16_t kFlagAppearanceType = 0x0001;
// The bit order is not the reading order: the names (0x0400) come first in the record, then the
// appearance type (0x0001), and the equipment list (0x0200) comes last.
constexpr uint16_t kFlagBody = 0x0002;
constexpr uint16_t kFlagGender = 0x0004;
constexpr uint16_t kFlagColour1 = 0x0008;
constexpr uint16_t kFlagColour2 = 0x0010;
constexpr uint16_t kFlagColour3 = 0x0020;
constexpr uint16_t kFlagColour4 = 0x0040;
constexpr uint16_t kFlagHead = 0x0080;
constexpr uint16_t kFlagEquipment = 0x0200;
constexpr uint16_t kFlagNames = 0x0400;
constexpr uint16_t kFlagTail = 0x0800;
constexpr uint16_t kFlagWings = 0x1000;
constexpr uint16_t kFlagSoundSet = 0x2000;
constexpr uint16_t kFlagHeadFlag = 0x4000;
constexpr uint16_t kFlagHeadB = 0x8000;

// Model parts the change mask rebuilds.
constexpr uint32_t kPartsAll = 0xEF;
// These four bits all lie inside kPartsAll (0xEF holds 0x0F), so adding one of them to a full
// rebuild changes nothing.
constexpr uint32_t kPartBody = 0x01;
constexpr uint32_t kPartHead = 0x02;
constexpr uint32_t kPartTail = 0x04;
constexpr uint32_t kPartWings = 0x08;

// Slots are single bits in a 32-bit field. The two hands are special: their entries carry an extra
// flag in the stream, and their changes are held back until the appearance has been dealt with.
constexpr uint32_t kSlotHead = 0x01;
constexpr uint32_t kSlotBody = 0x02;
constexpr uint32_t kSlotRight = 0x10;
constexpr uint32_t kSlotLeft = 0x20;

// A server object's id in its client form: bit 31 set, nothing above bit
// 31, in one of the two ranges. Only such an id is looked up and entered in
// the same half of the client's object table.
int IsClientFormId(uint64_t id) {
    // With bit 31 as the list bit, 0x80000005 passes the first two tests, 0x00000005 fails the
    // second and 0x180000005 fails the first.
    return (id >> 32) == 0 && (id & CGameObjectArray::LISTTYPE_MASK) != 0 && CGameObjectArray::IsValidId(id);
}

CQVBaseItem* BaseItem(uint32_t row) {
    CQVBaseItemArray* items = g_pRules != nullptr ? g_pRules->m_pBaseItemArray : nullptr;
    // The row arrives unsigned but the array takes an int, so a row above 0x7FFFFFFF would turn
    // into a negative index. Such a row gives null, just as missing rules or a missing array do,
    // and callers have to test for it.
    return items != nullptr && row <= 0x7FFFFFFFu ? items->GetBaseItem(static_cast<int>(row)) : nullptr;
}

// A head item hides on these creatures.
int HidesHeadItem(CQVCCreature* creature, uint16_t appearanceType) {
    CQVSCreature* server = ServerCreatureOf(creature);
    // The tag is read from the server twin, so without one nothing is hidden and the head item is
    // loaded as usual.
    if (server == nullptr) {
        return 0;
    }
    const CQelString& tag = server->m_sTag;
    return tag.CompareNoCase("sorell") || tag.CompareNoCase("ondrevel") ||
           (tag.CompareNoCase("sentrine") && appearanceType == 454);
}

// The creature's looping sound for a new appearance row.
void ChangeLoopingSound(CQVCCreature* creature, uint16_t row) {
    // The old sound goes before any lookup, so a missing table or a failed lookup leaves the
    // creature without a looping sound rather than with the one of its former appearance.
    creature->DeleteLoopingCreatureSound();
    CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    if (tables == nullptr || tables->m_pAppearanceTable == nullptr || tables->m_pAppearanceSoundsTable == nullptr) {
        return;
    }
    int soundRow = 0;
    CQelString looping;
    // Two lookups are chained: the appearance row gives a number in soundapptype, and that number
    // is the row of the sounds table whose Looping entry names the resource.
    if (tables->m_pAppearanceTable->GetINTEntry(row, CQelString("soundapptype"), &soundRow) &&
        tables->m_pAppearanceSoundsTable->GetCQelStringEntry(soundRow, CQelString("Looping"), &looping)) {
        creature->SetNewLoopingCreatureSound(CResRef(looping.CStr()));
    }
}

}  // namespace

int CQVCMessage::HandleServerToPlayerCreatureUpdate_Add() {
    CClientQelApp* app = App();
    CQVCCreature* player = app != nullptr ? app->GetPlayerCreature() : nullptr;
    // The whole record is read before anything is changed, so a single overflow check covers every
    // field and a short message leaves the client as it was.
    const uint64_t id = ReadOBJECTIDClient();
    const uint8_t inParty = ReadBYTE();
    const Vector position = ReadVector();
    const Vector orientation = ReadVector();
    const uint16_t animation = ReadWORD();
    if (MessageReadOverflow() || app == nullptr) {
        return 0;
    }
    CQVCModule* module = app->GetModule();
    CQVCArea* area = module != nullptr ? module->m_pArea : nullptr;
    CQVCCreature* creature = app->GetCreatureByGameObjectID(id);
    if (creature != nullptr) {
        // A creature that is already known keeps its own position, orientation and party state;
        // the values just read for them are dropped. It is marked as present again and its
        // perception and fade state are refreshed.
        creature->m_bServerDeleted = 0;
        if (player != nullptr) {
            player->UpdateRelativePerception(id);
        }
        CQVCArea* own = creature->m_pArea;
        // Visibility is judged in the creature's own area and at its stored position, not with the
        // module's current area or the position from the message. A creature without an area
        // counts as not visible and gets a desired fade state of 0.
        const int visible = own != nullptr && own->GetObjectsAtPositionVisible(creature->m_vPosition) == 1;
        creature->SetDesiredFadeState(visible ? 1 : 0, 0, 0, 0);
        creature->m_bPlacementPending = 1;
    } else {
        CGameObjectArray* table = app->GetGameObjectArray();
        CGameObject* other = nullptr;
        // An id held by another kind of object is not taken over.
        if (table == nullptr || !IsClientFormId(id) ||
            (table->GetGameObject(id, other) == CGameObjectArray::SUCCESS && other != nullptr)) {
            return 0;
        }
        // The creature gets its id, area and placement before it enters the object table, so a
        // lookup by id finds it already placed.
        creature = new CQVCCreature();
        creature->SetId(id);
        creature->SetArea(area);
        creature->SetInParty(inParty == 1);
        creature->SetPosition(position);
        creature->SetOrientation(orientation);
        // Both facings are taken from the creature after SetOrientation has run, not from the
        // vector in the message, so they agree with the orientation it holds.
        creature->m_vMovingFacing = creature->m_vOrientation;
        creature->m_vStandingFacing = creature->m_vOrientation;
        creature->m_vDesiredPosition = position;
        // The call gets a copy, so id still holds the message's value for the perception update
        // below, whatever happens to the argument.
        uint64_t entered = id;
        if (table->AddExternalObject(entered, creature, 0) != CGameObjectArray::SUCCESS) {
            // Until the table accepts the creature it belongs to this function, which must delete
            // it on failure. After success it is not freed here.
            delete creature;
            return 0;
        }
        if (CClientAIMaster* master = app->GetClientAIMaster()) {
            master->AddObject(creature);
        }
        if (player != nullptr) {
            player->UpdateRelativePerception(id);
            // Current and desired fade state are both set to 1, so a new creature has no fade left
            // to run. Without a player creature neither is touched.
            creature->SetFadeState(1);
            creature->SetDesiredFadeState(1, 0, 0, 0);
        }
    }
    // New and known creatures meet here. The scene is that of the module's current area, or null
    // when there is no area.
    creature->AttachToScene(area != nullptr ? area->m_pScene : nullptr);
    // Only stored here. The appearance handler starts this animation when it finds that the
    // creature had no model before its record.
    creature->m_nInitialAnimation = animation;
    creature->m_bServerDeleted = 0;
    return 1;
}

int CQVCMessage::HandleServerToPlayerItemAppearance(uint32_t& baseItem, uint8_t& modelVariation,
                                                    uint8_t& bodyVariation, uint8_t& textureVariation) {
    // The base item decides how long the record is: one more byte for most rows, three when the
    // row has model type 1. Its overflow check therefore comes before the lookup. An unknown row
    // reads just the one byte.
    baseItem = ReadDWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    modelVariation = ReadBYTE();
    CQVBaseItem* base = BaseItem(baseItem);
    // For other model types the two outputs are not written, so the caller must set them
    // beforehand; ReadEquipmentEntry starts them at 0.
    if (base != nullptr && base->m_nModelType == 1) {
        bodyVariation = ReadBYTE();
        textureVariation = ReadBYTE();
    }
    return MessageReadOverflow() ? 0 : 1;
}

int CQVCMessage::HandleServerToPlayerActiveItemProperties(uint64_t itemId) {
    CQVCItem* item = App() != nullptr ? App()->GetItemByGameObjectID(itemId) : nullptr;
    CQVBaseItem* base = item != nullptr ? BaseItem(item->m_nBaseItem) : nullptr;
    // Nothing in the stream announces this field. It is read only when the item is found and its
    // base type lies from 31 to 38, both included.
    if (base != nullptr && base->m_nItemType >= 31 && base->m_nItemType <= 38) {
        const int16_t armourClass = ReadSHORT();
        if (MessageReadOverflow()) {
            return 0;
        }
        item->m_nArmourClass = armourClass;
    }
    // These values wait in locals until the property list has been read, so an overflow in between
    // does not leave the item with a new name or cost.
    const CQelString name = ReadCQelLocStringClient();
    const int identified = ReadBOOL();
    const uint32_t cost = ReadDWORD();
    const uint32_t stackSize = ReadDWORD();
    const int usable = ReadBOOL();
    const int flags = ReadBOOL();
    const uint8_t count = ReadBYTE();
    if (MessageReadOverflow()) {
        return 0;
    }
    // The list is sized before the loop, because the loop fills its entries through
    // GetActiveProperty.
    if (count != 0 && item != nullptr) {
        item->SetNumActiveProperties(count);
    }
    for (int i = 0; i < count; ++i) {
        const uint16_t property = ReadWORD();
        const uint16_t subType = ReadWORD();
        const uint16_t costValue = ReadWORD();
        const uint8_t parameter = ReadBYTE();
        if (MessageReadOverflow()) {
            return 0;
        }
        // The seven bytes of an entry are consumed before this test, so a missing item or entry
        // does not shift the reading of the next one. The usable flag set here is provisional: the
        // masks at the end of the record can overwrite it.
        if (CQVCItem::ActiveProperty* active = item != nullptr ? item->GetActiveProperty(i) : nullptr) {
            active->m_nPropertyName = property;
            active->m_nSubType = subType;
            active->m_nCostValue = costValue;
            active->m_nParam1Value = parameter;
            active->m_bUsable = 1;
            active->m_nUsesPerDay = 0;
            active->m_nUpgradeType = 0xFF;
        }
    }
    if (item != nullptr) {
        item->m_bIdentified = identified;
        item->m_nCost = cost;
        item->SetStackSize(stackSize);
        item->m_sName = name;
        item->m_bUsable = usable;
        item->m_nFlags = flags;
    }
    const uint8_t activeMask = ReadBYTE();
    const uint8_t presentMask = ReadBYTE();
    if (MessageReadOverflow()) {
        return 0;
    }
    // A byte of uses follows only for each bit set in presentMask, lowest bit first. With
    // presentMask 0x03 and activeMask 0x02, two bytes follow: the first is for property 0, which
    // becomes unusable, the second for property 1, which stays usable. Properties whose bit is
    // clear keep the flag from the loop above.
    for (int i = 0; i < CQVCItem::kNumUsesLeft; ++i) {
        if (!(presentMask & (1u << i))) {
            continue;
        }
        const uint8_t uses = ReadBYTE();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (item != nullptr) {
            item->SetItemPropertyUsesLeft(i, uses);
            if (CQVCItem::ActiveProperty* active = item->GetActiveProperty(i)) {
                active->m_bUsable = (activeMask & (1u << i)) ? 1 : 0;
            }
        }
    }
    return 1;
}

using WeaponChange = CQVCMessage::WeaponChange;

// Works in three stages: the fields are read into a copy of the creature's appearance, the copy is
// compared with the current one to find the parts to rebuild, and then appearance, weapons, camera
// and animation are applied in that order. A return of 0 means failure, but names, sound set and
// some equipment may already have been applied by then.
int CQVCMessage::HandleServerToPlayerCreatureUpdate_Appearance() {
    const uint64_t id = ReadOBJECTIDClient();
    const uint16_t flags = ReadWORD();
    if (MessageReadOverflow() || App() == nullptr) {
        return 0;
    }
    CClientQelApp* app = App();
    CQVCModule* module = app->GetModule();
    CQVCArea* area = module != nullptr ? module->m_pArea : nullptr;
    // The area is required as well, because the equipment and the final attachment use its scene
    // without testing it again.
    CQVCCreature* creature = area != nullptr ? app->GetCreatureByGameObjectID(id) : nullptr;
    // Without the creature (or a place for it) the record is still read
    // whole, so that the next record starts where it should; nothing of it
    // is kept.
    const int apply = creature != nullptr;

    if (flags & kFlagNames) {
        const CQelString first = ReadCQelLocStringClient();
        const CQelString last = ReadCQelLocStringClient();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (apply) {
            creature->SetName(first, last);
        }
    }
    // Starting from the current appearance means that a field whose flag is clear keeps its value
    // and so compares as unchanged below. Without a creature the copy is only a place to read
    // into.
    CCAppearanceInfo info = apply ? creature->m_cAppearanceInfo : CCAppearanceInfo();
    if (flags & kFlagAppearanceType) {
        const uint16_t type = ReadWORD();
        if (MessageReadOverflow()) {
            return 0;
        }
        // The comparison needs the creature's old type, so it has to happen before the new
        // appearance is applied. A repeated type leaves the running sound alone.
        if (apply && type != creature->m_cAppearanceInfo.m_nAppearanceType) {
            ChangeLoopingSound(creature, type);
        }
        info.m_nAppearanceType = type;
    }
    struct ByteField {
        uint16_t m_nFlag;
        uint8_t* m_pValue;
    };
    // The order of the rows is the order in the stream. The bytes are split over two tables
    // because the backup head flag, read with ReadBOOL, sits between them; the check after the
    // sound set covers them all.
    const ByteField first[] = {
        {kFlagBody, &info.m_nPhenotype},
        {kFlagGender, &info.m_nGender},
        {kFlagHead, &info.m_nHead},
    };
    for (const ByteField& field : first) {
        if (flags & field.m_nFlag) {
            *field.m_pValue = ReadBYTE();
        }
    }
    if (flags & kFlagHeadFlag) {
        info.m_bUseBackupHead = ReadBOOL();
    }
    const ByteField rest[] = {
        {kFlagHeadB, &info.m_nDuplicatingHead},  {kFlagTail, &info.m_nTail},
        {kFlagWings, &info.m_nWings},            {kFlagColour1, &info.m_nSkinColour},
        {kFlagColour2, &info.m_nHairColour},      {kFlagColour3, &info.m_nTattoo1Colour},
        {kFlagColour4, &info.m_nTattoo2Colour},
    };
    for (const ByteField& field : rest) {
        if (flags & field.m_nFlag) {
            *field.m_pValue = ReadBYTE();
        }
    }
    if (flags & kFlagSoundSet) {
        const uint16_t soundSet = ReadWORD();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (apply) {
            creature->SetSoundSet(soundSet);
        }
    }
    if (MessageReadOverflow()) {
        return 0;
    }

    uint32_t changes = 0;
    int reattach = 0;
    int hadModel = 0;
    if (apply) {
        // A new tail alone gives 0x04, a new head and wings give 0x0A, and a new type, phenotype
        // or gender gives the full 0xEF. A colour change gives 0 and takes the branch that only
        // copies the values.
        const CCAppearanceInfo& current = creature->m_cAppearanceInfo;
        if (info.m_nAppearanceType != current.m_nAppearanceType || info.m_nPhenotype != current.m_nPhenotype ||
            info.m_nGender != current.m_nGender) {
            changes = kPartsAll;
            reattach = 1;
        }
        if (info.m_nHead != current.m_nHead || info.m_nDuplicatingHead != current.m_nDuplicatingHead ||
            info.m_bUseBackupHead != current.m_bUseBackupHead) {
            changes |= kPartHead;
        }
        if (info.m_nTail != current.m_nTail) {
            changes |= kPartTail;
        }
        if (info.m_nWings != current.m_nWings) {
            changes |= kPartWings;
        }
        // This must be asked before the appearance is applied, since that may give the creature
        // its first model. The answer decides how weapons are equipped and whether the initial
        // animation is started.
        hadModel = creature->GetModel(255, 0) != nullptr;
    }

    // Hand changes are collected here and applied after the appearance. Each hand holds one
    // change, so a later entry replaces an earlier one: a 'D' followed by an 'A' for the right
    // hand ends as a plain equip.
    WeaponChange left;
    WeaponChange right;
    if (flags & kFlagEquipment) {
        const uint8_t count = ReadBYTE();
        if (MessageReadOverflow()) {
            return 0;
        }
        for (int i = 0; i < count; ++i) {
            if (!ReadEquipmentEntry(creature, area, info, changes, left, right)) {
                return 0;
            }
        }
    }
    if (!apply) {
        return 1;
    }

    // Weapons may be kept only if neither hand has a change waiting.
    const int keepWeapons = !(left.m_bChanged || right.m_bChanged);
    if (changes != 0) {
        // Without model requests the changed parts are applied at once. With them, an area not
        // ready to display gets an immediate rebuild of all parts, and otherwise the change is
        // requested and a countdown is started, 1 while paused and 500 if not.
        if (!g_bEnableModelRequest) {
            if (!creature->SetAppearance(info, changes, keepWeapons, 0)) {
                return 0;
            }
        } else if (app->GetAreaNotReadyToDisplay()) {
            if (!creature->SetAppearance(info, kPartsAll, keepWeapons, 0)) {
                return 0;
            }
        } else {
            if (!creature->RequestAppearance(info, changes)) {
                return 0;
            }
            creature->m_nAppearanceUpdateCountdown = app->GetPauseState(3) ? 1 : 500;
        }
    } else {
        // Values that need no rebuild (the colours) are kept at once.
        creature->m_cAppearanceInfo = info;
    }
    if (g_bEnableModelRequest &&
        (creature->m_nAppearanceUpdateCountdown == 0 || creature->m_nAppearanceType != info.m_nAppearanceType)) {
        // The old type is saved before it is overwritten. When the type has not changed and no
        // countdown runs, both fields end up equal.
        creature->m_nPreviousAppearanceType = creature->m_nAppearanceType;
        creature->m_nAppearanceType = info.m_nAppearanceType;
    }

    ApplyWeaponChange(creature, kSlotLeft, left, hadModel);
    ApplyWeaponChange(creature, kSlotRight, right, hadModel);
    if (left.m_bChanged || right.m_bChanged) {
        // Done once after both hands, so that the effects are attached again with the new weapons
        // already in place.
        creature->DetachVisualEffects();
        creature->ReAttachVisualEffects();
    }
    creature->UpdateShadowBlob();
    if (reattach) {
        creature->AttachToScene(area->m_pScene);
    }

    if (creature == app->GetPlayerCreature()) {
        // With model requests on, the camera is not moved here; a running countdown only marks it
        // for attaching again later. Without them it follows at once, and only if the creature was
        // attached to the scene anew.
        if (g_bEnableModelRequest) {
            if (creature->m_nAppearanceUpdateCountdown != 0) {
                creature->m_bCameraReAttachPending = 1;
            }
        } else if (reattach) {
            if (module->m_pCamera == nullptr) {
                return 0;
            }
            module->SetCameraFollow(id, 0);
        }
    } else if (id == app->GetPlayerCreatureId()) {
        if (CQVCPlayer* record = app->GetPlayerByGameObjectID(id)) {
            record->m_oidCharacterCreature = id;
        }
        app->SetPlayerCreature(id);
        if (module->m_pCamera == nullptr) {
            return 0;
        }
        app->AttachPlayerGameObjectToArea();
        if (!g_bEnableModelRequest) {
            module->SetCameraFollow(id, 0);
        } else if (creature->m_nAppearanceUpdateCountdown != 0) {
            creature->m_bCameraReAttachPending = 1;
        }
    }
    // On the first appearance the animation stored by the add record is started; a looping one is
    // also recorded as the looping animation first.
    if (!hadModel) {
        const uint16_t animation = creature->m_nInitialAnimation;
        if (creature->AnimationLooping(animation)) {
            creature->SetLoopingAnimation(animation);
        }
        creature->SetAnimation(animation, 0, 0);
    }
    return 1;
}

// Returns 0 only when the message runs short; entries that cannot be applied still return 1. Head
// and body changes go into info and changes for the later rebuild, hand changes into left and
// right.
int CQVCMessage::ReadEquipmentEntry(CQVCCreature* creature, CQVCArea* area, CCAppearanceInfo& info,
                                    uint32_t& changes, WeaponChange& left, WeaponChange& right) {
    const int8_t letter = ReadCHAR();
    const uint64_t itemId = ReadOBJECTIDClient();
    const uint32_t slot = ReadDWORD();
    int instant = 0;
    // Only the two hand slots carry this flag, so the slot must be known before it can be read.
    if (slot == kSlotRight || slot == kSlotLeft) {
        instant = ReadBOOL();
    }
    if (MessageReadOverflow()) {
        return 0;
    }
    WeaponChange* weapon = slot == kSlotRight ? &right : (slot == kSlotLeft ? &left : nullptr);
    // A 'D' entry ends here in the stream, while an 'A' entry goes on with the item's appearance
    // and properties. Any other letter reads nothing more.
    if (letter == 'D') {
        if (creature == nullptr) {
            return 1;
        }
        if (slot == kSlotHead) {
            info.m_oidHeadItem = kNone;
            changes |= kPartHead;
            creature->EquipToInventorySlot(kSlotHead, nullptr, 0);
        } else if (slot == kSlotBody) {
            for (uint16_t& part : info.m_nArmourParts) {
                part = 0;
            }
            info.m_bArmourWorn = 0;
            info.m_nBodyVariation = 0;
            changes |= kPartBody;
            creature->EquipToInventorySlot(kSlotBody, nullptr, 0);
        } else if (weapon != nullptr) {
            *weapon = WeaponChange{1, nullptr, instant};
        } else {
            creature->EquipToInventorySlot(slot, nullptr, 0);
        }
        return 1;
    }
    if (letter != 'A') {
        return 1;
    }
    uint32_t baseItem = 0;
    uint8_t modelVariation = 0;
    uint8_t bodyVariation = 0;
    uint8_t textureVariation = 0;
    if (!HandleServerToPlayerItemAppearance(baseItem, modelVariation, bodyVariation, textureVariation)) {
        return 0;
    }
    CClientQelApp* app = App();
    CQVCItem* item = app->GetItemByGameObjectID(itemId);
    CQVBaseItem* base = BaseItem(baseItem);
    // A twin is made only for a creature that is present, an item not yet known and a base item
    // that exists. The gender letter already reflects this record, since the gender was read into
    // info before the equipment.
    if (creature != nullptr && item == nullptr && base != nullptr) {
        item = NewItemTwin(itemId, baseItem, modelVariation, info.m_nGender != 0 ? 'F' : 'M');
    }
    // The properties follow whether or not there is an item to take them.
    if (!HandleServerToPlayerActiveItemProperties(item != nullptr && base != nullptr ? itemId : kNone)) {
        return 0;
    }
    if (creature == nullptr || item == nullptr || base == nullptr) {
        return 1;
    }
    if (base->m_nModelType == 1) {
        info.m_nBodyVariation = bodyVariation;
        info.m_nTextureVariation = textureVariation;
    }
    // Only head and hand items load a model of their own here. One that is already loaded is kept,
    // so a repeated entry does not load it twice, and hiding can apply to the head slot alone.
    if (slot == kSlotHead || weapon != nullptr) {
        const int hidden = slot == kSlotHead && HidesHeadItem(creature, info.m_nAppearanceType);
        const int loaded = item->GetModel(255, 0) != nullptr;
        if (hidden && loaded) {
            item->SetEnvMap(255, 0, 1, CResRef("DEFAULT"));
            item->UnloadModel(255);
        } else if (!hidden && !loaded) {
            item->LoadModel(item->m_cModel, 255, 0);
            if (base->m_nPartEnvMap == 1) {
                item->SetEnvMap(255, 1, 0, CResRef("default"));
            }
        }
    }
    // Body and head items are taken out of the scene again below. A hand item stays until
    // ApplyWeaponChange has compared its model with those on the creature.
    item->AttachToScene(area->m_pScene);
    if (slot == kSlotBody) {
        item->AttachToScene(nullptr);
        info.m_bArmourWorn = 1;
        for (int part = 0; part < 6; ++part) {
            info.m_nArmourParts[part] = item->m_nArmorPart[part];
        }
        creature->EquipToInventorySlot(kSlotBody, item, 0);
        changes |= kPartBody;
    } else if (slot == kSlotHead) {
        item->AttachToScene(nullptr);
        info.m_oidHeadItem = itemId;
        creature->EquipToInventorySlot(kSlotHead, item, 0);
        changes |= kPartHead;
    } else if (weapon != nullptr) {
        *weapon = WeaponChange{1, item, instant};
    }
    return 1;
}

// Returns null when no item could be made or entered, and leaves nothing behind in that case. On
// success the item is in the object table under the given id.
CQVCItem* CQVCMessage::NewItemTwin(uint64_t id, uint32_t baseItem, uint8_t modelVariation, char genderLetter) {
    CGameObjectArray* table = App() != nullptr ? App()->GetGameObjectArray() : nullptr;
    CGameObject* other = nullptr;
    // An id held by another kind of object is not taken over.
    if (table == nullptr || !IsClientFormId(id) ||
        (table->GetGameObject(id, other) == CGameObjectArray::SUCCESS && other != nullptr)) {
        return nullptr;
    }
    CQVCItem* item = CreateItem(baseItem, modelVariation, genderLetter);
    if (item == nullptr) {
        return nullptr;
    }
    // The id is set before the item enters the table, so item and table entry agree from the
    // start.
    item->SetId(id);
    uint64_t entered = id;
    if (table->AddExternalObject(entered, item, 0) != CGameObjectArray::SUCCESS) {
        delete item;
        return nullptr;
    }
    return item;
}

// An untouched hand returns at once, so the caller can pass both hands without testing them. A
// changed hand with no item means that the slot is emptied.
void CQVCMessage::ApplyWeaponChange(CQVCCreature* creature, uint32_t slot, const WeaponChange& change, int hadModel) {
    if (!change.m_bChanged) {
        return;
    }
    // Set ahead of the equip calls, so it is in place while they run. For the right hand it is
    // cleared again at the end, once the item is equipped.
    creature->SetLastInstant(slot, change.m_bInstant);
    CQVCItem* item = change.m_pItem;
    if (item == nullptr) {
        creature->EquipToInventorySlot(slot, nullptr, 0);
        return;
    }
    COzmObject* model = item->GetModel(255, 0);
    // If the item's model is already one of these two models of the creature, it is left attached.
    // Otherwise the item is taken out of the area's scene before it is equipped.
    if (model != creature->GetModel(251, 1) && model != creature->GetModel(247, 1)) {
        item->AttachToScene(nullptr);
    }
    if (!hadModel) {
        // Recorded now, shown when the creature's model arrives.
        item->SetEquippedBy(creature);
        creature->SetEquippedItemID(slot, item->m_idSelf);
        creature->UpdateWeaponClass();
        creature->SwitchWeaponEvent("Loading");
    } else {
        // With a model present, the normal equip call does the work that the other branch does
        // step by step.
        creature->EquipToInventorySlot(slot, item, 0);
    }
    if (slot == kSlotRight) {
        creature->SetLastInstant(kSlotRight, 0);
    }
}
