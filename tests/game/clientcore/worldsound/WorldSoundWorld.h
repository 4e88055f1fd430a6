#pragma once
// The client's object services as the client starts them (the twins'
// world), a module, fixture "AmbientMusic" and "AmbientSound" tables, a
// game-data folder of priority groups, sounds and stream files, a hand-driven
// performance counter and the sound engine in g_pQelSound, on the recording
// audio API (or the real one over OpenAL's null output).
#include <memory>
#include <string>

#include "CQVCModule.h"
#include "TempDir.h"
#include "TwinWorld.h"
#include "test_CQelSoundFake.h"

namespace worldsoundtest {

class WorldSoundWorld : public twintest::TwinWorld {
public:
    // realAudio: the audio API over OpenAL instead of the recording fake.
    explicit WorldSoundWorld(bool realAudio = false);
    ~WorldSoundWorld();

    // Writes a file below the game-data folder; sound resources must be
    // there before the start, stream files may come later.
    void AddFile(const std::string& relative, const std::string& bytes);
    // A wave sound resource of that length, and a stream file of the folder
    // ("streammusic" or "streamsounds").
    void AddSound(const std::string& name, uint32_t ms);
    void AddStream(const std::string& folder, const std::string& name);
    // Indexes the folder's resources and creates the engine.
    void StartEngine();
    // Moves the client world clock and the pause timer on.
    void AdvanceWorld(uint32_t ms);
    void AdvancePause(uint32_t ms);
    CQVCModule* Module() { return m_cApp.m_pModule; }
    qeltest::FakeAudio* Audio() { return m_pAudio.get(); }

    qeltest::TempDir m_cData;

private:
    std::unique_ptr<qeltest::FakeAudio> m_pAudio;
};

}  // namespace worldsoundtest
