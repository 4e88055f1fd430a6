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
constexpr float kLapSeconds = 6.0f;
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

// The vehicle's gun bank: the turret's gun on the vehicle's nose. Its
// shots would hurt enemies only; in a race (unlike the turret game) no
// input fires it.
void AddVehicleGun(CResGFF& gff, CResStruct& player) {
    CResList banks;
    gff.AddList(&banks, &player, "Gun_Banks");
    CResStruct bank;
    gff.AddListElement(&bank, &banks, 0);
    gff.WriteFieldDWORD(&bank, 0, "BankID");
    gff.WriteFieldCResRef(&bank, CResRef("mgdemo_gun"), "Gun_Model");
    CResStruct bullet;
    gff.AddStructToStruct(&bullet, &bank, "Bullet", 0);
    gff.WriteFieldCResRef(&bullet, CResRef("mgdemo_shot"), "Bullet_Model");
    gff.WriteFieldDWORD(&bullet, 1, "Damage");
    gff.WriteFieldFLOAT(&bullet, 1.0f, "Lifespan");
    gff.WriteFieldFLOAT(&bullet, 0.25f, "Rate_Of_Fire");
    gff.WriteFieldFLOAT(&bullet, 20.0f, "Speed");
    gff.WriteFieldDWORD(&bullet, 2, "Target_Type");
}

// A rider of the race: its one model, turning with its track, and the
// track that carries it.
void WriteRider(CResGFF& gff, CResStruct& rider, const char* model, const char* track) {
    CResList models;
    gff.AddList(&models, &rider, "Models");
    CResStruct entry;
    gff.AddListElement(&entry, &models, 0);
    gff.WriteFieldCResRef(&entry, CResRef(model), "Model");
    gff.WriteFieldBYTE(&entry, 1, "RotatingModel");
    gff.WriteFieldCResRef(&rider, CResRef(track), "Track");
}

// The player's vehicle: its model on the track, speeds, the lateral room,
// the lap count and its scripts.
void AddRacePlayer(CResGFF& gff, CResStruct& game) {
    CResStruct player;
    gff.AddStructToStruct(&player, &game, "Player", 0);
    WriteRider(gff, player, "mgdemo_ship", "mgdemo_track");
    gff.WriteFieldFLOAT(&player, 50.0f, "Minimum_Speed");
    gff.WriteFieldFLOAT(&player, 100.0f, "Maximum_Speed");
    gff.WriteFieldFLOAT(&player, 5.0f, "Accel_Secs");
    // Steered to its left wall the vehicle runs through the block; on the
    // straight line and to the right it passes clear of it.
    gff.WriteFieldFLOAT(&player, 1.2f, "TunnelXPos");
    gff.WriteFieldFLOAT(&player, -1.2f, "TunnelXNeg");
    gff.WriteFieldFLOAT(&player, 0.5f, "Sphere_Radius");
    // Endless laps: the first lap's end ends the race.
    gff.WriteFieldINT(&player, -1, "Num_Loops");
    AddVehicleGun(gff, player);
    CResStruct scripts;
    gff.AddStructToStruct(&scripts, &player, "Scripts", 0);
    gff.WriteFieldCResRef(&scripts, CResRef("mgdemo_lap"), "OnTrackLoop");
    gff.WriteFieldCResRef(&scripts, CResRef("mgdemo_boost"), "OnAccelerate");
    gff.WriteFieldCResRef(&scripts, CResRef("mgdemo_bump"), "OnHitObstacle");
}

void AddRaceTurret(CResGFF& gff, CResStruct& game);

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
        // No mouse axis: the client hands the race's steering (the keys, or
        // the mouse and the pad) to both the inertial axis and the mouse,
        // and a mouse axis on the lateral x takes off again what the axis
        // puts on: the vehicle would not steer at all.
        AddRacePlayer(gff, game);
        AddRaceTurret(gff, game);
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
    const int noseName = ship.AddName("gunbank0-nose");
    const uint32_t root = ship.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    const float lo[3] = {-0.35f, -0.6f, 0.0f};
    const float hi[3] = {0.35f, 0.6f, 0.4f};
    const uint32_t body = AddRaceBox(ship, root, bodyName, "mgdemo_ship", lo, hi);
    const uint32_t hook = ship.AddNode(qeltest::ModelWriter::kBase, 0, root, hookName);
    PlaceNode(ship, hook, Vector(0.0f, -3.5f, 1.6f), kChaseView);
    // The gun's part, on the body's front top.
    const uint32_t nose = ship.AddNode(qeltest::ModelWriter::kBase, 0, root, noseName);
    PlaceNode(ship, nose, Vector(0.0f, 0.4f, 0.5f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    ship.SetChildren(root, {body, hook, nose});
    ship.SetRoot(0, root);
    PushRaceModel(entries, "mgdemo_ship", ship);
}

// A track model: its "modelhook" turned to `facing`, which the "track"
// animation carries from `from` to `to` over a lap, or holds at `from` where
// `moving` is false (one position key). Classified to animate always:
// nothing of it is drawn, so it is never in view, yet its hook carries what
// rides it.
void AddTrackOf(std::vector<CapsuleEntry>& entries, const char* name, const Vector& from, const Vector& to,
                const Quaternion& facing, bool moving) {
    qeltest::ModelWriter track(name);
    const int rootName = track.AddName(name);
    const int hookName = track.AddName("modelhook");
    track.U16(kRaceModelClass, kRaceAnimateAlways);
    const uint32_t root = track.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    const uint32_t hook = track.AddNode(qeltest::ModelWriter::kBase, 0, root, hookName);
    PlaceNode(track, hook, from, facing);
    track.SetChildren(root, {hook});
    track.SetRoot(0, root);
    // The animations play from the root down.
    track.U32(kRaceModelAnimationRoot, root);
    const uint32_t lap = track.AddAnimation("track", kLapSeconds, 0.0f, {});
    const uint32_t lapRoot = track.AddNode(qeltest::ModelWriter::kBase, lap, 0, rootName);
    const uint32_t lapHook = track.AddNode(qeltest::ModelWriter::kBase, lap, lapRoot, hookName);
    const Quaternion& q = facing;
    if (moving) {
        track.SetControllers(lapHook, {{8, -1, 2, 0, 2, 3}, {20, -1, 1, 8, 9, 4}},
                             {0.0f, kLapSeconds, from.x, from.y, from.z, to.x, to.y, to.z, 0.0f, q.x, q.y, q.z, q.w});
    } else {
        track.SetControllers(lapHook, {{8, -1, 1, 0, 1, 3}, {20, -1, 1, 4, 5, 4}},
                             {0.0f, from.x, from.y, from.z, 0.0f, q.x, q.y, q.z, q.w});
    }
    track.SetChildren(lapRoot, {lapHook});
    track.SetRoot(lap, lapRoot);
    PushRaceModel(entries, name, track);
}

// The track: turned along the area's +x, carrying the vehicle from the
// start to the end of the lap.
void AddTrackModel(std::vector<CapsuleEntry>& entries) {
    AddTrackOf(entries, "mgdemo_track", Vector(kTrackStartX, 0.0f, 0.0f), Vector(kTrackEndX, 0.0f, 0.0f), kAlongX,
               true);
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

// ---- The turret beside the track ----

// The turret's place: beside the track, ahead of the block, its gun
// looking back along the track (its +y along the area's -x).
constexpr float kTurretX = 15.0f;
constexpr float kTurretY = 7.5f;
const Quaternion kAlongMinusX(0.7071068f, 0.0f, 0.0f, 0.7071068f);

// The turret, an enemy on a track of its own that holds it still: one gun
// bank that aims at the vehicle within 10 m and 80 degrees to either side
// and fires four shots a second. Its shots hurt only enemies and fly 12 m a
// second for a second; the vehicle has no "root" part to be hit on, so they
// pass through it.
void AddRaceTurret(CResGFF& gff, CResStruct& game) {
    CResList enemies;
    gff.AddList(&enemies, &game, "Enemies");
    CResStruct turret;
    gff.AddListElement(&turret, &enemies, 0);
    WriteRider(gff, turret, "mgdemo_turret", "mgdemo_post");
    gff.WriteFieldDWORD(&turret, 10, "Hit_Points");
    gff.WriteFieldFLOAT(&turret, 0.6f, "Sphere_Radius");
    gff.WriteFieldINT(&turret, -1, "Num_Loops");
    CResList banks;
    gff.AddList(&banks, &turret, "Gun_Banks");
    CResStruct bank;
    gff.AddListElement(&bank, &banks, 0);
    gff.WriteFieldDWORD(&bank, 0, "BankID");
    gff.WriteFieldCResRef(&bank, CResRef("mgdemo_gun"), "Gun_Model");
    gff.WriteFieldFLOAT(&bank, 10.0f, "Sensing_Radius");
    gff.WriteFieldFLOAT(&bank, 80.0f, "Horiz_Spread");
    gff.WriteFieldFLOAT(&bank, 45.0f, "Vert_Spread");
    gff.WriteFieldFLOAT(&bank, 0.0f, "Inaccuracy");
    CResStruct bullet;
    gff.AddStructToStruct(&bullet, &bank, "Bullet", 0);
    gff.WriteFieldCResRef(&bullet, CResRef("mgdemo_shot"), "Bullet_Model");
    gff.WriteFieldDWORD(&bullet, 1, "Damage");
    gff.WriteFieldFLOAT(&bullet, 1.0f, "Lifespan");
    gff.WriteFieldFLOAT(&bullet, 0.25f, "Rate_Of_Fire");
    gff.WriteFieldFLOAT(&bullet, 12.0f, "Speed");
    gff.WriteFieldDWORD(&bullet, 2, "Target_Type");
}

// An animation of the model with no moving node: its length and events.
void AddStillAnimation(qeltest::ModelWriter& model, int rootName, const char* name, float length,
                       const std::vector<std::pair<float, std::string>>& events) {
    const uint32_t animation = model.AddAnimation(name, length, 0.0f, events);
    model.SetRoot(animation, model.AddNode(qeltest::ModelWriter::kBase, animation, 0, rootName));
}

// The turret's track: its "modelhook" at the turret's place, turned back
// along the track, and a "track" animation that keeps it there.
void AddTurretTrackModel(std::vector<CapsuleEntry>& entries) {
    AddTrackOf(entries, "mgdemo_post", Vector(0.0f, 0.0f, 0.0f), Vector(0.0f, 0.0f, 0.0f), kAlongMinusX, false);
}

// The turret: a blue pillar 1 m high with the gun's part "gunbank0-top" on
// top; its gun: a barrel along its +y whose "fire" animation sends one shot
// from the part "bullethook0" at its muzzle; the shot: a yellow cube.
void AddTurretModels(std::vector<CapsuleEntry>& entries) {
    qeltest::ModelWriter turret("mgdemo_turret");
    const int turretName = turret.AddName("mgdemo_turret");
    const int pillarName = turret.AddName("mgdemo_turret_body");
    const int mountName = turret.AddName("gunbank0-top");
    const uint32_t turretRoot = turret.AddNode(qeltest::ModelWriter::kBase, 0, 0, turretName);
    const float pillarLo[3] = {-0.3f, -0.3f, 0.0f};
    const float pillarHi[3] = {0.3f, 0.3f, 1.0f};
    const uint32_t pillar = AddRaceBox(turret, turretRoot, pillarName, "demo_wall", pillarLo, pillarHi);
    const uint32_t mount = turret.AddNode(qeltest::ModelWriter::kBase, 0, turretRoot, mountName);
    PlaceNode(turret, mount, Vector(0.0f, 0.0f, 1.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    turret.SetChildren(turretRoot, {pillar, mount});
    turret.SetRoot(0, turretRoot);
    PushRaceModel(entries, "mgdemo_turret", turret);

    qeltest::ModelWriter gun("mgdemo_gun");
    const int gunName = gun.AddName("mgdemo_gun");
    const int barrelName = gun.AddName("mgdemo_gun_barrel");
    const int muzzleName = gun.AddName("bullethook0");
    const uint32_t gunRoot = gun.AddNode(qeltest::ModelWriter::kBase, 0, 0, gunName);
    const float barrelLo[3] = {-0.1f, -0.2f, -0.1f};
    const float barrelHi[3] = {0.1f, 0.6f, 0.1f};
    const uint32_t barrel = AddRaceBox(gun, gunRoot, barrelName, "demo_wall", barrelLo, barrelHi);
    const uint32_t muzzle = gun.AddNode(qeltest::ModelWriter::kBase, 0, gunRoot, muzzleName);
    PlaceNode(gun, muzzle, Vector(0.0f, 0.7f, 0.0f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    gun.SetChildren(gunRoot, {barrel, muzzle});
    gun.SetRoot(0, gunRoot);
    gun.U32(kRaceModelAnimationRoot, gunRoot);
    AddStillAnimation(gun, gunName, "ready", 1.0f, {});
    AddStillAnimation(gun, gunName, "fire", 0.2f, {{0.05f, "fire0"}});
    PushRaceModel(entries, "mgdemo_gun", gun);

    qeltest::ModelWriter shot("mgdemo_shot");
    const int shotName = shot.AddName("mgdemo_shot");
    const int cubeName = shot.AddName("mgdemo_shot_cube");
    const uint32_t shotRoot = shot.AddNode(qeltest::ModelWriter::kBase, 0, 0, shotName);
    const float cubeLo[3] = {-0.08f, -0.08f, -0.08f};
    const float cubeHi[3] = {0.08f, 0.08f, 0.08f};
    const uint32_t cube = AddRaceBox(shot, shotRoot, cubeName, "demo_chest", cubeLo, cubeHi);
    shot.SetChildren(shotRoot, {cube});
    shot.SetRoot(0, shotRoot);
    shot.U32(kRaceModelAnimationRoot, shotRoot);
    AddStillAnimation(shot, shotName, "ready", 1.0f, {});
    PushRaceModel(entries, "mgdemo_shot", shot);
}

std::string RaceLayout() {
    qeltest::LytLayout layout;
    layout.rooms = {{"demoroom0", 0, 0, 0}, {"demoroom1", 10, 0, 0}};
    layout.tracks = {{"mgdemo_track", 0, kTrackY, kTrackZ}, {"mgdemo_post", kTurretX, kTurretY, 0}};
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
        // SetGlobalNumber("G_Demo_RaceBumps", 0);
        // SetGlobalString("G_Demo_RaceFrom", GetModuleNameFile());
        // StartNewModule("demomg", "", "", "").
        {"demo_race", kRaceTypeJcs,
         jcsasm::AssembleOrEmpty("CONST.I 0\nCONST.S \"G_Demo_RaceBumps\"\nACTION SetGlobalNumber 2\n"
                                 "ACTION GetModuleNameFile 0\nCONST.S \"G_Demo_RaceFrom\"\n"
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
        // The lap's end: G_Demo_Race = 1 and G_Demo_RaceDone = 1 (the demo
        // module's enter script tells the result), back where the player
        // came from.
        {"mgdemo_lap", kRaceTypeJcs,
         jcsasm::AssembleOrEmpty("CONST.I 1\nCONST.S \"G_Demo_Race\"\nACTION SetGlobalNumber 2\n"
                                 "CONST.I 1\nCONST.S \"G_Demo_RaceDone\"\nACTION SetGlobalNumber 2\n"
                                 "CONST.S \"\"\nCONST.S \"\"\nCONST.S \"wp_race_back\"\n"
                                 "CONST.S \"G_Demo_RaceFrom\"\nACTION GetGlobalString 1\n"
                                 "ACTION StartNewModule 4\nRETN\n")},
        // Accelerate: 50 faster.
        {"mgdemo_boost", kRaceTypeJcs,
         jcsasm::AssembleOrEmpty("ACTION QVMG_GetPlayerSpeed 0\nCONST.F 50.0\nADD.FF\n"
                                 "ACTION QVMG_SetPlayerSpeed 1\nRETN\n")},
        // The block: down to the minimum speed, counted in
        // G_Demo_RaceBumps once a run into it (the hit is reported in
        // every frame the vehicle is inside the block; it is counted when
        // the vehicle was still faster than its minimum).
        {"mgdemo_bump", kRaceTypeJcs,
         jcsasm::AssembleOrEmpty("ACTION QVMG_GetPlayerSpeed 0\nACTION QVMG_GetPlayerMinSpeed 0\nCONST.F 1.0\n"
                                 "ADD.FF\nGT.FF\nJZ slowed\n"
                                 "CONST.I 1\nCONST.S \"G_Demo_RaceBumps\"\nACTION IncrementGlobalNumber 2\n"
                                 "slowed: ACTION QVMG_GetPlayerMinSpeed 0\nACTION QVMG_SetPlayerSpeed 1\nRETN\n")},
    };
    AddShipModel(entries);
    AddTrackModel(entries);
    AddBlockModel(entries);
    AddTurretTrackModel(entries);
    AddTurretModels(entries);
    return entries;
}

}  // namespace demodata
