#pragma once
#include <functional>
#include <string>

#include "CResGFF.h"
#include "CResStruct.h"

namespace qeltest {

// A "V3.2" GFF of the given four-character file type as bytes, its top
// struct filled by fill; empty when the writer fails.
std::string WriteGffBytes(const char* fileType, const std::function<void(CResGFF&, CResStruct&)>& fill);

// Fills top with one field of every type (a quoted string, a resource
// name, a two-language string and a blob among them), a nested struct and
// two lists filled in turn.
void FillEveryFieldType(CResGFF& gff, CResStruct& top);

}  // namespace qeltest
