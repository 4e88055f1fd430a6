#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CQVReentrantServerStats.h"
#include "CQVSObject.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CServerQelApp.h"
#include "TempDir.h"

class CGameObjectArray;
class CServerQelAppInternal;

namespace qeltest {

// Rows of surfacemat.2da, one per material from 0: label, Walk, WalkCheck,
// LineOfSight.
using SurfaceMaterialRows = std::vector<std::vector<std::string>>;

// Material 0 nothing, 1 a walkable floor.
SurfaceMaterialRows FloorMaterials();
// Those and 2, a wall that stops walks and sight.
SurfaceMaterialRows FloorAndWallMaterials();
// The surfacemat.2da text holding the rows.
std::string SurfaceMaterialText(const SurfaceMaterialRows& rows);

// Writes into data an area of `rooms` flat 10 m square rooms in a row along
// x (roomPrefix0 at x 0, roomPrefix1 at x 10, ...): their walkmeshes, the
// layout and an empty area description.
void WriteRoomRowArea(const TempDir& data, const std::string& area, const std::string& roomPrefix, int rooms);

// An isolated environment, a game-data folder served under an alias by a
// resource manager, the rules (with the surface materials, when given) and
// a server started the way the application manager starts it, whose object
// table the objects enter themselves in.
// The globals point at it while it lives; one at a time.
class ServerWorld {
public:
    // writeData fills the game-data folder before the resource manager
    // scans it.
    ServerWorld(const std::string& alias, const SurfaceMaterialRows& materials,
                const std::function<void(const TempDir&)>& writeData = nullptr);
    ~ServerWorld();
    ServerWorld(const ServerWorld&) = delete;
    ServerWorld& operator=(const ServerWorld&) = delete;

    CServerQelAppInternal* Internal() const;
    CGameObjectArray* ObjectArray() const;

    IsolatedEnvironment env;
    TempDir data;
    std::unique_ptr<CQelBase> base;
    std::unique_ptr<CQelResMan> resman;
    CServerQelApp* server = nullptr;
    CQVReentrantServerStats stats;

private:
    static ServerWorld* s_pCurrent;
};

}  // namespace qeltest
