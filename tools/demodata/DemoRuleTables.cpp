#include "DemoRuleTables.h"

#include <string>

#include "TwoDAWriter.h"

namespace demodata {

namespace {

DemoModuleFile DemoLateTable(const char* name, const qeltest::TwoDATable& table) {
    return {std::string("override/") + name + ".2da", qeltest::WriteTwoDAText(table)};
}

// The faction table: the seven standard factions in the order the defaults
// take (0 the player's, 1 the first hostile, 3 the first friendly), with the
// default reputations: only the first hostile faction and the player's are
// foes (row 0, column 1).
qeltest::TwoDATable DemoReputeTable() {
    const char* const names[] = {"PLAYER",     "HOSTILE_1", "HOSTILE_2", "FRIENDLY_1",
                                 "FRIENDLY_2", "NEUTRAL",   "INSANE"};
    qeltest::TwoDATable t;
    t.columns = {"LABEL"};
    for (int c = 1; c < 7; ++c) {
        t.columns.push_back(names[c]);
    }
    for (int r = 0; r < 7; ++r) {
        t.rowLabels.push_back(std::to_string(r));
        std::vector<std::string> row = {names[r]};
        for (int c = 1; c < 7; ++c) {
            row.push_back(r == 0 && c == 1 ? "0" : "100");
        }
        t.cells.push_back(row);
    }
    return t;
}

}  // namespace

DemoModuleFile DemoKillExperienceTable() {
    // A foe of rating 1 (the raider) is worth a level's experience (1000)
    // to a killer of the lowest level, one of the lowest rating (the rat)
    // half of it; stronger foes more, stronger killers less.
    std::vector<std::string> columns = {"Level"};
    for (int column = 1; column <= 31; ++column)
        columns.push_back(std::to_string(column));
    std::vector<std::vector<std::string>> rows;
    for (int level = 0; level <= 30; ++level) {
        std::vector<std::string> row = {std::to_string(level)};
        for (int column = 1; column <= 31; ++column)
            row.push_back(std::to_string(500 * column / (level + 1)));
        rows.push_back(row);
    }
    return DemoLateTable("xptable", qeltest::NumberedTable(columns, rows));
}

std::vector<DemoModuleFile> LateRuleTables() {
    std::vector<DemoModuleFile> files;
    // A dead creature's remains: the default bag, placeable row 0, with no
    // corpse of its own.
    files.push_back(DemoLateTable("bodybag", qeltest::NumberedTable({"Label", "Name", "Appearance", "Corpse"},
                                                                    {{"Default", "0", "0", "0"}})));
    // A power's cost, by alignment tenth: neither side pays more.
    std::vector<std::vector<std::string>> psi(11, {"1.0", "1.0"});
    files.push_back(DemoLateTable("psiadjust", qeltest::NumberedTable({"GoodCost", "EvilCost"}, psi)));
    files.push_back(DemoLateTable("repute", DemoReputeTable()));
    // Each companion slot shares the full experience; a kill is worth its
    // table's experience (row 13), with no bonus for the party's size (row
    // 14).
    std::vector<std::vector<std::string>> npc;
    for (int slot = 0; slot < 12; ++slot) {
        npc.push_back({"Companion" + std::to_string(slot), "100"});
    }
    npc.push_back({"Unused", "100"});
    npc.push_back({"Kill", "100"});
    npc.push_back({"PartyBonus", "0"});
    files.push_back(DemoLateTable("npc", qeltest::NumberedTable({"Label", "PercentXP"}, npc)));
    // The item value each level may equip: far above the demo's goods.
    std::vector<std::vector<std::string>> values;
    for (int level = 1; level <= 20; ++level) {
        values.push_back({"Level" + std::to_string(level), std::to_string(1000 * level)});
    }
    files.push_back(
        DemoLateTable("itemvalue", qeltest::NumberedTable({"Label", "MAXSINGLEITEMVALUE"}, values)));
    // The effect icons the powers on self link to their effects (row 1 the
    // veil, row 2 psi body): good effects, named as the powers, so that the
    // messages screen lists them among the good effects.
    files.push_back(DemoLateTable(
        "effecticon", qeltest::NumberedTable({"Label", "IconResRef", "Good", "Priority", "NameStrRef"},
                                             {{"None", "****", "0", "0", "0"},
                                              {"Veil", "ip_veil", "1", "1", "2335"},
                                              {"PsiBody", "ip_psibody", "1", "2", "2336"}})));
    const auto placeholder = qeltest::NumberedTable({"Label"}, {{"None"}});
    // (A resource name holds 16 characters: "AutomechDischarge" is read as
    // "automechdischarg".)
    for (const char* name : {"gameeffects",
                             "weapondischarge",
                             "automechdischarg",
                             "plot",
                             "combatanimations",
                             "dialoganimations",
                             "formations",
                             "grenadesnd",
                             "feedbacktext",
                             "psishields",
                             "heads",
                             "videoeffects",
                             "removefxondeath",
                             "subrace",
                             "iprp_pc",
                             "influence",
                             "alienvo",
                             "emotion",
                             "autobalance"}) {
        files.push_back(DemoLateTable(name, placeholder));
    }
    return files;
}

}  // namespace demodata
