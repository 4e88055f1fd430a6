/*
 * Drives the sound engine through CQelSound and its source objects while a fake audio API records
 * the calls, then checks engine fields, list states and log lines. A test builds a SoundWorld,
 * sets any groups, files or failure switches, and only then calls Start, which writes the group
 * table to disk and creates the engine. Sources are declared after the world, so they are
 * destroyed while the world still stands. Nothing moves on by itself: a sound ends, or a finished
 * one is collected, only when the test sets a status or calls Render.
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

TEST(CQelSound, PriorityGroupsFromTheTable) {
    SoundWorld world;
    std::vector<std::vector<std::string>> rows = qeltest::DefaultGroupRows();
    // Cells run in the order priority, volume, maximum playing, interrupt, maximum-volume
    // distance, minimum-volume distance, variance. Cells of "****" are absent ones.
    rows[2] = {"1", "100", "2", "0", "5", "30", "0.25"};
    rows[9] = {"1", "127", "****", "****", "****", "****", "****"};
    rows[5] = {"7", "90", "3", "1", "5", "****", "2.5"};
    world.SetGroups(rows);
    world.Start();
    CQelSoundInternal* e = world.Engine();
    struct Case {
        int group;
        int priority, volume, maxPlaying, interrupt;
        float maxDist, minDist, variance;
    };
    // The two rows with priority 1 have their volume raised, 100 × 1.4 = 140 for group 2, while 90
    // in group 5 and 100 in group 23 stay as written.
    const Case cases[] = {
        {2, 1, 140, 2, 0, 5.0f, 30.0f, 0.25f},
        // 127 × 1.4 = 177; absent cells keep the defaults.
        {9, 1, 177, 255, 1, 10.0f, 20.0f, 0.0f},
        // One distance alone is not taken; the variance is clamped.
        {5, 7, 90, 3, 1, 10.0f, 20.0f, 1.0f},
        {23, 23, 100, 255, 1, 10.0f, 20.0f, 0.0f},
    };
    for (const Case& c : cases) {
        CQelSoundPriorityGroup* g = e->GetPriorityGroup(static_cast<uint8_t>(c.group));
        EXPECT_EQ(g->m_nPriority, c.priority) << c.group;
        EXPECT_EQ(g->m_nVolume, c.volume) << c.group;
        EXPECT_EQ(g->m_nMaxPlaying, c.maxPlaying) << c.group;
        EXPECT_EQ(g->m_nInterrupt, c.interrupt) << c.group;
        EXPECT_FLOAT_EQ(g->m_fMaxVolumeDistance, c.maxDist) << c.group;
        EXPECT_FLOAT_EQ(g->m_fMinVolumeDistance, c.minDist) << c.group;
        EXPECT_FLOAT_EQ(g->m_fPlaybackVariance, c.variance) << c.group;
    }
    // The table has rows 0 to 23. Numbers beyond them share the record of group 23, the very same
    // object and not a copy.
    EXPECT_EQ(e->GetPriorityGroup(30), e->GetPriorityGroup(23));
    EXPECT_EQ(e->GetPriorityGroup(24), e->GetPriorityGroup(23));
    float maxDist = 0.0f;
    float minDist = 0.0f;
    g_pQelSound->GetPriorityGroupDistance(2, maxDist, minDist);
    EXPECT_FLOAT_EQ(maxDist, 5.0f);
    EXPECT_FLOAT_EQ(minDist, 30.0f);
}

// Without the table, or with too few rows for group 23, every lookup gets a
// record of defaults.
TEST(CQelSound, MissingGroupRowsGetTheDefaultRecord) {
    struct Case {
        const char* what;
        int rows;
    };
    for (const Case& c : {Case{"no table", 0}, Case{"ten rows", 10}}) {
        SoundWorld world;
        std::vector<std::vector<std::string>> rows = qeltest::DefaultGroupRows();
        // Zero rows make SetGroups drop the table, so Start writes no file. Ten rows leave only
        // groups 0 to 9, and group 23 has none.
        rows.resize(c.rows);
        world.SetGroups(rows);
        world.Start();
        CQelSoundInternal* e = world.Engine();
        // Addresses are compared, so a lookup must return the engine's one default record and not
        // merely equal values.
        EXPECT_EQ(e->GetPriorityGroup(23), &e->m_cDefaultGroup) << c.what;
        EXPECT_EQ(e->GetPriorityGroup(200), &e->m_cDefaultGroup) << c.what;
        EXPECT_EQ(e->GetPriorityGroup(23)->m_nVolume, 127) << c.what;
        // Group 12 has no row in either case, yet the sound still plays; 100 is the length Start
        // gives beep.wav.
        CQelSoundSource source(CResRef("beep"));
        source.SetPriorityGroup(12);
        EXPECT_EQ(source.Play(), 100u) << c.what;
    }
}

TEST(CQelSound, VoiceCountsAndStreamHandles) {
    struct Case {
        uint8_t ask2D, ask3D;
        int sampleLimit;
        int got2D, got3D, sampleVoices, total, general, maxStreams;
    };
    // Requests are raised to at least 24 and 16 and cut to at most 64. Half of the 2D voices get a
    // sample, and the stream total equals that half; the general share is 8 less, as in 12 - 8 = 4
    // and 32 - 8 = 24. With a limit of 40, each kind gets 20 handles, and the 2D side then keeps
    // 10.
    const Case cases[] = {
        {8, 8, 1000, 24, 16, 12, 12, 4, 12},
        {200, 200, 1000, 64, 64, 32, 32, 24, 32},
        {64, 16, 1000, 64, 16, 32, 32, 24, 32},
        // Allocation fails after 40 handles: 3D and 2D take turns.
        {64, 64, 40, 20, 20, 10, 10, 2, 10},
    };
    for (const Case& c : cases) {
        SoundWorld world;
        world.audio.sampleLimit = c.sampleLimit;
        world.Start(c.ask2D, c.ask3D);
        EXPECT_EQ(g_pQelSound->GetNumber2DVoices(), c.got2D) << int(c.ask2D);
        EXPECT_EQ(g_pQelSound->GetNumber3DVoices(), c.got3D) << int(c.ask2D);
        // The fake counts handles still held, so surplus ones taken while probing must have been
        // given back: 16 + 12 = 28 in the first row, 20 + 10 = 30 in the last.
        EXPECT_EQ(world.audio.allocated, c.got3D + c.sampleVoices) << int(c.ask2D);
        EXPECT_EQ(g_totalStreamingHandlesAvailable, c.total) << int(c.ask2D);
        EXPECT_EQ(g_generalStreamingHandlesAvailable, c.general) << int(c.ask2D);
        EXPECT_EQ(world.Engine()->GetMaxStreams(), c.maxStreams) << int(c.ask2D);
        EXPECT_TRUE(world.audio.Has("startup 44100 16 2"));
        EXPECT_TRUE(world.audio.Has("rolloff 1.000"));
        world.StopEngine();
        // Releases are logged too, so "shutdown" as the last line means that each sample was given
        // back before the API was closed.
        EXPECT_EQ(world.audio.allocated, 0) << int(c.ask2D);
        EXPECT_EQ(world.audio.log.back(), "shutdown");
    }
}

TEST(CQelSound, SoundOffAndFailedStart) {
    {
        SoundWorld world;
        // Must come after the SoundWorld, whose constructor sets this flag to 0, and before Start,
        // which builds the engine.
        g_bDisableSound = 1;
        world.Start();
        EXPECT_EQ(g_pQelSound->m_pInternal, nullptr);
        EXPECT_EQ(g_pQelSound->GetNumber2DVoices(), 24);
        EXPECT_EQ(g_pQelSound->GetNumber3DVoices(), 16);
        EXPECT_FLOAT_EQ(g_pQelSound->Get2D3DBias(), 0.5f);
        EXPECT_EQ(g_pQelSound->GetSoundMode(), 0);
        EXPECT_EQ(g_pQelSound->PlayOneShotSound(CResRef("beep"), 5, 0, 0, 0, 0), 0u);
        EXPECT_EQ(g_pQelSound->ReInitialize(0, 0), 0);
        // An empty log shows that neither start-up nor the calls above reached the audio API.
        EXPECT_TRUE(world.audio.log.empty());
    }
    {
        // The audio API refused to start but gave a driver: the engine runs,
        // sound counts as off for what is built later.
        SoundWorld world;
        world.audio.startupResult = 0;
        world.Start();
        EXPECT_EQ(g_bDisableSound, 1);
        EXPECT_EQ(world.Engine()->m_bInitialized, 1);
        CQelSoundSource source(CResRef("beep"));
        EXPECT_EQ(source.m_pInternal, nullptr);
    }
    {
        SoundWorld world;
        // Without a driver the engine object still exists but stays uninitialized. It has closed
        // the API again, and a source's Play returns 0.
        world.audio.giveDriver = false;
        world.Start();
        EXPECT_EQ(world.Engine()->m_bInitialized, 0);
        EXPECT_EQ(world.audio.log.back(), "shutdown");
        CQelSoundSource source(CResRef("beep"));
        EXPECT_EQ(source.Play(), 0u);
    }
}

// Every one of the 12 2D sample voices of a 24-voice engine holds a source
// of the given group; a source of group 3 asks for one.
TEST(CQelSound, StealingTakesTheLeastImportantVoice) {
    struct Case {
        const char* what;
        std::vector<int> groups;
        int stolen;  // voice index, -1 none
    };
    // In the default rows the priority number equals the group number, and a larger number means
    // less important. Row one has 9 at indices 2 and 5 and loses 2; row two has 6 at 1, 2, 3 and
    // 11 and loses 1. In row three no number exceeds the newcomer's 3, and an equal one is not
    // enough.
    const Case cases[] = {
        {"largest priority number", {5, 5, 9, 5, 7, 9, 5, 5, 5, 5, 5, 5}, 2},
        {"lowest index among equals", {5, 6, 6, 6, 5, 5, 5, 5, 5, 5, 5, 6}, 1},
        {"nothing less important", {3, 2, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3}, -1},
    };
    for (const Case& c : cases) {
        SoundWorld world;
        world.Start();
        std::vector<std::unique_ptr<CQelSoundSource>> sources;
        for (int g : c.groups) {
            sources.push_back(std::make_unique<CQelSoundSource>(CResRef("beep")));
            sources.back()->SetPriorityGroup(static_cast<uint8_t>(g));
            // Looping matters for the check at the end: a looping source that loses its voice
            // moves to a waiting list.
            sources.back()->SetLooping(1);
            ASSERT_EQ(sources.back()->Play(), 100u);
        }
        CQelSoundSource newcomer(CResRef("beep2"));
        newcomer.SetPriorityGroup(3);
        newcomer.Play();
        C2DVoice* voices = world.Engine()->m_p2DVoices;
        // A newcomer that finds no voice to take does not loop, so it ends up on no list at all.
        if (c.stolen < 0) {
            EXPECT_EQ(newcomer.m_pInternal->m_p2DVoice, nullptr) << c.what;
            EXPECT_EQ(newcomer.m_pInternal->m_nListState, CQelSoundSourceInternal::kNoList) << c.what;
            continue;
        }
        EXPECT_EQ(newcomer.m_pInternal->m_p2DVoice, &voices[c.stolen]) << c.what;
        EXPECT_EQ(voices[c.stolen].m_pSource, newcomer.m_pInternal) << c.what;
        // The looping loser waits for a voice.
        CQelSoundSourceInternal* loser = sources[c.stolen]->m_pInternal;
        EXPECT_EQ(loser->m_p2DVoice, nullptr) << c.what;
        EXPECT_EQ(loser->m_nListState, CQelSoundSourceInternal::kNonPlayingLoopingList) << c.what;
    }
}

TEST(CQelSound, GroupLimitInterruptsTheNewestOfTheGroup) {
    SoundWorld world;
    std::vector<std::vector<std::string>> rows = qeltest::DefaultGroupRows();
    // Group 5 allows two playing sources and may interrupt; group 6 allows one and may not.
    rows[5] = {"5", "100", "2", "1", "10", "20", "0"};
    rows[6] = {"6", "100", "1", "0", "10", "20", "0"};
    world.SetGroups(rows);
    world.Start();
    CQelSoundSource a(CResRef("beep"));
    CQelSoundSource b(CResRef("beep"));
    CQelSoundSource c(CResRef("beep"));
    // The first two sources fill the limit of 2. The third interrupts b, the newer of them, and
    // leaves a playing.
    for (CQelSoundSource* s : {&a, &b, &c}) {
        s->SetPriorityGroup(5);
        s->Play();
    }
    EXPECT_EQ(a.m_pInternal->m_nListState, CQelSoundSourceInternal::kPlayingList);
    EXPECT_EQ(b.m_pInternal->m_nListState, CQelSoundSourceInternal::kNoList);
    EXPECT_EQ(c.m_pInternal->m_nListState, CQelSoundSourceInternal::kPlayingList);
    // Interrupt 0: the newcomer gives way.
    CQelSoundSource d(CResRef("beep"));
    CQelSoundSource e(CResRef("beep"));
    d.SetPriorityGroup(6);
    e.SetPriorityGroup(6);
    d.Play();
    e.Play();
    EXPECT_EQ(d.m_pInternal->m_nListState, CQelSoundSourceInternal::kPlayingList);
    EXPECT_EQ(e.m_pInternal->m_nListState, CQelSoundSourceInternal::kNoList);
    // The interrupted source must be taken off the count when the new one is added, so the group
    // stays at its limit of 2 and does not read 3.
    EXPECT_EQ(world.Engine()->GetPriorityGroup(5)->m_nPlayingCount, 2);
}

TEST(CQelSound, ModeStack) {
    SoundWorld world;
    world.Start();
    CQelSoundInternal* e = world.Engine();
    // The modes alternate because repeating the top mode pushes nothing. Index 0 holds the
    // starting mode, so nine pushes fill the stack to index 9; the ninth (i = 8) is a mute, and
    // the pause after it finds no room.
    for (int i = 0; i < 11; ++i) {
        g_pQelSound->SetSoundMode(
            i % 2 == 0 ? CQelSound::CQELSOUND_MODE_MUTE : CQelSound::CQELSOUND_MODE_PAUSE, 0);
    }
    EXPECT_EQ(e->m_nModeTop, 9);
    EXPECT_EQ(g_pQelSound->GetSoundMode(), CQelSound::CQELSOUND_MODE_MUTE);
    // Each GENERIC call takes one mode off. Nine calls go from index 9 to 0, and further ones
    // leave the bottom entry in place.
    for (int i = 0; i < 10; ++i) {
        g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_GENERIC, 0);
    }
    EXPECT_EQ(e->m_nModeTop, 0);
    EXPECT_EQ(g_pQelSound->GetSoundMode(), CQelSound::CQELSOUND_MODE_GENERIC);
    g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_GENERIC, 0);
    EXPECT_EQ(e->m_nModeTop, 0);
    // The same mode twice: the second call changes nothing.
    g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_PAUSE_ALL, 0);
    g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_PAUSE_ALL, 0);
    EXPECT_EQ(e->m_nModeTop, 1);
    // Losing focus is kept as a flag beside the stack, not as an entry on it. Gaining focus clears
    // the flag, and the mode that was on top still applies.
    g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_LOSTFOCUS, 0);
    EXPECT_EQ(e->m_nModeTop, 1);
    EXPECT_EQ(g_pQelSound->GetLostFocusPaused(), 1);
    g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_GAINFOCUS, 0);
    EXPECT_EQ(e->m_nModeTop, 1);
    EXPECT_EQ(g_pQelSound->GetSoundMode(), CQelSound::CQELSOUND_MODE_PAUSE_ALL);
    EXPECT_EQ(g_pQelSound->GetLostFocusPaused(), 0);
    // Sound is still paused here because PAUSE_ALL is still on the stack; regaining focus must not
    // end a pause that was pushed separately.
    EXPECT_EQ(g_bSoundPaused, 1);
}

// An engine that goes while a pause is pushed leaves no pause behind: the
// next engine, whose mode stack starts empty, plays its music.
TEST(CQelSound, PauseEndsWithTheEngine) {
    SoundWorld world;
    world.AddFile("streamsounds/a.wav", qeltest::WritePcmWave(22050, 1, 16, 10));
    world.Start();
    g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_PAUSE_ALL, 0);
    // The pause is deliberately not popped first. The g_bSoundPaused flag is global, and only the
    // SoundWorld constructor resets it, not the second Start, so the engine itself has to clear
    // it.
    world.StopEngine();
    world.Start();
    EXPECT_EQ(g_pQelSound->GetSoundMode(), CQelSound::CQELSOUND_MODE_GENERIC);
    CQelStreamingSoundSource music(0);
    music.SetPriorityGroup(2);
    ASSERT_GT(music.Play(CResRef("a"), 4, 0, 0, 0), 0u);
    EXPECT_EQ(music.IsPlaying(), 1) << "the new engine's music is not paused";
}

// Sources of groups 1, 2, 4, 11 and 5, streams of groups 2 and 5: which of
// them play after each mode change.
TEST(CQelSound, LostFocusUnderPauseSparesTheUnpausableGroups) {
    SoundWorld world;
    world.AddFile("streamsounds/a.wav", qeltest::WritePcmWave(22050, 1, 16, 10));
    world.Start();
    const int groups[] = {1, 2, 4, 11, 5};
    std::vector<std::unique_ptr<CQelSoundSource>> sources;
    for (int g : groups) {
        sources.push_back(std::make_unique<CQelSoundSource>(CResRef("beep")));
        sources.back()->SetPriorityGroup(static_cast<uint8_t>(g));
        sources.back()->Play();
    }
    CQelStreamingSoundSource music(0);
    CQelStreamingSoundSource ambient(0);
    music.SetPriorityGroup(2);
    ambient.SetPriorityGroup(5);
    music.Play(CResRef("a"), 4, 0, 0, 0);
    ambient.Play(CResRef("a"), 4, 0, 0, 0);
    // Gives one digit per source in the order of groups 1, 2, 4, 11, 5, then a space and the
    // digits for the music and ambient streams.
    auto playing = [&]() {
        std::string text;
        for (auto& s : sources) {
            text += s->IsHardwarePlayingSoundPleaseDontUseThis() ? "1" : "0";
        }
        return text + " " + (music.IsPlaying() ? "1" : "0") + (ambient.IsPlaying() ? "1" : "0");
    };
    struct Step {
        int mode;
        const char* expected;
    };
    // PAUSE stops the source and the stream of group 5. Lost focus also halts the music stream,
    // but the other four sources play on. PAUSE_ALL_BUT_MUSIC goes on top of PAUSE and silences
    // group 4 as well, so the first GENERIC only returns to the PAUSE picture, and the second lets
    // all seven play.
    const Step steps[] = {
        {CQelSound::CQELSOUND_MODE_PAUSE, "11110 10"},
        {CQelSound::CQELSOUND_MODE_LOSTFOCUS, "11110 00"},
        {CQelSound::CQELSOUND_MODE_GAINFOCUS, "11110 10"},
        {CQelSound::CQELSOUND_MODE_PAUSE_ALL_BUT_MUSIC, "11010 10"},
        {CQelSound::CQELSOUND_MODE_GENERIC, "11110 10"},
        {CQelSound::CQELSOUND_MODE_GENERIC, "11111 11"},
    };
    for (const Step& s : steps) {
        g_pQelSound->SetSoundMode(s.mode, 0);
        EXPECT_EQ(playing(), s.expected) << s.mode;
    }
}

TEST(CQelSound, OneShots) {
    SoundWorld world;
    world.AddFile("streamsounds/n_hello.wav", qeltest::WritePcmWave(22050, 1, 16, 10));
    world.Start();
    CQelSoundInternal* e = world.Engine();
    EXPECT_EQ(g_pQelSound->PlayOneShotSound(CResRef(""), 5, 0, 0, 0, 0), 0u);
    EXPECT_EQ(g_pQelSound->PlayOneShotSound(CResRef("nothere"), 5, 0, 0, 0, 0), 0u);
    // A refused one-shot returns 0 and must not leave a source behind in the playing list.
    EXPECT_EQ(e->m_lPlaying.Count(), 0);
    EXPECT_EQ(g_pQelSound->PlayOneShotSound(CResRef("beep"), 5, 0, 64, 0, 0), 100u);
    CQelSoundSourceInternal* one = First(e->m_lPlaying);
    ASSERT_NE(one, nullptr);
    // The caller of a one-shot gets only a length and no object, so the engine owns the source and
    // has to dispose of it.
    EXPECT_EQ(one->m_bEngineOwned, 1);
    EXPECT_EQ(one->m_nVolume, 64);
    // Names "c_", "n_" and "p_" stream; the next such call replaces the stream.
    EXPECT_EQ(g_pQelSound->Play3DOneShotSound(CResRef("N_hello"), Vector(1, 2, 3), 1.0f, 5, 0, 0, 0, 0),
              9000u);
    // The capital in "N_hello" shows that the prefix is matched without regard to case. The height
    // argument is added to z, 3 + 1 = 4, and the distance of 20 is the one in group 5's row.
    CQelStreamingSoundSourceInternal* stream = e->m_pOneShotStream;
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->m_b3D, 1);
    EXPECT_TRUE(stream->m_vPosition == Vector(1, 2, 4));
    EXPECT_FLOAT_EQ(stream->m_fMinVolumeDistance, 20.0f);
    // Clearing the log here ensures that the lines checked next come from the second call: the old
    // stream t1 is closed and a new one, t2, starts.
    world.audio.Clear();
    g_pQelSound->Play3DOneShotSound(CResRef("n_hello"), Vector(1, 2, 3), 0.0f, 5, 0, 0, 0, 0);
    EXPECT_TRUE(world.audio.Has("close t1"));
    EXPECT_TRUE(world.audio.Has("start t2"));
    // Stopping the one-shots: a sounding one plays out and goes when done.
    g_pQelSound->StopAllOneShots();
    // Stopping moves the sounding source from the playing list to the finished one and does not
    // destroy it at once.
    EXPECT_EQ(e->m_lPlaying.Count(), 0);
    EXPECT_EQ(e->m_lFinishedOneShots.Count(), 1);
    // Sample handles go to 3D and 2D voices in turn, so s2 belongs to the first 2D voice. The fake
    // never finishes a sound, so the test marks it done and lets Render collect the source.
    world.audio.SampleNamed("s2")->status = SMP_DONE;
    g_pQelSound->Render();
    EXPECT_EQ(e->m_lFinishedOneShots.Count(), 0);
}

TEST(CQelSound, VolumeSliders) {
    SoundWorld world;
    world.Start();
    CQelSoundInternal* e = world.Engine();
    struct Case {
        const char* what;
        void (*set)(float);
        float value;
        // Points into the engine, so a row is valid only while this engine exists.
        float* slider;
        float expected;
    };
    // The dialog slider stops at 0.01 and never reaches silence, while the effects slider goes
    // down to 0. Values above 1 are cut to 1.
    const Case cases[] = {
        {"dialog 0", [](float v) { g_pQelSound->SetDialogVolume(v); }, 0.0f, &e->m_fDialogSlider, 0.01f},
        {"dialog 2", [](float v) { g_pQelSound->SetDialogVolume(v); }, 2.0f, &e->m_fDialogSlider, 1.0f},
        {"effects -1", [](float v) { g_pQelSound->SetSoundEffectVolume(v); }, -1.0f,
         &e->m_fSoundEffectsSlider, 0.0f},
        {"music 0.5", [](float v) { g_pQelSound->SetMusicVolume(v, 1); }, 0.5f, &e->m_fMusicSlider, 0.5f},
    };
    for (const Case& c : cases) {
        c.set(c.value);
        EXPECT_FLOAT_EQ(*c.slider, c.expected) << c.what;
    }
    // Music at 0.5 gives 127 × 0.5 = 63.5, stored as the whole number 63. The current music level
    // has followed without a Render in between.
    EXPECT_EQ(e->GetPriorityGroup(2)->m_nVolume, 63);
    EXPECT_FLOAT_EQ(e->m_fMusicCurrent, 0.5f);
    // The effects slider scales a playing 2D sound.
    g_pQelSound->SetSoundEffectVolume(0.5f);
    CQelSoundSource source(CResRef("beep"));
    source.SetPriorityGroup(5);
    source.Play();
    world.audio.Clear();
    g_pQelSound->SetSoundEffectVolume(1.0f);
    // With the slider at full, group 5's volume of 100 gives 100 / 127 = 0.787 on both sides. The
    // log was cleared after Play, so the line proves that a voice already playing is updated.
    EXPECT_EQ(world.audio.Lines("levels").at(0), "levels s2 0.787 0.787");
}

TEST(CQelSound, StreamAdmissionWhenTheListIsFull) {
    SoundWorld world;
    world.AddFile("streamsounds/a.wav", qeltest::WritePcmWave(22050, 1, 16, 10));
    world.Start();
    CQelSoundInternal* e = world.Engine();
    std::vector<std::unique_ptr<CQelStreamingSoundSource>> streams;
    // Twelve streams fill the list completely, so each further one must displace another or be
    // refused.
    const int groups[] = {5, 9, 7, 9, 5, 5, 5, 5, 5, 5, 5, 5};
    for (int g : groups) {
        streams.push_back(std::make_unique<CQelStreamingSoundSource>(1));
        streams.back()->SetPriorityGroup(static_cast<uint8_t>(g));
        // Only the stream of group 7, at index 2, does not loop. Its number is larger than the
        // newcomer's 6, so looping alone decides that it is passed over.
        streams.back()->SetLooping(g != 7);
        ASSERT_GT(streams.back()->Play(CResRef("a"), 4, 0, 0, 0), 0u);
    }
    ASSERT_EQ(e->m_lStreaming.Count(), 12);
    struct Case {
        int group;
        int displaced;  // index into streams, -1 refused
    };
    // The looping stream of the largest priority number above the newcomer's
    // gives way; the list holds the newest first, so index 3 is found
    // before index 1. Group 7's stream does not loop and stays.
    std::vector<std::unique_ptr<CQelStreamingSoundSource>> extras;
    for (const Case& c : {Case{6, 3}, Case{9, -1}}) {
        // Kept outside the loop so that the first newcomer still holds its place while the second
        // case runs.
        extras.push_back(std::make_unique<CQelStreamingSoundSource>(1));
        extras.back()->SetPriorityGroup(static_cast<uint8_t>(c.group));
        uint32_t length = extras.back()->Play(CResRef("a"), 4, 0, 0, 0);
        EXPECT_EQ(e->m_lStreaming.Count(), 12) << c.group;
        // The newcomer of group 9 meets index 1, which is also 9. An equal number does not give
        // way, so Play returns 0 and the list stays at 12.
        if (c.displaced < 0) {
            EXPECT_EQ(length, 0u) << c.group;
            continue;
        }
        EXPECT_GT(length, 0u) << c.group;
        EXPECT_EQ(streams[c.displaced]->m_pInternal->m_nListState,
                  CQelStreamingSoundSourceInternal::kNonPlayingStreamingLoopingList);
        // Only one stream may be displaced: the other looping one of group 9 must still be in the
        // streaming list.
        EXPECT_EQ(streams[1]->m_pInternal->m_nListState, CQelStreamingSoundSourceInternal::kStreamingList);
    }
}

}  // namespace
