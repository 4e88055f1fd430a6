/*
 * Plays a local movie file through FFmpeg, giving out 32-bit pictures and interleaved 16-bit sound
 * with times in microseconds. Open sets up the container, the decoders and the resampler; after
 * that each Step reads one packet, sends it to the decoder of its stream and lets Drain convert
 * whatever comes out. One frame and one packet object are reused throughout, so each use must
 * release its data before the next. A return of 0 from Step means no further call will deliver,
 * though that last call may have added output.
 */
#include "CMovieDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <string>

namespace {

// Container formats a shipped movie may use; everything else (playlists,
// concatenation scripts, network formats) is refused before it is read.
const char kFormatWhitelist[] = "bink,avi,nut,matroska,yuv4mpegpipe";
// Undecodable packets in a row before the movie counts as broken.
const int kMaxErrorsInRow = 64;
const int kMaxAudioRate = 192000;

}  // namespace

CMovieDecoder::~CMovieDecoder() {
    Close();
}

// Also used to clean up a half-finished Open: the FFmpeg free functions accept null pointers.
// sws_freeContext gets its pointer by value and can't reset it, so that is done by hand.
void CMovieDecoder::Close() {
    sws_freeContext(m_sws);
    m_sws = nullptr;
    swr_free(&m_swr);
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_audio);
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avformat_close_input(&m_format);
    m_videoStream = m_audioStream = -1;
    m_decoded = m_errors = 0;
    m_ended = false;
    m_info = MovieInfo();
}

int CMovieDecoder::Open(const char* path, int audioTrack, MoviePixelFormat format) {
    Close();
    if (!path || !*path)
        return 0;
    m_pixelFormat = format == kMoviePixelBGRA ? AV_PIX_FMT_BGRA : AV_PIX_FMT_RGBA;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    av_dict_set(&opts, "format_whitelist", kFormatWhitelist, 0);
    // The "file:" prefix keeps a name with a colon from naming a protocol.
    std::string url = std::string("file:") + path;
    int r = avformat_open_input(&m_format, url.c_str(), nullptr, &opts);
    // avformat_open_input leaves the options it did not use in the dictionary, which the caller
    // has to free whether or not the open worked.
    av_dict_free(&opts);
    // The order counts: stream information must be read before a stream is chosen. A failed open
    // leaves m_format null, which Close accepts.
    if (r < 0 || avformat_find_stream_info(m_format, nullptr) < 0 || !OpenVideo() || !OpenAudio(audioTrack)) {
        Close();
        return 0;
    }
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_frame || !m_packet) {
        Close();
        return 0;
    }
    FillRate();
    return 1;
}

int CMovieDecoder::OpenVideo() {
    m_videoStream = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_videoStream < 0)
        return 0;
    const AVCodecParameters* par = m_format->streams[m_videoStream]->codecpar;
    // The size is checked before a decoder is set up. It then holds for the whole movie, as
    // ConvertPicture refuses frames of another size.
    if (par->width < 1 || par->height < 1 || par->width > kMaxDimension || par->height > kMaxDimension)
        return 0;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    m_video = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!m_video || avcodec_parameters_to_context(m_video, par) < 0)
        return 0;
    // A second decoding thread pays for itself only on full-size pictures.
    m_video->thread_count = par->width * par->height >= kThreadedPixels ? 2 : 1;
    if (avcodec_open2(m_video, codec, nullptr) < 0)
        return 0;
    m_info.width = par->width;
    m_info.height = par->height;
    return 1;
}

int CMovieDecoder::OpenAudio(int audioTrack) {
    // A negative track asks for no sound, which is a success. So is a track number the file
    // doesn't have.
    if (audioTrack < 0)
        return 1;
    int ordinal = 0;
    // The ordinal counts audio streams only. With streams video, audio, audio, track 1 selects
    // stream 2. It passes audioTrack once, so at most one stream matches.
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
        if (m_format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO && ordinal++ == audioTrack)
            m_audioStream = static_cast<int>(i);
    if (m_audioStream < 0)
        return 1;
    const AVCodecParameters* par = m_format->streams[m_audioStream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    m_audio = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!m_audio || avcodec_parameters_to_context(m_audio, par) < 0 ||
        avcodec_open2(m_audio, codec, nullptr) < 0 || m_audio->sample_rate < 1 ||
        m_audio->sample_rate > kMaxAudioRate || m_audio->ch_layout.nb_channels < 1) {
        // A broken sound track leaves the movie silent rather than unplayable.
        avcodec_free_context(&m_audio);
        m_audioStream = -1;
        return 1;
    }
    AVChannelLayout out;
    // Two or more channels are mixed to stereo and mono stays mono. The rate is the same on both
    // sides, so only the layout and sample format change.
    av_channel_layout_default(&out, m_audio->ch_layout.nb_channels >= 2 ? 2 : 1);
    if (swr_alloc_set_opts2(&m_swr, &out, AV_SAMPLE_FMT_S16, m_audio->sample_rate, &m_audio->ch_layout,
                            m_audio->sample_fmt, m_audio->sample_rate, 0, nullptr) < 0 ||
        swr_init(m_swr) < 0) {
        swr_free(&m_swr);
        avcodec_free_context(&m_audio);
        m_audioStream = -1;
        return 1;
    }
    // Set only once the resampler works; a silent movie keeps the values of a fresh MovieInfo.
    m_info.audioRate = m_audio->sample_rate;
    m_info.audioChannels = out.nb_channels;
    return 1;
}

void CMovieDecoder::FillRate() {
    const AVStream* st = m_format->streams[m_videoStream];
    // The average rate is preferred, then FFmpeg's estimated base rate, then 25 pictures a second.
    // Both parts end up positive, which the divisions by them rely on.
    AVRational rate =
        st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = AVRational{25, 1};
    m_info.rateNum = rate.num;
    m_info.rateDen = rate.den;
    double seconds = 0;
    if (st->duration > 0 && st->duration != AV_NOPTS_VALUE)
        seconds = st->duration * av_q2d(st->time_base);
    else if (m_format->duration > 0)
        seconds = m_format->duration / static_cast<double>(AV_TIME_BASE);
    // The container's own count wins; otherwise it is estimated from the duration and rounded. Ten
    // seconds at 30000/1001 give 299.7, hence 300.
    int64_t count = st->nb_frames > 0 ? st->nb_frames : static_cast<int64_t>(seconds * av_q2d(rate) + 0.5);
    // Zero stands for a count that is unknown or doesn't fit an int.
    m_info.frameCount = count > 0 && count < INT32_MAX ? static_cast<int>(count) : 0;
}

// Counts from the stream's own start time. With a time base of 1/1000 and a start of 500, a pts of
// 1500 becomes 1000000. Callers must sort out AV_NOPTS_VALUE first.
int64_t CMovieDecoder::ToUs(int64_t pts, int stream) const {
    const AVStream* st = m_format->streams[stream];
    if (st->start_time != AV_NOPTS_VALUE)
        pts -= st->start_time;
    return av_rescale_q(pts, st->time_base, AVRational{1, 1000000});
}

int CMovieDecoder::ConvertPicture(const AVFrame* f, std::vector<MovieFrame>& frames) {
    if (f->width != m_info.width || f->height != m_info.height)
        return 0;  // the picture size is fixed for the whole movie
    // The context is reused while size and formats stay the same and rebuilt when they change, so
    // a new pixel format in mid-stream is handled.
    m_sws = sws_getCachedContext(m_sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                 f->height, static_cast<AVPixelFormat>(m_pixelFormat), SWS_BILINEAR, nullptr,
                                 nullptr, nullptr);
    if (!m_sws)
        return 0;
    MovieFrame out;
    out.width = f->width;
    out.height = f->height;
    out.pitch = f->width * 4;
    // Rows in the scratch buffer are rounded up to 64 bytes: width 100 has a pitch of 400 and a
    // scaled pitch of 448. Vectorised scaling code can write past the visible width, which the
    // padding and the slack take up.
    const int scaledPitch = (out.pitch + 63) & ~63;
    const size_t kSlack = 256;
    m_scaled.resize(static_cast<size_t>(scaledPitch) * out.height + kSlack);
    uint8_t* dst[4] = {m_scaled.data(), nullptr, nullptr, nullptr};
    int dstPitch[4] = {scaledPitch, 0, 0, 0};
    if (sws_scale(m_sws, f->data, f->linesize, 0, f->height, dst, dstPitch) != f->height)
        return 0;
    out.pixels.resize(static_cast<size_t>(out.pitch) * out.height);
    // Copying row by row drops the padding, so the delivered picture is tightly packed.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.pixels.data() + static_cast<size_t>(y) * out.pitch,
                    m_scaled.data() + static_cast<size_t>(y) * scaledPitch, static_cast<size_t>(out.pitch));
    // Counted after the last failure exit, so the indexes have no gaps.
    out.index = m_decoded++;
    int64_t pts = f->best_effort_timestamp;
    // Without a timestamp the time follows from the index: picture 30 at 30000/1001 gets 1001000.
    if (pts == AV_NOPTS_VALUE)
        out.ptsUs = av_rescale(out.index, 1000000LL * m_info.rateDen, m_info.rateNum);
    else
        out.ptsUs = ToUs(pts, m_videoStream);
    frames.push_back(std::move(out));
    return 1;
}

int CMovieDecoder::ConvertSound(const AVFrame* f, std::vector<MovieAudio>& audio) {
    // An upper bound per channel, including samples the resampler still holds. The buffer is cut
    // to the real count after the conversion.
    int room = swr_get_out_samples(m_swr, f->nb_samples);
    if (room <= 0)
        return 1;
    MovieAudio out;
    out.samples.resize(static_cast<size_t>(room) * m_info.audioChannels);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.samples.data());
    int n = swr_convert(m_swr, &dst, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
    if (n < 0)
        return 0;
    // The count is per channel, so 1024 stereo samples fill 2048 elements.
    out.samples.resize(static_cast<size_t>(n) * m_info.audioChannels);
    int64_t pts = f->best_effort_timestamp;
    out.ptsUs = pts == AV_NOPTS_VALUE ? 0 : ToUs(pts, m_audioStream);
    if (n > 0)
        audio.push_back(std::move(out));
    return 1;
}

int CMovieDecoder::Drain(AVCodecContext* ctx, bool video, std::vector<MovieFrame>& frames,
                         std::vector<MovieAudio>& audio) {
    for (;;) {
        int r = avcodec_receive_frame(ctx, m_frame);
        // EAGAIN means the decoder wants another packet and EOF that it is fully flushed; both end
        // the drain normally.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return 1;
        if (r < 0)
            return ++m_errors < kMaxErrorsInRow;
        m_errors = 0;
        int ok = video ? ConvertPicture(m_frame, frames) : ConvertSound(m_frame, audio);
        // Released before the result is looked at, so a failed conversion doesn't keep the frame's
        // buffers.
        av_frame_unref(m_frame);
        if (!ok)
            return 0;
    }
}

int CMovieDecoder::Step(std::vector<MovieFrame>& frames, std::vector<MovieAudio>& audio) {
    if (!m_format || m_ended)
        return 0;
    if (av_read_frame(m_format, m_packet) < 0) {
        // End of input: let both decoders give up what they still hold.
        m_ended = true;
        // A null packet puts the decoder into flush mode. The drain results can be ignored, as
        // Step returns 0 here anyway; callers must still take what was added to the vectors.
        avcodec_send_packet(m_video, nullptr);
        Drain(m_video, true, frames, audio);
        if (m_audio) {
            avcodec_send_packet(m_audio, nullptr);
            Drain(m_audio, false, frames, audio);
        }
        return 0;
    }
    int ok = 1;
    // Packets of other streams get no decoder and are just dropped. Without sound m_audioStream is
    // -1, which no packet carries.
    AVCodecContext* ctx = m_packet->stream_index == m_videoStream   ? m_video
                          : m_packet->stream_index == m_audioStream ? m_audio
                                                                    : nullptr;
    if (ctx) {
        // Each accepted packet is followed by a drain until the decoder asks for more, so its
        // output doesn't pile up and block the next send.
        if (avcodec_send_packet(ctx, m_packet) < 0)
            ok = ++m_errors < kMaxErrorsInRow;
        else
            ok = Drain(ctx, ctx == m_video, frames, audio);
    }
    // av_read_frame hands over a reference that must be given back on each path, including for
    // skipped packets and errors.
    av_packet_unref(m_packet);
    if (!ok)
        m_ended = true;
    return ok;
}
