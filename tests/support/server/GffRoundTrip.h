#pragma once
#include <functional>

#include "CResGFF.h"
#include "CResStruct.h"

namespace qeltest {

// Writes a "V2.0" GFF of the given four-character file type through
// write(gff, top), reads its bytes back and hands the reader and its top
// struct to read(gff, top). Each step asserts; read runs only when all of
// them held.
void RoundTripGff(const char* fileType, const std::function<void(CResGFF&, CResStruct&)>& write,
                  const std::function<void(CResGFF&, CResStruct&)>& read);

}  // namespace qeltest
