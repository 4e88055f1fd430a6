// Speech commands: an object speaks a text or a talk-table line, queued or at
// once, and scripts set the custom tokens that texts expand.
#include "CGameObject.h"
#include "CQVSMessage.h"
#include "CQVSObject.h"
#include "CQVSObjectActionNode.h"
#include "CQVVirtualMachineCommands.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"

namespace {

// Lets the calling object speak, either by an immediate chat message or by an action added to its
// queue, and stores custom token values with the message object. Both speak commands find the
// speaker through CallerObject and turn the script's volume into a chat type first. Without a
// caller they return 0 and say nothing.
const int kCommandSpeakStringImmediate = 221;
const uint32_t kActionSpeak = 14;
const uint32_t kActionSpeakStrRef = 33;
const uint16_t kSpeechNewGroup = 0xFFFF;
const uint32_t kNoTarget = 0xFFFFFFFFu;

}  // namespace

// Gives null if there is no server, no valid caller id, or an object of another kind. A result
// other than null therefore proves that m_pServerApp is set, which ExecuteCommandSpeakString
// relies on.
CQVSObject* CQVVirtualMachineCommands::CallerObject() {
    const uint32_t id = GetCurrentCaller();
    CGameObject* object =
        m_pServerApp != nullptr && id != kInvalidObjectId ? m_pServerApp->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

int CQVVirtualMachineCommands::ExecuteCommandSpeakString(int command, int) {
    CQelString text;
    int32_t volume = 0;
    if (!g_pVirtualMachine->StackPopString(&text) || !g_pVirtualMachine->StackPopInteger(&volume)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    if (caller == nullptr) {
        return 0;
    }
    int32_t type = CQVSMessage::ChatTypeOfVolume(volume);
    // The immediate form skips the queue and the commandable test, so an object that accepts no
    // actions can still speak this way.
    if (command == kCommandSpeakStringImmediate) {
        if (m_pServerApp->m_pQVSMessage != nullptr) {
            m_pServerApp->m_pQVSMessage->SendServerToPlayerChatMessage(static_cast<uint8_t>(type), caller->m_idSelf,
                                                                       text, kNoTarget, CQelString(""));
        }
        return 0;
    }
    if (caller->m_bCommandable) {
        // Types and values pair up by index, and the values point at locals that end with this
        // call.
        const uint32_t types[2] = {CQVSObjectActionNode::PARAMETER_STRING, CQVSObjectActionNode::PARAMETER_INTEGER};
        void* const values[2] = {&text, &type};
        caller->AddAction(kActionSpeak, kSpeechNewGroup, types, values, 2);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSpeakStrRef(int, int) {
    int32_t stringRef = 0;
    int32_t volume = 0;
    if (!g_pVirtualMachine->StackPopInteger(&stringRef) || !g_pVirtualMachine->StackPopInteger(&volume)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    if (caller == nullptr || !caller->m_bCommandable) {
        return 0;
    }
    // Talk-table lines have their own mapping from volume to chat type, separate from the one used
    // for free text.
    int32_t type = CQVSMessage::StrRefChatTypeOfVolume(volume);
    const uint32_t types[2] = {CQVSObjectActionNode::PARAMETER_INTEGER, CQVSObjectActionNode::PARAMETER_INTEGER};
    void* const values[2] = {&stringRef, &type};
    caller->AddAction(kActionSpeakStrRef, kSpeechNewGroup, types, values, 2);
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetCustomToken(int, int) {
    int32_t number = 0;
    CQelString value;
    if (!g_pVirtualMachine->StackPopInteger(&number) || !g_pVirtualMachine->StackPopString(&value)) {
        return kPushFailed;
    }
    if (m_pServerApp != nullptr && m_pServerApp->m_pQVSMessage != nullptr) {
        m_pServerApp->m_pQVSMessage->SetCustomToken(number, value);
    }
    return 0;
}
