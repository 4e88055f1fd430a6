#include "DriverOpenAL.h"

namespace Miles {

DriverOpenAL::~DriverOpenAL() = default;

}  // namespace Miles
