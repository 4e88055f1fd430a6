/*
 * Gives tests a scratch folder and an environment redirected into it. TempDir makes a unique
 * folder and deletes it on destruction. IsolatedEnvironment owns one, saves each listed variable,
 * points it at its own subfolder and puts the old state back at the end. The variables belong to
 * the whole process, so nested objects must end in reverse order.
 */
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace qeltest {

TempDir::TempDir() {
    const char* base = std::getenv("QEL_TEST_TMP");
    std::string pattern = (base ? std::string(base) : fs::temp_directory_path().string()) + "/qeltest-XXXXXX";
    std::string buf = pattern;
    // mkdtemp fills in the X's inside buf. On failure m_path stays empty, which tells the
    // destructor that there is nothing to remove.
    if (mkdtemp(buf.data()))
        m_path = buf;
}

TempDir::~TempDir() {
    if (!m_path.empty()) {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
}

bool TempDir::WriteFile(const std::string& relative, const std::string& bytes) const {
    fs::path p = fs::path(m_path) / relative;
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string TempDir::ReadFile(const std::string& relative) const {
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(fs::path(m_path) / relative, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

static const char* const kIsolatedVars[9] = {
    "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR",
    "TMPDIR",        "PVX_GAMEDATA",    "PVX_STORE_DIR",  "HOME",
};

IsolatedEnvironment::IsolatedEnvironment() {
    for (int i = 0; i < 9; ++i) {
        const char* name = kIsolatedVars[i];
        const char* old = std::getenv(name);
        // The flag keeps an unset variable apart from an empty one, since the saved value is empty
        // for both.
        m_saved[i] = Saved{name, old ? old : "", old != nullptr};
        std::string dir = m_root.Join(std::string("env/") + name);
        std::error_code ec;
        fs::create_directories(dir, ec);
        fs::permissions(dir, fs::perms::owner_all, ec);
        setenv(name, dir.c_str(), 1);
    }
}

// This body runs before m_root is destroyed, so the variables stop naming the folders before those
// are deleted.
IsolatedEnvironment::~IsolatedEnvironment() {
    for (auto& s : m_saved) {
        if (s.set)
            setenv(s.name.c_str(), s.value.c_str(), 1);
        else
            unsetenv(s.name.c_str());
    }
}

} // namespace qeltest
