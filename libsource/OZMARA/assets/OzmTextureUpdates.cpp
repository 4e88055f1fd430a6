/*
 * Counts nested suspends: a resume undoes one, and an extra resume changes nothing.
 */
#include "OzmTextureUpdates.h"

namespace {
int g_nSuspended = 0;
}

void OzmTextureSuspendUpdates() {
    ++g_nSuspended;
}

void OzmTextureResumeUpdates() {
    if (g_nSuspended > 0) {
        --g_nSuspended;
    }
}

int OzmTextureUpdatesSuspended() {
    return g_nSuspended;
}
