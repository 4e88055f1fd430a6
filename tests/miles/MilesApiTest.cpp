/*
 * Drives the AIL_ sound interface and reads the results back through AIL calls, the player objects
 * and OpenAL itself. Control runs from startup to a driver, from the driver to its sample records,
 * and from a stream to the record it holds and that record's player. Many checks depend on real
 * time, so they poll with a limit or allow a tolerance. The driver is shared state that has to be
 * started before samples and streams are made; MilesTest does this for its tests.
 */
#include "MilesAPI.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "COpenFileRegistry.h"
#include "Mp3Tone.h"
#include "SampleMp3.h"
#include "SampleOpenAL.h"
#include "TempDir.h"
#include "WaveWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

// steady_clock is not moved by changes of the system time. The result is cut to whole
// milliseconds, so 1.9 ms gives 1.
long ElapsedMs(Clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Polls until the stream reports status; false after timeoutMs.
bool WaitStatus(HSTREAM stream, S32 status, int timeoutMs) {
    Clock::time_point start = Clock::now();
    while (AIL_stream_status(stream) != status) {
        // The status is read before the clock, so a stream that is already there succeeds even
        // with a timeout of 0.
        if (ElapsedMs(start) > timeoutMs)
            return false;
        SleepMs(1);
    }
    return true;
}

S32 StreamMs(HSTREAM stream, bool total) {
    // The -1 survives when the call writes nothing, which lets a test detect untouched outputs.
    S32 length = -1;
    S32 at = -1;
    AIL_stream_ms_position(stream, &length, &at);
    return total ? length : at;
}

// A file holding bytes, open and registered for as long as the object lives.
class RegisteredFile {
public:
    // The static count gives each object a new file name: f1, f2 and so on. WriteFile takes a name
    // relative to the directory, so the directory and separator are cut off the path. The file is
    // left at offset 6, just past "prefix", because a registered name refers to the current
    // position. The count in the name covers bytes alone, without the prefix.
    RegisteredFile(const qeltest::TempDir& dir, const std::string& bytes, const char* ext) {
        static int count = 0;
        std::string path = dir.Join("f" + std::to_string(++count));
        dir.WriteFile(path.substr(dir.Path().size() + 1), "prefix" + bytes);
        m_file = std::fopen(path.c_str(), "rb");
        std::fseek(m_file, 6, SEEK_SET);
        m_id = COpenFileRegistry::Register(m_file);
        m_name = "\\\\\\\\" + std::to_string(m_id) + "," + std::to_string(bytes.size()) + ext;
    }
    // The id goes first, so the registry does not hold a FILE that is already closed.
    ~RegisteredFile() {
        COpenFileRegistry::Unregister(m_id);
        if (m_file)
            std::fclose(m_file);
    }
    // The pointer is valid while this object lives.
    const char* Name() const { return m_name.c_str(); }

private:
    FILE* m_file = nullptr;
    long m_id = 0;
    std::string m_name;
};

// Gives each test a running driver. A failed ASSERT in SetUp skips the test body, yet TearDown
// still runs. m_dir is destroyed after TearDown, so the driver is shut down before the directory
// object goes.
class MilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(1, AIL_quick_startup(1, 0, 44100, 16, 2));
        AIL_quick_handles(&m_dig, nullptr, nullptr);
        ASSERT_NE(nullptr, m_dig);
    }
    void TearDown() override { AIL_quick_shutdown(); }

    // Uses EXPECT because an ASSERT cannot leave a function that returns a value. Some callers
    // pass a temporary image, which is gone when their statement ends although the sample is
    // played later.
    HSAMPLE SampleWith(const std::string& image) {
        HSAMPLE s = AIL_allocate_sample_handle(m_dig);
        EXPECT_NE(nullptr, s);
        if (s) {
            EXPECT_EQ(1, AIL_set_sample_file(s, image.data(), -1, static_cast<U32>(image.size())));
        }
        return s;
    }
    // Gives null when the sample's player is of another class.
    Miles::SampleOpenAL* OpenALOf(HSAMPLE s) { return dynamic_cast<Miles::SampleOpenAL*>(s->player); }

    HDIGDRIVER m_dig = nullptr;
    qeltest::TempDir m_dir;
};

TEST(MilesStartup, ForceOffPreferenceGivesZero) {
    qeltest::IsolatedEnvironment env;
    setenv("PVX_PREF_PVXForceMilesOff", "1", 1);
    EXPECT_EQ(0, AIL_startup());
    unsetenv("PVX_PREF_PVXForceMilesOff");
    // Succeeds in the same process, so the preference is looked up at each startup and not
    // remembered.
    EXPECT_EQ(1, AIL_startup());
    ALint model = 0;
    model = alGetInteger(AL_DISTANCE_MODEL);
    EXPECT_EQ(AL_INVERSE_DISTANCE_CLAMPED, model);
    AIL_shutdown();
}

TEST(MilesStartup, StartupResetsRecordCount) {
    EXPECT_EQ(0, AIL_set_preference(1000, 5));
    // Set before startup, the 64 is lost and the driver below has 128 records.
    // UnplayableStreamKeepsItsRecord sets it after startup, where it holds for the next driver
    // opened.
    AIL_set_preference(1, 64);
    ASSERT_EQ(1, AIL_quick_startup(1, 0, 44100, 16, 2));
    HDIGDRIVER dig = nullptr;
    AIL_quick_handles(&dig, nullptr, nullptr);
    ASSERT_NE(nullptr, dig);
    EXPECT_EQ(128, dig->n_samples);
    std::vector<HSAMPLE> all;
    for (int i = 0; i < 128; ++i) {
        all.push_back(AIL_allocate_sample_handle(dig));
        ASSERT_NE(nullptr, all.back());
        EXPECT_EQ(SMP_DONE, AIL_sample_status(all.back()));
    }
    EXPECT_EQ(nullptr, AIL_allocate_sample_handle(dig));
    // With all 128 records taken a sample is refused, but a stream still gets a handle, one with
    // status 0 whose start has no effect.
    HSTREAM noSample = AIL_open_stream(dig, "x.wav", 0);
    ASSERT_NE(nullptr, noSample);
    EXPECT_EQ(0, AIL_stream_status(noSample));
    AIL_start_stream(noSample);
    // StreamMs returns its initial -1, and -1 + 1 is 0.
    EXPECT_EQ(0, StreamMs(noSample, true) + 1);  // untouched
    AIL_close_stream(noSample);
    AIL_release_sample_handle(all[5]);
    // Record 5 is the one free record, so it must come back.
    EXPECT_EQ(all[5], AIL_allocate_sample_handle(dig));
    EXPECT_STREQ("<unknown error>", AIL_last_error());
    AIL_quick_shutdown();
}

TEST_F(MilesTest, StreamsWithoutPlayer) {
    EXPECT_EQ(-1, AIL_stream_status(nullptr));
    // A name with .wav reads 1 here; the others read 2, the same status as a stream that has
    // finished.
    const char* names[] = {"music.ogg", "noext", "", "x.wav", "\\\\\\\\0,10.wav"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        HSTREAM s = AIL_open_stream(m_dig, name, 0);
        ASSERT_NE(nullptr, s);
        // An unreadable ".wav" has a player without a source: status 1.
        S32 expected = std::string(name).find(".wav") != std::string::npos ? 1 : 2;
        EXPECT_EQ(expected, AIL_stream_status(s));
        AIL_close_stream(s);
    }
}

// A stream whose file does not play reports 1 but keeps its record.
TEST_F(MilesTest, UnplayableStreamKeepsItsRecord) {
    AIL_set_preference(1, 2);
    HDIGDRIVER dig = AIL_open_digital_driver(44100, 16, 2, 0);
    ASSERT_NE(nullptr, dig);
    HSTREAM s = AIL_open_stream(dig, "/nonexistent.wav", 0);
    ASSERT_EQ(1, AIL_stream_status(s));
    // The stream holds one of the two records and this takes the other, so the next request finds
    // none.
    HSAMPLE other = AIL_allocate_sample_handle(dig);
    EXPECT_NE(nullptr, other);
    EXPECT_NE(s->sample, other);
    EXPECT_EQ(nullptr, AIL_allocate_sample_handle(dig));
    AIL_close_stream(s);
    AIL_close_digital_driver(dig);
}

struct StreamCase {
    const char* name;
    std::string bytes;
    const char* ext;
    bool viaPath;  // open by file path instead of registered file
};

// Follows each stream from 2 (ready or done) to 4 (playing), 8 (paused), 4 again and back to 2.
TEST_F(MilesTest, StreamsMoveThroughStatuses) {
    const StreamCase cases[] = {
        {"wave file", qeltest::WritePcmWave(22050, 1, 16, 400), ".wav", true},
        {"wave open file", qeltest::WritePcmWave(44100, 2, 16, 400), ".wav", false},
        {"mp3 open file", milestest::EncodeMp3Tone(44100, 2, 400), ".mp3", false},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        // Both sources are prepared for each case and viaPath picks the one to open. The stream is
        // closed before this object is destroyed.
        RegisteredFile file(m_dir, c.bytes, c.ext);
        ASSERT_TRUE(m_dir.WriteFile("plain.wav", c.bytes));
        std::string path = m_dir.Join("plain.wav");
        HSTREAM s = AIL_open_stream(m_dig, c.viaPath ? path.c_str() : file.Name(), 0);
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(2, AIL_stream_status(s));
        // An MP3 frame of 1152 samples lasts some 26 ms at 44100 Hz, so 30 leaves room for about
        // one frame of padding.
        EXPECT_NEAR(400, StreamMs(s, true), 30);
        AIL_start_stream(s);
        EXPECT_EQ(4, AIL_stream_status(s));
        SleepMs(120);
        AIL_pause_stream(s, 1);
        EXPECT_EQ(8, AIL_stream_status(s));
        S32 at = StreamMs(s, false);
        // Well below the 120 ms slept, because output may begin late.
        EXPECT_GT(at, 40);
        SleepMs(60);
        EXPECT_EQ(at, StreamMs(s, false));
        AIL_pause_stream(s, 0);
        EXPECT_EQ(4, AIL_stream_status(s));
        EXPECT_GE(StreamMs(s, false), at);
        EXPECT_TRUE(WaitStatus(s, 2, 1000));
        AIL_close_stream(s);
    }
}

TEST_F(MilesTest, OneSecondMp3LastsOneSecond) {
    const std::string mp3 = milestest::EncodeMp3Tone(44100, 1, 1000);
    RegisteredFile file(m_dir, mp3, ".mp3");
    HSTREAM s = AIL_open_stream(m_dig, file.Name(), 0);
    EXPECT_NEAR(1000, StreamMs(s, true), 30);
    // The output mixes in periods of some 20 ms: the sound is heard from the
    // first period on, so the time it lasts counts from there. A busy machine
    // wakes this loop late, hence the tolerance of a few periods.
    Clock::time_point start = Clock::now();
    AIL_start_stream(s);
    long heard = -1;
    while (AIL_stream_status(s) != 2 && ElapsedMs(start) < 2000) {
        // Notes when the position first leaves 0, so that done - heard is the audible time.
        if (heard < 0 && StreamMs(s, false) > 0)
            heard = ElapsedMs(start);
        SleepMs(1);
    }
    long done = ElapsedMs(start);
    EXPECT_EQ(2, AIL_stream_status(s));
    EXPECT_GE(done, 970);
    EXPECT_NEAR(1000, done - heard, 100);
    // At the end the position in milliseconds stays at the length, while AIL_stream_position reads
    // 0.
    EXPECT_NEAR(StreamMs(s, true), StreamMs(s, false), 5);
    EXPECT_EQ(0, AIL_stream_position(s));
    AIL_close_stream(s);
}

TEST_F(MilesTest, Mp3StopIsDoneAndLoops) {
    const std::string mp3 = milestest::EncodeMp3Tone(22050, 1, 200);
    RegisteredFile file(m_dir, mp3, ".mp3");
    HSTREAM s = AIL_open_stream(m_dig, file.Name(), 0);
    // A loop count of 0 repeats without end. The 450 ms wait is more than two rounds of the 200 ms
    // tone, so a stream played once would be done by then.
    AIL_set_stream_loop_count(s, 0);
    AIL_start_stream(s);
    SleepMs(450);
    EXPECT_EQ(4, AIL_stream_status(s));  // still going round
    AIL_end_sample(s->sample);
    EXPECT_EQ(2, AIL_stream_status(s));
    // A count of 1 plays once, and a stream that was ended can be started again.
    AIL_set_stream_loop_count(s, 1);
    AIL_start_stream(s);
    EXPECT_EQ(4, AIL_stream_status(s));
    EXPECT_TRUE(WaitStatus(s, 2, 1000));
    AIL_close_stream(s);
}

TEST_F(MilesTest, Mp3AttachNames) {
    struct Row {
        std::string name;
        int attached;
        U32 status;
    };
    const std::string mp3 = milestest::EncodeMp3Tone(22050, 1, 100);
    RegisteredFile file(m_dir, mp3, ".mp3");
    // A plain name attaches although its status stays 0, but a name in the registered form is
    // refused when its id is 0 or unknown.
    const Row rows[] = {
        {file.Name(), 1, SMP_DONE},
        {"music.mp3", 1, 0},  // not an open file: silent
        {"\\\\\\\\0,100.mp3", 0, 0},
        {"\\\\\\\\99999999,100.mp3", 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Miles::SampleMp3 p;
        EXPECT_EQ(r.attached, p.AttachFile(r.name.c_str(), nullptr, nullptr));
        EXPECT_EQ(r.status, p.GetStatus());
    }
    Miles::SampleMp3 p;
    EXPECT_EQ(0, p.AttachMemory(nullptr, 10, nullptr, nullptr));
}

// Stereo data counts one sample frame per channel pair.
TEST_F(MilesTest, LengthCountsFramesOfEveryLayout) {
    struct Row {
        uint16_t channels;
        uint16_t bits;
    };
    const Row rows[] = {{1, 8}, {1, 16}, {2, 8}, {2, 16}};
    for (const Row& r : rows) {
        // Channels and bits in one number: 216 means stereo at 16 bits.
        SCOPED_TRACE(r.channels * 100 + r.bits);
        std::string image = qeltest::WritePcmWave(22050, r.channels, r.bits, 1000);
        HSAMPLE s = SampleWith(image);
        EXPECT_EQ(1000, s->player->GetLengthInMS());
        EXPECT_EQ(22050, s->player->GetLengthInSamples());
        AILSOUNDINFO info{};
        ASSERT_EQ(1, AIL_WAV_info(image.data(), &info, static_cast<U32>(image.size())));
        // The braces make a copy, since EXPECT_EQ takes its arguments by reference.
        EXPECT_EQ(22050u, U32{info.samples});
        EXPECT_EQ(r.channels, S32{info.channels});
        EXPECT_EQ(r.bits, S32{info.bits});
        // Stereo at 16 bits gives 22050 * 2 * 16 / 8 = 88200 bytes for the same 22050 frames.
        EXPECT_EQ(22050u * r.channels * r.bits / 8, U32{info.data_len});
        const void* dataPtr = info.data_ptr;
        // 12 bytes of RIFF header, 24 of fmt chunk and 8 of data header make 44. The pointer leads
        // into the caller's image, not to a copy.
        EXPECT_EQ(static_cast<const void*>(image.data() + 44), dataPtr);
        AIL_release_sample_handle(s);
    }
    AILSOUNDINFO info{};
    EXPECT_EQ(0, AIL_WAV_info(nullptr, &info, 10));
    EXPECT_EQ(0, AIL_WAV_info("RIFF", &info, 4));
}

TEST_F(MilesTest, SetPositionInMs) {
    const std::string image = qeltest::WritePcmWave(22050, 1, 16, 1000);
    struct Row {
        S32 ms;
        U32 status;
    };
    // The clip lasts 1000 ms: 999 still plays, while the length itself or anything beyond it ends
    // the sample.
    const Row rows[] = {{500, SMP_PLAYING}, {999, SMP_PLAYING}, {1000, SMP_DONE}, {5000, SMP_DONE}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ms);
        HSAMPLE s = SampleWith(image);
        AIL_resume_sample(s);
        s->player->SetPositionInMS(r.ms);
        EXPECT_EQ(r.status, AIL_sample_status(s));
        if (r.status == SMP_PLAYING) {
            // Playback goes on between setting and reading the position, hence the tolerance.
            EXPECT_NEAR(r.ms, s->player->GetPositionInMS(), 60);
        }
        AIL_release_sample_handle(s);
    }
}

// SMP_DONE is reported both before the first start and after the end, so the status alone does not
// tell whether a resume will play.
TEST_F(MilesTest, FinishedSampleDoesNotResume) {
    HSAMPLE s = SampleWith(qeltest::WritePcmWave(22050, 1, 16, 50));
    EXPECT_EQ(SMP_DONE, AIL_sample_status(s));
    AIL_resume_sample(s);  // a never-started sample plays
    EXPECT_EQ(SMP_PLAYING, AIL_sample_status(s));
    for (int i = 0; i < 500 && AIL_sample_status(s) != SMP_DONE; ++i)
        SleepMs(2);
    ASSERT_EQ(SMP_DONE, AIL_sample_status(s));
    AIL_resume_sample(s);
    EXPECT_EQ(SMP_DONE, AIL_sample_status(s));
    AIL_release_sample_handle(s);
    EXPECT_EQ(SMP_FREE, AIL_sample_status(s));
}

TEST_F(MilesTest, SampleSettingsReachOpenAL) {
    HSAMPLE s = SampleWith(qeltest::WritePcmWave(22050, 1, 16, 100));
    ALuint src = OpenALOf(s)->Source();
    ASSERT_NE(0u, src);
    ALint relative = 0;
    alGetSourcei(src, AL_SOURCE_RELATIVE, &relative);
    // Until it is given a 3D position, the source is placed relative to the listener.
    EXPECT_EQ(AL_TRUE, relative);

    AIL_set_sample_volume_levels(s, 0.3f, 0.9f);
    // The first of the two levels is the one reported.
    EXPECT_FLOAT_EQ(0.3f, s->player->GetVolume());
    AIL_set_sample_3D_position(s, 1.0f, 2.0f, 3.0f);
    ALfloat p[3] = {};
    alGetSource3f(src, AL_POSITION, &p[0], &p[1], &p[2]);
    EXPECT_FLOAT_EQ(1.0f, p[0]);
    EXPECT_FLOAT_EQ(2.0f, p[1]);
    // The z axis is negated for OpenAL, while the record keeps the caller's 3.
    EXPECT_FLOAT_EQ(-3.0f, p[2]);
    EXPECT_FLOAT_EQ(3.0f, s->position[2]);
    alGetSourcei(src, AL_SOURCE_RELATIVE, &relative);
    EXPECT_EQ(AL_FALSE, relative);

    // The maximum distance comes first, then the reference distance.
    AIL_set_sample_3D_distances(s, 40.0f, 2.0f, 0);
    ALfloat ref = 0, max = 0;
    alGetSourcef(src, AL_REFERENCE_DISTANCE, &ref);
    alGetSourcef(src, AL_MAX_DISTANCE, &max);
    EXPECT_FLOAT_EQ(2.0f, ref);
    EXPECT_FLOAT_EQ(40.0f, max);

    AIL_set_sample_playback_rate(s, 44100);
    ALfloat pitch = 0;
    alGetSourcef(src, AL_PITCH, &pitch);
    // The wave was made at 22050 Hz, so the pitch is 44100 / 22050 = 2.
    EXPECT_FLOAT_EQ(2.0f, pitch);
    EXPECT_EQ(44100, s->player->GetPlaybackRate());

    struct Loop {
        S32 count;
        S32 reads;
    };
    // Row order matters: 0 and 1 are taken over, while 5 and 7 leave the earlier value in place.
    const Loop loops[] = {{0, 0}, {5, 0}, {1, 1}, {7, 1}};
    for (const Loop& l : loops) {
        AIL_set_sample_loop_count(s, l.count);
        EXPECT_EQ(l.reads, s->player->GetLoopCount()) << l.count;
    }

    AIL_set_listener_3D_position(m_dig, 4.0f, 5.0f, 6.0f);
    alGetListener3f(AL_POSITION, &p[0], &p[1], &p[2]);
    EXPECT_FLOAT_EQ(-6.0f, p[2]);
    AIL_set_listener_3D_orientation(m_dig, 0, 0, 1, 0, 1, 0);
    ALfloat o[6] = {};
    alGetListenerfv(AL_ORIENTATION, o);
    // The front vector fills o[0] to o[2] and the up vector o[3] to o[5]. Its z is negated too, so
    // 1 reads -1.
    EXPECT_FLOAT_EQ(-1.0f, o[2]);
    EXPECT_FLOAT_EQ(1.0f, o[4]);
    AIL_release_sample_handle(s);
}

TEST_F(MilesTest, QueuedBuffersAlternate) {
    HSAMPLE s = AIL_allocate_sample_handle(m_dig);
    AIL_init_sample(s, DIG_F_16BITS_MASK, 0);
    AIL_set_sample_playback_rate(s, 22050);
    // This player is not attached to s, which is passed along with each fill and carries the
    // format and rate. Being local, it is destroyed before TearDown shuts the driver down.
    Miles::SampleOpenAL p;
    const std::vector<int16_t> pcm(2205, 100);
    EXPECT_EQ(0, p.GetEmptySampleBufferIndex());
    p.FillSampleBufferIndex(0, pcm.data(), pcm.size() * 2, s);
    EXPECT_EQ(1, p.GetEmptySampleBufferIndex());
    p.FillSampleBufferIndex(1, pcm.data(), pcm.size() * 2, s);
    EXPECT_EQ(-1, p.GetEmptySampleBufferIndex());
    p.FillSampleBufferIndex(7, pcm.data(), pcm.size() * 2, s);  // ignored
    p.Start();
    // Each buffer holds 2205 samples, 100 ms at 22050 Hz. Index 0 becomes free once the first has
    // played out.
    for (int i = 0; i < 500 && p.GetEmptySampleBufferIndex() != 0; ++i)
        SleepMs(2);
    EXPECT_EQ(0, p.GetEmptySampleBufferIndex());
    AIL_release_sample_handle(s);
}

}  // namespace
