/*
 * Checks how controllers are given to the fixed set of XInput slots as pads arrive, leave and
 * arrive again. The pads are virtual SDL joysticks, and the tests pass device events to
 * ProcessEvent by hand instead of pumping SDL's queue. Slots are then compared by joystick
 * instance id, which stays with a pad while device indices shift.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "XInput_Mac.h"

namespace {

using PVX::XInput::Internal::GetSlotController;
using PVX::XInput::Internal::kSlots;

class XInputTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC)); }
    // Quit comes first so that the slots give up their controllers before the devices vanish.
    // Index 0 is detached again and again because the remaining pads move down.
    void TearDown() override {
        PVX::XInput::Quit();
        while (SDL_NumJoysticks() > 0)
            SDL_JoystickDetachVirtual(0);
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC);
    }
    // A virtual game controller; its instance id.
    static SDL_JoystickID AttachPad() {
        SDL_VirtualJoystickDesc desc;
        std::memset(&desc, 0, sizeof desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = 6;
        desc.nbuttons = 15;
        // One bit for each button and axis: 15 buttons give 0x7FFF, 6 axes give 0x3F.
        desc.button_mask = (1u << 15) - 1;
        desc.axis_mask = (1u << 6) - 1;
        desc.name = "virtual pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        return index < 0 ? -1 : SDL_JoystickGetDeviceInstanceID(index);
    }
    // Returns -1 for an empty slot, the same value AttachPad gives on failure.
    static SDL_JoystickID SlotInstance(int slot) {
        SDL_GameController* controller = GetSlotController(slot);
        return controller == nullptr ? -1 : SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    }
    // Sets only the type and leaves the rest zero, so the event doesn't name the pad that changed;
    // ProcessEvent has to find that out from SDL's device list.
    static void Deliver(Uint32 type) {
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.type = type;
        PVX::XInput::ProcessEvent(event);
    }
};

TEST_F(XInputTest, FivePadsFillFourSlotsAndTheFifthWaits) {
    std::vector<SDL_JoystickID> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(AttachPad());
    PVX::XInput::Init();
    for (int slot = 0; slot < kSlots; ++slot) {
        EXPECT_EQ(ids[slot], SlotInstance(slot));
        // Virtual pads have no haptic device, hence no effect.
        EXPECT_EQ(nullptr, PVX::XInput::Internal::GetSlotHaptic(slot));
        EXPECT_EQ(-1, PVX::XInput::Internal::GetSlotEffect(slot));
    }
    EXPECT_EQ(nullptr, SDL_GameControllerFromInstanceID(ids[4]));  // never opened

    // Pad 1 leaves: its slot goes to the fifth pad; the others keep theirs.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == ids[1])
            SDL_JoystickDetachVirtual(i);
    Deliver(SDL_CONTROLLERDEVICEREMOVED);
    // Slot 1 passes from ids[1] to ids[4]. Nobody else moves up, so players keep their numbers.
    const SDL_JoystickID expected[kSlots] = {ids[0], ids[4], ids[2], ids[3]};
    for (int slot = 0; slot < kSlots; ++slot)
        EXPECT_EQ(expected[slot], SlotInstance(slot)) << slot;
}

TEST_F(XInputTest, RepeatedArrivalClosesItsExtraHandles) {
    const SDL_JoystickID pad = AttachPad();
    PVX::XInput::Init();
    // Init has already opened this pad, so each arrival meets a controller that holds a slot.
    Deliver(SDL_CONTROLLERDEVICEADDED);
    Deliver(SDL_CONTROLLERDEVICEADDED);
    Deliver(SDL_JOYDEVICEADDED);  // not a controller event: ignored
    EXPECT_EQ(pad, SlotInstance(0));
    for (int slot = 1; slot < kSlots; ++slot)
        EXPECT_EQ(nullptr, GetSlotController(slot));

    // One close in Quit releases the controller: no extra handle was kept.
    PVX::XInput::Quit();
    EXPECT_EQ(nullptr, GetSlotController(0));
    // SDL counts the opens of a controller and still finds it by id while one is left, so null
    // proves that the last was closed.
    EXPECT_EQ(nullptr, SDL_GameControllerFromInstanceID(pad));

    // A pad attached again takes the lowest free slot.
    PVX::XInput::Init();
    const SDL_JoystickID second = AttachPad();
    Deliver(SDL_CONTROLLERDEVICEADDED);
    EXPECT_EQ(pad, SlotInstance(0));
    EXPECT_EQ(second, SlotInstance(1));
}

}  // namespace
