// Conversations on screen: the in-game GUI over a started client and
// server, with the demo data's conversation layouts. The server side is a
// recording conversation owner; entries and replies arrive as the
// conversation runner hands them over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVGuiBarkBubble.h"
#include "CQVGuiDialogCinematic.h"
#include "CQVGuiDialogComputer.h"
#include "CQVGuiDialogLetterbox.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CQVSCreature.h"
#include "CQVSDialogServices.h"
#include "CQVSPlayer.h"
#include "CQelSound.h"
#include "CServerQelAppInternal.h"
#include "ClientFrameWorld.h"
#include "DemoGui.h"
#include "GuiRecordingLayer.h"
#include "LayoutWriter.h"
#include "OzmGlobals.h"
#include "ServerWorld.h"

namespace {

using clientframetest::ClientFrameWorld;

const uint64_t kDlgNone = 0x7F000000;

// A conversation owner that records the replies handed back to it.
class DialogReplyOwner : public CQVSCreature {
public:
    struct Reply {
        uint32_t player, reply;
        int leave;
        uint32_t entry;
        int fromPanel;
    };
    int ReplyDialog(uint32_t playerId, uint32_t reply, int leave, uint32_t entry, int skipDelay) override {
        replies.push_back({playerId, reply, leave, entry, skipDelay});
        return 1;
    }
    std::vector<Reply> replies;
};

// One reply set as the conversation runner hands it over.
struct DialogReplySet {
    std::vector<CQelString> texts;
    std::vector<int32_t> links;
    std::vector<uint64_t> listeners;
    std::vector<uint32_t> angles, waits;
    std::vector<int32_t> cameraIds, effects;
    std::vector<float> floats;
    std::vector<uint16_t> cameraAnimations;
    std::vector<uint8_t> fadeTypes;
    std::vector<Vector> colours;
    std::vector<int> counts;
    std::vector<std::vector<uint64_t>> participants;
    std::vector<const uint64_t*> participantArrays;
    std::vector<std::vector<uint16_t>> animations;
    std::vector<const uint16_t*> animationArrays;

    explicit DialogReplySet(std::vector<const char*> lines) {
        const size_t n = lines.size();
        for (size_t i = 0; i < n; ++i) {
            texts.emplace_back(lines[i]);
            links.push_back(static_cast<int32_t>(10 + i));
        }
        listeners.assign(n, kDlgNone);
        angles.assign(n, 0);
        waits.assign(n, 0);
        cameraIds.assign(n, 0);
        effects.assign(n, -1);
        floats.assign(n, 0.0f);
        cameraAnimations.assign(n, 0);
        fadeTypes.assign(n, 0);
        colours.assign(n, Vector());
        counts.assign(n, 0);
        participants.resize(n);
        animations.resize(n);
    }
    CQVSDialogReplyShow Show(uint32_t tag) {
        participantArrays.clear();
        animationArrays.clear();
        for (size_t i = 0; i < texts.size(); ++i) {
            counts[i] = static_cast<int>(participants[i].size());
            animations[i].resize(participants[i].size());
            participantArrays.push_back(participants[i].data());
            animationArrays.push_back(animations[i].data());
        }
        CQVSDialogReplyShow show{};
        show.count = static_cast<int>(texts.size());
        show.texts = texts.data();
        show.linkIndices = links.data();
        show.listeners = listeners.data();
        show.cameraAngles = angles.data();
        show.cameraIds = cameraIds.data();
        show.camHeightOffsets = floats.data();
        show.tarHeightOffsets = floats.data();
        show.waitFlags = waits.data();
        show.cameraAnimations = cameraAnimations.data();
        show.fieldsOfView = floats.data();
        show.videoEffects = effects.data();
        show.fadeTypes = fadeTypes.data();
        show.fadeColors = colours.data();
        show.fadeDelays = floats.data();
        show.fadeLengths = floats.data();
        show.active = static_cast<uint32_t>(texts.size());
        show.entry = tag;
        show.animationCounts = counts.data();
        show.participants = participantArrays.data();
        show.animations = animationArrays.data();
        return show;
    }
};

class InGameGuiDialog : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<qeltest::ServerWorld>("DLGTEST", qeltest::SurfaceMaterialRows{});
        // The layouts are found through the server world's resources.
        source = std::make_unique<qeltest::GuiLayoutSource>();
        for (const demodata::DemoGuiLayout& layout : demodata::DemoGuiLayouts())
            ASSERT_TRUE(source->Put(layout.name, layout.write()));
        world = std::make_unique<ClientFrameWorld>();
        CServerQelAppInternal::s_pInternal = server->Internal();
        world->EnsureGui();
        Man()->SetSize(1280, 720);
        Gui()->InitializeGlobal();
        ASSERT_EQ(Gui()->Initialize(), 1);
        player = new CQVSPlayer(0);
        player->m_nPlayerID = 7;
        server->Internal()->m_lPlayerList.AddTail(player);
        owner = new DialogReplyOwner();
        guard = Twin(owner);
        hero = Twin(new CQVSCreature());
        Gui()->SetGlobalDialogState(1);
    }
    void TearDown() override {
        App()->m_pParty->ClearParty();
        world.reset();
        source.reset();
        server.reset();
        g_bDisableSound = 0;
    }
    CClientQelAppInternal* App() { return world->App(); }
    CGuiInGame* Gui() { return App()->m_pInGameGui; }
    CQVGuiManager* Man() { return App()->m_pGuiManager; }
    CQVGuiDialogCinematic* Panel() { return Gui()->m_pDialogCinematic; }
    CQVGuiDialogLetterbox* Bar(int which) { return Gui()->m_apLetterboxes[which]; }
    // A client creature twin of the server creature; its client id.
    uint64_t Twin(CQVSCreature* creature) {
        return world->Enter(new CQVCCreature(), ServerToClientObjectId(creature->m_idSelf));
    }
    void Entry(uint64_t speaker, uint64_t listener, const char* text, int showText = 1) {
        CQVSDialogEntryShow entry{};
        entry.owner = guard;
        entry.speaker = speaker;
        entry.listener = listener;
        entry.otherParty = hero;
        entry.text = CQelString(text);
        entry.alwaysShowText = showText;
        Gui()->HandleDialogEntry(entry);
    }
    // Frames of the GUI manager (drawing slides the bars).
    void Frames(int count, float dt) {
        for (int i = 0; i < count; ++i) {
            Man()->Update(dt);
            Man()->Draw(dt);
        }
    }
    std::string Text(const CQVGuiLabel& label) { return label.GetText().CStr(); }

    qeltest::GuiRecordingLayer layer;
    std::unique_ptr<qeltest::ServerWorld> server;
    std::unique_ptr<qeltest::GuiLayoutSource> source;
    std::unique_ptr<ClientFrameWorld> world;
    CQVSPlayer* player = nullptr;
    DialogReplyOwner* owner = nullptr;
    uint64_t guard = kDlgNone;
    uint64_t hero = kDlgNone;
};

TEST_F(InGameGuiDialog, TheConversationLayoutsBindEveryControl) {
    EXPECT_STREQ(Panel()->m_cReplyList.GetTag().CStr(), "LB_REPLIES");
    EXPECT_STREQ(Panel()->m_cMessageLabel.GetTag().CStr(), "LBL_MESSAGE");
    ASSERT_NE(Panel()->m_cReplyList.m_pProtoItem, nullptr);
    Gui()->SetConversationType(1, 0);
    ASSERT_NE(Gui()->m_pDialogComputer, nullptr);
    EXPECT_STREQ(Gui()->m_pDialogComputer->m_cReplyList.GetTag().CStr(), "LB_REPLIES");
    EXPECT_STREQ(Gui()->m_pDialogComputer->m_cMessageList.GetTag().CStr(), "LB_MESSAGE");
    Gui()->SetConversationType(0, 0);
}

// "A ## B ## C" shows its parts over three entries whatever their own
// texts; a text that starts with the marker, or has a ninth part, is shown
// as it is; a marker at the end keeps the parts before it.
TEST_F(InGameGuiDialog, SpanningTextShowsItsPartsOverTheNextEntries) {
    CGuiInGame* gui = Gui();
    const std::vector<std::pair<const char*, const char*>> steps = {
        {"A ## B ## C", "A"},
        {"x", "B"},
        {"y", "C"},
        {"z", "z"},
        {"## A ## B", "## A ## B"},
        {"1 ## 2 ## 3 ## 4 ## 5 ## 6 ## 7 ## 8 ## 9", "1 ## 2 ## 3 ## 4 ## 5 ## 6 ## 7 ## 8 ## 9"},
        {"one ##", "one"},
        {"w", "w"},
    };
    for (const auto& [in, out] : steps)
        EXPECT_STREQ(gui->DialogNodeSpanningTextParse(CQelString(in)).CStr(), out) << in;
    // Through the entries too.
    Entry(guard, kDlgNone, "Halt ## who goes ## there");
    EXPECT_STREQ(Panel()->GetMessage().CStr(), "Halt");
    Entry(guard, kDlgNone, "ignored");
    EXPECT_STREQ(Panel()->GetMessage().CStr(), "who goes");
}

// Speaker and listener across entries and replies.
TEST_F(InGameGuiDialog, SpeakerAndListenerFollowTheEntriesAndReplies) {
    CGuiInGame* gui = Gui();
    const uint64_t other = Twin(new CQVSCreature());
    struct Step {
        uint64_t speaker, listener;
        uint64_t wantSpeaker, wantListener;
    };
    const Step steps[] = {
        {guard, kDlgNone, guard, hero},   // the first entry: the player listens
        {other, kDlgNone, other, guard},  // a new speaker: the one before listens
        {other, kDlgNone, other, hero},   // the same speaker: the player listens
        {guard, other, guard, other},     // a named listener
    };
    for (const Step& step : steps) {
        Entry(step.speaker, step.listener, "line");
        EXPECT_EQ(gui->m_oidDialogSpeaker, step.wantSpeaker);
        EXPECT_EQ(gui->m_oidDialogListener, step.wantListener);
    }
    EXPECT_EQ(gui->m_oidConversationPlayer, hero);
    EXPECT_EQ(gui->IsInDialog(guard), 1);

    // Replies: the player's own creature speaks them while it is in the
    // party; else, or when a script asked for it, the party's leader.
    CQVSCreature* leaderServer = new CQVSCreature();
    leaderServer->m_bPartyMember = 1;
    const uint64_t leader = Twin(leaderServer);
    ASSERT_GE(App()->m_pParty->AddCharacter(leader), 0);
    CQVSCreature* ownServer = new CQVSCreature();
    ownServer->m_bPartyMember = 1;
    const uint64_t own = Twin(ownServer);
    App()->m_oidPlayerCreature = own;
    struct ReplyStep {
        int join, leaderSpeaks;
        uint64_t want;
    };
    const ReplyStep replySteps[] = {{0, 0, leader}, {1, 0, own}, {1, 1, kDlgNone}};
    for (const ReplyStep& step : replySteps) {
        if (step.join) {
            ASSERT_GE(App()->m_pParty->AddCharacter(own), 0);
        }
        gui->m_bReplySpeaker = step.leaderSpeaks;
        Entry(guard, kDlgNone, "line");
        DialogReplySet set({"Yes", "No"});
        gui->HandleDialogReplies(set.Show(3));
        EXPECT_EQ(gui->m_oidDialogListener, guard);
        const uint64_t want = step.want != kDlgNone ? step.want : App()->m_pParty->GetCharacter(0);
        EXPECT_EQ(gui->m_oidDialogSpeaker, want) << step.join << step.leaderSpeaks;
    }
}

// Replies are numbered by their row, empty ones keep theirs; a number key
// hands the row's reply index back to the owner with the panel's tag.
TEST_F(InGameGuiDialog, RepliesAreNumberedAndTheChoiceGoesToTheOwner) {
    Entry(guard, kDlgNone, "Halt.");
    DialogReplySet set({"  Open it.  ", "", "Bye"});
    Gui()->HandleDialogReplies(set.Show(42));
    ASSERT_EQ(Panel()->m_cReplyList.GetNumControls(), 2);
    EXPECT_EQ(Text(*Panel()->m_cReplyList.GetControl(0)->AsLabel()), "1. Open it.");
    EXPECT_EQ(Text(*Panel()->m_cReplyList.GetControl(1)->AsLabel()), "3. Bye");
    EXPECT_TRUE(Man()->PanelExists(Panel()->GetTopPanel())) << "the line is repeated above the replies";
    EXPECT_EQ(Panel()->HandleInputEvent(256, 1), 1);
    ASSERT_EQ(owner->replies.size(), 1u);
    EXPECT_EQ(owner->replies[0].player, 7u);
    EXPECT_EQ(owner->replies[0].reply, 12u) << "the third reply's index";
    EXPECT_EQ(owner->replies[0].leave, 0);
    EXPECT_EQ(owner->replies[0].entry, 42u);
    EXPECT_EQ(owner->replies[0].fromPanel, 1);
    EXPECT_FALSE(Man()->PanelExists(Panel()->GetTopPanel()));
    EXPECT_EQ(Gui()->m_bSelectionPending, 0);

    // The accept event takes the list's selection (its row, not its place).
    Gui()->HandleDialogReplies(set.Show(43));
    Panel()->m_cReplyList.SetSelectedControl(1, 0);
    Panel()->HandleInputEvent(39, 1);
    ASSERT_EQ(owner->replies.size(), 2u);
    EXPECT_EQ(owner->replies[1].reply, 12u);
    // A number past the replies does nothing.
    Gui()->HandleDialogReplies(set.Show(44));
    Panel()->HandleInputEvent(258, 1);
    EXPECT_EQ(owner->replies.size(), 2u);
    // At most 30 replies are kept.
    std::vector<const char*> many(35, "r");
    DialogReplySet big(many);
    Gui()->HandleDialogReplies(big.Show(1));
    EXPECT_EQ(Panel()->GetReplyCount(), 30);
    EXPECT_EQ(Panel()->GetReplyIndex(30), -1);
}

// A single empty reply continues by itself once every participant exists.
TEST_F(InGameGuiDialog, AContinueIsTakenOnceItsParticipantsExist) {
    Entry(guard, kDlgNone, "Wait here.");
    CQVSCreature* late = new CQVSCreature();
    DialogReplySet set({""});
    set.participants[0] = {ServerToClientObjectId(late->m_idSelf)};
    Gui()->HandleDialogReplies(set.Show(5));
    EXPECT_EQ(Panel()->m_cReplyList.GetNumControls(), 0) << "a continue is not listed";
    EXPECT_TRUE(owner->replies.empty());
    EXPECT_EQ(Gui()->m_bSelectionPending, 1);
    Gui()->UpdateDialog();
    EXPECT_TRUE(owner->replies.empty()) << "the participant has no client twin yet";
    Twin(late);
    Gui()->UpdateDialog();
    ASSERT_EQ(owner->replies.size(), 1u);
    EXPECT_EQ(owner->replies[0].reply, 10u);
    EXPECT_EQ(owner->replies[0].fromPanel, 0);
    Gui()->UpdateDialog();
    EXPECT_EQ(owner->replies.size(), 1u) << "once only";
}

// Rows -2 and -3 close the conversation; -3 tells the owner it ends.
TEST_F(InGameGuiDialog, NegativeRowsCloseTheConversation) {
    for (int row : {-2, -3}) {
        Entry(guard, kDlgNone, "Halt.");
        DialogReplySet set({"Bye"});
        Gui()->HandleDialogReplies(set.Show(9));
        const size_t before = owner->replies.size();
        Gui()->SetDialogSelection(row, 0, 0);
        Gui()->UpdateDialog();
        EXPECT_EQ(Gui()->m_bDialogShown, 0) << row;
        EXPECT_EQ(Gui()->GetGlobalDialogState(), 0) << row;
        EXPECT_FALSE(Man()->PanelExists(Panel())) << row;
        if (row == -2) {
            EXPECT_EQ(owner->replies.size(), before);
        } else {
            ASSERT_EQ(owner->replies.size(), before + 1);
            EXPECT_EQ(owner->replies.back().leave, 1);
            EXPECT_EQ(owner->replies.back().reply, 0xFFFFFFFFu);
        }
        Gui()->SetGlobalDialogState(1);
    }
}

// The bars: b = 86 on 1280 x 720; the slide takes 0.5 s at any frame rate
// from 2 fps up (a whole-pixel step would be 0 above 172 fps); the first
// line shows when the bottom bar is in place; the edges are published.
TEST_F(InGameGuiDialog, TheBarsSlideInAndTheFirstLineWaitsForThem) {
    EXPECT_EQ(CQVGuiDialogLetterbox::BarHeight(1280, 720), 86);
    const struct {
        int frames;
        float dt;
    } rates[] = {{1, 0.5f}, {30, 1.0f / 60}, {500, 0.001f}};
    for (const auto& rate : rates) {
        Entry(guard, kDlgNone, "Halt.");
        EXPECT_TRUE(Man()->PanelExists(Bar(CGuiInGame::kLetterboxBottom)));
        EXPECT_FALSE(Panel()->m_cMessageLabel.IsVisible()) << "the first line waits for the bar";
        Frames(rate.frames - 1, rate.dt);
        EXPECT_EQ(Bar(CGuiInGame::kLetterboxBottom)->m_bInPlace, 0) << rate.dt;
        Frames(2, rate.dt);
        EXPECT_EQ(Bar(CGuiInGame::kLetterboxBottom)->m_bInPlace, 1) << rate.dt;
        EXPECT_EQ(Bar(CGuiInGame::kLetterboxTop)->m_bInPlace, 1) << rate.dt;
        EXPECT_TRUE(Panel()->m_cMessageLabel.IsVisible());
        EXPECT_EQ(Text(Panel()->m_cMessageLabel), "Halt.");
        EXPECT_EQ(g_Letterbox_top, 86);
        EXPECT_EQ(g_Letterbox_bottom, 620) << "min(720 - 86, 720 - 100)";
        EXPECT_TRUE(g_bLetterBoxMode);
        // The next line shows at once.
        Entry(guard, kDlgNone, "Move along.");
        EXPECT_EQ(Text(Panel()->m_cMessageLabel), "Move along.");
        EXPECT_EQ(Gui()->CloseDialog(), 1);
        EXPECT_FALSE(g_bLetterBoxMode);
        EXPECT_FALSE(Man()->PanelExists(Bar(CGuiInGame::kLetterboxTop)));
        Gui()->SetGlobalDialogState(1);
    }
}

TEST_F(InGameGuiDialog, TallTextPushesThePanelAndTheBottomBarUp) {
    Entry(guard, kDlgNone, "Halt.");
    Frames(2, 0.5f);
    const int top = Panel()->GetExtent().m_nTop;
    std::string tall;
    for (int i = 0; i < 12; ++i)
        tall += "A line that is long enough to wrap over the width of the conversation panel. ";
    Entry(guard, kDlgNone, tall.c_str());
    EXPECT_LT(Panel()->GetExtent().m_nTop, top);
    EXPECT_EQ(Bar(CGuiInGame::kLetterboxBottom)->GetExtent().m_nTop, Panel()->GetExtent().m_nTop);
    EXPECT_EQ(g_Letterbox_bottom, Panel()->GetExtent().m_nTop);
}

// The middle panel's fades, the timer counted from 0.1.
TEST_F(InGameGuiDialog, FadesRunOnTheMiddlePanel) {
    CQVGuiDialogLetterbox* middle = Bar(CGuiInGame::kLetterboxMiddle);
    middle->SetMiddle();
    struct Case {
        int direction;
        float delay, length;
        float seconds;
        float alpha;
        int done;
    };
    const Case cases[] = {
        {0, 1.0f, 2.0f, 0.0f, 0.0f, 0},  {0, 1.0f, 2.0f, 0.9f, 0.0f, 0}, {0, 1.0f, 2.0f, 1.9f, 0.5f, 0},
        {0, 1.0f, 2.0f, 2.9f, 1.0f, -1}, {1, 0.0f, 1.0f, 0.4f, 0.5f, 0}, {0, 0.0f, 0.0f, 0.0f, 0.0f, 1},
        {0, 0.0f, 0.0f, 0.1f, 1.0f, 1},  // no length: over at once, no division by 0
    };
    for (const Case& c : cases) {
        middle->SetFade(c.direction, c.delay, c.length, Vector(1.0f, 0.0f, 0.0f));
        for (float t = 0.0f; t < c.seconds - 1e-4f; t += 0.1f)
            middle->Draw(0.1f);
        EXPECT_NEAR(middle->m_fAlpha, c.alpha, 1e-3f) << c.seconds;
        if (c.done >= 0) {  // at the very end the timer is on the edge
            EXPECT_EQ(middle->IsFadeDone(), c.done) << c.seconds;
        }
    }
    middle->SetFade(0, 1.0f, 1.0f, Vector());
    middle->Draw(5.0f);
    EXPECT_NEAR(middle->m_fAlpha, 0.0f, 1e-6f) << "a long frame does not advance a fade";
    // A line's fade type 4 fades towards its colour: IsFadingInDialog holds
    // the runner while it runs.
    CQVSDialogEntryShow entry{};
    entry.owner = guard;
    entry.speaker = guard;
    entry.otherParty = hero;
    entry.fadeType = 4;
    entry.fadeDelay = 1.0f;
    entry.fadeLength = 2.0f;
    Gui()->HandleDialogEntry(entry);
    EXPECT_EQ(Gui()->IsFadingInDialog(), 1);
    for (int i = 0; i < 29; ++i)
        middle->Draw(0.1f);
    EXPECT_NEAR(middle->m_fAlpha, 1.0f, 1e-3f);
    middle->Draw(0.1f);
    EXPECT_EQ(Gui()->IsFadingInDialog(), 0);
}

// Subtitles off: a cinematic line whose show-text flag is 0 leaves the
// text shown before; with sound off for the whole program it shows anyway.
TEST_F(InGameGuiDialog, SubtitlesOffKeepTheOldTextUnlessSoundIsOff) {
    Entry(guard, kDlgNone, "First.");
    Frames(2, 0.5f);
    App()->m_cOptions.SetFeedbackFlag(CClientOptions::FEEDBACK_SUBTITLES, 0);
    Entry(guard, kDlgNone, "Second.", 0);
    EXPECT_EQ(Text(Panel()->m_cMessageLabel), "");
    // The runner forces the line when it has no voice to play.
    ASSERT_NE(g_cQVSDialogServices.ForceDialogText, nullptr);
    g_cQVSDialogServices.ForceDialogText();
    EXPECT_EQ(Text(Panel()->m_cMessageLabel), "Second.");
    EXPECT_EQ(Gui()->m_bForceText, 0) << "read and cleared by the panel";
    Entry(guard, kDlgNone, "Third.", 1);
    EXPECT_EQ(Text(Panel()->m_cMessageLabel), "Third.");
    g_bDisableSound = 1;
    Entry(guard, kDlgNone, "Fourth.", 0);
    EXPECT_EQ(Text(Panel()->m_cMessageLabel), "Fourth.");
}

// A voice line that cannot stream moves the speaker's lips without sound:
// 0, and no lip sync waits; no speaker is 0 too.
TEST_F(InGameGuiDialog, AVoiceThatCannotPlayGivesZero) {
    EXPECT_EQ(Gui()->HandleDialogSound(guard, CQelString("nvoice01")), 0) << "no speaker yet";
    Entry(guard, kDlgNone, "Halt.");
    EXPECT_EQ(Gui()->HandleDialogSound(guard, CQelString("nvoice01")), 0);
    EXPECT_EQ(Gui()->m_oidLipSyncObject, kDlgNone);
    EXPECT_EQ(Gui()->HandleDialogSound(guard, CQelString("")), 1) << "no sound asked";
    EXPECT_EQ(Gui()->m_oidVoiceSpeaker, guard);
}

// Closing before the panel set exists changes nothing; two computer
// conversations use two panels and the first is deleted by the manager.
TEST_F(InGameGuiDialog, ClosingAndComputerPanels) {
    CGuiInGame early(nullptr);
    early.SetGlobalDialogState(1);
    early.m_oidDialogSpeaker = guard;
    EXPECT_EQ(early.CloseDialog(), 0);
    EXPECT_EQ(early.GetGlobalDialogState(), 1);
    EXPECT_EQ(early.m_oidDialogSpeaker, guard);

    EXPECT_EQ(Gui()->m_pDialogComputer, nullptr) << "made when first needed";
    Gui()->SetConversationType(1, 2);
    CQVGuiDialogComputer* first = Gui()->m_pDialogComputer;
    ASSERT_NE(first, nullptr);
    Entry(guard, kDlgNone, "LOGIN:");
    EXPECT_TRUE(Man()->PanelExists(first));
    EXPECT_EQ(Text(first->m_cMessageLabel), "LOGIN:") << "a computer line shows at once";
    EXPECT_FALSE(Man()->PanelExists(Bar(CGuiInGame::kLetterboxTop)));
    // The server's error text for a reply list ending in an end or continue
    // node shows in the bark bubble when the conversation closes.
    const char* const error =
        "CONVERSATION ERROR: Last Conversation Node Contains Either an END NODE or CONTINUE NODE.  Please contact a "
        "Designer!";
    ASSERT_NE(g_cQVSDialogServices.SetDialogError, nullptr);
    g_cQVSDialogServices.SetDialogError(CQelString(error));
    EXPECT_EQ(Gui()->CloseDialog(), 1);
    ASSERT_NE(Gui()->m_pBarkBubble, nullptr);
    EXPECT_TRUE(Man()->PanelExists(Gui()->m_pBarkBubble));
    EXPECT_EQ(Text(Gui()->m_pBarkBubble->m_cBarkLabel), error);
    EXPECT_EQ(Gui()->m_pDialogComputer, nullptr);
    EXPECT_EQ(Gui()->m_pCurrentDialogPanel, Panel());
    EXPECT_EQ(Gui()->m_bDialogError, 0);
    EXPECT_STREQ(Gui()->m_sDialogError.CStr(), "");
    Frames(1, 0.1f);
    EXPECT_FALSE(Man()->PanelExists(first)) << "deleted by the manager (the leak checker sees the rest)";

    Gui()->SetGlobalDialogState(1);
    Gui()->SetConversationType(1, 0);
    EXPECT_NE(Gui()->m_pDialogComputer, nullptr);
    Entry(guard, kDlgNone, "LOGIN:");
    Gui()->CloseDialog();
    Frames(1, 0.1f);
    // A computer panel never shown is deleted at once.
    Gui()->SetConversationType(1, 0);
    Gui()->CloseDialog();
    EXPECT_EQ(Gui()->m_pDialogComputer, nullptr);
}

}  // namespace
