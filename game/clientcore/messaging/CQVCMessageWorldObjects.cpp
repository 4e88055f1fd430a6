// Add, update and delete records of doors, placeables, triggers and
// area-of-effect objects in the object-update stream. Every record is read
// whole before anything changes, also for an object the client does not
// hold, so that the next record starts at its letter.
#include "C2DA.h"
#include "CClientAIMaster.h"
#include "CClientQelApp.h"
#include "CGameObjectArray.h"
#include "COzmObject.h"
#include "CQVCArea.h"
#include "CQVCAreaOfEffectObject.h"
#include "CQVCCreature.h"
#include "CQVCDoor.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVCPlaceable.h"
#include "CQVCTrigger.h"
#include "CQVRules.h"
#include "CQVSDoor.h"
#include "CQVSPlaceable.h"
#include "CQelSound.h"
#include "CTwoDimArrays.h"

namespace {

// Mask bit that announces the flag block of an update record. Without it the door, placeable and
// trigger update handlers read nothing from the message.
constexpr uint32_t kMaskFlags = 0x10;
// 45 seconds, used when a delete record does not mark the placeable as gone.
constexpr uint32_t kPlaceableFadeDelayMs = 45000;
// Added to the z of each outline point as it is read, so a point sent at z 1.00 is stored at 1.05.
constexpr float kOutlineLift = 0.05f;
constexpr uint8_t kTrapSoundGroup = 22;

// Null until the rules exist. Callers need not stop for that: they pass a null table on to
// WorldObjectsCell, which answers with empty text.
CTwoDimArrays* Tables() {
    return g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
}

// The text of a cell, empty when the table, row or column is missing.
CQelString WorldObjectsCell(C2DA* table, int row, const char* column) {
    CQelString text;
    if (table != nullptr) {
        table->GetCQelStringEntry(row, CQelString(column), &text);
    }
    return text;
}

// The door state a door's animation stands for, -1 for none.
int DoorState(uint16_t animation) {
    // Example: 10050 gives state 1. Any animation outside the four gives -1, and the add handler
    // then leaves the door's state alone but still sets the animation.
    switch (animation) {
        case 10022:
            return 0;
        case 10050:
            return 1;
        case 10051:
            return 2;
        case 10072:
            return 3;
        default:
            return -1;
    }
}

// Red, green and blue of a tweak colour (bytes 0, 1 and 2) as 0 to 1.
void TweakColour(uint32_t colour, float& r, float& g, float& b) {
    // Example: 0x00FF8000 has byte 0 = 0, byte 1 = 128 and byte 2 = 255, which gives r 0.0, g
    // about 0.50 and b 1.0. The top byte is ignored.
    r = static_cast<float>(colour & 0xFF) / 255.0f;
    g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
}

// Null when the door has no server object or when that object is not a door, so callers need only
// one test.
CQVSDoor* ServerDoorOf(CQVCDoor* door) {
    CQVSObject* server = door->GetServerObject();
    return server != nullptr ? server->AsQVSDoor() : nullptr;
}

CQVSPlaceable* ServerPlaceableOf(CQVCPlaceable* placeable) {
    CQVSObject* server = placeable->GetServerObject();
    return server != nullptr ? server->AsQVSPlaceable() : nullptr;
}

}  // namespace

// Null when the app, the module or the area is missing. CurrentScene builds on this, and the add
// handlers pass either result on as it is.
CQVCArea* CQVCMessage::CurrentArea() {
    CQVCModule* module = App() != nullptr ? App()->GetModule() : nullptr;
    return module != nullptr ? module->m_pArea : nullptr;
}

COzmScene* CQVCMessage::CurrentScene() {
    CQVCArea* area = CurrentArea();
    return area != nullptr ? area->m_pScene : nullptr;
}

// The pointer counts only when the lookup reports SUCCESS. A null result covers a missing app, a
// missing table and an unknown id alike.
CGameObject* CQVCMessage::FindObject(uint64_t id) {
    CGameObjectArray* table = App() != nullptr ? App()->GetGameObjectArray() : nullptr;
    CGameObject* found = nullptr;
    if (table == nullptr || table->GetGameObject(id, found) != CGameObjectArray::SUCCESS) {
        return nullptr;
    }
    return found;
}

// Takes over the twin whatever happens: on 1 the object table holds it under the id, on 0 it has
// been deleted. A caller that gets 0 must return without touching its pointer again. Id and area
// are set by the callers beforehand.
int CQVCMessage::EnterNewTwin(uint64_t id, CQVCObject* twin) {
    CGameObjectArray* table = App() != nullptr ? App()->GetGameObjectArray() : nullptr;
    // Only a server id in its client form is entered, and never over an
    // object the table holds already.
    const int usable = table != nullptr && (id >> 32) == 0 && (id & CGameObjectArray::LISTTYPE_MASK) != 0 &&
                       CGameObjectArray::IsValidId(id) && FindObject(id) == nullptr;
    uint64_t entered = id;
    // usable is 0 when there is no table, so the short circuit keeps a null table from being
    // called. An id such as 0x100000000 is refused here too, because its upper 32 bits are not
    // zero.
    if (!usable || table->AddExternalObject(entered, twin, 0) != CGameObjectArray::SUCCESS) {
        // Nothing else holds the new twin.
        delete twin;
        return 0;
    }
    return 1;
}

// ---- Doors ----

int CQVCMessage::HandleServerToPlayerDoorUpdate_Add() {
    // The reads follow the field order of the record, so none may be moved or dropped: each one
    // sets where the next begins.
    const uint64_t id = ReadOBJECTIDClient();
    const int isStatic = ReadBOOL();
    const uint8_t appearance = ReadBYTE();
    // The generic type byte is in the record only when the appearance is 0. Reading it in other
    // cases would shift every later field.
    const uint8_t genericType = appearance == 0 ? ReadBYTE() : 0;
    const CQelString name = ReadCQelLocStringClient();
    // This flag is not used, but it has to be consumed to reach the animation.
    ReadBOOL();
    const uint16_t animation = ReadWORD();
    const int locked = ReadBOOL();
    const int lockable = ReadBOOL();
    const int plot = ReadBOOL();
    const int notBlastable = ReadBOOL();
    const int linked = ReadBOOL();
    const CQelString destination = ReadCQelLocStringClient();
    // One overflow test after the last read covers them all. It comes before any object is
    // touched, so a record cut short changes nothing.
    if (MessageReadOverflow() || App() == nullptr) {
        return 0;
    }
    CTwoDimArrays* tables = Tables();
    CQelString model;
    // Stays 1 for generic doors and when the door type table is missing, so those are not treated
    // as invisible below.
    int visibleModel = 1;
    // The appearance picks the table. Appearance 5 reads "Model" in row 5 of the door types;
    // appearance 0 with generic type 7 reads "ModelName" in row 7 of the generic doors.
    if (appearance != 0) {
        C2DA* types = tables != nullptr ? tables->m_pDoorTypesTable : nullptr;
        model = WorldObjectsCell(types, appearance, "Model");
        if (types != nullptr) {
            types->GetINTEntry(appearance, CQelString("VisibleModel"), &visibleModel);
        }
    } else {
        model = WorldObjectsCell(tables != nullptr ? tables->m_pGenericDoorsTable : nullptr, genericType,
                                 "ModelName");
    }
    CQVCArea* area = CurrentArea();
    CQVCDoor* door = App()->GetDoorByGameObjectID(id);
    // A repeated add keeps the twin and its loaded model. Only its visibility is renewed here, and
    // the fields below are then written again for old and new doors alike.
    if (door != nullptr) {
        door->SetObjectVisibilityOnSetArea(area);
    } else {
        door = new CQVCDoor();
        door->LoadModel(CResRef(model.CStr()), 255, 5);
        door->SetId(id);
        door->SetArea(area);
        // EnterNewTwin has already deleted the door when it returns 0. The AI master gets the door
        // only after it is in the table, so it is not left with a freed pointer.
        if (!EnterNewTwin(id, door)) {
            return 0;
        }
        if (CClientAIMaster* master = App()->GetClientAIMaster()) {
            master->AddObject(door);
        }
    }
    door->AttachToScene(CurrentScene());
    door->m_sName = name;
    // Only the four known animations also change the door state. The animation number itself is
    // set in every case, after the state.
    const int state = DoorState(animation);
    if (state >= 0) {
        door->SetState(static_cast<uint8_t>(state));
    }
    door->SetAnimationWithoutTrigger(animation);
    door->m_bLocked = locked;
    door->m_bLockable = lockable;
    door->m_bPlot = plot;
    door->m_bNotBlastable = notBlastable;
    door->SetIsAreaTransition(linked);
    door->m_nAppearance = appearance;
    door->m_nGenericType = genericType;
    // A row with VisibleModel 0 overrides the record: the door becomes plot and takes state 3, the
    // one animation 10072 stands for. This must follow the plain assignments above, which would
    // otherwise overwrite both.
    if (visibleModel == 0) {
        door->m_bPlot = 1;
        door->SetState(3);
    }
    door->m_bStatic = isStatic;
    // Static doors are left out of hit checks by id.
    if (isStatic) {
        App()->AddObjectToHitcheckIgnoreList(id);
    }
    door->m_sTransitionDestination = destination;
    // The tint is not part of the record; it is taken from the door's server object. Without that
    // object, its tweak flag or a loaded model, the illumination is left as it is.
    CQVSDoor* server = ServerDoorOf(door);
    COzmObject* shown = door->GetModel(255, 1);
    if (server != nullptr && server->m_bUseTweakColor && shown != nullptr) {
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
        TweakColour(server->m_nTweakColor, r, g, b);
        shown->EnableIllumination(true, r, g, b);
    }
    return 1;
}

// The id and mask arrive as arguments, so only the flag block is left to read. The result is 1
// only when the client holds the door.
int CQVCMessage::HandleServerToPlayerDoorUpdate_Update(uint64_t id, uint32_t mask) {
    CQVCDoor* door = App() != nullptr ? App()->GetDoorByGameObjectID(id) : nullptr;
    if (!(mask & kMaskFlags)) {
        return door != nullptr ? 1 : 0;
    }
    // Read also for a door the client does not hold, so that the stream
    // stays in step.
    const int hostile = ReadBOOL();
    const int trapVisible = ReadBOOL();
    const int locked = ReadBOOL();
    const int plot = ReadBOOL();
    // By now all four flags are consumed, so returning 0 for an unknown door leaves the stream at
    // the end of this block.
    if (MessageReadOverflow() || door == nullptr) {
        return 0;
    }
    door->m_bHostile = hostile;
    door->m_bTrapVisible = trapVisible;
    door->m_bLocked = locked;
    door->m_bPlot = plot;
    return 1;
}

int CQVCMessage::HandleServerToPlayerDoorUpdate_Delete() {
    const uint64_t id = ReadOBJECTIDClient();
    if (MessageReadOverflow()) {
        return 0;
    }
    // FindObject looks the id up without regard to kind, which separates an unknown id (0) from an
    // id used by something other than a door (1).
    CGameObject* object = FindObject(id);
    if (object == nullptr) {
        return 0;
    }
    // Another kind of object under the id stays where it is.
    CQVCDoor* door = object->AsQVCDoor();
    if (door == nullptr) {
        return 1;
    }
    // A found object proves that App() and its table exist, since FindObject answers null without
    // them. The id leaves the table before the door is freed, so a lookup cannot return a dangling
    // pointer.
    App()->GetGameObjectArray()->Delete(id);
    delete door;
    return 1;
}

// ---- Placeables ----

int CQVCMessage::HandleServerToPlayerPlaceableUpdate_Add() {
    // As with doors, the read order is the record layout. All fields here are unconditional, so
    // the record has no optional parts to decide on.
    const uint64_t id = ReadOBJECTIDClient();
    const CQelString name = ReadCQelLocStringClient();
    const int hostile = ReadBOOL();
    const int32_t appearance = ReadINT();
    const uint16_t animation = ReadWORD();
    const int plot = ReadBOOL();
    const int usable = ReadBOOL();
    const int trapDisarmable = ReadBOOL();
    const int lockable = ReadBOOL();
    const int locked = ReadBOOL();
    const int notBlastable = ReadBOOL();
    const int spare = ReadBOOL();
    const int hasDescription = ReadBOOL();
    if (MessageReadOverflow() || App() == nullptr) {
        return 0;
    }
    CQVCArea* area = CurrentArea();
    CQVCPlaceable* placeable = App()->GetPlaceableByGameObjectID(id);
    if (placeable != nullptr) {
        // A placeable fading out for removal comes back.
        placeable->m_bServerDeleted = 0;
        // Asks for full visibility again with no delay or duration, which replaces the fade-out
        // that the delete handler asked for.
        placeable->SetDesiredFadeState(1, 0, 0, 0);
        placeable->SetObjectVisibilityOnSetArea(area);
    } else {
        const CQVCObjectServices& services = g_cQVCObjectServices;
        // A new placeable is built only while a server exists, since corpse, body bag and tint
        // data come from its server object. One the client already holds is refreshed without this
        // test.
        if (services.ServerExists == nullptr || !services.ServerExists()) {
            return 0;
        }
        CTwoDimArrays* tables = Tables();
        C2DA* rows = tables != nullptr ? tables->m_pPlaceablesTable : nullptr;
        // Without the service the level counts as 2, and any level other than 0 picks "ModelName".
        // Level 0 picks "LowGore", and the test below falls back to "ModelName" when that cell is
        // empty.
        const int gore = services.GetGoreLevel != nullptr ? services.GetGoreLevel() : 2;
        CQelString model = WorldObjectsCell(rows, appearance, gore != 0 ? "ModelName" : "LowGore");
        if (model.CStr()[0] == 0) {
            model = WorldObjectsCell(rows, appearance, "ModelName");
        }
        placeable = new CQVCPlaceable();
        // The id has to be set before the next line, because GetServerObject is given no id and
        // has only the placeable itself to go by.
        placeable->SetId(id);
        CQVSPlaceable* server = ServerPlaceableOf(placeable);
        CQVCCreature* parent = nullptr;
        if (server != nullptr && server->m_bIsCorpse) {
            // m_oidCorpse is a server id; setting the list type bit turns it into the client form
            // under which the creature is looked up.
            parent = App()->GetCreatureByGameObjectID(server->m_oidCorpse | CGameObjectArray::LISTTYPE_MASK);
            // A creature without a model has nothing to hand over. Dropping it here sends the
            // placeable down the ordinary path, which loads the model from the table.
            if (parent != nullptr && parent->GetModel(255, 1) == nullptr) {
                parent = nullptr;
            }
        }
        if (parent != nullptr) {
            // The corpse keeps the creature's model; the creature goes.
            placeable->AcquireAnimationBase(parent);
            // The looping animation is copied while the creature still exists, so the body keeps
            // its pose when it changes owner.
            placeable->SetLoopingAnimation(parent->GetLoopingAnimation());
            if (CClientAIMaster* master = App()->GetClientAIMaster()) {
                master->RemoveObject(parent);
            }
            CGameObject* removed = nullptr;
            // The creature is freed only when the table hands back this very pointer. By then it
            // has already left the AI master, so neither of them keeps a reference to it.
            if (App()->GetGameObjectArray()->Delete(parent->m_idSelf, removed) == CGameObjectArray::SUCCESS &&
                removed == parent) {
                delete parent;
            }
        } else {
            placeable->LoadModel(CResRef(model.CStr()), 255, 10);
        }
        placeable->SetAppearance(appearance);
        placeable->SetArea(area);
        // On failure the placeable is already deleted, so nothing after this may use it.
        if (!EnterNewTwin(id, placeable)) {
            return 0;
        }
        if (CClientAIMaster* master = App()->GetClientAIMaster()) {
            master->AddObject(placeable);
        }
        placeable->LoadLight();
        // A body bag not marked visible starts hidden while its parent corpse is in the area.
        // Setting both the wanted and the current fade state to 0 hides it immediately instead of
        // fading it out.
        if (server != nullptr && server->m_bIsBodyBag && !server->m_bIsBodyBagVisible && area != nullptr &&
            area->ParentCorpseExists(id)) {
            placeable->SetDesiredFadeState(0, 0, 0, 0);
            placeable->SetFadeState(0);
        }
    }
    // From here on, new and reused placeables are treated alike.
    placeable->m_sName = name;
    placeable->AttachToScene(CurrentScene());
    placeable->m_bHostile = hostile;
    placeable->m_bPlot = plot;
    placeable->m_bUsable = usable;
    placeable->m_bTrapDisarmable = trapDisarmable;
    placeable->m_bLockable = lockable;
    placeable->m_bLocked = locked;
    placeable->m_bNotBlastable = notBlastable;
    placeable->m_bSpareFlag = spare;
    placeable->m_bHasDescription = hasDescription;
    placeable->SetAnimation(animation, 0, 0);
    // Both branches are needed because a repeated add can change the flag: a placeable that
    // becomes usable must leave the ignore list to be hit again.
    if (usable) {
        App()->RemoveObjectFromHitcheckIgnoreList(id);
    } else {
        App()->AddObjectToHitcheckIgnoreList(id);
    }
    placeable->SetEnvMap(1, 1, CResRef("DEFAULT"));
    // Looked up again because the earlier pointer exists only in the branch for new placeables.
    CQVSPlaceable* server = ServerPlaceableOf(placeable);
    COzmObject* shown = placeable->GetModel(255, 1);
    if (server != nullptr && server->m_bUseTweakColor && shown != nullptr) {
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
        TweakColour(server->m_nTweakColor, r, g, b);
        // The two words in the name brighten all three channels equally. With "Chemical" alone a
        // channel of 0.50 becomes 0.66; with both words the lift is 0.26.
        const float chemical = name.Find("Chemical") >= 0 ? 0.16f : 0.0f;
        const float plasteel = name.Find("Plasteel") >= 0 ? 0.1f : 0.0f;
        r += chemical + plasteel;
        g += chemical + plasteel;
        b += chemical + plasteel;
        shown->EnableIllumination(true, r, g, b);
    }
    return 1;
}

// An unknown placeable still counts as handled here, unlike in the door update: its flags are read
// and dropped, and the result is 1. Only an overflow gives 0.
int CQVCMessage::HandleServerToPlayerPlaceableUpdate_Update(uint64_t id, uint32_t mask) {
    if (!(mask & kMaskFlags)) {
        return 1;
    }
    const int hostile = ReadBOOL();
    const int trapVisible = ReadBOOL();
    const int locked = ReadBOOL();
    const int plot = ReadBOOL();
    if (MessageReadOverflow()) {
        return 0;
    }
    CQVCPlaceable* placeable = App() != nullptr ? App()->GetPlaceableByGameObjectID(id) : nullptr;
    if (placeable != nullptr) {
        placeable->m_bHostile = hostile;
        placeable->m_bTrapVisible = trapVisible;
        placeable->m_bLocked = locked;
        placeable->m_bPlot = plot;
    }
    return 1;
}

// Nothing is freed here. The handler only sets up the fade-out and marks the placeable; an add for
// the same id before it is gone takes both back.
int CQVCMessage::HandleServerToPlayerPlaceableUpdate_Delete() {
    const uint64_t id = ReadOBJECTIDClient();
    const int gone = ReadBOOL();
    const int atOnce = ReadBOOL();
    const uint32_t duration = ReadDWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    CGameObject* object = FindObject(id);
    if (object == nullptr) {
        return 0;
    }
    CQVCPlaceable* placeable = object->AsQVCPlaceable();
    if (placeable == nullptr) {
        return 1;
    }
    // Example: gone 0, atOnce 0 and duration 2000 ask for a fade with delay 45000 and duration
    // 2000. With gone 1 the delay is 0.
    const uint32_t delay = gone ? 0 : kPlaceableFadeDelayMs;
    // The atOnce branch also forces the current fade state to 0 and ignores the duration from the
    // record, though the delay is still passed on.
    if (atOnce) {
        placeable->SetFadeState(0);
        placeable->SetDesiredFadeState(0, 1, delay, 0);
    } else {
        placeable->SetDesiredFadeState(0, 1, delay, duration);
    }
    // From here on the placeable removes itself once faded out.
    placeable->m_bServerDeleted = 1;
    return 1;
}

// ---- Triggers ----

int CQVCMessage::HandleServerToPlayerTriggerUpdate_Add() {
    const uint64_t id = ReadOBJECTIDClient();
    const CQelString name = ReadCQelLocStringClient();
    const int trap = ReadBOOL();
    const int transition = ReadBOOL();
    const uint8_t cursor = ReadBYTE();
    // The hostile flag and the trap type are in the record only for traps. Other triggers get
    // kNoTrapType, the value the delete handler tests before it looks for an explosion sound.
    const int hostile = trap ? ReadBOOL() : 0;
    const uint8_t trapType = trap ? ReadBYTE() : CQVCTrigger::kNoTrapType;
    const float height = ReadFLOAT();
    const CQelString destination = ReadCQelLocStringClient();
    // Number of outline points, at most 255. The points themselves are the last part of the record
    // and are read further down.
    const uint8_t count = ReadBYTE();
    if (MessageReadOverflow() || App() == nullptr) {
        return 0;
    }
    // Triggers that are not traps keep this model name. A trap takes the "Model" cell of its
    // type's row, or "v_mnfrag" when that is empty.
    CQelString model("EMPTY");
    if (trap) {
        CTwoDimArrays* tables = Tables();
        model = WorldObjectsCell(tables != nullptr ? tables->m_pTrapsTable : nullptr, trapType, "Model");
        if (model.CStr()[0] == 0) {
            model = "v_mnfrag";
        }
    }
    // A second add of a trigger replaces the twin the client holds.
    if (CQVCTrigger* old = App()->GetTriggerByGameObjectID(id)) {
        // The old twin must be out of the table before the new one is entered, because
        // EnterNewTwin refuses an id that is already held.
        old->RemoveFromRenderList();
        App()->GetGameObjectArray()->Delete(id);
        delete old;
    }
    CQVCArea* area = CurrentArea();
    CQVCTrigger* trigger = new CQVCTrigger();
    trigger->LoadModel(CResRef(model.CStr()), 255, 9);
    trigger->SetId(id);
    trigger->SetArea(area);
    if (!EnterNewTwin(id, trigger)) {
        // The points are read all the same.
        for (int i = 0; i < count; ++i) {
            ReadVector();
        }
        return 0;
    }
    if (CClientAIMaster* master = App()->GetClientAIMaster()) {
        master->AddObject(trigger);
    }
    trigger->m_sName = name;
    // Trap wins over transition: a record with both flags set is stored as a trap only, and the
    // display choice below follows the same order.
    if (trap) {
        trigger->m_bTrap = 1;
        trigger->m_nTrapType = trapType;
    } else if (transition) {
        trigger->m_bAreaTransition = 1;
    }
    trigger->m_bHostile = hostile;
    trigger->SetCursor(cursor);
    trigger->m_fHighlightHeight = height;
    // The point array must hold at least count entries before the loop writes to it by index.
    if (trigger->GetPointCount() < count) {
        trigger->SetPointCount(count);
    }
    for (int i = 0; i < count; ++i) {
        Vector point = ReadVector();
        if (MessageReadOverflow()) {
            return 0;
        }
        point.z += kOutlineLift;
        trigger->m_aPoints[static_cast<size_t>(i)] = point;
    }
    // A trap is shown through its model in the scene. The others go on a render list, 2 for
    // transitions, which are also displayed at once, and 1 for plain triggers.
    if (trap) {
        trigger->AttachToScene(CurrentScene());
    } else if (transition) {
        trigger->AddToRenderList(2);
        trigger->DisplayTrigger(1);
    } else {
        trigger->AddToRenderList(1);
    }
    trigger->SpecialDisplayTrigger(RenderQATriggers);
    trigger->m_sTransitionDestination = destination;
    return 1;
}

int CQVCMessage::HandleServerToPlayerTriggerUpdate_Update(uint64_t id, uint32_t mask) {
    CQVCTrigger* trigger = App() != nullptr ? App()->GetTriggerByGameObjectID(id) : nullptr;
    if (trigger == nullptr) {
        return 0;
    }
    // Only traps carry the hostile flag in an update. What is read thus depends on the twin the
    // client holds, so the trigger has to be looked up before the read.
    if (!(mask & kMaskFlags) || !trigger->m_bTrap) {
        return 1;
    }
    const int hostile = ReadBOOL();
    if (MessageReadOverflow()) {
        return 0;
    }
    trigger->m_bHostile = hostile;
    // Called after the flag is stored, since it takes no argument and can only work from the
    // trigger's own fields.
    trigger->UpdateTriggerColor();
    return 1;
}

int CQVCMessage::HandleServerToPlayerTriggerUpdate_Delete() {
    const uint64_t id = ReadOBJECTIDClient();
    const uint8_t mode = ReadBYTE();
    if (MessageReadOverflow() || App() == nullptr) {
        return 0;
    }
    CQVCTrigger* trigger = App()->GetTriggerByGameObjectID(id);
    if (trigger == nullptr) {
        return 0;
    }
    // The trigger leaves the render list in every mode. Modes 1 and 2 then play an animation and
    // keep the object in the table; any other mode removes and frees it right away.
    trigger->RemoveFromRenderList();
    if (mode == 2) {
        trigger->AddFireForgetAnimation(349, nullptr, 0);
        return 1;
    }
    if (mode == 1) {
        // The sound comes from the "ExplosionSound" cell of the trap type's row. Without a trap
        // type, a cell text or a sound system it is skipped, but the animation still plays.
        if (trigger->m_nTrapType != CQVCTrigger::kNoTrapType) {
            CTwoDimArrays* tables = Tables();
            const CQelString sound = WorldObjectsCell(tables != nullptr ? tables->m_pTrapsTable : nullptr,
                                                      trigger->m_nTrapType, "ExplosionSound");
            if (sound.CStr()[0] != 0 && g_pQelSound != nullptr) {
                g_pQelSound->Play3DOneShotSound(CResRef(sound.CStr()), trigger->m_vPosition, 0.0f, kTrapSoundGroup,
                                                0, 0, 0.0f, 0.0f);
            }
        }
        trigger->AddFireForgetAnimation(348, nullptr, 0);
        return 1;
    }
    // Table first, then delete, as for doors.
    App()->GetGameObjectArray()->Delete(id);
    delete trigger;
    return 1;
}

// ---- Area-of-effect objects ----

int CQVCMessage::HandleServerToPlayerAreaOfEffectUpdate_Add() {
    const uint64_t id = ReadOBJECTIDClient();
    const int32_t effect = ReadINT();
    const uint64_t linked = ReadOBJECTIDClient();
    if (MessageReadOverflow() || App() == nullptr) {
        return 0;
    }
    CQVCAreaOfEffectObject* object = new CQVCAreaOfEffectObject();
    // The effect is loaded before the object gets an id or a table entry, so a failure here needs
    // nothing more than the delete.
    if (!object->LoadEffect(effect)) {
        delete object;
        return 0;
    }
    object->SetId(id);
    object->SetArea(CurrentArea());
    object->m_oidLinkedTo = linked;
    // The scene is only stored in the object; there is no AttachToScene call as for doors and
    // placeables.
    object->m_pScene = CurrentScene();
    if (!EnterNewTwin(id, object)) {
        return 0;
    }
    if (CClientAIMaster* master = App()->GetClientAIMaster()) {
        master->AddObject(object);
    }
    return 1;
}

int CQVCMessage::HandleServerToPlayerAreaOfEffectUpdate_Delete() {
    const uint64_t id = ReadOBJECTIDClient();
    if (MessageReadOverflow()) {
        return 0;
    }
    // The effect is only told to stop; the object stays in the table and is not freed here. An
    // unknown id also counts as handled.
    if (CQVCAreaOfEffectObject* object = App() != nullptr ? App()->GetAreaOfEffectByGameObjectID(id) : nullptr) {
        object->StopEffect();
    }
    return 1;
}
