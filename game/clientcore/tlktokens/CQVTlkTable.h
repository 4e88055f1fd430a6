#pragma once
#include <cstdint>

#include "CTlkTable.h"

class CGameObject;
class CQVCCreatureStats;
class CQVCModule;
class CQVGlobalVariableTable;
class CQVPartyTable;

// What the game tokens read of the client and server applications, which
// sit above this library: the application shell installs these when it
// makes the talk table. A missing service leaves its tokens unrecognized
// (the GUI text falls back to this table's own expanded text).
struct CQVTlkTableServices {
    CQVCModule* (*GetModule)() = nullptr;
    CQVPartyTable* (*GetPartyTable)() = nullptr;
    CQVGlobalVariableTable* (*GetGlobalVariableTable)() = nullptr;
    // The client option "Reverse Mouse Buttons".
    int (*GetReverseMouseButtons)() = nullptr;
    // The client's cached GUI text of a reference, tokens expanded.
    CQelString (*GetGUIString)(uint32_t stringRef) = nullptr;
    // The input event's description: non-zero when it exists.
    int (*GetEventKeys)(int event, int* firstKey, int* secondKey, int* is2Button) = nullptr;
    CQelString (*GetDisplayCharacterForKey)(int key) = nullptr;
};

// The game's talk table: resolves the named tokens from the state of the
// client and the server. Game thread only.
class CQVTlkTable : public CTlkTable {
public:
    CQVTlkTable();
    ~CQVTlkTable() override;

    void GetTokenValue(const CTlkTableToken& token, CQelString& value) override;
    // The current object's gender byte when it is a client creature with
    // statistics and the byte is 0 or 1, else 0.
    unsigned char GetObjectGender() const;
    // The text of a reference with its tokens expanded.
    CQelString GetGUIString(uint32_t stringRef);

    // Set by screens and conversations before they fetch or expand texts.
    CGameObject* m_pCurrentObject;
    // Bit 0: literal text after a kind-19 or kind-20 token is dropped.
    uint32_t m_nFlags;
    uint32_t m_nReserved;
    CQVTlkTableServices m_cServices;

private:
    // Kinds that read the current creature; 0 when the value was settled
    // without it.
    int CreatureValue(const CTlkTableToken& token, CQelString& value);
    void StatsValue(const CTlkTableToken& token, const CQVCCreatureStats& stats, CQelString& value);
    void ModuleValue(const CTlkTableToken& token, CQelString& value);
    void KeyValue(const CTlkTableToken& token, CQelString& value);
};

extern CQVTlkTable* g_pQVTlkTable;
