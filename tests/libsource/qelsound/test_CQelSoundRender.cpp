/*
 * Checks what one engine frame does to playing, waiting, fading and paused sounds. A test
 * typically sets up sounds in a SoundWorld, moves the clock with Advance, clears the fake's log,
 * calls Render, and then compares the log lines and the engine's lists with what is expected. Time
 * passes only through Advance, so fades and delays can be checked at their exact limits. The two
 * occlusion tests share an obstruction hook and its file-level counters, which outlive each world,
 * so each of them sets the values it counts on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CQelSound.h"
#include "CQelSoundInternal.h"
#include "CQelSoundSource.h"
#include "CQelSoundSourceInternal.h"
#include "CQelStreamingSoundSource.h"
#include "CQelStreamingSoundSourceInternal.h"
#include "WaveWriter.h"
#include "test_CQelSoundFake.h"

namespace {

using qeltest::SoundWorld;

TEST(CQelSoundRender, DelayedOneShotPlaysOnceItsDelayHasPassed) {
    SoundWorld world;
    world.Start();
    // A delayed one-shot returns 0 instead of its length and waits on m_lDelayedOneShots until a
    // Render finds that its time has come.
    EXPECT_EQ(g_pQelSound->PlayOneShotSound(CResRef("beep"), 5, 1000, 0, 0, 0), 0u);
    EXPECT_EQ(world.Engine()->m_lDelayedOneShots.Count(), 1);
    struct Step {
        uint64_t advance;
        bool played;
    };
    // The advances add up to 0, 999 and 1000 ms, so the limit is inclusive: nothing plays at 999
    // ms, and the sound starts at exactly 1000.
    for (const Step& s : {Step{0, false}, Step{999, false}, Step{1, true}}) {
        SoundWorld::Advance(s.advance);
        world.audio.Clear();
        g_pQelSound->Render();
        EXPECT_EQ(world.audio.Has("resume s2"), s.played) << s.advance;
    }
    EXPECT_EQ(world.Engine()->m_lDelayedOneShots.Count(), 0);
    EXPECT_EQ(world.Engine()->m_lPlaying.Count(), 1);
}

TEST(CQelSoundRender, MuteFadesOutInHalfASecondAndStopsFadingStreams) {
    SoundWorld world;
    world.AddFile("streamsounds/a.wav", qeltest::WritePcmWave(22050, 1, 16, 10));
    world.Start();
    CQelSoundInternal* e = world.Engine();
    CQelStreamingSoundSource stream(0);
    stream.SetPriorityGroup(5);
    ASSERT_GT(stream.Play(CResRef("a"), 4, 0, 0, 0), 0u);
    // A fade of ten seconds cannot finish within the 500 ms tested here, so when the stream leaves
    // its list below, it is the mute that ended it.
    stream.FadeAndStop(10000);
    g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_MUTE, 0);
    struct Step {
        uint64_t advance;
        float current;
        bool streaming;
    };
    // Halfway through the 500 ms both levels stand at 0.5 and the stream is still listed. At 500
    // ms they reach 0, and that same frame takes the fading stream off the streaming list.
    for (const Step& s : {Step{250, 0.5f, true}, Step{250, 0.0f, false}}) {
        SoundWorld::Advance(s.advance);
        g_pQelSound->Render();
        EXPECT_FLOAT_EQ(e->m_fSoundEffectsCurrent, s.current) << s.advance;
        EXPECT_FLOAT_EQ(e->m_fMusicCurrent, s.current) << s.advance;
        EXPECT_EQ(stream.m_pInternal->m_nListState == CQelStreamingSoundSourceInternal::kStreamingList,
                  s.streaming)
            << s.advance;
    }
    // A finished fade clears its length.
    EXPECT_EQ(e->m_nFadeOutLength, 0u);
    // Unmuting fades back in over the same time.
    g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_GENERIC, 0);
    SoundWorld::Advance(500);
    g_pQelSound->Render();
    EXPECT_FLOAT_EQ(e->m_fSoundEffectsCurrent, 1.0f);
}

TEST(CQelSoundRender, FadeAndStopLowersTheStreamThenStopsIt) {
    SoundWorld world;
    world.AddFile("streamsounds/a.wav", qeltest::WritePcmWave(22050, 1, 16, 10));
    world.Start();
    CQelStreamingSoundSource stream(0);
    stream.SetPriorityGroup(5);
    ASSERT_GT(stream.Play(CResRef("a"), 4, 0, 0, 0), 0u);
    stream.FadeAndStop(1000);
    // Halfway through the fade, half of 127 has been taken off, 63 in whole numbers. The level
    // sent is 64/127 times the group's 100/127, about 0.397 on both sides.
    SoundWorld::Advance(500);
    world.audio.Clear();
    g_pQelSound->Render();
    // Volume 127 - 63 = 64 of the group's 100.
    EXPECT_TRUE(world.audio.Has("levels t1 0.397 0.397"));
    // The fade lowers only the level sent to the sample; the volume set on the source stays as it
    // was.
    EXPECT_EQ(stream.m_pInternal->m_nVolume, 127);
    SoundWorld::Advance(500);
    g_pQelSound->Render();
    EXPECT_EQ(stream.m_pInternal->m_nListState, CQelStreamingSoundSourceInternal::kNoList);
    EXPECT_EQ(stream.IsPlaying(), 0);
}

TEST(CQelSoundRender, LoopingStreamOutOfRangeIsRequeued) {
    SoundWorld world;
    world.AddFile("streamsounds/wind.wav", qeltest::WritePcmWave(22050, 1, 16, 10));
    world.Start();
    CQelStreamingSoundSource stream(0);
    stream.SetPriorityGroup(5);
    stream.Set3D(1);
    stream.SetLooping(1);
    // The stream lies at x = 30 and the listener starts 15 away, which is in range. The steps
    // below put the listener 45, 44 and 18 away: out of range, still out, and back in.
    stream.SetPosition(Vector(30, 0, 0));
    g_pQelSound->SetListenerPosition(Vector(15, 0, 0));
    ASSERT_GT(stream.Play(CResRef("wind"), 4, 0, 0, 0), 0u);
    struct Step {
        Vector listener;
        uint8_t state;
        const char* line;
    };
    // Leaving range closes t1 and parks the stream on the waiting list. Coming back opens a new
    // stream, t2, so no handle is held while it waits. An empty line means that only the list
    // state is checked.
    const Step steps[] = {
        {Vector(-15, 0, 0), CQelStreamingSoundSourceInternal::kNonPlayingStreamingLoopingList, "close t1"},
        {Vector(-14, 0, 0), CQelStreamingSoundSourceInternal::kNonPlayingStreamingLoopingList, ""},
        {Vector(12, 0, 0), CQelStreamingSoundSourceInternal::kStreamingList, "start t2"},
    };
    for (const Step& s : steps) {
        g_pQelSound->SetListenerPosition(s.listener);
        world.audio.Clear();
        g_pQelSound->Render();
        EXPECT_EQ(stream.m_pInternal->m_nListState, s.state) << s.listener.x;
        if (s.line[0] != '\0') {
            EXPECT_TRUE(world.audio.Has(s.line)) << s.listener.x;
        }
    }
    // A loop count of 0 means endless repetition, so the reopened stream has kept its looping.
    EXPECT_EQ(world.audio.streams.back()->sample.loop, 0);
}

TEST(CQelSoundRender, AmbientScaleRamp) {
    SoundWorld world;
    world.Start();
    CQelSoundInternal* e = world.Engine();
    g_pQelSound->Render();
    g_pQelSound->SetDesiredAmbientScale(0.0f);
    // The first frame moves a twentieth of the way at 50 ms; the ramp then
    // runs from where it started.
    const float expected[] = {0.95f, 0.9025f, 0.855f};
    // The first step goes from 1.0 to 0.95, and 0.95 becomes the start of the ramp. Each later 50
    // ms frame takes off a twentieth of that start, 0.0475, which gives 0.9025 and then 0.855.
    for (float value : expected) {
        SoundWorld::Advance(50);
        g_pQelSound->Render();
        EXPECT_NEAR(e->m_fCurrentAmbientScale, value, 1e-5f);
    }
    // A long frame moves at most a tenth, and the ramp never overshoots.
    for (int i = 0; i < 12; ++i) {
        // With a tenth of the start, 0.095, as the largest step, 0.855 takes about nine frames to
        // run down. The remaining frames of the twelve check that the value stays at 0.
        SoundWorld::Advance(5000);
        g_pQelSound->Render();
    }
    EXPECT_FLOAT_EQ(e->m_fCurrentAmbientScale, 0.0f);
    EXPECT_FLOAT_EQ(e->m_fAmbientRampStart, 0.0f);
}

// A pause that leaves g_bSoundPaused clear (the movie form) must not lose
// the paused sounds: the next frames keep them where the resume looks.
TEST(CQelSoundRender, PausedSoundsKeepTheirPlaces) {
    SoundWorld world;
    world.AddFile("streamsounds/a.wav", qeltest::WritePcmWave(22050, 1, 16, 10));
    world.Start();
    CQelSoundSource source(CResRef("beep"));
    source.SetPriorityGroup(5);
    source.Play();
    CQelStreamingSoundSource stream(0);
    stream.SetPriorityGroup(5);
    stream.Play(CResRef("a"), 4, 0, 0, 0);
    // The second argument of 1 selects the form that leaves g_bSoundPaused at 0, so a frame cannot
    // recognise the pause by that flag alone.
    g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_PAUSE, 1);
    ASSERT_EQ(g_bSoundPaused, 0);
    for (int i = 0; i < 3; ++i) {
        SoundWorld::Advance(20);
        g_pQelSound->Render();
    }
    // A paused sound reports that it is not playing, much like one that has ended, and an ended
    // one is taken off its list (see SourcesThatEndOrLeaveRange). Render has to tell the two
    // apart, or the resume below would find nothing to restart.
    EXPECT_EQ(source.m_pInternal->m_nListState, CQelSoundSourceInternal::kPlayingList);
    EXPECT_EQ(stream.m_pInternal->m_nListState, CQelStreamingSoundSourceInternal::kStreamingList);
    EXPECT_EQ(source.IsHardwarePlayingSoundPleaseDontUseThis(), 0);
    g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_GENERIC, 0);
    EXPECT_EQ(source.IsHardwarePlayingSoundPleaseDontUseThis(), 1);
    EXPECT_EQ(stream.IsPlaying(), 1);
}

TEST(CQelSoundRender, SourcesThatEndOrLeaveRange) {
    SoundWorld world;
    world.Start();
    CQelSoundInternal* e = world.Engine();
    CQelSoundSource ended(CResRef("beep"));
    CQelSoundSource far(CResRef("beep"));
    CQelSoundSource farLoop(CResRef("beep"));
    for (CQelSoundSource* s : {&far, &farLoop}) {
        s->Set3D(1);
        s->SetPosition(Vector(5, 0, 0), 0.0f);
    }
    farLoop.SetLooping(1);
    for (CQelSoundSource* s : {&ended, &far, &farLoop}) {
        s->Play();
    }
    g_pQelSound->Play3DOneShotSound(CResRef("beep"), Vector(5, 0, 0), 0.0f, 5, 0, 0, 0, 0);
    // The source named ended is the only 2D sound here, so it holds s2, the first 2D voice.
    // Marking the sample done stands for its data running out.
    world.audio.SampleNamed("s2")->status = SMP_DONE;
    // The listener moves 95 units away from the three 3D sounds at x = 5, so all of them fall out
    // of range in one frame.
    g_pQelSound->SetListenerPosition(Vector(100, 0, 0));
    g_pQelSound->Render();
    // An ended source and a plain one out of range both leave the lists for good, while a looping
    // one is parked to wait for the listener's return.
    EXPECT_EQ(ended.m_pInternal->m_nListState, CQelSoundSourceInternal::kNoList);
    EXPECT_EQ(far.m_pInternal->m_nListState, CQelSoundSourceInternal::kNoList);
    EXPECT_EQ(farLoop.m_pInternal->m_nListState, CQelSoundSourceInternal::kNonPlayingLoopingList);
    EXPECT_EQ(e->m_lPlaying.Count(), 0);
    // The one-shot plays out on the finished list.
    EXPECT_EQ(e->m_lFinishedOneShots.Count(), 1);
}

// The hook is a plain function without a context argument, so its result, its call count and its
// cost in clock milliseconds are kept at file level.
float g_obstruction = 0.4f;
int g_obstructionCalls = 0;
uint64_t g_obstructionCost = 0;

// Ignores both positions and moves the clock by g_obstructionCost, so the engine sees time pass
// during its own pass as if the test were slow.
float CountingObstruction(const Vector&, const Vector&) {
    ++g_obstructionCalls;
    SoundWorld::Advance(g_obstructionCost);
    return g_obstruction;
}

// A result younger than 175 ms of a sound at nearly the same place, heard
// from nearly the same place, is reused.
TEST(CQelSoundRender, OcclusionReusesFreshResults) {
    SoundWorld world;
    world.Start();
    g_pfnQelGetObstructionFactor = &CountingObstruction;
    g_obstructionCalls = 0;
    g_obstructionCost = 0;
    struct Step {
        uint64_t advance;
        Vector at;
        int calls;
    };
    // The sounds start at 0, 174, 174 and 349 ms. The second lies 0.3 from the first and borrows
    // its result; the third is a full unit away and needs its own. By the fourth, even the newest
    // result is 175 ms old, which is already too old to reuse.
    const Step steps[] = {
        {0, Vector(0, 5, 0), 1},
        {174, Vector(0.3f, 5, 0), 1},
        {0, Vector(0, 6, 0), 2},
        {175, Vector(0, 5.2f, 0), 3},
    };
    std::vector<std::unique_ptr<CQelSoundSource>> sources;
    for (const Step& s : steps) {
        SoundWorld::Advance(s.advance);
        sources.push_back(std::make_unique<CQelSoundSource>(CResRef("beep")));
        sources.back()->Set3D(1);
        sources.back()->SetPosition(s.at, 0.0f);
        sources.back()->Play();
        EXPECT_EQ(g_obstructionCalls, s.calls) << s.advance;
        // Holds for borrowed results too, as they carry over the same factor.
        EXPECT_FLOAT_EQ(sources.back()->m_pInternal->m_fOcclusionFactor, 0.4f);
    }
    EXPECT_TRUE(world.audio.Has("obstruction s1 0.400"));
}

// Each obstruction test costs 1 ms here: a pass stops at the 3 ms budget and
// the next frame goes on where it stopped.
TEST(CQelSoundRender, OcclusionPassKeepsToItsBudget) {
    SoundWorld world;
    world.Start();
    g_pfnQelGetObstructionFactor = &CountingObstruction;
    g_obstructionCost = 1;
    std::vector<std::unique_ptr<CQelSoundSource>> sources;
    // The sounds stand one unit apart, too far to share a result, so each start makes its own test
    // and costs 1 ms.
    for (int i = 0; i < 6; ++i) {
        sources.push_back(std::make_unique<CQelSoundSource>(CResRef("beep")));
        sources.back()->Set3D(1);
        sources.back()->SetPosition(Vector(static_cast<float>(i), 5, 0), 0.0f);
        sources.back()->Play();
    }
    // Makes all six results older than 175 ms, so each is due for a new test.
    SoundWorld::Advance(1000);
    uint32_t stale = static_cast<uint32_t>(SoundWorld::NowUs() / 1000);
    // The six tests made while the sounds started count against the first pass.
    for (int expected : {0, 3, 3}) {
        g_obstructionCalls = 0;
        g_pQelSound->Render();
        EXPECT_EQ(g_obstructionCalls, expected);
    }
    // Six tests refresh six sources only if the second pass goes on with the fourth. Had it begun
    // again at the first, some sources would keep a time before stale.
    for (auto& source : sources) {
        EXPECT_GE(source->m_pInternal->m_nOcclusionTime, stale);
    }
    // The cost outlives this test; left at 1, it would move the clock in a later test that uses
    // the hook.
    g_obstructionCost = 0;
}

}  // namespace
