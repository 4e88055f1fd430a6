#include "CClientOptions.h"

CClientOptions::CClientOptions() : m_bReverseMouseButtons(0), m_nMovieVolume(100), m_fGamma(1.0f) {}
