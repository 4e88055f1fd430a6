// The rule tables of fuzz_rule_tables: a small valid set, one table per name
// the rules, the class and race loaders, the cached game tables, the talk
// table's tokens and the sound engine read. The harness mounts them all and
// the seeder writes each as a seed; the input's selector byte picks the
// table by its place in this list.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "RulesWorld.h"
#include "TwoDAWriter.h"

namespace qelfuzz {

// Builds the list in two parts: a literal set whose cells refer to one another, then a one-cell
// filler for each cached table name the set lacks. Position matters: the harness takes the
// selector byte modulo the list's length, so inserting, removing or reordering a table changes
// which one an existing input reaches. The harness also pairs its file list with this one by index
// and turns each name into a .2da file name, so names have to be unique. Every call builds a new
// list; the harness keeps one for its whole run.
inline std::vector<std::pair<std::string, qeltest::TwoDATable>> RuleTables() {
    using qeltest::NumberedTable;
    // Cells name other tables and columns, so a rename has to be made on both sides. The first
    // class row, for example, names the tables cls_atk_x, cls_st_x and cls_spkn_x, the column
    // XGain of classpowergain and the column XAC of acbonus, and the first race names race_feat.
    // The cell **** is the 2DA mark for no value, and some rows stop short of their header, as
    // CUSTOM does with two cells for seven columns.
    std::vector<std::pair<std::string, qeltest::TwoDATable>> tables = {
        {"classes",
         NumberedTable(
             {"Name", "AttackBonusTable", "FeatsTable", "SkillsTable", "SpellGainTable", "SpellKnownTable",
              "ArmorClassColumn", "PrimaryAbil", "HitDie", "PlayerClass", "Str", "SavingThrowTable"},
             {{"500", "cls_atk_x", "X", "X", "XGain", "cls_spkn_x", "XAC", "DEX", "8", "1", "14", "cls_st_x"},
              {"501", "****", "****", "****", "****", "****", "****", "dex", "****", "****", "****"}})},
        {"cls_st_x",
         NumberedTable({"FortSave", "RefSave", "WillSave"}, {{"2", "0", "0"}, {"3", "****", "1"}})},
        {"cls_atk_x", NumberedTable({"BAB"}, {{"1"}, {"2"}, {"****"}, {"4"}})},
        {"cls_spgn_tarn", NumberedTable({"NumSpellLevels"}, {{"2"}, {"0"}})},
        {"classpowergain", NumberedTable({"XGain"}, {{"3"}, {"9"}})},
        {"cls_spkn_x", NumberedTable({"SpellLevel0", "SpellLevel1"}, {{"4", "****"}, {"7", "7"}})},
        {"acbonus", NumberedTable({"XAC"}, {{"9"}, {"1"}, {"-2"}})},
        {"featgain", NumberedTable({"X_REG", "X_BON"}, {{"1", "0"}, {"0", "1"}})},
        {"feat",
         NumberedTable({"Name", "X_List", "X_Granted", "X_PC_Granted", "X_Recom", "GainMultiple",
                        "MASTERFEAT", "SUCCESSOR", "PrereqFeat1", "OrReqFeat2", "AllClassesCanUse"},
                       {{"100", "0", "****", "****", "0", "1", "0", "1", "****", "****", "1"},
                        {"101", "1", "1", "1", "2", "****", "1", "****", "0", "2", "0"},
                        {"****", "3", "****", "****", "0", "2", "****", "****", "****", "****", "****"}})},
        {"masterfeats",
         NumberedTable({"STRREF", "DESCRIPTION", "ICON"}, {{"11", "12", "MF_Icon"}, {"****"}})},
        {"exptable", NumberedTable({"XP"}, {{"0"}, {"1000"}, {"3000"}})},
        {"skills", NumberedTable({"Name", "KeyAbility", "X_Class", "X_Reco", "AllClassesCanUse"},
                                 {{"1", "Str", "1", "****", "0"}, {"2", "WIS", "0", "1", "0"}})},
        {"racialtypes", NumberedTable({"Name", "Favored", "STRAdjust", "FeatsTable"},
                                      {{"1", "****", "-2", "race_feat"}, {"2", "4", "1", "****"}})},
        {"race_feat", NumberedTable({"FeatIndex"}, {{"1"}, {"****"}})},
        {"diffsettings", NumberedTable({"Easy", "Normal", "Hard"}, {{"1", "2", "3"}, {"4", "****", "6"}})},
        {"ranges", NumberedTable({"PrimaryRange", "SecondaryRange"}, {{"1.5", "2"}, {"5", "****"}})},
        {"baseitems",
         NumberedTable({"ItemClass", "WeaponWield", "ReqFeat0", "BodyVar", "Stacking"},
                       {{"W_BeamRifle01", "0", "1", "b", "100"}, {"a_light", "3", "****", "AB", "1"}})},
        {"spells",
         NumberedTable(
             {"Label", "PsiPoints", "UserType", "Prerequisites", "MasterSpell", "ProjType", "X"},
             {{"a", "10", "1", "1", "****", "spiral", "1"}, {"b", "0", "2", "_0_", "_0_", "****", "2"}})},
        {"psiadjust", NumberedTable({"EvilCost", "GoodCost"}, {{"1", "1"}, {"1.5", "****"}})},
        {"iprp_costtable", NumberedTable({"Name"}, {{"IPRP_MeleeCost"}, {"****"}})},
        {"iprp_paramtable", NumberedTable({"TableResRef"}, {{"iprp_damagecost"}})},
        {"vfx_persistent",
         NumberedTable({"LABEL", "SHAPE", "RADIUS", "WIDTH", "LENGTH", "ONENTER", "HEARTBEAT", "ONEXIT"},
                       {{"VFX_CIRCLE", "C", "5", "****", "****", "k_enter", "****", "k_exit"},
                        {"VFX_BOX", "R", "****", "2", "8", "****", "k_beat", "****"}})},
        {"placeables", NumberedTable({"Label", "ModelName", "StrRef"},
                                     {{"Chest", "demochest", "12"}, {"Bag", "****", "-1"}})},
        {"repadjust", NumberedTable({"PERSONALREP", "FACTIONREP", "WITFRIA", "WITNEUB", "WITENEC"},
                                    {{"-10", "-5", "0", "1", "-3"}, {"5", "****", "1", "0", "2"}})},
        {"stringtokens",
         NumberedTable({"Token", "Kind", "Last", "V0", "V1", "V2", "V3"},
                       {{"FirstName", "3", "7", "10", "11", "12", "13"}, {"CUSTOM", "5"}, {"Year", "15"}})},
        {"prioritygroups", NumberedTable({"Priority", "Volume_PC", "MaxPlaying", "Interrupt", "FadeTime",
                                          "MaxVolumeDist_PC", "MinVolumeDist_PC", "PlaybackVariance"},
                                         {{"1", "100", "2", "0", "5", "5", "30", "0.25"},
                                          {"7", "90", "3", "1", "****", "****", "2.5", "2"}})},
    };
    // Every cached game table not given above, with one cell.
    for (const std::string& name : qeltest::CachedTableNames()) {
        // The comparison below is exact and the names above are in lower case, so a capital left
        // in would add a second table under the same resource name.
        std::string lower;
        for (char c : name) {
            // Shifts ASCII capitals only, whatever the locale: 'B' is 66 - 65 + 97 = 98, which is
            // 'b'.
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        // Resource names hold at most 16 characters. The cut has to come before the search, so
        // that a longer name is compared in the form it is stored in; the harness's loader key
        // automechdischarg is exactly that long.
        lower = lower.substr(0, 16);
        bool known = false;
        // Searches the fillers added so far as well as the literal set, so names that become equal
        // once shortened share one entry. The append waits until this loop is over, since growing
        // the vector would invalidate its iterators.
        for (const auto& entry : tables) {
            known = known || entry.first == lower;
        }
        if (!known) {
            // Gives the table a place in the list, without which no selector could pick it.
            tables.emplace_back(lower, NumberedTable({"value"}, {{"1"}}));
        }
    }
    return tables;
}

}  // namespace qelfuzz
