/*
 * Supplies Windows runtime functions on top of the standard library, adjusting results where the
 * two differ. The two compares check their arguments and share one folding loop; the formatter
 * builds on vsnprintf and reworks the case of text that leaves no room for a terminator. The
 * random generator's state is separate for each thread, so seeding affects the calling thread
 * alone.
 */
#include "WinRuntimeExtras.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

thread_local uint32_t t_randState = 1;

[[noreturn]] void InvalidParameter(const wchar_t* expression, const wchar_t* function, int line) {
    std::fprintf(stderr, "Invalid parameter detected in function %ls. File: %ls Line: %d\n", function,
                 L"" __FILE__, line);
    std::fprintf(stderr, "Expression: %ls\n", expression);
    std::abort();
}

int FoldSigned(char c) {
    const int v = static_cast<signed char>(c);
    // tolower is defined only for unsigned char values and EOF, so negative bytes pass unfolded:
    // 0xE9 stays -23 and sorts before 'A'.
    return v >= 0 ? std::tolower(v) : v;
}

int CompareFolded(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const int ca = FoldSigned(a[i]);
        const int cb = FoldSigned(b[i]);
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        if (ca == 0) {
            break;
        }
    }
    return 0;
}

}  // namespace

int _stricmp(const char* a, const char* b) {
    if (a == nullptr) {
        InvalidParameter(L"s1 != NULL", L"int _stricmp(const char *, const char *)", __LINE__);
    }
    if (b == nullptr) {
        InvalidParameter(L"s2 != NULL", L"int _stricmp(const char *, const char *)", __LINE__);
    }
    // SIZE_MAX means no length limit; the loop ends at a difference or at the terminator.
    return CompareFolded(a, b, SIZE_MAX);
}

int _strnicmp(const char* a, const char* b, size_t n) {
    if (a == nullptr) {
        InvalidParameter(L"s1 != NULL", L"int _strnicmp(const char *, const char *, size_t)", __LINE__);
    }
    if (b == nullptr) {
        InvalidParameter(L"s2 != NULL", L"int _strnicmp(const char *, const char *, size_t)", __LINE__);
    }
    return CompareFolded(a, b, n);
}

char* _strupr(char* s) {
    for (char* p = s; p != nullptr && *p != 0; ++p) {
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
    return s;
}

char* _strlwr(char* s) {
    for (char* p = s; p != nullptr && *p != 0; ++p) {
        *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    return s;
}

int _finite(double x) {
    return std::isfinite(x) ? 1 : 0;
}

int _vsnprintf(char* buffer, size_t size, const char* format, va_list args) {
    // The first vsnprintf uses up args, so the second pass needs its own copy, released on both
    // paths.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(buffer, size, format, args);
    if (n < 0 || static_cast<size_t>(n) < size) {
        va_end(again);
        return n;
    }
    // vsnprintf kept the last place for a terminator: format the whole text
    // to fill the buffer the Windows way.
    std::vector<char> whole(static_cast<size_t>(n) + 1);
    std::vsnprintf(whole.data(), whole.size(), format, again);
    va_end(again);
    for (size_t i = 0; i < size; ++i) {
        buffer[i] = whole[i];
    }
    // With size 5, "hello" fills the buffer and returns 5, while "hello!" leaves the same five
    // characters and returns -1.
    return static_cast<size_t>(n) == size ? n : -1;
}

int rand_wincompatible() {
    // From the initial state 1 the new state is 2745024, which gives the result 41.
    t_randState = t_randState * 214013u + 2531011u;
    return static_cast<int>((t_randState >> 16) & 0x7FFF);
}

void srand_wincompatible(unsigned int seed) {
    t_randState = seed;
}

int _fileno(FILE* stream) {
    return fileno(stream);
}

long _filelength(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return -1;
    }
    return static_cast<long>(st.st_size);
}
