#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "CQelSoundAPI.h"
#include "TempDir.h"
#include "TwoDAWriter.h"

class CQelBase;
class CQelResMan;
class CQelSound;
class CQelSoundInternal;

namespace qeltest {

// A sample handle of the fake audio API: what the engine last set on it.
struct FakeSample {
    std::string name;  // "s<n>", or "t<n>" for a stream's sample
    U32 status = SMP_DONE;
    U32 position = 0;
    S32 rate = 0;
    S32 loop = 1;
    F32 volume = -1.0f;
    F32 pan = -1.0f;
    F32 wet = -1.0f;
    F32 obstruction = -1.0f;
    U32 fileSize = 0;
    bool released = false;
};

struct FakeStream {
    std::string name;  // the name the stream was opened with
    FakeSample sample;
    S32 position = 0;
    bool closed = false;
};

// Replaces g_cQelSoundAPI with a recording fake while it lives. Every call
// appends one line to log ("resume s3", "open t1 \\\\1,20.wav", ...), and
// the handles keep enough state for the engine's decisions.
class FakeAudio {
public:
    FakeAudio();
    ~FakeAudio();
    FakeAudio(const FakeAudio&) = delete;
    FakeAudio& operator=(const FakeAudio&) = delete;

    static FakeAudio* Current();
    FakeSample* Sample(HSAMPLE s) { return reinterpret_cast<FakeSample*>(s); }
    FakeStream* Stream(HSTREAM s) { return reinterpret_cast<FakeStream*>(s); }
    FakeSample* SampleNamed(const std::string& name);
    // Lines of the log that begin with prefix.
    std::vector<std::string> Lines(const std::string& prefix) const;
    bool Has(const std::string& line) const;
    void Clear() { log.clear(); }

    std::vector<std::string> log;
    S32 startupResult = 1;
    bool giveDriver = true;
    int sampleLimit = 1000;  // allocations past this many fail
    S32 streamLengthMs = 9000;
    std::deque<std::unique_ptr<FakeSample>> samples;
    std::deque<std::unique_ptr<FakeStream>> streams;
    int allocated = 0;
};

// A game-data folder with "PriorityGroups" and wave resources served by a
// resource manager, the base object's aliases ("HD0:" is the folder), a
// hand-driven clock, the fake audio API and an engine in g_pQelSound.
class SoundWorld {
public:
    SoundWorld();
    ~SoundWorld();
    SoundWorld(const SoundWorld&) = delete;
    SoundWorld& operator=(const SoundWorld&) = delete;

    // rows[i] = {Priority, Volume_PC, MaxPlaying, Interrupt, MaxVolumeDist_PC, MinVolumeDist_PC,
    // PlaybackVariance}
    // ("****" leaves a cell empty). Default: 24 rows of priority = row number.
    void SetGroups(const std::vector<std::vector<std::string>>& rows);
    void AddFile(const std::string& relative, const std::string& bytes);
    // Writes the files, mounts the folder and creates the engine.
    void Start(uint8_t voices2D = 24, uint8_t voices3D = 16);
    void StopEngine();
    CQelSoundInternal* Engine();
    const TempDir& Data() const { return m_data; }

    static void Advance(uint64_t ms);
    static uint64_t NowUs();

    FakeAudio audio;

private:
    IsolatedEnvironment m_env;
    TempDir m_data;
    bool m_bHasGroups = true;
    TwoDATable m_groups;
    std::unique_ptr<CQelBase> m_base;
    std::unique_ptr<CQelResMan> m_resman;
};

// Default group rows.
std::vector<std::vector<std::string>> DefaultGroupRows();

}  // namespace qeltest
