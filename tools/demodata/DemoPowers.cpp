#include "DemoPowers.h"

#include <string>
#include <utility>
#include <vector>

#include "ImageWriter.h"
#include "JcsAssembler.h"
#include "ModelWriter.h"
#include "TwoDAWriter.h"

namespace demodata {

namespace {

// The flare's look: row 1 of "visualeffects".
constexpr int kFlareVisual = 1;
constexpr float kFlareSeconds = 30.0f;

// The area looks of "vfx_persistent": row 1, the stun field.
constexpr int kStunFieldArea = 1;
// The burst where a stun field lands: row 2 of "visualeffects", played once.
constexpr int kBurstVisual = 2;

// The flare's model (and the bolt's, burst's and stun field's sparks' under
// their own names): one emitter throwing sparks of the chest's colour up from
// the node it hangs on, a fountain, or for the burst lightning; the burst and
// the field's sparks on a texture of their own.
std::pair<std::string, std::string> FlareModel(const std::string& name = "demo_flare",
                                               const char* update = "Fountain", const char* texture = "demo_chest") {
    qeltest::ModelWriter model(name);
    const int rootName = model.AddName(name);
    const int sparksName = model.AddName(name + "_sparks");
    const uint32_t root = model.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    const uint32_t sparks = model.AddNode(qeltest::ModelWriter::kEmitter, 0, root, sparksName);
    // Update, render and blend modes and the texture after the node header.
    model.Text(sparks + 80 + 32, update);
    model.Text(sparks + 80 + 64, "Normal");
    model.Text(sparks + 80 + 96, "Normal");
    model.Text(sparks + 80 + 128, texture);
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

int DemoLessonPower() { return 7; }
int DemoHealPower() { return 8; }
int DemoQuickenPower() { return 9; }

std::string DemoPowerGrants() {
    // GrantAbilityPower(power, the entering creature) for the flare and the
    // four powers of rows 3 to 6.
    std::string grants;
    for (int power : {0, 3, 4, 5, 6}) {
        grants += "ACTION GetEnteringObject 0\nCONST.I " + std::to_string(power) + "\nACTION GrantAbilityPower 2\n";
    }
    return grants;
}

std::vector<DemoModuleFile> DemoPowerFiles() {
    std::vector<DemoModuleFile> files;
    // Row 0, the demo's flare: a power on one creature, free of cost and
    // friendly, at long range. Row 1, a ward the Psi classes may learn from
    // their second level (the level-up's powers step offers and recommends it).
    // Row 2, reading a datapad: an item's power (no class learns it) that
    // the item casts on its user; row 7, the lesson, row 8, the medical
    // pack's heal, and row 9, the stim pack's quickening, more such. Rows 3
    // to 6, the powers the enter script grants: a bolt thrown at a creature,
    // a stun field laid where it lands, the veil and psi body on the caster.
    // The bolt and the stun field are the HUD's powers against a hostile
    // target (groups 1 and 2 of its menu), the others its powers on self,
    // each a group of its own (the flare 1, the ward 2, the veil 3, psi body
    // 4): a group shows only its best power, so powers that shared one hid
    // all but the first from the bar.
    files.push_back(
        {"override/spells.2da",
         qeltest::WriteTwoDAText(qeltest::NumberedTable(
             {"Label", "Name", "SpellDesc", "UserType", "PsiPoints", "Range", "TargetType", "HostileSetting",
              "ImpactScript", "ConjTime", "CastTime", "CatchTime", "Inate", "IconResRef", "PSIFRIENDLY",
              "PSIPRIORITY", "Warden", "Envoy", "Vigilant", "Light_Recom", "Dark_Recom", "ItemTargeting", "Proj",
              "ProjModel", "ProjType", "ProjSpwnPoint", "PSIHOSTILE"},
             {{"Demo_Flare", "2330", "2340", "1", "0", "L", "0x3f", "0", "demo_flare", "300", "300", "0", "1", "ip_flare",
               "1", "0", "****", "****", "****", "****", "****", "0", "0", "****", "****", "****", "****"},
              {"Demo_Ward", "2331", "2341", "1", "2", "L", "0x3f", "0", "****", "300", "300", "0", "1", "ip_ward", "2",
               "0", "1", "1", "1", "1", "1", "0", "0", "****", "****", "****", "****"},
              {"Demo_Read", "2332", "2342", "4", "0", "P", "0x01", "0", "demo_read", "0", "0", "0", "0", "****", "1",
               "0", "****", "****", "****", "****", "****", "1", "0", "****", "****", "****", "****"},
              {"Demo_Bolt", "2333", "2343", "1", "0", "L", "0x3f", "1", "demo_bolt", "300", "300", "0", "1", "ip_bolt",
               "****", "0", "****", "****", "****", "****", "****", "0", "1", "demo_bolt", "homing", "hand", "1"},
              {"Demo_StunField", "2334", "2344", "1", "0", "L", "0x3f", "1", "demo_stun", "300", "300", "0", "1",
               "ip_stunfield", "****", "0", "****", "****", "****", "****", "****", "0", "0", "****", "****", "****", "2"},
              {"Demo_Veil", "2335", "2345", "1", "0", "P", "0x3f", "0", "demo_veil", "300", "300", "0", "1", "ip_veil",
               "3", "0", "****", "****", "****", "****", "****", "0", "0", "****", "****", "****", "****"},
              {"Demo_PsiBody", "2336", "2346", "1", "0", "P", "0x3f", "0", "demo_psibody", "300", "300", "0", "1",
               "ip_psibody", "4", "0", "****", "****", "****", "****", "****", "0", "0", "****", "****", "****", "****"},
              {"Demo_Lesson", "2337", "2347", "4", "0", "P", "0x01", "0", "demo_lesson", "0", "0", "0", "0", "****",
               "1", "0", "****", "****", "****", "****", "****", "1", "0", "****", "****", "****", "****"},
              {"Demo_Heal", "2338", "2348", "4", "0", "P", "0x01", "0", "demo_heal", "0", "0", "0", "0", "****",
               "1", "0", "****", "****", "****", "****", "****", "1", "0", "****", "****", "****", "****"},
              {"Demo_Quicken", "2339", "2349", "4", "0", "P", "0x01", "0", "demo_quicken", "0", "0", "0", "0", "****",
               "1", "0", "****", "****", "****", "****", "****", "1", "0", "****", "****", "****", "****"}}))});
    // The medical pack's power heals its user by 10 hit points
    // (ApplyEffectOnObject(instant, EffectHeal(10), the power's target));
    // the stim pack's quickens its user's steps by half for 30 seconds
    // (ApplyEffectOnObject(temporary, EffectMovementSpeedIncrease(50), the
    // target, 30)).
    files.push_back({"override/demo_heal.jcs",
                     jcsasm::AssembleOrEmpty("CONST.F 0.0\nACTION GetSpellTargetObject 0\nCONST.I 10\n"
                                             "ACTION EffectHeal 1\nCONST.I 0\nACTION ApplyEffectOnObject 4\nRETN\n")});
    files.push_back({"override/demo_quicken.jcs",
                     jcsasm::AssembleOrEmpty("CONST.F 30.0\nACTION GetSpellTargetObject 0\nCONST.I 50\n"
                                             "ACTION EffectMovementSpeedIncrease 1\nCONST.I 1\n"
                                             "ACTION ApplyEffectOnObject 4\nRETN\n")});
    // The lesson's impact script: its reader gains the experience of the
    // fourth level (GiveXPToCreature(the caster, 6000)).
    files.push_back({"override/demo_lesson.jcs",
                     jcsasm::AssembleOrEmpty("CONST.I 6000\nCONST.O 0\nACTION GiveXPToCreature 2\nRETN\n")});
    // The reading power's impact script: DisplayDatapad(the item that cast
    // it), then AddJournalQuestEntry("demo_notes", 10).
    files.push_back({"override/demo_read.jcs",
                     jcsasm::AssembleOrEmpty("ACTION GetSpellCasterItem 0\nACTION DisplayDatapad 1\n"
                                             "CONST.I 0\nCONST.I 10\nCONST.S \"demo_notes\"\n"
                                             "ACTION AddJournalQuestEntry 3\nRETN\n")});
    // The bolt's impact script: ApplyEffectOnObject(instant,
    // EffectDamage(6), the power's target).
    files.push_back({"override/demo_bolt.jcs",
                     jcsasm::AssembleOrEmpty("CONST.F 0.0\nACTION GetSpellTargetObject 0\nCONST.I 0\nCONST.I 3\n"
                                             "CONST.I 6\nACTION EffectDamage 3\nCONST.I 0\n"
                                             "ACTION ApplyEffectOnObject 4\nRETN\n")});
    // The stun field's: a burst where it lands (ApplyEffectAtPoint(instant,
    // EffectVisualEffect(the burst), the power's target location)), then the
    // field itself there for 12 seconds (ApplyEffectAtPoint(temporary,
    // EffectAreaEffect(the stun field), the location, 12)).
    files.push_back({"override/demo_stun.jcs",
                     jcsasm::AssembleOrEmpty(
                         "CONST.F 0.0\nACTION GetSpellTargetLoc 0\nCONST.I 0\nCONST.I " + std::to_string(kBurstVisual) +
                         "\nACTION EffectVisualEffect 2\nCONST.I 0\nACTION ApplyEffectAtPoint 4\n"
                         "CONST.F 12.0\nACTION GetSpellTargetLoc 0\nCONST.S \"\"\nCONST.S \"\"\nCONST.S \"\"\nCONST.I " +
                         std::to_string(kStunFieldArea) +
                         "\nACTION EffectAreaEffect 4\nCONST.I 1\nACTION ApplyEffectAtPoint 4\nRETN\n")});
    // Whoever enters the field is stunned for 6 seconds.
    files.push_back({"override/demo_stun_en.jcs",
                     jcsasm::AssembleOrEmpty("CONST.F 6.0\nACTION GetEnteringObject 0\nACTION EffectStunned 0\n"
                                             "CONST.I 1\nACTION ApplyEffectOnObject 4\nRETN\n")});
    // The veil hides its target for 30 seconds (EffectInvisibility(normal)),
    // with its effect icon (SetEffectIcon(the effect, row 1 of
    // "effecticon")).
    files.push_back({"override/demo_veil.jcs",
                     jcsasm::AssembleOrEmpty("CONST.F 30.0\nACTION GetSpellTargetObject 0\nCONST.I 1\nCONST.I 1\n"
                                             "ACTION EffectInvisibility 1\nACTION SetEffectIcon 2\nCONST.I 1\n"
                                             "ACTION ApplyEffectOnObject 4\nRETN\n")});
    // Psi body, for 30 seconds at its first level: the target's powers are
    // paid partly in hit points; its icon is row 2.
    files.push_back({"override/demo_psibody.jcs",
                     jcsasm::AssembleOrEmpty("CONST.F 30.0\nACTION GetSpellTargetObject 0\nCONST.I 2\nCONST.I 0\n"
                                             "ACTION EffectPsiBody 1\nACTION SetEffectIcon 2\nCONST.I 1\n"
                                             "ACTION ApplyEffectOnObject 4\nRETN\n")});
    // The stun field's ground look: a circle of 1.5 m (so that a caster
    // aiming at a creature beside it stays out), its enter script, and
    // three fountains of sparks over it, on the wave texture the burst's
    // lightning has, which they keep rewriting while they show.
    const std::vector<std::string> noArea(9, "****");
    std::vector<std::string> field = {"Demo_StunField", "C", "1.5", "demo_stun_en", "****", "****",
                                      "demo_spark",     "3", "1000"};
    files.push_back({"override/vfx_persistent.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable(
                         {"LABEL", "SHAPE", "RADIUS", "ONENTER", "HEARTBEAT", "ONEXIT", "MODEL01", "NUMACT01",
                          "DURATION01"},
                         {noArea, field}))});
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
                         {row("None", "F", "****"), row("Demo_Flare", "D", "demo_flare"),
                          row("Demo_Burst", "F", "demo_burst")}))});
    // The burst's texture: a white square whose parameters give it a wave
    // controller that rewrites it as it shows.
    qeltest::TgaImage wave;
    wave.width = 16;
    wave.height = 16;
    wave.pixels.assign(16 * 16 * 3, '\xf0');
    files.push_back({"override/demo_wave.tga", qeltest::WriteTga(wave)});
    files.push_back({"override/demo_wave.txi", "proceduretype wave\r\n"});
    for (const char* name : {"demo_flare", "demo_bolt", "demo_burst", "demo_spark"}) {
        const bool burst = std::string(name) == "demo_burst";
        const bool wavy = burst || std::string(name) == "demo_spark";
        auto [mdl, mdx] = FlareModel(name, burst ? "Lightning" : "Fountain", wavy ? "demo_wave" : "demo_chest");
        files.push_back({std::string("override/") + name + ".mdl", std::move(mdl)});
        // A model without meshes has no vertex data: no vertex file.
        if (!mdx.empty()) {
            files.push_back({std::string("override/") + name + ".mdx", std::move(mdx)});
        }
    }
    return files;
}

}  // namespace demodata
