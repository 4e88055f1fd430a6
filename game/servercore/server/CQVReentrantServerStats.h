#pragma once
#include <cstdint>

#include "CQelString.h"

// A stall event: a staged module load, a save, or the staged load of a saved
// module, which the server carries out one step per frame while the client
// shows its load screen. The application manager owns the one record; the
// server arms it and runs its steps, the client ends it once the finished
// flag is set. Game thread only.
class CQVReentrantServerStats {
public:
    enum Kind : int32_t { KIND_MODULE_LOAD = 1, KIND_SAVE_GAME = 2, KIND_SAVED_MODULE_LOAD = 3 };

    // Nothing armed: what a stall event ended by anything but its own last
    // step (a load given up, its server gone, a new save) leaves.
    void Reset() { *this = CQVReentrantServerStats(); }

    int32_t m_bActive = 0;
    int32_t m_nKind = 0;
    int32_t m_nProgress = 0;
    int32_t m_nTotal = 0;
    int32_t m_bSkipOneFrame = 0;
    int32_t m_bFinished = 0;
    CQelString m_sModuleName;
    CQelString m_sSourcePath;
    CQelString m_sDestinationPath;
    uint16_t m_nResourceType = 0;
    // Non-zero once a step failed; no step runs after that.
    int32_t m_nErrorCode = 0;
};
