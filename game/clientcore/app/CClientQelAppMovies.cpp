// Movies: which files play and in which order (the intro logos, the
// scripts' queue, the movies between modules, single movies), and what
// happens to input, mouse, pause, sound and the world clocks around them;
// the title menu with its music, the credits and the short blocking waits
// that let sound fade.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CQVCAmbientSound.h"
#include "CQVCArea.h"
#include "CQVCModule.h"
#include "CQVGuiInGameCredits.h"
#include "CQVGuiLegalScreen.h"
#include "CQVGuiMainMenu.h"
#include "CQVGuiManager.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelFile.h"
#include "CQelInput.h"
#include "CQelModuleLoader.h"
#include "CQelMoviePlayer.h"
#include "CQelSound.h"
#include "CQelStreamingSoundSource.h"
#include "CQelTimers.h"
#include "CServerQelApp.h"
#include "CWorldTimer.h"
#include "FindMovieInOverrides.h"
#include "QelNames.h"
#include "PVXThreadAPI.h"

namespace {

constexpr unsigned short kTypeMovie = 2063;
constexpr unsigned short kMoviesTypeMp3 = 8;
constexpr int kMouseHideMovie = 8;
constexpr int kLiveAliases = 6;
// The wait for a movie sleeps between polls and pumps the window messages
// every few polls.
constexpr unsigned kMoviePollSleepMs = 2;
// Sixteen polls of 2 ms put at least 32 ms between two pumps, since Sleep may take longer than
// asked.
constexpr int kMoviePollsPerPump = 16;
constexpr uint32_t kMenuMusicFadeMs = 500;
// This fade is longer than the wait below it: BusyWaitMenuMusic stops the stream after 750 ms,
// with 30 percent of the fade's time gone.
constexpr uint32_t kMenuMusicBusyFadeMs = 2500;
constexpr uint32_t kMenuMusicBusyWaitMs = 750;
constexpr uint32_t kMuteWaitMs = 500;
constexpr uint32_t kLegalScreenMs = 2000;
const char kMenuMusic[] = "mus_drevis";
const char kEvilEndingMusic[] = "evil_ending";
const char* const kIntroMovies[3] = {"logo01", "logo02", "logo03"};

// The count is cut to 32 bits and may wrap, so compare two readings by unsigned subtraction and
// not by size.
uint32_t HighResolutionMs() {
    return g_pQelBase != nullptr && g_pQelBase->m_pcTimers != nullptr
               ? static_cast<uint32_t>(g_pQelBase->m_pcTimers->GetHighResolutionTimer() / 1000u)
               : 0;
}

// Keeps the sound engine rendering for the milliseconds.
void RenderSoundFor(uint32_t ms) {
    const uint32_t start = HighResolutionMs();
    // The unsigned difference stays right when the count wraps: a start of 4294967290 and a
    // reading of 4 give 10 ms.
    while (static_cast<uint32_t>(HighResolutionMs() - start) < ms) {
        if (g_pQelSound != nullptr)
            g_pQelSound->Render();
        // Gives up the processor between renders, so the wait does not spin at full load.
        Sleep(1);
    }
}

// Tests for the movie by really opening it for binary reading, so a file that exists but cannot be
// opened counts as absent.
int MovieFileOpens(const CQelString& path) {
    CQelFile file(path, kTypeMovie, CQelString("rb"));
    return file.FileOpened();
}

// Callers pass 1 to kLiveAliases; a one-digit number gives five characters and the terminator,
// which fit the eight-byte buffer. An alias counts as defined when its path is not empty.
int LiveAliasDefined(int n) {
    if (g_pQelBase == nullptr || g_pQelBase->m_pcAliasList == nullptr)
        return 0;
    char alias[8];
    std::snprintf(alias, sizeof alias, "LIVE%d", n);
    return g_pQelBase->m_pcAliasList->GetAliasPath(CQelString(alias), 0).CStr()[0] != '\0';
}

// The text of path after prefix (letter case ignored); null when path does
// not start with it.
const char* After(const CQelString& path, const CQelString& prefix) {
    const int n = static_cast<int>(std::strlen(prefix.CStr()));
    // An empty prefix is refused, because it would otherwise match whatever path is given.
    if (n == 0 || static_cast<int>(std::strlen(path.CStr())) < n || strncasecmp(path.CStr(), prefix.CStr(), static_cast<size_t>(n)) != 0)
        return nullptr;
    // The result points into path's own text, so it must not be used after path is changed or
    // gone.
    return path.CStr() + n;
}

// Takes the result of After directly: null, meaning the prefix did not match, is refused like a
// bad name.
int EndsInMovieName(const char* rest) {
    return rest != nullptr && QelIsResourceName(rest);
}

}  // namespace

// Accepts a full path only when a known movie folder is followed by a plain resource name.
// "LIVE2:movies\logo01" fails the first test, matches at n = 2 and leaves "logo01" to be checked.
// The file itself is not opened here, nor is it checked that the LIVE alias is defined.
int CClientQelAppInternal::IsAllowedMoviePath(const CQelString& path) {
    if (EndsInMovieName(After(path, CQelString("MOVIES:"))))
        return 1;
    for (int n = 1; n <= kLiveAliases; ++n) {
        CQelString prefix;
        prefix.Format("LIVE%d:movies\\", n);
        if (EndsInMovieName(After(path, prefix)))
            return 1;
    }
    // The number of override folders is not known beforehand; the first null folder ends the
    // search. Without the hook the loop does not run at all.
    for (int i = 0; g_pfnQelGetOverridePath != nullptr; ++i) {
        const char* folder = g_pfnQelGetOverridePath(i, true);
        if (folder == nullptr)
            break;
        CQelString prefix;
        prefix.Format("%s\\movies\\", folder);
        if (EndsInMovieName(After(path, prefix)))
            return 1;
    }
    return 0;
}

// Appends one movie to the list and returns 1, or returns 0 and leaves the list as it was. Callers
// that keep a second list beside this one need the result to keep the two in step.
int CClientQelAppInternal::AddMovieToRezArrayList(const CQelString& name, CQelArrayList<CQelString>& list) {
    if (name.CStr()[0] == '\0')
        return 0;
    // A colon marks a full path. It is checked against the allowed folders and added as given: it
    // is not opened or resolved, and it is not recorded as shown in the options.
    if (name.Find(':') >= 0) {
        if (!IsAllowedMoviePath(name))
            return 0;
        list.Add(name);
        return 1;
    }
    if (!QelIsResourceName(name))
        return 0;
    // A bare name is looked for in a fixed order: the path from FindMovieInOverrides first, then
    // LIVE1 to LIVE6. The first file that opens wins, so a lower LIVE number hides the same movie
    // under a higher one.
    CQelString path = FindMovieInOverrides(name.CStr());
    if (!MovieFileOpens(path)) {
        // From here an empty path means "not found yet"; it keeps the loop going and afterwards
        // decides whether the movie is refused.
        path = CQelString();
        for (int n = 1; n <= kLiveAliases && path.CStr()[0] == '\0'; ++n) {
            if (!LiveAliasDefined(n))
                continue;
            CQelString candidate;
            candidate.Format("LIVE%d:movies\\%s", n, name.CStr());
            if (MovieFileOpens(candidate))
                path = candidate;
        }
        if (path.CStr()[0] == '\0')
            return 0;
    }
    if (g_pQelBase != nullptr && g_pQelBase->m_pcAliasList != nullptr)
        path = g_pQelBase->m_pcAliasList->ResolveFileName(path, kTypeMovie);
    list.Add(path);
    // The movie is recorded under its bare name when it is queued, before it has played.
    m_cOptions.SetMovieShown(name, 1);
    return 1;
}

// Plays the list and returns when the movies are over; a wait of 0 blocks too, since the value
// only tells WaitForMovie whether to clean up after module movies. With movies disabled it returns
// 0 at once and leaves list, flags and result untouched. Otherwise it empties both lists, so a
// caller must not count on their contents afterwards.
int CClientQelAppInternal::PlayMoviesInRezArrayList(CQelArrayList<CQelString>& list, int& result, int wait, int mode,
                                                    CQelArrayList<int>* flags, int soundFlag) {
    if (m_bMoviesDisabled)
        return 0;
    // Raised here and lowered before the return; an exit added in between would have to lower it
    // too.
    if (m_pInGameGui != nullptr)
        m_pInGameGui->SetGlobalUnpauseableState(1);
    result = 0;
    const int inputWasActive = m_bInputActive;
    if (!inputWasActive)
        m_bInputActive = 1;
    if (g_pQelInput != nullptr)
        g_pQelInput->ClearEvents();
    // What the push returned is kept in a member, because WaitForMovie may be the one to undo it.
    m_bMovieListSoundPushed = PushSoundMode(CQelSound::CQELSOUND_MODE_PAUSE_ALL, soundFlag);
    HideMouse(kMouseHideMovie);
    if (m_pMoviePlayer != nullptr) {
        m_pMoviePlayer->ShowFadePanel();
        m_pMoviePlayer->PlayMoviesAsync(list, mode, flags);
    }
    Sleep(0);
    WaitForMovie(wait);
    // A wait that does not end the module's movies leaves the push to here.
    PopSoundMode(m_bMovieListSoundPushed);
    m_bMovieListSoundPushed = 0;
    result = 0;
    ShowMouse(kMouseHideMovie);
    if (m_pMoviePlayer != nullptr)
        m_pMoviePlayer->HideFadePanel();
    // The lists are emptied after the wait, not right after the asynchronous start, while the
    // player may still be working through them.
    list.SetSize(0);
    if (flags != nullptr)
        flags->SetSize(0);
    if (!inputWasActive)
        m_bInputActive = 0;
    if (m_pInGameGui != nullptr)
        m_pInGameGui->SetGlobalUnpauseableState(0);
    return 1;
}

int CClientQelAppInternal::IsMoviePlaying() {
    return m_pMoviePlayer != nullptr && m_pMoviePlayer->IsMoviePlaying() ? 1 : 0;
}

// Blocks until the player reports no movie. A nonzero argument also drops the module's movie list
// and undoes the pauses that PlayLoadModuleMovies set up.
void CClientQelAppInternal::WaitForMovie(int endOfModuleMovies) {
    const int inputWasActive = m_bInputActive;
    const int windowWasActive = RenderWindowActive();
    m_bInputActive = 1;
    // The music is not stopped when this wait ends; SetEvilEndingHackInProgress(0) does that.
    if (m_bEvilEndingHackInProgress)
        StartEvilEndingMusic();
    int polls = 0;
    int cancelled = 0;
    while (IsMoviePlaying()) {
        Sleep(kMoviePollSleepMs);
        // Polls 16, 32, 48 and so on go past this line; the others only sleep.
        if (++polls % kMoviePollsPerPump != 0)
            continue;
        if (g_cClientShellServices.PumpMessages != nullptr)
            g_cClientShellServices.PumpMessages();
        // A request to exit cancels the movie once. The loop still runs until the player reports
        // the end, so the clean-up below is not skipped.
        if (!cancelled && g_cClientShellServices.GetExitProgram != nullptr &&
            g_cClientShellServices.GetExitProgram() == 1) {
            m_pMoviePlayer->CancelMovie(1, 0);
            cancelled = 1;
        }
    }
    if (endOfModuleMovies) {
        m_lModuleChangeMovies.SetSize(0);
        PopSoundMode(m_bMovieListSoundPushed);
        // Cleared because PlayMoviesInRezArrayList pops by the same member after this wait and
        // must not be handed this push again.
        m_bMovieListSoundPushed = 0;
        if (m_bLoadModuleMoviesRunning) {
            if (m_pInGameGui != nullptr)
                m_pInGameGui->SetGlobalUnpauseableState(0);
            PopSoundMode(m_bLoadModuleSoundPushed);
            m_bLoadModuleSoundPushed = 0;
            SetWorldTimersPaused(0);
            m_bLoadModuleMoviesRunning = 0;
        }
    }
    // The earlier input state is put back only if the window is as active as it was before. If
    // that changed during the movie, the saved value is out of date and the present one stays.
    if (RenderWindowActive() == windowWasActive)
        m_bInputActive = inputWasActive;
    ShowMouse(kMouseHideMovie);
}

// Without the shell's hook the window counts as active.
int CClientQelAppInternal::RenderWindowActive() {
    return g_cClientShellServices.GetRenderWindowActive != nullptr ? g_cClientShellServices.GetRenderWindowActive()
                                                                   : 1;
}

// Pauses or resumes the client's and the server's world timer together, so that neither runs on
// during a movie; either one may be missing.
void CClientQelAppInternal::SetWorldTimersPaused(int paused) {
    CServerQelApp* server = Server();
    for (CWorldTimer* timer : {m_pWorldTimer, server != nullptr ? server->GetWorldTimer() : nullptr}) {
        if (timer == nullptr)
            continue;
        if (paused)
            timer->PauseWorldTimer();
        else
            timer->UnpauseWorldTimer();
    }
}

// An earlier stream is stopped and deleted first, since the pointer to it is overwritten below.
void CClientQelAppInternal::StartEvilEndingMusic() {
    StopEvilEndingMusic();
    if (m_pInGameGui != nullptr)
        m_pInGameGui->LoadDialogAmbientTrack(CQelString(""));
    m_pEvilEndingMusic = new CQelStreamingSoundSource(0);
    // Scales a percentage to 0 to 127 and drops the fraction: 50 gives 63.5 and so 63, 100 gives
    // 127.
    m_pEvilEndingMusic->SetVolume(static_cast<uint8_t>(m_cOptions.m_nMovieVolume * 127 * 0.01));
    m_pEvilEndingMusic->Play(CResRef(kEvilEndingMusic), kMoviesTypeMp3, 0, 1, 0);
}

void CClientQelAppInternal::StopEvilEndingMusic() {
    if (m_pEvilEndingMusic == nullptr)
        return;
    m_pEvilEndingMusic->Stop(0);
    delete m_pEvilEndingMusic;
    m_pEvilEndingMusic = nullptr;
}

// Switching it on only sets the flag; the music itself starts at the next WaitForMovie. Switching
// it off ends the music at once.
void CClientQelAppInternal::SetEvilEndingHackInProgress(int on) {
    m_bEvilEndingHackInProgress = on;
    if (!on)
        StopEvilEndingMusic();
}

void CClientQelAppInternal::BeginIntro() {
    CQelArrayList<CQelString> movies;
    CQelArrayList<int> flags;
    for (const char* name : kIntroMovies) {
        // A flag is added only for a movie that went into the list, so both lists keep the same
        // length. If logo02 is not found, each holds two entries.
        if (AddMovieToRezArrayList(CQelString(name), movies))
            flags.Add(1);
    }
    int result = 0;
    PlayMoviesInRezArrayList(movies, result, 0, 1, &flags, 0);
    // The player may have asked to exit during the logos; the legal screen is then not shown.
    if (g_cClientShellServices.GetExitProgram != nullptr && g_cClientShellServices.GetExitProgram())
        return;
    CQVGuiLegalScreen* legal = new CQVGuiLegalScreen(m_pGuiManager, kLegalScreenMs);
    if (m_pGuiManager != nullptr)
        m_pGuiManager->AddPanel(legal, 1, 0);
    legal->SetImage(CQelString("legal"));
    legal->SetImage(CQelString(""));
    if (m_pGuiManager != nullptr)
        m_pGuiManager->RemovePanel(legal);
    delete legal;
}

int CClientQelAppInternal::AddMovieToMovieQueue(const CQelString& name, int flag) {
    m_lScriptMovieFlags.Add(flag);
    return AddMovieToRezArrayList(name, m_lScriptMovieQueue);
}

// Plays what AddMovieToMovieQueue gathered and blocks until it is over.
int CClientQelAppInternal::PlayMovieQueue(int mode) {
    int result = 0;
    const int played = PlayMoviesInRezArrayList(m_lScriptMovieQueue, result, 0, mode, &m_lScriptMovieFlags, 0);
    // Emptied here as well, because with movies disabled the call above returns before it clears
    // anything, and the old entries would play with a later queue.
    m_lScriptMovieQueue.SetSize(0);
    m_lScriptMovieFlags.SetSize(0);
    return played;
}

// Shares the list of the movies between modules, so entries already waiting there play before this
// one. The disabled check comes before the add, so a refused call leaves nothing in that list.
int CClientQelAppInternal::PlayMovie(const CQelString& name, int& result, int soundFlag) {
    if (m_bMoviesDisabled || !AddMovieToRezArrayList(name, m_lModuleChangeMovies))
        return 0;
    return PlayMoviesInRezArrayList(m_lModuleChangeMovies, result, 1, 0, nullptr, soundFlag);
}

// Starts the movies and returns while they play. WaitForMovie with a nonzero argument later takes
// back the paused clocks, the unpauseable state and the sound push.
int CClientQelAppInternal::PlayLoadModuleMovies() {
    if (m_pMoviePlayer == nullptr || m_bMoviesDisabled || m_lModuleChangeMovies.m_nCount == 0)
        return 0;
    // The player gets a copy; the member list keeps its entries until WaitForMovie empties it.
    CQelArrayList<CQelString> movies(m_lModuleChangeMovies);
    if (Server() != nullptr) {
        SetWorldTimersPaused(1);
        if (m_pInGameGui != nullptr)
            m_pInGameGui->SetGlobalUnpauseableState(1);
        if (g_pQelInput != nullptr)
            g_pQelInput->ClearEvents();
        m_bLoadModuleSoundPushed = PushSoundMode(CQelSound::CQELSOUND_MODE_PAUSE_ALL, 0);
    }
    ShowLoadScreen(1, 1, 0);
    m_pMoviePlayer->ShowFadePanel();
    m_pMoviePlayer->PlayMoviesAsync(movies, 0, nullptr);
    Sleep(0);
    m_bLoadModuleMoviesRunning = 1;
    return 1;
}

// Meant to be called repeatedly: it does nothing while a movie plays, then acts once, since
// clearing the flag stops further calls.
void CClientQelAppInternal::EnableMouseAtEndOfLoadModuleMovie() {
    if (!IsMoviePlaying() && m_bLoadModuleMoviesRunning) {
        m_bLoadModuleMoviesRunning = 0;
        ShowMouse(kMouseHideMovie);
    }
}

void CClientQelAppInternal::CancelMovie() {
    if (m_pMoviePlayer != nullptr)
        m_pMoviePlayer->CancelMovie(1, 0);
}

// Does nothing when the menu is already up; otherwise it clears away the old front-end panels
// before it builds a new menu.
void CClientQelAppInternal::DisplayMainMenu() {
    if (m_pMainMenuPanel != nullptr && m_pGuiManager != nullptr && m_pGuiManager->PanelExists(m_pMainMenuPanel))
        return;
    for (CQVGuiPanel** panel : {&m_pMainMenuPanel, &m_pSecondFrontEndPanel}) {
        if (*panel == nullptr)
            continue;
        // A panel the manager still holds is left for the manager to delete at its next update;
        // deleting it here would leave the manager with a dead pointer.
        if (m_pGuiManager != nullptr && m_pGuiManager->PanelExists(*panel))
            m_pGuiManager->DeletePanelAtNextUpdate(*panel);
        else
            delete *panel;
        *panel = nullptr;
    }
    m_pMainMenuPanel = new CQVGuiMainMenu(m_pGuiManager);
    SetInputClass(2, 0);
    if (m_pGuiManager != nullptr)
        m_pGuiManager->AddPanel(m_pMainMenuPanel, 2, 1);
    StartMenuMusic(0, CQelSound::CMAX_VOLUME, 2);
    if (m_pInGameGui != nullptr)
        m_pInGameGui->SetGlobalUnpauseableState(0);
}

// Acts only if a start was asked for through m_bStartMenuMusicOnMovieEnd or if the stream is
// playing something other than the menu music. Calling it while the right music plays therefore
// does not restart it.
void CClientQelAppInternal::StartMenuMusic(int, int volume, int group) {
    const int change = m_pMenuMusic != nullptr && m_pMenuMusic->IsPlaying() &&
                       !SameNoCase(CQelString(m_pMenuMusic->GetFilePlaying().GetResRefStr()), CQelString(kMenuMusic));
    if (!m_bStartMenuMusicOnMovieEnd && !change)
        return;
    m_bStartMenuMusicOnMovieEnd = 0;
    // This sets m_pMenuMusic to null, so the branch below makes a new stream while the old one
    // fades out.
    if (change)
        StopMenuMusic();
    if (m_pMenuMusic == nullptr) {
        m_pMenuMusic = new CQelStreamingSoundSource(0);
        m_pMenuMusic->SetLooping(1);
        m_pMenuMusic->SetVolume(static_cast<uint8_t>(volume));
        m_pMenuMusic->SetPriorityGroup(static_cast<uint8_t>(group));
        m_pMenuMusic->Play(CResRef(kMenuMusic), kMoviesTypeMp3, 0, 1, 0);
    } else if (!m_pMenuMusic->IsPlaying()) {
        m_pMenuMusic->Play(CResRef(kMenuMusic), kMoviesTypeMp3, 0, 1, 1);
    }
}

// Gives up m_pMenuMusic at once, but a playing stream lives on in m_pFadingMenuMusic until
// FinishMenuMusicFade deletes it.
void CClientQelAppInternal::StopMenuMusic() {
    if (m_pMenuMusic == nullptr)
        return;
    // An earlier fade still running ends now: one stream fades at a time.
    FinishMenuMusicFade(1);
    CQelStreamingSoundSource* stream = m_pMenuMusic;
    m_pMenuMusic = nullptr;
    // A stream that does not play (paused by a load screen) has nothing to
    // fade.
    if (!stream->IsPlaying()) {
        stream->Stop(0);
        delete stream;
        return;
    }
    stream->FadeAndStop(kMenuMusicFadeMs);
    m_pFadingMenuMusic = stream;
    m_nMenuMusicFadeStartMs = HighResolutionMs();
}

// With now at 0 this must be called again until the fade is over: after 499 ms it leaves the
// stream alone, from 500 ms on it deletes it. A nonzero now cuts the fade short.
void CClientQelAppInternal::FinishMenuMusicFade(int now) {
    if (m_pFadingMenuMusic == nullptr)
        return;
    if (!now && static_cast<uint32_t>(HighResolutionMs() - m_nMenuMusicFadeStartMs) < kMenuMusicFadeMs)
        return;
    m_pFadingMenuMusic->Stop(0);
    delete m_pFadingMenuMusic;
    m_pFadingMenuMusic = nullptr;
}

// Blocks for the whole fade, even when stream is null. The stream is not deleted; it stays the
// caller's.
void CClientQelAppInternal::FadeAndStopStreamingSoundSource(CQelStreamingSoundSource* stream, uint32_t ms) {
    if (stream != nullptr)
        stream->FadeAndStop(ms);
    if (ms != 0)
        RenderSoundFor(ms);
}

// Blocks for 750 ms whether or not there is music, so test m_pMenuMusic first to avoid an idle
// wait. The stream is stopped but kept, and StartMenuMusic can play it again.
void CClientQelAppInternal::BusyWaitMenuMusic() {
    if (m_pMenuMusic != nullptr)
        m_pMenuMusic->FadeAndStop(kMenuMusicBusyFadeMs);
    RenderSoundFor(kMenuMusicBusyWaitMs);
    if (m_pMenuMusic != nullptr)
        m_pMenuMusic->Stop(0);
}

void CClientQelAppInternal::BusyWaitMuteSound() {
    // The mute lasts until the load screen that follows it goes.
    m_nLoadScreenSoundPushes += PushSoundMode(CQelSound::CQELSOUND_MODE_MUTE, 0);
    RenderSoundFor(kMuteWaitMs);
}

// A second call is ignored until the panel's callback has run StopCreditSequence.
void CClientQelAppInternal::StartCreditSequence(const Vector& colour, const CQelString& text) {
    if (m_bCreditsRunning)
        return;
    // The script's text names the music the credits play.
    CQVGuiInGameCredits* credits = new CQVGuiInGameCredits(
        m_pGuiManager, text, [](void* owner) { static_cast<CClientQelAppInternal*>(owner)->StopCreditSequence(); },
        this);
    credits->SetColour(colour);
    if (m_pGuiManager != nullptr)
        m_pGuiManager->AddPanel(credits, m_bEvilEndingHackInProgress ? 1 : 3, 1);
    // The area's ambient sound ends here so that it does not sound under the credits' music.
    CQVCArea* area = m_pModule != nullptr ? m_pModule->m_pArea : nullptr;
    if (area != nullptr && area->m_pAmbientSound != nullptr)
        area->m_pAmbientSound->StopSounds(0);
    m_bCreditsRunning = 1;
    if (m_pGuiManager == nullptr)
        delete credits;
}

// Only allows a new sequence; the panel is not removed here.
void CClientQelAppInternal::StopCreditSequence() {
    m_bCreditsRunning = 0;
}
