/*
 * Checks that classes, spells, items, feats, skills and races turn the text references in their
 * tables into the right strings. TextWorld builds the rule tables and a matching talk table and
 * publishes both through the globals that the getters depend on. One list of cases then serves two
 * tests, once with the talk table in place and once without it. The records hold only references,
 * so the text is looked up at the time of each call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "CQVBaseItem.h"
#include "CQVBaseItemArray.h"
#include "CQVClass.h"
#include "CQVFeat.h"
#include "CQVRace.h"
#include "CQVRules.h"
#include "CQVSkill.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CTlkTable.h"
#include "RulesWorld.h"
#include "TlkWriter.h"

namespace {

using qeltest::NumberedTable;

// Rule tables whose name columns hold references 1 to 11, and a talk table
// with a distinct text for each; reference 1 also has a female text.
class TextWorld {
public:
    TextWorld() {
        world.Add("CLASSES", NumberedTable({"Name", "Lower"}, {{"1", "2"}}));
        world.Add("Spells", NumberedTable({"Name", "SpellDesc"}, {{"3", "11"}}));
        world.Add("BASEITEMS", NumberedTable({"Name", "Description"}, {{"4", "11"}}));
        world.Add("Feat", NumberedTable({"Name", "Description"}, {{"5", "6"}, {"****", "6"}}));
        world.Add("Skills", NumberedTable({"Name", "Description"}, {{"7", "8"}}));
        world.Add("RacialTypes",
                  NumberedTable({"Name", "ConverName", "ConverNameLower"}, {{"9", "10", "11"}}));
        world.Mount();
        // The position in this array is the reference number, so the empty first entry must stay:
        // it makes Soldier reference 1, which the class table uses as its name. The texts differ
        // at least in case, so a getter that reads the wrong column is noticed.
        const char* texts[] = {"",      "Soldier", "soldier",    "Stun",       "Long sword", "Toughness",
                               "Hardy", "Repair",  "Fix things", "Marsh folk", "Marsh Folk", "marsh folk"};
        qeltest::TlkFile male;
        qeltest::TlkFile female;
        for (const char* text : texts) {
            male.entries.emplace_back(text);
        }
        female.entries.emplace_back("");
        // Only reference 1 differs between the files, so a class name fetched as female would read
        // Soldiers instead of Soldier.
        female.entries.emplace_back("Soldiers");
        tlkDir.WriteFile("dialog.tlk", qeltest::WriteTlk(male));
        tlkDir.WriteFile("dialogF.tlk", qeltest::WriteTlk(female));
        g_pQelBase->m_pcAliasList->Add("TLKTEST", tlkDir.Path().c_str());
        // The rules read their tables on construction, so this has to come after the mount.
        rules.reset(new CQVRules());
        g_pRules = rules.get();
        // An ASSERT macro cannot be used in a constructor because it returns from the function, so
        // a failure here is reported but the setup continues.
        EXPECT_EQ(tlk.AddFile(CQelString("TLKTEST:dialog"), 0), 1);
        g_pTlkTable = &tlk;
    }
    // The members are destroyed after this body has run, so the globals are cleared first and
    // never point at destroyed objects.
    ~TextWorld() {
        g_pTlkTable = nullptr;
        g_pRules = nullptr;
    }

    // Members are destroyed in reverse order, so the talk table and the rules go before the
    // directory and the world they were loaded from.
    qeltest::RulesWorld world;
    qeltest::TempDir tlkDir;
    std::unique_ptr<CQVRules> rules;
    CTlkTable tlk;
};

struct TextCase {
    const char* what;
    std::function<CQelString(const CQVRules&)> get;
    const char* text;
};

const TextCase kCases[] = {
    {"class name", [](const CQVRules& r) { return r.m_lstClasses[0].GetNameText(); }, "Soldier"},
    {"class lower name", [](const CQVRules& r) { return r.m_lstClasses[0].GetNameLowerText(); }, "soldier"},
    {"power name", [](const CQVRules& r) { return r.m_pSpellArray->GetSpell(0)->GetSpellNameText(); },
     "Stun"},
    {"base item name", [](const CQVRules& r) { return r.m_pBaseItemArray->GetBaseItem(0)->GetNameText(); },
     "Long sword"},
    {"feat name", [](const CQVRules& r) { return r.m_lstFeats[0].GetNameText(); }, "Toughness"},
    {"feat description", [](const CQVRules& r) { return r.m_lstFeats[0].GetDescriptionText(); }, "Hardy"},
    // An invalid feat keeps the empty reference.
    {"unnamed feat", [](const CQVRules& r) { return r.m_lstFeats[1].GetNameText(); }, ""},
    {"skill name", [](const CQVRules& r) { return r.m_lstSkills[0].GetNameText(); }, "Repair"},
    {"skill description", [](const CQVRules& r) { return r.m_lstSkills[0].GetDescriptionText(); },
     "Fix things"},
    {"race name", [](const CQVRules& r) { return r.m_lstRaces[0].GetNameText(); }, "Marsh folk"},
    {"race conversation name", [](const CQVRules& r) { return r.m_lstRaces[0].GetConverNameText(); },
     "Marsh Folk"},
    {"race lower conversation name",
     [](const CQVRules& r) { return r.m_lstRaces[0].GetConverNameLowerText(); }, "marsh folk"},
};

TEST(RulesText, RecordsFetchTheirReferencesMale) {
    TextWorld w;
    // The getters in the cases use these two pointers without a check, so a missing record has to
    // end the test here.
    ASSERT_NE(w.rules->m_pSpellArray->GetSpell(0), nullptr);
    ASSERT_NE(w.rules->m_pBaseItemArray->GetBaseItem(0), nullptr);
    for (const TextCase& c : kCases) {
        // Set again for every case, because a getter leaves the talk table on male. Without this,
        // only the first case would show that its getter switches the gender itself.
        w.tlk.m_nGender = CTlkTable::GENDER_FEMALE;
        EXPECT_STREQ(c.get(*w.rules).CStr(), c.text) << c.what;
        EXPECT_EQ(w.tlk.m_nGender, CTlkTable::GENDER_MALE) << c.what;
    }
}

TEST(RulesText, NoTalkTableGivesEmptyTexts) {
    TextWorld w;
    // The rules stay loaded, so the records still hold valid references and only the lookup has
    // nothing to read. An empty string is expected, not a crash.
    g_pTlkTable = nullptr;
    for (const TextCase& c : kCases) {
        EXPECT_STREQ(c.get(*w.rules).CStr(), "") << c.what;
    }
}

}  // namespace
