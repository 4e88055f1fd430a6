#pragma once

// The debug object. Its one working duty is reporting internal
// inconsistencies (misused lists and the like); execution always continues
// and the caller decides what to return.
class CQelDebug {
public:
    // Reports one warning with the caller's own source line and file name.
    // Safe to call from any thread; keeps no state between calls.
    static void Warning(int line, const char* file, const char* message);
};
