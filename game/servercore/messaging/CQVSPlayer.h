#pragma once
#include <cstdint>
#include <vector>

#include "CGameObject.h"
#include "CQelString.h"
#include "CResRef.h"

class CQVSArea;
class CQVSCreature;
class CQVSObject;
class CResGFF;
struct CResStruct;

// A player connected to the server: its login state, the object it controls
// and where its character came from. Character files are GFF "QIC " "V2.0"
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
    };
    static Calls s_cCalls;

    explicit CQVSPlayer(uint32_t playerId);
    virtual ~CQVSPlayer();

    virtual CQVSPlayer* AsQVSPlayer() { return this; }

    // The controlled object when it is a server object; else null.
    CQVSObject* GetGameObject();
    // Controls the object (null: nothing).
    void SetGameObject(CQVSObject* object);
    // The connection's name as the net layer holds it; empty without one.
    CQelString GetPlayerName();
    int GetIsAllowedToSave() { return m_bAllowedToSave != 0; }

    // Character loading. The local and server loaders return 0 on success,
    // else a non-zero error; the player-list loader 1 on success, 0 on failure.
    // "TEMP:temp_char", the bytes the client sent.
    int LoadLocalCharacter();
    // "SERVERVAULT:<file>", or inside the player's own folder.
    int LoadServerCharacter(const CResRef& file, int inPlayerFolder = 0);
    // Element index of the module's saved player list; -1: element
    // m_nSavedCharacterIndex of "TEMP:pifo".
    int LoadCharacterFromIFO(int32_t index, int restore, int postProcess);
    // Class list (two entries at most) and experience of the module's saved
    // player-list element at m_nPlayerListIndex; 1 when it exists.
    int GetCharacterInfoFromIFO(uint8_t& classCount, int32_t* classes, uint8_t* classLevels,
                                uint32_t& experience);
    // The same from one player-list element.
    static void ReadCharacterInfo(const CResGFF* gff, const CResStruct* element, uint8_t& classCount,
                                  int32_t* classes, uint8_t* classLevels, uint32_t& experience);
    // Writes the character into the server vault (kinds 3 and 4 only); 1.
    int SaveServerCharacter();

    // Reads a whole file named by an alias path; 0 when it is missing or
    // larger than kMaxCharacterFileSize.
    static int ReadFileBytes(const CQelString& aliasPath, uint16_t type, std::vector<uint8_t>& out);
    // 1 when the bytes are at most kMaxCharacterFileSize and read as a GFF
    // of file type "QIC " with version "V2.0".
    static int IsCharacterFile(const void* data, uint32_t size);
    // Takes the object out of the server's object table (when it holds it
    // there) and destroys it.
    static void DestroyCharacterObject(CQVSObject* object);

    uint32_t m_nPlayerID;
    int32_t m_nLanguage;
    int32_t m_nLoginState;
    // Set when the player reports the module ready while the server runs.
    int32_t m_bModuleReady;
    // The object the player controls, and the player's own character.
    uint64_t m_oidNWSObject;
    uint64_t m_oidPCObject;
    // The controlled id last announced to the player.
    uint64_t m_oidLastObjectControlled;
    // High-resolution time (µs) of the last object update sent.
    uint64_t m_nLastUpdateTime;
    int32_t m_bAllowedToSave;
    // Index into the module's saved player list; -1 none.
    int32_t m_nPlayerListIndex;
    int32_t m_bRestoredFromPlayerList;
    // Index into "TEMP:pifo" of the character stored by the last module move.
    int32_t m_nSavedCharacterIndex;
    uint8_t m_nCharacterType;
    int32_t m_bPlayModuleCharacterListSubscribed;
    // The character file's name; empty until one was read or written.
    CResRef m_cCharacterFile;

private:
    CQVSCreature* NewCharacterCreature(uint64_t id, uint8_t type);
    void DropCharacterCreature(CQVSCreature* creature);
    // Reads a character file into the creature; 0, or 1 when the creature
    // reader refused it. A missing file leaves the creature as it is.
    int LoadCreatureData(const CQelString& aliasPath, const CResRef& file, CQVSCreature* creature);
    CQelString CharacterFolder(uint8_t type);
};
