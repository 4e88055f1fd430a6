#pragma once
#include <map>
#include <memory>
#include <string>

#include "CResQWM.h"
#include "TempDir.h"
#include "WalkmeshWriter.h"

class CQelBase;
class CQelResMan;

namespace qeltest {

// A game-data folder served by a resource manager, the rules object with the
// surface-material table below, and a model-text source answering from
// AddModel. Globals are set while the world lives.
//
// SURFACEMAT rows: 0 nothing; 1 floor (walk, walk-check); 2 wall (walk-check,
// line of sight); 3 glass (walk-check only); 4 low fence (line of sight only).
class WalkmeshWorld {
public:
    enum { kNothing = 0, kFloor = 1, kWall = 2, kGlass = 3, kFence = 4 };

    WalkmeshWorld();
    ~WalkmeshWorld();
    WalkmeshWorld(const WalkmeshWorld&) = delete;
    WalkmeshWorld& operator=(const WalkmeshWorld&) = delete;

    void AddModel(const std::string& name, const std::string& text);
    // Writes a file into the game data and rescans it.
    void WriteData(const std::string& fileName, const std::string& bytes);
    std::string DataPath(const std::string& fileName) const { return m_data.Join(fileName); }
    std::string ReadData(const std::string& fileName) const { return m_data.ReadFile(fileName); }
    void Remount();

private:
    IsolatedEnvironment m_env;
    TempDir m_data;
    std::unique_ptr<CQelBase> m_base;
    std::unique_ptr<CQelResMan> m_resman;
};

// A serviced walkmesh resource over bytes the caller keeps; no manager needed.
class BytesRes {
public:
    explicit BytesRes(const std::string& bytes);
    ~BytesRes();
    CResQWM* operator->() { return &m_res; }
    CResQWM* get() { return &m_res; }

private:
    std::string m_bytes;
    CResQWM m_res;
};

}  // namespace qeltest
