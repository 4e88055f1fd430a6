/*
 * Runs the conversation script commands by number against a sandboxed server and checks what they
 * push, what they change on the NPC and what the client's GUI is told. The fixture replaces the
 * global dialog services with lambdas that write into a Gui record, so a command's effect on the
 * client can be read back as plain fields. A call goes through Call, which runs it with the NPC as
 * caller unless another object is given; Int and Object then pop the result from the global
 * virtual machine. The replaced globals are put back when the fixture is destroyed.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CLastUpdateObject.h"
#include "CQVSCreature.h"
#include "CQVSDialogServices.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionNode.h"
#include "CQVSPlayer.h"
#include "CQVVirtualMachineCommands.h"
#include "CScriptEvent.h"
#include "CServerQelAppInternal.h"
#include "CTlkTable.h"
#include "CVirtualMachine.h"
#include "CommandHarness.h"
#include "CreatureSandbox.h"
#include "DlgWriter.h"

namespace {

using qeltest::CommandArg;
using qeltest::ObjectArg;

// The id that stands for no object in these tests, as a caller, a target or a result.
const uint32_t kConversationCommandsNone = 0x7F000000;
// Object ids reach the GUI hooks with this bit set, so expected client ids are written as m_idSelf
// | kClientBit.
const uint64_t kClientBit = 0x80000000u;

// What the client's GUI was told.
struct Gui {
    struct Bark {
        uint64_t clientId;
        std::string text;
    };
    std::vector<Bark> barks;
    // The -7 presets match no value the tests expect, so a hook that was not called cannot pass
    // for one that sent 0, 1 or the default -1.
    int x = -7, y = -7;
    int camera = -7, second = -7;
    std::vector<std::pair<uint64_t, int>> orientationLocks, headLocks;
    int keepStealth = -7;
    int holdFadeIn = 0;
    int cancelSwitch = 0;
    uint64_t leader = kConversationCommandsNone;
};
// The hooks capture nothing and so cannot hold the fixture; they find the current record through
// this pointer, which is set only while a fixture lives.
Gui* g_pGui = nullptr;

qeltest::DlgLink To(uint32_t index) {
    qeltest::DlgLink link;
    link.index = index;
    return link;
}

qeltest::DlgNode Line(const std::string& text, std::vector<qeltest::DlgLink> links = {}) {
    qeltest::DlgNode node;
    node.text = text;
    node.links = std::move(links);
    return node;
}

// "talk": a line with a reply, so that it runs as a conversation.
qeltest::SandboxRules Rules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    qeltest::DlgFile talk;
    talk.start = {To(0)};
    // A link in an entry is an index into the replies and a link in a reply an index into the
    // entries: start, entry 0 "Hello.", reply 0 "Hi.", entry 1 "Bye.", which has no links and ends
    // the talk.
    talk.entries = {Line("Hello.", {To(0)}), Line("Bye.")};
    talk.replies = {Line("Hi.", {To(1)})};
    rules.files["talk.dlg"] = qeltest::WriteDlgBytes(talk);
    return rules;
}

// Sets up an NPC, a player's creature one unit away and recording GUI hooks. Globals are saved
// before they are changed and restored in the destructor, so no hook outlives the record it writes
// to.
class ConversationCommands : public ::testing::Test {
protected:
    ConversationCommands() : sandbox(Rules()) {
        sandbox.m_cVirtualMachine.SetCommandImplementer(Commands());
        npc = sandbox.NewCreature(sandbox.Area(), 2.0f, 2.0f);
        pc = sandbox.NewCreature(sandbox.Area(), 3.0f, 2.0f);
        player = sandbox.MakePlayer(pc->m_idSelf);
        // The client's GUI calls, as the client installs them.
        savedServices = g_cQVSDialogServices;
        savedCalls = CQVSObject::GetServerCalls();
        g_pGui = &gui;
        s_pSandbox = &sandbox;
        CQVSDialogServices& s = g_cQVSDialogServices;
        s.BarkString = [](uint64_t clientId, const CQelString& text, const CResRef&) {
            g_pGui->barks.push_back({clientId, text.CStr()});
        };
        s.SetBarkBubblePosition = [](int x, int y) {
            g_pGui->x = x;
            g_pGui->y = y;
            return 1;
        };
        s.SetShotFromScript = [](int camera, int second) {
            g_pGui->camera = camera;
            g_pGui->second = second;
        };
        s.SetLockOrientationInDialog = [](uint64_t id, int lock) { g_pGui->orientationLocks.push_back({id, lock}); };
        s.SetLockHeadFollowInDialog = [](uint64_t id, int lock) { g_pGui->headLocks.push_back({id, lock}); };
        s.SetKeepStealth = [](int keep) { g_pGui->keepStealth = keep; };
        s.HoldWorldFadeIn = [] { ++g_pGui->holdFadeIn; };
        s.CancelPostDialogCharacterSwitch = [] { ++g_pGui->cancelSwitch; };
        // Slot 0 alone can hold a character; other slots answer the no-object id, as slot 0 does
        // until a test sets leader.
        s.GetPartyCharacter = [](int slot) {
            return slot == 0 ? g_pGui->leader : uint64_t(kConversationCommandsNone);
        };
        // Starts from a copy of the installed calls, so that just the dialog state call is
        // redirected and the rest keep working.
        CQVSObject::ServerCalls calls = savedCalls;
        calls.SetGlobalDialogState = [](int state) { s_pSandbox->m_nGlobalDialogState = state; };
        CQVSObject::SetServerCalls(calls);
        savedTlk = g_pTlkTable;
        g_pTlkTable = &tlk;
    }
    ~ConversationCommands() override {
        // This must happen in the destructor's body: tlk and gui are destroyed before sandbox,
        // whose own teardown would otherwise run with globals pointing at dead members.
        g_pTlkTable = savedTlk;
        CQVSObject::SetServerCalls(savedCalls);
        g_cQVSDialogServices = savedServices;
        g_pGui = nullptr;
        s_pSandbox = nullptr;
        sandbox.m_cVirtualMachine.SetCommandImplementer(nullptr);
    }

    CQVVirtualMachineCommands* Commands() { return sandbox.Internal()->m_pVirtualMachineCommands; }
    // An explicit argc can claim more arguments than were pushed, which is how the tests reach the
    // stack underflow errors.
    qeltest::CommandCall Call(int id, const std::vector<CommandArg>& args, int argc = -1, CQVSObject* by = nullptr) {
        const uint32_t self = static_cast<uint32_t>((by != nullptr ? by : npc)->m_idSelf);
        return qeltest::CallCommand(Commands(), id, args, argc, self, 1);
    }
    // Uses EXPECT since gtest's ASSERT macros need a function returning void; after a failed pop
    // the caller gets -99.
    int Int(int id, const std::vector<CommandArg>& args, int argc = -1, CQVSObject* by = nullptr) {
        EXPECT_EQ(Call(id, args, argc, by).code, 0) << id;
        int value = -99;
        EXPECT_TRUE(g_pVirtualMachine->StackPopInteger(&value)) << id;
        return value;
    }
    uint32_t Object(int id, CQVSObject* by = nullptr) {
        EXPECT_EQ(Call(id, {}, 0, by).code, 0) << id;
        uint32_t value = 0;
        EXPECT_TRUE(g_pVirtualMachine->StackPopObject(&value)) << id;
        return value;
    }
    static ObjectArg O(const CGameObject* o) { return ObjectArg{static_cast<uint32_t>(o->m_idSelf)}; }
    // What ActionStartConversation leaves on the NPC asked to converse.
    void Asked(const char* conversation) {
        // The three parts of a pending request: who spoke, which conversation, and the server
        // flag. Starting a conversation clears the flag, so a test calls this again before each
        // further attempt.
        npc->m_oidLastSpeaker = pc->m_idSelf;
        npc->m_sLastSpokenText = conversation;
        sandbox.Internal()->m_bActionConversation = 1;
    }

    static qeltest::CreatureSandbox* s_pSandbox;
    // Declared before the other non-static members, so it is built first and destroyed last.
    qeltest::CreatureSandbox sandbox;
    CQVSCreature* npc = nullptr;
    CQVSCreature* pc = nullptr;
    CQVSPlayer* player = nullptr;
    CQVSDialogServices savedServices;
    CQVSObject::ServerCalls savedCalls{};
    CTlkTable tlk;
    CTlkTable* savedTlk = nullptr;
    Gui gui;
};

qeltest::CreatureSandbox* ConversationCommands::s_pSandbox = nullptr;

// Without arguments the NPC converses with its last speaker in the
// conversation it was asked for; the player's character is the other party.
TEST_F(ConversationCommands, BeginConversationStartsThePendingConversation) {
    Asked("talk");
    npc->m_bCommandable = 1;
    // Gives the NPC something to do, so that the empty action queue checked below shows a change.
    ASSERT_EQ(Call(40, {5, 1.0f, 1.0f}).code, 0);
    player->m_lLastUpdateObjects.AddTail(new CLastUpdateObject(npc->m_idSelf));
    npc->m_nAnimation = 10038;
    npc->SetDirtyFlag(0);

    EXPECT_EQ(Int(255, {}, 0), 1);
    EXPECT_EQ(sandbox.Internal()->m_bActionConversation, 0) << "the request is used up";
    ASSERT_NE(npc->m_pDialog, nullptr) << "the NPC owns the conversation";
    EXPECT_EQ(npc->m_lQueuedActions.Count(), 0) << "the NPC drops its actions";
    EXPECT_EQ(npc->m_nAnimation, 10000);
    EXPECT_FALSE(npc->IsDirtyFlagSet(0)) << "the change is not sent";
    // The player's record of the NPC is moved to the same animation as the NPC itself; with both
    // at 10000 there is no difference left to send.
    EXPECT_EQ(player->GetLastUpdateObject(npc->m_idSelf)->m_nAnimation, 10000);
    EXPECT_EQ(Int(445, {O(npc)}), 1);
    EXPECT_EQ(Int(445, {O(pc)}), 1) << "a participant of the NPC's conversation";
    EXPECT_EQ(Int(701, {}, 0), 1);

    // While it runs, a new call without a request starts nothing and resets
    // the GUI's dialog state.
    EXPECT_EQ(Int(255, {std::string("talk"), O(pc)}), 0);
    EXPECT_EQ(sandbox.m_nGlobalDialogState, 0);
}

// Goes through the ways a start can fail, then shows that a missing player is not one of them.
TEST_F(ConversationCommands, BeginConversationFailuresPushZero) {
    // A name that is no resource name is not looked up.
    Asked("");
    EXPECT_EQ(Int(255, {std::string("../talk"), O(pc)}), 0);
    EXPECT_EQ(npc->m_pDialog, nullptr);
    Asked("");
    EXPECT_EQ(Int(255, {std::string("missing"), O(pc)}), 0);
    // No target: the last speaker, here none.
    Asked("talk");
    // Has to follow Asked, which sets the last speaker to the player's creature.
    npc->m_oidLastSpeaker = kConversationCommandsNone;
    EXPECT_EQ(Int(255, {}, 0), 0);
    // No player: the NPC converses all the same.
    sandbox.Internal()->m_lPlayerList.RemoveHead();
    // The player is taken off the server's list before it is deleted, so the command cannot find a
    // dangling pointer there.
    delete player;
    player = nullptr;
    Asked("talk");
    EXPECT_EQ(Int(255, {}, 0), 1);
    EXPECT_NE(npc->m_pDialog, nullptr);
    EXPECT_EQ(Call(255, {}, 1).code, -2001);
}

TEST_F(ConversationCommands, BarksAndTheirBubble) {
    ASSERT_EQ(Call(671, {O(npc), 3, 40, 50}).code, 0);
    EXPECT_EQ(gui.x, 40);
    EXPECT_EQ(gui.y, 50);
    ASSERT_EQ(Call(671, {ObjectArg{kConversationCommandsNone}, 4}).code, 0);
    // The first call left 40 here, so -1 proves that the position was sent again and not just
    // kept.
    EXPECT_EQ(gui.x, -1) << "two arguments keep the default position";
    ASSERT_EQ(gui.barks.size(), 2u);
    EXPECT_EQ(gui.barks[0].clientId, npc->m_idSelf | kClientBit);
    // The no-object id goes out unchanged: with the client bit it would be 0xFF000000 instead of
    // 0x7F000000.
    EXPECT_EQ(gui.barks[1].clientId, kConversationCommandsNone) << "a free-standing bubble";
    // During a conversation only the position changes.
    sandbox.m_nGlobalDialogState = 1;
    ASSERT_EQ(Call(671, {O(npc), 3, 7, 8}).code, 0);
    EXPECT_EQ(gui.x, 7);
    EXPECT_EQ(gui.barks.size(), 2u);
    // Both calls claim two arguments. With nothing pushed the object is missing and the code is
    // -2000; with the object alone the second argument is missing and it is -2001.
    EXPECT_EQ(Call(671, {}, 2).code, -2000);
    EXPECT_EQ(Call(671, {O(npc)}, 2).code, -2001);

    // A queued bark shows over the creature when its action runs.
    sandbox.m_nGlobalDialogState = 0;
    ASSERT_EQ(Call(700, {5}).code, 0);
    ASSERT_EQ(npc->m_lQueuedActions.Count(), 1);
    // The node is read from the head of the queue and given to the handler directly, so the bark
    // is checked without running the server's action loop.
    CQVSObjectActionNode* node = npc->m_lQueuedActions.GetAtPos(npc->m_lQueuedActions.GetHeadPos());
    EXPECT_EQ(CQVSObjectActionHandlers::AIActionBarkString(npc, node), static_cast<int>(CQVSObject::ACTION_COMPLETE));
    ASSERT_EQ(gui.barks.size(), 3u);
    EXPECT_EQ(gui.barks[2].clientId, npc->m_idSelf | kClientBit);
}

TEST_F(ConversationCommands, ListeningSpeakersAndGuiSettings) {
    EXPECT_EQ(Int(174, {O(npc)}), 0);
    ASSERT_EQ(Call(175, {O(npc), 7}).code, 0);
    EXPECT_EQ(Int(174, {O(npc)}), 7) << "stored as given";
    EXPECT_EQ(Int(174, {ObjectArg{0x00ABCDEF}}), 0);
    ASSERT_EQ(Call(176, {O(npc), std::string("hello"), 3}).code, 0);
    // The listen pattern answers with the number it was registered under, here 3.
    EXPECT_EQ(npc->TestListenExpression(CQelString("hello")), 3);

    npc->m_oidLastSpeaker = pc->m_idSelf;
    EXPECT_EQ(Object(254), pc->m_idSelf);
    // No leader is set yet, so the party hook answers the no-object id; the same command gives the
    // leader once gui.leader is filled.
    EXPECT_EQ(Object(238), kConversationCommandsNone);
    gui.leader = pc->m_idSelf;
    EXPECT_EQ(Object(238), pc->m_idSelf);

    ASSERT_EQ(Call(295, {}, 0).code, 0);
    void* popped = nullptr;
    ASSERT_TRUE(g_pVirtualMachine->StackPopEngineStructure(CQVVirtualMachineCommands::STRUCTURE_EVENT, &popped));
    auto* event = static_cast<CScriptEvent*>(popped);
    EXPECT_EQ(event->m_nType, 7);
    // The popped structure belongs to the test, which has to free it.
    delete event;

    sandbox.Internal()->m_sLastConversation = "talk";
    EXPECT_EQ(Call(711, {}, 0).code, 0);
    CQelString name;
    ASSERT_TRUE(g_pVirtualMachine->StackPopString(&name));
    EXPECT_STREQ(name.CStr(), "talk");

    ASSERT_EQ(Call(461, {5}, 1).code, 0);
    EXPECT_EQ(gui.camera, 5);
    // With one argument the second value defaults to -1.
    EXPECT_EQ(gui.second, -1);
    ASSERT_EQ(Call(461, {6, 2}).code, 0);
    EXPECT_EQ(gui.second, 2);
    ASSERT_EQ(Call(505, {O(npc), 1}).code, 0);
    ASSERT_EQ(Call(506, {ObjectArg{kConversationCommandsNone}, 1}).code, 0);
    ASSERT_EQ(gui.orientationLocks.size(), 1u);
    EXPECT_EQ(gui.orientationLocks[0].first, npc->m_idSelf | kClientBit);
    // Command 506 still returns 0 for the no-object id, but the hook is not reached.
    EXPECT_TRUE(gui.headLocks.empty()) << "no object, no lock";
    ASSERT_EQ(Call(819, {1}).code, 0);
    EXPECT_EQ(gui.keepStealth, 1);
    ASSERT_EQ(Call(760, {}, 0).code, 0);
    ASSERT_EQ(Call(757, {}, 0).code, 0);
    // These are counters and not flags, so a hook fired twice would show as well.
    EXPECT_EQ(gui.holdFadeIn, 1);
    EXPECT_EQ(gui.cancelSwitch, 1);
    sandbox.m_nGlobalDialogState = 1;
    ASSERT_EQ(Call(749, {}, 0).code, 0);
    // The state was raised to 1 just before, so the 0 comes from the command.
    EXPECT_EQ(sandbox.m_nGlobalDialogState, 0);
}

}  // namespace
