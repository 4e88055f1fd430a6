// The area's music, ambient loop and a placed sound object on the real audio
// API over OpenAL's null output.
#include <gtest/gtest.h>

#include "CQVCAmbientSound.h"
#include "CQVCMessage.h"
#include "CQVCSoundObject.h"
#include "CQelSound.h"
#include "CQelSoundInternal.h"
#include "CQelSoundSource.h"
#include "CQelStreamingSoundSource.h"
#include "Mp3Tone.h"
#include "WaveWriter.h"
#include "WorldSoundWorld.h"

namespace {

// Runs the whole path with real decoding and playback: streamed music and ambient loop from an MP3
// tone, and a sound object playing a wave. Everything is started and checked, then the loop and
// the object are stopped and checked again.
TEST(WorldSoundOpenAL, AreaMusicLoopAndSoundObjectPlay) {
    worldsoundtest::WorldSoundWorld world(true);
    // Far longer than the test takes, so nothing ends before it is checked.
    const uint32_t kLongMs = 20000;
    const std::string tone = milestest::EncodeMp3Tone(22050, 1, static_cast<int>(kLongMs));
    ASSERT_FALSE(tone.empty());
    world.AddFile("streammusic/mus_day.wav", tone);
    world.AddFile("streammusic/as_day.wav", tone);
    world.AddSound("s_a", kLongMs);
    world.StartEngine();
    ASSERT_EQ(g_pQelSound->m_pInternal->m_bInitialized, 1);
    // The time of day must be set before StartSounds, which picks the tracks by it. Only the day's
    // music, ambient loop and volume are filled in below.
    world.Module()->m_nTimeOfDayState = 1;

    CQVCAmbientSound ambient(nullptr);
    ambient.m_nAmbientDayVolume = 60;
    ambient.ReadInfo(1, 2, ambient.m_cDayMusic);
    ambient.ReadInfo(0, 1, ambient.m_cDayAmbient);
    ambient.StartSounds();
    EXPECT_EQ(ambient.m_pMusicStream->IsPlaying(), 1);
    EXPECT_EQ(ambient.m_pAmbientStream->IsPlaying(), 1);
    EXPECT_EQ(ambient.m_bAmbientFailed, 0);
    ambient.Update();
    EXPECT_EQ(ambient.m_nMusicTimer, 0u);

    twintest::RecordingArea area;
    auto* object = new CQVCSoundObject();
    object->SetId(0x80000040);
    object->m_pSound = new CQelSoundSource();
    object->m_aSounds = {CResRef("s_a")};
    object->m_bFirstSound = 1;
    ASSERT_EQ(object->AddToArea(&area), 1);
    object->AIUpdate();
    // No time has passed since the sound began, so the whole 20000 ms are still left.
    EXPECT_EQ(object->m_nSoundLeft, kLongMs);
    EXPECT_EQ(object->m_pSound->IsHardwarePlayingSoundPleaseDontUseThis(), 1);
    g_pQelSound->Render();

    // The ambient stream has to be silent directly after this call. The music stream is left
    // unchecked at this point.
    ambient.StopSounds(1);
    EXPECT_EQ(ambient.m_pAmbientStream->IsPlaying(), 0);
    object->Stop();
    EXPECT_EQ(object->m_pSound->IsHardwarePlayingSoundPleaseDontUseThis(), 0);
}

}  // namespace
