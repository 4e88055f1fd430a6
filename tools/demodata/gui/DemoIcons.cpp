// The icons of the demo's items and abilities, one letter on a colour of
// its own, so that a screenshot tells them apart. An item's icon is named
// by its base item's class and its variation, "i<class>_001"; a skill's,
// feat's or power's by its rule table's icon column.
#include <string>
#include <vector>

#include "DemoGui.h"

namespace demodata {

namespace {

struct DemoIcon {
    const char* name;
    const char* letters;
    uint8_t rgb[3];
};

const DemoIcon kItemIcons[] = {
    {"idemo_goods_001", "G", {120, 90, 40}},  {"idemo_pad_001", "D", {30, 90, 150}},
    {"idemo_medpac_001", "+", {170, 40, 40}}, {"idemo_pistol_001", "P", {70, 70, 90}},
    {"idemo_scope_001", "S", {40, 120, 110}}, {"idemo_visor_001", "V", {110, 60, 140}},
    {"idemo_blade_001", "B", {20, 100, 130}},
};

const DemoIcon kSkillIcons[] = {
    {"isk_awareness", "Aw", {40, 90, 60}},   {"isk_stealth", "St", {50, 50, 80}},
    {"isk_security", "Se", {110, 80, 30}},   {"isk_repair", "Re", {90, 60, 40}},
    {"isk_persuade", "Pe", {130, 50, 90}},   {"isk_computer", "Co", {30, 80, 130}},
    {"isk_demolition", "De", {150, 50, 30}}, {"isk_treatinj", "Tr", {160, 40, 50}},
    {"isk_athletics", "At", {40, 110, 50}},  {"isk_survival", "Su", {80, 100, 40}},
    {"isk_piloting", "Pi", {40, 100, 140}},  {"isk_tracking", "Tk", {100, 90, 60}},
};

const DemoIcon kFeatIcons[] = {
    {"ift_toughness", "T", {130, 70, 40}},
    {"ift_toughness2", "T2", {150, 80, 40}},
    {"ift_focus", "F", {60, 60, 140}},
    {"ift_resolve", "R", {140, 60, 60}},
};

const DemoIcon kPowerIcons[] = {
    {"ip_flare", "Fl", {170, 110, 20}}, {"ip_ward", "Wa", {40, 110, 150}},  {"ip_bolt", "Bo", {60, 60, 170}},
    {"ip_stunfield", "SF", {120, 50, 150}}, {"ip_veil", "Ve", {70, 70, 70}}, {"ip_psibody", "PB", {40, 130, 90}},
};

}  // namespace

std::vector<DemoModuleFile> DemoIconFiles() {
    std::vector<DemoModuleFile> files;
    for (const auto& group : {std::vector<DemoIcon>(std::begin(kItemIcons), std::end(kItemIcons)),
                              std::vector<DemoIcon>(std::begin(kSkillIcons), std::end(kSkillIcons)),
                              std::vector<DemoIcon>(std::begin(kFeatIcons), std::end(kFeatIcons)),
                              std::vector<DemoIcon>(std::begin(kPowerIcons), std::end(kPowerIcons))})
        for (const DemoIcon& icon : group)
            files.push_back({std::string("override/") + icon.name + ".tga", DemoIconTga(icon.letters, icon.rgb)});
    return files;
}

}  // namespace demodata
