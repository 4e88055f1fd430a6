/*
 * Keeps the single table of host calls, replaced as a whole by an install.
 */
#include "CQVGuiHostCalls.h"

CQVGuiHostCalls g_cQVGuiHostCalls = {};

void QVGuiInstallHostCalls(const CQVGuiHostCalls* calls) {
    g_cQVGuiHostCalls = calls != nullptr ? *calls : CQVGuiHostCalls{};
}
