#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Vector.h"

class CPathfindInformation;

namespace qeltest {

// A 30 m maze drawn by rows of 1 m cells for WriteGridWalkmesh: 10 x 10
// rooms of 2 x 2 cells between walls one cell thick; rows[0] is the north
// edge (y 29) and '#' a wall cell.
const std::vector<std::string>& MazeRows();

// A way from the south-west room to the north-east one, winding through
// the whole maze.
inline const Vector kMazeStart(1.2f, 0.9f, 0.0f);
inline const Vector kMazeEnd(27.7f, 28.3f, 0.0f);

// The maze's path points as a designer would place them: one at the centre
// of every room that is not a straight corridor, linked to the next one
// down each open corridor. Point i is at xy[2i], xy[2i + 1]; its links are
// links[first[i]] .. links[first[i] + count[i] - 1].
struct MazePathPoints {
    std::vector<float> xy;
    std::vector<uint32_t> first, count, links;
};
constexpr uint32_t kMazePathPointCount = 57;

MazePathPoints BuildMazePathPoints();
// The path points as the bytes of the area's "PTH " file.
std::string WriteMazePathPointBytes();

// Sets s up for a new search from `from` to `to` within one area, for a
// walker 0.5 m wide and 1.8 m tall that takes the whole way or none.
void StartPlannerRequest(CPathfindInformation& s, uint64_t areaId, const Vector& from, const Vector& to);

}  // namespace qeltest
