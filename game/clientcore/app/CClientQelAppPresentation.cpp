// The facade's load screens, movies, music, death sequence, controlled
// character, conversation and card-game operations.
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CQVGlobalVariableTable.h"
#include "CQelMoviePlayer.h"
#include "CServerQelApp.h"

namespace {

// The last movies of the game: seeing either completes a game.
int IsEndingMovie(const CQelString& name) {
    return CClientQelAppInternal::SameNoCase(name, CQelString("zuvmov12")) ||
           CClientQelAppInternal::SameNoCase(name, CQelString("zuvmov14"));
}

// A missing achievement hook makes this a no-op, so a movie can be counted before the shell has
// installed its services.
void CountMovie(const CQelString& name) {
    if (g_cClientShellServices.EvaluateAchievementMovie != nullptr)
        g_cClientShellServices.EvaluateAchievementMovie(name.CStr());
}

}  // namespace

// The count is raised first, so that the script global and the saved options both carry the new
// number. Saving comes last and happens whether or not a server is running.
void OnGameComplete(CClientQelApp* client) {
    CClientOptions* options = client->GetClientOptions();
    ++options->m_nGameCompleted;
    CServerQelApp* server = CClientQelAppInternal::Server();
    // With no server, or a server without a global table, the global is left alone; the completion
    // still counts in the options.
    if (CQVGlobalVariableTable* globals = server != nullptr ? server->GetGlobalVariableTable() : nullptr)
        globals->SetValueNumber(CQelString("GBL_GAME_COMPLETE"), static_cast<char>(options->m_nGameCompleted));
    client->SaveOptions();
}

void CClientQelApp::BeginIntro() {
    m_pcInternal->BeginIntro();
}

// The argument is unnamed and dropped; every value leads to the same menu call.
void CClientQelApp::DisplayMainMenu(int) {
    m_pcInternal->DisplayMainMenu();
}

int CClientQelApp::IsMoviePlaying() {
    return m_pcInternal->IsMoviePlaying();
}

void CClientQelApp::CancelMovie() {
    m_pcInternal->CancelMovie();
}

// Returns before touching the mouse when there is no player or its queue is empty, which keeps the
// HideMouse and ShowMouse calls in pairs. A new early exit between the two would leave the pointer
// hidden.
void CClientQelApp::RestartMoviesIfNecessary() {
    CQelMoviePlayer* player = m_pcInternal->m_pMoviePlayer;
    if (player == nullptr || player->GetNumberOfMoviesToPlay() == 0)
        return;
    // Hide and show are given the same argument, 8, and have to stay matched.
    HideMouse(8);
    player->RestartMoviesAsync();
    // The restart is asynchronous, so the wait has to sit between it and the two calls that bring
    // back the mouse and take away the fade panel.
    m_pcInternal->WaitForMovie(1);
    ShowMouse(8);
    player->HideFadePanel();
}

void CClientQelApp::EnableMouseAtEndOfLoadModuleMovie() {
    m_pcInternal->EnableMouseAtEndOfLoadModuleMovie();
}

void CClientQelApp::ShowLoadScreen(int fade, int startMusic, int saving) {
    m_pcInternal->ShowLoadScreen(fade, startMusic, saving);
}

void CClientQelApp::HideLoadScreen(int fade, int unused, int redraw) {
    m_pcInternal->HideLoadScreen(fade, unused, redraw);
}

int CClientQelApp::GetLoadScreenVisible() {
    return m_pcInternal->GetLoadScreenVisible();
}

void CClientQelApp::SetLoadScreenByModuleName(const CQelString& module) {
    m_pcInternal->SetLoadScreenByModuleName(module);
}

CQelString CClientQelApp::GetLoadMusicByModuleName(const CQelString& module) {
    return m_pcInternal->GetLoadMusicByModuleName(module);
}

void CClientQelApp::SetLoadMusic(const CQelString& name) {
    m_pcInternal->SetLoadMusic(name);
}

void CClientQelApp::SetLoadScreenHint(unsigned long stringRef) {
    m_pcInternal->SetLoadScreenHint(stringRef);
}

void CClientQelApp::SetLoadScreenHintUpdateTimer(uint32_t ms) {
    m_pcInternal->SetLoadScreenHintUpdateTimer(ms);
}

void CClientQelApp::SetLoadBarProgress(int value, int updateHint) {
    m_pcInternal->SetLoadBarProgress(value, updateHint);
}

unsigned long CClientQelApp::GetNextLoadScreenHintSTRREF(const CQelString& module, uint8_t kind) {
    return m_pcInternal->GetNextLoadScreenHintSTRREF(module, kind);
}

// Plain storage for a hint row: neither this getter nor the setter checks a range. The save
// services read the same field through GetGameplayHint.
uint8_t CClientQelApp::GetGamePlayHint() {
    return m_pcInternal->m_nGameplayHint;
}

void CClientQelApp::SetGamePlayHint(uint8_t row) {
    m_pcInternal->m_nGameplayHint = row;
}

// A planet outside 0 to kPlanetCount - 1 answers 0. A stored row of 0 gives the same answer, so a
// caller cannot tell the two apart.
uint8_t CClientQelApp::GetStoryHint(int planet) {
    return planet >= 0 && planet < CClientQelAppInternal::kPlanetCount ? m_pcInternal->m_aStoryHints[planet] : 0;
}

// An index out of range is dropped silently, so the array is not written past its end.
void CClientQelApp::SetStoryHint(uint8_t row, int planet) {
    if (planet >= 0 && planet < CClientQelAppInternal::kPlanetCount)
        m_pcInternal->m_aStoryHints[planet] = row;
}

void CClientQelApp::StopLoadMusic() {
    m_pcInternal->StopLoadMusic();
}

CQelStreamingSoundSource* CClientQelApp::AquireLoadMusic(const CResRef& name) {
    return m_pcInternal->AquireLoadMusic(name);
}

void CClientQelApp::ShutDownLoadGameLoadBar() {
    m_pcInternal->ShutDownLoadGameLoadBar();
}

// Reads the flag directly, while ShutDownLoadGameLoadBar goes through the internal client.
int CClientQelApp::GetLoadBarState() {
    return m_pcInternal->m_bLoadGameLoadBar;
}

// The unnamed third argument is ignored. The movie counts for achievements only when b is 0; any
// other value plays it uncounted. This path makes no test for an ending movie, unlike
// AddMovieToMovieQueue.
int CClientQelApp::PlayMovie(const CQelString& name, int& result, int, int b, int soundFlag) {
    if (b == 0)
        CountMovie(name);
    return m_pcInternal->PlayMovie(name, result, soundFlag);
}

// Counting happens when the movie is queued, not when it is shown. Queuing one of the ending
// movies twice therefore records two completions.
int CClientQelApp::AddMovieToMovieQueue(const CQelString& name, int flag) {
    CountMovie(name);
    // The completion is recorded and the options are saved before the movie joins the queue, so
    // the result returned below has no influence on it.
    if (IsEndingMovie(name))
        OnGameComplete(this);
    return m_pcInternal->AddMovieToMovieQueue(name, flag);
}

int CClientQelApp::PlayMovieQueue(int mode) {
    return m_pcInternal->PlayMovieQueue(mode);
}

int CClientQelApp::AddMoveToModuleMovie(const CQelString& name) {
    return m_pcInternal->AddMoveToModuleMovie(name);
}

int CClientQelApp::PlayLoadModuleMovies() {
    return m_pcInternal->PlayLoadModuleMovies();
}

void CClientQelApp::StartMenuMusic(int first, int volume, int group) {
    m_pcInternal->StartMenuMusic(first, volume, group);
}

void CClientQelApp::StopMenuMusic() {
    m_pcInternal->StopMenuMusic();
}

void CClientQelApp::BusyWaitMenuMusic() {
    m_pcInternal->BusyWaitMenuMusic();
}

void CClientQelApp::BusyWaitMuteSound() {
    m_pcInternal->BusyWaitMuteSound();
}

// Only stores the wish; no music starts here.
void CClientQelApp::SetStartMenuMusicOnMovieEnd(int on) {
    m_pcInternal->m_bStartMenuMusicOnMovieEnd = on;
}

void CClientQelApp::StartCreditSequence(const Vector& colour, const CQelString& text) {
    m_pcInternal->StartCreditSequence(colour, text);
}

void CClientQelApp::StopCreditSequence() {
    m_pcInternal->StopCreditSequence();
}

int CClientQelApp::GetCreditSequenceInProgress() {
    return m_pcInternal->m_bCreditsRunning;
}

void CClientQelApp::SetEvilEndingHackInProgress(int on) {
    m_pcInternal->SetEvilEndingHackInProgress(on);
}

void CClientQelApp::RunDeathSequence() {
    m_pcInternal->RunDeathSequence();
}

void CClientQelApp::HurryDeathSequence() {
    m_pcInternal->HurryDeathSequence();
}

// Setting goes through the internal client, while GetGameOver reads m_bGameOver directly.
void CClientQelApp::SetGameOver(int value) {
    m_pcInternal->SetGameOver(value);
}

int CClientQelApp::GetGameOver() {
    return m_pcInternal->m_bGameOver;
}

int CClientQelApp::GetControlledCharacterDead() {
    return m_pcInternal->GetControlledCharacterDead();
}

void CClientQelApp::SetLastPartyMemberTempKilled(uint64_t serverId) {
    m_pcInternal->SetLastPartyMemberTempKilled(serverId);
}

void CClientQelApp::ChangeCharacter(int slot, int playSound) {
    m_pcInternal->ChangeCharacter(slot, playSound);
}

int CClientQelApp::ChangeCharacterToNextLivingPartyMember(int first, int playSound, uint8_t count) {
    return m_pcInternal->ChangeCharacterToNextLivingPartyMember(first, playSound, count);
}

void CClientQelApp::TogglePartyFollow() {
    m_pcInternal->TogglePartyFollow();
}

// The id is kept as given, with no check that it belongs to a party member; whoever reads it back
// has to cope with an id that no longer resolves.
void CClientQelApp::SetFutureLeader(uint64_t id) {
    m_pcInternal->m_oidFutureLeader = id;
}

uint64_t CClientQelApp::GetFutureLeader() {
    return m_pcInternal->m_oidFutureLeader;
}

void CClientQelApp::AddFloatyText(uint64_t id, uint8_t kind, int value) {
    m_pcInternal->AddFloatyText(id, kind, value);
}

void CClientQelApp::BarkString(uint64_t id, const CQelString& text, const CResRef& sound, int flag) {
    m_pcInternal->BarkString(id, text, sound, flag);
}

// Writes the same field as the SetDialogSent hook in the dialog services, so the facade and the
// server side share one flag.
void CClientQelApp::SetDialogSent(int on) {
    m_pcInternal->m_bDialogSent = on;
}

void CClientQelApp::SetDialogModelsSent(int on) {
    m_pcInternal->m_bDialogModelsSent = on;
}

int CClientQelApp::ShowTutorialWindow(uint8_t reason, uint64_t first, uint64_t second, uint32_t value) {
    return m_pcInternal->ShowTutorialWindow(reason, first, second, value);
}

void CClientQelApp::IndicateObject(CQVCObject* object) {
    m_pcInternal->IndicateObject(object);
}

void CClientQelApp::PlayerFlourishWeapons() {
    m_pcInternal->PlayerFlourishWeapons();
}

void CClientQelApp::StartDorvinGame(int opponent, const CQelString& endScript, int wager, int flag, uint64_t object) {
    m_pcInternal->StartDorvinGame(opponent, endScript, wager, flag, object);
}

void CClientQelApp::EndDorvinGame(int won, int wager, int rematch, uint64_t object) {
    m_pcInternal->EndDorvinGame(won, wager, rematch, object);
}

// Either pointer may be null, which lets a caller ask for the result or the wager alone. Both
// values are plain copies of the stored fields, and reading them does not reset them.
void CClientQelApp::GetDorvinResults(int* result, int* wager) {
    if (result != nullptr)
        *result = m_pcInternal->m_nDorvinResult;
    if (wager != nullptr)
        *wager = m_pcInternal->m_nDorvinWager;
}

int CClientQelApp::IsDorvinGameRunning() {
    return m_pcInternal->m_bDorvinRunning;
}
