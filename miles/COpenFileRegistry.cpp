/*
 * Hands out numeric ids for open FILE pointers and turns names that carry such an id back into the
 * pointer. Parsing a name and looking up its id are separate steps, so a well-formed name can
 * still find nothing. One mutex guards both the map and the id counter.
 */
#include "COpenFileRegistry.h"

#include <strings.h>

#include <cstring>
#include <map>
#include <mutex>

namespace {

std::mutex g_lock;
std::map<long, FILE*> g_files;
long g_nextId = 1;

// Up to 18 decimal digits at *p; advances p. 0 when there are none or too many.
int ReadNumber(const char*& p, long& value) {
    long v = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
        // Eighteen nines stay below 2^63, so v cannot overflow a 64-bit long.
        if (++digits > 18)
            return 0;
        v = v * 10 + (*p - '0');
        ++p;
    }
    value = v;
    return digits > 0;
}

}  // namespace

long COpenFileRegistry::Register(FILE* file) {
    if (!file)
        return 0;
    std::lock_guard<std::mutex> g(g_lock);
    // Ids only count up, so a name kept after Unregister does not reach a file registered later.
    long id = g_nextId++;
    g_files[id] = file;
    return id;
}

void COpenFileRegistry::Unregister(long id) {
    std::lock_guard<std::mutex> g(g_lock);
    g_files.erase(id);
}

FILE* COpenFileRegistry::Lookup(long id) {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_files.find(id);
    return it == g_files.end() ? nullptr : it->second;
}

int COpenFileRegistry::IsPseudoPath(const char* name) {
    return name && (std::strncmp(name, "\\\\\\\\", 4) == 0 || std::strncmp(name, "////", 4) == 0);
}

int COpenFileRegistry::ParsePseudoPath(const char* name, long* id, long* bytes) {
    if (!IsPseudoPath(name) || !id || !bytes)
        return 0;
    const char* p = name + 4;
    long first = 0;
    long second = 0;
    // "////7,4096.mp3" gives first 7 and second 4096, and leaves p at ".mp3" for the suffix test.
    if (!ReadNumber(p, first) || *p++ != ',' || !ReadNumber(p, second) || second > 0x7FFFFFFF)
        return 0;
    if (*p && strcasecmp(p, ".wav") != 0 && strcasecmp(p, ".mp3") != 0)
        return 0;
    *id = first;
    *bytes = second;
    return 1;
}
