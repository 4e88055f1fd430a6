/*
 * Produces small movies with known pictures and sound, so that tests can predict what a player
 * shows and plays. WriteMovie sets up the streams, writes the header, then for each picture writes
 * the video followed by the sound of the same span, and ends with the trailer. libavformat needs
 * that order. Writer holds the library objects and frees them on every return path.
 */
#include "MovieFixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include <vector>

namespace qeltest {

namespace {

// Owns the muxer, encoder and packet; the streams belong to oc. A null encoder means raw pictures,
// a null audio no sound.
struct Writer {
    AVFormatContext* oc = nullptr;
    AVStream* video = nullptr;
    AVStream* audio = nullptr;
    AVCodecContext* encoder = nullptr;
    AVPacket* pkt = av_packet_alloc();
    ~Writer() {
        avcodec_free_context(&encoder);
        av_packet_free(&pkt);
        if (oc != nullptr) {
            // The output file is closed first because its handle lives inside the context freed
            // next.
            avio_closep(&oc->pb);
            avformat_free_context(oc);
        }
    }

    bool Write(AVStream* st, const uint8_t* data, size_t size, int64_t pts, int64_t dur, AVRational tb) {
        av_new_packet(pkt, static_cast<int>(size));
        std::copy(data, data + size, pkt->data);
        pkt->stream_index = st->index;
        // Writing the header may change a stream's time base, so times are converted for each
        // packet. With a time base of 1/1000, picture 3 at 25 per second becomes 3 * 1000 / 25 =
        // 120. Nothing is reordered, so dts equals pts.
        pkt->pts = pkt->dts = av_rescale_q(pts, tb, st->time_base);
        pkt->duration = av_rescale_q(dur, tb, st->time_base);
        pkt->flags |= AV_PKT_FLAG_KEY;
        return av_interleaved_write_frame(oc, pkt) >= 0;
    }

    // Sends one picture (null: flush) and writes every packet that comes out.
    bool Encode(AVFrame* frame) {
        if (avcodec_send_frame(encoder, frame) < 0)
            return false;
        // One picture may give no packet or several. The loop ends when the encoder wants more
        // input or, after a flush, has nothing left. Each write leaves pkt blank for reuse.
        while (avcodec_receive_packet(encoder, pkt) >= 0) {
            av_packet_rescale_ts(pkt, encoder->time_base, video->time_base);
            pkt->stream_index = video->index;
            if (av_interleaved_write_frame(oc, pkt) < 0)
                return false;
        }
        return true;
    }
};

bool AddVideo(Writer& w, const MovieSpec& spec) {
    w.video = avformat_new_stream(w.oc, nullptr);
    w.video->time_base = AVRational{1, spec.fps};
    AVCodecParameters* par = w.video->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->width = spec.width;
    par->height = spec.height;
    par->color_range = AVCOL_RANGE_MPEG;
    if (!spec.mpeg4) {
        par->codec_id = AV_CODEC_ID_RAWVIDEO;
        par->format = AV_PIX_FMT_YUV420P;
        // Raw video has no header of its own, so the tag tells a reader the pixel layout.
        par->codec_tag = avcodec_pix_fmt_to_codec_tag(AV_PIX_FMT_YUV420P);
        return true;
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    w.encoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (w.encoder == nullptr)
        return false;
    w.encoder->width = spec.width;
    w.encoder->height = spec.height;
    w.encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    w.encoder->time_base = AVRational{1, spec.fps};
    w.encoder->framerate = AVRational{spec.fps, 1};
    w.encoder->gop_size = spec.fps;
    w.encoder->bit_rate = 4000000;
    // Some containers keep the codec headers apart from the packets, and the encoder must know
    // that before it is opened.
    if (w.oc->oformat->flags & AVFMT_GLOBALHEADER)
        w.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    return avcodec_open2(w.encoder, codec, nullptr) >= 0 &&
           avcodec_parameters_from_context(par, w.encoder) >= 0;
}

void AddAudio(Writer& w, const MovieSpec& spec) {
    w.audio = avformat_new_stream(w.oc, nullptr);
    w.audio->time_base = AVRational{1, spec.audioRate};
    AVCodecParameters* par = w.audio->codecpar;
    par->codec_type = AVMEDIA_TYPE_AUDIO;
    par->codec_id = AV_CODEC_ID_PCM_S16LE;
    par->sample_rate = spec.audioRate;
    av_channel_layout_default(&par->ch_layout, 1);
    par->bits_per_coded_sample = 16;
}

// Picture i: the described colour with a moving bright bar, so encoded frames differ.
void FillPicture(AVFrame* f, const MovieSpec& spec, int i) {
    // The bar is 16 pixels wide and moves one step per picture: at width 64 there are 4 places, so
    // picture 5 lights x 16 to 31. An MPEG-4 movie must be at least 16 wide, or the remainder
    // divides by zero.
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x)
            f->data[0][y * f->linesize[0] + x] = spec.mpeg4 && x / 16 == i % (spec.width / 16) ? 235 : spec.y;
    for (int y = 0; y < spec.height / 2; ++y)
        for (int x = 0; x < spec.width / 2; ++x) {
            f->data[1][y * f->linesize[1] + x] = spec.cb;
            f->data[2][y * f->linesize[2] + x] = spec.cr;
        }
}

}  // namespace

int16_t MovieSampleAt(int n) {
    // From n = 0 the values stay within -1000 to 999: sample 0 is -1000, sample 1 is -963, and
    // sample 55 wraps to 35 - 1000 = -965.
    return static_cast<int16_t>((n * 37) % 2000 - 1000);
}

bool WriteMovie(const std::string& path, const MovieSpec& spec) {
    Writer w;
    // The muxer is chosen by name, so the path may carry any extension.
    if (avformat_alloc_output_context2(&w.oc, nullptr, spec.muxer, path.c_str()) < 0 || !AddVideo(w, spec))
        return false;
    if (spec.audioRate > 0)
        AddAudio(w, spec);
    if (avio_open(&w.oc->pb, path.c_str(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(w.oc, nullptr) < 0)
        return false;
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = spec.width;
    frame->height = spec.height;
    bool ok = av_frame_get_buffer(frame, 0) >= 0;
    // 22050 / 25 gives 882 samples per picture. A rate that fps does not divide loses the
    // remainder.
    const int perFrame = spec.audioRate / spec.fps;
    for (int i = 0; ok && i < spec.frames; ++i) {
        FillPicture(frame, spec, i);
        if (w.encoder != nullptr) {
            frame->pts = i;
            ok = w.Encode(frame);
        } else {
            // Full-size luma and two quarter-size chroma planes take 1.5 bytes per pixel, 4608 for
            // 64 x 48. The copy drops the frame's row padding.
            std::vector<uint8_t> pic(spec.width * spec.height * 3 / 2);
            av_image_copy_to_buffer(pic.data(), static_cast<int>(pic.size()), frame->data, frame->linesize,
                                    AV_PIX_FMT_YUV420P, spec.width, spec.height, 1);
            ok = w.Write(w.video, pic.data(), pic.size(), i, 1, AVRational{1, spec.fps});
        }
        if (ok && w.audio != nullptr) {
            std::vector<uint8_t> pcm(perFrame * 2);
            for (int s = 0; s < perFrame; ++s) {
                // The index runs on across pictures, so the sound has no seam; bytes are stored
                // low first, as PCM_S16LE requires.
                const int16_t v = MovieSampleAt(i * perFrame + s);
                pcm[2 * s] = static_cast<uint8_t>(v & 0xFF);
                pcm[2 * s + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
            }
            ok = w.Write(w.audio, pcm.data(), pcm.size(), int64_t(i) * perFrame, perFrame,
                         AVRational{1, spec.audioRate});
        }
    }
    av_frame_free(&frame);
    // The flush brings out pictures the encoder still holds, and must come before the trailer.
    ok = ok && (w.encoder == nullptr || w.Encode(nullptr));
    return ok && av_write_trailer(w.oc) >= 0;
}

}  // namespace qeltest
