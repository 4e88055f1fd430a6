#include "DemoModule.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>

#include "CQelLocString.h"
#include "CResGFF.h"
#include "CResList.h"
#include "CResSSF.h"
#include "CResStruct.h"
#include "DemoCardGame.h"
#include "DemoFoes.h"
#include "DemoGui.h"
#include "DemoMiniGame.h"
#include "DemoPowers.h"
#include "DemoRuleTables.h"
#include "DemoSecondRoom.h"
#include "DemoTalkTable.h"
#include "DlgWriter.h"
#include "JcsAssembler.h"
#include "LipLytWriter.h"
#include "ModelWriter.h"
#include "Mp3Tone.h"
#include "Quaternion.h"
#include "StoryCatalogue.h"
#include "TwoDAWriter.h"
#include "RimWriter.h"
#include "WaveWriter.h"
#include "WalkmeshWriter.h"
#include "ImageWriter.h"

namespace demodata {

namespace {

namespace fs = std::filesystem;
using Fill = std::function<void(CResGFF&, CResStruct&)>;

const uint16_t kTypeWok = 2016;
const uint16_t kTypeAre = 2012;
const uint16_t kTypeIfo = 2014;
const uint16_t kTypeGit = 2023;
const uint16_t kTypeDwk = 2052;
const uint16_t kTypePwk = 2053;
const uint16_t kTypeLyt = 3000;
const uint16_t kTypeJcs = 2010;
const uint16_t kTypeUti = 2025;
const uint16_t kTypeUtc = 2027;
const uint16_t kTypeMdl = 2002;
const uint16_t kTypeMdx = 3008;
const uint16_t kTypeVis = 3001;
const uint16_t kTypeDlg = 2029;
// The surface row of the room floors, which grows grass.
const int kFloor = 1;
// The surface material of door and placeable walkmeshes: row 2 of the
// demo's "SURFACEMAT", a wall (the room floors are row 1).
const int kWall = 2;
// The camera-style rows: the areas' styles and the combat camera's row 8.
const int kCameraStyles = 9;
// The default factions the module starts with: the player's foe (the first
// hostile one) and a friend of everyone (the first friendly one).
const uint16_t kHostileFaction = 1;
const uint16_t kFriendlyFaction = 3;

void Put32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

std::string Gff(const char* type, const char* version, const Fill& fill) {
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateGFFFile(&top, type, version)) {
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

void Position(CResGFF& gff, CResStruct& s, const char* x, const char* y, const char* z, float vx, float vy) {
    gff.WriteFieldFLOAT(&s, vx, x);
    gff.WriteFieldFLOAT(&s, vy, y);
    gff.WriteFieldFLOAT(&s, 0.0f, z);
}

void Name(CResGFF& gff, CResStruct& s, const char* label, const char* text) {
    CQelLocString name;
    name.AddString(0, CQelString(text));
    gff.WriteFieldCQelLocString(&s, name, label);
}

// Entry into area at (x, y), facing +x; enterScript runs for every player
// who enters, loadScript once the module is loaded and heartbeatScript on
// every module heartbeat (none when empty).
std::string ModuleInformation(const char* tag, const char* name, const char* area, float x, float y,
                              const char* enterScript = "", const char* loadScript = "",
                              const char* heartbeatScript = "") {
    return Gff("IFO ", "V2.0", [=](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldCQelString(&top, CQelString(tag), "Mod_Tag");
        const std::pair<const char*, const char*> scripts[] = {
            {enterScript, "Mod_OnClientEntr"}, {loadScript, "Mod_OnModLoad"}, {heartbeatScript, "Mod_OnHeartbeat"}};
        for (const auto& [script, field] : scripts) {
            if (script[0] != 0) {
                gff.WriteFieldCResRef(&top, CResRef(script), field);
            }
        }
        Name(gff, top, "Mod_Name", name);
        gff.WriteFieldCResRef(&top, CResRef(area), "Mod_Entry_Area");
        Position(gff, top, "Mod_Entry_X", "Mod_Entry_Y", "Mod_Entry_Z", x, y);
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
        gff.WriteFieldCResRef(&entry, CResRef(area), "Area_Name");
    });
}

// Grass on the floors: short tufts, three per square metre, 0.1 to 0.15 m
// tall (a blade is as tall as it is wide, give or take a fifth), so that no
// blade reaches past the lowest quarter of the 0.6 m figures.
void AreaGrass(CResGFF& gff, CResStruct& top) {
    gff.WriteFieldCResRef(&top, CResRef("grass"), "Grass_TexName");
    gff.WriteFieldFLOAT(&top, 3.0f, "Grass_Density");
    gff.WriteFieldFLOAT(&top, 0.12f, "Grass_QuadSize");
    gff.WriteFieldDWORD(&top, 0x60C060, "Grass_Diffuse");
    gff.WriteFieldDWORD(&top, 0x408040, "Grass_Ambient");
    for (const char* chance : {"Grass_Prob_LL", "Grass_Prob_LR", "Grass_Prob_UL", "Grass_Prob_UR"}) {
        gff.WriteFieldFLOAT(&top, 0.25f, chance);
    }
}

// withMap: the area map's placement, the world's (0, 0) to (24, 12) over
// the whole 588 x 294 picture ("lbl_map<area>"), in a 24-column grid.
std::string AreaDescription(const char* tag, const char* name, bool withMap = false) {
    return Gff("ARE ", "V3.2", [=](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldCQelString(&top, CQelString(tag), "Tag");
        if (withMap) {
            CResStruct map;
            gff.AddStructToStruct(&map, &top, "Map", 14);
            gff.WriteFieldINT(&map, 24, "MapResX");
            gff.WriteFieldINT(&map, 0, "NorthAxis");
            gff.WriteFieldINT(&map, 1, "MapZoom");
            gff.WriteFieldINT(&map, 0, "MapPt1X");
            gff.WriteFieldINT(&map, 294, "MapPt1Y");
            gff.WriteFieldINT(&map, 588, "MapPt2X");
            gff.WriteFieldINT(&map, 0, "MapPt2Y");
            gff.WriteFieldFLOAT(&map, 0.0f, "WorldPt1X");
            gff.WriteFieldFLOAT(&map, 0.0f, "WorldPt1Y");
            gff.WriteFieldFLOAT(&map, 24.0f, "WorldPt2X");
            gff.WriteFieldFLOAT(&map, 12.0f, "WorldPt2Y");
        }
        Name(gff, top, "Name", name);
        gff.WriteFieldDWORD(&top, 1, "Flags");
        // Full white ambient light by day and night, so that the textures
        // show their own colours; the sun's light parts take these colours
        // (AddSunModel).
        for (const char* colour : {"SunAmbientColor", "MoonAmbientColor", "DynAmbientColor"}) {
            gff.WriteFieldDWORD(&top, 0xFFFFFF, colour);
        }
        gff.WriteFieldDWORD(&top, 0x808080, "SunDiffuseColor");
        gff.WriteFieldDWORD(&top, 0x404040, "MoonDiffuseColor");
        AreaGrass(gff, top);
        // The area map (used where the "lbl_map<area>" image exists): a
        // 12-column explored grid over 30 x 15 metres. A party member
        // explores its cell and the four beside it, so a cell of 2.5 m
        // shows the room around the player on the map.
        CResStruct map;
        gff.AddStructToStruct(&map, &top, "Map", 0);
        gff.WriteFieldINT(&map, 12, "MapResX");
        gff.WriteFieldINT(&map, 0, "NorthAxis");
        gff.WriteFieldINT(&map, 1, "MapZoom");
        gff.WriteFieldINT(&map, 0, "MapPt1X");
        gff.WriteFieldINT(&map, 294, "MapPt1Y");
        gff.WriteFieldINT(&map, 588, "MapPt2X");
        gff.WriteFieldINT(&map, 0, "MapPt2Y");
        gff.WriteFieldFLOAT(&map, 0.0f, "WorldPt1X");
        gff.WriteFieldFLOAT(&map, 0.0f, "WorldPt1Y");
        gff.WriteFieldFLOAT(&map, 30.0f, "WorldPt2X");
        gff.WriteFieldFLOAT(&map, 15.0f, "WorldPt2Y");
    });
}

// destination: what the prompt at the door names (the place it leads to).
void AddDoor(CResGFF& gff, CResList& list, const char* tag, const char* linkedTo, const char* destination, float x,
             float y) {
    CResStruct door;
    gff.AddListElement(&door, &list, 8);
    gff.WriteFieldCQelString(&door, CQelString(tag), "Tag");
    gff.WriteFieldCQelString(&door, CQelString(linkedTo), "LinkedTo");
    Name(gff, door, "LocName", "Door");
    gff.WriteFieldBYTE(&door, 1, "LinkedToFlags");
    Name(gff, door, "TransitionDestination", destination);
    gff.WriteFieldDWORD(&door, 0, "Appearance");
    gff.WriteFieldBYTE(&door, 0, "GenericType");
    gff.WriteFieldBYTE(&door, 0, "OpenState");
    gff.WriteFieldSHORT(&door, 10, "HP");
    gff.WriteFieldSHORT(&door, 10, "CurrentHP");
    gff.WriteFieldFLOAT(&door, 0.0f, "Bearing");
    Position(gff, door, "X", "Y", "Z", x, y);
}

void AddPlaceable(CResGFF& gff, CResList& list) {
    CResStruct placeable;
    gff.AddListElement(&placeable, &list, 9);
    gff.WriteFieldCQelString(&placeable, CQelString("chest01"), "Tag");
    gff.WriteFieldDWORD(&placeable, 0, "Appearance");
    gff.WriteFieldSHORT(&placeable, 5, "HP");
    gff.WriteFieldSHORT(&placeable, 5, "CurrentHP");
    gff.WriteFieldBYTE(&placeable, 1, "Static");
    gff.WriteFieldFLOAT(&placeable, 0.0f, "Bearing");
    Position(gff, placeable, "X", "Y", "Z", 15.0f, 3.0f);
}

// The datapad's one active property: it casts the reading power (a useable
// cast-power property of unlimited uses), which shows its text and notes it
// in the journal.
void DatapadProperties(CResGFF& gff, CResStruct& item) {
    CResList properties;
    CResStruct property;
    gff.AddList(&properties, &item, "PropertiesList");
    gff.AddListElement(&property, &properties, 0);
    gff.WriteFieldWORD(&property, 10, "PropertyName");
    gff.WriteFieldWORD(&property, static_cast<uint16_t>(DemoReadPower()), "Subtype");
    // Use kind 7: unlimited uses.
    gff.WriteFieldBYTE(&property, 0, "CostTable");
    gff.WriteFieldWORD(&property, 7, "CostValue");
    gff.WriteFieldBYTE(&property, 255, "Param1");
    gff.WriteFieldBYTE(&property, 255, "Param1Value");
    gff.WriteFieldBYTE(&property, 1, "Useable");
    gff.WriteFieldBYTE(&property, 255, "UsesPerDay");
}

// A locker (the chest's model) the player can open, holding a datapad
// with its examine description. Its tag is the one whose datapads are taken
// without showing their text: the player reads it from the inventory, which
// also notes it in the journal.
void AddLocker(CResGFF& gff, CResList& list) {
    CResStruct placeable;
    gff.AddListElement(&placeable, &list, 9);
    gff.WriteFieldCQelString(&placeable, CQelString("lockertsfinv"), "Tag");
    Name(gff, placeable, "LocName", "Locker");
    gff.WriteFieldDWORD(&placeable, 0, "Appearance");
    gff.WriteFieldSHORT(&placeable, 5, "HP");
    gff.WriteFieldSHORT(&placeable, 5, "CurrentHP");
    gff.WriteFieldBYTE(&placeable, 0, "Static");
    gff.WriteFieldBYTE(&placeable, 1, "Useable");
    gff.WriteFieldBYTE(&placeable, 1, "HasInventory");
    gff.WriteFieldFLOAT(&placeable, 0.0f, "Bearing");
    Position(gff, placeable, "X", "Y", "Z", 6.5f, 9.0f);
    CResList items;
    CResStruct item;
    gff.AddList(&items, &placeable, "ItemList");
    gff.AddListElement(&item, &items, 0);
    gff.WriteFieldINT(&item, 1, "BaseItem");
    gff.WriteFieldCQelString(&item, CQelString("demo_datapad"), "Tag");
    Name(gff, item, "LocalizedName", "Datapad");
    Name(gff, item, "DescIdentified", "A datapad with the demo's notes.");
    gff.WriteFieldDWORD(&item, 10, "AddCost");
    DatapadProperties(gff, item);
}

// The scope's one passive property (attack bonus +1) that it lends the
// weapon it is fitted to.
void ScopeProperties(CResGFF& gff, CResStruct& item) {
    CResList properties;
    CResStruct property;
    gff.AddList(&properties, &item, "PropertiesList");
    gff.AddListElement(&property, &properties, 0);
    gff.WriteFieldWORD(&property, 38, "PropertyName");
    gff.WriteFieldWORD(&property, 0, "Subtype");
    gff.WriteFieldBYTE(&property, 2, "CostTable");
    gff.WriteFieldWORD(&property, 1, "CostValue");
    gff.WriteFieldBYTE(&property, 255, "Param1");
    gff.WriteFieldBYTE(&property, 255, "Param1Value");
}

// The template the upgrade screen loads an installed scope from.
std::string ScopeTemplate() {
    return Gff("UTI ", "V3.2", [](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldINT(&top, 4, "BaseItem");
        gff.WriteFieldCQelString(&top, CQelString("demo_scope"), "Tag");
        Name(gff, top, "LocalizedName", "Targeting scope");
        gff.WriteFieldBYTE(&top, 1, "UpgradeLevel");
        gff.WriteFieldDWORD(&top, 30, "AddCost");
        gff.WriteFieldBYTE(&top, 1, "Identified");
        ScopeProperties(gff, top);
    });
}

// A workbench (placeables row 2, the chest's box) whose use opens the item
// upgrade screens.
void AddWorkbench(CResGFF& gff, CResList& list) {
    CResStruct placeable;
    gff.AddListElement(&placeable, &list, 9);
    gff.WriteFieldCQelString(&placeable, CQelString("workbench01"), "Tag");
    Name(gff, placeable, "LocName", "Workbench");
    gff.WriteFieldDWORD(&placeable, 2, "Appearance");
    gff.WriteFieldSHORT(&placeable, 5, "HP");
    gff.WriteFieldSHORT(&placeable, 5, "CurrentHP");
    gff.WriteFieldBYTE(&placeable, 0, "Static");
    gff.WriteFieldBYTE(&placeable, 1, "Useable");
    gff.WriteFieldCResRef(&placeable, CResRef("demo_bench_u"), "OnUsed");
    gff.WriteFieldFLOAT(&placeable, 0.0f, "Bearing");
    Position(gff, placeable, "X", "Y", "Z", 3.0f, 6.5f);
}

// A lab station (placeables row 2 as the workbench) whose use opens the
// chemical screen for the user.
void AddLabStation(CResGFF& gff, CResList& list) {
    CResStruct placeable;
    gff.AddListElement(&placeable, &list, 9);
    gff.WriteFieldCQelString(&placeable, CQelString("labstation01"), "Tag");
    Name(gff, placeable, "LocName", "Lab station");
    gff.WriteFieldDWORD(&placeable, 2, "Appearance");
    gff.WriteFieldSHORT(&placeable, 5, "HP");
    gff.WriteFieldSHORT(&placeable, 5, "CurrentHP");
    gff.WriteFieldBYTE(&placeable, 0, "Static");
    gff.WriteFieldBYTE(&placeable, 1, "Useable");
    gff.WriteFieldCResRef(&placeable, CResRef("demo_lab_u"), "OnUsed");
    gff.WriteFieldFLOAT(&placeable, 0.0f, "Bearing");
    Position(gff, placeable, "X", "Y", "Z", 1.5f, 5.0f);
}

// The pistol of upgrade level 1, as it lies by the workbench and as its
// template gives it.
void PistolFields(CResGFF& gff, CResStruct& pistol) {
    gff.WriteFieldINT(&pistol, 3, "BaseItem");
    gff.WriteFieldCQelString(&pistol, CQelString("demo_pistol"), "Tag");
    Name(gff, pistol, "LocalizedName", "Pistol");
    Name(gff, pistol, "DescIdentified", "A light pistol with a slot for a scope.");
    gff.WriteFieldBYTE(&pistol, 1, "UpgradeLevel");
    gff.WriteFieldDWORD(&pistol, 60, "AddCost");
    gff.WriteFieldBYTE(&pistol, 1, "Identified");
}

std::string PistolTemplate() {
    return Gff("UTI ", "V3.2", [](CResGFF& gff, CResStruct& top) { PistolFields(gff, top); });
}

// The workbench's goods lying beside it: a pistol of upgrade level 1 and a
// stack of two scopes that fit its first slot.
void AddWorkbenchGoods(CResGFF& gff, CResList& list) {
    CResStruct pistol;
    gff.AddListElement(&pistol, &list, 0);
    PistolFields(gff, pistol);
    Position(gff, pistol, "XPosition", "YPosition", "ZPosition", 4.0f, 7.5f);
    CResStruct scopes;
    gff.AddListElement(&scopes, &list, 0);
    gff.WriteFieldINT(&scopes, 4, "BaseItem");
    gff.WriteFieldCQelString(&scopes, CQelString("demo_scope"), "Tag");
    Name(gff, scopes, "LocalizedName", "Targeting scope");
    Name(gff, scopes, "DescIdentified", "A scope that fits a pistol's first slot.");
    gff.WriteFieldWORD(&scopes, 2, "StackSize");
    gff.WriteFieldBYTE(&scopes, 1, "UpgradeLevel");
    gff.WriteFieldDWORD(&scopes, 30, "AddCost");
    gff.WriteFieldBYTE(&scopes, 1, "Identified");
    ScopeProperties(gff, scopes);
    Position(gff, scopes, "XPosition", "YPosition", "ZPosition", 4.5f, 7.5f);
}

// A computer terminal (the chest's model) whose conversation shows in the
// computer panel; using it starts the conversation with the user.
void AddTerminal(CResGFF& gff, CResList& list) {
    CResStruct placeable;
    gff.AddListElement(&placeable, &list, 9);
    gff.WriteFieldCQelString(&placeable, CQelString("demo_terminal"), "Tag");
    Name(gff, placeable, "LocName", "Terminal");
    gff.WriteFieldDWORD(&placeable, 0, "Appearance");
    gff.WriteFieldSHORT(&placeable, 5, "HP");
    gff.WriteFieldSHORT(&placeable, 5, "CurrentHP");
    gff.WriteFieldBYTE(&placeable, 0, "Static");
    gff.WriteFieldBYTE(&placeable, 1, "Useable");
    gff.WriteFieldCResRef(&placeable, CResRef("demo_terminal"), "Conversation");
    gff.WriteFieldCResRef(&placeable, CResRef("demo_term_u"), "OnUsed");
    gff.WriteFieldFLOAT(&placeable, 0.0f, "Bearing");
    Position(gff, placeable, "X", "Y", "Z", 1.5f, 8.5f);
}

// A torch (placeables row 1, its model an emitter) in the second room's far
// corner.
void AddTorch(CResGFF& gff, CResList& list) {
    CResStruct placeable;
    gff.AddListElement(&placeable, &list, 9);
    gff.WriteFieldCQelString(&placeable, CQelString("torch01"), "Tag");
    gff.WriteFieldDWORD(&placeable, 1, "Appearance");
    gff.WriteFieldSHORT(&placeable, 5, "HP");
    gff.WriteFieldSHORT(&placeable, 5, "CurrentHP");
    gff.WriteFieldBYTE(&placeable, 0, "Static");
    gff.WriteFieldFLOAT(&placeable, 0.0f, "Bearing");
    Position(gff, placeable, "X", "Y", "Z", 19.0f, 1.0f);
}

// A beacon (placeables row 4, a post) by the first room's south wall,
// between the transition and the encounter, usable: its use script tours the script commands (DemoBeaconScript).
void AddBeacon(CResGFF& gff, CResList& list) {
    CResStruct placeable;
    gff.AddListElement(&placeable, &list, 9);
    gff.WriteFieldCQelString(&placeable, CQelString("beacon01"), "Tag");
    Name(gff, placeable, "LocName", "Beacon");
    gff.WriteFieldDWORD(&placeable, 4, "Appearance");
    gff.WriteFieldSHORT(&placeable, 5, "HP");
    gff.WriteFieldSHORT(&placeable, 5, "CurrentHP");
    gff.WriteFieldBYTE(&placeable, 0, "Static");
    gff.WriteFieldBYTE(&placeable, 1, "Useable");
    gff.WriteFieldCResRef(&placeable, CResRef("demo_beacon_u"), "OnUsed");
    gff.WriteFieldFLOAT(&placeable, 0.0f, "Bearing");
    Position(gff, placeable, "X", "Y", "Z", 5.0f, 1.2f);
}

// The beacon's use: a roll of a die (language) told to the user in a
// sentence (GUI);
// the user's strength (creature query), standing with the guard
// (faction), whether the first door is locked (door); a drip (sound); the
// beacon turns (movement); the raider listens for "lit", which the beacon
// then says (object action), and the beacon barks its one-liner; the
// raider's AI raised to its highest level and the beacon kept updating
// always (AI state); the first player character's location kept in the
// global "G_Demo_Beacon"; and a talent of the user's, kept with the action
// that has the user use it on itself (combat action; the user is told so
// first, as a Psi class's bolt hurts), after which the user
// touches the beacon (a placeable: always a hit), the result kept in the
// global "G_Demo_Touch", and picks up the lesson pad lying by the beacon.
std::string DemoBeaconScript() {
    return jcsasm::AssembleOrEmpty(
        "CONST.S \"The beacon's die shows \"\nCONST.I 1\nACTION RollDice20 1\nACTION IntToString 1\nADD.SS\n"
        "CONST.S \".\"\nADD.SS\nACTION GetLastUsedBy 0\nACTION SendMessageToPC 2\n"
        "CONST.I 0\nACTION GetLastUsedBy 0\nACTION GetAbilityScore 2\nMOVSP -4\n"
        "CONST.I 0\nCONST.S \"demo_guard\"\nACTION GetObjectByTag 2\nACTION GetLastUsedBy 0\n"
        "ACTION GetReputation 2\nMOVSP -4\n"
        "CONST.I 0\nCONST.S \"door01\"\nACTION GetObjectByTag 2\nACTION GetLocked 1\nMOVSP -4\n"
        "CONST.S \"demo_drip1\"\nACTION PlaySound 1\n"
        "CONST.F 90.0\nACTION SetFacing 1\n"
        "CONST.I 1\nCONST.I 0\nCONST.S \"demo_raider\"\nACTION GetObjectByTag 2\nACTION SetListening 2\n"
        "CONST.I 1\nCONST.S \"**lit**\"\nCONST.I 0\nCONST.S \"demo_raider\"\nACTION GetObjectByTag 2\n"
        "ACTION SetListenString 3\n"
        "CONST.I 0\nCONST.S \"Beacon lit.\"\nACTION SpeakString 2\n"
        "CONST.S \"demo_bark\"\nACTION SpeakOneLinerConversation 1\n"
        "CONST.I 4\nCONST.I 0\nCONST.S \"demo_raider\"\nACTION GetObjectByTag 2\nACTION SetCreatureAILevel 2\n"
        "CONST.I 1\nCONST.I 0\nCONST.S \"beacon01\"\nACTION GetObjectByTag 2\nACTION ForceAlwaysUpdate 2\n"
        "ACTION GetFirstPC 0\nACTION GetLocation 1\nCONST.S \"G_Demo_Beacon\"\nACTION SetGlobalLocation 2\n"
        "CONST.S \"The beacon's light draws out your first power, and you turn it on yourself.\"\n"
        "ACTION GetLastUsedBy 0\nACTION SendMessageToPC 2\n"
        "ACTION GetLastUsedBy 0\nACTION GetLastUsedBy 0\nCONST.I 0\nACTION GetCreatureTalentByCategory 2\n"
        "STATE act 0 8\nACTION GetLastUsedBy 0\nACTION AssignCommand 2\nMOVSP -8\n"
        "CONST.I 1\nCONST.S \"G_Demo_Lit\"\nACTION IncrementGlobalNumber 2\nRETN\n"
        "act: ACTION ActionUseTalentOnObject 2\n"
        "CONST.I 0\nCONST.I 0\nCONST.S \"beacon01\"\nACTION GetObjectByTag 2\nACTION TouchAttackMelee 2\n"
        "CONST.S \"G_Demo_Touch\"\nACTION SetGlobalNumber 2\n"
        "CONST.I 0\nCONST.S \"demo_lesson\"\nACTION GetObjectByTag 2\nACTION PickUpItem 1\nRETN\n");
}

void AddTrigger(CResGFF& gff, CResList& list) {
    CResStruct trigger;
    gff.AddListElement(&trigger, &list, 1);
    gff.WriteFieldCQelString(&trigger, CQelString("trig01"), "Tag");
    gff.WriteFieldINT(&trigger, 1, "Type");
    gff.WriteFieldCResRef(&trigger, CResRef("demo2"), "LinkedToModule");
    gff.WriteFieldCQelString(&trigger, CQelString("wp_arrive"), "LinkedTo");
    gff.WriteFieldBYTE(&trigger, 2, "LinkedToFlags");
    Name(gff, trigger, "TransitionDestination", "Demo - Second module");
    // The party's leader walking in runs the click script (a party member
    // takes a transition as a click on it).
    gff.WriteFieldCResRef(&trigger, CResRef("demo_to_second"), "OnClick");
    Position(gff, trigger, "XPosition", "YPosition", "ZPosition", 2.0f, 2.0f);
    CResList geometry;
    gff.AddList(&geometry, &trigger, "Geometry");
    const float corners[4][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    for (const auto& c : corners) {
        CResStruct point;
        gff.AddListElement(&point, &geometry, 3);
        Position(gff, point, "PointX", "PointY", "PointZ", c[0], c[1]);
    }
}

void AddEncounter(CResGFF& gff, CResList& list) {
    CResStruct encounter;
    gff.AddListElement(&encounter, &list, 7);
    gff.WriteFieldCQelString(&encounter, CQelString("enc01"), "Tag");
    // The encounter sides with the player's foes, so the player sets it off.
    gff.WriteFieldDWORD(&encounter, kHostileFaction, "Faction");
    gff.WriteFieldBYTE(&encounter, 1, "Active");
    // One rat, whatever the random draws before the player arrives.
    gff.WriteFieldINT(&encounter, 1, "MaxCreatures");
    gff.WriteFieldINT(&encounter, 1, "RecCreatures");
    Position(gff, encounter, "XPosition", "YPosition", "ZPosition", 6.0f, 1.0f);
    CResList geometry;
    gff.AddList(&geometry, &encounter, "Geometry");
    const float corners[4][2] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    for (const auto& c : corners) {
        CResStruct point;
        gff.AddListElement(&point, &geometry, 1);
        Position(gff, point, "X", "Y", "Z", c[0], c[1]);
    }
    CResList spawns;
    gff.AddList(&spawns, &encounter, "SpawnPointList");
    for (float x : {7.0f, 8.0f}) {
        CResStruct point;
        gff.AddListElement(&point, &spawns, 2);
        Position(gff, point, "X", "Y", "Z", x, 2.0f);
        gff.WriteFieldFLOAT(&point, 0.0f, "Orientation");
    }
    CResList creatures;
    gff.AddList(&creatures, &encounter, "CreatureList");
    CResStruct creature;
    gff.AddListElement(&creature, &creatures, 0);
    gff.WriteFieldCResRef(&creature, CResRef("demo_rat"), "ResRef");
    gff.WriteFieldFLOAT(&creature, 1.0f, "CR");
}

// note: the waypoint's map note, shown on the area map (none for null).
void AddWaypoint(CResGFF& gff, CResList& list, const char* tag, float x, float y, const char* note = nullptr,
                 float facingX = 1.0f, float facingY = 0.0f) {
    CResStruct waypoint;
    gff.AddListElement(&waypoint, &list, 5);
    gff.WriteFieldCQelString(&waypoint, CQelString(tag), "Tag");
    if (note != nullptr) {
        gff.WriteFieldBYTE(&waypoint, 1, "HasMapNote");
        gff.WriteFieldBYTE(&waypoint, 1, "MapNoteEnabled");
        Name(gff, waypoint, "MapNote", note);
    }
    Position(gff, waypoint, "XPosition", "YPosition", "ZPosition", x, y);
    gff.WriteFieldFLOAT(&waypoint, facingX, "XOrientation");
    gff.WriteFieldFLOAT(&waypoint, facingY, "YOrientation");
    gff.WriteFieldFLOAT(&waypoint, 0.0f, "ZOrientation");
}

void AddSound(CResGFF& gff, CResList& list) {
    CResStruct sound;
    gff.AddListElement(&sound, &list, 6);
    gff.WriteFieldCQelString(&sound, CQelString("snd01"), "Tag");
    gff.WriteFieldBYTE(&sound, 1, "Active");
    gff.WriteFieldBYTE(&sound, 1, "Positional");
    gff.WriteFieldBYTE(&sound, 1, "Looping");
    gff.WriteFieldBYTE(&sound, 100, "Volume");
    gff.WriteFieldFLOAT(&sound, 1.0f, "MinDistance");
    gff.WriteFieldFLOAT(&sound, 10.0f, "MaxDistance");
    Position(gff, sound, "XPosition", "YPosition", "ZPosition", 12.0f, 7.0f);
    CResList sounds;
    gff.AddList(&sounds, &sound, "Sounds");
    CResStruct entry;
    gff.AddListElement(&entry, &sounds, 0);
    gff.WriteFieldCResRef(&entry, CResRef("demo_hum"), "Sound");
}

// The fields of a first-level creature of appearance row 1 (the demo's
// beast): its tag and name, a 10-point hit die and 8 hit points.
// The appearance rows of the demo's creatures: the beast every creature
// looks like, and the same beast for the foes, whose row names their own
// perception range (a saved creature keeps no range of its own: loaded, it
// sees by its appearance's row).
enum DemoLook : uint16_t { kLookBeast = 1, kLookFoe = 2 };

// A fighter's build: the strength behind its blows, its hit points and the
// challenge its kill is rated at.
struct DemoBuild {
    uint8_t strength = 12;
    int16_t hitPoints = 8;
    float challenge = 0.0f;
};

void CreatureFields(CResGFF& gff, CResStruct& s, const char* tag, const char* name, uint8_t dexterity = 12,
                    DemoLook look = kLookBeast, DemoBuild build = {}) {
    gff.WriteFieldCQelString(&s, CQelString(tag), "Tag");
    Name(gff, s, "FirstName", name);
    gff.WriteFieldWORD(&s, look, "Appearance_Type");
    gff.WriteFieldBYTE(&s, 2, "Race");
    gff.WriteFieldBYTE(&s, build.strength, "Str");
    gff.WriteFieldBYTE(&s, dexterity, "Dex");
    gff.WriteFieldBYTE(&s, 10, "Con");
    gff.WriteFieldSHORT(&s, build.hitPoints, "HitPoints");
    gff.WriteFieldSHORT(&s, build.hitPoints, "CurrentHitPoints");
    gff.WriteFieldFLOAT(&s, build.challenge, "ChallengeRating");
    CResList classes;
    CResStruct element;
    gff.AddList(&classes, &s, "ClassList");
    gff.AddListElement(&element, &classes, 2);
    gff.WriteFieldINT(&element, 0, "Class");
    gff.WriteFieldSHORT(&element, 1, "ClassLevel");
}

// The rows of the creature-speed table the creature files name.
enum DemoPace : uint8_t { kPaceParty = 0, kPaceTownsfolk = 2, kPaceRaider = 3, kPaceScurry = 4 };

// The perception-range rows creatures see by: the townsfolk's first row
// (a metre), and the foes' row (12 m), so that they notice the player
// coming up to them and the one who hits them.
enum DemoSight : uint8_t { kSightNear = 0, kSightFoe = 9 };

// The faction and pace fields of a creature the game runs: not a player's,
// seeing by the perception-range row.
void NonPlayerFields(CResGFF& gff, CResStruct& s, uint16_t faction, DemoPace pace, DemoSight sight = kSightNear) {
    gff.WriteFieldBYTE(&s, 0, "IsPC");
    gff.WriteFieldBYTE(&s, sight, "PerceptionRange");
    gff.WriteFieldWORD(&s, faction, "FactionID");
    gff.WriteFieldBYTE(&s, pace, "MovementRate");
}

// A creature of the first friendly faction standing in the first room,
// facing the player's entry.
void AddCreature(CResGFF& gff, CResList& list) {
    CResStruct creature;
    gff.AddListElement(&creature, &list, 4);
    CreatureFields(gff, creature, "demo_guard", "Guard");
    NonPlayerFields(gff, creature, kFriendlyFaction, kPaceTownsfolk);
    gff.WriteFieldCResRef(&creature, CResRef("demo_guard"), "Conversation");
    gff.WriteFieldCResRef(&creature, CResRef("demo_guard_d"), "ScriptDialogue");
    Position(gff, creature, "XPosition", "YPosition", "ZPosition", 8.5f, 7.0f);
    gff.WriteFieldFLOAT(&creature, -1.0f, "XOrientation");
    gff.WriteFieldFLOAT(&creature, 0.0f, "YOrientation");
    gff.WriteFieldFLOAT(&creature, 0.0f, "ZOrientation");
}

// A raider of the first hostile faction (the player's foe among the
// default factions), standing in a corner of the first room: a clumsy one
// (easy to hit), but he strikes back and takes a few blows, so that a
// player who does not fight back, or fights him worn down, loses.
void AddRaider(CResGFF& gff, CResList& list) {
    CResStruct creature;
    gff.AddListElement(&creature, &list, 4);
    CreatureFields(gff, creature, "demo_raider", "Raider", 3, kLookFoe,
                   {kRaiderStrength, kRaiderHitPoints, kRaiderChallenge});
    NonPlayerFields(gff, creature, kHostileFaction, kPaceRaider, kSightFoe);
    WriteFoeScripts(gff, creature);
    Position(gff, creature, "XPosition", "YPosition", "ZPosition", 4.0f, 8.0f);
    gff.WriteFieldFLOAT(&creature, -1.0f, "XOrientation");
    gff.WriteFieldFLOAT(&creature, 0.0f, "YOrientation");
    gff.WriteFieldFLOAT(&creature, 0.0f, "ZOrientation");
}

// The merchant who keeps the store: talking to him opens it for the
// speaker (his dialogue script), standing in the first room.
void AddMerchant(CResGFF& gff, CResList& list) {
    CResStruct creature;
    gff.AddListElement(&creature, &list, 4);
    CreatureFields(gff, creature, "demo_merchant", "Merchant");
    NonPlayerFields(gff, creature, kFriendlyFaction, kPaceTownsfolk);
    gff.WriteFieldCResRef(&creature, CResRef("demo_merch_d"), "ScriptDialogue");
    Position(gff, creature, "XPosition", "YPosition", "ZPosition", 7.5f, 8.0f);
    gff.WriteFieldFLOAT(&creature, -1.0f, "XOrientation");
    gff.WriteFieldFLOAT(&creature, 0.0f, "YOrientation");
    gff.WriteFieldFLOAT(&creature, 0.0f, "ZOrientation");
}

// The encounter's creature template.
std::string RatTemplate() {
    return Gff("UTC ", "V3.2", [](CResGFF& gff, CResStruct& top) {
        CreatureFields(gff, top, "demo_rat", "Rat", 12, kLookFoe);
        NonPlayerFields(gff, top, kHostileFaction, kPaceScurry, kSightFoe);
        WriteFoeScripts(gff, top);
    });
}

// The creature a spawn of a missing template falls back to.
std::string BadgerTemplate() {
    return Gff("UTC ", "V3.2", [](CResGFF& gff, CResStruct& top) {
        CreatureFields(gff, top, "vq_badger", "Badger", 12, kLookFoe);
        NonPlayerFields(gff, top, kHostileFaction, kPaceScurry, kSightFoe);
        WriteFoeScripts(gff, top);
    });
}

// The companion's experience: enough for her third level, which she takes
// by herself in the party once companions level up automatically.
void AddCompanionExperience(CResGFF& gff, CResStruct& top) {
    gff.WriteFieldDWORD(&top, 3000, "Experience");
}

// The companion the module makes available (party slot 0) when it loads.
// She keeps her own level outside the party too (no autobalance row: the
// demo's table scales nothing, and a creature of row 3, the default, would
// show a level one below its own), and has the companion's portrait (row 8
// of the portraits table).
std::string CompanionTemplate() {
    return Gff("UTC ", "V3.2", [](CResGFF& gff, CResStruct& top) {
        CreatureFields(gff, top, "demo_mira", "Mira");
        NonPlayerFields(gff, top, kFriendlyFaction, kPaceParty);
        AddCompanionExperience(gff, top);
        gff.WriteFieldBYTE(&top, 0, "MultiplierSet");
        gff.WriteFieldWORD(&top, 8, "PortraitId");
    });
}

// The visor (a head item of base item row 5 lending strength +2 and armour
// +1), as it lies in the area and as its template gives it.
void VisorFields(CResGFF& gff, CResStruct& visor) {
    gff.WriteFieldINT(&visor, 5, "BaseItem");
    gff.WriteFieldCQelString(&visor, CQelString("demo_visor"), "Tag");
    Name(gff, visor, "LocalizedName", "Visor");
    Name(gff, visor, "DescIdentified", "A visor that steadies the wearer.");
    gff.WriteFieldDWORD(&visor, 50, "AddCost");
    gff.WriteFieldBYTE(&visor, 1, "Identified");
    CResList properties;
    gff.AddList(&properties, &visor, "PropertiesList");
    // Ability bonus (type 0) to strength (subtype 0), +2; armour bonus
    // (type 1), +1: both priced by cost table 1.
    const uint16_t lent[2][3] = {{0, 0, 2}, {1, 0, 1}};
    for (const auto& [type, subtype, value] : lent) {
        CResStruct property;
        gff.AddListElement(&property, &properties, 0);
        gff.WriteFieldWORD(&property, type, "PropertyName");
        gff.WriteFieldWORD(&property, subtype, "Subtype");
        gff.WriteFieldBYTE(&property, 1, "CostTable");
        gff.WriteFieldWORD(&property, value, "CostValue");
        gff.WriteFieldBYTE(&property, 255, "Param1");
        gff.WriteFieldBYTE(&property, 255, "Param1Value");
    }
}

std::string VisorTemplate() {
    return Gff("UTI ", "V3.2", [](CResGFF& gff, CResStruct& top) { VisorFields(gff, top); });
}

// The lesson pad (a datapad whose one use casts the lesson power) and the
// visor (a head item of base item row 5 lending strength +2 and armour +1),
// lying either side of the beacon.
void AddLessonPadAndVisor(CResGFF& gff, CResList& list) {
    CResStruct pad;
    gff.AddListElement(&pad, &list, 0);
    gff.WriteFieldINT(&pad, 1, "BaseItem");
    gff.WriteFieldCQelString(&pad, CQelString("demo_lesson"), "Tag");
    Name(gff, pad, "LocalizedName", "Lesson pad");
    Name(gff, pad, "DescIdentified", "A course of lessons. Reading it teaches a great deal at once.");
    gff.WriteFieldDWORD(&pad, 10, "AddCost");
    gff.WriteFieldBYTE(&pad, 1, "Identified");
    CResList padProperties;
    CResStruct lesson;
    gff.AddList(&padProperties, &pad, "PropertiesList");
    gff.AddListElement(&lesson, &padProperties, 0);
    gff.WriteFieldWORD(&lesson, 10, "PropertyName");
    gff.WriteFieldWORD(&lesson, static_cast<uint16_t>(DemoLessonPower()), "Subtype");
    gff.WriteFieldBYTE(&lesson, 0, "CostTable");
    gff.WriteFieldWORD(&lesson, 1, "CostValue");
    gff.WriteFieldBYTE(&lesson, 255, "Param1");
    gff.WriteFieldBYTE(&lesson, 255, "Param1Value");
    gff.WriteFieldBYTE(&lesson, 1, "Useable");
    gff.WriteFieldBYTE(&lesson, 255, "UsesPerDay");
    Position(gff, pad, "XPosition", "YPosition", "ZPosition", 5.4f, 1.8f);

    CResStruct visor;
    gff.AddListElement(&visor, &list, 0);
    VisorFields(gff, visor);
    Position(gff, visor, "XPosition", "YPosition", "ZPosition", 4.6f, 1.8f);
}

// An item lying in the area, read in place.
void AddItem(CResGFF& gff, CResList& list) {
    CResStruct item;
    gff.AddListElement(&item, &list, 0);
    gff.WriteFieldINT(&item, 0, "BaseItem");
    gff.WriteFieldCQelString(&item, CQelString("demo_cell"), "Tag");
    Name(gff, item, "LocalizedName", "Power cell");
    Name(gff, item, "DescIdentified", "A charged power cell.");
    gff.WriteFieldWORD(&item, 3, "StackSize");
    gff.WriteFieldDWORD(&item, 25, "AddCost");
    Position(gff, item, "XPosition", "YPosition", "ZPosition", 6.0f, 6.0f);
}

// A merchant whose stock holds the medical pack endless and the stim pack
// as a counted item; its open script counts its openings.
void AddStore(CResGFF& gff, CResList& list) {
    CResStruct store;
    gff.AddListElement(&store, &list, 11);
    gff.WriteFieldCQelString(&store, CQelString("demo_store"), "Tag");
    Name(gff, store, "LocName", "Demo merchant");
    gff.WriteFieldINT(&store, 60, "MarkDown");
    gff.WriteFieldINT(&store, 120, "MarkUp");
    gff.WriteFieldBYTE(&store, 3, "BuySellFlag");
    gff.WriteFieldCResRef(&store, CResRef("demo_store_o"), "OnOpenStore");
    Position(gff, store, "XPosition", "YPosition", "ZPosition", 16.0f, 8.0f);
    CResList items;
    gff.AddList(&items, &store, "ItemList");
    for (uint32_t i = 0; i < 2; ++i) {
        CResStruct item;
        gff.AddListElement(&item, &items, i);
        gff.WriteFieldCResRef(&item, CResRef(i == 0 ? "demo_medpac" : "demo_stim"), "InventoryRes");
        gff.WriteFieldBYTE(&item, i == 0 ? 1 : 0, "Infinite");
    }
    CResStruct sidearm;
    gff.AddListElement(&sidearm, &items, 2);
    gff.WriteFieldCResRef(&sidearm, CResRef("demo_sidearm"), "InventoryRes");
}

// The item property that casts the power on the item's user, spent with
// its use (charge kind 1: one use, the item, or one of its stack, goes).
void UseOncePower(CResGFF& gff, CResStruct& item, int power) {
    CResList properties;
    CResStruct cast;
    gff.AddList(&properties, &item, "PropertiesList");
    gff.AddListElement(&cast, &properties, 0);
    gff.WriteFieldWORD(&cast, 10, "PropertyName");
    gff.WriteFieldWORD(&cast, static_cast<uint16_t>(power), "Subtype");
    gff.WriteFieldBYTE(&cast, 0, "CostTable");
    gff.WriteFieldWORD(&cast, 1, "CostValue");
    gff.WriteFieldBYTE(&cast, 255, "Param1");
    gff.WriteFieldBYTE(&cast, 255, "Param1Value");
    gff.WriteFieldBYTE(&cast, 1, "Useable");
    gff.WriteFieldBYTE(&cast, 255, "UsesPerDay");
}

// An item template of the merchant's medical goods: the medical pack (base
// item 2, a medical item) heals its user, the stim pack (base item 6)
// quickens its user; each is used up.
std::string MedicalTemplate(const char* tag, const char* name, const char* description, int baseItem, int power) {
    return Gff("UTI ", "V3.2", [tag, name, description, baseItem, power](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldINT(&top, baseItem, "BaseItem");
        gff.WriteFieldCQelString(&top, CQelString(tag), "Tag");
        Name(gff, top, "LocalizedName", name);
        Name(gff, top, "Description", description);
        gff.WriteFieldDWORD(&top, 40, "AddCost");
        gff.WriteFieldBYTE(&top, 1, "Dropable");
        UseOncePower(gff, top, power);
    });
}

// The pistol the merchant sells, a weapon to equip.
std::string SidearmTemplate() {
    return Gff("UTI ", "V3.2", [](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldINT(&top, 3, "BaseItem");
        gff.WriteFieldCQelString(&top, CQelString("demo_sidearm"), "Tag");
        Name(gff, top, "LocalizedName", "Sidearm");
        Name(gff, top, "DescIdentified", "A plain sidearm: equip it in a hand to fire it.");
        gff.WriteFieldDWORD(&top, 20, "AddCost");
        gff.WriteFieldBYTE(&top, 1, "Identified");
        gff.WriteFieldBYTE(&top, 1, "Dropable");
    });
}

// The energy blade the player starts with (base item row 8, one of the
// rules' three energy-blade rows).
std::string BladeTemplate() {
    return Gff("UTI ", "V3.2", [](CResGFF& gff, CResStruct& top) {
        gff.WriteFieldINT(&top, 8, "BaseItem");
        gff.WriteFieldCQelString(&top, CQelString("demo_blade"), "Tag");
        Name(gff, top, "LocalizedName", "Energy blade");
        Name(gff, top, "DescIdentified", "A blade of light that hums as it swings.");
        gff.WriteFieldDWORD(&top, 30, "AddCost");
        gff.WriteFieldBYTE(&top, 1, "Identified");
        gff.WriteFieldBYTE(&top, 1, "Dropable");
    });
}

// A sequence of two drips in random order, a pause of 2 to 4 s between
// them, the volume and pitch varied a little.
void AddDrips(CResGFF& gff, CResList& list) {
    CResStruct sound;
    gff.AddListElement(&sound, &list, 6);
    gff.WriteFieldCQelString(&sound, CQelString("snd02"), "Tag");
    gff.WriteFieldBYTE(&sound, 1, "Active");
    gff.WriteFieldBYTE(&sound, 1, "Positional");
    gff.WriteFieldBYTE(&sound, 0, "Looping");
    gff.WriteFieldBYTE(&sound, 1, "Continuous");
    gff.WriteFieldBYTE(&sound, 1, "Random");
    gff.WriteFieldBYTE(&sound, 100, "Volume");
    gff.WriteFieldBYTE(&sound, 15, "VolumeVrtn");
    gff.WriteFieldFLOAT(&sound, 0.1f, "PitchVariation");
    gff.WriteFieldDWORD(&sound, 3000, "Interval");
    gff.WriteFieldDWORD(&sound, 1000, "IntervalVrtn");
    gff.WriteFieldFLOAT(&sound, 1.0f, "MinDistance");
    gff.WriteFieldFLOAT(&sound, 12.0f, "MaxDistance");
    Position(gff, sound, "XPosition", "YPosition", "ZPosition", 4.0f, 3.0f);
    CResList sounds;
    gff.AddList(&sounds, &sound, "Sounds");
    for (const char* name : {"demo_drip1", "demo_drip2"}) {
        CResStruct entry;
        gff.AddListElement(&entry, &sounds, 0);
        gff.WriteFieldCResRef(&entry, CResRef(name), "Sound");
    }
}

// The area's music and ambience: rows of "AmbientMusic" and "AmbientSound",
// the pause between music plays and the loops' volumes.
void AddAreaProperties(CResGFF& gff, CResStruct& top) {
    CResStruct properties;
    gff.AddStructToStruct(&properties, &top, "AreaProperties", 100);
    gff.WriteFieldINT(&properties, 8000, "MusicDelay");
    gff.WriteFieldINT(&properties, 2, "MusicDay");
    gff.WriteFieldINT(&properties, 3, "MusicNight");
    gff.WriteFieldINT(&properties, 1, "MusicBattle");
    gff.WriteFieldINT(&properties, 1, "AmbientSndDay");
    gff.WriteFieldINT(&properties, 2, "AmbientSndNight");
    gff.WriteFieldINT(&properties, 60, "AmbientSndDayVol");
    gff.WriteFieldINT(&properties, 60, "AmbientSndNitVol");
}

// The area's one placeable camera (id 1), the gate camera: 1.7 m over the
// first room's west side, looking east-north-east and 12 degrees down,
// along the player's way in past the guard to the gate, so that it shows
// the player, the guard beyond and the gate beside the door. Its
// orientation is the view's own (heading -70 degrees, pitch 78, where 90
// looks level), so its pitch adds nothing.
void AddPlaceableCamera(CResGFF& gff, CResStruct& top) {
    CResList cameras;
    gff.AddList(&cameras, &top, "CameraList");
    CResStruct camera;
    gff.AddListElement(&camera, &cameras, 14);
    gff.WriteFieldINT(&camera, 1, "CameraID");
    gff.WriteFieldVector(&camera, Vector(1.5f, 3.5f, 0.0f), "Position");
    gff.WriteFieldQuaternion(&camera, Quaternion(0.6366006f, 0.5155091f, -0.3609634f, -0.4457528f), "Orientation");
    gff.WriteFieldFLOAT(&camera, 0.0f, "Pitch");
    gff.WriteFieldFLOAT(&camera, 1.7f, "Height");
    gff.WriteFieldFLOAT(&camera, 50.0f, "FieldOfView");
    gff.WriteFieldFLOAT(&camera, 4.0f, "MicRange");
}

std::string ObjectList() {
    return Gff("GIT ", "V3.2", [](CResGFF& gff, CResStruct& top) {
        AddAreaProperties(gff, top);
        AddPlaceableCamera(gff, top);
        CResList list;
        gff.AddList(&list, &top, "Creature List");
        AddCreature(gff, list);
        AddRaider(gff, list);
        AddMerchant(gff, list);
        gff.AddList(&list, &top, "Door List");
        AddDoor(gff, list, "door01", "door02", "Door by the west wall", 10.0f, 5.0f);
        AddDoor(gff, list, "door02", "door01", "Door between the rooms", 3.0f, 9.0f);
        gff.AddList(&list, &top, "Placeable List");
        AddPlaceable(gff, list);
        AddLocker(gff, list);
        AddTorch(gff, list);
        AddCardTable(gff, list);
        AddWorkbench(gff, list);
        AddLabStation(gff, list);
        AddTerminal(gff, list);
        AddRaceGate(gff, list);
        AddBeacon(gff, list);
        gff.AddList(&list, &top, "TriggerList");
        AddTrigger(gff, list);
        gff.AddList(&list, &top, "Encounter List");
        AddEncounter(gff, list);
        gff.AddList(&list, &top, "WaypointList");
        AddWaypoint(gff, list, "wp_start", 5.0f, 5.0f);
        AddWaypoint(gff, list, "wp_east", 18.0f, 8.0f);
        // The race ends beside the gate, north of it and facing the room
        // (the raider's way): the follow camera behind the player has the
        // room's width up to the east wall, clear of the gate.
        AddWaypoint(gff, list, "wp_race_back", 11.2f, 8.2f, nullptr, -1.0f, 0.0f);
        // The trigger to the second module takes no click and no Tab: the
        // area map names the corner it lies in (the note stands in it, on
        // the explored grid's point of the start, so the map shows it from
        // the first moment).
        AddWaypoint(gff, list, "wp_to_second", 3.8f, 3.8f, "Way to the second module: walk into this corner");
        gff.AddList(&list, &top, "SoundList");
        AddSound(gff, list);
        AddDrips(gff, list);
        gff.AddList(&list, &top, "List");
        AddItem(gff, list);
        AddWorkbenchGoods(gff, list);
        AddLessonPadAndVisor(gff, list);
        gff.AddList(&list, &top, "StoreList");
        AddStore(gff, list);
    });
}

// The second module's area: one room, the waypoint the transition arrives
// at and the waypoint of the area map's note.
std::string SecondObjectList() {
    return Gff("GIT ", "V3.2", [](CResGFF& gff, CResStruct& top) {
        CResList list;
        gff.AddList(&list, &top, "WaypointList");
        AddWaypoint(gff, list, "wp_arrive", 7.0f, 4.0f);
        // The area map's note, where the party enters.
        AddWaypoint(gff, list, "wp_landing", 3.0f, 3.0f, "Landing site");
        // A mine of the player's foes (traps row 0), a 1 m square by the
        // west wall, in reach of a player who stands at the module's entry.
        gff.AddList(&list, &top, "TriggerList");
        CResStruct mine;
        gff.AddListElement(&mine, &list, 1);
        gff.WriteFieldCQelString(&mine, CQelString("demo_mine"), "Tag");
        gff.WriteFieldINT(&mine, 2, "Type");
        gff.WriteFieldBYTE(&mine, 0, "TrapType");
        gff.WriteFieldBYTE(&mine, 1, "TrapDetectable");
        gff.WriteFieldBYTE(&mine, 1, "TrapDisarmable");
        gff.WriteFieldBYTE(&mine, 1, "TrapOneShot");
        gff.WriteFieldDWORD(&mine, kHostileFaction, "Faction");
        Position(gff, mine, "XPosition", "YPosition", "ZPosition", 1.0f, 5.0f);
        CResList mineGeometry;
        gff.AddList(&mineGeometry, &mine, "Geometry");
        for (const auto& c : {std::array<float, 2>{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
            CResStruct point;
            gff.AddListElement(&point, &mineGeometry, 3);
            Position(gff, point, "PointX", "PointY", "PointZ", c[0], c[1]);
        }
        // The way home: a square in the far corner whose enter script takes
        // the party back to the first module behind a movie.
        CResStruct trigger;
        gff.AddListElement(&trigger, &list, 1);
        gff.WriteFieldCQelString(&trigger, CQelString("trig_home"), "Tag");
        gff.WriteFieldINT(&trigger, 0, "Type");
        gff.WriteFieldCResRef(&trigger, CResRef("demo_home"), "ScriptOnEnter");
        Position(gff, trigger, "XPosition", "YPosition", "ZPosition", 8.0f, 8.0f);
        CResList geometry;
        gff.AddList(&geometry, &trigger, "Geometry");
        const float corners[4][2] = {{0, 0}, {1.5f, 0}, {1.5f, 1.5f}, {0, 1.5f}};
        for (const auto& c : corners) {
            CResStruct point;
            gff.AddListElement(&point, &geometry, 3);
            Position(gff, point, "PointX", "PointY", "PointZ", c[0], c[1]);
        }
        gff.AddList(&list, &top, "Placeable List");
        AddSecondRoomPlaceables(gff, list);
    });
}

qeltest::WalkmeshNode Panel(const std::string& name, const std::vector<qeltest::WalkmeshVertex>& verts) {
    qeltest::WalkmeshNode mesh;
    mesh.header = "trimesh " + name;
    mesh.hasPosition = true;
    mesh.vertsKeyword = "vertices";
    mesh.verts = verts;
    mesh.faces = {{0, 1, 2, kWall}, {0, 2, 3, kWall}};
    return mesh;
}

std::string ModelText(const std::string& model, std::vector<qeltest::WalkmeshNode> nodes) {
    qeltest::WalkmeshText text;
    text.model = model;
    text.indent = "\t";
    text.nodes = std::move(nodes);
    return qeltest::WriteWalkmeshText(text);
}

// A wall 2 m wide across y and 2 m high, centred on the placeable.
std::string ChestWalkmesh() {
    return ModelText("demochest", {Panel("demochest_pwk", {{0, -1, 0}, {0, 1, 0}, {0, 1, 2}, {0, -1, 2}})});
}

// One file per door state, each holding all three states: closed, a 2 m
// leaf across y; open, the leaf swung along x to either side.
std::string DoorWalkmesh() {
    return ModelText("demodoor", {Panel("dd_DWK_wg_closed", {{0, -1, 0}, {0, 1, 0}, {0, 1, 2.5f}, {0, -1, 2.5f}}),
                                  Panel("dd_DWK_wg_open1", {{0, 1, 0}, {2, 1, 0}, {2, 1, 2.5f}, {0, 1, 2.5f}}),
                                  Panel("dd_DWK_wg_open2", {{0, 1, 0}, {-2, 1, 0}, {-2, 1, 2.5f}, {0, 1, 2.5f}})});
}

// The race's result as the player's bark tells it (the demo's talk table).
constexpr int kRaceCleanText = 136320;
constexpr int kRaceBumpedText = 136321;

// The demo module's enter script: gives the player the demo's powers,
// counts the visits in a global number (giving the player 200 credits and
// the energy blade, without a feedback line, on the first), tells the
// player the race's result on a later frame once back from a lap
// (G_Demo_RaceDone, cleared then: in the messages the lap run and how
// often the block slowed the vehicle, on the screen a bark over the
// player, a clean lap or the block hit, which does not pause the game;
// two seconds in, once the area has faded in), opens the welcome quest of
// the journal, and counts the visits once more in a delayed action that
// the module runs on a later frame.
std::string EnterScript() {
    return jcsasm::AssembleOrEmpty(
        DemoPowerGrants() + "CONST.I 1\nCONST.S \"G_Demo_Visits\"\nACTION IncrementGlobalNumber 2\n"
        "CONST.S \"G_Demo_RaceDone\"\nACTION GetGlobalNumber 1\nCONST.I 1\nEQ.II\nJZ raced\n"
        "CONST.I 0\nCONST.S \"G_Demo_RaceDone\"\nACTION SetGlobalNumber 2\n"
        "STATE told 0 0\nCONST.F 2.0\nACTION DelayCommand 2\n"
        "raced: "
        // On the first visit the player gets 200 credits to spend.
        "CONST.S \"G_Demo_Visits\"\nACTION GetGlobalNumber 1\nCONST.I 1\nEQ.II\nJZ purse\n"
        "CONST.I 200\nACTION GetFirstPC 0\nACTION GiveGoldToCreature 2\n"
        "CONST.I 1\nCONST.I 1\nACTION GetFirstPC 0\nCONST.S \"demo_blade\"\nACTION CreateItemOnObject 4\nMOVSP -4\n"
        "purse: "
        "CONST.I 0\nCONST.I 10\nCONST.S \"demo_welcome\"\nACTION AddJournalQuestEntry 3\n"
        "STATE delayed 0 0\nCONST.F 0.0\nACTION DelayCommand 2\nRETN\n"
        "delayed: CONST.I 1\nCONST.S \"G_Demo_Delayed\"\nACTION IncrementGlobalNumber 2\nRETN\n"
        "told: CONST.S \"Race over: lap run. Bumps into the block: \"\n"
        "CONST.S \"G_Demo_RaceBumps\"\nACTION GetGlobalNumber 1\nACTION IntToString 1\nADD.SS\n"
        "ACTION GetFirstPC 0\nACTION SendMessageToPC 2\n"
        "CONST.S \"G_Demo_RaceBumps\"\nACTION GetGlobalNumber 1\nCONST.I 0\nEQ.II\nJZ bumped\n"
        "CONST.I " + std::to_string(kRaceCleanText) + "\nACTION GetFirstPC 0\nACTION BarkString 2\nRETN\n"
        "bumped: CONST.I " + std::to_string(kRaceBumpedText) + "\nACTION GetFirstPC 0\nACTION BarkString 2\nRETN\n");
}

// The journal definition: the welcome quest with its first state.
std::string JournalDefinition() {
    return Gff("JRL ", "V2.0", [](CResGFF& gff, CResStruct& top) {
        CResList categories;
        CResStruct category;
        gff.AddList(&categories, &top, "Categories");
        gff.AddListElement(&category, &categories, 0);
        gff.WriteFieldCQelString(&category, CQelString("demo_welcome"), "Tag");
        Name(gff, category, "Name", "Welcome");
        gff.WriteFieldDWORD(&category, 1, "Priority");
        CResList entries;
        CResStruct entry;
        gff.AddList(&entries, &category, "EntryList");
        gff.AddListElement(&entry, &entries, 0);
        gff.WriteFieldDWORD(&entry, 10, "ID");
        Name(gff, entry, "Text",
             "You have reached the demo area. The way on to the second module is the corner behind you, "
             "as the area map shows.");
        // The datapad's notes, once it is read.
        CResStruct notes;
        gff.AddListElement(&notes, &categories, 1);
        gff.WriteFieldCQelString(&notes, CQelString("demo_notes"), "Tag");
        Name(gff, notes, "Name", "The demo's notes");
        gff.WriteFieldDWORD(&notes, 2, "Priority");
        CResList noteEntries;
        CResStruct read;
        gff.AddList(&noteEntries, &notes, "EntryList");
        gff.AddListElement(&read, &noteEntries, 0);
        gff.WriteFieldDWORD(&read, 10, "ID");
        Name(gff, read, "Text", "You read the notes on the datapad from the locker.");
    });
}

// A mesh node's bounds over its positions (x, y, z per vertex): the box,
// the radius of the sphere round the box's centre, that centre, and full
// diffuse and ambient colours.
void SetMeshBounds(qeltest::ModelWriter& model, uint32_t mesh, const std::vector<float>& positions) {
    float lo[3] = {1e9f, 1e9f, 1e9f};
    float hi[3] = {-1e9f, -1e9f, -1e9f};
    for (size_t i = 0; i + 2 < positions.size(); i += 3) {
        for (size_t k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], positions[i + k]);
            hi[k] = std::max(hi[k], positions[i + k]);
        }
    }
    const float centre[3] = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    const float radius = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                   (hi[2] - lo[2]) * (hi[2] - lo[2])) /
                         2;
    const float bounds[16] = {lo[0], lo[1], lo[2], hi[0], hi[1], hi[2], radius, centre[0],
                              centre[1], centre[2], 1, 1, 1, 1, 1, 1};
    for (uint32_t i = 0; i < 16; ++i) {
        model.F32(mesh + 100 + 4 * i, bounds[i]);
    }
}

}  // namespace

// Meshes by default, of 32-byte vertex records.
uint32_t AddTexturedMesh(qeltest::ModelWriter& model, uint32_t parent, int nameIndex, const char* texture,
                         const std::vector<MeshVertex>& verts, const std::vector<uint16_t>& triangles,
                         uint16_t kind = qeltest::ModelWriter::kMesh, uint32_t stride = 32) {
    const uint32_t mesh = model.AddNode(kind, 0, parent, nameIndex);
    std::vector<float> positions;
    for (const MeshVertex& v : verts) {
        positions.insert(positions.end(), {v.x, v.y, v.z});
    }
    const size_t first = model.Vertex().size();
    model.SetMeshVertices(mesh, positions, stride);
    for (size_t i = 0; i < verts.size(); ++i) {
        const float rest[5] = {verts[i].nx, verts[i].ny, verts[i].nz, verts[i].u, verts[i].v};
        std::memcpy(&model.Vertex()[first + stride * i + 12], rest, sizeof rest);
    }
    model.U32(mesh + 336, 0x23);  // position, normal, texture coordinates 0
    model.U32(mesh + 344, 12);
    model.U32(mesh + 352, 24);
    model.U16(mesh + 386, 1);
    model.Text(mesh + 168, texture);
    model.SetStrips(mesh, {triangles});
    std::vector<std::vector<uint16_t>> faces;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        faces.push_back({triangles[i], triangles[i + 1], triangles[i + 2]});
    }
    model.SetFaces(mesh, faces, positions);
    SetMeshBounds(model, mesh, positions);
    return mesh;
}

void PlaceNode(qeltest::ModelWriter& model, uint32_t node, const Vector& at, const Quaternion& turn) {
    const float header[7] = {at.x, at.y, at.z, turn.w, turn.x, turn.y, turn.z};
    for (uint32_t i = 0; i < 7; ++i) {
        model.F32(node + 16 + 4 * i, header[i]);
    }
    model.SetControllers(node, {{8, -1, 1, 0, 1, 3}, {20, -1, 1, 4, 5, 4}},
                         {0.0f, at.x, at.y, at.z, 0.0f, turn.x, turn.y, turn.z, turn.w});
}

namespace {

// An upright quad from (x0, y0) to (x1, y1), height h, seen from the side
// its normal (nx, ny) points to; the texture repeats every 2 m.
void AddWall(std::vector<MeshVertex>& verts, std::vector<uint16_t>& triangles, float x0, float y0, float x1,
             float y1, float h, float nx, float ny) {
    const uint16_t base = static_cast<uint16_t>(verts.size());
    const float length = std::hypot(x1 - x0, y1 - y0) / 2;
    verts.push_back({x0, y0, 0, nx, ny, 0, 0, 0});
    verts.push_back({x1, y1, 0, nx, ny, 0, length, 0});
    verts.push_back({x1, y1, h, nx, ny, 0, length, h / 2});
    verts.push_back({x0, y0, h, nx, ny, 0, 0, h / 2});
    // Counter-clockwise seen from the normal's side.
    const bool flip = (x1 - x0) * ny - (y1 - y0) * nx > 0;
    if (flip) {
        triangles.insert(triangles.end(), {base, uint16_t(base + 2), uint16_t(base + 1), base, uint16_t(base + 3),
                                           uint16_t(base + 2)});
    } else {
        triangles.insert(triangles.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
                                           uint16_t(base + 3)});
    }
}

// A box from lo to hi with every face outward.
void AddBox(std::vector<MeshVertex>& verts, std::vector<uint16_t>& triangles, const float lo[3], const float hi[3]) {
    struct Face {
        float n[3];
    };
    const Face faces[6] = {{{1, 0, 0}}, {{-1, 0, 0}}, {{0, 1, 0}}, {{0, -1, 0}}, {{0, 0, 1}}, {{0, 0, -1}}};
    for (const Face& f : faces) {
        // The face's axis, and two others spanning it counter-clockwise.
        const int axis = f.n[0] != 0 ? 0 : f.n[1] != 0 ? 1 : 2;
        const float sign = f.n[axis];
        const int a = (axis + 1) % 3;
        const int b = (axis + 2) % 3;
        const uint16_t base = static_cast<uint16_t>(verts.size());
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners) {
            float p[3];
            p[axis] = sign > 0 ? hi[axis] : lo[axis];
            p[a] = c[0] > 0 ? hi[a] : lo[a];
            p[b] = c[1] > 0 ? hi[b] : lo[b];
            verts.push_back({p[0], p[1], p[2], f.n[0], f.n[1], f.n[2], c[0], c[1]});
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

// A light model of the interface's 3D views with camera hooks at the
// points, each looking along -x at a figure that stands at the origin facing
// +x (a camera looks along its -z: its -z along -x, its +y up). It has no
// vertices, so no vertex file.
DemoModuleFile GuiCameraHookModel(const std::string& name, const std::vector<const char*>& hooks, const Vector& at) {
    qeltest::ModelWriter model(name);
    const uint32_t root = model.AddNode(qeltest::ModelWriter::kBase, 0, 0, model.AddName(name));
    std::vector<uint32_t> children;
    for (const char* hook : hooks) {
        children.push_back(model.AddNode(qeltest::ModelWriter::kBase, 0, root, model.AddName(hook)));
        PlaceNode(model, children.back(), at, Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
    }
    model.SetChildren(root, children);
    model.SetRoot(0, root);
    return {"override/" + name + ".mdl", model.ModelFile()};
}

// The interface's 3D views (the character sheet, the level-up screen and the
// character generation screens) spawn the room "gui3D_room", which brings
// their light, an ambient light of 0.8 over the figure that lights
// creatures, and add a light model that carries the camera's hooks:
// "charrec_light" for the sheet, the level-up and the main generation
// screen, 4 m in front of the figure and 0.45 m under its head (those views
// raise the camera by the figure's head height); "cgbody_light" for the
// class selection, 4 m in front and 0.3 m up; "cghead_light" for the
// portrait step, its "camerahookm" and "camerahookf" 2.5 m in front at the
// figure's feet (that view moves the camera back by the figure's head
// height). The room has no vertices, so no vertex file.
std::vector<DemoModuleFile> GuiSceneFiles() {
    qeltest::ModelWriter room("gui3D_room");
    const uint32_t roomRoot = room.AddNode(qeltest::ModelWriter::kBase, 0, 0, room.AddName("gui3D_room"));
    const uint32_t ambient =
        room.AddNode(qeltest::ModelWriter::kLight, 0, roomRoot, room.AddName("gui3D_room_ambient"));
    room.F32(ambient + 24, 3.0f);
    room.U32(ambient + 148, 1);  // ambient only
    room.U32(ambient + 152, 1);  // dynamic
    room.U32(ambient + 156, 1);  // lights the creatures
    room.SetControllers(ambient, {{76, -1, 1, 0, 1, 3}, {88, -1, 1, 4, 5, 1}}, {0.0f, 0.8f, 0.8f, 0.8f, 0.0f, 12.0f});
    room.SetChildren(roomRoot, {ambient});
    room.SetRoot(0, roomRoot);
    return {{"override/gui3d_room.mdl", room.ModelFile()},
            GuiCameraHookModel("charrec_light", {"camerahook"}, Vector(4.0f, 0.0f, -0.45f)),
            GuiCameraHookModel("cgbody_light", {"camerahook"}, Vector(4.0f, 0.0f, 0.3f)),
            GuiCameraHookModel("cghead_light", {"camerahookm", "camerahookf"}, Vector(2.5f, 0.0f, 0.0f))};
}

void PushModel(std::vector<CapsuleEntry>& entries, const std::string& name, qeltest::ModelWriter& model) {
    entries.push_back({name, kTypeMdl, model.ModelFile()});
    entries.push_back({name, kTypeMdx, model.VertexFile()});
}

// A light 4.5 m over the first room, beyond the workbench from the player's
// start, that casts the shadows of the objects under it towards the start: a
// dim static light that also lights the creatures.
uint32_t AddShadowLight(qeltest::ModelWriter& room, uint32_t root, int nameIndex) {
    const uint32_t light = room.AddNode(qeltest::ModelWriter::kLight, 0, root, nameIndex);
    const Vector at(4.0f, 8.5f, 4.5f);
    room.F32(light + 16, at.x);
    room.F32(light + 20, at.y);
    room.F32(light + 24, at.z);
    room.U32(light + 144, 1);  // priority
    room.U32(light + 156, 1);  // affects dynamic objects
    room.U32(light + 160, 1);  // casts shadows
    // Its place (the part's world position comes from its position key),
    // colour and reach.
    room.SetControllers(light, {{8, -1, 1, 0, 1, 3}, {76, -1, 1, 4, 5, 3}, {88, -1, 1, 8, 9, 1}},
                        {0.0f, at.x, at.y, at.z, 0.0f, 0.2f, 0.2f, 0.2f, 0.0f, 12.0f});
    return light;
}

// A room model for the renderer: a 10 m floor with the patterned floor
// texture, 6 m walls on the sides away from the other room (openSide 1:
// open to +x, -1: open to -x, 0: closed), and the walkable box-tree mesh
// over the floor, whose faces are floor, so that grass grows on them; with
// shadowLight, the shadow-casting light.
void AddRoomModel(std::vector<CapsuleEntry>& entries, const std::string& name, int openSide,
                  bool shadowLight = false) {
    const float kWallHeight = 6.0f;
    qeltest::ModelWriter room(name);
    const int rootName = room.AddName(name);
    const int floorName = room.AddName(name + "_floor");
    const int wallName = room.AddName(name + "_wall");
    const int walkName = room.AddName(name + "_walk");
    const int lightName = room.AddName(name + "_light");
    const uint32_t root = room.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    const std::vector<float> corners = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    const uint32_t floor = AddTexturedMesh(room, root, floorName, "demo_floor",
                                           {{0, 0, 0, 0, 0, 1, 0, 0},
                                            {10, 0, 0, 0, 0, 1, 5, 0},
                                            {10, 10, 0, 0, 0, 1, 5, 5},
                                            {0, 10, 0, 0, 0, 1, 0, 5}},
                                           {0, 1, 2, 0, 2, 3});
    std::vector<MeshVertex> verts;
    std::vector<uint16_t> triangles;
    AddWall(verts, triangles, 0, 0, 10, 0, kWallHeight, 0, 1);
    AddWall(verts, triangles, 0, 10, 10, 10, kWallHeight, 0, -1);
    if (openSide >= 0) {
        AddWall(verts, triangles, 0, 0, 0, 10, kWallHeight, 1, 0);
    }
    if (openSide <= 0) {
        AddWall(verts, triangles, 10, 0, 10, 10, kWallHeight, -1, 0);
    }
    const uint32_t walls = AddTexturedMesh(room, root, wallName, "demo_wall", verts, triangles);
    // Static lighting: the room's meshes glow at 0.8 of full strength, and an
    // ambient light 2.5 m over the room's middle adds to them.
    for (uint32_t mesh : {floor, walls}) {
        room.SetControllers(mesh, {{100, -1, 1, 0, 1, 3}}, {0.0f, 0.8f, 0.8f, 0.8f});
    }
    const uint32_t light = room.AddNode(qeltest::ModelWriter::kLight, 0, root, lightName);
    room.F32(light + 16, 5.0f);
    room.F32(light + 20, 5.0f);
    room.F32(light + 24, 2.5f);
    room.U32(light + 148, 1);  // ambient only
    room.U32(light + 152, 0);  // static
    room.SetControllers(light, {{76, -1, 1, 0, 1, 3}, {88, -1, 1, 4, 5, 1}}, {0.0f, 0.6f, 0.6f, 0.6f, 0.0f, 25.0f});
    // The room's hit geometry, as a real room's box-tree mesh has it: the
    // floor's faces (walkable) and the walls' (wall material), so that the
    // scene's hit checks, the follow camera's among them, meet the walls.
    std::vector<float> positions = corners;
    std::vector<std::vector<uint16_t>> faces = {{0, 1, 2}, {0, 2, 3}};
    const uint16_t firstWall = static_cast<uint16_t>(positions.size() / 3);
    for (const MeshVertex& v : verts) {
        positions.insert(positions.end(), {v.x, v.y, v.z});
    }
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        faces.push_back({static_cast<uint16_t>(firstWall + triangles[i]),
                         static_cast<uint16_t>(firstWall + triangles[i + 1]),
                         static_cast<uint16_t>(firstWall + triangles[i + 2])});
    }
    const uint32_t walk = room.AddNode(qeltest::ModelWriter::kBoxTree, 0, root, walkName);
    room.SetMeshVertices(walk, positions, 12);
    room.SetFaces(walk, faces, positions);
    uint32_t faceRecords = 0;
    std::memcpy(&faceRecords, &room.Data()[walk + 88], 4);
    for (uint32_t face = 0; face < faces.size(); ++face) {
        room.U32(faceRecords + 32 * face + 16, face < 2 ? kFloor : kWall);
    }
    room.U32(walk + 420, room.AddBoxTree(faces, positions));
    // The walkable mesh is not drawn.
    room.U8(walk + 393, 0);
    SetMeshBounds(room, walk, positions);
    std::vector<uint32_t> children = {floor, walls, walk, light};
    if (shadowLight) {
        children.push_back(AddShadowLight(room, root, room.AddName(name + "_shadowlight")));
    }
    room.SetChildren(root, children);
    room.SetRoot(0, root);
    PushModel(entries, name, room);
}

// The door's model: a leaf 2 m wide and 2.5 m high. Models face +y, and a
// door's bearing turns that to its facing, so the leaf spans the model's x
// axis; the door's texture is on both faces.
void AddDoorModel(std::vector<CapsuleEntry>& entries) {
    qeltest::ModelWriter door("demodoor");
    const int rootName = door.AddName("demodoor");
    const int leafName = door.AddName("demodoor_leaf");
    const uint32_t root = door.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    std::vector<MeshVertex> verts;
    std::vector<uint16_t> triangles;
    const float lo[3] = {-1, -0.05f, 0};
    const float hi[3] = {1, 0.05f, 2.5f};
    AddBox(verts, triangles, lo, hi);
    const uint32_t leaf = AddTexturedMesh(door, root, leafName, "demo_door", verts, triangles);
    door.SetChildren(root, {leaf});
    door.SetRoot(0, root);
    // The door's states and the swings between them (the leaf slides aside
    // to either side), each with the event that tells the game the door
    // has reached its state.
    const struct {
        const char* name;
        float from, to;
    } states[] = {{"closed", 0.0f, 0.0f},    {"opened1", 2.0f, 2.0f},    {"opened2", -2.0f, -2.0f},
                  {"opening1", 0.0f, 2.0f},  {"opening2", 0.0f, -2.0f},  {"closing1", 2.0f, 0.0f},
                  {"closing2", -2.0f, 0.0f}};
    for (const auto& state : states) {
        const uint32_t animation = door.AddAnimation(state.name, 0.5f, 0.0f, {{0.4f, "door"}});
        const uint32_t stateRoot = door.AddNode(qeltest::ModelWriter::kBase, animation, 0, rootName);
        const uint32_t stateLeaf = door.AddNode(qeltest::ModelWriter::kBase, animation, stateRoot, leafName);
        door.SetControllers(stateLeaf, {{8, -1, 2, 0, 2, 3}},
                            {0.0f, 0.5f, state.from, 0.0f, 0.0f, state.to, 0.0f, 0.0f});
        door.SetChildren(stateRoot, {stateLeaf});
        door.SetRoot(animation, stateRoot);
    }
    PushModel(entries, "demodoor", door);
}

// The chest's model: a block 2 m wide (along the model's x axis), 0.6 m
// deep and 1 m high.
void AddChestModel(std::vector<CapsuleEntry>& entries, const std::string& name = "demochest") {
    qeltest::ModelWriter chest(name);
    const int rootName = chest.AddName(name);
    const int bodyName = chest.AddName(name + "_body");
    const uint32_t root = chest.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    std::vector<MeshVertex> verts;
    std::vector<uint16_t> triangles;
    const float lo[3] = {-1, -0.3f, 0};
    const float hi[3] = {1, 0.3f, 1};
    AddBox(verts, triangles, lo, hi);
    const uint32_t body = AddTexturedMesh(chest, root, bodyName, "demo_chest", verts, triangles);
    // Class bits 0x20 and 0x400: a prop that casts shadows and that the
    // camera does not pass through (taller than the demo's figures, a crate
    // between the camera and the player would hide the player).
    chest.U16(80, 0x420);
    chest.SetChildren(root, {body});
    chest.SetRoot(0, root);
    PushModel(entries, name, chest);
}

// A creature model of the name, textured with the texture of that name: a
// body 0.8 m long (along +y, where models face), 0.5 m wide and 0.6 m
// high, a skin over two bones under the root: the front half of the body
// follows "<name>_front", the back half "<name>_back". Its animations
// move the bones: the standing ones ("pause1", "ready") hold the rest pose, "walk" and "run" rock the body
// (run further and faster), "attack" lunges the front forward, "die"
// drops the body flat and "dead" keeps it there.
void AddCreatureModel(std::vector<CapsuleEntry>& entries, const std::string& name) {
    qeltest::ModelWriter beast(name);
    const int rootName = beast.AddName(name);
    const int bodyName = beast.AddName(name + "_body");
    const int frontName = beast.AddName(name + "_front");
    const int backName = beast.AddName(name + "_back");
    const int hitName = beast.AddName(name + "_hit");
    const int handName = beast.AddName("rhand");
    const uint32_t root = beast.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    // The bones' rest places: over the front and back of the body, halfway up.
    const float kBoneY = 0.3f, kBoneZ = 0.3f;
    const uint32_t front = beast.AddNode(qeltest::ModelWriter::kBase, 0, root, frontName);
    beast.F32(front + 20, kBoneY);
    beast.F32(front + 24, kBoneZ);
    const uint32_t back = beast.AddNode(qeltest::ModelWriter::kBase, 0, root, backName);
    beast.F32(back + 20, -kBoneY);
    beast.F32(back + 24, kBoneZ);
    std::vector<MeshVertex> verts;
    std::vector<uint16_t> triangles;
    const float lo[3] = {-0.25f, -0.4f, 0};
    const float hi[3] = {0.25f, 0.4f, 0.6f};
    AddBox(verts, triangles, lo, hi);
    const uint32_t body =
        AddTexturedMesh(beast, root, bodyName, name.c_str(), verts, triangles, qeltest::ModelWriter::kSkin, 64);
    // Each vertex record ends in four weights and four palette slots: one
    // bone at full weight, slot 0 (the front bone) or slot 1 (the back one).
    const uint32_t kWeights = 32, kSlots = 48;
    uint32_t first = 0;
    std::memcpy(&first, &beast.Data()[body + 412], 4);
    for (size_t i = 0; i < verts.size(); ++i) {
        const float record[8] = {1, 0, 0, 0, verts[i].y > 0 ? 0.0f : 1.0f, 0, 0, 0};
        std::memcpy(&beast.Vertex()[first + 64 * i + kWeights], record, sizeof record);
    }
    beast.U32(body + 432, kWeights);
    beast.U32(body + 436, kSlots);
    // Per part in part order (root, front, back, body, hit box, right hand):
    // its palette slot, and the inverse of its rest place relative to the
    // skin.
    beast.U32(body + 440, beast.Floats({-1, 0, 1, -1, -1, -1}));
    beast.U32(body + 444, 6);
    beast.Array(body + 448,
                beast.Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}), 6);
    beast.Array(body + 460,
                beast.Floats({0, 0, 0, 0, -kBoneY, -kBoneZ, 0, kBoneY, -kBoneZ, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 6);
    beast.WordArray(body + 472, {0, 0, 0, 0, 0, 0});
    // Slot to part: slot 0 the front bone (part 1), slot 1 the back (part 2).
    for (uint32_t slot = 0; slot < 16; ++slot) {
        beast.U16(body + 484 + 2 * slot, slot < 2 ? static_cast<uint16_t>(slot + 1) : 0xFFFF);
    }
    // Skins are not hit-checked: an undrawn box of the body's size is what
    // the mouse and the other hit checks find.
    std::vector<MeshVertex> hitVerts;
    std::vector<uint16_t> hitTriangles;
    AddBox(hitVerts, hitTriangles, lo, hi);
    const uint32_t hitBox = AddTexturedMesh(beast, root, hitName, name.c_str(), hitVerts, hitTriangles);
    beast.U8(hitBox + 393, 0);
    // The right hand, where a wielded weapon hangs: beside the body's right
    // side (+x, the model facing +y), toward its front, near its top, so
    // that the view from behind sees what it holds.
    const uint32_t hand = beast.AddNode(qeltest::ModelWriter::kBase, 0, root, handName);
    PlaceNode(beast, hand, Vector(0.32f, 0.3f, 0.5f), Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
    beast.SetChildren(root, {front, back, body, hitBox, hand});
    beast.SetRoot(0, root);
    // An animation: its length, and the heights (z) of the front and back
    // bone and the front bone's reach (y) at its start, middle and end.
    struct Pose {
        const char* name;
        float length;
        float frontZ[3], backZ[3], frontY[3];
    };
    const float rest[3] = {kBoneZ, kBoneZ, kBoneZ};
    const float reach[3] = {kBoneY, kBoneY, kBoneY};
    const float flat[3] = {kBoneZ, 0.05f, 0.05f};
    const Pose poses[] = {{"pause1", 1.0f, {rest[0], rest[1], rest[2]}, {rest[0], rest[1], rest[2]}, {reach[0], reach[1], reach[2]}},
                          {"ready", 1.0f, {rest[0], rest[1], rest[2]}, {rest[0], rest[1], rest[2]}, {reach[0], reach[1], reach[2]}},
                          {"walk", 1.0f, {kBoneZ, 0.4f, kBoneZ}, {kBoneZ, 0.2f, kBoneZ}, {reach[0], reach[1], reach[2]}},
                          {"run", 0.6f, {kBoneZ, 0.5f, kBoneZ}, {kBoneZ, 0.1f, kBoneZ}, {reach[0], reach[1], reach[2]}},
                          {"attack", 1.2f, {rest[0], rest[1], rest[2]}, {rest[0], rest[1], rest[2]}, {kBoneY, 0.7f, kBoneY}},
                          {"die", 1.5f, {flat[0], flat[1], flat[2]}, {flat[0], flat[1], flat[2]}, {reach[0], reach[1], reach[2]}},
                          {"dead", 1.0f, {0.05f, 0.05f, 0.05f}, {0.05f, 0.05f, 0.05f}, {reach[0], reach[1], reach[2]}}};
    for (const Pose& pose : poses) {
        const bool striking = std::strcmp(pose.name, "attack") == 0;
        const uint32_t animation =
            beast.AddAnimation(pose.name, pose.length, 0.25f,
                               striking ? std::vector<std::pair<float, std::string>>{{pose.length / 2, "hit"}}
                                        : std::vector<std::pair<float, std::string>>{});
        const uint32_t poseRoot = beast.AddNode(qeltest::ModelWriter::kBase, animation, 0, rootName);
        const float times[3] = {0, pose.length / 2, pose.length};
        std::vector<uint32_t> bones;
        for (int bone = 0; bone < 2; ++bone) {
            const uint32_t node = beast.AddNode(qeltest::ModelWriter::kBase, animation, poseRoot,
                                                bone == 0 ? frontName : backName);
            std::vector<float> data(times, times + 3);
            for (int key = 0; key < 3; ++key) {
                data.push_back(0.0f);
                data.push_back(bone == 0 ? pose.frontY[key] : -kBoneY);
                data.push_back(bone == 0 ? pose.frontZ[key] : pose.backZ[key]);
            }
            beast.SetControllers(node, {{8, -1, 3, 0, 3, 3}}, data);
            bones.push_back(node);
        }
        beast.SetChildren(poseRoot, bones);
        beast.SetRoot(animation, poseRoot);
    }
    PushModel(entries, name, beast);
}

// An emitter node under parent at height z throwing up small orange sparks,
// twenty a second, each fading out within a second.
uint32_t AddSparks(qeltest::ModelWriter& model, uint32_t parent, int nameIndex, float z) {
    const uint32_t sparks = model.AddNode(qeltest::ModelWriter::kEmitter, 0, parent, nameIndex);
    model.F32(sparks + 24, z);
    // The settings block after the node header: update, render and blend
    // modes and the texture.
    model.Text(sparks + 80 + 32, "Fountain");
    model.Text(sparks + 80 + 64, "Normal");
    model.Text(sparks + 80 + 96, "Normal");
    model.Text(sparks + 80 + 128, "demo_chest");
    // One key (time 0) per setting: birthrate, life, velocity, spread,
    // sizes, alphas, then the start and end colours.
    const std::pair<uint32_t, float> settings[] = {{88, 20.0f},  {120, 1.0f},  {168, 1.5f}, {160, 0.4f},
                                                   {144, 0.08f}, {148, 0.02f}, {84, 1.0f},  {80, 0.0f}};
    std::vector<qeltest::ControllerRecord> controllers;
    std::vector<float> data;
    for (const auto& [code, value] : settings) {
        const uint16_t at = static_cast<uint16_t>(data.size());
        controllers.push_back({code, -1, 1, at, static_cast<uint16_t>(at + 1), 1});
        data.insert(data.end(), {0.0f, value});
    }
    const std::pair<uint32_t, std::array<float, 3>> colours[] = {{392, {1.0f, 0.7f, 0.2f}}, {380, {1.0f, 0.2f, 0.0f}}};
    for (const auto& [code, rgb] : colours) {
        const uint16_t at = static_cast<uint16_t>(data.size());
        controllers.push_back({code, -1, 1, at, static_cast<uint16_t>(at + 1), 3});
        data.insert(data.end(), {0.0f, rgb[0], rgb[1], rgb[2]});
    }
    model.SetControllers(sparks, controllers, data);
    return sparks;
}

// The torch's model: a post 1.2 m high topped by sparks.
void AddTorchModel(std::vector<CapsuleEntry>& entries) {
    qeltest::ModelWriter torch("demo_torch");
    const int rootName = torch.AddName("demo_torch");
    const int postName = torch.AddName("demo_torch_post");
    const int sparksName = torch.AddName("demo_torch_sparks");
    const uint32_t root = torch.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    std::vector<MeshVertex> verts;
    std::vector<uint16_t> triangles;
    const float lo[3] = {-0.05f, -0.05f, 0};
    const float hi[3] = {0.05f, 0.05f, 1.2f};
    AddBox(verts, triangles, lo, hi);
    const uint32_t post = AddTexturedMesh(torch, root, postName, "demo_chest", verts, triangles);
    const uint32_t sparks = AddSparks(torch, root, sparksName, 1.2f);
    torch.SetChildren(root, {post, sparks});
    torch.SetRoot(0, root);
    PushModel(entries, "demo_torch", torch);
}

// The beacon's model: the torch's post without its sparks (an emitter's
// draws would vary with the frames drawn).
void AddBeaconModel(std::vector<CapsuleEntry>& entries) {
    qeltest::ModelWriter beacon("demo_beacon");
    const int rootName = beacon.AddName("demo_beacon");
    const int postName = beacon.AddName("demo_beacon_post");
    const uint32_t root = beacon.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    std::vector<MeshVertex> verts;
    std::vector<uint16_t> triangles;
    const float lo[3] = {-0.08f, -0.08f, 0};
    const float hi[3] = {0.08f, 0.08f, 1.4f};
    AddBox(verts, triangles, lo, hi);
    const uint32_t post = AddTexturedMesh(beacon, root, postName, "mgdemo_gate", verts, triangles);
    // Class bits 0x20: a prop that casts shadows and that the camera passes through.
    beacon.U16(80, 0x20);
    beacon.SetChildren(root, {post});
    beacon.SetRoot(0, root);
    PushModel(entries, "demo_beacon", beacon);
}

// The energy blade's model: under its root, a blade node of the fixed
// blade layout, hilt at the origin, pointing up (+z) kBladeLength m. Its
// front piece is a ribbon across x (vertices 0 to 3 the hilt's edge, 4 to
// 7 the same moved by the blade), its back piece one across y (88 to 91,
// 92 to 95); each piece's segment vertices repeat its first four. Class
// bit 0x10: drawn in the blade pass and animated every frame, so that the
// blade keeps its motion's trail.
void AddBladeModel(std::vector<CapsuleEntry>& entries) {
    constexpr int kPiece = 8, kSegments = 20, kSegmentVerts = 4;
    constexpr int kBackFirst = kPiece + kSegments * kSegmentVerts;
    constexpr int kVertices = 2 * kBackFirst;
    constexpr float kBladeLength = 0.6f, kHalfWidth = 0.05f;
    qeltest::ModelWriter model("demo_blade");
    const int rootName = model.AddName("demo_blade");
    const int bladeName = model.AddName("demo_blade_glow");
    const uint32_t root = model.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    std::vector<float> positions(3 * kVertices), uvs(2 * kVertices), normals(3 * kVertices);
    for (int side = 0; side < 2; ++side) {
        const int first = side == 0 ? 0 : kBackFirst;
        for (int v = 0; v < kBackFirst; ++v) {
            // Piece vertices 0 to 7, then the segments' copies of 0 to 3:
            // k is the place across the blade.
            const int k = v % 4;
            const bool tip = v >= 4 && v < kPiece;
            const float across = -kHalfWidth + 2 * kHalfWidth * static_cast<float>(k) / 3;
            const int at = first + v;
            positions[3 * at + 0] = side == 0 ? across : 0.0f;
            positions[3 * at + 1] = side == 0 ? 0.0f : across;
            positions[3 * at + 2] = tip ? kBladeLength : 0.0f;
            uvs[2 * at + 0] = static_cast<float>(k) / 3;
            uvs[2 * at + 1] = tip ? 1.0f : 0.0f;
            normals[3 * at + 0] = side == 0 ? 0.0f : 1.0f;
            normals[3 * at + 1] = side == 0 ? -1.0f : 0.0f;
        }
    }
    const uint32_t blade = model.AddNode(qeltest::ModelWriter::kBlade, 0, root, bladeName);
    model.SetMeshVertices(blade, positions, 12);
    model.U32(blade + 420, model.Floats(positions));
    model.U32(blade + 424, model.Floats(uvs));
    model.U32(blade + 428, model.Floats(normals));
    model.Text(blade + 168, "demo_blade");
    model.U16(blade + 386, 1);
    SetMeshBounds(model, blade, positions);
    model.U16(80, 0x10);
    model.SetChildren(root, {blade});
    model.SetRoot(0, root);
    PushModel(entries, "demo_blade", model);
}

// The sun every area hangs in its sky: under its root, the two light parts
// whose colours the area sets to its sun's (or moon's) ambient and diffuse
// colours by day and night, "gidy_sun_amb" (ambient only) and
// "gidy_sun_diff". They start black and reach nowhere (radius 0): the
// demo's rooms light themselves and its objects take the area's white
// ambient light, so the sun changes no colour drawn.
void AddSunModel(std::vector<CapsuleEntry>& entries) {
    qeltest::ModelWriter sun("gidy_sun");
    const int rootName = sun.AddName("gidy_sun");
    const uint32_t root = sun.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    std::vector<uint32_t> lights;
    for (const char* name : {"gidy_sun_amb", "gidy_sun_diff"}) {
        const uint32_t light = sun.AddNode(qeltest::ModelWriter::kLight, 0, root, sun.AddName(name));
        sun.U32(light + 148, std::strcmp(name, "gidy_sun_amb") == 0 ? 1 : 0);  // ambient only
        // Colour and reach.
        sun.SetControllers(light, {{76, -1, 1, 0, 1, 3}, {88, -1, 1, 4, 5, 1}}, {0.0f, 0, 0, 0, 0.0f, 0.0f});
        lights.push_back(light);
    }
    sun.SetChildren(root, lights);
    sun.SetRoot(0, root);
    entries.push_back({"gidy_sun", kTypeMdl, sun.ModelFile()});
    entries.push_back({"gidy_sun", kTypeMdx, sun.VertexFile()});
}

// The guard's conversation: a branch of two openings, the first behind a
// condition script that notes it was asked and holds until he has opened
// the door between the rooms, which he keeps; its first reply runs an
// action script that has him open it (he walks up to it once the talk is
// over; the game state notes it, and the guard's experience comes with
// it, so it comes once) and is filmed by the area's placeable camera, and
// the guard answers it; the second opening, a line the guard calls out (a
// conversation of one line), greets a player who had the door opened. The
// guard's lines are shots of guard and player.
std::string GuardConversation() {
    qeltest::DlgFile file;
    qeltest::DlgLink halt;
    halt.index = 0;
    halt.active = "demo_guard_c";
    qeltest::DlgLink moveAlong;
    moveAlong.index = 1;
    file.start = {halt, moveAlong};
    qeltest::DlgNode first;
    first.text = "Halt. The door behind me is mine to open.";
    qeltest::DlgLink open;
    open.index = 0;
    qeltest::DlgLink bye;
    bye.index = 1;
    first.links = {open, bye};
    qeltest::DlgNode second;
    second.text = "The door is open. Move along.";
    qeltest::DlgNode opened;
    opened.text = "There, it is open.";
    file.entries = {first, second, opened};
    qeltest::DlgNode openIt;
    openIt.text = "Open it, please.";
    openIt.script = "demo_guard_a";
    // The player's answer is filmed by the area's placeable camera.
    openIt.cameraAngle = 6;
    openIt.cameraId = 1;
    qeltest::DlgLink answer;
    answer.index = 2;
    openIt.links = {answer};
    qeltest::DlgNode goodbye;
    goodbye.text = "Goodbye.";
    file.replies = {openIt, goodbye};
    return qeltest::WriteDlgBytes(file);
}

// The terminal's conversation, in the computer panel: a greeting with three
// answers; the first shows the gate through the area's placeable camera,
// the third opens the racing vehicle's upgrade screen.
std::string TerminalConversation() {
    qeltest::DlgFile file;
    file.conversationType = 1;
    qeltest::DlgLink greet;
    greet.index = 0;
    file.start = {greet};
    qeltest::DlgNode online;
    online.text = "Terminal online.";
    qeltest::DlgLink showGate;
    showGate.index = 0;
    qeltest::DlgLink logOff;
    logOff.index = 1;
    qeltest::DlgLink tune;
    tune.index = 2;
    online.links = {showGate, logOff, tune};
    qeltest::DlgNode gate;
    gate.text = "Gate camera.";
    gate.cameraAngle = 6;
    gate.cameraId = 1;
    qeltest::DlgLink done;
    done.index = 1;
    gate.links = {done};
    file.entries = {online, gate};
    qeltest::DlgNode show;
    show.text = "Show the gate camera.";
    qeltest::DlgLink toGate;
    toGate.index = 1;
    show.links = {toGate};
    qeltest::DlgNode off;
    off.text = "Log off.";
    qeltest::DlgNode vehicle;
    vehicle.text = "Tune the racing vehicle.";
    vehicle.script = "demo_term_t";
    file.replies = {show, off, vehicle};
    return qeltest::WriteDlgBytes(file);
}

// The beacon's one-liner: a conversation of one line and no answer.
std::string BarkConversation() {
    qeltest::DlgFile file;
    qeltest::DlgLink only;
    only.index = 0;
    file.start = {only};
    qeltest::DlgNode line;
    line.text = "The beacon hums.";
    file.entries = {line};
    return qeltest::WriteDlgBytes(file);
}

// The first-time windows the demo shows: row 20, the inventory's first
// opening, one page (its text the talk table's kInventoryTutorialText).
qeltest::TwoDATable TutorialTable() {
    std::vector<std::vector<std::string>> rows(21, {"****", "****"});
    rows[20] = {std::to_string(kInventoryTutorialText), "****"};
    return qeltest::NumberedTable({"Message_PC0", "Icon"}, rows);
}

std::vector<CapsuleEntry> ModuleResources() {
    qeltest::LytLayout layout;
    layout.rooms = {{"demoroom0", 0, 0, 0}, {"demoroom1", 10, 0, 0}};
    std::vector<CapsuleEntry> entries = {
        {"module", kTypeIfo,
         ModuleInformation("demo", "Demo", "demoarea", 5.0f, 5.0f, "demo_enter", "demo_load", "demo_beat")},
        {"demo_enter", kTypeJcs, EnterScript()},
        {"demo_load", kTypeJcs,
         jcsasm::AssembleOrEmpty("CONST.I 1\nCONST.S \"G_Demo_Loaded\"\nACTION SetGlobalNumber 2\n"
                                 "CONST.S \"demo_mira\"\nCONST.I 0\nACTION AddAvailableNPCByTemplate 2\nMOVSP -4\n"
                                 "RETN\n")},
        {"demo_beat", kTypeJcs,
         jcsasm::AssembleOrEmpty("CONST.I 1\nCONST.S \"G_Demo_Beats\"\nACTION IncrementGlobalNumber 2\nRETN\n")},
        {"demoarea", kTypeAre, AreaDescription("demoarea", "Demo area")},
        {"demoarea", kTypeGit, ObjectList()},
        {"demoarea", kTypeLyt, qeltest::WriteLayout(layout)},
        {"demoroom0", kTypeWok, qeltest::WriteFlatFloorWalkmesh("demoroom0", 10.0f)},
        {"demoroom1", kTypeWok, qeltest::WriteFlatFloorWalkmesh("demoroom1", 10.0f)},
        {"demoarea", kTypeVis, "demoroom0 1\r\n  demoroom1\r\ndemoroom1 1\r\n  demoroom0\r\n"},
        {"demochest", kTypePwk, ChestWalkmesh()},
        {"demo_medpac", kTypeUti,
         MedicalTemplate("demo_medpac", "Medical pack", "Heals a few wounds when used.", 2, DemoHealPower())},
        {"demo_stim", kTypeUti,
         MedicalTemplate("demo_stim", "Stim pack", "Quickens the user for a short while.", 6, DemoQuickenPower())},
        {"demo_scope", kTypeUti, ScopeTemplate()},
        {"demo_sidearm", kTypeUti, SidearmTemplate()},
        {"demo_pistol", kTypeUti, PistolTemplate()},
        {"demo_visor", kTypeUti, VisorTemplate()},
        {"demo_blade", kTypeUti, BladeTemplate()},
        // No conversation follows the talk: the dialog state the talk set is
        // reset; then OpenStore(the store, the speaker, no mark-up, no
        // mark-down).
        {"demo_merch_d", kTypeJcs,
         jcsasm::AssembleOrEmpty("ACTION ResetDialogState 0\nCONST.I 0\nCONST.I 0\nACTION GetLastSpeaker 0\nCONST.I 0\n"
                                 "CONST.S \"demo_store\"\nACTION GetObjectByTag 2\nACTION OpenStore 4\nRETN\n")},
        {"demo_beacon_u", kTypeJcs, DemoBeaconScript()},
        {"demo_bench_u", kTypeJcs, jcsasm::AssembleOrEmpty("CONST.O 1\nACTION ShowUpgradeScreen 1\nRETN\n")},
        {"demo_lab_u", kTypeJcs,
         jcsasm::AssembleOrEmpty("ACTION GetLastUsedBy 0\nACTION ShowChemicalUpgradeScreen 1\nRETN\n")},
        {"demo_rat", kTypeUtc, RatTemplate()},
        {"vq_badger", kTypeUtc, BadgerTemplate()},
        {"demo_mira", kTypeUtc, CompanionTemplate()},
        {"demo_store_o", kTypeJcs,
         jcsasm::AssembleOrEmpty("CONST.I 1\nCONST.S \"G_Demo_Shop\"\nACTION IncrementGlobalNumber 2\nRETN\n")},
        // The way to the second module: StartNewModule("demo2", "wp_arrive",
        // no movies).
        {"demo_to_second", kTypeJcs,
         jcsasm::AssembleOrEmpty("CONST.S \"\"\nCONST.S \"\"\nCONST.S \"wp_arrive\"\nCONST.S \"demo2\"\n"
                                 "ACTION StartNewModule 4\nRETN\n")},
        {"demo_guard", kTypeDlg, GuardConversation()},
        {"demo_terminal", kTypeDlg, TerminalConversation()},
        {"demo_bark", kTypeDlg, BarkConversation()},
        {"demo_term_u", kTypeJcs,
         jcsasm::AssembleOrEmpty("ACTION GetLastUsedBy 0\nCONST.S \"\"\nACTION BeginConversation 2\n"
                                 "MOVSP -4\nRETN\n")},
        {"demo_term_t", kTypeJcs, jcsasm::AssembleOrEmpty("ACTION ShowSkimmerUpgradeScreen 0\nRETN\n")},
        {"demo_guard_d", kTypeJcs, jcsasm::AssembleOrEmpty("ACTION BeginConversation 0\nMOVSP -4\nRETN\n")},
        // Notes the question; holds until the guard has opened the door
        // (GetGlobalNumber("G_Demo_Gate") == 0).
        {"demo_guard_c", kTypeJcs,
         jcsasm::AssembleOrEmpty("CONST.I 1\nCONST.S \"G_Demo_Asked\"\nACTION SetGlobalNumber 2\n"
                                 "CONST.S \"G_Demo_Gate\"\nACTION GetGlobalNumber 1\nCONST.I 0\nEQ.II\nRETN\n")},
        // The door's reply: the guard opens the door between the rooms
        // (ActionOpenDoor(GetObjectByTag("door01"))), and the speaker earns
        // his experience.
        {"demo_guard_a", kTypeJcs,
         jcsasm::AssembleOrEmpty("CONST.I 1\nCONST.S \"G_Demo_Gate\"\nACTION SetGlobalNumber 2\n"
                                 "CONST.I 0\nCONST.S \"door01\"\nACTION GetObjectByTag 2\nACTION OpenDoor 1\n"
                                 "CONST.I 100\nACTION GetPCSpeaker 0\nACTION GiveXPToCreature 2\nRETN\n")},
        // The end credits over their music, and a two-second demo screen.
        {"demo_credits", kTypeJcs,
         jcsasm::AssembleOrEmpty("CONST.S \"demo_credits\"\nCONST.I 0\nACTION StartCreditSequence 2\nRETN\n")},
        {"demo_showdemo", kTypeJcs,
         jcsasm::AssembleOrEmpty("CONST.I 0\nCONST.I 0\nCONST.I 0\nCONST.I 2000\nCONST.S \"demo_image\"\n"
                                 "ACTION ShowDemoScreen 5\nRETN\n")},
    };
    for (const char* state : {"demodoor0", "demodoor1", "demodoor2"}) {
        entries.push_back({state, kTypeDwk, DoorWalkmesh()});
    }
    AddSunModel(entries);
    AddRoomModel(entries, "demoroom0", 1, true);
    AddRoomModel(entries, "demoroom1", -1);
    AddDoorModel(entries);
    AddChestModel(entries);
    // The workbench: the chest's box without a walkmesh of its own.
    AddChestModel(entries, "demo_bench");
    // The player's figure wears a colour of its own, so that it stands out
    // among the other creatures, which share theirs.
    AddCreatureModel(entries, "demo_beast");
    AddCreatureModel(entries, "demo_hero");
    AddTorchModel(entries);
    AddBeaconModel(entries);
    AddBladeModel(entries);
    for (CapsuleEntry& script : FoeScriptResources())
        entries.push_back(std::move(script));
    for (CapsuleEntry& script : CardGameScripts())
        entries.push_back(std::move(script));
    for (CapsuleEntry& entry : RaceGateResources())
        entries.push_back(std::move(entry));
    return entries;
}

std::vector<CapsuleEntry> SecondModuleResources() {
    qeltest::LytLayout layout;
    layout.rooms = {{"demoroom0", 0, 0, 0}};
    std::vector<CapsuleEntry> entries = {
        {"module", kTypeIfo, ModuleInformation("demo2", "Demo two", "demoarea2", 3.0f, 3.0f)},
        {"demoarea2", kTypeAre, AreaDescription("demoarea2", "Demo area two", true)},
        {"demoarea2", kTypeGit, SecondObjectList()},
        {"demoarea2", kTypeLyt, qeltest::WriteLayout(layout)},
        {"demoroom0", kTypeWok, qeltest::WriteFlatFloorWalkmesh("demoroom0", 10.0f)},
        // StartNewModule("demo", "wp_start", the move's movie, no second
        // movie), for the entering creature only when it is the player's.
        {"demo_home", kTypeJcs,
         jcsasm::AssembleOrEmpty("ACTION GetEnteringObject 0\nACTION GetFirstPC 0\nEQ.OO\nJZ done\n"
                                 "CONST.S \"\"\nCONST.S \"demo_move\"\nCONST.S \"wp_start\"\nCONST.S \"demo\"\n"
                                 "ACTION StartNewModule 4\ndone: RETN\n")},
    };
    AddSunModel(entries);
    AddRoomModel(entries, "demoroom0", 0);
    for (CapsuleEntry& entry : SecondRoomResources())
        entries.push_back(std::move(entry));
    return entries;
}

// A flat-colour 24-bit TGA of 16 x 16 pixels.
std::string FlatTexture(uint8_t r, uint8_t g, uint8_t b) {
    qeltest::TgaImage image;
    image.width = 16;
    image.height = 16;
    for (int i = 0; i < 16 * 16; ++i) {
        image.pixels += std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
    }
    return qeltest::WriteTga(image);
}

// The floor's pattern: a 64 x 64 checker of two stone colours in 16-pixel
// squares.
std::string CheckerTexture() {
    qeltest::TgaImage image;
    image.width = 64;
    image.height = 64;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool dark = ((x / 16) + (y / 16)) % 2 != 0;
            image.pixels += dark ? std::string{'\x50', '\x60', '\x70'} : std::string{'\x90', '\xa0', '\xb0'};
        }
    }
    return qeltest::WriteTga(image);
}

// The demo area's map picture, as its map places it (the world's 30 x 15
// metres over the whole picture, the bottom row at the world's y 0): the
// hall of the two rooms, 20 x 10 metres, its floor in 2-metre squares of
// the floor's two stone colours inside a light wall half a metre thick,
// on dark ground. The map screen's picture is 120 x 60 (4 pixels a
// metre); the minimap's, which its border tiles, has sides of powers of
// two.
std::string AreaMapTexture(int width, int height) {
    constexpr double kAreaWidth = 30.0, kAreaHeight = 15.0, kHallWidth = 20.0, kHallHeight = 10.0, kWall = 0.5;
    qeltest::TgaImage image;
    image.width = width;
    image.height = height;
    // Bottom row first, blue, green, red; each pixel by the metre its
    // centre stands on.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double mx = (x + 0.5) * kAreaWidth / width, my = (y + 0.5) * kAreaHeight / height;
            const bool hall = mx < kHallWidth && my < kHallHeight;
            const bool wall =
                hall && (mx < kWall || my < kWall || mx >= kHallWidth - kWall || my >= kHallHeight - kWall);
            const bool dark = (static_cast<int>(mx / 2.0) + static_cast<int>(my / 2.0)) % 2 != 0;
            if (!hall)
                image.pixels += std::string{'\x30', '\x24', '\x1c'};
            else if (wall)
                image.pixels += std::string{'\xd0', '\xd8', '\xe0'};
            else
                image.pixels += dark ? std::string{'\x50', '\x60', '\x70'} : std::string{'\x90', '\xa0', '\xb0'};
        }
    }
    return qeltest::WriteTga(image);
}

// The map screen's pin of a map note: a white ring round a dot, 32 x 32
// pixels with alpha (the map tints it).
std::string MapNotePinTexture() {
    constexpr int kSide = 32;
    qeltest::TgaImage image;
    image.width = kSide;
    image.height = kSide;
    image.depth = 32;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const double dx = x + 0.5 - kSide / 2.0, dy = y + 0.5 - kSide / 2.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            const bool drawn = r < 4.0 || (r >= 10.0 && r < 14.0);
            image.pixels += drawn ? std::string{'\xff', '\xff', '\xff', '\xff'} : std::string(4, '\0');
        }
    }
    return qeltest::WriteTga(image);
}

// The map screen's arrow for the player: a yellow arrow head pointing up
// on a clear ground, 32 x 32 pixels with alpha.
std::string MapArrowTexture() {
    constexpr int kSide = 32;
    qeltest::TgaImage image;
    image.width = kSide;
    image.height = kSide;
    image.depth = 32;
    // Bottom row first, blue, green, red, alpha: the head narrows from the
    // bottom row 4 to its tip at row 28, its base notched.
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const int half = (28 - y) / 2;
            const int off = x < kSide / 2 ? kSide / 2 - 1 - x : x - kSide / 2;
            const bool head = y >= 4 && y <= 28 && off <= half && !(y < 10 && off < 10 - y + 4);
            image.pixels += head ? std::string{'\x20', '\xd0', '\xf0', '\xff'} : std::string(4, '\0');
        }
    }
    return qeltest::WriteTga(image);
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "demodata: cannot write %s\n", path.c_str());
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok && !bytes.empty();
}

}  // namespace

std::string WriteModuleCapsule(const std::vector<CapsuleEntry>& entries) {
    const uint32_t kHeader = 160;
    const uint32_t count = static_cast<uint32_t>(entries.size());
    const uint32_t resources = kHeader + 24 * count;
    std::string out = "MOD V1.0";
    for (uint32_t v : {0u, 0u, count, kHeader, kHeader, resources, 0u, 0u, 0u}) {
        Put32(out, v);
    }
    out.resize(kHeader, '\0');
    for (uint32_t i = 0; i < count; ++i) {
        std::string key = entries[i].name;
        key.resize(16, '\0');
        out += key;
        Put32(out, i);
        out += std::string{static_cast<char>(entries[i].type & 0xFF), static_cast<char>(entries[i].type >> 8),
                           0, 0};
    }
    uint32_t offset = resources + 8 * count;
    for (const CapsuleEntry& entry : entries) {
        Put32(out, offset);
        Put32(out, static_cast<uint32_t>(entry.bytes.size()));
        offset += static_cast<uint32_t>(entry.bytes.size());
    }
    for (const CapsuleEntry& entry : entries) {
        out += entry.bytes;
    }
    return out;
}

namespace {

// The item property tables: the definitions of "itempropdef" (row 0 the
// ability bonus, by ability; row 1 the armour bonus; row 38 the scope's
// attack bonus; the rows between unused), the abilities' names, and cost
// table 1, the bonuses +1 to +3, which the list of cost tables names (row 0
// only so that the list starts at a table that loads). The tables after the
// definitions are written with the rule tables.
DemoModuleFile ItemPropertyDefinitions() {
    constexpr size_t kAttackBonusRow = 38;
    std::vector<std::vector<std::string>> rows = {{"Ability_Bonus", "2360", "iprp_abilities", "1", "****"},
                                                  {"Armour_Bonus", "2361", "****", "1", "****"}};
    rows.resize(kAttackBonusRow, {"****", "****", "****", "****", "****"});
    rows.push_back({"Attack_Bonus", "2368", "****", "1", "****"});
    return {"override/itempropdef.2da",
            qeltest::WriteTwoDAText(qeltest::NumberedTable(
                {"Label", "Name", "SubTypeResRef", "CostTableResRef", "Param1ResRef"}, rows))};
}

std::vector<DemoModuleFile> ItemPropertyTables() {
    return {{"override/iprp_abilities.2da",
             qeltest::WriteTwoDAText(qeltest::NumberedTable(
                 {"Label", "Name"}, {{"Strength", "2362"}, {"Dexterity", "2363"}, {"Constitution", "2364"},
                                     {"Intelligence", "2365"}, {"Wisdom", "2366"}, {"Charisma", "2367"}}))},
            {"override/iprp_costtable.2da",
             qeltest::WriteTwoDAText(qeltest::NumberedTable(
                 {"Name", "Label"}, {{"iprp_bonuscost", "Bonus"}, {"iprp_bonuscost", "Bonus"}}))},
            {"override/iprp_bonuscost.2da",
             qeltest::WriteTwoDAText(qeltest::NumberedTable(
                 {"Label", "Name", "Value"},
                 {{"None", "****", "0"}, {"Plus1", "2371", "1"}, {"Plus2", "2372", "2"}, {"Plus3", "2373", "3"}}))}};
}

// The key-map table: one row per action, two per two-key axis, the
// default keys in the input layer's numbering. Keys 1 to 3 perform the
// action bar's target columns; with Left Ctrl held they step them on.
qeltest::TwoDATable KeyMap() {
    qeltest::TwoDATable t;
    t.columns = {"Disabled", "EventType", "Language0", "ICPC",       "ICMiniGame", "ICPCGUI",
                 "ICDialog", "ICFreeLook", "ICMovie", "Repeatable", "RepeatWait", "RepeatRate",
                 "Scale",    "ScaleMag",   "ScaleExp", "ReMappable", "ForceDisplay", "SortPos",
                 "ActionStrRef", "DescStrRef", "Page"};
    struct Row {
        const char* label;
        const char* eventType;
        const char* key;
        const char* freeLook;
        const char* scale;
        const char* name;  // the action's name on the key-mapping screen (talk table)
    };
    const Row rows[] = {
        {"Action204", "0", "101", "0", "0", "2380"},  {"Action205", "0", "30", "0", "0", "2381"},
        {"Action208", "0", "56", "1", "0", "2382"},   {"Action218", "0", "43", "0", "0", "2383"},
        {"Action219", "0", "76", "0", "0", "2384"},   {"Action221", "0", "28", "0", "0", "2395"},
        {"Action224", "0", "87", "1", "0", "2385"},   {"Action226", "0", "77", "0", "0", "2396"},
        {"Action228", "0", "78", "0", "0", "2397"},   {"Action230", "0", "79", "0", "0", "2398"},
        {"Action239", "0", "6", "0", "0", "2386"},    {"Action263", "0", "47", "0", "0", "2387"},
        {"Action268", "1", "24", "0", "0", "2388"},   {"Action280A", "0", "73", "1", "1", "2389"},
        {"Action280B", "0", "69", "1", "1", "2390"},  {"Action281A", "0", "51", "1", "1", "2392"},
        {"Action281B", "0", "54", "1", "1", "2391"},  {"Action284A", "0", "67", "1", "1", "2393"},
        {"Action284B", "0", "55", "1", "1", "2394"},  {"Action217", "0", "52", "0", "0", "2446"},
        // The race's steering, A and D as the sidestep keys in play.
        {"Action286A", "0", "51", "1", "0", "2408"},  {"Action286B", "0", "54", "1", "0", "2409"},
        // The screens' keys, as the HUD's buttons show them: G, I, C, K,
        // P, J, M, O.
        {"Action209", "0", "57", "0", "0", "2400"},   {"Action210", "0", "59", "0", "0", "2401"},
        {"Action211", "0", "53", "0", "0", "2402"},   {"Action212", "0", "61", "0", "0", "2403"},
        {"Action213", "0", "66", "0", "0", "2404"},   {"Action214", "0", "60", "0", "0", "2405"},
        {"Action215", "0", "63", "0", "0", "2406"},   {"Action216", "0", "65", "0", "0", "2407"},
    };
    // The key-mapping screen: the axes and the walk key on the movement
    // page, the mini-game's brake (the race's; the turret fires with it)
    // and the race's steering, active in mini-games only, on the mini-game
    // page, the rest on the
    // game page; the walk key is shown but fixed.
    int sortPos = 0;
    for (const Row& r : rows) {
        t.rowLabels.push_back(r.label);
        const bool scaled = r.scale[0] == '1';
        const std::string label = r.label;
        const bool miniGame = label == "Action217" || label.compare(0, 9, "Action286") == 0;
        const bool movement = (label.compare(0, 8, "Action28") == 0 && !miniGame) || label == "Action268";
        const bool fixed = label == "Action268";
        // A screen's key works over the screens too (the same key closes
        // the screen it opened, another switches to its own).
        const bool screenKey = label >= "Action209" && label <= "Action216";
        t.cells.push_back({"0", r.eventType, r.key, miniGame ? "0" : "1", miniGame ? "1" : "0", screenKey ? "1" : "0",
                           "0", r.freeLook,
                           "0", "0", "****", "****", r.scale, scaled ? "1.0" : "****", scaled ? "1.0" : "****",
                           fixed ? "0" : "1", fixed ? "1" : "0", std::to_string(sortPos++), r.name, "0",
                           movement ? "0" : miniGame ? "2" : "1"});
    }
    // The menu key, Escape: in play it opens the game's menu, on a screen
    // it backs out. It is not bound anew (the key-mapping screen gives up
    // on Escape), so the screen does not list it.
    t.rowLabels.push_back("Action223");
    t.cells.push_back({"0", "0", "31", "1", "0", "1", "0", "1", "0", "0", "****", "****", "0", "****", "****", "0", "0",
                       std::to_string(sortPos++), "2399", "0", "1"});
    // A conversation's numbered replies: keys 1 to 9 choose them (the reply
    // actions 254 to 262, in the conversation's input class only, so that
    // in play the same keys keep to the action bar). They are fixed and not
    // listed on the key-mapping screen.
    for (int reply = 0; reply < 9; ++reply) {
        t.rowLabels.push_back("Action" + std::to_string(254 + reply));
        t.cells.push_back({"0", "0", std::to_string(77 + reply), "0", "0", "0", "1", "0", "0", "0", "****", "****",
                           "0", "****", "****", "0", "0", "-1", "0", "0", "1"});
    }
    return t;
}

// The animations table: the rows the wrapper maps a simple creature model's
// server animations to, named after the demo creature's animations; every
// other row is empty (its name falls back to the standing row's).
qeltest::TwoDATable AnimationsTable() {
    struct Row {
        int row;
        const char* name;
        // Looping, FireForget, Stationary, Pause, Walking, Running, Attack.
        const char* flags[7];
    };
    const Row named[] = {
        {253, "walk", {"1", "0", "0", "0", "1", "0", "0"}},   {255, "run", {"1", "0", "0", "0", "0", "1", "0"}},
        {256, "pause1", {"1", "0", "1", "1", "0", "0", "0"}}, {274, "die", {"0", "1", "1", "0", "0", "0", "0"}},
        {275, "dead", {"1", "0", "1", "0", "0", "0", "0"}},   {278, "ready", {"1", "0", "1", "1", "0", "0", "0"}},
        // The door's states.
        {331, "opened1", {"1", "0", "1", "0", "0", "0", "0"}}, {332, "opened2", {"1", "0", "1", "0", "0", "0", "0"}},
        {333, "closed", {"1", "0", "1", "0", "0", "0", "0"}},  {334, "opening1", {"0", "1", "1", "0", "0", "0", "0"}},
        {335, "opening2", {"0", "1", "1", "0", "0", "0", "0"}}, {336, "closing1", {"0", "1", "1", "0", "0", "0", "0"}},
        {337, "closing2", {"0", "1", "1", "0", "0", "0", "0"}},
    };
    const int kRows = 400;
    std::vector<std::vector<std::string>> rows(kRows, std::vector<std::string>(9));
    for (int row = 0; row < kRows; ++row) {
        rows[row][0] = "Row" + std::to_string(row);
    }
    for (const Row& r : named) {
        rows[r.row] = {std::string("Demo_") + r.name, r.name};
        rows[r.row].insert(rows[r.row].end(), std::begin(r.flags), std::end(r.flags));
    }
    // The melee attacks: the combat round's, and a creature model's by
    // attack index.
    for (int row : {276, 277, 279, 281, 282, 283, 284, 285, 300}) {
        rows[row] = {"Demo_Attack", "attack", "0", "1", "1", "0", "0", "0", "1"};
    }
    return qeltest::NumberedTable(
        {"Label", "Name", "Looping", "FireForget", "Stationary", "Pause", "Walking", "Running", "Attack"}, rows);
}

// The rank at which the classes recommend the skill of the row: the class
// skills 0 and 3 first, then the others the skill step shows (its eight
// rows) in row order; the rest none.
std::string DemoSkillRecommendation(int row) {
    if (row == 0)
        return "1";
    if (row == 3)
        return "2";
    if (row >= 8)
        return "****";
    return std::to_string(row < 3 ? row + 2 : row + 1);
}

}  // namespace

std::vector<DemoModuleFile> DemoModuleFiles() {
    const auto surfaces = qeltest::NumberedTable(
        {"Label", "Walk", "WalkCheck", "LineOfSight", "Grass"},
        {{"Nothing", "0", "0", "0", "0"}, {"Floor", "1", "1", "0", "1"}, {"Wall", "0", "1", "1", "0"}});
    const auto genericDoors =
        qeltest::NumberedTable({"Label", "ModelName", "BlockSight", "PreciseUse", "SoundAppType"},
                               {{"Wooden", "demodoor", "1", "0", "0"}, {"Glass", "demodoor", "0", "0", "0"}});
    const auto doorTypes = qeltest::NumberedTable(
        {"Label", "Model", "BlockSight", "VisibleModel", "SoundAppType"}, {{"None", "****", "1", "1", "0"}});
    const auto placeables = qeltest::NumberedTable(
        {"Label", "ModelName", "Hostile", "SoundAppType", "StrRef"},
        {{"Chest", "demochest", "0", "0", "0"},
         {"Torch", "demo_torch", "0", "0", "0"},
         {"Workbench", "demo_bench", "0", "0", "0"},
         {"RaceGate", "mgdemo_gate", "0", "0", "0"},
         {"Beacon", "demo_beacon", "0", "0", "0"},
         {"Screen", "demo_screen", "0", "0", "0"}});
    std::vector<DemoModuleFile> files;
    // The rules read their tables in a fixed order and stop at the first
    // one missing: the tables before the door and placeable ones are there,
    // with one placeholder row.
    const auto placeholder = qeltest::NumberedTable({"Label"}, {{"None"}});
    // The creatures' looks: simple models (the player's row 0, the rat's row
    // 1; the player's of the limited kind that hangs a wielded weapon's model
    // on the body's hand), their size and reach, and the perception range row of a creature
    // whose file names none (a companion's saved file). The walk cycle (1 s)
    // covers WALKDIST and the run cycle (0.6 s) RUNDIST at the party's pace
    // (creature-speed row 0), so both play at their own speed there; the
    // movement keys top out at that row's run rate ("DriveMaxSpeed"; walking
    // halves it), with the same strides ("DriveAnimWalk", "DriveAnimRun_PC").
    // "MOVERATE" names the pace of a creature whose rate is its looks'.
    files.push_back({"override/appearance.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable(
                         {"Label", "MODELTYPE", "RACE", "PERSPACE", "CREPERSPACE", "HITRADIUS", "HEIGHT",
                          "WALKDIST", "RUNDIST", "DriveMaxSpeed", "DriveAnimWalk", "DriveAnimRun_PC",
                          "MOVERATE", "SIZECATEGORY", "CAMERASPACE", "PERCEPTIONDIST"},
                         {{"Demo_Player", "L", "demo_hero", "0.5", "0.5", "0.5", "0.6", "2.0", "2.4", "4.0",
                           "2.0", "2.4", "PARTY", "3", "0.3", "0"},
                          {"Demo_Rat", "S", "demo_beast", "0.4", "0.4", "0.4", "0.6", "2.0", "2.4", "4.0",
                           "2.0", "2.4", "SCURRY", "2", "0.3", "0"},
                          {"Demo_Foe", "S", "demo_beast", "0.4", "0.4", "0.4", "0.6", "2.0", "2.4", "4.0",
                           "2.0", "2.4", "SCURRY", "2", "0.3", std::to_string(static_cast<int>(kSightFoe))}}))});
    // The paces, in metres a second. A creature file's "MovementRate" names
    // the row: the party's (the player's character, whose file names none,
    // and every companion that joins), one that stands still (row 1), the
    // townsfolk's, the raiders' and the rat's.
    files.push_back({"override/creaturespeed.2da", qeltest::WriteTwoDAText(qeltest::NumberedTable(
                                                       {"Label", "2DAName", "WALKRATE", "RUNRATE"},
                                                       {{"Party", "PARTY", "2.00", "4.00"},
                                                        {"Immobile", "IMMOBILE", "0.00", "0.00"},
                                                        {"Townsfolk", "TOWN", "1.50", "3.50"},
                                                        {"Raider", "RAIDER", "1.75", "3.75"},
                                                        {"Scurry", "SCURRY", "1.00", "3.00"}}))});
    // (The visual effects are the powers' own: DemoPowers.)
    for (const char* name : {"gender"}) {
        files.push_back({std::string("override/") + name + ".2da", qeltest::WriteTwoDAText(placeholder)});
    }
    // Twelve skills, more than the abilities screen's ten rows, each with
    // the intelligence as its key ability.
    // Skills 0 and 3 are the classes' class skills (the "DEMO" columns), so
    // the custom path's skill step has ranks to buy. The step's Recommended
    // spends the points on every skill the step shows, skill 0 first, then
    // 3, then the others in order: the class skills' ranks soon reach their
    // ceiling and the points left go to the others.
    // Each skill has an icon of its own (DemoIcons.cpp). The first eight
    // are the skills the game gives a meaning to, in its numbering: computer
    // use, demolitions, stealth, awareness, persuade, repair, security and
    // treat injury.
    static const char* const kSkillIcons[12] = {"isk_computer", "isk_demolition", "isk_stealth",  "isk_awareness",
                                                "isk_persuade", "isk_repair",     "isk_security", "isk_treatinj",
                                                "isk_athletics", "isk_survival",  "isk_piloting", "isk_tracking"};
    std::vector<std::vector<std::string>> skills;
    for (int row = 0; row < 12; ++row)
        skills.push_back({"Demo_Skill" + std::to_string(row), std::to_string(2000 + row),
                          std::to_string(2100 + row), kSkillIcons[row], "INT", "0", row == 0 || row == 3 ? "1" : "0",
                          DemoSkillRecommendation(row)});
    files.push_back({"override/skills.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable(
                         {"Label", "Name", "Description", "Icon", "KeyAbility", "Untrained", "DEMO_Class",
                          "DEMO_Reco"},
                         skills))});
    // Three feats every class may pick, one at level 1: two base feats and
    // an improvement of the first (the custom path's feat step and the
    // abilities screen's feat chart). Toughness and its improvement are
    // the rows the rules give one and two hit points more at every level
    // (84 and 124); the focus is row 150, which the rules give no meaning.
    // Row 206 is the feat every player character is granted at its
    // creation (its 25 hit points more): named, so that the list of feats
    // granted shows what it is. The other rows are empty. The feats step's
    // Recommended picks by the "DEMO_Recom" ranks: Toughness first, then
    // the focus, then the improvement.
    std::vector<std::vector<std::string>> feats(207, {"****", "****", "****", "****", "****", "****", "****"});
    feats[84] = {"Demo_Toughness", "2200", "2210", "ift_toughness", "****", "0", "1"};
    feats[124] = {"Demo_Toughness2", "2201", "2211", "ift_toughness2", "84", "0", "3"};
    feats[150] = {"Demo_Focus", "2202", "2212", "ift_focus", "****", "0", "2"};
    feats[206] = {"Demo_Resolve", "2203", "2213", "ift_resolve", "****", "****", "****"};
    files.push_back({"override/feat.2da", qeltest::WriteTwoDAText(qeltest::NumberedTable(
                                              {"Label", "Name", "Description", "Icon", "PrereqFeat1", "DEMO_List",
                                               "DEMO_Recom"},
                                              feats))});
    std::vector<std::vector<std::string>> featGain;
    for (int level = 1; level <= 50; ++level)
        featGain.push_back({level == 1 || level == 4 ? "1" : "0", "0"});
    files.push_back({"override/featgain.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable({"DEMO_REG", "DEMO_BON"}, featGain))});
    files.push_back({"override/surfacemat.2da", qeltest::WriteTwoDAText(surfaces)});
    files.push_back({"override/genericdoors.2da", qeltest::WriteTwoDAText(genericDoors)});
    files.push_back({"override/doortypes.2da", qeltest::WriteTwoDAText(doorTypes)});
    files.push_back({"override/placeables.2da", qeltest::WriteTwoDAText(placeables)});
    // The tables between the placeables and the area's music and ambience,
    // placeholders so that the load goes on to those two.
    // (The player portraits are the new-character screens' own: gui/.)
    for (const char* name : {"iprp_meleecost"}) {
        files.push_back({std::string("override/") + name + ".2da", qeltest::WriteTwoDAText(placeholder)});
    }
    files.push_back(ItemPropertyDefinitions());
    files.push_back({"override/traps.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable(
                         {"Label", "TrapScript", "SetDC", "DetectDCMod", "DisarmDCMod", "TrapName", "ResRef"},
                         {{"Demo_Mine", "demo_mine_t", "10", "0", "5", "0", "****"}}))});
    // The mine goes off on whoever steps on it: ApplyEffectOnObject(instant,
    // EffectDamage(4), the entering creature).
    files.push_back({"override/demo_mine_t.jcs",
                     jcsasm::AssembleOrEmpty("CONST.F 0.0\nACTION GetEnteringObject 0\nCONST.I 0\nCONST.I 3\n"
                                             "CONST.I 4\nACTION EffectDamage 3\nCONST.I 0\n"
                                             "ACTION ApplyEffectOnObject 4\nRETN\n")});
    for (const char* name : {"iprp_damagecost", "lightcolor", "cursors"}) {
        files.push_back({std::string("override/") + name + ".2da", qeltest::WriteTwoDAText(placeholder)});
    }
    // The demo's load screen: its image, and the day music, which the area
    // takes over when it shows; a gameplay hint rotates while it loads.
    qeltest::TwoDATable loadScreens = qeltest::NumberedTable(
        {"BMPResRef", "MusicResRef"}, {{"load_demo", "mus_demo_day"}, {"load_demo", "****"}});
    loadScreens.rowLabels = {"demo", "DEFAULT"};
    files.push_back({"override/loadscreens.2da", qeltest::WriteTwoDAText(loadScreens)});
    // What a module's entry keeps and shows: the autosave made on entering
    // a module names the area it enters in the save list, as a save made in
    // play names the player's area. Each module's own entry otherwise is as
    // without the table: kept in the save, autosaved on entry, no save group.
    // The demo module goes by two names (New Game starts it as "001grl").
    qeltest::TwoDATable moduleSave = qeltest::NumberedTable(
        {"IncludeInSave", "AutoSaveOnEnter", "DeleteSaveGroupOnEnter", "SaveGroup", "ModuleName", "AreaName"},
        {{"****", "****", "****", "****", "001grl", std::to_string(kDemoAreaNameRef)},
         {"****", "****", "****", "****", "demo", std::to_string(kDemoAreaNameRef)},
         {"****", "****", "****", "****", "demo2", std::to_string(kDemoAreaNameRef + 1)},
         {"****", "****", "****", "****", "demomg", std::to_string(kDemoAreaNameRef + 2)}});
    moduleSave.rowLabels = {"001grl", "demo", "demo2", "demomg"};
    files.push_back({"override/modulesave.2da", qeltest::WriteTwoDAText(moduleSave)});
    files.push_back({"override/loadscreenhints.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable({"GamePlayHint"}, {{"1"}}))});
    files.push_back({"override/ambientmusic.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable(
                         {"Label", "Resource", "Stinger1", "Stinger2", "Stinger3"},
                         {{"None", "****", "****", "****", "****"},
                          {"Battle", "mus_demo_battle", "mus_demo_sting1", "mus_demo_sting2", "****"},
                          {"Day", "mus_demo_day", "****", "****", "****"},
                          {"Night", "mus_demo_night", "****", "****", "****"}}))});
    files.push_back({"override/ambientsound.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable(
                         {"Label", "Resource"},
                         {{"None", "****"}, {"Day", "as_demo_day"}, {"Night", "as_demo_night"}}))});
    // The music (the title menu's first), stingers and loops as MP3
    // streams, the placed sounds' hum stream and drips.
    const std::pair<const char*, int> tracks[] = {{"mus_drevis", 4000},     {"mus_demo_day", 6000},
                                                  {"mus_demo_night", 5000},
                                                  {"mus_demo_battle", 4000}, {"mus_demo_sting1", 800},
                                                  {"mus_demo_sting2", 1200}, {"as_demo_day", 3000},
                                                  {"as_demo_night", 2500}};
    for (const auto& [name, ms] : tracks) {
        files.push_back({std::string("streammusic/") + name + ".wav", milestest::EncodeMp3Tone(22050, 1, ms)});
    }
    files.push_back({"streamsounds/demo_hum.wav", qeltest::WritePcmWave(22050, 1, 16, 2000)});
    for (DemoModuleFile& file : GuiSceneFiles()) {
        files.push_back(std::move(file));
    }
    files.push_back({"override/demo_drip1.wav", qeltest::WritePcmWave(22050, 1, 16, 120)});
    files.push_back({"override/demo_drip2.wav", qeltest::WritePcmWave(22050, 1, 16, 200)});
    // The computer panel's terminal hum, looped while the panel shows: from
    // the global resource image the game adds at its start.
    files.push_back({"rims/global.rim",
                     qeltest::WriteRimFile({{"computer_lp_04", 4, qeltest::WritePcmWave(22050, 1, 16, 500)}})});
    // The GUI's sounds, rows 0 to 18 (0 the button click, 1 the highlight,
    // 3 the toggle click): a short tone each, of its own length.
    std::vector<std::vector<std::string>> guiSounds;
    for (int row = 0; row < 19; ++row) {
        const std::string name = "gui_demo_snd" + std::to_string(row);
        guiSounds.push_back({"Sound" + std::to_string(row), name});
        files.push_back({"override/" + name + ".wav", qeltest::WritePcmWave(22050, 1, 16, 60 + 10 * row)});
    }
    files.push_back({"override/guisounds.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable({"Label", "SoundResRef"}, guiSounds))});
    // The client's start picks a texture pack row and loads the item drop
    // sounds.
    files.push_back({"override/texpacks.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable({"Texture", "Gui", "DynMemRatio", "Mem", "StrrefName"},
                                                                    {{"tpa", "gui_a", "0.3", "16777216", "2447"},
                                                                     {"tpb", "gui_b", "0.3", "33554432", "2448"},
                                                                     {"tpc", "gui_c", "0.3", "67108864", "2449"}}))});
    files.push_back(
        {"override/inventorysnds.2da", qeltest::WriteTwoDAText(qeltest::NumberedTable(
                                           {"InventorySound"}, {{"i_drop_small"}, {"i_drop_large"}}))});
    // The sound tables ahead of the key map, placeholders; then the key map:
    // W and S walk, A and D step aside, Q and E turn the camera (scaled
    // two-key axes), Tab and the grave key cycle targets, Space pauses, F5
    // saves and F9 loads quickly, Enter acts on the target, Shift walks, Z
    // holds the camera's rotation and F looks around.
    for (const char* name : {"footstepsounds", "appearancesndset", "weaponsounds", "ammunitiontypes"}) {
        files.push_back({std::string("override/") + name + ".2da", qeltest::WriteTwoDAText(placeholder)});
    }
    files.push_back({"override/keymap.2da", qeltest::WriteTwoDAText(KeyMap())});
    // The tables between the key map and the perception ranges,
    // placeholders; then the ranges: row 0, the townsfolk's, short, so
    // that they notice a player only at arm's length; row 4, the powers'
    // long range, across a room; row 9, the foes', across the first room;
    // row 12, the player characters', as far as the fallback for a table
    // without it; row 18, any creature's while it fights.
    // The camera styles: every row the follow camera's, 4 m behind the
    // player and 1 m over its head, looking 15 degrees down at it (the
    // tilt is held between 40 and 15 degrees down, so the preset pitch
    // starts it at 15), so that the low demo figure shows in the view's
    // middle and the camera behind the player at the entry stays inside the
    // room, clear of its wall. The player turns
    // toward where the view looks as it walks, in degrees a second: fast
    // from a standstill, half as fast at full speed. In free look the
    // player turns and the view tilts at 60 degrees a second per unit of
    // input, up to 45 degrees up or down.
    const std::vector<std::vector<std::string>> styles(
        kCameraStyles, {"Demo", "4.0", "20.0", "80.0", "1.0", "40.0", "-15.0", "55.0", "360.0", "180.0", "60.0", "60.0",
                        "45.0", "45.0"});
    files.push_back(
        {"override/camerastyle.2da",
         qeltest::WriteTwoDAText(qeltest::NumberedTable(
             {"Label", "DISTANCE", "SPEED", "PITCH", "HEIGHT", "TILTUP", "TILTDOWN", "VIEWANGLE", "MaxTurnRate",
              "MinTurnRate", "FL_PC_TiltSpeed", "FL_PC_RotateSpeed", "FL_LOOKUP", "FL_LOOKDOWN"},
             styles))});
    // Every keyboard key may be bound but Escape and Print Screen; the
    // difficulty choices are the first three rows (the last is never
    // offered), scaling damage by half, one and one and a half.
    std::vector<std::vector<std::string>> bindable;
    for (int key = 0; key < 104; ++key) {
        bindable.push_back({key == 25 || key == 32 ? "0" : "1"});
    }
    qeltest::TwoDATable bindableKeys = qeltest::NumberedTable({"Bindable"}, bindable);
    for (size_t row = 0; row < bindableKeys.rowLabels.size(); ++row) {
        bindableKeys.rowLabels[row] = "KEY" + std::to_string(row);
    }
    files.push_back({"override/bindablekeys.2da", qeltest::WriteTwoDAText(bindableKeys)});
    files.push_back({"override/difficultyopt.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable(
                         {"Label", "NAME", "MULTIPLIER"},
                         {{"Easy", "2320", "0.5"}, {"Normal", "2321", "1.0"}, {"Hard", "2322", "1.5"}, {"Unused", "2323", "1.0"}}))});
    files.push_back({"override/tutorial.2da", qeltest::WriteTwoDAText(TutorialTable())});
    for (const char* name : {"placeableobjsnds", "gamma",
                             "aiscripts", "statescripts", "poison", "disease", "repadjust", "fractionalcr",
                             "encdifficulty", "excitedduration", "regeneration", "iprp_monstcost",
                             "iprp_srcost", "iprp_neg5cost"}) {
        files.push_back({std::string("override/") + name + ".2da", qeltest::WriteTwoDAText(placeholder)});
    }
    files.push_back(DemoKillExperienceTable());
    for (DemoModuleFile& table : ItemPropertyTables())
        files.push_back(std::move(table));
    // Row 18 is the sight and hearing of a creature in combat, which takes
    // the place of its own row's while it fights: without it a fighting
    // creature saw nothing, lost the one it fought and never struck.
    std::vector<std::vector<std::string>> ranges(19, {"None", "****", "****"});
    ranges[0] = {"Demo", "1.0", "1.0"};
    ranges[4] = {"Long", "20.0", "****"};
    ranges[9] = {"Foe", "12.0", "12.0"};
    ranges[18] = {"Combat", "12.0", "12.0"};
    ranges[12] = {"Player", "250.0", "250.0"};
    files.push_back({"override/ranges.2da", qeltest::WriteTwoDAText(qeltest::NumberedTable(
                                                {"Label", "PrimaryRange", "SecondaryRange"}, ranges))});
    // The tables between the ranges and the animations, placeholders; then
    // the animations the demo's creatures play.
    for (const char* name : {"iprp_onhit", "iprp_onhitdur", "damagehitvisual"}) {
        files.push_back({std::string("override/") + name + ".2da", qeltest::WriteTwoDAText(placeholder)});
    }
    files.push_back({"override/animations.2da", qeltest::WriteTwoDAText(AnimationsTable())});
    // The tables after the animations, to the end of the load.
    for (DemoModuleFile& table : LateRuleTables())
        files.push_back(std::move(table));
    files.push_back(PlanetaryTable());
    for (DemoModuleFile& file : DemoPowerFiles())
        files.push_back(std::move(file));
    // The base items: row 0 the demo's small goods (stacking to 10), row 1
    // the datapad (item type 24, the datapads' filter), row 2 the medical
    // pack (item type 45, the medical items a human uses below full health;
    // alike packs stack to 10), row 3 the sidearm (one eight-sided damage
    // die, threat on a 20, double on a critical hit: a better weapon than
    // bare hands), row 4 the scope (item type 0, plain goods: the types 23,
    // 42, 50 and 51 are counted by the party, not carried), row 6 the stim
    // pack (drawn as the medical pack, stacking to 10), row 7 unused, row 8 the energy blade (the rules take rows 8 to
    // 10 for energy blades; one ten-sided die, its model "demo_blade").
    // Each item class is short enough for its icon's name, "i<class>_001",
    // to keep within a resource name's 16 characters.
    files.push_back({"override/baseitems.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable(
                         {"Label", "Name", "EquipableSlots", "ModelType", "ItemClass", "DefaultModel", "DefaultIcon",
                          "Container", "BaseCost", "Stacking", "ItemType", "TenthLBS", "Description", "StorePanel",
                          "NumDice", "DieToRoll", "CritThreat", "CritHitMult"},
                         {{"Demo_Goods", "2350", "0", "0", "demo_goods", "****", "****", "0", "5", "10", "0", "5", "0",
                           "4", "0", "0", "0", "0"},
                          {"Demo_Datapad", "2351", "0", "0", "demo_pad", "****", "****", "0", "10", "1", "24", "2",
                           "0", "4", "0", "0", "0", "0"},
                          {"Demo_Medpac", "2352", "0", "0", "demo_medpac", "****", "****", "0", "20", "10", "45", "3",
                           "0", "4", "0", "0", "0", "0"},
                          {"Demo_Pistol", "2353", "48", "0", "demo_pistol", "****", "****", "0", "40", "1", "4", "20",
                           "0", "1", "1", "8", "1", "2"},
                          {"Demo_Scope", "2354", "0", "0", "demo_scope", "****", "****", "0", "10", "10", "0", "2",
                           "0", "4", "0", "0", "0", "0"},
                          {"Demo_Visor", "2355", "1", "0", "demo_visor", "****", "****", "0", "25", "1", "0", "4",
                           "0", "2", "0", "0", "0", "0"},
                          {"Demo_Stim", "2359", "0", "0", "demo_medpac", "****", "****", "0", "20", "10", "0", "3",
                           "0", "4", "0", "0", "0", "0"},
                          {"Demo_Unused7", "****", "0", "0", "****", "****", "****", "0", "0", "1", "0", "0", "0",
                           "4", "0", "0", "0", "0"},
                          {"Demo_Blade", "2358", "48", "0", "demo_blade", "demo_blade", "****", "0", "60", "1", "4",
                           "30", "0", "1", "1", "10", "1", "2"}}))});
    // The workbench's upgrade kinds: the scope fits a ranged weapon's first
    // slot (upgrade type 4).
    files.push_back({"override/upgrade.2da", qeltest::WriteTwoDAText(qeltest::NumberedTable(
                                                 {"Label", "UpgradeType", "Template"},
                                                 {{"Demo_Scope", "4", "demo_scope"}}))});
    // The workbench makes scopes (category 4, other) and the lab station
    // medical packs (category 0, health), neither asking for a rank.
    files.push_back({"override/itemcreate.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable(
                         {"group", "skill", "level", "align", "base_skill", "label"},
                         {{"4", "0", "0", "0", "0", "demo_scope"}}))});
    // The racing vehicle's parts: a scope for the first slot (the pack's
    // row, of level 0, is never a slot's default) and a power cell for the
    // second, each with the text of what it does.
    files.push_back({"override/skimmerupgrade.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable(
                         {"group", "template", "level", "desc_strref"},
                         {{"0", "demo_medpac", "0", "0"}, {"0", "demo_scope", "1", "2356"}, {"1", "demo_cell", "1", "2357"}}))});
    files.push_back({"override/chemicalcreate.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable({"group", "skillLevel", "base_skill", "label"},
                                                                    {{"0", "0", "0", "demo_medpac"}}))});
    // The client's list of creature sound sets, with one sound set whose
    // battle cries (entries 10 to 12) and stealth line (21) name talk-table
    // strings.
    files.push_back({"override/soundset.2da", qeltest::WriteTwoDAText(qeltest::NumberedTable(
                                                  {"LABEL", "RESREF", "STRREF", "GENDER"},
                                                  {{"Demo_Voice", "demo_voice", "0", "0"}}))});
    files.push_back({"override/soundsettype.2da", qeltest::WriteTwoDAText(qeltest::NumberedTable(
                                                      {"LABEL", "STRREF"}, {{"BattleCry", "0"}}))});
    uint32_t voice[CResSSF::kNumEntries];
    for (uint32_t& entry : voice) {
        entry = CResSSF::kNoEntry;
    }
    voice[9] = voice[10] = voice[11] = voice[20] = 0;
    const std::vector<uint8_t> ssf = CResSSF::Write(voice);
    files.push_back({"override/demo_voice.ssf", std::string(ssf.begin(), ssf.end())});
    // The story globals the engine itself reads and sets, and the demo's own;
    // the journal's quest definitions.
    qeltest::TwoDATable globals = qeltest::EngineGlobalCatalogue();
    for (const char* name : {"G_PC_Light_Total", "G_PC_Dark_Total", "G_Demo_Visits", "G_Demo_Delayed", "G_Demo_Loaded",
                             "G_Demo_Beats", "G_Demo_Asked", "G_Demo_Gate", "G_Demo_Shop",
                             "G_Demo_Cards", "G_Demo_Race", "G_Demo_RaceDone", "G_Demo_RaceBumps", "G_Demo_Lit",
                             "G_Demo_Touch", "GBL_GAME_COMPLETE"}) {
        globals.rowLabels.push_back(std::to_string(globals.rowLabels.size()));
        globals.cells.push_back({name, "NUMBER"});
    }
    globals.rowLabels.push_back(std::to_string(globals.rowLabels.size()));
    globals.cells.push_back({"G_Demo_RaceFrom", "STRING"});
    globals.rowLabels.push_back(std::to_string(globals.rowLabels.size()));
    globals.cells.push_back({"G_Demo_Beacon", "LOCATION"});
    files.push_back({"override/globalcat.2da", qeltest::WriteTwoDAText(globals)});
    for (DemoModuleFile& table : CardGameTables())
        files.push_back(std::move(table));
    // Races and classes the characters' statistics are checked against:
    // the player's race is row 6, its class row 0, with the base scores the
    // character generation recommends; the last three use powers and gain
    // their die of Psi points with each level.
    std::vector<std::vector<std::string>> races;
    for (const char* race : {"Droid", "Alien", "Beast", "Insect", "Reptile", "Automech", "Human"}) {
        races.push_back({race, std::to_string(2310 + races.size())});
    }
    files.push_back({"override/racialtypes.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable({"Label", "Name"}, races))});
    // Each class's saves grow with its level, the class's strong save by
    // one every second level, the others by one every third; its defence
    // by one every second level (the "DEMO" column of the armour table).
    // At the first level all of them are 0.
    files.push_back({"override/classes.2da", qeltest::WriteTwoDAText(qeltest::NumberedTable(
                                                 {"Label", "Name", "HitDie", "SkillPointBase", "Str", "Dex", "Con",
                                                  "Int", "Wis", "Cha", "SkillsTable", "FeatsTable", "FeatGain", "SpellGainTable", "SpellCaster", "PsiDie",
                                                  "SavingThrowTable", "ArmorClassColumn"},
                                                 {{"Soldier", "2300", "10", "2", "16", "10", "14", "10", "10", "10", "DEMO", "DEMO", "DEMO", "****", "0", "0", "demo_sv_fort", "DEMO"},
                                                  {"Scout", "2301", "8", "4", "10", "16", "12", "12", "10", "10", "DEMO", "DEMO", "DEMO", "****", "0", "0", "demo_sv_refl", "DEMO"},
                                                  {"Medic", "2302", "8", "4", "10", "12", "12", "14", "14", "10", "DEMO", "DEMO", "DEMO", "****", "0", "0", "demo_sv_will", "DEMO"},
                                                  {"Warden", "2303", "10", "2", "16", "12", "14", "10", "10", "10", "DEMO", "DEMO", "DEMO", "DEMO", "1", "4", "demo_sv_fort", "DEMO"},
                                                  {"Envoy", "2304", "6", "4", "10", "10", "12", "12", "16", "14", "DEMO", "DEMO", "DEMO", "DEMO", "1", "8", "demo_sv_will", "DEMO"},
                                                  {"Vigilant", "2305", "8", "6", "12", "16", "12", "14", "10", "10", "DEMO", "DEMO", "DEMO", "DEMO", "1", "6", "demo_sv_refl", "DEMO"}}))});
    // The save tables: row n the saves at level n + 1.
    const char* const kSaveTables[3] = {"demo_sv_fort", "demo_sv_refl", "demo_sv_will"};
    for (int strong = 0; strong < 3; ++strong) {
        std::vector<std::vector<std::string>> saves;
        for (int level = 1; level <= 50; ++level) {
            std::vector<std::string> row = {std::to_string(level)};
            for (int save = 0; save < 3; ++save)
                row.push_back(std::to_string(save == strong ? level / 2 : level / 3));
            saves.push_back(row);
        }
        files.push_back({std::string("override/") + kSaveTables[strong] + ".2da",
                         qeltest::WriteTwoDAText(qeltest::NumberedTable({"Level", "FortSave", "RefSave", "WillSave"},
                                                                        saves))});
    }
    // The armour table: row n the defence a class adds at level n.
    std::vector<std::vector<std::string>> armour;
    for (int level = 0; level <= 50; ++level)
        armour.push_back({std::to_string(level / 2)});
    files.push_back({"override/acbonus.2da", qeltest::WriteTwoDAText(qeltest::NumberedTable({"DEMO"}, armour))});
    // The experience each total level needs for the next: 1000 x L x (L + 1) / 2.
    std::vector<std::vector<std::string>> experience;
    for (int level = 0; level <= 50; ++level) {
        experience.push_back({std::to_string(level), std::to_string(500 * level * (level + 1))});
    }
    files.push_back({"override/exptable.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable({"Level", "XP"}, experience))});
    files.push_back({"override/global.jrl", JournalDefinition()});
    // The textures of the rooms, door and chest: one flat colour per role,
    // so that a screenshot tells them apart, and the patterned floor with
    // its texture parameters.
    for (const DemoTexture& texture : kDemoTextures) {
        files.push_back({std::string("override/") + texture.name + ".tga",
                         FlatTexture(texture.rgb[0], texture.rgb[1], texture.rgb[2])});
    }
    files.push_back({"override/demo_floor.tga", CheckerTexture()});
    // The demo areas' map pictures.
    files.push_back({"override/lbl_mapdemoarea.tga", AreaMapTexture(120, 60)});
    // The minimap shows the module's picture ("lbl_map<module>"): the hall
    // of the area the module starts in, for the demo under both its names
    // (New Game starts it as "001grl", below).
    files.push_back({"override/lbl_mapdemo.tga", AreaMapTexture(128, 64)});
    files.push_back({"override/lbl_map001grl.tga", AreaMapTexture(128, 64)});
    files.push_back({"override/lbl_mapdemoarea2.tga", CheckerTexture()});
    files.push_back({"override/mm_barrow.tga", MapArrowTexture()});
    files.push_back({"override/whitetarget.tga", MapNotePinTexture()});
    files.push_back({"override/demo_floor.txi", "mipmap 1\r\nfilter 1\r\ndownsamplemin 0\r\n"});
    const std::vector<CapsuleEntry> demoResources = ModuleResources();
    // The creatures' models also stand loose: character generation shows
    // the player's before any module loads.
    for (const CapsuleEntry& entry : demoResources) {
        if ((entry.name == "demo_beast" || entry.name == "demo_hero") &&
            (entry.type == kTypeMdl || entry.type == kTypeMdx)) {
            files.push_back({"override/" + entry.name + (entry.type == kTypeMdl ? ".mdl" : ".mdx"),
                             entry.bytes});
        }
    }
    const std::string demoCapsule = WriteModuleCapsule(demoResources);
    files.push_back({"modules/demo.mod", demoCapsule});
    // The title menu's New Game starts the module "001grl": the demo under
    // that name.
    files.push_back({"modules/001grl.mod", demoCapsule});
    files.push_back({"modules/demo2.mod", WriteModuleCapsule(SecondModuleResources())});
    // The race's module, over the demo area's rooms.
    std::vector<CapsuleEntry> race = RaceModuleResources();
    race.push_back({"demoroom0", kTypeWok, qeltest::WriteFlatFloorWalkmesh("demoroom0", 10.0f)});
    race.push_back({"demoroom1", kTypeWok, qeltest::WriteFlatFloorWalkmesh("demoroom1", 10.0f)});
    race.push_back({"demomgarea", kTypeVis, "demoroom0 1\r\n  demoroom1\r\ndemoroom1 1\r\n  demoroom0\r\n"});
    AddSunModel(race);
    AddRoomModel(race, "demoroom0", 1);
    AddRoomModel(race, "demoroom1", -1);
    files.push_back({"modules/demomg.mod", WriteModuleCapsule(race)});
    for (DemoModuleFile& file : DemoGuiFiles())
        files.push_back(std::move(file));
    files.push_back(DemoTalkTableFile());
    return files;
}

bool WriteDemoModule(const std::string& root) {
    std::error_code error;
    const fs::path base(root);
    for (const DemoModuleFile& file : DemoModuleFiles()) {
        const fs::path path = base / file.path;
        fs::create_directories(path.parent_path(), error);
        if (!WriteFile(path, file.bytes)) {
            return false;
        }
    }
    return true;
}

}  // namespace demodata
