// The engine on the real audio API over OpenAL's null output.
#include <gtest/gtest.h>

#include "CQelSound.h"
#include "CQelSoundInternal.h"
#include "CQelSoundSource.h"
#include "CQelStreamingSoundSource.h"
#include "WaveWriter.h"
#include "test_CQelSoundFake.h"

namespace {

TEST(CQelSoundOpenAL, PlaysSoundsAndStreamsOnTheNullOutput) {
    qeltest::SoundWorld world;
    // SoundWorld's constructor has already put the recording fake in g_cQelSoundAPI. The real
    // table has to replace it before Start creates the engine, or the engine would get its voices
    // from the fake.
    g_cQelSoundAPI = CQelSoundAPI::Real();
    // Every sound lasts far longer than the whole sequence takes even on a
    // slow, loaded machine, so none can end before the checks that expect it
    // to play.
    const uint32_t kLongMs = 60000;
    world.AddFile("hold.wav", qeltest::WritePcmWave(22050, 1, 16, kLongMs));
    world.AddFile("streamsounds/amb.wav", qeltest::WritePcmWave(22050, 1, 16, kLongMs));
    world.AddFile("streammusic/theme.wav", qeltest::WritePcmWave(22050, 2, 16, kLongMs));
    world.Start(24, 16);
    CQelSoundInternal* e = world.Engine();
    ASSERT_EQ(e->m_bInitialized, 1);
    EXPECT_EQ(g_pQelSound->GetNumber2DVoices(), 24);
    EXPECT_EQ(g_totalStreamingHandlesAvailable, 12);

    CQelSoundSource source(CResRef("hold"));
    source.SetPriorityGroup(5);
    EXPECT_EQ(source.Play(), kLongMs);
    EXPECT_EQ(source.IsHardwarePlayingSoundPleaseDontUseThis(), 1);
    // The one-shot shares group 5 with source and returns its length, 100 ms.
    EXPECT_EQ(g_pQelSound->Play3DOneShotSound(CResRef("beep"), Vector(1, 2, 0), 0.0f, 5, 0, 0, 0, 0), 100u);
    CQelStreamingSoundSource ambient(0);
    CQelStreamingSoundSource music(1);
    EXPECT_GT(ambient.Play(CResRef("amb"), 4, 0, 0, 0), 0u);
    EXPECT_GT(music.Play(CResRef("theme"), 4, 0, 1, 0), 0u);
    EXPECT_EQ(ambient.IsPlaying(), 1);
    EXPECT_EQ(music.IsPlaying(), 1);

    // Pausing stops the output but must keep the sources: a frame is rendered while everything is
    // paused, and the generic mode then has to bring both the sound and the music back without a
    // new Play.
    g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_PAUSE_ALL, 0);
    EXPECT_EQ(source.IsHardwarePlayingSoundPleaseDontUseThis(), 0);
    EXPECT_EQ(music.IsPlaying(), 0);
    g_pQelSound->Render();
    g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_GENERIC, 0);
    EXPECT_EQ(source.IsHardwarePlayingSoundPleaseDontUseThis(), 1);
    EXPECT_EQ(music.IsPlaying(), 1);
    // ReInitialize runs while two streams are open. Both must still be on m_lStreaming afterwards,
    // and the music must still play.
    EXPECT_EQ(g_pQelSound->ReInitialize(0, 0), 1);
    EXPECT_EQ(music.IsPlaying(), 1);
    EXPECT_EQ(e->m_lStreaming.Count(), 2);
    g_pQelSound->Render();
    music.Stop(1);
    ambient.Stop(1);
    // Each Stop(1) gives its handle back, so the count returns to the 12 seen before the first
    // Play.
    EXPECT_EQ(g_totalStreamingHandlesAvailable, 12);
}

}  // namespace
