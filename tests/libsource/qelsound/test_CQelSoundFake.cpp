/*
 * Puts a set of recording functions in place of the engine's audio API and builds the surroundings
 * an engine needs to run in a test. The functions write log lines and keep sample and stream state
 * in plain objects, which tests read or change directly. SoundWorld adds a base object, a data
 * folder, a resource manager and a clock that moves only through Advance. The API functions reach
 * their FakeAudio through one global pointer, so only one may exist at a time.
 */
#include "test_CQelSoundFake.h"

#include <cstdio>
#include <cstring>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CQelSound.h"
#include "MilesAPI.h"
#include "PVXPerformanceCounter.h"
#include "WaveWriter.h"

namespace qeltest {

namespace {

// The API consists of plain functions with no context argument, so they find their state here. It
// is set for the lifetime of a FakeAudio and is null otherwise.
FakeAudio* g_fake = nullptr;
// Counts microseconds, matching the rate of 1000000 per second registered with the performance
// counter.
uint64_t g_nowUs = 0;
_DIG_DRIVER g_driver{};

// Three fixed decimals let tests compare whole log lines: 100 / 127 is written as 0.787.
std::string F(float v) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f", v);
    return text;
}

void Log(const std::string& line) {
    g_fake->log.push_back(line);
}

std::string N(HSAMPLE s) {
    return s != nullptr ? g_fake->Sample(s)->name : std::string("null");
}

FakeSample* S(HSAMPLE s) {
    return g_fake->Sample(s);
}

S32 QuickStartup(S32, S32, U32 rate, S32 bits, S32 channels) {
    Log("startup " + std::to_string(rate) + " " + std::to_string(bits) + " " + std::to_string(channels));
    return g_fake->startupResult;
}

// The driver does not depend on startupResult, so a test can have start-up refused and still hand
// one out.
void QuickHandles(HDIGDRIVER* dig, HMDIDRIVER*, HDLSDEVICE*) {
    *dig = g_fake->giveDriver ? &g_driver : nullptr;
}

void QuickShutdown() {
    Log("shutdown");
}

void Rolloff(HDIGDRIVER, F32 f) {
    Log("rolloff " + F(f));
}

void ListenerPosition(HDIGDRIVER, F32 x, F32 y, F32 z) {
    Log("listener " + F(x) + " " + F(y) + " " + F(z));
}

void ListenerOrientation(HDIGDRIVER, F32 fx, F32 fy, F32 fz, F32 ux, F32 uy, F32 uz) {
    Log("orientation " + F(fx) + " " + F(fy) + " " + F(fz) + " " + F(ux) + " " + F(uy) + " " + F(uz));
}

HSAMPLE Allocate(HDIGDRIVER) {
    // The limit applies to handles held at the moment, so a release makes room for another
    // allocation.
    if (g_fake->allocated >= g_fake->sampleLimit) {
        Log("allocate null");
        return nullptr;
    }
    ++g_fake->allocated;
    g_fake->samples.push_back(std::make_unique<FakeSample>());
    FakeSample* s = g_fake->samples.back().get();
    // Named by its place in the list, starting at s1. Samples stay in the list after their
    // release, so a name is not used twice, and the handle, a pointer to the heap object, stays
    // valid as the list grows.
    s->name = "s" + std::to_string(g_fake->samples.size());
    Log("allocate " + s->name);
    return reinterpret_cast<HSAMPLE>(s);
}

void Release(HSAMPLE s) {
    Log("release " + N(s));
    S(s)->released = true;
    --g_fake->allocated;
}

void Init(HSAMPLE s, S32, U32) {
    Log("init " + N(s));
    S(s)->status = SMP_DONE;
    S(s)->position = 0;
}

// Loading a file also rewinds the sample and leaves it not playing; it starts only with Resume.
S32 SetFile(HSAMPLE s, const void*, S32, U32 size) {
    Log("file " + N(s) + " " + std::to_string(size));
    S(s)->status = SMP_DONE;
    S(s)->position = 0;
    S(s)->fileSize = size;
    return 1;
}

U32 Status(HSAMPLE s) {
    return S(s)->status;
}

void Resume(HSAMPLE s) {
    Log("resume " + N(s));
    S(s)->status = SMP_PLAYING;
}

void StopSample(HSAMPLE s) {
    Log("stop " + N(s));
    S(s)->status = SMP_STOPPED;
}

// Unlike StopSample this leaves SMP_DONE, the status that also stands for a sound that has played
// out. Time does not bring it about here; a test sets it by hand.
void End(HSAMPLE s) {
    Log("end " + N(s));
    S(s)->status = SMP_DONE;
}

void Loop(HSAMPLE s, S32 count) {
    Log("loop " + N(s) + " " + std::to_string(count));
    S(s)->loop = count;
}

void Rate(HSAMPLE s, S32 rate) {
    Log("rate " + N(s) + " " + std::to_string(rate));
    S(s)->rate = rate;
}

U32 Position(HSAMPLE s) {
    return S(s)->position;
}

void SetPosition(HSAMPLE s, U32 pos) {
    Log("position " + N(s) + " " + std::to_string(pos));
    S(s)->position = pos;
}

void VolumePan(HSAMPLE s, F32 v, F32 p) {
    Log("volpan " + N(s) + " " + F(v) + " " + F(p));
    S(s)->volume = v;
    S(s)->pan = p;
}

// Only the left level is kept as the sample's volume; the right one can be checked through the log
// alone.
void Levels(HSAMPLE s, F32 l, F32 r) {
    Log("levels " + N(s) + " " + F(l) + " " + F(r));
    S(s)->volume = l;
}

void Reverb(HSAMPLE s, F32 dry, F32 wet) {
    Log("reverb " + N(s) + " " + F(dry) + " " + F(wet));
    S(s)->wet = wet;
}

void Distances(HSAMPLE s, F32 maxDist, F32 minDist, S32) {
    Log("distances " + N(s) + " " + F(maxDist) + " " + F(minDist));
}

void Position3D(HSAMPLE s, F32 x, F32 y, F32 z) {
    Log("pos3d " + N(s) + " " + F(x) + " " + F(y) + " " + F(z));
}

void Obstruction(HSAMPLE s, F32 o) {
    Log("obstruction " + N(s) + " " + F(o));
    S(s)->obstruction = o;
}

S32 WavInfo(const void* image, AILSOUNDINFO* info, U32 size) {
    return AIL_WAV_info(image, info, size);
}

// Any name opens successfully, since no file is looked at. Closed streams stay in the list, so the
// numbering t1, t2 goes on and old ones can still be inspected.
HSTREAM OpenStream(HDIGDRIVER, const char* name, S32) {
    g_fake->streams.push_back(std::make_unique<FakeStream>());
    FakeStream* s = g_fake->streams.back().get();
    s->name = name;
    s->sample.name = "t" + std::to_string(g_fake->streams.size());
    Log("open " + s->sample.name + " " + name);
    return reinterpret_cast<HSTREAM>(s);
}

FakeStream* T(HSTREAM s) {
    return g_fake->Stream(s);
}

void CloseStream(HSTREAM s) {
    Log("close " + T(s)->sample.name);
    T(s)->closed = true;
}

void StartStream(HSTREAM s) {
    Log("start " + T(s)->sample.name);
    T(s)->sample.status = SMP_PLAYING;
}

// Pausing acts only on a playing stream and resuming only on a stopped one, so taking a pause off
// does not restart a stream that is done.
void PauseStream(HSTREAM s, S32 on) {
    Log("pause " + T(s)->sample.name + " " + std::to_string(on));
    if (on && T(s)->sample.status == SMP_PLAYING) {
        T(s)->sample.status = SMP_STOPPED;
    } else if (!on && T(s)->sample.status == SMP_STOPPED) {
        T(s)->sample.status = SMP_PLAYING;
    }
}

S32 StreamStatus(HSTREAM s) {
    return static_cast<S32>(T(s)->sample.status);
}

void StreamLoop(HSTREAM s, S32 count) {
    Log("streamloop " + T(s)->sample.name + " " + std::to_string(count));
    T(s)->sample.loop = count;
}

S32 StreamPosition(HSTREAM s) {
    return T(s)->position;
}

void SetStreamPosition(HSTREAM s, S32 offset) {
    Log("streamposition " + T(s)->sample.name + " " + std::to_string(offset));
    T(s)->position = offset;
}

// The length comes from the fake and not from the file, and the current time is 0 whatever
// position was set.
void StreamMs(HSTREAM, S32* total, S32* current) {
    *total = g_fake->streamLengthMs;
    *current = 0;
}

// The handle points at the sample inside the stream object, so calls such as Levels work on it and
// are logged under the stream's t name.
HSAMPLE StreamSample(HSTREAM s) {
    return reinterpret_cast<HSAMPLE>(&T(s)->sample);
}

// Entries are matched by position with the members of CQelSoundAPI. Resume, StopSample and End
// have the same signature, so swapping them would compile and only show as wrong behaviour.
const CQelSoundAPI kFake = {
    QuickStartup,
    QuickHandles,
    QuickShutdown,
    Rolloff,
    ListenerPosition,
    ListenerOrientation,
    Allocate,
    Release,
    Init,
    SetFile,
    Status,
    Resume,
    StopSample,
    End,
    Loop,
    Rate,
    Position,
    SetPosition,
    VolumePan,
    Levels,
    Reverb,
    Distances,
    Position3D,
    Obstruction,
    WavInfo,
    OpenStream,
    CloseStream,
    StartStream,
    PauseStream,
    StreamStatus,
    StreamLoop,
    StreamPosition,
    SetStreamPosition,
    StreamMs,
    StreamSample,
};

uint64_t Counter() {
    return g_nowUs;
}

std::string Cell(const std::string& text) {
    return text;
}

}  // namespace

FakeAudio::FakeAudio() {
    g_fake = this;
    g_cQelSoundAPI = kFake;
}

// Puts the real functions back, so an engine has to be gone by now or its last calls would miss
// the fake.
FakeAudio::~FakeAudio() {
    g_cQelSoundAPI = CQelSoundAPI::Real();
    g_fake = nullptr;
}

FakeAudio* FakeAudio::Current() {
    return g_fake;
}

// Searches samples first and then streams. The s and t prefixes keep the names apart, and an
// unknown name gives null.
FakeSample* FakeAudio::SampleNamed(const std::string& name) {
    for (auto& s : samples) {
        if (s->name == name) {
            return s.get();
        }
    }
    for (auto& s : streams) {
        if (s->sample.name == name) {
            return &s->sample;
        }
    }
    return nullptr;
}

std::vector<std::string> FakeAudio::Lines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : log) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            out.push_back(line);
        }
    }
    return out;
}

// The whole line must match; Lines is the one that accepts a beginning.
bool FakeAudio::Has(const std::string& line) const {
    for (const std::string& l : log) {
        if (l == line) {
            return true;
        }
    }
    return false;
}

std::vector<std::vector<std::string>> DefaultGroupRows() {
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 24; ++i) {
        // The priority equals the row number, so tests can read group numbers as priorities. The
        // absent MaxPlaying cell keeps the engine's default limit.
        rows.push_back({std::to_string(i), "100", "****", "1", "10", "20", "0"});
    }
    return rows;
}

SoundWorld::SoundWorld() : m_base(new CQelBase()) {
    g_pQelBase = m_base.get();
    m_base->m_pcAliasList->Add("SOUNDTEST", m_data.Path().c_str());
    m_base->m_pcAliasList->Add("HD0", m_data.Path().c_str());
    // The clock starts at 10 seconds, not at zero, and is reset here because the variable outlives
    // each world.
    g_nowUs = 10000000;
    PVX::SetPerformanceCounterSource(&Counter, 1000000);
    SetGroups(DefaultGroupRows());
    g_bDisableSound = 0;
    g_bSoundPaused = 0;
}

SoundWorld::~SoundWorld() {
    // The engine goes first, while the manager, the base object and the fake API still exist; the
    // manager then goes before the base. The globals are cleared so that the next test starts
    // without leftovers.
    StopEngine();
    m_resman.reset();
    g_pQelResMan = nullptr;
    m_base.reset();
    g_pQelBase = nullptr;
    PVX::SetPerformanceCounterSource(nullptr, 0);
    g_bDisableSound = 0;
    g_pfnQelGetObstructionFactor = nullptr;
}

// The rows reach an engine only through the file that Start writes, so this has to be called
// before Start. An empty list means that no file is written.
void SoundWorld::SetGroups(const std::vector<std::vector<std::string>>& rows) {
    m_bHasGroups = !rows.empty();
    m_groups = TwoDATable();
    m_groups.columns = {"Priority",         "Volume_PC",        "MaxPlaying",      "Interrupt",
                        "MaxVolumeDist_PC", "MinVolumeDist_PC", "PlaybackVariance"};
    for (size_t i = 0; i < rows.size(); ++i) {
        m_groups.rowLabels.push_back(std::to_string(i));
        std::vector<std::string> cells;
        for (const std::string& c : rows[i]) {
            cells.push_back(Cell(c));
        }
        m_groups.cells.push_back(cells);
    }
}

void SoundWorld::AddFile(const std::string& relative, const std::string& bytes) {
    m_data.WriteFile(relative, bytes);
}

void SoundWorld::Start(uint8_t voices2D, uint8_t voices3D) {
    if (m_bHasGroups) {
        m_data.WriteFile("prioritygroups.2da", WriteTwoDAText(m_groups));
    }
    m_data.WriteFile("beep.wav", WritePcmWave(22050, 1, 16, 100));
    m_data.WriteFile("beep2.wav", WritePcmWave(22050, 1, 16, 200));
    m_data.WriteFile("stereo.wav", WritePcmWave(22050, 2, 16, 100));
    m_resman.reset(new CQelResMan());
    // Set only after the reset: on a second Start the old manager is destroyed there, and a
    // manager's destructor clears this global.
    g_pQelResMan = m_resman.get();
    g_pQelResMan->AddResourceDirectory("SOUNDTEST:");
    g_pQelSound = new CQelSound(voices2D, voices3D, 0, 0);
}

// Harmless when no engine exists, so a test may stop the engine itself and the destructor can call
// this again.
void SoundWorld::StopEngine() {
    delete g_pQelSound;
    g_pQelSound = nullptr;
}

CQelSoundInternal* SoundWorld::Engine() {
    return g_pQelSound != nullptr ? g_pQelSound->m_pInternal : nullptr;
}

void SoundWorld::Advance(uint64_t ms) {
    g_nowUs += ms * 1000;
}

uint64_t SoundWorld::NowUs() {
    return g_nowUs;
}

}  // namespace qeltest
