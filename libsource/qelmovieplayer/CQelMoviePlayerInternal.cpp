/*
 * Plays a copied list of movies in order inside one blocking call. For each name the loop has
 * StartMovie resolve a path, pass it to the installed playback function and store the outcome in
 * the skip and cancel fields. CancelMovie writes those same fields, and the loop reads them with
 * the movie's flag to go on or stop.
 */
#include "CQelMoviePlayerInternal.h"

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelMoviePlayerServices.h"
#include "FindMovieInOverrides.h"

CQelMoviePlayerInternal::CQelMoviePlayerInternal()
    : m_bShuttingDown(0),
      m_bSkipped(0),
      m_bCancelAll(0),
      m_bCurrentSkippable(1),
      m_bPlaying(0),
      m_nUnused(0) {}

CQelMoviePlayerInternal::~CQelMoviePlayerInternal() {
    m_bShuttingDown = 1;
    m_lMovies.SetSize(0);
    m_lSkipFlags.SetSize(0);
}

void CQelMoviePlayerInternal::PlayMoviesAsync(const CQelArrayList<CQelString>& movies, int unused,
                                              const CQelArrayList<int>* flags) {
    m_nUnused = unused;
    m_lMovies.SetSize(0);
    for (int i = 0; i < movies.m_nCount; ++i)
        m_lMovies.Add(movies[i]);
    m_lSkipFlags.SetSize(0);
    if (flags != nullptr)
        for (int i = 0; i < flags->m_nCount; ++i)
            m_lSkipFlags.Add((*flags)[i]);
    m_bPlaying = 1;
    if (g_cQelMoviePlayerServices.StopAreaSounds != nullptr)
        g_cQelMoviePlayerServices.StopAreaSounds();

    for (int i = 0; i < m_lMovies.m_nCount; ++i) {
        // A blank name is passed over but keeps its index, so the flags stay lined up with the
        // movies after it.
        if (m_lMovies[i].CStr()[0] == 0)
            continue;
        if (m_lSkipFlags.m_nCount > 0)
            m_bCurrentSkippable = i < m_lSkipFlags.m_nCount ? m_lSkipFlags[i] : 1;
        StartMovie(m_lMovies[i]);
        if (m_bCurrentSkippable && !m_bSkipped)
            continue;
        // Only a skipped movie with a non-zero flag can end the list. With flags {0, 1} and
        // CancelMovie(1, 1) during movie 0, the skip is cleared and movie 1 plays; a skip there
        // ends the list, as m_bCancelAll is still set.
        if (m_bCurrentSkippable && m_bSkipped && m_bCancelAll)
            break;
        m_bSkipped = 0;
    }

    m_lMovies.SetSize(0);
    m_bSkipped = 0;
    m_bCancelAll = 0;
    m_bPlaying = 0;
}

void CQelMoviePlayerInternal::CancelMovie(int cancelAll, int force) {
    if (force || (m_bPlaying && m_bCurrentSkippable))
        m_bSkipped = 1;
    m_bCancelAll = cancelAll;
}

CQelString CQelMoviePlayerInternal::ResolveMoviePath(const CQelString& name) {
    if (name.Find('.') >= 0)
        return name;
    CQelString aliasName = name.Find(':') >= 0 ? name : CQelString(FindMovieInOverrides(name.CStr()));
    if (g_pQelBase == nullptr || g_pQelBase->m_pcAliasList == nullptr)
        return CQelString();
    return g_pQelBase->m_pcAliasList->ResolveFileName(aliasName, kResTypeMovie);
}

float CQelMoviePlayerInternal::GetMovieVolume() {
    if (g_cQelMoviePlayerServices.GetEndingSequence != nullptr &&
        g_cQelMoviePlayerServices.GetEndingSequence())
        return 0.0f;
    int volume = g_cQelMoviePlayerServices.GetMovieVolume != nullptr
                     ? g_cQelMoviePlayerServices.GetMovieVolume()
                     : 100;
    volume = volume < 0 ? 0 : volume > 100 ? 100 : volume;
    // The integer division rounds down to steps of 1/32768: 50 gives 16384 and 0.5, 33 gives 10813
    // and just under 0.33.
    return static_cast<float>(volume * 32768 / 100) / 32768.0f;
}

void CQelMoviePlayerInternal::StartMovie(const CQelString& name) {
    m_sCurrentPath = ResolveMoviePath(name);
    // Starts from the stored skip, so one already requested stands unless the playback function
    // overwrites it.
    bool skipped = m_bSkipped != 0;
    bool aborted = false;
    QelPlayMovieFunction play = g_cQelMoviePlayerServices.PlayMovie;
    if (play == nullptr ||
        !play(m_sCurrentPath.CStr(), GetMovieVolume(), 0, kSkipDelayMs, &skipped, &aborted))
        return;  // not played: neither skipped nor aborted
    if (aborted) {
        if (g_cQelMoviePlayerServices.ExitProgram != nullptr)
            g_cQelMoviePlayerServices.ExitProgram();
        m_bCancelAll = 1;
    }
    m_bSkipped = skipped ? 1 : 0;
}
