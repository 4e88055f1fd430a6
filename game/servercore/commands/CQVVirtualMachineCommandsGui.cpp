// GUI, message and feedback commands: message boxes, the datapad view of an
// item, feedback and floating text, messages into the player's feedback log,
// pop-up panel requests, tutorial windows, the level-up and demo screens,
// map pins, status-summary suppression and the credits.
#include "C2DA.h"
#include "CGameObject.h"
#include "CQVCCMessageData.h"
#include "CQVCommandClientServices.h"
#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVSPlayer.h"
#include "CQVSWaypoint.h"
#include "CQVVirtualMachineCommands.h"
#include "CResRef.h"
#include "CServerQelAppInternal.h"
#include "CTlkTable.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"
#include "CommandPush.h"

using commandpush::PushInteger;

namespace {

const int kGuiFeedbackIdIndex = 9;
const int kGuiFloatingStrRef = 93;
const int kGuiFloatingString = 94;
const uint8_t kGuiMinorFeedback = 11;
const int kGuiFeedbackMessageToPC = 204;
const int kGuiCommandFloatingTextStrRef = 525;
const int kGuiCommandPopUpGUIPanelOfKind = 388;
const int32_t kDatapadReadBoolean = 94;

// Gives access to the client's table of functions. Entries can be null, so each handler tests the
// one it needs, and does so after popping its arguments so that the stack is consumed with or
// without a client.
const CQVCommandClientServices& GuiClient() {
    return g_cQVCommandClientServices;
}

// The talk-table text of the "StrRef" of a "FeedBackText" row; "BAD STRREF"
// for a zero or missing reference.
CQelString FeedbackRowText(int32_t row) {
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
                      ? g_pRules->m_p2DArrays->m_pFeedBackTextTable
                      : nullptr;
    int32_t stringRef = 0;
    // The tests run in order: the row is read only if the table exists, and the reference is
    // compared with 0 only after a successful read.
    if (table == nullptr || !table->GetINTEntry(row, CQelString("StrRef"), &stringRef) || stringRef == 0) {
        return CQelString("BAD STRREF");
    }
    STR_RES entry;
    if (g_pTlkTable != nullptr) {
        g_pTlkTable->Fetch(static_cast<uint32_t>(stringRef), entry, 0);
    }
    // If there is no talk table, the text is whatever a newly built entry holds, not the BAD
    // STRREF marker.
    return entry.szText;
}

}  // namespace

int CQVVirtualMachineCommands::ExecuteCommandDisplayMessageBox(int, int argumentCount) {
    int32_t stringRef = 0;
    CQelString icon;
    // The icon is popped only when the script passed it. Popping it unconditionally would take a
    // value that belongs to something else on the stack. Without it, the box gets a CResRef made
    // from an empty string.
    if (!g_pVirtualMachine->StackPopInteger(&stringRef) ||
        (argumentCount > 1 && !g_pVirtualMachine->StackPopString(&icon))) {
        return kPopFailed;
    }
    if (GuiClient().DisplayMessageBox != nullptr) {
        GuiClient().DisplayMessageBox(static_cast<uint32_t>(stringRef), CResRef(icon));
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandDisplayDatapad(int, int) {
    uint32_t id = kInvalidObjectId;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSItem* item = m_pServerApp != nullptr ? m_pServerApp->GetItemByGameObjectID(id) : nullptr;
    if (item == nullptr) {
        return 0;
    }
    // The item is marked as read on the server before the client is consulted, so the mark is set
    // even when no client function exists to show the text.
    item->m_LocalVars.SetLocalBoolean(kDatapadReadBoolean, 1);
    CQelString text;
    item->m_lsDescIdentified.GetString(0, &text, 0);
    if (GuiClient().DisplayDatapad != nullptr) {
        GuiClient().DisplayDatapad(text);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandDisplayFeedBackText(int, int) {
    uint32_t id = kInvalidObjectId;
    int32_t row = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&row)) {
        return kPopFailed;
    }
    if (GuiClient().SetFeedbackInfo != nullptr) {
        // The id is passed on without being looked up, so a stale or invalid id reaches the client
        // as it is.
        GuiClient().SetFeedbackInfo(id, FeedbackRowText(row));
    }
    return 0;
}

// Serves two commands that differ only in their first argument: 525 pops a talk-table reference,
// any other number pops the text itself. The creature and the optional broadcast flag follow in
// both forms.
int CQVVirtualMachineCommands::ExecuteCommandFloatingText(int command, int argumentCount) {
    int32_t stringRef = 0;
    CQelString text;
    uint32_t id = kInvalidObjectId;
    // Broadcast is the default, so a script that passes two arguments sends nothing. The player
    // gets the message only when the third argument is an explicit 0.
    int32_t broadcast = 1;
    const bool byStrRef = command == kGuiCommandFloatingTextStrRef;
    if (!(byStrRef ? g_pVirtualMachine->StackPopInteger(&stringRef) : g_pVirtualMachine->StackPopString(&text)) ||
        !g_pVirtualMachine->StackPopObject(&id) ||
        (argumentCount > 2 && !g_pVirtualMachine->StackPopInteger(&broadcast))) {
        return kPopFailed;
    }
    CQVSCreature* creature = m_pServerApp != nullptr ? m_pServerApp->GetCreatureByGameObjectID(id) : nullptr;
    if (creature == nullptr) {
        return 0;
    }
    CQVCCMessageData payload;
    payload.SetObjectID(0, id);
    // Integer 9 tells the receiver which kind of text the payload carries: 93 goes with a
    // reference in integer 0, 94 with the text in string 0. The two must be set as a pair.
    if (byStrRef) {
        payload.SetInteger(kGuiFeedbackIdIndex, kGuiFloatingStrRef);
        payload.SetInteger(0, stringRef);
    } else {
        payload.SetInteger(kGuiFeedbackIdIndex, kGuiFloatingString);
        payload.SetString(0, text);
    }
    // A broadcast floating text is built and dropped: nobody shows it.
    CQVSPlayer* player = broadcast == 0 ? m_pServerApp->GetClientObjectByObjectId(id) : nullptr;
    // The server pointer needs no test of its own here, because a creature was found through it
    // above. A creature that no player controls gives a null player and is skipped.
    if (player != nullptr && m_pServerApp->m_pQVSMessage != nullptr) {
        m_pServerApp->m_pQVSMessage->SendServerToPlayerCCMessage(player->m_nPlayerID, kGuiMinorFeedback, &payload,
                                                                 nullptr);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSendMessageToPC(int, int argumentCount) {
    // The count is checked before anything is popped, so a call with the wrong number of arguments
    // fails with the stack untouched.
    if (argumentCount != 2) {
        return kPopFailed;
    }
    uint32_t id = kInvalidObjectId;
    CQelString text;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopString(&text)) {
        return kPopFailed;
    }
    CQVSCreature* creature = m_pServerApp != nullptr ? m_pServerApp->GetCreatureByGameObjectID(id) : nullptr;
    if (creature != nullptr) {
        // Allocated on the heap and handed to SendFeedbackMessage by pointer, unlike the floating
        // text's payload, which is a local. It is created only once the creature is known, so the
        // other path has nothing to free.
        CQVCCMessageData* payload = new CQVCCMessageData();
        payload->SetString(0, text);
        creature->SendFeedbackMessage(kGuiFeedbackMessageToPC, payload);
    }
    return 0;
}

// Serves two commands with different arguments after the object. Command 388 pops only a panel
// number and keeps the defaults: both flags 1, value 0, empty text. The other form pops two flags,
// a value and a text, and leaves the panel at 0.
int CQVVirtualMachineCommands::ExecuteCommandPopUpGUIPanel(int command, int) {
    uint32_t id = kInvalidObjectId;
    int32_t panel = 0;
    int32_t first = 1;
    int32_t second = 1;
    int32_t value = 0;
    CQelString text;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    if (command == kGuiCommandPopUpGUIPanelOfKind) {
        if (!g_pVirtualMachine->StackPopInteger(&panel)) {
            return kPopFailed;
        }
    } else if (!g_pVirtualMachine->StackPopInteger(&first) || !g_pVirtualMachine->StackPopInteger(&second) ||
               !g_pVirtualMachine->StackPopInteger(&value) || !g_pVirtualMachine->StackPopString(&text)) {
        return kPopFailed;
    }
    // The flags are reduced to 0 or 1 before sending, so a script value of 5 goes out as 1. An
    // invalid object id sends nothing and still counts as success.
    if (id != kInvalidObjectId && m_pServerApp != nullptr && m_pServerApp->m_pQVSMessage != nullptr) {
        m_pServerApp->m_pQVSMessage->SendServerToPlayerPopUpGUIPanel(id, panel, first != 0 ? 1 : 0,
                                                                     second != 0 ? 1 : 0, value, text);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetTutorialWindowsEnabled(int, int) {
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPopFailed;
    }
    if (GuiClient().SetTutorialWindowsEnabled != nullptr) {
        // Only the lowest bit counts: 1 and 3 enable the windows, while 0 and 2 disable them.
        GuiClient().SetTutorialWindowsEnabled(value & 1);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandShowTutorialWindow(int, int) {
    int32_t window = 0;
    if (!g_pVirtualMachine->StackPopInteger(&window)) {
        return kPopFailed;
    }
    if (GuiClient().ShowTutorialWindow != nullptr) {
        // The window number is cut to one byte, so 260 selects window 4 and -1 selects 255.
        GuiClient().ShowTutorialWindow(static_cast<uint8_t>(window & 0xFF));
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandShowLevelUpGUI(int, int) {
    // Without a client function the script gets 0; otherwise it gets whatever the client returns.
    return PushInteger(GuiClient().ShowLevelUpGUI != nullptr ? GuiClient().ShowLevelUpGUI(1) : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandShowDemoScreen(int, int) {
    CQelString text;
    int32_t values[4] = {0, 0, 0, 0};
    if (!g_pVirtualMachine->StackPopString(&text)) {
        return kPopFailed;
    }
    // The four integers are popped in the order in which they are passed on. If one is missing the
    // command fails at once, and the screen is never opened with partly filled values.
    for (int32_t& value : values) {
        if (!g_pVirtualMachine->StackPopInteger(&value)) {
            return kPopFailed;
        }
    }
    if (GuiClient().ShowDemoScreen != nullptr) {
        GuiClient().ShowDemoScreen(text, values[0], values[1], values[2], values[3]);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSetMapPinEnabled(int, int) {
    uint32_t id = kInvalidObjectId;
    int32_t enabled = 0;
    if (!g_pVirtualMachine->StackPopObject(&id) || !g_pVirtualMachine->StackPopInteger(&enabled)) {
        return kPopFailed;
    }
    CQVSWaypoint* waypoint = m_pServerApp != nullptr ? m_pServerApp->GetWaypointByGameObjectID(id) : nullptr;
    // A waypoint without a map note has no pin to switch, so its flag stays as it was and no
    // player is told.
    if (waypoint == nullptr || !waypoint->m_bHasMapNote) {
        return 0;
    }
    // The server's own flag is set first and does not depend on messaging; the loop below only
    // tells the players about it.
    waypoint->m_bMapNoteEnabled = enabled;
    CQVSMessage* message = m_pServerApp->m_pQVSMessage;
    // A null message object ends the loop before its first pass. The server pointer is known to be
    // set, since the waypoint came from it.
    for (CQelLinkedListNode* pos = m_pServerApp->m_lPlayerList.GetHeadPos(); pos != nullptr && message != nullptr;
         pos = pos->m_pNext) {
        CQVSPlayer* player = m_pServerApp->m_lPlayerList.GetAtPos(pos);
        // Players who have no game object yet are skipped and get no message about the change from
        // here.
        if (player != nullptr && player->GetGameObject() != nullptr) {
            message->SendServerToPlayerMapPinEnabled(player, id, enabled);
        }
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandSuppressStatusSummaryEntry(int, int) {
    int32_t value = 0;
    if (!g_pVirtualMachine->StackPopInteger(&value)) {
        return kPushFailed;
    }
    if (GuiClient().SuppressStatusSummary != nullptr) {
        GuiClient().SuppressStatusSummary(value);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandStartCreditSequence(int, int) {
    int32_t dark = 0;
    CQelString text;
    if (!g_pVirtualMachine->StackPopInteger(&dark) || !g_pVirtualMachine->StackPopString(&text)) {
        return kPopFailed;
    }
    // The flag is turned into a vector with three equal components: any non-zero value gives (-1,
    // -1, -1), and 0 gives (0, 0, 0).
    const float channel = dark != 0 ? -1.0f : 0.0f;
    if (GuiClient().StartCreditSequence != nullptr) {
        GuiClient().StartCreditSequence(Vector(channel, channel, channel), text);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandIsCreditSequenceInProgress(int, int) {
    // Without a client function the answer is 0, so a script that waits for the credits to end
    // does not wait forever.
    return PushInteger(GuiClient().IsCreditSequenceInProgress != nullptr ? GuiClient().IsCreditSequenceInProgress()
                                                                         : 0);
}
