// The rule tables of the level-up fuzz program and its seeder: a fighter
// class (0), a scout (1) and a Psi class (3) with feats, skills and powers
// that have prerequisites, grant levels, daily uses and both feat kinds.
// Level L needs 100 x L experience.
#pragma once

#include <string>
#include <vector>

#include "CreatureSandbox.h"
#include "TwoDAWriter.h"

namespace levelupfuzz {

inline qeltest::SandboxRules Rules() {
    qeltest::SandboxRules rules = qeltest::DefaultCreatureRules();
    std::vector<std::vector<std::string>> xp;
    for (int level = 0; level <= 50; ++level) {
        xp.push_back({std::to_string(level * 100)});
    }
    rules.tables["EXPTABLE"] = qeltest::NumberedTable({"XP"}, xp);
    rules.tables["RacialTypes"] =
        qeltest::NumberedTable({"Name", "Favored"}, std::vector<std::vector<std::string>>(7, {"1", "****"}));
    rules.tables["CLASSES"] =
        qeltest::NumberedTable({"Name", "HitDie", "PsiDie", "SkillPointBase", "PrimaryAbil", "SpellCaster",
                                "FeatsTable", "SkillsTable", "FeatGain", "SpellGainTable"},
                               {{"1", "10", "0", "4", "STR", "0", "F", "F", "F", "****"},
                                {"1", "8", "0", "6", "DEX", "0", "F", "F", "F", "****"},
                                {"1", "6", "0", "2", "INT", "0", "F", "F", "F", "****"},
                                {"1", "10", "4", "2", "WIS", "1", "P", "P", "P", "P"}});
    rules.tables["featgain"] =
        qeltest::NumberedTable({"F_REG", "F_BON", "P_REG", "P_BON"},
                               std::vector<std::vector<std::string>>(50, {"1", "1", "1", "1"}));
    rules.tables["CLS_SPGN_TARN"] =
        qeltest::NumberedTable({"NumSpellLevels"}, std::vector<std::vector<std::string>>(50, {"1"}));
    rules.tables["ClassPowerGain"] =
        qeltest::NumberedTable({"P"}, std::vector<std::vector<std::string>>(50, {"2"}));
    // Feats 0 to 23: list kinds cycle through normal, both, bonus, granted
    // (at class level 1 + feat / 4); some need another feat, one of two,
    // a skill or Strength; every fifth has three uses a day.
    std::vector<std::vector<std::string>> feats;
    for (int feat = 0; feat < 24; ++feat) {
        const std::string kind = std::to_string(feat % 4);
        feats.push_back({"1", feat % 5 == 0 ? "3" : "****", feat % 7 == 6 ? std::to_string(feat - 1) : "****",
                         feat % 6 == 5 ? "1" : "****", feat % 6 == 5 ? "2" : "****", feat == 9 ? "3" : "****",
                         feat == 10 ? "14" : "****", kind, std::to_string(1 + feat / 4), kind,
                         std::to_string(1 + feat / 4)});
    }
    rules.tables["Feat"] =
        qeltest::NumberedTable({"Name", "UsesPerDay", "PrereqFeat1", "OrReqFeat0", "OrReqFeat1", "REQSKILL",
                                "MinSTR", "F_List", "F_Granted", "P_List", "P_Granted"},
                               feats);
    rules.tables["Skills"] = qeltest::NumberedTable({"Name", "KeyAbility", "Untrained", "F_Class", "P_Class"},
                                                    {{"1", "STR", "1", "1", "0"},
                                                     {"1", "DEX", "1", "0", "1"},
                                                     {"1", "INT", "1", "1", "1"},
                                                     {"1", "INT", "0", "0", "0"}});
    // Powers 0 to 11 for the Psi class at levels 1 to 4; power n needs
    // power n - 3 from power 3 on.
    std::vector<std::vector<std::string>> powers;
    for (int power = 0; power < 12; ++power) {
        powers.push_back({"p", power == 11 ? "0" : "1", "10", std::to_string(1 + power / 3),
                          power >= 3 ? std::to_string(power - 3) : "****"});
    }
    rules.tables["SPELLS"] =
        qeltest::NumberedTable({"Label", "UserType", "PsiPoints", "Warden", "Prerequisites"}, powers);
    return rules;
}

// The first byte of an input picks the creature: its total level is
// (bits 0 to 4) + 1, bit 5 makes its class the Psi class, bit 6 gives it a
// second class and bit 7 makes it a companion rather than a player
// character. The rest is the body of a level-up request.
enum : unsigned { kLevelMask = 0x1F, kPsiClass = 0x20, kSecondClass = 0x40, kCompanion = 0x80 };

}  // namespace levelupfuzz
