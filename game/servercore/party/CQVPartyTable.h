#pragma once
#include <cstdint>

#include "CQelString.h"
#include "Vector.h"

class CItemRepository;
class CResGFF;
struct CResStruct;
class CQVSCreature;
class CQVSJournal;

// The single-player party: which of the twelve companions (NPC slots 0 to
// 11) and three puppets (puppet slots 0 to 2) are available and which
// travel with the player's character, who leads and who is controlled, and
// the party-wide stock and story values: shared items, credits, components,
// chemicals, the experience pool, influence, the galaxy map, the card
// collection and script switches. One per server application, embedded in
// it. It records creature ids and owns neither the creatures nor anything
// but its item list and journal. Game thread only.
class CQVPartyTable {
public:
    static constexpr int kNumNPCSlots = 12;
    static constexpr int kNumPUPSlots = 3;
    static constexpr int kMaxMembers = 2;
    static constexpr int kNumPlanets = 16;
    static constexpr int kNumCardKinds = 23;
    static constexpr int kSideDeckSize = 10;
    static constexpr uint64_t kNoObject = 0x7F000000;
    // The possessor of items kept in the party's shared list.
    static constexpr uint64_t kPartyPossessor = 0x7FFFFFFF;
    static constexpr uint8_t kUnselectable = 255;
    // Unlocked whenever a companion's influence is set to 0.
    static constexpr int kAchievementInfluenceZero = 37;
    // The feat that raises the experience the active companions share.
    static constexpr uint16_t kFeatExperienceBonus = 202;
    // Feedback message and status event of shared and plot experience.
    static constexpr int kFeedbackExperience = 143;
    static constexpr uint8_t kStatusPlotExperience = 2;

    CQVPartyTable();
    virtual ~CQVPartyTable();
    CQVPartyTable(const CQVPartyTable&) = delete;
    CQVPartyTable& operator=(const CQVPartyTable&) = delete;

    // Every field back to its start value, but the members list, the racing
    // values and the player-character name; frees the item list and journal.
    void ClearTable();
    void ClearMembers();
    void ClearPuppets();
    void ClearMember(int slot);
    void ClearPuppet(int slot);

    // Queries. Slots are checked as unsigned, so negative slots are outside.
    int GetIsNPCAvailable(int slot) const;
    int GetIsPUPAvailable(int slot) const;
    int GetNumNPCAvailable() const;
    // The slot holding the object; -1 for the invalid id or none.
    int GetNPCID(uint64_t objectId) const;
    int GetPUPID(uint64_t objectId) const;
    int GetIsMember(int slot) const;
    int GetIsMember(uint64_t objectId) const;
    int GetIsAvailable(uint64_t objectId) const;
    int GetIsLeader(uint64_t objectId) const;
    // The object id of companion slot 0 to 11; 0x7F000000 for none.
    uint64_t GetNPCObject(int slot) const;
    uint64_t GetPUPObject(int slot) const;
    // 255 outside or for an unavailable slot.
    int GetNPCSelectability(int slot) const;
    void SetNPCSelectability(int slot, uint8_t value);
    // 0 outside 0 to 11; -1 until set.
    int32_t GetInfluence(int slot) const;
    // Setting 0 unlocks the influence achievement, each time.
    void SetInfluence(int slot, int32_t value);
    int GetPlanetAvailable(unsigned planet) const;
    int GetPlanetSelectable(unsigned planet) const;
    void SetPlanetAvailable(unsigned planet, int value);
    void SetPlanetSelectable(unsigned planet, int value);
    // Only an available planet 0 to 15.
    void SetSelectedPlanet(int planet);
    // Created on first use: parent the player's creature, sorted.
    CItemRepository* GetPartyItems();
    // The party's items when they were made; null before their first use.
    CItemRepository* FindPartyItems() const { return m_pPartyItems; }
    // The party's quest journal, created empty on first use.
    CQVSJournal* GetPartyJournal();
    // The active member, else the player's creature, whose puppet index is
    // the slot; null.
    CQVSCreature* GetPUPOwner(int puppetSlot);
    // The name up to its first space (the whole name when it has none).
    CQelString GetPCFirstName() const;
    // The name after its first space; the whole name when there is no space
    // or nothing follows it.
    CQelString GetPCLastName() const;
    // The next active member's creature id from the cursor; invalid at the end.
    uint64_t GetNextPC();
    // Played seconds plus the rounded seconds since the session start.
    uint32_t GetTotalPlayedSeconds() const;
    static void ResetCurrentSessionStartTime();

    // Changes.
    int AddNPC(int slot, CQVSCreature* creature);
    int AddNPC(int slot, const CQelString& templateName);
    int AddPUP(int slot, CQVSCreature* creature);
    int AddPUP(int slot, const CQelString& templateName);
    // 1 when the slot was available and is no longer.
    int RemoveNPC(int slot);
    int AssignPUP(int puppetSlot, int npcSlot);
    void SetNPCObject(int slot, uint64_t objectId);
    void SetPUPObject(int slot, uint64_t objectId);
    void TransferInventory(CQVSCreature* creature);
    void ClearInventory();
    void SetLeader(uint64_t objectId);
    // The follow state becomes 0 and the client party is told.
    void SetPartyFollowState(int unused);
    void SetSoloMode(int on, int unstealth);
    void UnstealthParty(int flag);
    void AutoLevelUpNPCs();
    void DistributeExperience(int amount, int feedback);
    void GivePlotXP(const CQelString& plotRow, int percent);
    void GivePlotXP(unsigned plotRow, int percent);
    void SetReturnStrref(int flag, unsigned long first, unsigned long second);
    // Counted use of "GAMEINPROGRESS:" as a resource directory.
    int AddGameInProgress();
    void RemoveGameInProgress();

    // The member files of the game-in-progress directory.
    static CQelString GetFilename(int slot);
    static CQelString GetPupFilename(int slot);

    // Party members in the world (CQVPartyTableWorld.cpp).
    int AddMember(int slot, uint64_t objectId);
    // Clears the member's effects, takes its active puppet out of the world
    // and writes its file; 1 when the slot was in the members list.
    int RemoveMember(int slot);
    int AddPuppet(int slot, uint64_t objectId);
    int RemovePuppet(int slot);
    // The slot's creature; with create, loaded from its member file when it
    // has none, and revived when it was saved dead.
    uint64_t GetNPCObject(int slot, int create, int revive);
    uint64_t GetPUPObject(int slot, int create, int revive);
    uint64_t SpawnNPC(int slot, int usePosition, const Vector& position, const Vector& orientation, int revive);
    uint64_t SpawnPUP(int slot, int usePosition, const Vector& position, const Vector& orientation, int revive);
    // Destroys the creature of a slot that is not active; 1 when one existed.
    int KillNPCObject(int slot, int fade);
    int KillPUPObject(int slot, int fade);
    void CreateParty();
    void PositionParty();
    // -1 the player-made character. The new character is loaded before the
    // old one goes, so a failure leaves the player in control of the old.
    int SwitchPlayerCharacter(int slot);

    // Marks a creature and its client twin in or out of the party.
    static void MarkInParty(CQVSCreature* creature, int inParty);
    static void MarkPuppet(CQVSCreature* creature, int puppet);

    // Files (CQVPartyTableFiles.cpp).
    void SaveMember(int slot, int clearActions);
    void SavePuppet(int slot, int clearActions);
    void SaveMemberByObject(int slot, uint64_t objectId);
    void SavePuppetByObject(int slot, uint64_t objectId);
    void UpdateMembers(int clearActions);
    // Writes "GAMEINPROGRESS:INVENTORY"; clear empties the list (the items stay).
    void UpdateInventory(int clear);
    // Writes directory\PARTYTABLE; 1 when written.
    int SaveTableInfo(const CQelString& directory);
    // Reads the resource "PARTYTABLE"; 0 (the table unchanged) when missing.
    int LoadTableInfo();
    int Save(const CQelString& directory, int full);
    void SaveJournal(CResGFF* gff, CResStruct* top);
    void LoadJournal(CResGFF* gff, CResStruct* top);
    // The table's fields into and out of a "PT  " top-level struct.
    int WriteTableInfo(CResGFF* gff, CResStruct* top);
    void ReadTableInfo(CResGFF* gff, CResStruct* top);

    int32_t m_nNumMembers;
    int32_t m_nNumPuppets;
    int32_t m_aMembers[kMaxMembers];
    int32_t m_aPuppets[kNumPUPSlots];
    uint64_t m_oidNPCObjects[kNumNPCSlots];
    int32_t m_bNPCAvailable[kNumNPCSlots];
    uint8_t m_nNPCSelectability[kNumNPCSlots];
    int32_t m_bPlanetAvailable[kNumPlanets];
    int32_t m_bPlanetSelectable[kNumPlanets];
    int32_t m_nSelectedPlanet;
    int32_t m_nPartyAIState;
    int32_t m_nFollowState;
    int32_t m_nLeader;  // NPC slot; -1: the player's character leads
    // PT_CONTROLLED_NPC: the controlled companion's slot; -1 while the player
    // character itself is controlled.
    int32_t m_nControlledNPC;
    int32_t m_nInfluence[kNumNPCSlots];
    uint64_t m_oidPUPObjects[kNumPUPSlots];
    int32_t m_bPUPAvailable[kNumPUPSlots];
    uint8_t m_nPUPSelectability[kNumPUPSlots];
    int32_t m_nGameInProgressUsers;
    int32_t m_nExperiencePool;
    int32_t m_nGold;
    int32_t m_nComponents;
    int32_t m_nChemicals;
    int32_t m_nSkimmerValues[3];
    int32_t m_bReturnStrref;
    uint64_t m_nReturnStrref1;
    uint64_t m_nReturnStrref2;
    // Set after a saved game loads: the next placement keeps members where they are.
    int32_t m_bKeepPartyPlacement;
    int32_t m_bPartyCreated;
    uint32_t m_nPlayedSeconds;
    int32_t m_nDorvinCards[kNumCardKinds];
    int32_t m_nSideDeck[kSideDeckSize];
    int32_t m_bSoloMode;
    int32_t m_bCheatUsed;
    CQelString m_sPCName;
    int32_t m_nSaveNumber;
    int32_t m_nForfeitViolation;
    int32_t m_nForfeitConditions;
    int32_t m_nNextPC;
    int32_t m_bDisableMap;
    // PT_DISABLEREGEN: no hit points regenerate while set.
    int32_t m_bDisableRegen;

    // The session start, a reading of s_pfnNowFileTime; process-wide.
    static uint64_t s_nSessionStart;
    // The clock the session start and played time read, in 100-ns units:
    // the game clock (GameClockNow) unless a test puts another in.
    static uint64_t (*s_pfnNowFileTime)();
    // System file time in 100-ns units since 1601 (clock_gettime based).
    static uint64_t SystemFileTimeNow();

    // The game clock: the time a game ran, in 100-ns units, process-wide.
    // The server advances it by each frame's real time while it runs a game
    // (a module entered, no load under way); the program's start, the
    // menus and the loads do not count. Game thread.
    static uint64_t GameClockNow();
    static void AdvanceGameClock(uint64_t microseconds);
    // Held (tests), the clock stands still: played time then is exactly
    // what the table holds.
    static void HoldGameClock(int hold);

private:
    CQVSCreature* Creature(uint64_t id) const;
    CQVSCreature* PlayerCreature() const;
    // Writes the creature as a "UTC " file to "GAMEINPROGRESS:" + name; 1 when written.
    int WriteCreatureFile(const CQelString& name, CQVSCreature* creature);
    // The first active member holding the experience feat raises the amount.
    int RaisedExperience(int amount);
    // Shares plot experience and shows it as status event 2; nothing below 1.
    void GivePlotAmount(int amount);
    // A new creature loaded from the game-in-progress file; null.
    CQVSCreature* LoadCreatureFile(const CQelString& name);
    // The shared items of the game-in-progress "INVENTORY", possessed by the player.
    void ReadInventoryFile(CQVSCreature* player);
    // The player-character marks of a creature (its own and its statistics').
    static void SetPCMarks(CQVSCreature* creature, int on);
    static void FadeOutTwin(CQVSCreature* creature);
    void ReadMembers(CResGFF* gff, CResStruct* top);
    void ReadAvailability(CResGFF* gff, CResStruct* top);
    void ReadCards(CResGFF* gff, CResStruct* top);
    void ReadGuiState(CResGFF* gff, CResStruct* top);
    void ReadCostMultipliers(CResGFF* gff, CResStruct* top);
    int WriteGuiState(CResGFF* gff, CResStruct* top);
    int WriteCostMultipliers(CResGFF* gff, CResStruct* top);

    CItemRepository* m_pPartyItems = nullptr;  // owned
    CQVSJournal* m_pJournal = nullptr;         // owned
};
