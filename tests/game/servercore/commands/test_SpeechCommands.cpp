/*
 * Runs commands 39, 240 and 284 through a CommandHarness and checks what they leave behind: an
 * action queued on the calling creature, or an entry in the custom tokens of g_pTlkTable. The
 * fixture gives each test a commandable creature registered under kCaller, the id the speech calls
 * pass as their caller. Return codes show whether the arguments could be popped.
 */
#include <gtest/gtest.h>

#include "CGameObjectArray.h"
#include "CQVSCreature.h"
#include "CQVSObjectActionNode.h"
#include "CQVSPlayer.h"
#include "CServerQelAppInternal.h"
#include "CTlkTable.h"
#include "CommandHarness.h"

namespace {

using qeltest::CommandHarness;

const uint32_t kCaller = 0x40;

class SpeechCommands : public ::testing::Test {
protected:
    void SetUp() override {
        caller = new CQVSCreature(kCaller);
        // Added by hand only when the id does not resolve yet, so the table does not get the
        // caller twice.
        if (harness.world->Internal()->GetGameObject(kCaller) == nullptr) {
            harness.world->ObjectArray()->AddObjectAtPos(kCaller, caller);
        }
        caller->m_bCommandable = 1;
    }
    void TearDown() override { CQVSPlayer::DestroyCharacterObject(caller); }

    // The last queued action's id and its parameter at index.
    CQVSObjectActionNode* LastAction() {
        CQelLinkedListNode* pos = caller->m_lQueuedActions.GetTailPos();
        return pos != nullptr ? caller->m_lQueuedActions.GetAtPos(pos) : nullptr;
    }

    CommandHarness harness;
    CQVSCreature* caller = nullptr;
};

TEST_F(SpeechCommands, SpeakCommandsQueueTheMappedChatType) {
    const struct {
        int command;
        int volume;
        uint32_t action;
        int type;
    } cases[] = {
        {39, 0, 14, 1}, {39, 1, 14, 3}, {39, 2, 14, 2}, {39, 3, 14, 13},
        {39, 4, 14, 14}, {39, 7, 14, 1}, {240, 2, 33, 9}, {240, 1, 33, 10}, {240, 5, 33, 8},
    };
    for (const auto& c : cases) {
        // Command 39 takes the text itself, 240 a number in its place.
        const qeltest::CommandArg first =
            c.command == 39 ? qeltest::CommandArg(std::string("hello")) : qeltest::CommandArg(77);
        EXPECT_EQ(harness.Call(c.command, {first, c.volume}, -1, kCaller, 1).code, 0);
        // The queue is not emptied between cases, so only its tail belongs to this call.
        CQVSObjectActionNode* node = LastAction();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->m_nActionId, c.action) << c.command << " " << c.volume;
        EXPECT_EQ(node->GetInteger(1), c.type) << c.command << " " << c.volume;
    }
    // A caller that takes no commands queues nothing.
    caller->m_bCommandable = 0;
    const int queued = caller->m_lQueuedActions.Count();
    harness.Call(39, {std::string("x"), 0}, -1, kCaller, 1);
    harness.Call(240, {5, 0}, -1, kCaller, 1);
    EXPECT_EQ(caller->m_lQueuedActions.Count(), queued);
    // A failed pop is reported.
    EXPECT_EQ(harness.Call(39, {}, 0, kCaller, 1).code, -2001);
}

TEST_F(SpeechCommands, CustomTokensBelowTenAreIgnored) {
    harness.Call(284, {9, std::string("nine")});
    // Id 9 is dropped without a failure; 10 is the first id that is stored.
    EXPECT_TRUE(g_pTlkTable->m_lstCustomTokens.empty());
    harness.Call(284, {10, std::string("ten")});
    ASSERT_EQ(g_pTlkTable->m_lstCustomTokens.size(), 1u);
    EXPECT_EQ(g_pTlkTable->m_lstCustomTokens[0].m_nId, 10);
    EXPECT_STREQ(g_pTlkTable->m_lstCustomTokens[0].m_sText.CStr(), "ten");
    EXPECT_EQ(harness.Call(284, {}, 0).code, -2000);
}

}  // namespace
