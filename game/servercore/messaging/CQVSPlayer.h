#pragma once
#include <cstdint>
#include <vector>

#include "CGameObject.h"
#include "CLastUpdateObjectList.h"
#include "CQVSPlayerCharSheetGUI.h"
#include "CQVSPlayerInventoryGUI.h"
#include "CQVSPlayerJournalQuestUpdates.h"
#include "CQelLinkedList.h"
#include "CQelString.h"
#include "CResRef.h"

class CGameEffect;
class CLastUpdateObject;
class CLastUpdatePartyObject;
class CQVSArea;
class CQVSCreature;
class CQVSObject;
class CQVSPlayerLastUpdateObject;
class CResGFF;
struct CResStruct;

// The container or placeable whose inventory panel a player has open.
struct CQVSPlayerContainerGUI {
    uint64_t m_oidContainer = 0x7F000000;
    int32_t m_nValue = 0;
};

// A player connected to the server: its login state, the object it controls,
// what its client was last told, which panels it has open, and where its
// character came from and is saved to. Character files are GFF "QIC " "V2.0"
// (resource type 2015). Game thread only.
class CQVSPlayer {
public:
    enum LoginState : int32_t { LOGIN_NONE = 0, LOGIN_LOADING = 1, LOGIN_IN_GAME = 2 };
    // Where the character came from.
    enum CharacterType : uint8_t {
        CHARACTER_NONE = 0,
        CHARACTER_LOCAL = 1,
        CHARACTER_SERVER_VAULT = 3,
        CHARACTER_PLAYER_FOLDER = 4
    };
    static const uint16_t kCharacterResourceType = 2015;
    // Character bytes taken from a client or a file are refused above this.
    static const uint32_t kMaxCharacterFileSize = 4u * 1024u * 1024u;
    // The stored player characters of the last module move.
    static constexpr int32_t kStoredPlayers = -1;
    // The effect type of a disguise.
    static constexpr uint16_t kEffectDisguise = 62;

    // What the players' records and logins reach of the creature subsystem,
    // the party, the area and the application shell. A call left null acts
    // as absent with the answer beside it.
    struct Calls {
        // Creates the party from the party table; nothing.
        void (*CreateParty)() = nullptr;
        // The shell's server-side object-table manager forgets the player; nothing.
        void (*RemovePlayerFromObjectTables)(uint32_t playerId) = nullptr;
        // Other creatures of the area avoid the head number; nothing.
        void (*EnforceNoPCHeadCloning)(CQVSArea* area, int head) = nullptr;
        // Writes every creature field into the struct; 0 (nothing saved).
        int (*SaveCreature)(CQVSCreature* creature, CResGFF* gff, CResStruct* s) = nullptr;
        // Adds the creature to the party; nothing.
        void (*AddToParty)(CQVSCreature* creature) = nullptr;
        // The creature's row of the appearance table; -1 (none).
        int (*GetAppearanceType)(CQVSCreature* creature) = nullptr;
        // Reads a character's statistics from the struct; 0 when read, else
        // the reader's error code. Null: 0 (the creature keeps its defaults).
        int (*ReadStats)(CQVSCreature* creature, CResGFF* gff, CResStruct* s) = nullptr;
        // Reads the carried and equipped items; with keepObjectIds the items
        // take their stored ids, else new ones; nothing.
        void (*ReadItems)(CQVSCreature* creature, CResGFF* gff, CResStruct* s, int keepObjectIds) = nullptr;
        // Reads the scripts, the powers and (from a player list) the journal
        // and object state; nothing.
        void (*ReadRest)(CQVSCreature* creature, CResGFF* gff, CResStruct* s, int fromPlayerList) = nullptr;
        // Lets the creature finish its loading; nothing.
        void (*PostProcess)(CQVSCreature* creature) = nullptr;
        // Recomputes the creature's combat information; nothing.
        void (*UpdateCombatInformation)(CQVSCreature* creature) = nullptr;
    };
    static Calls s_cCalls;
    // Lets the module, the saves and the placed objects reach the player
    // records; called when the server starts its services.
    static void InstallCalls();

    explicit CQVSPlayer(uint32_t playerId);
    virtual ~CQVSPlayer();
    CQVSPlayer(const CQVSPlayer&) = delete;
    CQVSPlayer& operator=(const CQVSPlayer&) = delete;

    virtual CQVSPlayer* AsQVSPlayer() { return this; }

    // The controlled object when it is a server object other than the
    // module or an area; else null.
    CQVSObject* GetGameObject();
    // The controlled object when it is a creature; else null.
    CQVSCreature* GetCreature();
    // Controls the object (null: nothing). A new id starts the journal and
    // the own-creature record afresh; an area change moves the player count.
    void SetGameObject(CQVSObject* object);
    // The connection's name as the net layer holds it; empty without one.
    CQelString GetPlayerName();
    int GetIsAllowedToSave() { return m_bAllowedToSave != 0; }
    // The transition picture; the bitmap is kept only with transition 1.
    void SetAreaTransitionBMP(int transition, const CQelString& bitmap);
    // 1 only when the id names a creature the player controls.
    int PermittedToDisplayCharacterSheet(uint64_t id);
    // The first last-update record of the object; null.
    CLastUpdateObject* GetLastUpdateObject(uint64_t id);
    // Replaces the own-creature record with a fresh one and returns it.
    CQVSPlayerLastUpdateObject* CreateNewPlayerLastUpdateObject();
    // Empties the own-creature record's lists (the record stays).
    void ClearPlayerLastUpdateObject();
    // The module is unloaded: the per-game records start afresh.
    void ClearPlayerOnDestroyGame();

    // Character loading. The local and server loaders return 0 on success,
    // else a non-zero error; the player-list loader 1 on success, 0 on failure.
    // "TEMP:temp_char", the bytes the client sent.
    int LoadLocalCharacter();
    // "SERVERVAULT:<file>", or inside the player's own folder.
    int LoadServerCharacter(const CResRef& file, int inPlayerFolder = 0);
    // Element index of the module's saved player list; kStoredPlayers:
    // element m_nSavedCharacterIndex of "TEMP:pifo".
    int LoadCharacterFromIFO(int32_t index, int useSavedPosition, int postProcess);
    // Class list (two entries at most) and experience of the module's saved
    // player-list element at m_nPlayerListIndex; 1 when it exists.
    int GetCharacterInfoFromIFO(uint8_t& classCount, int32_t* classes, uint8_t* classLevels,
                                uint32_t& experience);
    // The same from one player-list element.
    static void ReadCharacterInfo(const CResGFF* gff, const CResStruct* element, uint8_t& classCount,
                                  int32_t* classes, uint8_t* classLevels, uint32_t& experience);
    // Writes the character into the server vault (kinds 3 and 4 only); 1
    // when written.
    int SaveServerCharacter();
    // Starts the server's write message with the character as a file; the
    // caller sends it. 1, else 0.
    int PackCreatureIntoMessage();
    // The vault file name for a full name: lower case, stripped, at most 16
    // characters, "0" when nothing is left, made unique against the names
    // taken (".qic" file names, lower case) by a counter.
    static CQelString MakeVaultFileName(const CQelString& fullName, const CQelArrayList<CQelString>& taken);
    // 1 when a connection name may be used as the player's vault folder.
    static int IsSafeFolderName(const CQelString& name);

    // Reads a whole file named by an alias path; 0 when it is missing or
    // larger than kMaxCharacterFileSize.
    static int ReadFileBytes(const CQelString& aliasPath, uint16_t type, std::vector<uint8_t>& out);
    // 1 when the bytes are at most kMaxCharacterFileSize and read as a GFF
    // of file type "QIC " with version "V2.0".
    static int IsCharacterFile(const void* data, uint32_t size);
    // Reads a character file's bytes into the creature: its statistics
    // (whose non-zero code is returned), full hit points, detect mode on,
    // stealth mode, size and disguise, then its scripts, powers and items.
    // 1 for bytes that are no "QIC " GFF of at most kMaxCharacterFileSize.
    static int ReadCharacterFile(CQVSCreature* creature, const void* data, uint32_t size);
    // Takes the object out of the server's object table (when it holds it
    // there) and destroys it.
    static void DestroyCharacterObject(CQVSObject* object);

    uint32_t m_nPlayerID;
    int32_t m_nLanguage;
    // What the client was told of each object and of each party member.
    CLastUpdateObjectList m_lLastUpdateObjects;
    CQelLinkedList<CLastUpdatePartyObject> m_lLastUpdatePartyObjects;
    // The load-screen picture for the next area change, -1 none.
    int32_t m_nAreaTransition;
    CQelString m_sAreaTransitionBMP;
    int32_t m_bCheatFlag;
    int32_t m_nLoginState;
    // The object the player controls, and the player's own character.
    uint64_t m_oidNWSObject;
    // High-resolution time (µs) of the last object update sent.
    uint64_t m_nLastUpdateTime;
    // The object-update frame the net layer refused, whole with its header;
    // the records describe it, so it is offered again before a new one.
    std::vector<uint8_t> m_aUnsentObjectUpdate;
    // The controlled id last announced to the player.
    uint64_t m_oidLastObjectControlled;
    uint64_t m_oidPCObject;
    int32_t m_bAllowedToSave;
    // The character came from the module's player list with its saved place.
    int32_t m_bRestoredFromPlayerList;
    // Index into the module's saved player list; -1 none.
    int32_t m_nPlayerListIndex;
    int32_t m_bPlayModuleCharacterListSubscribed;
    CQVSPlayerJournalState* m_pJournalState;              // owned
    CQVSPlayerCharSheetGUI* m_pCharSheetGUI;              // owned
    CQVSPlayerInventoryGUI* m_pInventoryGUI;              // owned
    CQVSPlayerContainerGUI* m_pContainerGUI;              // owned
    CQVSPlayerLastUpdateObject* m_pPlayerLastUpdateObject;  // owned, null until made
    uint8_t m_nCharacterType;
    // The character file's name; empty until one was read or written.
    CResRef m_cCharacterFile;
    // Set when the module runs for this player.
    int32_t m_bModuleReady;
    // Index into "TEMP:pifo" of the character stored by the last module move.
    int32_t m_nSavedCharacterIndex;

private:
    CQVSCreature* NewCharacterCreature(uint64_t id, uint8_t type);
    void DropCharacterCreature(CQVSCreature* creature);
    // Reads a character file into the creature; 0, or the statistics
    // reader's code. A missing file leaves the creature as it is.
    int LoadCreatureData(const CQelString& aliasPath, const CResRef& file, CQVSCreature* creature);
    CQelString CharacterFolder(uint8_t type);
    int WriteNewVaultFile(CResGFF& gff);
    void DeleteLastUpdateObjects();
};
