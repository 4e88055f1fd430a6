#pragma once
// Start-up and shut-down steps of the runtime that reach the subsystems
// above the runtime core; each is called in its place by PVX::Init,
// PVX::Main and PVX::Exit.
namespace PVX {
namespace Seams {

// Raises the soft open-file limit to the hard limit, at most 10240.
void RaiseOpenFileLimit();

// Preference domain: the parent launcher's identifier when this program is
// its child, else our own.
void ChoosePreferenceDomain();
// SDL start-up with its hints, and its shut-down.
void StartSDL();
void StopSDL();
// Event translation with the DirectInput-style devices, and the
// game-controller layer (with the USB pad driver when PVX_PAD_DRIVER=usb).
void InitEventTranslation();
void InitGameControllers();
void ShutdownGameControllers();
// Hides the cursor, probes every GPU through the display-device list (which
// switches to the discrete GPU where there is one), shows the cursor again.
void TriggerGpuSwitch();
// Pumps SDL events once into the message queue and input devices.
void PumpEvents();
// Closes the emulated registry.
void CloseRegistry();
// OpenGL core profile on or off for the contexts made later.
void SetUseCoreProfile(bool on);

}  // namespace Seams
}  // namespace PVX
