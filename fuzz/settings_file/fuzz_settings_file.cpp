// Feeds arbitrary bytes as the settings file: the options load from it, save
// into it, and load back to the same record.
#include <cstdlib>
#include <cstring>
#include <string>

#include "../common/FuzzClientSettings.h"
#include "../common/FuzzScratch.h"
#include "../common/FuzzSeeds.h"
#include "CClientOptions.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CQelIniInternal.h"
#include "PVXPaths.h"

namespace {

// Checks that a settings record survives a save and a reload. LLVMFuzzerInitialize stores the path
// here once, and every input then overwrites that same file, loads it into one record, saves that
// record and loads a second one to compare. The parsed file is cached between loads, so it has to
// be dropped before each of them.
std::string g_settings;

// The fields a save writes and a load reads back.
bool SameSavedFields(const CClientOptions& a, const CClientOptions& b) {
    // A field left out of this list can be lost in the round trip without stopping the run, so a
    // newly saved option needs its line here too.
    return a.m_nDifficultyLevel == b.m_nDifficultyLevel && a.m_nGameplayFlags == b.m_nGameplayFlags &&
           a.m_nFeedbackFlags == b.m_nFeedbackFlags && a.m_nBrightness == b.m_nBrightness &&
           a.m_nShadows == b.m_nShadows && a.m_nSoftShadows == b.m_nSoftShadows && a.m_nGrass == b.m_nGrass &&
           a.m_nTexQual == b.m_nTexQual && a.m_nAntiAlias == b.m_nAntiAlias && a.m_nFrameBuffer == b.m_nFrameBuffer &&
           a.m_nAnisotropy == b.m_nAnisotropy && a.m_nVSync == b.m_nVSync && a.m_nMusicVolume == b.m_nMusicVolume &&
           a.m_nVoiceOverVolume == b.m_nVoiceOverVolume && a.m_nSoundEffectsVolume == b.m_nSoundEffectsVolume &&
           a.m_nMovieVolume == b.m_nMovieVolume && a.m_nMouseSensitivity == b.m_nMouseSensitivity &&
           a.m_bReverseMouseButtons == b.m_bReverseMouseButtons && a.m_nEnableScreenShot == b.m_nEnableScreenShot &&
           a.m_nMouseTeleportingToButtons == b.m_nMouseTeleportingToButtons &&
           a.m_nCurVornLord == b.m_nCurVornLord && a.m_nGameCompleted == b.m_nGameCompleted &&
           a.m_nPCGender == b.m_nPCGender && a.m_nPCAppearanceType == b.m_nPCAppearanceType &&
           a.m_nPCBodyVariation == b.m_nPCBodyVariation && a.m_nPCTextureVariation == b.m_nPCTextureVariation &&
           a.m_nFontSize == b.m_nFontSize && a.m_bCheatsEnabled == b.m_bCheatsEnabled &&
           std::memcmp(a.m_aMoviesShown, b.m_aMoviesShown, sizeof a.m_aMoviesShown) == 0;
}

// The next load reads the file again.
void ForgetCachedFile() {
    g_pQelBase->m_pcIni->m_pcInternal->Destroy();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
    qelfuzz::WriteSeedsIfAsked((*argv)[0]);
    g_settings = qelfuzz::StartClientSettings("fuzz_settings_file");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // If the write fails, the file may not hold this input, so the run ends before anything is
    // loaded.
    if (!qelfuzz::WriteBytes(g_settings, data, size)) {
        return 0;
    }
    ForgetCachedFile();
    CClientOptions loaded;
    loaded.LoadOptions(0);
    (void)loaded.GetGammaSetting();
    (void)loaded.GetMouseSenSetting();
    loaded.SaveOptions();
    // Without this the second load could be answered from the cached copy, and a value written
    // wrongly to the file would still compare equal.
    ForgetCachedFile();
    CClientOptions again;
    again.LoadOptions(0);
    // The second record is compared with the first, not with the input text, so a value that the
    // first load adjusts still passes as long as saving and reloading keep the adjusted one.
    if (!SameSavedFields(loaded, again)) {
        std::abort();
    }
    return 0;
}
