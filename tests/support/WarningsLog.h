#pragma once
#include <cstdio>
#include <string>

#include "PVXFiles.h"

namespace qeltest {

// The warnings log of the isolated environment; empty when there is none.
inline std::string ReadWarningsLog() {
    std::string text;
    if (FILE* f = PVX_fopen("{kApplicationSupportFolderType}\\Logs\\qvcWarnings.txt", "rb")) {
        char buffer[512];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;) {
            text.append(buffer, n);
        }
        std::fclose(f);
    }
    return text;
}

}  // namespace qeltest
