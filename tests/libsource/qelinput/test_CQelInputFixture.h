#pragma once
// An input system over SDL's offscreen video driver and virtual pads, with
// the high-resolution counter driven by hand.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CQelInput.h"
#include "CQelInputInternal.h"
#include "CQelRawInputInternal.h"
#include "DInput_Mac.h"
#include "KeyMap.h"
#include "PVXPerformanceCounter.h"
#include "TempDir.h"
#include "WinEventTranslation.h"

namespace qelinputtest {

typedef std::vector<std::pair<int, int>> Events;  // event id, value

// An SDL virtual pad that SDL treats as a game controller, triggers at rest.
class VirtualPad {
public:
    explicit VirtualPad(const char* name = "Virtual Pad") {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.name = name;
        mJoystick = SDL_JoystickOpen(SDL_JoystickAttachVirtualEx(&desc));
        EXPECT_NE(mJoystick, nullptr) << SDL_GetError();
        SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
        SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    }
    ~VirtualPad() {
        // Device indices shift as pads go; find this one's by its instance.
        const SDL_JoystickID instance = SDL_JoystickInstanceID(mJoystick);
        SDL_JoystickClose(mJoystick);
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance)
                SDL_JoystickDetachVirtual(i);
    }
    void SetAxis(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(mJoystick, axis, value);
        SDL_JoystickUpdate();
    }
    void SetButton(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(mJoystick, button, down ? 1 : 0);
        SDL_JoystickUpdate();
    }

private:
    SDL_Joystick* mJoystick = nullptr;
};

// The text of every file below root, one after another.
inline std::string ReadAllFilesBelow(const std::string& root) {
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

// SDL over its offscreen video driver for the suite, the scan maps built,
// the application not suspended and an isolated environment per test.
class SdlInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS), 0) << SDL_GetError();
        PVX::KeyMap::BuildScanMaps();
    }
    static void TearDownTestSuite() { SDL_Quit(); }
    void SetUp() override { PVX::Internal::mAppSuspended = false; }

    static void Key(SDL_Scancode scancode, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = scancode;
        DInputMac_ProcessEvent(e);
    }

    qeltest::IsolatedEnvironment mEnvironment;
};

class InputTest : public SdlInputTest {
protected:
    static uint64_t Clock() { return sNowUs; }

    void SetUp() override {
        SdlInputTest::SetUp();
        sNowUs = 1000000;
        PVX::SetPerformanceCounterSource(Clock, 1000000);
    }
    void TearDown() override {
        mInput.reset();
        mPads.clear();
        PVX::SetPerformanceCounterSource(nullptr, 0);
    }

    // The input system over `pads` virtual pads, active.
    void Start(int pads = 0) {
        for (int i = 0; i < pads; ++i)
            mPads.push_back(std::make_unique<VirtualPad>());
        mInput = std::make_unique<CQelInput>();
        ASSERT_NE(Internal()->m_pRawInput, nullptr);
        mInput->SetActive(1);
    }
    CQelInputInternal* Internal() { return mInput->m_pInternal; }

    // A mouse window message as the render window's handler passes it.
    int Mouse(UINT message, int x, int y, int wheel = 0) {
        MSG msg{};
        msg.message = message;
        msg.lParam = static_cast<LPARAM>(static_cast<uint32_t>((x & 0xFFFF) | ((y & 0xFFFF) << 16)));
        msg.wParam = static_cast<WPARAM>(static_cast<uint32_t>(wheel & 0xFFFF) << 16);
        return mInput->BufferEvent(&msg);
    }
    // Advances the clock, then takes one frame's events of the class.
    Events Frame(int inputClass, uint32_t advanceMs = 0) {
        sNowUs += advanceMs * 1000ull;
        int count = -1;
        CQelArrayList<CQelInputEvent> list = mInput->GetEvents(count, inputClass);
        EXPECT_EQ(count, list.m_nCount);
        Events out;
        for (int i = 0; i < list.m_nCount; ++i)
            out.push_back({list[i].m_pDesc->m_nEventId, list[i].m_nValue});
        return out;
    }
    void Define(int id, int kind, int device, int control, int inputClass,
                int control2 = CQelInput::CONTROL_NONE) {
        ASSERT_EQ(mInput->CreateNewEvent(id, kind, device, control, control2), 1) << id;
        ASSERT_EQ(mInput->AddEvent(id, inputClass), 1) << id;
    }

    static inline uint64_t sNowUs = 0;
    std::vector<std::unique_ptr<VirtualPad>> mPads;
    std::unique_ptr<CQelInput> mInput;
};

}  // namespace qelinputtest
