#pragma once
// The server as the game starts it, on the demo module that tools/demodata
// writes: the application manager's start (a new server application, its
// services, its initialisation) in an isolated game-data folder holding the
// demo data, with the rules the client loads at its own start; then the
// module's staged load run frame by frame and the module run.
#include <cstdint>
#include <functional>
#include <string>

#include "FolderServerTest.h"

class CQVSArea;
class CQVSModule;
class CQVSObject;

namespace qeltest {

class DemoServerTest : public FolderServerTest {
protected:
    void TearDown() override;

    // Writes the demo data, lets change (when given) change it, and starts
    // the server; no module yet.
    void StartDemoServer(const std::function<void(const std::string& gameData)>& change = nullptr);
    // Stops the server and drops the rules; a new start may follow.
    void StopDemoServer();
    // Loads the demo module over server frames, ends the stall event as the
    // client does and runs the module; 1 when it runs.
    int LoadDemoModule();
    // Runs server frames until the armed module load finishes, ends the stall
    // event as the client does and runs the module; 1 when it runs.
    int FinishModuleLoad();
    CQVSModule* Module();
    CQVSArea* Area();
    // The object of the module's tag table with that tag; null when none.
    CQVSObject* ByTag(const char* tag);
};

}  // namespace qeltest
