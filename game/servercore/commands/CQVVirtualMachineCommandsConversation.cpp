// Conversation commands: starting a conversation from a conversation
// script, one-liners and barks, listening, who takes part, and the in-game
// GUI's conversation settings (dialog state, camera shot, locks, fades).
#include <cstdint>

#include "CGameObject.h"
#include "CLastUpdateObject.h"
#include "CQVSCreature.h"
#include "CQVSDialogServices.h"
#include "CQVSDoor.h"
#include "CQVSObject.h"
#include "CQVSPlayer.h"
#include "CQVVirtualMachineCommands.h"
#include "CQelDebug.h"
#include "CScriptEvent.h"
#include "CServerQelAppInternal.h"
#include "CTlkTable.h"
#include "CVirtualMachine.h"
#include "CommandPush.h"
#include "QelNames.h"
#include "STR_RES.h"

namespace {

using commandpush::PushInteger;
using commandpush::PushObject;
using commandpush::PushResult;

// Script command handlers that pop their arguments from the virtual machine stack, look up server
// objects or call optional hooks in g_cQVSDialogServices, and push an answer where the command has
// one. BeginConversation is the centre: it reads the calling object, prepares both sides, picks
// which of them owns the dialog and undoes part of the preparation when the start fails. The
// global dialog state, reached through CQVSObject::GetServerCalls, is shared by starting, barking
// and the state queries. A hook may be null, so it is tested before it is called, and its command
// then does nothing or pushes a default.
const uint32_t kConversationInvalid = CVirtualMachineCmdImplementer::kInvalidObjectId;
// Written both to the object and to the player's record of it, so that the two agree after
// PrepareForConversation.
const int32_t kAnimationNone = 10000;
const uint16_t kScriptEventConversation = 7;

// Gives null for a missing server, the invalid id, an id with no object, or an object that is no
// CQVSObject, so callers need only one null test.
CQVSObject* ConversationFindServerObject(CServerQelAppInternal* server, uint64_t id) {
    CGameObject* object =
        server != nullptr && id != kConversationInvalid ? server->GetGameObject(id) : nullptr;
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

// Without the hook the state reads 0, which the handlers below treat as no conversation running.
int DialogState() {
    const CQVSObject::ServerCalls& calls = CQVSObject::GetServerCalls();
    return calls.GetGlobalDialogState != nullptr ? calls.GetGlobalDialogState() : 0;
}

void SetDialogState(int state) {
    const CQVSObject::ServerCalls& calls = CQVSObject::GetServerCalls();
    if (calls.SetGlobalDialogState != nullptr) {
        calls.SetGlobalDialogState(state);
    }
}

// The player of this single-player server; null while none has joined.
CQVSPlayer* Player(CServerQelAppInternal* server) {
    // Only the first entry of the player list is looked at.
    CQelLinkedListNode* head = server != nullptr ? server->m_lPlayerList.GetHeadPos() : nullptr;
    return head != nullptr ? server->m_lPlayerList.GetAtPos(head) : nullptr;
}

// A creature about to converse drops what it does (unless the player plays
// it) and its animation, without telling the player's client of the change.
void PrepareForConversation(CQVSObject* object, CQVSPlayer* player, CQVSObject* playerCharacter) {
    // Doors, placeables and other non-creatures are left as they are, and so is everything when
    // there is no player.
    if (object->AsQVSCreature() == nullptr || player == nullptr) {
        return;
    }
    // The player's character keeps its queued actions; only the other party's are cleared.
    if (object != playerCharacter) {
        object->ClearAllActions(1);
    }
    // The order matters: the animation is set first, then the dirty flag is cleared, so a flag
    // raised by the set does not survive. Giving the record the same value leaves no difference
    // between object and record to report. Without a record for this object its animation is not
    // touched.
    if (CLastUpdateObject* record = player->GetLastUpdateObject(object->m_idSelf)) {
        object->SetAnimation(kAnimationNone);
        object->ClearDirtyFlag(0);
        record->m_nAnimation = kAnimationNone;
    }
}

// The conversation and private flag the start-conversation action left on
// the object that is asked to converse.
void PendingConversation(CServerQelAppInternal* server, CQVSObject* object, CQelString* name, int* privateFlag) {
    // A creature holds both values itself, while a door holds only the flag and takes the name
    // from the server. For any other object neither output is written, so the caller must
    // initialise both beforehand.
    if (CQVSCreature* creature = object->AsQVSCreature()) {
        *name = creature->m_sLastSpokenText;
        *privateFlag = creature->m_nLastConversationValue2;
    } else if (CQVSDoor* door = object->AsQVSDoor()) {
        *name = server != nullptr ? server->m_sLastConversation : CQelString("");
        *privateFlag = door->m_nDialogInteger;
    }
}

// A conversation name a script gives: empty (the object's own) or a
// resource name; anything else is refused as not found.
bool ConversationNameAccepted(const CQelString& name, const char* command) {
    // The empty name must pass here, because it stands for the object's own conversation and would
    // otherwise be rejected as no resource name.
    if (name.CStr()[0] == '\0' || QelIsResourceName(name)) {
        return true;
    }
    const CQelString text = CQelString(command) + CQelString(": refused a conversation name that is no resource name");
    CQelDebug::Warning(__LINE__, __FILE__, text.CStr());
    return false;
}

// Undoes turning after a failed start. The orientation lock is released before the saved
// orientation is put back, and objects that are not creatures are skipped.
void TakeBackOrientation(CQVSObject* object, const Vector& orientation) {
    if (CQVSCreature* creature = object->AsQVSCreature()) {
        creature->SetLockOrientationToObject(kConversationInvalid, 0);
        object->SetOrientation(orientation);
    }
}

}  // namespace

int CQVVirtualMachineCommands::ExecuteCommandIsListening(int, int) {
    uint32_t id = kConversationInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    // An id that finds no object answers 0, the same as an object that is not listening.
    CQVSObject* object = ConversationFindServerObject(m_pServerApp, id);
    return PushInteger(object != nullptr ? object->m_bListening : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetListening(int, int) {
    uint32_t id = kConversationInvalid;
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    // An unknown object is no error: the arguments are already off the stack, so the script simply
    // goes on.
    if (CQVSObject* object = ConversationFindServerObject(m_pServerApp, id)) {
        object->m_bListening = value;
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetListenString(int, int) {
    uint32_t id = kConversationInvalid;
    CQelString pattern;
    int32_t number = 0;
    // The pops run left to right and stop at the first failure, so their order must match the
    // order in which the script's arguments lie on the stack.
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopString(&pattern) ||
        !g_pVirtualMachine->StackPopInteger(&number)) {
        return kPopFailed;
    }
    if (CQVSObject* object = ConversationFindServerObject(m_pServerApp, id)) {
        object->SetListenExpression(pattern, number);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetPCSpeaker(int, int) {
    // Asks for party slot 0 and answers the invalid id when the hook is not installed.
    const CQVSDialogServices& s = g_cQVSDialogServices;
    return PushObject(s.GetPartyCharacter != nullptr ? s.GetPartyCharacter(0)
                                                     : uint64_t(kConversationInvalid));
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastSpeaker(int, int) {
    CQVSObject* caller = CallerObject();
    // Only a creature that runs the script gets its stored speaker; a door or placeable as caller
    // gets the invalid id.
    return PushObject(caller != nullptr && caller->AsQVSCreature() != nullptr
                          ? caller->m_oidLastSpeaker
                          : uint64_t(kConversationInvalid));
}

// Called from a conversation script: the object asked to converse starts
// the conversation with whoever asked, the player's character always taking
// the part of the other party. Without a player the creatures keep their
// actions and animations. Pushes 1 when it runs.
int CQVVirtualMachineCommands::ExecuteCommandBeginConversation(int, int argumentCount) {
    CQelString conversation("");
    uint32_t targetId = kConversationInvalid;
    // Both arguments are optional and only those passed may be popped, or the stack would lose
    // values that belong to someone else. With no arguments the name stays empty and the target
    // invalid, and both are filled in further down.
    if ((argumentCount >= 1 && !g_pVirtualMachine->StackPopString(&conversation)) ||
        (argumentCount >= 2 && !g_pVirtualMachine->StackPopObject(&targetId))) {
        return kPopFailed;
    }
    // The flag is read and then cleared at once, so one request lets through one call only,
    // whether or not the start succeeds.
    const int asked = m_pServerApp != nullptr && m_pServerApp->m_bActionConversation != 0;
    if (m_pServerApp != nullptr) {
        m_pServerApp->m_bActionConversation = 0;
    }
    // While a dialog state is set, only a call that answers a request goes on. Otherwise caller
    // stays null, the whole block below is skipped and the command pushes 0.
    CQVSObject* caller = (asked || DialogState() == 0) ? CallerObject() : nullptr;
    // A target that is omitted, or given as invalid, becomes the object that last spoke to the
    // caller.
    if (caller != nullptr && targetId == kConversationInvalid) {
        targetId = static_cast<uint32_t>(caller->m_oidLastSpeaker);
    }
    CQVSObject* target = caller != nullptr ? ConversationFindServerObject(m_pServerApp, targetId) : nullptr;
    if (target != nullptr) {
        CQVSPlayer* player = Player(m_pServerApp);
        CQVSObject* playerCharacter = player != nullptr ? player->GetGameObject() : nullptr;
        // Both orientations are copied before the preparation and StartDialog, since a failed
        // start has to restore the values from before them.
        const Vector targetOrientation = target->m_vOrientation;
        const Vector callerOrientation = caller->m_vOrientation;
        PrepareForConversation(target, player, playerCharacter);
        PrepareForConversation(caller, player, playerCharacter);
        int privateFlag = 0;
        // A name from the script wins and leaves privateFlag at 0; only an empty name brings in
        // the stored name together with its flag.
        if (conversation.CStr()[0] == '\0') {
            PendingConversation(m_pServerApp, caller, &conversation, &privateFlag);
        }
        int started = 0;
        if (ConversationNameAccepted(conversation, "BeginConversation")) {
            CQVSCreature* callerCreature = caller->AsQVSCreature();
            // Decides which object calls StartDialog and which is passed as the other party. If
            // the target is the player's character, the caller starts; if the caller is the
            // player's character, the target starts. A party member as caller is treated like the
            // player, so a merchant it addresses would start the dialog. In the remaining cases
            // the caller starts.
            if (playerCharacter != nullptr && target == playerCharacter) {
                started = caller->StartDialog(target->m_idSelf, conversation, privateFlag);
            } else if (playerCharacter != nullptr && caller == playerCharacter) {
                started = target->StartDialog(caller->m_idSelf, conversation, privateFlag);
            } else if (callerCreature != nullptr && callerCreature->m_bPartyMember) {
                started = target->StartDialog(caller->m_idSelf, conversation, privateFlag);
            } else {
                started = caller->StartDialog(target->m_idSelf, conversation, privateFlag);
            }
        }
        // Success returns before the clean-up, because the lines below would turn the speakers
        // back and reset the dialog state of the conversation just begun.
        if (started) {
            return PushInteger(1);
        }
        TakeBackOrientation(target, targetOrientation);
        TakeBackOrientation(caller, callerOrientation);
    }
    // Reached on every path that started nothing after the pops, including a missing caller or
    // target and a refused name.
    SetDialogState(0);
    return PushInteger(0);
}

int CQVVirtualMachineCommands::ExecuteCommandEventConversation(int, int) {
    CScriptEvent event;
    event.m_nType = kScriptEventConversation;
    return PushResult(g_pVirtualMachine->StackPushEngineStructure(STRUCTURE_EVENT, &event));
}

int CQVVirtualMachineCommands::ExecuteCommandSetAssociateListenPatterns(int, int) {
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSpeakOneLinerConversation(int, int argumentCount) {
    CQelString conversation("");
    uint32_t target = kConversationInvalid;
    if ((argumentCount >= 1 && !g_pVirtualMachine->StackPopString(&conversation)) ||
        (argumentCount >= 2 && !g_pVirtualMachine->StackPopObject(&target))) {
        return kPushFailed;
    }
    CQVSObject* caller = CallerObject();
    // An empty name is accepted and handed on as it is; a refused name logs a warning and nothing
    // is spoken.
    if (caller != nullptr && ConversationNameAccepted(conversation, "SpeakOneLinerConversation")) {
        caller->RunDialogOneLiner(conversation, target);
    }
    return 0;
}

// 1 also for an object that only takes part in another object's running
// conversation.
int CQVVirtualMachineCommands::ExecuteCommandGetIsInConversation(int, int) {
    uint32_t id = kConversationInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* object = ConversationFindServerObject(m_pServerApp, id);
    // Takes two steps: from the object to its dialog owner, then a check that the owner names
    // itself as owner. If A owns the dialog and B takes part, both hold A's id and both answer 1.
    // If A no longer names itself, B answers 0 even though it still holds A's id.
    CQVSObject* owner =
        object != nullptr ? ConversationFindServerObject(m_pServerApp, object->m_oidDialogOwner) : nullptr;
    return PushInteger(owner != nullptr && owner->m_oidDialogOwner == owner->m_idSelf ? 1 : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandSetDialogPlaceableCamera(int, int argumentCount) {
    int32_t camera = 0;
    // Stays -1 when the script passes only the camera, and is handed to the hook like that.
    int32_t second = -1;
    if (!g_pVirtualMachine->StackPopInteger(&camera) ||
        (argumentCount >= 2 && !g_pVirtualMachine->StackPopInteger(&second))) {
        return kPopFailed;
    }
    if (g_cQVSDialogServices.SetShotFromScript != nullptr) {
        g_cQVSDialogServices.SetShotFromScript(camera, second);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetLockOrientationInDialog(int, int) {
    uint32_t id = kConversationInvalid;
    int32_t lock = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&lock)) {
        return kPopFailed;
    }
    // The hook takes an id converted by DialogClientId, not the server's own, and the invalid id
    // is never converted or passed on.
    if (id != kConversationInvalid && g_cQVSDialogServices.SetLockOrientationInDialog != nullptr) {
        g_cQVSDialogServices.SetLockOrientationInDialog(DialogClientId(id), lock);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetLockHeadFollowInDialog(int, int) {
    uint32_t id = kConversationInvalid;
    int32_t lock = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&lock)) {
        return kPopFailed;
    }
    if (id != kConversationInvalid && g_cQVSDialogServices.SetLockHeadFollowInDialog != nullptr) {
        g_cQVSDialogServices.SetLockHeadFollowInDialog(DialogClientId(id), lock);
    }
    return 0;
}

// The bubble's position is set even during a conversation, which shows no bark.
int CQVVirtualMachineCommands::ExecuteCommandBarkString(int, int argumentCount) {
    uint32_t id = kConversationInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPushFailed;
    }
    int32_t stringRef = 0;
    int32_t x = -1;
    int32_t y = -1;
    // The two coordinates are popped together as soon as there are three arguments, so a script
    // gives both or neither. Left out, both stay -1.
    if (!g_pVirtualMachine->StackPopInteger(&stringRef) ||
        (argumentCount >= 3 && (!g_pVirtualMachine->StackPopInteger(&x) || !g_pVirtualMachine->StackPopInteger(&y)))) {
        return kPopFailed;
    }
    const CQVSDialogServices& s = g_cQVSDialogServices;
    if (s.SetBarkBubblePosition != nullptr) {
        s.SetBarkBubblePosition(x, y);
    }
    // Outside these conditions the command ends quietly with 0, before any text is fetched.
    if (DialogState() != 0 || g_pTlkTable == nullptr || s.BarkString == nullptr) {
        return 0;
    }
    STR_RES entry;
    g_pTlkTable->Fetch(static_cast<uint32_t>(stringRef), entry, 0);
    // The invalid id bypasses DialogClientId and reaches the hook unchanged, so a bark without a
    // speaker can still be shown.
    s.BarkString(id == kConversationInvalid ? uint64_t(kConversationInvalid) : DialogClientId(id),
                 entry.szText, entry.sSound);
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetIsConversationActive(int, int) {
    // Pushes the state as it is, not reduced to 0 or 1, so scripts should test it for non-zero.
    return PushInteger(DialogState());
}

int CQVVirtualMachineCommands::ExecuteCommandGetLastConversation(int, int) {
    return PushResult(g_pVirtualMachine->StackPushString(m_pServerApp != nullptr ? m_pServerApp->m_sLastConversation
                                                                                 : CQelString("")));
}

int CQVVirtualMachineCommands::ExecuteCommandResetDialogState(int, int) {
    // The same reset that BeginConversation makes when it starts nothing.
    SetDialogState(0);
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandCancelPostDialogCharacterSwitch(int, int) {
    if (g_cQVSDialogServices.CancelPostDialogCharacterSwitch != nullptr) {
        g_cQVSDialogServices.CancelPostDialogCharacterSwitch();
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandHoldWorldFadeInForDialog(int, int) {
    if (g_cQVSDialogServices.HoldWorldFadeIn != nullptr) {
        g_cQVSDialogServices.HoldWorldFadeIn();
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetKeepStealthInDialog(int, int) {
    int32_t keep = 0;
    // The argument is popped before the hook is tested, so the stack comes out the same whether or
    // not the hook is there.
    if (!g_pVirtualMachine->StackPopInteger(&keep)) {
        return kPopFailed;
    }
    if (g_cQVSDialogServices.SetKeepStealth != nullptr) {
        g_cQVSDialogServices.SetKeepStealth(keep);
    }
    return 0;
}
