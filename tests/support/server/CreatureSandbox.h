#pragma once
// A headless world for creature tests and benchmarks: a started server
// (object table, AI master with its event queue on world time) over a
// game-data folder; rule tables written from fixture rows; a fake area with
// a flat walkmesh, box blockers and scripted line-of-sight and safe-location
// answers; a recording message sender and script machine; the party table,
// a fake client party and GUI dialog state, and the client's twin calls
// (InstallClientTwinServerLink) for the twins a test attaches. One at a time.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CQVSArea.h"
#include "CQVSClientTwinServices.h"
#include "CQVSMessage.h"
#include "CServerPartyFollow.h"
#include "CServerQelAppServices.h"
#include "CVirtualMachine.h"
#include "Quaternion.h"
#include "ServerWorld.h"
#include "TwoDAWriter.h"
#include "Vector.h"

class CQVPartyTable;
class CQVSCreature;
class CQVSPlayer;

namespace qeltest {

// The rule tables the sandbox loads; empty tables are not written.
struct SandboxRules {
    // "Regeneration": row label to "VALUE".
    std::map<std::string, std::string> regeneration;
    TwoDATable influence;        // "Influence": Tag, BaseInfluence
    TwoDATable autoBalance;      // "AutoBalance": LevelMult, VPMult, ...
    TwoDATable excitedDuration;  // "ExcitedDuration": DURATION
    TwoDATable appearance;       // "Appearance"
    // Further tables by resource name ("Feat", "Skills", "RacialTypes",
    // "EXPTABLE", "removefxondeath", ...), read when the rules are built.
    std::map<std::string, TwoDATable> tables;
    // Further files of the game data by file name ("Global.jrl": bytes).
    std::map<std::string, std::string> files;
};

// Regeneration rows that make every term count: 1 hit point a second out
// of combat, bonuses 0.
SandboxRules DefaultCreatureRules();

// The area of the sandbox: rooms of a flat 10 m walkmesh in a row along x,
// objects kept in x order by the real area; box blockers; and answers a
// test may script. A null script leaves the area's own answer.
class SandboxArea : public CQVSArea {
public:
    explicit SandboxArea(const CResRef& name) : CQVSArea(name, 0, INVALID_OBJECT_ID) {}

    int ComputeSafeLocation(const Vector& position, float radius, uint64_t creatureId, int flag,
                            Vector* out) override;
    int ClearLineOfSight(const Vector& from, const Vector& to, Vector* hitPoint, uint64_t* blockingId,
                         uint64_t excluded1, uint64_t excluded2, int handleTransparent,
                         int alwaysTestRooms) override;

    // (position, radius, creature, out) -> found.
    std::function<int(const Vector&, float, uint64_t, Vector*)> m_fnSafeLocation;
    // (from, to, hit point out, blocker out) -> 1 clear.
    std::function<int(const Vector&, const Vector&, Vector*, uint64_t*)> m_fnLineOfSight;
    // (from, to) -> 1 when a sound finds its way.
    std::function<int(const Vector&, const Vector&)> m_fnSoundPath;
    int PlotSoundPath(SearchState* state, const Vector& from, const Vector& to) override {
        return m_fnSoundPath ? m_fnSoundPath(from, to) : CQVSArea::PlotSoundPath(state, from, to);
    }
    int m_nSafeLocationCalls = 0;
};

// A message sender that records what creatures send.
class RecordingMessage : public CQVSMessage {
public:
    struct ClientArea {
        CQVSPlayer* player;
        uint64_t areaId;
        Vector position;
    };
    int SendServerToPlayerArea_ClientArea(CQVSPlayer* player, CQVSArea* area, float x, float y, float z,
                                          const Vector& orientation, int flag) override;
    std::vector<ClientArea> m_lClientAreas;

    // Feedback, voice lines, timing bars and item cancels, in sending order.
    struct Sent {
        std::string kind;  // "cc", "voice", "timing", "pickup", "equip", "drop", "unequip", "destroy"
        uint32_t playerId;
        int minor;         // cc: the minor; voice: the line; timing: start flag; equip: the slot
        uint64_t objectId;  // voice: the speaker; items: the item
        int32_t feedbackId;  // cc: integer 9 of the payload
        int32_t int0 = 0;    // cc: integers 0 and 1 of the payload
        int32_t int1 = 0;
        int32_t ints[8] = {};  // cc: integers 0 to 7 of the payload
        uint64_t object1 = 0x7F000000;  // cc: object 1 of the payload
    };
    int SendServerToPlayerCCMessage(uint32_t playerId, uint8_t minor, CQVCCMessageData* data,
                                    void* attackData) override;
    int SendServerToPlayerVoiceChat_Play(CQVSPlayer* player, uint64_t speakerId, uint8_t line) override;
    int SendServerToPlayerGuiTimingEvent(CQVSPlayer* player, int start, uint8_t kind, uint32_t duration) override;
    int SendServerToPlayerInventory_PickupCancel(uint32_t playerId, uint64_t itemId) override;
    int SendServerToPlayerInventory_EquipCancel(uint32_t playerId, uint64_t itemId, uint32_t slot) override;
    int SendServerToPlayerInventory_DropCancel(uint32_t playerId, uint64_t itemId) override;
    int SendServerToPlayerInventory_UnequipCancel(uint32_t playerId, uint64_t itemId) override;
    int SendServerPlayerItemUpdate_DestroyItem(CQVSPlayer* player, uint64_t itemId) override;
    // Pop-up panels: the recipient object, the panel kind and the text.
    struct PopUp {
        uint64_t objectId;
        int kind;
        std::string text;
    };
    int SendServerToPlayerPopUpGUIPanel(uint64_t objectId, int kind, int first, int second, int32_t value,
                                        const CQelString& text) override;
    std::vector<PopUp> m_lPopUps;
    std::vector<Sent> m_lSent;

    struct Camera {
        CQVSPlayer* player;
        int flags;
        float values[3];
        int fourth;
    };
    int SendServerToPlayerCamera_ChangeLocation(CQVSPlayer* player, uint8_t flags, float first, float second,
                                                float third, uint8_t fourth) override;
    std::vector<Camera> m_lCameras;
    // Party lists (major 14): the recipient, the minor and the ids sent
    // (the excluded one left out).
    struct PartyList {
        uint32_t playerId;
        int minor;
        std::vector<uint64_t> ids;
    };
    int SendServerToPlayerParty_List(CQVSPlayer* player, uint8_t minor, const uint64_t* ids, int count,
                                     uint64_t excludedId) override;
    std::vector<PartyList> m_lPartyLists;
    // Server tells (chat type 5): the recipient and the text.
    struct ServerTell {
        uint32_t playerId;
        std::string text;
    };
    int SendServerToPlayerChat_ServerTell(uint32_t playerId, const CQelString& text) override;
    std::vector<ServerTell> m_lServerTells;
    // Developer-command answers: "nasty" (recipient, attacker) and
    // "debugmode" (minor holds the value).
    int SendServerToPlayerCheatNasty(uint32_t playerId, uint64_t objectId) override;
    int SendServerToPlayerCheatDebugMode(int on) override;
};

// A script machine that records each script run: name, caller, flag.
class RecordingVirtualMachine : public CVirtualMachine {
public:
    struct Run {
        std::string name;
        uint64_t caller;
        int flag;
    };
    int RunScript(const CQelString& name, uint32_t callerId, int flag) override;
    std::vector<Run> m_lRuns;
};

// One event taken off the AI master's queue.
struct SandboxEvent {
    uint32_t kind;
    uint64_t caller;
    uint64_t target;
    uint16_t scriptEventType;  // 0xFFFF unless a script event
    int32_t integer0;
    uint64_t object0;
    uint64_t object1 = 0x7F000000;
};

class CreatureSandbox {
public:
    explicit CreatureSandbox(const SandboxRules& rules = DefaultCreatureRules(), int rooms = 3);
    ~CreatureSandbox();
    CreatureSandbox(const CreatureSandbox&) = delete;
    CreatureSandbox& operator=(const CreatureSandbox&) = delete;

    CServerQelAppInternal* Internal() const { return m_pWorld->Internal(); }
    CServerQelApp* Server() const { return m_pWorld->server; }
    CQVPartyTable& PartyTable() const;
    // The area of the sandbox (owned by the object table).
    SandboxArea* Area() const { return m_pArea; }
    // A second area of the same kind, named name.
    SandboxArea* NewArea(const std::string& name, int rooms = 1);

    // Every room of the area gets that Psi rating.
    void SetRoomPsiRating(CQVSArea* area, int32_t rating);
    // A creature made the production way and entered into the object table,
    // which owns it; with area, added to it at (x, y).
    CQVSCreature* NewCreature(CQVSArea* area = nullptr, float x = 0.0f, float y = 0.0f);
    // A box blocker: an object whose box stops walks and sight; its id.
    uint64_t AddBlocker(CQVSArea* area, const Vector& boxMin, const Vector& boxMax);
    // Makes a player steer the creature; the player.
    CQVSPlayer* MakePlayer(uint64_t creatureId);

    // World time. Every server timer (world, time stop, pause) reads the
    // given (day, ms) until the next set.
    void SetWorldTime(uint32_t day, uint32_t ms);
    // Moves world time on by ms (carrying whole days).
    void Advance(uint32_t ms);
    uint32_t Day() const { return m_nDay; }
    uint32_t Time() const { return m_nTime; }
    // Advances by ms and runs AIUpdate on each creature in order.
    void Step(uint32_t ms, const std::vector<CQVSCreature*>& creatures);
    // Takes every queued event off the AI master's queue, in queue order.
    std::vector<SandboxEvent> TakeEvents();

    // Client party slots and GUI dialog state the server reads.
    std::vector<CServerPartySlot> m_lPartySlots;
    // The client party's follow records (one per party slot) and the trail.
    CServerFollowSlot m_aFollowSlots[3];
    CServerFollowTrail m_cFollowTrail;
    // The client party's formation anchor (none unless set) and follow range.
    int m_bHasFormationAnchor = 0;
    Vector m_vFormationAnchor;
    Quaternion m_qFormationOrientation;
    float m_fFollowRange = 5.0f;
    int m_nGlobalDialogState = 0;
    int m_nSecondDialogFlag = 0;

    RecordingMessage* m_pMessage;               // owned by the server while it runs
    RecordingVirtualMachine m_cVirtualMachine;  // g_pVirtualMachine while the sandbox lives

private:
    std::unique_ptr<ServerWorld> m_pWorld;
    SandboxArea* m_pArea = nullptr;
    CQVSMessage* m_pOriginalMessage = nullptr;
    CVirtualMachine* m_pOriginalMachine = nullptr;
    CServerQelAppServices m_cSavedServices;
    CQVSObject::ServerCalls m_cSavedCalls{};
    CQVSClientTwinServices m_cSavedTwinServices;
    uint32_t m_nDay = 0;
    uint32_t m_nTime = 0;
    static CreatureSandbox* s_pCurrent;
};

}  // namespace qeltest
