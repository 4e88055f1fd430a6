/*
 * Sets up a world in which sound code can be tested on generated files and a clock that moves only
 * on request. The constructor installs the clock, aliases, priority groups and ambient tables. A
 * test then adds its sounds, calls StartEngine to register the folder and create the engine, and
 * moves time with AdvanceWorld or AdvancePause. The destructor takes down the engine and puts the
 * global hooks back.
 */
#include "WorldSoundWorld.h"

#include "C2DA.h"
#include "CQelAliasList.h"
#include "CQelResMan.h"
#include "CQelSound.h"
#include "CQelSoundAPI.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "PVXPerformanceCounter.h"
#include "TwoDAWriter.h"
#include "WaveWriter.h"

namespace worldsoundtest {

namespace {

// The time in microseconds that Counter reports. It is global because the counter source is a
// plain function without an object.
uint64_t g_nowUs = 0;

uint64_t Counter() {
    return g_nowUs;
}

// Goes through the text form, so the table is parsed as a file would be. The caller owns the
// result.
C2DA* LoadTable(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
    qeltest::TwoDATable table;
    table.columns = columns;
    for (size_t i = 0; i < rows.size(); ++i) {
        table.rowLabels.push_back(std::to_string(i));
        table.cells.push_back(rows[i]);
    }
    const std::string bytes = qeltest::WriteTwoDAText(table);
    C2DA* loaded = new C2DA();
    loaded->Load2DArrayFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return loaded;
}

// Adds the time through the timer's own arithmetic, so that a step past the end of a day carries
// into the day number.
void Advance(CWorldTimer* timer, uint32_t ms) {
    unsigned day = 0, time = 0, newDay = 0, newTime = 0;
    timer->GetWorldTime(&day, &time);
    timer->AddWorldTimes(day, time, 0, ms, &newDay, &newTime);
    timer->SetWorldTime(newDay, newTime, 0);
}

}  // namespace

WorldSoundWorld::WorldSoundWorld(bool realAudio) {
    if (!realAudio) {
        m_pAudio = std::make_unique<qeltest::FakeAudio>();
    }
    g_nowUs = 10000000;
    // A frequency of 1000000 makes one tick a microsecond, so the start value of 10000000 stands
    // for ten seconds.
    PVX::SetPerformanceCounterSource(&Counter, 1000000);
    g_bDisableSound = 0;
    g_bSoundPaused = 0;
    m_cBase.m_pcAliasList->Add("WORLDSOUND", m_cData.Path().c_str());
    m_cBase.m_pcAliasList->Add("HD0", m_cData.Path().c_str());
    qeltest::TwoDATable groups;
    groups.columns = {"Priority",         "Volume_PC",        "MaxPlaying",      "Interrupt",
                      "MaxVolumeDist_PC", "MinVolumeDist_PC", "PlaybackVariance"};
    for (const std::vector<std::string>& row : qeltest::DefaultGroupRows()) {
        groups.rowLabels.push_back(std::to_string(groups.rowLabels.size()));
        groups.cells.push_back(row);
    }
    AddFile("prioritygroups.2da", qeltest::WriteTwoDAText(groups));
    CTwoDimArrays* arrays = m_pRules->m_p2DArrays;
    // The old table is freed first, because the new one takes its place in the rules' arrays.
    delete arrays->m_pAmbientMusicTable;
    arrays->m_pAmbientMusicTable =
        LoadTable({"Label", "Resource", "Stinger1", "Stinger2", "Stinger3"},
                  {{"none", "****", "****", "****", "****"},
                   {"battle", "mus_battle", "sting_a", "sting_b", "sting_c"},
                   {"day", "mus_day", "****", "****", "****"},
                   {"night", "mus_night", "****", "****", "****"},
                   {"battle2", "mus_battle2", "sting_a", "****", "sting_c"},
                   {"missing", "mus_missing", "****", "****", "****"}});
    delete arrays->m_pAmbientSoundTable;
    arrays->m_pAmbientSoundTable = LoadTable({"Label", "Resource"}, {{"none", "****"},
                                                                     {"day", "as_day"},
                                                                     {"night", "as_night"},
                                                                     {"missing", "as_missing"}});
    m_cApp.m_pModule = new CQVCModule();
    m_cApp.m_pPauseTimer->SetWorldTime(5, 1000, 0);
}

WorldSoundWorld::~WorldSoundWorld() {
    // The engine goes first, while the clock and the sound API it was running on are still in
    // place.
    delete g_pQelSound;
    g_pQelSound = nullptr;
    PVX::SetPerformanceCounterSource(nullptr, 0);
    g_bDisableSound = 0;
    g_cQelSoundAPI = CQelSoundAPI::Real();
}

void WorldSoundWorld::AddFile(const std::string& relative, const std::string& bytes) {
    m_cData.WriteFile(relative, bytes);
}

void WorldSoundWorld::AddSound(const std::string& name, uint32_t ms) {
    AddFile(name + ".wav", qeltest::WritePcmWave(22050, 1, 16, ms));
}

void WorldSoundWorld::AddStream(const std::string& folder, const std::string& name) {
    // The length is fixed at 10 ms, unlike AddSound, where the caller chooses it.
    AddFile(folder + "/" + name + ".wav", qeltest::WritePcmWave(22050, 1, 16, 10));
}

void WorldSoundWorld::StartEngine() {
    // Registered before the engine exists, so its resources can be found from the start.
    g_pQelResMan->AddResourceDirectory("WORLDSOUND:");
    g_pQelSound = new CQelSound(24, 16, 0, 0);
}

void WorldSoundWorld::AdvanceWorld(uint32_t ms) {
    Advance(m_cApp.m_pWorldTimer, ms);
}

// Moves the performance counter along with the pause timer, which AdvanceWorld does not. The cast
// keeps ms * 1000 from overflowing 32 bits, which would happen above 4294967 ms.
void WorldSoundWorld::AdvancePause(uint32_t ms) {
    Advance(m_cApp.m_pPauseTimer, ms);
    g_nowUs += static_cast<uint64_t>(ms) * 1000;
}

}  // namespace worldsoundtest
