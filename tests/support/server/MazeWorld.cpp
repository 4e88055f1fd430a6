/*
 * Turns a maze drawn as text into a graph of path points and into the bytes of a path file, and
 * prepares searches over it. Everything derives from MazeRows: MazeOpen reads a cell, RoomOpen
 * asks whether two neighbouring rooms join, and Straight picks out the rooms that need no point.
 * BuildMazePathPoints combines these, and WriteMazePathPointBytes stores its result, so a changed
 * drawing changes the graph and the file together.
 */
#include "MazeWorld.h"

#include "CGameObject.h"
#include "CPathfindInformation.h"
#include "CResGFF.h"
#include "CResList.h"
#include "GffWriter.h"

namespace qeltest {

namespace {

constexpr int kRooms = 10;
// Direction k: east, north, west, south.
const int kDi[4] = {1, 0, -1, 0};
const int kDj[4] = {0, 1, 0, -1};

// The rows run from north to south while y grows northwards, hence 29 - y: cell (0, 0) is the
// first character of the last row. Cells outside the drawing count as walls.
bool MazeOpen(int x, int y) {
    return x >= 0 && y >= 0 && x < 30 && y < 30 && MazeRows()[29 - y][x] != '#';
}

// Room (i, j) spans cells 3i .. 3i + 1, 3j .. 3j + 1; its centre is
// (3i + 1, 3j + 1).
bool RoomOpen(int i, int j, int k) {
    // Offsets from the room's south-west cell to the wall cell on each side. One cell decides for
    // the whole two-cell opening: for room (0, 0) going east it is cell (2, 0), which is open, and
    // going north cell (0, 2), which is a wall.
    static const int dx[4] = {2, 0, -1, 0};
    static const int dy[4] = {0, 2, 0, -1};
    const int ni = i + kDi[k];
    const int nj = j + kDj[k];
    return ni >= 0 && nj >= 0 && ni < kRooms && nj < kRooms && MazeOpen(3 * i + dx[k], 3 * j + dy[k]);
}

// Exactly two opposite sides are open. Corners, junctions and dead ends all fail this and get a
// point.
bool Straight(int i, int j) {
    const bool e = RoomOpen(i, j, 0), n = RoomOpen(i, j, 1), w = RoomOpen(i, j, 2), s = RoomOpen(i, j, 3);
    return (e && w && !n && !s) || (n && s && !e && !w);
}

}  // namespace

const std::vector<std::string>& MazeRows() {
    static const std::vector<std::string> rows = {
        "##############################", ".............................#", ".............................#",
        "..##########..#############..#", ".....#.....#.....#.....#.....#", ".....#.....#.....#.....#.....#",
        "###..#..#..####..#..#..#..####", ".....#..#.....#..#..#..#..#..#", ".....#..#.....#..#..#..#..#..#",
        "..####..####..#..#..#..#..#..#", "..#.....#.....#..#..#..#..#..#", "..#.....#.....#..#..#..#..#..#",
        "..#..####..####..#..####..#..#", "..#..#..#.....#..#...........#", "..#..#..#.....#..#...........#",
        "..#..#..####..#..#############", ".....#..#.....#..............#", ".....#..#.....#..............#",
        "######..#..################..#", ".......................#.....#", ".......................#.....#",
        "..######################..#..#", "..#..#..............#.....#..#", "..#..#..............#.....#..#",
        "..#..#..##########..#..####..#", ".....#..#...........#.....#..#", ".....#..#...........#.....#..#",
        "######..#..#############..#..#", "........#.................#..#", "........#.................#..#",
    };
    return rows;
}

MazePathPoints BuildMazePathPoints() {
    // Maps a room to its point number, or -1 for a straight one. It must be complete before any
    // link is made, since links also lead to rooms further on in the scan.
    std::vector<int> index(kRooms * kRooms, -1);
    MazePathPoints out;
    for (int j = 0; j < kRooms; ++j) {
        for (int i = 0; i < kRooms; ++i) {
            if (!Straight(i, j)) {
                index[j * kRooms + i] = static_cast<int>(out.xy.size() / 2);
                out.xy.push_back(float(3 * i + 1));
                out.xy.push_back(float(3 * j + 1));
            }
        }
    }
    for (int room = 0; room < kRooms * kRooms; ++room) {
        if (index[room] < 0) {
            continue;
        }
        out.first.push_back(static_cast<uint32_t>(out.links.size()));
        for (int k = 0; k < 4; ++k) {
            // Walks on in one direction until a room with a point turns up. A straight room is
            // open on its far side too, so the walk passes through it. From room (0, 0) east, room
            // (1, 0) is straight and is passed over, and room (2, 0) is point 1, so point 0 links
            // to point 1.
            for (int a = room % kRooms, b = room / kRooms; RoomOpen(a, b, k);) {
                a += kDi[k];
                b += kDj[k];
                if (index[b * kRooms + a] >= 0) {
                    out.links.push_back(static_cast<uint32_t>(index[b * kRooms + a]));
                    break;
                }
            }
        }
        // Links of one point lie next to each other, so the growth of the list since first was
        // noted is the count.
        out.count.push_back(static_cast<uint32_t>(out.links.size()) - out.first.back());
    }
    return out;
}

std::string WriteMazePathPointBytes() {
    return WriteGffBytes("PTH ", [](CResGFF& g, CResStruct& top) {
        const MazePathPoints points = BuildMazePathPoints();
        CResList list;
        g.AddList(&list, &top, "Path_Points");
        for (size_t i = 0; i < points.first.size(); ++i) {
            CResStruct s;
            g.AddListElement(&s, &list, 2);
            g.WriteFieldFLOAT(&s, points.xy[2 * i], "X");
            g.WriteFieldFLOAT(&s, points.xy[2 * i + 1], "Y");
            g.WriteFieldDWORD(&s, points.count[i], "Conections");
            g.WriteFieldDWORD(&s, points.first[i], "First_Conection");
        }
        // The points refer to this list by position, so it has to keep the order of points.links.
        CResList links;
        g.AddList(&links, &top, "Path_Conections");
        for (uint32_t to : points.links) {
            CResStruct s;
            g.AddListElement(&s, &links, 3);
            g.WriteFieldDWORD(&s, to, "Destination");
        }
    });
}

void StartPlannerRequest(CPathfindInformation& s, uint64_t areaId, const Vector& from, const Vector& to) {
    s.m_vStart = from;
    s.m_vEnd = to;
    s.m_oidStartArea = s.m_oidEndArea = areaId;
    s.m_oidOwner = CGameObject::INVALID_OBJECT_ID;
    s.m_fPersonalSpace = 0.5f;
    s.m_fCreaturePersonalSpace = 0.5f;
    s.m_fHeight = 1.8f;
    s.m_fEndTolerance = 0.0f;
    s.m_bNoPartialPath = 1;
    // Takes no arguments and so can only work from the fields, which is why they are filled first.
    s.ComputeStepTolerance();
    s.m_bNewSearch = 1;
}

}  // namespace qeltest
