/*
 * Tests how the key map table, the settings file and the client language together decide which key
 * each event gets. Install puts a small table in place of the loaded one, and SetEventDescriptions
 * then builds the events from it and from the saved bindings. The results are read from the input
 * layer, from the settings file and through the talk table's key services. A change to the table,
 * the language or a binding shows up only after SetEventDescriptions has run again.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "C2DA.h"
#include "CClientOptions.h"
#include "CQVRules.h"
#include "CQVTlkTable.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CQelInput.h"
#include "CQelInputeventDesc2ButtonAxis.h"
#include "CTwoDimArrays.h"
#include "InputWorld.h"
#include "PVXPaths.h"
#include "TwoDAWriter.h"

namespace inputtest {
namespace {

// One row of the table. The fields are text so that a test can also give cells without a usable
// number, such as "****" or "-1".
struct KeyRow {
    std::string label;
    std::string language0;
    std::string language1;
    std::string disabled;
};

class KeyMapTest : public InputTest {
protected:
    // m_pTable is only a second pointer to a table that the rules' arrays hold, so it is cleared
    // and not deleted.
    void TearDown() override {
        m_pTable = nullptr;
        InputTest::TearDown();
    }
    // A key map whose rows are reported in class 0 with the two language
    // columns given; axes are scaled to one.
    void Install(const std::vector<KeyRow>& rows) {
        qeltest::TwoDATable t;
        t.columns = {"Disabled",   "EventType", "Language0",  "Language1", "ICPC",       "ICMiniGame",
                     "ICPCGUI",    "ICDialog",  "ICFreeLook", "ICMovie",   "Repeatable", "RepeatWait",
                     "RepeatRate", "Scale",     "ScaleMag",   "ScaleExp"};
        for (const KeyRow& r : rows) {
            t.rowLabels.push_back(r.label);
            // The cells follow the order of the columns above. ICPC and ICFreeLook are 1 and the
            // other classes 0.
            t.cells.push_back({r.disabled, "0", r.language0, r.language1, "1", "0", "0", "0", "1", "0", "0",
                               "****", "****", "1", "1.0", "1.0"});
        }
        // Kept in a member, so the text is still there after Install returns.
        m_sTable = qeltest::WriteTwoDAText(t);
        CTwoDimArrays* arrays = g_pRules->m_p2DArrays;
        // Frees the table in place, which on a second call is the one from the call before.
        delete arrays->m_pKeymapTable;
        arrays->m_pKeymapTable = new C2DA();
        arrays->m_pKeymapTable->Load2DArrayFromMemory(m_sTable.data(),
                                                      static_cast<uint32_t>(m_sTable.size()));
        m_pTable = arrays->m_pKeymapTable;
    }
    static std::string SettingsPath() {
        std::string path;
        EXPECT_TRUE(PVX::TranslatePath(CClientOptions::kSettingsFile, path));
        return path;
    }
    static std::string Settings() {
        // Binary mode gives the text exactly as it was written.
        std::ifstream in(SettingsPath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The value comes first in WriteIniEntry and the key last. The events do not change until
    // SetEventDescriptions reads the file again.
    static void SetBinding(const char* key, const char* value) {
        ASSERT_EQ(
            g_pQelBase->m_pcIni->WriteIniEntry(CQelString(value), CQelString(CClientOptions::kSettingsFile),
                                               CQelString("Keymapping"), CQelString(key)),
            1);
    }
    // Looks in class 0 only and gives -1 without an event there. A key of 0 is therefore different
    // from a missing event.
    static int Control(int id) {
        CQelInputEventDesc* desc = g_pQelInput->GetEvent(id, 0);
        return desc != nullptr ? desc->m_nControl : -1;
    }

    std::string m_sTable;
    C2DA* m_pTable = nullptr;
};

// Runs the same table twice, first without saved keys and then with them. The first pass has to
// take the table's defaults and save them, the second has to prefer what the settings file says.
TEST_F(KeyMapTest, FirstStartWritesTheDefaultsBackAndUserKeysWin) {
    Install({{"Action205", "30", "****", "0"},
             {"Action218", "0", "****", "0"},
             {"Action224", "87", "****", "1"},
             {"Action280A", "73", "****", "0"},
             {"Action280B", "69", "****", "0"}});
    Client()->SetEventDescriptions();
    const std::string settings = Settings();
    EXPECT_NE(settings.find("[Keymapping]"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Action205=30"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Action280A=73"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Action280B=69"), std::string::npos) << settings;
    // A default of 0 binds key 0 and is not written; a disabled row makes
    // no event.
    EXPECT_EQ(settings.find("Action218"), std::string::npos) << settings;
    EXPECT_EQ(settings.find("Action224"), std::string::npos) << settings;
    EXPECT_EQ(Control(205), 30);
    EXPECT_TRUE(g_pQelInput->EventExists(218));
    EXPECT_FALSE(g_pQelInput->EventExists(224));
    // The rows 280A and 280B make one event, 280, though each half is saved under its own name.
    EXPECT_TRUE(g_pQelInput->EventExists(280));
    // The built-in events are there in their classes.
    EXPECT_EQ(Control(66), CQelInput::MOUSE_YAXIS);
    EXPECT_EQ(g_pQelInput->GetEvent(181, 0), nullptr);
    EXPECT_NE(g_pQelInput->GetEvent(181, 2), nullptr);

    // The user's keys: an empty value unbinds to key 0; a value past the
    // key codes binds its low 8 bits (300 is key 44).
    SetBinding("Action205", "");
    SetBinding("Action280A", "300");
    Client()->SetEventDescriptions();
    EXPECT_EQ(Control(205), 0);
    CQelInputEventDesc* axis = g_pQelInput->GetEvent(280, 0);
    ASSERT_NE(axis, nullptr);
    // The axis keeps the key of the B row as its control and that of the A row as its second
    // control. Only 280A was changed, so 69 is still here and 44 is in m_nControl2.
    EXPECT_EQ(axis->m_nControl, 69);
    EXPECT_NE(Control(280), 44);
    // Makes sure of the kind before the cast below, which checks nothing itself.
    ASSERT_EQ(axis->m_nKind, 4);
    EXPECT_EQ(static_cast<CQelInputeventDesc2ButtonAxis*>(axis)->m_nControl2, 44) << "the A key";
    SetBinding("Action205", "300");
    Client()->SetEventDescriptions();
    EXPECT_EQ(Control(205), 44);
}

// The talk table's key tokens, as the client installs them: the keys bound
// to an event in any class (a two-button axis gives its control and its
// second control), and the text of "no key" for codes without a name.
TEST_F(KeyMapTest, KeyTokensReadTheBoundKeys) {
    Install({{"Action205", "30", "****", "0"},
             {"Action280A", "73", "****", "0"},
             {"Action280B", "69", "****", "0"}});
    Client()->SetEventDescriptions();
    CQVTlkTable talk;
    Client()->InstallGUIStringService(&talk);
    struct Case {
        int event, result, first, second, twoButton;
    };
    // A first key of -1 means that only the result is compared. For 280 the B key 69 comes before
    // the A key 73, and 9999 is an event that does not exist.
    for (const Case& c :
         {Case{205, 1, 30, 0, 0}, Case{280, 1, 69, 73, 1}, Case{181, 1, -1, 0, 0}, Case{9999, 0, 0, 0, 0}}) {
        int first = 0, second = 0, twoButton = 0;
        EXPECT_EQ(talk.m_cServices.GetEventKeys(c.event, &first, &second, &twoButton), c.result) << c.event;
        if (c.result == 0 || c.first < 0)
            continue;
        EXPECT_EQ(first, c.first) << c.event;
        EXPECT_EQ(second, c.second) << c.event;
        EXPECT_EQ(twoButton, c.twoButton) << c.event;
    }
    // The text for keys without a name is looked up under this id, so it has to be added before
    // the two lookups.
    Client()->m_aGUIStrings.Add(CGuiStringStruct{48724, CQelString("None")});
    EXPECT_STREQ(talk.m_cServices.GetDisplayCharacterForKey(5).CStr(), "None");
    EXPECT_STREQ(talk.m_cServices.GetDisplayCharacterForKey(110).CStr(), "None");
}

TEST_F(KeyMapTest, LanguageColumnWithoutValuesFallsBackToLanguageZero) {
    Client()->m_nClientLanguage = 1;
    Install({{"Action205", "30", "****", "0"}, {"Action204", "31", "-1", "0"}});
    // Neither "****" nor "-1" counts as a value, so column 1 is empty as a whole and both events
    // take their keys from column 0.
    Client()->SetEventDescriptions();
    EXPECT_EQ(Control(205), 30);
    EXPECT_EQ(Control(204), 31);
    // One readable value keeps the language's own column.
    Install({{"Action206", "30", "40", "0"}, {"Action207", "31", "****", "0"}});
    // The rows carry new labels because the first pass may have saved keys for 205 and 204, and
    // saved keys win over the table. Column 1 is now in use, so 207 gets no event even though
    // column 0 has 31 for it.
    Client()->SetEventDescriptions();
    EXPECT_EQ(Control(206), 40);
    EXPECT_FALSE(g_pQelInput->EventExists(207));
}

// Key 51 on both halves of 281 leaves no axis, but 0 on both halves of 282 is allowed. One
// disabled half is enough to drop 283. 284 has two different keys and reports the one from its B
// row, 55.
TEST_F(KeyMapTest, AxisWithTheSameKeyTwiceGetsNoEvent) {
    Install({{"Action281A", "51", "****", "0"},
             {"Action281B", "51", "****", "0"},
             {"Action282A", "0", "****", "0"},
             {"Action282B", "0", "****", "0"},
             {"Action283A", "51", "****", "1"},
             {"Action283B", "54", "****", "0"},
             {"Action284A", "67", "****", "0"},
             {"Action284B", "55", "****", "0"}});
    Client()->SetEventDescriptions();
    EXPECT_FALSE(g_pQelInput->EventExists(281));
    EXPECT_TRUE(g_pQelInput->EventExists(282));
    EXPECT_FALSE(g_pQelInput->EventExists(283));
    ASSERT_TRUE(g_pQelInput->EventExists(284));
    EXPECT_EQ(Control(284), 55);
}

}  // namespace
}  // namespace inputtest
