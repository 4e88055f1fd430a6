#include "COzmTriangleBin.h"

float COzmTriangleBin::m_fFarRadiusSquared = 900.0f;
