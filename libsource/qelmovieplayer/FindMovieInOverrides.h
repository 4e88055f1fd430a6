#pragma once
#include "CQelString.h"

// The movie's alias name in the override folders: "<override>\movies\<name>"
// for the first override folder, searched from the last, where the movie
// file (with its resource extension) opens; else "MOVIES:<name>". Game
// thread only.
CQelString FindMovieInOverrides(const char* name);
