#pragma once
// The movie queue: plays a list of full-screen movies one after another
// (the intro, a module change's movies, movies started by scripts) and
// decides which may be skipped and whether a skip ends the whole list.
// Every operation forwards to the implementation. Game thread only.
#include "CQelArrayList.h"
#include "CQelString.h"

class CQelMoviePlayerInternal;

class CQelMoviePlayer {
public:
    CQelMoviePlayer();
    virtual ~CQelMoviePlayer();
    CQelMoviePlayer(const CQelMoviePlayer&) = delete;
    CQelMoviePlayer& operator=(const CQelMoviePlayer&) = delete;

    // Nothing to prepare; returns 0.
    virtual int Initialize(void* unused);
    // Plays the list and returns once it is done, despite the name. flags:
    // per movie, 1 when skipping it ends the list (1 for movies past the
    // list); null keeps the previous movie's flag. unused is stored only.
    virtual void PlayMoviesAsync(const CQelArrayList<CQelString>& movies, int unused,
                                 const CQelArrayList<int>* flags);
    // Skips the current movie when force is set, or when a list plays and
    // the movie is skippable; cancelAll is stored either way.
    virtual void CancelMovie(int cancelAll, int force);
    virtual int IsMoviePlaying();
    virtual int GetNumberOfMoviesToPlay();
    virtual void ShowFadePanel();
    virtual void HideFadePanel();
    virtual void RestartMoviesAsync();

    CQelMoviePlayerInternal* m_pcInternal;
};
