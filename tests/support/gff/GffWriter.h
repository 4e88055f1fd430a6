#pragma once
#include <functional>
#include <string>

#include "CResGFF.h"
#include "CResStruct.h"

namespace qeltest {

// A "V3.2" GFF of the given four-character file type as bytes, its top
// struct filled by fill; empty when the writer fails.
std::string WriteGffBytes(const char* fileType, const std::function<void(CResGFF&, CResStruct&)>& fill);

}  // namespace qeltest
