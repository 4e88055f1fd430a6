#pragma once
// Files the sound code keeps open and hands to the audio API by name. Such a
// name is four backslashes (or, once translated, four slashes), a registry
// id, a comma and the number of bytes to read from the file's current
// position, optionally followed by ".wav" or ".mp3":
//
//     "\\\\<id>,<bytes>.mp3"
//
// The number in the name is only a key into this table, never a handle or an
// address, so a name cannot make the audio layer read through anything but a
// file that was registered. The registry does not own the files.
#include <cstdio>

class COpenFileRegistry {
public:
    // A new id (> 0) for file; 0 for a null file.
    static long Register(FILE* file);
    // Forgets the id; unknown ids are ignored.
    static void Unregister(long id);
    // The registered file, or null for 0 and unknown ids.
    static FILE* Lookup(long id);

    // 1 when name begins with "\\\\\\\\" or "////".
    static int IsPseudoPath(const char* name);
    // Reads id and byte count out of a pseudo path. 0 unless the whole name
    // has the form above (decimal numbers, count at most 2^31 - 1).
    static int ParsePseudoPath(const char* name, long* id, long* bytes);
};
