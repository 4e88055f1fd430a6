/*
 * Holds the current pass and the listener that all scoped marks share, and turns pass numbers into
 * names.
 */
#include "OzmFramePass.h"

void (*OzmFramePass::s_pfnListener)(int pass) = nullptr;
int OzmFramePass::s_nCurrent = kOzmPassOther;

const char* OzmFramePass::Name(int pass) {
    // In the order of OzmFramePassKind, so pass 2 gives "grass".
    static const char* const kNames[kOzmPassCount] = {"other",   "rooms", "grass", "objects", "shadows", "emitters",
                                                      "effects", "gamma", "gui",   "update"};
    return pass >= 0 && pass < kOzmPassCount ? kNames[pass] : "?";
}
