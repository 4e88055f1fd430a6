// Feeds the input to the MP3 decoder as in-memory bytes: length scan, a full
// decode and a seek back into the middle.
#include <vector>

#include "CMp3Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CMp3Decoder decoder;
    if (!decoder.Open(data, size))
        return 0;
    std::vector<int16_t> pcm(1152 * 2);
    size_t total = 0;
    while (size_t n = decoder.Read(pcm.data(), 1152))
        total += n;
    decoder.SeekFrame(decoder.LengthFrames() / 2);
    decoder.Read(pcm.data(), 1152);
    (void)total;
    return 0;
}
