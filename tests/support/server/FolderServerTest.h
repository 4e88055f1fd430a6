#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CQVReentrantServerStats.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "TempDir.h"

namespace qeltest {

// A test over a started server in an isolated environment whose root is the
// working folder while the server runs: a base object with the aliases of
// the default ini there, a resource manager, a hand-driven microsecond clock
// from 1 s and these stats behind the server-app services.
class FolderServerTest : public ::testing::Test {
protected:
    // Clears the server-app and module services, points the stats getter at
    // m_stats, runs installServices to put the test's recorders in place,
    // then starts the server. Each step asserts.
    void StartServer(void (*installServices)());
    // Stops and deletes the server, clears the services StartServer set up
    // and returns to the working folder of before.
    void StopServer();

    CServerQelAppInternal* App() { return m_pServer->m_pcInternal; }
    // Moves the clock on 33 ms and runs one server frame.
    void Frame();
    // The real folder of an alias ("SAVES"); empty when it does not translate.
    std::string RealFolder(const char* alias);
    // Writes a file below the real folder of an alias, making the folders on
    // the way.
    void WriteInAlias(const char* alias, const std::string& file, const std::string& bytes);

    IsolatedEnvironment m_env;
    std::string m_oldCwd;
    CQelBase m_base;
    CQelResMan* m_pMan = nullptr;
    CServerQelApp* m_pServer = nullptr;
    CQVReentrantServerStats m_stats;

private:
    bool m_bStarted = false;
};

}  // namespace qeltest
