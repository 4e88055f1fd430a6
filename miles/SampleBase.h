/*
 * Defines the interface through which the stream functions drive a player without knowing its
 * kind. A player is created, attached to a file or memory block, and then controlled through
 * virtual calls; getters that a kind does not override return neutral values.
 */
#pragma once
// The player behind one sample record. Each kind overrides what it supports;
// the base accepts every call without effect.
#include <cstddef>

#include "MilesTypes.h"

namespace Miles {

class SampleBase {
public:
    SampleBase() = default;
    // Virtual because records hold players as SampleBase pointers, and deleting through one must
    // run the derived cleanup.
    virtual ~SampleBase();
    // Derived players own OpenAL names or a thread, which a copy would release twice.
    SampleBase(const SampleBase&) = delete;
    SampleBase& operator=(const SampleBase&) = delete;

    virtual int AttachFile(const char* name, HSTREAM stream, HSAMPLE sample);
    virtual int AttachMemory(const void* data, size_t size, HSTREAM stream, HSAMPLE sample);
    virtual void Start() {}
    virtual void Stop() {}
    virtual void Pause(int) {}
    virtual U32 GetStatus() { return 0; }
    virtual void SetVolume(F32) {}
    virtual F32 GetVolume() { return 0.0f; }
    virtual void SetPan(F32) {}
    virtual F32 GetPan() { return 0.0f; }
    virtual void SetLoopCount(S32) {}
    virtual S32 GetLoopCount() { return 0; }
    virtual void SetPlaybackRate(S32) {}
    virtual S32 GetPlaybackRate() { return 0; }
    virtual void SetReverbLevels(F32, F32) {}
    virtual void GetReverbLevels(F32* dry, F32* wet);
    virtual void Set3DPosition(F32, F32, F32) {}
    // The maximum distance comes before the minimum, as the overrides' parameter names show.
    virtual void Set3DMaxMinDistances(F32, F32, S32) {}
    virtual void Set3DOrientation(F32, F32, F32, F32, F32, F32) {}
    virtual void Set3DVelocityVector(F32, F32, F32) {}
    virtual void SetCone(F32, F32, F32) {}
    virtual S32 GetLengthInSamples() { return 0; }
    virtual S32 GetLengthInMS() { return 0; }
    virtual void SetPositionInMS(S32) {}
    virtual S32 GetPositionInMS() { return 0; }
    virtual void SetPositionInSamples(S32) {}
    virtual S32 GetPositionInSamples() { return 0; }
    virtual void SetPositionInBytes(S32) {}
    virtual S32 GetPositionInBytes() { return 0; }
    virtual void SetStreamCallback(void*) {}
    virtual void SetSampleCallback(void*) {}
    virtual S32 GetEmptySampleBufferIndex() { return 0; }
    virtual void FillSampleBufferIndex(S32, const void*, size_t, HSAMPLE) {}

protected:
    // Stores both handles as plain pointers and takes no ownership; attaching calls this first,
    // even if loading then fails.
    void Remember(HSTREAM stream, HSAMPLE sample) {
        m_stream = stream;
        m_sample = sample;
    }

    HSTREAM m_stream = nullptr;
    HSAMPLE m_sample = nullptr;
};

}  // namespace Miles
