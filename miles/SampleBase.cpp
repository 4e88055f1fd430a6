/*
 * Supplies the base player's out-of-line defaults: attaching records the two handles and returns 0
 * without loading anything, and reverb levels read as zero.
 */
#include "SampleBase.h"

namespace Miles {

SampleBase::~SampleBase() = default;

int SampleBase::AttachFile(const char*, HSTREAM stream, HSAMPLE sample) {
    Remember(stream, sample);
    return 0;
}

int SampleBase::AttachMemory(const void*, size_t, HSTREAM stream, HSAMPLE sample) {
    Remember(stream, sample);
    return 0;
}

void SampleBase::GetReverbLevels(F32* dry, F32* wet) {
    if (dry)
        *dry = 0.0f;
    if (wet)
        *wet = 0.0f;
}

}  // namespace Miles
