#pragma once
#include <cstddef>
#include <cstdint>

// Decodes MPEG audio held in memory to interleaved signed 16-bit PCM, feeding
// the decoder from the bytes as it asks. Not thread-safe: one user at a time.
class CMp3Decoder {
public:
    CMp3Decoder() = default;
    ~CMp3Decoder();
    CMp3Decoder(const CMp3Decoder&) = delete;
    CMp3Decoder& operator=(const CMp3Decoder&) = delete;

    // Borrows the bytes, which must outlive the decoder. Scans them once for
    // the length. Returns 1 when at least one audio frame was found.
    int Open(const uint8_t* data, size_t size);
    void Close();

    int Rate() const { return m_rate; }
    int Channels() const { return m_channels; }
    // Length in sample frames (one sample per channel).
    int64_t LengthFrames() const { return m_length; }
    // Sample frame the next Read starts at.
    int64_t TellFrame() const;

    // Decodes up to maxFrames sample frames into out (maxFrames × Channels()
    // values). Returns the frames written; 0 at the end of the data or on an
    // error the decoder cannot get past.
    size_t Read(int16_t* out, size_t maxFrames);
    // 1 when the next Read starts at frame (clamped to the length).
    int SeekFrame(int64_t frame);

private:
    bool FeedMore();

    struct mpg123_handle_struct* m_handle = nullptr;
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_fed = 0;
    int m_rate = 0;
    int m_channels = 0;
    int64_t m_length = 0;
};
