/*
 * Turns MPEG audio in memory into PCM through an mpg123 handle in feed mode, where the library
 * asks for input and FeedMore hands it the next block. Open walks all the data once for the format
 * and length, then rewinds through SeekFrame. Seeking is itself built on Read: it restarts the
 * stream and discards samples up to the target. m_fed, the count of bytes handed over, must
 * therefore go back to 0 whenever the feed is reopened.
 */
#include "CMp3Decoder.h"

#include <mpg123.h>

#include <mutex>
#include <vector>

namespace {

const size_t kFeedBytes = 16 * 1024;
const size_t kSkipFrames = 4096;
// A hostile stream can make the decoder ask for more without ever giving
// output; give up after this many fruitless rounds.
const int kMaxIdleRounds = 4096;

// call_once lets decoders on several threads be opened at once while the library is set up a
// single time.
void InitLibraryOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

CMp3Decoder::~CMp3Decoder() {
    Close();
}

void CMp3Decoder::Close() {
    if (m_handle) {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
    }
    m_handle = nullptr;
    m_data = nullptr;
    m_size = m_fed = 0;
    m_rate = m_channels = 0;
    m_length = 0;
}

// Hands over the next block, the last one shorter: 40000 bytes go as 16384, 16384 and 7232. False
// means the data is used up or the feed was refused, and callers then stop asking.
bool CMp3Decoder::FeedMore() {
    if (m_fed >= m_size)
        return false;
    size_t n = m_size - m_fed < kFeedBytes ? m_size - m_fed : kFeedBytes;
    if (mpg123_feed(m_handle, m_data + m_fed, n) != MPG123_OK)
        return false;
    m_fed += n;
    return true;
}

int CMp3Decoder::Open(const uint8_t* data, size_t size) {
    Close();
    if (!data || !size)
        return 0;
    InitLibraryOnce();
    int err = 0;
    m_handle = mpg123_new(nullptr, &err);
    if (!m_handle)
        return 0;
    mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clears the accepted formats, then allows just 16-bit output at each supported rate, because
    // Read stores the bytes straight into int16_t samples.
    mpg123_format_none(m_handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(m_handle) != MPG123_OK) {
        Close();
        return 0;
    }
    m_data = data;
    m_size = size;

    // Walk every frame header once: gives the length and fills the seek index.
    int64_t frames = 0;
    // A found frame resets the count, so the limit applies to rounds in a row without one.
    for (int idle = 0; idle < kMaxIdleRounds;) {
        int r = mpg123_framebyframe_next(m_handle);
        if (r == MPG123_OK || r == MPG123_NEW_FORMAT) {
            ++frames;
            idle = 0;
        } else if (r == MPG123_NEED_MORE) {
            if (!FeedMore())
                break;
        } else {
            break;
        }
        ++idle;
    }
    long rate = 0;
    int channels = 0, enc = 0;
    if (!frames || mpg123_getformat(m_handle, &rate, &channels, &enc) != MPG123_OK || rate <= 0 ||
        channels < 1 || channels > 2) {
        Close();
        return 0;
    }
    m_rate = static_cast<int>(rate);
    m_channels = channels;
    off_t length = mpg123_length(m_handle);
    // When the library gives no length, it is estimated from the frames counted: 100 frames of
    // 1152 samples give 115200.
    m_length = length > 0 ? static_cast<int64_t>(length) : frames * mpg123_spf(m_handle);
    // The scan has used up the input, so the stream must be restarted before the first Read.
    return SeekFrame(0) ? 1 : (Close(), 0);
}

int64_t CMp3Decoder::TellFrame() const {
    if (!m_handle)
        return 0;
    off_t at = mpg123_tell(m_handle);
    return at > 0 ? static_cast<int64_t>(at) : 0;
}

int CMp3Decoder::SeekFrame(int64_t frame) {
    if (!m_handle)
        return 0;
    if (frame < 0)
        frame = 0;
    if (frame > m_length)
        frame = m_length;
    // Feed mode cannot jump reliably, so start over from the first byte and
    // decode up to the frame: exact, including the encoder's gap handling.
    if (mpg123_open_feed(m_handle) != MPG123_OK)
        return 0;
    m_fed = 0;
    std::vector<int16_t> scratch(kSkipFrames * static_cast<size_t>(m_channels));
    // Skipping to frame 10000 reads 4096, 4096 and then 1808 frames; the time taken grows with the
    // target.
    for (int64_t at = 0; at < frame;) {
        size_t want =
            frame - at < static_cast<int64_t>(kSkipFrames) ? static_cast<size_t>(frame - at) : kSkipFrames;
        size_t got = Read(scratch.data(), want);
        if (!got)
            break;
        at += static_cast<int64_t>(got);
    }
    return 1;
}

size_t CMp3Decoder::Read(int16_t* out, size_t maxFrames) {
    if (!m_handle || !out || !maxFrames)
        return 0;
    const size_t frameBytes = static_cast<size_t>(m_channels) * sizeof(int16_t);
    unsigned char* dst = reinterpret_cast<unsigned char*>(out);
    size_t want = maxFrames * frameBytes, got = 0;
    for (int idle = 0; got < want && idle < kMaxIdleRounds; ++idle) {
        size_t done = 0;
        int r = mpg123_read(m_handle, dst + got, want - got, &done);
        // Counted before the result is examined, since a call that asks for more input may also
        // have delivered output.
        got += done;
        if (done)
            idle = 0;
        if (r == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, enc = 0;
            mpg123_getformat(m_handle, &rate, &channels, &enc);
            if (rate != m_rate || channels != m_channels)
                break;  // a mid-stream format change ends the sound
        } else if (r == MPG123_NEED_MORE) {
            if (!FeedMore())
                break;
        } else if (r != MPG123_OK) {
            break;
        }
    }
    return got / frameBytes;
}
