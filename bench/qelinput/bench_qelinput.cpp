// One frame of the input system: GetEvents over the keyboard and four
// virtual pads, with every record bound. Each frame reads 100 device
// records: 52 key changes and, per pad, six buttons that changed and its
// six axis records. Feeding the devices is not timed.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "CQelInput.h"
#include "DInput_Mac.h"
#include "KeyMap.h"
#include "WinEventTranslation.h"

namespace {

typedef CQelInput I;

// SDL numbers these ranges without gaps and puts 0 right after 9, so A to 0 gives 36 keys, F1 to
// F12 gives 12 and the arrows 4: the 52 key changes of a frame.
std::vector<SDL_Scancode> Keys() {
    std::vector<SDL_Scancode> keys;
    for (int s = SDL_SCANCODE_A; s <= SDL_SCANCODE_0; ++s)  // letters and digits
        keys.push_back(static_cast<SDL_Scancode>(s));
    for (int s = SDL_SCANCODE_F1; s <= SDL_SCANCODE_F12; ++s)
        keys.push_back(static_cast<SDL_Scancode>(s));
    for (int s = SDL_SCANCODE_RIGHT; s <= SDL_SCANCODE_UP; ++s)
        keys.push_back(static_cast<SDL_Scancode>(s));
    return keys;
}

SDL_Joystick* AttachPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // Each mask has one bit per control, so SDL maps them all: with six axes, the axis mask below
    // is (1 << 6) - 1 = 63.
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "Bench Pad";
    // Attaching returns a device index, which is what SDL_JoystickOpen takes. The caller must
    // close the handle.
    return SDL_JoystickOpen(SDL_JoystickAttachVirtualEx(&desc));
}

// The id is taken by reference, so one counter runs on through the keyboard and all pads and no
// event number is used twice. Callers pass kind 1 for keys and buttons, 0 for axes.
void Define(CQelInput& input, int& id, int kind, int device, int control) {
    input.CreateNewEvent(id, kind, device, control, I::CONTROL_NONE);
    input.AddEvent(id, 0);
    ++id;
}

void BM_GetEvents4Pads100Records(benchmark::State& state) {
    std::vector<SDL_Joystick*> pads;
    for (int i = 0; i < 4; ++i)
        pads.push_back(AttachPad());
    PVX::Internal::mAppSuspended = false;
    auto input = std::make_unique<CQelInput>();
    input->SetActive(1);
    const std::vector<SDL_Scancode> keys = Keys();
    int id = 1;
    for (int code = I::KEYBOARD_START; code < I::JOYSTICK_START; ++code)
        Define(*input, id, 1, 0, code);
    const int padControls[] = {I::JOYSTICK_XAXIS,  I::JOYSTICK_YAXIS,   I::JOYSTICK_RXAXIS,
                               I::JOYSTICK_RYAXIS, I::JOYSTICK_SLIDER0, I::JOYSTICK_SLIDER1};
    // Devices 2 to 5 stand for the four pads; the keyboard above is device 0.
    for (int device = 2; device < 6; ++device) {
        for (int control : padControls)
            Define(*input, id, 0, device, control);
        for (int b = I::JOYSTICK_BUTTON2; b <= I::JOYSTICK_BUTTON14; ++b)
            Define(*input, id, 1, device, b);
    }
    bool down = false;
    int64_t events = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Odd frames press and even frames release. Repeating a state would leave the buttons with
        // no change to report.
        down = !down;
        for (SDL_Scancode key : keys) {
            SDL_Event e{};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.scancode = key;
            DInputMac_ProcessEvent(e);
        }
        for (SDL_Joystick* pad : pads) {
            for (int b = 0; b < 6; ++b)
                SDL_JoystickSetVirtualButton(pad, b, down ? 1 : 0);
            SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, down ? 20000 : -20000);
        }
        // The virtual setters only store values. This call moves them into SDL's joystick state,
        // so it must come before GetEvents.
        SDL_JoystickUpdate();
        state.ResumeTiming();
        int count = 0;
        CQelArrayList<CQelInputEvent> list = input->GetEvents(count, 0);
        benchmark::DoNotOptimize(list.m_pData);
        events += count;
    }
    state.counters["events_per_frame"] =
        benchmark::Counter(static_cast<double>(events) / static_cast<double>(state.iterations()));
    // Left to its scope, the input object would outlive the pads closed and detached below.
    input.reset();
    for (SDL_Joystick* pad : pads)
        SDL_JoystickClose(pad);
    // The library may call this function several times to settle the iteration count, so pads left
    // attached would add up.
    while (SDL_NumJoysticks() > 0)
        SDL_JoystickDetachVirtual(0);
}
BENCHMARK(BM_GetEvents4Pads100Records)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Pad names go to the warnings log: keep it out of the user's folders.
    char folder[] = "/tmp/bench_qelinput.XXXXXX";
    // mkdtemp writes the final name over the X's, hence a writable array and not a literal.
    if (mkdtemp(folder) == nullptr)
        return 1;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        setenv(name, folder, 1);
    // SDL reads this while starting video, so it has to be set before SDL_Init.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0)
        return 1;
    PVX::KeyMap::BuildScanMaps();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    // With an error code, remove_all reports a failed cleanup here instead of throwing.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
