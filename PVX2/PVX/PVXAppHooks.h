#pragma once
// Start-up hooks through which the program adapts the runtime; passed to
// PVX::Main. The defaults do nothing.
#include <string>

union SDL_Event;

namespace PVX {

class AppHooks {
public:
    virtual ~AppHooks() = default;
    // Main thread, before the command line is built; text put into extra is
    // appended to the command line.
    virtual void BeforeWinMain(std::string& extra) { (void)extra; }
    // Main thread, after the game's entry function returned.
    virtual void AfterWinMain() {}
    // Returns the exit code to use.
    virtual int BeforeExit(int code, bool immediate) {
        (void)immediate;
        return code;
    }
    virtual void BeforeParentChildLauncher() {}
    // UI thread, for every SDL event; false drops the event.
    virtual bool PreProcessEvent(SDL_Event& event) {
        (void)event;
        return true;
    }
};

}  // namespace PVX
