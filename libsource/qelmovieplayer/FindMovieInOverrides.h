#pragma once

// The movie's alias name in the override folders: "<override>\movies\<name>"
// for the first override folder, searched from the last, where the movie
// file (with its resource extension) opens; else "MOVIES:<name>". Returns a
// static buffer that the next call rewrites. Game thread only.
const char* FindMovieInOverrides(const char* name);
