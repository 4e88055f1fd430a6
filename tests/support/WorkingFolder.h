#pragma once
#include <string>

namespace qeltest {

// Switches the process's working folder (where the game looks for its data
// and ini files) for a test, and back. Leaves on destruction when still in.
class WorkingFolder {
public:
    WorkingFolder() = default;
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    // Remembers the current folder and changes to path; false on failure.
    bool Enter(const std::string& path);
    // Changes back to the remembered folder; false on failure or when not in.
    bool Leave();

private:
    std::string m_old;
    bool m_in = false;
};

}  // namespace qeltest
