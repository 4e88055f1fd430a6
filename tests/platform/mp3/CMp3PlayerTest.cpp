/*
 * Encodes a tone with LAME and runs it through CMp3Player without a sound device. The tests play
 * the part of the device: they take chunks, then report them with MarkPlayed, and that report is
 * what moves the position. Drain wraps this loop, and the tests around it check length, pausing,
 * stopping, seeking, looping, clamping of volume and pan, and bytes that cannot be played. Lengths
 * and positions are in milliseconds, while chunks count frames, one sample for each channel.
 */
#include "CMp3Player.h"

#include <gtest/gtest.h>
#include <lame/lame.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Encodes a 440 Hz tone of the given length as MP3, with the encoder's
// information frame filled in so the exact length survives.
std::vector<uint8_t> EncodeTone(int rate, int channels, int ms) {
    lame_global_flags* gf = lame_init();
    lame_set_in_samplerate(gf, rate);
    // Fixes the output rate, because LAME may otherwise choose a different one and the tests
    // expect the rate they asked for.
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, channels);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf, 96);
    lame_set_quality(gf, 7);
    lame_set_bWriteVbrTag(gf, 1);
    if (lame_init_params(gf) < 0)
        return {};
    // The product has to fit an int, which at 44100 Hz allows about 48 seconds.
    int frames = rate * ms / 1000;
    std::vector<short> left(frames), right(frames);
    for (int i = 0; i < frames; ++i)
        left[i] = right[i] = static_cast<short>(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
    // Leaves room for the worst case of the encoder plus what the flush adds. One second at 44100
    // Hz gives 55125 + 7200 + 8192 = 70517 bytes.
    std::vector<uint8_t> out(static_cast<size_t>(1.25 * frames + 7200) + 8192);
    int n =
        lame_encode_buffer(gf, left.data(), right.data(), frames, out.data(), static_cast<int>(out.size()));
    int m = lame_encode_flush(gf, out.data() + n, static_cast<int>(out.size()) - n);
    out.resize(static_cast<size_t>(n + m));
    unsigned char tag[2880];
    // The totals are known only after the flush. The finished information frame is then copied
    // over the placeholder that the encoder put at the start of the stream, so nothing moves. A
    // result of 0 means there is no such frame.
    size_t t = lame_get_lametag_frame(gf, tag, sizeof tag);
    if (t && t <= out.size())
        std::copy(tag, tag + t, out.begin());
    lame_close(gf);
    return out;
}

// Plays through everything, reporting each chunk as played; returns the frames seen.
int64_t Drain(CMp3Player& p, std::vector<int64_t>* starts = nullptr, int64_t limit = 1 << 30) {
    // The limit is tested before each wait, so the total can pass it by part of a chunk. A wait
    // that gives nothing ends the loop as well.
    int64_t total = 0;
    CMp3Player::Chunk c;
    while (total < limit && p.WaitChunk(c, 2000)) {
        // Samples are interleaved: 2000 values in stereo are 1000 frames.
        size_t frames = c.samples.size() / p.Channels();
        if (starts)
            starts->push_back(c.startFrame);
        p.MarkPlayed(frames);
        total += frames;
    }
    return total;
}

struct ToneCase {
    int rate;
    int channels;
};

TEST(CMp3Player, DecodesWholeToneWithItsLength) {
    const ToneCase cases[] = {{44100, 1}, {32000, 2}, {22050, 2}};
    for (const ToneCase& tc : cases) {
        SCOPED_TRACE(std::to_string(tc.rate) + "/" + std::to_string(tc.channels));
        std::vector<uint8_t> mp3 = EncodeTone(tc.rate, tc.channels, 1000);
        ASSERT_FALSE(mp3.empty());
        CMp3Player p(mp3.data(), mp3.size());
        ASSERT_TRUE(p.IsValid());
        EXPECT_EQ(tc.rate, p.SampleRate());
        EXPECT_EQ(tc.channels, p.Channels());
        EXPECT_NEAR(1000, static_cast<int>(p.GetLength()), 30);
        EXPECT_TRUE(p.IsDone());  // not started
        p.Play();
        EXPECT_TRUE(p.IsPlaying());
        int64_t frames = Drain(p);
        // Three percent of the rate is 30 ms at any rate, for example 1323 frames at 44100 Hz, and
        // so matches the margin used for the length.
        EXPECT_NEAR(tc.rate, frames, tc.rate * 3 / 100);
        EXPECT_FALSE(p.IsPlaying());
        EXPECT_TRUE(p.IsDone());
        EXPECT_NEAR(static_cast<int>(p.GetLength()), static_cast<int>(p.GetPosition()), 30);
    }
}

TEST(CMp3Player, PauseKeepsPositionStopFinishesPlayRestarts) {
    std::vector<uint8_t> mp3 = EncodeTone(44100, 1, 1000);
    CMp3Player p(mp3.data(), mp3.size());
    ASSERT_TRUE(p.IsValid());
    p.Play();
    // Takes two full chunks and stops, leaving the player in the middle of the tone.
    Drain(p, nullptr, 2 * CMp3Player::kChunkFrames);
    uint32_t at = p.GetPosition();
    EXPECT_NEAR(2 * CMp3Player::kChunkFrames * 1000 / 44100, at, 1);

    EXPECT_TRUE(p.Pause(true));
    EXPECT_TRUE(p.IsPaused());
    // Paused is a state of its own, neither playing nor done, and it hands out no chunks.
    EXPECT_FALSE(p.IsDone());
    EXPECT_FALSE(p.IsPlaying());
    CMp3Player::Chunk c;
    EXPECT_FALSE(p.PopChunk(c));
    EXPECT_EQ(at, p.GetPosition());
    EXPECT_TRUE(p.Pause(false));
    EXPECT_FALSE(p.IsPaused());
    EXPECT_EQ(at, p.GetPosition());
    ASSERT_TRUE(p.WaitChunk(c, 2000));
    // The next chunk starts right after the two already played, so pausing neither drops nor
    // repeats sound.
    EXPECT_EQ(static_cast<int64_t>(2 * CMp3Player::kChunkFrames), c.startFrame);

    p.Stop();
    EXPECT_TRUE(p.IsDone());
    // Stopping moves the position to the end, which is why the next Play starts over from 0
    // instead of resuming.
    EXPECT_EQ(p.GetLength(), p.GetPosition());
    p.Play();
    EXPECT_EQ(0u, p.GetPosition());
    ASSERT_TRUE(p.WaitChunk(c, 2000));
    EXPECT_EQ(0, c.startFrame);
}

TEST(CMp3Player, SeeksAndLoops) {
    std::vector<uint8_t> mp3 = EncodeTone(44100, 1, 1000);
    CMp3Player p(mp3.data(), mp3.size());
    ASSERT_TRUE(p.IsValid());
    // A position set before Play is where playback begins: 500 ms * 44100 / 1000 = frame 22050.
    p.SetPosition(500);
    EXPECT_EQ(500u, p.GetPosition());
    p.Play();
    CMp3Player::Chunk c;
    ASSERT_TRUE(p.WaitChunk(c, 2000));
    EXPECT_EQ(22050, c.startFrame);

    p.SetLooping(true);
    EXPECT_TRUE(p.IsLooping());
    std::vector<int64_t> starts;
    // Two seconds of frames from a tone of one second must pass the end at least once. Each wrap
    // shows as a chunk that starts before its predecessor.
    Drain(p, &starts, 2 * 44100);
    size_t wraps = 0;
    for (size_t i = 1; i < starts.size(); ++i)
        wraps += starts[i] < starts[i - 1];
    EXPECT_GE(wraps, 1u);
    EXPECT_TRUE(p.IsPlaying());
    EXPECT_FALSE(p.IsDone());
}

TEST(CMp3Player, VolumeAndPanAreClamped) {
    std::vector<uint8_t> mp3 = EncodeTone(22050, 1, 100);
    CMp3Player p(mp3.data(), mp3.size());
    struct Row {
        float in;
        bool ok;
        float volume;
        float pan;
    };
    // The same number goes to both setters: volume is held to 0..1 and pan to -1..1, so -0.5 gives
    // 0 and -0.5. NAN is refused and leaves the values of the row before it, so the last two rows
    // must stay in this order.
    const Row rows[] = {
        {0.5f, true, 0.5f, 0.5f},   {-0.5f, true, 0.0f, -0.5f}, {2.0f, true, 1.0f, 1.0f},
        {-3.0f, true, 0.0f, -1.0f}, {NAN, false, 0.0f, -1.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(r.ok, p.SetVolume(r.in));
        EXPECT_EQ(r.ok, p.SetPan(r.in));
        EXPECT_FLOAT_EQ(r.volume, p.GetVolume());
        EXPECT_FLOAT_EQ(r.pan, p.GetPan());
    }
}

TEST(CMp3Player, UnplayableBytesGiveASilentPlayer) {
    std::vector<uint8_t> mp3 = EncodeTone(44100, 1, 1000);
    // The rows are no bytes at all, zeros without a frame, a different file format, and a real MP3
    // cut to three bytes, one less than a frame header.
    const std::vector<uint8_t> rows[] = {
        {},
        std::vector<uint8_t>(4000, 0),
        {'R', 'I', 'F', 'F', 1, 0, 0, 0, 'W', 'A', 'V', 'E'},
        std::vector<uint8_t>(mp3.begin(), mp3.begin() + 3),
    };
    for (const auto& bytes : rows) {
        SCOPED_TRACE(bytes.size());
        CMp3Player p(bytes.data(), bytes.size());
        EXPECT_FALSE(p.IsValid());
        p.Play();
        EXPECT_FALSE(p.IsPlaying());
        EXPECT_TRUE(p.IsDone());
        EXPECT_EQ(0u, p.GetLength());
        CMp3Player::Chunk c;
        EXPECT_FALSE(p.WaitChunk(c, 10));
    }
}

}  // namespace
