#pragma once
#include <string>

namespace qeltest {

// A fresh folder under the system temporary folder, removed with everything
// in it when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string Join(const std::string& relative) const { return m_path + "/" + relative; }

    // Writes bytes to a file below the folder, creating parent folders.
    bool WriteFile(const std::string& relative, const std::string& bytes) const;
    std::string ReadFile(const std::string& relative) const;

private:
    std::string m_path;
};

// Points every XDG_* variable, TMPDIR, PVX_GAMEDATA and PVX_STORE_DIR at
// folders below one TempDir for the life of the object, then restores them.
class IsolatedEnvironment {
public:
    IsolatedEnvironment();
    ~IsolatedEnvironment();
    const TempDir& Root() const { return m_root; }

private:
    TempDir m_root;
    struct Saved { std::string name; std::string value; bool set; };
    Saved m_saved[9];
};

} // namespace qeltest
