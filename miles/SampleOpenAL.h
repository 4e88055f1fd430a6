#pragma once
// Plays a WAVE sound through one OpenAL source: the whole PCM data goes into
// one static buffer when it is attached. Also plays data queued by the
// caller in two alternating buffers.
#include "SampleBase.h"

class CWaveFile;

namespace Miles {

class SampleOpenAL : public SampleBase {
public:
    SampleOpenAL() = default;
    ~SampleOpenAL() override;

    int AttachFile(const char* name, HSTREAM stream, HSAMPLE sample) override;
    int AttachMemory(const void* data, size_t size, HSTREAM stream, HSAMPLE sample) override;
    void Start() override;
    void Stop() override;
    void Pause(int pause) override;
    U32 GetStatus() override;
    void SetVolume(F32 volume) override;
    F32 GetVolume() override;
    void SetPan(F32) override {}
    F32 GetPan() override { return 0.5f; }
    void SetLoopCount(S32 count) override;
    S32 GetLoopCount() override;
    void SetPlaybackRate(S32 rate) override;
    S32 GetPlaybackRate() override;
    void SetReverbLevels(F32 dry, F32 wet) override;
    void GetReverbLevels(F32* dry, F32* wet) override;
    void Set3DPosition(F32 x, F32 y, F32 z) override;
    void Set3DMaxMinDistances(F32 maxDist, F32 minDist, S32 flag) override;
    void Set3DOrientation(F32 x, F32 y, F32 z, F32 ux, F32 uy, F32 uz) override;
    void Set3DVelocityVector(F32 x, F32 y, F32 z) override;
    void SetCone(F32 inner, F32 outer, F32 outerGain) override;
    S32 GetLengthInSamples() override;
    S32 GetLengthInMS() override;
    void SetPositionInMS(S32 ms) override;
    S32 GetPositionInMS() override;
    void SetPositionInSamples(S32 pos) override;
    S32 GetPositionInSamples() override;
    void SetPositionInBytes(S32 pos) override;
    S32 GetPositionInBytes() override;
    S32 GetEmptySampleBufferIndex() override;
    void FillSampleBufferIndex(S32 index, const void* data, size_t size, HSAMPLE sample) override;

    // The OpenAL source name (0 = none).
    unsigned Source() const { return m_source; }

private:
    int Init(const CWaveFile& wave);
    bool CreateSource();
    int SourceState();

    unsigned m_source = 0;
    unsigned m_buffers[2] = {0, 0};
    S32 m_dataRate = 0;
    S32 m_rate = 0;
    F32 m_reverbDry = 1.0f;
    F32 m_reverbWet = 1.0f;
    double m_lengthSeconds = 0.0;
    U32 m_lengthSamples = 0;  // sample frames
    bool m_is3D = false;      // listener-relative while clear
    bool m_bufferFree[2] = {false, false};
};

}  // namespace Miles
