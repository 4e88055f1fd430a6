/*
 * Forwards the play, cancel and query calls to an implementation object that the constructor
 * creates and the destructor deletes; Initialize, the fade panel calls and the restart do nothing.
 */
#include "CQelMoviePlayer.h"

#include "CQelMoviePlayerInternal.h"

CQelMoviePlayer::CQelMoviePlayer() : m_pcInternal(new CQelMoviePlayerInternal()) {}

CQelMoviePlayer::~CQelMoviePlayer() {
    delete m_pcInternal;
}

int CQelMoviePlayer::Initialize(void*) {
    return 0;
}

void CQelMoviePlayer::PlayMoviesAsync(const CQelArrayList<CQelString>& movies, int unused,
                                      const CQelArrayList<int>* flags) {
    if (m_pcInternal != nullptr)
        m_pcInternal->PlayMoviesAsync(movies, unused, flags);
}

void CQelMoviePlayer::CancelMovie(int cancelAll, int force) {
    if (m_pcInternal != nullptr)
        m_pcInternal->CancelMovie(cancelAll, force);
}

int CQelMoviePlayer::IsMoviePlaying() {
    return m_pcInternal != nullptr ? m_pcInternal->m_bPlaying : 0;
}

// Counts the whole list while it plays, movies already shown included, since the list is emptied
// only when playing ends.
int CQelMoviePlayer::GetNumberOfMoviesToPlay() {
    return m_pcInternal != nullptr ? m_pcInternal->m_lMovies.m_nCount : 0;
}

void CQelMoviePlayer::ShowFadePanel() {}

void CQelMoviePlayer::HideFadePanel() {}

void CQelMoviePlayer::RestartMoviesAsync() {}
