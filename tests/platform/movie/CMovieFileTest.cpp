/*
 * Generates small movies with libavformat and plays them back through CMovieFile, comparing the
 * pictures, timestamps and samples with the formulas that produced them. WriteMovie always stores
 * one video and one audio stream, with SampleAt as the source of the sound, so the same function
 * predicts what PopAudio must return. The names end in .bik while the contents are Matroska or
 * NUT, so a movie has to be recognised by its contents. Other tests cover decoding ahead of the
 * reader and the inputs that Open must turn down.
 */
#include "CMovieFile.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <string>
#include <vector>

#include "TempDir.h"

namespace {

const int kFps = 25;
const int kAudioRate = 22050;
// The division is exact: 22050 / 25 = 882. A frame rate that left a remainder would make the sound
// drift against the pictures.
const int kSamplesPerFrame = kAudioRate / kFps;

// A sawtooth from -1000 to 999 in steps of 37: sample 0 is -1000 and sample 1 is -963. Neighbours
// always differ, so sound shifted by a single sample is noticed.
int16_t SampleAt(int n) {
    return static_cast<int16_t>((n * 37) % 2000 - 1000);
}

// Writes raw yuv420p pictures (luma 16 + 20 × frame, red-leaning chroma) and
// mono 16-bit PCM into a container of the given muxer.
bool WriteMovie(const std::string& path, const char* muxer, int width, int height, int frames) {
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, muxer, path.c_str()) < 0)
        return false;
    // The time base set on a stream is only a wish. The muxer may replace it while writing the
    // header, which is why packet times are converted later.
    AVStream* vs = avformat_new_stream(oc, nullptr);
    vs->time_base = AVRational{1, kFps};
    vs->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    vs->codecpar->codec_id = AV_CODEC_ID_RAWVIDEO;
    vs->codecpar->format = AV_PIX_FMT_YUV420P;
    vs->codecpar->codec_tag = avcodec_pix_fmt_to_codec_tag(AV_PIX_FMT_YUV420P);
    vs->codecpar->width = width;
    vs->codecpar->height = height;
    AVStream* as = avformat_new_stream(oc, nullptr);
    as->time_base = AVRational{1, kAudioRate};
    as->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    as->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    as->codecpar->sample_rate = kAudioRate;
    av_channel_layout_default(&as->codecpar->ch_layout, 1);
    as->codecpar->bits_per_coded_sample = 16;
    bool ok =
        avio_open(&oc->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(oc, nullptr) >= 0;
    AVPacket* pkt = av_packet_alloc();
    // Each chroma plane has half the width and half the height. For 64 x 48 that is 3072 luma
    // bytes and 768 for each chroma plane. Odd sizes would round down here.
    const int luma = width * height, chroma = (width / 2) * (height / 2);
    for (int i = 0; ok && i < frames; ++i) {
        // The luma fits a byte up to frame 11 (236); frame 12 would give 256 and wrap to 0.
        std::vector<uint8_t> pic(luma + 2 * chroma, 16 + 20 * i);
        std::fill(pic.begin() + luma, pic.begin() + luma + chroma, 100);  // Cb
        std::fill(pic.begin() + luma + chroma, pic.end(), 200);           // Cr
        std::vector<uint8_t> pcm(kSamplesPerFrame * 2);
        for (int s = 0; s < kSamplesPerFrame; ++s) {
            int16_t v = SampleAt(i * kSamplesPerFrame + s);
            // The low byte goes first whatever the host's byte order, as the S16LE codec requires.
            pcm[2 * s] = static_cast<uint8_t>(v & 0xFF);
            pcm[2 * s + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
        }
        // Times are counted in each stream's own units, frames for video and samples for audio.
        // Frame 3 has pts 3 and its sound has pts 2646, both 120 ms.
        struct Out {
            std::vector<uint8_t>* data;
            AVStream* st;
            int64_t pts, dur;
        } outs[] = {{&pic, vs, i, 1}, {&pcm, as, int64_t(i) * kSamplesPerFrame, kSamplesPerFrame}};
        for (const Out& o : outs) {
            // A new buffer is needed each time, because the interleaved write takes over the
            // packet's data and leaves pkt blank for reuse.
            av_new_packet(pkt, static_cast<int>(o.data->size()));
            std::copy(o.data->begin(), o.data->end(), pkt->data);
            pkt->stream_index = o.st->index;
            // Reads the time base the stream has now, after the header. If that is 1/1000, frame 3
            // becomes 120. Without B-frames the decoding order equals the display order, so dts
            // can be the same as pts.
            pkt->pts = pkt->dts = av_rescale_q(
                o.pts, o.st == vs ? AVRational{1, kFps} : AVRational{1, kAudioRate}, o.st->time_base);
            pkt->duration = av_rescale_q(o.dur, o.st == vs ? AVRational{1, kFps} : AVRational{1, kAudioRate},
                                         o.st->time_base);
            pkt->flags |= AV_PKT_FLAG_KEY;
            ok = ok && av_interleaved_write_frame(oc, pkt) >= 0;
        }
    }
    ok = ok && av_write_trailer(oc) >= 0;
    av_packet_free(&pkt);
    // Freeing the context does not close the file, so it is closed first. These steps also run
    // after a failure.
    avio_closep(&oc->pb);
    avformat_free_context(oc);
    return ok;
}

TEST(CMovieFile, PlaysFramesAndSoundInOrder) {
    struct Row {
        MoviePixelFormat format;
        float volume;
    };
    const Row rows[] = {{kMoviePixelRGBA, 1.0f}, {kMoviePixelBGRA, 0.5f}};
    qeltest::TempDir dir;
    const std::string path = dir.Join("intro.bik");
    ASSERT_TRUE(WriteMovie(path, "matroska", 64, 48, 10));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        CMovieFile movie;
        ASSERT_EQ(1, movie.Open(path.c_str(), 0, row.format));
        movie.SetVolume(row.volume);
        const MovieInfo& info = movie.Info();
        EXPECT_EQ(64, info.width);
        EXPECT_EQ(48, info.height);
        EXPECT_EQ(kFps, info.rateNum / info.rateDen);
        EXPECT_EQ(10, info.frameCount);
        EXPECT_EQ(kAudioRate, info.audioRate);
        EXPECT_EQ(1, info.audioChannels);

        std::vector<int16_t> pcm;
        MovieFrame f;
        MovieAudio a;
        int count = 0;
        while (movie.WaitFrame(f, 2000000)) {
            EXPECT_EQ(count, f.index);
            // In microseconds: frame 3 is due at 3 * 1000000 / 25 = 120000.
            EXPECT_EQ(count * 1000000LL / kFps, f.ptsUs);
            ASSERT_EQ(64 * 4, f.pitch);
            ASSERT_EQ(size_t(64 * 4 * 48), f.pixels.size());
            // The pixel in the middle of the picture, at byte (24 * 64 + 32) * 4 = 6272. RGBA and
            // BGRA differ only in where red and blue sit, so the two indexes swap.
            const uint8_t* px = &f.pixels[(24 * 64 + 32) * 4];
            int red = row.format == kMoviePixelRGBA ? px[0] : px[2];
            int blue = row.format == kMoviePixelRGBA ? px[2] : px[0];
            EXPECT_GT(red, blue);
            EXPECT_EQ(255, px[3]);
            ++count;
            while (movie.PopAudio(a))
                pcm.insert(pcm.end(), a.samples.begin(), a.samples.end());
        }
        // Collects sound that was queued after the last frame had been taken.
        while (movie.PopAudio(a))
            pcm.insert(pcm.end(), a.samples.begin(), a.samples.end());
        EXPECT_EQ(10, count);
        EXPECT_EQ(1, movie.IsFinished());
        ASSERT_EQ(size_t(10 * kSamplesPerFrame), pcm.size());
        // The margin of 1 allows for rounding at half volume: sample 1 is -963 and would become
        // -481.5.
        for (int n : {0, 1, 999, 10 * kSamplesPerFrame - 1})
            EXPECT_NEAR(SampleAt(n) * row.volume, pcm[n], 1) << n;
    }
}

TEST(CMovieFile, FirstFramesAreDecodedAhead) {
    qeltest::TempDir dir;
    ASSERT_TRUE(WriteMovie(dir.Join("a.bik"), "nut", 64, 48, 10));
    CMovieFile movie;
    // Track -1 asks for no sound. The file does contain an audio stream, so the rate of 0 and the
    // empty audio queue come from this choice.
    ASSERT_EQ(1, movie.Open(dir.Join("a.bik").c_str(), -1, kMoviePixelRGBA));
    EXPECT_EQ(0, movie.Info().audioRate);
    MovieFrame f;
    ASSERT_EQ(1, movie.WaitFrame(f, 2000000));
    // The worker fills the queue while nobody takes frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    MovieAudio a;
    EXPECT_EQ(0, movie.PopAudio(a));
    int ready = 0;
    while (movie.PopFrame(f))
        ++ready;
    EXPECT_GE(ready, 2);
}

TEST(CMovieFile, RefusesWhatItMustNotOpen) {
    qeltest::TempDir dir;
    // Both list files below name this good movie, so an Open that followed them would succeed and
    // the test would fail.
    ASSERT_TRUE(WriteMovie(dir.Join("ok.bik"), "nut", 64, 48, 2));
    ASSERT_TRUE(WriteMovie(dir.Join("huge.bik"), "nut", 4112, 16, 1));
    struct Row {
        const char* name;
        const char* bytes;  // null: no file written
    };
    const std::string list = "ffconcat version 1.0\nfile 'ok.bik'\n";
    const std::string hls =
        "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + dir.Join("ok.bik") + "\n#EXT-X-ENDLIST\n";
    // huge.bik has no bytes here because it was already written above, whereas missing.bik must
    // really not exist.
    const Row rows[] = {
        {"missing.bik", nullptr},
        {"concat.bik", list.c_str()},
        {"playlist.bik", hls.c_str()},
        {"empty.bik", ""},
        {"garbage.bik", "BIKi\x01\x02\x03 not really a movie"},
        {"huge.bik", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.bytes) {
            ASSERT_TRUE(dir.WriteFile(r.name, r.bytes));
        }
        CMovieFile movie;
        EXPECT_EQ(0, movie.Open(dir.Join(r.name).c_str(), 0, kMoviePixelRGBA));
        // A movie that failed to open counts as finished, so a loop that plays until the end stops
        // at once.
        EXPECT_EQ(1, movie.IsFinished());
        MovieFrame f;
        EXPECT_EQ(0, movie.PopFrame(f));
    }
    CMovieFile movie;
    EXPECT_EQ(0, movie.Open(nullptr, 0, kMoviePixelRGBA));
    // The same object opens a good file after refusing null, so a failed Open must leave it
    // usable.
    EXPECT_EQ(1, movie.Open(dir.Join("ok.bik").c_str(), 0, kMoviePixelRGBA));
}

}  // namespace
