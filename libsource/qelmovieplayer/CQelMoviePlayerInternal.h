#pragma once
#include <cstdint>

#include "CQelArrayList.h"
#include "CQelString.h"

// The movie queue's implementation, owned by CQelMoviePlayer. Game thread only.
class CQelMoviePlayerInternal {
public:
    // The resource type of movies.
    static const unsigned short kResTypeMovie = 2063;
    // No skip counts during a movie's first milliseconds.
    static const unsigned kSkipDelayMs = 250;

    CQelMoviePlayerInternal();
    ~CQelMoviePlayerInternal();
    CQelMoviePlayerInternal(const CQelMoviePlayerInternal&) = delete;
    CQelMoviePlayerInternal& operator=(const CQelMoviePlayerInternal&) = delete;

    void PlayMoviesAsync(const CQelArrayList<CQelString>& movies, int unused,
                         const CQelArrayList<int>* flags);
    void CancelMovie(int cancelAll, int force);
    // Resolves name and plays it, leaving the outcome in m_bSkipped and m_bCancelAll.
    void StartMovie(const CQelString& name);
    // The file a movie name stands for: a name with '.' is a path already;
    // otherwise an alias name, looked up in the override folders when it
    // has no alias, resolved with the movie extension.
    static CQelString ResolveMoviePath(const CQelString& name);
    // The movie volume from 0 to 1.
    static float GetMovieVolume();

    int32_t m_bShuttingDown;
    CQelArrayList<CQelString> m_lMovies;
    int32_t m_bSkipped;
    int32_t m_bCancelAll;
    CQelString m_sCurrentPath;
    CQelArrayList<int> m_lSkipFlags;
    // Skippable until a flag list says otherwise; with no flags given, the
    // previous movie's flag holds.
    int32_t m_bCurrentSkippable;
    int32_t m_bPlaying;
    int32_t m_nUnused;
};
