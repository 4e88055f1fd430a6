#pragma once
// What saving and loading games ask of the parts of the program that do not
// offer it yet: the area's object-list writer, creature persistence, the
// factions, the party table and global variables, the server vault, and the
// client's load screen, hints, content packages, portraits and screenshot.
// Whoever provides a call installs it at start-up; a call left null acts as
// absent, with the neutral answer given beside it. Write calls answer 1 on
// success and 0 on failure; a failed write fails the save. Game thread only.
#include <cstdint>
#include <string>

#include "CQelArrayList.h"
#include "CQelString.h"
#include "CResRef.h"

class CERFFile;
class CFactionManager;
class CQelLocString;
class CQVSArea;
class CQVSCreature;
class CQVSPlayer;
class CResGFF;
class MIREL_AUTOSAVE_PARAMS;
struct CResList;
struct CResStruct;

struct CSaveGameServices {
    // Area: writes its object list into the capsule under name and adds the
    // ids of the player creatures it holds to playerIds; 1 (nothing written).
    int (*SaveGIT)(CQVSArea* area, CERFFile* capsule, const CQelString& name,
                   CQelArrayList<uint64_t>* playerIds) = nullptr;

    // Creatures: every saved field into the struct; 1 (nothing written).
    int (*SaveCreature)(CQVSCreature* creature, CResGFF* gff, CResStruct* s) = nullptr;
    void (*ClearAllActions)(CQVSCreature* creature) = nullptr;  // nothing
    void (*DumpToLog)(CQVSCreature* creature) = nullptr;        // nothing
    // The creature's first and last names; empty names.
    void (*GetCreatureNames)(CQVSCreature* creature, CQelLocString* first, CQelLocString* last) = nullptr;

    // Factions into their lists; 1 (empty lists).
    int (*SaveFactions)(CFactionManager* factions, CResGFF* gff, CResList* list) = nullptr;
    int (*SaveReputations)(CFactionManager* factions, CResGFF* gff, CResList* list) = nullptr;

    // Party table and global variables, written into or read from a folder
    // given as an alias path ("SAVES:000005 - test\\"); writes answer 1
    // (nothing written), reads nothing.
    int (*SavePartyTable)(const CQelString& folder) = nullptr;
    int (*SavePartyTableInfo)(const CQelString& folder) = nullptr;
    void (*LoadPartyTableInfo)(const CQelString& folder) = nullptr;
    int (*SaveGlobalVariables)(const CQelString& folder) = nullptr;
    void (*LoadGlobalVariables)(const CQelString& folder) = nullptr;
    // Members and inventory into the table; nothing.
    void (*UpdatePartyMembersAndInventory)() = nullptr;
    // The next placement of the party keeps the members where the save put them; nothing.
    void (*SetKeepPartyPlacement)() = nullptr;
    uint32_t (*GetTimePlayed)() = nullptr;  // 0 seconds
    uint8_t (*GetCheatUsed)() = nullptr;    // 0
    uint32_t (*GetSaveNumber)() = nullptr;  // 0

    // Every player learns that a save began (0) or ended (1); nothing.
    void (*SendSaveGameStatus)(int status) = nullptr;

    // Players: the character into the server vault; 1.
    int (*SaveServerCharacter)(CQVSPlayer* player) = nullptr;
    // The name of the area of the player's creature in the player's language; "".
    CQelString (*GetPlayerAreaName)(CQVSPlayer* player) = nullptr;

    // Client application.
    uint8_t (*GetGameplayHint)() = nullptr;        // 0
    uint8_t (*GetStoryHint)(int index) = nullptr;  // 0
    // Content package names 1 to 6; "".
    CQelString (*GetLiveContentName)(int index) = nullptr;
    // The portrait of a party slot: the client twin's, else the server
    // creature's; the empty name.
    CResRef (*GetPortrait)(int slot, CQVSCreature* creature) = nullptr;
    // Load music, movies, start waypoint and status summary; nothing.
    void (*FillAutosaveParams)(const CQelString& module, MIREL_AUTOSAVE_PARAMS* params) = nullptr;
    // Puts the game camera in its screenshot position and writes the
    // screenshot to stem plus the picture's extension (a real path); 1
    // (no screenshot).
    int (*WriteScreenshot)(const std::string& stem) = nullptr;
    void (*SetSoundMode)(int mode) = nullptr;                    // nothing
    void (*ResetDriveAcceleration)() = nullptr;                  // nothing
    void (*ShowLoadScreen)(const CQelString& module) = nullptr;  // nothing
    void (*HideLoadScreen)() = nullptr;                          // nothing
    // Rumble 0 and paused for an autosave; nothing.
    void (*StopRumble)() = nullptr;
    // Draws the GUI and updates the screen once; nothing.
    void (*DrawGui)() = nullptr;
    // The share of a load stage (index 0 to 4) on the client load bar; nothing.
    void (*SetLoadStep)(int index, int weight) = nullptr;
};

extern CSaveGameServices g_cSaveGameServices;
