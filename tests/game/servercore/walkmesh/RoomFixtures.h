#pragma once
#include <string>
#include <vector>

#include "CQVRoomSurfaceMesh.h"
#include "CQVSRoom.h"
#include "WalkmeshWorld.h"

namespace qeltest {

// A 10 x 10 floor of four triangles rising to a peak of 1 at its centre,
// with an upright wall triangle across y = 2 listed second in the text.
// Local x is shifted by dx; the node's position line gives offset.
WalkmeshNode PeakRoomNode(const std::string& name, float dx, const WalkmeshVertex& offset);
std::string PeakRoomText(const std::string& name, float dx, const WalkmeshVertex& offset);

// Two peak rooms side by side: "rooma" at the origin and "roomb" at
// (10, 0, 0) with a mesh offset of (0.5, 0, 0), built as the area does.
struct TwoRooms {
    CQVSRoom rooms[2];
    int welds = 0;
    int links = 0;
};
void AddTwoRoomModels(WalkmeshWorld& world);
void BuildTwoRooms(TwoRooms& area);

// Everything a room walkmesh holds and answers, as text with exact floats.
std::string Describe(CQVRoomSurfaceMesh& mesh);

// A room from one text node, loaded directly.
std::string RoomText(const std::vector<WalkmeshVertex>& verts, const std::vector<WalkmeshFace>& faces);

}  // namespace qeltest
