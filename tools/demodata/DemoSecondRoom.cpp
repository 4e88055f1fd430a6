/*
 * Builds the extra content of the demo's second area: placeables for its object list, files for
 * its capsule, rows for the planet table and the talk-table texts behind them. The pieces meet
 * through shared names and numbers. A usable placeable names a script that the capsule entries
 * supply, the screen's model and walkmesh are cut from the same size constants, and the planet
 * rows and talk entries count from the same first reference. A change to one side of such a pair
 * has to be made on the other too.
 */
#include "DemoSecondRoom.h"

#include <array>
#include <string>

#include "CQelLocString.h"
#include "CResStruct.h"
#include "DemoMiniGame.h"
#include "JcsAssembler.h"
#include "ModelWriter.h"
#include "TwoDAWriter.h"
#include "WalkmeshWriter.h"

namespace demodata {

namespace {

// Resource types of the capsule entries. Entries may share a name, as the screen's model, vertex
// and walkmesh files do, and the type then tells them apart.
constexpr uint16_t kRoomTypeJcs = 2010;
constexpr uint16_t kRoomTypeMdl = 2002;
constexpr uint16_t kRoomTypeMdx = 3008;
constexpr uint16_t kRoomTypePwk = 2053;
constexpr uint16_t kRoomTypePth = 3003;
// The placeables row of the race gate's post, without a walkmesh.
constexpr uint32_t kPostAppearance = 3;
// The demo's "SURFACEMAT" row of a wall.
constexpr int kScreenMaterial = 2;
// The screen's place and size: centred on (5.5, 3), 6 m along y.
constexpr float kScreenX = 5.5f;
constexpr float kScreenY = 3.0f;
// Half sizes, measured from the middle: the slab is 6 m long and 0.3 m thick, so at x 5.5 its
// faces stand at 5.35 and 5.65. The path points at x 4.5 and 6.5 keep 0.85 m clear of them.
constexpr float kScreenHalfLength = 3.0f;
constexpr float kScreenHalfThickness = 0.15f;
constexpr float kScreenHeight = 2.0f;
// The galaxy map's planets: talk-table references of their names and texts.
constexpr uint32_t kPlanetText = 49210;

void RoomName(CResGFF& gff, CResStruct& s, const char* text) {
    // The text itself goes into the field, so these names need no talk-table entry, unlike the
    // planets'.
    CQelLocString name;
    name.AddString(0, CQelString(text));
    gff.WriteFieldCQelLocString(&s, name, "LocName");
}

// A placeable of the area: tag, shown name, appearance row, place, and the
// use script when it is usable.
void AddRoomPlaceable(CResGFF& gff, CResList& list, const char* tag, const char* name, uint32_t appearance, float x,
                      float y, const char* onUsed) {
    CResStruct placeable;
    gff.AddListElement(&placeable, &list, 9);
    gff.WriteFieldCQelString(&placeable, CQelString(tag), "Tag");
    RoomName(gff, placeable, name);
    gff.WriteFieldDWORD(&placeable, appearance, "Appearance");
    // Both values are equal, so the placeable starts undamaged.
    gff.WriteFieldSHORT(&placeable, 5, "HP");
    gff.WriteFieldSHORT(&placeable, 5, "CurrentHP");
    // One pointer decides both flags, which keeps them opposite: without a script the placeable is
    // static and can't be used, with one it is the reverse.
    gff.WriteFieldBYTE(&placeable, onUsed == nullptr ? 1 : 0, "Static");
    gff.WriteFieldBYTE(&placeable, onUsed == nullptr ? 0 : 1, "Useable");
    if (onUsed != nullptr)
        gff.WriteFieldCResRef(&placeable, CResRef(onUsed), "OnUsed");
    gff.WriteFieldFLOAT(&placeable, 0.0f, "Bearing");
    gff.WriteFieldFLOAT(&placeable, x, "X");
    gff.WriteFieldFLOAT(&placeable, y, "Y");
    gff.WriteFieldFLOAT(&placeable, 0.0f, "Z");
}

// The path points in ascending x, as the area's search expects them, and
// the points each one is joined to: a ring round the screen's north end.
struct RoomPathPoint {
    // The numbers in "to" are positions in the list RoomPathPoints returns, so inserting or
    // reordering points means renumbering them.
    float x, y;
    std::vector<uint32_t> to;
};
std::vector<RoomPathPoint> RoomPathPoints() {
    // Every link is listed at both of its ends. Points 0 and 2 face each other across the screen
    // and are not joined, so the way between them is 0, 1, 3, 2, passing at y 7 beyond the
    // screen's end at y 6.
    return {{4.5f, 3.0f, {1}}, {4.5f, 7.0f, {0, 3}}, {6.5f, 3.0f, {3}}, {6.5f, 7.0f, {1, 2}}};
}

std::string RoomPathPointFile() {
    CResGFF gff;
    CResStruct top;
    if (!gff.CreateGFFFile(&top, "PTH ", "V3.2"))
        return std::string();
    CResList points;
    gff.AddList(&points, &top, "Path_Points");
    // Index of the point's first link in the flat list written below. The points have 1, 2, 1 and
    // 2 links, so they start at 0, 1, 3 and 4.
    uint32_t first = 0;
    for (const RoomPathPoint& p : RoomPathPoints()) {
        CResStruct point;
        gff.AddListElement(&point, &points, 2);
        gff.WriteFieldFLOAT(&point, p.x, "X");
        gff.WriteFieldFLOAT(&point, p.y, "Y");
        // The path format itself spells these labels with a single n; a corrected spelling would
        // name another field.
        gff.WriteFieldDWORD(&point, static_cast<uint32_t>(p.to.size()), "Conections");
        gff.WriteFieldDWORD(&point, first, "First_Conection");
        first += static_cast<uint32_t>(p.to.size());
    }
    CResList links;
    gff.AddList(&links, &top, "Path_Conections");
    // Links must be written in the same point order as above, or the stored start indexes would
    // point at another point's links.
    for (const RoomPathPoint& p : RoomPathPoints()) {
        for (uint32_t to : p.to) {
            CResStruct link;
            gff.AddListElement(&link, &links, 3);
            gff.WriteFieldDWORD(&link, to, "Destination");
        }
    }
    std::vector<uint8_t> bytes;
    uint32_t size = 0;
    if (!gff.WriteGFFData(bytes, size))
        return std::string();
    // Copying by range keeps the zero bytes of the binary data, which a C string would end at.
    return std::string(bytes.begin(), bytes.end());
}

// The screen's walkmesh: one wall panel along its length.
std::string ScreenWalkmesh() {
    qeltest::WalkmeshNode panel;
    panel.header = "trimesh demo_screen_pwk";
    panel.hasPosition = true;
    panel.vertsKeyword = "vertices";
    // The panel stands upright in the plane x = 0, the middle of the slab, and has no thickness of
    // its own. Corners run south bottom, north bottom, north top, south top.
    panel.verts = {{0, -kScreenHalfLength, 0},
                   {0, kScreenHalfLength, 0},
                   {0, kScreenHalfLength, kScreenHeight},
                   {0, -kScreenHalfLength, kScreenHeight}};
    // Two triangles sharing the diagonal from corner 0 to corner 2; the fourth number is the
    // surface material.
    panel.faces = {{0, 1, 2, kScreenMaterial}, {0, 2, 3, kScreenMaterial}};
    qeltest::WalkmeshText text;
    text.model = "demo_screen";
    text.indent = "\t";
    text.nodes = {panel};
    return qeltest::WriteWalkmeshText(text);
}

// The screen's model: a slab in the walls' colour, every face outward.
void AddScreenModel(std::vector<CapsuleEntry>& entries) {
    qeltest::ModelWriter screen("demo_screen");
    const int rootName = screen.AddName("demo_screen");
    const int bodyName = screen.AddName("demo_screen_body");
    const uint32_t root = screen.AddNode(qeltest::ModelWriter::kBase, 0, 0, rootName);
    // The box is centred on the model's origin in x and y but rises from z = 0, so the placeable's
    // position puts it on the floor.
    const float lo[3] = {-kScreenHalfThickness, -kScreenHalfLength, 0.0f};
    const float hi[3] = {kScreenHalfThickness, kScreenHalfLength, kScreenHeight};
    std::vector<MeshVertex> verts;
    std::vector<uint16_t> triangles;
    // Six faces, each with four corners of its own, because neighbouring faces need different
    // normals at a shared edge: 24 vertices and 12 triangles in all.
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            // Taking the next two axes in cyclic order makes a, b and the face's axis
            // right-handed. For axis 1 (y) they are z and x, and z cross x is +y.
            const int a = (axis + 1) % 3;
            const int b = (axis + 2) % 3;
            // Taken before the face's corners are added, so its indexes start at its own first
            // vertex: 0, 4, 8 and so on.
            const uint16_t base = static_cast<uint16_t>(verts.size());
            for (const auto& c : {std::array<float, 2>{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
                float p[3];
                float n[3] = {0, 0, 0};
                n[axis] = sign;
                // The face's axis is fixed at one side of the box, while the corner's 0 or 1 picks
                // the low or high end along the other two. The same pair ends the vertex as its
                // texture coordinates, so the picture covers each face once, whatever its size.
                p[axis] = sign > 0 ? hi[axis] : lo[axis];
                p[a] = c[0] > 0 ? hi[a] : lo[a];
                p[b] = c[1] > 0 ? hi[b] : lo[b];
                verts.push_back({p[0], p[1], p[2], n[0], n[1], n[2], c[0], c[1]});
            }
            // Adding to a 16-bit value gives an int, which the braced lists below would refuse to
            // narrow without these casts.
            const uint16_t b1 = static_cast<uint16_t>(base + 1);
            const uint16_t b2 = static_cast<uint16_t>(base + 2);
            const uint16_t b3 = static_cast<uint16_t>(base + 3);
            // The corners run anticlockwise seen from the positive side. A negative face is seen
            // from the other side, so its triangles are reversed to keep facing outward.
            if (sign > 0)
                triangles.insert(triangles.end(), {base, b1, b2, base, b2, b3});
            else
                triangles.insert(triangles.end(), {base, b2, b1, base, b3, b2});
        }
    }
    const uint32_t body =
        AddTexturedMesh(screen, root, bodyName, "demo_wall", verts, triangles, qeltest::ModelWriter::kMesh, 32);
    // Children are linked by the value AddNode or AddTexturedMesh returned, so the body has to
    // exist first, and the links must be set before the files are taken below.
    screen.SetChildren(root, {body});
    screen.SetRoot(0, root);
    entries.push_back({"demo_screen", kRoomTypeMdl, screen.ModelFile()});
    entries.push_back({"demo_screen", kRoomTypeMdx, screen.VertexFile()});
    entries.push_back({"demo_screen", kRoomTypePwk, ScreenWalkmesh()});
}

}  // namespace

void AddSecondRoomPlaceables(CResGFF& gff, CResList& list) {
    // No use script, so the screen is a static obstacle; the two posts after it get scripts and
    // can be used.
    AddRoomPlaceable(gff, list, "screen01", "Screen", kScreenAppearance, kScreenX, kScreenY, nullptr);
    AddRoomPlaceable(gff, list, "starchart01", "Star chart", kPostAppearance, 8.0f, 2.0f, "demo_chart_u");
    AddRoomPlaceable(gff, list, "projector01", "Projector", kPostAppearance, 3.5f, 8.5f, "demo_roll_u");
}

std::vector<CapsuleEntry> SecondRoomResources() {
    // In the scripts arguments are pushed last first, and the number after an action is its
    // argument count. "CONST.I 1", "CONST.I 0" before a planet action therefore means planet 0,
    // value 1. The script names must match those given to the posts in AddSecondRoomPlaceables.
    std::vector<CapsuleEntry> entries = {
        {"demoarea2", kRoomTypePth, RoomPathPointFile()},
        // Planets 0 and 1 available and selectable, then the galaxy map on
        // planet 0.
        {"demo_chart_u", kRoomTypeJcs,
         jcsasm::AssembleOrEmpty("CONST.I 1\nCONST.I 0\nACTION SetGalaxyMapPlanetAvailable 2\n"
                                 "CONST.I 1\nCONST.I 0\nACTION SetGalaxyMapPlanetSelectable 2\n"
                                 "CONST.I 1\nCONST.I 1\nACTION SetGalaxyMapPlanetAvailable 2\n"
                                 "CONST.I 1\nCONST.I 1\nACTION SetGalaxyMapPlanetSelectable 2\n"
                                 "CONST.I 0\nACTION ShowGalaxyMapGui 1\nRETN\n")},
        // The end credits over their music.
        {"demo_roll_u", kRoomTypeJcs,
         jcsasm::AssembleOrEmpty("CONST.S \"demo_credits\"\nCONST.I 0\nACTION StartCreditSequence 2\nRETN\n")},
    };
    AddScreenModel(entries);
    // The posts' model.
    for (CapsuleEntry& entry : RaceGateResources()) {
        // The race gate's scripts are left out, since the posts here run their own.
        if (entry.type != kRoomTypeJcs)
            entries.push_back(std::move(entry));
    }
    return entries;
}

DemoModuleFile PlanetaryTable() {
    // The row number is the planet number the star chart's script passes. Names and descriptions
    // alternate from kPlanetText: row 0 uses 49210 and 49211, row 1 uses 49212 and 49213.
    return {"override/planetary.2da",
            qeltest::WriteTwoDAText(qeltest::NumberedTable(
                {"Label", "GUITag", "Icon", "Model", "Name", "Description", "LockedOutReason"},
                {{"Harbour", "BTN_PLANET0", "demo_chest", "****", std::to_string(kPlanetText),
                  std::to_string(kPlanetText + 1), "****"},
                 {"Outpost", "BTN_PLANET1", "demo_door", "****", std::to_string(kPlanetText + 2),
                  std::to_string(kPlanetText + 3), "****"}}))};
}

const std::vector<DemoTalkEntry>& SecondRoomTalkEntries() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The planet entries must keep the offsets PlanetaryTable writes.
    static const std::vector<DemoTalkEntry> kEntries = {
        {kPlanetText, "Harbour"},
        {kPlanetText + 1, "The harbour world where the journey began."},
        {kPlanetText + 2, "Outpost"},
        {kPlanetText + 3, "A quiet outpost at the edge of the charted lanes."},
        {kCreditsText, "A demo of the engine"},
        {kCreditsText + 1, "Written with the project's own tools"},
        {kCreditsText + 2, "Thank you for playing.\n\nThe rooms, the race, the cards and the stars\nwere made for this demo."},
    };
    return kEntries;
}

}  // namespace demodata
