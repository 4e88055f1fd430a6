/*
 * Makes MP3 test data in memory by encoding a 440 Hz sine tone with LAME.
 */
#include "Mp3Tone.h"

#include <lame/lame.h>

#include <cmath>
#include <vector>

namespace milestest {

// Returns an empty string when LAME cannot start, refuses the settings or fails to encode, so
// callers can test for that.
std::string EncodeMp3Tone(int rate, int channels, int ms) {
    lame_global_flags* gf = lame_init();
    if (!gf)
        return {};
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, channels);
    lame_set_mode(gf, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(gf, 64);
    lame_set_quality(gf, 7);
    lame_set_bWriteVbrTag(gf, 1);
    std::string out;
    if (lame_init_params(gf) >= 0) {
        // Widened to 64 bits before multiplying; 44100 Hz for 400 ms gives 17640 frames.
        const int frames = static_cast<int>(static_cast<int64_t>(rate) * ms / 1000);
        std::vector<short> pcm(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i)
            pcm[static_cast<size_t>(i)] = static_cast<short>(6000 * std::sin(2 * M_PI * 440.0 * i / rate));
        // LAME's worst case is 1.25 bytes per sample plus 7200, so 16384 leaves a margin for the
        // flush.
        std::vector<unsigned char> buf(static_cast<size_t>(frames) * 5 / 4 + 16384);
        int n =
            lame_encode_buffer(gf, pcm.data(), pcm.data(), frames, buf.data(), static_cast<int>(buf.size()));
        // A negative n is an error code and must not become an offset into buf.
        int m = n < 0 ? -1 : lame_encode_flush(gf, buf.data() + n, static_cast<int>(buf.size()) - n);
        if (n >= 0 && m >= 0) {
            out.assign(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(n + m));
            unsigned char tag[2880];
            // The tag holds totals that are known after the flush. It replaces the first frame
            // with the same number of bytes, so the audio behind it does not move.
            size_t t = lame_get_lametag_frame(gf, tag, sizeof tag);
            if (t && t <= out.size())
                out.replace(0, t, reinterpret_cast<const char*>(tag), t);
        }
    }
    lame_close(gf);
    return out;
}

}  // namespace milestest
