#pragma once
#include <cstdint>

class CQelFile;

// Log-file slots of the debug object; nothing opens them, so they stay null.
class CQelDebugInternal {
public:
    static const int kLogFileCount = 7;

    CQelDebugInternal() : m_bOpened(0), m_pLogFiles{} {}

    int32_t m_bOpened;
    CQelFile* m_pLogFiles[kLogFileCount];
};
