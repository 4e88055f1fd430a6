/*
 * Tests movie sound both through the Open and Close calls of the output interface and on
 * MovieSoundOpenAL directly. Queued blocks start the sound, and it stops by itself when they run
 * out. The AIL driver must be started before a sound is opened and shut down after it is gone.
 */
#include "MovieSoundOpenAL.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "MilesAPI.h"

namespace {

TEST(MovieSoundOpenAL, OpensOnlyWithSoundOnAndAPlayableFormat) {
    const PVX::MovieSoundOutput* output = Miles::GetMovieSoundOutput();
    EXPECT_EQ(nullptr, output->Open(22050, 1));  // no audio driver yet
    ASSERT_EQ(1, AIL_quick_startup(1, 0, 44100, 16, 2));
    struct Row {
        int rate, channels;
        bool opens;
    };
    // A rate of 0 or 3 channels gives null, so Close is called for real handles alone.
    for (const Row& r : {Row{22050, 1, true}, Row{48000, 2, true}, Row{0, 1, false}, Row{22050, 3, false}}) {
        SCOPED_TRACE(testing::Message() << r.rate << " " << r.channels);
        void* handle = output->Open(r.rate, r.channels);
        EXPECT_EQ(r.opens, handle != nullptr);
        if (handle != nullptr)
            output->Close(handle);
    }
    AIL_quick_shutdown();
}

TEST(MovieSoundOpenAL, PlaysQueuedBlocksAndRestartsAfterRunningDry) {
    ASSERT_EQ(1, AIL_quick_startup(1, 0, 44100, 16, 2));
    {
        // The enclosing block destroys the sound before AIL_quick_shutdown takes the driver away.
        Miles::MovieSoundOpenAL sound(22050, 1);
        ASSERT_TRUE(sound.IsOpen());
        const std::vector<int16_t> block(441, 1000);  // 20 ms
        // The second round queues onto a sound that has run dry; Queue alone must set it going
        // again.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            for (int i = 0; i < 3; ++i)
                sound.Queue(block.data(), block.size());
            EXPECT_TRUE(sound.IsPlaying());
            EXPECT_GT(sound.QueuedBlocks(), 0);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            // Three blocks last 60 ms, and the 2 second limit keeps a stuck sound from hanging the
            // test.
            while (sound.IsPlaying() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_FALSE(sound.IsPlaying());
            EXPECT_EQ(0, sound.QueuedBlocks());
        }
    }
    AIL_quick_shutdown();
}

}  // namespace
