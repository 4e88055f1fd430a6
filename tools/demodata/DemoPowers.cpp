#include "DemoPowers.h"

#include <string>
#include <utility>
#include <vector>

#include "JcsAssembler.h"
#include "ModelWriter.h"
#include "TwoDAWriter.h"

namespace demodata {

namespace {

// The flare's look: row 1 of "visualeffects".
constexpr int kFlareVisual = 1;
constexpr float kFlareSeconds = 30.0f;

// The flare's model: one emitter throwing sparks of the chest's colour up
// from the node it hangs on.
std::pair<std::string, std::string> FlareModel() {
    qeltest::ModelWriter model("demo_flare");
    const int rootName = model.AddName("demo_flare");
    const int sparksName = model.AddName("demo_flare_sparks");
    const uint32_t root = model.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    const uint32_t sparks = model.AddNode(qeltest::ModelWriter::kEmitter, 0, root, sparksName);
    // Update, render and blend modes and the texture after the node header.
    model.Text(sparks + 80 + 32, "Fountain");
    model.Text(sparks + 80 + 64, "Normal");
    model.Text(sparks + 80 + 96, "Normal");
    model.Text(sparks + 80 + 128, "demo_chest");
    // One key each: birthrate, life, velocity, spread, sizes, alphas.
    const std::pair<uint32_t, float> settings[] = {{88, 30.0f},  {120, 0.8f},  {168, 2.0f}, {160, 0.6f},
                                                   {144, 0.06f}, {148, 0.02f}, {84, 1.0f},  {80, 0.0f}};
    std::vector<qeltest::ControllerRecord> controllers;
    std::vector<float> data;
    for (const auto& [code, value] : settings) {
        const uint16_t at = static_cast<uint16_t>(data.size());
        controllers.push_back({code, -1, 1, at, static_cast<uint16_t>(at + 1), 1});
        data.insert(data.end(), {0.0f, value});
    }
    model.SetControllers(sparks, controllers, data);
    model.SetChildren(root, {sparks});
    model.SetRoot(0, root);
    return {model.ModelFile(), model.VertexFile()};
}

}  // namespace

int DemoReadPower() { return 2; }

std::string DemoPowerGrants() {
    // GrantAbilityPower(power 0, the entering creature).
    return "ACTION GetEnteringObject 0\nCONST.I 0\nACTION GrantAbilityPower 2\n";
}

std::vector<DemoModuleFile> DemoPowerFiles() {
    std::vector<DemoModuleFile> files;
    // Row 0, the demo's flare: a power on one creature, free of cost and
    // friendly, at long range. Row 1, a ward the Psi classes may learn from
    // their second level (the level-up's powers step offers and recommends it).
    // Row 2, reading a datapad: an item's power (no class learns it) that
    // the item casts on its user.
    files.push_back(
        {"override/spells.2da",
         qeltest::WriteTwoDAText(qeltest::NumberedTable(
             {"Label", "Name", "SpellDesc", "UserType", "PsiPoints", "Range", "TargetType", "HostileSetting",
              "ImpactScript", "ConjTime", "CastTime", "CatchTime", "Inate", "IconResRef", "PSIFRIENDLY",
              "PSIPRIORITY", "Warden", "Envoy", "Vigilant", "Light_Recom", "Dark_Recom", "ItemTargeting"},
             {{"Demo_Flare", "2330", "2340", "1", "0", "L", "0x3f", "0", "demo_flare", "300", "300", "0", "1", "ip_flare",
               "1", "0", "****", "****", "****", "****", "****", "0"},
              {"Demo_Ward", "2331", "2341", "1", "2", "L", "0x3f", "0", "****", "300", "300", "0", "1", "ip_flare", "1",
               "0", "1", "1", "1", "1", "1", "0"},
              {"Demo_Read", "2332", "2342", "4", "0", "P", "0x01", "0", "demo_read", "0", "0", "0", "0", "****", "1",
               "0", "****", "****", "****", "****", "****", "1"}}))});
    // The reading power's impact script: DisplayDatapad(the item that cast
    // it), then AddJournalQuestEntry("demo_notes", 10).
    files.push_back({"override/demo_read.jcs",
                     jcsasm::AssembleOrEmpty("ACTION GetSpellCasterItem 0\nACTION DisplayDatapad 1\n"
                                             "CONST.I 0\nCONST.I 10\nCONST.S \"demo_notes\"\n"
                                             "ACTION AddJournalQuestEntry 3\nRETN\n")});
    // The Psi classes' power gain by level ("SpellGainTable" "DEMO" in
    // "classes"): one power at level 2, none at the others.
    std::vector<std::vector<std::string>> levels;
    std::vector<std::vector<std::string>> gain;
    for (int level = 1; level <= 50; ++level) {
        levels.push_back({"1"});
        gain.push_back({level == 2 ? "1" : "0"});
    }
    files.push_back({"override/cls_spgn_tarn.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable({"NumSpellLevels"}, levels))});
    files.push_back({"override/classpowergain.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable({"DEMO"}, gain))});
    // Its impact script: ApplyEffectOnObject(temporary, EffectVisualEffect(
    // the flare), the power's target, 30 seconds).
    files.push_back({"override/demo_flare.jcs",
                     jcsasm::AssembleOrEmpty("CONST.F " + std::to_string(kFlareSeconds) +
                                             "\nACTION GetSpellTargetObject 0\nCONST.I 0\nCONST.I " +
                                             std::to_string(kFlareVisual) +
                                             "\nACTION EffectVisualEffect 2\nCONST.I 1\n"
                                             "ACTION ApplyEffectOnObject 4\nRETN\n")});
    // The looks: row 0 none, row 1 the flare, lasting (not fire-and-forget),
    // its model at the feet (the root) of a target of any size.
    const std::vector<std::string> none(5, "****");
    auto row = [&](const char* label, const char* type, const char* ground) {
        std::vector<std::string> cells = {label, type, "****", "****", ground, ground, ground, ground};
        cells.insert(cells.end(), none.begin(), none.end());
        return cells;
    };
    files.push_back({"override/visualeffects.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable(
                         {"Label", "Type_FD", "Imp_HeadCon_Node", "Imp_Impact_Node", "Imp_Root_S_Node",
                          "Imp_Root_M_Node", "Imp_Root_L_Node", "Imp_Root_H_Node", "ProgFX_Impact",
                          "ProgFX_Duration", "ProgFX_Cessation", "LowViolence", "LowQuality"},
                         {row("None", "F", "****"), row("Demo_Flare", "D", "demo_flare")}))});
    auto [mdl, mdx] = FlareModel();
    files.push_back({"override/demo_flare.mdl", std::move(mdl)});
    // A model without meshes has no vertex data: no vertex file.
    if (!mdx.empty()) {
        files.push_back({"override/demo_flare.mdx", std::move(mdx)});
    }
    return files;
}

}  // namespace demodata
