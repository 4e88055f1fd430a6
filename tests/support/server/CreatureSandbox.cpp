/*
 * Sets up a small server world in which tests drive creatures by hand and look at what the server
 * sends, runs and queues. The constructor writes rule tables and an area, swaps the message
 * writer, the script machine and several service callbacks for recording or settable ones, and
 * loads the area. Tests then place creatures and players, move the clock with Advance or Step, and
 * read the recorders or TakeEvents. The callbacks find the sandbox through one static pointer, so
 * only one sandbox can be live at a time. The destructor puts the saved globals back.
 */
#include "CreatureSandbox.h"

#include "CGameObjectArray.h"
#include "CQVCCMessageData.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSPlayer.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "ClientObjectServerLink.h"
#include "StoryCatalogue.h"

namespace qeltest {

// The service lambdas capture nothing and read their state through this pointer, so they may run
// only while a sandbox exists.
CreatureSandbox* CreatureSandbox::s_pCurrent = nullptr;

namespace {

constexpr const char* kAlias = "SANDBOX";
constexpr const char* kAreaName = "sandbox";

// A plain server object that only stands in the way.
class Blocker : public CQVSObject {
public:
    Blocker() : CQVSObject(9) {}
    void AIUpdate() override {}
    // The receiver of an event has to free its data, so that is done here although the event
    // itself is ignored.
    void EventHandler(uint32_t kind, uint64_t, void* data, uint32_t, uint32_t) override {
        CServerAIMaster::DeleteEventData(kind, data);
    }
};

void WriteTable(const TempDir& data, const std::string& name, const TwoDATable& table) {
    // A table without columns counts as not given, and no file is written for it.
    if (!table.columns.empty()) {
        data.WriteFile(name + ".2da", WriteTwoDAText(table));
    }
}

// Turns label and value pairs into a table with one column: {"TimePerHP", "1"} becomes the row
// TimePerHP with 1 under VALUE. The map sorts its keys, so rows come out in label order and not in
// the order they were listed.
TwoDATable RegenerationTable(const std::map<std::string, std::string>& rows) {
    TwoDATable table;
    table.columns = {"VALUE"};
    for (const auto& [label, value] : rows) {
        table.rowLabels.push_back(label);
        table.cells.push_back({value});
    }
    return table;
}

}  // namespace

SandboxRules DefaultCreatureRules() {
    SandboxRules rules;
    rules.regeneration = {{"TimePerHP", "1"},         {"InCombatHPBase", "0.5"}, {"OutOfCombatHPBase", "1"},
                          {"ConModBonus", "0"},       {"SkillRankBons", "0"},    {"FPRegenTime", "1"},
                          {"InCombatFPBase", "0.5"}, {"OutOfCombatFPBase", "1"}, {"WisModBonus", "0"}};
    return rules;
}

int SandboxArea::ComputeSafeLocation(const Vector& position, float radius, uint64_t creatureId, int flag,
                                     Vector* out) {
    // Counted whether the test's function or the real area gives the answer. The test's function
    // is not told the flag.
    ++m_nSafeLocationCalls;
    if (m_fnSafeLocation) {
        return m_fnSafeLocation(position, radius, creatureId, out);
    }
    return CQVSArea::ComputeSafeLocation(position, radius, creatureId, flag, out);
}

int SandboxArea::ClearLineOfSight(const Vector& from, const Vector& to, Vector* hitPoint, uint64_t* blockingId,
                                  uint64_t excluded1, uint64_t excluded2, int handleTransparent,
                                  int alwaysTestRooms) {
    // A function set by the test replaces the geometry check altogether, and it does not get the
    // excluded ids or the two switches.
    if (m_fnLineOfSight) {
        return m_fnLineOfSight(from, to, hitPoint, blockingId);
    }
    return CQVSArea::ClearLineOfSight(from, to, hitPoint, blockingId, excluded1, excluded2, handleTransparent,
                                      alwaysTestRooms);
}

// Only records the call: the base class is not reached, and 1 is returned each time. A null area
// is recorded as INVALID_OBJECT_ID.
int RecordingMessage::SendServerToPlayerArea_ClientArea(CQVSPlayer* player, CQVSArea* area, float x, float y,
                                                        float z, const Vector&, int) {
    m_lClientAreas.push_back({player, area != nullptr ? area->m_idSelf : CGameObject::INVALID_OBJECT_ID,
                              Vector(x, y, z)});
    return 1;
}

int RecordingMessage::SendServerToPlayerCCMessage(uint32_t playerId, uint8_t minor, CQVCCMessageData* data,
                                                  void* attackData) {
    // After minor come object 0 and integers 9, 0 and 1 of the payload, or zeros when there is
    // none. The first eight integers and object 1 are filled in below through back(), which still
    // names this entry because nothing is pushed in between.
    m_lSent.push_back({"cc", playerId, minor, data != nullptr ? data->GetObjectID(0) : 0,
                       data != nullptr ? data->GetInteger(9) : 0, data != nullptr ? data->GetInteger(0) : 0,
                       data != nullptr ? data->GetInteger(1) : 0});
    if (data != nullptr) {
        for (int i = 0; i < 8; ++i) {
            m_lSent.back().ints[i] = data->GetInteger(i);
        }
        m_lSent.back().object1 = data->GetObjectID(1);
    }
    // The real writer runs too, so a payload's frame is built.
    return CQVSMessage::SendServerToPlayerCCMessage(playerId, minor, data, attackData);
}

int RecordingMessage::SendServerToPlayerChat_ServerTell(uint32_t playerId, const CQelString& text) {
    m_lServerTells.push_back({playerId, text.CStr()});
    return 1;
}

// The short records below share one layout with the CC messages: a tag, the player id, a number,
// an object id and an integer. The number holds whatever small value the message carries, such as
// the line for "voice", the slot for "equip" or the start value for "timing", and is 0 where there
// is none.
int RecordingMessage::SendServerToPlayerCheatNasty(uint32_t playerId, uint64_t objectId) {
    m_lSent.push_back({"nasty", playerId, 0, objectId, 0});
    return 1;
}

int RecordingMessage::SendServerToPlayerCheatDebugMode(int on) {
    // The call names no player, so the player id is recorded as 0.
    m_lSent.push_back({"debugmode", 0, on, 0, 0});
    return 1;
}

int RecordingMessage::SendServerToPlayerVoiceChat_Play(CQVSPlayer* player, uint64_t speakerId, uint8_t line) {
    // A null player is recorded as id 0, so the call is still seen and nothing is read through the
    // pointer.
    m_lSent.push_back({"voice", player != nullptr ? player->m_nPlayerID : 0, line, speakerId, 0});
    return 1;
}

int RecordingMessage::SendServerToPlayerCamera_ChangeLocation(CQVSPlayer* player, uint8_t flags, float first,
                                                              float second, float third, uint8_t fourth) {
    m_lCameras.push_back({player, flags, {first, second, third}, fourth});
    return 1;
}

int RecordingMessage::SendServerToPlayerGuiTimingEvent(CQVSPlayer* player, int start, uint8_t, uint32_t) {
    m_lSent.push_back({"timing", player != nullptr ? player->m_nPlayerID : 0, start, 0, 0});
    return 1;
}

int RecordingMessage::SendServerToPlayerInventory_PickupCancel(uint32_t playerId, uint64_t itemId) {
    m_lSent.push_back({"pickup", playerId, 0, itemId, 0});
    return 1;
}

int RecordingMessage::SendServerToPlayerPopUpGUIPanel(uint64_t objectId, int kind, int, int, int32_t,
                                                     const CQelString& text) {
    m_lPopUps.push_back({objectId, kind, text.CStr()});
    return 1;
}

int RecordingMessage::SendServerToPlayerInventory_EquipCancel(uint32_t playerId, uint64_t itemId, uint32_t slot) {
    m_lSent.push_back({"equip", playerId, static_cast<int>(slot), itemId, 0});
    return 1;
}

int RecordingMessage::SendServerToPlayerInventory_DropCancel(uint32_t playerId, uint64_t itemId) {
    m_lSent.push_back({"drop", playerId, 0, itemId, 0});
    return 1;
}

int RecordingMessage::SendServerToPlayerInventory_UnequipCancel(uint32_t playerId, uint64_t itemId) {
    m_lSent.push_back({"unequip", playerId, 0, itemId, 0});
    return 1;
}

int RecordingMessage::SendServerPlayerItemUpdate_DestroyItem(CQVSPlayer* player, uint64_t itemId) {
    m_lSent.push_back({"destroy", player != nullptr ? player->m_nPlayerID : 0u, 0, itemId, 0});
    return 1;
}

int RecordingMessage::SendServerToPlayerParty_List(CQVSPlayer* player, uint8_t minor, const uint64_t* ids, int count,
                                                   uint64_t excludedId) {
    PartyList sent{player != nullptr ? player->m_nPlayerID : 0, minor, {}};
    // The ids are copied, since the array belongs to the caller, and the excluded one is dropped
    // on the way: 5, 6, 7 without 6 is recorded as 5, 7.
    for (int i = 0; i < count; ++i) {
        if (ids[i] != excludedId) {
            sent.ids.push_back(ids[i]);
        }
    }
    m_lPartyLists.push_back(sent);
    return 1;
}

// The script is recorded and not run, and the caller gets 0 whatever the name.
int RecordingVirtualMachine::RunScript(const CQelString& name, uint32_t callerId, int flag) {
    m_lRuns.push_back({name.CStr(), callerId, flag});
    return 0;
}

CreatureSandbox::CreatureSandbox(const SandboxRules& rules, int rooms) : m_pMessage(new RecordingMessage()) {
    s_pCurrent = this;
    m_pWorld.reset(new ServerWorld(kAlias, FloorMaterials(), [&](const TempDir& data) {
        WriteRoomRowArea(data, kAreaName, kAreaName, rooms);
        WriteTable(data, "Regeneration", RegenerationTable(rules.regeneration));
        WriteTable(data, "Influence", rules.influence);
        WriteTable(data, "AutoBalance", rules.autoBalance);
        WriteTable(data, "ExcitedDuration", rules.excitedDuration);
        WriteTable(data, "Appearance", rules.appearance);
        for (const auto& [name, table] : rules.tables) {
            WriteTable(data, name, table);
        }
        // EngineGlobalCatalogue fills in only when the test has no globalcat entry of its own. An
        // entry without columns still counts as one, so in that case neither table is written
        // here.
        if (rules.tables.count("globalcat") == 0) {
            WriteTable(data, "globalcat", EngineGlobalCatalogue());
        }
        // Plain files come last, so one named like a table, such as Influence.2da, takes the place
        // of what was written above.
        for (const auto& [name, bytes] : rules.files) {
            data.WriteFile(name, bytes);
        }
    }));
    // These loads need both the files written above and g_pRules, so they come after the
    // ServerWorld has been built.
    CTwoDimArrays* tables = g_pRules->m_p2DArrays;
    tables->Load2DArrays_Regeneration();
    tables->Load2DArrays_Influence();
    tables->Load2DArrays_AutoBalance();
    tables->Load2DArrays_ExcitedDuration();
    tables->Load2DArrays_Appearance();

    CServerQelAppInternal* internal = Internal();
    // The server's own message object and the global machine are kept, as the destructor has to
    // put them back before the world is torn down.
    m_pOriginalMessage = internal->m_pQVSMessage;
    internal->m_pQVSMessage = m_pMessage;
    m_pOriginalMachine = g_pVirtualMachine;
    g_pVirtualMachine = &m_cVirtualMachine;

    // The whole service table is saved before single entries are replaced, so the other entries
    // keep working and one assignment restores everything.
    m_cSavedServices = g_cServerQelAppServices;
    g_cServerQelAppServices.GetPartySlotCount = [] { return static_cast<int>(s_pCurrent->m_lPartySlots.size()); };
    g_cServerQelAppServices.GetPartySlot = [](int slot, CServerPartySlot* out) {
        // A slot out of range returns 0 and leaves *out untouched.
        if (slot < 0 || static_cast<size_t>(slot) >= s_pCurrent->m_lPartySlots.size()) {
            return 0;
        }
        *out = s_pCurrent->m_lPartySlots[slot];
        return 1;
    };
    g_cServerQelAppServices.GetSecondDialogFlag = [] { return s_pCurrent->m_nSecondDialogFlag; };
    g_cServerQelAppServices.GetFollowSlot = [](int slot) -> CServerFollowSlot* {
        // A follow slot exists only for a party slot in use, and only for the first three. With
        // two party slots, 0 and 1 give a pointer and 2 gives null; with five, 3 and 4 still give
        // null.
        if (slot < 0 || slot >= 3 || static_cast<size_t>(slot) >= s_pCurrent->m_lPartySlots.size()) {
            return nullptr;
        }
        return &s_pCurrent->m_aFollowSlots[slot];
    };
    g_cServerQelAppServices.GetFollowTrail = []() -> CServerFollowTrail* { return &s_pCurrent->m_cFollowTrail; };
    // Position and orientation are written even when there is no anchor, so the caller has to go
    // by the return value.
    g_cServerQelAppServices.GetFormationAnchor = [](Vector* position, Quaternion* orientation) {
        *position = s_pCurrent->m_vFormationAnchor;
        *orientation = s_pCurrent->m_qFormationOrientation;
        return s_pCurrent->m_bHasFormationAnchor;
    };
    g_cServerQelAppServices.GetFollowRange = [] { return s_pCurrent->m_fFollowRange; };
    m_cSavedCalls = CQVSObject::GetServerCalls();
    // Starts from a copy of the present calls and changes one entry, so the others still reach
    // what was installed before.
    CQVSObject::ServerCalls calls = m_cSavedCalls;
    calls.GetGlobalDialogState = [] { return s_pCurrent->m_nGlobalDialogState; };
    CQVSObject::SetServerCalls(calls);
    // Twins a test attaches answer the server as the client's link has them.
    m_cSavedTwinServices = g_cQVSClientTwinServices;
    InstallClientTwinServerLink();

    // The clock is set before the area is loaded, so that anything reading the timers during the
    // load sees the same time in each run.
    SetWorldTime(1, 1000);
    m_pArea = NewArea(kAreaName, rooms);
}

CreatureSandbox::~CreatureSandbox() {
    CServerQelAppInternal* internal = Internal();
    // Creatures first, while the areas they stand in still exist.
    CGameObjectArray* table = m_pWorld->ObjectArray();
    // The objects are gathered before the first is deleted, so the loop does not walk the area's
    // list while destructors run. An id that no longer resolves to an object is skipped.
    std::vector<CGameObject*> creatures;
    for (int i = 0; i < m_pArea->m_aGameObjects.m_nCount; ++i) {
        CGameObject* object = nullptr;
        if (table->GetGameObject(m_pArea->m_aGameObjects[i], object) == CGameObjectArray::SUCCESS) {
            creatures.push_back(object);
        }
    }
    for (CGameObject* object : creatures) {
        delete object;
    }
    // This comes after the deletions, so events still queued for the deleted objects, or raised
    // while they went, are dropped as well.
    internal->m_pServerAIMaster->ClearEventQueue();
    CQVSObject::SetServerCalls(m_cSavedCalls);
    g_cServerQelAppServices = m_cSavedServices;
    g_cQVSClientTwinServices = m_cSavedTwinServices;
    g_pVirtualMachine = m_pOriginalMachine;
    internal->m_pQVSMessage = m_pOriginalMessage;
    // The recorder is deleted only once the server points at its own message object again, so no
    // dangling pointer is left for the teardown of the players and the world below.
    delete m_pMessage;
    // The players go while the world still exists. RemoveHead takes each one off the list before
    // it is deleted, so the list never holds a dead player.
    while (internal->m_lPlayerList.Count() > 0) {
        delete internal->m_lPlayerList.RemoveHead();
    }
    m_pWorld.reset();
    s_pCurrent = nullptr;
}

CQVPartyTable& CreatureSandbox::PartyTable() const {
    return Internal()->m_cPartyTable;
}

SandboxArea* CreatureSandbox::NewArea(const std::string& name, int rooms) {
    // The files of the first area were written by the constructor. For any other name they are
    // written now, and the directory is added again so that the resource manager learns of them
    // before LoadArea asks.
    if (name != kAreaName) {
        WriteRoomRowArea(m_pWorld->data, name, name, rooms);
        g_pQelResMan->AddResourceDirectory((std::string(kAlias) + ":").c_str());
    }
    SandboxArea* area = new SandboxArea(CResRef(name.c_str()));
    area->LoadArea(0);
    return area;
}

// Gives the whole area one rating. The rating array is made with a single entry if there is none,
// and every layout room is then mapped to entry 0: with three rooms the map is 0, 0, 0, so a
// rating of 20 holds in each. Further entries of an existing rating array stay, but no layout room
// points at them any more. Both arrays are freed with delete[], so they must come from new[]; null
// is fine.
void CreatureSandbox::SetRoomPsiRating(CQVSArea* area, int32_t rating) {
    if (area->m_pAreRoomPsiRating == nullptr || area->m_nAreRoomCount < 1) {
        delete[] area->m_pAreRoomPsiRating;
        area->m_pAreRoomPsiRating = new int32_t[1];
        area->m_nAreRoomCount = 1;
    }
    area->m_pAreRoomPsiRating[0] = rating;
    delete[] area->m_pLayoutToAreRoom;
    area->m_pLayoutToAreRoom = new uint8_t[area->m_nRoomCount > 0 ? area->m_nRoomCount : 1];
    for (int i = 0; i < area->m_nRoomCount; ++i) {
        area->m_pLayoutToAreRoom[i] = 0;
    }
}

// With a null area the creature is made but placed nowhere, so the destructor's walk through
// m_pArea does not reach it.
CQVSCreature* CreatureSandbox::NewCreature(CQVSArea* area, float x, float y) {
    CQVSCreature* creature = new CQVSCreature();
    if (area != nullptr) {
        creature->AddToArea(area, x, y, 0.0f, 0, 0);
    }
    return creature;
}

uint64_t CreatureSandbox::AddBlocker(CQVSArea* area, const Vector& boxMin, const Vector& boxMax) {
    Blocker* blocker = new Blocker();
    // The blocker stands in the middle of the box's floor: a box from (0, 0, 0) to (2, 4, 3) puts
    // it at (1, 2, 0). The bounding box is registered under the blocker's own id, so a blocked
    // line can be traced back to it.
    blocker->m_vPosition = Vector((boxMin.x + boxMax.x) / 2, (boxMin.y + boxMax.y) / 2, boxMin.z);
    area->AddObjectToArea(blocker->m_idSelf, 0);
    area->AddStaticBoundingBox(blocker->m_idSelf, boxMin, boxMax);
    return blocker->m_idSelf;
}

CQVSPlayer* CreatureSandbox::MakePlayer(uint64_t creatureId) {
    CServerQelAppInternal* internal = Internal();
    // Ids start at 1 and follow the length of the list, so with two players present the next one
    // gets 3. The count is taken before the new player is added. The list holds the player from
    // then on, and the sandbox's destructor deletes it from there.
    CQVSPlayer* player = new CQVSPlayer(static_cast<uint32_t>(internal->m_lPlayerList.Count() + 1));
    player->m_oidNWSObject = creatureId;
    player->m_oidPCObject = creatureId;
    internal->m_lPlayerList.AddTail(player);
    return player;
}

// Sets the world, timestop and pause timers together so that they agree. The day and time are also
// kept in the sandbox, and Advance counts from those: a timer changed directly is overwritten by
// the next Advance.
void CreatureSandbox::SetWorldTime(uint32_t day, uint32_t ms) {
    m_nDay = day;
    m_nTime = ms;
    CServerQelAppInternal* internal = Internal();
    for (CWorldTimer* timer : {internal->m_pWorldTimer, internal->m_pTimestopTimer, internal->m_pPauseTimer}) {
        timer->SetWorldTime(day, ms, 0);
    }
}

void CreatureSandbox::Advance(uint32_t ms) {
    const uint32_t dayLength = Internal()->m_pWorldTimer->m_nDayLengthMs;
    // The sum is taken in 64 bits so that it cannot wrap. With a day of 10000 ms, a time of 9000
    // and a step of 2500 give 11500, which is one day more and 1500 ms into it. A step longer than
    // a day adds as many days as it spans.
    uint64_t time = static_cast<uint64_t>(m_nTime) + ms;
    SetWorldTime(m_nDay + static_cast<uint32_t>(time / dayLength), static_cast<uint32_t>(time % dayLength));
}

void CreatureSandbox::Step(uint32_t ms, const std::vector<CQVSCreature*>& creatures) {
    // The clock moves once, before the first update, so the creatures all see the same time. They
    // are updated in the order given, and a null entry is not allowed.
    Advance(ms);
    for (CQVSCreature* creature : creatures) {
        creature->AIUpdate();
    }
}

// Takes pending events off the server's queue until it reports no more, and returns them as plain
// records. Each event's data is handed over with it, so it is freed here, after the fields a test
// may want have been copied out of it.
std::vector<SandboxEvent> CreatureSandbox::TakeEvents() {
    std::vector<SandboxEvent> events;
    uint32_t day = 0, time = 0, kind = 0;
    uint64_t caller = 0, target = 0;
    void* data = nullptr;
    CServerAIMaster* master = Internal()->m_pServerAIMaster;
    while (master->GetPendingEvent(&day, &time, &caller, &target, &kind, &data)) {
        // These values stand for an event without script data: 0xFFFF as the script event type, 0
        // as the integer and the invalid id as the object. They are replaced only for a signal
        // event that carries data.
        SandboxEvent event{kind, caller, target, 0xFFFF, 0, CGameObject::INVALID_OBJECT_ID};
        if (kind == CServerAIMaster::EVENT_SIGNAL_EVENT && data != nullptr) {
            CScriptEvent* script = static_cast<CScriptEvent*>(data);
            event.scriptEventType = script->m_nType;
            event.integer0 = script->GetInteger(0);
            event.object0 = script->GetObjectID(0);
            event.object1 = script->GetObjectID(1);
        }
        events.push_back(event);
        CServerAIMaster::DeleteEventData(kind, data);
    }
    return events;
}

}  // namespace qeltest
