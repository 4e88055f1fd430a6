#pragma once
// What the module, its staged load and the module moves ask of the parts of
// the program that do not offer it yet: the client application (load bar,
// load frames, client preparation for a move), the senders of server
// messages the message writer lacks, the script machine, script event
// parameters, factions, the party table, creature loading and the save
// operations. Whoever provides a call installs it at start-up; a call left
// null acts as absent, with the neutral answer given beside it. Game thread
// only.
#include <cstdint>

#include "CQelString.h"

class C2DA;
class CFactionManager;
class CQVSCreature;
class CQVSPlayer;
class CResGFF;
class CScriptEvent;
struct CResList;
struct CResStruct;

struct CQVSModuleServices {
    // Client application.
    int (*GetLoadStep)(int index) = nullptr;                    // 0
    void (*SetLoadBarProgress)(int value, int flag) = nullptr;  // nothing
    // Draws one load-screen frame of the given length in seconds; nothing.
    void (*UpdateScreen)(float frameTime) = nullptr;
    void (*SetModuleResourceLoaded)(uint32_t mask) = nullptr;  // nothing
    void (*ResetModuleResourcesLoaded)() = nullptr;            // nothing
    // Before a move: the next load-screen hint for the module shown, dialog
    // sending forbidden, the dialog state cleared and the conversation
    // closed, one-shot sounds stopped, the load movies played; nothing.
    void (*PrepareClientForModule)(const CQelString& name) = nullptr;
    // Before a load: pending input, camera toggle and mouse states cleared,
    // drive acceleration reset, the client's world timer paused with a
    // snapshot, input disabled; nothing.
    void (*PrepareClientForLoad)() = nullptr;
    // When combat had paused the sound, the sound mode goes back to 0; nothing.
    void (*RestoreSoundModeAfterCombat)() = nullptr;
    // Clears the client party (the server clears the party inventory); nothing.
    void (*ClearClientParty)() = nullptr;
    // Before the module goes: the client in this process lets go of the
    // module it shows (as the module's dump message has it do when it
    // arrives), so that no model or texture of the module's files is in use
    // when they are closed; nothing.
    void (*UnloadClientModule)() = nullptr;
    // The player's "AutoSave" game option; 0.
    int (*GetAutoSaveOption)() = nullptr;
    void (*UnpauseRumble)() = nullptr;  // nothing

    // Server messages (a null player means every player).
    void (*SendLoadBarStartStallEvent)(int kind) = nullptr;
    // total 0xFFFFFFFF: unchanged.
    void (*SendLoadBarUpdateStallEvent)(uint32_t progress, uint32_t total) = nullptr;
    void (*SendSaveLoadStatus)(CQVSPlayer* player, int a, int b) = nullptr;
    void (*SendModuleUpdateTime)(CQVSPlayer* player, uint32_t flags, uint32_t year, uint32_t month,
                                 uint32_t day, uint32_t hour, uint8_t dayState,
                                 uint32_t transition) = nullptr;
    void (*SendJournalAddWorld)(CQVSPlayer* player, int32_t id, const CQelString& first,
                                const CQelString& second, uint32_t day, uint32_t time) = nullptr;
    void (*SendJournalAddWorldStrref)(CQVSPlayer* player, uint32_t first, uint32_t second, uint32_t day,
                                      uint32_t time) = nullptr;
    void (*SendJournalDeleteWorld)(CQVSPlayer* player, int32_t id) = nullptr;
    void (*SendJournalDeleteWorldStrref)(CQVSPlayer* player, uint32_t reference) = nullptr;
    void (*SendJournalDeleteWorldAll)(CQVSPlayer* player) = nullptr;
    void (*SendStartStartNewModule)() = nullptr;
    void (*SendEndStartNewModule)(int flag) = nullptr;
    void (*SendModuleDumpPlayer)(CQVSPlayer* player) = nullptr;

    // Script machine: runs the named script (empty: nothing) or a stored
    // script situation, which it then disposes of; nothing.
    void (*RunScript)(const CQelString& name, uint64_t callerId) = nullptr;
    void (*RunScriptSituation)(void* situation, uint64_t callerId) = nullptr;

    // Script event parameters; 0, 0x7F000000 and 0.0.
    int32_t (*GetEventInteger)(CScriptEvent* event, int index) = nullptr;
    uint64_t (*GetEventObjectID)(CScriptEvent* event, int index) = nullptr;
    float (*GetEventFloat)(CScriptEvent* event, int index) = nullptr;

    // Factions; every load fails (0) and nothing is created.
    int (*LoadFactionsFromSaveGame)(CFactionManager* factions, CResGFF* gff, CResList* list) = nullptr;
    int (*LoadReputationsFromSaveGame)(CFactionManager* factions, CResGFF* gff, CResList* list) = nullptr;
    int (*LoadFactions)(CFactionManager* factions) = nullptr;
    void (*LoadReputations)(CFactionManager* factions) = nullptr;
    void (*CreateDefaultFactions)(CFactionManager* factions) = nullptr;

    // Party table: users of the "GAMEINPROGRESS:" source; nothing.
    void (*AddGameInProgress)() = nullptr;
    void (*RemoveGameInProgress)() = nullptr;
    // After a saved game's module runs: the primary player loaded and the
    // party created; nothing.
    void (*LoadPrimaryPlayerAndCreateParty)(CQVSPlayer* player) = nullptr;
    // Puts the player's creature into the module's area; 0.
    int (*MovePlayerToArea)(CQVSPlayer* player) = nullptr;
    // Clears the player's per-game state and forgets its creature; nothing.
    void (*ClearPlayerOnDestroyGame)(CQVSPlayer* player) = nullptr;

    // Creatures: 1 when the creature loaded from the struct; 0.
    int (*LoadCreature)(CQVSCreature* creature, CResGFF* gff, CResStruct* s, int restore) = nullptr;
    // Sets the mark its spawn-in perception pass tests; nothing.
    void (*SetSpawnedIn)(CQVSCreature* creature) = nullptr;

    // Saving: 1 when a character was stored (null: nothing to store, which
    // is no failure). The module store and the autosave: 1 when written,
    // 0 when a write failed (what was there before is kept).
    int (*StorePlayerCharacters)() = nullptr;
    int (*StoreCurrentModule)() = nullptr;
    int (*DoPCAutosave)(const CQelString& name, C2DA* table) = nullptr;

    // Free bytes of the folder an alias path names; 1 when they could be read.
    // Null: the folder's file system is asked.
    int (*GetFreeDiskSpace)(const CQelString& aliasPath, unsigned long long* bytes) = nullptr;
};

extern CQVSModuleServices g_cQVSModuleServices;
