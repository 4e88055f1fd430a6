#include <gtest/gtest.h>

#include "CGuiInGame.h"
#include "CQVCObjectServices.h"
#include "CQVSDialogServices.h"
#include "CQVSObject.h"
#include "ClientDialogServices.h"

namespace {

const uint64_t kInGameGuiConversationNone = 0x7F000000;
const uint64_t kClientBit = 0x80000000u;

CGuiInGame* g_pGui = nullptr;

// The client's conversation services over an in-game GUI of its own.
class InGameGuiConversation : public ::testing::Test {
protected:
    void SetUp() override {
        savedDialog = g_cQVSDialogServices;
        savedObjects = g_cQVCObjectServices;
        savedCalls = CQVSObject::GetServerCalls();
        g_pGui = &gui;
        g_cQVCObjectServices.GetInGameGui = [] { return g_pGui; };
        CGuiInGame::InstallObjectCalls();
        // The client's own part, as its start hands it over.
        ClientDialogApp app;
        app.MarkNoClickEvent = [](uint32_t spanMs) { g_pGui->MarkNoClickEvent(spanMs); };
        SetClientDialogApp(app);
        InstallClientDialogServices();
        CGuiInGame::InstallDialogServices();
        // Closing a conversation needs the module's panel set (none here).
        gui.m_bInitialized = 1;
    }
    void TearDown() override {
        CQVSObject::SetServerCalls(savedCalls);
        g_cQVCObjectServices = savedObjects;
        g_cQVSDialogServices = savedDialog;
        SetClientDialogApp(ClientDialogApp());
        g_pGui = nullptr;
    }

    CGuiInGame gui{nullptr};
    CQVSDialogServices savedDialog;
    CQVCObjectServices savedObjects;
    CQVSObject::ServerCalls savedCalls{};
};

// Tags are kept once each, ignoring case, newest first, until the
// conversation closes; an empty tag is never listed.
TEST_F(InGameGuiConversation, NonDependantTagsLastUntilTheConversationCloses) {
    const CQVSDialogServices& s = g_cQVSDialogServices;
    for (const char* tag : {"Guard", "", "door", "GUARD"}) {
        s.AddToDialogNonDependantList(CQelString(tag));
    }
    ASSERT_EQ(gui.m_lstDialogNonDependant.size(), 2u);
    EXPECT_STREQ(gui.m_lstDialogNonDependant[0].CStr(), "door");
    EXPECT_EQ(s.IsOnDialogNonDependantList(CQelString("guard")), 1);
    EXPECT_EQ(s.IsOnDialogNonDependantList(CQelString("")), 0);
    EXPECT_EQ(s.IsOnDialogNonDependantList(CQelString("guards")), 0);
    s.CloseDialog();
    EXPECT_EQ(s.IsOnDialogNonDependantList(CQelString("door")), 0);
}

TEST_F(InGameGuiConversation, ScriptSettingsReachTheGui) {
    const CQVSDialogServices& s = g_cQVSDialogServices;
    // The line's speaker and listener are the participants shown.
    CQVSDialogEntryShow entry{};
    entry.speaker = 0x12 | kClientBit;
    entry.listener = 0x34 | kClientBit;
    s.HandleDialogEntry(entry);
    EXPECT_EQ(s.IsDialogParticipantShown(0x12), 1);
    EXPECT_EQ(s.IsDialogParticipantShown(0x34), 1);
    EXPECT_EQ(s.IsDialogParticipantShown(0x56), 0);
    s.CloseDialog();
    EXPECT_EQ(s.IsDialogParticipantShown(0x12), 0);

    EXPECT_EQ(s.SetBarkBubblePosition(10, 20), 1);
    EXPECT_EQ(gui.m_nBarkBubbleX, 10);
    EXPECT_EQ(gui.m_nBarkBubbleY, 20);
    s.SetReplySpeaker(1);
    EXPECT_EQ(gui.m_bReplySpeaker, 1);
    s.MarkNoClickEvent(750);
    EXPECT_EQ(gui.m_nNoClickSpanMs, 750u);
    s.HoldWorldFadeIn();
    EXPECT_EQ(s.TakeHeldFadeIn(), 1) << "the conversation runner releases the hold";
    s.SetKeepStealth(1);
    EXPECT_EQ(s.GetKeepStealth(), 1);
    gui.m_oidPostDialogCharacter = 0x99;
    s.CancelPostDialogCharacterSwitch();
    EXPECT_EQ(gui.m_oidPostDialogCharacter, kInGameGuiConversationNone);

    gui.SetGlobalDialogState(1);

    // Locks are kept for client objects only: ids the client does not know
    // are not listed.
    s.SetLockOrientationInDialog(0x80000001u, 1);
    s.SetLockHeadFollowInDialog(0x80000003u, 1);
    EXPECT_TRUE(gui.m_lstOrientationLocks.empty());
    EXPECT_TRUE(gui.m_lstHeadFollowLocks.empty());
}

}  // namespace
