// Input: one selector byte naming a rule table (its place in RuleTables()),
// then the table's 2DA text. The table replaces its valid copy among the
// others; then the rules load every table (the cached game tables, classes
// with their per-class tables, feats, skills, races, items, powers), the
// talk table its "StringTokens" and the sound engine its "PriorityGroups",
// and the objects that read rows (an area of effect, a body bag, the AI
// master's reputation adjustments) read them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "../common/FuzzScratch.h"
#include "../common/FuzzServerObjects.h"
#include "CQVClass.h"
#include "CQVRules.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSPlaceable.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CQelSound.h"
#include "CQelSoundAPI.h"
#include "CServerAIMaster.h"
#include "CTlkTable.h"
#include "RuleTables.h"
#include "TlkWriter.h"

namespace {

std::vector<std::pair<std::string, qeltest::TwoDATable>> g_tables;

std::filesystem::path TablePath(const std::string& name) {
    return qelfuzz::ScratchFolder("fuzz_rule_tables") / (name + ".2da");
}

void SetUp() {
    g_tables = qelfuzz::RuleTables();
    const std::filesystem::path& folder = qelfuzz::ScratchFolder("fuzz_rule_tables");
    g_pQelBase = new CQelBase();
    g_pQelBase->m_pcAliasList->Add("RULESFUZZ", folder.c_str());
    for (const auto& [name, table] : g_tables) {
        const std::string text = qeltest::WriteTwoDAText(table);
        qelfuzz::WriteBytes(TablePath(name), text.data(), text.size());
    }
    qeltest::TlkFile talk;
    talk.entries = {qeltest::TlkEntry("<FirstName> in <Year>")};
    const std::string bytes = qeltest::WriteTlk(talk);
    qelfuzz::WriteBytes(folder / "dialog.tlk", bytes.data(), bytes.size());
    // The sound engine reads its groups with no audio device behind it.
    g_cQelSoundAPI.quick_startup = [](S32, S32, U32, S32, S32) -> S32 { return 0; };
}

void ReadRows() {
    for (int i = 0; i < g_pRules->m_nNumClasses; ++i) {
        const CQVClass& cls = g_pRules->m_lstClasses[i];
        uint8_t level = 0;
        for (uint8_t l : {uint8_t(0), uint8_t(1), uint8_t(60), uint8_t(255)}) {
            cls.GetAttackBonus(l);
            cls.GetFortSaveBonus(l);
            cls.GetArmorBonus(l);
            cls.GetSpellGain(l, 1);
        }
        cls.IsSkillClassSkill(1);
        cls.IsGrantedFeat(1, level);
        cls.GetRecommendedFeat(0);
    }
    for (int32_t row : {-1, 0, 1, 2, 1000}) {
        CQVSAreaOfEffectObject zone;
        zone.LoadAreaEffect(row);
    }
    for (uint16_t row : {uint16_t(0), uint16_t(1), uint16_t(217), uint16_t(0xFFFF)}) {
        CQVSPlaceable bag;
        bag.LoadBodyBag(row);
    }
    CServerAIMaster master;
    master.LoadReputationAdjustments();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    if (g_tables.empty()) {
        SetUp();
    }
    qelfuzz::UseObjectTable();
    const auto& [name, table] = g_tables[data[0] % g_tables.size()];
    qelfuzz::WriteBytes(TablePath(name), data + 1, size - 1);
    // One resource manager for the run: each input adds the table folder and
    // takes it away again, which drops what was read from it.
    static CQelResMan* resman = new CQelResMan();
    g_pQelResMan = resman;
    g_pQelResMan->AddResourceDirectory("RULESFUZZ:");
    g_pRules = new CQVRules();
    ReadRows();
    {
        CTlkTable talk;
        talk.OpenFile(CQelString("RULESFUZZ:dialog"));
    }
    delete new CQelSound(4, 4, 0, 0);
    delete g_pRules;
    g_pRules = nullptr;
    resman->RemoveResourceDirectory("RULESFUZZ:");
    g_pQelResMan = nullptr;
    const std::string text = qeltest::WriteTwoDAText(table);
    qelfuzz::WriteBytes(TablePath(name), text.data(), text.size());
    return 0;
}
