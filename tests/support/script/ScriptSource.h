#pragma once
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TempDir.h"

class CQelBase;
class CQelResMan;

namespace qeltest {

// Serves compiled scripts (resource type 2010) by name through the resource
// manager for one test. The scripts are held here and mirrored into a
// private resource directory; a script can be replaced or removed at any
// point, and the next read sees the change. Makes its own base library and
// resource manager when the test has none installed.
class ScriptSource {
public:
    ScriptSource();
    ~ScriptSource();
    ScriptSource(const ScriptSource&) = delete;
    ScriptSource& operator=(const ScriptSource&) = delete;

    // Stores or replaces the script's bytes; false when it cannot be written.
    bool Put(const std::string& name, const std::string& bytes);
    // Assembles source and stores it; false (with the error in the test's
    // output) when it does not assemble.
    bool PutSource(const std::string& name, const std::string& source);
    // Stores many scripts, the resource directory read again once for all
    // of them: (name, bytes) pairs.
    bool PutAll(const std::vector<std::pair<std::string, std::string>>& scripts);
    bool Remove(const std::string& name);
    const std::map<std::string, std::string>& Scripts() const { return m_scripts; }

private:
    void Refresh(const std::string& name);
    // Lets a copy of the script's old data that is still held go.
    void DumpHeld(const std::string& name);

    std::unique_ptr<IsolatedEnvironment> m_env;
    TempDir m_dir;
    std::unique_ptr<CQelBase> m_base;
    std::unique_ptr<CQelResMan> m_resman;
    std::map<std::string, std::string> m_scripts;
};

}  // namespace qeltest
