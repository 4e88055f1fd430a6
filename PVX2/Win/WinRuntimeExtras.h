#pragma once
// C-runtime functions of the Windows compilers that glibc lacks, with their
// Windows results: case-insensitive compares, in-place case changes,
// bounded formatting and the runtime's random generator.
#include <cstdarg>
#include <cstddef>
#include <cstdio>

// Compare after tolower, taking bytes as signed 8-bit values (so bytes 0x80
// to 0xFF sort before ASCII); -1, 0 or 1. A null argument is a caller error:
// it is reported on stderr and the program ends.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t n);
char* _strupr(char* s);
char* _strlwr(char* s);
int _finite(double x);

// Windows bounded formatting (size >= 1): text that fits is terminated as
// by vsnprintf; text of exactly `size` characters fills the buffer without
// a terminator and returns size; longer text fills it without a terminator
// and returns -1.
int _vsnprintf(char* buffer, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// The runtime's generator: state = state * 214013 + 2531011, result
// (state >> 16) & 0x7FFF. The state is per thread and starts at 1.
int rand_wincompatible();
void srand_wincompatible(unsigned int seed);

int _fileno(FILE* stream);
// The size of the open file, -1 when it cannot be queried.
long _filelength(int fd);
