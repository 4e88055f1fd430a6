// The object-update message (major 5): minor 1 is a sequence of lettered
// records that add, change and remove the client twins, refresh the GUI
// lists and report an area load's progress; the other minors carry one
// creature or item message each. Every record is read whole, also for an
// object the client does not hold, so that the next record starts at its
// letter.
#include "AnimationTime.h"
#include "CClientQelApp.h"
#include "CQVCAreaServices.h"
#include "CQVCDoor.h"
#include "CQVCMessage.h"
#include "CQVCObject.h"
#include "CGameObjectArray.h"

namespace {

// Decodes the object-update message by dispatching twice, first on a record letter and then on an
// object type byte, and hands the rest of the body to the handler for that pair. Fields are read
// into locals, tested once for overflow and only then written to the client object, which may be
// absent. For types other than creatures, the shared fields are read before the type's own, so the
// generic update has to run first. Handlers return 1 for success and 0 for failure, but the record
// loop ignores that result.
constexpr uint32_t kMaskPosition = 0x01;
constexpr uint32_t kMaskOrientation = 0x02;
constexpr uint32_t kMaskAnimation = 0x04;
constexpr uint32_t kMaskVisualEffects = 0x08;
constexpr uint32_t kMaskPortrait = 0x20;
// Portrait ids 0xFFFE and 0xFFFF are followed by a resource name on the wire; lower ids stand
// alone.
constexpr uint16_t kCustomPortrait = 0xFFFE;

// The door state an animation of a door update leaves behind, -1 for none.
int DoorStateForAnimation(uint16_t animation) {
    switch (animation) {
        case 10051:
            return 2;
        case 10050:
            return 1;
        case 10022:
            return 0;
        default:
            // The known states are 0 to 2, so the caller's test for state >= 0 leaves the door's
            // state untouched for other animations.
            return -1;
    }
}

}  // namespace

// Returns 1 for minor 1 once the data runs out at a record boundary, even if single records
// reported 0. The other minors return their handler's result, and a minor without a case returns
// 0.
int CQVCMessage::HandleServerToPlayerGameObjectUpdate(uint8_t minor) {
    if (MessageReadOverflow()) {
        return 0;
    }
    switch (minor) {
        case 1:
            while (MessageMoreDataToRead()) {
                const uint8_t letter = ReadBYTE();
                if (MessageReadOverflow()) {
                    return 0;
                }
                // A record's own result does not stop the stream; an unknown
                // letter does, since nothing tells where its record ends.
                switch (letter) {
                    case 'A':
                        HandleServerToPlayerUpdate_Add();
                        break;
                    case 'D':
                        HandleServerToPlayerUpdate_Delete();
                        break;
                    case 'U':
                        HandleServerToPlayerUpdate_Update();
                        break;
                    case 'P':
                        HandleServerToPlayerUpdate_Appearance();
                        break;
                    case 'I':
                        HandleServerToPlayerUpdate_PlayerInfo();
                        break;
                    case 'G':
                        HandleServerToPlayerUpdate_GuiElements();
                        break;
                    case 'W':
                        HandleServerToPlayerUpdate_WorkRemaining();
                        break;
                    default:
                        return 0;
                }
            }
            return 1;
        case 2: {
            // The control-object handler takes its id as an argument, because the player-info
            // record also calls it with an id it has already read. So this case has to read the id
            // itself.
            const uint64_t id = ReadOBJECTIDClient();
            if (!ReadExactly()) {
                return 0;
            }
            return HandleServerToPlayerCreatureUpdate_ControlObject(id);
        }
        case 3:
            return HandleServerToPlayerCreatureUpdate_VisEffect();
        case 6:
            return HandleServerToPlayerCreatureUpdate_StripEquippedItems();
        case 7:
            return HandleServerToPlayerItemUpdate_DestroyItem();
        case 8:
            return HandleServerToPlayerItemScript_Add();
        default:
            return 0;
    }
}

// Picks the reader by the type byte. An unlisted type returns 0 with only that byte consumed, so
// whatever follows it is taken as the next record's letter.
int CQVCMessage::HandleServerToPlayerUpdate_Add() {
    const uint8_t type = ReadBYTE();
    if (MessageReadOverflow()) {
        return 0;
    }
    switch (type) {
        case kObjectTypeCreature:
            return HandleServerToPlayerCreatureUpdate_Add();
        case kObjectTypeItem:
            return HandleServerToPlayerItemUpdate_Add(0, nullptr);
        case kObjectTypeTrigger:
            return HandleServerToPlayerTriggerUpdate_Add();
        case kObjectTypePlaceable:
            return HandleServerToPlayerPlaceableUpdate_Add();
        case kObjectTypeDoor:
            return HandleServerToPlayerDoorUpdate_Add();
        case kObjectTypeAreaOfEffect:
            return HandleServerToPlayerAreaOfEffectUpdate_Add();
        default:
            return 0;
    }
}

// Uses the same type switch as the add record and has the same effect on the stream for an
// unlisted type.
int CQVCMessage::HandleServerToPlayerUpdate_Delete() {
    const uint8_t type = ReadBYTE();
    if (MessageReadOverflow()) {
        return 0;
    }
    switch (type) {
        case kObjectTypeCreature:
            return HandleServerToPlayerCreatureUpdate_Delete();
        case kObjectTypeItem:
            return HandleServerToPlayerItemUpdate_Delete();
        case kObjectTypeTrigger:
            return HandleServerToPlayerTriggerUpdate_Delete();
        case kObjectTypePlaceable:
            return HandleServerToPlayerPlaceableUpdate_Delete();
        case kObjectTypeDoor:
            return HandleServerToPlayerDoorUpdate_Delete();
        case kObjectTypeAreaOfEffect:
            return HandleServerToPlayerAreaOfEffectUpdate_Delete();
        default:
            return 0;
    }
}

int CQVCMessage::HandleServerToPlayerUpdate_Appearance() {
    const uint8_t type = ReadBYTE();
    if (MessageReadOverflow()) {
        return 0;
    }
    // Only creatures have an appearance record; another type returns 0 after its type byte.
    return type == kObjectTypeCreature ? HandleServerToPlayerCreatureUpdate_Appearance() : 0;
}

// Type, id and mask head the update record for every type, so they are read here once and passed
// down. Creatures leave before the generic reader because their handler takes the whole masked
// body itself.
int CQVCMessage::HandleServerToPlayerUpdate_Update() {
    const uint8_t type = ReadBYTE();
    const uint64_t id = ReadOBJECTIDClient();
    const uint32_t mask = ReadDWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (type == kObjectTypeCreature) {
        return HandleServerToPlayerCreatureUpdate_Update(id, mask);
    }
    // The generic fields stand before the type's own on the wire. If they fail, the type's reader
    // must not start, as it would begin at the wrong byte.
    if (!HandleServerToPlayerGenericObjectUpdate_Update(id, mask)) {
        return 0;
    }
    switch (type) {
        case kObjectTypeItem:
            return HandleServerToPlayerItemUpdate_Update(id, mask);
        case kObjectTypeTrigger:
            return HandleServerToPlayerTriggerUpdate_Update(id, mask);
        case kObjectTypePlaceable:
            return HandleServerToPlayerPlaceableUpdate_Update(id, mask);
        case kObjectTypeDoor:
            return HandleServerToPlayerDoorUpdate_Update(id, mask);
        case kObjectTypeAreaOfEffect:
            // No further fields are read for an area of effect, so the result only tells whether
            // the client holds the object.
            return App() != nullptr && App()->GetAreaOfEffectByGameObjectID(id) != nullptr ? 1 : 0;
        default:
            return 0;
    }
}

// Reads the fields shared by the non-creature types. The mask alone decides what is read, never
// whether the object was found, so an unknown id consumes the same bytes.
int CQVCMessage::HandleServerToPlayerGenericObjectUpdate_Update(uint64_t id, uint32_t mask) {
    CGameObject* found = nullptr;
    CGameObjectArray* table = App() != nullptr ? App()->GetGameObjectArray() : nullptr;
    if (table != nullptr) {
        table->GetGameObject(id, found);
    }
    CQVCObject* object = found != nullptr ? found->AsQVCObject() : nullptr;

    Vector position;
    Vector orientation;
    uint16_t portraitId = 0;
    CResRef portrait;
    float speed = 0.0f;
    uint16_t animation = 0;
    // The order of these tests is the wire order and not the order of the bits: portrait (0x20)
    // comes before animation (0x04). A mask of 0x25 reads a vector, a word, a resource name if
    // that word is 0xFFFE or more, then a float and a word.
    if (mask & kMaskPosition) {
        position = ReadVector();
    }
    if (mask & kMaskOrientation) {
        orientation = ReadVector();
    }
    if (mask & kMaskPortrait) {
        portraitId = ReadWORD();
        if (portraitId >= kCustomPortrait) {
            portrait = ReadCResRef();
        }
    }
    if (mask & kMaskAnimation) {
        speed = ReadFLOAT();
        animation = ReadWORD();
    }
    // One test covers all the reads above, so a cut record changes none of these fields on the
    // object.
    if (MessageReadOverflow()) {
        return 0;
    }
    if (object != nullptr) {
        if (mask & kMaskPosition) {
            object->SetPosition(position);
        }
        if (mask & kMaskOrientation) {
            object->SetOrientation(orientation);
        }
        if (mask & kMaskPortrait) {
            object->SetPortraitId(portraitId);
            if (portraitId >= kCustomPortrait) {
                object->SetPortrait(portrait);
            }
        }
        if (mask & kMaskAnimation) {
            // A speed that is not playable is dropped and the old one stays, but the animation
            // itself is still set below.
            if (AnimationTime::PlayableSpeed(speed)) {
                object->m_fAnimationSpeed = speed;
            }
            const int state = DoorStateForAnimation(animation);
            // The animation number alone is not enough, since other kinds of object come through
            // here too. Animation 10050 sets state 1 on a door, while on a placeable it only
            // plays.
            if (state >= 0 && object->m_nObjectType == kObjectTypeDoor) {
                if (CQVCDoor* door = object->AsQVCDoor()) {
                    door->SetState(static_cast<uint8_t>(state));
                }
            }
            object->SetAnimation(animation, 0, 0);
        }
    }
    // The effects come last in the generic part. The reader is called with a null object as well,
    // because its bytes must still be taken off the stream.
    if ((mask & kMaskVisualEffects) && !HandleServerToPlayerUpdateVisualEffects(object)) {
        return 0;
    }
    return 1;
}

int CQVCMessage::HandleServerToPlayerUpdate_GuiElements() {
    const uint8_t letter = ReadBYTE();
    if (MessageReadOverflow()) {
        return 0;
    }
    switch (letter) {
        case 'A':
        case 'B':
        case 'R':
            // Three letters share one handler, which receives the letter to tell them apart.
            return HandleServerToPlayerUpdate_GuiRepository(letter);
        case 'C':
            return HandleServerToPlayerUpdate_GuiContainer();
        case 'I':
            return HandleServerToPlayerUpdate_GuiInventory();
        case 'Q':
            return HandleServerToPlayerUpdate_GuiQuickbarItemUseCount();
        case 'S':
            return HandleServerToPlayerUpdate_CharacterSheet();
        default:
            return 0;
    }
}

// Moves the loading bar by the share of work done and, on the last step, tells the server that the
// area is loaded.
int CQVCMessage::HandleServerToPlayerUpdate_WorkRemaining() {
    const uint8_t reached = ReadBYTE();
    uint8_t count = ReadBYTE();
    if (MessageReadOverflow()) {
        return 0;
    }
    // Keeps the division below from dividing by zero. A record of 0 of 0 becomes 0 of 1, which
    // draws no progress and does not count as finished.
    if (count == 0) {
        count = 1;
    }
    // Built in this order in single precision, as the bar always was.
    float value = static_cast<float>(reached) / static_cast<float>(count);
    // Steps 0 to 3 count as complete and step 4 is filled in proportion. If the first four summed
    // to 60 and step 4 were 40, then 3 of 4 would give 0.75 * 40 + 60 = 90.
    if (App() != nullptr) {
        value = value * static_cast<float>(App()->GetLoadStep(4)) + static_cast<float>(App()->GetLoadStep(3)) +
                static_cast<float>(App()->GetLoadStep(2)) + static_cast<float>(App()->GetLoadStep(1)) +
                static_cast<float>(App()->GetLoadStep(0));
    } else {
        value = 0.0f;
    }
    const CQVCAreaServices& services = g_cQVCAreaServices;
    // Each service is a pointer that may be unset, so each is tested on its own. The progress is
    // set before the screen update so that the update can show it.
    if (services.SetLoadBarProgress != nullptr) {
        services.SetLoadBarProgress(static_cast<int>(value), 1);
    }
    if (services.UpdateScreen != nullptr) {
        services.UpdateScreen(1.0f / 30.0f);
    }
    // Compares with the corrected count, so 1 of 0 also reports the area as loaded. The test is
    // for equality, and a record whose numbers differ sends nothing.
    if (reached == count) {
        SendPlayerToServerArea_AreaLoaded();
    }
    return 1;
}
