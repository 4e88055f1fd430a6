// Area music and ambient sound on the sound engine (recording audio API):
// the block and the rows it names, replays after the music delay, battle
// music with its stingers, the switch at dusk and dawn, the single-stream
// mode, retries, thunder and the load screen's music taken over.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "AreaMessageWriter.h"
#include "CClientQelAppInternal.h"
#include "CQVCAmbientSound.h"
#include "CQVCArea.h"
#include "CQVCAreaServices.h"
#include "CQVCMessage.h"
#include "CQelSound.h"
#include "CQelStreamingSoundSource.h"
#include "CQelStreamingSoundSourceInternal.h"
#include "MilesTypes.h"
#include "WaveWriter.h"
#include "WinRuntimeExtras.h"
#include "WorldSoundWorld.h"

namespace {

using worldsoundtest::WorldSoundWorld;

// Drives CQVCAmbientSound with a written message block and a hand-moved pause timer, then reads
// back its streams, flags and timer. AmbientSoundWrite turns an AmbientSoundBlock into bytes, the
// fixture's Load hands them to LoadFromMessage, and StartSounds lets the tracks play. To finish a
// track, End marks the stream's sample done and the next Step lets Update notice it, so a replay
// needs End first and Step after it. The area services are global hooks, set by single tests and
// cleared after each one.
struct AmbientSoundBlock {
    int musicOn = 1, battleOn = 0, ambientOn = 1;
    int32_t delay = 5000;
    int32_t musicDay = 2, musicNight = 3, battle = 1, ambientDay = 1, ambientNight = 2;
    uint8_t dayVolume = 80, nightVolume = 40;
};

// The order must be the one LoadFromMessage reads: three flags, the delay, five table rows, then
// two volumes of one byte each. A field moved here shifts the values that follow it into the wrong
// members.
std::vector<uint8_t> AmbientSoundWrite(const AmbientSoundBlock& b) {
    qeltest::BodyWriter w;
    w.Bool(b.musicOn);
    w.Bool(b.battleOn);
    w.Bool(b.ambientOn);
    w.Int(b.delay);
    // Day comes before night in both pairs, with the battle row between them. The rows are signed,
    // so a test can send -1.
    for (int32_t row : {b.musicDay, b.musicNight, b.battle, b.ambientDay, b.ambientNight}) {
        w.Int(row);
    }
    w.Byte(b.dayVolume);
    w.Byte(b.nightVolume);
    return w.m_bytes;
}

// A null stream and a stopped one both give "", so an expected "" means only that nothing is
// heard. Names compare in lower case here, while the tracks' stored names compare in upper case.
std::string Playing(CQelStreamingSoundSource* stream) {
    return stream != nullptr && stream->IsPlaying() ? stream->GetFilePlaying().GetResRefStr() : "";
}

class AmbientSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The ambient loops lie in the music folder too. mus_missing and as_missing are not in
        // this list, and FailedPlaysAndThunder relies on their first play failing.
        for (const char* name : {"mus_day", "mus_night", "mus_battle", "mus_battle2", "sting_a", "sting_b",
                                 "sting_c", "as_day", "as_night"}) {
            world.AddStream("streammusic", name);
        }
        // Sound resources must exist before StartEngine indexes them. The four lengths differ so
        // that the thunder test can tell the sounds apart by file size.
        world.AddSound("as_wt_thunderds1", 100);
        world.AddSound("as_wt_thunderds2", 200);
        world.AddSound("as_wt_thundercl1", 300);
        world.AddSound("as_wt_thundercl2", 400);
        world.StartEngine();
        // State 1 is day, so StartSounds picks the day tracks unless a test changes the state.
        world.Module()->m_nTimeOfDayState = 1;
        // The fixed seed makes the random picks of stingers and thunder the same in each run.
        srand_wincompatible(3);
    }
    // The hooks outlive the test that set them. Without this reset the next test would still run
    // in truncated mode or ask for the load screen's music.
    void TearDown() override {
        g_cQVCAreaServices.GetTruncatedSoundMode = nullptr;
        g_cQVCAreaServices.AquireLoadMusic = nullptr;
    }

    // An empty block goes in as a null pointer of length 0. The message is a fixture member, so a
    // test can still ask it for underflow or overflow after the load.
    int Load(CQVCAmbientSound& sound, const std::vector<uint8_t>& bytes) {
        message.SetReadMessage(bytes.empty() ? nullptr : bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0);
        return sound.LoadFromMessage(&message);
    }

    // The stream's track runs out.
    void End(CQelStreamingSoundSource* stream) {
        // A failed ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_NE(stream->m_pInternal->m_hStream, nullptr);
        world.Audio()->Stream(stream->m_pInternal->m_hStream)->sample.status = SMP_DONE;
    }

    // Moves the pause timer on and updates.
    void Step(CQVCAmbientSound& sound, uint32_t ms) {
        // The timer moves before the update, so Step(sound, 0) is a plain update in which no time
        // passes. The tests use it to let the object see an ended track and set its next wait.
        world.AdvancePause(ms);
        sound.Update();
    }

    // The sound objects are locals of the test bodies, so they are destroyed before this world and
    // its engine.
    WorldSoundWorld world;
    CQVCMessage message;
};

// The values differ from the defaults of AmbientSoundBlock: music rows 3 and 2 instead of 2 and 3
// must give the night name for day and the day name for night.
TEST_F(AmbientSoundTest, ReadsItsBlockAndTheRowsItNames) {
    AmbientSoundBlock b;
    b.musicOn = 0;
    b.battleOn = 1;
    b.ambientOn = 0;
    b.delay = 7000;
    b.musicDay = 3;
    b.musicNight = 2;
    b.battle = 4;
    b.ambientDay = 2;
    b.ambientNight = 1;
    CQVCAmbientSound sound(nullptr);
    ASSERT_EQ(Load(sound, AmbientSoundWrite(b)), 1);
    EXPECT_EQ(message.MessageReadUnderflow(), 0);
    EXPECT_EQ(sound.m_bMusicOn, 0);
    EXPECT_EQ(sound.m_bBattleOn, 1);
    EXPECT_EQ(sound.m_bAmbientOn, 0);
    EXPECT_EQ(sound.m_nMusicDelay, 7000);
    EXPECT_EQ(sound.m_nMusicDayTrack, 3);
    EXPECT_EQ(sound.m_nMusicNightTrack, 2);
    EXPECT_EQ(sound.m_nBattleTrack, 4);
    EXPECT_EQ(sound.m_nAmbientDayTrack, 2);
    EXPECT_EQ(sound.m_nAmbientNightTrack, 1);
    EXPECT_EQ(sound.m_nAmbientDayVolume, 80);
    EXPECT_EQ(sound.m_nAmbientNightVolume, 40);
    EXPECT_EQ(sound.m_cDayMusic.m_sResource, "MUS_NIGHT");
    EXPECT_EQ(sound.m_cNightMusic.m_sResource, "MUS_DAY");
    EXPECT_EQ(sound.m_cBattleMusic.m_sResource, "MUS_BATTLE2");
    EXPECT_EQ(sound.m_cBattleMusic.m_sStinger1, "STING_A");
    // Row 4 has a gap, with the second stinger empty between two set ones.
    // StingersChooseAmongTheSetOnes uses the same row to show what the gap does to the choice.
    EXPECT_EQ(sound.m_cBattleMusic.m_sStinger2, "");
    EXPECT_EQ(sound.m_cBattleMusic.m_sStinger3, "STING_C");
    EXPECT_EQ(sound.m_cDayAmbient.m_sResource, "AS_NIGHT");
    EXPECT_EQ(sound.m_cNightAmbient.m_sResource, "AS_DAY");
    // Rows outside the tables leave the tracks empty.
    b.musicDay = 99;
    b.ambientDay = -1;
    // The same object is loaded again, so the empty names also show that MUS_NIGHT and AS_NIGHT
    // from the first load are not kept. The result is still 1, because a row without an entry is
    // not a read error.
    ASSERT_EQ(Load(sound, AmbientSoundWrite(b)), 1);
    EXPECT_EQ(sound.m_cDayMusic.m_sResource, "");
    EXPECT_EQ(sound.m_cDayAmbient.m_sResource, "");

    // A delay of 0 or 1 reads as 1; later orders of 0 or less are ignored.
    for (int32_t delay : {0, 1, -5}) {
        b.delay = delay;
        ASSERT_EQ(Load(sound, AmbientSoundWrite(b)), 1);
        EXPECT_EQ(sound.m_nMusicDelay, 1) << delay;
    }
    // The setter treats small values unlike the load: the load raises them to 1, while the setter
    // keeps the old delay, so 2500 survives both 0 and -3.
    sound.SetMusicDelay(2500);
    sound.SetMusicDelay(0);
    sound.SetMusicDelay(-3);
    EXPECT_EQ(sound.m_nMusicDelay, 2500);

    const std::vector<uint8_t> whole = AmbientSoundWrite(AmbientSoundBlock());
    // Each proper prefix of the block is tried, from no bytes to one byte short, so a cut inside
    // any field must give 0 and set the overflow mark.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        CQVCAmbientSound part(nullptr);
        EXPECT_EQ(Load(part, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut))), 0)
            << cut;
        EXPECT_EQ(message.MessageReadOverflow(), 1) << cut;
    }
}

TEST_F(AmbientSoundTest, MusicReplaysAfterTheDelayAndBattleMusicAfterASecond) {
    CQVCAmbientSound sound(nullptr);
    ASSERT_EQ(Load(sound, AmbientSoundWrite(AmbientSoundBlock())), 1);
    sound.Update();
    EXPECT_EQ(Playing(sound.m_pMusicStream), "") << "silent before the start";
    sound.StartSounds();
    EXPECT_EQ(Playing(sound.m_pMusicStream), "mus_day");
    EXPECT_EQ(sound.m_pMusicStream->m_pInternal->m_nPriorityGroup, 2);
    // The track must not loop: it has to run out for the wait between two plays to begin.
    EXPECT_EQ(sound.m_pMusicStream->m_pInternal->m_bLooping, 0);
    EXPECT_EQ(Playing(sound.m_pAmbientStream), "as_day");
    EXPECT_EQ(sound.m_pAmbientStream->m_pInternal->m_nVolume, 80);
    EXPECT_EQ(sound.m_pAmbientStream->m_pInternal->m_nPriorityGroup, 4);

    // The update that sees the end sets the timer to the block's delay of 5000. After 4999 ms the
    // stream is still silent, and the one ms that is left starts the track.
    End(sound.m_pMusicStream);
    Step(sound, 0);
    EXPECT_EQ(sound.m_nMusicTimer, 5000u);
    Step(sound, 4999);
    EXPECT_EQ(Playing(sound.m_pMusicStream), "");
    Step(sound, 1);
    EXPECT_EQ(Playing(sound.m_pMusicStream), "mus_day");

    // Battle music fades the music out and follows it.
    sound.PlayBattleMusic(1);
    // Asking for battle music fades the current track over 800 ms and swaps the two flags. The
    // battle track starts only once the stream has ended, here on a step of 10 ms rather than
    // after the delay of 5000.
    EXPECT_EQ(sound.m_pMusicStream->m_pInternal->m_nFadeLength, 800u);
    EXPECT_EQ(sound.m_bMusicOn, 0);
    EXPECT_EQ(sound.m_bBattleOn, 1);
    End(sound.m_pMusicStream);
    Step(sound, 10);
    EXPECT_EQ(Playing(sound.m_pMusicStream), "mus_battle");
    sound.PlayBattleMusic(1);
    EXPECT_EQ(sound.m_pMusicStream->m_pInternal->m_nFadeLength, 0u) << "already playing: nothing changes";
    // Battle music repeats after a fixed 1000 ms (0 + 999 + 1) and does not use the music delay of
    // 5000.
    End(sound.m_pMusicStream);
    Step(sound, 0);
    Step(sound, 999);
    EXPECT_EQ(Playing(sound.m_pMusicStream), "");
    Step(sound, 1);
    EXPECT_EQ(Playing(sound.m_pMusicStream), "mus_battle");

    // The fight ends: a stinger, the music wanted again after the delay.
    sound.PlayBattleMusic(0);
    EXPECT_EQ(sound.m_pMusicStream->m_pInternal->m_nFadeLength, 800u);
    EXPECT_EQ(sound.m_bBattleOn, 0);
    EXPECT_EQ(sound.m_bMusicOn, 1);
    // The stinger has a stream of its own, so it can sound while the battle track is still fading
    // on the music stream.
    ASSERT_NE(sound.m_pStingerStream, nullptr);
    EXPECT_EQ(sound.m_pStingerStream->m_pInternal->m_nPriorityGroup, 1);
    // Battle row 1 sets three stingers and the pick is random, so only the common start of the
    // name is checked.
    EXPECT_NE(Playing(sound.m_pStingerStream).find("sting_"), std::string::npos);
    End(sound.m_pMusicStream);
    Step(sound, 0);
    Step(sound, 5000);
    EXPECT_EQ(Playing(sound.m_pMusicStream), "mus_day");

    // Stopping: the music fades, the loop fades over six seconds (or stops
    // at once before a movie).
    sound.StopSounds(0);
    EXPECT_EQ(sound.m_pAmbientStream->m_pInternal->m_nFadeLength, 6000u);
    EXPECT_EQ(sound.m_bAmbientOn, 0);
    EXPECT_EQ(sound.m_nMusicTimer, 0u);
    // The first stop cleared this flag. Setting it again lets the stop with argument 1 meet the
    // same loop, whose fade of 6000 ms has had no time to run.
    sound.m_bAmbientOn = 1;
    sound.StopSounds(1);
    EXPECT_EQ(Playing(sound.m_pAmbientStream), "");
}

TEST_F(AmbientSoundTest, StingersChooseAmongTheSetOnes) {
    CQVCAmbientSound sound(nullptr);
    ASSERT_EQ(Load(sound, AmbientSoundWrite(AmbientSoundBlock())), 1);
    sound.StartSounds();
    struct Case {
        int row;
        std::set<std::string> expected;
    };
    // Row 1 can give each of its three stingers. Row 4 gives only the first although its third is
    // set too, so a name behind an empty slot is not reached.
    for (const Case& c : {Case{1, {"sting_a", "sting_b", "sting_c"}}, Case{4, {"sting_a"}}}) {
        CQVCAmbientSoundTrack track;
        sound.ReadInfo(1, c.row, track);
        std::set<std::string> seen;
        // With three equal chances, 60 plays would miss one of the names about once in ten billion
        // runs.
        for (int i = 0; i < 60; ++i) {
            sound.PlayStinger(track);
            seen.insert(Playing(sound.m_pStingerStream));
        }
        EXPECT_EQ(seen, c.expected) << c.row;
    }
    // A stinger that plays as neither type leaves no stream.
    CQVCAmbientSoundTrack missing;
    missing.m_sStinger1 = "STING_NONE";
    sound.PlayStinger(missing);
    // The pointer still held the last stinger's stream before this call, so the failed play also
    // has to clear it.
    EXPECT_EQ(sound.m_pStingerStream, nullptr);
}

TEST_F(AmbientSoundTest, DuskAndDawnSwitchTheTracks) {
    CQVCAmbientSound sound(nullptr);
    ASSERT_EQ(Load(sound, AmbientSoundWrite(AmbientSoundBlock())), 1);
    sound.StartSounds();
    ASSERT_EQ(Playing(sound.m_pMusicStream), "mus_day");
    ASSERT_EQ(Playing(sound.m_pAmbientStream), "as_day");
    // The night volume changes only the stored value while the day loop plays.
    sound.SetAmbientNightVolume(40);
    sound.SetAmbientNightVolume(50);
    EXPECT_EQ(sound.m_nAmbientNightVolume, 50);
    EXPECT_EQ(sound.m_pAmbientStream->m_pInternal->m_nVolume, 80);
    // The day loop is playing, so a new day volume reaches the stream at once, from 80 to 70.
    sound.SetAmbientDayVolume(70);
    EXPECT_EQ(sound.m_pAmbientStream->m_pInternal->m_nVolume, 70);

    // State 4 is dusk and counts as night. The day flag turns from 1 to 0, and that change is what
    // fades both streams, the music over 800 ms and the loop over 6000.
    world.Module()->m_nTimeOfDayState = 4;
    sound.UpdateTimeOfDay();
    EXPECT_EQ(sound.m_bIsDay, 0);
    EXPECT_EQ(sound.m_pMusicStream->m_pInternal->m_nFadeLength, 800u);
    EXPECT_EQ(sound.m_pAmbientStream->m_pInternal->m_nFadeLength, 6000u);
    End(sound.m_pMusicStream);
    End(sound.m_pAmbientStream);
    Step(sound, 0);
    EXPECT_EQ(Playing(sound.m_pAmbientStream), "as_night") << "the night loop starts at once";
    // The 50 was stored while the day loop played and is applied now that the night loop starts.
    EXPECT_EQ(sound.m_pAmbientStream->m_pInternal->m_nVolume, 50);
    EXPECT_EQ(Playing(sound.m_pMusicStream), "");
    Step(sound, 5000);
    EXPECT_EQ(Playing(sound.m_pMusicStream), "mus_night") << "the night music after the delay";

    // Night itself changes nothing more; dawn brings the day back.
    world.Module()->m_nTimeOfDayState = 2;
    // Going from state 4 to 2 leaves the day flag at 0, so no fade begins. The length of 0 is that
    // of the newly started night track.
    sound.UpdateTimeOfDay();
    EXPECT_EQ(sound.m_pMusicStream->m_pInternal->m_nFadeLength, 0u);
    world.Module()->m_nTimeOfDayState = 3;
    sound.UpdateTimeOfDay();
    EXPECT_EQ(sound.m_bIsDay, 1);
    EXPECT_EQ(sound.m_pMusicStream->m_pInternal->m_nFadeLength, 800u);
    EXPECT_EQ(sound.m_pAmbientStream->m_pInternal->m_nFadeLength, 6000u);
}

TEST_F(AmbientSoundTest, TruncatedModePlaysOneStreamByPriority) {
    // The hook returns 0x11 but the object ends up with mode 1, so the value is not stored as it
    // comes.
    g_cQVCAreaServices.GetTruncatedSoundMode = [] { return 0x11; };
    CQVCAmbientSound sound(nullptr);
    ASSERT_EQ(Load(sound, AmbientSoundWrite(AmbientSoundBlock())), 1);
    // Music and loop are both wanted, yet both must share the music stream in this mode. Battle
    // goes before the loop, and the loop before the music.
    sound.StartSounds();
    EXPECT_EQ(sound.m_nTruncatedMode, 1);
    EXPECT_EQ(Playing(sound.m_pMusicStream), "as_day") << "the loop before the music";
    EXPECT_EQ(sound.m_eTruncatedPriority, AMBIENT_PRIORITY_AMBIENT);
    EXPECT_EQ(Playing(sound.m_pAmbientStream), "");
    Step(sound, 100);
    EXPECT_EQ(Playing(sound.m_pAmbientStream), "") << "the ambient stream stays silent";

    // Battle music wanted: the loop fades over a second, the battle follows.
    sound.PlayBattleMusic(1);
    // The fade in this mode is 1000 ms, not the 800 of the two-stream mode. After the order 9 ms
    // are too early for the next track, and 10 ms are enough.
    EXPECT_EQ(sound.m_pMusicStream->m_pInternal->m_nFadeLength, 1000u);
    End(sound.m_pMusicStream);
    Step(sound, 9);
    EXPECT_EQ(Playing(sound.m_pMusicStream), "");
    Step(sound, 1);
    EXPECT_EQ(Playing(sound.m_pMusicStream), "mus_battle");
    EXPECT_EQ(sound.m_eTruncatedPriority, AMBIENT_PRIORITY_BATTLE);
    // A lower wish changes nothing while the battle plays.
    sound.PlayMusic(1);
    EXPECT_EQ(sound.m_pMusicStream->m_pInternal->m_nFadeLength, 0u);

    // The battle ends: a fade and a stinger, then the loop again.
    sound.PlayBattleMusic(0);
    EXPECT_EQ(sound.m_pMusicStream->m_pInternal->m_nFadeLength, 1000u);
    EXPECT_NE(sound.m_pStingerStream, nullptr);
    End(sound.m_pMusicStream);
    Step(sound, 10);
    // Music and loop are both wanted again, so the loop wins as it did at the start.
    EXPECT_EQ(Playing(sound.m_pMusicStream), "as_day");

    // Nothing wanted: the stream waits and tries again after 10 s.
    sound.PlayAmbientSound(0);
    sound.PlayMusic(0);
    End(sound.m_pMusicStream);
    Step(sound, 10);
    EXPECT_EQ(sound.m_eTruncatedPriority, AMBIENT_PRIORITY_NONE);
    // This is the same wait of 10000 ms that follows a failed play.
    EXPECT_EQ(sound.m_nMusicTimer, 10000u);
}

TEST_F(AmbientSoundTest, FailedPlaysAndThunder) {
    // Music whose file is missing tries again after 10 s.
    AmbientSoundBlock b;
    // Music row 5 and ambient row 3 name files that SetUp does not create.
    b.musicDay = 5;
    b.ambientDay = 3;
    CQVCAmbientSound sound(nullptr);
    ASSERT_EQ(Load(sound, AmbientSoundWrite(b)), 1);
    sound.StartSounds();
    EXPECT_EQ(Playing(sound.m_pMusicStream), "");
    EXPECT_EQ(sound.m_nMusicTimer, 10000u);
    // The retry comes at 10000 ms, not at the block's delay of 5000. The file is added just before
    // the last ms, so the retry finds it.
    Step(sound, 9999);
    EXPECT_EQ(Playing(sound.m_pMusicStream), "");
    world.AddStream("streammusic", "mus_missing");
    Step(sound, 1);
    EXPECT_EQ(Playing(sound.m_pMusicStream), "mus_missing");
    // A loop that fails is not tried again until its track is read again.
    EXPECT_EQ(sound.m_bAmbientFailed, 1);
    world.AddStream("streammusic", "as_missing");
    // The file now exists and 20 seconds pass, but the failed mark keeps the loop silent. Setting
    // a track clears the way and starts the loop without an update.
    Step(sound, 20000);
    EXPECT_EQ(Playing(sound.m_pAmbientStream), "");
    sound.SetAmbientDayTrack(1);
    EXPECT_EQ(Playing(sound.m_pAmbientStream), "as_day");
    EXPECT_EQ(sound.m_nAmbientDayTrack, 1);

    // Thunder, only with the ambient loop on: rolling or a clap at random.
    const auto size = [](uint32_t ms) { return std::to_string(qeltest::WritePcmWave(22050, 1, 16, ms).size()); };
    // A sound is known by its file size: 100 ms at 22050 Hz, mono, 16 bits are 4410 bytes of
    // samples, and 200 ms are 8820, each with the wave header added.
    struct Case {
        int rolling;
        std::set<std::string> sizes;
    };
    for (const Case& c : {Case{1, {size(100), size(200)}}, Case{0, {size(300), size(400)}}}) {
        std::set<std::string> seen;
        // Five of each: the voices of these one-shots are not reclaimed here.
        for (int i = 0; i < 5; ++i) {
            g_pQelSound->StopAllOneShots();
            // Clearing the log makes the count of one file line below belong to this thunder
            // alone.
            world.Audio()->Clear();
            sound.Thunder(c.rolling);
            const std::vector<std::string> files = world.Audio()->Lines("file ");
            ASSERT_EQ(files.size(), 1u) << c.rolling;
            seen.insert(files[0].substr(files[0].rfind(' ') + 1));
        }
        // Five even draws from two sounds would miss one of them in 1 of 16 runs, so this check
        // leans on the fixed seed of SetUp.
        EXPECT_EQ(seen, c.sizes) << c.rolling;
    }
    sound.PlayAmbientSound(0);
    world.Audio()->Clear();
    sound.Thunder(1);
    sound.Thunder(0);
    EXPECT_TRUE(world.Audio()->Lines("file ").empty());
}

TEST_F(AmbientSoundTest, TheLoadScreensMusicRunsOnIntoTheArea) {
    // The pointer is static because the hook's lambda has no captures and can still reach a static
    // local.
    static CQelStreamingSoundSource* s_load = nullptr;
    s_load = new CQelStreamingSoundSource(1);
    s_load->SetLooping(1);
    ASSERT_GT(s_load->Play(CResRef("mus_day"), 8, 0, 1, 0), 0u);
    g_cQVCAreaServices.AquireLoadMusic = [](const CResRef& name) -> CQelStreamingSoundSource* {
        // The stream is handed over only when it plays the track the area asks for, and only once,
        // since s_load is cleared as it goes.
        if (s_load == nullptr || name != s_load->GetFilePlaying()) {
            return nullptr;
        }
        CQelStreamingSoundSource* handed = s_load;
        s_load = nullptr;
        return handed;
    };
    CQVCAmbientSound sound(nullptr);
    ASSERT_EQ(Load(sound, AmbientSoundWrite(AmbientSoundBlock())), 1);
    // The address is kept because the hook clears s_load. Finding the same address in
    // m_pMusicStream shows that the running stream was taken over and not started anew.
    CQelStreamingSoundSource* handed = s_load;
    sound.StartSounds();
    EXPECT_EQ(sound.m_pMusicStream, handed);
    EXPECT_EQ(s_load, nullptr);
    EXPECT_EQ(Playing(sound.m_pMusicStream), "mus_day");
    // The load screen had the track looping. The area turns that off, so that the track can end
    // and the music delay can follow.
    EXPECT_EQ(sound.m_pMusicStream->m_pInternal->m_bLooping, 0);
    EXPECT_EQ(sound.m_pMusicStream->m_pInternal->m_nPriorityGroup, 2);
}

// The area's sounds take over from the title menu's music and from the
// load screen's music: both end when the area starts its sounds.
TEST_F(AmbientSoundTest, StartingTheAreaSoundsEndsTheTitleAndLoadMusic) {
    world.AddStream("streammusic", "mus_drevis");
    CClientQelAppInternal& app = world.m_cApp;
    app.m_bStartMenuMusicOnMovieEnd = 1;
    app.StartMenuMusic(0, CQelSound::CMAX_VOLUME, 2);
    ASSERT_EQ(Playing(app.m_pMenuMusic), "mus_drevis");
    // No block is loaded into this area, so StartSounds alone must end the other music.
    CQVCArea area;
    area.StartSounds();
    EXPECT_EQ(app.m_pMenuMusic, nullptr) << "the title music";
    app.SetLoadMusic(CQelString("mus_night"));
    app.StartLoadMusic();
    ASSERT_EQ(Playing(app.m_pLoadMusic), "mus_night");
    // A second start on the same area must end music that began after the first one.
    area.StartSounds();
    EXPECT_EQ(app.m_pLoadMusic, nullptr) << "the load screen's music";
    app.ReleaseMusicStreams();
}

}  // namespace
