#pragma once
#include <cstdint>

#include "CQVMessage.h"
#include "CQelString.h"
#include "Vector.h"

class CLastUpdateObject;
class CQVCCMessageData;
class CQVSArea;
class CQVSCreature;
class CQVSItem;
class CQVSObject;
class CQVSPlayer;
class CQVSPlayerLastUpdateObject;
class CQVSPlayerLUOInventory;
struct CQVSPlayerLUOSortedObjectList;
class CItemRepository;
class CLastUpdatePartyObject;
class CCombatInformation;
class CQelLocString;
class CQVLevelStats;
struct SJournalEntry;
class CResRef;
template <class T>
class CQelArrayList;
class CLoopingVisualEffect;
struct CLastUpdateVisualEffect;

// While set, damage messages carry the damage producer's debug text.
extern int g_bEnableCombatDebugging;
// Switches of the saving-throw and movement-speed debugging texts, set by
// the developer commands.
extern int g_bEnableSavingThrowDebugging;
extern int g_bEnableMovementSpeedDebugging;

// The server's message object, over the shared body codec: it stamps and
// sends every server-to-player frame and writes and reads the server forms of
// object ids and localized strings, and reads the player's frames. Senders
// of families not built yet report 0. Game thread only.
//
// A server-to-player frame is 'P', a major, a minor and the body; the body
// is written after the three header bytes CreateWriteMessage reserves.
class CQVSMessage : public CQVMessage {
public:
    static constexpr uint32_t kNoStringRef = 0xFFFFFFFFu;
    // The string's own text for a player of the language: the player's
    // language, language 0, the module language, then its first text.
    static bool SelectOwnText(const CQelLocString& text, int language, int moduleLanguage, uint8_t gender,
                              CQelString* out);

    CQVSMessage();
    ~CQVSMessage() override;

    // An object id on the wire is 8 bytes; the server sends its ids with bit
    // 31 set (the client's form), all but the invalid id, and reads an id
    // back by keeping bits 0 to 30.
    void WriteOBJECTIDServer(uint64_t id);
    uint64_t ReadOBJECTIDServer();

    // Stamps 'P', major and minor into bytes 0 to 2 of the frame and sends
    // it through the server's net layer; the net layer's result, 0 without a
    // server or a paired client. Length 0 sends the 3-byte header alone; a
    // null frame, or one too short for the header, sends nothing (0).
    int SendServerToPlayerMessage(uint32_t playerId, uint8_t major, uint8_t minor, uint8_t* frame,
                                  uint32_t length);
    // The text for the write message's player (then language 0, the module
    // language, the first stored text) as BOOL 0 and the text; else, with a
    // string reference, BOOL 1, the gender as a BYTE and the reference as a
    // DWORD; else BOOL 0 and the empty text. Nothing without a server.
    void WriteCQelLocStringServer(CQelLocString& text, uint8_t gender);
    // Both strings resolved for the player, joined with one blank when both
    // are non-empty. 1; 0 with out empty without a server.
    int GetLocStringServer(uint32_t playerId, CQelLocString& first, CQelLocString& second, CQelString& out,
                           uint8_t gender);
    // The string's own text for the player (no time), else the talk table's
    // text with the spoken length of its sound added to seconds. 1; 0 with
    // out empty and seconds 0 without a server.
    int GetLocStringServerTime(uint32_t playerId, CQelLocString& text, CQelString& out, float& seconds,
                               uint8_t gender);

    // A 'p' frame of that player: checked, its sender found and its body
    // handed to the handler of its major (the second byte); the minor is
    // the third. 0 when the frame was rejected or its major is not handled.
    virtual int HandlePlayerToServerMessage(uint32_t playerId, uint8_t* frame, uint32_t size);
    // An 's' frame of a connection the net layer marks as administrator:
    // "Echo", the "ServerStatus" questions, "Module" load, run and save,
    // "Control" say, and lines of server options. 1 when a command or at
    // least one option line took effect (a load once a name follows,
    // whether or not it was found), else 0.
    virtual int HandleServerAdminToServerMessage(uint32_t playerId, uint8_t* frame, uint32_t size);
    // Splits "group.name value": 3 with all three parts, 2 when the text
    // ends after a non-empty name, 1 for a group without a '.', 0 when a
    // blank comes before the first '.', a second '.' before the blank, or
    // nothing follows the blank. Parts not found are "".
    static int GetTokenPair(const uint8_t* text, uint32_t length, CQelString& group, CQelString& name,
                            CQelString& value);
    // 'S' and the text to the administrator (or every administrator).
    virtual int SendServerToServerAdminMessage(uint32_t playerId, const CQelString& text);
    // "ServerStatus.ModuleList <count>" and a line per module file.
    virtual int SendServerToServerAdminModuleList(uint32_t playerId);
    // 1 when the text at the cursor begins with word (and, with withDot,
    // a '.' follows); the cursor then moves past them and length shrinks.
    // 0 and the cursor left alone otherwise.
    static int ParseToken(const char* word, uint8_t** cursor, uint32_t& length, int withDot);
    // The text must begin with a blank; out becomes the rest. With a
    // non-zero maxLength the rest must hold 1 to maxLength characters.
    static int ParseGetString(const uint8_t* text, uint32_t length, CQelString& out, uint32_t maxLength);

    // The readers of the player's frames, one per major. Each reads its
    // whole body first and acts only when nothing was short and, unless it
    // says otherwise, nothing was left over; 1 when handled, 0 when refused.
    int HandlePlayerToServerServerStatusMessage(CQVSPlayer* player, uint8_t minor);
    int HandlePlayerToServerAreaMessage(CQVSPlayer* player, uint8_t minor);
    int HandlePlayerToServerGoldMessage(CQVSPlayer* player, uint8_t minor);
    int HandlePlayerToServerChatMessage(CQVSPlayer* player, uint8_t minor);
    int HandlePlayerToServerDialogMessage(CQVSPlayer* player, uint8_t minor);
    int HandlePlayerToServerCharacterSheetMessage(CQVSPlayer* player, uint8_t minor);
    int HandlePlayerToServerQuickChatMessage(CQVSPlayer* player, uint8_t minor);
    int HandlePlayerToServerPlayerDeath(CQVSPlayer* player, uint8_t minor);
    int HandlePlayerToServerCharacterDownload(CQVSPlayer* player, uint8_t minor);
    int HandlePlayerToServerShutDownServer();
    int HandlePlayerToServerPlayModuleCharacterList(CQVSPlayer* player, uint8_t minor);
    // The families of the player's commands, sessions and developer edits.
    // The session readers (login, module, character list, journal, level-up,
    // map pins) live in CQVSMessageSession.cpp; the object edits (major 5) in
    // CQVSMessageObjectEdits.cpp and the developer commands (major 15) in
    // CQVSMessageCheat.cpp. Object edits and every developer command but
    // healing, invulnerability and the debug-mode switch act only in debug
    // mode; healing and invulnerability only while the settings enable
    // cheats; the debug-mode switch only for an administrator.
    virtual int HandlePlayerToServerLoginMessage(CQVSPlayer* player, uint8_t minor);
    virtual int HandlePlayerToServerModuleMessage(CQVSPlayer* player, uint8_t minor);
    virtual int HandlePlayerToServerGameObjectUpdate(CQVSPlayer* player, uint8_t minor);
    virtual int HandlePlayerToServerInputMessage(CQVSPlayer* player, uint8_t minor);
    virtual int HandlePlayerToServerInventoryMessage(CQVSPlayer* player, uint8_t minor);
    virtual int HandlePlayerToServerGuiInventoryMessage(CQVSPlayer* player, uint8_t minor);
    virtual int HandlePlayerToServerParty(CQVSPlayer* player, uint8_t minor);
    virtual int HandlePlayerToServerCheatMessage(CQVSPlayer* player, uint8_t minor);
    virtual int HandlePlayerToServerCharListMessage(CQVSPlayer* player, uint8_t minor);
    virtual int HandlePlayerToServerGuiContainerMessage(CQVSPlayer* player, uint8_t minor);
    virtual int HandlePlayerToServerJournalMessage(CQVSPlayer* player, uint8_t minor);
    virtual int HandlePlayerToServerLevelUpMessage(CQVSPlayer* player, uint8_t minor);
    virtual int HandlePlayerToServerMapPinMessage(CQVSPlayer* player, uint8_t minor);
    // ---- The player's commands (CQVSMessageInput.cpp, CQVSMessageItemRequests.cpp,
    // CQVSMessageParty.cpp): input minors 1, 29, 33 and 34; each 1 when it acted ----
    int HandlePlayerToServerInputWalkToWaypoint(CQVSPlayer* player);
    int HandlePlayerToServerInputDriveControl(CQVSPlayer* player);
    int HandlePlayerToServerInputAbortDriveControl(CQVSPlayer* player);
    int HandlePlayerToServerInputCancelGuiTimingEvent(CQVSPlayer* player);

    // Senders the readers answer through; each 1 when sent. A chat line
    // goes by type (talk, shout, whisper, tell, server tell, party, silent
    // talk or shout) to the players who hear it; targetPlayerId serves tell
    // and server tell.
    virtual int SendServerToPlayerChatMessage(uint8_t type, uint64_t speakerId, const CQelString& text,
                                              uint32_t targetPlayerId, const CQelString& firstName);
    virtual int SendServerToPlayerQuickChatMessage(uint64_t speakerId, uint16_t quickChatId);
    // To playerId (CNetLayer::PLAYERID_ALL_PLAYERS: everyone) about one player.
    virtual int SendServerToPlayerPlayerList_Add(uint32_t playerId, CQVSPlayer* about);
    virtual int SendServerToPlayerPlayerList_All(CQVSPlayer* player);
    // Major 21 minor 2: the player may not open that creature's sheet.
    virtual int SendServerToPlayerGUICharacterSheet_NotPermitted(uint32_t playerId, uint64_t creatureId);
    // Major 43 minor 2: the player's character as a file.
    virtual int SendServerToPlayerCharacterDownloadReply(CQVSPlayer* player);
    // Major 43 minor 3: the character saved into the vault, with its file
    // name and whether it now lives in the player's own folder.
    virtual int SendServerToPlayerCharacterDownloadFail(CQVSPlayer* player);

    // ---- Session control: logins, the module, characters, journal, level-up
    // and map pins (CQVSMessageSession.cpp) ----
    int HandlePlayerToServerMapPinSetMapPinAt(CQVSPlayer* player);
    int HandlePlayerToServerMapPinDestroyMapPin(CQVSPlayer* player);
    int HandlePlayerToServerMapPinChangePin(CQVSPlayer* player);
    // The level-up request's body; 0 when it was short or too long.
    int ReadLevelUpRequest(CQVSCreature* creature, CQVLevelStats* record);

    // ---- Character lists (CQVSMessageCharList.cpp) ----
    // Major 17 minor 4: one character as a file, by source (1 by name, 4
    // the module's player list element, 5 the player's own vault folder).
    virtual int SendServerToPlayerUpdateCharResponse(CQVSPlayer* player, uint8_t source, const CResRef& file);

    // ---- Examine, journal and debug panels (CQVSMessageExamine.cpp,
    // CQVSMessageJournalSenders.cpp) ----
    virtual int SendServerToPlayerExamineGui_ItemData(CQVSPlayer* player, uint64_t itemId);
    virtual int SendServerToPlayerExamineGui_CreatureData(CQVSPlayer* player, uint64_t creatureId);
    virtual int SendServerToPlayerExamineGui_PlaceableData(CQVSPlayer* player, uint64_t id);
    virtual int SendServerToPlayerExamineGui_MineData(CQVSPlayer* player, uint64_t objectId,
                                                      CQVSCreature* examiner, int flag);
    virtual int SendServerToPlayerExamineGui_DoorData(CQVSPlayer* player, uint64_t id);
    // The difficulty category of disarming: 4 when not disarmable or above
    // 65, else 0 to 4 by how far the rank (plus 5, 10, 15, 20) reaches.
    static uint8_t MineDifficultyCategory(int disarmable, int disarmDC, int rank);
    // 1 when writing the string for the message's language player would
    // send something.
    int HasValidString(CQelLocString& text, uint8_t gender);
    virtual int SendServerToPlayerJournalAddWorld(CQVSPlayer* player, int32_t id, const CQelString& first,
                                                  const CQelString& second, uint32_t day, uint32_t time);
    virtual int SendServerToPlayerJournalAddWorldStrref(CQVSPlayer* player, uint32_t first, uint32_t second,
                                                        uint32_t day, uint32_t time);
    virtual int SendServerToPlayerJournalDeleteWorld(CQVSPlayer* player, int32_t id);
    virtual int SendServerToPlayerJournalDeleteWorldStrref(CQVSPlayer* player, uint32_t reference);
    virtual int SendServerToPlayerJournalDeleteWorldAll(CQVSPlayer* player);
    // Major 28 minor 9: the whole journal, the pending changes, or that
    // nothing is needed.
    virtual int SendServerToPlayerJournalFullUpdate(CQVSPlayer* player);
    int SendServerToPlayerJournalFullUpdateNotNeeded(CQVSPlayer* player);
    // The quest's fields whose bit is set in mask (every one with 0x8000).
    void WriteJournalFields(SJournalEntry& entry, uint16_t mask);
    virtual int SendServerToPlayerDebugInfo_Creature(CQVSPlayer* player, uint64_t id);
    virtual int SendServerToPlayerDebugInfo_Item(CQVSPlayer* player, uint64_t id);
    virtual int SendServerToPlayerDebugInfo_Placeable(CQVSPlayer* player, uint64_t id);
    virtual int SendServerToPlayerDebugInfo_Area(CQVSPlayer* player, uint64_t id);

    // Each returns 1 when sent; 0 here.
    virtual int SendServerToPlayerShutDownServer(uint32_t playerId, uint32_t seconds);
    // Every player learns the module's new pause bits and whether they were set.
    virtual int SendServerToPlayerModule_SetPauseState(uint8_t bits, int on);
    virtual int SendServerToPlayerLoadBar_EndStallEvent(int kind, int errorCode);
    // Major 1: the server mode as the minor (mode 0 gives 2, 1 gives 1, 2
    // gives 3; another mode sends nothing). playerId may be
    // CNetLayer::PLAYERID_ALL_PLAYERS.
    virtual int SendServerToPlayerServerStatus_Status(uint32_t playerId);
    // playerId may be CNetLayer::PLAYERID_ALL_SERVERADMINS.
    virtual int SendServerToServerAdminServerStatus(uint32_t playerId);
    virtual int SendServerToPlayerCharList(CQVSPlayer* player);
    virtual int SendServerToPlayerGameObjUpdate(CQVSPlayer* player);
    virtual int SendServerToPlayerGameObjUpdate_ObjControl(CQVSPlayer* player, uint64_t objectId);
    virtual int SendServerToPlayerLogin_NeedCharacter(CQVSPlayer* player);
    // Logins and the player lists.
    // playerId may be CNetLayer::PLAYERID_ALL_SERVERADMINS.
    virtual int SendServerToServerAdminPlayerList(uint32_t playerId);
    // Every player learns that the player of that id left.
    virtual int SendServerToPlayerPlayerList_Delete(uint32_t leavingPlayerId);
    virtual int SendServerToPlayerLogin_Confirm(CQVSPlayer* player);
    virtual int SendServerToPlayerModule_Info(CQVSPlayer* player);
    // classes and classLevels hold classCount (at most 2) entries.
    virtual int SendServerToPlayerLogin_CharacterQuery(CQVSPlayer* player, uint8_t classCount,
                                                       const int32_t* classes, const uint8_t* classLevels,
                                                       uint32_t experience);
    virtual int SendServerToPlayerModule_ExportReply(CQVSPlayer* player);
    virtual int SendServerToPlayerPlayModuleCharacterListResponse(uint32_t playerId, uint64_t creatureId,
                                                                  int flag);
    // Area music and ambient sound; day is 1 for the day track, 0 for the night.
    virtual int SendServerToPlayerAmbientMusicPlay(uint32_t playerId, int on);
    virtual int SendServerToPlayerAmbientMusicSetDelay(uint32_t playerId, int milliseconds);
    virtual int SendServerToPlayerAmbientMusicChangeTrack(uint32_t playerId, int day, int track, int flag);
    virtual int SendServerToPlayerAmbientBattleMusicPlay(uint32_t playerId, int on);
    virtual int SendServerToPlayerAmbientBattleMusicChange(uint32_t playerId, int track);
    virtual int SendServerToPlayerAmbientSoundLoopPlay(uint32_t playerId, int on);
    virtual int SendServerToPlayerAmbientSoundLoopChange(uint32_t playerId, int day, int track);
    virtual int SendServerToPlayerAmbientSoundVolumeChange(uint32_t playerId, int day, int volume);
    // Area weather (kind 1 rain, 2 snow, 255 none) and a visual effect at a
    // point, to that player.
    virtual int SendServerToPlayerArea_Weather(CQVSPlayer* player, uint8_t kind, int started, uint8_t chanceRain);
    virtual int SendServerToPlayerArea_VisualEffect(CQVSPlayer* player, int row, const Vector& position);
    // The area the player's creature is to enter, with its entry point and
    // facing; the client loads it and reports back.
    virtual int SendServerToPlayerArea_ClientArea(CQVSPlayer* player, CQVSArea* area, float x, float y, float z,
                                                  const Vector& orientation, int flag);
    // Journal (major 28): a quest sent whole while the journal screen is
    // open (minor 6), a quest removed while it is open (minor 7) and the
    // notice that a quest changed (minor 12). Each 1 when sent.
    virtual int SendServerToPlayerJournalAddQuest(CQVSPlayer* player, const CQelString& tag, int state,
                                                  uint32_t priority, uint16_t picture, int end, uint32_t day,
                                                  uint32_t time, CQelLocString& name, CQelLocString& text,
                                                  int plotIndex, int planet, int experience);
    virtual int SendServerToPlayerJournalRemoveQuest(CQVSPlayer* player, const CQelString& tag);
    virtual int SendServerToPlayerJournalUpdated(CQVSPlayer* player, int notify, int end, CQelLocString& name);

    // ---- Last-update records (CQVSMessageLastUpdate.cpp) ----
    // Stores the object's values of every group whose bit is set; the
    // object kind always. player may be null (no reputation, no perception).
    void UpdateLastUpdateObject(CQVSPlayer* player, CQVSObject* object, CLastUpdateObject* record,
                                uint32_t mask);
    // Creatures: the appearance items, type and bytes and the sound set;
    // the names too with bit 0x400.
    void UpdateLastUpdateObjectAppearance(CQVSObject* object, CLastUpdateObject* record, uint32_t appearanceMask);
    // Creatures: the appearance bits whose live value differs; 0 otherwise.
    uint32_t ComputeAppearanceUpdateRequired(CQVSObject* object, CLastUpdateObject* record);
    static void AssignVisualEffectLists(CQelArrayList<CLastUpdateVisualEffect*>& record,
                                        const CQelArrayList<CLoopingVisualEffect*>& object);
    // 1 when every copy matches a live effect and every live effect a copy.
    static int CompareVisualEffectLists(const CQelArrayList<CLastUpdateVisualEffect*>& record,
                                        const CQelArrayList<CLoopingVisualEffect*>& object);
    static void AssignCreatureLists(const CQelArrayList<uint64_t>& source, CQelArrayList<uint64_t>& record);
    // 1 when the creature's perception list differs from the record's.
    static int ComputeVisibilityLists(CQVSCreature* creature, CQVSPlayerLastUpdateObject* record);
    static void UpdateLastUpdateVisibilityList(CQVSCreature* creature, CQVSPlayerLastUpdateObject* record);

    // ---- Object update records (CQVSMessageObjectUpdate.cpp) ----
    // Makes, fills and announces ('A') the record of an object the player's
    // client learns of, added at the head of the player's list.
    CLastUpdateObject* CreateNewLastUpdateObject(CQVSPlayer* player, CQVSObject* object, uint32_t& changeMask,
                                                 uint32_t& appearanceMask);
    uint32_t ComputeUpdateRequired(CQVSPlayer* player, CQVSObject* object, CLastUpdateObject* record,
                                   int isOwnObject);
    // 'P' when due, then 'U'. Nothing without a player object.
    void WriteGameObjUpdate_UpdateObject(CQVSPlayer* player, CQVSObject* object, CLastUpdateObject* record,
                                         uint32_t changeMask, uint32_t appearanceMask);
    void WriteGameObjUpdate_UpdateAppearance(CQVSCreature* creature, CLastUpdateObject* record,
                                             uint32_t appearanceMask);
    void WriteGameObjUpdate_WriteInventorySlotAdd(CQVSCreature* creature, CQVSItem* item, uint32_t slot);
    void WriteGameObjUpdate_WriteInventorySlotDelete(CQVSCreature* creature, uint32_t slot);
    // 'D' for the record's object; gone tells the client the object left
    // the world rather than the player's sight.
    void WriteGameObjUpdate_DeleteObject(CLastUpdateObject* record, int gone);
    void AddDoorAppearanceToMessage(CQVSObject* door);
    void AddPlaceableAppearanceToMessage(CQVSObject* placeable);
    void AddItemAppearanceToMessage(CQVSItem* item);
    void AddActiveItemPropertiesToMessage(CQVSItem* item, CQVSCreature* creature);
    void AddTriggerGeometryToMessage(CQVSObject* trigger);

    // ---- The player's own creature, record 'I' (CQVSMessagePlayerUpdate.cpp) ----
    void TestPlayerUpdateDifferences(CQVSPlayer* player, CQVSPlayerLastUpdateObject* last,
                                     CLastUpdateObject* record, uint32_t& mask);
    void WriteGameObjUpdate_PlayerUpdate(CQVSPlayer* player, CQVSPlayerLastUpdateObject* last,
                                         CLastUpdateObject* record, uint32_t mask);
    void StoreValuesInLastPlayerUpdateObject(CQVSPlayer* player, CQVSPlayerLastUpdateObject* last,
                                             CLastUpdateObject* record, uint32_t mask);
    static uint16_t ComputeLastUpdate_GuiSkills(CQVSCreature* creature);
    static uint16_t ComputeLastUpdate_PlayerState(CQVSCreature* creature);
    static uint8_t ComputeLastUpdate_AssociateState(CQVSCreature* creature);
    static int ComputeLastUpdate_GuiFeats(CQVSCreature* creature, CQVSPlayerLastUpdateObject* last);
    static int ComputeLastUpdate_GuiKnownSpells(CQVSCreature* creature, CQVSPlayerLastUpdateObject* last);
    static int ComputeLastUpdate_GuiKnownSpellUses(CQVSCreature* creature, CQVSPlayerLastUpdateObject* last);
    static int ComputeLastUpdate_ActionQueue(CQVSCreature* creature, CQVSPlayerLastUpdateObject* last);
    static int ComputeLastUpdate_CompareSpellLikeAbility(CQVSCreature* creature, CQVSPlayerLastUpdateObject* last);
    void ComputeLastUpdate_WriteSpellLikeAbility(CQVSCreature* creature, CQVSPlayerLastUpdateObject* last);
    static void ComputeLastUpdate_StoreUpdateSpellLikeAbility(CQVSCreature* creature,
                                                              CQVSPlayerLastUpdateObject* last);
    static void UpdateLastUpdateActionQueue(CQVSCreature* creature, CQVSPlayerLastUpdateObject* last);

    // Combat and feedback (CQVSMessageCombat.cpp): the payload laid out for
    // its message type, sent as major 18 with the type as minor; the
    // payload stays the caller's. 0 without a payload and for type 24 or a
    // number outside 1 to 27; 1 unsent for type 17 when integer 2 is 0.
    virtual int SendServerToPlayerCCMessage(uint32_t playerId, uint8_t minor, CQVCCMessageData* data,
                                            void* attackData);
    // The speaker's voice line (major 26 minor 1).
    virtual int SendServerToPlayerVoiceChat_Play(CQVSPlayer* player, uint64_t speakerId, uint8_t line);
    // The GUI timing bar of a long action (major 48 minor 1): start 1 with
    // its duration and kind, start 0 to stop it.
    virtual int SendServerToPlayerGuiTimingEvent(CQVSPlayer* player, int start, uint8_t kind, uint32_t duration);
    // An item action of the player's creature was cancelled; the equip
    // cancel answers 1 whether or not it was sent.
    virtual int SendServerToPlayerInventory_PickupCancel(uint32_t playerId, uint64_t itemId);
    virtual int SendServerToPlayerInventory_EquipCancel(uint32_t playerId, uint64_t itemId, uint32_t slot);
    virtual int SendServerToPlayerInventory_DropCancel(uint32_t playerId, uint64_t itemId);
    virtual int SendServerToPlayerInventory_UnequipCancel(uint32_t playerId, uint64_t itemId);

    // ---- The object-update stream, major 5 minor 1 (CQVSMessageGameObjUpdate.cpp) ----
    // Stages of the work-remaining record: how far the budget let the
    // message get; kStageDone when every section ran.
    static constexpr uint8_t kStageDone = 14;
    // A message this size or larger takes no further object or section.
    static constexpr uint32_t kUpdateBudget = 2000;
    // Categories: the player's own object first, then creatures in combat,
    // other creatures, triggers, doors, items, placeables, area effects.
    static constexpr uint32_t kCategoryNever = 255;
    // 1 when built (and sent if not empty); 0 without an object table or a
    // write buffer.
    int SendServerToPlayerGameObjUpdate(CQVSPlayer* player, uint32_t playerId);
    void DeleteLastUpdateObjectsInOtherAreas(CQVSPlayer* player);
    // The candidates ordered by category, then distance, ties in area
    // order; null when there are none. Freed with delete[].
    CQVSPlayerLUOSortedObjectList* SortObjectsForGameObjectUpdate(CQVSPlayer* player, CQVSObject* playerObject,
                                                                  int& count);
    static uint32_t SelectCategoryForGameObject(CQVSObject* object, CQVSObject* playerObject);
    // 1 when it stopped because the message reached the limit.
    int ComputeGameObjectUpdateForCategory(uint32_t category, uint32_t limit, CQVSPlayer* player,
                                           CQVSObject* playerObject, const CQVSPlayerLUOSortedObjectList* candidates,
                                           int count);
    void ComputeGameObjectUpdateForObject(CQVSPlayer* player, CQVSObject* playerObject, uint64_t id);
    static int TestObjectVisible(CQVSObject* object, CQVSObject* viewer);
    void TestObjectUpdateDifferences(CQVSPlayer* player, CQVSObject* object, CLastUpdateObject*& record,
                                     uint32_t& changeMask, uint32_t& appearanceMask);
    void DeleteLastUpdateObjectsForObject(CQVSPlayer* player, uint64_t id);
    void WriteGameObjUpdate_MajorGUIPanels(CQVSPlayer* player);
    void WriteGameObjUpdate_MinorGUIPanels(CQVSPlayer* player);
    void WriteGameObjUpdate_PartyAIState(CQVSPlayer* player);
    void WriteGameObjUpdate_WorkRemaining(CQVSObject* playerObject, CQVSArea* area, uint8_t stage, uint8_t total);
    // 1 when the equipment slot 1 << slot of the panel creature differs from
    // what the inventory panel was last sent.
    int ComputeInventoryUpdateRequired(CQVSPlayer* player, uint32_t slot);
    // The creature whose panels the client shows: the player's object, or
    // the party member the in-game GUI shows instead; null for none.
    static CQVSCreature* GetPanelCreature(CQVSPlayer* player);

    // ---- Panels: inventory lists and party bar (CQVSMessageInventory.cpp) ----
    // Brings the sent list of that kind in step with the items, writing
    // 'G' letter 'A' / 'U' / 'D' for each difference.
    void WriteRepositoryUpdate(CQVSPlayer* player, CQVSObject* owner, CItemRepository* items,
                               CQVSPlayerLUOInventory* sent, uint8_t list, char letter);
    void WriteItemListUpdate(CQVSObject* owner, const CQelArrayList<uint64_t>& items, CQVSPlayerLUOInventory* sent,
                             uint8_t list, char letter);
    void UpdateLastUpdateInventory(CQVSPlayer* player, uint32_t slot);
    void TestPartyObjectUpdateDifferences(CQVSPlayer* player, CQVSCreature* member, CLastUpdatePartyObject** record,
                                          uint32_t* mask);
    static void StoreValuesInLastUpdatePartyObject(CQVSCreature* playerCreature, CLastUpdatePartyObject* record,
                                                   CQVSCreature* member, uint32_t mask);

    // ---- Character sheet, record 'G' 'S' (CQVSMessageCharSheet.cpp) ----
    void WriteGameObjUpdate_CharacterSheet(CQVSPlayer* player, uint32_t mask);
    // The combat summary section of the sheet: the off-hand values only with
    // an off-hand weapon, each modifier's race and good-evil conditions only
    // when they narrow it.
    void WriteCombatInformation(const CCombatInformation& combat);
    // ---- Catalogue of server-to-player messages (CQVSMessageCatalogue*.cpp) ----
    // Change flags of the module time message.
    enum TimeFlags : uint8_t { TIME_DAY_STATE = 0x01, TIME_HOUR = 0x02, TIME_DAY = 0x04, TIME_MONTH = 0x08, TIME_YEAR = 0x10 };
    // Takes the body written since CreateWriteMessage and sends it.
    int SendWrittenMessage(uint32_t playerId, uint8_t major, uint8_t minor);
    int SendEmptyMessage(uint32_t playerId, uint8_t major, uint8_t minor);
    int SendObjectIdMessage(uint32_t playerId, uint8_t major, uint8_t minor, uint64_t id);
    // dayState 1 day, 2 night, 3 dawn, 4 dusk; stateTime goes with dawn and dusk.
    virtual int SendServerToPlayerModuleUpdate_Time(CQVSPlayer* player, uint8_t flags, uint8_t dayState,
                                                    uint32_t stateTime, uint8_t hour, uint8_t day, uint8_t month,
                                                    uint32_t year);
    virtual int SendServerToPlayerModule_Loading(CQVSPlayer* player);
    virtual int SendServerToPlayerModule_DumpPlayer(CQVSPlayer* player);
    virtual int SendServerToPlayerModule_StartStartNewModule();
    virtual int SendServerToPlayerModule_EndStartNewModule(int flag);
    // 0 when saving begins, 1 when it ended.
    virtual int SendServerToPlayerModule_SaveGameStatus(uint8_t status);
    // The load-screen row of an area message: the value when in range and
    // not 0, else a random row from 2 up (0 under three rows).
    static uint8_t ChooseLoadScreenRow(int32_t value, int rows);
    // A visual effect on an object (or at the position); beams also carry
    // their source, and the extra value when the object is none.
    virtual int SendServerToPlayerGameObjUpdateVisEffect(CQVSPlayer* player, uint16_t effect, uint64_t objectId,
                                                         uint64_t beamSourceId, uint64_t secondId, uint8_t first,
                                                         uint8_t second, const Vector& position, float extra);
    // Every player that knows the creature; 1.
    virtual int SendServerToAllPlayersCreatureUpdate_StripEquippedItems(uint64_t creatureId);
    virtual int SendServerPlayerItemUpdate_DestroyItem(CQVSPlayer* player, uint64_t itemId);
    // An item a script made on the floor, with its appearance and properties.
    virtual int SendServerToPlayerItemScriptAdd(CQVSPlayer* player, CQVSItem* item);
    void WritePlayerListEntry(CQVSPlayer* about);
    virtual int SendServerToPlayerInventory_Drop(uint32_t playerId, uint64_t itemId);
    virtual int SendServerToPlayerInventory_Pickup(uint32_t playerId, uint64_t itemId);
    virtual int SendServerToPlayerInventory_Unequip(uint32_t playerId, uint64_t itemId, int first, int second);
    // 1 whether or not it was sent.
    virtual int SendServerToPlayerInventory_LearnScroll(uint32_t playerId, uint64_t itemId);
    // Minor 1 the whole list, 3 a member added, 4 one removed; excludedId
    // (the recipient's own creature) is neither counted nor written.
    virtual int SendServerToPlayerParty_List(CQVSPlayer* player, uint8_t minor, const uint64_t* ids, int count,
                                             uint64_t excludedId);
    virtual int SendServerToPlayerCheatNasty(uint32_t playerId, uint64_t objectId);
    virtual int SendServerToPlayerCheatDebugMode(int on);
    virtual int SendServerToPlayerCamera_ChangeLocation(CQVSPlayer* player, uint8_t flags, float first, float second,
                                                        float third, uint8_t fourth);
    virtual int SendServerToPlayerCamera_SetMode(CQVSPlayer* player, uint8_t mode);
    virtual int SendServerToPlayerSoundObject_Play(uint32_t playerId, uint64_t soundId);
    virtual int SendServerToPlayerSoundObject_Stop(uint32_t playerId, uint64_t soundId);
    virtual int SendServerToPlayerSoundObject_ChangePosition(uint32_t playerId, uint64_t soundId,
                                                             const Vector& position);
    // usesLeft holds 8 entries; those whose bit is set in changeMask are sent.
    virtual int SendServerToPlayerUpdateActiveItemProperties(uint32_t playerId, uint64_t itemId, uint8_t usableBits,
                                                             uint8_t changeMask, const uint8_t* usesLeft);
    virtual int SendServerToPlayerGuiContainerObject_Open(uint32_t playerId, uint64_t containerId, int hasItems);
    virtual int SendServerToPlayerLevelUp_Confirmation(CQVSPlayer* player, int confirmed);
    virtual int SendServerToPlayerMapPinEnabled(CQVSPlayer* player, uint64_t pinId, int enabled);
    virtual int SendServerToPlayerMapPinAdded(CQVSPlayer* player, const Vector& position, const CQelString& note,
                                              uint32_t value);
    // Kind 7 carries c and f, kind 6 c, other kinds f, d and e.
    virtual int SendServerToPlayerSafeProjectileSpell(uint32_t playerId, uint64_t sourceId, uint64_t targetId,
                                                      const Vector& start, const Vector& end, uint32_t a, uint8_t kind,
                                                      uint32_t c, uint8_t d, uint8_t e, uint8_t f, uint32_t g,
                                                      int32_t h);
    virtual int SendServerToPlayerSafeProjectileProjectile(uint32_t playerId, uint64_t sourceId, uint64_t targetId,
                                                           const Vector& start, const Vector& end, uint32_t a,
                                                           uint8_t b, int32_t c, uint8_t d, uint8_t e, int32_t f);
    // To the player of a player character only; kind 0 with both flags and
    // the value, kind 1 the text alone. 1 when nothing is to be sent.
    virtual int SendServerToPlayerPopUpGUIPanel(uint64_t objectId, int kind, int first, int second, int32_t value,
                                                const CQelString& text);
    virtual int SendServerToPlayerDestroyDeathGUI(uint32_t playerId);
    // Kind 1 module load, 2 saving, 3 loading a saved game.
    virtual int SendServerToPlayerLoadBar_StartStallEvent(uint32_t kind);
    virtual int SendServerToPlayerLoadBar_UpdateStallEvent(uint32_t done, uint32_t total);
    // Operation 1 load, 2 save.
    virtual int SendServerToPlayerSaveLoad_Status(CQVSPlayer* player, uint8_t operation, uint32_t status);
    // Tokens below 10 are the talk table's own and never sent (0).
    virtual int SendServerToPlayerSetCustomToken(uint32_t playerId, int32_t number, const CQelString& value);
    // Stores a token of 10 or more in the talk table and sends it to each
    // player that has a game object; 0 for a lower number.
    int SetCustomToken(int32_t number, const CQelString& value);
    // Every token from 10 up; 1 without any.
    virtual int SendServerToPlayerSetCustomTokenList(CQVSPlayer* player);
    int SendAmbientMessage(uint32_t playerId, uint8_t minor, int withFlag, int flag, int withValue, int32_t value);

    // ---- Chat delivery (CQVSMessageChat.cpp) ----
    enum ChatType : uint8_t {
        CHAT_TALK = 1,
        CHAT_SHOUT = 2,
        CHAT_WHISPER = 3,
        CHAT_TELL = 4,
        CHAT_SERVER_TELL = 5,
        CHAT_PARTY = 6,
        CHAT_STRREF_TALK = 8,
        CHAT_STRREF_SHOUT = 9,
        CHAT_STRREF_WHISPER = 10,
        CHAT_SILENT_TALK = 13,
        CHAT_SILENT_SHOUT = 14
    };
    // A speak command's talk volume as a chat type: 0 talk, 1 whisper, 2
    // shout, 3 silent talk, 4 silent shout, else talk; and for a string
    // reference: 2 shout, 1 whisper, else talk.
    static uint8_t ChatTypeOfVolume(int volume);
    static uint8_t StrRefChatTypeOfVolume(int volume);
    // 1 when the player's object stands in the speaker's area at most the
    // distance away.
    static int IsPlayerWithin(CQVSPlayer* player, CQVSObject* speaker, float distance);
    // Types 8 to 10: a talk-table line to the players in range or to all.
    virtual int SendServerToPlayerChatStrRefMessage(uint8_t type, uint64_t speakerId, uint32_t stringRef);
    // A conversation one-liner (type 8) to the players within talk range:
    // listed players with minor 12, the others with 11 unless exclusive.
    virtual int SendServerToPlayerChatMultiLangMessage(uint8_t type, uint64_t speakerId, CQelLocString& text,
                                                       uint64_t listenerId, uint8_t gender, const uint32_t* playerIds,
                                                       int playerCount, int exclusive, const CResRef& sound,
                                                       uint64_t objectId, int32_t value);
    // An object's sound to every player within talk range; 1 when all sent.
    int SendServerToPlayerAIActionPlaySoundNear(uint64_t objectId, const CQelString& sound);
    virtual int SendServerToPlayerChat_Talk(uint32_t playerId, uint64_t speakerId, const CQelString& text);
    virtual int SendServerToPlayerChat_Shout(uint32_t playerId, uint64_t speakerId, const CQelString& text);
    virtual int SendServerToPlayerChat_Whisper(uint32_t playerId, uint64_t speakerId, const CQelString& text);
    virtual int SendServerToPlayerChat_Tell(uint32_t playerId, uint64_t speakerId, const CQelString& text);
    virtual int SendServerToPlayerChat_ServerTell(uint32_t playerId, const CQelString& text);
    virtual int SendServerToPlayerChat_Party(uint32_t playerId, uint64_t speakerId, const CQelString& text);
    virtual int SendServerToPlayerAIActionPlaySound(uint32_t playerId, uint64_t objectId, const CQelString& sound);
    virtual int SendServerToPlayerChat_StrRef(uint32_t playerId, uint8_t minor, uint64_t speakerId,
                                              uint32_t stringRef);
    virtual int SendServerToPlayerChatMultiLang_Helper(uint32_t playerId, uint8_t minor, uint64_t speakerId,
                                                       uint64_t listenerId, CQelLocString& text, uint8_t gender,
                                                       const CResRef& sound, uint64_t objectId, int32_t value);
    virtual int SendServerToPlayerQuickChat(uint32_t playerId, uint64_t speakerId, uint16_t quickChatId);
    int SendPartyChat(CQVSObject* speaker, const CQelString& text);
    int SendSpeakerAndText(uint32_t playerId, uint8_t minor, uint64_t speakerId, const CQelString& text);
    int SendSpeakerDetails(uint32_t playerId, uint8_t minor, uint64_t speakerId, const CQelString& text,
                           int creatureOnly);

    // ---- Combat and feedback bodies (CQVSMessageCombat.cpp) ----
    // 0 for a number that is no message type.
    int WriteCCMessageBody(uint8_t type, const CQVCCMessageData& data);
    void WriteFeedbackBody(const CQVCCMessageData& data);
    void WriteDamageEntries(const CQVCCMessageData& data);
    void WriteIntegerRun(const CQVCCMessageData& data, int first, int last);
    int WriteItemNameIfExists(uint64_t itemId);

    // Registers the senders with the objects, module, saves and actions
    // that ask for them; called when the server starts its services.
    static void InstallServices();
};

