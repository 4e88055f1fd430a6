#pragma once
#include "CQelString.h"
#include "CResRef.h"

// What a talk-table fetch gives: the text, the voice-over sound and its
// length in seconds.
struct STR_RES {
    CQelString szText;
    CResRef sSound;
    float fSoundLength = 0.0f;
};
