#pragma once
// The client's movie player, noting each movie it is given before it plays
// it.
#include <string>
#include <vector>

#include "CQelArrayList.h"
#include "CQelMoviePlayer.h"
#include "CQelString.h"

class NotingMoviePlayer : public CQelMoviePlayer {
public:
    void PlayMoviesAsync(const CQelArrayList<CQelString>& movies, int unused,
                         const CQelArrayList<int>* flags) override {
        for (int i = 0; i < movies.m_nCount; ++i)
            played.push_back(movies[i].CStr());
        CQelMoviePlayer::PlayMoviesAsync(movies, unused, flags);
    }
    std::vector<std::string> played;
};
