/*
 * Checks the conversation system in two ways: the loader and name helpers directly, and whole
 * conversations run without a real client. The loader tests write a DlgFile to bytes in memory and
 * inspect the CQVSDialog read back from them. The running tests use ConversationTest, whose SetUp
 * swaps the global dialog services and script machine for recording ones and whose TearDown puts
 * the old ones back. Such a test starts a conversation on npc, moves world time forward in 100 ms
 * steps with an update after each, and then reads what the recorder and the machine collected. The
 * hooks find the recorder through one global pointer, so two fixtures cannot be active together.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"
#include "CQVSCreature.h"
#include "CQVSDialog.h"
#include "CQVSDialogServices.h"
#include "CQVSExpression.h"
#include "CQVSJournal.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CResGFF.h"
#include "CScriptEvent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CreatureSandbox.h"
#include "DlgWriter.h"
#include "GffWriter.h"
#include "ScriptSource.h"

using qeltest::DlgFile;
using qeltest::DlgLink;
using qeltest::DlgNode;

namespace {

// The id expected wherever there is no object: a dialog owner after the conversation has ended, or
// a tag search that finds nothing.
const uint64_t kNone = 0x7F000000;

// Loads a conversation from bytes (no resource name, so the seeds are those
// of the empty name).
int LoadBytes(CQVSDialog& dialog, const std::string& bytes, int replies) {
    // The reader is gone when this function returns, so whatever the tests look at afterwards has
    // to be held by the dialog itself.
    CResGFF gff;
    if (!gff.LoadGFFFromMemory("DLG ", bytes.data(), static_cast<uint32_t>(bytes.size()))) {
        // A value apart from LoadDialog's own results. A test that expects 0 thereby also proves
        // that the container was readable and that the conversation loader turned it down.
        return -1;
    }
    return dialog.LoadDialog(&gff, replies);
}

// Sets the target alone; conditions and display flags keep the defaults of DlgLink until a test
// fills them in.
DlgLink To(uint32_t index) {
    DlgLink link;
    link.index = index;
    return link;
}

// Builds an entry or a reply, since both are DlgNode. Left without links, the line is a place
// where the conversation can end.
DlgNode Line(const std::string& text, std::vector<DlgLink> links = {}) {
    DlgNode node;
    node.text = text;
    node.links = std::move(links);
    return node;
}

// Seeds of resource names and the walk of a seed over its table.
TEST(ConversationFile, SeedsComeFromTheNameAndWalkTheirTable) {
    CQVSDialogSeed seed = CQVSDialog::ComputeSeed(CResRef("abc"));
    EXPECT_EQ(seed.m_nIndex, 4);
    EXPECT_EQ(seed.m_nStep, 2);
    EXPECT_EQ(seed.m_nDirection, 1);
    // Each row gives a start state, the angle returned and the index afterwards. From 17 a step of
    // 3 forward lands on 0 instead of 20, and backward on 14. From 1 a step of 4 backward would be
    // -3 and has to come round to 18.
    struct Case {
        int index, step, direction, value, next;
    } cases[] = {{17, 3, 1, 1, 0}, {17, 3, 0, 1, 14}, {1, 4, 0, 3, 18}};
    for (const Case& c : cases) {
        CQVSDialogSeed s;
        s.m_nIndex = c.index;
        s.m_nStep = c.step;
        s.m_nDirection = c.direction;
        EXPECT_EQ(s.Next(CQVSDialog::s_aCameraAngles), c.value) << c.index;
        EXPECT_EQ(s.m_nIndex, c.next) << c.index << " " << c.direction;
    }
}

// Entry 0 leads to reply 0, which leads to entry 1, where it ends. With two entries and one reply,
// the first index out of range is 2 for an entry and 1 for a reply; the broken cases below use
// exactly these.
DlgFile TwoLineFile() {
    DlgFile file;
    file.entries = {Line("Hello.", {To(0)}), Line("Bye.")};
    file.replies = {Line("Hi.", {To(1)})};
    file.start = {To(0)};
    return file;
}

TEST(ConversationFile, LoadsAndFailsOnBrokenFiles) {
    {
        CQVSDialog dialog;
        ASSERT_EQ(LoadBytes(dialog, qeltest::WriteDlgBytes(TwoLineFile()), 1), 1);
        ASSERT_EQ(dialog.m_lEntries.size(), 2u);
        ASSERT_EQ(dialog.m_lReplies.size(), 1u);
        EXPECT_EQ(dialog.m_lEntries[0].m_lReplies.size(), 1u);
        EXPECT_EQ(dialog.m_lReplies[0].m_lEntries[0].m_nIndex, 1u);
        EXPECT_EQ(dialog.m_lEntries[0].m_cCamera.m_nCameraId, -1);
    }
    {
        // Entries only: no replies, but each entry keeps its count.
        CQVSDialog dialog;
        ASSERT_EQ(LoadBytes(dialog, qeltest::WriteDlgBytes(TwoLineFile()), 0), 1);
        EXPECT_EQ(dialog.m_lReplies.size(), 0u);
        EXPECT_EQ(dialog.m_lEntries[0].m_lReplies.size(), 0u);
        EXPECT_EQ(dialog.m_lEntries[0].m_nRepliesInFile, 1u);
    }
    {
        // A line with a voice-over and the default delay waits for its sound.
        DlgFile file = TwoLineFile();
        file.delayEntry = 4;
        file.entries[1].voiceOver = "gblfoo001";
        CQVSDialog dialog;
        ASSERT_EQ(LoadBytes(dialog, qeltest::WriteDlgBytes(file), 1), 1);
        EXPECT_EQ(dialog.m_lEntries[1].m_nDelay, 4u);
        EXPECT_EQ(dialog.m_lEntries[1].m_nWaitFlags, 2u);
        // Entry 0 has no voice-over, unlike entry 1, and its text has to be shown regardless.
        EXPECT_EQ(dialog.m_lEntries[0].m_bAlwaysShowText, 1);
    }
    // Each row breaks one thing in a fresh copy of the good file, so a refusal can be traced to
    // that change. The lambdas capture nothing, which lets them convert to the plain function
    // pointer.
    struct Broken {
        const char* what;
        void (*change)(DlgFile&);
    } broken[] = {
        {"reply link index equal to the count", [](DlgFile& f) { f.entries[0].links[0].index = 1; }},
        {"entry link index equal to the count", [](DlgFile& f) { f.replies[0].links[0].index = 2; }},
        {"start index equal to the count", [](DlgFile& f) { f.start[0].index = 2; }},
        {"start link without index", [](DlgFile& f) { f.start[0].hasIndex = false; }},
        {"no DelayReply", [](DlgFile& f) { f.hasDelayReply = false; }},
        {"an entry without Text", [](DlgFile& f) { f.entries[1].hasText = false; }},
        {"a reply without Text", [](DlgFile& f) { f.replies[0].hasText = false; }},
        {"a stunt without model", [](DlgFile& f) { f.stunts.push_back({"OWNER", ""}); }},
    };
    for (const Broken& b : broken) {
        DlgFile file = TwoLineFile();
        b.change(file);
        std::string bytes = qeltest::WriteDlgBytes(file);
        // Matched by the text of the row, so rewording that row means changing this string too.
        // Otherwise the case would silently go on with a model that is present but empty.
        if (std::string(b.what) == "a stunt without model") {
            // The writer always writes the model; write it without.
            bytes = qeltest::WriteGffBytes("DLG ", [](CResGFF& gff, CResStruct& top) {
                gff.WriteFieldDWORD(&top, 0, "DelayReply");
                CResList list;
                gff.AddList(&list, &top, "StuntList");
                CResStruct st;
                gff.AddListElement(&st, &list, 0);
                gff.WriteFieldCQelString(&st, CQelString("OWNER"), "Participant");
            });
        }
        CQVSDialog dialog;
        // Expects 0 and not -1: the container has to parse, and the refusal has to come from the
        // conversation loader. The next check asks that a failed load leaves no half-filled lists
        // behind.
        EXPECT_EQ(LoadBytes(dialog, bytes, 1), 0) << b.what;
        EXPECT_TRUE(dialog.m_lEntries.empty() && dialog.m_lReplies.empty()) << b.what;
    }
}

// Every prefix and single-byte change of a good file loads or fails
// cleanly, and what loads keeps its links inside their lists.
TEST(ConversationFile, DamagedFilesLoadOrFailCleanly) {
    const std::string good = qeltest::WriteDlgBytes(TwoLineFile());
    std::vector<std::string> inputs;
    // Samples every seventh length to keep the number of loads small. The first prefix, of length
    // 0, covers empty input.
    for (size_t n = 0; n < good.size(); n += 7) {
        inputs.push_back(good.substr(0, n));
    }
    for (size_t i = 0; i < good.size(); i += 5) {
        std::string changed = good;
        // XOR with a value other than zero changes the byte whatever it was, so no input here is
        // the good file again.
        changed[i] = static_cast<char>(changed[i] ^ 0xA5);
        inputs.push_back(changed);
    }
    for (const std::string& bytes : inputs) {
        CQVSDialog dialog;
        // A refusal by the container (-1) and one by the loader (0) are equally fine here; the
        // checks below apply to what was accepted.
        if (LoadBytes(dialog, bytes, 1) != 1) {
            continue;
        }
        // The three loops cover the three kinds of link: start to entry, entry to reply and reply
        // to entry. The comparison is strict because an index equal to the size is already past
        // the end.
        for (const CQVSDialogLinkEntry& link : dialog.m_lStartingList) {
            EXPECT_LT(link.m_nIndex, dialog.m_lEntries.size());
        }
        for (const CQVSDialogEntry& entry : dialog.m_lEntries) {
            for (const CQVSDialogReplyLink& link : entry.m_lReplies) {
                EXPECT_LT(link.m_nIndex, dialog.m_lReplies.size());
            }
        }
        for (const CQVSDialogReply& reply : dialog.m_lReplies) {
            for (const CQVSDialogLinkEntry& link : reply.m_lEntries) {
                EXPECT_LT(link.m_nIndex, dialog.m_lEntries.size());
            }
        }
    }
}

TEST(ConversationFile, VoiceOverCandidatesTakeOnlyPlainNames) {
    const std::vector<CQelString> folders = {CQelString("OVR1:"), CQelString("OVR2:")};
    // Turns the candidates into plain strings in the order they were given, so the comparisons
    // below also fix the search order.
    auto texts = [&](const char* name) {
        std::vector<std::string> out;
        for (const CQelString& c : CQVSDialog::VoiceOverCandidates(CQelString(name), folders)) {
            out.push_back(c.CStr());
        }
        return out;
    };
    // Nine characters like the next name, yet this one gets no subfolders and ignores the folders
    // passed in.
    EXPECT_EQ(texts("abc123xyz"), (std::vector<std::string>{"HD0:STREAMVOICE\\abc123xyz"}));
    // Characters 0 to 2 and 3 to 5 name the subfolders, here gbl and foo. The given folders come
    // first, in their own order, and HD0 comes last.
    EXPECT_EQ(texts("gblfoo001"),
              (std::vector<std::string>{"OVR1:\\streamvoice\\gbl\\foo\\gblfoo001",
                                        "OVR2:\\streamvoice\\gbl\\foo\\gblfoo001",
                                        "HD0:STREAMVOICE\\gbl\\foo\\gblfoo001"}));
    // A separator, a dot, a space or an empty name has to give no candidate at all, not a repaired
    // path.
    for (const char* hostile : {"../../etc/pass", "a\\b", "x.wav", "", "a b"}) {
        EXPECT_TRUE(texts(hostile).empty()) << hostile;
    }
}

// What the client is handed, recorded.
struct Recorder {
    struct Entry {
        uint64_t speaker;
        std::string text;
        uint32_t cameraAngle;
    };
    std::vector<Entry> entries;
    struct Replies {
        // Parallel to links: texts[i] was offered under link index links[i], which need not equal
        // i.
        std::vector<std::string> texts;
        std::vector<int32_t> links;
        int endedNormally;
    };
    std::vector<Replies> replies;
    std::vector<std::string> barks;
    std::vector<std::string> sounds;
    std::string error;
    // What GetCanSendDialog answers; a test may change it while a conversation runs, since the
    // hook reads it on each call.
    int canSend = 1;
    int closed = 0;
    // Ids for which ClientObjectExists answers 0, as if the client had not created these objects
    // yet. Any other id counts as present.
    std::vector<uint64_t> missingTwins;
};
// The hooks below capture nothing and so need a global to reach the recorder. It points into the
// running fixture and is valid for as long as that fixture lives.
Recorder* g_pRecorder = nullptr;

void InstallRecorder(Recorder* r) {
    g_pRecorder = r;
    CQVSDialogServices& s = g_cQVSDialogServices;
    // Starts from default services, so a hook set by an earlier user cannot remain among those not
    // replaced below.
    s = CQVSDialogServices();
    s.HandleDialogEntry = [](const CQVSDialogEntryShow& e) {
        g_pRecorder->entries.push_back({e.speaker, e.text.CStr(), e.cameraAngle});
    };
    s.HandleDialogReplies = [](const CQVSDialogReplyShow& r) {
        Recorder::Replies set;
        for (int i = 0; i < r.count; ++i) {
            set.texts.push_back(r.texts[i].CStr());
            set.links.push_back(r.linkIndices[i]);
        }
        set.endedNormally = r.endedNormally;
        g_pRecorder->replies.push_back(set);
    };
    s.HandleDialogSound = [](uint64_t, const CResRef& sound) { g_pRecorder->sounds.push_back(sound.GetResRefStr()); };
    s.BarkString = [](uint64_t, const CQelString& text, const CResRef&) { g_pRecorder->barks.push_back(text.CStr()); };
    s.SetDialogError = [](const CQelString& message) { g_pRecorder->error = message.CStr(); };
    s.GetCanSendDialog = [](uint64_t, uint64_t, CQVSDialog*) { return g_pRecorder->canSend; };
    s.CloseDialog = [] { ++g_pRecorder->closed; };
    // Searches the list anew on each call, so a test can make an object appear or vanish between
    // two frames.
    s.ClientObjectExists = [](uint64_t id) {
        for (uint64_t missing : g_pRecorder->missingTwins) {
            if (missing == id) {
                return 0;
            }
        }
        return 1;
    };
}

// A script machine that runs the assembled scripts and counts the runs.
class CountingMachine : public CVirtualMachine {
public:
    int RunScript(const CQelString& name, uint32_t caller, int valid) override {
        // Recorded before the run, so a script that cannot be run is counted as well. The
        // "missing" case of the condition test depends on this.
        runs.push_back(name.CStr());
        return CVirtualMachine::RunScript(name, caller, valid);
    }
    // Compares whole names, case included; each match adds 1 because the bool converts to int.
    int Count(const std::string& name) const {
        int n = 0;
        for (const std::string& run : runs) {
            n += run == name;
        }
        return n;
    }
    // Kept in call order, as some tests compare the whole sequence and not just the counts.
    std::vector<std::string> runs;
};

// A headless conversation: an NPC owner, the player's creature steered by
// player 0, assembled condition and action scripts, and a recording client.
class ConversationTest : public ::testing::Test {
protected:
    // The order matters: the rules need their files and tables before the sandbox is built from
    // them, and the old services and machine have to be saved before they are replaced. Files() is
    // virtual and is called from here rather than from a constructor, so a derived fixture can
    // supply its own set.
    void SetUp() override {
        qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
        rules.files = Files();
        // Row 3, worth 400, is the one the tests draw on: reply 1 of "talk" names it with 0.25,
        // which makes 100.
        qeltest::TwoDATable plot;
        plot.columns = {"XP"};
        plot.rowLabels = {"0", "1", "2", "3"};
        plot.cells = {{"10"}, {"20"}, {"30"}, {"400"}};
        rules.tables["Plot"] = plot;
        sandbox = std::make_unique<qeltest::CreatureSandbox>(rules);
        g_pRules->m_p2DArrays->Load2DArrays_PlotXP();
        saved = g_cQVSDialogServices;
        InstallRecorder(&recorder);
        savedMachine = g_pVirtualMachine;
        g_pVirtualMachine = &machine;
        scripts = std::make_unique<qeltest::ScriptSource>();
        // "yes" and "no" leave a result for use as conditions. The other scripts just return,
        // since the tests care about whether and when they ran.
        ASSERT_TRUE(scripts->PutSource("yes", "CONST.I 1\nRETN"));
        ASSERT_TRUE(scripts->PutSource("no", "CONST.I 0\nRETN"));
        ASSERT_TRUE(scripts->PutSource("act", "RETN"));
        ASSERT_TRUE(scripts->PutSource("endok", "RETN"));
        ASSERT_TRUE(scripts->PutSource("endabort", "RETN"));
        sandbox->SetWorldTime(1, 1000);
        npc = sandbox->NewCreature(sandbox->Area(), 2.0f, 2.0f);
        npc->m_sTag = "npc";
        pc = sandbox->NewCreature(sandbox->Area(), 3.0f, 2.0f);
        pc->m_sTag = "pc";
        CQVSPlayer* player = sandbox->MakePlayer(pc->m_idSelf);
        // Choose and the direct ReplyDialog call pass 0 as the player, so this number has to agree
        // with them.
        player->m_nPlayerID = 0;
    }
    // Undoes SetUp in reverse. The old services are back before the sandbox goes, so anything its
    // destruction reports through them no longer lands in the recorder.
    void TearDown() override {
        scripts.reset();
        g_pVirtualMachine = savedMachine;
        g_cQVSDialogServices = saved;
        sandbox.reset();
    }
    virtual std::map<std::string, std::string> Files() {
        std::map<std::string, std::string> files;
        for (const auto& [name, file] : Conversations()) {
            // The map key plus ".dlg" becomes the file name, and the bare key is what tests hand
            // to StartDialog.
            files[name + ".dlg"] = qeltest::WriteDlgBytes(file);
        }
        return files;
    }
    static std::map<std::string, DlgFile> Conversations();
    // Runs frames of 100 ms, as the client's loop does, until the owner's
    // conversation is deleted or n frames have passed.
    void Frames(int n) {
        for (int i = 0; i < n && npc->m_pDialog != nullptr; ++i) {
            sandbox->Advance(100);
            npc->UpdateDialog();
            // The update just marks the conversation for deletion; this loop carries it out once
            // UpdateDialog has returned. Tests that call UpdateDialog themselves skip this step.
            if (npc->m_bDialogDeletePending) {
                npc->DeleteDialog();
            }
        }
    }
    void Choose(int32_t link) {
        ASSERT_NE(npc->m_pDialog, nullptr);
        // Passes the current entry along, because a choice made for another entry is ignored. Here
        // link is the index of the link, not the position in the list shown; -1 arrives as the
        // largest 32-bit value.
        npc->ReplyDialog(0, static_cast<uint32_t>(link), 0, npc->m_pDialog->m_nCurrentEntry, 0);
    }

    std::unique_ptr<qeltest::CreatureSandbox> sandbox;
    CQVSDialogServices saved;
    Recorder recorder;
    CountingMachine machine;
    CVirtualMachine* savedMachine = nullptr;
    std::unique_ptr<qeltest::ScriptSource> scripts;
    // Both creatures are made by the sandbox, and the fixture does not delete them.
    CQVSCreature* npc = nullptr;
    CQVSCreature* pc = nullptr;
};

std::map<std::string, DlgFile> ConversationTest::Conversations() {
    std::map<std::string, DlgFile> all;
    {
        // Start link 0 fails, 1 passes; the entry offers reply links 0
        // (fails, shown inactive), 1 (passes), 2 (fails, shown inactive).
        DlgFile f;
        f.endConversation = "endok";
        f.endConverAbort = "endabort";
        // Points to "Wrong start.", so if its failing condition were ignored the test would see
        // that text instead of "Welcome.".
        DlgLink fails = To(1);
        fails.active = "no";
        f.start = {fails, To(0)};
        DlgLink r0 = To(0), r1 = To(1), r2 = To(2);
        r0.active = "no";
        r0.displayInactive = 1;
        r2.active = "no";
        r2.displayInactive = 1;
        f.entries = {Line("Welcome.", {r0, r1, r2}), Line("Wrong start."), Line("Farewell.")};
        f.entries[0].script = "act";
        f.replies = {Line("Zero."), Line("One.", {To(2)}), Line("Two.")};
        // Choosing this reply grants a quarter of plot row 3 and moves q_talk to 10, the state the
        // test reads afterwards.
        f.replies[1].plotIndex = 3;
        f.replies[1].plotXP = 0.25f;
        f.replies[1].quest = "q_talk";
        f.replies[1].questEntry = 10;
        all["talk"] = f;
    }
    {
        // One reply that leads nowhere: a bark in type 0.
        DlgFile f;
        f.endConversation = "endok";
        f.endConverAbort = "endabort";
        f.start = {To(0)};
        f.entries = {Line("Go away.", {To(0)})};
        f.entries[0].script = "act";
        // Both the empty text and the missing link count: together they make this a dead end with
        // nothing to choose.
        f.replies = {Line("")};
        all["bark"] = f;
        // The map already holds its own copy, so "bark" keeps its type and "computer" differs from
        // it in the type alone.
        f.conversationType = 1;
        all["computer"] = f;
    }
    {
        DlgFile f;
        f.start = {To(0)};
        f.entries = {Line("Pick.", {To(0), To(1), To(2)})};
        // An empty reply between two filled ones, the mixture that has to be reported as an error.
        f.replies = {Line("A."), Line(""), Line("C.")};
        all["mixed"] = f;
    }
    {
        // Runs by itself when no player takes part.
        DlgFile f;
        f.endConversation = "endok";
        f.animatedCut = 1;
        f.start = {To(0)};
        // Both entries lead to reply 0, whose link goes to entry 1. The path is 0, 1, 1, 1 and so
        // on, without an end of its own.
        f.entries = {Line("One.", {To(0)}), Line("Two.", {To(0)})};
        f.entries[0].script = "act";
        f.entries[1].script = "act";
        f.replies = {Line("", {To(1)})};
        all["loop"] = f;
    }
    {
        DlgFile f;
        f.start = {To(0)};
        f.entries = {Line("Look.", {To(0)}), Line("Seen.")};
        // Naming "ghost" in an animation makes this entry depend on an object that is neither
        // speaker nor listener.
        f.entries[0].animations = {{"ghost", 5}};
        f.replies = {Line("Yes.", {To(1)})};
        all["waits"] = f;
    }
    {
        DlgFile f;
        f.start = {To(0)};
        // Has no replies, which is what qualifies it as a one-liner.
        f.entries = {Line("Psst.")};
        f.entries[0].script = "act";
        all["oneliner"] = f;
    }
    return all;
}

// The fixture conversation runs from its start to its end as the player
// chooses.
TEST_F(ConversationTest, RunsEntriesRepliesAndEndScripts) {
    ASSERT_EQ(npc->StartDialog(pc->m_idSelf, CQelString("talk"), 0), 1);
    // The one run is the condition of start link 0. Reply links 0 and 2 use the same script, so a
    // count of 3 would mean that they had been tested too early.
    EXPECT_EQ(machine.Count("no"), 1 + 0);
    ASSERT_EQ(recorder.entries.size(), 1u);
    EXPECT_EQ(recorder.entries[0].text, "Welcome.");
    EXPECT_EQ(recorder.entries[0].cameraAngle, 2u);  // first entry
    EXPECT_EQ(machine.Count("act"), 1);
    EXPECT_EQ(pc->m_oidDialogOwner, npc->m_idSelf);
    EXPECT_EQ(npc->m_oidDialogOwner, npc->m_idSelf);
    Frames(30);
    ASSERT_EQ(recorder.replies.size(), 1u);
    // The order shown differs from the file, and the link indexes travel with their texts: "One."
    // stands first but is still link 1.
    EXPECT_EQ(recorder.replies[0].texts, (std::vector<std::string>{"One.", "Two.", "Zero."}));
    EXPECT_EQ(recorder.replies[0].links, (std::vector<int32_t>{1, 2, 0}));
    // A choice for another entry is ignored; the inactive one ends nothing.
    npc->ReplyDialog(0, 1, 0, 7, 0);
    EXPECT_EQ(recorder.entries.size(), 1u);
    // Takes "One." by its link index. The journal has to be at 10 right away, before the next
    // entry goes out.
    Choose(1);
    ASSERT_NE(npc->m_pDialog, nullptr);
    EXPECT_EQ(sandbox->PartyTable().GetPartyJournal()->GetState(CQelString("q_talk")), 10);
    Frames(50);
    ASSERT_EQ(recorder.entries.size(), 2u);
    EXPECT_EQ(recorder.entries[1].text, "Farewell.");
    ASSERT_EQ(recorder.replies.size(), 2u);
    // "Farewell." has no replies, so the client gets a single empty one together with the mark of
    // a normal end.
    EXPECT_EQ(recorder.replies[1].texts, (std::vector<std::string>{""}));
    EXPECT_EQ(recorder.replies[1].endedNormally, 1);
    Choose(-1);
    Frames(5);
    EXPECT_EQ(npc->m_pDialog, nullptr);
    // Ended normally and deleted by the frame loop: no abort script.
    EXPECT_EQ(machine.Count("endok"), 1);
    EXPECT_EQ(machine.Count("endabort"), 0);
    EXPECT_EQ(pc->m_oidDialogOwner, kNone);
    EXPECT_EQ(npc->m_oidDialogOwner, kNone);
    EXPECT_GE(recorder.closed, 1);
    // The journal state already reached gives nothing more.
    const int32_t state = sandbox->PartyTable().GetPartyJournal()->GetState(CQelString("q_talk"));
    npc->m_pDialog = new CQVSDialog();
    // State 5 lies below the 10 already reached, so the journal must not go back. The dialog put
    // in by hand is free to take the place of the old one, which is gone by now, and DeleteDialog
    // removes it again.
    npc->m_pDialog->AddJournalEntry(CQelString("q_talk"), 5, 0);
    EXPECT_EQ(sandbox->PartyTable().GetPartyJournal()->GetState(CQelString("q_talk")), state);
    npc->DeleteDialog();
}

TEST_F(ConversationTest, ConditionsRunBothScripts) {
    // An empty condition runs nothing and counts as true. With "no", "" and the negation, 0 turns
    // into 1 and is joined by AND with 1, so the link passes after a single run.
    struct Case {
        const char* active;
        const char* active2;
        int notFirst, logic;
        int passes, runs;
    } cases[] = {
        {"", "", 1, 0, 1, 0},        // an empty first condition is true even negated
        {"yes", "no", 0, 0, 0, 2},   // AND
        {"yes", "no", 0, 1, 1, 2},   // OR, and both still run
        {"no", "yes", 0, 1, 1, 2},
        {"no", "", 1, 0, 1, 1},
        {"", "no", 0, 0, 0, 1},
        {"missing", "", 0, 0, 0, 1},  // a script that cannot run is false
    };
    CQVSDialog dialog;
    for (const Case& c : cases) {
        CQVSDialogLinkEntry link;
        link.m_sActive = c.active;
        link.m_sActive2 = c.active2;
        link.m_bNot = static_cast<uint8_t>(c.notFirst);
        link.m_nLogic = c.logic;
        // The machine collects over the whole test, so each row needs an empty list for its count
        // to hold.
        machine.runs.clear();
        EXPECT_EQ(dialog.CheckLink(npc, link), c.passes) << c.active << " " << c.active2 << " " << c.logic;
        EXPECT_EQ(static_cast<int>(machine.runs.size()), c.runs) << c.active << " " << c.active2;
    }
}

TEST_F(ConversationTest, OneDeadEndReplyBarksUnlessComputer) {
    // A bark is over as soon as it is spoken, so StartDialog returns 0 and the client sees no
    // entry.
    EXPECT_EQ(npc->StartDialog(pc->m_idSelf, CQelString("bark"), 0), 0);
    EXPECT_EQ(recorder.barks, (std::vector<std::string>{"Go away."}));
    EXPECT_TRUE(recorder.entries.empty());
    // The owner's own end-of-conversation script runs with EndConversation.
    EXPECT_EQ(machine.runs, (std::vector<std::string>{"endok", "default", "act", "endabort"}));
    Frames(2);
    EXPECT_EQ(npc->m_pDialog, nullptr);

    machine.runs.clear();
    recorder.barks.clear();
    ASSERT_EQ(npc->StartDialog(pc->m_idSelf, CQelString("computer"), 0), 1);
    EXPECT_TRUE(recorder.barks.empty());
    ASSERT_EQ(recorder.entries.size(), 1u);
    EXPECT_EQ(recorder.entries[0].text, "Go away.");
}

TEST_F(ConversationTest, MixedEmptyAndFilledRepliesEndTheConversation) {
    // The start itself succeeds. The error is looked for after the frames, and by then the
    // conversation has to be gone without any reply list having been sent.
    ASSERT_EQ(npc->StartDialog(pc->m_idSelf, CQelString("mixed"), 0), 1);
    Frames(30);
    EXPECT_NE(recorder.error.find("CONVERSATION ERROR"), std::string::npos);
    EXPECT_TRUE(recorder.replies.empty());
    EXPECT_EQ(npc->m_pDialog, nullptr);
}

// Pairs of status code and value. Global because the hook that fills it captures nothing.
std::vector<std::pair<int, int>> g_lStatus;

// Row 3 of the plot table is worth 400; the status line shows what was given.
TEST_F(ConversationTest, PlotExperienceTakesThePercentageOfTheRow) {
    g_lStatus.clear();
    g_cServerQelAppServices.UpdateStatus = [](uint8_t code, int value) { g_lStatus.push_back({code, value}); };
    CQVSDialog dialog;
    // A negative index, or a share of zero or less, gives nothing and sends no status. 0.25 of 400
    // is 100. 0.251 gives 104 and not 100, which is 26 percent of 400: the share goes up to the
    // next whole percent.
    struct Case {
        int index;
        float percentage;
        int given;
    } cases[] = {{-1, 0.25f, 0}, {3, 0.0f, 0}, {3, -1.0f, 0}, {3, 0.25f, 100}, {3, 0.251f, 104}};
    for (const Case& c : cases) {
        g_lStatus.clear();
        dialog.GiveDialogPlotXP(c.index, c.percentage);
        if (c.given == 0) {
            EXPECT_TRUE(g_lStatus.empty()) << c.index << " " << c.percentage;
        } else {
            ASSERT_EQ(g_lStatus.size(), 1u);
            EXPECT_EQ(g_lStatus[0], std::make_pair(2, c.given)) << c.percentage;
        }
    }
}

// Without a player and with the animated-cut setting, each automatic step
// waits for the next frame instead of recursing.
TEST_F(ConversationTest, AutomaticConversationStepsOncePerFrame) {
    CServerQelAppInternal* internal = sandbox->Internal();
    // SetUp made a player, and this conversation has to run with none. Each one is deleted here as
    // it leaves the list.
    while (internal->m_lPlayerList.GetHeadPos() != nullptr) {
        delete internal->m_lPlayerList.RemoveHead();
    }
    g_cQVSDialogServices.GetAnimatedCut = [] { return 1; };
    ASSERT_EQ(npc->StartDialog(pc->m_idSelf, CQelString("loop"), 0), 1);
    for (int frame = 0; frame < 200; ++frame) {
        sandbox->Advance(100);
        npc->UpdateDialog();
    }
    // The second line repeats, one line a frame.
    EXPECT_GE(machine.Count("act"), 100);
    // One line from the start plus at most one for each of 200 frames makes 201. More would mean
    // that several steps had run within a frame.
    EXPECT_LE(machine.Count("act"), 201);
    EXPECT_EQ(machine.Count("endok"), 0);
    ASSERT_NE(npc->m_pDialog, nullptr);
    // The count of nested steps has to be back below 1 once an update is done.
    EXPECT_LT(npc->m_nDialogStepDepth, 1);
    npc->StopDialog();
    EXPECT_EQ(npc->m_pDialog, nullptr);
}

TEST_F(ConversationTest, MissingDependentParticipantWaitsAtMostGraceTime) {
    CQVSPlaceable* ghost = new CQVSPlaceable();
    ghost->m_sTag = "ghost";
    sandbox->Area()->AddObjectToArea(ghost->m_idSelf, 0);
    ghost->SetPosition(Vector(5.0f, 2.0f, 0.0f), 1, 0, 1);
    // Has to be set before the start, or the first entry would go out at once. The ghost exists in
    // the area, but the client reports that it does not have it.
    recorder.missingTwins = {ghost->m_idSelf};
    ASSERT_EQ(npc->StartDialog(pc->m_idSelf, CQelString("waits"), 0), 1);
    EXPECT_TRUE(recorder.entries.empty());
    int frames = 0;
    // The limit of 40 frames ends the loop if the entry does not come. The count is the wait in
    // tenths of a second, so 14 to 17 means about 1.4 to 1.7 seconds.
    while (recorder.entries.empty() && frames < 40) {
        sandbox->Advance(100);
        npc->UpdateDialog();
        ++frames;
    }
    ASSERT_EQ(recorder.entries.size(), 1u);
    EXPECT_GE(frames, 14);
    EXPECT_LE(frames, 17);
    // A missing speaker, listener or other party holds the entry for good.
    npc->StopDialog();
    recorder.entries.clear();
    // Replaces the list, so the ghost now counts as present and the player's creature as missing.
    // Thirty frames are 3 seconds, well beyond the wait allowed for the ghost.
    recorder.missingTwins = {pc->m_idSelf};
    ASSERT_EQ(npc->StartDialog(pc->m_idSelf, CQelString("waits"), 0), 1);
    Frames(30);
    EXPECT_TRUE(recorder.entries.empty());
}

// A line's delay of any length ends at a later world time.
TEST_F(ConversationTest, HugeDelaysStayAhead) {
    // 4.0e9 seconds are 4.0e12 milliseconds, more than 32 bits hold, and 1.0e30 exceeds 64 bits as
    // well. An end time that wrapped round could fall in the past and finish the delay at once.
    for (float seconds : {0.5f, 100000.0f, 4.0e9f, 1.0e30f}) {
        npc->SetDialogDelay(seconds);
        EXPECT_EQ(npc->IsDialogDelay(), 1) << seconds;
    }
    npc->SetDialogDelay(0.0f);
    EXPECT_EQ(npc->IsDialogDelay(), 0);
}

// A skip request ends the wait for the line at once, sound or not, until the
// next entry goes out.
TEST_F(ConversationTest, ASkippedLineWaitsForNothingUntilTheNextEntry) {
    ASSERT_EQ(npc->StartDialog(pc->m_idSelf, CQelString("talk"), 0), 1);
    ASSERT_NE(npc->m_pDialog, nullptr);
    g_cQVSDialogServices.IsSoundPlayingInDialog = [] { return 1; };
    // Two reasons to wait, a playing sound and ten seconds of delay, so the skip has to overcome
    // both.
    npc->m_nDialogWaitFlags = CQVSDialogBase::WAIT_SOUND;
    npc->SetDialogDelay(10.0f);
    EXPECT_EQ(npc->IsDialogDelay(), 1) << "the line's sound plays";
    npc->m_pDialog->m_bSkippable = 1;
    npc->m_pDialog->m_bCurrentNodeUnskippable = 0;
    npc->m_pDialog->m_bSkipLine = 1;
    // Taken before time moves on, so a start that is wrongly reset during the skip would show up
    // as a difference.
    const uint32_t startDay = npc->m_nDialogDelayStartDay;
    const uint32_t startTime = npc->m_nDialogDelayStartTime;
    sandbox->Advance(100);
    // Asked three times because the answer must not use up the request; it holds until another
    // entry is sent.
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(npc->IsDialogDelay(), 0) << call;
        EXPECT_EQ(npc->m_bDialogSoundStopped, 1);
    }
    // Only the line's end moves: it started when its delay was set.
    EXPECT_EQ(npc->m_nDialogDelayStartDay, startDay);
    EXPECT_EQ(npc->m_nDialogDelayStartTime, startTime);
    // The skip request is still set and the hook still reports a sound, so taking away this
    // permission alone brings the wait back.
    npc->m_pDialog->m_bSkippable = 0;
    EXPECT_EQ(npc->IsDialogDelay(), 1) << "a conversation that cannot be skipped waits";
}

TEST_F(ConversationTest, StartDialogNeedsAnExistingPartner) {
    EXPECT_EQ(npc->StartDialog(0x7FFFFFF0, CQelString("talk"), 0), 0);
    EXPECT_EQ(npc->m_pDialog, nullptr);
    // The partner is valid this time, so the refusal comes from the conversation that cannot be
    // found.
    EXPECT_EQ(npc->StartDialog(pc->m_idSelf, CQelString("nosuchfile"), 0), 0);
    EXPECT_EQ(npc->m_pDialog, nullptr);
    ASSERT_EQ(npc->StartDialog(pc->m_idSelf, CQelString("talk"), 0), 1);
    const size_t shown = recorder.entries.size();
    // Starting again while the conversation runs reports success but sends nothing, so it neither
    // restarts nor repeats the first entry.
    EXPECT_EQ(npc->StartDialog(pc->m_idSelf, CQelString("talk"), 0), 1);
    EXPECT_EQ(recorder.entries.size(), shown);
}

TEST_F(ConversationTest, OneLinerIsSentAndRunsItsScript) {
    EXPECT_EQ(npc->RunDialogOneLiner(CQelString("oneliner"), pc->m_idSelf), 1);
    EXPECT_EQ(machine.Count("act"), 1);
    EXPECT_EQ(npc->RunDialogOneLiner(CQelString("nosuchfile"), pc->m_idSelf), 0);
    // A conversation whose start entry has replies in the file is no one-liner.
    EXPECT_EQ(npc->RunDialogOneLiner(CQelString("talk"), pc->m_idSelf), 0);
}

TEST_F(ConversationTest, NearestObjectByTag) {
    CQVSCreature* far = sandbox->NewCreature(sandbox->Area(), 8.0f, 2.0f);
    far->m_sTag = "guard";
    // The tag was set in lower case, so the match ignores case; a distance of 0 sets no limit.
    EXPECT_EQ(npc->GetNearestObjectByName(CQelString("GUARD"), 0.0f), far->m_idSelf);
    // The guard stands 6 units away, at x 8 against the owner's 2, and so lies outside a limit of
    // 5.
    EXPECT_EQ(npc->GetNearestObjectByName(CQelString("guard"), 5.0f), kNone);
    CQVSCreature* near = sandbox->NewCreature(sandbox->Area(), 4.0f, 2.0f);
    near->m_sTag = "guard";
    // Made later but just 2 units away: distance decides, not the order of creation.
    EXPECT_EQ(npc->GetNearestObjectByName(CQelString("guard"), 0.0f), near->m_idSelf);
    EXPECT_EQ(npc->GetNearestObjectByName(CQelString(""), 0.0f), kNone);
}

TEST_F(ConversationTest, BroadcastReachesListeningPlaceableWithMatchedStrings) {
    CQVSPlaceable* statue = new CQVSPlaceable();
    statue->m_sTag = "statue";
    sandbox->Area()->AddObjectToArea(statue->m_idSelf, 0);
    statue->SetPosition(Vector(4.0f, 2.0f, 0.0f), 1, 0, 1);
    statue->m_bListening = 1;
    // Returns 0 on success. The 42 comes back in the event, where it tells which pattern was
    // matched.
    ASSERT_EQ(statue->SetListenExpression(CQelString("open (**) now (**)"), 42), 0);
    // Empties the queue first, so the event taken below can come from nothing but the broadcast.
    sandbox->TakeEvents();
    npc->BroadcastDialog(CQelString("open sesame now please"), 20.0f, 0);
    // Matches the same pattern on its own to get the expected strings. At least three are
    // required, so that the loop below compares something.
    CQVSExpression same;
    same.ParseString(CQelString("open (**) now (**)"));
    ASSERT_TRUE(same.TestString(CQelString("open sesame now please"), 1));
    const int matched = same.m_lstMatchedStrings.m_nCount;
    ASSERT_GE(matched, 3);
    uint32_t day = 0, time = 0, kind = 0;
    uint64_t caller = 0, target = 0;
    void* data = nullptr;
    CServerAIMaster* master = sandbox->Internal()->m_pServerAIMaster;
    ASSERT_TRUE(master->GetPendingEvent(&day, &time, &caller, &target, &kind, &data));
    EXPECT_EQ(kind, CServerAIMaster::EVENT_SIGNAL_EVENT);
    EXPECT_EQ(caller, npc->m_idSelf);
    EXPECT_EQ(target, statue->m_idSelf);
    // The cast is right for this kind of event alone, which is why kind is checked first.
    CScriptEvent* event = static_cast<CScriptEvent*>(data);
    EXPECT_EQ(event->m_nType, 7);
    // Integer 0 is the number of matched strings and integer 1 the pattern's number. String 0 is
    // empty, and the matches follow from position 1.
    EXPECT_EQ(event->GetInteger(0), matched);
    EXPECT_EQ(event->GetInteger(1), 42);
    EXPECT_STREQ(event->GetString(0).CStr(), "");
    for (int i = 1; i < matched; ++i) {
        EXPECT_STREQ(event->GetString(i).CStr(), same.m_lstMatchedStrings[i]->CStr()) << i;
    }
    // The data belongs to the test once it is taken from the queue, and it needs its kind to be
    // deleted properly. The event must not be read after this.
    CServerAIMaster::DeleteEventData(kind, data);
    EXPECT_TRUE(sandbox->TakeEvents().empty());
    // Out of range or not listening: nobody.
    npc->BroadcastDialog(CQelString("open sesame now please"), 1.0f, 0);
    statue->m_bListening = 0;
    npc->BroadcastDialog(CQelString("open sesame now please"), 20.0f, 0);
    EXPECT_TRUE(sandbox->TakeEvents().empty());
}

}  // namespace
