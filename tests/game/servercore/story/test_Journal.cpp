/*
 * Drives a creature's quest journal against a small definition and watches what the player is
 * told. SetState copies texts, priority, picture and experience from the definition into an entry
 * found by tag. The change then reaches the player either as bits in a pending mask, while the
 * journal screen is closed, or as messages sent at once, while it is open. The fixture swaps in a
 * recording message object, so the tests can check the kind and order of what would be sent. The
 * last test changes the journal through specially named script integers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CQVRules.h"
#include "CQVSCreature.h"
#include "CQVSJournal.h"
#include "CQVSPlayer.h"
#include "CQVSPlayerJournalQuestUpdates.h"
#include "CQVSScriptVarTable.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "CreatureSandbox.h"
#include "GffWriter.h"

namespace {

CQelLocString Text(const char* text) {
    CQelLocString value;
    // String id 0 is used here and again in Plain, so a text written by one is found by the other.
    value.AddString(0, CQelString(text));
    return value;
}

struct StateRow {
    uint32_t id;
    const char* text;
    float share;  // < 0: no "XP_Percentage"
    uint16_t end;
};

// The journal definition: quest "q_main" (priority 2, picture 5, plot row 1,
// planet 3) with states 10, 20 (the end) and 30, and quest "q_side" with
// state 1.
std::string Definition() {
    return qeltest::WriteGffBytes("JRL ", [](CResGFF& gff, CResStruct& top) {
        CResList categories;
        gff.AddList(&categories, &top, "Categories");
        struct Quest {
            const char* tag;
            const char* name;
            std::vector<StateRow> states;
        };
        // The untagged quest also has a state 10, so a lookup that wrongly settled on it would
        // show "Never" instead of "Begun". Q_Main is stored in mixed case to show that tags match
        // in any case.
        const Quest quests[] = {
            {"", "No tag", {{10, "Never", -1.0f, 0}}},
            {"Q_Main",
             "Main quest",
             {{10, "Begun", 0.5f, 0}, {20, "Done", -1.0f, 1}, {30, "Reopened", 1.0f, 0}}},
            {"q_side", "Side quest", {{1, "Side", -1.0f, 0}}},
        };
        for (const Quest& quest : quests) {
            CResStruct category;
            gff.AddListElement(&category, &categories, 0);
            gff.WriteFieldCQelString(&category, CQelString(quest.tag), "Tag");
            gff.WriteFieldCQelLocString(&category, Text(quest.name), "Name");
            // Priority, picture, plot row and planet are the same for all the quests, so tests can
            // tell quests apart by tag, name and state alone.
            gff.WriteFieldDWORD(&category, 2, "Priority");
            gff.WriteFieldWORD(&category, 5, "Picture");
            gff.WriteFieldINT(&category, 1, "PlotIndex");
            gff.WriteFieldINT(&category, 3, "PlanetID");
            CResList entries;
            gff.AddList(&entries, &category, "EntryList");
            for (const StateRow& row : quest.states) {
                CResStruct entry;
                gff.AddListElement(&entry, &entries, 0);
                gff.WriteFieldDWORD(&entry, row.id, "ID");
                gff.WriteFieldCQelLocString(&entry, Text(row.text), "Text");
                // A negative share leaves the field out altogether, so state 20 of Q_Main has no
                // experience share, which differs from a share of 0.
                if (row.share >= 0.0f) {
                    gff.WriteFieldFLOAT(&entry, row.share, "XP_Percentage");
                }
                gff.WriteFieldWORD(&entry, row.end, "End");
            }
        }
    });
}

qeltest::SandboxRules JournalRules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    qeltest::TwoDATable plot;
    plot.columns = {"Label", "XP"};
    plot.rowLabels = {"0", "1"};
    // Row 1 holds the 200 that a state's share multiplies: 0.5 gives 100 and 1.0 gives 200.
    plot.cells = {{"none", "0"}, {"main", "200"}};
    rules.tables["Plot"] = plot;
    rules.files["Global.jrl"] = Definition();
    return rules;
}

// Records the journal messages the server sends.
class JournalMessages : public qeltest::RecordingMessage {
public:
    struct Sent {
        int minor;
        std::string tag;
        int state;
        int end;
        std::string name;
    };
    int SendServerToPlayerJournalAddQuest(CQVSPlayer*, const CQelString& tag, int state, uint32_t, uint16_t, int end,
                                          uint32_t, uint32_t, CQelLocString& name, CQelLocString&, int, int,
                                          int) override {
        m_lSent.push_back({6, tag.CStr(), state, end, Plain(name)});
        return 1;
    }
    int SendServerToPlayerJournalRemoveQuest(CQVSPlayer*, const CQelString& tag) override {
        m_lSent.push_back({7, tag.CStr(), 0, 0, ""});
        return 1;
    }
    int SendServerToPlayerJournalUpdated(CQVSPlayer*, int notify, int end, CQelLocString& name) override {
        // The notice has no tag or state, so the notify flag is kept in the state member; a test
        // that reads state on a 12 is reading that flag.
        m_lSent.push_back({12, "", notify, end, Plain(name)});
        return 1;
    }
    static std::string Plain(CQelLocString& text) {
        CQelString out;
        text.GetString(0, &out);
        return out.CStr();
    }
    std::vector<Sent> m_lSent;
};

class JournalTest : public testing::Test {
protected:
    void SetUp() override {
        m_sandbox = std::make_unique<qeltest::CreatureSandbox>(JournalRules());
        // The plot experience table is loaded from the rules the sandbox was just given, so this
        // must follow its construction and come before a test asks for a quest's experience.
        g_pRules->m_p2DArrays->Load2DArrays_PlotXP();
        m_pCreature = m_sandbox->NewCreature();
        m_pPlayer = m_sandbox->MakePlayer(m_pCreature->m_idSelf);
        m_pPlayer->m_nPlayerID = 0;
        m_pState = m_pPlayer->m_pJournalState;
        // While a full update is pending no per-quest records are kept, and Pending would return
        // -1 throughout.
        m_pState->m_bFullUpdate = 0;
        m_pSaved = m_sandbox->Internal()->m_pQVSMessage;
        // The recorder goes in before a test touches the journal, and the previous pointer is kept
        // for TearDown.
        m_sandbox->Internal()->m_pQVSMessage = &m_messages;
        m_pJournal = m_pCreature->GetJournal();
        ASSERT_NE(m_pJournal, nullptr);
    }
    void TearDown() override {
        // The sandbox gets its own message object back before it is destroyed; otherwise it would
        // shut down while pointing at a member of this fixture.
        m_sandbox->Internal()->m_pQVSMessage = m_pSaved;
        m_sandbox.reset();
    }
    // The pending mask of the tag, -1 when it has no record.
    int Pending(const char* tag) const {
        for (int i = 0; i < m_pState->m_aQuestUpdates.m_nCount; ++i) {
            // Tags are compared as recorded, so callers pass the lower-case form even when the
            // quest was set as "Q_Main".
            if (m_pState->m_aQuestUpdates[i].m_sPlotId == tag) {
                return m_pState->m_aQuestUpdates[i].m_nChangeMask;
            }
        }
        return -1;
    }

    std::unique_ptr<qeltest::CreatureSandbox> m_sandbox;
    JournalMessages m_messages;
    CQVSMessage* m_pSaved = nullptr;
    CQVSCreature* m_pCreature = nullptr;
    CQVSPlayer* m_pPlayer = nullptr;
    CQVSPlayerJournalState* m_pState = nullptr;
    CQVSJournal* m_pJournal = nullptr;
};

TEST_F(JournalTest, StatesCopyTheDefinitionAndEntriesAreOnePerTagInAnyCase) {
    EXPECT_EQ(m_pJournal->GetState(CQelString("q_main")), 0);
    // Setting a date creates an entry that has no state yet. GetState therefore tells three cases
    // apart: 0 for no entry, -1 for an entry without a state, and otherwise the state.
    m_pJournal->SetDate(CQelString("Q_Dated"), 12, 0);
    EXPECT_EQ(m_pJournal->GetState(CQelString("q_dated")), -1);

    m_pJournal->SetState(CQelString("Q_MAIN"), 10, 0);
    // The dated quest and q_main make two; the upper-case spelling did not add a third.
    ASSERT_EQ(m_pJournal->m_aEntries.m_nCount, 2);
    const SJournalEntry* entry = m_pJournal->Find(CQelString("q_Main"));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->m_sTag.CStr(), "q_main");
    EXPECT_EQ(entry->m_nState, 10);
    EXPECT_EQ(entry->m_nPriority, 2);
    EXPECT_EQ(entry->m_nPicture, 5);
    EXPECT_EQ(entry->m_nPlanet, 3);
    EXPECT_EQ(JournalMessages::Plain(const_cast<CQelLocString&>(entry->m_sText)), "Begun");
    EXPECT_EQ(m_pJournal->GetQuestEntryXP(CQelString("Q_MAIN")), 100);  // 0.5 of the plot row's 200
    EXPECT_EQ(entry->m_nFlags, SJournalEntry::FLAG_CHANGED);

    m_pJournal->SetState(CQelString("q_main"), 20, 0);
    EXPECT_EQ(m_pJournal->Find(CQelString("q_main"))->m_nFlags & SJournalEntry::FLAG_END, 1);
    // The last argument marks a state restored by a load. State 30 is not an end, so it also
    // clears the flag that state 20 set.
    m_pJournal->SetState(CQelString("q_main"), 30, 1);
    entry = m_pJournal->Find(CQelString("q_main"));
    EXPECT_EQ(entry->m_nFlags, 0);  // the end cleared, and a restored entry is not marked changed
    EXPECT_EQ(entry->m_nExperience, 200);

    // An unknown state keeps the text; a tag the definition lacks gets an
    // entry without texts.
    m_pJournal->SetState(CQelString("q_main"), 99, 0);
    EXPECT_EQ(JournalMessages::Plain(const_cast<CQelLocString&>(m_pJournal->Find(CQelString("q_main"))->m_sText)),
              "Reopened");
    m_pJournal->SetState(CQelString("q_unknown"), 4, 0);
    EXPECT_EQ(m_pJournal->GetState(CQelString("q_unknown")), 4);
    EXPECT_EQ(m_pJournal->Find(CQelString("q_unknown"))->m_sName.GetStringCount(), 0);

    // The picture comes from the definition; this call leaves it at 5.
    m_pJournal->SetPicture(CQelString("q_main"), 77, 0);
    EXPECT_EQ(m_pJournal->Find(CQelString("q_main"))->m_nPicture, 5);
}

TEST_F(JournalTest, ClosedScreenCollectsPendingMasksAndSendsTheNotice) {
    m_pJournal->SetState(CQelString("q_main"), 10, 0);
    EXPECT_EQ(Pending("q_main") & SJournalEntry::UPDATE_ALL, SJournalEntry::UPDATE_ALL);
    // With the screen closed the quest itself is not sent: the single message is the notice, kind
    // 12.
    ASSERT_EQ(m_messages.m_lSent.size(), 1u);
    EXPECT_EQ(m_messages.m_lSent[0].minor, 12);
    EXPECT_EQ(m_messages.m_lSent[0].state, 1);
    EXPECT_EQ(m_messages.m_lSent[0].name, "Main quest");

    struct Case {
        uint32_t state;
        int loading;
        int mask;
    };
    // The same state again adds only the end bit (and the loading bit).
    for (const Case& c : {Case{10, 0, 0x80}, Case{10, 1, 0x180}, Case{20, 0, 0x92}}) {
        // Bits pile up across calls, so the mask is cleared to show what each call adds. Record 0
        // is q_main because no other quest has been touched.
        m_pState->m_aQuestUpdates[0].m_nChangeMask = 0;
        m_pJournal->SetState(CQelString("Q_Main"), c.state, c.loading);
        EXPECT_EQ(Pending("q_main"), c.mask) << c.state << " " << c.loading;
    }
    m_pJournal->SetTime(CQelString("q_main"), 500, 1);
    // The bits from state 20 remain and the time adds 0x8, plus 0x100 for loading.
    EXPECT_EQ(Pending("q_main"), 0x92 | 0x8 | 0x100);

    m_messages.m_lSent.clear();
    m_pJournal->Destroy(CQelString("Q_MAIN"));
    // Removal replaces the whole mask, since earlier changes to a quest that is gone no longer
    // matter.
    EXPECT_EQ(Pending("q_main"), SJournalEntry::UPDATE_REMOVED);
    EXPECT_EQ(m_pJournal->GetState(CQelString("q_main")), 0);
    ASSERT_EQ(m_messages.m_lSent.size(), 1u);
    EXPECT_EQ(m_messages.m_lSent[0].minor, 12);
    EXPECT_EQ(m_messages.m_lSent[0].end, 1);
    // The name is still sent with the notice although the entry no longer exists after the call.
    EXPECT_EQ(m_messages.m_lSent[0].name, "Main quest");

    // Added back, the record loses its removal bit.
    m_pJournal->SetState(CQelString("q_main"), 10, 0);
    EXPECT_EQ(Pending("q_main") & (SJournalEntry::UPDATE_REMOVED | SJournalEntry::UPDATE_ALL),
              SJournalEntry::UPDATE_ALL);

    // A full update pending keeps no records.
    m_pState->m_bFullUpdate = 1;
    m_pJournal->SetState(CQelString("q_side"), 1, 0);
    EXPECT_EQ(Pending("q_side"), -1);
}

// An open screen takes messages in place of pending records. Adding q_side sends the quest and
// then the notice, while q_nowhere, unknown to the definition, sends the quest alone. Destroying
// q_side sends one removal without a notice, and destroying q_never, which was never added, sends
// nothing: four messages in all.
TEST_F(JournalTest, OpenScreenIsSentQuestsAndRemovalsAtOnce) {
    m_pState->m_bOpen = 1;
    m_pJournal->SetState(CQelString("Q_Side"), 1, 0);
    m_pJournal->SetState(CQelString("q_nowhere"), 7, 0);
    m_pJournal->Destroy(CQelString("q_side"));
    m_pJournal->Destroy(CQelString("q_never"));
    EXPECT_EQ(m_pState->m_aQuestUpdates.m_nCount, 0);
    ASSERT_EQ(m_messages.m_lSent.size(), 4u);
    EXPECT_EQ(m_messages.m_lSent[0].minor, 6);
    EXPECT_EQ(m_messages.m_lSent[0].tag, "q_side");
    EXPECT_EQ(m_messages.m_lSent[1].minor, 12);
    EXPECT_EQ(m_messages.m_lSent[2].minor, 6);  // a tag the definition lacks, sent with its state
    EXPECT_EQ(m_messages.m_lSent[2].tag, "q_nowhere");
    EXPECT_EQ(m_messages.m_lSent[2].state, 7);
    EXPECT_EQ(m_messages.m_lSent[3].minor, 7);
    EXPECT_EQ(m_messages.m_lSent[3].tag, "q_side");
}

TEST_F(JournalTest, JournalIntegersOnCreaturesAdvanceTheQuest) {
    CQVSScriptVarTable& locals = m_pCreature->m_ScriptVars;
    // The variable name is a fixed prefix, a selector such as ENTRY or DATE, and the quest's tag
    // with nothing between them. Storing the integer also updates the journal of the creature that
    // owns the table.
    locals.SetInt(CQelString("VQ_JOURNAL_ENTRYq_main"), 20, 0);
    locals.SetInt(CQelString("VQ_JOURNAL_DATEq_main"), 9, 0);
    locals.SetInt(CQelString("VQ_JOURNAL_TIMEq_main"), 1234, 0);
    locals.SetInt(CQelString("VQ_JOURNAL_PICTUREq_main"), 77, 0);
    const SJournalEntry* entry = m_pJournal->Find(CQelString("q_main"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_nState, 20);
    EXPECT_EQ(entry->m_nDate, 9u);
    EXPECT_EQ(entry->m_nTime, 1234u);
    // The picture selector reaches the journal without effect, as SetPicture does, but the integer
    // itself is stored.
    EXPECT_EQ(entry->m_nPicture, 5);
    EXPECT_EQ(locals.GetInt(CQelString("VQ_JOURNAL_PICTUREq_main")), 77);

    // Names too short for their tag, other selectors and other owners only
    // store the integer.
    const int before = m_pJournal->m_aEntries.m_nCount;
    // These are cut off inside the selector or right after it, leaving no tag, or carry an unknown
    // selector. The last one shows that the prefix is matched in exact case.
    for (const char* name : {"VQ_JOURNAL_", "VQ_JOURNAL_E", "VQ_JOURNAL_ENTRY", "VQ_JOURNAL_D", "VQ_JOURNAL_DATE",
                             "VQ_JOURNAL_PICTURE", "VQ_JOURNAL_XXXXXq_side", "vq_journal_ENTRYq_side"}) {
        locals.SetInt(CQelString(name), 3, 0);
        EXPECT_EQ(locals.GetInt(CQelString(name)), 3) << name;
    }
    // A table built on its own belongs to no creature, so there is no journal to advance even
    // though the name is well formed.
    CQVSScriptVarTable unowned;
    unowned.SetInt(CQelString("VQ_JOURNAL_ENTRYq_side"), 1, 0);
    // An unchanged count shows that none of these names created an entry, neither for q_side nor
    // for an empty tag.
    EXPECT_EQ(m_pJournal->m_aEntries.m_nCount, before);
}

}  // namespace
