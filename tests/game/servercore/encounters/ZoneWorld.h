#pragma once
// A started server with one area whose safe-location search answers the
// asked place, plus recorders behind the encounter's and the zone's calls:
// scripts run, events delivered, creature reputations and zone lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQelArrayList.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "TempDir.h"

namespace zonetest {

class TestArea : public CQVSArea {
public:
    TestArea() : CQVSArea(CResRef(), 0, INVALID_OBJECT_ID) {}
    int ComputeSafeLocation(const Vector& position, float, uint64_t, int, Vector* out) override {
        *out = position;
        return 1;
    }
};

// One signal delivered: the script event type and its object 0.
struct Signal {
    uint64_t target;
    uint32_t kind;
    int type;
    uint64_t object0;
};

struct Record {
    std::vector<std::string> scripts;
    std::vector<Signal> signals;
    std::map<uint64_t, int> reputation;  // by creature id; 2 is hostile
    std::map<std::string, uint64_t> tags;
    int loadTemplateResult = 1;
};
extern Record gRecord;

class ZoneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CServerQelAppInternal* App() { return m_pServer->m_pcInternal; }
    // A creature in the area at p.
    CQVSCreature* AddCreature(const Vector& p);
    void MoveCreature(CQVSCreature* creature, const Vector& p);
    // Moves world time on by ms.
    void Advance(uint32_t ms);
    // Takes every queued event off the queue and hands it to its target,
    // recording script signals; destroy events are recorded with type -1.
    void Deliver();

    qeltest::IsolatedEnvironment m_env;
    CServerQelApp* m_pServer = nullptr;
    TestArea* m_pArea = nullptr;
    std::vector<CQVSCreature*> m_lCreatures;
    uint32_t m_nDay = 10;
    uint32_t m_nTime = 1000;
};

}  // namespace zonetest
