#include "DemoMiniGame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "CQelLocString.h"
#include "CResStruct.h"
#include "JcsAssembler.h"
#include "LipLytWriter.h"
#include "ModelWriter.h"
#include "Quaternion.h"
#include "Vector.h"

namespace demodata {

namespace {

constexpr uint16_t kRaceTypeAre = 2012;
constexpr uint16_t kRaceTypeIfo = 2014;
constexpr uint16_t kRaceTypeGit = 2023;
constexpr uint16_t kRaceTypeLyt = 3000;
constexpr uint16_t kRaceTypeJcs = 2010;
constexpr uint16_t kRaceTypeMdl = 2002;
constexpr uint16_t kRaceTypeMdx = 3008;
// The placeables row of the gate's model, a box without a walkmesh.
constexpr uint32_t kGateAppearance = 3;
// The track's length in seconds at speed 100, and where it carries the
// vehicle (the area's x from 2 to 18 along y = 5, 0.3 m up).
constexpr float kLapSeconds = 3.0f;
constexpr float kTrackStartX = 2.0f;
constexpr float kTrackEndX = 18.0f;
constexpr float kTrackY = 5.0f;
constexpr float kTrackZ = 0.3f;
// The model record's classification, and its class that animates even
// out of view.
constexpr uint32_t kRaceModelClass = 80;
constexpr uint16_t kRaceAnimateAlways = 0x10;
// The model record's animation root node.
constexpr uint32_t kRaceModelAnimationRoot = 168;
// A quarter turn about z: the hook's +y (where the vehicle faces) along
// the area's +x, its +x (the side the vehicle steers to) along -y.
const Quaternion kAlongX(0.7071068f, 0.0f, 0.0f, -0.7071068f);
// The camera behind the vehicle, looking along its +y and 15 degrees down
// (a camera looks along its -z).
const Quaternion kChaseView(0.7933533f, 0.6087614f, 0.0f, 0.0f);

std::string RaceGff(const char* type, const std::function<void(CResGFF&, CResStruct&)>& fill) {
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateGFFFile(&top, type, type[0] == 'I' || type[0] == 'J' ? "V2.0" : "V3.2")) {
        return std::string();
    }
    fill(gff, top);
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    if (!gff.WriteGFFData(bytes, size)) {
        return std::string();
    }
    return std::string(bytes.begin(), bytes.end());
}

void RaceName(CResGFF& gff, CResStruct& s, const char* label, const char* text) {
    CQelLocString name;
    name.AddString(0, CQelString(text));
    gff.WriteFieldCQelLocString(&s, name, label);
}

std::string RaceModuleInformation() {
    return RaceGff("IFO ", [](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldCQelString(&top, CQelString("demomg"), "Mod_Tag");
        RaceName(gff, top, "Mod_Name", "Demo race");
        gff.WriteFieldCResRef(&top, CResRef("demomgarea"), "Mod_Entry_Area");
        gff.WriteFieldFLOAT(&top, kTrackStartX, "Mod_Entry_X");
        gff.WriteFieldFLOAT(&top, kTrackY, "Mod_Entry_Y");
        gff.WriteFieldFLOAT(&top, 0.0f, "Mod_Entry_Z");
        gff.WriteFieldFLOAT(&top, 1.0f, "Mod_Entry_Dir_X");
        gff.WriteFieldFLOAT(&top, 0.0f, "Mod_Entry_Dir_Y");
        gff.WriteFieldBYTE(&top, 2, "Mod_MinPerHour");
        gff.WriteFieldDWORD(&top, 1400, "Mod_StartYear");
        gff.WriteFieldBYTE(&top, 1, "Mod_StartMonth");
        gff.WriteFieldBYTE(&top, 1, "Mod_StartDay");
        gff.WriteFieldBYTE(&top, 12, "Mod_StartHour");
        CResList areas;
        CResStruct entry;
        gff.AddList(&areas, &top, "Mod_Area_list");
        gff.AddListElement(&entry, &areas, 6);
        gff.WriteFieldCResRef(&entry, CResRef("demomgarea"), "Area_Name");
    });
}

// The player's vehicle: its model on the track, speeds, the lateral room,
// the lap count and its scripts.
void AddRacePlayer(CResGFF& gff, CResStruct& game) {
    CResStruct player;
    gff.AddStructToStruct(&player, &game, "Player", 0);
    CResList models;
    gff.AddList(&models, &player, "Models");
    CResStruct model;
    gff.AddListElement(&model, &models, 0);
    gff.WriteFieldCResRef(&model, CResRef("mgdemo_ship"), "Model");
    gff.WriteFieldBYTE(&model, 1, "RotatingModel");
    gff.WriteFieldCResRef(&player, CResRef("mgdemo_track"), "Track");
    gff.WriteFieldFLOAT(&player, 50.0f, "Minimum_Speed");
    gff.WriteFieldFLOAT(&player, 100.0f, "Maximum_Speed");
    gff.WriteFieldFLOAT(&player, 5.0f, "Accel_Secs");
    gff.WriteFieldFLOAT(&player, 1.5f, "TunnelXPos");
    gff.WriteFieldFLOAT(&player, -1.5f, "TunnelXNeg");
    gff.WriteFieldFLOAT(&player, 0.5f, "Sphere_Radius");
    // Endless laps: the first lap's end ends the race.
    gff.WriteFieldINT(&player, -1, "Num_Loops");
    CResStruct scripts;
    gff.AddStructToStruct(&scripts, &player, "Scripts", 0);
    gff.WriteFieldCResRef(&scripts, CResRef("mgdemo_lap"), "OnTrackLoop");
    gff.WriteFieldCResRef(&scripts, CResRef("mgdemo_boost"), "OnAccelerate");
    gff.WriteFieldCResRef(&scripts, CResRef("mgdemo_bump"), "OnHitObstacle");
}

// The area: white ambient light (the models show their textures' colours)
// and the race.
std::string RaceArea() {
    return RaceGff("ARE ", [](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldCQelString(&top, CQelString("demomgarea"), "Tag");
        RaceName(gff, top, "Name", "Race track");
        gff.WriteFieldDWORD(&top, 1, "Flags");
        for (const char* colour : {"SunAmbientColor", "MoonAmbientColor", "DynAmbientColor"}) {
            gff.WriteFieldDWORD(&top, 0xFFFFFF, colour);
        }
        gff.WriteFieldDWORD(&top, 0x808080, "SunDiffuseColor");
        gff.WriteFieldDWORD(&top, 0x404040, "MoonDiffuseColor");
        CResStruct game;
        gff.AddStructToStruct(&game, &top, "MiniGame", 0);
        gff.WriteFieldDWORD(&game, 1, "Type");
        gff.WriteFieldFLOAT(&game, 0.1f, "Near_Clip");
        gff.WriteFieldFLOAT(&game, 100.0f, "Far_Clip");
        gff.WriteFieldFLOAT(&game, 65.0f, "CameraViewAngle");
        // The mouse's x steers (the lateral x of the offset).
        CResStruct mouse;
        gff.AddStructToStruct(&mouse, &game, "Mouse", 0);
        gff.WriteFieldDWORD(&mouse, 1, "AxisX");
        AddRacePlayer(gff, game);
        CResList obstacles;
        gff.AddList(&obstacles, &game, "Obstacles");
        CResStruct block;
        gff.AddListElement(&block, &obstacles, 0);
        gff.WriteFieldCResRef(&block, CResRef("mgdemo_block"), "Name");
    });
}

std::string RaceObjects() {
    return RaceGff("GIT ", [](CResGFF& gff, CResStruct& top) {
        CResList list;
        gff.AddList(&list, &top, "WaypointList");
    });
}

// ---- Models ----

// A box from lo to hi, every face outward, as a lit mesh node of the
// texture under parent.
uint32_t AddRaceBox(qeltest::ModelWriter& model, uint32_t parent, int nameIndex, const char* texture,
                    const float lo[3], const float hi[3]) {
    std::vector<MeshVertex> verts;
    std::vector<uint16_t> triangles;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            const int a = (axis + 1) % 3;
            const int b = (axis + 2) % 3;
            const uint16_t base = static_cast<uint16_t>(verts.size());
            const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& c : corners) {
                float p[3];
                float n[3] = {0, 0, 0};
                n[axis] = sign;
                p[axis] = sign > 0 ? hi[axis] : lo[axis];
                p[a] = c[0] > 0 ? hi[a] : lo[a];
                p[b] = c[1] > 0 ? hi[b] : lo[b];
                verts.push_back({p[0], p[1], p[2], n[0], n[1], n[2], c[0], c[1]});
            }
            if (sign > 0) {
                triangles.insert(triangles.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base,
                                                   uint16_t(base + 2), uint16_t(base + 3)});
            } else {
                triangles.insert(triangles.end(), {base, uint16_t(base + 2), uint16_t(base + 1), base,
                                                   uint16_t(base + 3), uint16_t(base + 2)});
            }
        }
    }
    return AddTexturedMesh(model, parent, nameIndex, texture, verts, triangles, qeltest::ModelWriter::kMesh, 32);
}

void PushRaceModel(std::vector<CapsuleEntry>& entries, const std::string& name, qeltest::ModelWriter& model) {
    entries.push_back({name, kRaceTypeMdl, model.ModelFile()});
    entries.push_back({name, kRaceTypeMdx, model.VertexFile()});
}

// The vehicle: a body 1.2 m long along its +y, and the camera's hook 3.5 m
// behind it and 1.6 m up.
void AddShipModel(std::vector<CapsuleEntry>& entries) {
    qeltest::ModelWriter ship("mgdemo_ship");
    const int rootName = ship.AddName("mgdemo_ship");
    const int bodyName = ship.AddName("mgdemo_ship_body");
    const int hookName = ship.AddName("camerahook");
    const uint32_t root = ship.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    const float lo[3] = {-0.35f, -0.6f, 0.0f};
    const float hi[3] = {0.35f, 0.6f, 0.4f};
    const uint32_t body = AddRaceBox(ship, root, bodyName, "mgdemo_ship", lo, hi);
    const uint32_t hook = ship.AddNode(qeltest::ModelWriter::kBase, 0, root, hookName);
    PlaceNode(ship, hook, Vector(0.0f, -3.5f, 1.6f), kChaseView);
    ship.SetChildren(root, {body, hook});
    ship.SetRoot(0, root);
    PushRaceModel(entries, "mgdemo_ship", ship);
}

// The track: its "modelhook" turned along the area's +x, which the "track"
// animation carries from the start to the end of the lap.
void AddTrackModel(std::vector<CapsuleEntry>& entries) {
    qeltest::ModelWriter track("mgdemo_track");
    const int rootName = track.AddName("mgdemo_track");
    const int hookName = track.AddName("modelhook");
    // Classified to animate always: nothing of it is drawn, so it is never
    // in view, yet its hook carries the vehicle.
    track.U16(kRaceModelClass, kRaceAnimateAlways);
    const uint32_t root = track.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    const uint32_t hook = track.AddNode(qeltest::ModelWriter::kBase, 0, root, hookName);
    PlaceNode(track, hook, Vector(kTrackStartX, 0.0f, 0.0f), kAlongX);
    track.SetChildren(root, {hook});
    track.SetRoot(0, root);
    // The animations play from the root down.
    track.U32(kRaceModelAnimationRoot, root);
    const uint32_t lap = track.AddAnimation("track", kLapSeconds, 0.0f, {});
    const uint32_t lapRoot = track.AddNode(qeltest::ModelWriter::kBase, lap, 0, rootName);
    const uint32_t lapHook = track.AddNode(qeltest::ModelWriter::kBase, lap, lapRoot, hookName);
    const Quaternion& q = kAlongX;
    track.SetControllers(lapHook, {{8, -1, 2, 0, 2, 3}, {20, -1, 1, 8, 9, 4}},
                         {0.0f, kLapSeconds, kTrackStartX, 0.0f, 0.0f, kTrackEndX, 0.0f, 0.0f, 0.0f, q.x, q.y,
                          q.z, q.w});
    track.SetChildren(lapRoot, {lapHook});
    track.SetRoot(lap, lapRoot);
    PushRaceModel(entries, "mgdemo_track", track);
}

// The block: 1 m square and 1 m high, its mesh the part "hitbump" the
// vehicle's path is tested against.
void AddBlockModel(std::vector<CapsuleEntry>& entries) {
    qeltest::ModelWriter block("mgdemo_block");
    const int rootName = block.AddName("mgdemo_block");
    const int bumpName = block.AddName("hitbump");
    const uint32_t root = block.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    const float lo[3] = {-0.5f, -0.5f, 0.0f};
    const float hi[3] = {0.5f, 0.5f, 1.0f};
    const uint32_t bump = AddRaceBox(block, root, bumpName, "mgdemo_block", lo, hi);
    block.SetChildren(root, {bump});
    block.SetRoot(0, root);
    PushRaceModel(entries, "mgdemo_block", block);
}

std::string RaceLayout() {
    qeltest::LytLayout layout;
    layout.rooms = {{"demoroom0", 0, 0, 0}, {"demoroom1", 10, 0, 0}};
    layout.tracks = {{"mgdemo_track", 0, kTrackY, kTrackZ}};
    layout.obstacles = {{"mgdemo_block", 10, 6, 0}};
    return qeltest::WriteLayout(layout);
}

}  // namespace

void AddRaceGate(CResGFF& gff, CResList& list) {
    CResStruct gate;
    gff.AddListElement(&gate, &list, 9);
    gff.WriteFieldCQelString(&gate, CQelString("racegate01"), "Tag");
    RaceName(gff, gate, "LocName", "Race gate");
    gff.WriteFieldDWORD(&gate, kGateAppearance, "Appearance");
    gff.WriteFieldSHORT(&gate, 5, "HP");
    gff.WriteFieldSHORT(&gate, 5, "CurrentHP");
    gff.WriteFieldBYTE(&gate, 0, "Static");
    gff.WriteFieldBYTE(&gate, 1, "Useable");
    gff.WriteFieldCResRef(&gate, CResRef("demo_race"), "OnUsed");
    gff.WriteFieldFLOAT(&gate, 0.0f, "Bearing");
    gff.WriteFieldFLOAT(&gate, 13.0f, "X");
    gff.WriteFieldFLOAT(&gate, 6.8f, "Y");
    gff.WriteFieldFLOAT(&gate, 0.0f, "Z");
}

std::vector<CapsuleEntry> RaceGateResources() {
    std::vector<CapsuleEntry> entries = {
        // SetGlobalString("G_Demo_RaceFrom", GetModuleNameFile());
        // StartNewModule("demomg", "", "", "").
        {"demo_race", kRaceTypeJcs,
         jcsasm::AssembleOrEmpty("ACTION GetModuleNameFile 0\nCONST.S \"G_Demo_RaceFrom\"\n"
                                 "ACTION SetGlobalString 2\nCONST.S \"\"\nCONST.S \"\"\nCONST.S \"\"\n"
                                 "CONST.S \"demomg\"\nACTION StartNewModule 4\nRETN\n")},
    };
    // The gate: a post 1.2 m wide, 0.8 m deep and 1.4 m high.
    qeltest::ModelWriter gate("mgdemo_gate");
    const int rootName = gate.AddName("mgdemo_gate");
    const int bodyName = gate.AddName("mgdemo_gate_body");
    const uint32_t root = gate.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    const float lo[3] = {-0.6f, -0.4f, 0.0f};
    const float hi[3] = {0.6f, 0.4f, 1.4f};
    const uint32_t body = AddRaceBox(gate, root, bodyName, "mgdemo_gate", lo, hi);
    gate.SetChildren(root, {body});
    gate.SetRoot(0, root);
    PushRaceModel(entries, "mgdemo_gate", gate);
    return entries;
}

std::vector<CapsuleEntry> RaceModuleResources() {
    std::vector<CapsuleEntry> entries = {
        {"module", kRaceTypeIfo, RaceModuleInformation()},
        {"demomgarea", kRaceTypeAre, RaceArea()},
        {"demomgarea", kRaceTypeGit, RaceObjects()},
        {"demomgarea", kRaceTypeLyt, RaceLayout()},
        // The lap's end: G_Demo_Race = 1, back where the player came from.
        {"mgdemo_lap", kRaceTypeJcs,
         jcsasm::AssembleOrEmpty("CONST.I 1\nCONST.S \"G_Demo_Race\"\nACTION SetGlobalNumber 2\n"
                                 "CONST.S \"\"\nCONST.S \"\"\nCONST.S \"wp_race_back\"\n"
                                 "CONST.S \"G_Demo_RaceFrom\"\nACTION GetGlobalString 1\n"
                                 "ACTION StartNewModule 4\nRETN\n")},
        // Accelerate: 50 faster.
        {"mgdemo_boost", kRaceTypeJcs,
         jcsasm::AssembleOrEmpty("ACTION QVMG_GetPlayerSpeed 0\nCONST.F 50.0\nADD.FF\n"
                                 "ACTION QVMG_SetPlayerSpeed 1\nRETN\n")},
        // The block: down to the minimum speed.
        {"mgdemo_bump", kRaceTypeJcs,
         jcsasm::AssembleOrEmpty("ACTION QVMG_GetPlayerMinSpeed 0\nACTION QVMG_SetPlayerSpeed 1\nRETN\n")},
    };
    AddShipModel(entries);
    AddTrackModel(entries);
    AddBlockModel(entries);
    return entries;
}

}  // namespace demodata
