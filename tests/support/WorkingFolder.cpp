/*
 * Changes the process's current folder and restores it, holding one saved path, so a second Enter
 * before Leave is refused.
 */
#include "WorkingFolder.h"

#include <unistd.h>

namespace qeltest {

WorkingFolder::~WorkingFolder() {
    Leave();
}

bool WorkingFolder::Enter(const std::string& path) {
    char cwd[4096];
    if (m_in || getcwd(cwd, sizeof(cwd)) == nullptr || chdir(path.c_str()) != 0) {
        return false;
    }
    m_old = cwd;
    m_in = true;
    return true;
}

bool WorkingFolder::Leave() {
    if (!m_in) {
        return false;
    }
    // Cleared before the chdir, so the destructor does not retry a failed return.
    m_in = false;
    return chdir(m_old.c_str()) == 0;
}

}  // namespace qeltest
