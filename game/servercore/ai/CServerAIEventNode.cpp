/*
 * Turns one queued event into save fields and back, with its kind deciding what the data pointer
 * means. The kKinds table gives a kind its data form, which SaveData, LoadData and the freeing
 * code in CServerAIMaster all switch on, so the three must agree. m_pEventData holds either an
 * owned object or a plain number packed into the pointer's bits. The kind therefore has to be set
 * before the data is read or written. There is no destructor: deleting a node leaves its data
 * alive for whoever took the pointer.
 */
#include "CServerAIEventNode.h"

#include <cstdint>

#include "CGameEffect.h"
#include "CQVCCMessageData.h"
#include "CQVSCombatAttackData.h"
#include "CQVSForcedAction.h"
#include "CQVSSpellScriptData.h"
#include "CResGFF.h"
#include "CScriptEvent.h"
#include "CServerAIBodyBagInfo.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineScript.h"

namespace {

// Struct ids are not unique: kinds 5 and 14 share 0x1111, and 9 and 20 share 0x3333 with different
// number forms. Loading goes by the saved EventId and does not look at the struct id.
struct KindEntry {
    CServerAIEventNode::DataForm form;
    uint32_t structId;
};

// Indexed by kind; entry 0 is unused.
const KindEntry kKinds[28] = {
    {CServerAIEventNode::DATA_NONE, 0},
    {CServerAIEventNode::DATA_SCRIPT_SITUATION, 0x7777},  // 1 timed event
    {CServerAIEventNode::DATA_NONE, 0},                   // 2 entered trigger
    {CServerAIEventNode::DATA_NONE, 0},                   // 3 left trigger
    {CServerAIEventNode::DATA_NUMBER_BYTE, 0x9999},       // 4 remove from area
    {CServerAIEventNode::DATA_GAME_EFFECT, 0x1111},       // 5 apply effect
    {CServerAIEventNode::DATA_NONE, 0},                   // 6 close object
    {CServerAIEventNode::DATA_NONE, 0},                   // 7 open object
    {CServerAIEventNode::DATA_SPELL_SCRIPT, 0x6666},      // 8 spell impact
    {CServerAIEventNode::DATA_NUMBER_INT, 0x3333},        // 9 play animation
    {CServerAIEventNode::DATA_SCRIPT_EVENT, 0x4444},      // 10 signal event
    {CServerAIEventNode::DATA_NONE, 0},                   // 11 destroy object
    {CServerAIEventNode::DATA_NONE, 0},                   // 12 unlock object
    {CServerAIEventNode::DATA_NONE, 0},                   // 13 lock object
    {CServerAIEventNode::DATA_GAME_EFFECT, 0x1111},       // 14 remove effect
    {CServerAIEventNode::DATA_COMBAT_ATTACK, 0x2222},     // 15 on melee attacked
    {CServerAIEventNode::DATA_NONE, 0},                   // 16 decrement stack size
    {CServerAIEventNode::DATA_BODY_BAG, 0x5555},          // 17 spawn body bag
    {CServerAIEventNode::DATA_FORCED_ACTION, 0x8888},     // 18 forced action
    {CServerAIEventNode::DATA_SPELL_SCRIPT, 0x6666},      // 19 item on-hit spell impact
    {CServerAIEventNode::DATA_NUMBER_DWORD, 0x3333},      // 20 broadcast attack of opportunity
    {CServerAIEventNode::DATA_COMBAT_ATTACK, 0x2222},     // 21 broadcast safe projectile
    {CServerAIEventNode::DATA_FEEDBACK, 0xCCCC},          // 22 feedback message
    {CServerAIEventNode::DATA_NONE, 0},                   // 23 ability effect applied
    {CServerAIEventNode::DATA_SCRIPT_EVENT, 0xDDDD},      // 24 summon creature
    {CServerAIEventNode::DATA_NONE, 0},                   // 25 acquire item
    {CServerAIEventNode::DATA_SCRIPT_EVENT, 0xEEEE},      // 26 area transition
    {CServerAIEventNode::DATA_NUMBER_INT, 0xFFFF},        // 27 controller rumble
};

const uint32_t kRumbleKind = 27;  // its number is written even when 0

// Creates a T and fills it through the given load method. A load that returns 0 costs the object
// and gives null, which LoadData reports as failure; otherwise the caller owns the result.
template <typename T>
T* LoadObject(CResGFF* gff, CResStruct* s, int (T::*load)(CResGFF*, CResStruct*)) {
    T* object = new T;
    if ((object->*load)(gff, s) == 0) {
        delete object;
        return nullptr;
    }
    return object;
}

}  // namespace

// Kind 0 has no data form, so a fresh node saves no EventData.
CServerAIEventNode::CServerAIEventNode()
    : m_nDay(0),
      m_nTime(0),
      m_oidCaller(0x7F000000),
      m_oidObject(0x7F000000),
      m_nEventId(0),
      m_pEventData(nullptr) {}

// The range test comes before the index because LoadNode passes a kind straight from the save: 28
// would lie past the 28-entry table and gives DATA_NONE instead.
CServerAIEventNode::DataForm CServerAIEventNode::GetDataForm(uint32_t kind) {
    return kind >= 1 && kind <= 27 ? kKinds[kind].form : DATA_NONE;
}

uint32_t CServerAIEventNode::GetDataStructId(uint32_t kind) {
    return kind >= 1 && kind <= 27 ? kKinds[kind].structId : 0;
}

// The value is carried in the pointer itself, which must not be dereferenced or deleted. A signed
// -1 travels as 0xFFFFFFFF and becomes -1 again at the cast in SaveData.
void* CServerAIEventNode::NumberToData(uint32_t value) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

uint32_t CServerAIEventNode::DataToNumber(const void* data) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
}

// SaveData has no result to pass on, so a data struct that cannot be added still leaves a saved
// node, only without EventData. LoadNode then reads a number kind as 0 and drops a kind that
// carries an object.
int CServerAIEventNode::SaveNode(CResGFF* gff, CResStruct* s) {
    gff->WriteFieldDWORD(s, m_nDay, "Day");
    gff->WriteFieldDWORD(s, m_nTime, "Time");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidObject), "ObjectId");
    gff->WriteFieldDWORD(s, static_cast<uint32_t>(m_oidCaller), "CallerId");
    gff->WriteFieldDWORD(s, m_nEventId, "EventId");
    SaveData(gff, s);
    return 1;
}

void CServerAIEventNode::SaveData(CResGFF* gff, CResStruct* s) {
    DataForm form = GetDataForm(m_nEventId);
    uint32_t number = DataToNumber(m_pEventData);
    // A number 0 and a null pointer look the same here, so a zero is left out of the save and
    // comes back as 0 through LoadNode's default. Kind 27 is exempt and gets its struct even for
    // 0.
    if (form == DATA_NONE || (m_pEventData == nullptr && m_nEventId != kRumbleKind)) {
        return;
    }
    CResStruct data;
    if (!gff->AddStructToStruct(&data, s, "EventData", GetDataStructId(m_nEventId))) {
        return;
    }
    switch (form) {
        case DATA_NUMBER_BYTE:
            // The cast drops the higher bits: 0x1FF is saved as 255.
            gff->WriteFieldBYTE(&data, static_cast<uint8_t>(number), "Value");
            break;
        case DATA_NUMBER_INT:
            gff->WriteFieldINT(&data, static_cast<int32_t>(number), "Value");
            break;
        case DATA_NUMBER_DWORD:
            gff->WriteFieldDWORD(&data, number, "Value");
            break;
        case DATA_SCRIPT_SITUATION:
            // Without a virtual machine the struct is still added, but stays empty.
            if (g_pVirtualMachine != nullptr) {
                g_pVirtualMachine->SaveScriptSituation(static_cast<CVirtualMachineScript*>(m_pEventData), gff,
                                                       &data);
            }
            break;
        case DATA_GAME_EFFECT:
            static_cast<CGameEffect*>(m_pEventData)->SaveGameEffect(gff, &data);
            break;
        case DATA_SPELL_SCRIPT:
            static_cast<CQVSSpellScriptData*>(m_pEventData)->SaveData(gff, &data);
            break;
        case DATA_SCRIPT_EVENT:
            static_cast<CScriptEvent*>(m_pEventData)->SaveEvent(gff, &data);
            break;
        case DATA_COMBAT_ATTACK:
            static_cast<CQVSCombatAttackData*>(m_pEventData)->SaveData(gff, &data);
            break;
        case DATA_BODY_BAG:
            static_cast<CServerAIBodyBagInfo*>(m_pEventData)->SaveBodyBag(gff, &data);
            break;
        case DATA_FORCED_ACTION:
            static_cast<CQVSForcedAction*>(m_pEventData)->SaveData(gff, &data);
            break;
        case DATA_FEEDBACK:
            static_cast<CQVCCMessageData*>(m_pEventData)->SaveData(gff, &data);
            break;
        case DATA_NONE:
            break;
    }
}

// Overwrites the data pointer without freeing it, so call this on a node that owns nothing. On 0
// the plain fields are already filled but m_pEventData is null, so the caller only has to delete
// the node.
int CServerAIEventNode::LoadNode(CResGFF* gff, CResStruct* s) {
    int found = 0;
    m_nDay = gff->ReadFieldDWORD(s, "Day", found);
    m_nTime = gff->ReadFieldDWORD(s, "Time", found);
    m_oidObject = gff->ReadFieldDWORD(s, "ObjectId", found);
    m_oidCaller = gff->ReadFieldDWORD(s, "CallerId", found);
    m_nEventId = gff->ReadFieldDWORD(s, "EventId", found);
    m_pEventData = nullptr;
    DataForm form = GetDataForm(m_nEventId);
    if (form == DATA_FORCED_ACTION) {
        return 0;  // forced actions are not restored
    }
    if (form == DATA_NONE) {
        return 1;
    }
    CResStruct data;
    int hasData = gff->GetStructFromStruct(&data, s, "EventData");
    if (form == DATA_NUMBER_BYTE || form == DATA_NUMBER_INT || form == DATA_NUMBER_DWORD) {
        if (hasData) {
            return LoadData(gff, &data);
        }
        return 1;  // a number without its struct is 0
    }
    // An event that carries an object but whose object cannot be read would
    // reach its handler with nothing to act on: it is dropped.
    return hasData ? LoadData(gff, &data) : 0;
}

int CServerAIEventNode::LoadData(CResGFF* gff, CResStruct* data) {
    int found = 0;
    switch (GetDataForm(m_nEventId)) {
        // The number forms return at once instead of reaching the null test at the end: a value of
        // 0 makes a null pointer and would count as a failed load.
        case DATA_NUMBER_BYTE:
            m_pEventData = NumberToData(gff->ReadFieldBYTE(data, "Value", found));
            return 1;
        case DATA_NUMBER_INT:
            m_pEventData = NumberToData(static_cast<uint32_t>(gff->ReadFieldINT(data, "Value", found)));
            return 1;
        case DATA_NUMBER_DWORD:
            m_pEventData = NumberToData(gff->ReadFieldDWORD(data, "Value", found));
            return 1;
        case DATA_SCRIPT_SITUATION: {
            CVirtualMachineScript* script = nullptr;
            // A failed load may have left a script in the out parameter; it is deleted here, and
            // deleting null does nothing.
            if (g_pVirtualMachine != nullptr && g_pVirtualMachine->LoadScriptSituation(&script, gff, data)) {
                m_pEventData = script;
            } else {
                delete script;
            }
            break;
        }
        case DATA_GAME_EFFECT:
            m_pEventData = LoadObject(gff, data, &CGameEffect::LoadGameEffect);
            break;
        case DATA_SPELL_SCRIPT:
            m_pEventData = LoadObject(gff, data, &CQVSSpellScriptData::LoadData);
            break;
        case DATA_SCRIPT_EVENT:
            m_pEventData = LoadObject(gff, data, &CScriptEvent::LoadEvent);
            break;
        case DATA_COMBAT_ATTACK:
            m_pEventData = LoadObject(gff, data, &CQVSCombatAttackData::LoadData);
            break;
        case DATA_BODY_BAG:
            m_pEventData = LoadObject(gff, data, &CServerAIBodyBagInfo::LoadBodyBag);
            break;
        case DATA_FEEDBACK:
            m_pEventData = LoadObject(gff, data, &CQVCCMessageData::LoadData);
            break;
        case DATA_FORCED_ACTION:
        case DATA_NONE:
            break;
    }
    return m_pEventData != nullptr;
}
