#pragma once
#include <vector>

#include "MovieTypes.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

// Opens one local movie file and decodes it step by step, converting each
// picture to 32-bit pixels and the chosen sound track to signed 16-bit PCM.
// Only plain files of a few container formats are opened, and pictures are
// at most kMaxDimension on a side. Not thread-safe.
class CMovieDecoder {
public:
    static const int kMaxDimension = 4096;
    // Pictures of at least this many pixels decode on two threads.
    static const int kThreadedPixels = 320 * 240;

    CMovieDecoder() = default;
    ~CMovieDecoder();
    CMovieDecoder(const CMovieDecoder&) = delete;
    CMovieDecoder& operator=(const CMovieDecoder&) = delete;

    // audioTrack: which sound track (0 the first), or -1 for none; a missing
    // track plays silent. Returns 1, or 0 when the file cannot be played.
    int Open(const char* path, int audioTrack, MoviePixelFormat format);
    void Close();
    const MovieInfo& Info() const { return m_info; }

    // Reads and decodes one packet, appending what it yields. Returns 1 while
    // more may follow, 0 at the end of the movie or on a fault it cannot pass.
    int Step(std::vector<MovieFrame>& frames, std::vector<MovieAudio>& audio);

private:
    int OpenVideo();
    int OpenAudio(int audioTrack);
    void FillRate();
    int Drain(AVCodecContext* ctx, bool video, std::vector<MovieFrame>& frames,
              std::vector<MovieAudio>& audio);
    int ConvertPicture(const AVFrame* frame, std::vector<MovieFrame>& frames);
    int ConvertSound(const AVFrame* frame, std::vector<MovieAudio>& audio);
    int64_t ToUs(int64_t pts, int stream) const;

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_sws = nullptr;
    SwrContext* m_swr = nullptr;
    // The scaler's own rows: it may write whole vector blocks past a row's
    // end, so it gets padded rows and slack; the frame gets the exact rows.
    std::vector<uint8_t> m_scaled;
    int m_videoStream = -1;
    int m_audioStream = -1;
    int m_pixelFormat = 0;  // AVPixelFormat of the output
    int m_decoded = 0;
    int m_errors = 0;
    bool m_ended = false;
    MovieInfo m_info;
};
