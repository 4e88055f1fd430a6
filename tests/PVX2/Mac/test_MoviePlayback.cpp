/*
 * Checks how a movie is fitted to the view, decoded, paced, fed to the sound output and ended by
 * input. The decoding and playback tests write small movie files themselves, then step
 * CMovieDecoder by hand or let PlayBinkMovieGL run until it returns. Two variables carry state
 * between the tests and the callbacks they install: sTicks is the time that HandClock reports to
 * the event filter, and sLog collects what playback sends through kLogOutput. Both callbacks stay
 * installed until replaced, so whoever sets one also puts the default back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CMovieDecoder.h"
#include "MovieFixture.h"
#include "PVXMovie.h"
#include "PVXMovieEvents.h"
#include "PVXPerformanceCounter.h"
#include "TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

TEST(MovieFit, FillsOneAxisAndCentresTheOther) {
    struct Row {
        int mw, mh, vw, vh;
        float expected[4];
    };
    // The expected values are width, downward height, left and top in a space running from -1 to
    // 1, so 2 is a full axis. In the first row 1920x1080 scaled to 1024 wide is 576 high; 576 /
    // 768 = 0.75 of the view, hence a height of -1.5 starting at 0.75. A movie without a width
    // falls back to the whole view.
    const Row rows[] = {
        {1920, 1080, 1024, 768, {2, -1.5f, -1, 0.75f}},  // 16:9 in 4:3: bars above and below
        {640, 480, 1920, 1080, {1.5f, -2, -0.75f, 1}},   // 4:3 in 16:9: bars at the sides
        {64, 48, 640, 480, {2, -2, -1, 1}},              // same aspect: the whole view
        {0, 48, 640, 480, {2, -2, -1, 1}},               // nothing sensible to fit
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.mw << "x" << r.mh << " in " << r.vw << "x" << r.vh);
        float fit[4];
        PVX::GetMovieFit(r.mw, r.mh, r.vw, r.vh, fit);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(r.expected[i], fit[i], 1e-5f) << i;
    }
}

uint64_t sTicks = 0;
uint64_t HandClock() {
    return sTicks;
}

// A result of 0 makes SDL drop the event and 1 keeps it. The guard's end is inclusive: a release
// at 249 is swallowed, one at 250 skips. Even a focus gain is dropped during the guard, and a quit
// afterwards sets both flags.
TEST(MovieEventFilter, DropsEverythingButFocusAndSkipsOnReleaseAfterTheGuard) {
    struct Row {
        uint64_t at;  // ms; the guard ends at 250
        Uint32 type;
        Uint8 windowEvent;
        int passes;
        bool skipped, aborted;
    };
    const Row rows[] = {
        {100, SDL_KEYUP, 0, 0, false, false},
        {100, SDL_QUIT, 0, 0, false, false},
        {100, SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, 0, false, false},
        {249, SDL_MOUSEBUTTONUP, 0, 0, false, false},
        {250, SDL_KEYUP, 0, 0, true, false},
        {300, SDL_MOUSEBUTTONUP, 0, 0, true, false},
        {300, SDL_JOYBUTTONUP, 0, 0, true, false},
        {300, SDL_CONTROLLERBUTTONUP, 0, 0, true, false},
        {300, SDL_FINGERUP, 0, 0, true, false},
        {300, SDL_QUIT, 0, 0, true, true},
        {300, SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED, 1, false, false},
        {300, SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST, 0, false, false},
        {300, SDL_KEYDOWN, 0, 0, false, false},
        {300, SDL_MOUSEMOTION, 0, 0, false, false},
        {300, SDL_MOUSEBUTTONDOWN, 0, 0, false, false},
        {300, SDL_TEXTINPUT, 0, 0, false, false},
    };
    // A rate of 1000 makes one step of sTicks a millisecond, the unit guardEnd is given in here.
    PVX::SetPerformanceCounterSource(HandClock, 1000);
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "type " << r.type << " at " << r.at);
        // A new state for each row, so that a skip recorded by one row cannot show up in the next.
        PVX::MovieSkipState state;
        state.guardEnd = 250;
        sTicks = r.at;
        SDL_Event event{};
        event.type = r.type;
        event.window.event = r.windowEvent;
        EXPECT_EQ(r.passes, PVX::MovieEventFilter(&state, &event));
        EXPECT_EQ(r.skipped, state.skipped.load());
        EXPECT_EQ(r.aborted, state.aborted.load());
    }
    PVX::SetPerformanceCounterSource(nullptr, 0);
}

// Records what the playback feeds to the sound output.
struct SoundLog {
    int opened = 0, closed = 0, rate = 0, channels = 0;
    std::vector<int16_t> samples;
};
SoundLog sLog;
// The three entries open, feed and close an output. Opening hands back &sLog as the handle, but
// the other two ignore it and write to sLog directly.
const PVX::MovieSoundOutput kLogOutput = {
    [](int rate, int channels) -> void* {
        ++sLog.opened;
        sLog.rate = rate;
        sLog.channels = channels;
        return &sLog;
    },
    [](void*, const int16_t* samples, size_t frames) {
        // One value per frame is the whole buffer only for mono sound; the pacing test checks that
        // one channel was opened.
        sLog.samples.insert(sLog.samples.end(), samples, samples + frames);
    },
    [](void*) { ++sLog.closed; },
};

class MoviePlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("PVX_SKIP_MOVIES");
        sLog = SoundLog();
        PVX::SetMovieSoundOutput(&kLogOutput);
    }
    // The variable is cleared here too, because a failed ASSERT leaves a test body before its own
    // unsetenv runs.
    void TearDown() override {
        PVX::SetMovieSoundOutput(nullptr);
        unsetenv("PVX_SKIP_MOVIES");
    }
    qeltest::TempDir m_dir;
};

// The scaler writes whole vector blocks; whatever the picture's width, each
// frame holds exactly its rows, every pixel of the one colour the movie has.
TEST(MovieDecoder, PicturesOfAnyWidthComeOutWholeAndOfOneColour) {
    qeltest::TempDir dir;
    // Most of these widths lie two pixels beside a multiple of 16, 32 or 64, where a row ends just
    // after a block begins or just before one is full: 18 = 16 + 2, 62 = 64 - 2.
    for (const int width : {2, 6, 18, 34, 62, 66, 130, 4094}) {
        SCOPED_TRACE(width);
        qeltest::MovieSpec spec;
        spec.width = width;
        spec.height = 6;
        spec.frames = 2;
        spec.audioRate = 0;
        const std::string path = dir.Join("w" + std::to_string(width) + ".bik");
        ASSERT_TRUE(qeltest::WriteMovie(path, spec));
        CMovieDecoder decoder;
        ASSERT_EQ(1, decoder.Open(path.c_str(), -1, kMoviePixelRGBA));
        std::vector<MovieFrame> frames;
        std::vector<MovieAudio> audio;
        // Frames gather in one vector over all steps. The limit of 16 ends the loop even if Step
        // keeps reporting more to do.
        for (int i = 0; i < 16 && decoder.Step(frames, audio); ++i) {
        }
        ASSERT_EQ(2u, frames.size());
        for (const MovieFrame& f : frames) {
            // Rows must follow each other without padding: width 18 gives a pitch of 72 bytes and
            // 432 bytes for six rows.
            ASSERT_EQ(width * 4, f.pitch);
            ASSERT_EQ(static_cast<size_t>(f.pitch) * 6, f.pixels.size());
            for (size_t i = 0; i < f.pixels.size(); i += 4) {
                ASSERT_EQ(0, std::memcmp(&f.pixels[i], &f.pixels[0], 4)) << "pixel " << i / 4;
            }
            // Checking one alpha value is enough, since the loop above found all pixels equal to
            // the first.
            EXPECT_EQ(255, f.pixels[3]);
        }
    }
}

// No GL context here: the movie is paced without drawing.
TEST_F(MoviePlaybackTest, HeadlessPacesEveryFrameAndFeedsTheSound) {
    struct Row {
        float volume;
        bool skipAll;
    };
    const Row rows[] = {{1.0f, false}, {0.5f, false}, {1.0f, true}};
    const std::string path = m_dir.Join("intro.bik");
    ASSERT_TRUE(qeltest::WriteMovie(path, qeltest::MovieSpec()));
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.volume << (r.skipAll ? " skip all" : ""));
        sLog = SoundLog();
        if (r.skipAll)
            setenv("PVX_SKIP_MOVIES", "1", 1);
        // Both start as true, so the checks below fail unless playback itself writes false.
        bool skipped = true, aborted = true;
        const Clock::time_point start = Clock::now();
        ASSERT_TRUE(PVX::PlayBinkMovieGL(path.c_str(), r.volume, 0, 250, &skipped, &aborted));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        unsetenv("PVX_SKIP_MOVIES");
        EXPECT_FALSE(skipped);
        EXPECT_FALSE(aborted);
        const PVX::MoviePlayStats& stats = PVX::GetLastMovieStats();
        EXPECT_FALSE(stats.drawn);
        if (r.skipAll) {
            // Playing the ten frames at their pace takes at least 0.36 s, so a shorter time shows
            // that no pacing took place.
            EXPECT_LT(seconds, 0.3);
            EXPECT_EQ(0, stats.framesShown);
            EXPECT_EQ(0, sLog.opened);
            continue;
        }
        // The last of 10 frames at 25 per second is due 0.36 s after the first.
        EXPECT_GE(seconds, 0.36);
        EXPECT_LT(seconds, 2.0);
        EXPECT_EQ(10, stats.framesShown);
        EXPECT_EQ(1, sLog.opened);
        EXPECT_EQ(1, sLog.closed);
        EXPECT_EQ(22050, sLog.rate);
        EXPECT_EQ(1, sLog.channels);
        // At 22050 samples per second and 25 frames per second a frame spans 882 samples. Nine
        // frames make 7938, which keeps index 5000 below in range.
        ASSERT_GE(sLog.samples.size(), size_t(9 * 882));
        // The log holds samples already scaled by the volume; the tolerance of 1 allows for
        // rounding to integers.
        for (int n : {0, 1, 999, 5000})
            EXPECT_NEAR(qeltest::MovieSampleAt(n) * r.volume, sLog.samples[n], 1) << n;
    }
}

TEST_F(MoviePlaybackTest, AReleaseAfterTheDelayEndsTheMovie) {
    qeltest::MovieSpec spec;
    spec.frames = 100;  // 4 s
    const std::string path = m_dir.Join("long.bik");
    ASSERT_TRUE(qeltest::WriteMovie(path, spec));
    // The UI thread's part: events reach the installed filter as SDL queues them.
    // The release comes well after the 250 ms guard, counted from the moment the
    // movie installs its filter, so a slow start on a loaded machine cannot make
    // it fall inside the guard.
    Clock::time_point released{};
    std::thread ui([&released] {
        SDL_EventFilter filter = nullptr;
        void* data = nullptr;
        const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
        while (!SDL_GetEventFilter(&filter, &data) && Clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // ASSERT returns from this lambda alone: the movie then plays to its end and the checks
        // after the join report the failure.
        ASSERT_NE(nullptr, filter);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        SDL_Event up{};
        up.type = SDL_KEYUP;
        released = Clock::now();
        EXPECT_EQ(0, filter(data, &up));
    });
    bool skipped = false, aborted = true;
    EXPECT_TRUE(PVX::PlayBinkMovieGL(path.c_str(), 1.0f, 0, 250, &skipped, &aborted));
    const Clock::time_point end = Clock::now();
    // The join must come before released is read, because the other thread writes it.
    ui.join();
    EXPECT_TRUE(skipped);
    EXPECT_FALSE(aborted);
    // Some 3.5 s of the movie remain at the release, so returning within 2 s cannot be its natural
    // end.
    EXPECT_LT(std::chrono::duration<double>(end - released).count(), 2.0);
    EXPECT_LT(PVX::GetLastMovieStats().framesShown, 100);
    SDL_EventFilter after = nullptr;
    void* afterData = nullptr;
    EXPECT_EQ(SDL_FALSE, SDL_GetEventFilter(&after, &afterData));  // back to no filter
}

TEST_F(MoviePlaybackTest, WhatCannotBePlayedReturnsFalseAndLeavesTheFlags) {
    ASSERT_TRUE(m_dir.WriteFile("text.bik", "not a movie"));
    const std::string rows[] = {m_dir.Join("missing.bik"), m_dir.Join("text.bik"), ""};
    for (const std::string& path : rows) {
        SCOPED_TRACE(path);
        // Unlike a movie that plays, a failed call must not touch the flags, so the starting value
        // true has to survive.
        bool skipped = true, aborted = true;
        EXPECT_FALSE(PVX::PlayBinkMovieGL(path.c_str(), 1.0f, 0, 250, &skipped, &aborted));
        EXPECT_TRUE(skipped);
        EXPECT_TRUE(aborted);
    }
    bool skipped = true;
    // A null path and a null aborted pointer must both be accepted and end in a plain false.
    EXPECT_FALSE(PVX::PlayBinkMovieGL(nullptr, 1.0f, 0, 250, &skipped, nullptr));
    EXPECT_TRUE(skipped);
    EXPECT_EQ(0, sLog.opened);
}

}  // namespace
