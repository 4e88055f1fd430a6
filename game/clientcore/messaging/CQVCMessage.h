#pragma once
#include <cstdint>
#include <vector>

#include "CQVMessage.h"
#include "Vector.h"

class CClientQelApp;
class CNetLayer;
class CQVCArea;
class CGameObject;
class COzmScene;
class CQVCCreature;
struct CCAppearanceInfo;
class CQVCItem;
class CQVCProjectile;
class CQVCCreatureStats;
struct CCombatInformationNode;
class CQVCObject;
class CQVCLevelUpStats;
class CQVCJournal;
class CQVCWorldJournal;
class CQVCSoundObject;
class CQVCAmbientSound;
class CQelLocString;
struct SJournalEntry;

// Set when the server confirms the login (login minor 5); never cleared.
// Module information is only loaded while it is set.
extern int32_t g_bLoggedIn;
// While set (the default), changed creature model parts are asked for in
// the background instead of being rebuilt at once.
extern int32_t g_bEnableModelRequest;

// The client's message object over the shared body codec: its own forms of
// the object-id and localised-string fields, the senders of every
// player-to-server frame ('p', major, minor, body) and the handlers of every
// server-to-player frame ('P'). The client holds server ids in their client
// form (bit 31 set), so it reads and writes ids unchanged. One object, owned
// by the client application; game thread only.
//
// Handlers take the minor, read the body set by the dispatcher and return 1
// for an accepted body and 0 for a refused one; nobody acts on the result.
class CQVCMessage : public CQVMessage {
public:
    using Handler = int (CQVCMessage::*)(uint8_t minor);
    // Majors 1 to 50 have a table row; any other is refused.
    static constexpr int kNumMajors = 50;
    static constexpr uint64_t kNoObject = 0x7F000000;

    CQVCMessage();
    ~CQVCMessage() override;

    uint64_t ReadOBJECTIDClient();
    void WriteOBJECTIDClient(uint64_t id);
    // A localised string: BOOL is-string-reference; then either BYTE gender
    // and DWORD talk-table reference, fetched for that gender, or a
    // CQelString. The sound outputs are cleared first and filled only from
    // a talk-table entry that was found; soundLength may be null.
    CQelString ReadCQelLocStringClient(CResRef& soundName, float* soundLength);
    CQelString ReadCQelLocStringClient();

    // The layer the player-to-server frames go through and the client
    // application the handlers act on; neither owned. The client's service
    // start sets both.
    void SetNetLayer(CNetLayer* layer) { m_pNetLayer = layer; }
    void SetClientApp(CClientQelApp* app) { m_pClientApp = app; }

    // ---- Server to player (CQVCMessageDispatch.cpp) ----

    // One whole frame, header included: the direction byte must be 'P' and
    // the major must have a handler; the body after the three header bytes
    // becomes the read message. The handler's result, else 0.
    virtual int HandleServerToPlayerMessage(uint32_t playerId, uint8_t* frame, uint32_t size);
    // The handler of a major, null for a refused one (also outside 1 to 50).
    static Handler GetHandler(uint8_t major);

    // Connection and world entry (CQVCMessageConnection.cpp).
    int HandleServerToPlayerServerStatus(uint8_t minor);
    int HandleServerToPlayerLogin(uint8_t minor);
    int HandleServerToPlayerModule(uint8_t minor);
    int HandleServerToPlayerArea(uint8_t minor);
    int HandleServerToPlayerPlayerList(uint8_t minor);
    int HandleServerToPlayerParty(uint8_t minor);
    int HandleServerToPlayerCamera(uint8_t minor);
    int HandleServerToPlayerLoadBar(uint8_t minor);
    int HandleServerToPlayerSetCustomToken(uint8_t minor);

    // Majors whose row only accepts (dialog, quick chat, the play-module
    // character list), the info pop-up (minor 2 only) and the rows that
    // split by minor or drop it.
    int HandleServerToPlayerAcceptedMajor(uint8_t minor);
    int HandleServerToPlayerGuiInfoPopup(uint8_t minor);
    int HandleServerToPlayerMapPin(uint8_t minor);
    int HandleServerToPlayerSafeProjectile(uint8_t minor);
    int HandleServerToPlayerDebugInfoMajor(uint8_t minor);
    int HandleServerToPlayerShutDownMajor(uint8_t minor);
    // The examine messages (major 27): an item's (2), a creature's (3), a
    // placeable's (4) and a door's (6) description shown in the in-game
    // GUI's examine box (CQVCMessageExamine.cpp).
    int HandleServerToPlayerExamineGui(uint8_t minor);

    // The handlers of the object stream, chat and sound
    // (CQVCMessageChat.cpp), inventory, journal and map pins
    // (CQVCMessageJournal.cpp), combat feedback, the module clock and the
    // GUI notices (CQVCMessageModuleGui.cpp). The debug information is read
    // by the kind of object it describes (CQVCMessageOtherMajors.cpp,
    // CQVCMessageDebugInfo.cpp).
    virtual int HandleServerToPlayerGameObjectUpdate(uint8_t minor);
    virtual int HandleServerToPlayerChat(uint8_t minor);
    virtual int HandleServerToPlayerInventory(uint8_t minor);
    virtual int HandleServerToPlayerGuiInventory(uint8_t minor);
    virtual int HandleServerToPlayerCheatMessage(uint8_t minor);
    virtual int HandleServerToPlayerCCMessage(uint8_t minor);
    // When value is not 0: custom token 0 = value, and the reset text of
    // the reference appended to text; 1. 0 and text unchanged for 0.
    int GetSingleCustomTokenStringPart(int value, uint32_t stringRef, CQelString& text);
    virtual int HandleServerToPlayerCombatRound(uint8_t minor);
    virtual int HandleServerToPlayerGUICharacterSheet(uint8_t minor);
    virtual int HandleServerToPlayerSound(uint8_t minor);
    virtual int HandleServerToPlayerActiveItemPropertyUpdate(uint8_t minor);
    virtual int HandleServerToPlayerGuiContainerObjectMessage(uint8_t minor);
    virtual int HandleServerToPlayerVoiceChatMessage(uint8_t minor);
    virtual int HandleServerToPlayerJournalMessage(uint8_t minor);
    virtual int HandleServerToPlayerLevelUpMessage(uint8_t minor);
    virtual int HandleServerToPlayerGuiQuickbar(uint8_t minor);
    virtual int HandleServerToPlayerMapPinEnabled();
    virtual int HandleServerToPlayerMapPinReferenceNumber();
    virtual int HandleServerToPlayerDebugInfo();
    // The debug-information bodies after the object id, by the object's
    // kind: each reads its body and writes its block of lines to the
    // message history; 1 when the block was written, 0 for an overflowing
    // body, an object the client does not hold or no in-game GUI
    // (CQVCMessageDebugInfo.cpp).
    int HandleServerToPlayerDebugInfo_Creature(uint64_t id);
    int HandleServerToPlayerDebugInfo_Item(uint64_t id);
    int HandleServerToPlayerDebugInfo_Placeable(uint64_t id);
    virtual int HandleServerToPlayerSafeProjectileSpell();
    virtual int HandleServerToPlayerSafeProjectileProjectile();
    virtual int HandleServerToPlayerPopUpGUIPanel(uint8_t minor);
    virtual int HandleServerToPlayerAmbient(uint8_t minor);
    virtual int HandleServerToPlayerCharacterDownload(uint8_t minor);
    virtual int HandleServerToPlayerSaveLoad(uint8_t minor);
    virtual int HandlePlayerToServerShutDownServer();
    virtual int HandleServerToPlayerGuiTimingEvent(uint8_t minor);
    virtual int HandleServerToPlayerModuleUpdate_Time();
    virtual int HandleServerToPlayerExportReply();
    virtual int HandleServerToPlayerModule_EndStartNewModule();
    virtual int HandleServerToPlayerSaveGameStatus();
    int HandleServerToPlayerCheat_DoNasty();
    int HandleServerToPlayerCheat_DebugMode();
    // Reads the timing record; no timing bar is shown.
    int HandleServerToPlayerGuiTimingEvent_Info();

    // Chat (major 9), sound objects (23) and the area's music and ambient
    // loops (40).
    int HandleServerToPlayerSoundObject_Play();
    int HandleServerToPlayerSoundObject_Stop();
    int HandleServerToPlayerSoundObject_ChangePosition();
    int HandleServerToPlayerAmbientMusicPlay();
    int HandleServerToPlayerAmbientMusicSetDelay();
    int HandleServerToPlayerAmbientMusicChangeTrack();
    int HandleServerToPlayerAmbientBattleMusicPlay();
    int HandleServerToPlayerAmbientBattleMusicChange();
    int HandleServerToPlayerAmbientSoundLoopPlay();
    int HandleServerToPlayerAmbientSoundLoopChange();
    int HandleServerToPlayerAmbientSoundVolume();

    // Journal (major 28, minors 1 to 9 and 12) and map pins (major 32).
    // A body that runs short is refused before anything changes; one with
    // bytes left over is applied and answered 0.
    int HandleServerToPlayerJournalMessage_AddWorld();
    int HandleServerToPlayerJournalMessage_AddWorldStrref();
    int HandleServerToPlayerJournalMessage_DeleteWorld();
    int HandleServerToPlayerJournalMessage_DeleteWorldStrref();
    int HandleServerToPlayerJournalMessage_DeleteWorldAll();
    int HandleServerToPlayerJournalMessage_AddQuest();
    int HandleServerToPlayerJournalMessage_RemoveQuest();
    int HandleServerToPlayerJournalMessage_SetQuestPicture();
    // Records are applied one by one as each is read whole; the first that
    // runs past the body ends the update (refused).
    int HandleServerToPlayerJournalMessage_FullQuestUpdate();
    int HandleServerToPlayerJournalMessage_Updated();

    // ---- Object-update stream, major 5 (CQVCMessageObjectUpdate.cpp) ----

    // Record letters of minor 1 and the object-type bytes they carry.
    static constexpr uint8_t kObjectTypeCreature = 5;
    static constexpr uint8_t kObjectTypeItem = 6;
    static constexpr uint8_t kObjectTypeTrigger = 7;
    static constexpr uint8_t kObjectTypePlaceable = 9;
    static constexpr uint8_t kObjectTypeDoor = 10;
    static constexpr uint8_t kObjectTypeAreaOfEffect = 11;

    int HandleServerToPlayerUpdate_Add();
    int HandleServerToPlayerUpdate_Delete();
    int HandleServerToPlayerUpdate_Update();
    int HandleServerToPlayerUpdate_Appearance();
    int HandleServerToPlayerUpdate_GuiElements();
    int HandleServerToPlayerUpdate_WorkRemaining();
    // The fields every non-creature update shares: position, orientation,
    // portrait, animation and the visual-effect list; read whole even when
    // the client does not hold the object.
    int HandleServerToPlayerGenericObjectUpdate_Update(uint64_t id, uint32_t mask);

    // The records of the other object kinds, the player information and
    // the GUI lists (CQVCMessageWorldObjects.cpp, CQVCMessageItems.cpp,
    // CQVCMessagePlayerInfo.cpp).
    virtual int HandleServerToPlayerDoorUpdate_Add();
    virtual int HandleServerToPlayerDoorUpdate_Delete();
    virtual int HandleServerToPlayerDoorUpdate_Update(uint64_t id, uint32_t mask);
    virtual int HandleServerToPlayerPlaceableUpdate_Add();
    virtual int HandleServerToPlayerPlaceableUpdate_Delete();
    virtual int HandleServerToPlayerPlaceableUpdate_Update(uint64_t id, uint32_t mask);
    virtual int HandleServerToPlayerTriggerUpdate_Add();
    virtual int HandleServerToPlayerTriggerUpdate_Delete();
    virtual int HandleServerToPlayerTriggerUpdate_Update(uint64_t id, uint32_t mask);
    virtual int HandleServerToPlayerAreaOfEffectUpdate_Add();
    virtual int HandleServerToPlayerAreaOfEffectUpdate_Delete();
    // An item record: mode 0 puts the item into the current area, mode 1
    // into a GUI list (no area, no scene) and hands the twin out.
    virtual int HandleServerToPlayerItemUpdate_Add(int mode, CQVCItem** out);
    virtual int HandleServerToPlayerItemUpdate_Delete();
    // Reads nothing.
    virtual int HandleServerToPlayerItemUpdate_Update(uint64_t id, uint32_t mask);
    virtual int HandleServerToPlayerUpdate_PlayerInfo();
    virtual int HandleServerToPlayerUpdate_GuiRepository(uint8_t letter);
    virtual int HandleServerToPlayerUpdate_GuiContainer();
    virtual int HandleServerToPlayerUpdate_GuiInventory();
    virtual int HandleServerToPlayerUpdate_GuiQuickbarItemUseCount();
    virtual int HandleServerToPlayerUpdate_CharacterSheet();
    virtual int HandleServerToPlayerCreatureUpdate_StripEquippedItems();
    virtual int HandleServerToPlayerItemUpdate_DestroyItem();
    virtual int HandleServerToPlayerItemScript_Add();
    // Quick-bar button records: 36 from button 0 when all is set, else the
    // one of the button (255 reads nothing). Read and dropped.
    int HandleServerToPlayerGuiQuickbar_SetButton(uint8_t first, int all);

    // ---- Creatures (CQVCMessageCreatureAdd.cpp, CQVCMessageCreatureUpdate.cpp,
    // CQVCMessageCreatureEffects.cpp) ----

    int HandleServerToPlayerCreatureUpdate_Add();
    int HandleServerToPlayerCreatureUpdate_Appearance();
    // The rest of a 'U' record of a creature, read whole even when the
    // client does not hold it; 0 when a read ran past the body.
    int HandleServerToPlayerCreatureUpdate_Update(uint64_t id, uint32_t mask);
    int HandleServerToPlayerCreatureUpdate_Delete();
    int HandleServerToPlayerCreatureUpdate_VisEffect();
    int HandleServerToPlayerCreatureUpdate_ControlObject(uint64_t id);
    // A visual-effect list applied to the object, or read and dropped
    // without one.
    int HandleServerToPlayerUpdateVisualEffects(CQVCObject* object);
    // The item-appearance record: body and texture variation follow only
    // for a base item of model type 1 (a base item the rules do not hold
    // counts as model type 0) and are written only when read.
    int HandleServerToPlayerItemAppearance(uint32_t& baseItem, uint8_t& modelVariation, uint8_t& bodyVariation,
                                           uint8_t& textureVariation);
    // The id and appearance that begin an item's add records, with the item
    // the id names (null when none). 0 when the record ends there: read short,
    // no client, or the id names an object of another kind, whose item
    // properties are then read and dropped.
    struct ItemRecordHead {
        uint64_t id = 0;
        uint32_t baseItem = 0;
        uint8_t modelVariation = 0;
        uint8_t bodyVariation = 0;
        uint8_t textureVariation = 0;
        CQVCItem* item = nullptr;
    };
    int ReadItemRecordHead(ItemRecordHead& head);
    // Applied to the client item with the id when there is one, else read
    // and dropped.
    int HandleServerToPlayerActiveItemProperties(uint64_t itemId);
    // Marks the skill usable (mask & bit set) or not in the creature's
    // statistics; skills past the rules' count are never written.
    static void SetGuiSkillRank(CQVCCreature* creature, uint16_t mask, uint16_t bit, uint16_t skill);

    // A new client item of the base item (owned by the caller) with its
    // icon and model for the variation and gender letter ('M' or 'F'),
    // falling back to the base item's defaults when no such picture or
    // model exists; null when the rules have no such base item.
    CQVCItem* CreateItem(uint32_t baseItem, uint8_t modelVariation, char genderLetter);

    // ---- Player to server (CQVCMessageSenders.cpp) ----

    // Fills bytes 0 to 2 of frame with 'p', major and minor and hands it to
    // the net layer for the server; length 0 sends a header-only frame. The
    // net layer's result; 0 for a null frame, without a net layer, or for a
    // frame longer than the net layer carries (logged).
    int SendPlayerToServerMessage(uint8_t major, uint8_t minor, uint8_t* frame, uint32_t length);
    // Ends the message written since CreateWriteMessage and sends it.
    int SendPlayerToServerFrame(uint8_t major, uint8_t minor);

    virtual int SendPlayerToServerStatus_RequestStatus();
    // The character file's bytes: major 2, minor 1 (19 when flag is set),
    // DWORD length and the bytes.
    int SendPlayerToServerLogin_LoginLocalCharacter(const uint8_t* bytes, uint32_t length, int flag);
    // Reads the character file of the name ("LOCALVAULT:test" for "test",
    // else under "TEMP:") and sends it. 0 and nothing sent when the name is
    // not a resource name, the file does not open or is too long for a frame.
    int SendPlayerToServerLogin_LoginLocalCharacter(const CResRef& name, int flag);
    int SendPlayerToServerLogin_LoginIFOCharacter();
    int SendPlayerToServerModule_ModuleLoaded();
    // Save and load requests: major 3, minor 4 (save) or 5 (load); the
    // save number, then the save's two names. 1 when sent.
    virtual int SendPlayerToServerModule_SaveGame(uint32_t number, const CQelString& first,
                                                  const CQelString& second);
    virtual int SendPlayerToServerModule_LoadGame(uint32_t number, const CQelString& first,
                                                  const CQelString& second);
    int SendPlayerToServerArea_AreaLoaded();
    int SendPlayerToServerInput_Attack(uint64_t target, uint16_t feat);
    // Action 10021 opens, any other closes.
    int SendPlayerToServerInput_ChangeDoorState(uint64_t door, uint16_t action);
    int SendPlayerToServerInput_UseSkill(uint8_t skill, uint8_t subSkill, uint64_t target,
                                         const Vector& position);
    // Nothing is sent while a conversation runs; 1 then.
    int SendPlayerToServerInput_Dialog(uint64_t object);
    // Sub-property 255, the target none and the position (0, 0, 0) are
    // left out of the body.
    int SendPlayerToServerInput_UseItem(uint64_t item, uint8_t property, uint8_t subProperty, uint64_t target,
                                        const Vector& position);
    int SendPlayerToServerInput_UseObject(uint64_t object);
    int SendPlayerToServerInput_UnlockObject(uint64_t target, uint64_t item);
    // The position goes up 0.3 on the wire.
    int SendPlayerToServerInput_CastSpell(uint32_t power, uint8_t classIndex, uint8_t metaMagic,
                                          uint8_t third, int flag, const Vector& position, uint64_t target);
    int SendPlayerToServerInput_AbortDriveControl();
    int SendPlayerToServerInput_GiveItem(uint64_t giver, uint64_t item, uint64_t receiver, int32_t count);
    int SendPlayerToServerInput_DoorBlade(uint64_t door);
    int SendPlayerToServerInput_SwitchWeapons(uint64_t creature, int flag);
    // Toggles the server's player pause (pause level two) directly; no
    // frame is sent. 1 in every case.
    virtual int SendPlayerToServerInput_TogglePauseRequest();
    int SendPlayerToServerInventory_Equip(uint64_t item, uint32_t slot);
    int SendPlayerToServerGuiInventory_Status(int open);
    // Plays the healing sound first.
    int SendPlayerToServerCheat_Resurrect();
    int SendPlayerToServerCheat_Invulnerability();
    int SendPlayerToServerGuiContainer_Close(uint64_t container, int flag);
    int SendPlayerToServerJournalMessage_QuestScreenOpen();
    // What the level-up screens changed between the statistics before and
    // after.
    int SendPlayerToServer_LevelUp(const CQVCLevelUpStats& before, const CQVCLevelUpStats& after);

    // What a weapon-slot entry of a creature's equipment list leaves to be
    // applied after the list.
    struct WeaponChange {
        int m_bChanged = 0;
        CQVCItem* m_pItem = nullptr;
        int m_bInstant = 0;
    };

    // One entry of a creature's attack list as it arrives.
    struct CreatureAttackEntry {
        uint64_t m_oidReact = kNoObject;
        uint16_t m_nReaction = 0;
        uint16_t m_nReactionLength = 0;
        uint16_t m_nLength = 0;
        uint8_t m_nResult = 0;
        uint16_t m_nType = 0;
        uint16_t m_nDamage = 0;
        int m_bRanged = 0;
        int m_bKillingBlow = 0;
        uint8_t m_nWeaponType = 0;
    };
    // What a creature update record says of where the creature stands,
    // where it looks and what it plays.
    struct CreatureMotion {
        static constexpr int kMaxAttacks = 3;
        uint32_t m_nMask = 0;
        Vector m_vPosition;
        Vector m_vDirection;
        uint64_t m_oidFacingTarget = kNoObject;
        uint16_t m_nAnimation = 0;
        uint8_t m_nPathId = 0;
        CreatureAttackEntry m_aAttacks[kMaxAttacks];
        int m_nAttackCount = 0;
        uint32_t m_nPowerId = 0;
        uint8_t m_nTargetKind = 0;
        Vector m_vTargetPosition;
        uint64_t m_oidTargetObject = kNoObject;
        uint32_t m_nProjectileTime = 0;
    };

protected:
    CClientQelApp* App() const { return m_pClientApp; }
    // The client module's current area and its scene; null without.
    CQVCArea* CurrentArea();
    COzmScene* CurrentScene();
    // The object of the id in the client's table; null when none.
    CGameObject* FindObject(uint64_t id);
    // Enters a new twin under the server's id; 0, with the twin destroyed,
    // when the id is no client-form server id or is taken already.
    int EnterNewTwin(uint64_t id, CQVCObject* twin);
    // The creature the in-game GUI's top menu shows: the party member it
    // names, else the player's creature; null when neither is held.
    CQVCCreature* TopMenuCreature();
    // Empties the slot of an equipment record's 'D' on that creature.
    void EmptyGuiInventorySlot(uint32_t slot);
    // Reads and drops the active-item-properties record of an item of the
    // base item that gets no twin.
    int SkipActiveItemProperties(uint32_t baseItem);
    // Operations 'U' and 'D' of the carried-items and container lists.
    int ReadListChange(char operation);
    // Blocks of the player-information and character-sheet records; each
    // 0 when a read ran past the body. A null creature or statistics reads
    // the block and drops it.
    int ReadInfoGeneral(CQVCCreature* creature);
    int ReadInfoPlayerState(CQVCCreature* creature);
    int ReadInfoKnownPowers(CQVCCreature* creature);
    int ReadInfoFeats(CQVCCreatureStats* stats);
    int ReadInfoActions();
    // 0 also without a creature.
    int ReadInfoVisibility(CQVCCreature* creature);
    int ReadInfoAbilityList(CQVCCreature* creature);
    int ReadSheetFeats(CQVCCreatureStats* stats);
    int ReadCombatNode(CCombatInformationNode& node, int damage);
    int ReadCombatInformation(CQVCCreatureStats* stats);
    // The invisible creature a power's projectile aims at when the client
    // does not hold its target, with its model loaded; null when the model
    // cannot be had.
    virtual CQVCCreature* CreateDummyCreature();
    // A projectile in the table and the updater with the power's sounds,
    // its model, position and target point; null, with nothing left behind,
    // when it cannot be entered or its model cannot be had.
    CQVCProjectile* LaunchProjectile(uint32_t power, const CResRef& model, const Vector& spawn,
                                     const Vector& targetPoint);
    void DestroyProjectile(CQVCProjectile* projectile);
    // The radius of the Psi shield the target creature shows for its
    // appearance; 0 for a target that is no creature. Moves the projectile
    // into the creature's area.
    float ShieldRadius(CQVCProjectile* projectile, uint64_t target);
    // The way-point block of a creature update. Its speed goes to the
    // creature when there is one and the block is not empty; the points go
    // to points when given, else they are dropped.
    int ReadWayPoints(CQVCCreature* creature, std::vector<Vector>* points, int* count);
    // Facing, arrival, placement, animation and way points of a creature
    // the client holds; 0 when a read ran past the body.
    int ApplyCreatureMovement(CQVCCreature* creature, const CreatureMotion& motion);
    void QueueCombatAnimation(CQVCCreature* creature, const CreatureMotion& motion);
    // The groups after the movement, from the action state on.
    int ReadCreatureStateGroups(CQVCCreature* creature, uint64_t id, uint32_t mask);
    int ReadActionState(CQVCCreature* creature);
    int ReadPartyStatus(CQVCCreature* creature);
    int ReadVisibility(CQVCCreature* creature);
    int ReadAssociateState(CQVCCreature* creature);
    int ReadIdentity(CQVCCreature* creature);
    // A feedback notice about the creature (object 0 of the payload).
    virtual void RaiseCreatureFeedback(CQVCCreature* creature, uint16_t type);
    // One entry of an appearance record's equipment list; creature null
    // reads it and drops it.
    int ReadEquipmentEntry(CQVCCreature* creature, CQVCArea* area, CCAppearanceInfo& info, uint32_t& changes,
                           WeaponChange& left, WeaponChange& right);
    // A client item entered under the server's id; null when the id is
    // taken or the item cannot be made.
    CQVCItem* NewItemTwin(uint64_t id, uint32_t baseItem, uint8_t modelVariation, char genderLetter);
    static void ApplyWeaponChange(CQVCCreature* creature, uint32_t slot, const WeaponChange& change, int hadModel);
    // Reads the rest of a module or area body whose load could not run.
    int SkipBody(int result) {
        ClearReadMessage();
        return result;
    }
    int ReadExactly() const { return !MessageReadOverflow() && !MessageReadUnderflow(); }
    int HandleAreaEnter();
    // Chat: the spoken-line fields of minors 11 and 12 (0 when the line is
    // empty and to be skipped), and what the frame then does.
    struct ChatLine;
    int ReadSpokenLine(ChatLine& line);
    int ApplyChatLine(uint8_t minor, const ChatLine& line);
    // The voice object says the line and moves its lips to it.
    void Speak(CQVCObject* voice, const CResRef& sound);
    // A one-shot of a sound resource name; anything else plays nothing.
    void PlayChatSound(CQVCObject* voice, const CQelString& name);
    CQVCSoundObject* SoundObject(uint64_t id);
    CQVCAmbientSound* AreaAmbientSound();
    // Journal records: a LOCSTRING as a localised text of the client's
    // language, the fields the mask selects, and one record of a full
    // update (0 when it ran past the body).
    CQelLocString ReadJournalText();
    int ReadJournalFields(SJournalEntry& entry, uint16_t mask);
    int ReadQuestRecord(SJournalEntry& entry, int replaceAll, CQVCJournal* journal);
    CQVCJournal* QuestJournal();
    CQVCWorldJournal* WorldJournal();
    // Major 18: minors 5 and 6 read and show nothing; minor 11 hands a
    // feedback code and its payload to the client application.
    int ReadUnshownCombatMessage(uint8_t minor);
    int HandleFeedbackCode();
    // Major 18, attacks: minors 13, 14 and 18 refuse a short body; the
    // breakdowns (20 to 22, 25, 26) read zeros past its end and answer 0.
    int HandleAttackRoll();
    int HandleRoll();
    int HandleAttackSummary();
    int HandleAttackBreakdown();
    int HandleThreatBreakdown();
    int HandleDefenseBreakdown();
    int HandleEffectBreakdown();
    int HandleDeflectBreakdown();
    // Texts of feedback lines: a feat's or power's name (empty for an id
    // that names none), and a line added to the combat log with type 128.
    CQelString FeatNameText(int32_t feat);
    CQelString PowerNameText(int32_t power);
    void AppendToCombatLog(const CQelString& line, uint8_t colour);
    void AppendToMessageLog(const CQelString& line, uint8_t colour);
    // The object's display name, empty when the client has none.
    CQelString ObjectNameOrEmpty(uint64_t id);
    // Major 18, damage (minors 2, 3 and 23) and checks around creatures
    // (1, 4, 7 to 10, 12, 15 to 17, 19, 27).
    int HandlePartyDamage();
    int HandleDamage();
    int HandleDamageBreakdown();
    int HandleObjectNotice();
    int HandleKillExperience();
    int HandleSavingThrow();
    int HandlePowerUse();
    int HandleSkillUse();
    int HandleResistanceResult();
    int HandlePowerCost();
    int HandlePowerList();
    int HandleStealthDetection();
    int HandleResistanceRoll();
    int HandleMineDetection();
    int HandlePoison();
    // The 15 optional damage entries (-1 when absent); 0 when the body ends
    // at a test point (after each flag and, when asked, each amount).
    int ReadDamageEntries(int32_t* entries, int testAfterWord);
    // The typed amounts in parentheses after a damage line's " (".
    CQelString DamageBreakdown(const int32_t* entries);
    int ReadPlayerListEntry();

    CNetLayer* m_pNetLayer = nullptr;
    CClientQelApp* m_pClientApp = nullptr;
    // The way points of the record being read, kept to spare an allocation
    // per record.
    std::vector<Vector> m_lstWayPointScratch;
};
