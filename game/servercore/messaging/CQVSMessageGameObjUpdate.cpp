// The object-update stream: one message a player gets per update, its
// sections in a fixed order, the choice and order of the objects, the
// visibility test, the deletions and the size budget with the
// work-remaining record.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "CGameObjectArray.h"
#include "CLastUpdateObject.h"
#include "CQVInventory.h"
#include "CQVPartyTable.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVSMessageUpdateValues.h"
#include "CQVSModule.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSPlayerLastUpdateObject.h"
#include "CQVVisibilityNode.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"

using namespace UpdateValues;

namespace {

// Builds the update message that brings one player's picture of the world up to date. For each
// object sent, the player holds a record of what was last told; a pass compares the object with
// its record, writes the differences and then brings the record up to the new state.
// SendServerToPlayerGameObjUpdate drives this: deletions first, then the player's own object, the
// panels and the nearby objects by category, until the size budget is reached. Because records
// change while the message is being built, a frame that fails to send is kept and sent before
// anything new.
constexpr uint8_t kGameObjUpdateMajorGameObjUpdate = 5;
constexpr uint8_t kMinorGameObjUpdate = 1;
constexpr uint32_t kInitialCapacity = 1024;
// A slot index is also used as a shift to form the slot's bit, so slot 4 is addressed as 0x10.
constexpr int kGameObjUpdateEquipmentSlots = CQVSPlayerLUOInventory::kSlots;
// The range of a viewer that is no creature.
constexpr float kDefaultRange = 250.0f;

CServerQelAppInternal* GameObjUpdateServer() {
    return CServerQelAppInternal::s_pInternal;
}

// The area used for a creature that is not in any area yet. Null without a server or a module.
CQVSArea* ModuleArea() {
    CServerQelAppInternal* server = GameObjUpdateServer();
    CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
    return module != nullptr ? module->GetArea() : nullptr;
}

// How far the viewer sees or hears: the larger of its two distances; a
// viewer that is no creature sees kDefaultRange.
float ViewRange(CQVSObject* viewer) {
    CQVSCreature* creature = viewer != nullptr ? viewer->AsQVSCreature() : nullptr;
    if (creature == nullptr) {
        return kDefaultRange;
    }
    return std::max(creature->GetSpotCheckDistance(), creature->GetListenCheckDistance());
}

// Height is ignored and no root is taken, so compare the result with a squared range: a difference
// of 3 and 4 gives 25, which lies within a range of 5.
float GroundDistanceSquared(const Vector& a, const Vector& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

int IsStaticPlaceable(CQVSObject* object) {
    CQVSPlaceable* placeable = object->AsQVSPlaceable();
    return placeable != nullptr && placeable->m_bStatic;
}

// How many objects ahead of the one tested the passes over records and
// candidates ask for: enough to cover a memory load's latency. The objects
// and records of fewer than kAskAheadFrom (about a megabyte and a half) stay
// in a core's caches between frames, where asking costs more than it saves.
constexpr int kLookAhead = 6;
constexpr int kAskAheadFrom = 1024;

// The cache lines of an object that the passes read first, as offsets from
// the object's start, taken from a live object of each kind: the base
// object's (type, area, position, facing, animation, update flags), and a
// creature's perception list, statistics and combat state. The same for
// every object of a kind, so an object's lines can be asked for before the
// object is read.
class ObjectLines {
public:
    // Learns the offsets once per kind and afterwards does almost nothing, so it can be called on
    // every update. The base lines come from the first object given, the creature lines from the
    // first creature.
    void Take(CQVSObject* object) {
        if (object == nullptr) {
            return;
        }
        if (!m_bBase) {
            const char* start = reinterpret_cast<const char*>(static_cast<const CGameObject*>(object));
            // Starts at 64 because Prefetch asks for the object's first line itself.
            for (size_t line = 64; line < sizeof(CQVSObject); line += 64) {
                Add(object, start + line);
            }
            m_bBase = 1;
        }
        CQVSCreature* creature = object->AsQVSCreature();
        if (!m_bCreature && creature != nullptr) {
            Add(object, &creature->m_lstVisibleList);
            Add(object, &creature->m_lstVisibleList.m_nCount);
            Add(object, &creature->m_nVisibleIndexCount);
            Add(object, &creature->m_aVisibleIds[0]);
            // Asking for the first and last inline ids covers both ends of the array, which may
            // lie on different lines.
            Add(object, &creature->m_aVisibleIds[CQVSCreature::kInlineVisibleIds - 1]);
            Add(object, &creature->m_pStats);
            Add(object, &creature->m_bCombatState);
            m_bCreature = 1;
        }
    }
    // Uses addresses only and reads nothing from the object, so it does not wait for the memory it
    // asks for.
    void Prefetch(const CGameObject* object) const {
        const char* bytes = reinterpret_cast<const char*>(object);
        __builtin_prefetch(bytes);
        for (int i = 0; i < m_nLines; ++i) {
            __builtin_prefetch(bytes + m_aLines[i]);
        }
    }

private:
    // Turns a field's address into the offset of its 64-byte block, counted from the object's
    // start, and keeps each block once.
    void Add(const CQVSObject* object, const void* field) {
        const ptrdiff_t offset = static_cast<const char*>(field) - reinterpret_cast<const char*>(
                                                                      static_cast<const CGameObject*>(object));
        // Clears the low six bits: offset 200 becomes 192.
        const ptrdiff_t line = offset & ~ptrdiff_t{63};
        // Block 0 is asked for anyway, and negative offsets are dropped. When the table is full
        // further lines are ignored, which costs speed but not correctness.
        if (line <= 0 || m_nLines == kMaxLines) {
            return;
        }
        for (int i = 0; i < m_nLines; ++i) {
            if (m_aLines[i] == line) {
                return;
            }
        }
        m_aLines[m_nLines++] = line;
    }

    static constexpr int kMaxLines = 20;
    ptrdiff_t m_aLines[kMaxLines] = {};
    int m_nLines = 0;
    int m_bBase = 0;
    int m_bCreature = 0;
};

// One table for all players, created at first use.
ObjectLines& Lines() {
    static ObjectLines lines;
    return lines;
}

// Asks the processor to load an object's first-read lines ahead of its use.
void PrefetchObject(uint64_t id) {
    CServerQelAppInternal* server = GameObjUpdateServer();
    CGameObject* object = server != nullptr ? server->GetGameObject(id) : nullptr;
    if (object != nullptr) {
        Lines().Prefetch(object);
    }
}

int HasRecord(CQVSPlayer* player, uint64_t id) { return player->GetLastUpdateObject(id) != nullptr; }

// Orders by category first and by distance within it, so each category is a run of neighbours with
// the nearest object in front. Equal entries compare as false both ways, as the sort requires.
int InPanelCategory(const CQVSPlayerLUOSortedObjectList& a, const CQVSPlayerLUOSortedObjectList& b) {
    if (a.m_nCategory != b.m_nCategory) {
        return a.m_nCategory < b.m_nCategory;
    }
    return a.m_fDistance < b.m_fDistance;
}

}  // namespace

int CQVSMessage::SendServerToPlayerGameObjUpdate(CQVSPlayer* player) {
    return player != nullptr ? SendServerToPlayerGameObjUpdate(player, player->m_nPlayerID) : 0;
}

// Returns 1 when the frame was sent or there was nothing to send, and 0 when a send or a
// precondition failed. The sections are written in a fixed order, and the stage records where the
// budget stopped them; kStageDone means that all of them ran.
int CQVSMessage::SendServerToPlayerGameObjUpdate(CQVSPlayer* player, uint32_t playerId) {
    CServerQelAppInternal* server = GameObjUpdateServer();
    if (player == nullptr || server == nullptr || server->m_pGameObjectArray == nullptr) {
        return 0;
    }
    // The player's records already describe a frame the net layer refused:
    // it goes first, and nothing newer is built until it went.
    std::vector<uint8_t>& unsent = player->m_aUnsentObjectUpdate;
    if (!unsent.empty()) {
        // If the old frame is refused again, it stays stored and the records are left untouched
        // for the next call.
        if (!SendServerToPlayerMessage(playerId, kGameObjUpdateMajorGameObjUpdate, kMinorGameObjUpdate,
                                       unsent.data(), static_cast<uint32_t>(unsent.size()))) {
            return 0;
        }
        unsent.clear();
    }
    CQVSObject* object = player->GetGameObject();
    CQVSArea* area = object != nullptr ? object->GetArea() : nullptr;
    Lines().Take(object);
    CreateWriteMessage(kInitialCapacity, playerId, 1);
    // Deletions come before all other sections and are not cut short by the budget, so they alone
    // can fill the message; the first test in the block below catches that.
    DeleteLastUpdateObjectsInOtherAreas(player);

    // The budget is checked between sections and after each object, so the message can end
    // somewhat above it.
    auto full = [this] { return PeekAtWriteMessageSize() >= kUpdateBudget; };
    CQVSPlayerLUOSortedObjectList* candidates = nullptr;
    int count = 0;
    auto category = [&](uint32_t c) {
        return ComputeGameObjectUpdateForCategory(c, kUpdateBudget, player, object, candidates, count);
    };
    uint8_t stage = kStageDone;
    // The block runs once; it is a loop only so that break can jump to the work-remaining record
    // and the send.
    do {
        if (full()) {
            candidates = SortObjectsForGameObjectUpdate(player, object, count);
            stage = 0;
            break;
        }
        if (object != nullptr && area != nullptr) {
            // The player's own object goes first, ahead of the sorted objects. The panels after it
            // rely on this, as they look up the record that this call creates.
            ComputeGameObjectUpdateForObject(player, object, object->m_idSelf);
            if (full()) {
                candidates = SortObjectsForGameObjectUpdate(player, object, count);
                stage = 1;
                break;
            }
            WriteGameObjUpdate_MajorGUIPanels(player);
        }
        // The size is noted before sorting. Sorting writes nothing, so the later test still speaks
        // for the sections above.
        const uint32_t noted = PeekAtWriteMessageSize();
        // Sorted once and shared by all the category passes below.
        candidates = SortObjectsForGameObjectUpdate(player, object, count);
        if (noted >= kUpdateBudget) {
            stage = 2;
            break;
        }
        // Creatures in combat come before the character sheet and all other objects, so a tight
        // budget reaches them first.
        if (category(1)) {
            stage = 3;
            break;
        }
        WriteGameObjUpdate_MinorGUIPanels(player);
        if (full()) {
            stage = 4;
            break;
        }
        if (category(3)) {
            stage = 6;
            break;
        }
        // The remaining creatures, those not in combat.
        if (category(4)) {
            stage = 7;
            break;
        }
        WriteGameObjUpdate_PartyAIState(player);
        if (full()) {
            stage = 8;
            break;
        }
        // Triggers, doors, items, placeables, area effects: stages 9 to 13.
        static const uint32_t kLate[5] = {5, 6, 7, 8, 9};
        // Once a category fills the message the loop ends, and the stage names the category that
        // was cut: items, category 7 at index 2, give stage 11.
        for (int i = 0; i < 5 && stage == kStageDone; ++i) {
            if (category(kLate[i])) {
                stage = static_cast<uint8_t>(9 + i);
            }
        }
    } while (false);
    // Must come before the frame is fetched, as it still appends to the message.
    WriteGameObjUpdate_WorkRemaining(object, area, stage, kStageDone);
    delete[] candidates;

    uint8_t* frame = nullptr;
    uint32_t length = 0;
    if (!GetWriteMessage(&frame, &length)) {
        return 0;
    }
    // Nothing but the header was written, so no frame is sent, and this counts as success.
    if (length <= kHeaderSize) {
        return 1;
    }
    const int sent = SendServerToPlayerMessage(playerId, kGameObjUpdateMajorGameObjUpdate,
                                               kMinorGameObjUpdate, frame, length);
    // The records already count this frame as delivered. Dropping it would leave the player
    // without these changes, so a copy is kept for the next call.
    if (!sent) {
        unsent.assign(frame, frame + length);
    }
    return sent;
}

// Drops the records of objects that no longer share the player's area and tells the player to
// delete them. The player's own record is kept. If the player has no object, all records go.
void CQVSMessage::DeleteLastUpdateObjectsInOtherAreas(CQVSPlayer* player) {
    CServerQelAppInternal* server = GameObjUpdateServer();
    if (player == nullptr || server == nullptr || server->m_pGameObjectArray == nullptr) {
        return;
    }
    CQVSObject* own = player->GetGameObject();
    const uint64_t ownId = own != nullptr ? own->m_idSelf : kNone;
    CQVSArea* ownArea = own != nullptr ? own->GetArea() : nullptr;
    CQVSCreature* ownCreature = own != nullptr ? own->AsQVSCreature() : nullptr;
    CLastUpdateObjectList& records = player->m_lLastUpdateObjects;
    // The objects are looked up a few records ahead of their test, so that
    // their loads overlap instead of following one another.
    int ahead = records.Count() >= kAskAheadFrom ? records.GetHeadPos() : CLastUpdateObjectList::kNone;
    for (int i = 0; i < kLookAhead && ahead != CLastUpdateObjectList::kNone; ++i) {
        ahead = records.GetNextPos(ahead);
    }
    int pos = records.GetHeadPos();
    while (pos != CLastUpdateObjectList::kNone) {
        // Fetched first because Remove may take the current position out of the list.
        const int next = records.GetNextPos(pos);
        if (ahead != CLastUpdateObjectList::kNone) {
            PrefetchObject(records.IdAtPos(ahead));
            ahead = records.GetNextPos(ahead);
        }
        const uint64_t id = records.IdAtPos(pos);
        if (id != ownId) {
            CQVSObject* object = CServerQelAppInternal::GetServerObject(id);
            int keep = 0;
            if (object != nullptr && own != nullptr) {
                CQVSArea* objectArea = object->GetArea();
                // An object is kept if it is in the player's area. While the player's creature is
                // between areas, it is kept if it is in the area the creature is waiting to enter.
                keep = (objectArea == ownArea && ownArea != nullptr) ||
                       (objectArea != nullptr && ownArea == nullptr && ownCreature != nullptr &&
                        objectArea->m_idSelf == ownCreature->m_oidPendingClientArea);
            }
            if (!keep) {
                // The deletion is written from the record, so the record is freed only afterwards.
                // Remove hands it over, and this line deletes it.
                WriteGameObjUpdate_DeleteObject(records.GetAtPos(pos), 1);
                delete records.Remove(pos);
            }
        }
        pos = next;
    }
}

// Gives an object the number under which the main update asks for it; passes run in rising order,
// so a lower number is served earlier. kCategoryNever keeps an object out of the candidates.
uint32_t CQVSMessage::SelectCategoryForGameObject(CQVSObject* object, CQVSObject* playerObject) {
    if (CQVSCreature* creature = object->AsQVSCreature()) {
        if (object == playerObject) {
            return 0;
        }
        // The category follows the combat state, so a creature moves from 4 to 1 when combat
        // begins and back when it ends.
        return creature->m_bCombatState == 1 ? 1 : 4;
    }
    switch (object->m_nObjectType) {
        case CGameObject::OBJECT_TYPE_DOOR:
            return 6;
        case CGameObject::OBJECT_TYPE_PLACEABLE:
            // Static placeables are left out of the update passes.
            return IsStaticPlaceable(object) ? kCategoryNever : 8;
        case CGameObject::OBJECT_TYPE_ITEM:
            return 7;
        case CGameObject::OBJECT_TYPE_AREAOFEFFECTOBJECT:
            return 9;
        case CGameObject::OBJECT_TYPE_TRIGGER:
            return 5;
        default:
            return kCategoryNever;
    }
}

// Collects the objects of the area that may need an update and sorts them by category and
// distance. The caller owns the returned array and must release it with delete[]. The result is
// null, with count 0, when there is no area or no object qualifies.
CQVSPlayerLUOSortedObjectList* CQVSMessage::SortObjectsForGameObjectUpdate(CQVSPlayer* player,
                                                                           CQVSObject* playerObject, int& count) {
    count = 0;
    if (player == nullptr || playerObject == nullptr) {
        return nullptr;
    }
    CQVSArea* area = playerObject->GetArea();
    Vector origin = playerObject->m_vPosition;
    if (area == nullptr) {
        CQVSCreature* creature = playerObject->AsQVSCreature();
        area = creature != nullptr ? ModuleArea() : nullptr;
        if (area == nullptr) {
            return nullptr;
        }
        // The creature is not null here, since the module's area was taken only for a creature. It
        // stands nowhere yet, so distances are measured from where it is going to appear.
        origin = creature->m_vPendingClientPosition;
    }
    const float range = ViewRange(playerObject);
    const float rangeSquared = range * range;
    const int objects = area->m_aGameObjects.m_nCount;
    CQVSPlayerLUOSortedObjectList* list = nullptr;
    for (int i = 0; i < objects; ++i) {
        const uint64_t id = area->m_aGameObjects[i];
        CQVSObject* object = CServerQelAppInternal::GetServerObject(id);
        // Depends on the order of the type numbers: everything up to and including the area type
        // is skipped.
        if (object == nullptr || object->m_nObjectType <= CGameObject::OBJECT_TYPE_AREA) {
            continue;
        }
        const float distanceSquared = GroundDistanceSquared(object->m_vPosition, origin);
        // An object with a record stays a candidate even when out of range. Otherwise it would not
        // reach the visibility test that removes it from the player's view.
        if (!(rangeSquared > distanceSquared || object->m_bForceAlwaysUpdate || HasRecord(player, id))) {
            continue;
        }
        const uint32_t category = SelectCategoryForGameObject(object, playerObject);
        if (category == kCategoryNever) {
            continue;
        }
        if (list == nullptr) {
            // Sized for all objects of the area, as the number that will qualify is not known yet;
            // made only once the first one does.
            list = new CQVSPlayerLUOSortedObjectList[static_cast<size_t>(objects)];
        }
        list[count++] = CQVSPlayerLUOSortedObjectList{id, std::sqrt(distanceSquared), category};
    }
    // Stable: equal category and distance keep the area's order.
    std::stable_sort(list, list + count, InPanelCategory);
    return list;
}

// Updates the candidates of one category, nearest first. Returns 1 as soon as the message has
// reached the limit, even if that was the category's last object, and 0 when the category was
// finished.
int CQVSMessage::ComputeGameObjectUpdateForCategory(uint32_t category, uint32_t limit, CQVSPlayer* player,
                                                    CQVSObject* playerObject,
                                                    const CQVSPlayerLUOSortedObjectList* candidates, int count) {
    if (playerObject == nullptr) {
        return 0;
    }
    // The same condition under which sorting finds an area to search.
    if (playerObject->GetArea() == nullptr && (playerObject->AsQVSCreature() == nullptr || ModuleArea() == nullptr)) {
        return 0;
    }
    const int askAhead = count >= kAskAheadFrom;
    const CQVSCreature* viewer = playerObject->AsQVSCreature();
    for (int i = 0; i < count; ++i) {
        if (candidates[i].m_nCategory != category) {
            continue;
        }
        // Looks ahead only within the category, since the entries beyond it belong to a later
        // pass.
        if (askAhead && i + kLookAhead < count && candidates[i + kLookAhead].m_nCategory == category) {
            const uint64_t ahead = candidates[i + kLookAhead].m_oidObject;
            PrefetchObject(ahead);
            player->m_lLastUpdateObjects.PrefetchRecord(ahead);
            if (viewer != nullptr) {
                viewer->PrefetchVisibleListElement(ahead);
            }
        }
        // The list holds ids, not pointers, so each object is looked up again before use.
        if (CServerQelAppInternal::GetServerObject(candidates[i].m_oidObject) == nullptr) {
            continue;
        }
        ComputeGameObjectUpdateForObject(player, playerObject, candidates[i].m_oidObject);
        // Tested after writing, so one object may carry the message past the limit: with a limit
        // of 1000, a message at 990 that gains 40 bytes stops at 1030.
        if (PeekAtWriteMessageSize() >= limit) {
            return 1;
        }
    }
    return 0;
}

// Decides between deletion and update for one object. An object the player cannot perceive loses
// its record. Otherwise the differences are found, written if there are any, and stored in the
// record, in that order, because storing first would erase the differences.
void CQVSMessage::ComputeGameObjectUpdateForObject(CQVSPlayer* player, CQVSObject* playerObject, uint64_t id) {
    CQVSObject* object = CServerQelAppInternal::GetServerObject(id);
    if (object == nullptr) {
        return;
    }
    // The forced flag overrides a failed test, also for creatures that the perception list
    // rejects.
    const int visible = TestObjectVisible(object, playerObject) || object->m_bForceAlwaysUpdate;
    object->m_bVisibleToPlayer = visible;
    if (!visible) {
        DeleteLastUpdateObjectsForObject(player, id);
        return;
    }
    CLastUpdateObject* record = nullptr;
    uint32_t change = 0;
    uint32_t appearance = 0;
    TestObjectUpdateDifferences(player, object, record, change, appearance);
    if (change != 0 || appearance != 0) {
        // Passes both masks, so state and appearance changes of an object go out together.
        WriteGameObjUpdate_UpdateObject(player, object, record, change, appearance);
    }
    UpdateLastUpdateObject(player, object, record, change);
    UpdateLastUpdateObjectAppearance(object, record, appearance);
}

// Most kinds are judged by distance, but creatures by perception. Inside an area a creature is
// visible if the viewer's list marks it as seen or heard, and distance plays no part.
int CQVSMessage::TestObjectVisible(CQVSObject* object, CQVSObject* viewer) {
    if (object == nullptr || viewer == nullptr) {
        return 0;
    }
    CQVSCreature* viewerCreature = viewer->AsQVSCreature();
    const int inArea = viewer->GetArea() != nullptr;
    // A creature without an area is judged from its pending position, the same point that sorting
    // measures from.
    const Vector from = !inArea && viewerCreature != nullptr ? viewerCreature->m_vPendingClientPosition
                                                             : viewer->m_vPosition;
    const float distanceSquared = GroundDistanceSquared(object->m_vPosition, from);
    const float range = ViewRange(viewer);
    const int inRange = range * range >= distanceSquared;
    switch (object->m_nObjectType) {
        case CGameObject::OBJECT_TYPE_WAYPOINT:
        case CGameObject::OBJECT_TYPE_ENCOUNTER:
        case CGameObject::OBJECT_TYPE_STORE:
        case CGameObject::OBJECT_TYPE_SOUND:
            // These kinds are not shown to players, whatever their distance.
            return 0;
        default:
            break;
    }
    CQVSCreature* creature = object->AsQVSCreature();
    if (creature == nullptr) {
        return inRange || object->m_bForceAlwaysUpdate;
    }
    // A viewer that is no creature has no perception list, so it sees no creatures.
    if (viewerCreature == nullptr) {
        return 0;
    }
    // The player's own creature and party members are visible without any perception entry, even
    // far away.
    if (creature == viewerCreature || IsPartyMember(creature)) {
        return 1;
    }
    if (inArea) {
        CQVVisibilityNode* node = viewerCreature->GetVisibleListElement(creature->m_idSelf);
        // Either flag is enough: a creature that is heard but not seen still counts as visible.
        return node != nullptr && (node->m_nFlags & (CQVVisibilityNode::kSeen | CQVVisibilityNode::kHeard)) != 0;
    }
    // Outside any area the viewer has perceived nothing yet: the creature's
    // own invisibility against the viewer's eyes decides.
    return (inRange || creature->m_bForceAlwaysUpdate) && !creature->GetInvisible(viewerCreature);
}

// Fills both masks and points record at the object's record, which afterwards exists in either
// case.
void CQVSMessage::TestObjectUpdateDifferences(CQVSPlayer* player, CQVSObject* object, CLastUpdateObject*& record,
                                              uint32_t& changeMask, uint32_t& appearanceMask) {
    record = player->GetLastUpdateObject(object->m_idSelf);
    if (record == nullptr) {
        // For an object not yet known, creating the record also sets both masks, so the caller
        // handles a new and a changed object alike.
        record = CreateNewLastUpdateObject(player, object, changeMask, appearanceMask);
        return;
    }
    // The last argument tells whether this is the player's own object.
    changeMask = ComputeUpdateRequired(player, object, record, object == player->GetGameObject());
    appearanceMask = ComputeAppearanceUpdateRequired(object, record);
}

// Removes one object from the player's view. An object without a record was not announced, so
// nothing is written for it, and repeated calls do no harm.
void CQVSMessage::DeleteLastUpdateObjectsForObject(CQVSPlayer* player, uint64_t id) {
    CQVSObject* own = player->GetGameObject();
    // The player's own object is not deleted, even if the visibility test fails for it.
    if (own != nullptr && own->m_idSelf == id) {
        return;
    }
    const int pos = player->m_lLastUpdateObjects.FindPos(id);
    if (pos == CLastUpdateObjectList::kNone) {
        return;
    }
    CLastUpdateObject* record = player->m_lLastUpdateObjects.GetAtPos(pos);
    CQVSObject* object = CServerQelAppInternal::GetServerObject(id);
    // The flag written is 0 if the object still exists in the player's area and 1 if it is gone or
    // elsewhere. The sweep over other areas passes 1 for the same reason.
    const int here = object != nullptr && own != nullptr && object->GetArea() != nullptr &&
                     object->GetArea() == own->GetArea();
    WriteGameObjUpdate_DeleteObject(record, here ? 0 : 1);
    delete player->m_lLastUpdateObjects.Remove(pos);
}

// Finds the creature whose data the panels show. The service may name a party slot; -1, or no such
// service, means the player's own object. Null if the slot holds no living object or the object is
// no creature.
CQVSCreature* CQVSMessage::GetPanelCreature(CQVSPlayer* player) {
    if (player == nullptr) {
        return nullptr;
    }
    const auto override = g_cServerQelAppServices.GetTopMenuOverrideCharacter;
    const int index = override != nullptr ? override() : -1;
    CQVSObject* object = nullptr;
    if (index == -1) {
        object = player->GetGameObject();
    } else {
        CServerQelAppInternal* server = GameObjUpdateServer();
        CQVPartyTable* party = CQVSCreature::PartyTable();
        object = server != nullptr && party != nullptr ? CServerQelAppInternal::GetServerObject(party->GetNPCObject(index)) : nullptr;
    }
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// Writes the panel creature's own values first, then, while the inventory is open, the changes to
// equipment, open container and carried items. Each part compares with what was sent last and
// updates that copy.
void CQVSMessage::WriteGameObjUpdate_MajorGUIPanels(CQVSPlayer* player) {
    CQVSCreature* panel = GetPanelCreature(player);
    if (panel == nullptr) {
        return;
    }
    // Needs the creature's object record, so nothing is sent for a creature that has not yet been
    // announced to the player.
    if (CLastUpdateObject* record = player->GetLastUpdateObject(panel->m_idSelf)) {
        CQVSPlayerLastUpdateObject* last = player->m_pPlayerLastUpdateObject;
        uint32_t mask = 0;
        if (last != nullptr) {
            TestPlayerUpdateDifferences(player, last, record, mask);
        } else {
            last = player->CreateNewPlayerLastUpdateObject();
            ComputeLastUpdate_GuiKnownSpells(panel, last);
            // With no earlier state to compare against, all bits are set and everything is sent.
            mask = 0xFFFFFFFFu;
        }
        if (mask != 0) {
            WriteGameObjUpdate_PlayerUpdate(player, last, record, mask);
            StoreValuesInLastPlayerUpdateObject(player, last, record, mask);
        }
    }
    CQVSPlayerInventoryGUI* gui = player->m_pInventoryGUI;
    if (gui == nullptr || !gui->m_bOpen) {
        return;
    }
    CQVSPlayerLUOInventory* sent = gui->m_pLastInventory;
    const uint64_t container = player->m_pContainerGUI != nullptr ? player->m_pContainerGUI->m_oidContainer : kNone;
    // Equipment changes are sent only while no container is open.
    if (container == kNone) {
        uint32_t adds[kGameObjUpdateEquipmentSlots];
        int added = 0;
        for (int slot = 0; slot < kGameObjUpdateEquipmentSlots; ++slot) {
            if (!ComputeInventoryUpdateRequired(player, static_cast<uint32_t>(slot))) {
                continue;
            }
            // Stores the new state first, so the test below reads the slot's present content:
            // kNone now means the slot was emptied. The change test must run before this, as it
            // compares with the old content.
            UpdateLastUpdateInventory(player, static_cast<uint32_t>(slot));
            const uint32_t bit = 1u << slot;
            if (sent->m_oidSlots[slot] == kNone) {
                WriteCHAR('G');
                WriteCHAR('I');
                WriteCHAR('D');
                WriteDWORD(bit);
            } else {
                // Additions wait until all removals are written, so an item moved from slot 5 to
                // slot 2 is removed from 5 before it is added to 2.
                adds[added++] = bit;
            }
        }
        for (int i = 0; i < added; ++i) {
            const uint64_t itemId = panel->m_pInventory != nullptr ? panel->m_pInventory->GetItemInSlot(adds[i]) : kNone;
            CQVSItem* item = GameObjUpdateServer()->GetItemByGameObjectID(itemId);
            WriteCHAR('G');
            WriteCHAR('I');
            WriteCHAR('A');
            WriteDWORD(adds[i]);
            WriteOBJECTIDServer(itemId);
            // The id is written either way; appearance and properties follow only for an item that
            // exists.
            if (item != nullptr) {
                AddItemAppearanceToMessage(item);
                AddActiveItemPropertiesToMessage(item, panel);
            }
        }
    } else if (CQVSObject* open = CServerQelAppInternal::GetServerObject(container)) {
        // A container is either an item with its own repository or a placeable with a plain list
        // of items; both are reported under the letter C.
        if (CQVSItem* bag = open->AsQVSItem()) {
            if (bag->m_pItemRepository != nullptr) {
                WriteRepositoryUpdate(player, panel, bag->m_pItemRepository, sent,
                                      CQVSPlayerLUOInventory::LIST_CONTAINER, 'C');
            }
        } else if (CQVSPlaceable* placeable = open->AsQVSPlaceable()) {
            WriteItemListUpdate(panel, placeable->m_lItems, sent, CQVSPlayerLUOInventory::LIST_CONTAINER, 'C');
        }
    }
    // The carried items: a party member's are the party's.
    if (CItemRepository* carried = panel->GetItemRepository(1)) {
        WriteRepositoryUpdate(player, panel, carried, sent, CQVSPlayerLUOInventory::LIST_REPOSITORY, 'R');
    }
}

// Compares one equipment slot with what the player was last told. Changes nothing itself; the
// caller stores the new state.
int CQVSMessage::ComputeInventoryUpdateRequired(CQVSPlayer* player, uint32_t slot) {
    if (player == nullptr || player->GetGameObject() == nullptr ||
        slot >= static_cast<uint32_t>(kGameObjUpdateEquipmentSlots)) {
        return 0;
    }
    CQVSCreature* panel = GetPanelCreature(player);
    if (panel == nullptr || panel->m_pInventory == nullptr || player->m_pInventoryGUI == nullptr) {
        return 0;
    }
    const CQVSPlayerLUOInventory* sent = player->m_pInventoryGUI->m_pLastInventory;
    const uint64_t itemId = panel->m_pInventory->GetItemInSlot(1u << slot);
    CQVSItem* item = itemId != kNone ? GameObjUpdateServer()->GetItemByGameObjectID(itemId) : nullptr;
    if (item == nullptr) {
        // For an empty slot an update is needed only if the player still believes something is in
        // it.
        return sent->m_oidSlots[slot] != kNone;
    }
    // The stack size counts too, so using up part of a stack is reported although the item stays
    // the same.
    return sent->m_oidSlots[slot] != item->m_idSelf || sent->m_nSlotStackSizes[slot] != item->m_nStackSize;
}

// Sends the changed parts of the character sheet. Without a creature or a sheet object nothing is
// compared or written.
void CQVSMessage::WriteGameObjUpdate_MinorGUIPanels(CQVSPlayer* player) {
    CQVSObject* object = player->GetGameObject();
    if (object == nullptr || object->AsQVSCreature() == nullptr || player->m_pCharSheetGUI == nullptr) {
        return;
    }
    const uint32_t mask = player->m_pCharSheetGUI->ComputeCharacterSheetUpdateRequired(player);
    if (mask != 0) {
        WriteGameObjUpdate_CharacterSheet(player, mask);
    }
}

// Sends state changes of the party's companions, wherever they are, and then removes the records
// of those that have left.
void CQVSMessage::WriteGameObjUpdate_PartyAIState(CQVSPlayer* player) {
    CQVSCreature* own = PlayerCreature(player);
    CQVPartyTable* party = CQVSCreature::PartyTable();
    if (own != nullptr && party != nullptr) {
        // The player's faction is its party: the companions of the party
        // table that are in the party.
        for (int slot = 0; slot < CQVPartyTable::kNumNPCSlots; ++slot) {
            CQVSObject* object = CServerQelAppInternal::GetServerObject(party->GetNPCObject(slot));
            CQVSCreature* member = object != nullptr ? object->AsQVSCreature() : nullptr;
            // The player's own creature is skipped, as the main update already covers it.
            if (member == nullptr || member == own || !IsPartyMember(member)) {
                continue;
            }
            CLastUpdatePartyObject* record = nullptr;
            uint32_t mask = 0;
            TestPartyObjectUpdateDifferences(player, member, &record, &mask);
            if (mask != 0) {
                // No object record is passed, as the differences come from the party record.
                WriteGameObjUpdate_UpdateObject(player, member, nullptr, mask, 0);
            }
            // Runs for an empty mask as well, so a companion without changes is still handled.
            StoreValuesInLastUpdatePartyObject(own, record, member, mask);
        }
    }
    CQelLinkedListNode* pos = player->m_lLastUpdatePartyObjects.GetHeadPos();
    while (pos != nullptr) {
        CQelLinkedListNode* next = pos->m_pNext;
        CLastUpdatePartyObject* record = player->m_lLastUpdatePartyObjects.GetAtPos(pos);
        // The mark is cleared for the next round; a record found without it is removed and freed.
        // This sweep also runs when the player has no creature or there is no party table.
        if (record->m_bTouched) {
            record->m_bTouched = 0;
        } else {
            delete player->m_lLastUpdatePartyObjects.Remove(pos);
        }
        pos = next;
    }
}

// Reports loading progress as the letter W with the stage reached and the total. Nothing is
// written once the creature is in an area that has finished loading.
void CQVSMessage::WriteGameObjUpdate_WorkRemaining(CQVSObject* playerObject, CQVSArea* area, uint8_t stage,
                                                   uint8_t total) {
    CQVSCreature* creature = playerObject != nullptr ? playerObject->AsQVSCreature() : nullptr;
    if (creature == nullptr || (area != nullptr && creature->m_bAreaLoaded)) {
        return;
    }
    // The budget stopped the update early, so stage and total differ: a stop at stage 6 sends 6
    // and the total.
    if (stage < total) {
        WriteCHAR('W');
        WriteBYTE(stage);
        WriteBYTE(total);
        return;
    }
    if (!creature->m_bAreaLoaded) {
        // Sending the stage twice makes both numbers equal, which marks the end of loading. The
        // flag set below keeps this from being sent again while it stays set.
        WriteCHAR('W');
        WriteBYTE(stage);
        WriteBYTE(stage);
        creature->m_bAreaLoaded = 1;
    }
}
