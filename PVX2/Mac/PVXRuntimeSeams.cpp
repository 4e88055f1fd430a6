/*
 * Answers both lookups with the caller's default; a null string default becomes an empty string.
 */
#include "PVXRuntimeSeams.h"

namespace PVX {
namespace Seams {

void RegisterStringFile(const char*) {}

std::string GetString(const char*, const char* def) {
    return def != nullptr ? def : "";
}

bool GetBoolDefault(const char*, bool def) {
    return def;
}

}  // namespace Seams
}  // namespace PVX
