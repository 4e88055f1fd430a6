// Shared by the fuzz harnesses that hand their input to a reader through a
// file. Seeders write their corpus with qeltest::WriteSeedCorpus.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace qelfuzz {

// `made`, deleted when the program exits: a world made at the first input
// and kept for the whole run takes its temporary folders with it. One a type.
template <class T>
T* DeletedAtExit(T* made) {
    static T* kept = made;
    std::atexit([] { delete kept; });
    return made;
}

// Replaces the file at `path` with `size` bytes; true when all were written.
// Straight system calls: a stream's buffer would be one more heap block on
// every input of the harnesses that write their input each time.
inline bool WriteBytes(const std::filesystem::path& path, const void* data, size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    bool ok = true;
    while (ok && size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        ok = written > 0;
        if (ok) {
            bytes += written;
            size -= static_cast<size_t>(written);
        }
    }
    return ::close(fd) == 0 && ok;
}

namespace detail {

inline std::filesystem::path g_scratch;

inline void RemoveScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(g_scratch, ignored);
}

}  // namespace detail

// Where scratch folders go: the shared-memory file system when there is one,
// since the code under test syncs what it writes (the settings file after
// each change) and a sync to a disk costs more than the rest of an input;
// else the temporary directory.
inline std::filesystem::path ScratchBase() {
    std::error_code ignored;
    const std::filesystem::path memory = "/dev/shm";
    if (std::filesystem::is_directory(memory, ignored) && access(memory.c_str(), W_OK | X_OK) == 0) {
        return memory;
    }
    return std::filesystem::temp_directory_path();
}

// A private folder "<name>.XXXXXX" under ScratchBase(), made on the first
// call (aborting when it cannot be) and removed with its contents at exit.
// One per process: later calls return the same folder.
inline const std::filesystem::path& ScratchFolder(const char* name) {
    if (detail::g_scratch.empty()) {
        std::string pattern = (ScratchBase() / (std::string(name) + ".XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        detail::g_scratch = pattern;
        std::atexit(detail::RemoveScratch);
    }
    return detail::g_scratch;
}

// The scratch folder, made the user's data, configuration, cache and state
// folders too, so that what the code under test writes there stays in it.
inline const std::filesystem::path& ScratchUserFolders(const char* name) {
    const std::filesystem::path& folder = ScratchFolder(name);
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        setenv(variable, folder.c_str(), 1);
    }
    return folder;
}

}  // namespace qelfuzz
