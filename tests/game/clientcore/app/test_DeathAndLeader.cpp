/*
 * Checks how the client reacts when party members fall and when control passes between them,
 * together with the conversation gate, floating texts and attack animation overrides that depend
 * on the same pair of worlds. The fixture starts a server world first and a client over it, and
 * each party member exists twice: as a server creature that holds hit points and flags, and as a
 * client creature that stands in the party. Tests change the server side, call the client, then
 * read the party, the GUI or the recorded sounds. Server ids and client ids differ, and
 * ServerToClientObjectId leads from one to the other.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVGuiMessageBox.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "CQVParty.h"
#include "CQVSCreature.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSCreatureStats.h"
#include "CQVSPlayer.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "ClientFrameWorld.h"
#include "CWorldTimer.h"
#include "ServerWorld.h"

namespace {

using clientframetest::ClientFrameWorld;

// A creature that keeps the sound-set entries played on it.
class SoundCreature : public CQVCCreature {
public:
    // Keeps the entry number and plays nothing, so a test can tell which sound was chosen and that
    // none was. The second argument is not recorded.
    void PlaySoundSetSound(int entry, int) override { m_lEntries.push_back(entry); }
    std::vector<int> m_lEntries;
};

// The two halves of one party member, as plain pointers that own nothing. Hit points and the party
// flag are set through server, sounds and animations are read through client, and id is what the
// party and the player creature field hold.
struct Member {
    CQVSCreature* server;
    SoundCreature* client;
    uint64_t id;  // client id
};

// The client as started over a started server, with a GUI.
class LeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server world comes first because the client is started over it. After both exist the
        // current server has to be set back to this one, or the client would look up creatures in
        // the wrong place.
        m_server = std::make_unique<qeltest::ServerWorld>("LEADTEST", qeltest::SurfaceMaterialRows{});
        m_world = std::make_unique<ClientFrameWorld>();
        // The frame world's pause server made its own implementation current.
        CServerQelAppInternal::s_pInternal = m_server->Internal();
        m_world->EnsureGui();
    }
    void TearDown() override {
        // The party is emptied while its creatures still exist. The client then goes before the
        // server it runs over.
        App()->m_pParty->ClearParty();
        m_world.reset();
        m_server.reset();
    }
    CClientQelAppInternal* App() { return m_world->App(); }

    // Makes both halves of a member, enters the client half under the converted id and adds it to
    // the party. Members take their positions in the order of the calls, so the first one made
    // leads. The check inside is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    Member NewMember(int hitPoints) {
        CQVSCreature* server = new CQVSCreature();
        server->m_pStats->m_bIsPC = 0;
        server->m_bPartyMember = 1;
        server->m_nCurrentHitPoints = static_cast<int16_t>(hitPoints);
        SoundCreature* client = new SoundCreature();
        const uint64_t id = m_world->Enter(client, ServerToClientObjectId(server->m_idSelf));
        EXPECT_GE(App()->m_pParty->AddCharacter(id), 0);
        return {server, client, id};
    }
    // The member is the local player's creature.
    void MakePlayer(const Member& member) {
        // Both sides have to name the same creature: the server's player record by its server id,
        // the client by its client id.
        CQVSPlayer* player = new CQVSPlayer(0);
        player->m_oidNWSObject = member.server->m_idSelf;
        m_server->Internal()->m_lPlayerList.AddTail(player);
        App()->m_oidPlayerCreature = member.id;
    }

    std::unique_ptr<qeltest::ServerWorld> m_server;
    std::unique_ptr<ClientFrameWorld> m_world;
};

TEST_F(LeaderTest, ControlPassesOverTheFallenToTheNextMemberStanding) {
    const Member a = NewMember(10);
    const Member b = NewMember(0);
    const Member c = NewMember(10);
    ASSERT_LE(b.server->GetCurrentHitPoints(0), 0);
    // This has to come before MakePlayer: a leads the party, but no player record on the server
    // names it yet, and the change is refused.
    EXPECT_EQ(App()->ChangeCharacterToNextLivingPartyMember(0, 1, 1), 0) << "no player for the creature";
    MakePlayer(a);
    // With the last argument 0 the call answers 1 and leaves the leader alone; with 1, as below,
    // it makes the change.
    EXPECT_EQ(App()->ChangeCharacterToNextLivingPartyMember(0, 1, 0), 1) << "nothing asked";
    EXPECT_EQ(App()->m_pParty->GetCharacter(0), a.id);
    EXPECT_EQ(App()->ChangeCharacterToNextLivingPartyMember(0, 1, 1), 1);
    EXPECT_EQ(App()->m_pParty->GetCharacter(0), c.id);
    EXPECT_EQ(App()->m_bCharacterChangeInProgress, 1);
    EXPECT_TRUE(b.client->m_lEntries.empty());
    ASSERT_EQ(c.client->m_lEntries.size(), 1u);
    // The entry depends on a random value, so just its range is checked here; SelectSoundEntry is
    // checked value by value further down.
    EXPECT_GE(c.client->m_lEntries[0], 7);
    EXPECT_LE(c.client->m_lEntries[0], 9);
    // With every other member down the steps run out.
    c.server->m_nCurrentHitPoints = 0;
    a.server->m_nCurrentHitPoints = 0;
    // b had no hit points from the start, so now all three are down and the search finds nobody to
    // stop at.
    EXPECT_EQ(App()->ChangeCharacterToNextLivingPartyMember(0, 0, 1), 0);
}

// Crowning a leader swaps the two creatures' visible lists. Back and forth,
// with the storage changed in place in between, each creature must still
// find exactly what its list holds.
TEST_F(LeaderTest, CrowningSwapsTheVisibleListsWithoutAStaleLookUp) {
    const Member a = NewMember(10);
    const Member b = NewMember(10);
    // a leaves the party: crowning it back is the swap alone.
    ASSERT_NE(App()->m_pParty->RemoveCharacterById(a.id), 0);
    ASSERT_EQ(App()->m_pParty->GetCharacter(0), b.id);
    MakePlayer(a);
    // Lists long enough to be looked up in their index, with room to spare.
    const uint64_t firstOfB = 5000;
    // The two id ranges do not overlap, 4000 to 4019 for a and 5000 to 5019 for b, so an id that
    // is found tells whose list it came from.
    for (uint64_t i = 0; i < 20; ++i) {
        a.server->AddToVisibleList(4000 + i, 1);
        b.server->AddToVisibleList(firstOfB + i, 1);
    }
    // Spare capacity lets the later entry go into the same storage. A list that had to grow would
    // move, and the case of a change in place would not be tested.
    ASSERT_GT(b.server->m_lstVisibleList.m_nCapacity, b.server->m_lstVisibleList.m_nCount);
    // Both lists are looked up once before the swap, so an index built on first use already exists
    // when the lists change hands.
    ASSERT_NE(a.server->GetVisibleListElement(4000), nullptr);
    ASSERT_NE(b.server->GetVisibleListElement(firstOfB), nullptr);

    App()->m_oidFutureLeader = b.id;
    ASSERT_EQ(App()->CrownFutureLeader(), 1);
    EXPECT_NE(a.server->GetVisibleListElement(firstOfB), nullptr) << "a holds b's list";
    // In b's old storage one entry goes and another comes, in place.
    a.server->RemoveFromVisibleList(firstOfB);
    // One out and one in leaves the count at 20, so the count cannot give away that the contents
    // have changed.
    a.server->AddToVisibleList(6000, 1);
    App()->m_oidFutureLeader = a.id;
    ASSERT_EQ(App()->CrownFutureLeader(), 1);

    EXPECT_EQ(b.server->GetVisibleListElement(firstOfB), nullptr) << "taken out while a held the list";
    CQVVisibilityNode* added = b.server->GetVisibleListElement(6000);
    ASSERT_NE(added, nullptr) << "added while a held the list";
    // The id of the node is compared as well: a stale index could still return a node, but one
    // that belongs to another object.
    EXPECT_EQ(added->m_nObjectId, 6000u);
    // The loop starts at 1 because 5000, the first of b's ids, was taken out above.
    for (uint64_t i = 1; i < 20; ++i) {
        CQVVisibilityNode* node = b.server->GetVisibleListElement(firstOfB + i);
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ(node->m_nObjectId, firstOfB + i);
    }
}

TEST_F(LeaderTest, APartyOfOneKeepsItsLeaderAndReportsNoChange) {
    const Member a = NewMember(10);
    MakePlayer(a);
    // Cleared first, so that the check below shows the refused change did not set it.
    App()->m_bCharacterChangeInProgress = 0;
    EXPECT_EQ(App()->ChangeCharacterToNextLivingPartyMember(0, 1, 1), 0);
    EXPECT_EQ(App()->m_pParty->GetCharacter(0), a.id);
    EXPECT_EQ(App()->m_bCharacterChangeInProgress, 0);
    EXPECT_TRUE(a.client->m_lEntries.empty());
}

TEST_F(LeaderTest, TheSelectSoundFollowsTheRandomValue) {
    struct Row {
        int random;
        int entry;
    };
    // The values 4 and 5 lie on either side of the step from entry 8 to entry 9. A negative value
    // ends at 9 instead of falling outside the range of 7 to 9.
    for (const Row& r : {Row{0, 7}, Row{4, 8}, Row{5, 9}, Row{-1, 9}})
        EXPECT_EQ(CClientQelAppInternal::SelectSoundEntry(r.random), r.entry) << r.random;
}

TEST_F(LeaderTest, TheControlledCharacterIsDeadOnlyAsAPartyMemberWithoutHitPoints) {
    // An empty party has no controlled character, which counts as not dead. Below, the same
    // creature is alive with 1 hit point, dead with 0, and no longer counted once its party flag
    // is gone.
    EXPECT_EQ(App()->GetControlledCharacterDead(), 0);
    const Member a = NewMember(1);
    EXPECT_EQ(App()->GetControlledCharacterDead(), 0);
    a.server->m_nCurrentHitPoints = 0;
    EXPECT_EQ(App()->GetControlledCharacterDead(), 1);
    a.server->m_bPartyMember = 0;
    EXPECT_EQ(App()->GetControlledCharacterDead(), 0);
}

TEST_F(LeaderTest, TheFallenMemberIsRememberedAndTheScreenFadesTwelveSecondsAfterDefeat) {
    const Member a = NewMember(0);
    // The stranger exists on the server alone and is not in the party, so reporting it must leave
    // the remembered id at 0x7F000000, which stands for no object.
    CQVSCreature* stranger = new CQVSCreature();
    stranger->m_bPartyMember = 0;
    const CQVSCreatureClientCalls& calls = g_cCreatureClientCalls;
    ASSERT_NE(calls.SetLastPartyMemberTempKilled, nullptr);
    calls.SetLastPartyMemberTempKilled(stranger->m_idSelf);
    EXPECT_EQ(App()->m_oidLastPartyMemberTempKilled, 0x7F000000u);
    calls.SetLastPartyMemberTempKilled(a.server->m_idSelf);
    // The call passes a server id, but what is kept is the client id.
    EXPECT_EQ(App()->m_oidLastPartyMemberTempKilled, a.id);

    ASSERT_NE(g_cServerQelAppServices.RunDeathSequence, nullptr);
    g_cServerQelAppServices.RunDeathSequence();
    EXPECT_EQ(g_cServerQelAppServices.GetGameOver(), 1);
    CGuiInGame* gui = App()->m_pInGameGui;
    EXPECT_EQ(gui->m_nDeathMessagesShown, 1);
    // The death sequence clears the screen: no panel of the manager may still be visible.
    for (int i = 0; i < App()->m_pGuiManager->GetPanelCount(); ++i)
        EXPECT_EQ(App()->m_pGuiManager->GetPanel(i)->GetFlag(CQVGuiPanel::kVisible), 0) << "panel " << i;
    EXPECT_EQ(gui->m_bGlobalFadeIn, 0);
    // The fade waits 12 seconds and then takes one: nothing at 11.9, half at 12.5, full at 13.
    EXPECT_FLOAT_EQ(gui->GetGlobalFadeOpacity(11.9f), 0.0f);
    EXPECT_FLOAT_EQ(gui->GetGlobalFadeOpacity(12.5f), 0.5f);
    EXPECT_FLOAT_EQ(gui->GetGlobalFadeOpacity(13.0f), 1.0f);
    // Hurrying replaces that fade with one that has no delay and lasts half a second, so 0.25 /
    // 0.5 = 0.5.
    App()->HurryDeathSequence();
    EXPECT_FLOAT_EQ(gui->GetGlobalFadeOpacity(0.25f), 0.5f);
    EXPECT_FLOAT_EQ(gui->GetGlobalFadeOpacity(0.5f), 1.0f);
    App()->SetGameOver(0);
    EXPECT_EQ(g_cServerQelAppServices.GetGameOver(), 0);
}

// With the controlled character down, the menu and screen keys open
// nothing: during the death sequence they hurry it, outside it the menu key
// says why.
TEST_F(LeaderTest, TheMenuAndScreenKeysOfAFallenLeaderHurryTheDeathOrSayWhy) {
    const Member a = NewMember(0);
    MakePlayer(a);
    CGuiInGame* gui = App()->m_pInGameGui;
    ASSERT_NE(gui, nullptr);
    ASSERT_EQ(App()->GetControlledCharacterDead(), 1);
    if (!gui->m_bGlobalInitialized)
        gui->InitializeGlobal();  // the message boxes, as the client's start makes them
    // Outside the death sequence the screen key does nothing at all: no screen, no fade and no
    // message box. The menu key further down differs from it in showing the box.
    App()->HandleInputEvent(209, 1);
    EXPECT_NE(gui->GetQVGuiStatus(), 3) << "no screen for a fallen leader";
    EXPECT_EQ(gui->m_bGlobalFadeActive, 0);
    ASSERT_NE(gui->m_pMessageBox, nullptr);
    EXPECT_EQ(App()->m_pGuiManager->PanelExists(gui->m_pMessageBox), 0);
    App()->HandleInputEvent(11, 1);
    EXPECT_NE(gui->GetQVGuiStatus(), 3) << "no menu for a fallen leader";
    EXPECT_EQ(App()->m_pGuiManager->PanelExists(gui->m_pMessageBox), 1) << "the message box says why";
    EXPECT_EQ(gui->m_bGlobalFadeActive, 0);
    // The box is taken away so that it does not stand over the GUI while the second half sends its
    // keys.
    App()->m_pGuiManager->RemovePanel(gui->m_pMessageBox);

    App()->SetGameOver(1);
    for (int key : {11, 209}) {
        // The fade is stopped before each key, so an active fade afterwards can come from that key
        // alone.
        gui->StopGlobalFade();
        App()->HandleInputEvent(key, 1);
        EXPECT_EQ(gui->m_bGlobalFadeActive, 1) << key;
        EXPECT_FLOAT_EQ(gui->GetGlobalFadeOpacity(0.25f), 0.5f) << key << ": the hurried fade";
    }
    App()->SetGameOver(0);
}

TEST_F(LeaderTest, TheConversationGateOpensOneSecondAfterItWasAllowed) {
    const Member a = NewMember(10);
    const uint64_t owner = a.server->m_idSelf;
    EXPECT_EQ(App()->GetCanSendDialog(owner, 0x7F000000, nullptr), 0) << "not allowed yet";
    // This moves the clock away from its start, so the time recorded when sending is allowed can
    // be told from 0.
    m_world->Advance(5.0);
    App()->m_pPauseTimer->SetSnapshotTime();
    App()->SetCanSendDialog(1);
    ASSERT_NE(App()->m_nCanSendDialogTime, 0u);
    // The gate is asked against the timer's snapshot, so each advance is followed by a new
    // snapshot.
    m_world->Advance(0.5);
    App()->m_pPauseTimer->SetSnapshotTime();
    EXPECT_EQ(App()->GetCanSendDialog(owner, 0x7F000000, nullptr), 0);
    m_world->Advance(0.5);
    App()->m_pPauseTimer->SetSnapshotTime();
    EXPECT_EQ(App()->GetCanSendDialog(owner, 0x7F000000, nullptr), 0) << "1000 ms";
    // The wait must be exceeded, not just reached: 500 + 500 = 1000 ms still answers 0, and one
    // more millisecond opens the gate.
    m_world->Advance(0.001);
    App()->m_pPauseTimer->SetSnapshotTime();
    // The snapshot counts microseconds; dividing by 1000 gives the milliseconds in which the
    // allowed time is kept.
    const uint32_t now = static_cast<uint32_t>(App()->m_pPauseTimer->GetSnapshotTime() / 1000);
    App()->m_bDialogModelsSent = 1;
    EXPECT_EQ(App()->GetCanSendDialog(owner, 0x7F000000, nullptr), 1) << "1001 ms";
    // When the gate opens, the allowed time is moved to 2000 ms before now, well past the wait of
    // 1000 ms.
    EXPECT_EQ(static_cast<uint32_t>(App()->m_nCanSendDialogTime), now - 2000);
    // Once sent the line goes through; a paused client holds it back.
    EXPECT_EQ(App()->GetCanSendDialog(owner, 0x7F000000, nullptr), 1);
    App()->m_nPauseLevels = 1;
    EXPECT_EQ(App()->GetCanSendDialog(owner, 0x7F000000, nullptr), 0);
    App()->m_nPauseLevels = 0;
    // An owner the client does not know holds it back too.
    App()->m_bDialogSent = 0;
    // Enough time passes that the wait cannot be the reason for the refusal below.
    m_world->Advance(2.0);
    App()->m_pPauseTimer->SetSnapshotTime();
    EXPECT_EQ(App()->GetCanSendDialog(0x1234, 0x7F000000, nullptr), 0);
}

TEST_F(LeaderTest, FloatingTextsFollowTheOptionAndTheirKind) {
    CGuiInGame* gui = App()->m_pInGameGui;
    CClientOptions& options = App()->m_cOptions;
    options.m_nFeedbackFlags &= ~(1u << CClientOptions::FEEDBACK_FLOATING_NUMBERS);
    // Kinds 0 to 6 are all tried with the option off, and none may reach the GUI.
    for (uint8_t kind = 0; kind < 7; ++kind)
        App()->AddFloatyText(0x80000001u, kind, 12);
    EXPECT_EQ(gui->m_nFloatyTexts, 0);
    options.m_nFeedbackFlags |= 1u << CClientOptions::FEEDBACK_FLOATING_NUMBERS;
    App()->AddFloatyText(0x80000001u, 0, 12);
    EXPECT_STREQ(gui->m_sLastFloaty.CStr(), "12");
    EXPECT_FLOAT_EQ(gui->m_vLastFloatyColour.x, CGuiInGame::COLOR_RED.x);
    EXPECT_FLOAT_EQ(gui->m_fLastFloatySeconds, 1.5f);
    App()->AddFloatyText(0x80000001u, 3, 12);
    // The front of the text comes from the string table, so the test compares just the last three
    // characters.
    const std::string text = gui->m_sLastFloaty.CStr();
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), " 12") << "the text of 38551, a blank and the value";
    EXPECT_FLOAT_EQ(gui->m_vLastFloatyColour.z, CGuiInGame::COLOR_PURPLE.z);
    EXPECT_FLOAT_EQ(gui->m_fLastFloatySeconds, 3.0f);
    // Kind 7 is outside the known kinds and adds nothing; the count stays at 2, from the two texts
    // above.
    App()->AddFloatyText(0x80000001u, 7, 12);
    EXPECT_EQ(gui->m_nFloatyTexts, 2);
}

// An attack animation the server chose itself is kept on the attacker and
// answered as it is, for melee and ranged attacks alike.
TEST_F(LeaderTest, AnOverriddenAttackAnimationIsKeptOnTheAttacker) {
    const Member a = NewMember(10);
    const Member b = NewMember(10);
    // The 1 before the animation number marks it as chosen by the server. The number comes back
    // unchanged and is also stored on the attacker's client creature, here a and in the ranged
    // call b.
    EXPECT_EQ(App()->GetClientMeleeAnimation(a.server->m_idSelf, b.server->m_idSelf, 0, 0, 1, 10042), 10042);
    EXPECT_EQ(a.client->m_nAttackAnimationOverride, 10042);
    EXPECT_EQ(App()->GetClientRangedAnimation(b.server->m_idSelf, 0, 1, 10077), 10077);
    EXPECT_EQ(b.client->m_nAttackAnimationOverride, 10077);
    // The id 0x1234 belongs to no creature, so there is nowhere to keep the override and the
    // answer is 0 instead of the given number.
    EXPECT_EQ(App()->GetClientMeleeAnimation(0x1234, b.server->m_idSelf, 0, 0, 1, 10042), 0) << "no attacker";
}

}  // namespace
