/*
 * Checks sounds and streams from the public CQelSoundSource and CQelStreamingSoundSource calls
 * down to the lines the fake audio API records. The public objects pass their calls on to an
 * internal object, m_pInternal, and the tests read that object's fields to see state the public
 * calls do not show. Play is the centre of it: it finds the data, returns a length in
 * milliseconds, takes a voice or stream handle and puts the source on a list, and Stop undoes
 * this. Files have to be added before Start, which writes and mounts them. Some tests replace
 * global hooks or table entries to steer one step.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "COpenFileRegistry.h"
#include "CQelModuleLoader.h"
#include "CQelSound.h"
#include "CQelSoundInternal.h"
#include "CQelSoundSource.h"
#include "CQelSoundSourceInternal.h"
#include "CQelStreamingSoundSource.h"
#include "CQelStreamingSoundSourceInternal.h"
#include "WaveWriter.h"
#include "WinRuntimeExtras.h"
#include "test_CQelSoundFake.h"

namespace {

using qeltest::FakeAudio;
using qeltest::SoundWorld;

TEST(CQelSoundSource, FacadesWithSoundOffAreInert) {
    SoundWorld world;
    world.Start();
    // The flag must be set before the two objects are built: they then get no internal object at
    // all, and each call below has to cope with the null pointer and answer 0 or an invalid name.
    g_bDisableSound = 1;
    CQelSoundSource source(CResRef("beep"));
    CQelStreamingSoundSource stream(0);
    EXPECT_EQ(source.m_pInternal, nullptr);
    EXPECT_EQ(stream.m_pInternal, nullptr);
    source.SetLooping(1);
    EXPECT_EQ(source.Play(), 0u);
    EXPECT_EQ(source.GetLooping(), 0);
    EXPECT_EQ(source.SetFixedVariance(1.0f), 0);
    EXPECT_EQ(stream.Play(CResRef("x"), 4, 0, 0, 0), 0u);
    EXPECT_EQ(stream.IsPlaying(), 0);
    EXPECT_FALSE(stream.GetFilePlaying().IsValid());
}

TEST(CQelSoundSource, SettersClampAndRefuse) {
    SoundWorld world;
    world.Start();
    CQelSoundSource source(CResRef("beep"));
    // Volumes run from 0 to 127, and a larger value is cut to 127, not refused.
    source.SetVolume(200);
    EXPECT_EQ(source.m_pInternal->m_nVolume, 127);
    source.SetPitchVariance(0.3f);
    // Unlike the volume, a fixed variance out of range is refused: the call returns 0 and leaves
    // both variances as they were.
    EXPECT_EQ(source.SetFixedVariance(3.0f), 0);
    EXPECT_FLOAT_EQ(source.m_pInternal->m_fPitchVariance, 0.3f);
    EXPECT_FLOAT_EQ(source.m_pInternal->m_fFixedVariance, 0.0f);
    // An accepted fixed variance sets the random pitch variance to 0, so the two do not act
    // together.
    EXPECT_EQ(source.SetFixedVariance(1.5f), 1);
    EXPECT_FLOAT_EQ(source.m_pInternal->m_fPitchVariance, 0.0f);
    EXPECT_FLOAT_EQ(source.m_pInternal->m_fFixedVariance, 1.5f);
    source.SetPitchVariance(4.0f);
    EXPECT_FLOAT_EQ(source.m_pInternal->m_fPitchVariance, 1.0f);
    CQelStreamingSoundSource stream(0);
    stream.SetVolume(128);
    EXPECT_EQ(stream.m_pInternal->m_nVolume, 127);
}

TEST(CQelSoundSource, PlaysOnA2DVoice) {
    SoundWorld world;
    world.Start();
    CQelSoundSource source(CResRef("beep"));
    world.audio.Clear();
    // The file is 4454 bytes, a 44-byte header and 4410 bytes of data. At 22050 samples of 2 bytes
    // a second that is 100 ms. The level 0.787 is 100/127, the group's volume with the source at
    // its full 127.
    EXPECT_EQ(source.Play(), 100u);
    // The first 2D voice holds sample s2 (3D and 2D voices are allocated in turn).
    const std::vector<std::string> expected = {"init s2",       "file s2 4454",  "loop s2 1",
                                               "position s2 0", "rate s2 22050", "levels s2 0.787 0.787",
                                               "resume s2"};
    EXPECT_EQ(world.audio.log, expected);
    EXPECT_EQ(source.m_pInternal->m_nListState, CQelSoundSourceInternal::kPlayingList);
    // No group was set on the source, so it counts in group 23. The count goes up on Play and must
    // come back down on Stop, since it is measured against the group's MaxPlaying.
    EXPECT_EQ(world.Engine()->GetPriorityGroup(23)->m_nPlayingCount, 1);
    EXPECT_EQ(source.IsHardwarePlayingSoundPleaseDontUseThis(), 1);
    // Playing again restarts the sample on the voice it holds.
    world.audio.Clear();
    // The voice still holds the sample with its file, rate and levels, so only the stop, loop,
    // position and resume calls are repeated.
    source.Play();
    const std::vector<std::string> again = {"stop s2", "loop s2 1", "position s2 0", "resume s2"};
    EXPECT_EQ(world.audio.log, again);
    source.Stop();
    EXPECT_TRUE(world.audio.Has("end s2"));
    EXPECT_EQ(world.Engine()->GetPriorityGroup(23)->m_nPlayingCount, 0);
}

TEST(CQelSoundSource, RefusesWhatCannotPlay) {
    SoundWorld world;
    world.Start();
    struct Case {
        const char* what;
        const char* name;
        int threeD;
        uint32_t length;  // as far as it was read
    };
    const Case cases[] = {
        {"missing resource", "nothere", 0, 0},
        {"stereo data as 3D", "stereo", 1, 100},
    };
    for (const Case& c : cases) {
        CQelSoundSource source(CResRef(c.name));
        source.Set3D(c.threeD);
        // The length is no sign of success. The stereo sound returns 100 because its header was
        // read before it was refused as 3D, while the missing one never got that far.
        EXPECT_EQ(source.Play(), c.length) << c.what;
        EXPECT_EQ(source.m_pInternal->m_nListState, CQelSoundSourceInternal::kNoList) << c.what;
        // A refused sound must not stay demanded, or it would look as if it still held its data.
        EXPECT_EQ(source.m_pInternal->m_bDemanded, 0) << c.what;
    }
}

// The length comes from the wave header in floating point, so neither a huge
// data size nor a rate, bit size or channel count of 0 breaks it.
TEST(CQelSoundSource, LengthFromTheWaveHeader) {
    SoundWorld world;
    world.Start();
    // Static because the replacement for WAV_info is a plain function pointer: its lambda cannot
    // capture, so it reads the case from here.
    static AILSOUNDINFO s_info;
    struct Case {
        U32 rate;
        S32 bits;
        S32 channels;
        U32 bytes;
        uint32_t length;
    };
    // The second case is 4000000000 / (44100 * 2 * 2) = 22675.736 seconds, so 22675736 ms.
    // Multiplying the byte count by 1000 in 32 bits would overflow. In the last three cases the
    // bytes per second come to 0, and the length is 0 as well.
    const Case cases[] = {
        {22050, 16, 1, 4410, 100}, {44100, 16, 2, 4000000000u, 22675736},
        {0, 16, 1, 4410, 0},       {22050, 0, 1, 4410, 0},
        {22050, 16, 0, 4410, 0},
    };
    for (const Case& c : cases) {
        s_info = AILSOUNDINFO{};
        s_info.rate = c.rate;
        s_info.bits = c.bits;
        s_info.channels = c.channels;
        s_info.data_len = c.bytes;
        g_cQelSoundAPI.WAV_info = [](const void*, AILSOUNDINFO* info, U32) -> S32 {
            *info = s_info;
            return 1;
        };
        CQelSoundSource source(CResRef("beep"));
        EXPECT_EQ(source.Play(), c.length) << c.rate << " " << c.bits << " " << c.channels;
    }
}

TEST(CQelSoundSource, PitchVarianceDrawsFromTheRuntimeGenerator) {
    SoundWorld world;
    world.Start();
    struct Case {
        unsigned seed;
        float variance;
        S32 rate;
    };
    // Seed 1 draws 41 (odd: up by 18467 mod 11025); seed 3 draws 48 (even:
    // down by 7196 mod 5512); seed 4 draws 51 (odd: up by 17945 mod 4410).
    const Case cases[] = {{1, 0.5f, 29492}, {3, 0.5f, 20366}, {4, 0.2f, 22355}};
    // The upward range is rate times variance and the downward range half of that. Seed 1 gives
    // 22050 + 7442 = 29492, seed 3 gives 22050 - 1684 = 20366, and seed 4, with a range of 4410,
    // gives 22050 + 305 = 22355.
    for (const Case& c : cases) {
        // Play draws twice, first for the direction and then for the amount, so the generator is
        // seeded again for each case to make these the first two draws.
        srand_wincompatible(c.seed);
        CQelSoundSource source(CResRef("beep"));
        source.m_pInternal->m_fPitchVariance = c.variance;
        world.audio.Clear();
        source.Play();
        EXPECT_EQ(world.audio.Lines("rate").at(0), "rate s2 " + std::to_string(c.rate)) << c.seed;
        source.Stop();
    }
}

TEST(CQelSoundSource, LoopingOutOfRangeWaitsUntilTheListenerComes) {
    SoundWorld world;
    world.Start();
    CQelSoundSource source(CResRef("beep"));
    source.Set3D(1);
    source.SetLooping(1);
    source.SetPosition(Vector(30.0f, 0.0f, 0.0f), 0.0f);
    // Out of range, Play still returns the length, but the looping source takes no voice and goes
    // on the waiting list.
    EXPECT_EQ(source.Play(), 100u);
    EXPECT_EQ(source.m_pInternal->m_nListState, CQelSoundSourceInternal::kNonPlayingLoopingList);
    // The listener is now 15 units away, inside the far distance of 20. Nothing starts until the
    // next Render looks through the waiting list.
    g_pQelSound->SetListenerPosition(Vector(15.0f, 0.0f, 0.0f));
    world.audio.Clear();
    g_pQelSound->Render();
    EXPECT_EQ(source.m_pInternal->m_nListState, CQelSoundSourceInternal::kPlayingList);
    EXPECT_TRUE(world.audio.Has("loop s1 0"));
    // The far distance comes first, then the near one.
    EXPECT_TRUE(world.audio.Has("distances s1 20.000 10.000"));
    // The negative zero shows that one coordinate changes sign on its way from the engine's axes
    // to the audio API's.
    EXPECT_TRUE(world.audio.Has("pos3d s1 30.000 0.000 -0.000"));
    EXPECT_TRUE(world.audio.Has("resume s1"));
}

TEST(CQelStreamingSoundSource, FileNamesByKind) {
    SoundWorld world;
    world.Start();
    // Static so that the lambda below, which has to convert to a plain function pointer, can read
    // it. Only index 0 yields a folder, so the second alternative path stays empty.
    static const char* s_override = nullptr;
    g_pfnQelGetOverridePath = [](int index, bool) -> const char* {
        return index == 0 ? s_override : nullptr;
    };
    const std::string data = world.Data().Path() + "\\";
    struct Case {
        const char* name;
        int voice;
        int music;
        const char* override;
        std::string file;
        std::string alternative;
    };
    // A voice name is lowered and split into folders: its first three letters, then up to three
    // more, ending early at an underscore, so GBLxy_01 goes under gbl and xy. With an underscore
    // among the first three letters, as in n_bob, there are no subfolders, and no alternative path
    // either even though an override folder is set.
    const Case cases[] = {
        {"mus_theme", 0, 1, "/ov", data + "STREAMMUSIC\\mus_theme.wav", "/ov\\streammusic\\mus_theme.wav"},
        {"001abc123", 1, 0, "/ov", data + "STREAMVOICE\\001\\abc\\001abc123.wav",
         "/ov\\streamvoice\\001\\abc\\001abc123.wav"},
        {"GBLxy_01", 1, 0, nullptr, data + "STREAMVOICE\\gbl\\xy\\gblxy_01.wav", ""},
        {"n_bob", 1, 0, "/ov", data + "STREAMVOICE\\n_bob.wav", ""},
        {"000", 1, 0, nullptr, data + "STREAMVOICE\\000\\\\000.wav", ""},
        {"", 1, 0, nullptr, data + "STREAMVOICE\\.wav", ""},
        {"amb_wind", 0, 0, "/ov", data + "STREAMSOUNDS\\amb_wind.wav", "/ov\\streamsounds\\amb_wind.wav"},
    };
    for (const Case& c : cases) {
        s_override = c.override;
        CQelStreamingSoundSourceInternal stream(world.Engine(), 0);
        stream.BuildFileNames(CResRef(c.name), 4, c.voice, c.music);
        EXPECT_EQ(std::string(stream.m_sFileName.CStr()), c.file) << c.name;
        EXPECT_EQ(std::string(stream.m_aAlternativePaths[0].CStr()), c.alternative) << c.name;
        EXPECT_EQ(std::string(stream.m_aAlternativePaths[1].CStr()), "") << c.name;
    }
    // The hook is global and would otherwise stay in place for the tests that follow.
    g_pfnQelGetOverridePath = nullptr;
}

// The stream's file is handed over as an open file; the pseudo name says how
// many bytes follow the file's position and which player to use.
TEST(CQelStreamingSoundSource, OpensRiffAndMp3Files) {
    SoundWorld world;
    const std::string wave = qeltest::WritePcmWave(22050, 1, 16, 10);
    const std::string mp3(300, '\xFF');
    // The chunk is 8 bytes of header and 12 of content, so MP3 data placed behind it begins at
    // byte 20.
    const std::string riff = "RIFF" + qeltest::LE32(12) + std::string(12, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        uint16_t type;
        long start;  // -1: no stream
        const char* extension;
    };
    // With type 8 a leading RIFF chunk is skipped only if data follows it; otherwise the file is
    // played from byte 0. With type 4 a wave header must be found, either at the start or behind
    // 470 bytes of prefix, and without one no stream is opened.
    const Case cases[] = {
        {"MP3 behind a RIFF chunk", riff + mp3, 8, 20, ".mp3"},
        {"MP3 alone", mp3, 8, 0, ".mp3"},
        {"RIFF chunk without MP3 after it", riff, 8, 0, ".mp3"},
        {"wave", wave, 4, 0, ".wav"},
        {"wave behind the prefix", std::string(470, 'p') + wave, 4, 470, ".wav"},
        {"not a wave", std::string(600, 'x'), 4, -1, ""},
        {"empty", "", 4, -1, ""},
    };
    int i = 0;
    for (const Case& c : cases) {
        world.AddFile("streammusic/m" + std::to_string(i) + ".wav", c.bytes);
        ++i;
    }
    world.Start();
    i = 0;
    for (const Case& c : cases) {
        CQelStreamingSoundSource stream(0);
        world.audio.Clear();
        uint32_t length = stream.Play(CResRef(("m" + std::to_string(i++)).c_str()), c.type, 0, 1, 0);
        std::vector<std::string> opened = world.audio.Lines("open ");
        if (c.start < 0) {
            EXPECT_EQ(length, 0u) << c.what;
            EXPECT_TRUE(opened.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(opened.size(), 1u) << c.what;
        // This is the fake's streamLengthMs, not a length worked out from the bytes.
        EXPECT_EQ(length, 9000u) << c.what;
        std::string name = world.audio.streams.back()->name;
        long id = 0;
        long bytes = 0;
        // The last four characters are the extension that picks the player; only the part before
        // them is the pseudo path with the id and the byte count.
        ASSERT_EQ(COpenFileRegistry::ParsePseudoPath(name.substr(0, name.size() - 4).c_str(), &id, &bytes), 1)
            << name;
        EXPECT_EQ(name.substr(name.size() - 4), c.extension) << c.what;
        // For the MP3 behind a RIFF chunk this is 320 - 20 = 300 bytes.
        EXPECT_EQ(bytes, static_cast<long>(c.bytes.size()) - c.start) << c.what;
        FILE* file = COpenFileRegistry::Lookup(id);
        ASSERT_NE(file, nullptr) << c.what;
        EXPECT_EQ(std::ftell(file), c.start) << c.what;
        EXPECT_TRUE(world.audio.Has("start " + world.audio.streams.back()->sample.name)) << c.what;
        stream.Stop(1);
        // The stream's file stays registered until Stop, so the FILE pointer looked up above must
        // not be used after this point.
        EXPECT_EQ(COpenFileRegistry::Lookup(id), nullptr) << c.what;
    }
}

TEST(CQelStreamingSoundSource, UnsafeNamesOpenNothing) {
    SoundWorld world;
    // The file lies directly in the data folder, outside streamsounds, so a name such as ..\x or
    // hd0:x would reach it if it were resolved as a path.
    world.AddFile("x.wav", qeltest::WritePcmWave(22050, 1, 16, 10));
    world.Start();
    const char* names[] = {"..", ".", "..\\x", "a/../../x", "hd0:x", "{kmac}x", ""};
    for (const char* name : names) {
        CQelStreamingSoundSource stream(0);
        world.audio.Clear();
        EXPECT_EQ(stream.Play(CResRef(name), 4, 0, 0, 0), 0u) << name;
        EXPECT_TRUE(world.audio.Lines("open").empty()) << name;
    }
}

TEST(CQelStreamingSoundSource, HandlesComeFromThePools) {
    SoundWorld world;
    world.AddFile("streamsounds/a.wav", qeltest::WritePcmWave(22050, 1, 16, 10));
    world.Start(24, 16);
    ASSERT_EQ(g_totalStreamingHandlesAvailable, 12);
    ASSERT_EQ(g_generalStreamingHandlesAvailable, 4);
    struct Case {
        int dedicated;
        int total;
        int general;
    };
    // An ordinary stream takes one handle from the total and one from the general count; a
    // dedicated stream takes one from the total only. Stop has to give back exactly what was
    // taken, or the counts would drift.
    for (const Case& c : {Case{0, 11, 3}, Case{1, 11, 4}}) {
        CQelStreamingSoundSource stream(c.dedicated);
        ASSERT_GT(stream.Play(CResRef("a"), 4, 0, 0, 0), 0u);
        EXPECT_EQ(g_totalStreamingHandlesAvailable, c.total);
        EXPECT_EQ(g_generalStreamingHandlesAvailable, c.general);
        stream.Stop(1);
        EXPECT_EQ(g_totalStreamingHandlesAvailable, 12);
        EXPECT_EQ(g_generalStreamingHandlesAvailable, 4);
    }
    // No general handle left: ordinary streams do not open, dedicated ones do.
    g_generalStreamingHandlesAvailable = 0;
    CQelStreamingSoundSource ordinary(0);
    CQelStreamingSoundSource dedicated(1);
    // All 12 handles of the total are free again here, so it is the general count alone that turns
    // the ordinary stream away.
    EXPECT_EQ(ordinary.Play(CResRef("a"), 4, 0, 0, 0), 0u);
    EXPECT_GT(dedicated.Play(CResRef("a"), 4, 0, 0, 0), 0u);
}

// Distance fall-off between the near and far distances, the pan by the side
// the sound lies on, the attenuation behind the listener and occlusion.
TEST(CQelStreamingSoundSource, Update3DStreamLevelAndPan) {
    SoundWorld world;
    world.AddFile("streamsounds/a.wav", qeltest::WritePcmWave(22050, 1, 16, 10));
    world.Start();
    struct Case {
        const char* what;
        Vector forward;
        Vector at;
        float occlusion;
        const char* expected;
    };
    // The volumes agree with a linear gain raised to the power 0.6: 0.5 gives 0.660, both halfway
    // out and half occluded. Straight behind, the gain is 0.875, giving 0.923; at (6, -8) it is 1
    // - 0.125 * 0.8 = 0.9, giving 0.939. The pan moves from the middle by half of 1 - |cosine to
    // the forward direction|: 0.5 + 0.5 * (1 - 0.8) = 0.6, held between 0.05 and 0.95.
    const Case cases[] = {
        {"ahead at the near distance", {0, 1, 0}, {0, 10, 0}, 0.0f, "volpan t1 1.000 0.500"},
        {"halfway to the far distance", {0, 1, 0}, {0, 15, 0}, 0.0f, "volpan t1 0.660 0.500"},
        {"beyond the far distance", {0, 1, 0}, {0, 25, 0}, 0.0f, "volpan t1 0.000 0.500"},
        {"right", {0, 1, 0}, {10, 0, 0}, 0.0f, "volpan t1 1.000 0.950"},
        {"left", {0, 1, 0}, {-10, 0, 0}, 0.0f, "volpan t1 1.000 0.050"},
        {"front right", {0, 1, 0}, {6, 8, 0}, 0.0f, "volpan t1 1.000 0.600"},
        {"behind", {0, 1, 0}, {0, -10, 0}, 0.0f, "volpan t1 0.923 0.500"},
        {"behind right", {0, 1, 0}, {6, -8, 0}, 0.0f, "volpan t1 0.939 0.600"},
        {"facing back, +x is left", {0, -1, 0}, {10, 0, 0}, 0.0f, "volpan t1 1.000 0.050"},
        {"facing back, back left", {0, -1, 0}, {-6, -8, 0}, 0.0f, "volpan t1 1.000 0.600"},
        {"facing back, front left", {0, -1, 0}, {-6, 8, 0}, 0.0f, "volpan t1 0.939 0.600"},
        {"half occluded", {0, 1, 0}, {0, 10, 0}, 0.5f, "volpan t1 0.660 0.500"},
    };
    CQelStreamingSoundSource stream(0);
    stream.Set3D(1);
    stream.SetDistance(10.0f, 20.0f);
    stream.SetPosition(Vector(0, 10, 0));
    ASSERT_GT(stream.Play(CResRef("a"), 4, 0, 0, 0), 0u);
    CQelStreamingSoundSourceInternal* s = stream.m_pInternal;
    for (const Case& c : cases) {
        g_pQelSound->SetListenerOrientation(c.forward, Vector(0, 0, 1));
        // The inputs are written straight into the internal object, level included, so that a case
        // depends on its own row and not on the one before.
        s->m_vPosition = c.at;
        s->m_fLevel = 1.0f;
        s->m_fOcclusionFactor = c.occlusion;
        world.audio.Clear();
        s->Update3DStream();
        ASSERT_FALSE(world.audio.Lines("volpan").empty()) << c.what;
        EXPECT_EQ(world.audio.Lines("volpan").at(0), c.expected) << c.what;
    }
    // While everything is paused, an update sends zero levels instead of a volume and pan from the
    // position, so a moving source stays silent.
    g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_PAUSE_ALL, 0);
    world.audio.Clear();
    s->Update3DStream();
    EXPECT_TRUE(world.audio.Has("levels t1 0.000 0.000"));
}

}  // namespace
