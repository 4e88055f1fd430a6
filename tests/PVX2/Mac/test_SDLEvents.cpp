/*
 * Pushes synthetic SDL events through the library's event pump and checks which ones reach the
 * registered handler, and in what order. The handler appends event types to a global list, and a
 * hook can reject events before that. The fixture starts SDL once for the suite and resets the
 * list, the handler and the hook around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "PVXRuntime.h"
#include "PVXSDL.h"

namespace {

std::vector<Uint32> gSeen;
bool gRejectKeyUp = false;

void Record(SDL_Event& event) {
    gSeen.push_back(event.type);
}

// Returning false drops the event before it is recorded.
bool PreProcess(SDL_Event& event) {
    return !(gRejectKeyUp && event.type == SDL_KEYUP);
}

class SDLEventsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The dummy driver needs no display, and it has to be chosen before SDL starts.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        PVX::SDL::Init();
    }
    static void TearDownTestSuite() { PVX::SDL::Quit(); }
    void SetUp() override {
        // Drains leftover events first, so that they are not counted in the test that follows.
        PVX::SDL::ProcessEvents();
        gSeen.clear();
        gRejectKeyUp = false;
        PVX::SDL::SetEventHandler(PVX::SDL::kStageMessages, Record);
        PVX::Internal::mPreProcessEventHook = PreProcess;
    }
    void TearDown() override {
        PVX::SDL::SetEventHandler(PVX::SDL::kStageMessages, nullptr);
        PVX::Internal::mPreProcessEventHook = nullptr;
    }
    static void Push(Uint32 type, Uint8 button = 1) {
        SDL_Event event{};
        event.type = type;
        // SDL_Event is a union, so the button field is written for mouse button events alone.
        if (type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP)
            event.button.button = button;
        SDL_PushEvent(&event);
    }
};

TEST_F(SDLEventsTest, SuspendedPumpKeepsEventsInOrderForLater) {
    // Suspension is counted: two calls to disable need two to enable, which is why the pump after
    // the first enable still delivers nothing.
    PVX::SDL::EnableEventProcessing(false);
    PVX::SDL::EnableEventProcessing(false);
    Push(SDL_KEYDOWN);
    Push(SDL_KEYUP);
    PVX::SDL::ProcessEvents();
    EXPECT_TRUE(gSeen.empty());
    PVX::SDL::EnableEventProcessing(true);
    PVX::SDL::ProcessEvents();
    EXPECT_TRUE(gSeen.empty());
    PVX::SDL::EnableEventProcessing(true);
    EXPECT_EQ(PVX::SDL::GetEventProcessingCount(), 0);
    PVX::SDL::ProcessEvents();
    EXPECT_EQ(gSeen, (std::vector<Uint32>{SDL_KEYDOWN, SDL_KEYUP}));
}

TEST_F(SDLEventsTest, FilterDropsButtonZeroAndHookRejects) {
    gRejectKeyUp = true;
    // Button 0 is dropped for both press and release, and the hook rejects the key release, which
    // leaves two of the five events.
    Push(SDL_MOUSEBUTTONDOWN, 0);
    Push(SDL_MOUSEBUTTONDOWN, 1);
    Push(SDL_MOUSEBUTTONUP, 0);
    Push(SDL_KEYUP);
    Push(SDL_KEYDOWN);
    PVX::SDL::ProcessEvents();
    EXPECT_EQ(gSeen, (std::vector<Uint32>{SDL_MOUSEBUTTONDOWN, SDL_KEYDOWN}));
}

TEST_F(SDLEventsTest, RelativeModeDropsExactlyTwoMotions) {
    // Turning relative mode on discards the next two motions, so one of three arrives.
    PVX::SDL::SetRelativeMouseMode(true);
    for (int i = 0; i < 3; ++i)
        Push(SDL_MOUSEMOTION);
    PVX::SDL::ProcessEvents();
    EXPECT_EQ(gSeen.size(), 1u);
    // Repeating the mode already set, or turning it off, discards nothing: the single motion below
    // raises the total to 2.
    PVX::SDL::SetRelativeMouseMode(true);
    PVX::SDL::SetRelativeMouseMode(false);
    Push(SDL_MOUSEMOTION);
    PVX::SDL::ProcessEvents();
    EXPECT_EQ(gSeen.size(), 2u);
}

TEST_F(SDLEventsTest, CoreProfileDefaultIsOffAndCanBeSet) {
    EXPECT_FALSE(PVX::SDL::GetUseCoreProfile());
    PVX::SDL::SetUseCoreProfile(true);
    EXPECT_TRUE(PVX::SDL::GetUseCoreProfile());
    // The setting outlives the test, so the default is put back.
    PVX::SDL::SetUseCoreProfile(false);
}

}  // namespace
