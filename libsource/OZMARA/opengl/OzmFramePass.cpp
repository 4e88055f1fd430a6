#include "OzmFramePass.h"

void (*OzmFramePass::s_pfnListener)(int pass) = nullptr;
int OzmFramePass::s_nCurrent = kOzmPassOther;
