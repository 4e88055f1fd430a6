// Placed sound objects: the block they read, the pauses and volumes they
// vary, the hours and times of day that let them play, and the sequences
// they play on the sound engine (recording audio API).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "AreaMessageWriter.h"
#include "CQVCArea.h"
#include "CQVCMessage.h"
#include "CQVCSoundObject.h"
#include "CQVSObjectCastServices.h"
#include "CQelBase.h"
#include "CQelRand.h"
#include "CQelRandInternal.h"
#include "CQelSoundSource.h"
#include "CQelSoundSourceInternal.h"
#include "CQelStreamingSoundSource.h"
#include "CQelStreamingSoundSourceInternal.h"
#include "WinRuntimeExtras.h"
#include "WorldSoundWorld.h"

namespace {

using worldsoundtest::WorldSoundWorld;

// Drives CQVCSoundObject with blocks written by Write and read back through LoadFromMessage, then
// checks its fields and the sound source or stream it holds. Add puts a loaded object into the
// test area, and Run alternates AIUpdate with steps of the world clock to list the sounds that
// start. AIUpdate does the playing: it checks the hours, counts down the pause and the current
// sound, and moves on through the list. The sound lengths set in SetUp, 100, 200 and 300 ms, are
// what the timings in the tests add up from.
struct Block {
    uint64_t id = 0x80000010;
    int active = 1, positional = 0, looping = 0;
    uint8_t volume = 100, volumeVariation = 0, times = 3;
    float pitchVariation = 0.0f, fixedVariance = 1.0f;
    uint32_t hours = 0;
    uint8_t generatedType = 0;
    uint32_t interval = 0, intervalVariation = 0;
    float minDistance = 1.0f, maxDistance = 30.0f;
    int continuous = 0, random = 0, randomPosition = 0;
    float rangeX = 0.0f, rangeY = 0.0f;
    float x = 1.0f, y = 2.0f, z = 0.5f;
    std::vector<std::string> sounds = {"s_a", "s_b", "s_c"};
};

// The block as the area message carries it.
std::vector<uint8_t> Write(const Block& b) {
    // The writes must follow the order in which LoadFromMessage reads. The position comes after
    // the random ranges, and the list of sounds is last.
    qeltest::BodyWriter w;
    w.Id(b.id);
    w.Bool(b.active);
    w.Bool(b.positional);
    w.Bool(b.looping);
    w.Byte(b.volume);
    w.Byte(b.volumeVariation);
    w.Byte(b.times);
    w.Float(b.pitchVariation);
    w.Float(b.fixedVariance);
    w.Dword(b.hours);
    w.Byte(b.generatedType);
    w.Dword(b.interval);
    w.Dword(b.intervalVariation);
    w.Float(b.minDistance);
    w.Float(b.maxDistance);
    w.Bool(b.continuous);
    w.Bool(b.random);
    w.Bool(b.randomPosition);
    w.Float(b.rangeX);
    w.Float(b.rangeY);
    w.Vector3(b.x, b.y, b.z);
    // The number of names goes first as 16 bits, and each name then takes 16 bytes. The truncation
    // test counts back from the end of the block by these sizes.
    w.Word(static_cast<uint16_t>(b.sounds.size()));
    for (const std::string& name : b.sounds) {
        w.ResRef(name);
    }
    return w.m_bytes;
}

// The message belongs to the caller, who can ask it afterwards whether the read ran over or left
// something.
int Load(CQVCSoundObject& object, const std::vector<uint8_t>& bytes, CQVCMessage& message) {
    message.SetReadMessage(bytes.empty() ? nullptr : bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0);
    return object.LoadFromMessage(&message);
}

class SoundObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lengths differ so that each start can be placed on the clock: one pass through the
        // default list takes 100 + 200 + 300 = 600 ms.
        world.AddSound("s_a", 100);
        world.AddSound("s_b", 200);
        world.AddSound("s_c", 300);
        world.AddStream("streamsounds", "s_loop");
        world.StartEngine();
        // There are two random sources, the C runtime's and the engine's own, and both are seeded
        // so that the draws repeat from run to run.
        srand_wincompatible(7);
        g_pQelBase->m_pcRand->m_pInternal->ReSeed(12345, 67890, 424242, 99999);
    }

    // A new object of the area, loaded from the block; owned by the table.
    CQVCSoundObject* Add(const Block& block) {
        auto* object = new CQVCSoundObject();
        CQVCMessage message;
        // EXPECT is used because the ASSERT macros cannot stand in a function that returns a
        // value. A failed load is reported, and the object is returned all the same.
        EXPECT_EQ(Load(*object, Write(block), message), 1);
        EXPECT_EQ(object->AddToArea(&area), 1);
        return object;
    }

    // The name the object's sound is bound to.
    static std::string Bound(CQVCSoundObject* object) {
        // This needs m_pSound, so it must not be called for a streamed object, where that pointer
        // is null.
        return object->m_pSound->m_pInternal->m_cResRef.GetResRefStr();
    }

    // Runs updates every step ms for total ms; the sounds started, in order.
    std::vector<std::string> Run(CQVCSoundObject* object, uint32_t total, uint32_t step) {
        std::vector<std::string> started;
        // The end is included, so Run(object, 590, 10) makes 60 updates and moves the clock by 600
        // ms. The next Run begins at the time where this one left it.
        for (uint32_t t = 0; t <= total; t += step) {
            const uint32_t before = object->m_nSoundLeft;
            object->AIUpdate();
            // The time left falls while a sound plays and rises when a new one starts, so a rise
            // marks a start. Going from 0 to 100 counts as one, going from 100 to 90 does not.
            if (object->m_nSoundLeft != 0 && object->m_nSoundLeft != before && object->m_nSoundLeft >= before) {
                started.push_back(Bound(object));
            }
            // The clock moves after the update, so the first update sees the present time, and the
            // last step is seen only by the next Run.
            world.AdvanceWorld(step);
        }
        return started;
    }

    // The world is declared before the area, so it is destroyed after it.
    WorldSoundWorld world;
    twintest::RecordingArea area;
};

TEST_F(SoundObjectTest, ReadsItsBlockFieldByField) {
    Block b;
    b.active = 0;
    b.positional = 1;
    b.volume = 90;
    b.volumeVariation = 7;
    b.times = 2;
    b.pitchVariation = 0.25f;
    b.fixedVariance = 1.5f;
    b.hours = 0x2000;
    b.generatedType = 9;
    b.interval = 4000;
    b.intervalVariation = 0;
    b.minDistance = 2.0f;
    b.maxDistance = 40.0f;
    b.continuous = 1;
    b.random = 1;
    b.randomPosition = 1;
    b.rangeX = 3.0f;
    b.rangeY = 4.0f;
    CQVCSoundObject object;
    CQVCMessage message;
    ASSERT_EQ(Load(object, Write(b), message), 1);
    EXPECT_EQ(message.MessageReadUnderflow(), 0);
    EXPECT_EQ(object.m_idSelf, 0x80000010u);
    EXPECT_EQ(object.m_bActive, 0);
    EXPECT_EQ(object.m_bStreamed, 0);
    // An object that does not loop gets a plain sound source, and the stream pointer stays null. A
    // looping one has it the other way round, as the loop further down checks.
    ASSERT_NE(object.m_pSound, nullptr);
    EXPECT_EQ(object.m_pStream, nullptr);
    CQelSoundSourceInternal* source = object.m_pSound->m_pInternal;
    EXPECT_EQ(source->m_b3D, 1);
    EXPECT_EQ(source->m_nPriorityGroup, CQVCSoundObject::kGroupSound3D);
    // The block's minimum distance is where the sound has its maximum volume, so 2 and 40 land in
    // members whose names seem crossed.
    EXPECT_FLOAT_EQ(source->m_fMaxVolumeDistance, 2.0f);
    EXPECT_FLOAT_EQ(source->m_fMinVolumeDistance, 40.0f);
    EXPECT_EQ(object.m_nVolume, 90);
    EXPECT_EQ(object.m_nVolumeVariation, 7);
    EXPECT_EQ(object.m_nTimes, 2);
    EXPECT_FLOAT_EQ(object.m_fPitchVariation, 0.25f);
    EXPECT_FLOAT_EQ(object.m_fFixedVariance, 1.5f);
    EXPECT_EQ(object.m_nHours, 0x2000u);
    EXPECT_EQ(object.m_nGeneratedType, 9);
    EXPECT_EQ(object.m_nInterval, 4000u);
    // The first pause is set while loading. With a variation of 0 it is exactly the interval.
    EXPECT_EQ(object.m_nIntervalLeft, 4000u);
    EXPECT_EQ(object.m_bContinuous, 1);
    EXPECT_EQ(object.m_bRandom, 1);
    EXPECT_EQ(object.m_bRandomPosition, 1);
    EXPECT_FLOAT_EQ(object.m_fRandomRangeX, 3.0f);
    EXPECT_FLOAT_EQ(object.m_fRandomRangeY, 4.0f);
    EXPECT_EQ(object.m_vPosition, Vector(1.0f, 2.0f, 0.5f));
    // The loaded z is also kept as a height, which ChangePosition later adds to each new position.
    EXPECT_FLOAT_EQ(object.m_fHeight, 0.5f);
    ASSERT_EQ(object.m_aSounds.size(), 3u);
    EXPECT_EQ(object.m_aSounds[2], CResRef("s_c"));
    EXPECT_EQ(object.m_bFirstSound, 1);

    // A looping object streams: 3D group 5 when positional, group 4 when not.
    for (int positional : {1, 0}) {
        Block loop;
        loop.looping = 1;
        loop.positional = positional;
        CQVCSoundObject streamed;
        ASSERT_EQ(Load(streamed, Write(loop), message), 1);
        ASSERT_NE(streamed.m_pStream, nullptr);
        EXPECT_EQ(streamed.m_pSound, nullptr);
        EXPECT_EQ(streamed.m_bStreamed, 1);
        EXPECT_EQ(streamed.m_pStream->m_pInternal->m_bLooping, 1);
        EXPECT_EQ(streamed.m_pStream->m_pInternal->m_b3D, positional);
        EXPECT_EQ(streamed.m_pStream->m_pInternal->m_nPriorityGroup, positional ? 5 : 4);
    }
}

TEST_F(SoundObjectTest, ATruncatedBlockSetsTheOverflowMark) {
    const std::vector<uint8_t> whole = Write(Block());
    // A cut at each length short of the whole block must fail, including one inside the list of
    // names.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        const std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        CQVCSoundObject object;
        CQVCMessage message;
        EXPECT_EQ(Load(object, part, message), 0) << cut;
        EXPECT_EQ(message.MessageReadOverflow(), 1) << cut;
    }
    // A count far beyond the bytes left allocates nothing.
    Block b;
    std::vector<uint8_t> hostile = Write(b);
    // The last 48 bytes are the three names, and the two bytes before them are the count. Setting
    // both to 0xFF turns 3 into 65535, which would need 1048560 bytes of names.
    hostile[hostile.size() - 3 * 16 - 2] = 0xFF;
    hostile[hostile.size() - 3 * 16 - 1] = 0xFF;
    CQVCSoundObject object;
    CQVCMessage message;
    EXPECT_EQ(Load(object, hostile, message), 0);
    EXPECT_TRUE(object.m_aSounds.empty());
}

TEST_F(SoundObjectTest, PausesAndVolumesVaryWithinTheirRanges) {
    struct Case {
        uint32_t interval, variation, low, high;
    };
    // The range runs from interval minus variation to interval plus variation minus 1: 5000 and
    // 1000 give 4000 to 5999. With 500 and 1000 the lower end would be -500 and is held at 0.
    // Without a variation the interval stays as it is.
    for (const Case& c : {Case{5000, 1000, 4000, 5999}, Case{500, 1000, 0, 1499}, Case{3000, 0, 3000, 3000}}) {
        CQVCSoundObject object;
        object.m_nInterval = c.interval;
        object.m_nIntervalVariation = c.variation;
        uint32_t low = UINT32_MAX, high = 0;
        // Each of the 2000 possible values has an even chance, so 4000 draws come within 20 of
        // both ends almost surely.
        for (int i = 0; i < 4000; ++i) {
            object.UpdateIntervalVariation();
            low = std::min(low, object.m_nIntervalLeft);
            high = std::max(high, object.m_nIntervalLeft);
        }
        EXPECT_GE(low, c.low) << c.interval;
        EXPECT_LE(high, c.high) << c.interval;
        // Both ends are reached (within a small margin of the draws).
        EXPECT_LE(low, c.low + 20) << c.interval;
        EXPECT_GE(high + 20, c.high) << c.interval;
    }
    // Twice the variation does not fit 32 bits; the draw stays sound.
    for (uint32_t variation : {0x80000000u, 0xFFFFFFFFu}) {
        CQVCSoundObject object;
        object.m_nInterval = 100;
        // In 32 bits, twice 0x80000000 wraps to 0, which would leave an empty range to draw from,
        // and twice 0xFFFFFFFF wraps to 0xFFFFFFFE.
        object.m_nIntervalVariation = variation;
        // The sum is made in 64 bits because it can pass the 32-bit limit. The first variation
        // gives 2147483747. The second gives 4294967394, which is cut to UINT32_MAX, so there the
        // check holds for any result.
        const uint64_t bound = std::min<uint64_t>(100ull + variation - 1ull, UINT32_MAX);
        for (int i = 0; i < 100; ++i) {
            object.UpdateIntervalVariation();
            EXPECT_LE(object.m_nIntervalLeft, bound);
        }
    }
    // Volume 120 varied by 20: 100 to 127, draws above 127 limited.
    Block b;
    b.volume = 120;
    b.volumeVariation = 20;
    CQVCSoundObject object;
    CQVCMessage message;
    ASSERT_EQ(Load(object, Write(b), message), 1);
    std::set<int> volumes;
    // The draws run from 120 - 20 = 100 to 120 + 19 = 139, and those from 128 up end as 127. With
    // 40 values, 2000 draws meet both ends almost surely.
    for (int i = 0; i < 2000; ++i) {
        object.UpdateVolumeVariation();
        volumes.insert(object.m_pSound->m_pInternal->m_nVolume);
    }
    EXPECT_EQ(*volumes.begin(), 100);
    EXPECT_EQ(*volumes.rbegin(), 127);
    EXPECT_EQ(object.m_nVolume, 120) << "the stored volume stays";
}

TEST_F(SoundObjectTest, HoursAndTimesOfDayGateThePlaying) {
    CQVCModule* module = world.Module();
    // Times 0: the hour's bit.
    for (uint8_t hour : {12, 13, 14}) {
        CQVCSoundObject object;
        object.m_nTimes = 0;
        // Only bit 13 is set. Hours 12 and 14 on either side would show a shift that is off by
        // one.
        object.m_nHours = 1u << 13;
        module->m_nCurrentHour = hour;
        object.UpdateTimeOfDay();
        EXPECT_EQ(object.m_bInTime, hour == 13 ? 1 : 0) << int(hour);
    }
    // Other times by the module's state: 1 day, 2 night, 3 dawn, 4 dusk.
    struct Case {
        int times;
        int inTime[5];  // states 0 to 4
    };
    // Times 1 plays by day and at dawn, 2 by night and at dusk, and 3 and 7 in each state. State 0
    // counts as day.
    for (const Case& c : {Case{1, {1, 1, 0, 1, 0}}, Case{2, {0, 0, 1, 0, 1}}, Case{3, {1, 1, 1, 1, 1}},
                          Case{7, {1, 1, 1, 1, 1}}}) {
        for (uint8_t state = 0; state <= 4; ++state) {
            CQVCSoundObject object;
            object.m_nTimes = c.times;
            module->m_nTimeOfDayState = state;
            object.UpdateTimeOfDay();
            EXPECT_EQ(object.m_bInTime, c.inTime[state]) << c.times << " " << int(state);
        }
    }
    // An hour-based object follows the clock in its own update.
    Block b;
    b.times = 0;
    b.hours = 1u << 13;
    module->m_nCurrentHour = 12;
    CQVCSoundObject* object = Add(b);
    object->AIUpdate();
    EXPECT_EQ(object->m_bInTime, 0);
    // The update outside the hours starts no sound, so no time left is set.
    EXPECT_EQ(object->m_nSoundLeft, 0u);
    module->m_nCurrentHour = 13;
    object->AIUpdate();
    EXPECT_EQ(object->m_bInTime, 1);
    EXPECT_EQ(Bound(object), "s_a");
    EXPECT_EQ(object->m_pSound->IsHardwarePlayingSoundPleaseDontUseThis(), 1);
    module->m_nCurrentHour = 14;
    // The clock has not moved, so s_a still has its 100 ms to go. The change of hour alone has to
    // stop it.
    object->AIUpdate();
    EXPECT_EQ(object->m_pSound->IsHardwarePlayingSoundPleaseDontUseThis(), 0) << "stopped out of its hours";
}

TEST_F(SoundObjectTest, ASequenceEndsAfterItsLastSoundUnlessContinuous) {
    CQVCSoundObject* once = Add(Block());
    // The sounds start at 0, 100 and 300 ms. The last update falls at 590, which is 10 ms before
    // the third sound ends.
    EXPECT_EQ(Run(once, 590, 10), (std::vector<std::string>{"s_a", "s_b", "s_c"}));
    EXPECT_EQ(once->m_bActive, 1) << "the third sound still plays";
    // These updates fall at 600, 610 and 620 ms, when the list is used up and the object turns
    // itself off.
    Run(once, 20, 10);
    EXPECT_EQ(once->m_bActive, 0);

    // With a pause: the pause starts counting after each sound ends.
    Block paused;
    // The object gets an id of its own because the first one is still in the area.
    paused.id = 0x80000011;
    paused.interval = 1000;
    paused.sounds = {"s_a", "s_b"};
    CQVCSoundObject* withPause = Add(paused);
    // These updates end at 990 ms, just short of the pause of 1000. The next Run begins at 1000
    // and hears s_a start.
    EXPECT_EQ(Run(withPause, 990, 10), std::vector<std::string>{}) << "the first pause";
    EXPECT_EQ(Run(withPause, 100, 10), std::vector<std::string>{"s_a"});
    // The sound lasts until about 1100 ms and the second pause until about 2100, so s_b belongs to
    // the Run after this one, which begins at 2100.
    EXPECT_EQ(Run(withPause, 980, 10), std::vector<std::string>{}) << "the sound, then the pause";
    EXPECT_EQ(Run(withPause, 200, 10), std::vector<std::string>{"s_b"});

    // Continuous and random: each restart reshuffles, the cycle plays the
    // list in its new order.
    Block cycling;
    cycling.id = 0x80000012;
    cycling.continuous = 1;
    cycling.random = 1;
    cycling.sounds = {"s_a", "s_b", "s_c", "s_a", "s_b", "s_c"};
    CQVCSoundObject* loop = Add(cycling);
    std::set<std::vector<std::string>> orders;
    // The six sounds last 2 x 600 = 1200 ms, and each Run covers exactly that, so one call is one
    // cycle.
    std::vector<std::string> played = Run(loop, 1190, 10);
    ASSERT_EQ(played.size(), 6u);
    for (int cycle = 0; cycle < 6; ++cycle) {
        played = Run(loop, 1190, 10);
        ASSERT_EQ(played.size(), 6u) << cycle;
        std::vector<std::string> listed;
        // The list can be compared after the Run because the next shuffle comes only with the
        // restart, which falls into the following Run.
        for (const CResRef& name : loop->m_aSounds) {
            listed.push_back(name.GetResRefStr());
        }
        EXPECT_EQ(played, listed) << cycle;
        orders.insert(played);
    }
    // Three names used twice each allow 90 orders, so six cycles with fewer than three different
    // ones would mean that the list is hardly shuffled.
    EXPECT_GE(orders.size(), 3u) << "the order changes between cycles";
    EXPECT_EQ(loop->m_bActive, 1);
}

TEST_F(SoundObjectTest, FailedSoundsAndEmptyLists) {
    // A sound that cannot play leaves a list of two or more.
    Block b;
    b.sounds = {"s_a", "nowhere", "s_c"};
    CQVCSoundObject* object = Add(b);
    EXPECT_EQ(Run(object, 390, 10), (std::vector<std::string>{"s_a", "s_c"}));
    // The failed name is taken out of the list for good, so a later pass would not try it again.
    EXPECT_EQ(object->m_aSounds, (std::vector<CResRef>{CResRef("s_a"), CResRef("s_c")}));
    Run(object, 20, 10);
    EXPECT_EQ(object->m_bActive, 0);

    // A single sound that cannot play deactivates the object, and so does an
    // empty list.
    for (const std::vector<std::string>& sounds : {std::vector<std::string>{"nowhere"}, std::vector<std::string>{}}) {
        Block single;
        // The size is added to keep the two ids apart: 0x80000021 for the single name and
        // 0x80000020 for the empty list.
        single.id = 0x80000020 + sounds.size();
        single.sounds = sounds;
        CQVCSoundObject* failing = Add(single);
        if (sounds.empty()) {
            EXPECT_EQ(failing->GetNextSound(), CQVCSoundObject::EndMarker());
            // The flag goes back to 1, its value after a load, so that AIUpdate meets the object
            // as if GetNextSound had not been called.
            failing->m_bFirstSound = 1;
        }
        failing->AIUpdate();
        EXPECT_EQ(failing->m_bActive, 0) << sounds.size();
        // Unlike in the longer list above, the single failed name stays in place and only the
        // object is turned off.
        EXPECT_EQ(failing->m_aSounds.size(), sounds.size());
    }
}

TEST_F(SoundObjectTest, LoopsPlayOnTheirSourceAndMovesAddTheHeight) {
    // A continuous single sound without pauses loops from the first update
    // and is not sequenced again.
    Block b;
    b.continuous = 1;
    b.sounds = {"s_b"};
    CQVCSoundObject* object = Add(b);
    // The block's looping flag is 0. The object counts as looping because it is continuous and has
    // one sound and no pause.
    EXPECT_EQ(object->GetLooping(), 1);
    EXPECT_EQ(object->m_bStartLoop, 1);
    object->AIUpdate();
    EXPECT_EQ(object->m_bStartLoop, 0);
    EXPECT_EQ(object->m_nSoundLeft, 200u);
    EXPECT_EQ(object->m_pSound->IsHardwarePlayingSoundPleaseDontUseThis(), 1);
    // In 5000 ms the sound of 200 ms would have ended 25 times, yet the time left stays at 200
    // because a loop is not counted down.
    world.AdvanceWorld(5000);
    object->AIUpdate();
    EXPECT_EQ(object->m_nSoundLeft, 200u) << "not re-sequenced";
    EXPECT_EQ(object->m_bActive, 1);

    // A streamed loop: stop, then play again restarts it.
    Block streamed;
    streamed.id = 0x80000030;
    streamed.looping = 1;
    streamed.sounds = {"s_loop"};
    CQVCSoundObject* stream = Add(streamed);
    stream->AIUpdate();
    EXPECT_EQ(stream->m_pStream->IsPlaying(), 1);
    EXPECT_EQ(std::string(stream->m_pStream->GetFilePlaying().GetResRefStr()), "s_loop");
    stream->Stop();
    EXPECT_EQ(stream->m_bActive, 0);
    EXPECT_EQ(stream->m_pStream->IsPlaying(), 0);
    stream->Play();
    // Play only marks the loop to be started. The stream runs again after the next AIUpdate.
    EXPECT_EQ(stream->m_bStartLoop, 1);
    stream->AIUpdate();
    EXPECT_EQ(stream->m_pStream->IsPlaying(), 1);
    // The server twin's orders arrive through the calls the client's start
    // installs, found by the server id.
    const CQVSObjectCastServices& server = g_cQVSObjectCastServices;
    ASSERT_NE(server.SoundTwinFadeAndStop, nullptr);
    // The server's id 0x30 finds the client object 0x80000030, so the two differ in the top bit.
    // The result is 1 when an object was found and 0 when there is none.
    EXPECT_EQ(server.SoundTwinFadeAndStop(0x30, 700), 1);
    EXPECT_EQ(stream->m_pStream->m_pInternal->m_nFadeLength, 700u);
    // The object is off at once, while its stream still has the 700 ms of the fade to play.
    EXPECT_EQ(stream->m_bActive, 0);
    EXPECT_EQ(server.SoundTwinFadeAndStop(0x31, 700), 0) << "no twin";

    // Moves keep the height the object was loaded at (z 0.5).
    object->ChangePosition(Vector(1.0f, 2.0f, 3.0f));
    // The new z of 3.0 and the height of 0.5 make 3.5, and the sound source must get the same
    // raised position.
    EXPECT_EQ(object->m_vPosition, Vector(1.0f, 2.0f, 3.5f));
    EXPECT_EQ(object->m_pSound->m_pInternal->m_vPosition, Vector(1.0f, 2.0f, 3.5f));
    EXPECT_EQ(server.SoundTwinChangeVolume(0x10, 33), 1);
    // This order replaces the stored volume as well as the source's, whereas the random variation
    // changes only the source.
    EXPECT_EQ(object->m_nVolume, 33);
    EXPECT_EQ(object->m_pSound->m_pInternal->m_nVolume, 33);
    EXPECT_EQ(server.SoundTwinChangePitchVariation(0x10, 0.3f), 1);
    EXPECT_EQ(server.SoundTwinChangeFixedVariance(0x10, 1.25f), 1);
    EXPECT_FLOAT_EQ(object->m_fPitchVariation, 0.3f);
    EXPECT_FLOAT_EQ(object->m_fFixedVariance, 1.25f);
    // The fixed variance must reach the sound source too. The pitch variation is checked on the
    // object alone.
    EXPECT_FLOAT_EQ(object->m_pSound->m_pInternal->m_fFixedVariance, 1.25f);
}

}  // namespace
